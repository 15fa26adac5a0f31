// The ground probe: the swept sphere against faces, edges and vertices, the
// nearest contact of the wanted kind placing the object, and the contacts it
// leaves alone.
#include "tests/engine/collision/col_pass_fixture.h"

namespace {

struct Probe : PassFixture {
    // A ball probing straight down over length 1, in contact with the floor owner.
    OBJ_tdst_GameObject *Prober(float z, float radius) {
        OBJ_tdst_GameObject *a = Ball({0, 0, z}, {0, 0, z}, radius);
        DYN_tdst_Dynamics *dyn = Dyn(a);
        dyn->ul_DynFlags |= DYN_C_GroundProbe;
        dyn->st_ProbeDir = {0, 0, -1};
        dyn->f_ProbeLength = 1.0f;
        a->ul_ControlFlags |= OBJ_C_ControlFlag_HasCobMap;
        Enter(a);
        Sort();
        return a;
    }
    void Run() {
        world->l_NbReports = 0;
        COL_ProbePass(world);
    }
};

TEST_F(Probe, aProbeDownOverAFloorLandsTheZoneOnIt) {
    const float r = 0.25f;
    OBJ_tdst_GameObject *a = Prober(0.5f, r);
    Run();
    ASSERT_EQ(Count(), 1);
    const COL_tdst_Report &row = Row(0);
    EXPECT_NEAR(row.f_Fraction, (0.575f - r) / 1.075f, 1e-4f);
    EXPECT_EQ(row.ul_Flags, COL_C_ReportProbe | COL_C_ReportGround | COL_C_ReportSwept | COL_C_ReportFace);
    EXPECT_TRUE(Vec3_IsNull(&row.st_Correction));
    EXPECT_EQ(row.st_Normal.z, 1.0f);
    EXPECT_NEAR(At(a).z, r, 1e-4f);
}

TEST_F(Probe, aContactAtTheStartDoesNotMoveTheObject) {
    OBJ_tdst_GameObject *a = Prober(0.5f - 0.075f, 0.5f);
    Run();
    EXPECT_EQ(At(a).z, 0.425f);
}

TEST_F(Probe, contactsOfMaterials11And12AndMaterialMatchesAreIgnored) {
    struct Case {
        uint32_t materialId;
        bool matchZoneFlags;
        int rows;
    } cases[] = {{11, false, 0}, {12, false, 0}, {3, true, 1}, {3, false, 1}};
    OBJ_tdst_GameObject *a = Prober(0.9f, 0.25f);
    Set(a)->uw_ZoneFlags = 0x0001;
    for (const Case &c : cases) {
        floor.element.ul_MaterialId = c.materialId;
        COL_tdst_Material material{c.matchZoneFlags ? 0x0001u : 0x0100u, 0, 0, 0, 0, uint16_t(c.materialId)};
        uint32_t id = c.materialId;
        COL_tdst_MaterialList list{1, &id, &material, 1};
        floor.cob.pst_MaterialList = &list;
        a->pst_Matrices[0].T.z = 0.9f;
        Run();
        EXPECT_EQ(Count(), c.rows) << c.materialId;
        // Only a contact of the wanted kind without a material match moves the object.
        const bool moved = c.rows && !c.matchZoneFlags;
        EXPECT_NEAR(At(a).z, moved ? 0.25f : 0.9f, 1e-4f) << c.materialId;
        if (c.matchZoneFlags && c.rows) {
            EXPECT_TRUE(Row(0).ul_Flags & COL_C_ReportMaterialMatch);
        }
        floor.cob.pst_MaterialList = nullptr;
    }
}

// A steep face met while probing down is a wall: the object stays, the report stays.
TEST_F(Probe, wallOnlyContactsLeaveTheObjectAndStayInTheTable) {
    floor.cob.uc_Type = 0; // out of the way
    // The plane y = k z facing -y and up: its normal's z is 0.3.
    const float k = 0.3f / 0.9539392f;
    MeshCob &steep = Mesh({{-5, -5 * k, -5}, {5, -5 * k, -5}, {0, 5 * k, 5}}, {{0, 1, 2}});
    ASSERT_NEAR(steep.normals[0].z, 0.3f, 1e-4f);
    CobOwner({&steep.cob}, {0, 0, 0}, {-6, -6, -6}, {6, 6, 6});
    OBJ_tdst_GameObject *a = Prober(0.0f, 0.25f);
    a->pst_Matrices[0].T = {0, -0.3f, 0.5f};
    Run();
    ASSERT_GE(Count(), 1);
    for (int i = 0; i < Count(); ++i) EXPECT_TRUE(Row(i).ul_Flags & COL_C_ReportWall);
    EXPECT_EQ(At(a).z, 0.5f);
}

TEST_F(Probe, theSweptSphereMeetsTheFaceElseTheEarliestEdgeElseAVertex) {
    const MATH_tdst_Vector p0{0, 0, 0}, p1{4, 0, 0}, p2{0, 4, 0}, n{0, 0, 1};
    struct Case {
        const char *what;
        MATH_tdst_Vector start, end;
        int hit;
        uint32_t flags;
        float fraction;
        MATH_tdst_Vector normal;
    } cases[] = {
        {"face", {1, 1, 2}, {1, 1, -2}, 1, 1, 0.375f, {0, 0, 1}},
        {"edge p0-p1 from outside", {2, -0.3f, 2}, {2, -0.3f, -2}, 1, 14, 0.4f, {0, -0.6f, 0.8f}},
        {"vertex p0 beyond both edges", {-0.3f, -0.3f, 2}, {-0.3f, -0.3f, -2}, 1, 14, 0.43386f, {0, 0, 1}},
        {"moving away", {1, 1, -2}, {1, 1, 2}, 0, 0, 0, {}},
        {"passing by", {6, 6, 2}, {6, 6, -2}, 0, 0, 0, {}},
    };
    for (const Case &c : cases) {
        float fraction = -1;
        MATH_tdst_Vector point, normal;
        uint32_t flags = 0;
        const int hit = COL_SweptSphereTriangle(&c.start, &c.end, 0.5f, &p0, &p1, &p2, &n, &fraction, &point,
                                                &normal, &flags);
        EXPECT_EQ(hit, c.hit) << c.what;
        if (!hit || !c.hit) continue;
        EXPECT_EQ(flags, c.flags) << c.what;
        EXPECT_NEAR(fraction, c.fraction, 1e-3f) << c.what;
        EXPECT_NEAR(normal.x, c.normal.x, 1e-3f) << c.what;
        EXPECT_NEAR(normal.y, c.normal.y, 1e-3f) << c.what;
        EXPECT_NEAR(normal.z, c.normal.z, 1e-3f) << c.what;
    }
}

} // namespace
