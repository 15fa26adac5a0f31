/*
 * Fires a set of event tracks and messages when an actor hangs from the object, and can be reset
 * to fire again. The trigger track is a state machine that handles one state per run: idle, firing
 * and waiting, or the three reset steps. The message track steers it through shared instance
 * words, chiefly the state, the fired flag and the enabled, forced and reset requests. The fired
 * flag outlasts the return to idle and blocks another firing until a reset clears it. Init
 * restores the saved state before it starts both tracks; deactivation unregisters the object and
 * saves it.
 */
#include "logic/objects/TrapezeTrigger.h"

#include <cmath>
#include <iterator>

#include "IO_TrapezeTriggerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIevents.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/hero/Vantor.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/LevelEvents.h"
#include "logic/objects/SavedState.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

using TT = SlotsIO_TrapezeTrigger;

enum { kTrapezeRegistry, kTrapezeHero, kTrapezeRewind, kTrapezeSound, kTrapezeMessageRow, kTrapezeTriggerRow,
       kTrapezeDeactivationRow, kTrapezeKeys };
// The keys follow the enum's order, since its values index them.
RefCache<kTrapezeKeys> g_trapezeRefs({{{'(', AIModel_C_Key_IOListManager},
                                       {'(', AIModel_C_Key_Hero},
                                       {'(', AIModel_C_Key_RewindManager},
                                       {'/', 0xf0060094},
                                       {'\'', IO_TrapezeTrigger_C_MessageKey},
                                       {'\'', IO_TrapezeTrigger_C_TriggerKey},
                                       {'\'', IO_TrapezeTrigger_C_DeactivationKey}}});

constexpr const char *kTrapezeKeyNotSet = "The owner key is not set for this object [IO_TrapezeTrigger]";
constexpr int32_t kTrapezeList = 11, kTrapezeTargets = 10, kTrapezeTracks = 4, kTrapezeTriggerTrack = 2,
                  kTrapezeRemovalCallback = 6;
// These numbers are written into the saved state, so renumbering them would change the meaning of
// existing saves. The value 3 is no state, and LoadState rejects it.
constexpr int32_t kTrapezeIdle = 0, kTrapezeFiring = 1, kTrapezeWaiting = 2, kTrapezeResetStart = 4,
                  kTrapezeResetWait = 5, kTrapezeResetEnd = 6;
// Start, force, stop and save arrive as message ids. The pressed and released codes travel inside
// an event message (id 2) as its first integer, and are also the codes sent to the targets.
constexpr int32_t kTrapezeStart = 110, kTrapezeForce = 119, kTrapezeStop = 111, kTrapezeEvent = 2,
                  kTrapezeSave = 7, kTrapezePressed = 206, kTrapezeReleased = 207;

OBJ_tdst_GameObject *TrapezeMe() { return AI_gpst_CurrentGameObject; }

bool TrapezeHeld() {
    for (int32_t entry : {0, 1}) {
        // Only a direct child counts: an actor attached to something that itself hangs from the
        // trigger is not seen.
        OBJ_tdst_GameObject *actor = AI_EvalFunc_AIGlobalGet_C(entry);
        if (actor && AI_EvalFunc_OBJFatherGet_C(actor) == TrapezeMe()) return true;
    }
    return false;
}

// Starts each set track of the four (counted from 1).
template <typename Track> void TrapezeStartTracks(Track track) {
    // The stored numbers count from 1 so that 0 can mean unset: a stored 3 starts event track 2.
    for (int32_t n = 0; n < kTrapezeTracks; ++n)
        if (const int32_t number = track(Self(), n)) AI_EvalFunc_EVETrackStart_C(TrapezeMe(), number - 1);
}

// Unset entries count as finished, so a trigger without tracks passes its wait at once.
template <typename Track> bool TrapezeTracksDone(Track track) {
    for (int32_t n = 0; n < kTrapezeTracks; ++n)
        if (const int32_t number = track(Self(), n); number && !AI_EvalFunc_EVETrackFinished_C(TrapezeMe(), number - 1))
            return false;
    return true;
}

// The firing's messages (resetOnly: 207 to the targets of kind 2 only).
void TrapezeTell(bool resetOnly) {
    AI_tdst_Instance *self = Self();
    int32_t code = 0;
    for (int32_t n = 0; n < kTrapezeTargets; ++n) {
        OBJ_tdst_GameObject *target = AIModel_ResolveRef(TT::mo_Targets(self, n));
        if (!target) continue;
        const int32_t kind = TT::mi_TargetKinds(self, n);
        // On firing, kinds 0 and 2 get 206 and kind 1 gets 207. On a reset only kind 2 hears
        // anything, so it alone sees a press followed by a release.
        if (resetOnly) {
            if (kind != 2) continue;
            code = kTrapezeReleased;
        } else if (kind == 0 || kind == 2) {
            code = kTrapezePressed;
        } else if (kind == 1) {
            code = kTrapezeReleased;
        }
        IO_SendEvent(target, TrapezeMe(), code, TT::mf_TargetDelays(self, n), TT::mo_Rider(self));
    }
}

void TrapezeArm(bool forced) {
    AI_tdst_Instance *self = Self();
    // A fired trigger ignores both start and force until a reset has cleared the flag.
    if (TT::mi_Fired(self)) return;
    TT::mi_Enabled(self) = 1;
    TT::mi_ResetRequested(self) = 0;
    // Arming only puts the machine back to idle. An ordinary start still needs an actor hanging
    // there, while the forced flag makes the next idle run fire without one.
    TT::mi_TriggerState(self) = kTrapezeIdle;
    if (forced) TT::mi_ForcedTrigger(self) = 1;
    AI_EvalFunc_AITrackChange_C(kTrapezeTriggerTrack, g_trapezeRefs.Function(kTrapezeTriggerRow));
}

} // namespace

void IO_TrapezeTrigger_fn_SaveState(OBJ_tdst_GameObject *trigger) {
    TT::Procedure scope(trigger);
    AI_tdst_Instance *self = Self();
    // A kept flag of 1 on a fired trigger in the waiting state packs to 1 + 2 + (2 << 16), or
    // 0x20003.
    const int32_t integer =
        (TT::mi_KeptFlag(self) & 1) | (TT::mi_Fired(self) ? 2 : 0) | (TT::mi_TriggerState(self) << 16);
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(TrapezeMe(), &at);
    IO_SaveState(TT::mi_OwnerKey(self), kTrapezeKeyNotSet, integer, &at);
}

void IO_TrapezeTrigger_fn_LoadState(OBJ_tdst_GameObject *trigger) {
    TT::Procedure scope(trigger);
    AI_tdst_Instance *self = Self();
    const IO_tdst_SavedState saved = IO_RestoreState(TT::mi_OwnerKey(self), kTrapezeKeyNotSet);
    // Without a saved integer the instance words keep the values they already have.
    if (!saved.b_Integer) return;
    const int32_t state = saved.i_Integer >> 16;
    const bool finite =
        !saved.b_Position || (std::isfinite(saved.st_Position.x) && std::isfinite(saved.st_Position.y) &&
                              std::isfinite(saved.st_Position.z));
    // Bits 2 to 15 are not written by SaveState, so a set one marks a foreign value. The checks
    // come before the first assignment, which means a rejected save changes no field and does not
    // move the object.
    if ((saved.i_Integer & 0xFFFC) || state < kTrapezeIdle || state > kTrapezeResetEnd || state == 3 || !finite) {
        AIModel_Trace("IO_TrapezeTrigger : the saved state is not a trigger's, the trigger starts afresh");
        return;
    }
    TT::mi_KeptFlag(self) = saved.i_Integer & 1;
    TT::mi_Fired(self) = (saved.i_Integer >> 1) & 1;
    TT::mi_TriggerState(self) = state;
    if (saved.b_Position) AI_EvalFunc_OBJPosSet_C(TrapezeMe(), &saved.st_Position);
}

int IO_TrapezeTrigger_InitTrack() {
    OBJ_tdst_GameObject *me = TrapezeMe();
    AI_tdst_Instance *self = Self();
    if (!TT::Fits(self)) return AIModel_C_TrackDone;
    g_trapezeRefs.Refresh();
    AI_EvalFunc_AIByteSet_C(me, 64);
    AI_EvalFunc_MSGEnable_C(me);
    AI_EvalFunc_OBJFlagsSetMask_C(me, 1, 0);
    if (TT::mi_OwnerKey(self) == IO_C_OwnerKeyNotSet) AIModel_Trace(kTrapezeKeyNotSet);
    if (!AI_EvalFunc_OBJExtFlagsTest_C(me, 0x1000) || !AI_EvalFunc_OBJExtFlagsTest_C(me, 0x100))
        AIModel_Trace("IO_TrapezeTrigger : the object lacks the extended flags 0x1000 and 0x100");
    // This reads the enabled word before it is set to 1 below; after that the test would apply to
    // every trigger.
    if (TT::mi_Enabled(self) && !AI_EvalFunc_OBJExtFlagsTest_C(me, 0x8000))
        AIModel_Trace("IO_TrapezeTrigger : an enabled trigger lacks the extended flag 0x8000");
    TT::mi_Resetting(self) = 0;
    TT::mi_ResetRequested(self) = 0;
    TT::mi_Enabled(self) = 1;
    IO_TrapezeTrigger_fn_LoadState(TrapezeMe());
    // The list entry and the event number filed under the object are both taken back by the
    // deactivation track.
    if (IO_ListsEnabled())
        if (OBJ_tdst_GameObject *registry = g_trapezeRefs.Object(kTrapezeRegistry)) {
            IOListManager::fn_RegisterObject(registry, kTrapezeList, AIModel_Ref(me));
            IOListManager::fn_SetKeyedValue(registry, AIModel_Ref(me), TT::mi_EventNumber(self));
        }
    // Attaches the deactivation row to the trigger itself, so that its removal unregisters and
    // saves it.
    AI_EvalFunc_AIKeyedEntryAdd_C(me, me, kTrapezeRemovalCallback, g_trapezeRefs.Function(kTrapezeDeactivationRow));
    AI_EvalFunc_AITrackChange_C(0, g_trapezeRefs.Function(kTrapezeMessageRow));
    // Replaces the row now running, so it comes last. Arming and resetting address the trigger
    // track as number 2, which is why this initialisation must itself run on track 2.
    AI_EvalFunc_AITrackCurChange_C(g_trapezeRefs.Function(kTrapezeTriggerRow));
    return AIModel_C_TrackDone;
}

int IO_TrapezeTrigger_TriggerTrack() {
    OBJ_tdst_GameObject *me = TrapezeMe();
    AI_tdst_Instance *self = Self();
    if (!TT::Fits(self)) return AIModel_C_TrackDone;
    g_trapezeRefs.Refresh();
    int32_t &state = TT::mi_TriggerState(self);
    switch (state) {
    case kTrapezeIdle:
        if ((TrapezeHeld() || TT::mi_ForcedTrigger(self)) && !TT::mi_Fired(self)) {
            // The rider word goes out with the messages to the targets. It holds global 1 for a
            // forced firing and 0 when an actor really hangs here.
            TT::mo_Rider(self) = TT::mi_ForcedTrigger(self) ? AIModel_Ref(AI_EvalFunc_AIGlobalGet_C(1)) : 0;
            if (const uint32_t sound = g_trapezeRefs.Value(kTrapezeSound)) AI_EvalFunc_SNDCall_C(me, 2, sound);
            // Asks for a rewind lock-out of 1 second, which VCRManager ignores if at least that
            // much is still running.
            if (TT::mi_DrainRewind(self))
                if (OBJ_tdst_GameObject *rewind = g_trapezeRefs.Object(kTrapezeRewind))
                    VCR_Manager_fn_DrainRewindBudget(rewind, 1.0f);
            // The controls are only taken here; no later state of this machine gives them back.
            if (TT::mi_FreezeHero(self))
                if (OBJ_tdst_GameObject *hero = g_trapezeRefs.Object(kTrapezeHero)) Vantor_fn_EnableControls(hero, 0);
            state = kTrapezeFiring;
        }
        break;
    case kTrapezeFiring:
        if (TT::mi_Enabled(self)) {
            if (!AI_EvalFunc_OBJIdentityFlagsTest_C(me, 0x2000000))
                AIModel_Trace("IO_TrapezeTrigger : the object has no event tracks");
            TrapezeStartTracks(TT::mi_FireTracks);
            TrapezeTell(false);
            // Tested before the forced flag is cleared below; a forced firing reaches the targets
            // but is not broadcast.
            if (!TT::mi_ForcedTrigger(self)) IO_BroadcastEvent(me, TT::mi_EventNumber(self));
        }
        TT::mi_Fired(self) = 1;
        TT::mi_ForcedTrigger(self) = 0;
        state = kTrapezeWaiting;
        break;
    case kTrapezeWaiting:
        // Back in idle the fired flag is still set, so an actor who keeps hanging does not fire it
        // a second time.
        if (!TT::mi_Enabled(self) || TrapezeTracksDone(TT::mi_FireTracks)) state = kTrapezeIdle;
        break;
    case kTrapezeResetStart:
        if (TT::mi_ResetRequested(self)) TrapezeStartTracks(TT::mi_ResetTracks);
        state = kTrapezeResetWait;
        break;
    case kTrapezeResetWait:
        // Without a pending request the wait ends at once, and the last step then leaves the fired
        // flag alone.
        if (!TT::mi_ResetRequested(self) || TrapezeTracksDone(TT::mi_ResetTracks)) state = kTrapezeResetEnd;
        break;
    case kTrapezeResetEnd:
        if (TT::mi_ResetRequested(self)) {
            TrapezeTell(true);
            // Clearing the flag rearms the trigger: if an actor still hangs from it, the next idle
            // run fires again.
            TT::mi_Fired(self) = 0;
        }
        state = kTrapezeIdle;
        TT::mi_Resetting(self) = 0;
        TT::mi_ResetRequested(self) = 0;
        TT::mi_Enabled(self) = 1;
        break;
    default: state = kTrapezeIdle; break;
    }
    return AIModel_C_TrackDone;
}

int IO_TrapezeTrigger_MessageTrack() {
    OBJ_tdst_GameObject *me = TrapezeMe();
    AI_tdst_Instance *self = Self();
    if (!TT::Fits(self)) return AIModel_C_TrackDone;
    g_trapezeRefs.Refresh();
    // Handles everything queued in this run. The effects add up in order: a start that follows a
    // stop is still ignored, because the fired flag falls only at the end of the reset.
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(me);
        const bool event = message.i_Id == kTrapezeEvent;
        if (message.i_Id == kTrapezeStart || (event && message.i_Int1 == kTrapezePressed)) {
            TrapezeArm(false);
        } else if (message.i_Id == kTrapezeForce) {
            TrapezeArm(true);
        } else if (message.i_Id == kTrapezeStop || (event && message.i_Int1 == kTrapezeReleased)) {
            if (!TT::mi_Fired(self)) continue;
            // A reset during the wait is traced but goes ahead, cutting the wait short.
            if (TT::mi_TriggerState(self) != kTrapezeIdle) AIModel_Trace("IO_TrapezeTrigger : a reset while busy");
            TT::mi_Resetting(self) = 1;
            TT::mi_ResetRequested(self) = 1;
            TT::mi_Enabled(self) = 0;
            TT::mi_TriggerState(self) = kTrapezeResetStart;
            // Puts the trigger row back on its track, so the reset steps run whatever the track
            // held before.
            AI_EvalFunc_AITrackChange_C(kTrapezeTriggerTrack, g_trapezeRefs.Function(kTrapezeTriggerRow));
        } else if (message.i_Id == kTrapezeSave && message.i_Int1 == 1) {
            IO_TrapezeTrigger_fn_SaveState(TrapezeMe());
        }
    }
    return AIModel_C_TrackDone;
}

int IO_TrapezeTrigger_DeactivationTrack() {
    OBJ_tdst_GameObject *me = TrapezeMe();
    if (!TT::Fits(Self())) return AIModel_C_TrackDone;
    g_trapezeRefs.Refresh();
    if (IO_ListsEnabled())
        if (OBJ_tdst_GameObject *registry = g_trapezeRefs.Object(kTrapezeRegistry)) {
            IOListManager::fn_UnregisterObject(registry, kTrapezeList, AIModel_Ref(me));
            IOListManager::fn_ClearKeyedValue(registry, AIModel_Ref(me));
        }
    // Saves the state as it stands, even in the middle of a firing or a reset.
    IO_TrapezeTrigger_fn_SaveState(TrapezeMe());
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kTrapezeRows[] = {
    {IO_TrapezeTrigger_C_InitKey, IO_TrapezeTrigger_InitTrack},
    {IO_TrapezeTrigger_C_MessageKey, IO_TrapezeTrigger_MessageTrack},
    {IO_TrapezeTrigger_C_TriggerKey, IO_TrapezeTrigger_TriggerTrack},
    {IO_TrapezeTrigger_C_DeactivationKey, IO_TrapezeTrigger_DeactivationTrack},
};
AI_tdst_CompiledList g_trapezeList{kTrapezeRows, int32_t(std::size(kTrapezeRows)), nullptr, TT::Info().ul_Words};

} // namespace

void IO_TrapezeTrigger_RegisterTracks() { AI_RegisterCompiledList(&g_trapezeList); }
