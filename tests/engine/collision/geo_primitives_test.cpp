// Point, box, ray and segment tests: the borderline cases that decide contacts.
#include <cmath>

#include "geo_test_util.h"

namespace {

// Pins down the borderline answers of the GEO primitives: whether a bound counts as inside, which
// feature wins a tie, and which outputs are written when a query fails. Most tests run a table of
// cases through one function and print the case on failure. Outputs are often preset to a value
// the function would not produce, such as 42, 9 or (7, 7, 7), so that an untouched output can be
// told from a written one. The conventions differ between functions that look alike, so a rule
// shown for one should not be carried over to another.
const GEO_Vec kMin = V(0, 0, 0), kMax = V(2, 2, 2);
// The same box as kMin and kMax in one array, minimum first, as the ray test takes it.
const float kBox[6] = {0, 0, 0, 2, 2, 2};

TEST(GeoPointBox, boundsAreInclusiveAndNearGrowsByDistance) {
    // Nearness grows each bound by the distance and stays inclusive: with 1 the x range becomes -1
    // to 3, so 3 is near and 3.01 is not.
    struct {
        GEO_Vec p;
        int contains, near1;
    } cases[] = {
        {V(1, 1, 1), 1, 1},  {V(2, 1, 1), 1, 1},   {V(0, 0, 0), 1, 1},
        {V(3, 1, 1), 0, 1},  {V(-1, 1, 1), 0, 1},  {V(3.01f, 1, 1), 0, 0}, {V(1, 1, -1.5f), 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GEO_AABBContainsPoint(&kMin, &kMax, &c.p), c.contains) << c.p.x << "," << c.p.z;
        EXPECT_EQ(GEO_AABBNearPoint(&c.p, 1.0f, &kMin, &kMax), c.near1) << c.p.x << "," << c.p.z;
    }
}

TEST(GeoPointBox, transformedPointsGoThroughTheMatrixOrItsInverse) {
    MATH_tdst_Matrix m;
    Matrix_SetIdentity(&m);
    m.T = V(10, 0, 0);
    // T is written directly, so the translation bit of the matrix type has to be set by hand with
    // it.
    m.lType |= MATH_Ci_Translation;
    GEO_Vec local = V(1, 1, 1), world = V(11, 1, 1);
    // The forward call carries (1, 1, 1) to (11, 1, 1), outside the box. The inverse call brings
    // (11, 1, 1) back to (1, 1, 1), and would take (1, 1, 1) to (-9, 1, 1). The two functions also
    // take the point and the matrix in opposite order.
    EXPECT_EQ(GEO_AABBContainsTransformedPoint(&kMin, &kMax, &local, &m), 0);
    EXPECT_EQ(GEO_AABBContainsInvTransformedPoint(&kMin, &kMax, &m, &world), 1);
    EXPECT_EQ(GEO_AABBContainsInvTransformedPoint(&kMin, &kMax, &m, &local), 0);
}

TEST(GeoPointBox, sphereAndBoxTouchingRules) {
    GEO_Vec c = V(0, 0, 0), on = V(1, 0, 0);
    // A point exactly on the sphere is outside, while the boxes below count as meeting when they
    // only share the face x = 2.
    EXPECT_EQ(GEO_PointInSphere(&on, 1.0f, &c), 0);
    GEO_Vec in = V(0.99f, 0, 0);
    EXPECT_EQ(GEO_PointInSphere(&in, 1.0f, &c), 1);
    GEO_Vec minB = V(2, 0, 0), maxB = V(3, 2, 2);
    EXPECT_EQ(GEO_AABBIntersectAABB(&kMin, &kMax, &minB, &maxB), 1);
    minB.x = 2.001f;
    EXPECT_EQ(GEO_AABBIntersectAABB(&kMin, &kMax, &minB, &maxB), 0);
}

TEST(GeoPointBox, obbCornersAndBoundingBoxes) {
    // The layout is the centre, three axes, then the half-sizes along them.
    const float obb[15] = {1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
    GEO_Vec corners[8];
    GEO_OBBCorners(corners, obb);
    EXPECT_VEC_NEAR(corners[0], V(0, 0, 0), 0);
    EXPECT_VEC_NEAR(corners[1], V(2, 0, 0), 0);
    EXPECT_VEC_NEAR(corners[2], V(2, 4, 0), 0);
    // The last corner takes -x, +y and +z from the centre: (1 - 1, 2 + 2, 3 + 3). Corner 2 has +x
    // and +y, so the order goes around a face and does not count in binary.
    EXPECT_VEC_NEAR(corners[7], V(0, 4, 6), 0);
    float box[6];
    GEO_OBBBoundingBox(box, obb);
    const float expected[6] = {2, 4, 6, 0, 0, 0}; // maximum first
    for (int i = 0; i < 6; ++i) EXPECT_EQ(box[i], expected[i]) << i;
    // The layout is a corner, the normal, then two edge vectors. The corners are (1, 1), (3, 1),
    // (0, 4) and (2, 4), which gives the maximum (3, 4) and the minimum (0, 1).
    const float para[12] = {1, 1, 0, 0, 0, 1, 2, 0, 0, -1, 3, 0};
    GEO_ParallelogramBoundingBox(box, para);
    const float expectedPara[6] = {3, 4, 0, 0, 1, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(box[i], expectedPara[i]) << i;
}

TEST(GeoRayBox, hitsInsideTiesAndTooFar) {
    // Result 1 means either the x face or an origin inside the box, and only the distance of -1
    // separates them. Distance counts in multiples of the direction, which need not have unit
    // length: the corner case travels sqrt(2) but reports 1.
    struct {
        const char *name;
        GEO_Vec origin, direction;
        float maxDistance;
        int result;
        float distance;
        GEO_Vec hit;
    } cases[] = {
        {"inside", V(1, 1, 1), V(1, 0, 0), 10, 1, -1, V(1, 1, 1)},
        {"x face", V(-1, 1, 1), V(1, 0, 0), 10, 1, 1, V(0, 1, 1)},
        {"z face from above", V(1, 1, 5), V(0, 0, -1), 10, 3, 3, V(1, 1, 2)},
        {"corner tie reports x", V(-1, -1, 1), V(1, 1, 0), 10, 1, 1, V(0, 0, 1)},
        {"miss beside", V(-1, 5, 1), V(1, 0, 0), 10, 0, 0, V(0, 0, 0)},
        {"away", V(-1, 1, 1), V(-1, 0, 0), 10, 0, 0, V(0, 0, 0)},
    };
    for (const auto &c : cases) {
        GEO_Vec hit{};
        float distance = 0;
        EXPECT_EQ(GEO_RayIntersectAABB(&c.origin, &c.direction, kBox, &hit, c.maxDistance, &distance), c.result)
            << c.name;
        if (!c.result) continue;
        EXPECT_NEAR(distance, c.distance, 1e-5) << c.name;
        EXPECT_VEC_NEAR(hit, c.hit, 1e-5);
    }
}

TEST(GeoRayBox, hitBeyondMaximumWritesNothingWhileRaySphereWritesTheDistance) {
    GEO_Vec origin = V(-5, 1, 1), dir = V(1, 0, 0), hit = V(7, 7, 7);
    float distance = 42;
    // The box is entered at distance 5, beyond the maximum of 4.
    EXPECT_EQ(GEO_RayIntersectAABB(&origin, &dir, kBox, &hit, 4.0f, &distance), 0);
    EXPECT_EQ(distance, 42);
    EXPECT_VEC_NEAR(hit, V(7, 7, 7), 0);
    const float sphere[4] = {5, 1, 1, 1};
    EXPECT_EQ(GEO_RayIntersectSphere(&origin, &dir, sphere, &hit, 4.0f, &distance), 0);
    // The sphere's near side is at x = 4, so 4 + 5 = 9 is written even though the call returns 0.
    // A caller must look at the result before using the distance.
    EXPECT_EQ(distance, 9);
    EXPECT_VEC_NEAR(hit, V(7, 7, 7), 0);
    EXPECT_EQ(GEO_RayIntersectSphere(&origin, &dir, sphere, &hit, 10.0f, &distance), 1);
    EXPECT_VEC_NEAR(hit, V(4, 1, 1), 0);
    // Starting inside: distance -1 and no hit point.
    GEO_Vec inside = V(5, 1, 1.5f);
    // Reset because the previous call stored a hit. A ray that starts inside a sphere leaves the
    // point alone, whereas the box test returns the origin as its hit.
    hit = V(7, 7, 7);
    EXPECT_EQ(GEO_RayIntersectSphere(&inside, &dir, sphere, &hit, 10.0f, &distance), 1);
    EXPECT_EQ(distance, -1);
    EXPECT_VEC_NEAR(hit, V(7, 7, 7), 0);
}

TEST(GeoRayTriangle, barycentricHitBothFacesAndParallel) {
    GEO_Vec v0 = V(0, 0, 0), v1 = V(2, 0, 0), v2 = V(0, 2, 0);
    // The outside case has u = v = 0.75, each valid alone but 1.5 in sum. The no-distance flag
    // accepts a plane crossing behind the origin, which is refused without it.
    struct {
        GEO_Vec origin, dir;
        int noDistance, result;
        float distance;
    } cases[] = {
        {V(0.5f, 0.5f, 3), V(0, 0, -1), 0, 1, 3},
        {V(0.5f, 0.5f, -3), V(0, 0, 1), 0, 1, 3},  // back face hit too
        {V(0.5f, 0.5f, 3), V(0, 0, 1), 0, 0, -3},  // behind the origin
        {V(0.5f, 0.5f, 3), V(0, 0, 1), 1, 1, 0},   // no-distance flag accepts
        {V(1.5f, 1.5f, 3), V(0, 0, -1), 0, 0, 0},  // outside u + v <= 1
        {V(0.5f, 0.5f, 3), V(1, 0, 0), 0, 0, 0},   // parallel
    };
    for (const auto &c : cases) {
        float distance = 0;
        GEO_Vec hit;
        EXPECT_EQ(GEO_RayIntersectTriangle(&c.origin, &c.dir, &v0, &v1, &v2, &distance, &hit, c.noDistance), c.result);
        // With the no-distance flag the outputs are not compared, so nothing here promises their
        // contents.
        if (c.result && !c.noDistance) {
            EXPECT_NEAR(distance, c.distance, 1e-6);
            EXPECT_VEC_NEAR(hit, V(0.5f, 0.5f, 0), 1e-6);
        }
    }
}

TEST(GeoRayCylinder, centredAndFromBaseSpans) {
    GEO_Vec base = V(0, 0, 0), axis = V(0, 0, 1), dir = V(1, 0, 0);
    // The centred form spans z from -1 to 1 and the other from 0 to 2, so z = -0.5 and z = 1.5
    // each satisfy just one of them.
    struct {
        float z;
        int centred, fromBase;
    } cases[] = {{0.5f, 1, 1}, {-0.5f, 1, 0}, {1.5f, 0, 1}, {2.5f, 0, 0}};
    for (const auto &c : cases) {
        GEO_Vec origin = V(-5, 0, c.z), hit;
        float distance = 0, axial = 99;
        EXPECT_EQ(GEO_RayIntersectCylinder(&origin, &dir, &base, &axis, 1, 1, 100, &distance, &hit, &axial), c.centred)
            << c.z;
        // The side is met at x = -1, 4 from the origin, for all four heights. The value is there
        // even when the height then fails, so a written distance is no proof of a hit.
        EXPECT_NEAR(distance, 4, 1e-5) << "distance stays written on the axial failure";
        EXPECT_EQ(GEO_RayIntersectCylinderFromBase(&origin, &dir, &base, &axis, 1, 2, 100, &distance, &hit, &axial),
                  c.fromBase)
            << c.z;
        if (c.fromBase) {
            EXPECT_NEAR(axial, c.z, 1e-5);
        }
    }
    GEO_Vec inside = V(0, 0, 0.5f), hit = V(9, 9, 9);
    // An origin inside the cylinder gives no hit, unlike the box and sphere tests. Null is passed
    // for the outputs that are not wanted.
    EXPECT_EQ(GEO_RayIntersectCylinder(&inside, &dir, &base, &axis, 1, 1, 100, nullptr, &hit, nullptr), 0);
    EXPECT_VEC_NEAR(hit, V(0, 0, 0), 0); // the point is cleared first
    // This ray runs parallel to the axis, within the radius, and starts above the top going up.
    GEO_Vec above = V(0.5f, 0, 5);
    EXPECT_EQ(GEO_RayIntersectCylinder(&above, &axis, &base, &axis, 1, 1, 100, nullptr, nullptr, nullptr), 0);
}

TEST(GeoSegment, planeInclusiveTriangleExclusive) {
    GEO_Vec start = V(0.5f, 0.5f, 1), vec = V(0, 0, -1), end = V(0.5f, 0.5f, 0), planePoint = V(0, 0, 0),
            n = V(0, 0, 1), out;
    // The plane test takes a vector from the start, the triangle test an end point. Ending exactly
    // on the plane counts for the first and not for the second, which needs the segment to go
    // through.
    EXPECT_EQ(GEO_SegmentIntersectPlane(&start, &vec, &planePoint, &n, &out), 1);
    EXPECT_VEC_NEAR(out, end, 0);
    GEO_Vec v0 = V(0, 0, 0), v1 = V(2, 0, 0), v2 = V(0, 2, 0);
    EXPECT_EQ(GEO_SegmentIntersectTriangle(&start, &end, &v0, &v1, &v2, &n, &out, nullptr), 0);
    GEO_Vec below = V(0.5f, 0.5f, -1);
    EXPECT_EQ(GEO_SegmentIntersectTriangle(&start, &below, &v0, &v1, &v2, &n, &out, nullptr), 1);
    EXPECT_VEC_NEAR(out, end, 0);
    GEO_Vec far = V(3, 3, 1), farBelow = V(3, 3, -1);
    uint8_t edge = 9;
    EXPECT_EQ(GEO_SegmentIntersectTriangle(&far, &farBelow, &v0, &v1, &v2, &n, &out, &edge), 0);
    // Edges are numbered from V0V1, so 1 is V1V2, the side that (3, 3) lies beyond.
    EXPECT_EQ(edge, 1);
    GEO_Vec along = V(1, 0, 0);
    EXPECT_EQ(GEO_SegmentIntersectPlane(&start, &along, &planePoint, &n, &out), 0);
}

TEST(GeoSegment, parallelogramUpperBoundsExclusive) {
    const float para[12] = {0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 2, 0};
    struct {
        // Both edges are 2 long from the corner at the origin. Coordinate 0 is inside and 2 is
        // outside.
        float x, y;
        int result;
    } cases[] = {{0, 0, 1}, {1, 1, 1}, {1.99f, 1, 1}, {2, 1, 0}, {1, 2, 0}, {-0.01f, 1, 0}};
    for (const auto &c : cases) {
        GEO_Vec start = V(c.x, c.y, 1), vec = V(0, 0, -2);
        EXPECT_EQ(GEO_SegmentIntersectParallelogram(&start, &vec, para), c.result) << c.x << "," << c.y;
    }
}

TEST(GeoSegment, sphereCrossings) {
    GEO_Vec centre = V(0, 0, 0);
    float t1 = 0, t2 = 0;
    GEO_Vec a = V(-2, 0, 0), b = V(2, 0, 0), p1, p2;
    EXPECT_EQ(GEO_SegmentIntersectSphere(&a, &b, &centre, 1, &t1, &t2, &p1, &p2), 2);
    // The segment is 4 long, so it leaves at x = 1 after 3/4 and enters at x = -1 after 1/4. The
    // later crossing comes first, in t1 and p1.
    EXPECT_NEAR(t1, 0.75f, 1e-6) << "exit first";
    EXPECT_NEAR(t2, 0.25f, 1e-6);
    EXPECT_VEC_NEAR(p1, V(1, 0, 0), 1e-6);
    EXPECT_VEC_NEAR(p2, V(-1, 0, 0), 1e-6);
    // Tangent: one crossing with or without the point outputs.
    GEO_Vec ta = V(-2, 1, 0), tb = V(2, 1, 0);
    EXPECT_EQ(GEO_SegmentIntersectSphere(&ta, &tb, &centre, 1, &t1, &t2, nullptr, nullptr), 1);
    EXPECT_NEAR(t1, 0.5f, 1e-6);
    EXPECT_EQ(GEO_SegmentIntersectSphere(&ta, &tb, &centre, 1, &t1, &t2, &p1, &p2), 1);
    EXPECT_VEC_NEAR(p1, V(0, 1, 0), 1e-6);
    // From inside: only the exit.
    GEO_Vec in = V(0, 0, 0);
    EXPECT_EQ(GEO_SegmentIntersectSphere(&in, &b, &centre, 1, &t1, &t2, &p1, nullptr), 1);
    EXPECT_NEAR(t1, 0.5f, 1e-6);
    // Entry only: t1 takes t2's value.
    GEO_Vec half = V(0.5f, 0, 0);
    EXPECT_EQ(GEO_SegmentIntersectSphere(&a, &half, &centre, 1, &t1, &t2, &p1, nullptr), 1);
    // The entry at x = -1 is 1 along a segment of 2.5, so t1 = 0.4. With a single crossing t1 may
    // therefore be an entry or an exit.
    EXPECT_NEAR(t1, 0.4f, 1e-6);
    EXPECT_VEC_NEAR(p1, V(-1, 0, 0), 1e-6);
    GEO_Vec shortEnd = V(-2, 0, 0.005f);
    // Both ends lie inside the sphere of radius 3, so its surface is not crossed and the count is
    // 0.
    EXPECT_EQ(GEO_SegmentIntersectSphere(&a, &shortEnd, &centre, 3, &t1, &t2, nullptr, nullptr), 0);
}

TEST(GeoSegment, edgeSphereContactCodes) {
    GEO_Vec centre = V(0, 0, 0), point;
    // The code tells where the nearest point lies: 1 within the segment, 2 at its start, 3 at its
    // end, and 0 when that point is out of reach. In the third case the end (-0.5, 0.5, 0) is
    // 0.707 from the centre, inside the radius 1.
    struct {
        GEO_Vec a, b;
        int code;
        GEO_Vec point;
    } cases[] = {
        {V(-2, 0.5f, 0), V(2, 0.5f, 0), 1, V(0, 0.5f, 0)},
        {V(0.5f, 0, 0), V(2, 0, 0), 2, V(0.5f, 0, 0)},
        {V(-3, 0.5f, 0), V(-0.5f, 0.5f, 0), 3, V(-0.5f, 0.5f, 0)},
        {V(-2, 2, 0), V(2, 2, 0), 0, V(0, 0, 0)},
        {V(2, 0, 0), V(3, 0, 0), 0, V(0, 0, 0)},
        {V(-5, 0.5f, 0), V(-2, 0.5f, 0), 0, V(0, 0, 0)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GEO_SegmentSphereContact(&c.a, &c.b, &centre, 1, &point), c.code) << c.a.x;
        if (c.code) EXPECT_VEC_NEAR(point, c.point, 1e-6);
    }
}

TEST(GeoSegment, obbOverlapOnTheSeparatingAxes) {
    // The box is turned 45 degrees about z, so its corners reach 1.414 along x and y.
    const float obb[15] = {0, 0, 0, 0.70710678f, 0.70710678f, 0, -0.70710678f, 0.70710678f, 0, 0, 0, 1, 1, 1, 1};
    // The line at y = 1.5 overlaps the box on both of its turned axes, so only the axis across the
    // segment and z shows the gap between 1.5 and 1.414. The segment starting at (2, 2) is already
    // separated on the first box axis, where it begins at 2.83 against a half-size of 1. The last
    // one lies wholly inside and still counts.
    struct {
        GEO_Vec start, vec;
        int result;
    } cases[] = {
        {V(-3, 0, 0), V(6, 0, 0), 1},
        {V(-3, 1.5f, 0), V(6, 0, 0), 0}, // cross axis separates
        {V(2, 2, 0), V(1, 1, 0), 0},
        {V(0, 0, 0), V(0.1f, 0, 0), 1},
    };
    for (const auto &c : cases) EXPECT_EQ(GEO_SegmentIntersectOBB(&c.start, &c.vec, obb), c.result) << c.start.y;
}

TEST(GeoTriangle, containsPointBySignBits) {
    GEO_Vec v0 = V(0, 0, 0), v1 = V(2, 0, 0), v2 = V(0, 2, 0), n = V(0, 0, 1);
    // On edge V1V2 the cross component is +0: inside with a positive normal; on
    // edge V0V1 it comes out -0, which counts as negative.
    GEO_Vec onEdge = V(1, 1, 0), onEdgeNegativeZero = V(1, 0, 0);
    EXPECT_EQ(GEO_TriangleContainsPoint(&onEdge, &v0, &v1, &v2, &n, nullptr), 1);
    uint8_t zeroEdge = 9;
    EXPECT_EQ(GEO_TriangleContainsPoint(&onEdgeNegativeZero, &v0, &v1, &v2, &n, &zeroEdge), 0);
    EXPECT_EQ(zeroEdge, 0);
    // The winding has to agree with the normal. Against the flipped one an interior point fails at
    // the first edge tried, edge 0.
    GEO_Vec flipped = V(0, 0, -1);
    uint8_t edge = 9;
    GEO_Vec inside = V(0.5f, 0.5f, 0);
    EXPECT_EQ(GEO_TriangleContainsPoint(&inside, &v0, &v1, &v2, &flipped, &edge), 0);
    EXPECT_EQ(edge, 0);
    // Each point lies beyond one side, which gives the numbering: 0 is V0V1, 1 is V1V2 and 2 is
    // V2V0.
    struct {
        GEO_Vec p;
        uint8_t edge;
    } outside[] = {{V(1, -1, 0), 0}, {V(2, 2, 0), 1}, {V(-1, 1, 0), 2}};
    for (const auto &c : outside) {
        EXPECT_EQ(GEO_TriangleContainsPoint(&c.p, &v0, &v1, &v2, &n, &edge), 0);
        EXPECT_EQ(edge, c.edge);
    }
}

TEST(GeoTriangle, closestInPlaneTakesTheEdgeOppositeTheFarthestVertex) {
    GEO_Vec v0 = V(0, 0, 0), v1 = V(4, 0, 0), v2 = V(0, 10, 0), n = V(0, 0, 1), closest;
    uint32_t flags = 0;
    // Near V0, far from V2: the edge opposite V2 (V0V1).
    GEO_Vec p = V(-0.5f, -1, 0);
    GEO_TriangleClosestPointInPlane(&v0, &v1, &v2, &n, &p, &closest, &flags);
    EXPECT_EQ(flags, GEO_C_FlagEdge01);
    EXPECT_VEC_NEAR(closest, V(0, 0, 0), 1e-6);
    GEO_Vec q = V(1, 1, 0);
    GEO_TriangleClosestPointInPlane(&v0, &v1, &v2, &n, &q, &closest, &flags);
    EXPECT_EQ(flags, GEO_C_FlagFace);
    EXPECT_VEC_NEAR(closest, q, 0);
    // V0 and V2 are both at squared distance 50, so the expected edge V1V2 also fixes that this
    // tie goes to V0.
    GEO_Vec r = V(5, 5, 0); // farthest from V0: edge V1V2
    GEO_TriangleClosestPointInPlane(&v0, &v1, &v2, &n, &r, &closest, &flags);
    EXPECT_EQ(flags, GEO_C_FlagEdge12);
    // Squared distances are 145 to V0, 169 to V1 and 5 to V2. On V2V0 the height 12 is clamped to
    // the end at 10.
    GEO_Vec s = V(-1, 12, 0); // farthest from V1: edge V2V0
    GEO_TriangleClosestPointInPlane(&v0, &v1, &v2, &n, &s, &closest, &flags);
    EXPECT_EQ(flags, GEO_C_FlagEdge20);
    EXPECT_VEC_NEAR(closest, V(0, 10, 0), 1e-5);
}

} // namespace
