// The test of one sphere zone of the moving object A against one cob of B,
// in B's frame without its scale: a static or a swept sphere, the cob's
// primitive or the triangles its box partition gives, the culls, each
// contact's point and normal, then the contact step and a report. Everything
// comes from the collision context (COLcontext.h). Main thread only.
#pragma once

#include <cstdint>

#include "engine/collision/COLcontext.h"

// Always 0.
int COL_SphereCobTest(COL_tdst_Context *context);
int COL_SphereCobBox(COL_tdst_Context *context);
int COL_SphereCobSphere(COL_tdst_Context *context);
int COL_SphereCobCylinder(COL_tdst_Context *context);
// Culls (facing, bounds), then COL_SphereTriangleTest.
int COL_SphereTriangleBounds(COL_tdst_Context *context, COL_tdst_Triangle *triangle, MATH_tdst_Vector *faceNormal,
                             int element, int triangleNumber, const MATH_tdst_Vector *queryMin,
                             const MATH_tdst_Vector *queryMax, int moving);
// 1 when a contact was handed to the contact step.
int COL_SphereTriangleTest(COL_tdst_Context *context, COL_tdst_Triangle *triangle, const uint16_t *points,
                           const MATH_tdst_Vector *faceNormal, int triangleNumber, int element, int moving);
// 1 when the zone passes through the material (0x200000 without zone flag
// 0x10) or ignores the cob (zone 0x80, cob 0x10).
int COL_SkipElement(const COL_tdst_Material *material, const COL_tdst_Context *context);
