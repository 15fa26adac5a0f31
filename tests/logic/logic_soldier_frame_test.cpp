// The soldier's frame update: the placement store and its cell probes, the
// target vectors, the point to face and the turn, the attack permission and
// the target pressure behind it, the state word's clearing, the walk along
// grid cells, the fall out of the world and the frame track's stillness rule.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>

#include "CombatActorLayout.h"
#include "CombatMgrLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/animation/ACTstruct.h"
#include "engine/animation/ANIstruct.h"
#include "logic/combat/MatrixLayout.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManDecisions.h"
#include "logic/combat/VellManFrame.h"
#include "logic/combat/VellManPlacement.h"
#include "logic/combat/VellManQueries.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/ModelStubs.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;
using V = MATH_tdst_Vector;

constexpr float kPi = 3.14159265f;

// Compares component by component with an absolute tolerance of 1e-4. The checks are non-fatal, so
// one call can report up to three wrong components, each carrying the same label.
void ExpectNear(const V &got, const V &want, const char *what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// The fixture places one soldier in the arena and keeps both the object and its instance. Tests
// seed slots through vars, call an update on soldier and read the slots back. hero, companion and
// combatManager come from CombatArena.
class SoldierFrame : public CombatArena {
protected:
    // The base set-up has to come first, because Soldier() builds on the arena. Position and sight
    // are then written straight into the slots, so a test may call an update that reads them
    // without storing the placement first. The point (10.5, 10.5) is the middle of cell (10, 10),
    // and the sight looks along -y.
    void SetUp() override {
        CombatArena::SetUp();
        soldier = Soldier({10.5f, 10.5f, 0.0f});
        vars = Vars(soldier);
        VM::mv_Position(vars) = {10.5f, 10.5f, 0.0f};
        VM::mv_Facing(vars) = {0.0f, -1.0f, 0.0f};
    }
    // A track takes no arguments and finds its soldier through the current context, so the scope
    // has to stay alive until the track has returned.
    int Run(int (*track)()) {
        ContextScope scope(soldier);
        return track();
    }
    // The lookup result is dereferenced unchecked, so the name must be that of an existing stub.
    static AIModel_tdst_Stub &Stub(const char *name) { return *AIModel_FindStub(name); }
    // The output starts at -1 in each component, a point that no case expects, so a walk that left
    // it unwritten would show as a mismatch.
    V Walk(const V &from, const V &to) const {
        V out{-1.0f, -1.0f, -1.0f};
        VellMan_fn_WalkLineOnGrid(soldier, &out, 0, 0, &from, &to);
        return out;
    }
    OBJ_tdst_GameObject *soldier = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

TEST_F(SoldierFrame, ThePlacementReadsTheFourNeighboursWhileItsOwnMarkIsLifted) {
    MakeGrid();
    // Facing -y: ahead is (10, 9), behind (10, 11); sight x up points to -x, (9, 10).
    Cell(10, 9) = 32;
    // The five cells hold five different values (32, 16, 8, 4 and 2), so a probe that read the
    // wrong neighbour would put a recognisable number in its slot.
    Cell(10, 11) = 16;
    Cell(9, 10) = 8;
    Cell(11, 10) = 4;
    // This value must be in the cell before the grid mark is set. The mark saves what it covers,
    // and a later write would replace the mark instead of lying under it.
    Cell(10, 10) = 2;
    // The soldier's mark (32) stands in its own cell, whose value 2 it saved.
    VM::mi_GridUse(vars) = 1;
    Enemy_fn_UpdateGridMark(soldier);
    // A precondition for the rest: if the mark were not in the cell now, reading 2 later would say
    // nothing about lifting it.
    ASSERT_EQ(Cell(10, 10), 32);
    Place(soldier, {10.5f, 10.5f, 0.25f});
    // The position slot is emptied after the object has moved, so the value expected below, with
    // its height of 0.25, can only come from the object's own placement.
    VM::mv_Position(vars) = {};
    VellEnemy_fn_StorePlacement(soldier);
    ExpectNear(VM::mv_Position(vars), {10.5f, 10.5f, 0.25f}, "position");
    ExpectNear(VM::mv_Facing(vars), {0.0f, -1.0f, 0.0f}, "sight");
    EXPECT_EQ(VM::mi_StrafeFlagsA(vars), 2) << "its own cell, read while its mark is lifted";
    EXPECT_EQ(VM::mi_CellFlags(vars), 32) << "a neighbour's mark ahead";
    EXPECT_EQ(VM::mi_CellBehind(vars), 16);
    EXPECT_EQ(VM::mi_RightCell(vars), 8);
    EXPECT_EQ(VM::mi_LeftCell(vars), 4);
    EXPECT_EQ(Cell(10, 10), 32) << "its mark put back after the reads";
}

TEST_F(SoldierFrame, WithoutGridsThePlacementStoresOnlyPositionAndSight) {
    Place(soldier, {3.0f, 4.0f, 5.0f});
    // An arbitrary value that must survive: this test makes no grid, so the probes have nothing to
    // read and must leave the slot as it was.
    VM::mi_CellFlags(vars) = 77;
    VellEnemy_fn_StorePlacement(soldier);
    ExpectNear(VM::mv_Position(vars), {3.0f, 4.0f, 5.0f}, "position");
    EXPECT_EQ(VM::mi_CellFlags(vars), 77);
}

TEST_F(SoldierFrame, TargetVectorsKeepTheLayoutPointForTheSameTargetAndDropItForAnother) {
    MakeGrid();
    // Only the slot is changed here, while the soldier object still stands at (10.5, 10.5). The
    // expected vectors therefore show that the update takes its own position from mv_Position.
    // With the target at the origin the horizontal length is 5, giving 3/5 and 4/5, and the full
    // length is the root of 9 + 16 + 1.
    VM::mv_Position(vars) = {3.0f, 4.0f, 1.0f};
    Place(hero, {0.0f, 0.0f, 0.0f});
    VellEnemy_fn_UpdateTargetVectors(soldier, hero);
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_Target(vars)), hero);
    ExpectNear(VM::mv_ToTarget(vars), {-3.0f, -4.0f, -1.0f}, "target - own");
    ExpectNear(VM::mv_ToTargetFlat(vars), {-0.6f, -0.8f, 0.0f}, "horizontal");
    const float n = std::sqrt(26.0f);
    ExpectNear(VM::mv_ToTargetDir(vars), {-3.0f / n, -4.0f / n, -1.0f / n}, "normalised");
    ExpectNear(VM::mv_AwayFromTarget(vars), {3.0f, 4.0f, 1.0f}, "own - target");
    ExpectNear(VM::mv_OtherSight(vars), {0.6f, 0.8f, 0.0f}, "away, horizontal");
    ExpectNear(VM::mv_FromTarget(vars), {3.0f / n, 4.0f / n, 1.0f / n}, "away, normalised");
    EXPECT_EQ(VM::mf_TargetPosX(vars), 0.0f);
    // The expected cell point is worked out with the grid's own snap function, so the test does
    // not depend on where in a cell a snapped point lies.
    V firstSnap{};
    const V heroAt{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_GRIDPosSnap_C(&heroAt, &firstSnap);
    ExpectNear(VM::mv_TargetCell(vars), firstSnap, "the snapped target position");

    // Seeded only now that the hero is the stored target. A call that changes the target resets
    // the point to zero and the row to -1, as the step with the companion shows, so values written
    // before the first call could not test the keeping.
    VM::mv_LayoutPoint(vars) = {7.0f, 7.0f, 7.0f};
    VM::mi_LayoutRow(vars) = 2;
    // The hero moves to another cell while staying the same target. The snap taken by the first
    // call must therefore pass into mv_PreviousTargetCell.
    Place(hero, {6.2f, 2.7f, 0.0f});
    VellEnemy_fn_UpdateTargetVectors(soldier, hero);
    ExpectNear(VM::mv_LayoutPoint(vars), {7.0f, 7.0f, 7.0f}, "the same target keeps its point");
    EXPECT_EQ(VM::mi_LayoutRow(vars), 2);
    ExpectNear(VM::mv_PreviousTargetCell(vars), firstSnap, "the previous snap");
    EXPECT_EQ(VM::mf_TargetPosX(vars), 6.2f);

    Place(companion, {1.0f, 4.0f, 1.0f});
    VellEnemy_fn_UpdateTargetVectors(soldier, companion);
    ExpectNear(VM::mv_LayoutPoint(vars), {}, "a new target drops the point");
    EXPECT_EQ(VM::mi_LayoutRow(vars), -1);
    EXPECT_EQ(AIModel_ResolveRef(VM::mo_Target(vars)), companion);

    // No target is valid input: the handle becomes 0, and the vectors are zeroed instead of
    // keeping those of the last target.
    VellEnemy_fn_UpdateTargetVectors(soldier, nullptr);
    EXPECT_EQ(VM::mo_Target(vars), 0u);
    for (const V &v : {VM::mv_ToTarget(vars), VM::mv_ToTargetFlat(vars), VM::mv_ToTargetDir(vars),
                       VM::mv_AwayFromTarget(vars), VM::mv_OtherSight(vars), VM::mv_FromTarget(vars),
                       VM::mv_TargetCell(vars), VM::mv_PreviousTargetCell(vars), VM::mv_TargetSight(vars)})
        ExpectNear(v, {}, "cleared without a target");
    EXPECT_EQ(VM::mi_AttackZone(vars), 0);
}

TEST_F(SoldierFrame, TheAttackSourceFacesItsPointOrFallsBackOnTheTargetOrTheSight) {
    // The point lies 3 to the side and 4 up. The height is dropped before normalising, so (3, 0,
    // 4) gives (1, 0, 0), a quarter turn from the sight along -y.
    const V beside{13.5f, 10.5f, 4.0f};
    VellEnemy_fn_SetAttackSource(soldier, &beside);
    ExpectNear(VM::mv_FacePoint(vars), beside, "the point");
    ExpectNear(VM::mv_WantedDirection(vars), {1.0f, 0.0f, 0.0f}, "horizontal towards the point");
    EXPECT_NEAR(VM::mf_WantedAngle(vars), kPi / 2.0f, 1e-4f);

    // This point differs from the soldier only in height, so its horizontal direction is null and
    // cannot be normalised. The fallback copies mv_AwayFromTarget as it stands, which is why the
    // expected vector keeps its length of 2.
    const V above{10.5f, 10.5f, 9.0f};
    VM::mv_AwayFromTarget(vars) = {2.0f, 0.0f, 0.0f};
    VM::mo_Target(vars) = AIModel_Ref(hero);
    VellEnemy_fn_SetAttackSource(soldier, &above);
    ExpectNear(VM::mv_WantedDirection(vars), {2.0f, 0.0f, 0.0f}, "right above: away from the target");
    // Only the handle is cleared, and mv_AwayFromTarget still holds (2, 0, 0). The result shows
    // that the handle decides between the two fallbacks, not the vector being null.
    VM::mo_Target(vars) = 0;
    VellEnemy_fn_SetAttackSource(soldier, &above);
    ExpectNear(VM::mv_WantedDirection(vars), {0.0f, -1.0f, 0.0f}, "right above, no target: the sight");
}

TEST_F(SoldierFrame, TheTurnFactorFollowsMotionComboLayoutSlotAndReaction) {
    // The cases fix an order of precedence: a listed action wins over a layout slot, and a slot
    // wins over a hit reaction. In motion a reaction lowers the factor from 1.3 to 1.2, while
    // standing it leaves 1.0. The first row sets all four conditions and still yields the 2.0 of
    // the listed action.
    struct Case {
        bool moving, combo, slot, reaction;
        float h;
    } const cases[] = {
        {true, true, true, true, 2.0f},    {true, false, true, true, 1.5f},  {true, false, false, true, 1.2f},
        {true, false, false, false, 1.3f}, {false, true, false, false, 2.0f}, {false, false, true, true, 1.1f},
        {false, false, false, true, 1.0f},
    };
    Frame();
    // The running action is 5, so writing 5 into the first listed action below makes the combo
    // condition true, and writing 0 makes it false.
    CombatActor::fn_SetAction(soldier, 5);
    for (const Case &c : cases) {
        Stub("CombatActor_fn_bIsInMotion").i_Answer = c.moving;
        Stub("CombatMgr_fn_bTestLayoutSlot").i_Answer = c.slot;
        VM::ai_ListedActions(vars, 0) = c.combo ? 5 : 0;
        VM::mi_HitReaction(vars) = c.reaction;
        VM::mi_StateBits(vars) = 0x1000000;
        VM::mf_MoveSpeed(vars) = 2.0f;
        // With such a high rate one call takes the speed from 0 to its ceiling, so the check below
        // reads the ceiling itself: 2.0 times the factor, for instance 3.0 for a factor of 1.5.
        VM::mf_SpeedFactor2(vars) = 1000.0f;
        // The boost is what lets the speed rise here; without a reason to turn it would fall. It
        // is refilled on each pass because the turn uses it up.
        VM::mf_TurnBoost(vars) = 5.0f;
        VM::mf_TurnSpeed(vars) = 0.0f;
        VellMan_fn_TurnTowardsFacing(soldier);
        EXPECT_FLOAT_EQ(VM::mf_TurnFactor(vars), c.h) << c.moving << c.combo << c.slot << c.reaction;
        EXPECT_EQ(VM::mi_TurningInMotion(vars), c.moving ? 1 : 0);
        EXPECT_FLOAT_EQ(VM::mf_TurnSpeed(vars), 2.0f * c.h) << "the speed reaches its maximum, slot 585 x h";
    }
}

TEST_F(SoldierFrame, TheTurnSpeedFallsBy90PerSecondAndTurnsTheSightByItsShare) {
    // The step length must be set before the frame that uses it. In 0.1 s the speed falls by 9,
    // from 10 to 1, and the step is 1 x 0.1 = 0.1. The sight covers that share of the quarter turn
    // from -y to +x, which leaves 0.9 of it as the wanted angle.
    RealStep = 0.1f;
    Frame();
    VM::mv_WantedDirection(vars) = {1.0f, 0.0f, 0.0f};
    VM::mf_TurnSpeed(vars) = 10.0f;
    VellMan_fn_TurnTowardsFacing(soldier);
    EXPECT_NEAR(VM::mf_TurnSpeed(vars), 1.0f, 1e-4f);
    EXPECT_NEAR(VM::mf_TurnStep(vars), 0.1f, 1e-4f);
    const V sight = VM::mv_Facing(vars);
    EXPECT_NEAR(std::atan2(sight.y, sight.x), -kPi / 2.0f + 0.1f * kPi / 2.0f, 1e-3f) << "a tenth of the way";
    V world{};
    AI_EvalFunc_OBJSightGet_C(soldier, &world);
    ExpectNear(world, sight, "the object turned with it");
    EXPECT_NEAR(VM::mf_WantedAngle(vars), 0.9f * kPi / 2.0f, 1e-3f);
}

TEST_F(SoldierFrame, WithNoTurnSpeedAndNothingAskingTheSightStaysAndItsAngleIsMeasured) {
    Frame();
    VM::mv_WantedDirection(vars) = {1.0f, 0.0f, 0.0f};
    // 99 is no possible result, so the quarter turn read afterwards proves that the angle is
    // measured even when the sight does not move.
    VM::mf_WantedAngle(vars) = 99.0f;
    VellMan_fn_TurnTowardsFacing(soldier);
    ExpectNear(VM::mv_Facing(vars), {0.0f, -1.0f, 0.0f}, "unchanged sight");
    EXPECT_EQ(VM::mf_TurnSpeed(vars), 0.0f);
    EXPECT_NEAR(VM::mf_WantedAngle(vars), kPi / 2.0f, 1e-4f);

    // Both slots are seeded again to tell holding from standing still. Without the queued message
    // the speed would fall and the angle would be measured; with it the update leaves both
    // untouched.
    VM::mf_TurnSpeed(vars) = 10.0f;
    VM::mf_WantedAngle(vars) = 99.0f;
    AI_tdst_Message stop{};
    stop.i_Id = 7;
    stop.i_Int1 = 10;
    AI_EvalFunc_MSGSend_C(soldier, &stop);
    VellMan_fn_TurnTowardsFacing(soldier);
    EXPECT_EQ(VM::mf_TurnSpeed(vars), 10.0f) << "a queued script stop holds the turn";
    EXPECT_EQ(VM::mf_WantedAngle(vars), 99.0f);
}

// Adds a state in which the attack permission is granted. Each test then spoils one condition or
// shifts one time, always relative to now.
class SoldierPermission : public SoldierFrame {
protected:
    // The clock is run on for a hundred frames before now is read, because the timestamps are set
    // some seconds back from it. The permission tests advance no further frame, so now stays the
    // current time throughout.
    void SetUp() override {
        SoldierFrame::SetUp();
        fighting = BindFunction(VellMan_C_MeleeDecisionKey, VellMan_MeleeDecisionTrack);
        for (int i = 0; i < 100; ++i) Frame();
        now = AI_EvalFunc_TIMEGet_C();
        Ready();
    }
    // Everything allows the permission.
    void Ready() {
        // The permission also depends on which function runs in track slot 2. It has to be the
        // bound melee decision, and a null pointer there is one of the bars below.
        vars->apst_TrackFunction[2] = fighting;
        VM::mi_CanStrikeFromPlace(vars) = 1;
        VM::mo_Target(vars) = AIModel_Ref(hero);
        VM::mi_LayoutRow(vars) = 0;
        // The block began 5 s ago and holds for 1 s, so it is long over. The last bar moves the
        // start to 0.5 s ago, which is still inside the hold.
        VM::mf_BlockStart(vars) = now - 5.0f;
        VM::mf_BlockHold(vars) = 1.0f;
        VM::mf_PermissionBase(vars) = 4.0f;
        VM::mf_Gauge2(vars) = 150.0f; // 50 once wrapped: the limit falls by 1
        SlotsCombatActor::mf_Gauge2Rate(vars) = 7.0f;
    }
    // Zeroing mf_PermissionTime makes the periodic update due, so the call decides afresh instead
    // of keeping the earlier value.
    int32_t Permission(float comboAgo) {
        VM::mf_LastComboTime(vars) = now - comboAgo;
        VM::mf_PermissionTime(vars) = 0.0f;
        VellMan_fn_UpdateAttackPermission(soldier);
        return VM::mi_AttackPermission(vars);
    }
    AI_tdst_Function *fighting = nullptr;
    float now = 0.0f;
};

TEST_F(SoldierPermission, TheLastComboMustLieFurtherBackThanTheLimitLessTheGauge) {
    // The base is 4 and the gauge takes off 1, so the limit is 3 s: a combo 3.1 s ago is far
    // enough back and one 2.9 s ago is not. With an empty gauge the limit is the full 4, and 3.9
    // fails.
    EXPECT_EQ(Permission(3.1f), 1);
    EXPECT_FLOAT_EQ(VM::mf_Gauge2(vars), 157.0f) << "the gauge grows by its rate";
    EXPECT_FLOAT_EQ(VM::mf_PermissionTime(vars), now);
    // The gauge has to be set back, because the call before raised it to 157, which would shift
    // the limit.
    VM::mf_Gauge2(vars) = 150.0f;
    EXPECT_EQ(Permission(2.9f), 0);
    VM::mf_Gauge2(vars) = 0.0f;
    EXPECT_EQ(Permission(3.9f), 0) << "an empty gauge leaves the whole base";

    // The last update was 1 s ago and the period is 2 s, so none is due. A combo at this very
    // moment would deny the permission if it were decided again, so the kept 1 shows that it was
    // not.
    VM::mi_AttackPermission(vars) = 1;
    VM::mf_PermissionPeriod(vars) = 2.0f;
    VM::mf_PermissionTime(vars) = now - 1.0f;
    VM::mf_LastComboTime(vars) = now;
    VellMan_fn_UpdateAttackPermission(soldier);
    EXPECT_EQ(VM::mi_AttackPermission(vars), 1) << "between updates the permission keeps its value";
}

TEST_F(SoldierPermission, AnyBarClearsThePermissionAtOnce) {
    const std::function<void()> bars[] = {
        [&] { VM::mi_CanStrikeFromPlace(vars) = 0; },
        [&] { VM::mo_Target(vars) = 0; },
        [&] { VM::mi_SpecialState(vars) = 2; },
        [&] { VM::mi_LayoutRow(vars) = -1; },
        [&] { vars->apst_TrackFunction[2] = nullptr; },
        [&] { VM::mf_BlockStart(vars) = now - 0.5f; },
    };
    for (size_t i = 0; i < std::size(bars); ++i) {
        Ready();
        // Ready() does not touch this slot, so without the reset the special state set by the
        // third bar would carry over into the later ones.
        VM::mi_SpecialState(vars) = 0;
        bars[i]();
        // The permission stands and was updated just now, so the 0 read below comes from the bar
        // rather than from a due update. The gauge staying at 150 shows that a barred call never
        // reaches the gauge step.
        VM::mi_AttackPermission(vars) = 1;
        VM::mf_PermissionTime(vars) = now;
        VellMan_fn_UpdateAttackPermission(soldier);
        EXPECT_EQ(VM::mi_AttackPermission(vars), 0) << "bar " << i;
        EXPECT_FLOAT_EQ(VM::mf_Gauge2(vars), 150.0f) << "bar " << i << ": no gauge step";
    }
}

TEST_F(SoldierFrame, TheTargetPressureIsItsAttackersPerRingSlot) {
    using CM = SlotsCombatMgr;
    MakeRings(2);
    AI_tdst_Instance *manager = Vars(combatManager);
    CM::mt_Targets(manager, 0) = AIModel_Ref(hero);
    float pressure = -1.0f;
    CombatMgr_fn_GetTargetPressure(combatManager, &pressure, AIModel_Ref(companion), 0);
    EXPECT_EQ(pressure, 0.0f) << "not a layout target";
    // With two ring slots, one attacker gives 0 and not 0.5, while two give 1. Behaviours 220 and
    // 230 halve that to 0.5.
    struct Case {
        int attackers, behaviour;
        float want;
    } const cases[] = {{0, 0, 0.0f}, {1, 0, 0.0f}, {2, 0, 1.0f}, {2, 220, 0.5f}, {2, 230, 0.5f}, {1, 230, 0.0f}};
    for (const Case &c : cases) {
        // Both slots are written for each case, so an attacker left by the case before is removed.
        // The same soldier may fill both, since occupied slots are counted.
        for (int slot = 0; slot < 2; ++slot)
            CM::mt_Attackers(manager, slot, 0, 0) = slot < c.attackers ? AIModel_Ref(soldier) : 0u;
        CombatMgr_fn_GetTargetPressure(combatManager, &pressure, AIModel_Ref(hero), c.behaviour);
        EXPECT_EQ(pressure, c.want) << c.attackers << " attackers, behaviour " << c.behaviour;
    }
}

TEST_F(SoldierFrame, TheStateWordLastsThreeSecondsWithATargetAndNoneWithout) {
    for (int i = 0; i < 50; ++i) Frame();
    const float now = AI_EvalFunc_TIMEGet_C();
    struct Case {
        bool target;
        float ago;
        bool cleared;
    } const cases[] = {{true, 2.9f, false}, {true, 3.1f, true}, {false, 0.5f, true}};
    // With a target the word outlives 2.9 s but not 3.1 s; without one it goes even after 0.5 s.
    // Clearing also resets the counters in a row and stamps the time with now, while a word that
    // is kept leaves its old time alone.
    for (const Case &c : cases) {
        VM::mo_Target(vars) = c.target ? AIModel_Ref(hero) : 0u;
        VM::mf_StateWordTime(vars) = now - c.ago;
        VM::mi_ComboState(vars) = 0x40000000;
        VM::mi_CountersInRow(vars) = 3;
        VellMan_fn_ClearStateWord(soldier);
        EXPECT_EQ(VM::mi_ComboState(vars), c.cleared ? 0 : 0x40000000) << c.target << " " << c.ago;
        EXPECT_EQ(VM::mi_CountersInRow(vars), c.cleared ? 0 : 3);
        EXPECT_FLOAT_EQ(VM::mf_StateWordTime(vars), c.cleared ? now : now - c.ago);
    }
}

TEST_F(SoldierFrame, TheWalkStopsBeforeTheFirstCellItCannotEnter) {
    MakeGrid();
    const V from{0.5f, 5.5f, 0.0f}, to{10.5f, 5.5f, 0.0f};
    // The points returned lie on steps of 0.75 from the start. On free cells the last is 0.5 + 13
    // x 0.75 = 10.25, as 11.0 would pass the end. With cell (6, 5) closed it is 5.75, because the
    // next one, 6.5, lies inside it. 0x20 closes a cell alone, whereas 0x10 and 0x08 close it only
    // together, as 0x18.
    struct Case {
        uint8_t cell;
        float lastX;
    } const cases[] = {{0, 10.25f}, {0x20, 5.75f}, {0x18, 5.75f}, {0x10, 10.25f}, {0x08, 10.25f}};
    for (const Case &c : cases) {
        Cell(6, 5) = c.cell;
        ExpectNear(Walk(from, to), {c.lastX, 5.5f, 0.0f}, "across cell (6, 5)");
    }
    // From 60.5 four steps reach 63.5; a fifth would give 64.25, beyond the last cell.
    ExpectNear(Walk({60.5f, 5.5f, 0.0f}, {70.5f, 5.5f, 0.0f}), {63.5f, 5.5f, 0.0f}, "the grid's edge");
    // Cell (2, 5) begins 1.5 from the start. With it locked the walk returns the start itself and
    // not the point 1.25 in between.
    Cell(2, 5) = 0x20;
    ExpectNear(Walk(from, to), from, "a first step onto a locked cell leaves the start");
    Cell(2, 5) = 0;
    // A walk from a point to itself runs along the diagonal (5, 5), whose length is about 7.07.
    // Nine steps of 0.75 make 6.75, and a tenth would overshoot, so the end is that share of the
    // diagonal.
    const float share = 6.75f / std::sqrt(50.0f);
    ExpectNear(Walk(from, from), {0.5f + 5.0f * share, 5.5f + 5.0f * share, 0.0f}, "a point to itself");
}

TEST_F(SoldierFrame, FallingOutOfTheWorldEmptiesTheLifeAndDiesByTheDissolveOption) {
    for (float dissolve : {0.0f, 1.0f}) {
        // Each round needs a soldier of its own, since the one before is dead. The offset by 2
        // keeps the second from standing on the first.
        soldier = Soldier({20.5f + 2.0f * dissolve, 10.5f, 0.0f});
        vars = Vars(soldier);
        VM::mi_Life(vars) = VM::mi_ReservePoints(vars) = 4;
        VM::mf_DieWith88(vars) = 4.0f;
        VM::mf_DissolveDeath(vars) = dissolve;
        Enemy_fn_FallOutOfWorld(soldier);
        EXPECT_EQ(VM::mi_Life(vars), 0);
        EXPECT_EQ(VM::mi_ReservePoints(vars), 0);
        EXPECT_EQ(VM::mf_DieWith88(vars), 0.0f);
        EXPECT_EQ(VM::mi_Busy(vars), 1) << "dead";
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), dissolve > 0.0f ? 95 : 87);
    }
}

class SoldierFrameTrack : public SoldierFrame {
protected:
    // One frame of the track, the ground kept under the soldier (its bookkeeping is the ground step's).
    void Step() {
        Frame();
        // The stamp comes after the frame has advanced the clock and before the track reads it, so
        // the time off the ground is zero on each step. A test of the fall has to run the track
        // without this helper.
        VM::mf_LandingTime(vars) = AI_EvalFunc_TIMEGet_C();
        Run(VellMan_FrameUpdateTrack);
    }
};

TEST_F(SoldierFrameTrack, TwentySecondsStillInNoSpecialStateDropTheLayoutPointForcedMoveAndDestination) {
    RealStep = 0.5f;
    VM::mi_PathIndex(vars) = 3;
    VM::mi_Strafing(vars) = 1;
    VM::mi_DestinationPending(vars) = 1;
    // The first step records the soldier's position and its time. The 20 s are counted from that
    // stamp, not from the start of the test.
    Step();
    const float start = VM::mf_PositionTime(vars);
    // The limit must be exceeded, not just reached. The loop checks that the index is kept up to
    // and including 20 s, and the step that passes it is the one that drops the three values.
    while (AI_EvalFunc_TIMEGet_C() - start <= 20.0f) {
        EXPECT_EQ(VM::mi_PathIndex(vars), 3);
        Step();
    }
    EXPECT_EQ(VM::mi_PathIndex(vars), -1);
    EXPECT_EQ(VM::mi_Strafing(vars), 0);
    EXPECT_EQ(VM::mi_DestinationPending(vars), 0);
    EXPECT_FLOAT_EQ(VM::mf_PositionTime(vars), AI_EvalFunc_TIMEGet_C()) << "the 20 s start again";

    VM::mi_PathIndex(vars) = 3;
    // Sixty steps of 0.5 s make 30 s, well past the limit. Shifting the soldier by 0.01 back and
    // forth is enough movement to restart the count each time.
    for (int i = 0; i < 60; ++i) {
        Place(soldier, {10.5f + 0.01f * float(i % 2), 10.5f, 0.0f});
        Step();
    }
    EXPECT_EQ(VM::mi_PathIndex(vars), 3) << "a moving soldier keeps it";
    for (int32_t stance : {8192, 4096}) {
        VM::mi_Stance(vars) = stance;
        for (int i = 0; i < 60; ++i) Step();
        EXPECT_EQ(VM::mi_PathIndex(vars), 3) << "behaviour class " << stance;
    }
    VM::mi_Stance(vars) = 0;
    VM::mi_SpecialState(vars) = 1;
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_EQ(VM::mi_PathIndex(vars), 3) << "a special state";
}

TEST_F(SoldierFrameTrack, ASoldierOffTheGroundForTenSecondsFallsOutOfTheWorld) {
    RealStep = 0.5f;
    VM::mi_Life(vars) = 5;
    Step();
    // The first step stamped the landing time and these frames do not renew it, so 19 x 0.5 = 9.5
    // s pass off the ground.
    for (int i = 0; i < 19; ++i) {
        Frame();
        Run(VellMan_FrameUpdateTrack);
    }
    EXPECT_EQ(VM::mi_Life(vars), 5) << "still within 10 s";
    // Two frames run before the track does, which brings the time to 10.5 s and avoids testing at
    // exactly 10.
    Frame();
    Frame();
    Run(VellMan_FrameUpdateTrack);
    EXPECT_EQ(VM::mi_Life(vars), 0);
    EXPECT_EQ(VM::mi_Busy(vars), 1);
}

TEST_F(SoldierFrameTrack, EachFrameCarriesTheAppearanceEffectWithTheSoldierUntilItEnds) {
    RealStep = 0.5f;
    OBJ_tdst_GameObject *owner = NativeObject({}), *effect = NativeObject({});
    VM::mo_AppearSource(vars) = AIModel_Ref(owner);
    VM::mo_AppearModifierOwner(vars) = AIModel_Ref(owner);
    VM::mo_EffectObject(vars) = AIModel_Ref(effect);
    VM::mf_AppearDuration(vars) = 1.0f;
    VM::mi_EffectActive(vars) = 1;
    VM::mf_EffectTime(vars) = AI_EvalFunc_TIMEGet_C();
    // Only the object is moved. The track has to store the new placement before it carries the
    // effect along, or the effect would end up at the old position.
    Place(soldier, {12.5f, 10.5f, 0.0f});
    Step();
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(effect, &at);
    ExpectNear(at, VM::mv_Position(vars), "the effect object at the soldier");
    EXPECT_EQ(VM::mi_EffectActive(vars), 1);
    // Five steps in total make 2.5 s, more than the 1 s of mf_AppearDuration and the one second
    // that follows it.
    for (int i = 0; i < 4; ++i) Step();
    EXPECT_EQ(VM::mi_EffectActive(vars), 0) << "a second after its hold";
}

TEST_F(SoldierFrameTrack, ArmedItFollowsItsTargetAndAForcedUpdateRunsEveryStepOnce) {
    MakeRings();
    MakeGrid();
    VM::mi_GridUse(vars) = 1;
    Place(hero, {10.5f, 6.5f, 0.0f});
    VM::mo_Target(vars) = AIModel_Ref(hero);
    VM::mi_WeaponsReady(vars) = 1;
    VM::mi_ForceFullUpdate(vars) = 1;
    // A value other than 1, so that the reset to 1.0 made by the track is visible.
    VM::mf_SpeedFactor(vars) = 0.25f;
    Step();
    EXPECT_EQ(VM::mf_SpeedFactor(vars), 1.0f);
    ExpectNear(VM::mv_ToTarget(vars), {0.0f, -4.0f, 0.0f}, "target vectors");
    EXPECT_FLOAT_EQ(VM::mf_Distance(vars), 4.0f);
    EXPECT_FALSE(Vec3_IsNull(&VM::mv_LayoutPoint(vars))) << "the layout point is asked for";
    EXPECT_EQ(VM::mi_ForceFullUpdate(vars), 0) << "a forced update is taken once";
    EXPECT_EQ(Cell(10, 10), 32) << "its grid mark follows it";
}

// An action change hands the new action's flag 1 on, and so does each armed frame while the change is the last
// one: the turn speeds up (word 1249, by word 190 a second up to word 585) only while that flag is set or the
// turn boost (word 177) runs, and otherwise falls by 90 a second.
TEST_F(SoldierFrameTrack, TheTurnSpeedsUpOnlyWhileTheActionCarriesFlag1OrTheBoostRuns) {
    RealStep = 0.1f;
    VM::mi_WeaponsReady(vars) = 1;
    VM::mv_WantedDirection(vars) = {1.0f, 0.0f, 0.0f};
    VM::mf_SpeedPlain(vars) = 2.0f;   // the plain action's maximum turn speed (the turn factor is 1 here)
    VM::mf_SpeedPlain2(vars) = 10.0f; // and its acceleration
    ACT_tdst_Action **actions = ANI_ObjectAnim(soldier)->pst_ActionKit->dpst_Actions;
    // The two actions differ in this bit only: action 3 carries flag 2, so a test for any non-zero
    // flags would wrongly let the turn speed up.
    actions[1]->dst_Items[0].uc_ItemFlags = 1;
    actions[3]->dst_Items[0].uc_ItemFlags = 2;

    Enemy_fn_StartAction(soldier, 1, 0, 0);
    EXPECT_EQ(VM::mf_ChangeValue(vars), 1.0f) << "flag 1 of the new action";
    Step();
    EXPECT_NEAR(VM::mf_TurnSpeed(vars), 1.0f, 1e-4f) << "10 a second for a tenth of a second";
    // Uncapped, three steps would reach 3.0; the plain maximum of 2.0 holds the speed.
    Step();
    Step();
    EXPECT_NEAR(VM::mf_TurnSpeed(vars), 2.0f, 1e-4f) << "held at its maximum";
    EXPECT_EQ(VM::mf_ChangeValue(vars), 1.0f);

    Enemy_fn_StartAction(soldier, 3, 0, 0);
    EXPECT_EQ(VM::mf_ChangeValue(vars), 0.0f) << "an action without flag 1";
    VM::mf_TurnSpeed(vars) = 10.0f;
    Step();
    EXPECT_NEAR(VM::mf_TurnSpeed(vars), 1.0f, 1e-4f) << "falls by 90 a second";
    EXPECT_EQ(VM::mf_ChangeValue(vars), 0.0f) << "each frame hands the flag on again";
    // From 1.0 the fall of 9 in a frame would go below zero, so the speed is clamped at 0.
    Step();
    EXPECT_EQ(VM::mf_TurnSpeed(vars), 0.0f);

    VM::mf_TurnBoost(vars) = 0.25f;
    Step();
    EXPECT_NEAR(VM::mf_TurnSpeed(vars), 1.0f, 1e-4f) << "the boost speeds it up without the flag";
    EXPECT_NEAR(VM::mf_TurnBoost(vars), 0.15f, 1e-4f) << "the boost runs down by the frame time";
}

} // namespace
