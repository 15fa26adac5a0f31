#include "logic/combat/FleePoint.h"

#include <cmath>

#include "FleeSearcherLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

namespace {

using VectorOps::AddScaled;
using VectorOps::Distance;
using VectorOps::Sub;

constexpr float kFirstStep = 1.5f, kStep = 0.75f, kGroundReach = 1.0f, kRayLift = 0.5f;
// A step this close past the end still counts: a wanted point one radius
// away along a rotated unit vector may fall a rounding short of it.
constexpr float kReachSlack = 1e-4f;
constexpr float kMinAway = 2.5f, kFarEnough = 4.0f, kTurnStep = 0.05f, kFullTurn = 6.283185f;
constexpr int32_t kDirections = 20, kMaxImprovements = 4;
constexpr int32_t kAnyMask = -1, kMapCaster = 1;

// Ground under the point (from kRayLift above it to kGroundReach below): the
// hit point, or false.
bool GroundUnder(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &point, MATH_tdst_Vector *ground) {
    const MATH_tdst_Vector from{point.x, point.y, point.z + kRayLift}, reach{0.0f, 0.0f, -(kRayLift + kGroundReach)};
    if (!AI_EvalFunc_COLRayCast_C(object, &from, &reach, kAnyMask, 0, 0, kMapCaster)) return false;
    AI_EvalFunc_COLRayHitPointGet_C(object, ground);
    return true;
}

// Nothing in the way from one point to the other, both lifted by kRayLift.
bool LineFree(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &from, const MATH_tdst_Vector &to) {
    const MATH_tdst_Vector origin{from.x, from.y, from.z + kRayLift};
    const MATH_tdst_Vector reach = Sub(to, from);
    return !AI_EvalFunc_COLRayCast_C(object, &origin, &reach, kAnyMask, 0, 0, kMapCaster);
}

} // namespace

void fnv_GetReachablePoint(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out, float radius, int32_t,
                           const MATH_tdst_Vector *start, const MATH_tdst_Vector *wanted) {
    *out = *start;
    const MATH_tdst_Vector way = Sub(*wanted, *start);
    const float length = VectorOps::Length(way);
    if (!(length > 0.0f)) return;
    const float reach = radius < length ? radius : length;
    const MATH_tdst_Vector direction = VectorOps::Scale(way, 1.0f / length);
    MATH_tdst_Vector previous = *start;
    for (float d = kFirstStep; d <= reach + kReachSlack; d += kStep) {
        MATH_tdst_Vector ground{};
        const MATH_tdst_Vector step = AddScaled(*start, direction, d);
        if (!GroundUnder(object, step, &ground) || !LineFree(object, previous, ground)) return;
        *out = previous = ground;
    }
}

void fnv_FindPositionAwayFrom(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out, const MATH_tdst_Vector *avoid) {
    MATH_tdst_Vector sight{}, position{};
    AI_EvalFunc_OBJSightGet_C(object, &sight);
    AI_EvalFunc_MATHVecHorizNormalize_C(&sight);
    AI_EvalFunc_OBJPosGet_C(object, &position);
    AI_tdst_Instance *instance = AI_InstanceOf(object);
    const float radius = SlotsFleeSearcher::Fits(instance) ? SlotsFleeSearcher::mf_SearchRadius(instance) : 0.0f;
    AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
    float t = AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
    float best = 0.0f;
    int32_t improvements = 0;
    MATH_tdst_Vector kept{};
    // The search runs t from its draw (below 1) while t < 20.0 by steps of
    // 0.05: nineteen turns and more of the same twenty directions. A repeat
    // finds the same point, which never beats the best (it must be strictly
    // greater) nor reaches 4.0 when its first try did not: one turn gives the
    // whole search's result.
    for (int32_t i = 0; i < kDirections; ++i, t += kTurnStep) {
        MATH_tdst_Vector axis{0.0f, 0.0f, 1.0f}, direction{};
        AI_EvalFunc_MATHVecRotate_C(&sight, &axis, std::fmod(t, 1.0f) * kFullTurn, &direction);
        const MATH_tdst_Vector wanted = AddScaled(position, direction, radius);
        MATH_tdst_Vector p{};
        fnv_GetReachablePoint(object, &p, radius, 0, &position, &wanted);
        const float away = Distance(*avoid, p);
        if (away >= kMinAway && away > best) {
            best = away;
            kept = p;
            ++improvements;
            if (improvements >= kMaxImprovements) break;
        }
        if (away >= kFarEnough) break;
    }
    if (improvements > 0) {
        *out = kept;
        return;
    }
    MATH_tdst_Vector towards = Sub(*avoid, position);
    if (towards.x == 0.0f && towards.y == 0.0f) {
        AIModel_Trace("AI Error: Combat Navigation AI - Is Bad");
        *out = AddScaled(position, {0.1f, 0.1f, 0.0f}, 1.0f);
        return;
    }
    AI_EvalFunc_MATHVecHorizNormalize_C(&towards);
    *out = AddScaled(position, towards, kMinAway);
}
