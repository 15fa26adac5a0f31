// The instances modifier's built-ins; see AItype31.h.
#include "ai/builtins/AItype31.h"

#include "engine/modifiers/MDFinstances.h"

// The lookup's result is tested here before the count is set; the functions below pass it on
// untested and so rely on the MDF_Instances calls to accept null.
void AI_EvalFunc_MDFType31ParamSet_C(OBJ_tdst_GameObject *object, int32_t count) {
    if (MDF_tdst_Modifier *m = MDF_Instances_Find(object)) MDF_Type31SetParam(m, count);
}

void AI_EvalFunc_MDFType31MatrixSet_C(OBJ_tdst_GameObject *object, int32_t entry, const MATH_tdst_Vector *position,
                                      const MATH_tdst_Vector *x, const MATH_tdst_Vector *y, const MATH_tdst_Vector *z) {
    MDF_Instances_SetPlacement(MDF_Instances_Find(object), entry, position, x, y, z);
}

void AI_EvalFunc_MDFType31IntSet_C(OBJ_tdst_GameObject *object, int32_t entry, int32_t value) {
    MDF_Instances_SetModel(MDF_Instances_Find(object), entry, value);
}

int32_t AI_EvalFunc_MDFType31IntGet_C(OBJ_tdst_GameObject *object, int32_t entry) {
    return int32_t(MDF_Instances_GetModel(MDF_Instances_Find(object), entry));
}

// The object word carries the enabled flag, so only its type changes on the way: 0xFFFFFFFF
// arrives as -1.
void AI_EvalFunc_MDFType31ObjectSet_C(OBJ_tdst_GameObject *object, int32_t entry, uint32_t value) {
    MDF_Instances_SetEnabled(MDF_Instances_Find(object), entry, int32_t(value));
}

uint32_t AI_EvalFunc_MDFType31ObjectGet_C(OBJ_tdst_GameObject *object, int32_t entry) {
    return uint32_t(MDF_Instances_GetEnabled(MDF_Instances_Find(object), entry));
}

// The index picks one of the linked models, not a placement, so the element count has no bearing
// on it.
OBJ_tdst_GameObject *AI_EvalFunc_MDFType31WordGet_C(OBJ_tdst_GameObject *object, int32_t index) {
    return MDF_Instances_GetModelObject(MDF_Instances_Find(object), index);
}
