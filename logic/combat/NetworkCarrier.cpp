// The network carrier's tracks: the network mover's block travelling from
// node to node. Each frame it waits out a pause, picks the next node when it
// stands on its current one, alternates random phases of speeding up and
// slowing down with a ramped acceleration, moves forward along its own axes
// while turning toward the next node, moves its carried objects the same way
// and, on arrival, pauses 5 s when the link it came by is flagged.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "NetworkMoverLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AInetwork.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/NetworkMover.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

namespace network_carrier {

using S = SlotsNetworkMover;

constexpr int32_t kNotice = 110, kCommand = 7, kSaveNow = 5, kSaveKind = 6, kCarried = 5, kPausingLink = 1;
constexpr float kPause = 5.0f, kArrived = 1.0f, kMostTurn = 1.5f;
constexpr MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

// These values index g_carrierRefs, so their order must match its rows; kKeys is the row count.
enum { kKeyMessages, kKeyTravel, kKeyBegin, kKeySave, kKeys };
RefCache<kKeys> g_carrierRefs({{{'\'', NetworkCarrier_C_MessagesKey},
                                {'\'', NetworkCarrier_C_TravelKey},
                                {'\'', NetworkCarrier_C_BeginTravelKey},
                                {'\'', NetworkMover_C_CleanUpKey}}});

OBJ_tdst_GameObject *Me() { return AI_gpst_CurrentGameObject; }
NET_tdst_Network *Network(AI_tdst_Instance *self) { return Mem_WordTo<NET_tdst_Network>(S::mo_Network(self)); }
// Uses the reference table without refreshing it, so the calling track must have done that first,
// as Start and BeginTravel do.
void RegisterSave(OBJ_tdst_GameObject *me) {
    AI_EvalFunc_AIKeyedEntryAdd_C(me, me, kSaveKind, g_carrierRefs.Function(kKeySave));
}
// The direction to the node; standing on it (no length), the travel direction stays as it was.
void AimAt(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, uint32_t node) {
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(node);
    // An unresolved node also leaves the travel direction alone, so the carrier keeps its last
    // heading.
    if (!target) return;
    const MATH_tdst_Vector way = VectorOps::Sub(VectorOps::PositionOf(target), VectorOps::PositionOf(me));
    if (!VectorOps::IsZero(way)) S::mv_TravelDir(self) = VectorOps::Unit(way);
}

// Puts the carrier on its start node facing the next one, then hands over: Messages goes on track
// 0, and track 2 gets BeginTravel now if the started flag is already set, or later when Messages
// receives the notice.
int Start() {
    g_carrierRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *start = AIModel_ResolveRef(S::mo_StartNode(self));
    if (!start) {
        AIModel_Trace("NetworkCarrier : no start node");
        return AIModel_C_TrackDone;
    }
    const MATH_tdst_Vector at = VectorOps::PositionOf(start);
    AI_EvalFunc_OBJPosSet_C(me, &at);
    OBJ_tdst_GameObject *next = AI_EvalFunc_NETNextGet_C(me, Network(self), start, 0, 0);
    MATH_tdst_Vector sight{};
    // Without a distinct next node there is no direction to compute, so the start node's own sight
    // is used instead.
    if (next && next != start)
        sight = VectorOps::Unit(VectorOps::Sub(VectorOps::PositionOf(next), at));
    else
        AI_EvalFunc_OBJSightGet_C(start, &sight);
    AI_EvalFunc_OBJRotationSet_C(me, &sight, &kUp);
    // Equal current and next nodes mean "standing on a node", which makes Travel pick a new
    // destination in its first run after the wait test.
    S::mo_CurrentNode(self) = S::mo_NextNode(self) = AIModel_Ref(start);
    RegisterSave(me);
    AI_EvalFunc_AITrackChange_C(0, g_carrierRefs.Function(kKeyMessages));
    if (S::mi_Started(self)) AI_EvalFunc_AITrackChange_C(2, g_carrierRefs.Function(kKeyBegin));
    return AIModel_C_TrackDone;
}

int Messages() {
    g_carrierRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    // The loop ends when the count reaches zero, so it relies on MSGGetLast to take the message
    // off the queue. The copy keeps the fields stable during the calls below.
    while (AI_EvalFunc_MSGCount_C(me) > 0) {
        const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(me);
        // The flag makes the start happen once: a second notice fails this test and is dropped.
        if (m.i_Id == kNotice && !S::mi_Started(self)) {
            S::mi_Started(self) = 1;
            AI_EvalFunc_AITrackChange_C(2, g_carrierRefs.Function(kKeyBegin));
        } else if (m.i_Id == kCommand && m.i_Int1 == kSaveNow) {
            AI_tdst_Function *save = g_carrierRefs.Function(kKeySave);
            const int result = AI_EvalFunc_AIExecute_C(save);
            // An unfinished or failed save leaves the track at once, with its entry still
            // registered and the remaining messages and the save request left for a later run. The
            // entry is removed after the save has reported done.
            if (result != AIModel_C_TrackDone) return result;
            AI_EvalFunc_AIKeyedEntryRemove_C(me, me, kSaveKind, save);
        }
    }
    if (S::mi_SaveRequested(self)) {
        NetworkCarrier_fn_Prepare(me);
        S::mi_SaveRequested(self) = 0;
    }
    return AIModel_C_TrackDone;
}

// Runs once and then replaces itself on track 2 with Travel. Registering here puts the save entry
// back if Messages has removed it since Start.
int BeginTravel() {
    g_carrierRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    NetworkCarrier_fn_Prepare(me);
    RegisterSave(me);
    AI_EvalFunc_AITrackChange_C(2, g_carrierRefs.Function(kKeyTravel));
    return AIModel_C_TrackDone;
}

// A new phase when the current one has run out: slowing down after speeding up, and the other way round.
void StepPhase(AI_tdst_Instance *self, float dt) {
    S::mf_PhaseTimer(self) -= dt;
    // At exactly zero the phase lasts one more frame. The overshoot is not carried over: a timer
    // of 0.01 with a dt of 0.02 falls to -0.01 and is then overwritten by the new draw.
    if (S::mf_PhaseTimer(self) >= 0.0f) return;
    const bool slowDown = S::mi_SpeedingUp(self) == 1;
    S::mf_PhaseTimer(self) = slowDown ? AI_EvalFunc_MATHRandFloat_C(S::mf_SlowTimeMin(self), S::mf_SlowTimeMax(self))
                                      : AI_EvalFunc_MATHRandFloat_C(S::mf_FastTimeMin(self), S::mf_FastTimeMax(self));
    S::mf_TargetSpeed(self) = slowDown
                                  ? AI_EvalFunc_MATHRandFloat_C(S::mf_SlowSpeedMin(self), S::mf_SlowSpeedMax(self))
                                  : AI_EvalFunc_MATHRandFloat_C(S::mf_FastSpeedMin(self), S::mf_FastSpeedMax(self));
    S::mi_SpeedingUp(self) = slowDown ? 0 : 1;
    // Zero marks the acceleration as not yet drawn; StepSpeed draws one when it sees it.
    S::mf_Accel(self) = 0.0f;
}

float Approach(float from, float to, float step) { return from < to ? std::min(from + step, to) : std::max(from - step, to); }

// A just-drawn acceleration changes no speed that frame; then the ramp follows it and the speed the target.
void StepSpeed(AI_tdst_Instance *self, float dt) {
    const float target = S::mf_TargetSpeed(self);
    // Exact comparison works here because Approach returns the target itself on reaching it.
    if (S::mf_Speed(self) == target) {
        S::mf_AccelRamp(self) = S::mf_Accel(self);
        return;
    }
    if (S::mf_Accel(self) == 0.0f) {
        S::mf_Accel(self) = target > S::mf_Speed(self)
                                ? AI_EvalFunc_MATHRandFloat_C(S::mf_FastAccelMin(self), S::mf_FastAccelMax(self))
                                : AI_EvalFunc_MATHRandFloat_C(S::mf_SlowAccelMin(self), S::mf_SlowAccelMax(self));
        return;
    }
    // The ramp's step is proportional to the acceleration, so climbing from 0 takes about one
    // second whatever the value. With acceleration 4 and dt 0.05 the ramp gains 0.2 per frame, and
    // in the first frame the speed then changes by 0.05 * 0.2 = 0.01.
    S::mf_AccelRamp(self) = Approach(S::mf_AccelRamp(self), S::mf_Accel(self), dt * std::fabs(S::mf_Accel(self)));
    S::mf_Speed(self) = Approach(S::mf_Speed(self), target, dt * std::fabs(S::mf_AccelRamp(self)));
}

// Forward along its own axes at the last speed and turned toward the next node; the carried objects alike.
void Move(OBJ_tdst_GameObject *me, AI_tdst_Instance *self, float dt) {
    // Forward is the negative local y axis: speed 3 with dt 0.02 gives y = -0.06. The translation
    // calls receive copies, so this step stays the same for each object.
    const MATH_tdst_Vector step{0.0f, -dt * S::mf_LastSpeed(self), 0.0f};
    MATH_tdst_Vector own = step, sight{};
    AI_EvalFunc_OBJTranslateLocal_C(me, &own);
    AI_EvalFunc_OBJSightGet_C(me, &sight);
    MATH_tdst_Vector turned{};
    // The third argument is the fraction of the turn made this frame: a rate of 1.5 with dt 0.02
    // covers 3 percent of it. The translation came first, so the new heading affects the next
    // frame's movement.
    AI_EvalFunc_MATHVecSlerp_C(&sight, &S::mv_TravelDir(self), dt * S::mf_TurnRate(self), &turned);
    AI_EvalFunc_OBJRotationSet_C(me, &turned, &kUp);
    for (int32_t i = 0; i < kCarried; ++i) {
        OBJ_tdst_GameObject *carried = AIModel_ResolveRef(S::mo_Carried(self, i));
        if (!carried) continue;
        MATH_tdst_Vector same = step;
        AI_EvalFunc_OBJTranslateLocal_C(carried, &same);
        AI_EvalFunc_OBJRotationSet_C(carried, &turned, &kUp);
    }
}

int Travel() {
    g_carrierRefs.Refresh();
    OBJ_tdst_GameObject *me = Me();
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    // Placed before the wait test so that it also runs during a pause, when the phase timer and
    // the speed stand still.
    NetworkCarrier_fn_Step(me);
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_WaitStart(self), S::mf_WaitDuration(self))) return AIModel_C_TrackDone;
    NET_tdst_Network *network = Network(self);
    if (S::mo_CurrentNode(self) == S::mo_NextNode(self)) {
        OBJ_tdst_GameObject *current = AIModel_ResolveRef(S::mo_CurrentNode(self));
        OBJ_tdst_GameObject *next = AI_EvalFunc_NETNextGet_C(me, network, current, 0, 0);
        S::mo_NextNode(self) = AIModel_Ref(next);
        if (next == current) AIModel_Trace("NetworkCarrier : the next node is the current one");
        AimAt(me, self, S::mo_NextNode(self));
    }
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    StepPhase(self, dt);
    StepSpeed(self, dt);
    AimAt(me, self, S::mo_NextNode(self));
    // At speed zero the last speed and turn rate are kept, so Move goes on with the previous
    // values.
    if (S::mf_Speed(self) != 0.0f) {
        S::mf_LastSpeed(self) = S::mf_Speed(self);
        // The turn rate grows with the square root of the speed: 1.44 gives 1.2, and from 2.25
        // upward the cap of 1.5 holds.
        S::mf_TurnRate(self) = std::min(std::sqrt(std::fabs(S::mf_Speed(self))), kMostTurn);
    }
    Move(me, self, dt);
    OBJ_tdst_GameObject *next = AIModel_ResolveRef(S::mo_NextNode(self));
    if (!next) return AIModel_C_TrackDone;
    const MATH_tdst_Vector at = VectorOps::PositionOf(me), nodeAt = VectorOps::PositionOf(next);
    if (!AI_EvalFunc_MATHVecNear_C(&at, &nodeAt, kArrived)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *current = AIModel_ResolveRef(S::mo_CurrentNode(self));
    // The link is identified by the node pair, so its flags must be read before the current node
    // is overwritten below.
    if (AI_EvalFunc_NETLinkFlagsGet_C(network, current, next) & kPausingLink) {
        S::mf_WaitStart(self) = AI_EvalFunc_TIMEGet_C();
        S::mf_WaitDuration(self) = kPause;
    }
    // Making the two equal is what tells the next run past the wait test to choose another node.
    S::mo_CurrentNode(self) = S::mo_NextNode(self);
    return AIModel_C_TrackDone;
}

} // namespace network_carrier

int NetworkCarrier_Start() { return network_carrier::Start(); }
int NetworkCarrier_Messages() { return network_carrier::Messages(); }
int NetworkCarrier_BeginTravel() { return network_carrier::BeginTravel(); }
int NetworkCarrier_Travel() { return network_carrier::Travel(); }
