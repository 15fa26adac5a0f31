// The combat manager's model: its fighter and target lists, the remaining
// count, the hits and their reset across a pause, the token duration, the
// slot upkeep and the combat music, run through the main track frame by
// frame in the combat arena.
#include <gtest/gtest.h>

#include <functional>

#include "TaliseLayout.h"
#include "VantorLayout.h"
#include "VellManLayout.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/VellMan.h"
#include "logic/hero/VantorMessages.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"
#include "support/combat_arena.h"

namespace {

using CM = SlotsCombatMgr;

// The helpers write the manager's words directly where a state only has to be there, and call the
// CombatMgr functions where their effect is what gets checked. Mgr() looks the variables up on
// each call, so no pointer is held across frames.
class CombatMgrModel : public CombatArena {
protected:
    AI_tdst_Instance *Mgr() const { return Vars(combatManager); }
    static uint32_t Ref(OBJ_tdst_GameObject *o) { return AIModel_Ref(o); }
    // The answer starts at -1, so a call that writes nothing shows up as neither the 0 of a
    // refusal nor the 1 of a success.
    int32_t Add(int32_t type, OBJ_tdst_GameObject *actor) {
        int32_t out = -1;
        CombatMgr_fn_bAddActor(combatManager, &out, type, actor);
        return out;
    }
    // Both lists are summed, the twenty places of mt_Actors and the five of mt_ActorList5, so 1
    // means a single entry overall and a duplicate in either list would give 2. The ring table
    // mt_Targets is not counted.
    int Stored(OBJ_tdst_GameObject *actor) const {
        int count = 0;
        for (int i = 0; i < 20; ++i) count += CM::mt_Actors(Mgr(), i) == Ref(actor);
        for (int i = 0; i < 5; ++i) count += CM::mt_ActorList5(Mgr(), i) == Ref(actor);
        return count;
    }
    // Frames until the clock has moved on by the seconds.
    void Run(float seconds) {
        // The millisecond taken off keeps the rounding of the summed frame steps from costing one
        // frame too many. The loop needs GameTime to go on during a pause, or Run after
        // Pause(true) would not return.
        const float end = GameTime + seconds - 0.001f;
        while (GameTime < end) CombatFrame();
    }
    // The count is set to 1 or 0 and not stepped, so repeated calls do not add up and one
    // Pause(false) ends the pause.
    void Pause(bool on) { SlotsGlobal::mi_CinematicCount(Vars(global)) = on ? 1 : 0; }
};

// A place in a list and a ring are separate things: twenty fighters and five targets fit, while
// two targets get a ring. The answer tells about the list, the trace about the missing ring.
TEST_F(CombatMgrModel, ListsStoreEachActorOnceAndRefuseWhenFull) {
    MakeRings();
    OBJ_tdst_GameObject *first = Enemy({5, 0, 0});
    EXPECT_EQ(Add(1, first), 1);
    EXPECT_EQ(Add(1, first), 1) << "already present is success";
    EXPECT_EQ(Stored(first), 1);
    // The count begins at 1 because the first fighter already holds one of the twenty places.
    for (int i = 1; i < 20; ++i) ASSERT_EQ(Add(1, Enemy({5, float(i), 0})), 1);
    OBJ_tdst_GameObject *late = Enemy({9, 9, 0});
    EXPECT_EQ(Add(1, late), 0) << "a twenty-first fighter";
    EXPECT_EQ(Stored(late), 0);

    EXPECT_EQ(Add(2, hero), 1);
    EXPECT_EQ(CM::mt_Targets(Mgr(), 0), Ref(hero)) << "a target gets a ring";
    EXPECT_EQ(CM::mt_RingSlotCount(Mgr(), 0, 0), 4);
    EXPECT_EQ(Add(2, companion), 1);
    EXPECT_EQ(CM::mt_Targets(Mgr(), 1), Ref(companion));
    // The traces are cleared so that the count below belongs to the third target alone. Hero and
    // companion hold both rings, so this target is traced, yet it is stored and the call answers
    // 1.
    ResetTraces();
    EXPECT_EQ(Add(2, Enemy({7, 0, 0})), 1) << "five targets, two rings";
    EXPECT_EQ(Traces("No more place in array"), 1);
    // With the hero, the companion and the enemy before, these two fill the five target places,
    // which makes the next one the sixth.
    EXPECT_EQ(Add(2, Enemy({7, 1, 0})), 1);
    EXPECT_EQ(Add(2, Enemy({7, 2, 0})), 1);
    OBJ_tdst_GameObject *sixth = Enemy({7, 3, 0});
    EXPECT_EQ(Add(2, sixth), 0) << "a sixth target";
    EXPECT_EQ(Stored(sixth), 0);

    // An answer of 1 is therefore no proof of storage: type 3 belongs to neither list, and the
    // actor is traced and dropped.
    EXPECT_EQ(Add(3, sixth), 1) << "an unknown type answers 1";
    EXPECT_EQ(Traces("Unknown type of actor"), 1);
    EXPECT_EQ(Stored(sixth), 0);
}

// Removal has two halves. The hero and the companion forget the actor even when it is in no list;
// the ring message and the wave reset come only with an actor that was found.
TEST_F(CombatMgrModel, RemovingActorsNotifiesTheRingAndResetsTheWave) {
    MakeRings();
    OBJ_tdst_GameObject *fighter = Enemy({3, 0, 0}), *stranger = Enemy({6, 0, 0});
    Add(1, fighter);
    Add(2, hero);
    // The fighter is written straight into a slot of the hero's ring, so that there is an occupant
    // to tell when the hero is removed.
    CM::mt_Attackers(Mgr(), 2, 0, 0) = Ref(fighter);
    SlotsVantor::mo_CombatTarget(AI_InstanceOf(hero)) = Ref(stranger);
    SlotsTalise::mo_WatchedActor(Vars(companion)) = Ref(stranger);

    ResetTraces();
    // Any value other than the reset's 0 would do here: it shows that removing an unlisted actor
    // leaves the wave as it is.
    CM::mi_WaveState(Mgr()) = 2;
    CombatMgr_fn_RemoveActor(combatManager, 2, Ref(stranger));
    EXPECT_EQ(Traces("The actor was not found inside the available actor"), 1);
    EXPECT_EQ(SlotsVantor::mo_CombatTarget(AI_InstanceOf(hero)), 0u) << "the hero forgets his target";
    EXPECT_EQ(SlotsTalise::mo_WatchedActor(Vars(companion)), 0u) << "the companion forgot it";
    EXPECT_EQ(CM::mi_WaveState(Mgr()), 2) << "nothing else happens";

    CombatMgr_fn_RemoveActor(combatManager, 2, 1); // the hero by its code
    EXPECT_EQ(Traces("REMOVING"), 1);
    EXPECT_EQ(CM::mt_ActorList5(Mgr(), 0), 0u);
    EXPECT_EQ(CM::mt_Targets(Mgr(), 0), 0u);
    // This has to stop the test on failure, because the next line dereferences the last message.
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(fighter), 1) << "the ring's occupant hears of it";
    const AI_tdst_Message told = *AI_EvalFunc_MSGGetLast_C(fighter);
    EXPECT_EQ(told.i_Id, 2);
    EXPECT_EQ(told.i_Int1, 557);
    EXPECT_EQ(told.st_Second.ul_Word, 1u) << "the reference as passed";
    EXPECT_EQ(CM::mi_WaveState(Mgr()), 0);
    EXPECT_EQ(CM::mi_WaveSlot(Mgr()), -1);

    CombatMgr_fn_RemoveActor(combatManager, 1, Ref(fighter));
    EXPECT_EQ(Stored(fighter), 0);
    // Empty places in the lists read 0 as well, so a search for 0 would match one of them; the
    // null reference is refused with a trace instead.
    CombatMgr_fn_RemoveTarget(combatManager, 0);
    EXPECT_EQ(Traces("AI Error: Invalid Actor to search for"), 1);
}

// The stored cell value of target 0 is the witness for an update. It is refreshed when actors are
// added to the remaining count, on the five-frame phase, and on any frame once the force word is
// set.
TEST_F(CombatMgrModel, TheLastRemainingActorForcesTheNextFullUpdate) {
    MakeGrid();
    Place(hero, {3.5f, 1.5f, 0.0f}); // cell value 16
    MakeRings();
    Add(2, hero);
    CombatMgr_fn_AddRemaining(combatManager, 1);
    EXPECT_EQ(CM::mi_TargetCellValue(Mgr(), 0), 16) << "adding refreshes the targets' cells";
    // The hero changes cells without the manager being told, so the stored 16 is out of date until
    // the next refresh.
    Place(hero, {2.5f, 1.5f, 0.0f}); // 0x18
    // A frame outside the five-frame phase leaves the cell alone unless forced.
    auto offPhase = [&] {
        // The loop moves at least one frame on and past any frame of the phase; the main track
        // then runs once by hand, with the manager as the running actor.
        do Frame();
        while (AI_EvalFunc_AIEvery5Frames_C(combatManager));
        ContextScope scope(combatManager);
        CombatMgr_MainTrack();
    };
    offPhase();
    EXPECT_EQ(CM::mi_TargetCellValue(Mgr(), 0), 16);
    // The count goes from 1 to 0 here, and that step to 0 sets the force word.
    CombatMgr_fn_SubRemaining(combatManager, 1);
    EXPECT_EQ(CM::mi_ForceUpdate(Mgr()), 1);
    offPhase();
    EXPECT_EQ(CM::mi_TargetCellValue(Mgr(), 0), 0x18) << "forced";

    ResetTraces();
    CombatMgr_fn_SubRemaining(combatManager, 1);
    EXPECT_EQ(Traces("AI Error: Too many to remove. Count mismatch"), 1);
    EXPECT_EQ(CM::mi_Remaining(Mgr()), -1) << "the count stays negative";
    // The count starts from -1, so adding 1001 gives 1000, and that is already enough for the
    // trace. A wrong count is reported and kept.
    CombatMgr_fn_AddRemaining(combatManager, 1001);
    EXPECT_EQ(Traces("AI Error: Too much actor. Call is Probably looping"), 1);
    EXPECT_EQ(CM::mi_Remaining(Mgr()), 1000);
}

// Hits are forgotten five unpaused seconds after the first one. The run is 4 s, a 3 s pause, then
// 0.8 s: 7.8 s on the clock but 4.8 s of age, so the hit still stands.
TEST_F(CombatMgrModel, HitsRegisteredBeforeAPauseAgeOnlyInUnpausedTime) {
    MakeRings();
    Add(2, hero);
    CombatMgr_fn_AddRemaining(combatManager, 1);
    Run(1.0f);
    int32_t hit = 0;
    CombatMgr_fn_bWasTargetHit(combatManager, 1, &hit);
    EXPECT_EQ(hit, 0);
    // The hero is named by his code 1 here and by his reference further down; both lead to the
    // same target's count.
    CombatMgr_fn_RegisterHit(combatManager, 1);
    const float first = CM::mf_FirstHitTime(Mgr());
    EXPECT_EQ(first, AI_EvalFunc_TIMEGet_C());
    CombatMgr_fn_RegisterHit(combatManager, Ref(companion));
    EXPECT_EQ(CM::mt_HitCount(Mgr(), 1), 0) << "not a layout target";
    Run(4.0f);
    Pause(true);
    Run(3.0f);
    Pause(false);
    Run(0.8f);
    CombatMgr_fn_bWasTargetHit(combatManager, Ref(hero), &hit);
    EXPECT_EQ(hit, 1) << "4.8 s of unpaused time";
    EXPECT_NEAR(CM::mf_FirstHitTime(Mgr()), first + 3.0f, 0.05f) << "a set stamp moves with the pause";
    // The reset is looked for on every eleventh frame and not at the exact moment, so the run must
    // cover the 0.2 s still missing and a whole round of frames after it.
    Run(1.5f);
    CombatMgr_fn_bWasTargetHit(combatManager, Ref(hero), &hit);
    EXPECT_EQ(hit, 0) << "reset on an eleven-frame tick past 5 s";
    EXPECT_EQ(CM::mf_FirstHitTime(Mgr()), 0.0f);
    // With this word set the counts do not matter: the companion was not added as a target and is
    // still reported as hit.
    CM::mi_ActorReport(Mgr()) = 1;
    CombatMgr_fn_bWasTargetHit(combatManager, Ref(companion), &hit);
    EXPECT_EQ(hit, 1) << "word 40 counts every target as hit";
}

// Each state is tried with three token phases, nine runs in all, to show that the phase does not
// move the 1.75 s window in these states.
TEST_F(CombatMgrModel, TokenDurationFollowsTheHerosActionState) {
    struct Case {
        int32_t state;
        float duration;
    } cases[] = {{0, 1.75f}, {50, 1.75f}, {220, 1.75f}}; // no hero state answers 16, the longer window's
    for (const Case &c : cases)
        for (float phase : {0.0f, 3.14159f, 5.0f}) {
            HeroAnswers(c.state);
            CM::mf_TokenPhase(Mgr()) = phase;
            CombatMgr_fn_UpdateTokenDuration(combatManager);
            EXPECT_FLOAT_EQ(CM::mf_AttackWindow(Mgr()), c.duration) << "state " << c.state << ", phase " << phase;
        }
}

// A token is a stamp holding the current time plus its duration. The target may be attacked as
// long as fewer stamps are taken than its limit, here 2.
TEST_F(CombatMgrModel, ACombosTokenHoldsTheTargetBackAtItsLimit) {
    MakeRings();
    Add(2, hero);
    Run(2.0f);
    const float now = AI_EvalFunc_TIMEGet_C();
    CM::mt_AttackLimit(Mgr(), 0) = 2;
    CombatMgr_fn_TakeAttackToken(combatManager, 1, 1.5f);
    EXPECT_FLOAT_EQ(CM::mt_AttackStamps(Mgr(), 0, 0), now + 1.5f);
    EXPECT_EQ(CM::mt_MayAttack(Mgr(), 0), 1) << "one of two taken";
    // The second token goes into the next stamp and leaves the longer first one alone; two taken
    // stamps against a limit of 2 turn mt_MayAttack to 0.
    CombatMgr_fn_TakeAttackToken(combatManager, Ref(hero), 0.5f);
    EXPECT_FLOAT_EQ(CM::mt_AttackStamps(Mgr(), 0, 1), now + 0.5f);
    EXPECT_EQ(CM::mt_MayAttack(Mgr(), 0), 0) << "the limit reached";
    ResetTraces();
    CombatMgr_fn_TakeAttackToken(combatManager, Ref(companion), 1.0f);
    EXPECT_EQ(Traces("AI Error"), 2) << "not a layout target";
    EXPECT_EQ(CM::mt_AttackStamps(Mgr(), 1, 0), 0.0f);
}

// Three upkeep steps are called one by one: the purge of slots held too long, the reshuffle of the
// attack counters and the cooldowns. The second part builds on the first, as it needs b still in
// slot 1.
TEST_F(CombatMgrModel, SlotUpkeepFreesHeldSlotsAndReshufflesCounters) {
    MakeRings();
    Add(2, hero);
    Run(10.0f);
    const float now = AI_EvalFunc_TIMEGet_C();
    OBJ_tdst_GameObject *a = Enemy({3, 0, 0}), *b = Enemy({0, 3, 0});
    CM::mt_Attackers(Mgr(), 0, 0, 0) = Ref(a);
    // The stamps lie on both sides of the five-second limit: a has held its slot for 5.1 s and
    // loses it together with its counter, b for 4.9 s and stays.
    CM::mt_SlotStamp(Mgr(), 0, 0, 0) = now - 5.1f;
    CM::mt_AttackCount(Mgr(), 0, 0, 0) = 4;
    CM::mt_Attackers(Mgr(), 1, 0, 0) = Ref(b);
    CM::mt_SlotStamp(Mgr(), 1, 0, 0) = now - 4.9f;
    // The manager's own reference marks a slot as blocked. Even sixty seconds do not free it, so
    // the purge has to look at the occupant as well as the age.
    CM::mt_Attackers(Mgr(), 2, 0, 0) = Ref(combatManager);
    CM::mt_SlotStamp(Mgr(), 2, 0, 0) = now - 60.0f;
    CM::mi_WaveState(Mgr()) = 3;
    CombatMgr_fn_PurgeSlots(combatManager);
    EXPECT_EQ(CM::mt_Attackers(Mgr(), 0, 0, 0), 0u);
    EXPECT_EQ(CM::mt_AttackCount(Mgr(), 0, 0, 0), 0);
    EXPECT_EQ(CM::mt_Attackers(Mgr(), 1, 0, 0), Ref(b)) << "4.9 s";
    EXPECT_EQ(CM::mt_Attackers(Mgr(), 2, 0, 0), Ref(combatManager)) << "the blocking occupant stays";
    EXPECT_EQ(CM::mi_WaveState(Mgr()), 0) << "the selection reset";

    CM::mt_SlotFlagTime(Mgr(), 1, 0, 0) = now;
    // 7 lies outside the range the shuffle deals, 0 to 2, so an untouched counter cannot be taken
    // for a reshuffled one.
    CM::mt_AttackCount(Mgr(), 1, 0, 0) = 7;
    CM::mt_EngageTime(Mgr(), 0) = now - 4.0f;
    CombatMgr_fn_ShuffleSlotCounters(combatManager);
    EXPECT_EQ(CM::mt_AttackCount(Mgr(), 1, 0, 0), 7) << "engaged 4 s ago";
    // The waiting time lies above 4 s and is reached at 5 s: the same call that left the 7 alone
    // now deals a new counter and clears the flag time.
    CM::mt_EngageTime(Mgr(), 0) = now - 5.0f;
    CombatMgr_fn_ShuffleSlotCounters(combatManager);
    EXPECT_GE(CM::mt_AttackCount(Mgr(), 1, 0, 0), 0);
    EXPECT_LT(CM::mt_AttackCount(Mgr(), 1, 0, 0), 3);
    EXPECT_EQ(CM::mt_SlotFlagTime(Mgr(), 1, 0, 0), 0.0f);

    CM::mt_Cooldown(Mgr(), 0) = 0.05f;
    CM::mt_Cooldown(Mgr(), 1) = 3.0f;
    {
        ContextScope scope(combatManager);
        // The cooldowns lose one frame step a call. 0.05 less 0.1 would fall below zero and is
        // held at 0, while 3.0 becomes 2.9.
        FrameStep = 0.1f;
        CombatMgr_fn_UpdateCooldowns(combatManager);
    }
    EXPECT_EQ(CM::mt_Cooldown(Mgr(), 0), 0.0f) << "stops at 0";
    EXPECT_FLOAT_EQ(CM::mt_Cooldown(Mgr(), 1), 2.9f);
}

// Each music test starts with a living hero as target, one listed soldier held off, and one actor
// remaining, so the music is silent until the test engages the soldier.
class CombatMusic : public CombatMgrModel {
protected:
    void SetUp() override {
        CombatMgrModel::SetUp();
        SNDITF_SoundOn = 1;
        states = CSoundEventManager::Create();
        ASSERT_NE(states, nullptr);
        states->m_OneShotBlocking = 1; // every request waits in m_Pending, where the test reads it
        SlotsVantor::mi_Health(Vars(hero)) = 100;
        MakeRings();
        Add(2, hero);
        soldier = Enemy({3, 0, 0});
        Add(1, soldier);
        CombatMgr_fn_AddRemaining(combatManager, 1);
        // A special cell, 16 or 0x18, under the hero would keep the music from starting, so the
        // value is set to a plain 0.
        CM::mi_TargetCellValue(Mgr(), 0) = 0;
        Engaged(0);
    }
    void TearDown() override {
        // The event manager goes and the sound is switched off before the arena is torn down, the
        // reverse of the set-up.
        CSoundEventManager::Destroy();
        SNDITF_SoundOn = 0;
        CombatMgrModel::TearDown();
    }
    // The soldier engaged with the hero, or held off by its off flag.
    void Engaged(int32_t on) {
        AI_tdst_Instance *v = Vars(soldier);
        SlotsVellMan::mo_Target(v) = AIModel_Ref(hero);
        // Three units off gives a squared distance of 9, well inside the range of 100, and z = 0
        // lies within the height band of -1 to 1. The off flag is then the one thing that decides.
        SlotsVellMan::mv_Position(v) = {3, 0, 0};
        SlotsVellMan::mf_EngageRangeSq(v) = 100.0f;
        SlotsVellMan::mf_HeightBelow(v) = -1.0f;
        SlotsVellMan::mf_HeightAbove(v) = 1.0f;
        SlotsVellMan::mi_EngageOff(v) = !on;
    }
    // Reading the request also clears it, so each expectation sees what was asked for since the
    // previous read.
    int32_t Requested() {
        const int32_t state = states->m_Pending;
        states->m_Pending = CSoundEventManager::C_None;
        return state;
    }
    CSoundEventManager *states = nullptr;
    OBJ_tdst_GameObject *soldier = nullptr;
};

// The music ends when two marks both lie ten seconds back: its start, and the countdown mark set
// on the first frame with nobody engaged.
TEST_F(CombatMusic, StartsWithAnEngagedSoldierAndStopsTenSecondsAfterBothMarks) {
    CombatFrame();
    EXPECT_EQ(CM::mi_MusicOn(Mgr()), 0) << "nobody engaged";
    Engaged(1);
    CombatFrame();
    EXPECT_EQ(Requested(), 3);
    EXPECT_EQ(CM::mi_MusicOn(Mgr()), 1);
    EXPECT_EQ(CM::mi_MusicOnMirror(Mgr()), 1);
    const float started = CM::mf_MusicStart(Mgr());
    Run(3.0f);
    Engaged(0);
    CombatFrame();
    const float countdown = CM::mf_MusicCountdown(Mgr());
    EXPECT_NEAR(countdown, started + 3.1f, 0.01f);
    Run(2.0f);
    Pause(true);
    Run(2.0f); // the countdown stands still, the start does not
    Pause(false);
    // 2.0 s before the pause and 7.8 s after it make 9.8 s. Counting the two paused seconds would
    // give 11.8 and the music would already be off; the next 0.4 s bring it to 10.2.
    Run(7.8f);
    EXPECT_EQ(CM::mi_MusicOn(Mgr()), 1) << "9.8 s of countdown";
    Run(0.4f);
    EXPECT_EQ(CM::mi_MusicOn(Mgr()), 0);
    // The countdown asks for state 0, whereas an end on request asks for state 4.
    EXPECT_EQ(Requested(), 0);
    EXPECT_GE(AI_EvalFunc_TIMEGet_C() - started, 10.0f);
}

TEST_F(CombatMusic, EndsOnRequestAndStartsOnlyWhenTheHeroCanBeHit) {
    Engaged(1);
    SlotsVantor::mi_Health(Vars(hero)) = 0;
    CombatFrame();
    EXPECT_EQ(CM::mi_MusicOn(Mgr()), 0) << "a dead hero hears no combat music";
    SlotsVantor::mi_Health(Vars(hero)) = 100;
    CM::mi_TargetCellValue(Mgr(), 0) = 0x18;
    CombatFrame();
    EXPECT_EQ(CM::mi_MusicOn(Mgr()), 0) << "the hero on a special cell";
    CM::mi_TargetCellValue(Mgr(), 0) = 0;
    CombatFrame();
    EXPECT_EQ(Requested(), 3);
    CombatMgr_fn_HoldCombatMusic(combatManager);
    Engaged(0);
    // Thirty seconds are three times the countdown, with nobody engaged, so the hold alone can
    // keep the music on.
    Run(30.0f);
    EXPECT_EQ(CM::mi_MusicOn(Mgr()), 1) << "held on";
    // The request beats the hold. The next frame clears both words, so neither is left over for
    // music that starts later.
    CombatMgr_fn_RequestMusicEnd(combatManager);
    CombatFrame();
    EXPECT_EQ(Requested(), 4);
    EXPECT_EQ(CM::mi_MusicOn(Mgr()), 0);
    EXPECT_EQ(CM::mi_MusicHeld(Mgr()), 0);
    EXPECT_EQ(CM::mi_MusicEndRequest(Mgr()), 0);
}

// The hero's death holds the music (the manager's word at byte 296): with no soldier engaged any more it plays
// on long past the countdown that ends it otherwise, until the end is asked for.
TEST_F(CombatMusic, TheHerosDeathHoldsTheMusicOn) {
    Engaged(1);
    CombatFrame();
    ASSERT_EQ(CM::mi_MusicOn(Mgr()), 1);
    EXPECT_EQ(CM::mi_MusicHeld(Mgr()), 0);
    // The hold is 0 just before the call and 1 right after it with no frame between, so entering
    // the death state sets it directly.
    Vantor_fn_EnterDeathState(hero, 426, 417, 16, 2, 4.0f, 0);
    EXPECT_EQ(CM::mi_MusicHeld(Mgr()), 1);
    Engaged(0);
    Run(30.0f);
    EXPECT_EQ(CM::mi_MusicOn(Mgr()), 1) << "held past the countdown";
    CombatMgr_fn_RequestMusicEnd(combatManager);
    CombatFrame();
    EXPECT_EQ(CM::mi_MusicOn(Mgr()), 0);
}

// Each case starts from an engaged soldier and changes only what its name says, so a wrong answer
// points to one condition.
TEST_F(CombatMusic, ASoldierIsEngagedOnlyWhenNothingHoldsItOff) {
    using VM = SlotsVellMan;
    // The spawner matters through its word 9 alone: 0 is idle, 1 is spawning.
    OBJ_tdst_GameObject *spawner = NativeObject({}, WordModel(64 * 4));
    struct Case {
        const char *what;
        std::function<void(AI_tdst_Instance *)> change;
        int32_t engaged;
    } cases[] = {
        {"in range", [](AI_tdst_Instance *) {}, 1},
        {"dead", [](AI_tdst_Instance *v) { VM::mi_Busy(v) = 1; }, 0},
        {"out of range, no spawner", [](AI_tdst_Instance *v) { VM::mf_EngageRangeSq(v) = 8.9f; }, 1},
        {"out of range, idle spawner",
         [&](AI_tdst_Instance *v) {
             // 8.9 is just under the soldier's squared distance of 9, so the range test fails and
             // the spawner decides: with none, or with one that is spawning, the soldier still
             // counts as engaged.
             VM::mf_EngageRangeSq(v) = 8.9f;
             VM::mo_Spawner(v) = AIModel_Ref(spawner);
         },
         0},
        {"out of range, spawning",
         [&](AI_tdst_Instance *v) {
             VM::mf_EngageRangeSq(v) = 8.9f;
             VM::mo_Spawner(v) = AIModel_Ref(spawner);
             SlotsCombatActor::i32(Vars(spawner), 9) = 1;
         },
         1},
        {"exactly at the range", [](AI_tdst_Instance *v) { VM::mf_EngageRangeSq(v) = 9.0f; }, 1},
        {"paused", [&](AI_tdst_Instance *) { Pause(true); }, 0},
        {"first hold-off flag", [](AI_tdst_Instance *v) { VM::mi_NoStrafe(v) = 1; }, 0},
        {"second hold-off flag", [](AI_tdst_Instance *v) { VM::mi_Disengaged(v) = 1; }, 0},
        {"hero on a special cell", [&](AI_tdst_Instance *) { CM::mi_TargetCellValue(Mgr(), 0) = 16; }, 0},
        {"far and uncommitted", [](AI_tdst_Instance *v) { VM::mf_Closeness(v) = 2.5f; }, 0},
        {"far but committed",
         [](AI_tdst_Instance *v) {
             // 2.5 is enough to hold an uncommitted soldier off, as the case before shows; the
             // committed word lifts that.
             VM::mf_Closeness(v) = 2.5f;
             VM::mi_Committed(v) = 1;
         },
         1},
        {"above its height band", [](AI_tdst_Instance *v) { VM::mv_Position(v).z = 1.5f; }, 0},
    };
    for (const Case &c : cases) {
        Engaged(1);
        AI_tdst_Instance *v = Vars(soldier);
        // Every word a case can change is put back, including the pause, the spawner's word and
        // the hero's cell, which lie outside the soldier. Otherwise the paused case would hold off
        // all those after it.
        VM::mi_Busy(v) = VM::mi_NoStrafe(v) = VM::mi_Disengaged(v) = VM::mi_Committed(v) = 0;
        VM::mf_Closeness(v) = 0.0f;
        VM::mo_Spawner(v) = 0;
        SlotsCombatActor::i32(Vars(spawner), 9) = 0;
        CM::mi_TargetCellValue(Mgr(), 0) = 0;
        Pause(false);
        c.change(v);
        int32_t engaged = -1;
        VellMan_fn_bIsEngaged(soldier, &engaged);
        EXPECT_EQ(engaged, c.engaged) << c.what;
    }
}

// Between them the messages 111 and 110 put the main track into track slot 2 and set the end
// notice. The 7 is taken out as well, so the queue ends empty.
TEST_F(CombatMgrModel, MessageTrackStartsTheMainTrackAndNotesTheEnd) {
    AI_tdst_Function *main = BindFunction(CombatMgr_C_MainTrackKey, CombatMgr_MainTrack);
    Inject(combatManager, 111);
    Inject(combatManager, 110);
    Inject(combatManager, 7);
    {
        // The track reads the messages of the running actor, so the manager has to be that actor
        // while it runs.
        ContextScope scope(combatManager);
        CombatMgr_MessageTrack();
    }
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(combatManager), 0);
    EXPECT_EQ(CM::mi_EndNotice(Mgr()), 1);
    EXPECT_EQ(AI_InstanceOf(combatManager)->apst_TrackFunction[2], main);
}

} // namespace
