// Volume-against-volume tests: touching rules, contact outputs and the
// separating-axis and region classifications.
#include <cmath>

#include "geo_test_util.h"

namespace {

// A miss leaves the contact outputs alone: with radii 1 and 1 at distance 2, n keeps the (9, 9, 9)
// it was given. On a hit n points from the second sphere to the first. With radii 1.5 and 1 the
// contact point is at x = 1, where b's surface faces a, and not at 1.25, the middle of the
// overlap.
TEST(GeoSpheres, touchingSpheresDoNotIntersectAndSameCentreGivesZeroNormal) {
    GEO_Vec a = V(0, 0, 0), b = V(2, 0, 0), n = V(9, 9, 9), p;
    EXPECT_EQ(GEO_SphereIntersectSphere(&a, 1, &b, 1), 0);
    EXPECT_EQ(GEO_SphereSphereContact(&a, 1, &b, 1, &n, &p), 0);
    EXPECT_VEC_NEAR(n, V(9, 9, 9), 0);
    EXPECT_EQ(GEO_SphereSphereContact(&a, 1.5f, &b, 1, &n, &p), 1);
    EXPECT_VEC_NEAR(n, V(-1, 0, 0), 1e-6);
    EXPECT_VEC_NEAR(p, V(1, 0, 0), 1e-6);
    // Equal centres give no direction to normalise, so the hit is reported with a zero normal and
    // the shared centre as the point.
    GEO_Vec same = V(3, 4, 5);
    EXPECT_EQ(GEO_SphereSphereContact(&same, 1, &same, 2, &n, &p), 1);
    EXPECT_VEC_NEAR(n, V(0, 0, 0), 0);
    EXPECT_VEC_NEAR(p, same, 0);
}

TEST(GeoSpheres, sphereAgainstBoxAndItsClosestPoint) {
    GEO_Vec min = V(0, 0, 0), max = V(2, 2, 2), closest;
    struct {
        GEO_Vec c;
        float r;
        int result;
        GEO_Vec closest;
    } cases[] = {
        {V(1, 1, 1), 0.01f, 1, V(1, 1, 1)}, {V(3, 1, 1), 1, 0, V(2, 1, 1)}, {V(3, 1, 1), 1.01f, 1, V(2, 1, 1)},
        {V(3, 3, 1), 1.5f, 1, V(2, 2, 1)},  {V(-1, -1, -1), 1.7f, 0, V(0, 0, 0)},
    };
    // The closest point is checked on misses as well: it is the centre clamped to the box, written
    // whatever the result. The diagonal cases show that true distance counts: (3, 3, 1) is 1.414
    // from the box edge, within 1.5, while (-1, -1, -1) is 1.732 from the corner, outside 1.7.
    for (const auto &c : cases) {
        EXPECT_EQ(GEO_SphereIntersectAABB(&c.c, c.r, &min, &max), c.result) << c.c.x << " " << c.r;
        EXPECT_EQ(GEO_SphereAABBClosestPoint(&c.c, c.r, &min, &max, &closest), c.result);
        EXPECT_VEC_NEAR(closest, c.closest, 0);
    }
}

// Touching differs by region: a sphere of radius 1 exactly 1 above the face misses, while one of
// radius 0.5 exactly 0.5 from vertex vb hits. Past the hypotenuse x + y = 4, the centre (2.7, 2.7)
// is 0.99 away and hits, and (2.8, 2.8) is 1.13 away and misses.
TEST(GeoSpheres, sphereAgainstTriangleOverEveryRegion) {
    GEO_Vec va = V(0, 0, 0), vb = V(4, 0, 0), vc = V(0, 4, 0);
    struct {
        const char *name;
        GEO_Vec c;
        float r;
        int result;
    } cases[] = {
        {"face", V(1, 1, 0.9f), 1, 1},          {"above face", V(1, 1, 1), 1, 0},
        {"vertex inside", V(4.5f, 0, 0), 0.5f, 1}, {"beyond edge 0", V(2, -0.9f, 0), 1, 1},
        {"beyond edge 0 far", V(2, -1.1f, 0), 1, 0}, {"beyond hypotenuse", V(2.7f, 2.7f, 0), 1, 1},
        {"beyond hypotenuse far", V(2.8f, 2.8f, 0), 1, 0}, {"beyond edge 1", V(-0.9f, 2, 0), 1, 1},
        {"corner region", V(-0.8f, -0.8f, 0), 1, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(GEO_SphereIntersectTriangle(&c.c, c.r, &va, &vb, &vc), c.result) << c.name;
    // The three points lie on one line. The centre is just 0.5 from it, well inside the radius,
    // yet a triangle without area gives 0.
    GEO_Vec line = V(8, 0, 0), centre = V(2, 0.5f, 0);
    EXPECT_EQ(GEO_SphereIntersectTriangle(&centre, 1, &va, &vb, &line), 0) << "zero determinant";
}

TEST(GeoCylinders, sphereCylinderAndCylinderPairs) {
    GEO_Vec k = V(0, 0, 0);
    struct {
        GEO_Vec q;
        float sphere;
        int result;
    } cases[] = {
        {V(2.5f, 0, 0), 1, 1}, {V(3.01f, 0, 0), 1, 0}, {V(0, 0, 2.9f), 1, 1},
        {V(0, 0, 3), 1, 1},    {V(0, 0, 3.01f), 1, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GEO_SphereIntersectCylinder(&k, 2, 2, &c.q, c.sphere), c.result) << c.q.x << " " << c.q.z;
        EXPECT_EQ(GEO_SphereIntersectCylinder(&c.q, 2, 2, &k, c.sphere), c.result) << "symmetric";
    }
    // Both limits are met exactly here: radii 1 + 2 = 3 across and half-heights 2 + 2 = 4 along z.
    // The next two checks break one limit at a time.
    GEO_Vec b = V(3, 0, 4);
    EXPECT_EQ(GEO_CylinderIntersectCylinder(&k, 1, 2, &b, 2, 2), 1) << "touching counts";
    b.z = 4.01f;
    EXPECT_EQ(GEO_CylinderIntersectCylinder(&k, 1, 2, &b, 2, 2), 0);
    b = V(3.01f, 0, 0);
    EXPECT_EQ(GEO_CylinderIntersectCylinder(&k, 1, 2, &b, 2, 2), 0);
}

TEST(GeoCylinders, cylinderBoxUsesMiddleHeightAndNearestCorner) {
    GEO_Vec k = V(0, 0, 0);
    // A tall box reaching the cylinder whose middle height is too far.
    GEO_Vec min = V(-1, -1, 3), max = V(1, 1, 100);
    EXPECT_EQ(GEO_CylinderIntersectAABB(&k, 1, 5, &min, &max), 0);
    min.z = -3;
    max.z = 3;
    // Axis inside the box's x and y range: the nearest corner still decides.
    EXPECT_EQ(GEO_CylinderIntersectAABB(&k, 1, 5, &min, &max), 0);
    // The corners lie 1.414 from the axis, so radius 1 misses and 1.5 hits.
    EXPECT_EQ(GEO_CylinderIntersectAABB(&k, 1.5f, 5, &min, &max), 1);
    GEO_Vec far = V(3.5f, 0, 0);
    EXPECT_EQ(GEO_CylinderIntersectAABB(&far, 2, 5, &min, &max), 0);
}

TEST(GeoCone, offsetApexMethod) {
    GEO_Vec apex = V(0, 0, 0), axis = V(0, 0, 1);
    const float angle = 0.78539816f; // 45 degrees
    struct {
        GEO_Vec c;
        float r;
        int result;
    } cases[] = {
        {V(0, 0, 5), 0.5f, 1}, {V(4, 0, 5), 0.5f, 1}, {V(7, 0, 5), 0.5f, 0},
        {V(0, 0, -2), 0.5f, 0}, {V(0, 0, -0.4f), 0.5f, 1}, {V(5.5f, 0, 5), 0.5f, 1},
    };
    // The apex moves back along the axis by r / sin(angle) = 0.5 / 0.7071 = 0.707, and the centre
    // is then tested as a point; the angle is measured from the axis. At z = 5 the limit is thus x
    // = 5.707: 5.5 hits and 7 misses. On the axis, -0.4 hits and -2 misses.
    for (const auto &c : cases)
        EXPECT_EQ(GEO_SphereIntersectCone(&c.c, c.r, &apex, &axis, 0, angle), c.result) << c.c.x << " " << c.c.z;
}

TEST(GeoBoxes, axisAlignedAgainstOrientedBox) {
    GEO_Vec min = V(0, 0, 0), max = V(2, 2, 2), ex = V(1, 0, 0), ey = V(0, 1, 0), ez = V(0, 0, 1);
    GEO_Vec half = V(1, 1, 1);
    GEO_Vec touching = V(3, 1, 1), overlapping = V(2.9f, 1, 1);
    EXPECT_EQ(GEO_AABBIntersectOBB(&min, &max, &touching, &ex, &ey, &ez, &half), 0) << "touching is separated";
    EXPECT_EQ(GEO_AABBIntersectOBB(&min, &max, &overlapping, &ex, &ey, &ez, &half), 1);
    // A box turned 45 degrees about z facing the other's corner: past 2.707 on
    // the diagonal only its own axis separates them, not the world axes.
    const float s = 0.70710678f;
    GEO_Vec a0 = V(s, s, 0), a1 = V(-s, s, 0);
    GEO_Vec diagonalNear = V(2.6f, 2.6f, 1), diagonalFar = V(2.75f, 2.75f, 1);
    // Along a0 the near box starts at 2.6 * 1.414 - 1 = 2.68, below the corner (2, 2) at 2.83. The
    // far one starts at 2.89 and is separated, although on x it still reaches down to 1.34.
    EXPECT_EQ(GEO_AABBIntersectOBB(&min, &max, &diagonalNear, &a0, &a1, &ez, &half), 1);
    EXPECT_EQ(GEO_AABBIntersectOBB(&min, &max, &diagonalFar, &a0, &a1, &ez, &half), 0);
}

TEST(GeoBoxes, transformedBoxCarriesCentreScaleAndRows) {
    GEO_Vec min = V(0, 0, 0), max = V(2, 2, 2), lmin = V(-1, -1, -1), lmax = V(1, 1, 1);
    MATH_tdst_Matrix m;
    Matrix_SetIdentity(&m);
    m.T = V(3.9f, 1, 1);
    m.lType |= MATH_Ci_Translation;
    EXPECT_EQ(GEO_AABBIntersectTransformedBox(&min, &max, &lmin, &lmax, &m), 0);
    GEO_Vec scale = V(2, 1, 1);
    Matrix_SetScale(&m, &scale);
    // Unscaled, the box starts at x = 2.9, clear of 2; with the scale it starts at 1.9. T is set
    // again so that the scale is the one difference between the two checks.
    m.T = V(3.9f, 1, 1);
    EXPECT_EQ(GEO_AABBIntersectTransformedBox(&min, &max, &lmin, &lmax, &m), 1) << "half-extent 2 along x";
}

// The last two cases differ in the line of their long edge: x + y = 3.2 passes inside the box
// corner, where the sum is 4, and x + y = 4.2 passes outside it. In the second the x, y and z
// ranges still overlap, so testing the box's axes and the triangle's plane would not find the gap.
TEST(GeoBoxes, triangleAgainstBox) {
    GEO_Vec min = V(0, 0, 0), max = V(2, 2, 2);
    struct {
        GEO_Vec v0, v1, v2;
        int result;
    } cases[] = {
        {V(1, 1, 1), V(5, 1, 1), V(1, 5, 1), 1},     // a vertex inside
        {V(-1, -1, 1), V(5, -1, 1), V(-1, 5, 1), 1}, // a big triangle cutting through
        {V(3, 3, 1), V(5, 3, 1), V(3, 5, 1), 0},     // beside
        {V(-1, -1, 3), V(5, -1, 3), V(-1, 5, 3), 0}, // above: the plane separates
        {V(3, 0.5f, 1), V(0.5f, 3, 1), V(3, 3, 1), 1},
        {V(3.2f, 0, 1), V(0, 3.2f, 1), V(4, 4, 1), 1}, // diagonal cut of the corner column
        {V(4.2f, 0, 1), V(0, 4.2f, 1), V(4, 4, 1), 0}, // an edge axis separates
    };
    for (const auto &c : cases)
        EXPECT_EQ(GEO_TriangleIntersectAABB(&min, &max, &c.v0, &c.v1, &c.v2), c.result) << c.v0.x;
}

} // namespace
