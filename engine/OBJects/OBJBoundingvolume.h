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
// Recomputes the volume from what the object holds; 1 when a source gave it.
// Kind 3 keeps the current kind; a filled volume asked for another kind is
// only converted. With onlyWhenEmpty 1 a filled volume stays; otherwise a
// fixed volume (control 0x2000000) stays. The first source that applies:
// a light (a sphere of its range, whatever the kind), the skeleton of an
// animated object (a box holding every bone's volume, each bone's chain
// brought up to date first), the visual's graphic object (a geometry or a
// level-of-detail set's first level gives the geometry volume, a value holder
// the fixed +-0.5 volume; without a graphic object the collision geometry's
// volume), the collision geometry of an object without a visual. An object
// with identity 0x80 whose visual showed a graphic object, or that no source
// applied to, gets the unit volume (+-1). The geometry volume runs through the
// large box when the object has one and remembers itself in the geometry.
// Collision points are taken in without the object's scale: the collision
// triangles are made with it. Boxes flat on an axis get their minimum 0.01
// lower there.
int OBJ_ComputeBV(OBJ_tdst_GameObject *object, int onlyWhenEmpty, int kind);
// Floats 0-5 become the box holding the large box turned by the global matrix
// (without its scale, which the large box holds); nothing without a large box.
void OBJ_BoxFromLargeBox(OBJ_tdst_GameObject *object);
// The box (minimum x, y, z then maximum x, y, z) grown to contain the vector
// turned by the matrix (its scale left out when noScale is set; no translation).
void BV_ExtendBoxByVector(float *box, const MATH_tdst_Matrix *matrix, const MATH_tdst_Vector *vector, int noScale);
