// Volume-against-volume tests; see GEOprimitives.h.
#include <cmath>
#include <initializer_list>

#include "engine/collision/GEOprimitives.h"
#include "engine/collision/GEOlocal.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

using namespace geo;

// Leaves z out, so the cylinder tests below treat their cylinders as standing along z. The result
// stays squared, and callers compare it with a squared radius.
inline float HorizontalSquared(const GEO_Vec &a, const GEO_Vec &b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}
inline GEO_Vec Unit(int i) { return {i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f}; }

// Parameters (s, t) along E0 and E1 from the first vertex of the triangle point
// nearest to p, by the seven-region classification of Eberly's method.
void ClosestTriangleParameters(float a00, float a01, float a11, float b0, float b1, float det, float &s, float &t) {
    // Both parameters are still multiplied by det here, so the regions can be told apart by sign
    // and by s + t against det. Only the interior branch divides. With a00 = a11 = 4, a01 = 0 and
    // b0 = b1 = -2, det is 16, s and t are 8, and the division gives 0.5 each.
    s = a01 * b1 - a11 * b0;
    t = a01 * b0 - a00 * b1;
    // Clamping onto edge 0 (t = 0) or edge 1 (s = 0) from a region beside it.
    auto onEdge0 = [&] {
        t = 0.0f;
        // With t = 0 the squared distance is smallest at s = -b0 / a00, clamped to the edge: a00 =
        // 4 gives 0.5 for b0 = -2 and 1 for b0 = -6.
        s = b0 >= 0.0f ? 0.0f : (-b0 >= a00 ? 1.0f : -b0 / a00);
    };
    auto onEdge1 = [&] {
        s = 0.0f;
        t = b1 >= 0.0f ? 0.0f : (-b1 >= a11 ? 1.0f : -b1 / a11);
    };
    // Onto the edge s + t = 1, numer along it out of denom.
    auto onHypotenuse = [&](float numer) {
        // This is the squared length of E0 - E1, the full range of numer, so the quotient lies
        // strictly between 0 and 1 once both ends are ruled out.
        float denom = a00 - 2.0f * a01 + a11;
        if (numer <= 0.0f) {
            s = 0.0f;
        } else if (numer >= denom) {
            s = 1.0f;
        } else {
            s = numer / denom;
        }
        t = 1.0f - s;
    };
    if (s + t <= det) {
        if (s < 0.0f) {
            if (t < 0.0f) {
                // Beyond the first vertex both edges are candidates. A negative b0 means p lies
                // forward along E0, so edge 0 can hold the nearest point; otherwise edge 1 or the
                // vertex does.
                if (b0 < 0.0f)
                    onEdge0();
                else
                    onEdge1();
            } else {
                onEdge1();
            }
        } else if (t < 0.0f) {
            onEdge0();
        } else {
            s /= det;
            t /= det;
        }
    } else if (s < 0.0f) {
        // Beyond the vertex s = 0, t = 1, these are half the slopes of the squared distance in s
        // and t. If tmp1 is larger, moving along the slanted edge gets closer; if not, a tmp1 of
        // zero or less keeps the vertex, and a positive one leads back down edge 1.
        float tmp0 = a01 + b0, tmp1 = a11 + b1;
        if (tmp1 > tmp0)
            onHypotenuse(tmp1 - tmp0);
        else if (tmp1 <= 0.0f)
            s = 0.0f, t = 1.0f;
        else
            onEdge1();
    } else if (t < 0.0f) {
        // The mirror case at the vertex s = 1, t = 0, solved for t first. The numerator is already
        // positive in this branch, so only the upper end needs a clamp.
        float tmp0 = a01 + b1, tmp1 = a00 + b0;
        if (tmp1 > tmp0) {
            float denom = a00 - 2.0f * a01 + a11, numer = tmp1 - tmp0;
            t = numer >= denom ? 1.0f : numer / denom;
            s = 1.0f - t;
        } else if (tmp1 <= 0.0f) {
            s = 1.0f, t = 0.0f;
        } else {
            onEdge0();
        }
    } else {
        onHypotenuse(a11 + b1 - a01 - b0);
    }
}

} // namespace

int GEO_SphereIntersectSphere(const GEO_Vec *centreA, float radiusA, const GEO_Vec *centreB, float radiusB) {
    GEO_Vec d = Sub(*centreA, *centreB);
    float r = radiusA + radiusB;
    // The comparison is strict, so spheres that just touch do not intersect: radii 1 and 2 with
    // centres 3 apart compare 9 < 9.
    return Dot(d, d) < r * r;
}

int GEO_SphereSphereContact(const GEO_Vec *centreA, float radiusA, const GEO_Vec *centreB, float radiusB,
                            GEO_Vec *normal, GEO_Vec *point) {
    if (!GEO_SphereIntersectSphere(centreA, radiusA, centreB, radiusB)) return 0;
    GEO_Vec d = Sub(*centreA, *centreB);
    // The normal points from B towards A and must be written before the point, which is stepped
    // from B's centre along it onto B's surface. Neither output is touched on a miss.
    Vec3_ScaledCopy(normal, &d, Vec3_InverseLength(&d));
    Vec3_AddScaled(point, centreB, normal, radiusB);
    return 1;
}

int GEO_SphereIntersectAABB(const GEO_Vec *centre, float radius, const GEO_Vec *min, const GEO_Vec *max) {
    // Sums the squared overshoot on each axis where the centre lies outside the box. A centre
    // inside leaves 0, so any non-zero radius then hits.
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        float c = F(centre)[i];
        if (c < F(min)[i])
            d2 += (c - F(min)[i]) * (c - F(min)[i]);
        else if (c > F(max)[i])
            d2 += (c - F(max)[i]) * (c - F(max)[i]);
    }
    return radius * radius > d2;
}

int GEO_SphereAABBClosestPoint(const GEO_Vec *centre, float radius, const GEO_Vec *min, const GEO_Vec *max,
                               GEO_Vec *closest) {
    GEO_Vec p;
    float *q = &p.x;
    for (int i = 0; i < 3; ++i) {
        float c = F(centre)[i];
        q[i] = c < F(min)[i] ? F(min)[i] : c > F(max)[i] ? F(max)[i] : c;
    }
    // The point is handed out before the radius is tested, so a caller gets it on a miss too. A
    // centre inside the box is its own closest point.
    if (closest) *closest = p;
    GEO_Vec d = Sub(*centre, p);
    return radius * radius > Dot(d, d);
}

int GEO_SphereIntersectTriangle(const GEO_Vec *centre, float radius, const GEO_Vec *va, const GEO_Vec *vb,
                                const GEO_Vec *vc) {
    float r2 = radius * radius;
    for (const GEO_Vec *v : {va, vb, vc}) {
        GEO_Vec d = Sub(*v, *centre);
        // Touching a vertex counts as a hit here, while the closest-point test at the end is
        // strict.
        if (Dot(d, d) <= r2) return 1;
    }
    GEO_Vec e0 = Sub(*vb, *va), e1 = Sub(*vc, *va), diff = Sub(*va, *centre);
    float a00 = Dot(e0, e0), a01 = Dot(e0, e1), a11 = Dot(e1, e1);
    float det = a00 * a11 - a01 * a01;
    // A triangle without area has no unique s and t, and det is a divisor later, so such a
    // triangle is decided by its vertices alone.
    if (det == 0.0f) return 0;
    float s, t;
    ClosestTriangleParameters(a00, a01, a11, Dot(diff, e0), Dot(diff, e1), det, s, t);
    GEO_Vec closest = *va;
    Vec3_AddScaled(&closest, &closest, &e0, s);
    Vec3_AddScaled(&closest, &closest, &e1, t);
    GEO_Vec d = Sub(closest, *centre);
    return r2 > Dot(d, d);
}

int GEO_SphereIntersectCylinder(const GEO_Vec *p, float cylinderRadius, float halfHeight, const GEO_Vec *q,
                                float sphereRadius) {
    float r = cylinderRadius + sphereRadius;
    if (r * r < HorizontalSquared(*p, *q)) return 0;
    float top = p->z + halfHeight, bottom = p->z - halfHeight;
    if (q->z >= bottom && q->z <= top) return 1;
    // Reached only with the centre above or below the cylinder, so the gap is positive. It is
    // compared with the sphere radius separately from the horizontal distance.
    float gap = q->z > top ? q->z - top : bottom - q->z;
    return gap <= sphereRadius;
}

int GEO_CylinderIntersectCylinder(const GEO_Vec *centreA, float radiusA, float halfHeightA, const GEO_Vec *centreB,
                                  float radiusB, float halfHeightB) {
    float r = radiusA + radiusB;
    if (r * r < HorizontalSquared(*centreA, *centreB)) return 0;
    // Half heights add up as the radii do, and touching counts: half heights 1 and 2 still meet
    // with centres 3 apart in z.
    return !(halfHeightA + halfHeightB < std::fabs(centreA->z - centreB->z));
}

int GEO_CylinderIntersectAABB(const GEO_Vec *centre, float radius, float heightLimit, const GEO_Vec *min,
                              const GEO_Vec *max) {
    float nearest[2];
    for (int i = 0; i < 2; ++i) {
        float k = F(centre)[i], lo = F(min)[i], hi = F(max)[i];
        if (k > hi && k - hi > radius) return 0;
        if (k < lo && lo - k > radius) return 0;
        nearest[i] = std::fabs(k - lo) <= std::fabs(k - hi) ? lo : hi;
    }
    // Compares the heights of the two centres only. The box's own half height is not added, so
    // heightLimit has to include it for the box's extent to count.
    if (std::fabs((min->z + max->z) / 2.0f - centre->z) > heightLimit) return 0;
    float dx = centre->x - nearest[0], dy = centre->y - nearest[1];
    return dx * dx + dy * dy <= radius * radius;
}

int GEO_SphereIntersectCone(const GEO_Vec *centre, float radius, const GEO_Vec *apex, const GEO_Vec *axis, float,
                            float halfAngle) {
    float s = std::sin(halfAngle), c = std::cos(halfAngle);
    GEO_Vec u;
    // Moves the apex back along the axis so that the cone's side shifts outwards by the sphere
    // radius: radius 1 and a half angle of 30 degrees move it by 2. The axis must have unit length
    // and the half angle a non-zero sine.
    Vec3_AddScaled(&u, apex, axis, -radius / s);
    GEO_Vec d = Sub(*centre, u);
    float e = Dot(*axis, d);
    // A centre outside the shifted cone is more than the radius away from the real one. Squaring
    // is valid because e is already known to be positive.
    if (e <= 0.0f || e * e < c * c * Dot(d, d)) return 0;
    GEO_Vec d2 = Sub(*centre, *apex);
    float e2 = -Dot(*axis, d2);
    // Only behind the apex, within the cone of the complementary angle (hence the sine), is the
    // apex itself the nearest point. Elsewhere the shifted cone has already settled it; here the
    // distance to the apex must decide.
    if (e2 <= 0.0f || e2 * e2 < s * s * Dot(d2, d2)) return 1;
    return Dot(d2, d2) <= radius * radius;
}

int GEO_AABBIntersectOBB(const GEO_Vec *min, const GEO_Vec *max, const GEO_Vec *centre, const GEO_Vec *axis0,
                         const GEO_Vec *axis1, const GEO_Vec *axis2, const GEO_Vec *halfExtents) {
    GEO_Vec T, eA;
    for (int i = 0; i < 3; ++i) {
        (&T.x)[i] = F(centre)[i] - (F(min)[i] + F(max)[i]) / 2.0f;
        (&eA.x)[i] = (F(max)[i] - F(min)[i]) / 2.0f;
    }
    const GEO_Vec *a[3] = {axis0, axis1, axis2};
    const float *b = F(halfExtents);
    // Projected radius of the oriented box on a direction.
    auto radiusB = [&](const GEO_Vec &l) {
        return b[0] * std::fabs(Dot(l, *a[0])) + b[1] * std::fabs(Dot(l, *a[1])) + b[2] * std::fabs(Dot(l, *a[2]));
    };
    auto radiusA = [&](const GEO_Vec &l) {
        return std::fabs(l.x) * eA.x + std::fabs(l.y) * eA.y + std::fabs(l.z) * eA.z;
    };
    // A separating-axis test: the boxes are apart as soon as one direction shows a gap. Equality
    // counts as a gap, so boxes that only touch do not intersect.
    for (int i = 0; i < 3; ++i)
        if ((&eA.x)[i] + radiusB(Unit(i)) <= std::fabs((&T.x)[i])) return 0;
    // The oriented box reaches exactly b[k] along its own axis, which holds only while the three
    // axes are orthonormal.
    for (int k = 0; k < 3; ++k)
        if (radiusA(*a[k]) + b[k] <= std::fabs(Dot(T, *a[k]))) return 0;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            GEO_Vec e = Unit(i), l;
            Vec3_Cross(&l, &e, a[k]);
            float rA = radiusA(l), rB = radiusB(l);
            // Parallel edges give a cross product near zero, where both radii and the distance
            // vanish. Without the skip, 0 <= 0 would report a gap between overlapping boxes.
            if (rA <= 0.0001f || rB <= 0.0001f) continue;
            if (rA + rB <= std::fabs(Dot(T, l))) return 0;
        }
    return 1;
}

int GEO_AABBIntersectTransformedBox(const GEO_Vec *min, const GEO_Vec *max, const GEO_Vec *localMin,
                                    const GEO_Vec *localMax, const MATH_tdst_Matrix *matrix) {
    GEO_Vec mid = {(localMin->x + localMax->x) / 2.0f, (localMin->y + localMax->y) / 2.0f,
                   (localMin->z + localMax->z) / 2.0f};
    GEO_Vec centre, half = Sub(*localMax, *localMin);
    Matrix_TransformVertex(&centre, matrix, &mid);
    Vec3_Scale(&half, 0.5f);
    // The centre takes the whole transform, but the half extents need the scale applied by hand: a
    // local range of -1 to 3 has half extent 2, which a scale of 2 turns into 4.
    if (matrix->lType & MATH_Ci_Scale) {
        GEO_Vec scale;
        Matrix_GetScale(&scale, matrix);
        half = {half.x * scale.x, half.y * scale.y, half.z * scale.z};
    }
    GEO_Vec i = Matrix_GetRow(matrix, 0), j = Matrix_GetRow(matrix, 1), k = Matrix_GetRow(matrix, 2);
    return GEO_AABBIntersectOBB(min, max, &centre, &i, &j, &k, &half);
}

namespace {

// The face axis i: only p0's side of the slab decides.
bool GEO_TriBoxFaceAxisTest(float p0, float e1, float e2, float extent) {
    if (std::fabs(p0) < 1e-5f) return false;
    // The other two vertices project to p0 + e1 and p0 + e2. With p0 = 5, e1 = -1, e2 = -3 and
    // extent 1 the minimum is 2, so the axis separates; with e2 = -4.5 it is 0.5 and does not.
    if (p0 > extent) return Math_FMin(p0, Math_FMin(p0 + e1, p0 + e2)) > extent;
    if (p0 < -extent) return Math_FMax(p0, Math_FMax(p0 + e1, p0 + e2)) < -extent;
    return false;
}

// p the projection of one of the edge's vertices, q that of the third vertex.
bool GEO_TriBoxEdgeAxisTest(float p, float q, float r) {
    if (std::fabs(p) < 1e-5f) return false;
    // Two values cover three vertices, because the axis is perpendicular to the edge and both its
    // ends project to the same p.
    if (p > r) return Math_FMin(p, q) > r;
    if (p < -r) return Math_FMax(p, q) < -r;
    return false;
}

} // namespace

int GEO_TriangleIntersectAABB(const GEO_Vec *min, const GEO_Vec *max, const GEO_Vec *v0, const GEO_Vec *v1,
                              const GEO_Vec *v2) {
    GEO_Vec c = {(min->x + max->x) / 2.0f, (min->y + max->y) / 2.0f, (min->z + max->z) / 2.0f};
    GEO_Vec e = Sub(*max, c), p0 = Sub(*v0, c), e1 = Sub(*v1, *v0), e2 = Sub(*v2, *v0), n;
    Vec3_Cross(&n, &e1, &e2);
    // The triangle's plane misses the box when its distance from the box centre exceeds the box's
    // reach along the normal. A triangle without area has a zero normal, passes, and is left to
    // the remaining axes.
    if (std::fabs(Dot(n, p0)) > std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z) return 0;
    for (int i = 0; i < 3; ++i)
        if (GEO_TriBoxFaceAxisTest(F(&p0)[i], F(&e1)[i], F(&e2)[i], F(&e)[i])) return 0;
    GEO_Vec p1 = p0, p2 = p0, e3 = Sub(e2, e1);
    Vec3_AddInPlace(&p1, &e1);
    Vec3_AddInPlace(&p2, &e2);
    // Each edge with a vertex on it and the vertex off it.
    const GEO_Vec *edges[3][3] = {{&e1, &p0, &p2}, {&e2, &p0, &p1}, {&e3, &p1, &p0}};
    for (int i = 0; i < 3; ++i)
        for (const auto &edge : edges) {
            GEO_Vec unit = Unit(i), axis;
            // An edge parallel to the unit axis gives a zero vector. Its projections are then 0,
            // which GEO_TriBoxEdgeAxisTest takes as no separation.
            Vec3_Cross(&axis, &unit, edge[0]);
            float r = std::fabs(axis.x) * e.x + std::fabs(axis.y) * e.y + std::fabs(axis.z) * e.z;
            if (GEO_TriBoxEdgeAxisTest(Dot(axis, *edge[1]), Dot(axis, *edge[2]), r)) return 0;
        }
    return 1;
}
