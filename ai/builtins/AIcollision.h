// Collision built-ins: the bounding volume of an object (half extents, random
// point, corners). Each evaluator works on the called object and gives the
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

AI_tdst_Node *AI_EvalFunc_COLBVRadiusGet(AI_tdst_Node *node);      // 11201
AI_tdst_Node *AI_EvalFunc_COLBVRandomPointGet(AI_tdst_Node *node); // 11202
AI_tdst_Node *AI_EvalFunc_COLBVMinGet(AI_tdst_Node *node);         // 11203
AI_tdst_Node *AI_EvalFunc_COLBVMinSet(AI_tdst_Node *node);         // 11204
AI_tdst_Node *AI_EvalFunc_COLBVMaxGet(AI_tdst_Node *node);         // 11205
AI_tdst_Node *AI_EvalFunc_COLBVMaxSet(AI_tdst_Node *node);         // 11206
AI_tdst_Node *AI_EvalFunc_COLBVInnerRadiusGet(AI_tdst_Node *node); // 11207
