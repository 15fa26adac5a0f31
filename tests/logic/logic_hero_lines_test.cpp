// The hero's event-line queries: the auto-orientation scan, the hang point
// ahead of a jump, the line below, the corner line and point, the ledge
// target ahead, the owner at the jump target and the closest-line search
// they stand on. The hero stands at the origin facing +y.
#include <cmath>

#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorLines.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"

namespace {

using HV = SlotsVantor;

// The jump search and the line below both report "none" with this far point instead of a flag. The
// tests that expect it from the jump search compare with a tolerance of 0, since it is a fixed
// value and not a computed one.
const MATH_tdst_Vector kNoHangPoint{100000.0f, 100000.0f, 100000.0f};
const MATH_tdst_Vector kAhead{0.0f, 1.0f, 0.0f}, kToHero{0.0f, -1.0f, 0.0f};
constexpr uint32_t kRope = 0x40, kColumn = 0x10, kHang = 0x1, kBar = 0x1000, kLedge = 0x2;
constexpr float kScanCone = 0.523599f;

class HeroLines : public HeroTestWorld {
  protected:
    // The default mask 0x270 is 0x200 + 0x40 + 0x20 + 0x10, so it admits the rope and column flags
    // and leaves out the hang, bar and ledge ones.
    MATH_tdst_Vector Scan(float cone = kScanCone, float range = 6.0f, int32_t mask = 0x270) {
        // The result starts at nines, because the scan reports "nothing" as a zero vector and an
        // untouched zero would pass for that answer.
        MATH_tdst_Vector out{9.0f, 9.0f, 9.0f};
        fn_vScanForNearbyAutoOrientObject(hero, &out, &kAhead, 1.0f, range, cone, mask);
        return out;
    }
    // The nearest distance is the one limit the tests vary. It is signed along the sight, so the
    // default of -0.5 also lets in points slightly behind the hero.
    MATH_tdst_Vector HangPoint(float nearest = -0.5f) {
        MATH_tdst_Vector out{};
        Vantor_fn_vFindJumpHangPoint(hero, &out, nearest, 1.5f, 2.5f, 3.2f);
        return out;
    }
    // A hang line across the sight at y ahead and height z, its vector towards the hero.
    OBJ_tdst_GameObject *Across(uint32_t flags, float y, float z, float x0 = -2.0f, float x1 = 2.0f) {
        return EventLine(flags, {x0, y, z}, {x1, y, z}, kToHero);
    }
    // A line across the sight under or over the hero, on an owner 10 m away
    // whose own collision shape the hero's downward ray cannot meet.
    OBJ_tdst_GameObject *Under(uint32_t flags, float y, float z, const MATH_tdst_Vector &v = kToHero) {
        // The line is given relative to its owner, so 10 is taken off here and comes back when the
        // owner moves. For y 0.1 the local ends (-11, -9.9) and (-9, -9.9) land at (-1, 0.1) and
        // (1, 0.1) in the world.
        const MATH_tdst_Vector at{10.0f, 10.0f, 0.0f};
        OBJ_tdst_GameObject *owner = EventLine(flags, {-11.0f, y - 10.0f, z}, {-9.0f, y - 10.0f, z}, v);
        AI_EvalFunc_OBJPosSet_C(owner, &at);
        return owner;
    }
    // The search gives two results: the flags of the line it found, or 0 for none, and the
    // crossing point, which it leaves in the hero's jump target. The -1 start shows up a call that
    // writes no flags.
    int32_t Below(MATH_tdst_Vector *point) {
        int32_t flags = -1;
        Vantor_fn_iFindLineBelow(hero, &flags);
        *point = HV::mv_JumpTarget(Vars());
        return flags;
    }
};

TEST_F(HeroLines, theScanFindsNothingInAnEmptyBox) {
    EventLine(kRope, {0.0f, -3.0f, -1.0f}, {0.0f, -3.0f, 1.0f}); // behind the hero
    AI_Test_ExpectVec(Scan(), {0, 0, 0}, "nothing ahead");
}

TEST_F(HeroLines, theScanKeepsTheFirstOfEqualAnglesAndFlattensTheDirection) {
    EventLine(kRope, {-1.0f, 3.0f, -1.0f}, {-1.0f, 3.0f, 1.0f});
    // Both ropes are sqrt(10), about 3.162, from the hero and at the same angle on either side.
    // Only the set order can decide between them, so the candidate found later must be strictly
    // better to replace the first.
    EventLine(kRope, {1.0f, 3.0f, -1.0f}, {1.0f, 3.0f, 1.0f});
    const float n = std::sqrt(10.0f);
    AI_Test_ExpectVec(Scan(), {-1.0f / n, 3.0f / n, 0.0f}, "the first in set order");
    AI_Test_ExpectVec(Scan(kScanCone, 6.0f, 0x200), {0, 0, 0}, "lines outside the mask are skipped");
    // The range passed is the very distance of the ropes, which pins the limit as exclusive.
    AI_Test_ExpectVec(Scan(kScanCone, std::sqrt(10.0f)), {0, 0, 0}, "a line at the range is out of it");
}

TEST_F(HeroLines, aColumnCountsOnlyWhereItRisesTwoMetresAboveItsNearestPoint) {
    const struct {
        float top;
        bool reversed, found;
    } cases[] = {{1.9f, false, false}, {2.0f, false, true}, {2.0f, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << (c.reversed ? " stored downwards" : ""));
        const MATH_tdst_Vector low{0.0f, 3.0f, -1.0f}, high{0.0f, 3.0f, c.top};
        OBJ_tdst_GameObject *column = c.reversed ? EventLine(kColumn, high, low) : EventLine(kColumn, low, high);
        AI_Test_ExpectVec(Scan(), c.found ? kAhead : MATH_tdst_Vector{0, 0, 0}, "direction");
        // Columns from earlier passes would still be in the scan and could answer for the next
        // one, so each is moved out of range.
        const MATH_tdst_Vector away{50.0f, 50.0f, 0.0f};
        AI_EvalFunc_OBJPosSet_C(column, &away);
    }
}

TEST_F(HeroLines, aCandidateExactlyAtTheMaximumAngleIsRefused) {
    EventLine(kRope, {1.0f, 3.0f, -1.0f}, {1.0f, 3.0f, 1.0f});
    const MATH_tdst_Vector to{1.0f, 3.0f, 0.0f};
    // The limit comes from the angle builtin instead of a typed constant, so it can match the
    // candidate's angle to the last bit. The nextafter call then widens the cone by the smallest
    // possible step.
    const float angle = AI_EvalFunc_MATHVecAngleAbs_C(&to, &kAhead);
    AI_Test_ExpectVec(Scan(angle), {0, 0, 0}, "refused at the maximum");
    EXPECT_GT(Scan(std::nextafter(angle, 1.0f)).x, 0.0f) << "taken just inside";
}

TEST_F(HeroLines, theJumpSearchTakesTheLineAheadWithItsKindAndVector) {
    // The flag 0x400 comes back as hang type 4. Other tests here show the same kind of mapping for
    // 0x80000, which gives 8, and 0x1000, which gives 16.
    Across(0x400, 1.0f, 2.8f);
    AI_Test_ExpectVec(HangPoint(), {0.0f, 1.0f, 2.8f}, "straight ahead");
    AI_Test_ExpectVec(HV::mv_JumpTarget(Vars()), {0.0f, 1.0f, 2.8f}, "also the jump target");
    AI_Test_ExpectVec(HV::mv_JumpLineVector(Vars()), kToHero, "the line's vector");
    EXPECT_EQ(HV::mi_HangType(Vars()), 4);
}

TEST_F(HeroLines, theJumpSearchFindsNoHangPointOutOfHeightOrAngle) {
    // The two lines fail for different reasons: one is at 3.3, over the 3.2 limit passed by
    // HangPoint, and the other has a good height but its vector points away from the hero.
    Across(kHang, 1.0f, 3.3f);                                         // too high
    EventLine(kHang, {-2.0f, 1.2f, 2.8f}, {2.0f, 1.2f, 2.8f}, kAhead); // faced from behind
    AI_Test_ExpectVec(HangPoint(), kNoHangPoint, "none", 0.0f);
    AI_Test_ExpectVec(HV::mv_JumpTarget(Vars()), kNoHangPoint, "none", 0.0f);
}

TEST_F(HeroLines, aHangPointStraightAboveHasTheAngleOneAndBeatsOnlyWiderOnes) {
    // A point straight above has no horizontal direction to measure, so it is given a fixed angle
    // of 1.0. That makes it lose to 0.86, which is atan(0.7 / 0.6), and beat 1.43, which is
    // atan(0.7 / 0.1).
    Across(kHang, 0.0f, 2.8f);                    // right above the hero: angle 1.0
    Across(kHang, 0.1f, 2.8f, 0.2f, 2.0f);        // its point at (0.7, 0.1): 1.43 rad
    AI_Test_ExpectVec(HangPoint(), {0.0f, 0.0f, 2.8f}, "above beats 1.43 rad");
    Across(0x80000, 0.6f, 2.9f, 0.2f, 3.0f);      // its point at (0.7, 0.6): 0.86 rad
    AI_Test_ExpectVec(HangPoint(), {0.7f, 0.6f, 2.9f}, "0.86 rad beats above");
    EXPECT_EQ(HV::mi_HangType(Vars()), 8);
}

TEST_F(HeroLines, aHangPointBehindHasANegativeDistance) {
    // A bar along the sight, its vector tilted ahead: the point lands 0.13 behind the hero.
    EventLine(kBar, {0.1f, -3.0f, 2.8f}, {0.1f, 0.8f, 2.8f}, {-1.0f, 0.2f, 0.0f});
    // The same bar is searched twice. A nearest distance of -0.5 admits the point behind the hero,
    // while 0.2 shuts it out and leaves no candidate.
    const MATH_tdst_Vector behind = HangPoint(-0.5f);
    EXPECT_LT(behind.y, 0.0f);
    EXPECT_NEAR(behind.x, 0.1f, 1e-5f);
    EXPECT_EQ(HV::mi_HangType(Vars()), 16);
    AI_Test_ExpectVec(HangPoint(0.2f), kNoHangPoint, "out of range for a positive near distance", 0.0f);
}

TEST_F(HeroLines, theLineBelowIsTheHighestCrossingUnderHalfAMetreAbove) {
    Under(kHang, 0.1f, -2.0f);
    // Height decides, not closeness along y: this line crosses at 0.2 and the lower one at 0.1,
    // yet this one wins with z -1 over -2.
    OBJ_tdst_GameObject *higher = Under(0x20, 0.2f, -1.0f);
    Under(kHang, 0.0f, 0.5f); // 0.5 above: refused
    MATH_tdst_Vector point;
    EXPECT_EQ(Below(&point), 0x20);
    AI_Test_ExpectVec(point, {0.0f, 0.2f, -1.0f}, "the higher crossing");
    const MATH_tdst_Vector away{50.0f, 50.0f, 0.0f};
    AI_EvalFunc_OBJPosSet_C(higher, &away);
    // With the winner moved away, a line at 0.49 outranks the one at -2, while the line at exactly
    // 0.5 is still refused. Its y of -0.1 shows that a crossing slightly behind the hero also
    // counts.
    Under(0x8, -0.1f, 0.49f);
    EXPECT_EQ(Below(&point), 0x8);
    AI_Test_ExpectVec(point, {0.0f, -0.1f, 0.49f}, "just under half a metre above");
}

TEST_F(HeroLines, theLineBelowNeedsALineFacingTheHeroWithinReach) {
    MATH_tdst_Vector point;
    Under(kHang, 0.1f, -1.0f, kAhead); // faces away
    // The flag matters here: 0x8 has no bit in 0x3003, so its reach is the short 0.3. A hang line
    // of flag 0x1 at the same place would count as a low catch and be within 0.7.
    Under(0x8, 0.6f, -1.0f);           // 0.6 ahead: past 0.3
    EXPECT_EQ(Below(&point), 0);
    AI_Test_ExpectVec(point, kNoHangPoint, "none", 0.0f);
    // Low-catch lines (0x3003) reach 0.7 ahead; two-sided ones (0x400) face the hero either way.
    Under(0x2, 0.6f, -1.5f);
    Under(0x400, 0.1f, -3.0f, kAhead);
    EXPECT_EQ(Below(&point), 0x2);
    AI_Test_ExpectVec(point, {0.0f, 0.6f, -1.5f}, "the low catch");
}

TEST_F(HeroLines, theLineBelowStopsAtTheGroundUnderTheHero) {
    Floor(-3.0f);
    // The floor is at -3, so this line is 0.05 under it and still accepted, while the one at -4 is
    // a full metre under. Both have the same y, so depth below the ground is all that separates
    // them.
    OBJ_tdst_GameObject *near = Under(kHang, 0.1f, -3.05f); // within 0.1 under the floor
    Under(0x8, 0.1f, -4.0f);
    MATH_tdst_Vector point;
    EXPECT_EQ(Below(&point), int32_t(kHang));
    // Without the higher line the one deeper under the floor stays out of reach.
    const MATH_tdst_Vector far{50.0f, 50.0f, 0.0f};
    AI_EvalFunc_OBJPosSet_C(near, &far);
    EXPECT_EQ(Below(&point), 0);
}

TEST_F(HeroLines, theClosestFindCountsLinesWithinTheDistanceByTypeAndMask) {
    EventLine(0x1, {0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f});
    EventLine(0x2, {0.0f, 1.1f, 1.0f}, {0.0f, 2.0f, 1.0f});
    EventLine(0x1, {0.0f, 1.3f, 1.0f}, {-1.0f, 1.3f, 1.0f});
    // Measured from this centre the three lines are 0, 0.1 and 0.3 away. A distance of 0.2
    // therefore counts two, and 0.3 with mask 0x1 also counts two because the middle line drops
    // out.
    const MATH_tdst_Vector centre{0.0f, 1.0f, 1.0f};
    // The line test fills set 0, and the closest find and the owner lookups then work on that set.
    // The indices in found refer to it and lose their meaning once the set is filled again.
    ASSERT_GT(AI_EvalFunc_COLLineEvtTest_C(hero, 0, &centre, 2.0f), 0);
    ASSERT_EQ(AI_EvalFunc_COLLineEvtCountGet_C(0), 3);
    uint32_t found[10] = {};
    EXPECT_EQ(AI_EvalFunc_COLLineEvtClosestFind_C(0, &centre, 0.2f, 1, 0, found, 10), 2);
    EXPECT_EQ(AI_EvalFunc_COLLineEvtClosestFind_C(0, &centre, 0.3f, 1, 0x1, found, 10), 2);
    EXPECT_EQ(AI_EvalFunc_COLLineEvtOwnerGet_C(0, int32_t(found[1])),
              AI_EvalFunc_COLLineEvtOwnerGet_C(0, 2)) << "the third line, the second within the mask";
    // All three lines are within 0.35, but the array size given is 2, so the count returned is cut
    // to what was written.
    EXPECT_EQ(AI_EvalFunc_COLLineEvtClosestFind_C(0, &centre, 0.35f, 1, 0, found, 2), 2) << "at most the maximum";
    EXPECT_EQ(AI_EvalFunc_COLLineEvtClosestFind_C(0, &centre, 0.35f, 2, 0, found, 10), 0) << "no line of type 2";
    EXPECT_EQ(AI_EvalFunc_COLLineEvtClosestFind_C(0, &centre, 0.35f, 1, 0, nullptr, 10), 0);
}

TEST_F(HeroLines, theCornerLineTurnsTheWayTheHeroBacksAway) {
    // Line m runs along +x to the corner (0, 1); two lines leave the corner, to +y and to -y.
    Across(kHang, 1.0f, 1.0f, -1.0f, 0.0f);
    OBJ_tdst_GameObject *toward = EventLine(kHang, {0.0f, 1.0f, 1.0f}, {0.0f, 2.0f, 1.0f});
    OBJ_tdst_GameObject *back = EventLine(kHang, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 1.0f}); // stored the other way
    const MATH_tdst_Vector corner{0.0f, 1.0f, 1.0f};
    ASSERT_GT(AI_EvalFunc_COLLineEvtTest_C(hero, 0, &corner, 1.5f), 0);
    int32_t m = -1;
    // Line m is found by ruling out the other two owners, so the test does not depend on the order
    // in which the set stores its lines.
    for (int32_t i = 0; i < AI_EvalFunc_COLLineEvtCountGet_C(0); ++i)
        if (AI_EvalFunc_COLLineEvtOwnerGet_C(0, i) != toward && AI_EvalFunc_COLLineEvtOwnerGet_C(0, i) != back) m = i;
    ASSERT_GE(m, 0);
    int32_t line = -9;
    Vantor_fn_iGetCornerLine(hero, &line, 0, m);
    ASSERT_GE(line, 0);
    EXPECT_EQ(AI_EvalFunc_COLLineEvtOwnerGet_C(0, line), back) << "the turn toward the hero's back";
    MATH_tdst_Vector start;
    // This line was stored from (0, 0) to (0, 1), so its end lay on the corner. Point 0 now being
    // the corner shows that the search swaps the ends in the set itself, which later readers of
    // the set will see.
    AI_EvalFunc_COLLineEvtPointGet_C(0, line, 0, &start);
    AI_Test_ExpectVec(start, corner, "oriented to continue line m");

    const MATH_tdst_Vector onM{-0.9f, 1.0f, 1.0f};
    // A radius of 0.05 around x -0.9 picks up line m alone, since the other two lines stay at x 0.
    // Index 0 must then be line m.
    ASSERT_GT(AI_EvalFunc_COLLineEvtTest_C(hero, 0, &onM, 0.05f), 0);
    ASSERT_EQ(AI_EvalFunc_COLLineEvtCountGet_C(0), 1);
    Vantor_fn_iGetCornerLine(hero, &line, 0, 0);
    EXPECT_EQ(line, -1) << "fewer than two lines at the corner";
}

TEST_F(HeroLines, theCornerPointLiesOnLineAAndParallelLinesGiveItsEnd) {
    const MATH_tdst_Vector a0{0, 0, 0}, a1{2, 0, 0}, p{0.5f, 0.5f, 0.0f};
    const struct {
        const char *name;
        MATH_tdst_Vector b0, b1, side, want;
    } cases[] = {
        {"crossing, side across", {3, -1, 0}, {3, 1, 0}, {1, 0, 0}, {3.5f, 0, 0}},
        {"crossing, side along B", {3, -1, 0}, {3, 1, 0}, {0, 1, 0}, {2.5f, 0, 0}},
        {"under one degree", {2, 0, 0}, {3, 0.01f, 0}, {0, 1, 0}, a1},
        {"opposite ways", {3, 0, 0}, {2, 0.01f, 0}, {0, 1, 0}, a1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MATH_tdst_Vector out{};
        Vantor_fn_vGetCornerPoint(hero, &out, &a0, &a1, &c.b0, &c.b1, &p, &c.side, 0.5f);
        AI_Test_ExpectVec(out, c.want, "corner point");
    }
}

TEST_F(HeroLines, theLedgeTargetHangsUnderAFacingLedgeAhead) {
    // The nines show that "no ledge" is written out as a zero vector and is not just the value
    // left in place.
    MATH_tdst_Vector out{9, 9, 9};
    Vantor_fn_vGetLedgeHangTarget(hero, &out, 2.0f);
    AI_Test_ExpectVec(out, {0, 0, 0}, "no ledge");
    OBJ_tdst_GameObject *ledge = Across(kLedge, 1.0f, 1.5f);
    Vantor_fn_vGetLedgeHangTarget(hero, &out, 2.0f);
    // The ledge is at y 1 and z 1.5, which gives 1 - 0.3 = 0.7 and 1.5 - 2 = -0.5. The 2 is the
    // drop passed in by the caller.
    AI_Test_ExpectVec(out, {0.0f, 0.7f, -0.5f}, "0.3 towards the hero and 2 below the ledge");
    const MATH_tdst_Vector away{50.0f, 50.0f, 0.0f};
    AI_EvalFunc_OBJPosSet_C(ledge, &away);
    Across(0x4, 1.0f, 1.5f);
    Vantor_fn_vGetLedgeHangTarget(hero, &out, 2.0f);
    AI_Test_ExpectVec(out, {0, 0, 0}, "a ledge of flag 0x4 is none");
}

TEST_F(HeroLines, theOwnerAtTheJumpTargetIsThatOfALineWithinATenth) {
    OBJ_tdst_GameObject *line = Across(kHang, 1.0f, 2.0f);
    // The owner starts as the hero, so the null at the end has to be written by the call.
    OBJ_tdst_GameObject *owner = hero;
    HV::mv_JumpTarget(Vars()) = {0.5f, 1.05f, 2.0f};
    Vantor_fn_oGetLineOwnerAtJumpTarget(hero, &owner);
    EXPECT_EQ(owner, line);
    // The target moves from 0.05 to 0.15 off the line, one on each side of the tenth.
    HV::mv_JumpTarget(Vars()) = {0.5f, 1.15f, 2.0f};
    Vantor_fn_oGetLineOwnerAtJumpTarget(hero, &owner);
    EXPECT_EQ(owner, nullptr);
}

} // namespace
