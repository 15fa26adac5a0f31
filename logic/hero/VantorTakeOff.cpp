// The take-off: the hero turns from the blend start sight to the jump's sight
// over the blend time while the take-off action's transition is pending, then
// leaves the ground (optionally on a ballistic path to the jump target) and
// the airborne track takes over, through a turn to face a bar when the jump
// aims at one. Quick successive jumps are counted and reported to the global
// actor.
#include <array>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorAir.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"

using namespace Vantor;

namespace {

constexpr int Done = AIModel_C_TrackDone;
constexpr uint32_t kTakeOffAirborneTrack = 0xbb000016, kNoGroundProbe = 0x40000000;
constexpr int32_t kTakeOffAirborneMode = 4, kInAirState = 1042, kTooManyJumps = 333, kRapidJumpLimit = 4;
constexpr float kRapidJumpGap = 2.0f;

RefCache<1> g_refs(std::array<AIModel_tdst_Key, 1>{{{'\'', kTakeOffAirborneTrack}}});

} // namespace

int Vantor_trk_TakeOff() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_refs.Refresh();
    const float now = AI_EvalFunc_TIMEGet_C();
    MATH_tdst_Vector &target = S::v_TargetSight(self);
    if (!AI_EvalFunc_MATHVecIsNull_C(&target)) {
        float t = (now - S::f_BlendStartTime(self)) / S::af_OrientTime(self, 0);
        if (!(t < 1.0f)) t = 1.0f;
        MATH_tdst_Vector sight;
        AI_EvalFunc_MATHVecBlend_C(&S::v_BlendStartSight(self), &target, t, &sight);
        AI_EvalFunc_OBJRotationSet_C(hero, &sight, &C_Up);
    }
    if (AI_EvalFunc_ACTTransitionPending_C(hero)) return Done;

    target = {0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, kNoGroundProbe);
    Vantor_fn_StartModeBlend(hero, 0, 10.0f, 0.0f);
    if (!S::b_KeepFather(self)) AI_EvalFunc_OBJHierarchyDetach_C(hero);
    S::v_BehaviourStartPos(self) = Position(hero);
    S::f_BehaviourStartTime(self) = now;
    if (S::b_TakeOffJump(self)) AI_EvalFunc_DYNJumpTo_C(hero, &S::v_JumpTarget(self), S::f_JumpApexHeight(self));
    S::i_BehaviourMode(self) = kTakeOffAirborneMode;
    S::i_BehaviourState(self) = kInAirState;
    Vantor_fn_PlayRandomReaction(hero, 0, 0.5f);

    if (S::b_PoleGrabArmed(self)) {
        S::i_OrientStep(self) = 0;
        S::i_OrientStepCount(self) = 1;
        const MATH_tdst_Vector facing{-S::v_TakeOffNormal(self).x, -S::v_TakeOffNormal(self).y,
                                      -S::v_TakeOffNormal(self).z};
        Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &C_NoPositionVector, &facing, &C_Up, 0.1f, C_NoAction, 0,
                                                 g_refs.Value(0), C_NoAction);
        Vantor_fn_StartOrientToTarget(hero, 0, 0);
        return Done;
    }
    if (now - S::f_LastTakeOffTime(self) >= kRapidJumpGap) {
        S::i_RapidTakeOffs(self) = 0;
    } else if (++S::i_RapidTakeOffs(self) > kRapidJumpLimit) {
        Vantor_fn_NotifyGlobalActor(hero, kTooManyJumps, nullptr);
        S::i_RapidTakeOffs(self) = 0;
    }
    S::f_LastTakeOffTime(self) = now;
    AI_EvalFunc_AITrackCurChange_C(g_refs.Function(0));
    return Done;
}
