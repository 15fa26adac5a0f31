// The companion's walk along its path points: arrival, re-planning and the
// jump between cells marked for it.
#include <gtest/gtest.h>

#include "TaliseLayout.h"
#include "logic/companion/Talise.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/combat_arena.h"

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
        T::mv_LastPosition(Vars(walker)).x = p.x + 0.2f;
        T::mv_LastPosition(Vars(walker)).y = p.y;
    }
    void Step(int32_t replan = 0) { Talise_fn_FollowPathPoints(walker, replan); }
    OBJ_tdst_GameObject *walker = nullptr;
};

TEST_F(CompanionPath, ReachingAPointJumpsOnlyBetweenCellsMarkedAsAPair) {
    struct Case {
        uint8_t here, before;
        int32_t jump;
    } cases[] = {{0x2, 0x4, 1}, {0x4, 0x2, 1}, {0x2, 0x2, 0}, {0x4, 0x4, 0}, {0x6, 0x0, 0}, {0x0, 0x6, 0}};
    for (const Case &c : cases) {
        AIModel_ResetStubs();
        T::mi_PathIndex(Vars(walker)) = 3;
        T::mi_PathCrossing(Vars(walker)) = 7;
        StandAt(3);
        Cell(19, 10) = c.here;   // point 3
        Cell(16, 10) = c.before; // point 2
        Step();
        EXPECT_EQ(T::mi_PathCrossing(Vars(walker)), c.jump) << int(c.here) << " then " << int(c.before);
        EXPECT_EQ(AIModel_FindStub("Talise_fn_StartJump")->ul_Calls, uint32_t(c.jump));
        EXPECT_EQ(T::mi_PathIndex(Vars(walker)), 2) << "on to the next point";
        EXPECT_FLOAT_EQ(T::mv_Waypoint(Vars(walker)).x, 16.5f);
    }
}

TEST_F(CompanionPath, ARefusedJumpReplansWhenAskedAndTheWalkEndsAtPointZero) {
    Cell(19, 10) = 0x2;
    Cell(16, 10) = 0x4;
    T::mi_MoveFlags(Vars(walker)) = 0x1;
    Step();
    EXPECT_EQ(AIModel_FindStub("Talise_fn_UpdateNavTargets")->ul_Calls, 1u) << "the jump was refused";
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

TEST_F(CompanionPath, ABusyOrFarCompanionDoesNotMove) {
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
