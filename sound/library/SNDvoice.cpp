// The 256 sound voices, the kind operation table and the transition voices.
#include "sound/library/SNDvoice.h"

#include "sound/library/SNDcomposite.h"
#include "sound/library/SNDerror.h"
#include "sound/library/SNDmicro.h"
#include "sound/library/SNDparams.h"
#include "sound/library/SNDres.h"
#include "sound/tool/SNDmanvoice.h"
#include "sound/tool/SNDtheme.h"

namespace {

// Every slot is free before the layer starts.
struct Slots {
    SND_tdstSndVoice a_Voice[SND_C_VoiceCount];
    Slots() {
        // l_Free is the first field, so the leading 1 marks the slot free.
        for (SND_tdstSndVoice &slot : a_Voice) slot = {1, 0, 0, 0, 0, SND_C_NoKindVoice, nullptr, 0};
    }
} g_Slots;
// A reference to the whole array keeps its size, which the range loops below rely on.
SND_tdstSndVoice (&g_Voices)[SND_C_VoiceCount] = g_Slots.a_Voice;
int32_t g_Started = 0;
// Result of SND_fn_bInitTool; only the value 1 makes the shutdown stop the tool.
int32_t g_ToolStart = 0;
// Counts the Dispatch calls now open, one inside the other.
int32_t g_PlayDepth = 0;
int32_t g_CallDepth = 0;
// Plays the current outermost call may still start; refilled by CallScope and spent in
// SND_fn_lPlayResSnd.
int32_t g_PlaysLeft = 0;

// Opened by the voice operations that can start plays: the outermost gives the call its budget.
struct CallScope {
    CallScope() {
        // Only the outermost scope refills. A composite that plays its parts from inside Dispatch
        // or an update opens a nested scope, finds the depth above 0 and goes on spending the same
        // budget.
        if (g_CallDepth++ == 0) g_PlaysLeft = SND_C_MaxPlaysPerCall;
    }
    ~CallScope() { --g_CallDepth; }
    // A copy would lower g_CallDepth a second time without having raised it, so copying is ruled
    // out.
    CallScope(const CallScope &) = delete;
    CallScope &operator=(const CallScope &) = delete;
};

SND_tdhToolVoice Tool(SND_tdhKindVoice voice) { return static_cast<SND_tdhToolVoice>(voice); }
void ToolPause(SND_tdhKindVoice voice) { SND_gst_ToolVoiceOps.p_fn_Pause(Tool(voice)); }
void ToolResume(SND_tdhKindVoice voice) { SND_gst_ToolVoiceOps.p_fn_Resume(Tool(voice)); }
// The layer values are dropped here because the tool takes only the play parameters; the argument
// exists to fit the row's signature.
int32_t ToolUpdate(SND_tdhKindVoice voice, const SoundPlayParams *params, const SND_tdstLayerValues *) {
    return SND_gst_ToolVoiceOps.p_fn_Update(Tool(voice), params);
}
void ToolStop(SND_tdhKindVoice voice) { SND_gst_ToolVoiceOps.p_fn_Stop(Tool(voice)); }
SND_tdstReal ToolPosition(SND_tdhKindVoice voice) { return SND_gst_ToolVoiceOps.p_fn_GetPosition(Tool(voice)); }
int32_t ToolIsPlaying(SND_tdhKindVoice voice) { return SND_gst_ToolVoiceOps.p_fn_IsPlaying(Tool(voice)); }
// The order must match the fields of SND_tdstKindOps. Pause, Resume and Stop share one signature,
// so the compiler would accept them swapped.
const SND_tdstKindOps kToolOps = {ToolPause, ToolResume, ToolUpdate, ToolStop, ToolPosition, ToolIsPlaying};

bool PlayedByTool(int32_t kind) { return kind == TYPE_SAMPLE || kind == TYPE_MULTITRACK || kind == TYPE_SILENCE; }

bool Loaded(const SoundResource *resource) { return resource && resource->st_Header.l_Loaded != 0; }

// Leaves h_Kind and p_Resource as they were, so a slot's other fields mean nothing until l_Free
// has been checked.
void FreeSlot(SND_tdstSndVoice *slot) {
    slot->ul_Magic = 0;
    slot->l_Free = 1;
}

// Reserves the lowest free slot before the kind's play runs, so parts started during that play get
// other slots: with all slots free, a composite takes 0 and its first two parts take 1 and 2. The
// index is written only on success; a full table is reported and answers null.
SND_tdstSndVoice *TakeSlot(int32_t *index) {
    for (int32_t i = 0; i < SND_C_VoiceCount; ++i) {
        SND_tdstSndVoice &slot = g_Voices[i];
        if (!slot.l_Free) continue;
        slot.ul_Magic = SND_C_VoiceMagic;
        slot.l_Active = 1;
        slot.l_Free = 0;
        slot.l_Pending = 1;
        slot.h_Kind = SND_C_NoKindVoice;
        *index = i;
        return &slot;
    }
    SND_fn_vDisplayErrorEx(23, "", 3);
    return nullptr;
}

// Second half of a play begun by TakeSlot: either fills in the reserved slot and answers its index
// as the handle, or gives the slot back when the kind started nothing.
SND_tdhSndVoice FinishPlay(SND_tdstSndVoice *slot, int32_t index, SND_tdhKindVoice handle, SoundResource *resource,
                           int32_t transition) {
    if (handle == SND_C_NoKindVoice) {
        FreeSlot(slot);
        return SND_C_NoVoice;
    }
    slot->h_Kind = handle;
    slot->p_Resource = resource;
    slot->l_Active = 1;
    slot->l_Free = 0;
    slot->l_Pending = 0;
    slot->l_Transition = transition;
    slot->l_Paused = 0;
    return SND_tdhSndVoice{index};
}

// The slot of a handle when it is taken and active; a taken inactive slot is freed when asked to.
SND_tdstSndVoice *ActiveSlot(SND_tdhSndVoice voice, bool freeInactive) {
    // A free slot, a handle out of range and an inactive slot all answer null, so callers treat
    // them alike. The update, poll and stop calls ask for inactive slots to be freed; pause,
    // resume and position leave them taken.
    SND_tdstSndVoice *slot = SND_fn_pstGetVoiceSnd(voice);
    if (!slot || slot->l_Free) return nullptr;
    if (!slot->l_Active) {
        if (freeInactive) FreeSlot(slot);
        return nullptr;
    }
    return slot;
}

// The row of an active slot; a slot whose resource lost its kind is freed.
const SND_tdstKindOps *RowOf(SND_tdstSndVoice *slot) {
    // The kind is read from the resource on each call and not kept in the slot, so the resource
    // must stay readable as long as its slot is active.
    const SND_tdstKindOps *ops = SND_fn_pstGetKindOpsSnd(slot->p_Resource->st_Header.l_Kind);
    if (!ops) FreeSlot(slot);
    return ops;
}

// Starts the resource through its kind and answers that kind's state, or SND_C_NoKindVoice for an
// unknown kind. Composites may come back into SND_fn_lPlayResSnd from here, which is why the
// caller counts the depth around this call.
SND_tdhKindVoice Dispatch(SoundResource *resource, int32_t channel, const SoundPlayParams *params, int32_t extra,
                          const SND_tdstLayerValues *values) {
    switch (resource->st_Header.l_Kind) {
    case TYPE_SAMPLE:
    case TYPE_MULTITRACK:
    case TYPE_SILENCE: return SND_fn_hPlayTool(resource, params, extra);
    case TYPE_SEQUENCE: return SND_fn_pvPlaySequenceSnd(resource, params, extra);
    case TYPE_SWITCH: return SND_fn_pvPlaySwitchSnd(channel, resource, params, extra, values);
    case TYPE_RANDOM: return SND_fn_pvPlayRandomSnd(channel, resource, params, extra, values);
    case TYPE_THEME: return SND_fn_pvPlayThemeSnd(channel, resource, params, extra);
    case TYPE_MULTILAYER: return SND_fn_pvPlayMultiLayerSnd(resource, params, extra, values);
    default: SND_fn_vDisplayError(24, ""); return SND_C_NoKindVoice;
    }
}

} // namespace

// Must cover the same kinds as Dispatch: a kind that could start but had no row here would have
// its slot freed by RowOf at the next operation, without a stop.
const SND_tdstKindOps *SND_fn_pstGetKindOpsSnd(int32_t kind) {
    switch (kind) {
    case TYPE_SAMPLE:
    case TYPE_MULTITRACK:
    case TYPE_SILENCE: return &kToolOps;
    case TYPE_SEQUENCE: return &SND_gst_SequenceOps;
    case TYPE_SWITCH: return &SND_gst_SwitchOps;
    case TYPE_RANDOM: return &SND_gst_RandomOps;
    case TYPE_THEME: return &SND_gst_ThemeOps;
    case TYPE_MULTILAYER: return &SND_gst_MultiLayerOps;
    default: return nullptr;
    }
}

SND_tdstSndVoice *SND_fn_pstGetVoiceSnd(SND_tdhSndVoice voice) {
    // Checks the range only; the slot returned may be free or inactive.
    return voice.l_Slot >= 0 && voice.l_Slot < SND_C_VoiceCount ? &g_Voices[voice.l_Slot] : nullptr;
}

// The checks run from cheapest to last: null resource, not loaded, nesting depth, play budget,
// then a slot. A null resource is refused without a report, the others with one.
SND_tdhSndVoice SND_fn_lPlayResSnd(SoundResource *resource, int32_t channel, const SoundPlayParams *params,
                                   int32_t extra, const SND_tdstLayerValues *values) {
    CallScope call;
    if (!resource) return SND_C_NoVoice;
    if (!Loaded(resource)) {
        SND_fn_vDisplayErrorEx(
            8, SND_fn_szFormatStringSnd("The sound resource 0x%x is not loaded.", uint32_t(resource->st_Header.l_Id)), 3);
        return SND_C_NoVoice;
    }
    // The outermost play sees depth 0, so eight plays may be open inside each other and the ninth
    // is refused.
    if (g_PlayDepth >= SND_C_MaxPlayDepth) {
        SND_fn_vDisplayErrorEx(29, SND_fn_szFormatStringSnd("Resource 0x%x nests more than %d plays deep: not played",
                                                            uint32_t(resource->st_Header.l_Id), SND_C_MaxPlayDepth), 3);
        return SND_C_NoVoice;
    }
    if (g_PlaysLeft == 0) {
        SND_fn_vDisplayErrorEx(29, SND_fn_szFormatStringSnd("Resource 0x%x: one call started %d plays, no more: not played",
                                                            uint32_t(resource->st_Header.l_Id), SND_C_MaxPlaysPerCall), 3);
        return SND_C_NoVoice;
    }
    // Charged before the slot is taken, so a play that then fails still uses up budget. That
    // bounds a composite that keeps retrying parts: 256 attempts pass and the 257th is refused.
    --g_PlaysLeft;
    int32_t index;
    SND_tdstSndVoice *slot = TakeSlot(&index);
    if (!slot) return SND_C_NoVoice;
    // Raised only around Dispatch, so parts played one after another share a level and only nested
    // ones go deeper.
    ++g_PlayDepth;
    SND_tdhKindVoice handle = Dispatch(resource, channel, params, extra, values);
    --g_PlayDepth;
    return FinishPlay(slot, index, handle, resource, 0);
}

int32_t SND_fn_bUpdateVoiceSnd(SND_tdhSndVoice voice, const SoundPlayParams *params, const SND_tdstLayerValues *values) {
    // A composite's update can start further parts, so it needs its own budget when called from
    // outside.
    CallScope call;
    SND_tdstSndVoice *slot = ActiveSlot(voice, true);
    const SND_tdstKindOps *ops = slot ? RowOf(slot) : nullptr;
    if (!ops) return 0;
    if (ops->p_fn_Update(slot->h_Kind, params, values)) return 1;
    // An update answering 0 means the voice has ended, so the slot is released without a stop. The
    // next play may take the same index, so the caller must drop the handle after a 0.
    FreeSlot(slot);
    return 0;
}

// More than a query: it also frees the slot of a voice that has ended or was stopped for an
// unload. Like the update, it makes the handle stale when it answers 0.
int32_t SND_fn_bIsVoicePlayingSnd(SND_tdhSndVoice voice) {
    CallScope call;
    SND_tdstSndVoice *slot = ActiveSlot(voice, true);
    const SND_tdstKindOps *ops = slot ? RowOf(slot) : nullptr;
    if (!ops) return 0;
    if (ops->p_fn_IsPlaying(slot->h_Kind)) return 1;
    FreeSlot(slot);
    return 0;
}

void SND_fn_vStopVoiceSnd(SND_tdhSndVoice voice) {
    SND_tdstSndVoice *slot = ActiveSlot(voice, true);
    const SND_tdstKindOps *ops = slot ? RowOf(slot) : nullptr;
    if (!ops) return;
    // Stopped while the slot is still taken, so its index cannot be handed out before the kind has
    // finished with its state.
    ops->p_fn_Stop(slot->h_Kind);
    FreeSlot(slot);
}

void SND_fn_vPauseVoiceSnd(SND_tdhSndVoice voice) {
    // An inactive slot is left alone here; the next update, poll or stop on the handle frees it.
    SND_tdstSndVoice *slot = ActiveSlot(voice, false);
    const SND_tdstKindOps *ops = slot ? RowOf(slot) : nullptr;
    if (!ops) return;
    slot->l_Paused = 1;
    ops->p_fn_Pause(slot->h_Kind);
}

void SND_fn_vResumeVoiceSnd(SND_tdhSndVoice voice) {
    SND_tdstSndVoice *slot = ActiveSlot(voice, false);
    const SND_tdstKindOps *ops = slot ? RowOf(slot) : nullptr;
    if (!ops) return;
    slot->l_Paused = 0;
    ops->p_fn_Resume(slot->h_Kind);
}

SND_tdstReal SND_fn_rGetVoicePositionSnd(SND_tdhSndVoice voice) {
    SND_tdstSndVoice *slot = ActiveSlot(voice, false);
    const SND_tdstKindOps *ops = slot ? RowOf(slot) : nullptr;
    // Minus one stands for no position, as 0 is a real position at the start of a sound.
    return ops ? ops->p_fn_GetPosition(slot->h_Kind) : -SND_C_One;
}

// Stops every ordinary voice playing the resource, since several slots can hold the same one.
// Transition voices are passed over. Answers 0 only when the layer is not started, and 1 even if
// no voice matched.
int32_t SND_fn_vStopBeforeUnLoadResSnd(SoundResource *resource) {
    if (!g_Started) return 0;
    for (SND_tdstSndVoice &slot : g_Voices) {
        if (slot.l_Free || slot.p_Resource != resource || !slot.l_Active || slot.l_Transition) continue;
        const SND_tdstKindOps *ops = SND_fn_pstGetKindOpsSnd(resource->st_Header.l_Kind);
        SND_fn_vDisplayError(8, SND_fn_szFormatStringSnd("WARNING: Resource 0x%x needed to be stopped because a load needs "
                                                         "to be done. The gamedata should be modified so that never "
                                                         "happens again.",
                                                         uint32_t(resource->st_Header.l_Id)));
        if (ops) ops->p_fn_Stop(slot.h_Kind);
        // The slot stays taken: its owner's next call frees it.
        slot.l_Active = 0;
    }
    return 1;
}

// Like SND_fn_lPlayResSnd but for the tool's kinds only, so no parts are played and neither depth
// nor budget is counted. next may be null, but if given it must be loaded.
SND_tdhSndVoice SND_fn_lPlayTransitionResSnd(SoundResource *first, SoundResource *next, const SoundPlayParams *params,
                                             int32_t a, int32_t b) {
    if (!first) return SND_C_NoVoice;
    if (!Loaded(first)) {
        SND_fn_vDisplayError(8, SND_fn_szFormatStringSnd("Play fails, first resource 0x%x of transition voice is not loaded.",
                                                         uint32_t(first->st_Header.l_Id)));
        return SND_C_NoVoice;
    }
    if (next && !Loaded(next)) {
        SND_fn_vDisplayError(8, SND_fn_szFormatStringSnd("Play fails, next resource 0x%x of transition voice is not loaded.",
                                                         uint32_t(next->st_Header.l_Id)));
        return SND_C_NoVoice;
    }
    int32_t index;
    SND_tdstSndVoice *slot = TakeSlot(&index);
    if (!slot) return SND_C_NoVoice;
    SND_tdhKindVoice handle = SND_C_NoKindVoice;
    // For any other kind the handle stays SND_C_NoKindVoice, and FinishPlay then gives the slot
    // back.
    if (PlayedByTool(first->st_Header.l_Kind)) handle = SND_fn_hTransitionPlayTool(first, next, params, a, b);
    else SND_fn_vDisplayError(24, "");
    return FinishPlay(slot, index, handle, first, 1);
}

// Once the voice is active and next is not null, the slot takes next as its resource on every
// path, including those that answer 0. The following call therefore judges the kind by next, not
// by the resource that was first played.
int32_t SND_fn_bSetNextTransitionSnd(SND_tdhSndVoice voice, SoundResource *next) {
    SND_tdstSndVoice *slot = ActiveSlot(voice, false);
    if (!slot || !next) return 0;
    int32_t kind = slot->p_Resource->st_Header.l_Kind;
    if (kind == TYPE_MULTITRACK) {
        if (next->st_Header.l_Kind == TYPE_MULTITRACK &&
            next->st_MultiTrack.l_ChannelId != slot->p_Resource->st_MultiTrack.l_ChannelId)
            SND_fn_vDisplayError(8, SND_fn_szFormatStringSnd("SetNextTransition fails, next resource 0x%x does not have the "
                                                             "same Multitrack Channel than the current one.",
                                                             uint32_t(next->st_Header.l_Id)));
    } else if (kind != TYPE_SAMPLE && kind != TYPE_SILENCE) {
        SND_fn_vDisplayError(24, "");
        slot->p_Resource = next;
        return 0;
    }
    if (!Loaded(next)) {
        SND_fn_vDisplayError(8, SND_fn_szFormatStringSnd("SetNextTransition fails, next resource 0x%x is not loaded.",
                                                         uint32_t(next->st_Header.l_Id)));
        slot->p_Resource = next;
        return 0;
    }
    int32_t result = SND_fn_bTransitionSetNextTool(Tool(slot->h_Kind), next);
    slot->p_Resource = next;
    return result;
}

// Goes straight to the tool without looking up a row, because only tool kinds start as
// transitions. The handle must come from SND_fn_lPlayTransitionResSnd: another voice's state may
// not be a tool voice.
int32_t SND_fn_bUpdateTransitionVoiceSnd(SND_tdhSndVoice voice, const SoundPlayParams *params) {
    SND_tdstSndVoice *slot = ActiveSlot(voice, true);
    if (!slot) return 0;
    if (SND_fn_bTransitionUpdateTool(Tool(slot->h_Kind), params)) return 1;
    FreeSlot(slot);
    return 0;
}

void SND_fn_vStopTransitionVoiceSnd(SND_tdhSndVoice voice) {
    SND_tdstSndVoice *slot = SND_fn_pstGetVoiceSnd(voice);
    if (!slot || slot->l_Free) return;
    // The tool is called only for an active slot, but the slot is freed either way.
    if (slot->l_Active) SND_fn_vTransitionStopTool(Tool(slot->h_Kind));
    FreeSlot(slot);
}

void SND_fn_vPauseTransitionVoiceSnd(SND_tdhSndVoice voice) {
    if (SND_tdstSndVoice *slot = ActiveSlot(voice, false)) {
        slot->l_Paused = 1;
        SND_fn_vTransitionPauseTool(Tool(slot->h_Kind));
    }
}

void SND_fn_vResumeTransitionVoiceSnd(SND_tdhSndVoice voice) {
    if (SND_tdstSndVoice *slot = ActiveSlot(voice, false)) {
        slot->l_Paused = 0;
        SND_fn_vTransitionResumeTool(Tool(slot->h_Kind));
    }
}

SND_tdstReal SND_fn_rGetTransitionVoicePositionSnd(SND_tdhSndVoice voice) {
    SND_tdstSndVoice *slot = ActiveSlot(voice, false);
    return slot ? SND_fn_rTransitionPositionTool(Tool(slot->h_Kind)) : -SND_C_One;
}

// Starts the layer and answers the tool's own result. g_Started becomes 1 whatever that result is,
// so a started layer does not prove that the tool runs.
int32_t SND_fn_vInitResourceLayerSnd(const void *start) {
    for (SND_tdstSndVoice &slot : g_Voices) {
        slot = {};
        // Needed after the zeroing, which leaves l_Free at 0 and would make all 256 slots look
        // taken.
        FreeSlot(&slot);
    }
    SND_fn_vRearmMicroWarningSnd();
    SND_fn_vRearmNoMicroWarningSnd();
    g_ToolStart = SND_fn_bInitTool(start);
    RollOffParams rollOff;
    SND_fn_vGetDefaultRollOff(&rollOff);
    // Handed over after SND_fn_bInitTool, so the tool gets the default once its start has been
    // tried.
    SND_fn_vSetDefaultRollOffTool(&rollOff);
    SND_fn_vCreateThemeManagerSnd();
    SND_fn_vResetSequenceListSnd();
    // Set last; until then SND_fn_vStopBeforeUnLoadResSnd answers 0 without looking at the slots.
    g_Started = 1;
    return g_ToolStart;
}

// The theme manager goes before the tool. Slots are not touched here; the next start clears them.
void SND_fn_vDesInitResourceLayerSnd() {
    SND_fn_vDestroyThemeManagerSnd();
    if (g_ToolStart == 1) SND_fn_vDesInitTool();
    // Cleared so that a second call does not shut the tool down again.
    g_ToolStart = 0;
    g_Started = 0;
}

int32_t SND_fn_bIsResourceLayerStartedSnd() { return g_Started; }

void SND_fn_vSetDopplerFactorResSnd(SND_tdstReal factor) {
    SND_fn_vSetDopplerFactor(factor);
    SND_fn_vSetDopplerFactorTool(factor);
}

void SND_fn_vSetDefaultRollOffResSnd(const RollOffParams *rollOff) {
    SND_fn_vSetDefaultRollOff(rollOff);
    SND_fn_vSetDefaultRollOffTool(rollOff);
}
