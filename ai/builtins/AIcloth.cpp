// Cloth modifier built-ins; see AIcloth.h.
#include "ai/builtins/AIcloth.h"

#include "engine/modifiers/MDFcloth.h"

OBJ_tdst_GameObject *AI_EvalFunc_MDFClothColliderGet_C(OBJ_tdst_GameObject *object) {
    return MDF_Cloth_GetLastCollider(object);
}

float AI_EvalFunc_MDFClothMeanOffsetGet_C(OBJ_tdst_GameObject *object) { return MDF_Type18MeanOffset(object); }

void AI_EvalFunc_MDFClothReset_C(OBJ_tdst_GameObject *object) { MDF_Cloth_ResetAll(object); }

void AI_EvalFunc_MDFClothWindSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *windA,
                                   const MATH_tdst_Vector *windB) {
    MDF_Cloth_SetWind(object, windA, windB);
}
