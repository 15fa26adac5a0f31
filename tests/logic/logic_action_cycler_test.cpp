// The action cycler's transition table: each action track plays its action,
// waits for its end or hold, then sets the state and hands track 2 on; the
// restart command and the hero's word. The same model as the sentinel: its
// walk, rest and startle tracks, the alert; and the combat list's pair of
// tracks.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ActionCyclerLayout.h"
#include "CombatMgrLayout.h"
#include "TaliseLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIactions.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"
#include "logic/combat/ActionCycler.h"
#include "logic/combat/CombatMgr.h"
#include "logic/shared/AIModel.h"
#include "support/combat_arena.h"
#include "support/hero_test_world.h"
#include "tests/engine/action_kits.h"

namespace {

using AC = SlotsActionCycler;

// Bound to every key a track can hand on to. It does nothing, so after a hand-over the state stays
// as the tested track left it, and a test can run extra frames before checking.
int Hold() { return AIModel_C_TrackDone; }

class ActionCyclerTracks : public CombatArena {
protected:
    // A cycler running the track on track 2, the cycle's other tracks bound to keys.
    void Make(AI_tdpfn_Native track) {
        // All seven keys share Hold, so tests tell them apart by the function pointer kept in
        // next, not by what the function does.
        for (uint32_t key : {0x70001aefu, 0x70001af0u, 0x70001af1u, 0x70001af2u, 0x70001af7u, 0x70001af8u, 0x70001af9u})
            next[key] = BindFunction(key, Hold);
        // The tested track goes in slot 2, the slot the hand-over replaces. Slots 0 and 1 stay
        // empty unless a test fills them.
        cycler = ModelObject<SlotsActionCycler>(0, {nullptr, nullptr, track}, OBJ_C_IdentityFlag_Anims);
        // Ten entries, enough for the highest action number the tests expect, 8.
        std::vector<int> items(10, 1);
        ANI_ObjectAnim(cycler)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
        // Starting from action 0, which no test expects, makes sure the action seen later was set
        // by the track itself.
        AI_EvalFunc_ACTActionSet_C(cycler, 0);
    }
    AI_tdst_Instance *Cyc() const { return Vars(cycler); }
    std::map<uint32_t, AI_tdst_Function *> next;
    OBJ_tdst_GameObject *cycler = nullptr;
};

// Each row runs one track through start, wait and hand-over. For "open, closed", mi_Open is 0: the
// first frame plays action 2 and sets step 1, the second changes nothing, and once the action is
// finished the state becomes 0, the step returns to 0 and slot 2 holds the function of 0x70001af7.
TEST_F(ActionCyclerTracks, EachActionTrackHandsOnByTheTable) {
    struct Case {
        const char *what;
        AI_tdpfn_Native track;
        int32_t open, action;
        bool timed; // ends by its hold, not by its action's end
        int32_t state;
        uint32_t next;
    } cases[] = {
        {"opening, open", ActionCycler_OpeningTrack, 1, 4, false, 4, 0x70001af0},
        {"opening, closed", ActionCycler_OpeningTrack, 0, 4, false, 1, 0x70001af8},
        {"open, open", ActionCycler_OpenTrack, 1, 2, false, 5, 0x70001af1},
        {"open, closed", ActionCycler_OpenTrack, 0, 2, false, 0, 0x70001af7},
        {"closing", ActionCycler_ClosingTrack, 1, 8, false, 2, 0x70001af9},
        {"hold open", ActionCycler_HoldOpenTrack, 1, 6, true, 6, 0x70001af2},
        {"hold closed", ActionCycler_HoldClosedTrack, 0, 4, true, 6, 0x70001af2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a fresh world. The framework has already called SetUp and will call
        // TearDown at the end, so tearing down first keeps the calls paired.
        TearDown();
        SetUp();
        Make(c.track);
        AC::mi_Open(Cyc()) = c.open;
        // Both holds are set for every row, but only the timed rows end by them. Half a second
        // outlasts the second frame and is over within the five that follow.
        AC::mf_HoldOpen(Cyc()) = 0.5f;
        AC::mf_HoldClosed(Cyc()) = 0.5f;
        Frame();
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(cycler), c.action);
        EXPECT_EQ(AC::mi_Step(Cyc()), 1);
        Frame();
        EXPECT_EQ(AC::mi_Step(Cyc()), 1) << "still waiting";
        if (c.timed) {
            for (int i = 0; i < 5; ++i) Frame();
        } else {
            // The end of the action is set by hand, so the row does not depend on an animation's
            // length.
            HeroTestWorld::SetActionFinished(cycler, true);
            Frame();
        }
        EXPECT_EQ(AC::mi_State(Cyc()), c.state);
        EXPECT_EQ(AC::mi_Step(Cyc()), 0);
        EXPECT_EQ(Vars(cycler)->apst_TrackFunction[2], next[c.next]);
    }
}

// With a delay of 0.35 the track is still at step 0 after two frames and has moved on after five.
// The open flag falls with the start of action 8, not when the wait begins.
TEST_F(ActionCyclerTracks, ClosingWaitsForItsDelayAndClearsTheOpenFlag) {
    Make(ActionCycler_ClosingTrack);
    AC::mi_Open(Cyc()) = 1;
    AC::mf_Delay(Cyc()) = 0.35f;
    Frame();
    Frame();
    EXPECT_EQ(AC::mi_Step(Cyc()), 0);
    EXPECT_EQ(AC::mi_Open(Cyc()), 1);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(AC::mi_Step(Cyc()), 1);
    EXPECT_EQ(AC::mi_Open(Cyc()), 0);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(cycler), 8);
}

TEST_F(ActionCyclerTracks, TheRestartCommandAndTheHeroTrack) {
    Make(ActionCycler_OpenTrack);
    // These tracks are added after Make because it creates the object with slots 0 and 1 empty.
    Vars(cycler)->apst_TrackFunction[0] = NativeFunction(ActionCycler_MessageTrack);
    Vars(cycler)->apst_TrackFunction[1] = NativeFunction(ActionCycler_HeroTrack);
    // State 5 differs from the 0 a restart sets, so the change is visible. The open track itself
    // leaves it alone, as its action is never marked finished here.
    AC::mi_State(Cyc()) = 5;
    Frame();
    EXPECT_EQ(AC::mo_Hero(Cyc()), AIModel_Ref(hero));
    Inject(cycler, 7, 2);
    Frame();
    EXPECT_EQ(AC::mi_State(Cyc()), 5) << "command 2 is ignored";
    // Command 3 gives the same result as the "open, closed" row of the table: state 0 and the
    // function of 0x70001af7.
    Inject(cycler, 7, 3);
    Frame();
    EXPECT_EQ(AC::mi_State(Cyc()), 0);
    EXPECT_EQ(Vars(cycler)->apst_TrackFunction[2], next[0x70001af7]);
}

// A sentinel 10 m from the hero, its first watched object, with a second watched object far away unless a test
// moves it.
class SentinelTracks : public ActionCyclerTracks {
protected:
    // The object in other is created but not watched until WatchSecond is called, so by default
    // the hero is the one object that can be noticed.
    void MakeSentinel(AI_tdpfn_Native track) {
        Make(track);
        Place(cycler, {0.0f, 0.0f, 0.0f});
        Place(hero, {10.0f, 0.0f, 0.0f});
        AC::mo_WatchedA(Cyc()) = AIModel_Ref(hero);
        other = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 30.0f, 0.0f});
    }
    void WatchSecond() { AC::mo_WatchedB(Cyc()) = AIModel_Ref(other); }
    // Uses at, so a key that Make did not bind throws instead of adding a null entry that an empty
    // track slot would equal.
    bool HandedTo(uint32_t key) const { return Vars(cycler)->apst_TrackFunction[2] == next.at(key); }
    OBJ_tdst_GameObject *other = nullptr;
};

// The rows sit on both sides of two limits: one between 1.9 and 4.9 m for noticing at once, one
// between 4.9 and 5.1 m for noticing at the cycle's end.
TEST_F(SentinelTracks, TheWalkNoticesANearObjectAtOnceAndAFartherOneOnlyAsItsCycleEnds) {
    struct Case {
        const char *what;
        float at;      // the hero's distance
        bool second;   // the hero stays far, the second watched object comes this close
        bool atOnce, atCycleEnd;
    } cases[] = {
        {"1.9 m", 1.9f, false, true, true},
        {"4.9 m", 4.9f, false, false, true},
        {"second at 1.9 m", 1.9f, true, true, true},
        {"second at 4.9 m", 4.9f, true, false, true},
        {"5.1 m", 5.1f, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        MakeSentinel(Sentinel_Walk);
        Frame();
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(cycler), 5);
        EXPECT_EQ(AC::mi_SentinelStep(Cyc()), 1);
        if (c.second) {
            WatchSecond();
            // With the height counted, 4.9 m across and 3 m up would be about 5.7 m, farther than
            // the 5.1 m row that is not noticed, and this row would fail.
            Place(other, {0.0f, c.at, 3.0f}); // the height is not counted
        } else {
            Place(hero, {c.at, 0.0f, 7.0f});
        }
        Frame();
        EXPECT_EQ(AC::mi_SentinelState(Cyc()) == 3, c.atOnce);
        if (c.atOnce) {
            EXPECT_TRUE(HandedTo(0x70001aef)) << "the alarm";
            // The track has already handed over, so there is no cycle end left to test in this
            // row.
            continue;
        }
        HeroTestWorld::SetActionFinished(cycler, true);
        Frame();
        EXPECT_EQ(AC::mi_SentinelState(Cyc()) == 3, c.atCycleEnd);
        EXPECT_EQ(HandedTo(0x70001aef), c.atCycleEnd);
        if (!c.atCycleEnd) {
            EXPECT_EQ(AC::mi_SentinelStep(Cyc()), 1) << "walks on";
        }
    }
}

TEST_F(SentinelTracks, AnAlertedWalkTurnsToTheAlertedBehaviourAtTheEndOfItsCycle) {
    MakeSentinel(Sentinel_Walk);
    Frame();
    // The hero is still 10 m away, so the change of behaviour comes from the alert alone. It leads
    // to state 5, where noticing a near object gives state 3.
    Sentinel_fn_Alert(cycler);
    Frame();
    EXPECT_EQ(AC::mi_SentinelStep(Cyc()), 1) << "not before the cycle ends";
    HeroTestWorld::SetActionFinished(cycler, true);
    Frame();
    EXPECT_EQ(AC::mi_SentinelState(Cyc()), 5);
    EXPECT_EQ(AC::mi_SentinelStep(Cyc()), 0);
    EXPECT_TRUE(HandedTo(0x70001af1));
}

// Leaving for lack of company needs both objects watched and both beyond 8 m: a missing second
// object does not count as far, so the row with the hero at 20 m stays. The alert overrides
// distance, as the row with the hero at 1 m shows.
TEST_F(SentinelTracks, TheRestEndsItsPendingRestOrLeavesWhenAlertedOrBothWatchedAreFar) {
    struct Case {
        const char *what;
        float heroAt, secondAt; // secondAt 0: no second watched object
        bool alerted;
        bool leaves;
    } cases[] = {
        {"both beyond 8 m", 8.5f, 8.5f, false, true},
        {"no second object", 20.0f, 0.0f, false, false},
        {"the second within 8 m", 20.0f, 7.5f, false, false},
        {"the hero within 8 m", 7.5f, 20.0f, false, false},
        {"alerted", 1.0f, 0.0f, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        MakeSentinel(Sentinel_Rest);
        Place(hero, {c.heroAt, 0.0f, 0.0f});
        if (c.secondAt > 0.0f) {
            WatchSecond();
            Place(other, {0.0f, -c.secondAt, 0.0f});
        }
        // The flag is written directly, so the rest is tested without the time and factor that
        // Sentinel_fn_Alert also stamps.
        AC::mi_Alerted(Cyc()) = c.alerted;
        Frame();
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(cycler), 3);
        Frame();
        EXPECT_EQ(AC::mi_SentinelStep(Cyc()), 1) << "nothing while the rest action plays";
        HeroTestWorld::SetActionFinished(cycler, true);
        Frame();
        EXPECT_EQ(HandedTo(0x70001af0), c.leaves);
        EXPECT_EQ(AC::mi_SentinelState(Cyc()), c.leaves ? 4 : 0);
    }
}

TEST_F(SentinelTracks, APendingRestBeginsAgainOnceItsLengthHasPassed) {
    MakeSentinel(Sentinel_Rest);
    AC::mi_RestPending(Cyc()) = 1;
    AC::mi_Alerted(Cyc()) = 1; // a pending rest is not interrupted by the alert
    // The start is taken from the current game time, so the 0.45 is measured from here. It has not
    // passed after three frames and has after six.
    AC::mf_RestStart(Cyc()) = GameTime;
    AC::mf_RestDuration(Cyc()) = 0.45f;
    Frame();
    // Each rest action ends at once: the rest is restarted until its length has passed.
    const auto finishedFrame = [&] {
        // Set again before each frame so that a restarted rest action counts as finished too.
        HeroTestWorld::SetActionFinished(cycler, true);
        Frame();
    };
    finishedFrame();
    finishedFrame();
    EXPECT_EQ(AC::mi_RestPending(Cyc()), 1);
    EXPECT_EQ(AC::mi_SentinelStep(Cyc()), 1);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(cycler), 3);
    // Frames left over once the rest has ended run Hold, so they do not disturb the values checked
    // below.
    for (int i = 0; i < 3; ++i) finishedFrame();
    EXPECT_EQ(AC::mi_RestPending(Cyc()), 0);
    EXPECT_EQ(AC::mi_SentinelState(Cyc()), 1);
    EXPECT_EQ(AC::mi_SentinelStep(Cyc()), 0);
    EXPECT_TRUE(HandedTo(0x70001af8)) << "the rest itself";
}

TEST_F(SentinelTracks, TheStartlePlaysItsActionThenRaisesTheAlarmWithItsRestPending) {
    MakeSentinel(Sentinel_Startle);
    Frame();
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(cycler), 7);
    Frame();
    // The pending rest is raised together with the alarm, so it must still be 0 while the startle
    // action plays.
    EXPECT_EQ(AC::mi_RestPending(Cyc()), 0);
    HeroTestWorld::SetActionFinished(cycler, true);
    Frame();
    EXPECT_EQ(AC::mi_SentinelState(Cyc()), 3);
    EXPECT_EQ(AC::mi_RestPending(Cyc()), 1);
    EXPECT_EQ(AC::mi_SentinelStep(Cyc()), 0);
    EXPECT_TRUE(HandedTo(0x70001aef));
}

// State 0 gives the full factor, state 4 half of it, and the other listed states none.
TEST_F(SentinelTracks, TheAlertStampsItsTimeAndAFactorByTheState) {
    const struct {
        int32_t state;
        float factor;
    } cases[] = {{0, 1.0f}, {4, 0.5f}, {3, 0.0f}, {1, 0.0f}, {5, 0.0f}};
    MakeSentinel(Sentinel_Walk);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        // A frame per row moves the game time on, so a stamp left by the previous row cannot pass.
        // The fields are written after it because the walk track runs during the frame.
        Frame();
        AC::mi_SentinelState(Cyc()) = c.state;
        AC::mi_Alerted(Cyc()) = 0;
        // -1 is outside the expected factors, so a row expecting 0 proves that the alert wrote it.
        AC::mf_AlertFactor(Cyc()) = -1.0f;
        Sentinel_fn_Alert(cycler);
        EXPECT_FLOAT_EQ(AC::mf_AlertFactor(Cyc()), c.factor);
        EXPECT_FLOAT_EQ(AC::mf_AlertTime(Cyc()), GameTime);
        EXPECT_EQ(AC::mi_Alerted(Cyc()), 1);
    }
}

TEST_F(SentinelTracks, TheCombatListPairEntersItsObjectOnceAndRemovesItEverywhere) {
    using CM = SlotsCombatMgr;
    AI_tdst_Instance *manager = Vars(combatManager);
    OBJ_tdst_GameObject *enters = NativeObject({CombatList_Enter});
    Frame();
    Frame();
    int32_t held = 0;
    // Counts the slots holding the object, since a mere search would not notice a second entry.
    for (int32_t j = 0; j < 10; ++j) held += CM::mt_Objects(manager, j) == AIModel_Ref(enters);
    EXPECT_EQ(held, 1) << "entered twice, one slot";

    // A full list takes nothing.
    std::vector<OBJ_tdst_GameObject *> fillers;
    // Nine fillers and the object already entered make ten, the whole list.
    for (int32_t j = 0; j < 9; ++j) {
        fillers.push_back(PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f}));
        CombatManager_fn_AddObject(combatManager, AIModel_Ref(fillers.back()));
    }
    OBJ_tdst_GameObject *late = NativeObject({CombatList_Enter});
    Frame();
    for (int32_t j = 0; j < 10; ++j) EXPECT_NE(CM::mt_Objects(manager, j), AIModel_Ref(late));

    // Leaving clears every slot that holds it, even a second one written by hand, and the companion forgets it.
    CM::mt_Objects(manager, 4) = AIModel_Ref(enters);
    SlotsTalise::mo_WatchedActor(Vars(companion)) = AIModel_Ref(enters);
    // Replacing the track also stops the object from entering itself again in the same frame.
    Vars(enters)->apst_TrackFunction[0] = NativeFunction(CombatList_Leave);
    Frame();
    // Looks for the object's own reference, not for empty slots, because late still runs its
    // entering track and may take a slot that was freed.
    for (int32_t j = 0; j < 10; ++j) EXPECT_NE(CM::mt_Objects(manager, j), AIModel_Ref(enters));
    EXPECT_EQ(SlotsTalise::mo_WatchedActor(Vars(companion)), 0u);
    EXPECT_EQ(CM::mt_Objects(manager, 1), AIModel_Ref(fillers[0])) << "the others stay";
}

} // namespace
