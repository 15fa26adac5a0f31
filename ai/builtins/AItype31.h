// C twins of the instances modifier's built-ins (type 31, MDFinstances.h):
// the object's first instances modifier; without one the setters do nothing
// and the readers answer 0 (null). An element is a placement: its matrix, its
// integer the model number and its object word the enabled flag; the five
// linked objects are the models.
// Calls under their other names:
//   AI_EvalFunc_MDFType31CountSet_C          AI_EvalFunc_MDFType31ParamSet_C (the element count)
//   AI_EvalFunc_MDFType31ElementPlace_C      AI_EvalFunc_MDFType31MatrixSet_C (position, three axes, unit scale)
//   AI_EvalFunc_MDFType31ElementStateSet_C   AI_EvalFunc_MDFType31IntSet_C
//   AI_EvalFunc_MDFType31ElementStateGet_C   AI_EvalFunc_MDFType31IntGet_C
//   AI_EvalFunc_MDFType31ElementActiveSet_C  AI_EvalFunc_MDFType31ObjectSet_C (the active integer)
//   AI_EvalFunc_MDFType31ObjectGet_C         AI_EvalFunc_MDFType31WordGet_C (linked object index 0-4)
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

constexpr int32_t AI_C_Type31Linked = 5;

void AI_EvalFunc_MDFType31ParamSet_C(OBJ_tdst_GameObject *object, int32_t count);
// The entry's matrix from the position and the three axes, when the entry is below the count.
void AI_EvalFunc_MDFType31MatrixSet_C(OBJ_tdst_GameObject *object, int32_t entry, const MATH_tdst_Vector *position,
                                      const MATH_tdst_Vector *x, const MATH_tdst_Vector *y, const MATH_tdst_Vector *z);
// Set only when the value is 0 or more and the entry below the count; get 0 out of range.
void AI_EvalFunc_MDFType31IntSet_C(OBJ_tdst_GameObject *object, int32_t entry, int32_t value);
int32_t AI_EvalFunc_MDFType31IntGet_C(OBJ_tdst_GameObject *object, int32_t entry);
void AI_EvalFunc_MDFType31ObjectSet_C(OBJ_tdst_GameObject *object, int32_t entry, uint32_t value);
uint32_t AI_EvalFunc_MDFType31ObjectGet_C(OBJ_tdst_GameObject *object, int32_t entry);
// Linked object index 0-4; null out of range.
OBJ_tdst_GameObject *AI_EvalFunc_MDFType31WordGet_C(OBJ_tdst_GameObject *object, int32_t index);
