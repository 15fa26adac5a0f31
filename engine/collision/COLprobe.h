// The ground probe of a world frame, after the collision pass: objects whose
// dynamics ask for a probe (flag 0x40000000) sweep their first colliding
// sphere zone from just behind their position along the probe direction over
// the probe length, against the triangle cobs of their overlap list. The
// nearest contact of the kind the direction wants (ground when probing
// downward) stays as the object's one probe report and the object is placed
// there. Uses the collision context (COLcontext.h); main thread only.
#pragma once

#include <cstdint>

#include "engine/collision/COLframe.h"
#include "engine/collision/COLspherecob.h"

// start: the matrix moved back by 0.075 along the direction; end: moved by length along it.
void COL_ProbeMatrices(const MATH_tdst_Vector *direction, float length, const MATH_tdst_Matrix *matrix,
                       MATH_tdst_Matrix *start, MATH_tdst_Matrix *end);
void COL_ProbePair(COL_tdst_Context *context, const MATH_tdst_Matrix *start, const MATH_tdst_Matrix *end);
void COL_ProbePrepareZone(COL_tdst_Context *context, const MATH_tdst_Matrix *start, const MATH_tdst_Matrix *end);
void COL_ProbeCob(COL_tdst_Context *context);
// Faces the probe moves into and whose box meets the query box.
int COL_ProbeTriangleBounds(COL_tdst_Context *context, COL_tdst_Triangle *triangle, MATH_tdst_Vector *faceNormal,
                            int element, int triangleNumber, const MATH_tdst_Vector *queryMin,
                            const MATH_tdst_Vector *queryMax);
int COL_ProbeTriangle(COL_tdst_Context *context, COL_tdst_Triangle *triangle, const MATH_tdst_Vector *faceNormal,
                      int element, int triangleNumber);
// point, normal in B's frame to world; adds 0x400000 and the kind. 0 for
// materials 11 and 12 and for a normal not against the motion.
int COL_ProbeContactToWorld(COL_tdst_Context *context, const MATH_tdst_Vector *point, const MATH_tdst_Vector *normal,
                            MATH_tdst_Vector *worldPoint, MATH_tdst_Vector *worldNormal, uint32_t *flags);
// Keeps the nearest report of the wanted kind from firstReport on and places the object at it.
void COL_ProbeApply(OBJ_tdst_GameObject *object, int firstReport, const MATH_tdst_Matrix *start,
                    const MATH_tdst_Matrix *end, COL_tdst_Context *context);

// A sphere of radius r moving from start to end against a triangle: the
// face, else the earliest edge, else the first vertex it meets. 1 on contact,
// with the fraction along the motion, the point (on the face; the sphere's
// centre for an edge; the vertex), the normal and the feature flags (1 face, 14 edge or vertex).
int COL_SweptSphereTriangle(const MATH_tdst_Vector *start, const MATH_tdst_Vector *end, float radius,
                            const MATH_tdst_Vector *p0, const MATH_tdst_Vector *p1, const MATH_tdst_Vector *p2,
                            const MATH_tdst_Vector *normal, float *fraction, MATH_tdst_Vector *point,
                            MATH_tdst_Vector *outNormal, uint32_t *flags);
// The face part: the sphere's leading point crossing the triangle's plane inside it.
int COL_SweptSphereFaceTest(const MATH_tdst_Vector *start, const MATH_tdst_Vector *move, float radius,
                            const MATH_tdst_Vector *p0, const MATH_tdst_Vector *p1, const MATH_tdst_Vector *p2,
                            const MATH_tdst_Vector *normal, float *fraction, MATH_tdst_Vector *point);
