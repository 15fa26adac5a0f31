// The collision pass of a world frame over objects made in memory: which
// objects and zones are tested, resting bodies, the extra iterations and the
// fall-back, tests both ways, the matrix copies, one object collided at once,
// the script's single-object physics step, and whole world frames letting a
// body fall onto the floor.
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/WORld/WORframe.h"
#include "engine/collision/DYNpass.h"
#include "engine/collision/COLobject.h"
#include "tests/engine/collision/col_pass_fixture.h"
#include "tests/support/mesh_geometry.h"

namespace {

using Pass = PassFixture;

TEST_F(Pass, aZoneBecomingActiveOverACobOwnerIsTestedThatFrame) {
    Sort();
    OBJ_tdst_GameObject *a = Ball({0, 0, 0.4f}, {0, 0, 0.45f}, 0.5f, false);
    ASSERT_FALSE(a->ul_ControlFlags & OBJ_C_ControlFlag_HasCobMap);
    COL_WorldCollision(world);
    EXPECT_TRUE(a->ul_ControlFlags & OBJ_C_ControlFlag_HasCobMap);
    ASSERT_EQ(RowsOf(a), 1);
    EXPECT_EQ(Row(0).pst_B, ground);
    EXPECT_TRUE(Row(0).ul_Flags & COL_C_ReportGround);
    EXPECT_NEAR(At(a).z, 0.5f, 1e-4f);
    // The matrix copy follows the corrected position.
    EXPECT_EQ(Set(a)->pst_MatrixCopy->T.z, At(a).z);
}

TEST_F(Pass, aRestingBodyOnGroundKeepsItsPlaceExactlyWithZeroSpeedAndNoReports) {
    OBJ_tdst_GameObject *a = Ball({0, 0, 0.5f}, {0, 0, 0.5f});
    Gravity(a, {0, 0, -9.81f});
    COL_WorldCollision(world); // enters the broad phase and meets the floor
    DYN_tdst_Dynamics *dyn = Dyn(a);
    dyn->ul_DynFlags |= DYN_C_OnGround;
    // What one dynamics step leaves: the gravity force, a little fall.
    dyn->st_Force = {0, 0, -9.81f};
    SetSpeed(a, {0, 0, -0.1635f});
    a->pst_Matrices[0].T.z = 0.5f - 0.0027f;
    const MATH_tdst_Vector copy = Set(a)->pst_MatrixCopy->T;
    COL_WorldCollision(world);
    EXPECT_EQ(At(a).x, copy.x);
    EXPECT_EQ(At(a).y, copy.y);
    EXPECT_EQ(At(a).z, copy.z);
    const MATH_tdst_Vector speed = Speed(a);
    EXPECT_TRUE(Vec3_IsNull(&speed));
    EXPECT_EQ(Count(), 0);
    // With a horizontal speed it is tested: it moved.
    SetSpeed(a, {1, 0, 0});
    a->pst_Matrices[0].T = {0.02f, 0, 0.49f};
    COL_WorldCollision(world);
    EXPECT_EQ(RowsOf(a), 1);
}

// Two walls closer than the ball's width push it back and forth through every
// extra iteration: it goes back to where it stood, keeping its height.
TEST_F(Pass, aWallOnlyContactThroughSixIterationsEndsAtItsOldPlaceKeepingItsHeight) {
    MeshCob &walls = Mesh({{-0.4f, -5, -5}, {-0.4f, 5, -5}, {-0.4f, 0, 5}, {0.4f, -5, -5}, {0.4f, 0, 5}, {0.4f, 5, -5}},
                          {{0, 1, 2}, {3, 4, 5}});
    ASSERT_GT(walls.normals[0].x, 0.99f);
    ASSERT_LT(walls.normals[1].x, -0.99f);
    OBJ_tdst_GameObject *slot = CobOwner({&walls.cob}, {0, 30, 2}, {-1, -6, -6}, {1, 6, 6});
    Sort();
    OBJ_tdst_GameObject *a = Ball({0.05f, 30, 2.0f}, {0.05f, 30.3f, 2.4f}, 0.5f, false);
    COL_WorldCollision(world);
    ASSERT_GT(RowsOf(a), 0);
    EXPECT_EQ(Row(0).pst_B, slot);
    for (int i = 0; i < Count(); ++i) EXPECT_FALSE(Row(i).ul_Flags & COL_C_ReportGround);
    EXPECT_NEAR(At(a).x, 0.05f, 1e-5f);
    EXPECT_NEAR(At(a).y, 30.3f, 1e-5f);
    EXPECT_NEAR(At(a).z, 2.0f, 1e-5f);
    EXPECT_TRUE(Set(a)->uw_PassFlags & 0x0002);
    EXPECT_EQ(COL_ReportExists(a, world, int32_t(COL_C_FilterPassFlags)), 2);
}

TEST_F(Pass, onlyActiveCollidingSphereZonesWriteReports) {
    struct Case {
        const char *what;
        uint8_t zoneType, zoneFlags;
        uint16_t activeMask;
        int rows;
    } cases[] = {
        {"an active sphere zone with 0x01", 2, 0x01, 0xffff, 1},
        {"a box zone", 1, 0x01, 0xffff, 0},
        {"a sphere zone without 0x01", 2, 0x04, 0xffff, 0},
        {"an inactive sphere zone", 2, 0x01, 0xfffe, 0},
    };
    float x = -8;
    for (const Case &c : cases) {
        Sort();
        OBJ_tdst_GameObject *a = Ball({x, 0, 0.4f}, {x, 0, 0.45f}, 0.5f, false, c.zoneFlags, c.zoneType);
        a->ul_ControlFlags |= OBJ_C_ControlFlag_HasCobMap;
        Enter(a);
        Set(a)->uw_ActiveMask = c.activeMask;
        COL_WorldCollision(world);
        EXPECT_EQ(RowsOf(a), c.rows) << c.what;
        x += 4;
    }
}

TEST_F(Pass, aCobOwnerThatIsTheMovingObjectsChildIsNeverTestedAgainstIt) {
    OBJ_tdst_GameObject *a = Ball({0, 0, 0.4f}, {0, 0, 0.45f}, 0.5f, false);
    MeshCob &plate = Mesh(MeshCob::FloorPoints(0.0f, 2.0f), {{0, 1, 2}});
    OBJ_tdst_GameObject *child = CobOwner({&plate.cob}, {0, 0, 0.3f}, {-2, -2, -1}, {2, 2, 1},
                                          OBJ_C_IdentityFlag_Hierarchy);
    child->pst_Base->pst_Hierarchy->pst_Father = a;
    COL_WorldCollision(world);
    ASSERT_EQ(RowsOf(a), 1);
    EXPECT_EQ(Row(0).pst_B, ground);
    // Another father: the plate is tested too.
    child->pst_Base->pst_Hierarchy->pst_Father = ground;
    a->pst_Matrices[0].T.z = 0.45f;
    COL_WorldCollision(world);
    EXPECT_EQ(RowsOf(a), 2);
}

TEST_F(Pass, twoObjectsAreTestedBothWaysInOneIteration) {
    OBJ_tdst_GameObject *a = Ball({0, 0, 5}, {-0.2f, 0, 5}, 0.5f, false);
    OBJ_tdst_GameObject *b = Ball({0.8f, 0, 5}, {1.0f, 0, 5}, 0.5f, false);
    for (OBJ_tdst_GameObject *o : {a, b}) {
        GiveCobs(o, {&sphereCob});
        o->ul_ControlFlags |= OBJ_C_ControlFlag_HasCobMap;
        Enter(o);
    }
    Sort();
    COL_WorldCollision(world);
    bool ab = false, ba = false;
    for (int i = 0; i < Count(); ++i) {
        ab |= Row(i).pst_A == a && Row(i).pst_B == b;
        ba |= Row(i).pst_A == b && Row(i).pst_B == a;
    }
    EXPECT_TRUE(ab);
    EXPECT_TRUE(ba);
    // Both were pushed apart.
    EXPECT_LT(At(a).x, 0.0f);
    EXPECT_GT(At(b).x, 0.8f);
}

TEST_F(Pass, anObjectWithoutDynamicsThatDidNotMoveIsNotTested) {
    OBJ_tdst_GameObject *a = Ball({0, 0, 0.4f}, {0, 0, 0.4f}, 0.5f, false);
    COL_WorldCollision(world);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(At(a).z, 0.4f);
}

TEST_F(Pass, collidingOneObjectAtOnceKeepsTheFramesReports) {
    OBJ_tdst_GameObject *a = Ball({-3, 0, 0.4f}, {-3, 0, 0.45f}, 0.5f, false);
    OBJ_tdst_GameObject *b = Ball({3, 0, 0.4f}, {3, 0, 0.45f}, 0.5f, false);
    COL_WorldCollision(world);
    ASSERT_EQ(Count(), 2);
    b->pst_Matrices[0].T.z = 0.3f;
    COL_CollideObjectNow(b);
    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(Row(0).pst_A, a);
    EXPECT_EQ(Row(2).pst_A, b);
    EXPECT_NEAR(At(b).z, 0.5f, 1e-4f);
    EXPECT_EQ(Set(b)->pst_MatrixCopy->T.z, At(b).z);
}

// The script's physics step of one object: it moves by its speed, is pushed
// out of the floor and stopped by its own report's response, while the
// reports the frame's pass wrote before get no second response.
TEST_F(Pass, theSingleObjectPhysicsStepRespondsOnlyToItsOwnReports) {
    OBJ_tdst_GameObject *a = Ball({-3, 0, 0.4f}, {-3, 0, 0.45f});
    OBJ_tdst_GameObject *b = Ball({3, 0, 0.52f}, {3, 0, 0.52f});
    COL_WorldCollision(world);
    ASSERT_EQ(RowsOf(a), 1);
    ASSERT_EQ(Count(), 1);
    SetSpeed(a, {0, 0, -5});
    SetSpeed(b, {0, 0, -3});
    // Without a current world nothing moves and no report is written.
    WOR_gpst_CurrentWorld = nullptr;
    AI_OBJPhysicsStep(b);
    WOR_gpst_CurrentWorld = world;
    EXPECT_EQ(At(b).z, 0.52f);
    EXPECT_EQ(Count(), 1);

    AI_OBJPhysicsStep(b);
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(Row(0).pst_A, a);
    EXPECT_EQ(Row(1).pst_A, b);
    EXPECT_NEAR(At(b).z, 0.5f, 1e-4f) << "moved by 0.05 into the floor, pushed back out";
    const MATH_tdst_Vector stopped = Speed(b);
    EXPECT_NEAR(stopped.z, 0.0f, 1e-5f) << "its own report stopped it";
    EXPECT_EQ(Speed(a).z, -5.0f) << "the earlier report got no response";
    EXPECT_EQ(Set(b)->pst_MatrixCopy->T.z, At(b).z);
}

TEST_F(Pass, thePreviousPositionIsTheZoneSetsMatrixCopy) {
    OBJ_tdst_GameObject *a = Ball({1, 2, 3}, {1, 2, 4}, 0.5f, false);
    MATH_tdst_Vector previous;
    ASSERT_TRUE(COL_GetPreviousPosition(a, &previous));
    EXPECT_EQ(previous.z, 4.0f);
    EXPECT_FALSE(COL_GetPreviousPosition(ground, &previous));
}

// Whole world frames: dynamics, collision, probe and responses. A body given
// gravity falls onto the floor and comes to rest on it, its zone touching.
TEST_F(Pass, aFallingBodyComesToRestOnTheFloor) {
    OBJ_tdst_GameObject *a = Ball({0, 0, 3}, {0, 0, 3});
    Gravity(a, {0, 0, -9.81f});
    float lowest = 3;
    for (int frame = 0; frame < 120; ++frame) {
        WOR_OneFrame(world);
        lowest = std::min(lowest, At(a).z);
    }
    EXPECT_NEAR(At(a).z, 0.5f, 0.01f);
    EXPECT_GT(lowest, 0.45f);
    EXPECT_NEAR(Speed(a).z, 0.0f, 0.2f);
    const float rest = At(a).z;
    for (int frame = 0; frame < 30; ++frame) WOR_OneFrame(world);
    EXPECT_NEAR(At(a).z, rest, 1e-4f);
}

// A floor that draws a slab takes a collision map (its identity gains flag
// 0x100): the map lists no cob, so the attach builds its triangle cob from
// what the floor draws, and a body given gravity falls onto the slab's top
// face and rests there.
TEST_F(Pass, aFallingBodyComesToRestOnAFloorThatOnlyDraws) {
    const MeshGeometry slab = MeshGeometry::Box({-10, -10, -1}, {10, 10, 0});
    OBJ_tdst_GameObject *drawn = OBJ_GameObject_Create(0x2000 | 0x1000 | OBJ_C_IdentityFlag_Visu);
    drawn->pst_Matrices[0].T = {100, 0, 0};
    drawn->pst_Matrices[0].lType |= MATH_Ci_Translation;
    const float volume[12] = {-10, -10, -1, 10, 10, 0, -10, -10, -1, 10, 10, 0};
    std::memcpy(drawn->pst_BV, volume, sizeof volume);
    slab.DrawOn(drawn);
    Add(drawn);
    OBJ_ChangeIdentityFlags(drawn, drawn->ul_IdentityFlags | OBJ_C_IdentityFlag_ColMap, 0xFFFFFFFFu);
    ASSERT_EQ(COL_MapOf(drawn)->uc_NbCobs, 0);
    ASSERT_TRUE(drawn->ul_ControlFlags & OBJ_C_ControlFlag_HasCobMap) << "in the broad phase";
    COL_AttachObjectCollision(drawn);
    ASSERT_EQ(COL_MapOf(drawn)->uc_NbCobs, 1);
    ASSERT_EQ(COL_MapOf(drawn)->dpst_Cob[0]->uc_Type, COL_C_CobTriangles);
    // Over the top face, well away from the edge its two triangles share.
    OBJ_tdst_GameObject *a = Ball({103, 3, 3}, {103, 3, 3});
    Gravity(a, {0, 0, -9.81f});
    bool touched = false;
    for (int frame = 0; frame < 120; ++frame) {
        WOR_OneFrame(world);
        for (int i = 0; i < Count(); ++i) touched |= Row(i).pst_A == a && Row(i).pst_B == drawn;
    }
    EXPECT_TRUE(touched) << "the body met the drawn floor";
    EXPECT_NEAR(At(a).z, 0.5f, 0.01f);
    EXPECT_NEAR(At(a).x, 103.0f, 1e-3f);
    EXPECT_NEAR(Speed(a).z, 0.0f, 0.2f);
}

} // namespace
