// Cloth modifier built-ins; see AIcloth.h.
#include "ai/builtins/AIcloth.h"

#include "engine/modifiers/MDFcloth.h"

// Thin entry points for scripts that forward to the cloth modifier code and keep no state; only
// the state getter looks up the cloth itself.
OBJ_tdst_GameObject *AI_EvalFunc_MDFClothColliderGet_C(OBJ_tdst_GameObject *object) {
    return MDF_Cloth_GetLastCollider(object);
}

float AI_EvalFunc_MDFClothMeanOffsetGet_C(OBJ_tdst_GameObject *object) { return MDF_Type18MeanOffset(object); }

int32_t AI_EvalFunc_MDFType18StateGet_C(OBJ_tdst_GameObject *object) {
    const MDF_tdst_ClothData *c = MDF_Cloth_Find(object);
    // A script cannot tell a missing cloth from one with no flags set, since both give 0.
    return c ? int32_t(c->ul_Flags) : 0;
}

void AI_EvalFunc_MDFClothReset_C(OBJ_tdst_GameObject *object) { MDF_Cloth_ResetAll(object); }

void AI_EvalFunc_MDFClothWindSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *windA,
                                   const MATH_tdst_Vector *windB) {
    MDF_Cloth_SetWind(object, windA, windB);
}
