// Event lines: the line operations, the three queries and their hits, joins,
// turns, crossings, the re-placing of movable lines, and hits letting go of a
// removed owner.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLevent.h"
#include "engine/collision/COLload.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "tests/engine/collision/col_event_lines.h"
#include "tests/engine/collision/col_fixture.h"
#include "tests/engine/collision/geo_test_util.h"
#include "tools/datakit/collision_writer.h"

namespace {

// Tests event lines, first as bare records and then through queries on objects placed in the
// fixture's world. Owner makes an object with a bounding box and its lines. A query fills one of
// two numbered hit lists, and the hit functions then read that list by query and hit index. The
// hits outlive the call that found them, so each test has to run its query before it reads, and
// turning a hit affects the later reads of it. The last tests turn the lines themselves and remove
// an owner that hits still refer to.
struct EventTest : WorldFixture {
    // An object (freed with the world) at (x, y, z) with a box volume of half-size 10 whose first cob
    // carries the lines (and further cobs with the further line lists).
    OBJ_tdst_GameObject *Owner(MATH_tdst_Vector at, const std::vector<std::vector<Line>> &cobs) {
        OBJ_tdst_GameObject *o = OBJ_GameObject_Create(0x2000 | 0x1000 | 0x100);
        o->pst_Matrices[0].T = at;
        // Writing T does not touch lType, so the translation bit is added by hand.
        o->pst_Matrices[0].lType |= MATH_Ci_Translation;
        const float box[6] = {-10, -10, -10, 10, 10, 10};
        // The minimum corner comes first, then the maximum, in the object's own frame.
        std::memcpy(o->pst_BV, box, sizeof box);
        Add(o);
        AddLineCobs(o, cobs);
        return o;
    }
};

TEST(EventLineRecords, lineOperationsAndTheStoredSizes) {
    COL_tdst_EventLine a{}, b{};
    a.st_A = {0, 0, 0}, a.st_B = {4, 0, 0};
    b.st_A = {5.9f, 0, 0}, b.st_B = {9, 0, 0};
    // The gap from 4 to 5.9 is 1.9 and connects; the gap to 6.1 below is 2.1 and does not.
    EXPECT_TRUE(a.IsConnected(&b)) << "B of a within 2 of A of b";
    b.st_A = {6.1f, 0, 0};
    EXPECT_FALSE(a.IsConnected(&b));
    b.st_A = {NAN, 0, 0};
    EXPECT_FALSE(a.IsSame(&b)) << "a difference that is not a number never agrees";
    // Ends off by 0.1 and 0.05 still count as the same line.
    b.st_A = {0.1f, 0, 0}, b.st_B = {4, 0.05f, 0};
    EXPECT_TRUE(a.IsSame(&b));
    const MATH_tdst_Vector p{2, 3, 0}, beyond{7, 4, 0};
    EXPECT_FLOAT_EQ(a.DistanceToPoint(&p), 3);
    // The nearest point of the line is its end (4, 0, 0), off by 3 in x and 4 in y, hence 5.
    EXPECT_FLOAT_EQ(a.DistanceToPoint(&beyond), 5) << "clamped to the ends";
    MATH_tdst_Matrix m;
    Matrix_SetIdentity(&m);
    m.T = {0, 0, 3};
    m.lType |= MATH_Ci_Translation;
    // The matrix lifts the line by 3, so the point is 3 away in y and 3 in z: sqrt(9 + 9).
    EXPECT_FLOAT_EQ(a.DistanceToPointWorld(&p, &m), std::sqrt(18.0f));
    MATH_tdst_Vector centre;
    a.GetCenter(&centre);
    EXPECT_VEC_NEAR(centre, V(2, 0, 0), 0);
    EXPECT_EQ(a.GetType(), 1);

    // Lines of 44 and 48 bytes; a movable one keeps what it read.
    for (bool value : {false, true}) {
        datakit::CobFile cob;
        cob.shape = {1, 1, 1, 0, 0, 0};
        cob.lines = {{2, 0x15, {1, 2, 3}, {4, 5, 6}, {0, 1, 0}, 3, value, 77}};
        const std::vector<uint8_t> bytes = datakit::WriteCob(cob);
        // The line record ends the file. The cursor starts 8 bytes before it, so the loader reads
        // 8 + 44 = 52 bytes, or 8 + 48 = 56 when the line carries a value, and returns that
        // number.
        const size_t lineStart = bytes.size() - (value ? 48 : 44) - 8;
        LOA_tdst_Cursor c = LOA_Cursor(bytes.data() + lineStart, uint32_t(bytes.size() - lineStart));
        COL_tdst_EventLineList *list = nullptr;
        const char *what = nullptr;
        EXPECT_EQ(COL_LoadEventLines(&list, &c, &what), value ? 56 : 52);
        ASSERT_NE(list, nullptr);
        COL_tdst_EventLine *line = list->dpst_Lines[0];
        EXPECT_EQ(line->GetClass(), 2);
        // A line stored without its value reads as 0, not as the 77 given to the writer.
        EXPECT_EQ(line->l_Value, value ? 77 : 0);
        const MATH_tdst_Vector shift{1, 1, 1};
        line->Translate(&shift, &shift);
        EXPECT_VEC_NEAR(line->st_B, V(5, 6, 7), 0);
        // Translate changes only the working ends; the saved copies bring back what was read.
        line->Restore();
        EXPECT_VEC_NEAR(line->st_B, V(4, 5, 6), 0);
        // Frees the lines and empties the list but not the list record itself, which is why
        // Mem_Free follows.
        COL_EventLineListFree(list);
        EXPECT_EQ(list->ul_Count, 0u);
        EXPECT_EQ(list->dpst_Lines, nullptr);
        Mem_Free(list);
    }
}

// Twelve lines inside a sphere give ten hits; a radius equal to the distance
// misses; only the first cob's lines make an object a candidate.
TEST_F(EventTest, sphereQueryRecordsAtMostTenHits) {
    std::vector<Line> twelve;
    // The lines lie at y = 0 to 1.1, all within the radius of 2, so only the cap of ten can leave
    // any out.
    for (int i = 0; i < 12; ++i) twelve.push_back({{-1, float(i) * 0.1f, 0}, {1, float(i) * 0.1f, 0}});
    Owner({0, 0, 0}, {twelve});
    const MATH_tdst_Vector centre{0, 0, 0};
    EXPECT_EQ(COL_EventLineQuerySphere(0, nullptr, &centre, 2), 1);
    EXPECT_EQ(COL_EventLineQueryHitCount(0), 10);
    // Each value is the line's index in its list, so 9 at the last place shows that the first ten
    // were kept in order.
    EXPECT_EQ(COL_EventLineHitValue(0, 9), 9);
    EXPECT_EQ(COL_EventLineHitValue(0, 10), 0) << "out of range";

    const MATH_tdst_Vector above{0, 0, 1};
    EXPECT_EQ(COL_EventLineQuerySphere(1, nullptr, &above, 1.0f), 0) << "distance equal to the radius";
    EXPECT_EQ(COL_EventLineQueryHitCount(1), 0);
    // The first line is exactly 1 away, which has to be less than the radius; 1.01 is just enough.
    EXPECT_EQ(COL_EventLineQuerySphere(1, nullptr, &above, 1.01f), 1);
    EXPECT_EQ(COL_EventLineQueryHitCount(0), 10) << "query 0 keeps its hits";
    EXPECT_EQ(COL_EventLineQuerySphere(2, nullptr, &above, 5), 0) << "only queries 0 and 1";
    EXPECT_EQ(COL_EventLineQueryHitCount(-1), 0);

    OBJ_tdst_GameObject *second = Owner({20, 0, 0}, {{}, {{{19, 0, 0}, {21, 0, 0}}}});
    const MATH_tdst_Vector there{20, 0, 0};
    EXPECT_EQ(COL_EventLineQuerySphere(0, nullptr, &there, 3), 0) << "its first cob has no lines";
    (void)second;
}

// An owner moved to (10, 0, 0): hits read in world space, in their direction.
TEST_F(EventTest, hitsReadEndsDirectionAndLengthInWorldSpace) {
    // In world space the line runs from (10, 0, 0) to (12, 0, 0).
    OBJ_tdst_GameObject *o = Owner({10, 0, 0}, {{{{0, 0, 0}, {2, 0, 0}, 0x4}}});
    const MATH_tdst_Vector centre{11, 0, 0};
    ASSERT_EQ(COL_EventLineQuerySphere(0, o, &centre, 1), 1);
    MATH_tdst_Vector p, q;
    ASSERT_EQ(COL_EventLineHitEndPoint(0, 0, 0, &p), 1);
    EXPECT_VEC_NEAR(p, V(10, 0, 0), 0);
    const MATH_tdst_Vector back{-1, 0, 0};
    // The line runs along +x, so asking for -x reverses the hit; the ends and the direction read
    // after this are swapped.
    COL_EventLineHitOrientAlong(0, 0, &back);
    COL_EventLineHitEndPoint(0, 0, 0, &p);
    SCOPED_TRACE("reversed: end 0 is B");
    EXPECT_VEC_NEAR(p, V(12, 0, 0), 0);
    COL_EventLineHitDirection(0, 0, &q);
    // The direction is the full difference of the ends, (10 - 12, 0, 0), and is not normalised.
    EXPECT_VEC_NEAR(q, V(-2, 0, 0), 0);
    EXPECT_FLOAT_EQ(COL_EventLineHitLength(0, 0), 2);
    MATH_tdst_Vector scale{3, 3, 3};
    Matrix_SetScale(OBJ_pst_GetAbsoluteMatrix(o), &scale);
    // No new query is made, so the hit reads the owner's matrix at the time of the call: 2 x 3 =
    // 6.
    EXPECT_FLOAT_EQ(COL_EventLineHitLength(0, 0), 6) << "times the owner's largest scale";
    EXPECT_EQ(COL_EventLineHitFlags(0, 0), 0x4u);
    EXPECT_EQ(COL_EventLineHitOwner(0, 0), o);
    // There is only hit 0; asking for hit 1 returns 0.
    EXPECT_EQ(COL_EventLineHitEndPoint(0, 1, 0, &p), 0);
    MATH_tdst_Vector snap;
    // The query's centre (11, 0, 0) lies on the line, which the scale has stretched to x = 16, so
    // it snaps to itself.
    EXPECT_EQ(COL_EventLineHitSnapQueryPoint(0, 0, &snap), 1);
    EXPECT_VEC_NEAR(snap, V(11, 0, 0), 1e-5);
}

// Three segments of a path, stored out of order and one of them backwards.
TEST_F(EventTest, joinsNearestHitsTurnsAndCrossings) {
    Owner({0, 0, 0}, {{{{2, 0, 0}, {4, 0, 0}, 1}, {{2, 0, 0}, {0, 0, 0}, 1}, {{4, 0, 0}, {4, 3, 0}, 2}}});
    const MATH_tdst_Vector centre{2, 0, 0};
    ASSERT_EQ(COL_EventLineQuerySphere(0, nullptr, &centre, 5), 1);
    ASSERT_EQ(COL_EventLineQueryHitCount(0), 3);
    EXPECT_EQ(COL_EventLineQueryNextHit(0, 0, 1, 0, 0), 2) << "from the end (4, 0, 0)";
    // The only line at (4, 0, 0) is hit 2 with flag 2, so a mask of 1 leaves no candidate.
    EXPECT_EQ(COL_EventLineQueryNextHit(0, 0, 1, 1, 0), -1) << "the flag mask";
    EXPECT_EQ(COL_EventLineQueryNextHit(0, 0, 1, 0, 1), 1) << "from the start (2, 0, 0)";
    MATH_tdst_Vector s, e;
    // Hit 1 is stored as 2 -> 0, yet after the join it reads as 0 -> 2: searching for a neighbour
    // also changes the hit it returns.
    COL_EventLineHitEnds(0, 1, &s, &e);
    SCOPED_TRACE("the join turned hit 1 to lead into hit 0");
    EXPECT_VEC_NEAR(e, V(2, 0, 0), 0);
    EXPECT_EQ(COL_EventLineQueryNextHit(0, 0, 1, 0, 2), -1) << "selector 2";
    EXPECT_EQ(COL_EventLineQueryNextHit(0, 0, 0, 0, 0), -1) << "type 0 never joins";
    const MATH_tdst_Vector up{0, 1, 0};
    EXPECT_EQ(COL_EventLineQueryNextHitInDir(0, 0, 1, 0, &up, 0), 2);

    const MATH_tdst_Vector near{0.5f, 0.2f, 0};
    // Hit 1 passes 0.2 below the point, while hit 0 starts about 1.5 away.
    EXPECT_EQ(COL_EventLineQueryNearestHit(0, &near, 0, 0), 1);
    // Mask 2 leaves only hit 2, although it is 3.5 away.
    EXPECT_EQ(COL_EventLineQueryNearestHit(0, &near, 0, 2), 2);
    EXPECT_EQ(COL_EventLineQueryNearestHit(0, &near, 3, 0), -1);

    // Hit 1 (2 -> 0) continues hit 0 (2 -> 4) at A: it turns opposite to hit 0.
    const MATH_tdst_Vector plusX{1, 0, 0};
    // The joins above have turned hits, so both are first brought to a known direction.
    COL_EventLineHitOrientAlong(0, 0, &plusX);
    COL_EventLineHitOrientAlong(0, 1, &plusX);
    COL_EventLineHitOrientLike(0, 1, 0);
    COL_EventLineHitEnds(0, 1, &s, &e);
    EXPECT_VEC_NEAR(s, V(0, 0, 0), 0);
    COL_EventLineHitOrientLike(0, 2, 0); // A of hit 2 is B of hit 0: same direction
    COL_EventLineHitEnds(0, 2, &s, &e);
    EXPECT_VEC_NEAR(s, V(4, 0, 0), 0);

    int indices[3];
    MATH_tdst_Vector points[3];
    const MATH_tdst_Vector ring{4, 0, 0};
    // The sphere of radius 1 about (4, 0, 0) cuts hit 0 at (3, 0, 0) and hit 2 at (4, 1, 0); hit 1
    // ends 2 away and is not cut.
    EXPECT_EQ(COL_EventLineQuerySphereCrossings(0, &ring, 1, 0, 0, indices, points, 3), 2);
    EXPECT_EQ(indices[0], 0);
    EXPECT_VEC_NEAR(points[0], V(3, 0, 0), 1e-5);
    EXPECT_EQ(indices[1], 2);
    // Radius 1.5 about (2, 0, 0) cuts hit 0 at x = 3.5 and hit 1 at x = 0.5, but the capacity of 1
    // stops the result at one.
    EXPECT_EQ(COL_EventLineQuerySphereCrossings(0, &centre, 1.5f, 0, 0, indices, points, 1), 1) << "up to the capacity";
}

TEST_F(EventTest, boxAndParallelogramQueriesInTheObjectsFrame) {
    OBJ_tdst_GameObject *o = Owner({0, 0, 5}, {{{{-1, 0, 0}, {1, 0, 0}}}});
    const MATH_tdst_Vector p{-0.5f, -0.5f, -0.5f}, q{0.5f, 0.5f, 0.5f}, far{5, 5, 5}, further{6, 6, 6};
    // The object stands at z = 5, so this box about the origin meets the line only if it is taken
    // in the object's frame.
    EXPECT_EQ(COL_EventLineQueryBoxLocal(0, o, &p, &q), 1);
    EXPECT_EQ(COL_EventLineQueryBoxLocal(0, o, &far, &further), 0);
    // The corners may come either way round, on any axis.
    const MATH_tdst_Vector mixedA{0.5f, -0.5f, 0.5f}, mixedB{-0.5f, 0.5f, -0.5f};
    EXPECT_EQ(COL_EventLineQueryBoxLocal(0, o, &q, &p), 1);
    EXPECT_EQ(COL_EventLineQueryBoxLocal(0, o, &mixedA, &mixedB), 1);
    // Swapped corners must not turn a miss into a hit either.
    EXPECT_EQ(COL_EventLineQueryBoxLocal(0, o, &further, &far), 0);
    const MATH_tdst_Vector at{0, 0.5f, 0};
    // The line passes (0, 0, 0), only 0.5 from the centre of the parallelogram; with the centre at
    // y = 3 below it is out of reach.
    EXPECT_EQ(COL_EventLineQueryAxesLocal(1, o, &at, 1, 1), 1) << "the plane x = 0 of the object crosses the line";
    const MATH_tdst_Vector off{0, 3, 0};
    EXPECT_EQ(COL_EventLineQueryAxesLocal(1, o, &off, 1, 1), 0);
}

// Lying on its back the object's movable lines turn by pi about x around the
// pivot; standing upright they are restored; fixed lines stay.
TEST_F(EventTest, reorientTurnsMovableLinesOrRestoresThem) {
    OBJ_tdst_GameObject *o =
        Owner({0, 0, 0}, {{{{1, 1, 1}, {2, 1, 1}, 1, COL_C_MovableEventLine}, {{1, 1, 1}, {2, 1, 1}, 1, COL_C_EventLine}}});
    COL_tdst_EventLineList *lines = COL_GetFirstCobEventLines(o);
    ASSERT_NE(lines, nullptr);
    MATH_tdst_Matrix back;
    Matrix_SetIdentity(&back);
    Matrix_SetRotationX(&back, 3.1415927f, false);
    const MATH_tdst_Vector pivot{0, 0, 2};
    COL_EventLinesReorient(o, &back, &pivot);
    // From the pivot (0, 0, 2) the point (1, 1, 1) is (1, 1, -1). Half a turn about x makes it (1,
    // -1, 1), and adding the pivot gives (1, -1, 3).
    EXPECT_VEC_NEAR(lines->dpst_Lines[0]->st_A, V(1, -1, 3), 1e-5);
    EXPECT_VEC_NEAR(lines->dpst_Lines[0]->st_Up, V(0, 0, -1), 1e-5);
    EXPECT_VEC_NEAR(lines->dpst_Lines[1]->st_A, V(1, 1, 1), 0);
    // The first axis most vertical: a quarter turn about y, its sign from that axis.
    for (float tilt : {1.5707964f, -1.5707964f}) {
        SCOPED_TRACE(tilt);
        MATH_tdst_Matrix side;
        Matrix_SetIdentity(&side);
        Matrix_SetRotationY(&side, tilt, false);
        // The lines are still turned from the call before, yet the expected ends follow from (1,
        // 1, 1): each call starts from the saved ends, so turns do not add up.
        COL_EventLinesReorient(o, &side, &pivot);
        // Read from the matrix, so the check does not depend on which way Matrix_SetRotationY
        // turns.
        const float down = Matrix_GetRow(&side, 0).z < 0 ? 1.0f : -1.0f;
        // (1, 1, -1) from the pivot turned by -pi/2 (first axis down) or +pi/2 (up).
        EXPECT_VEC_NEAR(lines->dpst_Lines[0]->st_A, V(down, 1, 2 + down), 1e-5);
    }
    MATH_tdst_Matrix upright;
    Matrix_SetIdentity(&upright);
    COL_EventLinesReorient(o, &upright, &pivot);
    EXPECT_VEC_NEAR(lines->dpst_Lines[0]->st_A, V(1, 1, 1), 0);
}

TEST_F(EventTest, hitsLetGoOfARemovedOwner) {
    OBJ_tdst_GameObject *o = Owner({0, 0, 0}, {{{{-1, 0, 0}, {1, 0, 0}}}});
    const MATH_tdst_Vector centre{0, 0, 0};
    ASSERT_EQ(COL_EventLineQuerySphere(0, o, &centre, 1), 1);
    // The world's last cast also points at objects; it is filled by hand here so that the removal
    // has something to clear.
    world->st_LastCast.pst_HitObject = o;
    world->st_LastCast.apst_Crossed[0] = o;
    world->st_LastCast.l_NbCrossed = 1;
    WOR_LeaveWorld(world, o);
    OBJ_GameObject_Remove(o);
    // Dropping the entry would shift the indices of the hits after it, so the hit stays and reads
    // as type 0 without an owner.
    EXPECT_EQ(COL_EventLineQueryHitCount(0), 1) << "the hit keeps its place";
    EXPECT_EQ(COL_EventLineHitType(0, 0), 0);
    EXPECT_EQ(COL_EventLineHitOwner(0, 0), nullptr);
    EXPECT_EQ(world->st_LastCast.pst_HitObject, nullptr);
    EXPECT_EQ(world->st_LastCast.l_NbCrossed, 0);
}

} // namespace
