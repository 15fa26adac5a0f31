// Composite resources: sequences, switches, randoms, themes and multilayers,
// built by the sound designer from other resources. Each kind has a loader
// that turns the stored record (and its arrays in the bank's data block) into
// the memory record, a play reached from SND_fn_lPlayResSnd, and its row of
// the kind operation table; parts play through SND_fn_lPlayResSnd again.
//
// Loaders check every array offset and count, every curve and point against
// the data block, resolve part ids through SND_fn_pGetBinRes (a missing part
// stays none) and copy the arrays into memory the record owns (freed when the
// resource unloads). A sequence whose loop bounds do not lie inside its
// elements, a switch parameter slot other than 0 or 1, points not in
// increasing x and a theme's special part off the part array or off its
// 20-byte step are refused with a logged line. Runs under the sound lock.
#pragma once

#include "sound/library/SNDres.h"
#include "sound/library/SNDvoice.h"

struct SND_tdstSequenceRecord {
    int32_t l_Id, l_Kind;
    SND_tdstReal r_Volume;
    int32_t l_Loaded;
    int32_t l_LoopFlag, l_LoopStart, l_LoopEnd, l_LoopCount, l_ElementCount;
    SND_tdstReal r_Duration;
    SoundResource **pp_Elements;
};

struct SND_tdstSwitchCase {
    SoundResource *p_Resource;
    int32_t l_Value;
};
struct SND_tdstSwitchRecord {
    int32_t l_Id, l_Kind;
    SND_tdstReal r_Volume;
    int32_t l_Loaded;
    SND_tdstSwitchCase *p_Cases;
    int32_t l_CaseCount, l_CaseCount2;
    int32_t l_Slot, l_Default, l_Follow;
};

struct SND_tdstRandomEntry {
    SoundResource *p_Resource;
    int32_t l_Weight;
    int32_t l_RepeatAllowed;
};
struct SND_tdstRandomRecord {
    int32_t l_Id, l_Kind;
    SND_tdstReal r_Volume;
    int32_t l_Loaded;
    SND_tdstRandomEntry *p_Entries;
    int32_t l_EntryCount, l_EntryCount2;
    int32_t l_SilenceWeight, l_SilenceAfterSilence;
    int32_t l_Previous, l_LastEntry; // -2 none, -1 silence
};

struct SND_tdstThemePart {
    SoundResource *p_Resource;
    int32_t l_BlockStart, l_BlockEnd, l_Repeat, l_Word;
};
struct SND_tdstThemeRecord {
    int32_t l_Id, l_Kind;
    SND_tdstReal r_Volume;
    int32_t l_Loaded;
    int32_t l_LoopBack, l_PartCount, l_PartCount2, l_NoLoop;
    SND_tdstReal r_Duration;
    int32_t l_ImmediateFade, l_SwitchMode, l_TrackMask;
    SND_tdstReal r_FadeIn;
    int32_t l_FadeInCurve;
    SND_tdstReal r_FadeOut;
    int32_t l_FadeOutCurve;
    SND_tdstThemePart *p_Parts;
    SND_tdstThemePart *p_Special; // none, or one of the parts
};

struct SND_tdstLayerPoint {
    int32_t l_X;
    int32_t l_Y;
};
// Targets of a curve.
constexpr int32_t SND_C_CurveVolume = 0, SND_C_CurvePitch = 1, SND_C_CurvePan = 2;
struct SND_tdstLayerCurve {
    int32_t l_Target, l_Parameter;
    SND_tdstLayerPoint *p_Points;
    int32_t l_PointCount;
};
struct SND_tdstLayer {
    SoundResource *p_Resource;
    int32_t l_Condition; // bit index, -1 always active
    int32_t l_Polarity;
    SND_tdstLayerCurve *p_Curves;
    int32_t l_CurveCount;
};
struct SND_tdstMultiLayerRecord {
    int32_t l_Id, l_Kind;
    SND_tdstReal r_Volume;
    int32_t l_Loaded;
    SND_tdstLayer *p_Layers;
    int32_t l_LayerCount, l_LayerCount2;
};
constexpr int32_t SND_C_MaxLayers = 16;

const SND_tdstSequenceRecord *SND_fn_pstSequenceSnd(const SoundResource *resource);
const SND_tdstSwitchRecord *SND_fn_pstSwitchSnd(const SoundResource *resource);
SND_tdstRandomRecord *SND_fn_pstRandomSnd(SoundResource *resource);
const SND_tdstThemeRecord *SND_fn_pstThemeSnd(const SoundResource *resource);
const SND_tdstMultiLayerRecord *SND_fn_pstMultiLayerSnd(const SoundResource *resource);

// Loaders (source as for SND_fn_bLoadResSnd): the loaded word.
int32_t SND_fn_bLoadSequenceSnd(const SND_tdstResourceSource *source, SoundResource *record);
int32_t SND_fn_bLoadSwitchSnd(const SND_tdstResourceSource *source, SoundResource *record);
int32_t SND_fn_bLoadRandomSnd(const SND_tdstResourceSource *source, SoundResource *record);
// The theme loader's validation of a filled record: parts, loop-back, part kinds and block nesting.
int32_t SND_fn_bCheckThemeSnd(const SND_tdstThemeRecord *theme);
int32_t SND_fn_bLoadThemeSnd(const SND_tdstResourceSource *source, SoundResource *record);
int32_t SND_fn_bLoadMultiLayerSnd(const SND_tdstResourceSource *source, SoundResource *record);

// Plays: the playing state, or SND_C_NoKindVoice.
SND_tdhKindVoice SND_fn_pvPlaySequenceSnd(SoundResource *resource, const SoundPlayParams *params, int32_t extra);
SND_tdhKindVoice SND_fn_pvPlaySwitchSnd(int32_t channel, SoundResource *resource, const SoundPlayParams *params,
                                        int32_t extra, const SND_tdstLayerValues *values);
SND_tdhKindVoice SND_fn_pvPlayRandomSnd(int32_t channel, SoundResource *resource, const SoundPlayParams *params,
                                        int32_t extra, const SND_tdstLayerValues *values);
SND_tdhKindVoice SND_fn_pvPlayThemeSnd(int32_t channel, SoundResource *resource, const SoundPlayParams *params,
                                       int32_t extra);
SND_tdhKindVoice SND_fn_pvPlayMultiLayerSnd(SoundResource *resource, const SoundPlayParams *params, int32_t extra,
                                            const SND_tdstLayerValues *values);

extern const SND_tdstKindOps SND_gst_SequenceOps;
extern const SND_tdstKindOps SND_gst_SwitchOps;
extern const SND_tdstKindOps SND_gst_RandomOps;
extern const SND_tdstKindOps SND_gst_ThemeOps;
extern const SND_tdstKindOps SND_gst_MultiLayerOps;

// The global list of sequence voices, emptied at layer start.
void SND_fn_vResetSequenceListSnd();
int32_t SND_fn_lGetSequenceCountSnd();

// The report of fn_bModifyMultiLayerParams: which targets a layer's curves set, and their values.
struct SND_tdstLayerReport {
    int32_t l_Volume, l_Pitch, l_Pan;
    SND_tdstReal r_Volume, r_Pitch;
    int32_t l_PanValue;
};
int32_t fn_bModifyMultiLayerParams(const SND_tdstLayer *layers, int32_t layer, SoundPlayParams *params,
                                   const SND_tdstLayerValues *values, SND_tdstLayerReport *report);
