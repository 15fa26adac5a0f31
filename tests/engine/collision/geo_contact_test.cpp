// Contact queries of a sphere, at rest or moving, against triangles, boxes and
// vertical cylinders: points, normals, features and kinds.
#include "engine/collision/GEOcontact.h"
#include "geo_test_util.h"

namespace {

// Runs tables of sphere placements through the contact queries and compares the result, the
// feature or kind, and the geometry reported. The triangle is tried with a resting sphere and with
// a swept one, the box and the cylinder with a previous and a current centre plus a direction.
// Equal centres with a zero direction stand for a sphere at rest. Geometry is compared only where
// a contact is expected.
const GEO_Vec kV0 = V(0, 0, 0), kV1 = V(4, 0, 0), kV2 = V(0, 4, 0), kUp = V(0, 0, 1);

TEST(GeoContactTriangle, faceEdgeAndVertexFeatures) {
    // The + 1 marks a vertex without telling which end of the edge it is: V0V1 reports its start
    // V0 that way, and V1V2 its end V2. Touching is by distance: for the V2 case the offset (-0.3,
    // 0.5, 0.2) has length 0.616, within the radius 0.7.
    struct {
        const char *name;
        GEO_Vec centre;
        float radius;
        int result;
        uint32_t flags;
        GEO_Vec point;
    } cases[] = {
        {"face", V(1, 1, 0.5f), 1, 1, GEO_C_FlagFace, V(1, 1, 0)},
        {"edge V2V0 tried first", V(-0.5f, 1, 0.3f), 1, 1, GEO_C_FlagEdge20, V(0, 1, 0)},
        {"vertex V0 from edge V0V1", V(-0.5f, -0.5f, 0.3f), 1, 1, GEO_C_FlagEdge01 + 1, V(0, 0, 0)},
        // The failing edge is V1V2, tried first: its end point V2 gives 8 + 1, not V2V0's 4 + 1.
        {"vertex V2 from edge V1V2", V(-0.3f, 4.5f, 0.2f), 0.7f, 1, GEO_C_FlagEdge12 + 1, V(0, 4, 0)},
        {"clear", V(-2, -2, 0), 1, 0, 0, V(0, 0, 0)},
    };
    for (const auto &c : cases) {
        GEO_Vec point{};
        uint32_t flags = 0;
        EXPECT_EQ(GEO_SphereTriangleContactPoint(&c.centre, c.radius, &kV0, &kV1, &kV2, &kUp, &point, &flags), c.result)
            << c.name;
        if (!c.result) continue;
        EXPECT_EQ(flags, c.flags) << c.name;
        EXPECT_VEC_NEAR(point, c.point, 1e-5);
    }
}

TEST(GeoContactTriangle, sweptSphere) {
    // The rising sphere ends at z = 2, out of reach with radius 0.6, but still counts because the
    // path is tested and not just its end.
    struct {
        const char *name;
        GEO_Vec previous, current;
        float r;
        int result;
    } cases[] = {
        {"falling onto the face", V(1, 1, 2), V(1, 1, 0.5f), 0.6f, 1},
        {"rising from it, still within reach", V(1, 1, 0.5f), V(1, 1, 2), 0.6f, 1},
        {"beside the triangle", V(6, 6, 2), V(6, 6, 0.5f), 0.6f, 0},
    };
    for (const auto &c : cases) {
        GEO_Vec m = {(c.previous.x + c.current.x) / 2, (c.previous.y + c.current.y) / 2,
                     (c.previous.z + c.current.z) / 2};
        GEO_Vec d = {c.current.x - c.previous.x, c.current.y - c.previous.y, c.current.z - c.previous.z}, u;
        float travelled = Vec3_Length(&d);
        Vec3_Normalize(&u, &d);
        GEO_Vec closest;
        uint32_t flags = 0;
        // The first two arguments form a sphere around the whole path: its midpoint, and half the
        // distance travelled plus the radius. Falling from z = 2 to 0.5 gives a midpoint at 1.25
        // and a reach of 0.75 + 0.6 = 1.35, enough to meet the plane.
        EXPECT_EQ(GEO_SweptSphereTriangleTest(&m, travelled / 2 + c.r, &c.current, c.r, &u, &kV0, &kV1, &kV2, &kUp,
                                              &closest, &flags),
                  c.result)
            << c.name;
        if (c.result) {
            EXPECT_EQ(flags, GEO_C_FlagFace);
            EXPECT_VEC_NEAR(closest, V(1, 1, 0), 1e-5);
        }
    }
}

TEST(GeoContactBox, movingAndStaticContacts) {
    const GEO_Vec min = V(0, 0, 0), max = V(2, 2, 2);
    // In the corner case the centre moves along the diagonal and reaches the x and y faces
    // together, and y is kept. When the previous centre is already inside, the expected normal
    // points along the motion. The resting overlap has a direction of -0.0, which must still count
    // as no motion.
    struct {
        const char *name;
        GEO_Vec previous, current, direction;
        float r;
        int result;
        uint32_t kind;
        GEO_Vec normal;
    } cases[] = {
        {"centre inside at rest", V(1, 1, 1), V(1, 1, 1), V(0, 0, 0), 0.5f, 0, GEO_C_ContactBoxStatic, V(0, 0, 0)},
        {"entering the low x face", V(-2, 1, 1), V(0.5f, 1, 1), V(1, 0, 0), 0.5f, 1, GEO_C_ContactBoxFace,
         V(-1, 0, 0)},
        {"corner: the later face wins", V(3, 3, 1), V(1.5f, 1.5f, 1), V(-1, -1, 0), 0.5f, 1, GEO_C_ContactBoxFace,
         V(0, 1, 0)},
        {"previous centre inside", V(1, 1, 1), V(1.5f, 1, 1), V(1, 0, 0), 0.5f, 1, GEO_C_ContactBoxFace, V(1, 0, 0)},
        {"previous inside, ending on the centre", V(1, 1, 0.5f), V(1, 1, 1), V(0, 0, 1), 0.5f, 1,
         GEO_C_ContactBoxFace, V(0, 0, 1)},
        {"overlap at rest", V(2.3f, 1, 1), V(2.3f, 1, 1), V(-0.0f, 0, 0), 0.5f, 1, GEO_C_ContactBoxStatic,
         V(1, 0, 0)},
        {"clear", V(4, 1, 1), V(4, 1, 1), V(0, 0, 0), 0.5f, 0, 0, V(0, 0, 0)},
    };
    for (const auto &c : cases) {
        GEO_Vec normal = V(0, 0, 0), point;
        uint32_t kind = 0;
        EXPECT_EQ(GEO_MovingSphereAABBContact(&c.current, c.r, &min, &max, &c.previous, &c.direction, &normal, &point,
                                              &kind),
                  c.result)
            << c.name;
        // The kind is compared on a miss too: a centre resting inside the box returns 0 and yet
        // sets the static kind, while a clear sphere leaves the 0 set above.
        EXPECT_EQ(kind, c.kind) << c.name;
        if (c.result) EXPECT_VEC_NEAR(normal, c.normal, 1e-6);
    }
}

TEST(GeoContactCylinder, sideCapAxisAndSweep) {
    const GEO_Vec k = V(0, 0, 0);
    // On the axis the point lies one sphere radius beyond the centre along the normal: 1.5 + 1 =
    // 2.5. At the rim the normal starts from the axis at cap height, not from the contact point:
    // (1.2, 0, 1.3) less (0, 0, 1) is (1.2, 0, 0.3), which normalizes to (0.970, 0, 0.243).
    struct {
        const char *name;
        GEO_Vec previous, current, direction;
        float r;
        int result;
        GEO_Vec normal, point;
    } cases[] = {
        {"on the axis above", V(0, 0, 1.5f), V(0, 0, 1.5f), V(0, 0, 0), 1, 1, V(0, 0, 1), V(0, 0, 2.5f)},
        {"on the axis below", V(0, 0, -1.5f), V(0, 0, -1.5f), V(0, 0, 0), 1, 1, V(0, 0, -1), V(0, 0, -2.5f)},
        {"side", V(1.5f, 0, 0), V(1.5f, 0, 0), V(0, 0, 0), 0.6f, 1, V(1, 0, 0), V(1, 0, 0)},
        {"cap rim", V(1.2f, 0, 1.3f), V(1.2f, 0, 1.3f), V(0, 0, 0), 0.6f, 1, V(0.9701425f, 0, 0.2425356f),
         V(1, 0, 1)},
        {"swept into the side", V(-3, 0, 0), V(-0.5f, 0, 0), V(1, 0, 0), 0.4f, 1, V(-1, 0, 0), V(-1, 0, 0)},
        {"clear", V(3, 0, 0), V(3, 0, 0), V(0, 0, 0), 0.5f, 0, V(0, 0, 0), V(0, 0, 0)},
        {"above the reach", V(0, 0, 2.6f), V(0, 0, 2.6f), V(0, 0, 0), 0.5f, 0, V(0, 0, 0), V(0, 0, 0)},
    };
    for (const auto &c : cases) {
        GEO_Vec normal{}, point{};
        uint32_t kind = 0;
        // The cylinder is given by its centre, so radius 1 and half-height 1 put the caps at z =
        // -1 and z = 1.
        EXPECT_EQ(GEO_MovingSphereCylinderContact(&c.current, c.r, &k, 1, 1, &c.previous, &c.direction, &normal, &point,
                                                  &kind),
                  c.result)
            << c.name;
        if (!c.result) continue;
        EXPECT_EQ(kind, GEO_C_ContactCylinder) << c.name;
        EXPECT_VEC_NEAR(normal, c.normal, 1e-6);
        EXPECT_VEC_NEAR(point, c.point, 1e-6);
    }
}

} // namespace
