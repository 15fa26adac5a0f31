// Built-ins of the object effect modifiers (type 28) that the compiled models
// call. Each finds the object's type-28 modifier with the key (the last one
// when none has it, MDF_ObjectEffect_Find); on an object without one the
// setters do nothing and the readers answer 0.
//
// Names the models used before these were built: Param2Set is ValueSet with
// flag 0 (the value is the mask index), FrameSet is MatrixSet, TargetSet is
// ObjectSet, and a set mask of effect flags is FlagSet of each selector.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// Parameters 0-4 and 6-11; other numbers change nothing.
void AI_EvalFunc_MDFType28ParamSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number, float value);
// Parameters 0-4 and 6-11; 12: the progress (elapsed / duration, at most 1); others 0.
float AI_EvalFunc_MDFType28ParamGet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t number);
// With flag 0 the mask index (0-4) becomes the value.
void AI_EvalFunc_MDFType28ValueSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t flag, int32_t value);
// Selector 0, 1 or 2 (effect bit 0x2, 0x8 or 0x1) from bit 0 of the value.
void AI_EvalFunc_MDFType28FlagSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t which, int32_t value);
// Actions 0-4 of a dissolve; any action triggers a burst.
void AI_EvalFunc_MDFType28Start_C(OBJ_tdst_GameObject *object, int32_t key, int32_t action);
// With flag 0 the target object becomes other.
void AI_EvalFunc_MDFType28ObjectSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t flag, OBJ_tdst_GameObject *other);
// With flag 0 the placement matrix is built from the position and three axes (unit scale).
void AI_EvalFunc_MDFType28MatrixSet_C(OBJ_tdst_GameObject *object, int32_t key, int32_t flag,
                                      const MATH_tdst_Vector *position, const MATH_tdst_Vector *first,
                                      const MATH_tdst_Vector *second, const MATH_tdst_Vector *third);
