#include "logic/hero/VantorOrient.h"

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"

using namespace Vantor;

namespace {

constexpr uint32_t kOrientTrack = 0xbb000014;
constexpr float kMaxRate = 255.0f;
constexpr int32_t kClimbAction = 405;

} // namespace

void Vantor_fn_SetNbBhv_OrientToObjectTransitions(OBJ_tdst_GameObject *hero, int32_t n) {
    S::Procedure scope(hero);
    if (n < 1 || n > C_MaxTransitionSteps)
        AIModel_Trace("Vantor->fn_SetNbBhv_OrientToObjectTransitions : i_NbTransitions > 0 && i_NbTransitions <= "
                      "C_MaxTransitionSteps");
    S::i_OrientStepCount(Self()) = n;
    S::i_OrientStep(Self()) = 0;
}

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
    const float length = AI_EvalFunc_ANIPlayerRateGet_C(hero, channel) *
                         AI_EvalFunc_ACTActionItemDurationGet_C(hero, action, AI_EvalFunc_ACTItemGet_C(hero));
    if (length == 0.0f && seconds <= 0.0f) {
        AIModel_Trace("Vantor->fn_FitAnimToTime : no item length and no time, the rate is kept.");
        return;
    }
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
    const float k = AI_EvalFunc_TIMEGetDt_C() * rate; // the lerp limits it to 0..1
    const MATH_tdst_Vector &target = S::av_OrientTargetPos(Self(), 0);
    MATH_tdst_Vector position;
    AI_EvalFunc_OBJPosGet_C(hero, &position);
    position.x = AI_EvalFunc_MATHLerp_C(position.x, target.x, k);
    position.y = AI_EvalFunc_MATHLerp_C(position.y, target.y, k);
    if (S::i_CurrentAction(Self()) == kClimbAction) position.z = AI_EvalFunc_MATHLerp_C(position.z, target.z, k);
    AI_EvalFunc_OBJPosSet_C(hero, &position);
}
