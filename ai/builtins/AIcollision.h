// Collision built-ins: the bounding volume of an object (half extents, random
// point, corners), position and overlap tests on bounding volumes, and the
// flags of the collision map. Each evaluator works on the called object and gives the
// called pair back to the current pair; the C twins take the object first and
// write vector results through an output given last. Object 0 gives 0 or the
// zero vector and changes nothing.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"
#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// Box: half the largest extent; sphere and cylinder: the radius.
float AI_EvalFunc_COLBVRadiusGet_C(OBJ_tdst_GameObject *object);
// A random point of the volume in world space from the shared generator (x,
// y, then z); at middle height when middleHeight is not 0, with two draws.
void AI_EvalFunc_COLBVRandomPointGet_C(OBJ_tdst_GameObject *object, int32_t middleHeight, MATH_tdst_Vector *out);
// Box: the stored corner copies; sphere and cylinder: -r or r on every axis.
void AI_EvalFunc_COLBVMinGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
void AI_EvalFunc_COLBVMaxGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);

// 1 when the other object's position lies strictly inside the object's volume
// (Ex: the object's position inside the other's); both must be in the active
// list.
int32_t AI_EvalFunc_COLBVTest_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other);
int32_t AI_EvalFunc_COLBVTestEx_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other);
int32_t AI_EvalFunc_COLBVPointTest_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *point);
// The volumes meet (through the broad phase's pairs where it can, and the large
// oriented boxes where the objects have them); 0 when other is 0.
int32_t AI_EvalFunc_COLObjectsCollide_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other);

// The collision map's active mask, read and changed only with identity 0x100.
int32_t AI_EvalFunc_COLInstanceFlagsGet_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_COLInstanceFlags_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask);
// The flags byte of the map's first collision object; 0 without one.
int32_t AI_EvalFunc_COLFirstCobFlagsGet_C(OBJ_tdst_GameObject *object);

AI_tdst_Node *AI_EvalFunc_COLBVRadiusGet(AI_tdst_Node *node);      // 11201
AI_tdst_Node *AI_EvalFunc_COLBVRandomPointGet(AI_tdst_Node *node); // 11202
AI_tdst_Node *AI_EvalFunc_COLBVMinGet(AI_tdst_Node *node);         // 11203
AI_tdst_Node *AI_EvalFunc_COLBVMinSet(AI_tdst_Node *node);         // 11204
AI_tdst_Node *AI_EvalFunc_COLBVMaxGet(AI_tdst_Node *node);         // 11205
AI_tdst_Node *AI_EvalFunc_COLBVMaxSet(AI_tdst_Node *node);         // 11206
AI_tdst_Node *AI_EvalFunc_COLBVInnerRadiusGet(AI_tdst_Node *node); // 11207
AI_tdst_Node *AI_EvalFunc_COLObjectsCollide(AI_tdst_Node *node);   // 11004
AI_tdst_Node *AI_EvalFunc_COLBVTest(AI_tdst_Node *node);           // 11110
AI_tdst_Node *AI_EvalFunc_COLBVTestEx(AI_tdst_Node *node);         // 11111
AI_tdst_Node *AI_EvalFunc_COLBVPointTest(AI_tdst_Node *node);      // 11117
AI_tdst_Node *AI_EvalFunc_COLFirstCobFlagsGet(AI_tdst_Node *node); // 11190
AI_tdst_Node *AI_EvalFunc_COLInstanceFlags(AI_tdst_Node *node);    // 11302
AI_tdst_Node *AI_EvalFunc_COLInstanceFlagsGet(AI_tdst_Node *node); // 11303
