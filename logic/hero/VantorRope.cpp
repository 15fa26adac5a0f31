// The hero on a rope: the orbit about an anchor that ends in the air.
#include "logic/hero/VantorRope.h"

#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/camera/CameraRequests.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"

using namespace Vantor;

namespace {

constexpr int Done = AIModel_C_TrackDone;
constexpr float kOrbitRadius = 0.7f;

enum RopeRef { R_RopeAirborne, R_RopeCamera, R_RopeCount };
RefCache<R_RopeCount> g_ropeRefs(std::array<AIModel_tdst_Key, R_RopeCount>{{{'\'', 0xbb000016}, {'(', 0xcc000403}}});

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
