/*
 * Moves and turns the hero through timed steps held in tables in his script instance, by
 * interpolating each frame between a recorded start and the step's targets. A caller sets the step
 * count, which rewinds the step index, fills the steps and then starts the track; the start
 * records position, sight, axis and time, and the track reads them back every frame. Positions are
 * stored relative to the father while the hero has one, so the attachment must stay the same from
 * filling to the end. The last step hands track 2 to its next behaviour, and a wall run can leave
 * early.
 */
#include "logic/hero/VantorOrient.h"

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIcollision.h"
#include "base/memory/address32.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/shared/AIModel.h"

using namespace Vantor;

namespace {

constexpr uint32_t kOrientTrack = 0xbb000014;
constexpr float kMaxRate = 255.0f;
constexpr int32_t kClimbAction = 405;

// The wall-run escape of the orientation track.
constexpr int32_t kWallRunId = 1051, kWallTouchAction = 47, kWallFallAction = 59;
constexpr int32_t kWallReports = 0x80, kSlipperyWall = 0x10000;
// The cosine of 30 degrees, compared with a dot product of directions, so it stands for an angle
// only while the stored run direction has unit length.
constexpr float kWallAlignment = 0.866025f;
// The wall-run ending the escape hands over to (row 367) is the walling
// track: its state 1051 is the reach of the wall, which the orientation of a
// walling entry leads to when its steps end, so the escape only starts it
// early.
constexpr uint32_t kWallRunEndKey = 0xbb00001c;
constexpr int32_t kStickMovement = -1;

bool IsMarker(const MATH_tdst_Vector &v) { return AIModel_VecEqual(&v, &C_NoPositionVector); }

MATH_tdst_Vector OrientTurned(const MATH_tdst_Vector &v, float angle) {
    MATH_tdst_Vector up = C_Up, out;
    AI_EvalFunc_MATHVecRotate_C(&v, &up, angle, &out);
    return out;
}

MATH_tdst_Vector Slerp(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b, float t) {
    MATH_tdst_Vector out;
    AI_EvalFunc_MATHVecSlerp_C(&a, &b, t, &out);
    return out;
}

// The wall-run escape: 0 while the orientation goes on, else the code that
// ends this frame's run of the track, which was handed over.
int LeaveWallRun(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, float now, float duration,
                 AI_tdst_Function *wallRunEnd) {
    // Tested before everything else, so a flagged surface ends the run even during the touch
    // action or before the wait is over.
    if (AI_EvalFunc_COLReportFindBySurfaceFlags_C(hero, kWallReports, kSlipperyWall) != -1) {
        S::mb_WallingAllowed(self) = 0;
        Vantor_fn_SetBehaviour(hero, kWallFallAction, 0, 0, C_NoAction, 0, 0, 0);
        return AIModel_C_TrackDone;
    }
    // The contact time is renewed on each frame of the touch action, so the wait below counts from
    // its last frame: last touch at 10.0 and a duration of 0.4 keep the wall test shut until 10.4.
    if (S::mi_CurrentAction(self) == kWallTouchAction) {
        S::mf_WallContactTime(self) = now;
        return 0;
    }
    if (now - S::mf_WallContactTime(self) < duration || !AI_EvalFunc_COLReportExists_C(hero, kWallReports))
        return 0;
    MATH_tdst_Vector normal;
    AI_EvalFunc_COLReportFacingNormalGet_C(hero, kWallReports, &normal);
    AI_EvalFunc_MATHVecHorizNormalize_C(&normal);
    const MATH_tdst_Vector &run = S::mv_WallRunDir(self);
    // 1 when the run heads straight into the wall, 0 along it and negative away from it, for a run
    // direction of unit length.
    const float c = -(normal.x * run.x + normal.y * run.y + normal.z * run.z);
    // The flag picks which side of the limit hands over. With c at 0.95 a set flag leaves the run
    // and a clear one stays; with 0.5 it is the reverse. A c equal to the limit stays in both
    // cases.
    if (S::mb_WallCheckAbove(self) ? !(c > kWallAlignment) : !(c < kWallAlignment)) return 0;
    if (!wallRunEnd) {
        // Never a track 2 without a behaviour: the hero returns to his feet.
        AIModel_Trace("Vantor->bhv_OrientToObject : no wall-run ending.");
        Vantor_fn_TransitionToMovement(hero, kStickMovement, C_NoAction, 0, 0);
        return AIModel_C_TrackDone;
    }
    return AI_EvalFunc_AITrackCurChangeNow_C(wallRunEnd);
}

} // namespace

// Each pose is worked out from the recorded start, not from last frame's pose, so the frame rate
// does not bend the path. Without a father, from x 10 to 20 in 2 seconds, an elapsed 0.5 gives t
// 0.25 and x 12.5.
int Vantor_bhv_OrientToObject() {
    static RefCache<1> refs(std::array<AIModel_tdst_Key, 1>{{{'\'', kWallRunEndKey}}});
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    refs.Refresh();
    const int32_t step = S::mi_OrientStep(self);
    if (step < 0 || step >= C_MaxTransitionSteps) {
        // A corrupt step would read past the tables: the hero returns to his feet.
        AIModel_Trace("Vantor->bhv_OrientToObject : step outside the tables.");
        Vantor_fn_TransitionToMovement(hero, kStickMovement, C_NoAction, 0, 0);
        return AIModel_C_TrackDone;
    }
    const float now = AI_EvalFunc_TIMEGet_C();
    const float duration = S::mt_OrientTimes(self, step);
    const float elapsed = now - S::mf_HangPhaseTime(self);
    if (S::mi_BhvId(self) == kWallRunId)
        if (const int left = LeaveWallRun(hero, self, now, duration, refs.Function(0))) return left;

    // A step of no time is at its end at once (the quotient would divide by zero).
    float t = duration > 0.0f ? elapsed / duration : 1.0f;
    // The last frame may come late: 0.53 seconds into a step of 0.5 still lands on the target
    // instead of past it.
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    MATH_tdst_Vector &target = S::mt_OrientPositions(self, step);
    MATH_tdst_Vector &targetSight = S::mt_OrientDirs(self, step);
    const MATH_tdst_Vector &targetUp = S::mt_OrientUps(self, step);
    MATH_tdst_Vector &start = S::mv_OrientStartPos(self);
    MATH_tdst_Vector &startSight = S::mv_OrientStartSight(self);
    MATH_tdst_Vector sight, up;
    AI_EvalFunc_OBJSightGet_C(hero, &sight);
    AI_EvalFunc_OBJAxisGetA_C(hero, &up);
    MATH_tdst_Vector origin{0.0f, 0.0f, 0.0f};
    if (OBJ_tdst_GameObject *father = AI_EvalFunc_OBJFatherGet_C(hero)) {
        // The whole transition turns with the father about the vertical.
        MATH_tdst_Vector fatherSight, axis = C_Up;
        AI_EvalFunc_OBJSightGet_C(father, &fatherSight);
        // Only the turn since the previous frame, because the stored father sight is replaced
        // below: headings of 10 and then 15 degrees add 5 on the second frame.
        const float turn = AI_EvalFunc_MATHVecAngle_C(&S::mv_OrientFatherSight(self), &fatherSight, &axis);
        origin = Position(father);
        // A marker must not be turned: it would no longer compare equal to the no-position vector
        // and the hero would move towards it.
        if (!IsMarker(target)) {
            start = OrientTurned(start, turn);
            target = OrientTurned(target, turn);
        }
        if (!IsMarker(targetSight)) {
            startSight = OrientTurned(startSight, turn);
            targetSight = OrientTurned(targetSight, turn);
        }
        S::mv_OrientFatherSight(self) = fatherSight;
    }
    if (!IsMarker(target)) {
        const MATH_tdst_Vector position = Plus(origin, Plus(start, Minus(target, start), t));
        AI_EvalFunc_OBJPosSet_C(hero, &position);
    }
    if (!IsMarker(targetSight)) sight = Slerp(startSight, targetSight, t);
    if (!IsMarker(targetUp)) up = Slerp(S::mv_OrientStartUp(self), targetUp, t);
    AI_EvalFunc_OBJRotationSet_C(hero, &sight, &up);
    if (S::mb_OrientStopMotion(self)) {
        const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
        AI_EvalFunc_DYNSpeedSet_C(hero, &still);
    }
    if (elapsed < duration) return AIModel_C_TrackDone;

    const int32_t endAction = S::mt_OrientEndActions(self, step);
    if (endAction == kStickMovement) {
        int32_t kind = 0;
        Vantor_fn_iGetMovementActionBasedOnJoy(hero, &kind, S::mf_StickRawMagnitude(self));
        const int32_t posture = S::mi_Posture(self);
        // Both indices are checked before the table of actions is read; a value outside 0 to 2
        // leaves the current action running.
        if (kind >= 0 && kind < 3 && posture >= 0 && posture < 3)
            AI_EvalFunc_ACTActionSet_C(hero, S::mt_MoveActions(self, kind, posture));
    } else if (endAction != C_NoAction) {
        AI_EvalFunc_ACTActionSet_C(hero, endAction);
    }
    if (++S::mi_OrientStep(self) < S::mi_OrientStepCount(self)) {
        Vantor_fn_StartOrientToTarget(hero, 0, S::mb_OrientStopMotion(self));
        return AIModel_C_TrackDone;
    }
    // Uses the local index of the step just finished, since the stored one has already moved on.
    if (AI_tdst_Function *next = Mem_WordTo<AI_tdst_Function>(S::mt_OrientNextBhv(self, step))) {
        AI_EvalFunc_AITrackChange_C(2, next);
    } else {
        AIModel_Trace("Vantor->bhv_OrientToObject : no behaviour after the last step.");
        Vantor_fn_TransitionToMovement(hero, kStickMovement, C_NoAction, 0, 0);
    }
    return AIModel_C_TrackDone;
}

void Vantor_fn_SetNbBhv_OrientToObjectTransitions(OBJ_tdst_GameObject *hero, int32_t n) {
    S::Procedure scope(hero);
    if (n < 1 || n > C_MaxTransitionSteps)
        AIModel_Trace("Vantor->fn_SetNbBhv_OrientToObjectTransitions : i_NbTransitions > 0 && i_NbTransitions <= "
                      "C_MaxTransitionSteps");
    S::i_OrientStepCount(Self()) = n;
    S::i_OrientStep(Self()) = 0;
}

// Father at x 100 and a target at x 105 store 5, which is later added to wherever the father then
// is. The father is looked up again while playing, so a hero detached in between would go to world
// x 5.
void Vantor_fn_TransitionToBhv_OrientToObject(OBJ_tdst_GameObject *hero, int32_t step, const MATH_tdst_Vector *position,
                                              const MATH_tdst_Vector *sight, const MATH_tdst_Vector *axis,
                                              float time, int32_t action, int32_t fit, uint32_t next, int32_t value) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    if (step < 0 || step >= C_MaxTransitionSteps) {
        AIModel_Trace("Vantor->fn_TransitionToBhv_OrientToObject : step outside the tables.");
        return;
    }
    if (time <= 0.0f) AIModel_Trace("Vantor->fn_TransitionToBhv_OrientToObject : f_Time <= 0.0.");
    OBJ_tdst_GameObject *father = AI_EvalFunc_OBJFatherGet_C(hero);
    MATH_tdst_Vector target = *position;
    // The marker is stored unshifted; with the father's position taken off it would pass for a
    // real target.
    if (father && !AIModel_VecEqual(position, &C_NoPositionVector)) {
        MATH_tdst_Vector origin;
        AI_EvalFunc_OBJPosGet_C(father, &origin);
        target = Minus(target, origin);
    }
    S::av_OrientTargetPos(self, step) = target;
    S::av_OrientSight(self, step) = *sight;
    S::av_OrientAxis(self, step) = *axis;
    S::af_OrientTime(self, step) = time;
    S::ai_OrientAction(self, step) = action;
    S::ai_OrientFitRate(self, step) = fit;
    S::ai_OrientValue(self, step) = value;
    S::afn_OrientNextTrack(self, step) = next;
}

void Vantor_fn_StartOrientToTarget(OBJ_tdst_GameObject *hero, int32_t stopMotion, int32_t value) {
    static RefCache<1> refs(std::array<AIModel_tdst_Key, 1>{{{'\'', kOrientTrack}}});
    S::Procedure scope(hero);
    refs.Refresh();
    AI_tdst_Instance *self = Self();
    S::f_BlendStartTime(self) = AI_EvalFunc_TIMEGet_C();
    MATH_tdst_Vector position;
    AI_EvalFunc_OBJPosGet_C(hero, &position);
    if (OBJ_tdst_GameObject *father = AI_EvalFunc_OBJFatherGet_C(hero)) {
        MATH_tdst_Vector origin;
        AI_EvalFunc_OBJPosGet_C(father, &origin);
        S::v_OrientStartPos(self) = Minus(position, origin);
        AI_EvalFunc_OBJSightGet_C(father, &S::v_OrientFatherSight(self));
    } else {
        S::v_OrientStartPos(self) = position;
    }
    AI_EvalFunc_OBJSightGet_C(hero, &S::v_OrientStartSight(self));
    AI_EvalFunc_OBJAxisGetA_C(hero, &S::v_OrientStartAxisA(self));
    const int32_t step = S::i_OrientStep(self);
    if (step < 0 || step >= C_MaxTransitionSteps) {
        AIModel_Trace("Vantor->fn_StartOrientToTarget : step outside the tables.");
        return;
    }
    if (S::ai_OrientAction(self, step) != C_NoAction) AI_EvalFunc_ACTActionSet_C(hero, S::ai_OrientAction(self, step));
    // Has to follow the action change, as the fit reads the length of the action and item then
    // current.
    if (S::ai_OrientFitRate(self, step)) Vantor_fn_FitAnimToTime(hero, 0, S::af_OrientTime(self, step));
    if (stopMotion == 1) {
        const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
        AI_EvalFunc_DYNSpeedSet_C(hero, &still);
    }
    S::i_OrientValue(self) = value;
    AI_EvalFunc_AITrackChange_C(2, refs.Function(0));
}

void Vantor_fn_FitAnimToTime(OBJ_tdst_GameObject *hero, int32_t channel, float seconds) {
    S::Procedure scope(hero);
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(hero);
    // Rate times duration gives the item's length free of the current rate: 30 times 0.8 is 24,
    // and to last 0.5 seconds it needs a rate of 48.
    const float length = AI_EvalFunc_ANIPlayerRateGet_C(hero, channel) *
                         AI_EvalFunc_ACTActionItemDurationGet_C(hero, action, AI_EvalFunc_ACTItemGet_C(hero));
    if (length == 0.0f && seconds <= 0.0f) {
        AIModel_Trace("Vantor->fn_FitAnimToTime : no item length and no time, the rate is kept.");
        return;
    }
    // No time asks for an endless rate, so a value just over the limit goes through the clamp and
    // its trace. An item of no length with a real time gives a rate of 0.
    float rate = seconds > 0.0f ? length / seconds : kMaxRate + 1.0f;
    if (rate > kMaxRate) {
        AIModel_Trace("Frequency was too high !!! clamped to 255. Possibly because used in orient behaviour and distance "
                      "was near 0");
        rate = kMaxRate;
    }
    AI_EvalFunc_ANIPlayerRateSet_C(hero, channel, rate);
}

void Vantor_fn_SlideToOrientTarget(OBJ_tdst_GameObject *hero, float rate) {
    S::Procedure scope(hero);
    if (AI_EvalFunc_ACTItemGet_C(hero) != 0) return;
    // A share of the remaining way per call: 0.02 seconds at a rate of 5 covers a tenth of what is
    // left, so the approach slows down as it nears the target.
    const float k = AI_EvalFunc_TIMEGetDt_C() * rate; // the lerp limits it to 0..1
    const MATH_tdst_Vector &target = S::av_OrientTargetPos(Self(), 0);
    MATH_tdst_Vector position;
    AI_EvalFunc_OBJPosGet_C(hero, &position);
    position.x = AI_EvalFunc_MATHLerp_C(position.x, target.x, k);
    position.y = AI_EvalFunc_MATHLerp_C(position.y, target.y, k);
    if (S::i_CurrentAction(Self()) == kClimbAction) position.z = AI_EvalFunc_MATHLerp_C(position.z, target.z, k);
    AI_EvalFunc_OBJPosSet_C(hero, &position);
}
