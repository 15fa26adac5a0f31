// The sphere-triangle contact step: ground, wall and ceiling, rejected
// contacts, the depth and the push direction, smooth edges and surfaces.
#include "tests/engine/collision/col_contact_fixture.h"

namespace {

constexpr uint32_t kSphereFace = COL_C_ReportSphere | COL_C_ReportFace;
constexpr uint32_t kKinds = COL_C_ReportGround | COL_C_ReportWall | COL_C_ReportCeiling;

// The sphere of radius 0.5 sunk 0.2 into a face through the origin with this normal.
MATH_tdst_Vector Sunk(const MATH_tdst_Vector &n) { return {n.x * 0.3f, n.y * 0.3f, n.z * 0.3f}; }

TEST_F(ContactFixture, theSlopeThresholdSplitsGroundWallAndCeiling) {
    const float t = 0.5f;
    struct Case {
        float z;
        uint32_t kind;
    } cases[] = {
        {t, COL_C_ReportGround},
        {std::nextafter(t, 0.0f), COL_C_ReportWall},
        {0.0f, COL_C_ReportWall},
        {-t, COL_C_ReportWall},
        {std::nextafter(-t, -1.0f), COL_C_ReportCeiling},
        {-1.0f, COL_C_ReportCeiling},
    };
    for (const Case &c : cases) {
        ZoneSet(a)->uw_PassFlags = 0; // a ground without surface would refuse the walls after it
        MATH_tdst_Vector n{std::sqrt(1.0f - c.z * c.z), 0.0f, c.z};
        SphereAt(Sunk(n));
        Result r = Contact({0, 0, 0}, n, kSphereFace);
        EXPECT_EQ(r.handled, 1) << c.z;
        EXPECT_EQ(r.flags & kKinds, c.kind) << c.z;
        EXPECT_FALSE(r.flags & COL_C_ReportRejected) << c.z;
    }
}

TEST_F(ContactFixture, aSphereEndingBehindTheFaceIsRejectedWhateverItsDepth) {
    for (float behind : {0.0f, -0.01f, -0.4f}) {
        context.st_OldCenter = {0, 0, 0.3f};
        context.st_Center = {0, 0, behind};
        Result r = Contact({0, 0, 0}, {0, 0, 1}, kSphereFace);
        EXPECT_EQ(r.handled, 1);
        EXPECT_EQ(r.flags & (COL_C_ReportRejected | COL_C_ReportDuplicate),
                  COL_C_ReportRejected | COL_C_ReportDuplicate)
            << behind;
    }
}

TEST_F(ContactFixture, theDepthGivesTheCorrectionAndBelowAThousandthNone) {
    struct Case {
        float height;           // of the centre above the floor
        float correction;       // along up; 0 without penetration
        float from;             // where the sphere started; 0: where it is
    } cases[] = {
        {0.3f, 0.2f + 0.00001f, 0},
        {0.05f, 0.45f + 0.00001f, 0},
        {0.4995f, 0.0f, 0},  // 0.0005 deep
        {0.498f, 0.002f + 0.00001f, 0},
        // A sphere coming down onto the floor: the depth is where it ended, not where it started.
        {0.3f, 0.2f + 0.00001f, 0.8f},
        {0.45f, 0.05f + 0.00001f, 0.5f},
    };
    for (const Case &c : cases) {
        SphereAt({1, 2, c.height});
        if (c.from) context.st_OldCenter.z = c.from;
        Result r = Contact({1, 2, 0}, {0, 0, 1}, kSphereFace);
        EXPECT_EQ(r.handled, 1);
        EXPECT_EQ(r.flags & COL_C_ReportGround, COL_C_ReportGround);
        EXPECT_EQ(bool(r.flags & COL_C_ReportNoPenetration), c.correction == 0.0f) << c.height;
        EXPECT_EQ(r.correction.x, 0.0f);
        EXPECT_EQ(r.correction.y, 0.0f);
        EXPECT_NEAR(r.correction.z, c.correction, 2e-5f) << c.height;
    }
}

TEST_F(ContactFixture, onAFlatFloorAWallPushHasNoVerticalPart) {
    // A steep face of a level owner: the push is horizontal, and deeper than
    // the sinking along the normal by 1 / (N . normal).
    const MATH_tdst_Vector n = Unit(1, 0, 0.4f);
    SphereAt(Sunk(n));
    Result r = Contact({0, 0, 0}, n, kSphereFace);
    ASSERT_EQ(r.flags & kKinds, COL_C_ReportWall);
    EXPECT_EQ(r.correction.z, 0.0f);
    EXPECT_EQ(r.correction.y, 0.0f);
    EXPECT_NEAR(r.correction.x, 0.2f / n.x + 0.00001f, 1e-5f);

    // An edge contact pushes along the centre's offset, made horizontal.
    SphereAt({0.3f, 0, 0.1f});
    r = Contact({0, 0, 0}, n, COL_C_ReportSphere | 0x2);
    EXPECT_EQ(r.flags & kKinds, COL_C_ReportWall);
    EXPECT_EQ(r.correction.z, 0.0f);
    EXPECT_GT(r.correction.x, 0.0f);
}

TEST_F(ContactFixture, aTiltedOwnerTurnsThePushIntoItsFrame) {
    // B lies on its side: its local y is world up. A local face of normal y is ground.
    Matrix_SetIdentity(&cobMatrix);
    cobMatrix.Jx = 0, cobMatrix.Jy = 0, cobMatrix.Jz = 1;
    cobMatrix.Kx = 0, cobMatrix.Ky = -1, cobMatrix.Kz = 0;
    cobMatrix.T = {5, 0, 0};
    cobMatrix.lType = MATH_Ci_Rotation | MATH_Ci_Translation;
    Matrix_Invert(&context.st_InvCobMatrix, &cobMatrix);
    SphereAt({0, 0.3f, 0});
    Result r = Contact({0, 0, 0}, {0, 1, 0}, kSphereFace);
    EXPECT_EQ(r.flags & kKinds, COL_C_ReportGround);
    EXPECT_NEAR(r.worldNormal.z, 1.0f, 1e-6f);
    EXPECT_NEAR(r.worldPoint.x, 5.0f, 1e-6f);
    EXPECT_NEAR(r.correction.z, 0.2f, 1e-4f);
    EXPECT_NEAR(r.correction.x, 0.0f, 1e-6f);
}

TEST_F(ContactFixture, aCylinderRimPushedSidewaysGetsNoUnboundedCorrection) {
    // 0x400 makes any contact a wall; on the top of a cylinder the normal is
    // (nearly) vertical, so the horizontal push meets the face at a grazing angle.
    for (float x : {0.0f, 0.0005f}) {
        MATH_tdst_Vector n = Unit(x, 0, 1);
        SphereAt(Sunk(n));
        Result r = Contact({0, 0, 0}, n, COL_C_ReportSphere | COL_C_ReportCylinderCob);
        EXPECT_EQ(r.handled, 1);
        EXPECT_EQ(r.flags & kKinds, COL_C_ReportWall) << x;
        EXPECT_TRUE(r.flags & COL_C_ReportNoPenetration) << x;
        EXPECT_EQ(Vec3_SquaredLength(&r.correction), 0.0f) << x;
    }
    // A rim contact on a real slant still pushes out.
    MATH_tdst_Vector n = Unit(1, 0, 1);
    SphereAt(Sunk(n));
    Result r = Contact({0, 0, 0}, n, COL_C_ReportSphere | COL_C_ReportCylinderCob);
    EXPECT_FALSE(r.flags & COL_C_ReportNoPenetration);
    EXPECT_TRUE(std::isfinite(r.correction.x));
    EXPECT_NEAR(r.correction.x, 0.2f / n.x + 0.00001f, 1e-5f);
}

TEST_F(ContactFixture, edgeContactsThatCannotHold) {
    // A sphere that only grazes the edge (its surface through the point): no correction.
    SphereAt({0.3535534f, 0, 0.3535534f});
    context.st_OldCenter = {0.6f, 0, 0.6f};
    Result r = Contact({0, 0, 0}, Unit(1, 0, 1), COL_C_ReportSphere | 0x2);
    EXPECT_EQ(r.handled, 1);
    EXPECT_TRUE(r.flags & COL_C_ReportNoPenetration);
    EXPECT_TRUE(std::isfinite(r.correction.x));
    // A wall face-and-edge contact that started behind the face is no contact.
    context.st_Center = {0.3f, 0, 0};
    context.st_OldCenter = {-0.1f, 0, 0};
    r = Contact({0, 0, 0}, {1, 0, 0}, COL_C_ReportSphere | COL_C_ReportFace | 0x4);
    EXPECT_EQ(r.handled, 0);
}

TEST_F(ContactFixture, smoothEdgesAreSkippedUnlessTheDirectionIsGround) {
    // Edge 0-2 (flag 4) of triangle 0 borders triangle 1.
    struct Case {
        uint32_t flags;
        MATH_tdst_Vector neighbour, direction;
        int allowed;
    } cases[] = {
        {0x1, {0, 0, 1}, {0, 0, 1}, 1},                  // a face
        {0x4, {0, 0, 1}, {0, 0, 1}, 0},                  // smooth
        {0x4, {0, 0, 1}, Unit(0.2f, 0, 1), 1},           // 0.98: a crease
        {0x2, {0, 0, 1}, {0, 0, 1}, 1},                  // edge 0-1 has no neighbour
        {0x8, {0, 0, 1}, {0, 0, 1}, 1},                  // nor edge 1-2
        {0x6, {0, 0, 1}, {0, 0, 1}, 1},                  // the first edge named decides
        {0xC, {1, 0, 0}, {1, 0, 0}, 0},
    };
    for (const Case &c : cases) {
        normals[1] = c.neighbour;
        EXPECT_EQ(COL_EdgeContactAllowed(&context, &c.direction, c.flags), c.allowed) << std::hex << c.flags;
    }
    // The contact step drops a smooth wall edge, keeps a smooth ground one.
    normals[1] = {1, 0, 0};
    const MATH_tdst_Vector wall{1, 0, 0};
    SphereAt({0.3f, 0, 0});
    EXPECT_EQ(Contact({0, 0, 0}, wall, COL_C_ReportSphere | 0x4, &wall).handled, 0);
    normals[1] = {0, 0, 1};
    const MATH_tdst_Vector up{0, 0, 1};
    SphereAt({0, 0, 0.3f});
    EXPECT_EQ(Contact({0, 0, 0}, up, COL_C_ReportSphere | 0x4, &up).handled, 1);
}

TEST_F(ContactFixture, surfacesOutsideTheZoneMaskAreRefusedOnceAGroundMissed) {
    COL_tdst_ZoneSet *set = ZoneSet(a);
    // A ground contact on a surface outside the mask marks the zone set.
    WithMaterial(true);
    materials[0].ul_Flags = 0x0002;
    SphereAt({0, 0, 0.3f});
    Result r = Contact({0, 0, 0}, {0, 0, 1}, kSphereFace);
    EXPECT_EQ(r.flags & COL_C_ReportRejected, 0u);
    EXPECT_TRUE(set->uw_PassFlags & COL_C_PassMaterialMiss);
    // From then on a wall outside the mask is rejected and A is touched (16).
    SphereAt({0.3f, 0, 0});
    r = Contact({0, 0, 0}, {1, 0, 0}, kSphereFace);
    EXPECT_EQ(r.handled, 1);
    EXPECT_EQ(r.flags & 0x80001000u, 0x80001000u);
    EXPECT_TRUE(set->uw_PassFlags & 16);
    ASSERT_EQ(context.uc_NbIterate, 1);
    EXPECT_EQ(context.apst_Iterate[0], a);
    // A wall of a matching surface (or without the mark) is kept.
    materials[0].ul_Flags = 0x0001;
    r = Contact({0, 0, 0}, {1, 0, 0}, kSphereFace);
    EXPECT_FALSE(r.flags & COL_C_ReportRejected);
    set->uw_PassFlags = 0;
    WithMaterial(false);
    r = Contact({0, 0, 0}, {1, 0, 0}, kSphereFace);
    EXPECT_FALSE(r.flags & COL_C_ReportRejected);
}

TEST_F(ContactFixture, aGroundEdgeOverAFoldMarksTheObject) {
    // Without a surface the ground edge of a fold (neighbour normal far from
    // the contact normal) touches A with 32; a flat neighbour does not.
    for (bool fold : {false, true}) {
        context.uc_NbIterate = 0;
        ZoneSet(a)->uw_PassFlags = 0;
        normals[1] = fold ? Unit(1, 0, 1) : MATH_tdst_Vector{0, 0, 1};
        SphereAt({0, 0, 0.3f});
        const MATH_tdst_Vector up{0, 0, 1};
        Result r = Contact({0, 0, 0}, up, COL_C_ReportSphere | 0x4, &normals[1]);
        ASSERT_EQ(r.handled, 1);
        EXPECT_TRUE(ZoneSet(a)->uw_PassFlags & COL_C_PassMaterialMiss);
        EXPECT_EQ(bool(ZoneSet(a)->uw_PassFlags & 32), fold);
        EXPECT_EQ(context.uc_NbIterate, fold ? 1 : 0);
    }
}

TEST(Vec3NormalizeIfNotNull, leavesZeroVectorsAndMakesOthersUnit) {
    MATH_tdst_Vector zero{-0.0f, 0.0f, -0.0f};
    Vec3_NormalizeIfNotNull(&zero);
    EXPECT_TRUE(Vec3_IsNull(&zero));
    EXPECT_FALSE(std::isnan(zero.x));
    MATH_tdst_Vector v{3, 0, -4};
    Vec3_NormalizeIfNotNull(&v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, -0.8f);
}

} // namespace
