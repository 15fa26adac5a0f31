/*
 * Runs a level set-up once: up to fifteen slot objects are put in an initial state, started,
 * waited for and put in their end state, along with collision, visibility, sounds, emitters and a
 * temporary effect. The init track restores the done flag; the start-up track then applies the end
 * state or the initial one and installs the message track. A start goes through fn_StartOnce,
 * which activates the slots and installs the wait track. That track, or a stop message, sets the
 * done flag and calls Setup_fn_Finish. The started and done flags keep the sequence from starting
 * twice.
 */
#include "logic/objects/SetupSequence.h"

#include <iterator>

#include "IO_SetupSequenceLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIevents.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "base/log.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/events/EVEdata.h"
#include "logic/objects/LevelEvents.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"

namespace {

using SU = SlotsIO_SetupSequence;

// The enumerators index g_setupRefs, so their order must match its entries: kSetupWaitRow is 0 and
// finds Setup_C_WaitKey.
enum { kSetupWaitRow, kSetupMessageRow, kSetupKeys };
RefCache<kSetupKeys> g_setupRefs({{{'\'', Setup_C_WaitKey}, {'\'', Setup_C_MessageKey}}});

constexpr const char *kSetupKeyNotSet = "The owner key is not set for this object [IO_SetupSequence]";
constexpr int32_t kSlots = 15, kEmitters = 5, kSounds = 3, kChained = 2;
constexpr int32_t kKindAction = 1, kKindEvents = 2, kKindScript = 3;
constexpr int32_t kIdle = 0, kStarted = 1, kFinished = 2;
constexpr int32_t kMessageTrack = 0, kWaitTrack = 2;
constexpr int32_t kStartAction = 0, kRunAction = 1, kEndAction = 2;
constexpr int32_t kAllCollision = 0xFF, kEmissionOff = 0x40000, kDestroyed = 1000;
constexpr int32_t kStartId = 110, kStopId = 111, kAnswerId = 104, kEventId = 2, kSaveId = 7, kSaveRequest = 1,
                  kClearCollision = 711;
constexpr uint32_t kExtendedSetup = 0x1000, kExtendedAction = 0x400, kExtendedEvents = 0x8000;

OBJ_tdst_GameObject *SlotObject(AI_tdst_Instance *self, int32_t i) {
    return AIModel_ResolveRef(SU::mo_SlotObject(self, i));
}

void SetCollision(OBJ_tdst_GameObject *object, bool on) {
    if (!object) return;
    if (on) AI_EvalFunc_COLInstanceFlags_C(object, kAllCollision, 0);
    else AI_EvalFunc_COLInstanceFlags_C(object, 0, kAllCollision);
}

// The emitter's object, or the object at its entry number; null (traced) when the entry does not resolve.
OBJ_tdst_GameObject *Emitter(AI_tdst_Instance *self, int32_t e) {
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(SU::mo_Emitter(self, e));
    if (!object || SU::mi_EmitterEntry(self, e) == 0) return object;
    OBJ_tdst_GameObject *entry = AI_EvalFunc_FindEntry_C(object, SU::mi_EmitterEntry(self, e));
    if (!entry) AIModel_Trace("IO_SetupSequence : an emitter's entry does not resolve");
    return entry;
}

// The flag means off, so the arguments run the opposite way round from SetCollision: switching on
// passes the bit last, switching off passes it first.
void SetEmission(OBJ_tdst_GameObject *emitter, bool on) {
    if (!emitter) return;
    if (on) AI_EvalFunc_GFXParticleFlagsSetMask_C(emitter, 0, kEmissionOff);
    else AI_EvalFunc_GFXParticleFlagsSetMask_C(emitter, kEmissionOff, 0);
}

template <typename Object, typename Group, typename Sound>
void PlaySounds(AI_tdst_Instance *self, Object object, Group group, Sound sound) {
    for (int32_t s = 0; s < kSounds; ++s)
        if (OBJ_tdst_GameObject *source = AIModel_ResolveRef(object(self, s)))
            AI_EvalFunc_SNDCall_C(source, group(self, s), uint32_t(sound(self, s)));
}

// A kind-3 slot whose switch is off got its start message when the set-up
// started; the end sends it only to the others, so no script starts twice.
bool StartsAtEnd(AI_tdst_Instance *self, int32_t i) {
    return SU::mi_SlotKind(self, i) == kKindScript && SU::mi_SlotActive(self, i);
}

// Message words lie in pairs, the id and then its first integer: slot 4 reads words 8 and 9, and
// the last slot, 14, reads 28 and 29.
void StartScriptSlot(OBJ_tdst_GameObject *setup, AI_tdst_Instance *self, int32_t i) {
    Setup_fn_SendMessage(setup, SlotObject(self, i), SU::mi_SlotMessage(self, 2 * i),
                         SU::mi_SlotMessage(self, 2 * i + 1), SU::mf_SlotDelay(self, i));
}

} // namespace

// An id of 0 counts as no message and is dropped, as is a missing target. A delay of exactly 0
// sends directly; any other value goes through the delayed send.
void Setup_fn_SendMessage(OBJ_tdst_GameObject *setup, OBJ_tdst_GameObject *target, int32_t id, int32_t int1,
                          float delay) {
    if (id == 0 || !target) return;
    AI_tdst_Message message;
    AI_EvalFunc_MSGClear_C(&message);
    message.st_Sender.ul_Word = AIModel_Ref(setup);
    message.i_Id = id;
    message.i_Int1 = int1;
    if (delay == 0.0f) AI_EvalFunc_MSGSend_C(target, &message);
    else AI_EvalFunc_MSGSendDelayed_C(target, &message, delay);
}

// Saves 1 for a finished set-up. One still running, recognised by its wait track sitting on track
// 2, also saves 1 when mi_SaveWhileRunning is set, so a load goes straight to the end state.
// Without that setting it saves 0, and a load applies the initial state again.
void Setup_fn_SaveState(OBJ_tdst_GameObject *setup) {
    SU::Procedure scope(setup);
    AI_tdst_Instance *self = Self();
    g_setupRefs.Refresh();
    int32_t done = SU::mi_SetupDone(self) ? 1 : 0;
    if (!done && SU::mi_SaveWhileRunning(self) &&
        AI_EvalFunc_AITrackIs_C(kWaitTrack, g_setupRefs.Function(kSetupWaitRow)))
        done = 1;
    IO_SaveState(SU::mi_OwnerKey(self), kSetupKeyNotSet, done);
}

// Changes the done flag only for a saved 0 or 1. With no key, no record or no saved integer the
// flag keeps the value it had, and so it does after a refused value such as 2.
void Setup_fn_LoadState(OBJ_tdst_GameObject *setup) {
    SU::Procedure scope(setup);
    AI_tdst_Instance *self = Self();
    const int32_t key = SU::mi_OwnerKey(self);
    const IO_tdst_SavedState saved = IO_RestoreState(key, kSetupKeyNotSet);
    if (!saved.b_Integer) return;
    if (saved.i_Integer != 0 && saved.i_Integer != 1) {
        LOG_Printf("AI: IO_SetupSequence refused the saved done flag %d of key %08X\n", saved.i_Integer,
                   uint32_t(key));
        return;
    }
    SU::mi_SetupDone(self) = saved.i_Integer;
}

void Setup_fn_ApplyInitial(OBJ_tdst_GameObject *setup, int32_t restoring) {
    SU::Procedure scope(setup);
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < kSlots; ++i) {
        if (OBJ_tdst_GameObject *object = SlotObject(self, i)) {
            const int32_t kind = SU::mi_SlotKind(self, i);
            if (SU::mi_SlotActive(self, i) == 1) {
                if (kind == kKindAction) AI_EvalFunc_ACTActionSet_C(object, kStartAction);
                else if (kind == kKindEvents) AI_EvalFunc_EVEPlay_C(object);
            } else if (kind == kKindEvents) {
                AI_EvalFunc_EVEStop_C(object);
            }
            AI_EvalFunc_OBJHiddenSet_C(object, SU::mi_SlotShownAtStart(self, i) ? 0 : 1);
        }
        // On comes before off, so an object named in both lists at the same index ends up without
        // collision; between indices the later one wins. These lists share the slot index but are
        // applied even when the slot has no object.
        SetCollision(AIModel_ResolveRef(SU::mo_CollideAtStart(self, i)), true);
        SetCollision(AIModel_ResolveRef(SU::mo_NoCollideAtStart(self, i)), false);
    }
    for (int32_t e = 0; e < kEmitters; ++e) {
        OBJ_tdst_GameObject *emitter = Emitter(self, e);
        if (!emitter) continue;
        if (SU::mi_EmitterUnique(self, e) && !restoring) AI_EvalFunc_GFXParticleMakeUnique_C(emitter);
        SetEmission(emitter, SU::mi_EmitterOnAtStart(self, e) != 0);
    }
}

// With restoring set, only the lasting end state is rebuilt: end actions, collision, visibility
// and emitters. Sounds, script messages, the follow-up and the chained messages are left out, as
// they would otherwise go out again at each load.
void Setup_fn_Finish(OBJ_tdst_GameObject *setup, int32_t restoring) {
    SU::Procedure scope(setup);
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < kSlots; ++i) {
        if (OBJ_tdst_GameObject *object = SlotObject(self, i)) {
            if (SU::mi_SlotKind(self, i) == kKindAction && SU::mi_SlotEndAction(self, i))
                AI_EvalFunc_ACTActionSet_C(object, kEndAction);
            else if (!restoring && StartsAtEnd(self, i))
                StartScriptSlot(setup, self, i);
        }
        // Here off comes before on, the reverse of Setup_fn_ApplyInitial, so an object in both end
        // lists at one index keeps its collision.
        SetCollision(AIModel_ResolveRef(SU::mo_NoCollideAtEnd(self, i)), false);
        SetCollision(AIModel_ResolveRef(SU::mo_CollideAtEnd(self, i)), true);
        if (OBJ_tdst_GameObject *object = SlotObject(self, i))
            AI_EvalFunc_OBJHiddenSet_C(object, SU::mi_SlotShownAtEnd(self, i) ? 0 : 1);
    }
    if (!restoring)
        PlaySounds(self, SU::mo_EndSoundObject, SU::mi_EndSoundGroup, SU::mi_EndSound);
    // The reference is cleared before the copy is destroyed, so a later finish cannot reach a
    // destroyed object through it.
    OBJ_tdst_GameObject *copy = AIModel_ResolveRef(SU::mo_EffectCopy(self));
    SU::mo_EffectCopy(self) = 0;
    if (copy) {
        AI_EvalFunc_OBJHierarchyDetach_C(copy);
        if (OBJ_Destroy_C(copy) != kDestroyed) return;
    }
    if (!restoring) AI_EvalFunc_MSGSendSimple_C(AIModel_ResolveRef(SU::mo_FollowUp(self)), kStartId, 0);
    for (int32_t e = 0; e < kEmitters; ++e) SetEmission(Emitter(self, e), SU::mi_EmitterOnAtEnd(self, e) != 0);
    if (restoring) return;
    for (int32_t c = 0; c < kChained; ++c) {
        OBJ_tdst_GameObject *chained = AIModel_ResolveRef(SU::mo_Chained(self, c));
        if (!chained) continue;
        AI_tdst_Message message;
        AI_EvalFunc_MSGClear_C(&message);
        // A chained object gets either a start (110) with this set-up as sender, or an answer
        // (104) that names the chained object itself as sender. The second reference holds this
        // set-up in both cases.
        const bool by104 = SU::mi_ChainBy104(self) != 0;
        message.i_Id = by104 ? kAnswerId : kStartId;
        message.st_Sender.ul_Word = AIModel_Ref(by104 ? chained : setup);
        message.st_Second.ul_Word = AIModel_Ref(setup);
        AI_EvalFunc_MSGSend_C(chained, &message);
    }
}

// Ends the sequence early through the same Setup_fn_Finish as a normal end, so active script slots
// still get their message and the end sounds play. It also works before any start; the done flag
// then makes fn_StartOnce refuse a later one.
void Setup_fn_Stop(OBJ_tdst_GameObject *setup) {
    SU::Procedure scope(setup);
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < kSlots; ++i)
        if (SlotObject(self, i)) SU::mi_SlotState(self, i) = kFinished;
    // Done before finishing, so the wait track cannot finish it a second time.
    SU::mi_SetupDone(self) = 1;
    Setup_fn_Finish(setup, 0);
    AI_EvalFunc_AITrackClear_C(kWaitTrack);
}

// Starts the slots and leaves the waiting to the wait track. An active script slot is passed over
// here, because StartsAtEnd holds it for Setup_fn_Finish; an inactive one gets its message now and
// counts as finished at once. The bad-setup traces only report: the action, event or message is
// still issued.
void Setup_fn_Activate(OBJ_tdst_GameObject *setup) {
    SU::Procedure scope(setup);
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < kSlots; ++i) {
        OBJ_tdst_GameObject *object = SlotObject(self, i);
        if (!object) continue;
        const int32_t kind = SU::mi_SlotKind(self, i);
        if (SU::mi_SlotActive(self, i)) {
            if (kind == kKindAction) {
                if (!AI_EvalFunc_ACTKitIs_C(object))
                    AIModel_Trace("AI Error: Bad Setup - Object has no ActionKit to play an action");
                AI_EvalFunc_ACTActionSet_C(object, kRunAction);
                SU::mi_SlotState(self, i) = kStarted;
            } else if (kind == kKindEvents) {
                if (!EVE_ObjectData(object)) AIModel_Trace("AI Error: Bad Setup - Object has no Event associated");
                AI_EvalFunc_EVEPlay_C(object);
                SU::mi_SlotState(self, i) = kStarted;
            }
        } else if (kind == kKindScript) {
            if (!AI_EvalFunc_OBJIdentityFlagsTest_C(object, int32_t(OBJ_C_IdentityFlag_AI)))
                AIModel_Trace("AI Error: Bad Setup - Object has no AI assocaited");
            StartScriptSlot(setup, self, i);
            SU::mi_SlotState(self, i) = kFinished;
        }
    }
    PlaySounds(self, SU::mo_StartSoundObject, SU::mi_StartSoundGroup, SU::mi_StartSound);
    if (OBJ_tdst_GameObject *effect = AIModel_ResolveRef(SU::mo_Effect(self))) {
        OBJ_tdst_GameObject *point = AIModel_ResolveRef(SU::mo_EffectPoint(self));
        if (!point) {
            AIModel_Trace("The FX has not reference WP to be applied to");
        } else {
            MATH_tdst_Vector at{};
            AI_EvalFunc_OBJPosGet_C(point, &at);
            // The copy's reference is kept in mo_EffectCopy, through which Setup_fn_Finish finds
            // it to detach and destroy it.
            if (OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(effect, &at, setup)) {
                AI_EvalFunc_OBJHierarchyAttach_C(copy, point);
                SU::mo_EffectCopy(self) = AIModel_Ref(copy);
            }
        }
    }
    for (int32_t e = 0; e < kEmitters; ++e) SetEmission(Emitter(self, e), SU::mi_EmitterOnRunning(self, e) != 0);
}

// The start-up track and the message track both start through here, so a second start message, or
// one after the end, does nothing. The wait track is installed last, once Setup_fn_Activate has
// set the slot states it tests.
void fn_StartOnce(OBJ_tdst_GameObject *setup) {
    SU::Procedure scope(setup);
    AI_tdst_Instance *self = Self();
    if (SU::mi_SetupStarted(self) || SU::mi_SetupDone(self)) return;
    SU::mi_SetupStarted(self) = 1;
    Setup_fn_Activate(setup);
    g_setupRefs.Refresh();
    AI_EvalFunc_AITrackChange_C(kWaitTrack, g_setupRefs.Function(kSetupWaitRow));
}

int Setup_InitTrack() {
    OBJ_tdst_GameObject *setup = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    // Each track function makes this check before it touches a field: an instance that does not
    // fit the layout is left alone.
    if (!SU::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(setup);
    if (SU::mi_OwnerKey(self) == IO_C_OwnerKeyNotSet) AIModel_Trace(kSetupKeyNotSet);
    if (!AI_EvalFunc_OBJExtFlagsTest_C(setup, kExtendedSetup))
        AIModel_Trace("IO_SetupSequence : the object lacks the extended flag 0x1000");
    for (int32_t i = 0; i < kSlots; ++i) {
        OBJ_tdst_GameObject *object = SlotObject(self, i);
        if (!object) continue;
        const int32_t kind = SU::mi_SlotKind(self, i);
        if (kind == kKindAction && !AI_EvalFunc_OBJExtFlagsTest_C(object, kExtendedAction))
            AIModel_Trace("IO_SetupSequence : an action slot's object lacks the extended flag 0x400");
        if (kind == kKindEvents && !AI_EvalFunc_OBJExtFlagsTest_C(object, kExtendedEvents))
            AIModel_Trace("IO_SetupSequence : an event slot's object lacks the extended flag 0x8000");
    }
    // The done flag must be in place before the start-up track reads it to choose between the end
    // state and the initial one.
    Setup_fn_LoadState(setup);
    for (int32_t i = 0; i < kSlots; ++i) SU::mi_SlotState(self, i) = kIdle;
    if (OBJ_tdst_GameObject *source = AIModel_ResolveRef(SU::mo_VisualSource(self)))
        if (OBJ_tdst_GameObject *reference = AI_EvalFunc_OBJVisualRefGet_C(source))
            for (int32_t i = 0; i < kSlots; ++i)
                if (OBJ_tdst_GameObject *object = SlotObject(self, i)) AI_EvalFunc_OBJVisualRefSet_C(object, reference);
    SU::mo_EffectCopy(self) = 0;
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int Setup_StartUpTrack() {
    OBJ_tdst_GameObject *setup = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SU::Fits(self)) return AIModel_C_TrackDone;
    g_setupRefs.Refresh();
    if (SU::mi_SetupDone(self)) {
        Setup_fn_Finish(setup, 1);
    } else {
        Setup_fn_ApplyInitial(setup, 0);
        if (SU::mi_StartAtOnce(self)) fn_StartOnce(setup);
    }
    // Cleared first: the message track may take this track's own place.
    AI_EvalFunc_AITrackCurClear_C();
    AI_EvalFunc_AITrackChange_C(kMessageTrack, g_setupRefs.Function(kSetupMessageRow));
    return AIModel_C_TrackDone;
}

// Polls the slots in order and returns at the first one still busy, so slot 5 is not looked at
// while slot 2 is playing. A slot without an object, without its wait switch or of the script kind
// does not hold it up; a set-up with no slot objects therefore finishes on the first run.
int Setup_WaitTrack() {
    OBJ_tdst_GameObject *setup = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SU::Fits(self)) return AIModel_C_TrackDone;
    for (int32_t i = 0; i < kSlots; ++i) {
        OBJ_tdst_GameObject *object = SlotObject(self, i);
        if (!object) continue;
        bool finished = true;
        if (SU::mi_SlotWait(self, i)) {
            const int32_t kind = SU::mi_SlotKind(self, i);
            if (kind == kKindAction) finished = AI_EvalFunc_ACTActionFinished_C(object) != 0;
            else if (kind == kKindEvents) finished = AI_EvalFunc_EVEFinished_C(object) != 0;
        }
        // Finished is kept once set: an action slot marked by an answer message passes even while
        // its action plays on.
        if (finished) SU::mi_SlotState(self, i) = kFinished;
        else if (SU::mi_SlotState(self, i) != kFinished) return AIModel_C_TrackDone;
    }
    SU::mi_SetupDone(self) = 1;
    Setup_fn_Finish(setup, 0);
    AI_EvalFunc_AITrackClear_C(kWaitTrack);
    return AIModel_C_TrackDone;
}

// Empties the queue in one run, so messages that arrive together are all handled before the track
// returns.
int Setup_MessageTrack() {
    OBJ_tdst_GameObject *setup = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SU::Fits(self)) return AIModel_C_TrackDone;
    while (AI_EvalFunc_MSGCount_C(setup) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(setup);
        OBJ_tdst_GameObject *sender = AIModel_ResolveRef(message.st_Sender.ul_Word);
        if (IO_IsStartMessage(message)) {
            fn_StartOnce(setup);
        } else if (message.i_Id == kStopId) {
            if (!SU::mi_SetupDone(self)) Setup_fn_Stop(setup);
        } else if (message.i_Id == kAnswerId) {
            // An answer is matched by its sender, so one without a sender, or one after the end,
            // is dropped. Only the first slot holding that object is marked. A slot of another
            // kind is traced but still marked finished.
            if (SU::mi_SetupDone(self) || !sender) continue;
            for (int32_t i = 0; i < kSlots; ++i) {
                if (SlotObject(self, i) != sender) continue;
                if (SU::mi_SlotKind(self, i) != kKindScript)
                    AIModel_Trace("IO_SetupSequence : an answer came from a slot that is not a script slot");
                SU::mi_SlotState(self, i) = kFinished;
                break;
            }
        } else if (message.i_Id == kEventId && message.i_Int1 == kClearCollision) {
            AI_EvalFunc_COLInstanceFlags_C(sender ? sender : setup, 0, kAllCollision);
        } else if (message.i_Id == kSaveId && message.i_Int1 == kSaveRequest) {
            Setup_fn_SaveState(setup);
        }
    }
    return AIModel_C_TrackDone;
}

int Setup_SaveTrack() {
    if (SU::Fits(Self())) Setup_fn_SaveState(AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

int Setup_RewindTrack() {
    AI_tdst_Instance *self = Self();
    if (!SU::Fits(self)) return AIModel_C_TrackDone;
    // A set-up that is done is left in its end state; only an unfinished one goes back to its
    // initial state.
    if (AI_EvalFunc_RECStateIs5_C() && !SU::mi_SetupDone(self)) Setup_fn_ApplyInitial(AI_gpst_CurrentGameObject, 0);
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kSetupRows[] = {
    {Setup_C_InitKey, Setup_InitTrack},       {Setup_C_StartUpKey, Setup_StartUpTrack},
    {Setup_C_WaitKey, Setup_WaitTrack},       {Setup_C_MessageKey, Setup_MessageTrack},
    {Setup_C_SaveKey, Setup_SaveTrack},       {Setup_C_RewindKey, Setup_RewindTrack},
};
// The row count is taken from the table, so a row added there is registered without a change here.
AI_tdst_CompiledList g_setupList{kSetupRows, int32_t(std::size(kSetupRows)), nullptr, SU::Info().ul_Words};

} // namespace

void Setup_RegisterTracks() { AI_RegisterCompiledList(&g_setupList); }
