// Bounding volumes of game objects.
//
// pst_BV is 12 floats (18 with identity 0x80000): floats 0-5 a box (minimum
// and maximum corners relative to the object's translation), a sphere
// (centre, radius, marker -1 in float 5) or a cylinder (centre, radius,
// half-height, marker -2); floats 6-11 keep a box copy for conversions; floats
// 12-17 the large box in the object's own frame. A failed check logs its text
// and the operation returns without changing the volume.
#pragma once

#include "engine/OBJects/OBJstruct.h"

constexpr int OBJ_C_BV_AABBox = 0;
constexpr int OBJ_C_BV_Sphere = 1;
constexpr int OBJ_C_BV_Cylinder = 2;
constexpr int OBJ_C_BV_Current = 3;

int OBJ_BV_GetType(const float *volume);
void OBJ_BV_SetMarker(float *volume, int type);
int OBJ_BV_IsEmpty(const OBJ_tdst_GameObject *object);
void OBJ_BV_Convert(float *volume, int target);
// Grows the object's box to contain the other's box; a sphere gives 0 and nothing changes.
int OBJ_MergeBVs(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other);
void OBJ_CopyBV(const OBJ_tdst_GameObject *source, OBJ_tdst_GameObject *copy);
// Lowers the minimum by 0.01 on every axis where it equals the maximum.
void OBJ_BV_FlatAxisRule(float *minimum, float *maximum);
void OBJ_GetBVCenterGlobal(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
// Recomputes the volume: an object flagged for the unit volume gets it (1); any other keeps its volume (0).
int OBJ_ComputeBV(OBJ_tdst_GameObject *object, int onlyWhenEmpty, int kind);
// The box (minimum x, y, z then maximum x, y, z) grown to contain the vector
// turned by the matrix (its scale left out when noScale is set; no translation).
void BV_ExtendBoxByVector(float *box, const MATH_tdst_Matrix *matrix, const MATH_tdst_Vector *vector, int noScale);
