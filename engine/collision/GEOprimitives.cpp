// Points, boxes, rays and segments; see GEOprimitives.h.
#include "engine/collision/GEOprimitives.h"
#include "engine/collision/GEOlocal.h"

#include <cmath>

#include "sdk/MATHs/MATHscalar.h"

namespace {

using namespace geo;

// Both ends count, and a NaN fails.
inline bool InUnit(float t) { return t >= 0.0f && t <= 1.0f; }

// The point a (1 - t) + b t.
inline void BlendPoints(GEO_Vec *out, const GEO_Vec *a, const GEO_Vec *b, float t) {
    *out = {a->x * (1.0f - t) + b->x * t, a->y * (1.0f - t) + b->y * t, a->z * (1.0f - t) + b->z * t};
}

// Centred accepts heights from -span to span along the axis, FromBase those from 0 to span.
enum class CylinderSpan { Centred, FromBase };

// Removes the part along the axis from the ray and solves a quadratic for the side of an endless
// cylinder, then checks the height; the end caps are not tested. Direction and axis must be unit
// length. For origin (-5, 0, 0), direction +x, axis z through 0 and radius 1: b = -10, a = 1, c =
// 24, the discriminant is 4 and t = 4, a hit at x = -1.
int RayCylinder(const GEO_Vec *origin, const GEO_Vec *direction, const GEO_Vec *point, const GEO_Vec *axis,
                float radius, float span, float maxDistance, float *distance, GEO_Vec *hit, float *axial,
                CylinderSpan kind) {
    if (hit) *hit = {0.0f, 0.0f, 0.0f};
    float k = Dot(*direction, *axis);
    // A ray nearly parallel to the axis would make a, the divisor below, almost zero.
    if (std::fabs(std::fabs(k) - 1.0f) < 1e-5f) return 0;
    GEO_Vec w = Sub(*origin, *point);
    float m = Dot(w, *axis);
    float b = 2.0f * (Dot(*direction, w) - k * m);
    float a = 1.0f - k * k;
    float c = Dot(w, w) - m * m - radius * radius;
    float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f) return 0;
    // Takes the nearer root only. From inside the cylinder that root is negative, so such a ray
    // reports no hit.
    float t = (-b - std::sqrt(std::fabs(disc))) / (2.0f * a);
    if (t < 0.0f || t > maxDistance) return 0;
    if (hit) Vec3_AddScaled(hit, origin, direction, t);
    if (distance) *distance = t;
    float h = m + k * t;
    // Hit and distance are already written here, so they can hold a point beyond the ends although
    // the result is 0.
    if (kind == CylinderSpan::Centred ? std::fabs(h) > span : (h > span || h < 0.0f)) return 0;
    if (axial) *axial = h;
    return 1;
}

} // namespace

int GEO_AABBContainsPoint(const GEO_Vec *min, const GEO_Vec *max, const GEO_Vec *point) {
    for (int i = 0; i < 3; ++i)
        if (F(point)[i] < F(min)[i] || F(point)[i] > F(max)[i]) return 0;
    return 1;
}

int GEO_AABBContainsTransformedPoint(const GEO_Vec *min, const GEO_Vec *max, const GEO_Vec *point,
                                     const MATH_tdst_Matrix *matrix) {
    GEO_Vec p;
    Matrix_TransformVertex(&p, matrix, point);
    return GEO_AABBContainsPoint(min, max, &p);
}

// The matrix places the box, so the point is brought back through its inverse, whereas
// GEO_AABBContainsTransformedPoint applies its matrix forwards.
int GEO_AABBContainsInvTransformedPoint(const GEO_Vec *min, const GEO_Vec *max, const MATH_tdst_Matrix *matrix,
                                        const GEO_Vec *point) {
    GEO_Vec p;
    Matrix_InvTransformVertex(&p, matrix, point);
    return GEO_AABBContainsPoint(min, max, &p);
}

// Each axis is judged alone, so the grown box keeps square corners: with d = 1 and a maximum
// corner at 0, the point (1, 1, 1) passes although it is about 1.73 away.
int GEO_AABBNearPoint(const GEO_Vec *point, float d, const GEO_Vec *min, const GEO_Vec *max) {
    for (int i = 0; i < 3; ++i) {
        float p = F(point)[i];
        if (p > F(max)[i] && p - F(max)[i] > d) return 0;
        if (p < F(min)[i] && F(min)[i] - p > d) return 0;
    }
    return 1;
}

// Strict, so a point on the surface is outside and a sphere of radius 0 contains nothing.
int GEO_PointInSphere(const GEO_Vec *point, float radius, const GEO_Vec *centre) {
    GEO_Vec d = Sub(*point, *centre);
    return Vec3_Length(&d) < radius;
}

// On each axis the overlap runs from the larger minimum to the smaller maximum. Boxes that only
// touch still count.
int GEO_AABBIntersectAABB(const GEO_Vec *minA, const GEO_Vec *maxA, const GEO_Vec *minB, const GEO_Vec *maxB) {
    for (int i = 0; i < 3; ++i)
        if (Math_FMax(F(minA)[i], F(minB)[i]) > Math_FMin(F(maxA)[i], F(maxB)[i])) return 0;
    return 1;
}

void GEO_OBBCorners(GEO_Vec out[8], const float *obb) {
    // Corners 0 to 3 go round the face on the negative side of the third axis, and 4 to 7 repeat
    // that round on the positive side, so c and c + 4 share an edge.
    static const int kSigns[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                     {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int c = 0; c < 8; ++c) {
        GEO_Vec p = At(obb);
        for (int a = 0; a < 3; ++a) {
            GEO_Vec axis = At(obb + 3 + 3 * a);
            Vec3_AddScaled(&p, &p, &axis, float(kSigns[c][a]) * obb[12 + a]);
        }
        out[c] = p;
    }
}

namespace {
// Maximum first, then minimum; each further coordinate lowers the minimum or else raises the maximum.
void BoundingBox(float out[6], const GEO_Vec *points, int count) {
    // Seeding both ends with the first point keeps the minimum at or below the maximum, so one
    // value never needs to change both. The count must be at least 1.
    for (int i = 0; i < 3; ++i) out[i] = out[3 + i] = F(&points[0])[i];
    for (int p = 1; p < count; ++p)
        for (int i = 0; i < 3; ++i) {
            float v = F(&points[p])[i];
            if (v < out[3 + i])
                out[3 + i] = v;
            else if (v > out[i])
                out[i] = v;
        }
}
} // namespace

void GEO_OBBBoundingBox(float out[6], const float *obb) {
    GEO_Vec corners[8];
    GEO_OBBCorners(corners, obb);
    BoundingBox(out, corners, 8);
}

void GEO_ParallelogramBoundingBox(float out[6], const float *parallelogram) {
    // Floats 3 to 5 hold the normal, which the box does not need.
    GEO_Vec o = At(parallelogram), e1 = At(parallelogram + 6), e2 = At(parallelogram + 9);
    GEO_Vec points[4] = {o, o, o, o};
    Vec3_AddInPlace(&points[1], &e1);
    Vec3_AddInPlace(&points[2], &e2);
    Vec3_AddInPlace(&points[3], &e1);
    Vec3_AddInPlace(&points[3], &e2);
    BoundingBox(out, points, 4);
}

int GEO_RayIntersectAABB(const GEO_Vec *origin, const GEO_Vec *direction, const float *box, GEO_Vec *hit,
                         float maxDistance, float *distance) {
    const float *o = F(origin), *d = F(direction);
    float candidate[3] = {};
    bool middle[3];
    for (int i = 0; i < 3; ++i) {
        middle[i] = false;
        if (o[i] < box[i])
            candidate[i] = box[i];
        else if (o[i] > box[3 + i])
            candidate[i] = box[3 + i];
        else
            middle[i] = true;
    }
    GEO_Vec scratch;
    GEO_Vec *out = hit ? hit : &scratch;
    if (middle[0] && middle[1] && middle[2]) {
        *out = *origin;
        if (distance) *distance = -1.0f;
        return 1;
    }
    float t[3];
    // -1 marks an axis already within its bounds or one the ray never moves along. If no axis gets
    // a usable value, the largest stays negative and the ray misses.
    for (int i = 0; i < 3; ++i) t[i] = (!middle[i] && d[i] != 0.0f) ? (candidate[i] - o[i]) / d[i] : -1.0f;
    // The ray is within all the slabs only once it has entered the last one, hence the largest t.
    // A tie keeps the lower axis.
    int axis = 0;
    if (t[1] > t[axis]) axis = 1;
    if (t[2] > t[axis]) axis = 2;
    float tHit = t[axis];
    if (tHit < 0.0f || tHit > maxDistance) return 0;
    if (distance) *distance = tHit;
    float *p = F(out);
    for (int i = 0; i < 3; ++i) {
        if (i == axis) {
            // The plane's own coordinate is copied, so rounding cannot put the hit off the face.
            p[i] = candidate[i];
            continue;
        }
        p[i] = o[i] + tHit * d[i];
        // A miss found here leaves distance and part of the hit point already written.
        if (p[i] < box[i] || p[i] > box[3 + i]) return 0;
    }
    return axis + 1;
}

// Projects the centre onto the ray, whose direction must be unit length, and steps back by half
// the chord. From origin 0 along +x to a centre at (5, 3, 0) with radius 5: e = 5, m2 = 9, and t =
// 5 - 4 = 1.
int GEO_RayIntersectSphere(const GEO_Vec *origin, const GEO_Vec *direction, const float *sphere, GEO_Vec *hit,
                           float maxDistance, float *distance) {
    GEO_Vec L = Sub(At(sphere), *origin);
    float c = Dot(L, L), r2 = sphere[3] * sphere[3];
    // An origin inside counts as a hit whatever maxDistance is, with distance -1 and the hit point
    // left unwritten.
    if (r2 > c) {
        if (distance) *distance = -1.0f;
        return 1;
    }
    float e = Dot(L, *direction);
    if (e < 0.0f && r2 < c) return 0;
    float m2 = c - e * e;
    if (r2 < m2) return 0;
    float t = e - std::sqrt(r2 - m2);
    // Written before the range check, so a sphere beyond maxDistance still reports its distance
    // with result 0.
    if (distance) *distance = t;
    if (t > maxDistance) return 0;
    if (hit) Vec3_AddScaled(hit, origin, direction, t);
    return 1;
}

int GEO_RayIntersectTriangle(const GEO_Vec *origin, const GEO_Vec *direction, const GEO_Vec *v0, const GEO_Vec *v1,
                             const GEO_Vec *v2, float *distance, GEO_Vec *hit, int noDistance) {
    const GEO_Vec e1 = Sub(*v1, *v0), e2 = Sub(*v2, *v0);
    float u, v, t;
    if (!GEO_RayCrossesTriangle(origin, direction, v0, &e1, &e2, &u, &v, &t)) return 0;
    if (hit) {
        // The three weights add up to 1, so u = v = 0.25 leaves 0.5 for v0. The point is written
        // even when the crossing lies behind the origin.
        float w = 1.0f - u - v;
        *hit = {v0->x * w + v1->x * u + v2->x * v, v0->y * w + v1->y * u + v2->y * v,
                v0->z * w + v1->z * u + v2->z * v};
    }
    // In this mode the whole line counts, including crossings behind the origin, and distance is
    // not written.
    if (noDistance) return 1;
    if (distance) *distance = t;
    return t >= 0.0f;
}

int GEO_RayIntersectCylinder(const GEO_Vec *origin, const GEO_Vec *direction, const GEO_Vec *point,
                             const GEO_Vec *axis, float radius, float halfHeight, float maxDistance, float *distance,
                             GEO_Vec *hit, float *axial) {
    return RayCylinder(origin, direction, point, axis, radius, halfHeight, maxDistance, distance, hit, axial,
                       CylinderSpan::Centred);
}

int GEO_RayIntersectCylinderFromBase(const GEO_Vec *origin, const GEO_Vec *direction, const GEO_Vec *point,
                                     const GEO_Vec *axis, float radius, float height, float maxDistance,
                                     float *distance, GEO_Vec *hit, float *axial) {
    return RayCylinder(origin, direction, point, axis, radius, height, maxDistance, distance, hit, axial,
                       CylinderSpan::FromBase);
}

// The vector spans the whole segment, so t is a fraction of it and both ends count. A segment
// parallel to the plane gives 0 even when it lies in it.
int GEO_SegmentIntersectPlane(const GEO_Vec *start, const GEO_Vec *vector, const GEO_Vec *planePoint,
                              const GEO_Vec *normal, GEO_Vec *out) {
    float d = Dot(*normal, *vector);
    if (d == 0.0f) return 0;
    float t = Dot(*normal, Sub(*planePoint, *start)) / d;
    if (!InUnit(t)) return 0;
    if (out) Vec3_AddScaled(out, start, vector, t);
    return 1;
}

int GEO_SegmentIntersectParallelogram(const GEO_Vec *start, const GEO_Vec *vector, const float *parallelogram) {
    GEO_Vec origin = At(parallelogram), n = At(parallelogram + 3), e1 = At(parallelogram + 6),
            e2 = At(parallelogram + 9);
    float d = Dot(n, *vector);
    if (d == 0.0f) return 0;
    float t = Dot(n, Sub(origin, *start)) / d;
    if (!InUnit(t)) return 0;
    GEO_Vec p;
    Vec3_AddScaled(&p, start, vector, t);
    GEO_Vec q = Sub(p, origin);
    float a = Dot(q, e1), b = Dot(q, e2);
    // Comparing with the squared edge length avoids a division: for an edge of length 2, a must be
    // from 0 up to but not including 4. The borders at the origin count, the opposite ones do not.
    return a >= 0.0f && a < Dot(e1, e1) && b >= 0.0f && b < Dot(e2, e2);
}

// Solves for the crossings as fractions of the segment. From (-2, 0, 0) to (2, 0, 0) with a unit
// sphere at 0: k = -0.5, disc = 0.0625, so t1 = 0.75 and t2 = 0.25. A segment wholly inside the
// sphere crosses nothing and gives 0.
int GEO_SegmentIntersectSphere(const GEO_Vec *a, const GEO_Vec *b, const GEO_Vec *centre, float radius, float *t1,
                               float *t2, GEO_Vec *point1, GEO_Vec *point2) {
    GEO_Vec d = Sub(*b, *a);
    float L2 = Dot(d, d);
    // Segments of length 0.01 or less are refused, which also keeps the divisions by L2 sound.
    if (L2 <= 0.0001f) return 0;
    GEO_Vec w = Sub(*a, *centre);
    float k = Dot(d, w) / L2;
    float disc = k * k - (Dot(w, w) - radius * radius) / L2;
    if (disc < 0.0f) return 0;
    // Crossings less than 0.02 of the segment apart are merged into one at their middle, and t2 is
    // not written.
    if (disc < 0.0001f) {
        *t1 = -k;
        if (!InUnit(*t1)) return 0;
        if (point1) BlendPoints(point1, a, b, *t1);
        return 1;
    }
    float s = std::sqrt(disc);
    *t1 = -k + s;
    *t2 = -k - s;
    if (InUnit(*t1)) {
        if (point1) BlendPoints(point1, a, b, *t1);
        if (!InUnit(*t2)) return 1;
        if (point2) BlendPoints(point2, a, b, *t2);
        return 2;
    }
    // With only the entry on the segment, it moves into the first outputs, so a single crossing is
    // always found there.
    if (!InUnit(*t2)) return 0;
    *t1 = *t2;
    if (point1) BlendPoints(point1, a, b, *t2);
    return 1;
}

// Separating-axis test between the segment, held as midpoint m and half-vector h, and the box:
// first the three box axes, then their cross products with the segment. Touching counts as an
// intersection.
int GEO_SegmentIntersectOBB(const GEO_Vec *start, const GEO_Vec *vector, const float *obb) {
    GEO_Vec h, m, w;
    Vec3_ScaledCopy(&h, vector, 0.5f);
    m = Sub(*start, At(obb));
    Vec3_AddInPlace(&m, &h);
    GEO_Vec axes[3] = {At(obb + 3), At(obb + 6), At(obb + 9)};
    const float *e = obb + 12;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(Dot(m, axes[k])) > std::fabs(Dot(h, axes[k])) + e[k]) return 0;
    Vec3_Cross(&w, &h, &m);
    for (int k = 0; k < 3; ++k) {
        int i = (k + 1) % 3, j = (k + 2) % 3;
        float wk = std::fabs(Dot(w, axes[k]));
        // When the segment runs along a box axis both sides are near zero, and the small threshold
        // keeps rounding from passing as a separation.
        if (wk > 1e-7f && wk > e[i] * std::fabs(Dot(h, axes[j])) + e[j] * std::fabs(Dot(h, axes[i]))) return 0;
    }
    return 1;
}

int GEO_SegmentIntersectTriangle(const GEO_Vec *start, const GEO_Vec *end, const GEO_Vec *v0, const GEO_Vec *v1,
                                 const GEO_Vec *v2, const GEO_Vec *normal, GEO_Vec *point, uint8_t *failingEdge) {
    GEO_Vec se = Sub(*end, *start);
    float h = Dot(*normal, se);
    if (h > -1e-5f && h < 1e-5f) return 0;
    float t = Dot(*normal, Sub(*v0, *start)) / h;
    // Strict at both ends, so a segment that only touches the plane with an end point does not
    // count.
    if (!(t > 0.0f && t < 1.0f)) return 0;
    // The plane crossing is written before the triangle check, so on a 0 with a failing edge the
    // point lies outside the triangle.
    Vec3_AddScaled(point, start, &se, t);
    return GEO_TriangleContainsPoint(point, v0, v1, v2, normal, failingEdge);
}

void GEO_SegmentClosestPoint(const GEO_Vec *, const GEO_Vec *a, const GEO_Vec *b, const GEO_Vec *aMinusP,
                             GEO_Vec *out) {
    GEO_Vec ab = Sub(*b, *a), u;
    float L = Vec3_Length(&ab);
    Vec3_Normalize(&u, &ab);
    // The query point enters only through aMinusP, and t is the fraction along AB. For A = 0, B =
    // (4, 0, 0) and P = (1, 2, 0), t = 1 / 4 and the result is (1, 0, 0).
    float t = -Dot(u, *aMinusP) / L;
    if (t < 0.0f)
        *out = *a;
    else if (t > 1.0f)
        *out = *b;
    else
        Vec3_AddScaled(out, a, &ab, t);
}

// Here m is how far along the segment the centre projects, and q2 its squared distance from the
// line. With A = 0, B = (4, 0, 0), centre (5, 0, 0) and radius 2, m = 5 passes the end but the
// sphere starts at 3, so the result is 3 with B as the point.
int GEO_SegmentSphereContact(const GEO_Vec *a, const GEO_Vec *b, const GEO_Vec *centre, float radius,
                             GEO_Vec *point) {
    GEO_Vec ab = Sub(*b, *a), u;
    Vec3_Normalize(&u, &ab);
    float L = Vec3_Length(&ab);
    GEO_Vec w = Sub(*a, *centre);
    float m = -Dot(w, u), c2 = Dot(w, w), r2 = radius * radius;
    if (m < 0.0f && c2 > r2) return 0;
    float q2 = c2 - m * m;
    if (q2 > r2) return 0;
    if (m - std::sqrt(r2 - q2) > L) return 0;
    // Tested before the check on A, so when both ends are inside and the centre projects past B,
    // the result is 3 and not 2.
    if (m > L) {
        *point = *b;
        return 3;
    }
    if (c2 > r2) {
        Vec3_AddScaled(point, a, &u, m);
        return 1;
    }
    *point = *a;
    return 2;
}

int GEO_TriangleContainsPoint(const GEO_Vec *point, const GEO_Vec *v0, const GEO_Vec *v1, const GEO_Vec *v2,
                              const GEO_Vec *normal, uint8_t *failingEdge) {
    // 0.57735026 is 1 / sqrt(3). A unit normal has at least one component that large, so if x and
    // y are not above it, z is usable. The point is taken to lie in the triangle's plane, where
    // this one component tells the side of an edge.
    int k = std::fabs(normal->x) > 0.57735026f ? 0 : std::fabs(normal->y) > 0.57735026f ? 1 : 2;
    bool normalNegative = std::signbit(F(normal)[k]);
    const GEO_Vec *edges[3][2] = {{v0, v1}, {v1, v2}, {v2, v0}};
    for (int e = 0; e < 3; ++e) {
        GEO_Vec a = Sub(*edges[e][0], *point), b = Sub(*edges[e][1], *point), c;
        Vec3_Cross(&c, &a, &b);
        // For a triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) with normal +z, the point (0.25, -1, 0)
        // gives z = -1 on edge 0 and fails there. The edges are tried in order and only the first
        // failure is reported. signbit tells -0 from +0, so exactly on an edge the sign of the
        // zero decides.
        if (std::signbit(F(&c)[k]) != normalNegative) {
            if (failingEdge) *failingEdge = uint8_t(e);
            return 0;
        }
    }
    return 1;
}

void GEO_TriangleClosestPointInPlane(const GEO_Vec *v0, const GEO_Vec *v1, const GEO_Vec *v2, const GEO_Vec *normal,
                                     const GEO_Vec *point, GEO_Vec *closest, uint32_t *flags) {
    if (GEO_TriangleContainsPoint(point, v0, v1, v2, normal, nullptr)) {
        *closest = *point;
        *flags = GEO_C_FlagFace;
        return;
    }
    GEO_Vec d0 = Sub(*v0, *point), d1 = Sub(*v1, *point), d2 = Sub(*v2, *point);
    float s0 = Dot(d0, d0), s1 = Dot(d1, d1), s2 = Dot(d2, d2);
    // The farthest vertex is dropped and the opposite edge searched; ties drop v0 first, then v1.
    // For (0, 0, 0), (4, 0, 0), (0, 4, 0) and the point (1, -1, 0), the squares are 2, 10 and 26,
    // so edge V0V1 gives (1, 0, 0).
    float m = Math_FMax3(s0, s1, s2);
    if (m == s0) {
        GEO_SegmentClosestPoint(point, v1, v2, &d1, closest);
        *flags = GEO_C_FlagEdge12;
    } else if (m == s1) {
        // Runs from v0 to v2, against the edge's numbering, so the offset passed must be d0, the
        // one for the segment's first end.
        GEO_SegmentClosestPoint(point, v0, v2, &d0, closest);
        *flags = GEO_C_FlagEdge20;
    } else {
        GEO_SegmentClosestPoint(point, v0, v1, &d0, closest);
        *flags = GEO_C_FlagEdge01;
    }
}
