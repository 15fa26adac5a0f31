// The companion's orientation behaviour: its step table, its start, the fit
// of the running action to a step's duration and the driver track.
#include "logic/companion/TaliseOrient.h"

#include <algorithm>

#include "TaliseLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/companion/TaliseEntry.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

namespace {

using S = SlotsTalise;

// Set when a step starts and cleared by the driver after the last step, so it stays set while one
// step hands over to the next.
constexpr int32_t kOrientRunning = 0x4;
// Upper limit for the player rate that a fit may set, however short the time asked for.
constexpr float kMaxRate = 255.0f;
constexpr float kLateStepTime = 0.0f;

// An exact comparison works because the marker is stored and read back unchanged. All three
// components must hold it: a vector with one or two of them counts as a real target.
bool Kept(const MATH_tdst_Vector &v) {
    return v.x == Talise_C_Keep && v.y == Talise_C_Keep && v.z == Talise_C_Keep;
}

using VectorOps::Add;
using VectorOps::Sub;

// Her up axis: the rotation's third column.
MATH_tdst_Vector Up(OBJ_tdst_GameObject *object) {
    MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJAxisGetC_C(object, &up);
    return up;
}

// Turning about the vertical leaves z as it is, so stored heights survive a turn of the father.
MATH_tdst_Vector TurnAboutZ(const MATH_tdst_Vector &v, float angle) {
    MATH_tdst_Vector axis{0.0f, 0.0f, 1.0f}, out{};
    AI_EvalFunc_MATHVecRotate_C(&v, &axis, angle, &out);
    return out;
}

// Guards every index into the step arrays. With a maximum of 1, step 0 alone passes.
bool StepOk(int32_t step) { return step >= 0 && step < Talise_C_MaxTransitionSteps; }

} // namespace

// The driver compares its step with this count to choose between starting the next step and
// ending, so set it before the start.
void Talise_fn_SetNbBhv_OrientToObjectTransitions(OBJ_tdst_GameObject *companion, int32_t n) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    if (n < 1 || n > Talise_C_MaxTransitionSteps)
        AIModel_Trace("Talise->fn_SetNbBhv_OrientToObjectTransitions : i_NbTransitions > 0 && i_NbTransitions <= "
                      "C_MaxTransitionSteps");
    S::mi_OrientSteps(Self()) = n;
    S::mi_OrientStep(Self()) = 0;
}

// Fills one row of the step table and starts nothing, so call it before the start. The three
// vectors are read through their pointers without a test and must not be null. A target is made
// relative to the father's position at this moment, and the driver adds his position back each
// frame: with him at (10, 0, 0), a target (12, 0, 0) is stored as (2, 0, 0), and if he moves to
// (15, 0, 0) without turning she ends at (17, 0, 0).
void Talise_fn_TransitionToBhv_OrientToObject(OBJ_tdst_GameObject *companion, int32_t step,
                                              const MATH_tdst_Vector *position, const MATH_tdst_Vector *sight,
                                              const MATH_tdst_Vector *up, float time, int32_t action, int32_t fit,
                                              int32_t mode, uint32_t function, int32_t closeAction) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    // The step is still stored; the driver gives it t = 1 at once, which puts her on the target in
    // its first frame.
    if (time <= 0.0f) AIModel_Trace("Talise->fn_TransitionToBhv_OrientToObject : f_Time <= 0.0.");
    if (!StepOk(step)) {
        AIModel_Trace("Talise->fn_TransitionToBhv_OrientToObject : step out of the transition table.");
        return;
    }
    AI_tdst_Instance *self = Self();
    MATH_tdst_Vector target = *position;
    // The marker is tested before the subtraction, because a shifted marker would no longer be
    // recognised and would become a far target.
    if (OBJ_tdst_GameObject *father = AI_EvalFunc_OBJFatherGet_C(companion); father && !Kept(target)) {
        MATH_tdst_Vector origin{};
        AI_EvalFunc_OBJPosGet_C(father, &origin);
        target = Sub(target, origin);
    }
    S::mv_OrientTargetPos(self, step) = target;
    S::mv_OrientTargetSight(self, step) = *sight;
    S::mv_OrientTargetUp(self, step) = *up;
    S::mf_OrientDuration(self, step) = time;
    S::mi_OrientAction(self, step) = action;
    S::mi_OrientFit(self, step) = fit;
    S::mi_OrientEndMode(self, step) = mode;
    // The key passes through a signed slot; the driver casts it back to unsigned before resolving
    // it.
    S::mi_OrientFunction(self, step) = int32_t(function);
    S::mi_OrientCloseAction(self, step) = closeAction;
}

// Records her pose as the start of the blend, then installs the driver. It runs for the first step
// from outside and for each later one from the driver, which has already advanced mi_OrientStep.
void Talise_fn_StartOrientBehaviour(OBJ_tdst_GameObject *companion, int32_t stop, int32_t endMode) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    const int32_t k = S::mi_OrientStep(self);
    if (!StepOk(k)) {
        AIModel_Trace("Talise->fn_StartOrientBehaviour : step out of the transition table.");
        return;
    }
    S::mi_MoveFlags(self) |= kOrientRunning;
    S::mf_OrientStartTime(self) = AI_EvalFunc_TIMEGet_C();
    MATH_tdst_Vector position{}, sight{};
    AI_EvalFunc_OBJPosGet_C(companion, &position);
    AI_EvalFunc_OBJSightGet_C(companion, &sight);
    if (OBJ_tdst_GameObject *father = AI_EvalFunc_OBJFatherGet_C(companion)) {
        MATH_tdst_Vector origin{}, fatherSight{};
        AI_EvalFunc_OBJPosGet_C(father, &origin);
        AI_EvalFunc_OBJSightGet_C(father, &fatherSight);
        position = Sub(position, origin);
        // The baseline from which the driver measures the father's next turn. Without a father the
        // slot keeps its old value, which the driver then does not read.
        S::mv_OrientFatherSight(self) = fatherSight;
    }
    S::mv_OrientStartPos(self) = position;
    S::mv_OrientStartAxis(self) = Up(companion);
    S::mv_OrientStartSight(self) = sight;
    // The action is set before the fit, because the fit measures the action that is current. With
    // -1 the fit applies to the action already running.
    if (const int32_t action = S::mi_OrientAction(self, k); action != -1) AI_EvalFunc_ACTActionSet_C(companion, action);
    if (S::mi_OrientFit(self, k)) Talise_fn_FitActionToTime(companion, S::mf_OrientDuration(self, k));
    S::mi_OrientStop(self) = stop;
    // Here only the value 1 stops her at once, while the driver zeroes her speed each frame for
    // any value other than 0.
    if (stop == 1) {
        const MATH_tdst_Vector zero{};
        AI_EvalFunc_DYNSpeedSet_C(companion, &zero);
    }
    S::mi_OrientReturn(self) = endMode;
    AI_EvalFunc_AITrackChange_C(1, Mem_WordTo<AI_tdst_Function>(AIModel_ResolveKey('\'', Talise_C_OrientDriverKey)));
}

void Talise_fn_FitActionToTime(OBJ_tdst_GameObject *companion, float time) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    // Returning here also keeps the division below away from zero.
    if (time <= kLateStepTime) return;
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(companion);
    const float duration = AI_EvalFunc_ACTActionItemDurationGet_C(companion, action, 0);
    const float rate = AI_EvalFunc_ANIPlayerRateGet_C(companion, 0) * duration / time;
    AI_EvalFunc_ANIPlayerRateSet_C(companion, 0, std::min(rate, kMaxRate));
}

// Each frame it finds how far the step has come, carries the stored vectors round with the father,
// writes the blended pose and then tests for the end. At the end it starts the next step or hands
// over and clears itself.
int Talise_OrientDriverTrack() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    const int32_t k = S::mi_OrientStep(self);
    if (!StepOk(k)) {
        AI_EvalFunc_AITrackClear_C(1);
        return AIModel_C_TrackDone;
    }
    const float duration = S::mf_OrientDuration(self, k), start = S::mf_OrientStartTime(self);
    // Progress from 0 to 1: with a start of 10 and a duration of 2, time 10.5 gives 0.25 and time
    // 13 is held at 1. A duration of 0 or less skips the division and gives 1.
    const float t = duration > 0.0f ? std::clamp((AI_EvalFunc_TIMEGet_C() - start) / duration, 0.0f, 1.0f) : 1.0f;
    MATH_tdst_Vector target = S::mv_OrientTargetPos(self, k), startPos = S::mv_OrientStartPos(self);
    MATH_tdst_Vector startSight = S::mv_OrientStartSight(self), targetSight = S::mv_OrientTargetSight(self, k);
    // Read before the father's turn is applied, since a rotated marker would change its components
    // and pass for a real target.
    const bool keepPos = Kept(target), keepSight = Kept(targetSight), keepUp = Kept(S::mv_OrientTargetUp(self, k));
    // Stays zero without a father, so the stored positions then serve as world positions.
    MATH_tdst_Vector origin{};
    OBJ_tdst_GameObject *father = AI_EvalFunc_OBJFatherGet_C(me);
    if (father) {
        // The father's turn since last frame turns the stored start and target with it.
        MATH_tdst_Vector fatherSight{};
        AI_EvalFunc_OBJSightGet_C(father, &fatherSight);
        const MATH_tdst_Vector axis{0.0f, 0.0f, 1.0f};
        const float turn = AI_EvalFunc_MATHVecAngle_C(&S::mv_OrientFatherSight(self), &fatherSight, &axis);
        startPos = TurnAboutZ(startPos, turn);
        startSight = TurnAboutZ(startSight, turn);
        if (!keepPos) target = TurnAboutZ(target, turn);
        if (!keepSight) targetSight = TurnAboutZ(targetSight, turn);
        // The turned vectors and the father's new sight are written back together, so the next
        // frame measures only the turn made since. Saving one without the other would lose a turn
        // or apply it twice.
        S::mv_OrientStartPos(self) = startPos;
        S::mv_OrientStartSight(self) = startSight;
        if (!keepPos) S::mv_OrientTargetPos(self, k) = target;
        if (!keepSight) S::mv_OrientTargetSight(self, k) = targetSight;
        S::mv_OrientFatherSight(self) = fatherSight;
        AI_EvalFunc_OBJPosGet_C(father, &origin);
    }
    if (!keepPos) {
        MATH_tdst_Vector blended{};
        AI_EvalFunc_MATHVecBlend_C(&startPos, &target, t, &blended);
        const MATH_tdst_Vector position = Add(origin, blended);
        AI_EvalFunc_OBJPosSet_C(me, &position);
    }
    // A kept sight holds the start sight, turned with the father, while a kept up takes her up
    // axis as it is this frame.
    MATH_tdst_Vector sight = startSight, up = Up(me);
    if (!keepSight) AI_EvalFunc_MATHVecSlerp_C(&startSight, &targetSight, t, &sight);
    if (!keepUp) AI_EvalFunc_MATHVecSlerp_C(&S::mv_OrientStartAxis(self), &S::mv_OrientTargetUp(self, k), t, &up);
    AI_EvalFunc_OBJRotationSet_C(me, &sight, &up);
    if (S::mi_OrientStop(self)) {
        const MATH_tdst_Vector zero{};
        AI_EvalFunc_DYNSpeedSet_C(me, &zero);
    }
    // The pose is written before this test, so the frame that ends the step still moves her.
    if (!AI_EvalFunc_TIMEElapsed_C(start, duration)) return AIModel_C_TrackDone;
    if (const int32_t close = S::mi_OrientCloseAction(self, k); close != -1) AI_EvalFunc_ACTActionSet_C(me, close);
    // Advanced before the next start, which reads it; k still names the finished row for the
    // function below.
    S::mi_OrientStep(self) = k + 1;
    if (k + 1 < S::mi_OrientSteps(self)) {
        Talise_fn_StartOrientBehaviour(me, S::mi_OrientStop(self), S::mi_OrientReturn(self));
        return AIModel_C_TrackDone;
    }
    S::mi_MoveFlags(self) &= ~kOrientRunning;
    // Earlier steps have returned above, so only the last step's function is ever put on track 2.
    if (const uint32_t function = uint32_t(S::mi_OrientFunction(self, k)))
        AI_EvalFunc_AITrackChange_C(2, Mem_WordTo<AI_tdst_Function>(AIModel_ResolveKey('\'', function)));
    AI_EvalFunc_AITrackClear_C(1);
    return AIModel_C_TrackDone;
}
