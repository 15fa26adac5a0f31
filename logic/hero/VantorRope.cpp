// The hero on a rope: the strike from it and the orbit about an anchor that
// ends in the air.
#include "logic/hero/VantorRope.h"

#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/camera/CameraRequests.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"

using namespace Vantor;

namespace {

constexpr int Done = AIModel_C_TrackDone;
constexpr float kOrbitRadius = 0.7f;

constexpr int32_t kRopeHold = 228, kRopeStrikeUp = 240, kRopeStrike = 241, kRopeStrikeDown = 242, kColumnStrike = 274;
constexpr int32_t kRestart = int32_t(0x80000000u), kColumnOwner = 8;

enum RopeRef { R_RopeAirborne, R_RopeCamera, R_RopeHang, R_RopeCount };
RefCache<R_RopeCount> g_ropeRefs(std::array<AIModel_tdst_Key, R_RopeCount>{
    {{'\'', 0xbb000016}, {'(', 0xcc000403}, {'\'', 0xbb000024}}});

bool RopePressed(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, int32_t button, float seconds) {
    int32_t out = 0;
    Vantor_fn_bButtonPressedRecently(hero, &out, S::mi_PadIndex(self), button, seconds);
    return out != 0;
}
bool ScreenDirection(OBJ_tdst_GameObject *hero, int32_t direction) {
    int32_t out = 0;
    Vantor_fn_bStickScreenDir(hero, &out, direction);
    return out != 0;
}

} // namespace

int Vantor_bhv_OrbitAndRelease() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_ropeRefs.Refresh();
    const float start = S::mf_HangPhaseTime(self), duration = S::mt_OrientTimes(self, 0);
    // A turn of no time is over at once.
    float t = duration > 0.0f ? (AI_EvalFunc_TIMEGet_C() - start) / duration : 1.0f;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    MATH_tdst_Vector facing;
    AI_EvalFunc_MATHVecSlerp_C(&S::mv_OrientStartSight(self), &S::mt_OrientDirs(self, 0), t, &facing);
    facing = VectorOps::Flat(facing);
    AI_EvalFunc_MATHVecHorizNormalize_C(&facing);
    AI_EvalFunc_OBJRotationSet_C(hero, &facing, &C_Up);
    const MATH_tdst_Vector at = Plus(S::mv_OrientStartPos(self), facing, -kOrbitRadius);
    AI_EvalFunc_OBJPosSet_C(hero, &at);
    if (t < 1.0f) return Done;
    AI_EvalFunc_OBJHierarchyDetach_C(hero);
    const MATH_tdst_Vector none{0.0f, 0.0f, 0.0f};
    Vantor_fn_SetTargetOffset(hero, &none);
    Camera_fn_SetHeroRequest(g_ropeRefs.Object(R_RopeCamera), 0);
    AI_EvalFunc_AITrackCurChange_C(g_ropeRefs.Function(R_RopeAirborne));
    return Done;
}

int Vantor_bhv_RopeAttack() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return Done;
    g_ropeRefs.Refresh();
    OBJ_tdst_GameObject *rope = AIModel_ResolveRef(S::mo_LinkObject(self));
    if (rope && AI_EvalFunc_OBJFlagsTest_C(rope, kColumnOwner)) {
        Vantor_fn_ReleaseFromColumn(hero, C_NoAction);
        return Done;
    }
    int32_t tapped = 0;
    Vantor_fn_bStickTappedRecently(hero, &tapped, 0.01f, C_AnyButtonKind);
    if (tapped) S::mb_StickTapped(self) = 1;
    const bool finished = AI_EvalFunc_ACTActionFinished_C(hero) != 0;
    if (!finished && AI_EvalFunc_ACTActionFlagTest_C(hero, 1)) return Done;
    if (S::mb_HangAttackQueued(self) || RopePressed(hero, self, 2, 0.2f)) {
        S::mb_HangAttackQueued(self) = 0;
        Vantor_fn_ClearHistory(hero);
        S::mi_AttackCount(self) = 0;
        int32_t strike = kColumnStrike;
        if (S::mi_RopeHangAction(self) == kRopeHold)
            strike = ScreenDirection(hero, 1) ? kRopeStrikeUp : ScreenDirection(hero, 2) ? kRopeStrikeDown : kRopeStrike;
        AI_EvalFunc_ACTActionSet_C(hero, strike | kRestart);
        Vantor_fn_PlayRandomReaction(hero, 1, 0.5f);
        return Done;
    }
    if (RopePressed(hero, self, 1, 0.2f) || RopePressed(hero, self, 0, 0.1f)) {
        Vantor_fn_SetWeaponActivation(hero, 0, 0);
        S::mb_HangAttackQueued(self) = 0;
        S::mb_WeaponDrawn(self) = 0;
        AI_EvalFunc_ACTActionSet_C(hero, S::mi_RopeHangAction(self));
        AI_EvalFunc_ACTPlayerActionSet_C(hero, S::mi_RopeHangPlayerAction(self));
        AI_EvalFunc_AITrackCurChange_C(g_ropeRefs.Function(R_RopeHang));
        return Done;
    }
    if (finished) AI_EvalFunc_ACTActionSet_C(hero, S::mi_RopeIdleAction(self));
    return Done;
}
