// Cloth modifier built-ins, each on the object's first cloth (type 18); an
// object without one answers nothing and changes nothing. The evaluator's
// rows name them MDFType18ObjectGet (the collider), MDFType18MeanOffset,
// MDFType18VectorsSet (the wind) and MDFType18Reset.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

OBJ_tdst_GameObject *AI_EvalFunc_MDFClothColliderGet_C(OBJ_tdst_GameObject *object);
float AI_EvalFunc_MDFClothMeanOffsetGet_C(OBJ_tdst_GameObject *object);
// The state word of the object's first cloth (its flags word: non-zero while
// the cloth is engaged); 0 without a cloth.
int32_t AI_EvalFunc_MDFType18StateGet_C(OBJ_tdst_GameObject *object);
// Every cloth of the object, in chain order.
void AI_EvalFunc_MDFClothReset_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_MDFClothWindSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *windA,
                                   const MATH_tdst_Vector *windB);
