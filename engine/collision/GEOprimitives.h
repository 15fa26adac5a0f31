// Geometric primitives: pure tests of points, rays, segments and volumes.
//
// No function keeps state, allocates or reports an error; every outcome is the
// result (0 = no, else yes or a count or kind) and the output arguments, and an
// output is written only where the function's comment or its rule says so. The
// borderline cases (strict or inclusive comparisons, epsilons, ties) are part
// of the contract: the collision responses depend on which contacts count.
//
// Shapes: an axis-aligned box is passed as minimum then maximum corner, except
// the ray-box record (6 floats, minimum first) and the two bounding-box
// builders (which write maximum first). An oriented box is 15 floats: centre,
// three unit axes, three half-extents. A parallelogram is 12 floats: origin,
// unit normal, edge 1, edge 2. A sphere record is centre then radius. A
// vertical cylinder is a centre, a radius and a half-height along z. Triangle
// edges are 0 = V0V1, 1 = V1V2, 2 = V2V0; feature flags are 1 face, 2 edge
// V0V1, 4 edge V2V0, 8 edge V1V2. Re-entrant.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHmatrix.h"

using GEO_Vec = MATH_tdst_Vector;

constexpr float GEO_C_MaxDistance = 3.402822e38f;
constexpr uint32_t GEO_C_FlagFace = 1, GEO_C_FlagEdge01 = 2, GEO_C_FlagEdge20 = 4, GEO_C_FlagEdge12 = 8;

// Points and boxes.
int GEO_AABBContainsPoint(const GEO_Vec *min, const GEO_Vec *max, const GEO_Vec *point);
int GEO_AABBContainsTransformedPoint(const GEO_Vec *min, const GEO_Vec *max, const GEO_Vec *point,
                                     const MATH_tdst_Matrix *matrix);
int GEO_AABBContainsInvTransformedPoint(const GEO_Vec *min, const GEO_Vec *max, const MATH_tdst_Matrix *matrix,
                                        const GEO_Vec *point);
// The box grown by d on every axis, bounds inclusive.
int GEO_AABBNearPoint(const GEO_Vec *point, float d, const GEO_Vec *min, const GEO_Vec *max);
int GEO_PointInSphere(const GEO_Vec *point, float radius, const GEO_Vec *centre);
int GEO_AABBIntersectAABB(const GEO_Vec *minA, const GEO_Vec *maxA, const GEO_Vec *minB, const GEO_Vec *maxB);
void GEO_OBBCorners(GEO_Vec out[8], const float *obb);
// out: max x, y, z then min x, y, z.
void GEO_OBBBoundingBox(float out[6], const float *obb);
void GEO_ParallelogramBoundingBox(float out[6], const float *parallelogram);

// Name map: GEO_RayAABB = GEO_RayIntersectAABB.
// Rays and segments.
// 0 miss, else the hit face's axis + 1; inside: distance -1 and the origin as point.
int GEO_RayIntersectAABB(const GEO_Vec *origin, const GEO_Vec *direction, const float *box, GEO_Vec *hit,
                         float maxDistance, float *distance);
int GEO_RayIntersectSphere(const GEO_Vec *origin, const GEO_Vec *direction, const float *sphere, GEO_Vec *hit,
                           float maxDistance, float *distance);
int GEO_RayIntersectTriangle(const GEO_Vec *origin, const GEO_Vec *direction, const GEO_Vec *v0, const GEO_Vec *v1,
                             const GEO_Vec *v2, float *distance, GEO_Vec *hit, int noDistance);
// The core of GEO_RayIntersectTriangle on the triangle v0, v0 + e1, v0 + e2 (edges worked out as v1 - v0 and
// v2 - v0): 1 when the ray crosses it (not nearly in its plane), with u and v, the weights of v1 and v2 at the
// crossing, and t, its distance along the ray, which may be negative. Inline, so that a caller holding the
// edges gets the very numbers GEO_RayIntersectTriangle gets.
inline int GEO_RayCrossesTriangle(const GEO_Vec *origin, const GEO_Vec *direction, const GEO_Vec *v0,
                                  const GEO_Vec *e1, const GEO_Vec *e2, float *u, float *v, float *t) {
    GEO_Vec p, q, s;
    Vec3_Cross(&p, direction, e2);
    const float det = Vec3_Dot(e1, &p);
    if (det > -1e-5f && det < 1e-5f) return 0;
    Vec3_Sub(&s, origin, v0);
    *u = Vec3_Dot(&s, &p) / det;
    if (!(*u >= 0.0f && *u <= 1.0f)) return 0;
    Vec3_Cross(&q, &s, e1);
    *v = Vec3_Dot(direction, &q) / det;
    if (!(*v >= 0.0f) || *u + *v > 1.0f) return 0;
    *t = Vec3_Dot(e2, &q) / det;
    return 1;
}
int GEO_RayIntersectCylinder(const GEO_Vec *origin, const GEO_Vec *direction, const GEO_Vec *point,
                             const GEO_Vec *axis, float radius, float halfHeight, float maxDistance, float *distance,
                             GEO_Vec *hit, float *axial);
// The cylinder stands on its point; height takes the half-height's place.
int GEO_RayIntersectCylinderFromBase(const GEO_Vec *origin, const GEO_Vec *direction, const GEO_Vec *point,
                                     const GEO_Vec *axis, float radius, float height, float maxDistance,
                                     float *distance, GEO_Vec *hit, float *axial);
int GEO_SegmentIntersectPlane(const GEO_Vec *start, const GEO_Vec *vector, const GEO_Vec *planePoint,
                              const GEO_Vec *normal, GEO_Vec *out);
int GEO_SegmentIntersectParallelogram(const GEO_Vec *start, const GEO_Vec *vector, const float *parallelogram);
// 0, 1 or 2 crossings; with 2, t1 is the exit and t2 the entry.
int GEO_SegmentIntersectSphere(const GEO_Vec *a, const GEO_Vec *b, const GEO_Vec *centre, float radius, float *t1,
                               float *t2, GEO_Vec *point1, GEO_Vec *point2);
int GEO_SegmentIntersectOBB(const GEO_Vec *start, const GEO_Vec *vector, const float *obb);
int GEO_SegmentIntersectTriangle(const GEO_Vec *start, const GEO_Vec *end, const GEO_Vec *v0, const GEO_Vec *v1,
                                 const GEO_Vec *v2, const GEO_Vec *normal, GEO_Vec *point, uint8_t *failingEdge);
// aMinusP is A - P.
void GEO_SegmentClosestPoint(const GEO_Vec *p, const GEO_Vec *a, const GEO_Vec *b, const GEO_Vec *aMinusP,
                             GEO_Vec *out);
// 0 none, 1 closest approach, 2 A inside the sphere, 3 B.
int GEO_SegmentSphereContact(const GEO_Vec *a, const GEO_Vec *b, const GEO_Vec *centre, float radius, GEO_Vec *point);

// Name map: GEO_SpheresOverlap = GEO_SphereIntersectSphere.
// Volume against volume.
int GEO_SphereIntersectSphere(const GEO_Vec *centreA, float radiusA, const GEO_Vec *centreB, float radiusB);
int GEO_SphereSphereContact(const GEO_Vec *centreA, float radiusA, const GEO_Vec *centreB, float radiusB,
                            GEO_Vec *normal, GEO_Vec *point);
int GEO_SphereIntersectAABB(const GEO_Vec *centre, float radius, const GEO_Vec *min, const GEO_Vec *max);
int GEO_SphereAABBClosestPoint(const GEO_Vec *centre, float radius, const GEO_Vec *min, const GEO_Vec *max,
                               GEO_Vec *closest);
int GEO_SphereIntersectTriangle(const GEO_Vec *centre, float radius, const GEO_Vec *va, const GEO_Vec *vb,
                                const GEO_Vec *vc);
int GEO_SphereIntersectCylinder(const GEO_Vec *p, float cylinderRadius, float halfHeight, const GEO_Vec *q,
                                float sphereRadius);
int GEO_CylinderIntersectCylinder(const GEO_Vec *centreA, float radiusA, float halfHeightA, const GEO_Vec *centreB,
                                  float radiusB, float halfHeightB);
int GEO_CylinderIntersectAABB(const GEO_Vec *centre, float radius, float heightLimit, const GEO_Vec *min,
                              const GEO_Vec *max);
// Name map: GEO_SphereInCone = GEO_SphereIntersectCone.
int GEO_SphereIntersectCone(const GEO_Vec *centre, float radius, const GEO_Vec *apex, const GEO_Vec *axis,
                            float ignored, float halfAngle);
int GEO_AABBIntersectOBB(const GEO_Vec *min, const GEO_Vec *max, const GEO_Vec *centre, const GEO_Vec *axis0,
                         const GEO_Vec *axis1, const GEO_Vec *axis2, const GEO_Vec *halfExtents);
int GEO_AABBIntersectTransformedBox(const GEO_Vec *min, const GEO_Vec *max, const GEO_Vec *localMin,
                                    const GEO_Vec *localMax, const MATH_tdst_Matrix *matrix);
int GEO_TriangleIntersectAABB(const GEO_Vec *min, const GEO_Vec *max, const GEO_Vec *v0, const GEO_Vec *v1,
                              const GEO_Vec *v2);

// Triangle queries.
// 1 inside; else 0 and the failing edge's number written.
int GEO_TriangleContainsPoint(const GEO_Vec *point, const GEO_Vec *v0, const GEO_Vec *v1, const GEO_Vec *v2,
                              const GEO_Vec *normal, uint8_t *failingEdge);
void GEO_TriangleClosestPointInPlane(const GEO_Vec *v0, const GEO_Vec *v1, const GEO_Vec *v2, const GEO_Vec *normal,
                                     const GEO_Vec *point, GEO_Vec *closest, uint32_t *flags);
