// The combat library's decisions: may-attack chain, distance classes, attack
// zone, path steps, free-cell correction, strafing and the attack timer.
#include <gtest/gtest.h>

#include <cmath>

#include "CombatMgrLayout.h"
#include "VellManLayout.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatDecisions.h"
#include "logic/shared/ModelStubs.h"
#include "support/blades_modifiers.h"
#include "support/combat_arena.h"

namespace {

using CA = SlotsCombatActor;
using namespace CombatActor;

// These tests put an enemy into a chosen situation, run one decision function, and read the
// outcome from its words, its traces, the messages it sent or the grid. Much of the input lies
// outside the enemy: the combat manager, the global cinematic count, the grid cells and the
// waypoint network. Several decisions depend on time, so tests call Frame to move the clock, and
// rows restore the words a decision changes before the next one runs.
class CombatDecisionsTest : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        enemy = Enemy({0.0f, 5.0f, 0.0f});
        vars = Vars(enemy);
    }
    static AIModel_tdst_Stub &Stub(const char *name) { return *AIModel_FindStub(name); }
    // The soldier's block test answers yes (the target inside its reach, its height inside the band round a
    // zone reference at the origin) or no (the target out of reach).
    void BlockPossible(bool possible) {
        // Made once per test and used again on later calls, so a table can call this on each row.
        if (!zone) zone = Zoned({0.0f, 0.0f, 0.0f}, {});
        SlotsVellMan::mo_ZoneReference(vars) = AIModel_Ref(zone);
        // The band from -1 to 1 fits for both answers; only the reach below decides between them.
        SlotsVellMan::mf_HeightBelow(vars) = -1.0f;
        SlotsVellMan::mf_HeightAbove(vars) = 1.0f;
        // The target is 1 away: inside a reach of 5, outside a reach of 0.
        SlotsVellMan::mf_AttackReach(vars) = possible ? 5.0f : 0.0f;
        SlotsVellMan::mf_TargetDistance(vars) = 1.0f;
    }
    // Reads the position from the object itself, not from the actor's stored mv_Position, so a
    // test can compare the two separately.
    MATH_tdst_Vector Where() const {
        MATH_tdst_Vector p{};
        AI_EvalFunc_OBJPosGet_C(enemy, &p);
        return p;
    }
    OBJ_tdst_GameObject *enemy = nullptr, *zone = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

// The order of the tests in the chain is what matters. The rows for the companion, a scripted
// actor, a gauge base of 0 and a running fight also set the forced flag 0x20000 and still expect
// 0, so those refusals must come before it.
TEST_F(CombatDecisionsTest, MayAttackChain) {
    RealStep = 0.5f;
    // The window rows set times one second in the past, so the clock needs to be well past 0.
    for (int i = 0; i < 20; ++i) Frame(); // 10 s in
    struct Ctx {
        AI_tdst_Instance *v, *combat;
        uint32_t companion;
    };
    struct Case {
        const char *what;
        // The lambdas capture nothing, which lets them convert to a plain function pointer; what
        // they need comes in through Ctx.
        void (*arrange)(const Ctx &);
        int32_t want;
    } cases[] = {
        {"the soldier's own test: no life left under its window check", [](const Ctx &x) {
             SlotsVellMan::mi_WindowCheck(x.v) = 1;
             // The answer is 1 although the actor has no life left: the soldier's own test comes
             // ahead of the general chain.
             SlotsVellMan::mi_Life(x.v) = 0;
         }, 1},
        {"the companion as target", [](const Ctx &x) {
             CA::mo_Target(x.v) = x.companion;
             CA::mi_ActorFlags(x.v) = 0x20000;
         }, 0},
        {"scripted", [](const Ctx &x) {
             CA::mi_Scripted(x.v) = 1;
             CA::mi_ActorFlags(x.v) = 0x20000;
         }, 0},
        {"a gauge base of 0", [](const Ctx &x) {
             CA::mf_GaugeBase(x.v) = 0.0f;
             CA::mi_ActorFlags(x.v) = 0x20000;
         }, 0},
        {"the manager runs a fight", [](const Ctx &x) {
             SlotsCombatMgr::mi_FightState(x.combat) = 1;
             CA::mi_ActorFlags(x.v) = 0x20000;
         }, 0},
        {"forced", [](const Ctx &x) { CA::mi_ActorFlags(x.v) = 0x20000; }, 1},
        {"time scaled", [](const Ctx &x) { SlotsVellMan::mi_SlowCount(x.v) = 1; }, 0},
        {"the window not yet open", [](const Ctx &x) {
             // Opened at now - 1 + 2, the window is still one second away, so the answer is no.
             CA::mf_AttackWindowStart(x.v) = AI_EvalFunc_TIMEGet_C() - 1.0f;
             CA::mf_WindowDelayB(x.v) = 2.0f;
         }, 0},
        {"inside the window", [](const Ctx &x) {
             // Here the limit is also now - 1 + 2, but it marks the end of the window: one second
             // is left, so the answer is yes.
             CA::mf_AttackWindowLength(x.v) = AI_EvalFunc_TIMEGet_C() - 1.0f;
             CA::mf_WindowDelayA(x.v) = 2.0f;
         }, 1},
        {"the gauge passes 100", [](const Ctx &x) {
             // One step gives 95 + 10 = 105, past 100.
             CA::mf_Gauge(x.v) = 95.0f;
             CA::mf_GaugeRate(x.v) = 10.0f;
         }, 1},
        {"the gauge short of 100", [](const Ctx &x) {
             CA::mf_Gauge(x.v) = 50.0f;
             CA::mf_GaugeRate(x.v) = 10.0f;
             // Starts from yes, so the row proves that a short gauge clears the word instead of
             // leaving it: 50 + 10 = 60.
             CA::mi_MayAttack(x.v) = 1;
         }, 0},
    };
    for (const Case &c : cases) {
        AIModel_ResetStubs();
        // Puts back what the arrange functions change, so that each row differs from the neutral
        // actor only in its own words. The gauge itself is left out; the two gauge rows write it.
        SlotsVellMan::mi_WindowCheck(vars) = SlotsVellMan::mi_SlowCount(vars) = 0;
        SlotsVellMan::mi_Life(vars) = 5;
        CA::mo_Target(vars) = AIModel_Ref(hero);
        CA::mi_Scripted(vars) = 0;
        CA::mi_ActorFlags(vars) = 0;
        CA::mf_GaugeBase(vars) = 1.0f;
        CA::mf_AttackWindowStart(vars) = CA::mf_AttackWindowLength(vars) = 0.0f;
        CA::mf_WindowDelayA(vars) = CA::mf_WindowDelayB(vars) = 0.0f;
        // A step time of 0 lies far enough back for a gauge step to be due on each row.
        CA::mf_GaugeStepTime(vars) = 0.0f;
        SlotsCombatMgr::mi_FightState(Vars(combatManager)) = 0;
        c.arrange({vars, Vars(combatManager), AIModel_Ref(companion)});
        fn_UpdateMayAttack(enemy);
        EXPECT_EQ(CA::mi_MayAttack(vars), c.want) << c.what;
    }
    // The last row's refusal still keeps its step, 50 + 10, and restarts the step time from now.
    EXPECT_FLOAT_EQ(CA::mf_Gauge(vars), 60.0f);
    EXPECT_EQ(CA::mf_GaugeStepTime(vars), AI_EvalFunc_TIMEGet_C());
}

TEST_F(CombatDecisionsTest, DistanceClassesAndTheAttackZone) {
    // The second class is drawn at random, so each case runs ten times and accepts either listed
    // value.
    Seed(1);
    struct Case {
        float d1, d2, first;
        std::initializer_list<float> seconds; // what the draws may give
    } cases[] = {
        {0.1f, 0.1f, 0.2f, {0.2f, 0.35f}},
        {-0.3f, 0.1f, 0.35f, {0.35f, 9999.0f}},
        {5.0f, 0.3f, 9999.0f, {9999.0f}},
        {10000.0f, 20000.0f, -1.0f, {-1.0f}},
    };
    for (const Case &c : cases) {
        CA::mf_Distance1(vars) = c.d1;
        CA::mf_Distance2(vars) = c.d2;
        for (int i = 0; i < 10; ++i) {
            fn_ClassifyDistances(enemy);
            EXPECT_EQ(CA::mf_DistanceClass(vars), c.first);
            bool known = false;
            for (float s : c.seconds) known |= CA::mf_SecondDistanceClass(vars) == s;
            EXPECT_TRUE(known) << c.d1 << " " << c.d2 << " gave " << CA::mf_SecondDistanceClass(vars);
        }
    }

    // The front and back values all differ, so each result below can be traced to the word it came
    // from.
    CA::mf_FrontBonus(vars) = 7.0f;
    CA::mf_FrontGauge(vars) = 3.0f;
    CA::mf_FrontGaugeBonus(vars) = 2.0f;
    CA::mf_BackGauge(vars) = 9.0f;
    CA::mf_GaugeBase(vars) = 1.0f;
    CA::mi_Stance(vars) = 512;
    // Against the facing these directions have dot products of 1, 0 and -1, the clearest examples
    // of front, side and back.
    const MATH_tdst_Vector facing{0, 1, 0}, front{0, 1, 0}, side{1, 0, 0}, back{0, -1, 0};
    // The function answers 1, 2 or 3 for a new zone and 0 for the same one, so -1 can only be left
    // over from the start.
    int32_t zone = -1;
    fn_ClassifyAttackZone(enemy, &zone, &facing, &front);
    EXPECT_EQ(zone, 1);
    EXPECT_EQ(CA::mf_GaugeBonus(vars), 7.0f) << "stance 512 takes the zone's bonus";
    EXPECT_EQ(CA::mf_ZoneGauge(vars), 3.0f);
    // Base 1 + the front bonus 7. The zone change updates the rate itself, with no separate call
    // to fn_SetGaugeRate.
    EXPECT_EQ(CA::mf_GaugeRate(vars), 8.0f) << "the gauge rate follows";
    fn_ClassifyAttackZone(enemy, &zone, &facing, &front);
    EXPECT_EQ(zone, 0) << "unchanged: not reported";
    CA::mi_Stance(vars) = 0;
    fn_ClassifyAttackZone(enemy, &zone, &facing, &side);
    EXPECT_EQ(zone, 2);
    EXPECT_EQ(CA::mf_GaugeBonus(vars), 0.0f);
    fn_ClassifyAttackZone(enemy, &zone, &facing, &back);
    EXPECT_EQ(zone, 3);
    EXPECT_EQ(CA::mf_ZoneGauge(vars), 9.0f);
}

// The blocked cell used here is centred on (1.5, 1.5). From (1.3, 1.5) the actor is pushed out
// along its own offset from the centre: 1.5 - 0.50005 = 0.99995, just over the border.
TEST_F(CombatDecisionsTest, KeepOnFreeCell) {
    MakeGrid();
    struct Case {
        MATH_tdst_Vector at, want;
        const char *what;
    } cases[] = {
        {{0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, "a free cell: left alone"},
        {{1.3f, 1.5f, 0.0f}, {0.99995f, 1.5f, 0.0f}, "just beyond half a cell towards where it stood"},
        {{1.5f, 1.5f, 0.0f}, {7.0f, 7.0f, 0.0f}, "at the blocked centre: back to the last free position"},
    };
    // The actor's own mark stands on its cell: lifted for the test, so a free cell is not blocked by it.
    SlotsVellMan::mi_GridUse(vars) = 1;
    SlotsVellMan::mi_GridMarked(vars) = 1;
    for (const Case &c : cases) {
        // Set again on each row, since standing on a free cell may replace it. It is recognisable
        // as a fallback because no row starts near it.
        CA::mv_LastFreePosition(vars) = {7.0f, 7.0f, 0.0f};
        Place(enemy, c.at);
        // The centre of the cell the actor stands on: 1.3 is floored to 1 and gives 1.5.
        const MATH_tdst_Vector cell{std::floor(c.at.x) + 0.5f, std::floor(c.at.y) + 0.5f, 1.0f};
        SlotsVellMan::mv_MarkedCell(vars) = cell;
        // The cell's own value must be saved before the mark of 32 overwrites it. Saved
        // afterwards, the mark would pass for the cell's content, and lifting it would change
        // nothing.
        SlotsVellMan::mi_SavedCellValue(vars) = AI_EvalFunc_GRIDCellGet_C(&cell);
        AI_EvalFunc_GRIDCellSet_C(&cell, 32);
        fn_KeepOnFreeCell(enemy);
        EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&cell), 32) << c.what << ": its mark stands again";
        const MATH_tdst_Vector p = Where();
        // At the exact centre the offset has no length, so a direction made by dividing by it
        // would not be finite.
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.what;
        EXPECT_NEAR(p.x, c.want.x, 1e-4f) << c.what;
        EXPECT_NEAR(p.y, c.want.y, 1e-4f) << c.what;
    }
    EXPECT_NEAR(CA::mv_LastFreePosition(vars).x, 7.0f, 1e-4f);
    // The placement of each moved actor is stored.
    EXPECT_NEAR(CA::mv_Position(vars).x, 7.0f, 1e-4f) << "the last moved actor's placement is stored";
    // The actor goes back to the blocked cell that moved it before; only the behaviour number
    // differs, so that alone keeps it in place.
    CA::mi_BehaviourNumber(vars) = 13;
    Place(enemy, {1.3f, 1.5f, 0.0f});
    fn_KeepOnFreeCell(enemy);
    EXPECT_NEAR(Where().x, 1.3f, 1e-6f) << "behaviour 13 keeps its cell";
}

// The side axis picks the preferred side, +x left and -x right. A blocked cell on that side turns
// the strafe to the other one, and with both blocked no strafe is asked for.
TEST_F(CombatDecisionsTest, StrafeTable) {
    MakeGrid();
    // The cell under the actor at (0, 5), so its own mark of 32 lies where it stands.
    const MATH_tdst_Vector cell{0.5f, 5.5f, 1.0f};
    SlotsVellMan::mi_GridUse(vars) = 1;
    SlotsVellMan::mi_GridMarked(vars) = 1;
    SlotsVellMan::mv_MarkedCell(vars) = cell;
    AI_EvalFunc_GRIDCellSet_C(&cell, 32);
    CA::mo_Target(vars) = AIModel_Ref(hero);
    CA::mi_StrafeFlagsB(vars) = 0x20;
    CA::mv_Position(vars) = {0.0f, 5.0f, 0.0f};
    CA::mv_Facing(vars) = {0.0f, 1.0f, 0.0f};
    CA::mo_WeaponOwner(vars) = AIModel_Ref(hero); // where the strafe's id-9345 message goes
    Frame();
    struct Case {
        int32_t left, right;
        float axisX;
        const char *trace; // null: a move
    } cases[] = {
        {0, 0, 1.0f, "AI Action Request: Strafe Left"},
        {0, 0, -1.0f, "AI Action Request: Strafe Right"},
        {32, 0, 1.0f, "AI Action Request: Strafe Right"},
        {0, 32, -1.0f, "AI Action Request: Strafe Left"},
        {32, 32, 1.0f, nullptr},
    };
    for (const Case &c : cases) {
        AIModel_ResetStubs();
        ResetTraces();
        BlockPossible(true);
        // The target point is 2 ahead of the actor at y 5, near enough to strafe; the next test
        // uses 3.5, where only a path is asked for.
        SlotsVellMan::mv_LayoutPoint(vars) = {0.0f, 7.0f, 0.0f};
        // The words, traces and messages of the last row are cleared, or its strafe would count
        // for this one.
        CA::mi_Strafing(vars) = 0;
        CA::mi_LeftCell(vars) = c.left;
        CA::mi_RightCell(vars) = c.right;
        CA::mv_SideAxis(vars) = {c.axisX, 0.0f, 0.0f};
        AI_EvalFunc_MSGClearAll_C(hero);
        fn_DecideStrafe(enemy);
        if (c.trace) {
            EXPECT_EQ(Traces(c.trace), 1) << c.trace;
            EXPECT_EQ(CA::mi_Strafing(vars), 1);
            // The last message is dereferenced next, so one has to be there.
            ASSERT_EQ(AI_EvalFunc_MSGCount_C(hero), 1);
            EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(hero)->i_Id, 9345);
        } else {
            EXPECT_EQ(Traces("AI Action Request: Strafe"), 0) << "both blocked: a move";
            EXPECT_EQ(AI_EvalFunc_MSGCount_C(hero), 0);
        }
        // The mark is lifted while the cells are tested and must be back when the decision
        // returns, whether the actor strafed or not.
        EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&cell), 32) << "its mark stands again";
    }
}

// The target point lies at y 8.5 and the actor at y 5, hence 3.5.
TEST_F(CombatDecisionsTest, ATargetThreeAndAHalfAwayOnlyAsksForAPath) {
    CA::mo_Target(vars) = AIModel_Ref(hero);
    CA::mi_StrafeFlagsA(vars) = 0x20;
    CA::mv_Position(vars) = {0.0f, 5.0f, 0.0f};
    CA::mv_Facing(vars) = {0.0f, 1.0f, 0.0f};
    BlockPossible(true);
    SlotsVellMan::mv_LayoutPoint(vars) = {0.0f, 8.5f, 0.0f}; // its best target position
    for (int i = 0; i < 10; ++i) {
        Frame();
        fn_DecideStrafe(enemy);
    }
    EXPECT_EQ(Traces("AI Action Request: Strafe"), 0);
    EXPECT_EQ(CA::mi_Strafing(vars), 0) << "no grid: no path was found";

    // In direct mode a path request makes the asked point the path's only point: the frames that asked show it.
    CA::mi_ActorFlags(vars) |= 0x800000;
    // Counts the frames in which a path was asked for. Each frame first wipes the path point, the
    // path index and the strafing word, so a move begun earlier can neither hold back a new
    // request nor be counted twice.
    const auto asked = [&](int frames) {
        int count = 0;
        for (int i = 0; i < frames; ++i) {
            Frame();
            SlotsVellMan::av_PathPoints(vars, 0) = {};
            CA::mi_PathIndex(vars) = -1;
            CA::mi_Strafing(vars) = 0;
            fn_DecideStrafe(enemy);
            // The point is copied unchanged, and 8.5 has an exact float value, so == is enough.
            count += SlotsVellMan::av_PathPoints(vars, 0).y == 8.5f;
        }
        return count;
    };
    EXPECT_EQ(asked(10), 2) << "every fifth frame, towards the best target position";
    SlotsCombatMgr::mi_FrameOf8(Vars(combatManager)) = 1;
    // Five frames hold exactly one asking frame when the manager is free, so 0 means the manager
    // held it back.
    EXPECT_EQ(asked(5), 0) << "a busy combat manager: no path asked";
    SlotsCombatMgr::mi_FrameOf8(Vars(combatManager)) = 0;

    // This time nothing is wiped between frames, so the path found on the asking frame stays and
    // the move goes on.
    for (int i = 0; i < 5; ++i) {
        Frame();
        fn_DecideStrafe(enemy);
    }
    EXPECT_EQ(CA::mi_Strafing(vars), 1) << "a path: the move is under way";
    CA::mi_PathIndex(vars) = -1;
    fn_DecideStrafe(enemy);
    EXPECT_EQ(CA::mi_Strafing(vars), 0) << "it ends with the path";

    CA::mi_Strafing(vars) = 1;
    // The action number is in the low 16 bits, here 24; the bit above it does not hide the attack.
    CA::mi_RequestedAction(vars) = 0x10000 | 24;
    fn_DecideStrafe(enemy);
    EXPECT_EQ(CA::mi_Strafing(vars), 0) << "an attack action stops it at once";
}

// The second argument says whether a change of stance also plays its action, the third is the
// mode. A change draws a new delay, and until it has passed the next call changes nothing, so the
// test sets the delay to 0 wherever it wants the next change at once.
TEST_F(CombatDecisionsTest, AttackTimerSwitchesTheStance) {
    CA::mi_AttackTimerEnabled(vars) = 1;
    OBJ_tdst_GameObject *pelvis = NativeObject({});
    GiveBlades(pelvis, {9}, true); // the alternative stance's mark, off
    GiveBlades(pelvis, {10});      // the plain stance's, on
    SlotsVellMan::mo_Pelvis(vars) = AIModel_Ref(pelvis);
    SlotsGlobal::mi_CinematicCount(Vars(global)) = 1;
    fn_UpdateAttackTimer(enemy, 1, 0);
    EXPECT_EQ(CA::mi_AltStance(vars), 0) << "nothing while a cinematic runs";
    EXPECT_EQ(CA::mf_AttackDelay(vars), 0.0f);
    SlotsGlobal::mi_CinematicCount(Vars(global)) = 0;

    fn_UpdateAttackTimer(enemy, 1, 0);
    EXPECT_EQ(CA::mi_AltStance(vars), 1) << "mode 0 enters the stance";
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(enemy), 114) << "the action before the stance";
    // 25 is the lower bound of the alternate stance's range; the plain one starts at 35.
    EXPECT_GE(CA::mf_AttackDelay(vars), 25.0f) << "the delay drawn in the new stance";
    EXPECT_EQ(BladesOn(pelvis, 9), 1) << "the stance marks follow: the alternative stance's";
    EXPECT_EQ(BladesOn(pelvis, 10), 0);
    fn_UpdateAttackTimer(enemy, 1, 1);
    EXPECT_EQ(CA::mi_AltStance(vars), 1) << "the delay has not passed";

    CA::mf_AttackDelay(vars) = 0.0f;
    // Mode 2 rests on the soldier's block test, so the answer has to be arranged before the call.
    BlockPossible(false);
    fn_UpdateAttackTimer(enemy, 1, 2);
    EXPECT_EQ(CA::mi_AltStance(vars), 0) << "mode 2: an actor that cannot block leaves it";
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(enemy), 113);
    EXPECT_EQ(BladesOn(pelvis, 9), 0);
    EXPECT_EQ(BladesOn(pelvis, 10), 1) << "the plain stance's mark";

    CA::mf_AttackDelay(vars) = 0.0f;
    // The block test would still answer no here. Skipping it makes the actor enter the stance that
    // the same mode left a moment ago.
    CA::mi_SkipBlockTest(vars) = 1;
    fn_UpdateAttackTimer(enemy, 0, 2);
    EXPECT_EQ(CA::mi_AltStance(vars), 1) << "mode 2 without the block test is 0";
    // 113 is left over from the change before, which shows that this change played nothing.
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(enemy), 113) << "no action without the flag";

    fn_UpdateActionTimer(enemy);
    EXPECT_EQ(CA::mi_AltStance(vars), 0) << "the action timer leaves the stance";
    EXPECT_GE(CA::mf_AttackDelay(vars), 35.0f);
}

TEST_F(CombatDecisionsTest, PathStepTracesAndFlags) {
    fn_FollowPathStep(enemy, hero, nullptr);
    EXPECT_EQ(Traces("AI Error: Cannout use an Empty Node"), 1);
    // -1 marks that no step has been taken; a step would stamp the current time over it.
    CA::mf_PathStepTime(vars) = -1.0f;
    fn_FollowPathStep(enemy, hero, hero);
    fn_FollowPathStep(enemy, nullptr, hero);
    EXPECT_EQ(CA::mf_PathStepTime(vars), -1.0f) << "same node, or a node on no network: no step";
}

// Link flag 1 goes into mi_NoStrafe. Flag 2 traces the presentation wait unless 4 is set with it,
// and 0x10 traces the fight wait unless 2 comes first: 0x10 | 2 | 1 gives only the presentation
// trace.
TEST_F(CombatDecisionsTest, PathStepsTakeTheLinkFlagsOfTheWaypointNetwork) {
    MakeNetwork();
    struct Case {
        uint16_t flags;
        int presentation, fight;
    } const cases[] = {{4 | 2 | 1, 0, 0}, {2, 1, 0}, {0x10, 0, 1}, {0x10 | 2 | 1, 1, 0}, {0, 0, 0}};
    RealStep = 1.0f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        ResetTraces();
        // A new frame per row gives each step its own time, so the stamp cannot be left over from
        // the row before.
        Frame();
        SetLinkFlags(0, c.flags);
        // -1 is none of the flag values, so reading 0 in the last row means that 0 was really
        // written.
        CA::mi_PathStepFlags(vars) = -1;
        fn_FollowPathStep(enemy, nodes[0], nodes[1]);
        EXPECT_EQ(CA::mi_PathStepFlags(vars), c.flags);
        EXPECT_EQ(CA::mi_NoStrafe(vars), c.flags & 1);
        EXPECT_FLOAT_EQ(CA::mf_PathStepTime(vars), AI_EvalFunc_TIMEGet_C());
        EXPECT_EQ(Traces("Presentation Wait - In Construction"), c.presentation);
        EXPECT_EQ(Traces("Presentation Wait Fight - In Construction"), c.fight);
    }
    // Set to -1 again, because the last row already left 0 and the check could not tell a write
    // from no write.
    CA::mi_PathStepFlags(vars) = -1;
    fn_FollowPathStep(enemy, nodes[0], nodes[2]);
    EXPECT_EQ(CA::mi_PathStepFlags(vars), 0) << "no link between the nodes";
    SlotsNetworkRoot::mi_Mode(Vars(nodes[0])) = 2;
    fn_FollowPathStep(enemy, nodes[0], nodes[1]);
    EXPECT_EQ(CA::mi_PathStepFlags(vars), 0) << "a root outside mode 0 gives no flags";
    // Mode 0 has to be back, or the calls below would fail for the mode and not for their own
    // reasons.
    SlotsNetworkRoot::mi_Mode(Vars(nodes[0])) = 0;

    // Without a start the network's root is asked for the node after the goal;
    // following every link from the last node finds none.
    Frame();
    // Taken after the new frame, so the stored time is older than now. A step in one of the calls
    // below would bring it up to the present and show.
    const float stepped = CA::mf_PathStepTime(vars);
    SlotsNetworkRoot::mi_FollowAll(Vars(nodes[0])) = 1;
    fn_FollowPathStep(enemy, nullptr, nodes[2]);
    EXPECT_EQ(Traces("AI Error: Bad Node. Need a Valid Net Node"), 1) << "the root answers none";
    fn_FollowPathStep(enemy, nodes[0], nodes[3]);
    EXPECT_EQ(CA::mf_PathStepTime(vars), stepped) << "a goal on no network";
    // Nodes 0 and 1 are linked and gave steps above, so only the flag can stop this one.
    CA::mi_ActorFlags(vars) |= 0x800000;
    fn_FollowPathStep(enemy, nodes[0], nodes[1]);
    EXPECT_EQ(CA::mf_PathStepTime(vars), stepped) << "the actor takes no path";
}

} // namespace
