// The double's navigation to a close attack: planning on the arena's grid,
// the path's simplification and string pulling, the corridor test, walking
// the points and the checks every eleventh frame.
#include <gtest/gtest.h>

#include <vector>

#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/MorrakBoss.h"
#include "support/combat_arena.h"
#include "support/posted_results.h"

namespace {

using MB = SlotsMorrak_Boss;

// Fixture for the double's navigation. The hero stands at y = 10.5 and the double at y = 15.5 on
// the same x, so a clear path runs straight along y and distances can be read off one axis. Tests
// either call the planning and walking procedures directly or step the whole track with Run. Both
// ways share the double's variables, reached through v.
class BossNavigation : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        MakeGrid();
        boss = Double({10.5f, 15.5f, 0.0f});
        v = Vars(boss);
        MB::mo_Target(v) = AIModel_Ref(hero);
        // The huge starting distance means that the first distance measured to a path point is
        // smaller, so no point counts as passed on the first frame.
        MB::mf_PointDistance(v) = 1.0e9f;
        Place(hero, {10.5f, 10.5f, 0.0f});
        Stand({10.5f, 15.5f, 0.0f});
    }
    // Moves the double and refreshes by hand the position, target position and sight that the
    // navigation reads. It takes the hero's place at the moment of the call, so a test that moves
    // the hero must do so before calling Stand.
    void Stand(const MATH_tdst_Vector &at) {
        Place(boss, at);
        MB::mv_Position(v) = at;
        MB::mv_TargetPosition(v) = hero->pst_Matrices[0].T;
        const MATH_tdst_Vector sight = VectorOps::Unit(VectorOps::Sub(MB::mv_TargetPosition(v), at));
        // On the very spot of the target there is no direction to look in, so the object's own
        // sight is left as it was.
        if (!VectorOps::IsZero(sight)) AI_EvalFunc_OBJSightSet_C(boss, &sight);
        MB::mv_Sight(v) = sight;
    }
    // Loads a hand-made path. Point 0 is the target's end and the walk runs from the highest index
    // down to 0. The number of points is not stored here, so the tests pass it to the procedures
    // themselves.
    void Path(const std::vector<MATH_tdst_Vector> &points) {
        Morrak_Boss_fn_ClearPath(boss);
        for (size_t i = 0; i < points.size(); ++i) MB::av_PathPoints(v, int32_t(i)) = points[i];
    }
    // Returns the planner's result word: the number of points for a path, or -1 when start and
    // destination share one cell. The track keeps the same word in mi_PathResult, where -100 means
    // that no path was found.
    int32_t Plan(const MATH_tdst_Vector &destination) {
        int32_t r = 0;
        Morrak_Boss_fn_PlanPath(boss, &r, &destination);
        return r;
    }
    // The track takes no argument and finds its object through the current context, so the scope
    // must be open around the call.
    int Run() {
        ContextScope scope(boss);
        return Morrak_Boss_NavToAttackTrack();
    }
    // The results posted since the last call, taken from the double's list.
    std::vector<int64_t> Posted() { return TakePostedResults(boss); }
    // Packs identifier and code into one number, so a whole list of results can be compared at
    // once.
    static int64_t R(int32_t id, int32_t code) { return PostedResult(id, code); }
    // A wall across x = 10.5 +- 0.05 from y = 12 to 14.
    OBJ_tdst_GameObject *WallBetween() { return Block({9.0f, 12.9f, 0.0f}, {12.0f, 13.1f, 3.0f}); }
    OBJ_tdst_GameObject *boss = nullptr;
    AI_tdst_Instance *v = nullptr;
};

// Steps the track one call at a time from phase 1 through planning to phase 4, walking, and phase
// 5, facing the target. With a single point the index is 0 from the start, so the distance to the
// target ends the walk, not the passing of a point.
TEST_F(BossNavigation, aVisibleDestinationIsAOnePointPathWalkedByTheLastLegRule) {
    MB::mi_ActionPhase(v) = 1;
    Run();
    EXPECT_EQ(MB::mi_Activity(v), 32);
    MB::mo_Manager(v) = AIModel_Ref(DroneManager());
    Run();
    EXPECT_EQ(MB::mv_Destination(v).y, 10.5f) << "without a manager, with one too: the target's position";
    Run();
    EXPECT_EQ(MB::mi_PathResult(v), 1);
    // Only bit 0 is compared, because the word carries other flags too, such as the 4 that asks
    // for a turn first.
    EXPECT_EQ(MB::mi_PathFlags(v) & 1, 1) << "the straight way";
    EXPECT_EQ(MB::av_PathPoints(v, 0).y, 10.5f);
    EXPECT_EQ(MB::mi_ActionPhase(v), 4);
    EXPECT_EQ(MB::mi_PathIndex(v), 0);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(boss), 6) << "walking";
    Run();
    EXPECT_EQ(MB::mi_ActionPhase(v), 4) << "squared 25 from the target";
    // 14.6 - 10.5 = 4.1, squared 16.81, is still outside the limit of 16. The next stand at 14.4
    // gives 3.9, squared 15.21, and ends the walk.
    Stand({10.5f, 14.6f, 0.0f});
    Run();
    EXPECT_EQ(MB::mi_ActionPhase(v), 4) << "squared 16.81";
    Stand({10.5f, 14.4f, 0.0f});
    Run();
    EXPECT_EQ(MB::mi_ActionPhase(v), 5) << "squared 15.21 is within 16";
    EXPECT_EQ(MB::mi_LegToCheck(v), 0);
    Run();
    MATH_tdst_Vector sight{};
    AI_EvalFunc_OBJSightGet_C(boss, &sight);
    EXPECT_NEAR(sight.y, -1.0f, 1e-5f);
    // Throws away what earlier calls posted, so the list below holds just the results of the two
    // calls that follow, one for each.
    Posted();
    Run();
    Run();
    EXPECT_EQ(Posted(), (std::vector<int64_t>{R(10002, 100003), R(10002, 100003)}));
}

// The thin block between x = 10.45 and 10.55 closes the straight way, so the grid has to be
// searched. Both ends, 10.2 and 10.8, fall in cell 10, and the search has nowhere to go.
TEST_F(BossNavigation, aOneCellGridPathMeansAlreadyThere) {
    Place(hero, {10.8f, 10.5f, 0.0f});
    Stand({10.2f, 10.5f, 0.0f});
    Block({10.45f, 9.0f, 0.0f}, {10.55f, 12.0f, 3.0f});
    EXPECT_EQ(Plan(MB::mv_TargetPosition(v)), -1);
    MB::mi_ActionPhase(v) = 3;
    Run();
    EXPECT_EQ(MB::mi_ActionPhase(v), 5) << "straight to facing the target";
}

// The double's own mark of 2 lies on the cell it starts from. The planner takes it off for the
// search and puts it back, so the double does not block itself and the cell's value is unchanged
// afterwards.
TEST_F(BossNavigation, aPathAroundAWallIsPlannedAndTheCellIsLeftAsItWas) {
    WallBetween();
    Cell(10, 15) = 2; // the double's own mark from an earlier search
    const int32_t r = Plan(MB::mv_TargetPosition(v));
    EXPECT_GE(r, 1);
    EXPECT_EQ(MB::mi_PathFlags(v) & 1, 0);
    EXPECT_EQ(Cell(10, 15), 2) << "-2 before the search, +2 after";
    // The target is in the middle of its cell, so a tolerance just over half a cell accepts a
    // point anywhere in that cell.
    EXPECT_NEAR(MB::av_PathPoints(v, 0).y, 10.5f, 0.6f) << "point 0 at the target's end";
    Morrak_Boss_fn_UnmarkCell(boss);
    EXPECT_EQ(Cell(10, 15), 0);
    Morrak_Boss_fn_MarkCell(boss);
    EXPECT_EQ(Cell(10, 15), 2);
}

// The phase stays at 3 after a failed search, which is why the next call plans again. The
// destination moves from the target at x = 2.5 towards the double at x = -5.5, giving 2.5 - 1.5 =
// 1.0.
TEST_F(BossNavigation, noPathPullsTheDestination15ShortAndPlansAgain) {
    Place(hero, {2.5f, 10.5f, 0.0f});
    Stand({-5.5f, 10.5f, 0.0f}); // off the grid: the search finds nothing
    Block({-2.0f, 9.0f, 0.0f}, {-1.9f, 12.0f, 3.0f});
    MB::mi_ActionPhase(v) = 3;
    MB::mv_Destination(v) = MB::mv_TargetPosition(v);
    Run();
    EXPECT_EQ(MB::mi_PathResult(v), -100);
    EXPECT_EQ(MB::mi_ActionPhase(v), 3);
    EXPECT_NEAR(MB::mv_Destination(v).x, 1.0f, 1e-4f) << "1.5 m short of the target on the straight line";
    Run();
    EXPECT_EQ(MB::mi_PathResult(v), -100) << "planned again every frame";
}

// With equal y the direction is 0 and with equal x it is 1. Otherwise the signs of the step
// decide: +x -y gives 2, +x +y gives 3, -x -y gives 4 and -x +y gives 5. Point 3 to point 2, for
// example, is (2, -1), so 2.
TEST_F(BossNavigation, stepDirectionsByAxisAndQuadrant) {
    Path({{0, 0, 0}, {0, 5, 0}, {3, 0, 0}, {1, 1, 0}, {2, 2, 0}, {-1, -1, 0}});
    struct Case {
        int32_t i, j, direction;
    } cases[] = {{0, 1, 1}, {0, 2, 0}, {0, 4, 3}, {3, 2, 2}, {4, 0, 4}, {2, 4, 5}, {3, 5, 4}, {5, 3, 3}};
    for (const Case &c : cases) {
        int32_t d = -1;
        Morrak_Boss_fn_StepDirection(boss, &d, c.i, c.j);
        EXPECT_EQ(d, c.direction) << c.i << " to " << c.j;
    }
}

// Simplifying works in two passes over the same array. The first keeps the starting point of each
// run of equal directions, so the very last point, the double's own end, drops out. The second
// skips the points between two that see each other. k returns the new count.
TEST_F(BossNavigation, runsOfOneDirectionCollapseAndStringPullingKeepsTheFarthestVisible) {
    Path({{20, 20, 0}, {21, 20, 0}, {22, 20, 0}, {23, 20, 0}, {24, 20, 0}});
    int32_t k = 0;
    Morrak_Boss_fn_SimplifyPath(boss, &k, 5, 0);
    EXPECT_EQ(k, 1) << "one run: one point, before any string pulling";
    EXPECT_EQ(MB::av_PathPoints(v, 0).x, 20.0f);

    Path({{20, 20, 0}, {21, 20, 0}, {22, 20, 0}, {22, 21, 0}, {22, 22, 0}});
    Morrak_Boss_fn_SimplifyPath(boss, &k, 5, 0);
    EXPECT_EQ(k, 2) << "two runs: their first points";
    EXPECT_EQ(MB::av_PathPoints(v, 1).x, 22.0f);
    EXPECT_EQ(MB::av_PathPoints(v, 1).y, 20.0f);

    // A staircase keeps every corner; on open ground the pulling keeps the first and the farthest.
    const std::vector<MATH_tdst_Vector> stairs{{20, 20, 0}, {21, 20, 0}, {21, 21, 0}, {22, 21, 0},
                                               {22, 22, 0}, {23, 22, 0}, {23, 23, 0}};
    Path(stairs);
    Morrak_Boss_fn_SimplifyPath(boss, &k, 7, 0);
    EXPECT_EQ(k, 2);
    EXPECT_EQ(MB::av_PathPoints(v, 1).x, 23.0f);
    EXPECT_EQ(MB::av_PathPoints(v, 1).y, 22.0f) << "point 5, the last marked corner";

    // A wall beside the staircase's far half hides the far corners from the first point.
    OBJ_tdst_GameObject *wall = Block({21.3f, 21.3f, 0.0f}, {21.7f, 21.7f, 3.0f});
    Path(stairs);
    Morrak_Boss_fn_SimplifyPath(boss, &k, 7, 0);
    // The line from (20, 20) to (23, 22) passes y = 21 at x = 21.5. The corridor's upper edge lies
    // 0.6 above it there, at 21.6, inside the block, so point 5 can't be reached in one leg.
    EXPECT_GT(k, 2) << "the pulling stops at what the first point sees";
    EXPECT_EQ(MB::av_PathPoints(v, 0).x, 20.0f);
    int32_t free = 1;
    for (int32_t i = 0; i + 1 < k; ++i) {
        Morrak_Boss_fn_IsWayFree(boss, &free, &MB::av_PathPoints(v, i), &MB::av_PathPoints(v, i + 1), 0);
        EXPECT_EQ(free, 1) << "leg " << i << " is free";
    }
    Place(wall, {500, 500, 500});
}

TEST_F(BossNavigation, farthestVisibleSearchesTheFreeCorridors) {
    std::vector<MATH_tdst_Vector> line;
    // The points zigzag between y = 30 and 31 while x grows by 1, so the wall at x = 34.5 falls
    // between points 4 and 5.
    for (int i = 0; i < 9; ++i) line.push_back({30.0f + float(i), 30.0f + float(i % 2), 0.0f});
    Path(line);
    int32_t f = 0;
    Morrak_Boss_fn_FarthestVisible(boss, &f, 0, 9, 0);
    EXPECT_EQ(f, 8) << "all free: the last";
    Morrak_Boss_fn_FarthestVisible(boss, &f, 8, 9, 0);
    EXPECT_EQ(f, -1) << "nothing past the start";
    Block({34.4f, 29.0f, 0.0f}, {34.6f, 32.0f, 3.0f});
    Morrak_Boss_fn_FarthestVisible(boss, &f, 0, 9, 0);
    // The check fixes a range and not one index: the answer must lie past the start and short of
    // the wall.
    EXPECT_GE(f, 1);
    EXPECT_LE(f, 4) << "nothing beyond the wall";
    Morrak_Boss_fn_FarthestVisible(boss, &f, 5, 9, 0);
    EXPECT_EQ(f, 8);
}

TEST_F(BossNavigation, theCorridorIsOneMetreWideAndMayIgnoreAnObject) {
    const MATH_tdst_Vector a{40.0f, 40.0f, 0.0f}, b{40.0f, 50.0f, 0.0f};
    // The corridor is its two edges: a pole on an edge blocks, one between or beyond them does not.
    struct Case {
        float x;
        bool free;
    } cases[] = {{40.5f, false}, {39.5f, false}, {40.65f, true}, {39.35f, true}, {40.0f, true}};
    // For a way along x = 40 the edges run at 39.5 and 40.5. A pole at 40.65 covers 40.6 to 40.7
    // and misses the edge, while one at 40.5 covers 40.45 to 40.55 and is hit.
    for (const Case &c : cases) {
        OBJ_tdst_GameObject *pole = Block({c.x - 0.05f, 44.9f, 0.0f}, {c.x + 0.05f, 45.1f, 3.0f});
        int32_t free = -1;
        Morrak_Boss_fn_IsWayFree(boss, &free, &a, &b, 0);
        EXPECT_EQ(free, c.free) << c.x;
        Morrak_Boss_fn_IsWayFree(boss, &free, &a, &b, AIModel_Ref(pole));
        EXPECT_EQ(free, 1) << "the ignored object never blocks";
        // Moved far off so that the next case meets its own pole alone.
        Place(pole, {500, 500, 500});
    }
}

TEST_F(BossNavigation, walkingPassesThePointsDownToZero) {
    Path({{10.5f, 11.5f, 0.0f}, {12.5f, 13.5f, 0.0f}});
    MB::mi_PathIndex(v) = 1;
    MB::mi_LegToCheck(v) = 0;
    int32_t arrived = 0;
    Stand({12.5f, 15.5f, 0.0f});
    Morrak_Boss_fn_FollowPathPoint(boss, &arrived);
    EXPECT_EQ(arrived, 0);
    EXPECT_FLOAT_EQ(MB::mf_PointDistance(v), 4.0f);
    Stand({12.5f, 13.6f, 0.0f});
    Morrak_Boss_fn_FollowPathPoint(boss, &arrived);
    Stand({12.5f, 13.4f, 0.0f}); // the same distance: not yet passed
    Morrak_Boss_fn_FollowPathPoint(boss, &arrived);
    EXPECT_EQ(MB::mi_PathIndex(v), 1);
    Stand({12.5f, 13.0f, 0.0f});
    Morrak_Boss_fn_FollowPathPoint(boss, &arrived);
    EXPECT_EQ(arrived, 0);
    EXPECT_EQ(MB::mi_PathIndex(v), 0) << "passed: the next point";
    EXPECT_EQ(MB::mi_PathFlags(v), 4) << "turn first";
    // Without this reset the next point would be passed at once: its squared distance from here is
    // 4 + 2.25 = 6.25, more than the small value left by the old point.
    EXPECT_EQ(MB::mf_PointDistance(v), 1.0e9f);
    Stand({10.5f, 11.0f, 0.0f});
    Morrak_Boss_fn_FollowPathPoint(boss, &arrived);
    Stand({10.5f, 12.1f, 0.0f});
    Morrak_Boss_fn_FollowPathPoint(boss, &arrived);
    EXPECT_EQ(arrived, 1) << "the last point passed";
}

TEST_F(BossNavigation, theEndAndLegChecksRunOneFrameIn11) {
    Path({{10.5f, 12.0f, 0.0f}});
    Place(hero, {20.5f, 10.5f, 0.0f}); // 10 m from the path's end
    Stand({10.5f, 15.5f, 0.0f});
    MB::mi_LegToCheck(v) = 1;
    MB::mi_PathIndex(v) = 0;
    int32_t arrived = 0, posts = 0;
    // Any 22 frames in a row hold exactly two that fall on the same step of 11, so two posts are
    // expected whichever step the check uses.
    for (int frame = 0; frame < 22; ++frame) {
        AI_guc_FrameCounter = uint8_t(frame);
        MB::mf_PointDistance(v) = 1.0e9f;
        Morrak_Boss_fn_FollowPathPoint(boss, &arrived);
        // The comparison adds 1 for the wanted result and 0 for others, so different posts do not
        // disturb the count.
        for (int64_t r : Posted()) posts += r == R(10001, 100001);
    }
    EXPECT_EQ(posts, 2) << "the target left the path's end";
    WallBetween();
    Place(hero, {10.5f, 10.5f, 0.0f});
    Stand({10.5f, 15.5f, 0.0f});
    posts = 0;
    for (int frame = 0; frame < 22; ++frame) {
        AI_guc_FrameCounter = uint8_t(frame);
        // The double stands 5 m from the hero, squared 25, outside the limit of 16, so the leg
        // does not end by arrival while the wall is being tested.
        Morrak_Boss_fn_FollowLastLeg(boss, &arrived, 16.0f);
        for (int64_t r : Posted()) posts += r == R(10001, 100002);
    }
    EXPECT_EQ(posts, 2) << "the last leg is blocked";
}

} // namespace
