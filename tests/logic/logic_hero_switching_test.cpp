// The hero's behaviour switching: what leaving the ground, returning to
// movement, a plain switch and the scripted hand-over set, and the hang and
// climb action slots by type.
#include <cmath>

#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "engine/collision/DYNspeed.h"
#include "engine/collision/DYNstruct.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/hero_test_world.h"

namespace {

using HV = SlotsVantor;

// Calls the hero's switching functions directly and checks the mode, state, action, track and
// dynamics flags they leave. The fixture binds a separate function under each behaviour key, so
// the function standing on track 2 afterwards tells which behaviour was entered. Where a function
// changes whichever track is running, the test calls it from inside a track during Frame(). The
// tests give fields odd values first, so that a field left alone can be told from one that was
// written. The cases of a table share one hero, so each case sets again what the one before it
// changed.
constexpr uint32_t kMovementKey = 0xbb000013, kAirborneKey = 0xbb000016, kTakeOffKey = 0xbb000028;
constexpr uint32_t kScriptedKey = 0x33001341, kCombatKey = 0x057ccb4d;

// These functions all do the same; only their identity counts. Each key needs its own, otherwise
// two behaviours would look alike on the track.
int SwitchMovementTrack() { return AIModel_C_TrackDone; }
int SwitchAirborneTrack() { return AIModel_C_TrackDone; }
int SwitchTakeOffTrack() { return AIModel_C_TrackDone; }
int SwitchScriptedTrack() { return AIModel_C_TrackDone; }
int SwitchOtherTrack() { return AIModel_C_TrackDone; }
int SwitchCombatTrack() { return AIModel_C_TrackDone; }

// The track that switches itself to g_switchTarget through SetAnimAndTrack.
OBJ_tdst_GameObject *g_switchHero = nullptr;
// The target is kept as a 32-bit word because SetAnimAndTrack takes it in that form; the test
// turns it back into a pointer to compare it.
uint32_t g_switchTarget = 0;
// Has to run as a track, since the function it calls switches the track that is running at the
// time. The numbers passed are action 5, mode 7 and state 1073.
int SwitchingTrack() {
    Vantor_fn_SetAnimAndTrack(g_switchHero, g_switchTarget, 5, 7, 1073);
    return AIModel_C_TrackDone;
}

// Keeps the function record bound to each behaviour key, for comparison with what a switch puts on
// track 2.
class HeroSwitching : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        movement = BindFunction(kMovementKey, SwitchMovementTrack);
        airborne = BindFunction(kAirborneKey, SwitchAirborneTrack);
        takeOff = BindFunction(kTakeOffKey, SwitchTakeOffTrack);
        scripted = BindFunction(kScriptedKey, SwitchScriptedTrack);
        combat = BindFunction(kCombatKey, SwitchCombatTrack);
    }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    // Makes the hero appear to be in a given behaviour. A take-off looks at what is on track 2
    // beforehand, and every switch replaces it, so tests call this again before each further
    // switch.
    void PutOnTrack2(AI_tdst_Function *function) const {
        Vars()->apst_TrackFunction[2] = function;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    uint32_t DynFlags() const { return AI_EvalFunc_DYNGet_C(hero)->ul_DynFlags; }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }

    AI_tdst_Function *movement = nullptr, *airborne = nullptr, *takeOff = nullptr, *scripted = nullptr;
    AI_tdst_Function *combat = nullptr;
};

TEST_F(HeroSwitching, aFallKeepsOrTakesItsStartByTheFlags) {
    // Flag 1 keeps the old start position and height and leaves the started mark alone. Without
    // it, the start is taken from where the hero stands and the mark becomes 1 if flag 2 is set,
    // else 0. With both flags set, flag 1 wins, so flags 3 give the same result as flags 1.
    const struct {
        int32_t flags;
        bool keepsStart;
        int32_t fallStarted;
    } cases[] = {{0, false, 0}, {1, true, 7}, {2, false, 1}, {3, true, 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        PlaceHero({1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f});
        HV::v_BehaviourStartPos(Vars()) = {9.0f, 9.0f, 9.0f};
        HV::f_FallStartZ(Vars()) = 9.0f;
        // Neither branch writes 7, so finding it afterwards means the mark was not touched.
        HV::b_FallStarted(Vars()) = 7;
        HV::i_StuckFrames(Vars()) = 5;
        // Turns the ground probe bit on first, so that the switch has something to clear.
        AI_EvalFunc_DYNFlagsSetMask_C(hero, 0x40000000, 0);
        // The arguments are action 3, no take-off, the jump mark 1, item -2 for none, and the
        // flags last. No take-off leads to state 1042 and the airborne track; a take-off leads to
        // 1041.
        Vantor_fn_SetBehaviour(hero, 3, 0, 1, -2, 0, 0, c.flags);
        AI_Test_ExpectVec(HV::v_BehaviourStartPos(Vars()),
                          c.keepsStart ? MATH_tdst_Vector{9, 9, 9} : MATH_tdst_Vector{1, 2, 3}, "start position");
        EXPECT_FLOAT_EQ(HV::f_FallStartZ(Vars()), c.keepsStart ? 9.0f : 3.0f);
        EXPECT_EQ(HV::b_FallStarted(Vars()), c.fallStarted);
        EXPECT_EQ(HV::i_BehaviourMode(Vars()), 4);
        EXPECT_EQ(HV::i_BehaviourState(Vars()), 1042);
        EXPECT_EQ(HV::b_TakeOffJump(Vars()), 1);
        EXPECT_EQ(HV::i_StuckFrames(Vars()), 0);
        EXPECT_EQ(Track2(), airborne);
        EXPECT_FALSE(DynFlags() & 0x40000000u) << "no ground probe in the air";
        EXPECT_EQ(Action(), 3);
    }
}

TEST_F(HeroSwitching, aFallDetachesTheHeroUnlessHeKeepsHisFather) {
    OBJ_tdst_GameObject *platform = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
    AI_EvalFunc_OBJHierarchyAttach_C(hero, platform);
    // The same call is made twice and only this field differs, so it alone decides whether the
    // hero stays attached to the platform.
    HV::b_KeepFather(Vars()) = 1;
    Vantor_fn_SetBehaviour(hero, -2, 0, 0, -2, 0, 0, 0);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(hero), platform);
    HV::b_KeepFather(Vars()) = 0;
    Vantor_fn_SetBehaviour(hero, -2, 0, 0, -2, 0, 0, 0);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(hero), nullptr);
}

TEST_F(HeroSwitching, aTakeOffTurnsTowardsTheStickOnlyFromMovement) {
    // From another track the target sight is cleared: the take-off does not turn.
    PutOnTrack2(NativeFunction(SwitchOtherTrack));
    // Not zero beforehand, so that the clearing can be seen.
    HV::v_TargetSight(Vars()) = {1.0f, 0.0f, 0.0f};
    Vantor_fn_SetBehaviour(hero, -2, 1, 0, -2, 0, 0, 0);
    AI_Test_ExpectVec(HV::v_TargetSight(Vars()), {0, 0, 0}, "cleared");
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1041);
    EXPECT_EQ(Track2(), takeOff);

    // From movement: the sight turned by minus the stick angle, unless a nearby object is found.
    PutOnTrack2(movement);
    // A quarter turn. The sight (0, 1, 0) turned by minus 90 degrees about the vertical axis gives
    // (1, 0, 0). The target sight is still zero from the switch above, which is what lets a new
    // one be worked out.
    HV::f_StickAngle(Vars()) = 1.570796f;
    Vantor_fn_SetBehaviour(hero, -2, 1, 0, -2, 0, 0, 0);
    AI_Test_ExpectVec(HV::v_TargetSight(Vars()), {1, 0, 0}, "the sight (0, 1, 0) turned a quarter clockwise", 1e-5f);
    AI_Test_ExpectVec(HV::v_BlendStartSight(Vars()), {0, 1, 0}, "the blend starts at the sight");

    // A rope 2.5 m to the right and 1 m ahead lies 22 degrees off the turned sight.
    EventLine(kRopeFlags, {2.5f, 1.0f, -1.0f}, {2.5f, 1.0f, 1.5f});
    // The target sight still holds (1, 0, 0) from the last take-off, so the rope is not taken
    // although it is there. Only the zeroing further down gives the search its turn.
    PutOnTrack2(movement);
    Vantor_fn_SetBehaviour(hero, -2, 1, 0, -2, 0, 0, 0);
    AI_Test_ExpectVec(HV::v_TargetSight(Vars()), {1, 0, 0}, "a target sight already set is kept", 1e-5f);

    HV::v_TargetSight(Vars()) = {0.0f, 0.0f, 0.0f};
    PutOnTrack2(movement);
    Vantor_fn_SetBehaviour(hero, -2, 1, 0, -2, 0, 0, 0);
    // The flat direction to the rope: (2.5, 1) divided by its length 2.6926 is (0.9285, 0.3714).
    // The rope's height does not enter into it.
    AI_Test_ExpectVec(HV::v_TargetSight(Vars()), {0.9284767f, 0.3713907f, 0.0f}, "the nearby object's direction");
}

TEST_F(HeroSwitching, leavingTheGroundSetsTheActionUnlessItIsNone) {
    Vantor_fn_SetBehaviour(hero, 6, 0, 0, -2, 0, 0, 0);
    EXPECT_EQ(Action(), 6);
    // The action argument -2 means no change, so the 6 of the call before plays on.
    Vantor_fn_SetBehaviour(hero, -2, 0, 0, -2, 0, 0, 0);
    EXPECT_EQ(Action(), 6) << "-2 sets none";
    EXPECT_FLOAT_EQ(HV::af_OrientTime(Vars(), 0), 0.0f) << "no transition pending, no blend time";
}

// While action 42 plays, leaving the ground changes the behaviour but sets no
// action, with or without an item; once another action plays it is set again.
TEST_F(HeroSwitching, leavingTheGroundSetsNoActionWhileAction42Plays) {
    // The kit must reach number 42, which takes 43 actions counted from 0. The assertion below
    // makes sure that 42 really plays, as the cases would otherwise prove nothing.
    WidenActionKit(43);
    AI_EvalFunc_ACTActionSet_C(hero, 42);
    ASSERT_EQ(Action(), 42);
    struct Case {
        const char *name;
        int32_t takeOff, item;
        AI_tdst_Function *track;
    } cases[] = {{"a fall", 0, -2, airborne}, {"a take-off", 1, -2, takeOff}, {"a fall with an item", 0, 1, airborne}};
    for (const Case &c : cases) {
        // Cleared for each case, since the first and third cases end in the same state 1042.
        HV::i_BehaviourState(Vars()) = 0;
        Vantor_fn_SetBehaviour(hero, 6, c.takeOff, 0, c.item, 0, 0, 0);
        EXPECT_EQ(Action(), 42) << c.name;
        EXPECT_EQ(HV::i_BehaviourState(Vars()), c.takeOff ? 1041 : 1042) << c.name << ": the switch itself happens";
        EXPECT_EQ(Track2(), c.track) << c.name;
    }
    // The neighbouring number 41 does not hold the action back, so the rule is for 42 alone.
    AI_EvalFunc_ACTActionSet_C(hero, 41);
    Vantor_fn_SetBehaviour(hero, 6, 0, 0, -2, 0, 0, 0);
    EXPECT_EQ(Action(), 6) << "another action playing: set";
}

TEST_F(HeroSwitching, movementChoosesStyleAndKindAndGoesBackToTheGround) {
    // Style is 2 in water, else 1 with the stance on, else 0; water wins when both hold. Kind -1
    // lets the stick choose: centred gives 0, a wait, and half way gives 1, a walk. The action
    // fits the move table read as kind by style: a plain run is cell (2, 0), action 4, and the
    // same run in water is cell (2, 2), action 6.
    struct Case {
        const char *name;
        int32_t inWater, stance, kind, item;
        float stickAmount;
        int32_t style, landing, action;
    } cases[] = {
        {"plain wait", 0, 0, 0, -2, 0.0f, 0, 0, 1},
        {"plain run", 0, 0, 2, -2, 0.0f, 0, 2, 4},
        {"sword walk", 0, 1, 1, -2, 0.0f, 1, 1, 3},
        {"in water", 1, 1, 2, -2, 0.0f, 2, 2, 6},
        {"centred stick: wait", 0, 0, -1, -2, 0.0f, 0, 0, 1},
        {"stick half way: walk", 0, 0, -1, -2, 0.5f, 0, 1, 3},
        // Another item plays the table's action through the transition to that item.
        {"item 23 keeps the plain style", 0, 1, 1, 23, 0.0f, 0, 1, 23},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects action 7, so a call that set no action would show up.
        AI_EvalFunc_ACTActionSet_C(hero, 7);
        HV::b_InWater(Vars()) = c.inWater;
        HV::b_CombatStance(Vars()) = c.stance;
        HV::f_StickAmount(Vars()) = c.stickAmount;
        HV::i_IdleStep(Vars()) = 3;
        HV::f_IdleWait(Vars()) = 1.0f;
        // Turns the probe off before every case, as the previous one left it on.
        AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, 0x40000000);
        Vantor_fn_TransitionToMovement(hero, c.kind, c.item, 0, 0);
        EXPECT_EQ(HV::i_MoveStyle(Vars()), c.style);
        EXPECT_EQ(HV::i_LandingMove(Vars()), c.landing);
        EXPECT_EQ(HV::i_MoveItem(Vars()), c.item == 23 ? 0 : -2);
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(HV::i_IdleStep(Vars()), 0) << "the idle sequence restarts";
        // Only style 1 rewrites the wait, to 10; the other styles leave the 1.0 given above.
        EXPECT_FLOAT_EQ(HV::f_IdleWait(Vars()), c.style == 1 ? 10.0f : 1.0f);
        EXPECT_EQ(HV::i_BehaviourMode(Vars()), 3);
        EXPECT_EQ(HV::i_BehaviourState(Vars()), 1031);
        EXPECT_EQ(Track2(), movement);
        EXPECT_TRUE(DynFlags() & 0x40000000u) << "the ground probe on";
        const DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(hero);
        AI_Test_ExpectVec(dyn->st_ProbeDir, {0, 0, -1}, "probing down");
        AI_Test_ExpectVec(dyn->pst_Forces->st_Friction, {0, 0, 0}, "no friction");
    }
}

TEST_F(HeroSwitching, aKindOutsideTheTableIsTracedAndPlaysNothing) {
    AI_EvalFunc_ACTActionSet_C(hero, 7);
    // The trace count keeps running, so it is compared with its value just before the call.
    const uint32_t traces = AIModel_gul_TraceCount;
    Vantor_fn_TransitionToMovement(hero, 5, -2, 0, 0);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
    EXPECT_STREQ(AIModel_LastTrace(), "Vantor->fn_TransitionToMovement : Action is not wait walk or run");
    EXPECT_EQ(HV::i_LandingMove(Vars()), 5) << "written all the same";
    // The table has kinds 0 to 2. Kind 5 is stored and the behaviour still changes to movement,
    // but the table is not read, so the old action plays on.
    EXPECT_EQ(Action(), 7) << "no action read past the table";
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1031);
}

TEST_F(HeroSwitching, landingFromTheAirPlaysTheLandingReactionsElseTheWalkOne) {
    // The landing picks its reactions from these tables, so they are filled before the first call.
    Vantor_fn_InitReactionTables(hero);
    // Mode 4 is the airborne one and makes the first call a landing. That call sets the mode to 3,
    // so the second call counts as coming from the ground.
    HV::i_BehaviourMode(Vars()) = 4;
    HV::f_ReactionValue(Vars()) = 0.0f;
    Vantor_fn_TransitionToMovement(hero, 0, -2, 0, 0);
    EXPECT_FLOAT_EQ(HV::f_TimedReactionValue(Vars()), -1.0f) << "the timed one armed to wait for the reaction";
    EXPECT_FLOAT_EQ(HV::f_ReactionValue(Vars()), 0.5f);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(reaction), 5) << "row 0 holds reaction 5 alone";
    // Back to 0, so that the 0.0 checked below means the second call did not start the plain
    // reaction.
    HV::f_ReactionValue(Vars()) = 0.0f;
    Vantor_fn_TransitionToMovement(hero, 0, -2, 0, 0);
    EXPECT_FLOAT_EQ(HV::f_TimedReactionValue(Vars()), 1.0f);
    EXPECT_FLOAT_EQ(HV::f_ReactionValue(Vars()), 0.0f) << "from the ground only the timed one";
}

TEST_F(HeroSwitching, aPlainSwitchChangesTheRunningTrackAndTheScriptedOneTrack2) {
    g_switchHero = hero;
    g_switchTarget = Ref32::Of(NativeFunction(SwitchOtherTrack)).ul_Word;
    // Put on track 1 on purpose: the plain switch must change the track it runs on, not the
    // behaviour track 2.
    Vars()->apst_TrackFunction[1] = NativeFunction(SwitchingTrack);
    Vars()->apst_TrackNode[1] = AI_NativePosition();
    Frame();
    EXPECT_EQ(Vars()->apst_TrackFunction[1], Mem_WordTo<AI_tdst_Function>(g_switchTarget));
    EXPECT_EQ(Action(), 5);
    EXPECT_EQ(HV::i_BehaviourMode(Vars()), 7);
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1073);

    HV::b_ControlsEnabled(Vars()) = 1;
    // Called outside any track, and still it is track 2 that receives the scripted behaviour.
    Vantor_fn_StartScriptedBehaviour(hero);
    EXPECT_EQ(HV::b_ControlsEnabled(Vars()), 0);
    EXPECT_FLOAT_EQ(HV::f_ScriptedTime(Vars()), GameTime);
    EXPECT_EQ(HV::i_BehaviourMode(Vars()), 24);
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 2401);
    EXPECT_EQ(Track2(), scripted);
}

TEST_F(HeroSwitching, hangTypesFillTheSlotsByBitsAndTheGripByExactValue) {
    // Types 1, 4 and 32 fill the slots from one family of actions, and 2, 8 and 16 from the other.
    // Type 5 is 4 + 1: its bits choose the first family, but it equals no single type, so the grip
    // offset stays as it was. Type 64 has none of the bits, so it is traced and fills nothing.
    const struct {
        int32_t type;
        int32_t first, last; // slots 1 and 15
        MATH_tdst_Vector grip;
        bool traced;
    } cases[] = {
        {1, 123, 140, {0, -0.5f, 1.4f}, false},  {4, 123, 140, {0, -0.65f, 1.4f}, false},
        {32, 123, 140, {0, -0.5f, 1.4f}, false}, {2, 152, 172, {0, 0, 2.4f}, false},
        {8, 152, 172, {0, -0.15f, 2.4f}, false}, {16, 152, 172, {0, -0.05f, 2.4f}, false},
        {5, 123, 140, {7, 7, 7}, false},         {64, -1, -1, {7, 7, 7}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // The slots start at -1 and the grip at 7, values no hang type writes, so what was left
        // alone can be recognised.
        HV::i_HangAction1(Vars()) = -1;
        HV::i_HangAction15(Vars()) = -1;
        HV::v_HangOffset(Vars()) = {7.0f, 7.0f, 7.0f};
        const uint32_t traces = AIModel_gul_TraceCount;
        Vantor_fn_SetHangType(hero, c.type);
        EXPECT_EQ(HV::i_HangAction1(Vars()), c.first);
        EXPECT_EQ(HV::i_HangAction15(Vars()), c.last);
        AI_Test_ExpectVec(HV::v_HangOffset(Vars()), c.grip, "grip offset");
        EXPECT_EQ(HV::i_HangType(Vars()), c.type) << "written in every case";
        EXPECT_EQ(AIModel_gul_TraceCount - traces, c.traced ? 1u : 0u);
    }
    Vantor_fn_SetHangActions(hero, 2);
    // The numbers do not follow the slot order: slots 13, 14 and 15 hold 173, 171 and 172. They
    // have to be looked up, not counted on from the first slot.
    EXPECT_EQ(HV::i_HangAction13(Vars()), 173) << "the behaviour families' name";
    EXPECT_EQ(HV::i_HangAction14(Vars()), 171);
}

TEST_F(HeroSwitching, climbSubtypesFillTheSlotsTheRopeLeavingTwo) {
    // Must come before the 0x40 call, because slots 7 and 8 are not written there and keep the 234
    // and 235 of this one.
    Vantor_fn_SetClimbSubtype(hero, 0x20);
    EXPECT_EQ(HV::i_ClimbAction1(Vars()), 228);
    EXPECT_EQ(HV::i_ClimbAction7(Vars()), 234);
    EXPECT_EQ(HV::i_ClimbAction12(Vars()), 243);
    Vantor_fn_SetLineKindActions(hero, 0x40);
    EXPECT_EQ(HV::i_ClimbAction1(Vars()), 253);
    EXPECT_EQ(HV::i_ClimbAction6(Vars()), 59);
    EXPECT_EQ(HV::i_ClimbAction7(Vars()), 234) << "the rope keeps the pole's";
    EXPECT_EQ(HV::i_ClimbAction8(Vars()), 235);
    EXPECT_EQ(HV::i_ClimbAction12(Vars()), 275);
    EXPECT_EQ(HV::i_ClimbSubtype(Vars()), 0x40);
    // A type that is not known is traced and still stored, while the action slots keep the rope's
    // numbers. Type and slots can therefore disagree after such a call.
    Vantor_fn_SetClimbSubtype(hero, 0x10);
    EXPECT_STREQ(AIModel_LastTrace(), "Bad climb subtype");
    EXPECT_EQ(HV::i_ClimbSubtype(Vars()), 0x10);
    EXPECT_EQ(HV::i_ClimbAction1(Vars()), 253) << "slots unchanged";
}

TEST_F(HeroSwitching, theSecondPlayerLeaves222AndFlushesThePendingDraw) {
    AI_EvalFunc_ACTPlayerActionSet_C(hero, 2);
    // The player action is 2, not 222, so the call must leave it running.
    Vantor_fn_LeaveAction222(hero);
    EXPECT_EQ(AI_EvalFunc_ACTPlayerActionGet_C(hero), 2) << "another action plays on";
    // Written straight into the animation, because the kit has no action 222 that could be set in
    // the normal way.
    ANI_ObjectAnim(hero)->pst_Partial->uw_Action = 222; // as if 222 played (the kit stops at 7)
    Vantor_fn_LeaveAction222(hero);
    EXPECT_EQ(AI_EvalFunc_ACTPlayerActionGet_C(hero), -1) << "222 stopped";
    AI_EvalFunc_ACTPlayerActionSet_C(hero, 2);
    HV::b_CombatStance(Vars()) = 0;
    Vantor_fn_FlushPendingAction(hero, 4);
    EXPECT_EQ(AI_EvalFunc_ACTPlayerActionGet_C(hero), 2) << "nothing pending";
    // The combat stance serves as the mark for a pending draw: at 0 the flush does nothing, at 1
    // it plays action 4 and clears the mark, so a second flush would have nothing to do.
    HV::b_CombatStance(Vars()) = 1;
    Vantor_fn_FlushPendingAction(hero, 4);
    EXPECT_EQ(AI_EvalFunc_ACTPlayerActionGet_C(hero), 4);
    EXPECT_EQ(HV::b_CombatStance(Vars()), 0);
}

TEST_F(HeroSwitching, theBodysLeanChoosesTheDropAction) {
    OBJ_tdst_GameObject *body = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 1.0f});
    int32_t action = 0;
    Vantor_fn_iGetLeanAction(hero, &action);
    EXPECT_EQ(action, 362) << "no body: upright";
    HV::o_Body(Vars()) = AIModel_Ref(body);
    // The hero faces +y: its first axis is -x. Each body's first axis leans
    // from straight up by the angle towards +y (the hero's sight), a sight
    // of (0, cos t, -sin t) with up +x giving it (0, sin t, cos t).
    const struct {
        // The lean is in radians. At 0.35, about 20 degrees, either way still counts as upright;
        // at 0.7, about 40 degrees, towards the sight gives 364 and away from it 363. The limit
        // lies somewhere between the two.
        float lean;
        int32_t want;
    } cases[] = {{0.0f, 362}, {0.35f, 362}, {-0.35f, 362}, {0.7f, 364}, {-0.7f, 363}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lean);
        // With a lean of 0.7 the sight is (0, 0.765, -0.644), which makes the first axis (0,
        // 0.644, 0.765): mostly up and tipped towards +y.
        const MATH_tdst_Vector sight{0.0f, std::cos(c.lean), -std::sin(c.lean)}, up{1.0f, 0.0f, 0.0f};
        AI_EvalFunc_OBJRotationSet_C(body, &sight, &up);
        Vantor_fn_iGetDropAction(hero, &action);
        EXPECT_EQ(action, c.want);
    }
}

TEST_F(HeroSwitching, drawingTheSwordEntersCombatByTheDrawAction) {
    struct Case {
        const char *name;
        int32_t stance, action;
        float targetDistance, speed; // no target when the distance is 0
        // In these cases the last column goes with state 1101: there the hit count is cleared and
        // the target slot becomes 0, otherwise they read 4 and -1. A notification is sent when the
        // stance was off before the draw, so only the first case expects none.
        int32_t state, runningDraw, notifies, histories;
    } cases[] = {
        {"sword held, 454 keeps the stance", 1, 454, 0.0f, 0.0f, 1101, 0, 0, 1},
        {"plain draw, nobody near (no actor manager)", 0, 450, 0.0f, 0.0f, 1106, 0, 1, 0},
        {"plain draw, a target 3 m away: standing draw at it", 0, 450, 3.0f, 0.0f, 1101, 1, 1, 1},
        {"running draw above 3 m/s", 0, 450, 3.0f, 3.5f, 1101, 1, 1, 1},
        {"a target 5 m away is too far", 0, 450, 5.0f, 0.0f, 1106, 0, 1, 0},
        {"draw 451 looks for nobody", 0, 451, 0.0f, 0.0f, 0, 0, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AIModel_ResetStubs();
        // A new object for each case, so its message count starts from nothing.
        OBJ_tdst_GameObject *globalActor = NativeObject({}); // told of the combat's start
        AI_EvalFunc_AIGlobalSet_C(globalActor, 1);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        const MATH_tdst_Vector speed{0.0f, c.speed, 0.0f};
        AI_EvalFunc_DYNSpeedSet_C(hero, &speed);
        HV::b_CombatStance(Vars()) = c.stance;
        // Action 451 is expected to leave this 0, which shows that it enters the combat mode
        // without choosing a state.
        HV::i_BehaviourState(Vars()) = 0;
        HV::o_CombatTarget(Vars()) = 0;
        HV::mi_HitCount(Vars()) = 4; // a swing's hits, which a standing draw at a target forgets
        // The target stands straight ahead of the hero, who faces +y. At 3 m it is accepted and at
        // 5 m it is not, so the reach lies between the two.
        if (c.targetDistance > 0.0f)
            HV::o_CombatTarget(Vars()) =
                AIModel_Ref(PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, c.targetDistance, 0.5f}));
        Vantor_fn_ResetState(hero, c.action);
        EXPECT_EQ(HV::i_BehaviourMode(Vars()), 10);
        EXPECT_EQ(HV::i_BehaviourState(Vars()), c.state);
        EXPECT_EQ(HV::b_RunningDraw(Vars()), c.runningDraw);
        EXPECT_EQ(HV::b_CombatStance(Vars()), 1);
        EXPECT_EQ(HV::b_DrawKind451(Vars()), c.action == 451 ? 1 : 0);
        // Stops the test if no message came when one is due, since the lines below read the last
        // message through its pointer.
        ASSERT_EQ(AI_EvalFunc_MSGCount_C(globalActor), c.notifies);
        if (c.notifies) {
            EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(globalActor)->i_Id, 2);
            EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(globalActor)->i_Int1, 330);
        }
        // Taken back so that the global does not keep pointing at this case's object.
        AI_EvalFunc_AIGlobalSet_C(nullptr, 1);
        EXPECT_EQ(HV::mi_HitCount(Vars()), c.histories ? 0 : 4);
        EXPECT_FLOAT_EQ(HV::f_CombatEntryValue(Vars()), 15.0f);
        EXPECT_EQ(HV::i_CombatTargetSlot(Vars()), c.histories ? 0 : -1);
        EXPECT_EQ(Track2(), combat);
        EXPECT_TRUE(DynFlags() & 0x40000000u);
    }
}

TEST_F(HeroSwitching, drawingAnItemShowsItsParticlesAndSound) {
    OBJ_tdst_GameObject *sword = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {1.0f, 0.0f, 1.0f});
    HV::o_Sword(Vars()) = AIModel_Ref(sword);
    // The stance is already on, so the draw starts with the sword in hand.
    HV::b_CombatStance(Vars()) = 1;
    Frame();
    Vantor_fn_ResetState(hero, 593);
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1139);
    // No frame runs between the call and this check, so the game time is still the one the call
    // saw.
    EXPECT_FLOAT_EQ(HV::f_DrawEffectTime(Vars()), GameTime);
    // With no second item, action 594 has nothing to show its effect on. It must cope with the
    // null reference and still reach state 1139.
    HV::o_SecondItem(Vars()) = 0;
    Vantor_fn_ResetState(hero, 594);
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1139) << "no second item: the state all the same";
}

} // namespace
