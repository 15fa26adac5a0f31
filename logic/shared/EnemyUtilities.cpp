/*
 * Gives enemy models small helpers that keep no state of their own: measuring, turning, probing
 * and writing a state word. Results that are returned go through out pointers. The gradual turn
 * advances by one frame's time step per call, so a caller repeats it with the current sight until
 * it reports 1, when it has handed over to the exact facing.
 */
#include "logic/shared/EnemyUtilities.h"

#include <cmath>

#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Slots.h"
#include "logic/shared/VectorOps.h"
#include "sdk/MATHs/MATHvector.h"

namespace {
constexpr uint32_t kStateWord = 9;
// Both in radians: 135 degrees per second and one degree.
constexpr float kTurnRate = 2.356194f, kFacing = 0.017453f;
}

void Enemy_fn_DistanceSquared2D(OBJ_tdst_GameObject *, float *out, const MATH_tdst_Vector *a,
                                const MATH_tdst_Vector *b) {
    const float dx = a->x - b->x, dy = a->y - b->y;
    *out = dx * dx + dy * dy;
}

void Enemy_fn_Distance2D(OBJ_tdst_GameObject *object, float *out, const MATH_tdst_Vector *a,
                         const MATH_tdst_Vector *b) {
    float squared = 0.0f;
    Enemy_fn_DistanceSquared2D(object, &squared, a, b);
    *out = std::sqrt(squared);
}

void Enemy_fn_FacePoint(OBJ_tdst_GameObject *object, uint32_t turned, const MATH_tdst_Vector *point,
                        const MATH_tdst_Vector *from) {
    ContextScope scope(object);
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(turned);
    if (!target) return;
    // Height is dropped so the object stays upright when the point lies above or below it.
    const MATH_tdst_Vector sight{point->x - from->x, point->y - from->y, 0.0f}, up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJRotationSet_C(target, &sight, &up);
}

void Enemy_fn_TurnTowards(OBJ_tdst_GameObject *object, int32_t *out, const MATH_tdst_Vector *point,
                          const MATH_tdst_Vector *own, const MATH_tdst_Vector *sight, float factor) {
    const MATH_tdst_Vector v = VectorOps::Unit(VectorOps::Flat(VectorOps::Sub(*point, *own)));
    const MATH_tdst_Vector from = VectorOps::Unit(*sight);
    MATH_tdst_Vector w{};
    // The step grows with the frame time, so the turning speed does not depend on the frame rate.
    AI_EvalFunc_MATHVecSlerp_C(&from, &v, AI_EvalFunc_TIMEGetDt_C() * kTurnRate * factor, &w);
    // Measured after the step, so the final snap happens in the same call that comes within a
    // degree.
    if (AI_EvalFunc_MATHVecAngleAbs_C(&w, &v) < kFacing) {
        Enemy_fn_FacePoint(object, AIModel_Ref(object), point, own);
        *out = 1;
        return;
    }
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJRotationSet_C(object, &w, &up);
    *out = 0;
}

void Enemy_fn_RayHitObject(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject **out, const MATH_tdst_Vector *start,
                           const MATH_tdst_Vector *end, float height) {
    ContextScope scope(object);
    const MATH_tdst_Vector from{start->x, start->y, start->z + height};
    // Only the origin gets the height; the reach is a difference, so the end rises equally. Start
    // z 1, end z 3, height 0.5: the ray runs from 1.5 to 3.5.
    const MATH_tdst_Vector reach{end->x - start->x, end->y - start->y, end->z - start->z};
    *out = AI_EvalFunc_COLRayCast_C(object, &from, &reach, -1, 0, 0, 1);
}

void Enemy_fn_SetStateWord(OBJ_tdst_GameObject *object, int32_t value) {
    // An object without an instance is left alone.
    if (AI_tdst_Instance *vars = AI_InstanceOf(object)) AIModel_UnlaidWords::i32(vars, kStateWord) = value;
}
