// Collision responses over report rows written by the test: which row of a
// pair applies, the slide and bounce of the surface response, the normal bent
// on gentle slopes, the two-body impulse, and the two script operations.
#include "engine/collision/COLevent.h"
#include "tests/engine/collision/col_event_lines.h"
#include "engine/collision/DYNrotation.h"
#include "tests/engine/collision/col_pass_fixture.h"
#include "tests/engine/collision/col_report_rows.h"

namespace {

// Runs the collision responses on report rows that each test writes itself, so the result depends
// on the chosen normals and flags and not on a contact search. A test sets the speed or rotation
// of a body, adds rows, calls one response and checks the body or the order of the rows. The rows
// gather in the world during a test, so a loop over cases sets the report count back to 0 before
// it adds its own. Where a response takes a number after the world, it is the first row to work
// on.
struct Response : PassFixture {
    OBJ_tdst_GameObject *body = nullptr;
    void SetUp() override {
        PassFixture::SetUp();
        body = Ball({0, 0, 5}, {0, 0, 5});
    }
    void AddRow(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b, MATH_tdst_Vector normal, uint32_t flags,
                MATH_tdst_Vector point = {}) {
        PutReportRow(world, a, b, normal, flags, point);
    }
    // The surface-response sub-record with the factors.
    static void Surface(OBJ_tdst_GameObject *o, float bounce, float slide, float slopeLimit) {
        *AddDynFlags(o, DYN_C_HasBounce)->pst_Bounce = {bounce, slide, slopeLimit, 1.0f, 0.0f};
    }
    static void ExpectSpeed(OBJ_tdst_GameObject *o, MATH_tdst_Vector v, const char *what) {
        const MATH_tdst_Vector s = Speed(o);
        EXPECT_NEAR(s.x, v.x, 1e-4f) << what;
        EXPECT_NEAR(s.y, v.y, 1e-4f) << what;
        EXPECT_NEAR(s.z, v.z, 1e-4f) << what;
    }
};

TEST_F(Response, ofTwoWallReportsOfOnePairOnlyTheLaterApplies) {
    // The first wall has a dot product of -10 with this speed and would stop the body; the second
    // has 0. The unchanged speed therefore shows that the earlier wall row was passed over.
    SetSpeed(body, {-10, 0, 0});
    AddRow(body, ground, {1, 0, 0}, COL_C_ReportWall);
    AddRow(body, ground, {0, 1, 0}, COL_C_ReportWall);
    COL_ApplyReportResponses(world, 0);
    ExpectSpeed(body, {-10, 0, 0}, "the later wall does not oppose the speed");
    // Of a wall and a ground row of the pair, both apply.
    world->l_NbReports = 0;
    // The body still moves at (-10, 0, 0), and only the wall opposes that, as the ground normal is
    // at right angles to it. A speed of zero thus proves that the wall row acts although a ground
    // row of the same pair follows.
    AddRow(body, ground, {1, 0, 0}, COL_C_ReportWall);
    AddRow(body, ground, {0, 0, 1}, COL_C_ReportGround);
    COL_ApplyReportResponses(world, 0);
    ExpectSpeed(body, {0, 0, 0}, "wall then ground");
}

TEST_F(Response, theSurfaceResponseSlidesAndBounces) {
    // The part of the speed against the normal comes back times the bounce: 10 into the wall at
    // 0.5 gives 5 outwards. In the last case 10 * 0.0005 = 0.005 would remain, which is well over
    // the tolerance of 1e-4, so the zero expected there really tests the cut-off.
    struct Case {
        const char *what;
        bool surface;
        float bounce;
        MATH_tdst_Vector speed, expected;
    } cases[] = {
        {"bounce 0.5 head-on", true, 0.5f, {-10, 0, 0}, {5, 0, 0}},
        {"bounce 0 stops", true, 0.0f, {-10, 0, 0}, {0, 0, 0}},
        {"the speed along the wall stays", true, 0.0f, {-10, 3, 0}, {0, 3, 0}},
        {"no surface response: stopped", false, 0.0f, {-10, 3, 0}, {0, 0, 0}},
        {"moving away is left alone", false, 0.0f, {10, 3, 0}, {10, 3, 0}},
        {"a tiny bounce is dropped", true, 0.0005f, {-10, 0, 0}, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        // A new ball for each case keeps the surface sub-record of one case out of the next, which
        // matters for the two cases that must run without one.
        OBJ_tdst_GameObject *o = Ball({0, 0, 5}, {0, 0, 5});
        if (c.surface) Surface(o, c.bounce, 1.0f, 1.0f);
        SetSpeed(o, c.speed);
        world->l_NbReports = 0;
        AddRow(o, ground, {1, 0, 0}, COL_C_ReportWall | COL_C_ReportSphere);
        COL_ApplyReportResponses(world, 0);
        ExpectSpeed(o, c.expected, c.what);
    }
}

TEST_F(Response, aFallingBodyWithoutSurfaceResponseStopsOnTheFloor) {
    SetSpeed(body, {2, 0, -3});
    // Only the -3 goes into the floor, yet the sideways 2 is lost too: without a surface
    // sub-record an opposing contact clears the whole speed.
    AddRow(body, ground, {0, 0, 1}, COL_C_ReportGround);
    COL_ApplyReportResponses(world, 0);
    ExpectSpeed(body, {0, 0, 0}, "stopped");
}

// cos 20 degrees is above a first slope limit of 0.9: the normal is taken
// straight up and the falling body does not slide; with limit 1 it slides.
TEST_F(Response, aGentleSlopeUnderTheSlopeLimitGivesNoSlide) {
    const float a = 20.0f * 3.14159265f / 180.0f;
    struct Case {
        float limit;
        bool slides;
    } cases[] = {{0.9f, false}, {1.0f, true}};
    for (const Case &c : cases) {
        OBJ_tdst_GameObject *o = Ball({0, 0, 5}, {0, 0, 5});
        Gravity(o, {0, 0, -9.81f});
        Surface(o, 0.0f, 1.0f, c.limit);
        SetSpeed(o, {0, 0, -4});
        world->l_NbReports = 0;
        // With the tilted normal, taking its part out of the speed of -4 leaves x = 4 * cos 20 *
        // sin 20, about 1.29, far above the 0.1 checked below. With the normal taken straight up,
        // x stays 0.
        AddRow(o, ground, {std::sin(a), 0, std::cos(a)}, COL_C_ReportGround);
        COL_ApplyReportResponses(world, 0);
        EXPECT_EQ(std::fabs(Speed(o).x) > 0.1f, c.slides) << c.limit;
    }
}

TEST_F(Response, equalBodiesMeetingAtAWallEndWithEqualSpeeds) {
    OBJ_tdst_GameObject *other = Ball({1, 0, 5}, {1, 0, 5});
    Dyn(body)->ul_DynFlags |= DYN_C_TwoBody;
    Dyn(other)->ul_DynFlags |= DYN_C_TwoBody | DYN_C_Active;
    // The other body must start without the active flag, or the last check could not show that the
    // impulse sets it.
    Dyn(other)->ul_DynFlags &= ~DYN_C_Active;
    SetSpeed(body, {4, 1, 0});
    SetSpeed(other, {0, 0, 0});
    // The normal points from the other body towards the first and leans up by 0.2. The 4 along x
    // is shared as 2 and 2, the 1 along y stays with the first body, and z is expected to be 0 for
    // both, so the lean must not reach the speeds.
    AddRow(body, other, {-1, 0, 0.2f}, COL_C_ReportWall, {0.5f, 0, 5});
    COL_ApplyReportResponses(world, 0);
    ExpectSpeed(body, {2, 1, 0}, "A");
    ExpectSpeed(other, {2, 0, 0}, "B");
    EXPECT_TRUE(Dyn(other)->ul_DynFlags & DYN_C_Active);
}

TEST_F(Response, reportsOfEachObjectAreSortedMostOpposingFirst) {
    OBJ_tdst_GameObject *other = Ball({3, 0, 5}, {3, 0, 5});
    SetSpeed(body, {0, 0, -2});
    AddRow(body, ground, {1, 0, 0}, COL_C_ReportWall);
    AddRow(other, ground, {0, 0, 1}, COL_C_ReportGround);
    AddRow(body, ground, {0, 0, 1}, COL_C_ReportGround);
    AddRow(body, ground, {0, 1, 0}, COL_C_ReportWall | COL_C_ReportDuplicate);
    // Against the speed (0, 0, -2) the ground row of the body gives -2 and its wall row 0, so
    // these two trade places 0 and 2 around the row of the other object. The row marked as a
    // duplicate stays last.
    COL_SortReportsBySpeed(world, 0);
    EXPECT_EQ(Row(0).st_Normal.z, 1.0f);
    EXPECT_EQ(Row(0).pst_A, body);
    EXPECT_EQ(Row(2).st_Normal.x, 1.0f);
    EXPECT_EQ(Row(3).st_Normal.y, 1.0f);
    // From a first report on, earlier rows stay where they are.
    SetSpeed(body, {-2, 0, 0});
    // The wall in row 2 now opposes the speed most, and a sort from row 0 would bring it to the
    // front. Starting at 1 must leave the ground row at 0.
    COL_SortReportsBySpeed(world, 1);
    EXPECT_EQ(Row(0).st_Normal.z, 1.0f);
    EXPECT_EQ(Row(2).st_Normal.x, 1.0f);
}

TEST_F(Response, responsesFromAFirstReportLeaveTheEarlierRowsAlone) {
    SetSpeed(body, {-10, 0, 0});
    AddRow(body, ground, {1, 0, 0}, COL_C_ReportWall);
    AddRow(body, ground, {0, 0, 1}, COL_C_ReportGround);
    // Row 0 is the wall that would stop the body. Starting at row 1 leaves only the ground normal,
    // which does not oppose a horizontal speed.
    COL_ApplyReportResponses(world, 1);
    ExpectSpeed(body, {-10, 0, 0}, "only the ground row");
}

TEST_F(Response, aRollingBodyOnGroundTurnsItsRotationHorizontal) {
    DYN_tdst_Dynamics *dyn = AddDynFlags(body, DYN_C_HasRotation);
    dyn->pst_Rotation->st_Rotation = {0, 3, 4};
    EXPECT_EQ(COL_AlignRollAxis(body), 0) << "no ground report";
    AddRow(body, ground, {0, 0, 1}, COL_C_ReportGround);
    EXPECT_EQ(COL_AlignRollAxis(body), 1);
    // Upright: the third row is the most vertical, up x up is null.
    EXPECT_NEAR(Vec3_Length(&dyn->pst_Rotation->st_Rotation), 0.0f, 1e-5f);
    // Tilted by 30 degrees about y: the axis turns horizontal, its length kept.
    dyn->pst_Rotation->st_Rotation = {0, 3, 4};
    // The previous call left a null rotation, hence the new value before this tilt. At 30 degrees
    // the third row is still the most vertical, 0.866 against 0.5, but its cross product with up
    // is no longer null and lies along y. The axis can therefore take the whole length, 5 for (0,
    // 3, 4).
    Matrix_SetRotationY(&body->pst_Matrices[0], 3.14159265f / 6, false);
    EXPECT_EQ(COL_AlignRollAxis(body), 1);
    EXPECT_NEAR(dyn->pst_Rotation->st_Rotation.z, 0.0f, 1e-4f);
    EXPECT_NEAR(Vec3_Length(&dyn->pst_Rotation->st_Rotation), 5.0f, 1e-4f);
    EXPECT_TRUE(dyn->pst_Rotation->ul_Flags & DYN_C_RotationSnap);
}

TEST_F(Response, tippingOverNeedsARotationAndAGroundOrWallReport) {
    // Each call takes away one reason for returning 0 and meets the next: first the missing
    // rotation sub-record, then the missing report, then a ground that has no event line.
    EXPECT_EQ(COL_TipOverEdge(body, 1.0f, 1.0f), 0) << "no rotation sub-record";
    AddDynFlags(body, DYN_C_HasRotation);
    EXPECT_EQ(COL_TipOverEdge(body, 1.0f, 1.0f), 0) << "no report";
    AddRow(body, ground, {0, 0, 1}, COL_C_ReportGround, {0, 0, 4.5f});
    EXPECT_EQ(COL_TipOverEdge(body, 1.0f, 1.0f), 0) << "no event line";
    ExpectSpeed(body, {0, 0, 0}, "unchanged");
}

// A unit cube standing on an edge line 0.4 to its side: the push goes along
// the line's up, the turn about the horizontal perpendicular to it.
TEST_F(Response, tippingOverPushesAlongTheEdgesUpAndTurnsTheBody) {
    OBJ_tdst_GameObject *edge = OBJ_GameObject_Create(0x2000 | 0x1000 | 0x100);
    const float box[6] = {-10, -10, -10, 10, 10, 10};
    std::memcpy(edge->pst_BV, box, sizeof box);
    Add(edge);
    AddLineCobs(edge, {{{{0.4f, -1, 0}, {0.4f, 1, 0}}}});
    COL_tdst_EventLine *line = COL_MapOf(edge)->dpst_Cob[0]->pst_EventLines->dpst_Lines[0];
    Gravity(body, {0, 0, -9.81f});
    DYN_tdst_Dynamics *dyn = AddDynFlags(body, DYN_C_HasRotation);
    // A unit cube of mass 1: inertia diagonal 2/3, half-sizes 0.5.
    dyn->pst_Rotation->st_Inertia.Ix = dyn->pst_Rotation->st_Inertia.Jy = dyn->pst_Rotation->st_Inertia.Kz = 2.0f / 3;
    dyn->pst_Rotation->st_CentreOfMass = {0, 0, 0};
    // With half-sizes of 0.5 this puts the underside at z = 0, the height of the edge line and of
    // the contact point. The edge at x = 0.4 is under the cube, and the centre lies on its -x
    // side.
    body->pst_Matrices[0].T = {0, 0, 0.5f};
    AddRow(body, ground, {0, 0, 1}, COL_C_ReportGround, {0.4f, 0, 0});
    struct Case {
        MATH_tdst_Vector up;
        int acted;
    } cases[] = {{{0, 0, 1}, 0}, {{-1, 0, 0}, 1}};
    for (const Case &c : cases) {
        line->st_Up = c.up;
        // Speed and turn are cleared for each case, so the values checked come from this one call.
        SetSpeed(body, {0, 0, 0});
        dyn->pst_Rotation->st_RotationAcc = {0, 0, 0};
        // The second argument scales the push and the third the turn. For the up (-1, 0, 0) the
        // push is 2 times it, so x = -2; vertical x up is (0, -1, 0), and 3 times that gives the
        // turn of -3 about y.
        EXPECT_EQ(COL_TipOverEdge(body, 2.0f, 3.0f), c.acted) << "up along the way from the edge to the centre";
        if (!c.acted) continue;
        ExpectSpeed(body, {-2, 0, 0}, "pushed along the up");
        const MATH_tdst_Vector &turn = dyn->pst_Rotation->st_RotationAcc;
        EXPECT_NEAR(turn.x, 0.0f, 1e-5f);
        EXPECT_NEAR(turn.y, -3.0f, 1e-5f);
        EXPECT_NEAR(turn.z, 0.0f, 1e-5f);
    }
}

} // namespace
