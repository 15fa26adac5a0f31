#include "logic/shared/EnemyUtilities.h"

#include "ai/AIinterp.h"
#include "logic/shared/Slots.h"
#include "sdk/MATHs/MATHvector.h"

namespace {
constexpr uint32_t kStateWord = 9;
}

void Enemy_fn_DistanceSquared2D(OBJ_tdst_GameObject *, float *out, const MATH_tdst_Vector *a,
                                const MATH_tdst_Vector *b) {
    const float dx = a->x - b->x, dy = a->y - b->y;
    *out = dx * dx + dy * dy;
}

void Enemy_fn_SetStateWord(OBJ_tdst_GameObject *object, int32_t value) {
    if (AI_tdst_Instance *vars = AI_InstanceOf(object)) AIModel_UnlaidWords::i32(vars, kStateWord) = value;
}
