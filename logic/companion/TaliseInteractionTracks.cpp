// The companion's work at interaction targets, the slow-motion point and the
// hand-over after an orientation behaviour.
#include "logic/companion/TaliseInteractionTracks.h"

#include <algorithm>

#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/companion/Talise.h"
#include "logic/companion/TaliseShared.h"
#include "logic/objects/LevelEvents.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

namespace {

using namespace Talise;

// The work object's own words: 0 the place to stand at after the delay, 2
// its event, 3 picks the work action, 4 the object told, 5 the delay.
using W = Slots<struct WorkObjectWords>;

// Carries out the end of an order, with control passing from track to track. Talise_ApproachTrack
// works the target at once, or stamps the time and moves to Talise_WorkWaitTrack, which places her
// and hands over to Talise_ShortWorkTrack. Talise_OrientBehaviourTrack enters the same short work
// after a walk, while Talise_PointSpecialTrack drives the game's time factor. The work tracks
// share mo_InteractionTarget, whose loss sends them back to movement, and the stamp in
// mf_InteractionTime, from which the delay is counted.
constexpr int32_t kOrientRunning = 0x4, kInteractionWalk = 0x10;
constexpr int32_t kWorkMessage = 2, kWorkCode = 206, kWorkWithPoint = 1, kInteractionWalkCode = 7000;
constexpr int32_t kMovementTrack = 2;
constexpr float kWaitDistance = 2.0f;
constexpr uint32_t kShortWork = Talise_C_ShortWorkTrackKey, kWorkWait = Talise_C_WorkWaitTrackKey;

AI_tdst_Function *TrackOf(uint32_t key) { return Mem_WordTo<AI_tdst_Function>(AIModel_ResolveKey('\'', key)); }

void InteractionTracksBackToMovement() { AI_EvalFunc_AITrackChange_C(kMovementTrack, Function(K_MovementTrack)); }

// The parameter mayWait breaks a circle: the wait track ends in the short work, which would send
// her waiting again if it looked at word 0 too.
void Work(bool mayWait) {
    AI_tdst_Instance *self = Self();
    S::mf_AlertTime(self) = 1.0f;
    // No track is changed here, so this test repeats until the orientation has ended.
    if (S::mi_MoveFlags(self) & kOrientRunning) return;
    const uint32_t targetRef = S::mo_InteractionTarget(self);
    const AI_tdst_Instance *target = AIModel_ResolveRef(targetRef) ? AIModel_GetRefInstance(targetRef) : nullptr;
    if (!target) {
        InteractionTracksBackToMovement();
        return;
    }
    if (mayWait && AIModel_ResolveRef(W::ref(target, 0))) {
        S::mf_InteractionTime(self) = AI_EvalFunc_TIMEGet_C();
        AI_EvalFunc_AITrackCurChange_C(TrackOf(kWorkWait));
        return;
    }
    if (OBJ_tdst_GameObject *told = AIModel_ResolveRef(W::ref(target, 4)))
        AI_EvalFunc_MSGSendSimple_C(told, kWorkMessage, kWorkCode);
    // The point has to name this same target; a point that serves another one stays open.
    if (AI_tdst_Instance *point = ServedPoint();
        point && P::mi_PointKind(point) == kWorkWithPoint && P::mo_PointInteraction(point) == targetRef)
        P::mi_PointDone(point) = 1;
    fn_BroadcastEvent352(AIModel_ResolveRef(targetRef));
    // The message and the broadcast come before this, so the target is compared again: one given
    // meanwhile is kept.
    if (S::mo_InteractionTarget(self) == targetRef) S::mo_InteractionTarget(self) = 0;
    InteractionTracksBackToMovement();
}

} // namespace

int Talise_ApproachTrack() {
    Work(true);
    return AIModel_C_TrackDone;
}

int Talise_ShortWorkTrack() {
    Work(false);
    return AIModel_C_TrackDone;
}

int Talise_WorkWaitTrack() {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *me = Me();
    const uint32_t targetRef = S::mo_InteractionTarget(self);
    const AI_tdst_Instance *target = AIModel_ResolveRef(targetRef) ? AIModel_GetRefInstance(targetRef) : nullptr;
    if (!target) {
        InteractionTracksBackToMovement();
        return AIModel_C_TrackDone;
    }
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_InteractionTime(self), W::f32(target, 5))) return AIModel_C_TrackDone;
    // The place may have gone during the delay; she then works from where she stands.
    if (OBJ_tdst_GameObject *place = AIModel_ResolveRef(W::ref(target, 0))) {
        MATH_tdst_Vector at{}, sight{};
        AI_EvalFunc_OBJPosGet_C(place, &at);
        AI_EvalFunc_OBJSightGet_C(place, &sight);
        const MATH_tdst_Vector stand = VectorOps::Add(at, VectorOps::Scale(sight, kWaitDistance));
        AI_EvalFunc_OBJPosSet_C(me, &stand);
        // With the place at the origin looking along +x, she stands at (2, 0, 0) and looks along
        // -x.
        Orient(VectorOps::Scale(sight, -1.0f));
    }
    AI_EvalFunc_ACTActionSet_C(me, W::i32(target, 3) ? 25 : 24);
    AI_EvalFunc_AITrackCurChange_C(TrackOf(kShortWork));
    return AIModel_C_TrackDone;
}

int Talise_PointSpecialTrack() {
    AI_tdst_Instance *self = Self();
    AI_tdst_Instance *point = ServedPoint();
    if (!point) {
        // Losing the point midway must not leave the game slowed.
        AI_EvalFunc_TIMEFactorSet_C(1.0f);
        InteractionTracksBackToMovement();
        return AIModel_C_TrackDone;
    }
    if (P::mf_PointWait(point) > 0.0f) {
        P::mf_PointWait(point) -= AI_EvalFunc_TIMEGetDt_C();
        AI_EvalFunc_ACTActionSet_C(Me(), StandAction());
        return AIModel_C_TrackDone;
    }
    const float now = AI_EvalFunc_TIMEGet_C();
    // The stay is taken over once: -1 marks it as read, so later frames keep the start time and do
    // not restart the slow motion.
    if (P::mf_PointStay(point) != -1.0f) {
        S::mf_SlowStart(self) = now;
        S::mf_SlowDuration(self) = P::mf_PointStay(point);
        P::mf_PointStay(point) = -1.0f;
    }
    const float duration = S::mf_SlowDuration(self), elapsed = now - S::mf_SlowStart(self);
    // A stay of 0 ends here on its first frame, before the mode is looked at.
    if (elapsed >= duration) {
        P::mi_PointDone(point) = 1;
        AI_EvalFunc_TIMEFactorSet_C(1.0f);
        InteractionTracksBackToMovement();
        return AIModel_C_TrackDone;
    }
    const float f = float(P::mi_PointTimeFactor(point)) / 100.0f, t = duration > 0.0f ? elapsed / duration : 1.0f;
    switch (P::mi_PointSlowMode(point)) {
    case 1: AI_EvalFunc_TIMEFactorSet_C(f); break;
    // Linear from 1 to f: with f at 0.3 and half the stay gone, the factor is 0.65.
    case 2: AI_EvalFunc_TIMEFactorSet_C(1.0f + (f - 1.0f) * t); break;
    case 3: {
        // Ramps in and out, each at least 1 % and at most 99 % of the stay.
        const float in = std::clamp(P::mf_PointRampIn(point), 0.01f * duration, 0.99f * duration);
        // With a stay of 10, f at 0.4, in at 2 and out at 4, the factor is 0.7 at 1, 0.4 at 5 and
        // 0.7 again at 8. The lower clamp keeps a zero out of both divisions below.
        const float out = std::clamp(P::mf_PointRampOut(point), 0.01f * duration, 0.99f * duration);
        float factor = f;
        if (elapsed < in)
            factor = 1.0f + (f - 1.0f) * elapsed / in;
        else if (elapsed > duration - out)
            factor = f + (1.0f - f) * (elapsed - (duration - out)) / out;
        AI_EvalFunc_TIMEFactorSet_C(factor);
        break;
    }
    default: break;
    }
    return AIModel_C_TrackDone;
}

int Talise_OrientBehaviourTrack() {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *me = Me();
    if (S::mi_MoveFlags(self) & kOrientRunning) return AIModel_C_TrackDone;
    if (S::mi_BehaviourCode(self) == kInteractionWalkCode) {
        S::mi_MoveFlags(self) &= ~kInteractionWalk;
        // Talise_fn_EdgeOwnerAt reads the probe from the instance, so it is set before the call.
        S::mv_EdgeProbe(self) = S::mv_EdgePoint(self);
        OBJ_tdst_GameObject *owner = nullptr;
        Talise_fn_EdgeOwnerAt(me, &owner);
        OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_InteractionTarget(self));
        // Without the null test a missing edge and a missing target would match.
        if (owner && owner == target) {
            S::mi_BehaviourCode(self) = 1000;
            AI_EvalFunc_AITrackCurChange_C(TrackOf(kShortWork));
            return AIModel_C_TrackDone;
        }
    }
    Talise_fn_ResumeNormal(me, StandAction());
    return AIModel_C_TrackDone;
}
