/*
 * Moves nothing: the object, vector and flags are all ignored.
 */
#include "engine/animation/ANIobject.h"

void OBJ_MoveExtraAndPose(OBJ_tdst_GameObject *, const MATH_tdst_Vector *, int) {}
