// Plays of the composite resources and their rows of the kind operation table.
#include "sound/library/SNDcomposite.h"
#include "sound/library/SNDerror.h"
#include "sound/library/SNDparams.h"
#include "sound/library/SNDplatform.h"
#include "sound/tool/SNDtheme.h"

#include <algorithm>
#include <cstring>

namespace {

// Plays composite resources by starting their parts through SND_fn_lPlayResSnd and keeping a small
// heap state that serves as the voice handle. The operation tables at the end route pause, update,
// stop and the queries to the functions of each kind. For all kinds but themes, which go to the
// theme manager, a stop frees the state, and so does an update or playing query that returns 0;
// the handle must not be used after that. Sequences also sit in a global list and move on to their
// next element only when updated or queried. A random's history lives in its resource record,
// shared by all its voices.
template <class State>
State *AllocateVoiceState() {
    auto *state = static_cast<State *>(SND_fn_pvMallocSnd_Real(sizeof(State), nullptr));
    if (state) *state = State{};
    return state;
}

// A copy of the parameters with a volume offset added.
SoundPlayParams WithOffset(const SoundPlayParams *params, SND_tdstReal offset) {
    // The caller's parameters stay as they are, so updates that pass the same parameters again do
    // not add the offset twice.
    SoundPlayParams copy = *params;
    copy.r_Volume = SND_fn_rAddVolumeSnd(copy.r_Volume, offset);
    return copy;
}

// Sequences.
struct SequenceVoice {
    SoundResource *p_Resource;
    int32_t l_Extra;
    SND_tdhSndVoice h_Element;
    // l_Index is the element being played, l_LoopCounter the finished passes of a counted loop.
    // l_LoopDone turns the loop off once those passes are used up, and l_Playing at 0 marks a
    // voice that is ready to be unlinked.
    int32_t l_Index, l_LoopCounter, l_LoopDone, l_Playing;
    // Already holds the sequence's own volume, so an element starts with it unchanged.
    SoundPlayParams st_Params;
    SequenceVoice *p_Next, *p_Previous;
};
// Doubly linked in order of starting, new voices at the tail. The list owns no separate nodes; the
// links are in the voices.
struct SequenceList {
    SequenceVoice *p_Head, *p_Tail;
    int32_t l_Count;
} g_Sequences;

// Takes the voice out of the list and also frees it, so it must be the last use of the pointer. A
// missing neighbour means the voice is at an end of the list, and the head or tail is moved
// instead.
void Unlink(SequenceVoice *voice) {
    (voice->p_Previous ? voice->p_Previous->p_Next : g_Sequences.p_Head) = voice->p_Next;
    (voice->p_Next ? voice->p_Next->p_Previous : g_Sequences.p_Tail) = voice->p_Previous;
    --g_Sequences.l_Count;
    SND_fn_vFreeSnd(voice);
}

// l_Index must be a valid element index here. An element that cannot start ends the whole sequence
// instead of being skipped, and the caller has to look at l_Playing afterwards. Elements start
// without layer values.
void PlayElement(SequenceVoice *voice) {
    const SND_tdstSequenceRecord *record = SND_fn_pstSequenceSnd(voice->p_Resource);
    voice->h_Element = SND_fn_lPlayResSnd(record->pp_Elements[voice->l_Index], -1, &voice->st_Params, voice->l_Extra, nullptr);
    if (voice->h_Element == SND_C_NoVoice) voice->l_Playing = 0;
}

// Picks the element after the one that ended and starts it, or marks the voice as finished; it
// does not free it. Example with 4 elements, loop 1 to 2 and a loop count of 1: the order is 0, 1,
// 2, 1, 2, 3, so the count gives the extra passes, not the total.
void Advance(SequenceVoice *voice) {
    const SND_tdstSequenceRecord *record = SND_fn_pstSequenceSnd(voice->p_Resource);
    int32_t finished = voice->l_Index++;
    auto end = [&] {
        voice->h_Element = SND_C_NoVoice;
        voice->l_Playing = 0;
    };
    // Outside a loop the sequence simply runs to its last element. Inside one no end test is
    // needed before the loop end, because the loader has checked that the loop end is a valid
    // index.
    if (!record->l_LoopFlag || voice->l_LoopDone) {
        if (uint32_t(voice->l_Index) >= uint32_t(record->l_ElementCount)) return end();
    } else if (finished == record->l_LoopEnd) {
        // With a loop count of 0 the counter stays at 0 and never equals 0 + 1, so the loop runs
        // until the voice is stopped.
        if (record->l_LoopCount) ++voice->l_LoopCounter;
        if (voice->l_LoopCounter != record->l_LoopCount + 1) voice->l_Index = record->l_LoopStart;
        else {
            // The loop is over, and l_Index already stands on the element after it. If the loop
            // end was the last element, the sequence finishes here.
            voice->l_LoopDone = 1;
            if (uint32_t(voice->l_Index) >= uint32_t(record->l_ElementCount)) return end();
        }
    }
    PlayElement(voice);
}

SequenceVoice *Sequence(SND_tdhKindVoice voice) { return static_cast<SequenceVoice *>(voice); }

void SequencePause(SND_tdhKindVoice voice) { SND_fn_vPauseVoiceSnd(Sequence(voice)->h_Element); }
void SequenceResume(SND_tdhKindVoice voice) { SND_fn_vResumeVoiceSnd(Sequence(voice)->h_Element); }
// This query does work as well: when the current element has ended it starts the next one and asks
// again. Once nothing is left it frees the voice.
int32_t SequenceIsPlaying(SND_tdhKindVoice handle) {
    SequenceVoice *voice = Sequence(handle);
    while (voice->l_Playing) {
        if (SND_fn_bIsVoicePlayingSnd(voice->h_Element)) return 1;
        Advance(voice);
    }
    Unlink(voice);
    return 0;
}
int32_t SequenceUpdate(SND_tdhKindVoice handle, const SoundPlayParams *params, const SND_tdstLayerValues *values) {
    SequenceVoice *voice = Sequence(handle);
    if (voice->l_Playing) {
        SoundPlayParams copy = WithOffset(params, voice->p_Resource->st_Header.r_Volume);
        // An update that brings no variables keeps the ones from before, so a switch among the
        // later elements still has something to choose by.
        if (voice->st_Params.l_VariablesRead && !copy.l_VariablesRead) {
            copy.l_VariablesRead = voice->st_Params.l_VariablesRead;
            std::memcpy(copy.ar_Variables, voice->st_Params.ar_Variables, sizeof copy.ar_Variables);
        }
        // Stored before the element is updated, because Advance may start the next element from
        // these parameters.
        voice->st_Params = copy;
        if (!SND_fn_bUpdateVoiceSnd(voice->h_Element, &voice->st_Params, values)) Advance(voice);
    }
    if (voice->l_Playing) return 1;
    Unlink(voice);
    return 0;
}
void SequenceStop(SND_tdhKindVoice handle) {
    SequenceVoice *voice = Sequence(handle);
    voice->l_Playing = 0;
    SND_fn_vStopVoiceSnd(voice->h_Element);
    Unlink(voice);
}
// A sequence has no position of its own and answers with -SND_C_One, the same value an ended
// switch or a silent random gives.
SND_tdstReal NoPosition(SND_tdhKindVoice) { return -SND_C_One; }

// Switches.
struct SwitchVoice {
    SND_tdhSndVoice h_Case;
    SoundResource *p_Case;
    SoundResource *p_Resource;
    // Kept for starting another case later, when the switch follows its variable.
    int32_t l_Extra;
    SND_tdstReal r_Offset;
    // Set when no case applies. Nothing is sounding then, but the handle stays valid until the
    // next update, playing query or stop frees it.
    int32_t l_Ended;
};

// The chosen case and its volume offset (the switch's own, clamped), or none.
SoundResource *Choose(const SoundResource *resource, const SoundPlayParams *params, SND_tdstReal *offset) {
    const SND_tdstSwitchRecord *record = SND_fn_pstSwitchSnd(resource);
    *offset = std::max(record->r_Volume, SND_C_SilenceDb);
    // The loader has limited l_Slot to 0 or 1.
    int32_t selector = params->ar_Variables[record->l_Slot];
    // The first case with the value wins when a value occurs twice. A matching case without a
    // resource returns null at once, and the default is not tried.
    for (int32_t i = 0; i < record->l_CaseCount; ++i)
        if (record->p_Cases[i].l_Value == selector) return record->p_Cases[i].p_Resource;
    // The default is a case value, not an index, and -1 means there is none. Example: with case
    // values 3 and 7 and a default of 7, selector 5 plays the second case.
    if (record->l_Default != -1)
        for (int32_t i = 0; i < record->l_CaseCount; ++i)
            if (record->p_Cases[i].l_Value == record->l_Default) return record->p_Cases[i].p_Resource;
    return nullptr;
}

SwitchVoice *Switch(SND_tdhKindVoice voice) { return static_cast<SwitchVoice *>(voice); }
void SwitchPause(SND_tdhKindVoice handle) {
    if (!Switch(handle)->l_Ended) SND_fn_vPauseVoiceSnd(Switch(handle)->h_Case);
}
void SwitchResume(SND_tdhKindVoice handle) {
    if (!Switch(handle)->l_Ended) SND_fn_vResumeVoiceSnd(Switch(handle)->h_Case);
}
void SwitchStop(SND_tdhKindVoice handle) {
    if (!Switch(handle)->l_Ended) SND_fn_vStopVoiceSnd(Switch(handle)->h_Case);
    SND_fn_vFreeSnd(handle);
}
SND_tdstReal SwitchPosition(SND_tdhKindVoice handle) {
    return Switch(handle)->l_Ended ? -SND_C_One : SND_fn_rGetVoicePositionSnd(Switch(handle)->h_Case);
}
// An ended switch answers 0 at the first query, which also frees it.
int32_t SwitchIsPlaying(SND_tdhKindVoice handle) {
    if (!Switch(handle)->l_Ended && SND_fn_bIsVoicePlayingSnd(Switch(handle)->h_Case)) return 1;
    SND_fn_vFreeSnd(handle);
    return 0;
}
int32_t SwitchUpdate(SND_tdhKindVoice handle, const SoundPlayParams *params, const SND_tdstLayerValues *values) {
    SwitchVoice *voice = Switch(handle);
    if (voice->l_Ended) {
        SND_fn_vFreeSnd(voice);
        return 0;
    }
    SND_tdstReal offset = voice->r_Offset;
    // Without l_Follow the case chosen at the start stays for the whole play, together with its
    // offset. With it the choice is made again at each update from the new variables.
    SoundResource *choice = SND_fn_pstSwitchSnd(voice->p_Resource)->l_Follow ? Choose(voice->p_Resource, params, &offset)
                                                                             : voice->p_Case;
    bool alive;
    // Resources are compared, not case values, so moving between two values that share a resource
    // does not restart the sound.
    if (choice == voice->p_Case) {
        SoundPlayParams copy = WithOffset(params, offset);
        alive = SND_fn_bUpdateVoiceSnd(voice->h_Case, &copy, values);
    } else {
        SND_fn_vStopVoiceSnd(voice->h_Case);
        voice->p_Case = choice;
        voice->r_Offset = offset;
        voice->h_Case = SND_C_NoVoice;
        // The variable now selects nothing. The old case is already stopped, and returning 1
        // leaves the handle valid; the next update sees l_Ended and frees it.
        if (!choice) {
            voice->l_Ended = 1;
            return 1;
        }
        SoundPlayParams copy = WithOffset(params, offset);
        // The new case starts with the parameters of this update. If it cannot start, the switch
        // voice ends as a whole.
        voice->h_Case = SND_fn_lPlayResSnd(choice, -1, &copy, voice->l_Extra, values);
        alive = voice->h_Case != SND_C_NoVoice;
    }
    if (alive) return 1;
    SND_fn_vFreeSnd(voice);
    return 0;
}

// Randoms.
struct RandomVoice {
    SND_tdhSndVoice h_Entry;
    SoundResource *p_Resource;
    // The draw gave silence, so h_Entry holds no voice and must not be used. The state exists only
    // to give the caller a valid handle.
    int32_t l_Silent;
};

// The entry index, or -1 for silence.
int32_t ChooseEntry(SND_tdstRandomRecord *record) {
    // Weights come from the data: the draw goes down them in 64 bits.
    int64_t r = SND_fn_lRandomSnd(65536);
    int32_t last = record->l_LastEntry, previous = record->l_Previous;
    // The last entry played stays excluded even when a silence came after it, unless it allows
    // repeats. The value -3 matches no index, so nothing is excluded then.
    int32_t excluded = last >= 0 && last < record->l_EntryCount && !record->p_Entries[last].l_RepeatAllowed ? last : -3;
    // p describes the very last outcome, if that one must not come again: an entry index, -1 for
    // silence, or -2 when there is no such limit.
    int32_t p = -2;
    if (previous >= 0 && previous < record->l_EntryCount && !record->p_Entries[previous].l_RepeatAllowed) p = previous;
    else if (previous == -1 && !record->l_SilenceAfterSilence) p = -1;
    int32_t outcome = -3;
    if (r < record->l_SilenceWeight && p != -1) outcome = -1;
    else {
        // Each step takes one weight off the draw. Example: silence weight 10000, entries 20000
        // and 30000, draw 25000. After silence 15000 is left, which falls to entry 0. If entry 0
        // is excluded, its weight is taken off as well, leaving -5000, and entry 1 is chosen. An
        // excluded entry thus passes its share on to the next one that may play.
        r -= record->l_SilenceWeight;
        for (int32_t i = 0; i < record->l_EntryCount && outcome == -3; ++i) {
            if (r <= record->p_Entries[i].l_Weight && i != excluded) outcome = i;
            else r -= record->p_Entries[i].l_Weight;
        }
        // Reached when the draw lies beyond all weights or no entry was allowed. Entry 0 is the
        // fallback, but silence is used when entry 0 has just played and may not repeat, or when
        // there are no entries.
        if (outcome == -3) outcome = p == 0 || record->l_EntryCount == 0 ? -1 : 0;
    }
    // Silence is kept as the previous outcome but does not replace the last entry, which is why
    // both fields are needed. They belong to the resource, so one voice's draw affects the next
    // voice's.
    record->l_Previous = outcome;
    if (outcome >= 0) record->l_LastEntry = outcome;
    return outcome;
}

RandomVoice *Random(SND_tdhKindVoice voice) { return static_cast<RandomVoice *>(voice); }
void RandomPause(SND_tdhKindVoice handle) {
    if (!Random(handle)->l_Silent) SND_fn_vPauseVoiceSnd(Random(handle)->h_Entry);
}
void RandomResume(SND_tdhKindVoice handle) {
    if (!Random(handle)->l_Silent) SND_fn_vResumeVoiceSnd(Random(handle)->h_Entry);
}
void RandomStop(SND_tdhKindVoice handle) {
    if (!Random(handle)->l_Silent) SND_fn_vStopVoiceSnd(Random(handle)->h_Entry);
    SND_fn_vFreeSnd(handle);
}
SND_tdstReal RandomPosition(SND_tdhKindVoice handle) {
    return Random(handle)->l_Silent ? -SND_C_One : SND_fn_rGetVoicePositionSnd(Random(handle)->h_Entry);
}
int32_t RandomIsPlaying(SND_tdhKindVoice handle) {
    if (!Random(handle)->l_Silent && SND_fn_bIsVoicePlayingSnd(Random(handle)->h_Entry)) return 1;
    SND_fn_vFreeSnd(handle);
    return 0;
}
// The choice is made once per play: an update passes the new parameters to the running entry and
// never draws again. A silent voice is freed at its first update.
int32_t RandomUpdate(SND_tdhKindVoice handle, const SoundPlayParams *params, const SND_tdstLayerValues *values) {
    RandomVoice *voice = Random(handle);
    if (!voice->l_Silent) {
        SoundPlayParams copy = WithOffset(params, voice->p_Resource->st_Header.r_Volume);
        if (SND_fn_bUpdateVoiceSnd(voice->h_Entry, &copy, values)) return 1;
    }
    SND_fn_vFreeSnd(voice);
    return 0;
}

// Themes: the theme manager's.
void ThemePause(SND_tdhKindVoice voice) { SND_fn_vThemeManagerPauseSnd(voice); }
void ThemeResume(SND_tdhKindVoice voice) { SND_fn_vThemeManagerResumeSnd(voice); }
// The layer values are not passed on to the theme manager.
int32_t ThemeUpdate(SND_tdhKindVoice voice, const SoundPlayParams *params, const SND_tdstLayerValues *) {
    return SND_fn_bThemeManagerUpdateSnd(voice, params);
}
void ThemeStop(SND_tdhKindVoice voice) { SND_fn_vThemeManagerStopSnd(voice); }
SND_tdstReal ThemePosition(SND_tdhKindVoice voice) { return SND_fn_rThemeManagerPositionSnd(voice); }
int32_t ThemeIsPlaying(SND_tdhKindVoice voice) { return SND_fn_bThemeManagerIsPlayingSnd(voice); }

// Multilayers.
struct MultiLayerVoice {
    // A slot has the same index as its layer in the record. SND_C_NoVoice marks a layer that has
    // no resource or has already ended.
    SND_tdhSndVoice ah_Layers[SND_C_MaxLayers];
    SoundResource *p_Resource;
    int32_t l_Extra;
};

bool LayerActive(const SND_tdstLayer &layer, const SND_tdstLayerValues *values) {
    // Without layer values a condition cannot be tested, and the layer counts as active.
    if (layer.l_Condition == -1 || !values) return true;
    // Example: condition 5 with polarity 0 is active while bit 5 is set, and with any other
    // polarity while it is clear. The remainder keeps the shift below the 32 bits of the word.
    bool set = (values->ul_Switches >> (uint32_t(layer.l_Condition) % 32)) & 1;
    return layer.l_Polarity == 0 ? set : !set;
}

// The parameters of one layer; false when its curves fail.
bool LayerParams(const SND_tdstMultiLayerRecord *record, int32_t layer, const SoundPlayParams *params,
                 const SND_tdstLayerValues *values, SoundPlayParams *out) {
    *out = WithOffset(params, record->r_Volume);
    if (!LayerActive(record->p_Layers[layer], values)) {
        // An inactive layer is played silently instead of being stopped, so a later update can
        // make it audible again when its bit changes. Its curves are not evaluated.
        out->r_Volume = SND_C_SilenceDb;
        return true;
    }
    SND_tdstLayerReport report{};
    return fn_bModifyMultiLayerParams(record->p_Layers, layer, out, values, &report) != 0;
}

MultiLayerVoice *MultiLayer(SND_tdhKindVoice voice) { return static_cast<MultiLayerVoice *>(voice); }
// Read from the resource at each call, so the record has to stay loaded as long as the voice
// lives.
int32_t LayerCount(const MultiLayerVoice *voice) { return SND_fn_pstMultiLayerSnd(voice->p_Resource)->l_LayerCount; }
void MultiLayerPause(SND_tdhKindVoice handle) {
    MultiLayerVoice *voice = MultiLayer(handle);
    for (int32_t i = 0; i < LayerCount(voice); ++i)
        if (voice->ah_Layers[i] != SND_C_NoVoice) SND_fn_vPauseVoiceSnd(voice->ah_Layers[i]);
}
void MultiLayerResume(SND_tdhKindVoice handle) {
    MultiLayerVoice *voice = MultiLayer(handle);
    for (int32_t i = 0; i < LayerCount(voice); ++i)
        if (voice->ah_Layers[i] != SND_C_NoVoice) SND_fn_vResumeVoiceSnd(voice->ah_Layers[i]);
}
void MultiLayerStop(SND_tdhKindVoice handle) {
    MultiLayerVoice *voice = MultiLayer(handle);
    for (int32_t i = 0; i < LayerCount(voice); ++i) SND_fn_vStopVoiceSnd(voice->ah_Layers[i]);
    SND_fn_vFreeSnd(voice);
}
// Several layers have no common position, so only a multilayer with a single layer can report one.
SND_tdstReal MultiLayerPosition(SND_tdhKindVoice handle) {
    MultiLayerVoice *voice = MultiLayer(handle);
    return LayerCount(voice) == 1 ? SND_fn_rGetVoicePositionSnd(voice->ah_Layers[0]) : -SND_C_One;
}
// Stops at the first layer that still plays; later ones are not asked in that call. Ended layers
// are cleared so that they are not asked again, and the state is freed when none is left.
int32_t MultiLayerIsPlaying(SND_tdhKindVoice handle) {
    MultiLayerVoice *voice = MultiLayer(handle);
    for (int32_t i = 0; i < LayerCount(voice); ++i) {
        if (voice->ah_Layers[i] == SND_C_NoVoice) continue;
        if (SND_fn_bIsVoicePlayingSnd(voice->ah_Layers[i])) return 1;
        voice->ah_Layers[i] = SND_C_NoVoice;
    }
    MultiLayerStop(voice);
    return 0;
}
int32_t MultiLayerUpdate(SND_tdhKindVoice handle, const SoundPlayParams *params, const SND_tdstLayerValues *values) {
    MultiLayerVoice *voice = MultiLayer(handle);
    const SND_tdstMultiLayerRecord *record = SND_fn_pstMultiLayerSnd(voice->p_Resource);
    bool alive = false;
    for (int32_t i = 0; i < record->l_LayerCount; ++i) {
        // An ended layer is not started again, even if the others go on.
        if (voice->ah_Layers[i] == SND_C_NoVoice) continue;
        SoundPlayParams copy;
        // Curves that fail leave the layer's copy as it was before them.
        if (!LayerParams(record, i, params, values, &copy)) copy = WithOffset(params, record->r_Volume);
        if (SND_fn_bUpdateVoiceSnd(voice->ah_Layers[i], &copy, values)) alive = true;
        else voice->ah_Layers[i] = SND_C_NoVoice;
    }
    if (alive) return 1;
    MultiLayerStop(voice);
    return 0;
}

// Linear interpolation between two points at v: a slope taken as a 16.16
// quotient of plain x steps overflows for steep curves, and the product of a
// pan's y step (16.16) and an x step can pass 64 bits, so it is taken in 128.
SND_tdstReal Interpolate(const SND_tdstLayerPoint &a, const SND_tdstLayerPoint &b, int32_t v, int64_t ya, int64_t yb) {
    // The caller picks neighbouring points with v between them, and the loader guarantees
    // increasing x, so the divisor is above 0. Example: from (10, 0) to (20, 100), v = 15 gives
    // 100 * 5 / 10 = 50. The clamp keeps the result within 32 bits.
    __int128 step = __int128(yb - ya) * (int64_t(v) - a.l_X) / (int64_t(b.l_X) - a.l_X);
    return SND_tdstReal(std::clamp<__int128>(ya + step, INT32_MIN, INT32_MAX));
}

} // namespace

// The entries are positional: pause, resume, update, stop, position, playing query. A new function
// has to keep that place in each of the five tables.
const SND_tdstKindOps SND_gst_SequenceOps = {SequencePause, SequenceResume, SequenceUpdate, SequenceStop, NoPosition, SequenceIsPlaying};
const SND_tdstKindOps SND_gst_SwitchOps = {SwitchPause, SwitchResume, SwitchUpdate, SwitchStop, SwitchPosition, SwitchIsPlaying};
const SND_tdstKindOps SND_gst_RandomOps = {RandomPause, RandomResume, RandomUpdate, RandomStop, RandomPosition, RandomIsPlaying};
const SND_tdstKindOps SND_gst_ThemeOps = {ThemePause, ThemeResume, ThemeUpdate, ThemeStop, ThemePosition, ThemeIsPlaying};
const SND_tdstKindOps SND_gst_MultiLayerOps = {MultiLayerPause, MultiLayerResume, MultiLayerUpdate,
                                               MultiLayerStop, MultiLayerPosition, MultiLayerIsPlaying};

// Clears only the head, tail and count; it neither stops nor frees a voice. A sequence handle from
// before the call must not be used afterwards, because Unlink would work on the emptied list.
void SND_fn_vResetSequenceListSnd() { g_Sequences = {}; }
int32_t SND_fn_lGetSequenceCountSnd() { return g_Sequences.l_Count; }

// The parameters are copied into the voice, since later elements start long after the caller's
// structure may be gone.
SND_tdhKindVoice SND_fn_pvPlaySequenceSnd(SoundResource *resource, const SoundPlayParams *params, int32_t extra) {
    if (SND_fn_pstSequenceSnd(resource)->l_ElementCount <= 0) return SND_C_NoKindVoice;
    auto *voice = AllocateVoiceState<SequenceVoice>();
    if (!voice) return SND_C_NoKindVoice;
    voice->p_Resource = resource;
    voice->l_Extra = extra;
    voice->h_Element = SND_C_NoVoice;
    voice->st_Params = WithOffset(params, resource->st_Header.r_Volume);
    // Linked in before the first element starts, so that a failed start can be undone with Unlink
    // like any other end.
    voice->p_Previous = g_Sequences.p_Tail;
    (g_Sequences.p_Tail ? g_Sequences.p_Tail->p_Next : g_Sequences.p_Head) = voice;
    g_Sequences.p_Tail = voice;
    ++g_Sequences.l_Count;
    voice->l_Playing = 1;
    PlayElement(voice);
    if (voice->l_Playing) return voice;
    Unlink(voice);
    return SND_C_NoKindVoice;
}

// The channel is given to the case started here; a case that replaces it in SwitchUpdate starts
// with -1. No matching case is not a failure: the caller gets a voice that is already ended. A
// case that cannot start is one.
SND_tdhKindVoice SND_fn_pvPlaySwitchSnd(int32_t channel, SoundResource *resource, const SoundPlayParams *params,
                                        int32_t extra, const SND_tdstLayerValues *values) {
    auto *voice = AllocateVoiceState<SwitchVoice>();
    if (!voice) return SND_C_NoKindVoice;
    voice->p_Resource = resource;
    voice->l_Extra = extra;
    voice->h_Case = SND_C_NoVoice;
    voice->p_Case = Choose(resource, params, &voice->r_Offset);
    if (!voice->p_Case) {
        voice->l_Ended = 1;
        return voice;
    }
    SoundPlayParams copy = WithOffset(params, voice->r_Offset);
    voice->h_Case = SND_fn_lPlayResSnd(voice->p_Case, channel, &copy, extra, values);
    if (voice->h_Case != SND_C_NoVoice) return voice;
    SND_fn_vFreeSnd(voice);
    return SND_C_NoKindVoice;
}

// The draw is written to the record before the entry starts, so it counts as the last outcome even
// if the entry then fails to play.
SND_tdhKindVoice SND_fn_pvPlayRandomSnd(int32_t channel, SoundResource *resource, const SoundPlayParams *params,
                                        int32_t extra, const SND_tdstLayerValues *values) {
    auto *voice = AllocateVoiceState<RandomVoice>();
    if (!voice) return SND_C_NoKindVoice;
    voice->p_Resource = resource;
    voice->h_Entry = SND_C_NoVoice;
    SND_tdstRandomRecord *record = SND_fn_pstRandomSnd(resource);
    int32_t entry = ChooseEntry(record);
    if (entry < 0) {
        voice->l_Silent = 1;
        return voice;
    }
    SoundPlayParams copy = WithOffset(params, record->r_Volume);
    voice->h_Entry = SND_fn_lPlayResSnd(record->p_Entries[entry].p_Resource, channel, &copy, extra, values);
    if (voice->h_Entry != SND_C_NoVoice) return voice;
    SND_fn_vFreeSnd(voice);
    return SND_C_NoKindVoice;
}

// The loader accepts a theme with missing or unloaded parts, so this is where each part has to be
// present. The special part is one of the array's parts and is covered by the same loop.
SND_tdhKindVoice SND_fn_pvPlayThemeSnd(int32_t channel, SoundResource *resource, const SoundPlayParams *params,
                                       int32_t extra) {
    const SND_tdstThemeRecord *theme = SND_fn_pstThemeSnd(resource);
    for (int32_t i = 0; i < theme->l_PartCount; ++i) {
        const SoundResource *part = theme->p_Parts[i].p_Resource;
        if (!part || !part->st_Header.l_Loaded) {
            SND_fn_vDisplayErrorEx(8, "One or more parts of Theme is not loaded.", 3);
            return SND_C_NoKindVoice;
        }
    }
    return SND_fn_pvThemeManagerPlaySnd(channel, resource, params, extra);
}

SND_tdhKindVoice SND_fn_pvPlayMultiLayerSnd(SoundResource *resource, const SoundPlayParams *params, int32_t extra,
                                            const SND_tdstLayerValues *values) {
    if (resource->st_Header.l_Kind != TYPE_MULTILAYER) return SND_C_NoKindVoice;
    const SND_tdstMultiLayerRecord *record = SND_fn_pstMultiLayerSnd(resource);
    // The loader sets no such limit, so a record with more layers loads but does not play. The
    // bound protects the fixed array of layer voices.
    if (record->l_LayerCount > SND_C_MaxLayers) return SND_C_NoKindVoice;
    if (record->l_LayerCount <= 0) {
        SND_fn_vDisplayErrorEx(30, "\nMULTILAYER : Trying to play a MultiLayer with no layer.\n)", 3);
        return SND_C_NoKindVoice;
    }
    auto *voice = AllocateVoiceState<MultiLayerVoice>();
    if (!voice) {
        SND_fn_vDisplayErrorEx(10, "\nMULTILAYER: Cannot allocate memory for multilayer.\n", 3);
        return SND_C_NoKindVoice;
    }
    voice->p_Resource = resource;
    voice->l_Extra = extra;
    // All slots are set before the first layer starts, because a failure halfway calls
    // MultiLayerStop, which goes through every layer.
    for (SND_tdhSndVoice &layer : voice->ah_Layers) layer = SND_C_NoVoice;
    for (int32_t i = 0; i < record->l_LayerCount; ++i) {
        // A layer without a resource is skipped and does not count as a failure.
        if (!record->p_Layers[i].p_Resource) continue;
        SoundPlayParams copy;
        bool started = LayerParams(record, i, params, values, &copy);
        if (started) voice->ah_Layers[i] = SND_fn_lPlayResSnd(record->p_Layers[i].p_Resource, -1, &copy, extra, values);
        // All or nothing: if one layer fails, those already started are stopped and the state is
        // freed.
        if (!started || voice->ah_Layers[i] == SND_C_NoVoice) {
            MultiLayerStop(voice);
            return SND_C_NoKindVoice;
        }
    }
    return voice;
}

// Applies the layer's curves one after another to params and returns 0 at the first one it cannot
// use. Changes from earlier curves are then already in params, so a caller that goes on must build
// them again, as MultiLayerUpdate does.
int32_t fn_bModifyMultiLayerParams(const SND_tdstLayer *layers, int32_t layer, SoundPlayParams *params,
                                   const SND_tdstLayerValues *values, SND_tdstLayerReport *report) {
    const SND_tdstLayer &current = layers[layer];
    // A layer without curves succeeds even when there are no layer values; one with curves needs
    // them.
    if (current.l_CurveCount <= 0) return 1;
    if (!values) return 0;
    for (int32_t c = 0; c < current.l_CurveCount; ++c) {
        const SND_tdstLayerCurve &curve = current.p_Curves[c];
        // The parameter indexes the layer values, and the unsigned cast refuses negative ids along
        // with those above 31.
        if (uint32_t(curve.l_Parameter) > 31) {
            SND_fn_vDisplayError(29, "fn_bModifyMultiLayerParams: Probleme with multilayer, Parameter id is to big");
            return 0;
        }
        if (curve.l_PointCount < 2) {
            SND_fn_vDisplayError(30, "fn_bModifyMultiLayerParams: Number of coordinate should be 2 or greater");
            return 0;
        }
        const SND_tdstLayerPoint *points = curve.p_Points;
        int32_t v = values->al_Values[curve.l_Parameter];
        if (v < points[0].l_X) {
            SND_fn_vDisplayErrorEx(29,
                                   "MULTILAYER : The parameter value you try to send is lower than the minimum range value "
                                   "setted in the multilayer. Please ask the sound designer to lower the minimum range. "
                                   "The value is set to the minimum range.",
                                   3);
            v = points[0].l_X;
        } else if (v > points[curve.l_PointCount - 1].l_X) {
            SND_fn_vDisplayErrorEx(29,
                                   "MULTILAYER : The parameter value you try to send is higher than the maximum range "
                                   "value setted in the multilayer. Please ask the sound designer to raise the maximum "
                                   "range. The value is set to the maximum range.",
                                   3);
            v = points[curve.l_PointCount - 1].l_X;
        }
        // Finds the first point at or beyond v. After the clamping above the last point qualifies
        // at the latest, so the search stays inside the array.
        int32_t i = 0;
        while (points[i].l_X < v) ++i;
        bool pan = curve.l_Target == SND_C_CurvePan;
        // Pan points are whole numbers and are scaled by 65536 to keep the fraction while
        // interpolating; the other targets use their y as stored.
        auto y = [&](int32_t at) { return pan ? int64_t(points[at].l_Y) * 65536 : int64_t(points[at].l_Y); };
        // An exact hit is tested first. Index 0 occurs only as an exact hit, so points[i - 1] is
        // not read for it. Two equal y values need no interpolation either.
        int64_t value = v == points[i].l_X || points[i - 1].l_Y == points[i].l_Y
                            ? y(i)
                            : Interpolate(points[i - 1], points[i], v, y(i - 1), y(i));
        switch (curve.l_Target) {
        case SND_C_CurveVolume:
            // Curves with the same target add up here, and pitch curves multiply, while the report
            // keeps only the value of the last one.
            params->r_Volume = SND_fn_rAddVolumeSnd(params->r_Volume, SND_tdstReal(value));
            report->l_Volume = 1;
            report->r_Volume = SND_tdstReal(value);
            break;
        case SND_C_CurvePitch:
            params->r_Pitch = SND_fn_rMulRealRealSnd(params->r_Pitch, SND_tdstReal(value));
            report->l_Pitch = 1;
            report->r_Pitch = SND_tdstReal(value);
            break;
        case SND_C_CurvePan:
            // The shift takes the scaling off again. Example: from (0, 0) to (100, 128), v = 50
            // gives 64 * 65536, which becomes pan 64. A pan curve replaces the caller's pan
            // instead of changing it.
            params->uc_Pan = uint8_t(std::clamp<int64_t>(value >> 16, 0, 128));
            params->ul_Flags |= SND_C_ParamNot3D;
            report->l_Pan = 1;
            report->l_PanValue = params->uc_Pan;
            break;
        default: return 0;
        }
    }
    return 1;
}
