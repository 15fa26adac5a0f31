// The utilities the enemy models share: horizontal distances between two
// points, the store of another model's state word, a horizontal turn toward
// a point, a gradual turn toward a point and a ray between two points raised
// by a height.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// (a.x - b.x)^2 + (a.y - b.y)^2: the heights are ignored. The object is the caller's and is not read.
void Enemy_fn_DistanceSquared2D(OBJ_tdst_GameObject *object, float *out, const MATH_tdst_Vector *a,
                                const MATH_tdst_Vector *b);
// sqrt((a.x - b.x)^2 + (a.y - b.y)^2). The object is the caller's and is not read.
void Enemy_fn_Distance2D(OBJ_tdst_GameObject *object, float *out, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b);
// Turns the object the reference names (codes 1 and 2 allowed) to look along the horizontal vector from `from` to
// `point`, up (0,0,1); the first object only sets the context.
void Enemy_fn_FacePoint(OBJ_tdst_GameObject *object, uint32_t turned, const MATH_tdst_Vector *point,
                        const MATH_tdst_Vector *from);
// The first object a ray from start to end, both raised by the height, meets; null for none.
void Enemy_fn_RayHitObject(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject **out, const MATH_tdst_Vector *start,
                           const MATH_tdst_Vector *end, float height);
// Turns the object horizontally from the stored sight toward the point seen from `own` at 135 degrees a second
// times the factor; within one degree it faces the point (Enemy_fn_FacePoint) and *out = 1, else *out = 0.
void Enemy_fn_TurnTowards(OBJ_tdst_GameObject *object, int32_t *out, const MATH_tdst_Vector *point,
                          const MATH_tdst_Vector *own, const MATH_tdst_Vector *sight, float factor);
// The names the antagonist's doubles give them.
inline constexpr auto &Enemy_fn_FaceHorizontally = Enemy_fn_FacePoint;
inline constexpr auto &Morrak_Boss_fn_LineBlocked = Enemy_fn_RayHitObject;
// Word 9 of the object's block (its state word, or the watched object of a group or a sentinel) = the value.
void Enemy_fn_SetStateWord(OBJ_tdst_GameObject *object, int32_t value);
