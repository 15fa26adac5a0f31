// The shape of a type-27 modifier as the collision module's visibility test
// reads it: a placement (as its inverse), a half width and half height, and
// the record that carries the shape's facing normal. The modifier type that
// makes and owns these shapes is not built yet.
#pragma once

#include "sdk/MATHs/MATHmatrix.h"

struct OBJ_tdst_GameObject;

struct MDF_tdst_Type27Facing {
    MATH_tdst_Vector st_Normal;
};

struct MDF_tdst_Type27Shape {
    MATH_tdst_Matrix st_InverseMatrix;
    float f_HalfWidth;
    float f_HalfHeight;
    const MDF_tdst_Type27Facing *pst_Facing;
};

// 1 when the object stands in front of the shape, within its width and height,
// and no collision triangle lies between them; the path's length goes to
// distance when given (3.402822e38 when the object is not in front).
int MDF_Type27Shape_TestObject(const MDF_tdst_Type27Shape *shape, OBJ_tdst_GameObject *object, float *distance);
