/*
 * Waits until the expected objects are inside the object's volume, then broadcasts an event, can
 * snap them to anchors and notifies up to two objects. The start track installs the message row
 * and perhaps the main row, which a start message can also install later. The main track fires at
 * once or first goes through a timed sequence with an effect. Slot states go from waiting, through
 * matched when there is a sequence, to to-snap and snapped, while mi_Sequence keeps the step
 * between frames. mi_Done stops a start message from reviving a receptacle that has fired for
 * good.
 */
#include "logic/objects/Receptacle.h"

#include <iterator>

#include "IO_ReceptacleLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorHealth.h"
#include "logic/objects/LevelEvents.h"
#include "logic/objects/SavedState.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/WellKnown.h"

namespace {

using RC = SlotsIO_Receptacle;

enum { kReceptacleRewind, kReceptacleMessageRow, kReceptacleMainRow, kReceptacleKeys };
RefCache<kReceptacleKeys> g_receptacleRefs({{{'(', AIModel_C_Key_RewindManager},
                                             {'\'', IO_Receptacle_C_MessageKey},
                                             {'\'', IO_Receptacle_C_MainKey}}});

constexpr const char *kReceptacleSaveKeyNotSet = "The Direction & Current Stack Size is NOT Saved";
constexpr const char *kReceptacleKeyNotSet = "The owner key is not set for this object [IO_TrapezeTrigger]";
constexpr int32_t kReceptacleSlots = 3, kReceptacleNotified = 2, kReceptacleMainTrack = 2, kReceptacleMostInside = 10;
constexpr int32_t kSlotWaiting = 0, kSlotMatched = 1, kSlotToSnap = 2, kSlotSnapped = 3;
constexpr int32_t kSequenceIdle = 0, kSequenceStart = 1, kSequenceFirstWait = 2, kSequenceSecondWait = 3;
constexpr float kReceptacleFirstWait = 1.5f, kReceptacleSecondWait = 2.0f;

OBJ_tdst_GameObject *ReceptacleMe() { return AI_gpst_CurrentGameObject; }
float ReceptacleNow() { return AI_EvalFunc_TIMEGet_C(); }

void ReceptacleDrain(float time) {
    if (OBJ_tdst_GameObject *rewind = g_receptacleRefs.Object(kReceptacleRewind))
        VCR_Manager_fn_DrainRewindBudget(rewind, time);
}

// Every set expected object in the overlap list (with snapping, one of them still waiting).
bool ReceptacleFull() {
    AI_tdst_Instance *self = Self();
    AIModel_LocalArray inside(kReceptacleMostInside);
    if (!inside.Elements()) return false;
    // The query is told the array's size, and the loop below stops at that size too, so a higher
    // returned count reads nothing past the end.
    const int32_t found = AI_EvalFunc_COLBVOverlapListMax_C(ReceptacleMe(), inside.Elements(), kReceptacleMostInside,
                                                            2, -1, 0, 1);
    if (found <= 0) return false;
    bool waiting = false;
    for (int32_t n = 0; n < kReceptacleSlots; ++n) {
        OBJ_tdst_GameObject *expected = AIModel_ResolveRef(RC::mo_Expected(self, n));
        // An unset slot asks for nothing. With A and B expected and only A inside, the result is
        // false; with none set and no snapping, one overlap is enough.
        if (!expected) continue;
        bool in = false;
        for (int32_t i = 0; i < found && i < kReceptacleMostInside && !in; ++i)
            in = AIModel_ResolveRef(inside.Elements()[i]) == expected;
        if (!in) return false;
        waiting |= RC::mi_SlotState(self, n) == kSlotWaiting;
    }
    // With snapping, at least one expected slot must still be waiting, so a set that is already
    // snapped does not match again; with no expected object set this gives false.
    return !RC::mi_SnapToAnchors(self) || waiting;
}

void ReceptaclePlace(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *anchor) {
    AI_tdst_Instance *self = Self();
    MATH_tdst_Vector at{}, sight{}, axis{};
    AI_EvalFunc_OBJPosGet_C(anchor, &at);
    AI_EvalFunc_OBJSightGet_C(anchor, &sight);
    AI_EvalFunc_OBJAxisGetA_C(anchor, &axis);
    // Main actor 1 is moved through the hero's own functions and is the only one that brings the
    // sounds. Main actor 2 gets just the visual reference reset and the linked record copy, and
    // other objects are given the anchor's position directly.
    if (object == AIModel_ResolveRef(1)) {
        Vantor_fn_ApplyPlacement(object, &at, &sight);
        Vantor_fn_ResetBlendState(object, 1);
        AI_EvalFunc_OBJLinkedRecordCopy_C(object, anchor);
        for (int32_t k = 0; k < 2; ++k)
            if (const int32_t sound = RC::mi_Sound(self, k))
                AI_EvalFunc_SNDCall_C(ReceptacleMe(), RC::mi_SoundMode(self, k), uint32_t(sound));
        return;
    }
    AI_EvalFunc_OBJVisualRefReset_C(object);
    if (object == AIModel_ResolveRef(2)) {
        AI_EvalFunc_OBJLinkedRecordCopy_C(object, anchor);
        return;
    }
    AI_EvalFunc_OBJPosSet_C(object, &at);
    AI_EvalFunc_COLZoneOffsetSet_C(object, &at);
    if (RC::mi_CopySight(self)) AI_EvalFunc_OBJSightBankingSet_C(object, &sight, &axis);
    if (RC::mi_Send106(self)) {
        AI_tdst_Message message{};
        message.i_Id = 106;
        message.st_Sender.ul_Word = AIModel_Ref(ReceptacleMe());
        AI_EvalFunc_MSGSend_C(object, &message);
    }
}

void ReceptacleSnap() {
    AI_tdst_Instance *self = Self();
    for (int32_t n = 0; n < kReceptacleSlots; ++n) {
        if (RC::mi_SlotState(self, n) != kSlotToSnap) continue;
        OBJ_tdst_GameObject *object = AIModel_ResolveRef(RC::mo_Expected(self, n));
        OBJ_tdst_GameObject *anchor = AIModel_ResolveRef(RC::mo_Anchor(self, n));
        if (RC::mi_SnapToAnchors(self) && object && anchor) ReceptaclePlace(object, anchor);
        // The slot counts as snapped even when snapping is off or the object or anchor is missing,
        // so nothing is left in the to-snap state.
        RC::mi_SlotState(self, n) = kSlotSnapped;
    }
}

void ReceptacleFire() {
    AI_tdst_Instance *self = Self();
    ReceptacleDrain(2.0f);
    for (int32_t k = 0; k < kReceptacleNotified; ++k) {
        OBJ_tdst_GameObject *notified = AIModel_ResolveRef(RC::mo_Notify(self, k));
        if (!notified) continue;
        AI_tdst_Message message{};
        message.i_Id = RC::mi_NotifyAs104(self) ? 104 : 110;
        // 104 comes in the notified object's own name.
        message.st_Sender.ul_Word = AIModel_Ref(RC::mi_NotifyAs104(self) ? notified : ReceptacleMe());
        message.st_Second.ul_Word = AIModel_Ref(ReceptacleMe());
        AI_EvalFunc_MSGSend_C(notified, &message);
    }
    // A repeatable receptacle goes back to idle with its slots waiting, and the next main run
    // tests the overlap afresh. Otherwise mi_Done is set and the current track, the main one that
    // called this, is cleared.
    if (RC::mi_Repeatable(self)) {
        for (int32_t n = 0; n < kReceptacleSlots; ++n) RC::mi_SlotState(self, n) = kSlotWaiting;
        RC::mi_Sequence(self) = kSequenceIdle;
        return;
    }
    RC::mi_Done(self) = 1;
    AI_EvalFunc_AITrackCurClear_C();
}

} // namespace

int IO_Receptacle_InitTrack() {
    AI_tdst_Instance *self = Self();
    if (!RC::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(ReceptacleMe());
    for (int32_t n = 0; n < kReceptacleSlots; ++n) RC::mi_SlotState(self, n) = kSlotWaiting;
    RC::mi_Sequence(self) = kSequenceIdle;
    RC::mi_Done(self) = 0;
    if (RC::OwnerKey(self) == IO_C_OwnerKeyNotSet) AIModel_Trace(kReceptacleKeyNotSet);
    bool expects = false;
    for (int32_t n = 0; n < kReceptacleSlots; ++n) expects |= AIModel_ResolveRef(RC::mo_Expected(self, n)) != nullptr;
    if (!expects) AIModel_Trace("IO_Receptacle : no expected object, anything inside fires it");
    // Clears the track that runs this function, so the slots are not reset again in later frames.
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int IO_Receptacle_StartTrack() {
    AI_tdst_Instance *self = Self();
    if (!RC::Fits(self)) return AIModel_C_TrackDone;
    g_receptacleRefs.Refresh();
    // The returned state is not read, so mi_Done starts at 0 after a load as well.
    IO_RestoreState(RC::OwnerKey(self), kReceptacleKeyNotSet);
    RC::mi_Done(self) = 0;
    AI_EvalFunc_AITrackChange_C(0, g_receptacleRefs.Function(kReceptacleMessageRow));
    if (RC::mi_StartActive(self))
        AI_EvalFunc_AITrackChange_C(kReceptacleMainTrack, g_receptacleRefs.Function(kReceptacleMainRow));
    return AIModel_C_TrackDone;
}

int IO_Receptacle_MessageTrack() {
    OBJ_tdst_GameObject *me = ReceptacleMe();
    AI_tdst_Instance *self = Self();
    if (!RC::Fits(self)) return AIModel_C_TrackDone;
    g_receptacleRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(me);
        // A start is ignored once mi_Done is set. Before that it may arrive in mid-sequence;
        // mi_Sequence is left alone, so the steps carry on where they were.
        if (message.i_Id == 110 || (message.i_Id == 2 && message.i_Int1 == 206)) {
            if (!RC::mi_Done(self))
                AI_EvalFunc_AITrackChange_C(kReceptacleMainTrack, g_receptacleRefs.Function(kReceptacleMainRow));
        } else if (message.i_Id == 7 && message.i_Int1 == 1) {
            // Nothing is kept: the step only checks the key.
            if (RC::OwnerKey(self) == IO_C_OwnerKeyNotSet) AIModel_Trace(kReceptacleSaveKeyNotSet);
        } else if (message.i_Id == 7 && message.i_Int1 == 5) {
            AIModel_Trace("IO_Receptacle : final save");
        }
    }
    return AIModel_C_TrackDone;
}

int IO_Receptacle_MainTrack() {
    AI_tdst_Instance *self = Self();
    if (!RC::Fits(self)) return AIModel_C_TrackDone;
    g_receptacleRefs.Refresh();
    // This refers to the slot itself, which ReceptacleFire also writes, so nothing here may assign
    // to it after that call.
    int32_t &sequence = RC::mi_Sequence(self);
    if (sequence == kSequenceIdle && ReceptacleFull()) {
        const bool useSequence = RC::mi_UseSequence(self) != 0;
        // Without a sequence the slots go straight to to-snap, because ReceptacleSnap acts on no
        // other state; with one they stay matched until the first wait is over.
        for (int32_t n = 0; n < kReceptacleSlots; ++n) RC::mi_SlotState(self, n) = useSequence ? kSlotMatched : kSlotToSnap;
        // The event goes out when the objects match, ahead of the sequence; the notify messages
        // follow only at its end.
        IO_BroadcastEvent(ReceptacleMe(), RC::mi_EventNumber(self));
        if (!useSequence) {
            ReceptacleSnap();
            ReceptacleFire();
            return AIModel_C_TrackDone;
        }
        sequence = kSequenceStart;
        // The switch below runs its start step in this same call, and the first wait counts from
        // this stamp.
        RC::mf_SequenceTime(self) = ReceptacleNow();
    }
    switch (sequence) {
    case kSequenceStart:
        ReceptacleDrain(4.5f);
        AI_EvalFunc_GFXEffect25Restart_C(RC::mi_Effect(self), 0.5f, 1.0f, 0.5f);
        sequence = kSequenceFirstWait;
        break;
    case kSequenceFirstWait:
        if (!AI_EvalFunc_TIMEElapsed_C(RC::mf_SequenceTime(self), kReceptacleFirstWait)) break;
        for (int32_t n = 0; n < kReceptacleSlots; ++n)
            if (RC::mi_SlotState(self, n) == kSlotMatched) RC::mi_SlotState(self, n) = kSlotToSnap;
        ReceptacleSnap();
        // The clock is restarted for the second wait, so firing comes at least 1.5 + 2.0 = 3.5
        // seconds after the match.
        RC::mf_SequenceTime(self) = ReceptacleNow();
        sequence = kSequenceSecondWait;
        break;
    case kSequenceSecondWait:
        if (AI_EvalFunc_TIMEElapsed_C(RC::mf_SequenceTime(self), kReceptacleSecondWait)) ReceptacleFire();
        break;
    default: break;
    }
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kReceptacleRows[] = {
    {IO_Receptacle_C_MessageKey, IO_Receptacle_MessageTrack},
    {IO_Receptacle_C_InitKey, IO_Receptacle_InitTrack},
    {IO_Receptacle_C_StartKey, IO_Receptacle_StartTrack},
    {IO_Receptacle_C_MainKey, IO_Receptacle_MainTrack},
};
// The list points at kReceptacleRows and is itself handed on by address, so both need static
// storage.
AI_tdst_CompiledList g_receptacleList{kReceptacleRows, int32_t(std::size(kReceptacleRows)), nullptr,
                                      RC::Info().ul_Words};

} // namespace

void IO_Receptacle_RegisterTracks() { AI_RegisterCompiledList(&g_receptacleList); }
