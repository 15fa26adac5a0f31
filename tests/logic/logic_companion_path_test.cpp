// The companion's walk along her planned path: arrival, re-planning and the
// ladder test at a crossing between cells marked for it.
#include <gtest/gtest.h>

#include <cstring>

#include "TaliseLayout.h"
#include "logic/companion/Talise.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/shared/AIModel.h"
#include "support/combat_arena.h"
#include "tests/engine/collision/col_event_lines.h"

namespace {

using T = SlotsTalise;

class CompanionPath : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        MakeGrid();
        walker = ModelObject<SlotsTalise>(0);
        AI_tdst_Instance *v = Vars(walker);
        // Points 3, 2, 1, 0 along y = 10.5, walked from 3 down to 0.
        for (int i = 0; i < 4; ++i) T::mv_PathPoints(v, i) = {10.5f + 3.0f * float(i), 10.5f, 0.0f};
        T::mi_PathIndex(v) = 3;
        T::mf_ArrivalDistance(v) = 0.5f;
        T::mo_Goal(v) = AIModel_Ref(hero);
        StandAt(3);
    }
    void StandAt(int point) {
        const MATH_tdst_Vector p = T::mv_PathPoints(Vars(walker), point);
        T::mv_LastPosition(Vars(walker)) = {p.x + 0.2f, p.y, 0.0f};
    }
    void Step(int32_t replan = 0) { Talise_fn_FollowPath(walker, replan); }
    OBJ_tdst_GameObject *walker = nullptr;
};

TEST_F(CompanionPath, ReachingAPointTakesTheLadderOnlyBetweenCellsMarkedAsAPair) {
    struct Case {
        uint8_t here, before;
        int32_t jump;
    } cases[] = {{0x2, 0x4, 1}, {0x4, 0x2, 1}, {0x2, 0x2, 0}, {0x4, 0x4, 0}, {0x6, 0x0, 0}, {0x0, 0x6, 0}};
    // A ladder beside point 3 that she meets at mid-height: the ladder test traces and starts nothing.
    OBJ_tdst_GameObject *ladder = NativeObject({}, nullptr, OBJ_C_IdentityFlag_ColMap);
    const float box[6] = {-100, -100, -100, 100, 100, 100};
    std::memcpy(ladder->pst_BV, box, sizeof box);
    AddLineCobs(ladder, {{Line{{19.7f, 11.0f, -3.0f}, {19.7f, 11.0f, 3.0f}, 16}}});
    for (const Case &c : cases) {
        ResetTraces();
        T::mi_PathIndex(Vars(walker)) = 3;
        T::mi_PathCrossing(Vars(walker)) = 7;
        StandAt(3);
        Cell(19, 10) = c.here;   // point 3
        Cell(16, 10) = c.before; // point 2
        Step();
        EXPECT_EQ(T::mi_PathCrossing(Vars(walker)), c.jump) << int(c.here) << " then " << int(c.before);
        EXPECT_EQ(Traces("Talise is nor near the top or bottom of the ladder when tying to use it."), c.jump)
            << "the ladder test runs only at a crossing";
        EXPECT_EQ(T::mi_PathIndex(Vars(walker)), 2) << "on to the next point";
        EXPECT_FLOAT_EQ(T::mv_Waypoint(Vars(walker)).x, 16.5f);
    }
}

TEST_F(CompanionPath, ARefusedLadderReplansWhenRunningAndTheWalkEndsAtPointZero) {
    Cell(19, 10) = 0x2;
    Cell(16, 10) = 0x4;
    T::mi_MoveFlags(Vars(walker)) = 0x1;
    Step();
    // Her object and the hero share a cell: the new path is one point, which leaves the index.
    EXPECT_EQ(T::mi_PathCount(Vars(walker)), 1) << "the ladder was refused: planned again";
    EXPECT_EQ(T::mi_PathIndex(Vars(walker)), 3);

    T::mi_PathIndex(Vars(walker)) = 1;
    StandAt(1);
    Step();
    EXPECT_EQ(T::mi_PathIndex(Vars(walker)), 0) << "point 1 does not test cells";
    StandAt(0);
    T::mv_LastPosition(Vars(walker)).x += 0.2f; // 0.4 from point 0: inside the 0.5 arrival distance
    Step();
    EXPECT_EQ(T::mi_PathIndex(Vars(walker)), -1);
    EXPECT_EQ(T::mi_MoveFlags(Vars(walker)) & 0x2, 0x2) << "arrived";
    T::mi_MoveFlags(Vars(walker)) = 0;
    Step();
    EXPECT_EQ(T::mi_MoveFlags(Vars(walker)) & 0x2, 0x2) << "no point: arrived";
}

TEST_F(CompanionPath, WithoutAPathOrFarFromHerPointSheDoesNotMove) {
    T::mi_NoPath(Vars(walker)) = 1;
    Step();
    EXPECT_EQ(T::mi_PathIndex(Vars(walker)), 3);
    T::mi_NoPath(Vars(walker)) = 0;
    T::mv_LastPosition(Vars(walker)).y += 2.0f;
    Step();
    EXPECT_EQ(T::mi_PathIndex(Vars(walker)), 3) << "2 m off its point";
    T::mo_Goal(Vars(walker)) = 0;
    Step();
    EXPECT_EQ(T::mi_PathIndex(Vars(walker)), -1) << "nothing to follow";
}

} // namespace
