// The sphere-zone test of a cob: static and swept spheres, edge normals (the
// first main actor's), materials and cobs a zone passes through, scaled primitives.
#include "ai/ai.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLspherecob.h"
#include "engine/collision/DYNrecord.h"
#include "engine/collision/DYNspeed.h"
#include "engine/frame_time.h"
#include "tests/engine/collision/col_contact_fixture.h"

namespace {

// Tests one sphere zone against one cob by filling the contact context by hand and reading the
// rows that the test writes to the world. Sphere must run before each new position, since it also
// derives the movement and the sweep from the two centres. The context has a report count of its
// own beside the world's, so a loop that starts afresh clears both. The main actor array is
// global, so TearDown empties the slot that one test fills.
struct SphereCob : ContactFixture {
    COL_tdst_Zone zone{0x01, 2, 0, 0, nullptr};
    void SetUp() override {
        ContactFixture::SetUp();
        context.pst_Zone = &zone;
        context.pst_Element = nullptr;
        context.pst_Triangle = nullptr;
    }
    void TearDown() override {
        AI_gpst_MainActors[0] = nullptr;
        ContactFixture::TearDown();
    }
    // The zone's sphere now and before, with the sweep the pass would prepare.
    void Sphere(MATH_tdst_Vector now, MATH_tdst_Vector before, float radius) {
        context.st_Center = now;
        context.st_OldCenter = before;
        context.f_Radius = radius;
        Vec3_Sub(&context.st_Move, &now, &before);
        Vec3_Normalize(&context.st_MoveDir, &context.st_Move);
        // The sweep sphere encloses the whole path: its centre is halfway and its radius is half
        // the way plus the zone's radius. From z = 5 to -5 with radius 0.5 that is a centre at 0
        // and a radius of 5.5. Without movement it is the sphere itself.
        Vec3_Lerp(&context.st_SweepCenter, &before, &now, 0.5f);
        context.f_SweepRadius = Vec3_Length(&context.st_Move) * 0.5f + radius;
    }
    int Count() const { return world->l_NbReports; }
    const COL_tdst_Report &Row(int i) const { return world->dst_Reports[i]; }
    // Triangle 0 becomes the slope z = -x (normal (1, 0, 1) / sqrt 2), edge 0-1 along y = -10.
    void Slope() {
        points[0] = {-10, -10, 10};
        points[1] = {10, -10, -10};
        points[2] = {10, 10, -10};
        normals[0] = Unit(1, 0, 1);
        // Only triangle 0 got a matching normal for the moved points, so the element is cut down
        // to it.
        element.uw_NbTriangles = 1;
    }
};

TEST_F(SphereCob, aStaticEdgeContactTakesTheDirectionToTheCentreIfTheOldCentreAgrees) {
    // The centre is 0.3 outside the edge and 0.2 above it, so the distance is the square root of
    // 0.13, about 0.36, which is within the radius. Divided by that distance, the offset gives the
    // normal (0, -0.832, 0.555).
    Sphere({0, -10.3f, 0.2f}, {0, -10.3f, 0.2f}, 0.5f);
    COL_SphereCobTest(&context);
    ASSERT_EQ(Count(), 1);
    EXPECT_TRUE(Row(0).ul_Flags & COL_C_ReportEdges);
    EXPECT_NEAR(Row(0).st_Normal.y, -0.3f / std::sqrt(0.13f), 1e-5f);
    EXPECT_NEAR(Row(0).st_Normal.z, 0.2f / std::sqrt(0.13f), 1e-5f);
    EXPECT_EQ(Row(0).l_Triangle, 0);
    EXPECT_EQ(Row(0).l_Element, 0);
    // The same contact from an old centre behind the edge: none.
    Sphere({0, -10.3f, 0.2f}, {0, -9, -1}, 0.5f);
    context.st_MoveDir = {0, 0, 0};
    COL_SphereCobTest(&context);
    // Seen from the edge the old centre lies at (0, 1, -1). Its dot product with the contact
    // normal is -0.832 - 0.555 = -1.387, which is negative, so no row is added and the count stays
    // at 1.
    EXPECT_EQ(Count(), 1);
    // Over the face (of triangle 0 only): the face normal.
    Sphere({5, -3, 0.3f}, {5, -3, 0.3f}, 0.5f);
    COL_SphereCobTest(&context);
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(Row(1).ul_Flags & COL_C_ReportFeatures, COL_C_ReportFace);
    EXPECT_EQ(Row(1).st_Normal.z, 1.0f);
    // The centre is 0.3 above the face and the radius is 0.5, so 0.2 is needed to part them.
    EXPECT_NEAR(Row(1).st_Correction.z, 0.2f, 1e-4f);
}

TEST_F(SphereCob, theFirstMainActorsSmallZoneGetsAHorizontalEdgeNormal) {
    Slope();
    AI_gpst_MainActors[0] = a;
    struct Case {
        float radius;
        bool horizontal;
    } cases[] = {{0.3f, true}, {0.5f, false}};
    for (const Case &c : cases) {
        world->l_NbReports = context.l_NbReports = 0;
        // The centre is about 0.21 from the sloping edge, so both radii touch it and only the size
        // of the zone differs. The horizontal normal expected for the small one is the face normal
        // (1, 0, 1) / sqrt 2 without its z, brought back to length 1.
        Sphere({0, -10.2f, 0.1f}, {0, -10.2f, 0.1f}, c.radius);
        COL_SphereCobTest(&context);
        ASSERT_EQ(Count(), 1) << c.radius;
        EXPECT_TRUE(Row(0).ul_Flags & COL_C_ReportEdges);
        EXPECT_EQ(Row(0).st_Normal.z == 0.0f, c.horizontal) << c.radius;
        if (c.horizontal) {
            EXPECT_NEAR(Row(0).st_Normal.x, 1.0f, 1e-6f);
        }
    }
}

TEST_F(SphereCob, zonesPassThroughMarkedMaterialsAndIgnoreMarkedCobs) {
    WithMaterial(true);
    materials[0].ul_Flags = 0x200000 | 0x0001;
    // The last two cases keep zone flag 0x10, so the material lets them report and the cob flag
    // alone is under test. It hides the cob only together with zone flag 0x80.
    struct Case {
        uint8_t zoneFlags, cobFlags;
        int reports;
    } cases[] = {
        {0x01, 0, 0},      // a marked material needs zone flag 0x10
        {0x11, 0, 1},
        {0x91, 0x10, 0},   // zone 0x80 ignores cobs 0x10
        {0x11, 0x10, 1},
    };
    for (const Case &c : cases) {
        world->l_NbReports = context.l_NbReports = 0;
        zone.uc_Flags = c.zoneFlags;
        cob.uc_Flags = c.cobFlags;
        Sphere({5, -3, 0.3f}, {5, -3, 0.3f}, 0.5f);
        COL_SphereCobTest(&context);
        EXPECT_EQ(Count(), c.reports) << int(c.zoneFlags) << " " << int(c.cobFlags);
    }
}

TEST_F(SphereCob, aSphereCobUnderANonUniformScaleTakesTheLargest) {
    COL_tdst_SphereShape sphere{{0, 0, 0}, 1.0f};
    COL_tdst_Shape shape{&sphere, 0};
    cob.uc_Type = COL_C_CobSphere;
    cob.p_Geometry = &shape;
    Sphere({0, 3.5f, 0}, {0, 3.5f, 0}, 0.6f);
    COL_SphereCobTest(&context);
    EXPECT_EQ(Count(), 0) << "unscaled the spheres are apart";
    // The radius of 1 grows to 3 although the scale along y, where the zone lies, is 1. The radii
    // then add up to 3.6 against a distance of 3.5, which gives the correction of 0.1; unscaled
    // they reach only 1.6.
    cobMatrix.Sx = 1, cobMatrix.Sy = 1, cobMatrix.Sz = 3; // the largest scale lies on another axis
    cobMatrix.lType |= MATH_Ci_Scale;
    COL_SphereCobTest(&context);
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(Row(0).ul_Flags & (COL_C_ReportSphereCob | COL_C_ReportSphere),
              COL_C_ReportSphereCob | COL_C_ReportSphere);
    // A sphere cob has no triangles, so the row holds -1 in place of an index.
    EXPECT_EQ(Row(0).l_Triangle, -1);
    EXPECT_NEAR(Row(0).st_Correction.y, 0.1f, 1e-3f);
}

TEST_F(SphereCob, onlyBodiesWithDynamicsAreSweptThroughThinFloors) {
    // From 5 above the floor to 5 below in one frame.
    Sphere({5, -3, -5}, {5, -3, 5}, 0.5f);
    COL_SphereCobTest(&context);
    EXPECT_EQ(Count(), 0) << "tested at its new place only";
    OBJ_tdst_GameObject *body = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Dyna);
    Add(body);
    DYN_Init(AI_EvalFunc_DYNGet_C(body), DYN_C_DefaultFlags, 1.0f, DYN_C_NoLimit, DYN_C_NoLimit,
             &MATH_gst_ZeroVector, &body->pst_Matrices[0].T);
    // At 600 per second a frame of 1/60 second covers 10, the same way from 5 to -5 that the
    // context describes.
    const MATH_tdst_Vector speed{0, 0, -600};
    AI_DYNSpeedVectorSet(AI_EvalFunc_DYNGet_C(body), &speed);
    TIM_gf_FrameDelta = 1.0f / 60.0f;
    // The context keeps its centres from the first call. Only the zone's object changes, so the
    // row that now appears is due to its dynamics.
    context.pst_ZoneObject = body;
    COL_SphereCobTest(&context);
    ASSERT_EQ(Count(), 1) << "the swept sphere meets the floor";
    // The row is still written when the sphere ends up below the floor, but it carries the
    // rejected flag.
    EXPECT_TRUE(Row(0).ul_Flags & COL_C_ReportRejected) << "it ends behind the face";
    EXPECT_EQ(context.st_LocalSpeed.z, -600.0f);
    EXPECT_EQ(context.pv_Up->z, 1.0f);
}

} // namespace
