// The soldier's path on the arena's grid: planning round a wall, its own
// cell, no way through, direct mode, a path as long as its array; following with the arrival tolerance
// by speed, turn and blocked cells, and the teleport request when the way
// back is taken; going to its layout place; the teleport beside its target;
// what the combat manager is told before a search and a teleport;
// and the situation flags, among them the kept answer of his sight test.
#include <gtest/gtest.h>

#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/VellManPath.h"
#include "VantorLayout.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;
using Vec = MATH_tdst_Vector;

constexpr uint32_t kPathTrackKey = 0x320007cf;

class SoldierPath : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        MakeGrid();
        soldier = Soldier({10.5f, 10.5f, 0.0f}, true);
        vars = Vars(soldier);
        VM::mv_Position(vars) = {10.5f, 10.5f, 0.0f};
        VM::mi_PresenceState(vars) = 2;
        VM::mi_AttackTimerEnabled(vars) = 1;
    }
    static void SetCell(const Vec &p, int32_t value) { AI_EvalFunc_GRIDCellSet_C(&p, value); }
    int32_t PlanTo(const Vec &to) {
        int32_t out = -2;
        Enemy_fn_CheckPathTo(soldier, &out, &to);
        return out;
    }
    // What the combat manager is told before a path search or a teleport (open work: its calls are recorded).
    static const AIModel_tdst_Stub &Told() { return *AIModel_FindStub("CombatManager_fn_BeforePathSearch"); }
    // Track 2 runs the path behaviour.
    void OnPathTrack() { vars->apst_TrackFunction[2] = BindFunction(kPathTrackKey, [] { return 1000; }); }
    OBJ_tdst_GameObject *soldier = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

TEST_F(SoldierPath, APathRoundAWallEndsAtTheDestinationAndAvoidsItsCells) {
    for (int y = 5; y <= 15; ++y) SetCell({15.5f, float(y) + 0.5f, 1.0f}, 0x20);
    const int32_t index = PlanTo({20.5f, 10.5f, 0.0f});
    ASSERT_GE(index, 1);
    EXPECT_EQ(VM::mi_PathIndex(vars), index);
    EXPECT_FLOAT_EQ(VM::av_PathPoints(vars, 0).x, 20.5f);
    EXPECT_FLOAT_EQ(VM::av_PathPoints(vars, 0).y, 10.5f);
    for (int32_t i = 0; i <= index; ++i) {
        const Vec p = VM::av_PathPoints(vars, i);
        EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&p) & 0x20, 0) << "point " << i;
    }
    // Straight runs were dropped: no three points in a row on one line.
    for (int32_t i = 1; i < index; ++i) {
        const Vec a = VM::av_PathPoints(vars, i - 1), b = VM::av_PathPoints(vars, i), c = VM::av_PathPoints(vars, i + 1);
        const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        EXPECT_NE(cross, 0.0f) << "point " << i;
    }
    EXPECT_EQ(VM::mi_OnPath(vars), 1) << "the first step ran";
    const Vec next = VM::av_PathPoints(vars, index), aim = VM::mv_FacePoint(vars);
    EXPECT_FLOAT_EQ(aim.x, next.x) << "aiming at its next point";
    EXPECT_FLOAT_EQ(aim.y, next.y) << "aiming at its next point";
}

TEST_F(SoldierPath, ItsOwnCellNoWayThroughAndDirectMode) {
    OnPathTrack();
    VM::mi_PathIndex(vars) = 3;
    VM::av_PathPoints(vars, 0) = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(PlanTo({10.9f, 10.1f, 0.0f}), 3) << "a destination in its own cell leaves the path";
    EXPECT_FLOAT_EQ(VM::av_PathPoints(vars, 0).x, 1.0f);
    EXPECT_EQ(Told().ul_Calls, 0u) << "no search, nothing told to the combat manager";

    // The destination and every cell round it taken: the destination alone, farther than 2, on the path track.
    for (int x = 29; x <= 31; ++x)
        for (int y = 9; y <= 11; ++y) SetCell({float(x) + 0.5f, float(y) + 0.5f, 1.0f}, 32);
    ResetTraces();
    EXPECT_EQ(PlanTo({30.5f, 10.5f, 0.0f}), 0);
    EXPECT_FLOAT_EQ(VM::av_PathPoints(vars, 0).x, 30.5f);
    EXPECT_EQ(VM::mi_AttackTimerOn(vars), 1) << "the attack timer runs: the behaviour may choose a teleport";
    EXPECT_EQ(Traces("AI Error: No Path Available to destination"), 1) << "its destination is a grid wall";
    EXPECT_EQ(Told().ul_Calls, 1u) << "the combat manager told before the search";
    EXPECT_EQ(Told().pst_LastObject, combatManager);
    EXPECT_EQ(uint32_t(Told().i_LastInt), AIModel_Ref(soldier));

    VM::mi_PathIndex(vars) = -1;
    VM::mi_ActorFlags(vars) = 0x800000;
    EXPECT_EQ(PlanTo({40.0f, 41.0f, 0.0f}), 0) << "direct mode: the destination itself";
    EXPECT_FLOAT_EQ(VM::av_PathPoints(vars, 0).y, 41.0f);
    ResetTraces();
    PlanTo({});
    EXPECT_EQ(Traces("Not a Valid Position to check"), 1);
}

// A corridor winding through six walls, longer than the path array: the search writes its 100 points nearest the
// soldier and no more, and, every inner point on a soldier's cell (kept when straight runs are dropped), the path
// starts at point 99.
TEST_F(SoldierPath, APathOfAHundredPointsStartsAtItsLast) {
    for (int x = 9; x <= 23; ++x)
        for (int y = 19; y <= 40; ++y) {
            const bool edge = x == 9 || x == 23 || y == 19 || y == 40;
            const bool wall = x % 2 == 1 && !(y == (x % 4 == 3 ? 39 : 20));
            SetCell({float(x) + 0.5f, float(y) + 0.5f, 1.0f}, edge || wall ? 0x20 : 0x18);
        }
    VM::mv_Position(vars) = {10.1f, 20.1f, 0.0f}; // its start cell, short of reaching the point there
    VM::mi_TargetOrderWord(vars) = 12345;          // the word past the path's 100 points
    EXPECT_EQ(PlanTo({22.5f, 20.5f, 0.0f}), 99);
    for (int32_t i = 0; i < 100; ++i) {
        const Vec p = VM::mv_Path(vars, i);
        EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&p), 0x18) << "point " << i << " on the corridor";
    }
    EXPECT_FLOAT_EQ(VM::mv_Path(vars, 99).x, 10.5f) << "the last point is its own cell";
    EXPECT_FLOAT_EQ(VM::mv_Path(vars, 99).y, 20.5f);
    EXPECT_EQ(VM::mi_TargetOrderWord(vars), 12345);
}

TEST_F(SoldierPath, ArrivalTolerancesBySpeedTurnAndBlockedCell) {
    struct Case {
        const char *what;
        float speed, offset;
        bool turned, blocked, reached;
    } const cases[] = {
        {"walking, 0.49", 1.0f, 0.49f, false, false, true},  {"walking, 0.51", 1.0f, 0.51f, false, false, false},
        {"slow, 0.34", 0.5f, 0.34f, false, false, true},     {"slow, 0.36", 0.5f, 0.36f, false, false, false},
        {"just turned, 1.4", 1.0f, 1.4f, true, false, true}, {"just turned, 1.6", 1.0f, 1.6f, true, false, false},
        {"blocked, 0.36", 1.0f, 0.36f, false, true, false},  {"blocked after a turn", 1.0f, 0.4f, true, true, false},
    };
    for (const Case &c : cases) {
        const Vec speed{c.speed, 0.0f, 0.0f};
        AI_EvalFunc_DYNSpeedSet_C(soldier, &speed);
        VM::mv_Facing(vars) = {1.0f, 0.0f, 0.0f};
        VM::mf_LastTurnTime(vars) = c.turned ? AI_EvalFunc_TIMEGet_C() : -10.0f;
        VM::mi_LeftCell(vars) = c.blocked ? 32 : 0;
        VM::mi_PathIndex(vars) = 1;
        VM::av_PathPoints(vars, 1) = {10.5f + c.offset, 10.5f, 1.0f};
        VM::av_PathPoints(vars, 0) = {12.5f, 1.5f, 1.0f}; // on a free cell
        VellMan_fn_FollowPath(soldier);
        EXPECT_EQ(VM::mi_PathIndex(vars), c.reached ? 0 : 1) << c.what;
        if (c.reached) {
            EXPECT_EQ(VM::mi_PathCellFlags(vars), 0) << c.what;
        }
    }
    VM::mi_PathIndex(vars) = 0;
    VM::av_PathPoints(vars, 0) = {10.6f, 10.5f, 1.0f};
    VellMan_fn_FollowPath(soldier);
    EXPECT_EQ(VM::mi_PathIndex(vars), -1);
    EXPECT_EQ(VM::mi_OnPath(vars), 0) << "past the destination";
}

TEST_F(SoldierPath, BlockedWithTheWayBackOnSoldiersCellsItAsksForATeleport) {
    OnPathTrack();
    VM::mi_LeftCell(vars) = 32; // blocked
    VM::mi_PathIndex(vars) = 2;
    VM::av_PathPoints(vars, 2) = {20.5f, 20.5f, 1.0f};
    VM::av_PathPoints(vars, 0) = {2.5f, 1.5f, 1.0f};
    struct Case {
        int32_t second;
        bool timerOn, asks;
    } const cases[] = {{0x18, false, true}, {0, false, false}, {0x18, true, false}};
    for (const Case &c : cases) {
        SetCell({3.5f, 1.5f, 1.0f}, c.second);
        VM::av_PathPoints(vars, 1) = {3.5f, 1.5f, 1.0f};
        VM::mi_AttackTimerOn(vars) = c.timerOn;
        VM::mf_AttackTimer(vars) = -1.0f;
        ResetTraces();
        VellMan_fn_FollowPath(soldier);
        EXPECT_EQ(Traces("AI DEBUG: Request a Teleport since we are going to our original spot, but cant"),
                  c.asks ? 1 : 0);
        EXPECT_FLOAT_EQ(VM::mf_AttackTimer(vars), c.asks ? AI_EvalFunc_TIMEGet_C() : -1.0f) << "the attack timer starts";
    }
}

TEST_F(SoldierPath, GoingToTheLayoutPlace) {
    ResetTraces();
    VellMan_fn_GoToLayoutPosition(soldier);
    EXPECT_EQ(Traces("AI Error: Bad Destination for actor. Check if the WP is not on a Grid Wall (32)"), 1)
        << "no target and no order from the hero";

    VM::mo_Target(vars) = AIModel_Ref(hero);
    VM::mf_TargetPosX(vars) = 3.0f;
    VM::mf_TargetPosY(vars) = 4.0f;
    VM::mv_LayoutPoint(vars) = {20.0f, 10.0f, 0.0f};
    VM::mv_OrderPoint(vars) = {16.0f, 10.0f, 0.0f};
    VellMan_fn_GoToLayoutPosition(soldier);
    EXPECT_FLOAT_EQ(VM::mv_OrderPoint(vars).x, 16.0f) << "within 4.5 of the layout place";
    EXPECT_FLOAT_EQ(VM::mv_FacePoint(vars).x, 3.0f) << "aims at the target's position";
    VM::mv_OrderPoint(vars) = {15.0f, 10.0f, 0.0f};
    VellMan_fn_GoToLayoutPosition(soldier);
    EXPECT_FLOAT_EQ(VM::mv_OrderPoint(vars).x, 20.0f);

    // With a path target asked for (option 2) and the combat manager free, the place is planned to.
    VM::mi_MoveOptions(vars) = 2;
    VM::mi_ActorFlags(vars) = 0x800000; // direct mode shows the planned point
    VellMan_fn_GoToLayoutPosition(soldier);
    EXPECT_FLOAT_EQ(VM::av_PathPoints(vars, 0).x, 20.0f);
    EXPECT_EQ(VM::mi_PathIndex(vars), 0);

    // Option 1 faces the wanted direction from where the soldier stands.
    VM::mi_MoveOptions(vars) = 3;
    VM::mv_WantedDirection(vars) = {0.0f, 2.0f, 1.0f};
    VellMan_fn_GoToLayoutPosition(soldier);
    const Vec aim = VM::mv_FacePoint(vars);
    EXPECT_FLOAT_EQ(aim.x, 10.5f);
    EXPECT_FLOAT_EQ(aim.y, 11.5f);
}

TEST_F(SoldierPath, TheTeleportBesideTheTarget) {
    Block({0.0f, 0.0f, -1.0f}, {60.0f, 60.0f, 0.0f});
    Place(hero, {20.5f, 20.5f, 0.0f});
    Vec p{};
    VellMan_fn_TeleportNearTarget(soldier);
    AI_EvalFunc_OBJPosGet_C(soldier, &p);
    EXPECT_EQ(VM::mi_PathIndex(vars), -1) << "no return point and no path: nothing";
    EXPECT_FLOAT_EQ(p.x, 10.5f);

    VM::mv_HomePosition(vars) = {11.0f, 10.5f, 0.0f};
    VellMan_fn_TeleportNearTarget(soldier);
    EXPECT_EQ(VM::mi_PathIndex(vars), 0);
    EXPECT_FLOAT_EQ(VM::av_PathPoints(vars, 0).y, 10.50001f) << "the return point, nudged";
    AI_EvalFunc_OBJPosGet_C(soldier, &p);
    EXPECT_FLOAT_EQ(p.x, 10.5f) << "within 1.5 of it: no teleport";
    EXPECT_EQ(Told().ul_Calls, 0u) << "nothing told to the combat manager without a teleport";

    // Beside the target: 0.5 inside its reach (2) plus margin (1), towards the return point 1.5 from it; the
    // free walk from the target stops at its last step (0.9 / 2.5 of the way) before that point.
    VM::mv_Position(vars) = {40.0f, 40.0f, 0.0f};
    VM::mo_Target(vars) = AIModel_Ref(hero);
    VM::mf_AttackReach(vars) = 2.0f;
    VM::mf_ReachExtra(vars) = 1.0f;
    VM::mv_HomePosition(vars) = {22.0f, 20.5f, 0.0f};
    VellMan_fn_TeleportNearTarget(soldier);
    AI_EvalFunc_OBJPosGet_C(soldier, &p);
    EXPECT_NEAR(p.x, 20.5f + 0.72f * 2.5f, 1e-3f);
    EXPECT_NEAR(p.y, 20.5f, 1e-4f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f) << "on the ground";
    EXPECT_EQ(VM::mi_PathIndex(vars), 0);
    EXPECT_FLOAT_EQ(VM::av_PathPoints(vars, 0).x, p.x);
    EXPECT_EQ(Told().ul_Calls, 1u) << "the combat manager told before the teleport beside the target";
    EXPECT_EQ(uint32_t(Told().i_LastInt), AIModel_Ref(soldier));
}

TEST_F(SoldierPath, SituationFlags) {
    VM::mv_Facing(vars) = {1.0f, 0.0f, 0.0f};
    VM::mi_ForceUpdate(vars) = 1;
    VM::mi_CombatFlags(vars) = 0x1000 | 0x400000;
    VM::mf_LandingTime(vars) = AI_EvalFunc_TIMEGet_C();
    VM::mf_LastTurnTime(vars) = AI_EvalFunc_TIMEGet_C() - 1.0f;
    VellMan_fn_UpdateSituationFlags(soldier);
    const int32_t flags = VM::mi_CombatFlags(vars);
    EXPECT_EQ(VM::mi_PreviousFlags(vars), 0x1000 | 0x400000);
    EXPECT_EQ(flags & 0x1000, 0) << "no target: not in sight";
    EXPECT_EQ(flags & 0x02, 0) << "the contact is fresh";
    EXPECT_EQ(flags & 0x01, 0x01) << "the last turn is a second old";
    EXPECT_EQ(flags & 0x400000, 0) << "nothing ahead for the probe to meet";

    Block({0.0f, 0.0f, -1.0f}, {60.0f, 60.0f, 0.0f});
    VM::ai_WeaponHitActive(vars, 2) = 1;
    VM::mf_LandingTime(vars) = AI_EvalFunc_TIMEGet_C() - 1.0f;
    VM::mf_LastTurnTime(vars) = AI_EvalFunc_TIMEGet_C();
    VellMan_fn_UpdateSituationFlags(soldier);
    EXPECT_EQ(VM::mi_CombatFlags(vars) & 0x400000, 0x400000) << "the probe meets the floor ahead";
    EXPECT_EQ(VM::mi_CombatFlags(vars) & 0x04, 0x04) << "a weapon's hit";
    EXPECT_EQ(VM::mi_CombatFlags(vars) & 0x03, 0x02);
    EXPECT_EQ(VM::mi_CombatFlags(vars) & 0x800000, 0) << "no target: the way behind is not probed";
}

} // namespace

namespace {

// With a target, the bit 0x1000 keeps what the sight test answered: his ray
// to the target's hit point (the hero's bone 1, 1.2 above him), cast again
// after 1.5 s; between rays the bit it keeps is the answer.
TEST_F(SoldierPath, TheSightBitKeepsTheLastAnswerOfTheSightTest) {
    Place(hero, {4.5f, 10.5f, 0.0f});
    OBJ_tdst_GameObject *hitPoint = Zoned({4.5f, 10.5f, 1.2f}, {});
    SlotsVantor::mo_Bone1(Vars(hero)) = AIModel_Ref(hitPoint);
    VM::mo_Target(vars) = AIModel_Ref(hero);
    const float now = AI_EvalFunc_TIMEGet_C();
    struct Case {
        const char *what;
        bool wall;
        float since;
        int32_t before, after;
    } const cases[] = {{"in sight: a ray meets him", false, 2.0f, 0, 0x1000},
                       {"a wall between, within 1.5 s: the kept answer", true, 1.0f, 0x1000, 0x1000},
                       {"a wall between, after 1.5 s: a ray meets the wall", true, 2.0f, 0x1000, 0}};
    for (const Case &c : cases) {
        if (c.wall) Block({7.0f, 8.0f, -1.0f}, {7.5f, 13.0f, 4.0f});
        VM::mi_CombatFlags(vars) = c.before;
        VM::mf_SightCheckTime(vars) = now - c.since;
        VM::mv_LookPoint(vars) = {};
        VellMan_fn_UpdateSituationFlags(soldier);
        EXPECT_EQ(VM::mi_CombatFlags(vars) & 0x1000, c.after) << c.what;
        EXPECT_FLOAT_EQ(VM::mv_LookPoint(vars).z, 1.2f) << c.what << ": he looks at the target's hit point";
    }
}

} // namespace
