/*
 * Moves the option settings between their live form and the packed options word of GlobalState,
 * and draws the option rows. Packing reads the live values, from GlobalState words, the sound
 * groups, the input value and the current language, and replaces their bits; unpacking applies
 * those bits again. The Menus_fn_ procedures open the menus scope, return early where they need
 * GlobalState and it is absent, and leave the work to helpers that take the state. The
 * MenusOptions_ functions need no menus scope, so they can be called with a state alone.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "GlobalStateLayout.h"
#include "MenusLayout.h"
#include "ai/AIinterp.h"
#include "ai/AIsave.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIoverlay.h"
#include "ai/builtins/AIsound.h"
#include "ai/builtins/AItext.h"
#include "engine/Text/TEXTload.h"
#include "logic/camera/CameraRequests.h"
#include "logic/interface/Menus.h"
#include "logic/interface/MenusOptionsWord.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

using GS = SlotsGlobalState;

RefCache<1> g_optionsRefs(std::array<AIModel_tdst_Key, 1>{{{'(', AIModel_C_Key_Camera}}});

// The masks don't overlap, so each packer can clear and rewrite its own bits alone. For example,
// 0x09630006 holds volume levels 9, 6 and 3 for groups 0 to 2, the first inversion bit and insert
// frequency 2.
constexpr uint32_t kInsertBits = 0x3, kFirstInversionBit = 0x4, kSecondInversionBit = 0x8;
constexpr uint32_t kLanguageBits = 0xf0, kControllerBit = 0x100, kTutorialsBit = 0x200;
constexpr uint32_t kProgressBits = 0xf000, kVolumeBits = 0x0ffff0000;
// Progress, controller and language bits together: 0xf000, 0x100 and 0xf0.
constexpr uint32_t kKeptOnUnpack = 0xf1f0;
constexpr int kLanguageShift = 4, kTutorialsShift = 9;
constexpr int kVolumeShift[3] = {24, 20, 16};
constexpr int32_t kTopLevel = 9, kInsertLevels = 3;
// The full scale is 10 to the power 96/20, the amplitude ratio that matches 96 dB, so the two
// constants must change together.
constexpr float kSilence = -96.0f, kFullScale = 63095.734375f;
constexpr int32_t kGaugeFill = 23004;
constexpr int kTextSlots = 7;

// Unsigned view of the signed word, so that shifting right brings in zeros.
uint32_t &OptionsWord(AI_tdst_Instance *state) { return reinterpret_cast<uint32_t &>(GS::mi_OptionsWord(state)); }

// Group volume in dB of a level, and back.
float LevelVolume(int32_t level) {
    if (level < 1) return kSilence;
    if (level > kTopLevel - 1) return 0.0f;
    // The two constants cancel, leaving 20 times log10 of level/9: level 3 gives about -9.5 dB.
    // Level 0 has no logarithm and is caught above.
    return 20.0f * std::log10(float(level) / float(kTopLevel) * kFullScale) + kSilence;
}
int32_t VolumeLevel(float decibels) {
    // Inverse of LevelVolume. The added 0.4 before rounding makes a value slightly under a level
    // still reach it: -9.5 dB gives about 3.4 and rounds to 3, while 3.2 becomes 3.6 and rounds to
    // 4. The clamp holds volumes above 0 dB at level 9.
    const float level = std::pow(10.0f, (decibels - kSilence) / 20.0f) / kFullScale * float(kTopLevel) + 0.4f;
    return std::clamp(int32_t(std::lround(level)), 0, kTopLevel);
}

// The level is worked out from the group's current volume each time; no separate copy is kept that
// could drift from it.
int32_t GroupLevel(int32_t group) { return VolumeLevel(AI_EvalFunc_SNDGroupVolumeGet_C(group)); }

// One of an on/off pair of elements lit: the off one when the value is 0.
void ShowPair(int32_t off, int32_t on, int32_t value) {
    // Both tests are against 0, so unpacked values such as 4, 8 or 0x100 count as on.
    AI_EvalFunc_OVLElementActivate_C(off, value == 0 ? 1 : 0);
    AI_EvalFunc_OVLElementActivate_C(on, value == 0 ? 0 : 1);
}

const char *OptionsText(int32_t file, int32_t index) {
    const char *text = TEXT_GetString(uint32_t(file), index);
    return text ? text : "";
}

bool LanguageValid(int language) { return language >= 0 && language < TEXT_GetLanguageCount(); }

// A level is at most 9, so it fits the four bits of its field.
void PackVolumes(AI_tdst_Instance *state) {
    uint32_t word = OptionsWord(state) & ~kVolumeBits;
    for (int32_t group = 0; group < 3; ++group) word |= uint32_t(GroupLevel(group)) << kVolumeShift[group];
    OptionsWord(state) = word;
}

void PackOptionsWord(AI_tdst_Instance *state) {
    uint32_t word = OptionsWord(state) & ~(kInsertBits | kFirstInversionBit | kSecondInversionBit);
    if (GS::mi_LookNotInverted(state)) word |= kFirstInversionBit;
    if (GS::mi_InvertCameraX(state)) word |= kSecondInversionBit;
    int32_t insert = GS::mi_InsertFrequency(state);
    if (insert < 0 || insert > kInsertLevels) {
        AIModel_Trace("Camera insert frequency out of range");
        // Without the clamp a larger value would spill into the inversion bits: 5 would set bit 2.
        // Only the packed copy is clamped, not mi_InsertFrequency.
        insert = std::clamp(insert, 0, kInsertLevels);
    }
    OptionsWord(state) = word | uint32_t(insert);
}

void PackControllerOption(AI_tdst_Instance *state) {
    OptionsWord(state) = (OptionsWord(state) & ~kControllerBit) | (AI_EvalFunc_INOValueGet_C() != 0 ? kControllerBit : 0u);
}

// GlobalState word 48 is 1 while the tutorials are on (the front end's flag, the hints show only then); bit 9 of
// this word, as of the front end's settings word, means off.
void PackTutorials(AI_tdst_Instance *state) {
    OptionsWord(state) = (OptionsWord(state) & ~kTutorialsBit) | (GS::mi_TutorialsOn(state) == 0 ? kTutorialsBit : 0u);
}

void PackLanguage(AI_tdst_Instance *state) {
    int language = TEXT_GetLanguage();
    if (!LanguageValid(language)) {
        AIModel_Trace("Language not valid");
        // An invalid index is packed as language 0; a negative one, shifted, would overwrite all
        // the bits from 4 up.
        language = 0;
    }
    OptionsWord(state) = (OptionsWord(state) & ~kLanguageBits) | (uint32_t(language) << kLanguageShift);
}

void PackAll(AI_tdst_Instance *state) {
    PackVolumes(state);
    PackOptionsWord(state);
    PackControllerOption(state);
    PackTutorials(state);
    PackLanguage(state);
    // Progress bits are only added: one already in the word stays set even when mi_ProgressWord
    // lacks it.
    OptionsWord(state) |= uint32_t(GS::mi_ProgressWord(state)) & kProgressBits;
}

void SetGroupLevel(int32_t group, int32_t level, int32_t *ok) {
    // The volume is set even for a level out of range, which LevelVolume maps to the nearest end;
    // ok merely reports it.
    AI_EvalFunc_SNDGroupVolumeSet_C(group, LevelVolume(level));
    *ok = level >= 0 && level <= kTopLevel ? 1 : 0;
}

} // namespace

// Each options procedure acts on GlobalState's words: a level without it
// changes nothing.

void Menus_fn_PackOptionsWord(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    AI_tdst_Instance *state = LevelFlow_State();
    if (!state) return;
    PackOptionsWord(state);
}

void Menus_fn_PackLanguage(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    AI_tdst_Instance *state = LevelFlow_State();
    if (!state) return;
    PackLanguage(state);
}

void Menus_fn_PackControllerOption(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    AI_tdst_Instance *state = LevelFlow_State();
    if (!state) return;
    PackControllerOption(state);
}

// The output gets the whole options word, not just the tutorials bit, and 0 when there is no
// GlobalState.
void Menus_fn_PackOption200(OBJ_tdst_GameObject *menus, int32_t *out) {
    *out = 0;
    SlotsMenus::Procedure scope(menus);
    AI_tdst_Instance *state = LevelFlow_State();
    if (!state) return;
    PackTutorials(state);
    *out = GS::mi_OptionsWord(state);
}

void Menus_fn_PackVolumes(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    AI_tdst_Instance *state = LevelFlow_State();
    if (!state) return;
    PackVolumes(state);
}

void Menus_fn_PackAllOptions(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    AI_tdst_Instance *state = LevelFlow_State();
    if (!state) return;
    PackAll(state);
}

void Menus_fn_StoreOptionsForSave(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    AI_tdst_Instance *state = LevelFlow_State();
    if (!state) return;
    // Packing must come before the save block is stored, or the block would hold the options as
    // they were last packed.
    PackAll(state);
    AI_StoreSaveBlock(LevelFlow_SavedInstance());
}

void MenusOptions_UnpackGameOptions(AI_tdst_Instance *state) {
    g_optionsRefs.Refresh();
    const uint32_t word = OptionsWord(state);
    // The masked bits are stored unshifted, so the words become 0 or 4 and 0 or 8; readers have to
    // test for nonzero, not for 1.
    GS::mi_LookNotInverted(state) = int32_t(word & kFirstInversionBit);
    GS::mi_InvertCameraX(state) = int32_t(word & kSecondInversionBit);
    Camera_fn_SetInsertFrequency(g_optionsRefs.Object(0), int32_t(word & kInsertBits));
}

void MenusOptions_UnpackController(AI_tdst_Instance *state) {
    // Passes 0 or 0x100; the packing and drawing code here treats any nonzero value as on.
    AI_EvalFunc_INOValueSet_C(int32_t(OptionsWord(state) & kControllerBit));
}

void MenusOptions_UnpackTutorials(AI_tdst_Instance *state) {
    // The bit means off and the word means on: bit 9 set gives 0, clear gives 1.
    GS::mi_TutorialsOn(state) = 1 - int32_t((OptionsWord(state) >> kTutorialsShift) & 1u);
}

// A field can hold up to 15, but LevelVolume turns anything above 8 into 0 dB, so the range result
// isn't needed.
void MenusOptions_UnpackVolumes(AI_tdst_Instance *state) {
    int32_t ok = 0;
    for (int32_t group = 0; group < 3; ++group)
        SetGroupLevel(group, int32_t((OptionsWord(state) >> kVolumeShift[group]) & 0xfu), &ok);
}

// The masked field is 0 to 15, so only the upper limit needs a test. On failure the current
// language stays and the caller gets false.
bool MenusOptions_UnpackLanguage(AI_tdst_Instance *state) {
    const int language = int((OptionsWord(state) & kLanguageBits) >> kLanguageShift);
    if (language >= TEXT_GetLanguageCount()) {
        AIModel_Trace("Menus fn_UnpackLanguage: language out of range");
        return false;
    }
    TEXT_SetLanguage(language);
    return true;
}

// Slots 0 to 6 take consecutive strings starting at first; a missing string leaves an empty slot
// text.
void MenusOptions_WriteTextSlots(OBJ_tdst_GameObject *object, int32_t file, int32_t first) {
    for (int32_t i = 0; i < kTextSlots; ++i) AI_EvalFunc_TEXTStringSet_C(object, i, OptionsText(file, first + i));
}

void Menus_fn_UnpackGameOptions(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    if (AI_tdst_Instance *state = LevelFlow_State()) MenusOptions_UnpackGameOptions(state);
}

void Menus_fn_UnpackControllerOption(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    if (AI_tdst_Instance *state = LevelFlow_State()) MenusOptions_UnpackController(state);
}

void Menus_fn_UnpackTutorials(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    if (AI_tdst_Instance *state = LevelFlow_State()) MenusOptions_UnpackTutorials(state);
}

void Menus_fn_UnpackVolumes(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    if (AI_tdst_Instance *state = LevelFlow_State()) MenusOptions_UnpackVolumes(state);
}

void Menus_fn_UnpackOptionsWord(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    AI_tdst_Instance *state = LevelFlow_State();
    if (!state) return;
    // Takes the front end's options and adds the kept bits of the old word. The two are ORed, so a
    // bit set in either ends up set: 0x200 from the front end and an old 0x100 give 0x300.
    OptionsWord(state) = uint32_t(AI_EvalFunc_OVLGameOptionsGet_C()) | (OptionsWord(state) & kKeptOnUnpack);
    // The word must be rebuilt before these calls, as each reads its bits from it. The language is
    // kept in the word but not applied here.
    MenusOptions_UnpackVolumes(state);
    MenusOptions_UnpackGameOptions(state);
    MenusOptions_UnpackController(state);
    MenusOptions_UnpackTutorials(state);
}

// Needs no GlobalState, since a group volume lives in the sound system.
void Menus_fn_SetGroupVolumeLevel(OBJ_tdst_GameObject *menus, int32_t group, int32_t level, int32_t *ok) {
    SlotsMenus::Procedure scope(menus);
    SetGroupLevel(group, level, ok);
}

void Menus_fn_GetGroupVolumeLevel(OBJ_tdst_GameObject *menus, int32_t group, int32_t *level) {
    SlotsMenus::Procedure scope(menus);
    *level = GroupLevel(group);
}

void Menus_fn_ShowGameOptions(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    AI_tdst_Instance *state = LevelFlow_State(), *self = Self();
    if (!state) return;
    ShowPair(SlotsMenus::mi_FirstInversionOff(self), SlotsMenus::mi_FirstInversionOn(self), GS::mi_LookNotInverted(state));
    ShowPair(SlotsMenus::mi_SecondInversionOff(self), SlotsMenus::mi_SecondInversionOn(self), GS::mi_InvertCameraX(state));
    // Clamped so that the label index below stays within its four texts, offsets 35 to 38.
    const int32_t insert = std::clamp(GS::mi_InsertFrequency(state), 0, kInsertLevels);
    // Three steps fill the gauge: level 2 gives 6/9, about 0.67, and level 3 gives 1.
    AI_EvalFunc_GFXEffectFloatSet_C(menus, SlotsMenus::mi_InsertGaugeEffect(self), kGaugeFill, float(insert) * 3.0f / 9.0f);
    AI_EvalFunc_OVLSequenceStepSet_C(SlotsMenus::mi_InsertLabel(self), 0,
                                     OptionsText(SlotsMenus::mi_OptionTextsFile(self), SlotsMenus::mi_OptionTextsFirst(self) + 35 + insert));
}

void Menus_fn_ShowControllerOption(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    ShowPair(SlotsMenus::mi_ControllerOffItem(Self()), SlotsMenus::mi_ControllerOnItem(Self()), AI_EvalFunc_INOValueGet_C());
}

void Menus_fn_ShowTutorialToggle(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    AI_tdst_Instance *state = LevelFlow_State(), *self = Self();
    if (!state) return;
    // The off element is lit while the tutorials are off.
    ShowPair(SlotsMenus::mi_TutorialsOffItem(self), SlotsMenus::mi_TutorialsOnItem(self), GS::mi_TutorialsOn(state));
    // An index of -1 means the second pair isn't present, so it is left alone.
    if (SlotsMenus::mi_TutorialsPairPresent(self) != -1) ShowPair(SlotsMenus::mi_TutorialsPairOff(self), SlotsMenus::mi_TutorialsPairOn(self), 0);
}

void Menus_fn_ShowLanguage(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    const int language = TEXT_GetLanguage();
    // There are language items for indices 0 to 4 only; for a higher language the focus is left
    // where it was.
    if (LanguageValid(language) && language < 5)
        AI_EvalFunc_OVLPageFocus_C(SlotsMenus::mi_LanguagePage(Self()), SlotsMenus::ai_LanguageItems(Self(), language));
}

void Menus_fn_ShowVolumeGauges(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    // The fill is the level out of 9, so level 6 fills about two thirds. Levels come from the
    // sound groups, so the gauges can be drawn without GlobalState.
    for (int32_t group = 0; group < 3; ++group)
        AI_EvalFunc_GFXEffectFloatSet_C(menus, SlotsMenus::ai_VolumeGaugeEffects(Self(), group), kGaugeFill,
                                        float(GroupLevel(group)) / float(kTopLevel));
}

void Menus_fn_ShowExtraOptionFlags(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    AI_tdst_Instance *state = LevelFlow_State(), *self = Self();
    if (!state) return;
    ShowPair(SlotsMenus::mi_DebugFlagOff(self), SlotsMenus::mi_DebugFlagOn(self), GS::mi_DebugSwitch(state));
    // The rows for flags 47 and 38 are optional, and -1 marks one that is absent; the debug pair
    // is drawn without such a test.
    if (SlotsMenus::mi_ExtraFlag47Row(self) != -1)
        ShowPair(SlotsMenus::mi_ExtraFlag47Off(self), SlotsMenus::mi_ExtraFlag47On(self), GS::mi_OptionFlag47(state));
    if (SlotsMenus::mi_ExtraFlag38Row(self) != -1)
        ShowPair(SlotsMenus::mi_ExtraFlag38Off(self), SlotsMenus::mi_ExtraFlag38On(self), GS::mi_OptionFlag38(state));
}

void Menus_fn_RefreshTextSlots(OBJ_tdst_GameObject *menus) {
    SlotsMenus::Procedure scope(menus);
    // The strings are fetched again on each call, which is why Language calls this right after
    // switching the language.
    MenusOptions_WriteTextSlots(menus, SlotsMenus::mi_TextSlotsFile(Self()), SlotsMenus::mi_TextSlotsFirst(Self()));
}
