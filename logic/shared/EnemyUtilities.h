// Two utilities the enemy models share: the horizontal squared distance
// between two points and the store of another model's state word.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// (a.x - b.x)^2 + (a.y - b.y)^2: the heights are ignored. The object is the caller's and is not read.
void Enemy_fn_DistanceSquared2D(OBJ_tdst_GameObject *object, float *out, const MATH_tdst_Vector *a,
                                const MATH_tdst_Vector *b);
// Word 9 of the object's block (its state word, or the watched object of a group or a sentinel) = the value.
void Enemy_fn_SetStateWord(OBJ_tdst_GameObject *object, int32_t value);
