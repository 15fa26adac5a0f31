// The double's hurt handler, the hero's interactions, the short behaviour
// tracks of the hurt handling and the initialisation, with the real combat
// manager and rewind manager; the hurt reaches it through the dispatcher.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "VCR_ManagerLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/MorrakBoss.h"
#include "logic/combat/MorrakCombatManager.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "support/combat_arena.h"
#include "support/posted_results.h"

namespace {

using MB = SlotsMorrak_Boss;

// Fixture for the path from a hit to the double's answer: Hurt builds the message and places the
// hero, Take sends it through the combat manager's dispatcher, RunOn then plays one frame of a
// behaviour track, and Posted collects the results that track reported. The position and sight
// slots are written by hand, since the tests do not run whatever would refresh them.
class BossHurt : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        AIModel_ResetStubs();
        rewind = ModelObject<SlotsVCR_Manager>(AIModel_C_Key_RewindManager);
        boss = Double({0.0f, 2.0f, 0.0f});
        v = Vars(boss);
        // Holds an object reference used as a yes or no: with 0 the double ignores hits
        // altogether.
        MB::mi_Hittable(v) = int32_t(AIModel_Ref(hero));
        MB::mi_HitPoints(v) = 10;
        MB::mv_OwnPosition(v) = {0.0f, 2.0f, 0.0f};
        MB::mv_Sight(v) = {0.0f, -1.0f, 0.0f};
        MB::mv_FacePoint(v) = {0.0f, 0.0f, 0.0f};
    }
    // A hurt message from the hero (standing at the angle from the double's sight, 2 m off).
    AI_tdst_Message Hurt(int32_t type, float damage, int32_t side = 0, int32_t second = 0, float angle = 0.0f) {
        // Measured from the double at (0, 2) looking along -y: angle 0 gives (0, 0), straight
        // ahead; a half turn gives (0, 4), right behind; positive angles lie on the +x side.
        // Placing the hero is part of building the message, because the handler judges the side
        // from where he stands.
        const MATH_tdst_Vector at{2.0f * std::sin(angle), 2.0f - 2.0f * std::cos(angle), 0.0f};
        Place(hero, at);
        AI_tdst_Message m{};
        m.i_Id = 1;
        m.st_Sender.ul_Word = AIModel_Ref(hero);
        // Type, sub-code and direction travel packed in the first integer. The second integer
        // carries separate flags, of which the tests use 64, and the damage goes in the float.
        Hurt_tdst_Word word;
        word.i_Type = type;
        word.i_SubCode = 1;
        word.i_Direction = side;
        m.i_Int1 = Hurt_WordPack(word);
        m.i_Int2 = second;
        m.f_Float1 = damage;
        return m;
    }
    // The answer tells the attacker what became of the hit: 1 for a hit that landed, 2 for one
    // absorbed or only interrupting, 4 for a knock-down, 0 for one ignored.
    int32_t Take(const AI_tdst_Message &m) {
        int32_t out = -1;
        ActorModel_fn_DeliverHurt(combatManager, &out, AIModel_Ref(boss), &m);
        return out;
    }
    AI_tdpfn_Native Track3() const {
        AI_tdst_Function *f = v->apst_TrackFunction[3];
        return f ? f->pfn_Native : nullptr;
    }
    // Plays a single frame. It sets the context object but not the current track index, so tracks
    // that end themselves are run by hand in the tests below.
    int RunOn(int (*track)()) {
        ContextScope scope(boss);
        return track();
    }
    // The results posted since the last call, taken from the double's list.
    std::vector<int64_t> Posted() { return TakePostedResults(boss); }
    static int64_t R(int32_t id, int32_t code) { return PostedResult(id, code); }
    OBJ_tdst_GameObject *boss = nullptr, *rewind = nullptr;
    AI_tdst_Instance *v = nullptr;
};

// Halves round to the even number: 2.5 takes 2 points and leaves 8, while 3.5 takes 4 and leaves
// 6. The fatal test uses the unrounded damage, so 9.9 against 10 is survived although it rounds to
// 10.
TEST_F(BossHurt, survivedHitsLoseTheirRoundedDamageAndPlayTheHitReaction) {
    struct Case {
        float damage;
        int32_t left;
    } cases[] = {{2.5f, 8}, {3.5f, 6}, {1.4f, 9}, {9.9f, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.damage);
        MB::mi_HitPoints(v) = 10;
        MB::mi_HurtReaction(v) = 0;
        // 1.9 + 0.5 would be 2.4, which is past the cap of 2.
        MB::mf_HitStrain(v) = 1.9f;
        MB::mf_HitStrainStep(v) = 0.5f;
        MB::mi_ActionPhase(v) = 3;
        EXPECT_EQ(Take(Hurt(4, c.damage)), 1);
        EXPECT_EQ(MB::mi_HitPoints(v), c.left) << "9.9 of 10 is survived (the test is on the float) and leaves 0";
        EXPECT_EQ(MB::mi_HurtReaction(v), 9);
        EXPECT_EQ(Track3(), Morrak_Boss_bhv_HitReaction);
        EXPECT_EQ(MB::mi_BehaviorStep(v), 1);
        EXPECT_EQ(MB::mi_HitFlag(v), 1);
        EXPECT_FLOAT_EQ(MB::mf_LastHitTime(v), AI_EvalFunc_TIMEGet_C());
        EXPECT_EQ(MB::mf_HitStrain(v), 2.0f) << "capped";
        EXPECT_EQ(MB::mf_HitStrainCopy(v), 2.0f);
    }
}

// The double has to be beaten twice. Damage that reaches the remaining points first leaves it at 1
// point in reaction 10; a fatal hit while it is in that reaction leads to 7, the death.
TEST_F(BossHurt, theFirstFatalHitStunsAt1PointTheSecondKillsAndDrainsOnce) {
    EXPECT_EQ(Take(Hurt(4, 10.0f)), 1) << "exactly the remaining points is fatal";
    EXPECT_EQ(MB::mi_HitPoints(v), 1);
    EXPECT_EQ(MB::mi_HurtReaction(v), 10);
    EXPECT_EQ(Track3(), Morrak_Boss_Track498);
    // The drain depends on this state at the moment of the killing hit, so it is set before the
    // hit: 0 drains, and the second half shows that 1 does not.
    SlotsCombatMgr::mi_FightState(Vars(combatManager)) = 0;
    EXPECT_EQ(Take(Hurt(4, 1.0f)), 1);
    EXPECT_EQ(MB::mi_HurtReaction(v), 7);
    EXPECT_EQ(Track3(), Morrak_Boss_Track482);
    EXPECT_EQ(SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)), 2.0f) << "the rewind budget drained by 2 s";

    // With the combat manager in another state nothing is drained.
    OBJ_tdst_GameObject *other = Double({0.0f, 2.0f, 0.0f});
    // Take and Track3 work on boss and v, so both have to point at the new double. SetUp did not
    // prepare this one: its hittable reference, points and reaction are filled in here, which
    // places it directly before the killing hit.
    std::swap(boss, other);
    v = Vars(boss);
    MB::mi_Hittable(v) = int32_t(AIModel_Ref(hero));
    MB::mi_HitPoints(v) = 1;
    MB::mi_HurtReaction(v) = 10;
    // Cleared because the first kill left 2 here, which would hide whether the second one drained
    // anything.
    SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)) = 0.0f;
    SlotsCombatMgr::mi_FightState(Vars(combatManager)) = 1;
    EXPECT_EQ(Take(Hurt(4, 1.0f)), 1);
    EXPECT_EQ(MB::mi_HurtReaction(v), 7);
    EXPECT_EQ(SlotsVCR_Manager::mf_LockOutTime(Vars(rewind)), 0.0f);
}

// Near the front the hit's own direction decides: 0 gives 39, 1 gives 42, 2 gives 41. Further
// round the direction is ignored and the sign of the angle chooses 41 or 42, and behind it is 40.
// The last two rows sit on the edge of the front sector, 0.610865 rad or 35 degrees, where the
// direction has already stopped counting.
TEST_F(BossHurt, theAttackersSideChoosesTheHurtAction) {
    struct Case {
        float angle;
        int32_t side, action;
    } cases[] = {
        {0.0f, 0, 39},  {0.0f, 1, 42},  {0.0f, 2, 41},   {0.5f, 1, 42},   {-0.5f, 2, 41},
        {1.0f, 0, 41},  {-1.0f, 0, 42}, {2.5f, 0, 40},   {3.1f, 1, 40},   {-2.5f, 0, 40},
        {0.610865f, 1, 40}, {-0.610865f, 2, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        // Refilled for each row: there are twelve hits of one point, and the tenth would otherwise
        // be fatal and take another path.
        MB::mi_HitPoints(v) = 10;
        Take(Hurt(4, 1.0f, c.side, 0, c.angle));
        EXPECT_EQ(MB::mi_HurtAction(v), c.action);
    }
}

// The steps build on each other. Only the hit through the broken guard costs a point, so the
// double stays at 9 from there to the end of the test.
TEST_F(BossHurt, guardingAbsorbsKnockDownsInterruptAndTheUnhittableIgnore) {
    // Mode 512 is the guard, and it absorbs only while mi_GuardBroken is 0. The strain still
    // grows: 1.5 + 0.75 is 2.25, cut to 2. The result posted is the one that takes behaviour 8 to
    // 3 in the behaviour machine.
    MB::mi_CombatMode(v) = 512;
    MB::mi_GuardBroken(v) = 0;
    MB::mf_HitStrain(v) = 1.5f;
    MB::mf_GuardStrainStep(v) = 0.75f;
    EXPECT_EQ(Take(Hurt(4, 5.0f)), 2);
    EXPECT_EQ(MB::mi_HitPoints(v), 10);
    EXPECT_EQ(MB::mf_HitStrain(v), 2.0f) << "capped";
    EXPECT_EQ(Posted(), std::vector<int64_t>{R(10005, 100005)});

    MB::mi_GuardBroken(v) = 1;
    EXPECT_EQ(Take(Hurt(4, 1.0f)), 1) << "a broken guard lets the hit land";

    MB::mi_GuardBroken(v) = 0;
    // The flag is looked at before the guard, so the hit answers 4 and starts reaction 6 without
    // taking points.
    EXPECT_EQ(Take(Hurt(4, 5.0f, 0, 64)), 4) << "64 knocks down even the guard";
    EXPECT_EQ(MB::mi_HurtReaction(v), 6);
    EXPECT_EQ(Track3(), Morrak_Boss_Track497);
    EXPECT_EQ(MB::mi_KnockDownRequested(v), 0) << "consumed";

    // The request set by interaction type 7 works like the 64 in the message, here with no guard
    // up and no flag sent.
    MB::mi_KnockDownRequested(v) = 1;
    MB::mi_CombatMode(v) = 0;
    EXPECT_EQ(Take(Hurt(4, 5.0f)), 4) << "a knock-down the hero's interaction asked for";

    // The request was used up by the hit before, so this one is judged by its type. Type 2 carries
    // 5 damage but takes none.
    EXPECT_EQ(Take(Hurt(2, 5.0f)), 2) << "another hurt type interrupts";
    EXPECT_EQ(MB::mi_HurtReaction(v), 6);
    EXPECT_EQ(MB::mi_HitPoints(v), 9);

    // Each round leaves one reason to ignore the hit: mode 64 with a valid reference, or mode 0
    // without one. 50 damage would be fatal against 9 points, so unchanged slots show the handler
    // stopped before any of its work.
    for (const char *what : {"dying", "not hittable"}) {
        SCOPED_TRACE(what);
        MB::mi_HurtReaction(v) = 0;
        MB::mi_CombatMode(v) = std::string(what) == "dying" ? 64 : 0;
        MB::mi_Hittable(v) = std::string(what) == "dying" ? int32_t(AIModel_Ref(hero)) : 0;
        v->apst_TrackFunction[3] = nullptr;
        EXPECT_EQ(Take(Hurt(4, 50.0f)), 0);
        EXPECT_EQ(MB::mi_HitPoints(v), 9);
        EXPECT_EQ(MB::mi_HurtReaction(v), 0);
        EXPECT_EQ(Track3(), nullptr);
    }
}

// Types 1, 2 and 9 are accepted and set a reaction. Type 7 sets one as well but answers 0,
// requests the knock-down for the next hit and clears the entered flag. Type 6 is passed over
// silently, while 3 leaves a trace as unsupported.
TEST_F(BossHurt, theHerosInteractionsByType) {
    struct Case {
        int32_t type, out, reaction, knockDown, entered, traces;
    } cases[] = {
        {1, 1, 5, 0, 1, 0}, {2, 1, 2, 0, 1, 0}, {9, 1, 3, 0, 1, 0},
        {7, 0, 4, 1, 0, 0}, {6, 0, -1, 0, 1, 0}, {3, 0, -1, 0, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // Outside the reactions the handler sets, so a -1 afterwards means the slot was not
        // written. Slot 52 follows it: cleared when a reaction is set, kept at 1 otherwise.
        MB::mi_InteractionReaction(v) = -1;
        MB::mi_KnockDownRequested(v) = 0;
        MB::mi_BehaviorEntered(v) = 1;
        MB::mi_Interaction52(v) = 1;
        ResetTraces();
        int32_t out = -1;
        ActorModel_fn_Dispatch3(combatManager, &out, AIModel_Ref(boss), c.type, 0);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(MB::mi_InteractionReaction(v), c.reaction);
        EXPECT_EQ(MB::mi_KnockDownRequested(v), c.knockDown);
        EXPECT_EQ(MB::mi_BehaviorEntered(v), c.entered);
        EXPECT_EQ(MB::mi_Interaction52(v), c.reaction == -1 ? 1 : 0);
        EXPECT_EQ(Traces("Morrak_Boss : library_External_Call : fni_Action_ActionInterraction(...) : Unsupported "
                         "interraction type"),
                  c.traces);
    }
    // The mode is returned through the out parameter; the -1 shows that the dispatcher wrote it.
    int32_t mode = -1;
    MB::mi_CombatMode(v) = 512;
    ActorModel_fn_Dispatch2(combatManager, &mode, AIModel_Ref(boss));
    EXPECT_EQ(mode, 512) << "the dispatcher reads the combat mode";
}

// The first step sets the mode and the action, then the track alternates between steps 2 and 3.
// Within reach it reports 10002/100003, on which the behaviour machine goes from the approach to
// the attack, and it stays in step 2.
TEST_F(BossHurt, closingInReportsTheTargetWithin3mOrOutOfReach) {
    MB::mi_BehaviorStep(v) = 1;
    RunOn(Morrak_Boss_bhv_CloseIn);
    EXPECT_EQ(MB::mi_CombatMode(v), 32);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(boss), 54);
    EXPECT_EQ(MB::mi_BehaviorStep(v), 2);
    // Throws away whatever the entry step posted, so the next comparison sees one frame only.
    Posted();
    RunOn(Morrak_Boss_bhv_CloseIn);
    EXPECT_EQ(Posted(), std::vector<int64_t>{R(10002, 100003)}) << "squared 4: within 3 m";
    EXPECT_EQ(MB::mi_BehaviorStep(v), 2);
    struct Case {
        int32_t navFlags;
        std::vector<int64_t> posted;
    } cases[] = {{0, {R(10004, 100004)}}, {0x100, {}}};
    // At 6 m the double is out of reach. With no navigation flag it reports 10004/100004, which
    // sends the machine from 13 to 14; with 0x100 set it reports nothing and keeps walking.
    for (const Case &c : cases) {
        MB::mv_OwnPosition(v) = {0.0f, 6.0f, 0.0f};
        MB::mv_TargetPosition(v) = {0.0f, 0.0f, 0.0f};
        MB::mi_NavFlags(v) = c.navFlags;
        MB::mf_ProbeTime(v) = AI_EvalFunc_TIMEGet_C();
        MB::mi_BehaviorStep(v) = 2;
        RunOn(Morrak_Boss_bhv_CloseIn);
        EXPECT_EQ(Posted(), c.posted) << c.navFlags;
        EXPECT_EQ(MB::mi_BehaviorStep(v), 3);
        EXPECT_TRUE(VectorOps::IsZero(MB::mv_MoveTarget(v))) << "kind 1 for a target standing still: the target";
        RunOn(Morrak_Boss_bhv_CloseIn);
        EXPECT_EQ(MB::mi_BehaviorStep(v), 2);
    }
}

// The two reports part ways in the behaviour machine: 100007, no goal, leads from 16 to 12, and
// 100006, a goal without a move point, leads to 13. A goal of all zeros counts as none, so the
// other rows use (1, 0, 0).
TEST_F(BossHurt, turnAndAdvanceReportsAMissingGoalOrMovePoint) {
    MB::mi_BehaviorStep(v) = 1;
    RunOn(Morrak_Boss_bhv_TurnAndAdvance);
    EXPECT_EQ(MB::mi_CombatMode(v), 32);
    // The delay is drawn at random, so only its range can be checked: from 2 up to but not
    // including 3.
    EXPECT_GE(MB::mf_AdvanceDelay(v), 2.0f);
    EXPECT_LT(MB::mf_AdvanceDelay(v), 3.0f);
    EXPECT_EQ(MB::mi_TurnCount(v), 0);
    struct Case {
        const char *what;
        MATH_tdst_Vector own, goal;
        std::vector<int64_t> posted;
    } cases[] = {
        {"no goal", {0, 6, 0}, {0, 0, 0}, {R(10007, 100007)}},
        {"a goal, no move point (squared 12.25 has none of kind 2 without room)", {0, 3.5f, 0}, {1, 0, 0}, {R(10007, 100006)}},
        {"a goal and a move point", {0, 6, 0}, {1, 0, 0}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MB::mv_OwnPosition(v) = c.own;
        MB::mv_PathGoal(v) = c.goal;
        MB::mi_ProbeBits(v) = 0;
        MB::mf_ProbeTime(v) = AI_EvalFunc_TIMEGet_C();
        // Starts at the step that looks for the goal, past the entry step, which would only set
        // the mode, delay and turn count again.
        MB::mi_BehaviorStep(v) = 2;
        Posted();
        RunOn(Morrak_Boss_bhv_TurnAndAdvance);
        EXPECT_EQ(Posted(), c.posted);
        EXPECT_EQ(MB::mi_BehaviorStep(v), 3);
    }
    // A drone manager of more than one drone guides: its formation point is the move point.
    OBJ_tdst_GameObject *manager = DroneManager(), *mate = Double({0.0f, -6.0f, 0.0f});
    // Two drones are needed for the manager to guide. They register in the order of their position
    // entries, the double at 0 and its mate at 1, on opposite sides of the origin, so the double's
    // point falls on its own side at y = 2.5.
    Morrak_Combat_Manager_fn_RegisterDrone(manager, boss);
    Morrak_Combat_Manager_fn_RegisterDrone(manager, mate);
    SlotsMorrak_Combat_Manager::av_Positions(Vars(manager), 0) = {0, 6, 0};
    SlotsMorrak_Combat_Manager::av_Positions(Vars(manager), 1) = {0, -6, 0};
    MB::mo_NavGuide(v) = AIModel_Ref(manager);
    MB::mv_OwnPosition(v) = {0, 6, 0};
    MB::mi_BehaviorStep(v) = 2;
    RunOn(Morrak_Boss_bhv_TurnAndAdvance);
    EXPECT_NEAR(MB::mv_MoveTarget(v).y, 2.5f, 1e-4f) << "the ring point 2.5 from the centre";
}

TEST_F(BossHurt, hitReactionGuardIdleMoveAndEndTracks) {
    OBJ_tdst_GameObject *morrak = ModelObject<SlotsMorrak>(0);
    // The track reaches the antagonist through this reference; the gesture and effect requests
    // checked below are written to that object and not to the double.
    MB::mo_Creator(v) = AIModel_Ref(morrak);
    MB::mi_HurtAction(v) = 41;
    MB::mi_GuardBroken(v) = 3;
    MB::mi_BehaviorStep(v) = 1;
    RunOn(Morrak_Boss_bhv_HitReaction);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(boss), 41);
    EXPECT_EQ(MB::mi_GuardBroken(v), 0);
    EXPECT_EQ(MB::mi_CombatMode(v), 0);
    EXPECT_EQ(SlotsMorrak::mi_GestureHurt(Vars(morrak)), 1) << "the antagonist's gesture request";
    EXPECT_EQ(SlotsMorrak::mi_EffectL(Vars(morrak)), 1) << "and the double's hurt flash";
    Posted();
    RunOn(Morrak_Boss_bhv_HitReaction);
    EXPECT_TRUE(Posted().empty());
    // The hit reaction reports its end only once the action has finished; the frame before shows
    // that it posts nothing while still playing.
    SetActionFinished(boss);
    RunOn(Morrak_Boss_bhv_HitReaction);
    EXPECT_EQ(Posted(), std::vector<int64_t>{R(10002, 100003)});

    // Kind 25 guards with action 33, the other kind tried here with 32. The effect request is
    // cleared at the end of each round so that the next round has to raise it again.
    for (int32_t kind : {25, 0}) {
        MB::mi_GuardKind(v) = kind;
        MB::mi_BehaviorStep(v) = 1;
        RunOn(Morrak_Boss_Track494);
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(boss), kind == 25 ? 33 : 32);
        EXPECT_EQ(MB::mi_CombatMode(v), 512);
        EXPECT_EQ(SlotsMorrak::mi_EffectG(Vars(morrak)), 1) << "the antagonist's guard effect, each time";
        SlotsMorrak::mi_EffectG(Vars(morrak)) = 0;
    }
    SetActionFinished(boss);
    Posted();
    RunOn(Morrak_Boss_Track494);
    EXPECT_EQ(Posted(), std::vector<int64_t>{R(10002, 100003)});

    struct Case {
        int (*track)();
        int32_t mode;
    } cases[] = {{Morrak_Boss_Track484, 0}, {Morrak_Boss_bhv_Move, 32}};
    for (const Case &c : cases) {
        // 0 is one of the expected modes, so the slot starts at -1 to show that the track wrote
        // it.
        MB::mi_CombatMode(v) = -1;
        MB::mi_ReactionsOn(v) = 0;
        MB::mi_BehaviorStep(v) = 1;
        RunOn(c.track);
        EXPECT_EQ(MB::mi_CombatMode(v), c.mode);
        EXPECT_EQ(MB::mi_ReactionsOn(v), 1);
        EXPECT_EQ(MB::mi_BehaviorStep(v), 2);
    }
    v->apst_TrackFunction[3] = NativeFunction(Morrak_Boss_bhv_End);
    MB::mi_BehaviorStep(v) = 1;
    {
        ContextScope scope(boss);
        const int32_t saved = AI_gi_CurrentTrackIndex;
        // The ending track clears the slot named by this global index, so it has to match the slot
        // the track was put in. The old value is put back afterwards because other code shares it.
        AI_gi_CurrentTrackIndex = 3;
        Morrak_Boss_bhv_End();
        AI_gi_CurrentTrackIndex = saved;
    }
    EXPECT_EQ(v->apst_TrackFunction[3], nullptr);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(boss), 2);
}

// Every slot starts with a value different from the expected one, so each check shows a write by
// the initialisation. The hit points come from mi_InitialHitPoints, and 307 is copied from 333.
TEST_F(BossHurt, initialisationSetsTheStartWordsOnce) {
    MB::mi_InitialHitPoints(v) = 12;
    MB::mi_Value333(v) = 7;
    MB::mi_Index48(v) = 3;
    MB::mi_Counter32(v) = 3;
    MB::mi_ResultPending(v) = MB::mi_ResultSkip(v) = MB::mi_Counter53(v) = 1;
    MB::mst_SecondMessage(v).i_Id = 5;
    v->apst_TrackFunction[0] = NativeFunction(Morrak_Boss_Init);
    {
        ContextScope scope(boss);
        const int32_t saved = AI_gi_CurrentTrackIndex;
        // The initialisation sits in slot 0 and removes itself from there, which is why it runs
        // once.
        AI_gi_CurrentTrackIndex = 0;
        Morrak_Boss_Init();
        AI_gi_CurrentTrackIndex = saved;
    }
    EXPECT_EQ(MB::mi_HitPoints(v), 12);
    EXPECT_EQ(MB::mi_Value307(v), 7);
    EXPECT_EQ(MB::mi_Index48(v), -1);
    EXPECT_EQ(MB::mi_Counter32(v), 0);
    EXPECT_EQ(MB::mf_Reserved1e9(v), 1.0e9f);
    EXPECT_EQ(MB::mi_ResultPending(v) + MB::mi_ResultSkip(v) + MB::mi_Counter53(v), 0);
    EXPECT_EQ(MB::mst_SecondMessage(v).i_Id, 0);
    EXPECT_EQ(AIModel_ResolveRef(MB::mo_EffectOwner(v)), AI_EvalFunc_FindEntry_C(boss, 3));
    EXPECT_EQ(v->apst_TrackFunction[0], nullptr) << "once";
}

// The distance leaves height out: the points differ by 3 and 4 across the ground, giving 5, and
// their heights of 5 and -2 play no part.
TEST_F(BossHurt, distancesRaysAndFacing) {
    const MATH_tdst_Vector a{0, 0, 5}, b{3, 4, -2};
    float d = 0.0f;
    Morrak_Boss_fn_DistanceXY(boss, &d, &a, &b);
    EXPECT_EQ(d, 5.0f);
    OBJ_tdst_GameObject *wall = Block({-1.0f, 9.9f, 0.0f}, {1.0f, 10.1f, 3.0f});
    OBJ_tdst_GameObject *hit = nullptr;
    const MATH_tdst_Vector from{0, 5, 0}, to{0, 15, 0}, along{0, 10, 0};
    // The last argument lifts the whole line. Raised by 1 it meets the wall, which is 3 high;
    // raised by 4 it passes above, and hit has to be set back to null from the wall found before.
    Morrak_Boss_fn_LineBlocked(boss, &hit, &from, &to, 1.0f);
    EXPECT_EQ(hit, wall);
    Morrak_Boss_fn_LineBlocked(boss, &hit, &from, &to, 4.0f);
    EXPECT_EQ(hit, nullptr) << "raised over the wall";
    const MATH_tdst_Vector low{0, 5, 1};
    Morrak_Boss_fn_RayHit(boss, &hit, &low, &along);
    EXPECT_EQ(hit, wall);
    // The object turned is the hero passed in, not the double. The sight runs from b to a across
    // the ground: (0 - 3, 0 - 4) divided by 5 is (-0.6, -0.8), with the height difference dropped.
    Enemy_fn_FaceHorizontally(boss, AIModel_Ref(hero), &a, &b);
    MATH_tdst_Vector sight{};
    AI_EvalFunc_OBJSightGet_C(hero, &sight);
    EXPECT_NEAR(sight.x, -0.6f, 1e-5f);
    EXPECT_NEAR(sight.y, -0.8f, 1e-5f);
    EXPECT_EQ(sight.z, 0.0f);
}

} // namespace
