// The hint triggers on the hint scene: the template's re-arm and message
// tracks, one table over the 41 plain members (the condition true and false
// inside, the exit outside, the counters cleared every frame) with the
// plain members' own edge cases, the 13 members with logic of their own,
// and a table for each branch whose entry, text pair or gate the others do
// not reach (the entry and the text of each request checked).
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Actor_ManagerLayout.h"
#include "CameraLayout.h"
#include "CombatMgrLayout.h"
#include "GlobalStateLayout.h"
#include "HintManagerLayout.h"
#include "HintTriggerLayout.h"
#include "VantorLayout.h"
#include "VellManLayout.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "engine/time_recorder.h"
#include "logic/managers/HintManager.h"
#include "logic/managers/HintTriggers.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "sdk/INOut/INOjoystick.h"
#include "sound/sound_managers.h"
#include "support/hint_scene.h"
#include "support/soldier_answers.h"

namespace hint_triggers_test {

using HM = SlotsHintManager;
using HT = SlotsHintTrigger;
using V = VantorLayout;
using Words = std::vector<std::pair<uint32_t, int32_t>>;

// Word and value pairs that Apply writes into the hero; a word missing from a list keeps its
// earlier value, which is why the table test calls ClearHero before it switches from one list to
// another.
const Words kEngaged{{V::mi_BhvClass, 7}, {V::mi_BhvId, 1072}};
const Words kActionState1{{V::mi_BhvClass, 5}, {V::mi_BhvId, 1052}};
const Words kActionState2{{V::mi_BhvClass, 5}, {V::mi_BhvId, 1056}};
const Words kMode8{{V::mi_BhvClass, 8}};
const Words kMode9State1091{{V::mi_BhvClass, 9}, {V::mi_BhvId, 1091}};
const Words kMode9State1092{{V::mi_BhvClass, 9}, {V::mi_BhvId, 1092}};
const Words kMode9State1093{{V::mi_BhvClass, 9}, {V::mi_BhvId, 1093}};
const Words kState1501{{V::mi_BhvId, 1501}};
const Words kSword{{V::mb_WeaponDrawn, 1}};
const Words kHurt{{V::mi_Health, 50}};

// Base fixture: it starts the hint scene with the manager's monitor switched off and a time
// recorder of its own. Tests set words on the hero, the counters and the managers, run frames,
// then read back the requested entry and the function on a trigger's main track. Triggers stay in
// the scene until Stop, so a test that creates several has to stop each finished one before its
// requests can mix with the next.
class HintTriggerTest : public HintScene {
protected:
    void SetUp() override {
        HintScene::SetUp();
        // Times in this document are turned into frame counts by dividing by this step, so at 0.05
        // a wait of 1 s is 20 frames. Changing it changes how many frames the waits run, and fixed
        // counts such as Requests(20) would then cover a different time.
        RealStep = 0.05f;
        Start();
        // The monitor goes off after Start, and two frames run with it off before a test creates
        // its first trigger.
        HM::mi_MonitorOn(Vars(hints)) = 0;
        Frame();
        Frame();
        // The tests begin with no rewind budget; those about the rewind set their own fraction of
        // REC_C_MaxBudget.
        recorder.ll_Budget = 0;
        g_pTimeRecorder = &recorder;
    }
    void TearDown() override {
        // The global points into this fixture, so it has to be dropped before the recorder is
        // destroyed with the fixture object.
        g_pTimeRecorder = nullptr;
        // The button mask is a global that outlives the test; both the current and the earlier
        // word are zeroed so that no press or release edge leaks into the next test.
        INO_ButtonMask = {0, 0};
        HintScene::TearDown();
    }
    void Apply(const Words &words) const {
        for (const auto &[word, value] : words) Hero(word, value);
    }
    // Puts the hero's words back to the state in which no condition list holds. Health goes to 100
    // and not 0, because 0 is itself a tested condition (dying). A new word used in a Words list
    // must be added here too, or its value carries over into the following cases.
    void ClearHero() const {
        for (uint32_t word : {V::mi_BhvClass, V::mi_BhvId, V::mb_WeaponDrawn, V::mi_ShimmyDir, V::mi_Vell,
                              V::mi_RewindTanks, V::mb_AttackJump, V::mb_SecondWeapon})
            Hero(word, 0);
        Hero(V::mi_Health, 100);
        SetHeroAction(0);
    }
    // The triggers are created at the origin, so Inside puts the hero at their centre. Outside
    // moves him 10 along x, which the exit tests rely on being beyond the volume.
    void Inside() const { Place(hero, {0.0f, 0.0f, 0.0f}); }
    void Outside() const { Place(hero, {10.0f, 0.0f, 0.0f}); }
    // Read after a Frame; the tests take -1 to mean that nothing was requested in it.
    int32_t Requested() const { return HM::mi_Requested(Vars(hints)); }
    // The native on the trigger's main track (1); null when the track ended.
    static AI_tdpfn_Native On(OBJ_tdst_GameObject *trigger) {
        // Tests call this right after creating a trigger to remember its main function, then
        // compare later results with that, with HintTrigger_RearmTrack, or with null for a trigger
        // that has ended.
        AI_tdst_Function *f = Vars(trigger)->apst_TrackFunction[1];
        return f ? f->pfn_Native : nullptr;
    }
    // Clears the functions of tracks 0 and 1, so neither runs in later frames. The object itself
    // and its variables stay in the scene.
    static void Stop(OBJ_tdst_GameObject *trigger) {
        Vars(trigger)->apst_TrackFunction[0] = Vars(trigger)->apst_TrackFunction[1] = nullptr;
    }
    // The entries requested over the frames, one a frame.
    std::vector<int32_t> Requests(int frames) {
        std::vector<int32_t> out;
        // Element i is the request after frame i + 1, so an index times RealStep gives the time
        // since the call, and back() is the state after the last frame.
        for (int i = 0; i < frames; ++i) {
            Frame();
            out.push_back(Requested());
        }
        return out;
    }
    static bool Has(const std::vector<int32_t> &seen, int32_t entry) {
        return std::find(seen.begin(), seen.end(), entry) != seen.end();
    }

    // Owned by the fixture and reached by the triggers through g_pTimeRecorder between SetUp and
    // TearDown.
    CTimeRecorder recorder;
};

// The exit of a plain member outside its volume, the words of `stay` set.
enum class Out { WaitsFor110, Rearm, Stays, StaysUntilRuleFails, LeavesWhenRuleHolds, Ends, Later };
// One row of the table. The meaning of `rule` depends on `out`: for StaysUntilRuleFails its words
// keep the trigger in the main track outside, while for LeavesWhenRuleHolds its words are what
// lets it leave.
struct PlainCase {
    uint32_t key;
    // A value of -1 states that the member requests nothing in the row's scene.
    int32_t entry;
    // Empty when the cleared hero already meets the condition.
    Words yes;           // makes the condition hold
    // An empty list means there is no failing state to check. A list holding one empty Words,
    // written {{}}, is different: it says the cleared hero must fail the condition.
    std::vector<Words> no; // each makes it fail
    Out out;
    Words rule = {};       // the exit rule's words
    // Adds to the frames run before the entry must appear, and also bounds how early it may
    // appear.
    float after = 0.0f;    // seconds before the first request
    // At -1 no counter is watched. Otherwise the counter is set to 3 before the trigger is created
    // and must read 0 after the first frames.
    int32_t cleared = -1;  // counter cleared every frame
};

TEST_F(HintTriggerTest, everyPlainMemberRequestsItsEntryUnderItsConditionAndLeavesByItsRule) {
    // A key may have several rows when different words meet its condition: 0x0b004675 asks for 37
    // with kEngaged and also with kMode8. For 0x0b00465e health 50 must ask for entry 10, while
    // 100 and 0 must not, so both ends of the health range are covered.
    const PlainCase cases[] = {
        {0x0b00463e, 28, {}, {}, Out::Rearm},
        {0x0b004649, 30, {}, {}, Out::StaysUntilRuleFails, kActionState1},
        {0x0b004657, 31, {}, {}, Out::Rearm},
        {0x0b004659, 32, {}, {kSword}, Out::StaysUntilRuleFails, kMode9State1093},
        {0x0b00465e, 10, kHurt, {{{V::mi_Health, 100}}, {{V::mi_Health, 0}}}, Out::Rearm},
        {0x0b004670, 36, {}, {kEngaged}, Out::Rearm, {}, 0.0f, 0},
        {0x0b004675, 37, kEngaged, {{}}, Out::Rearm, {}, 0.0f, 0},
        {0x0b004675, 37, kMode8, {{}}, Out::Rearm, {}, 0.0f, 0},
        {0x0b00467a, 38, kMode8, {{}}, Out::StaysUntilRuleFails, kMode8, 0.0f, 0},
        {0x0b00467d, 39, kEngaged, {{}}, Out::Rearm, {}, 0.0f, 0},
        {0x0b004685, 40, kEngaged, {{}}, Out::Rearm},
        {0x0b00468c, 41, {}, {kMode9State1091}, Out::Rearm, {}, 0.0f, 6},
        {0x0b00468f, 42, kMode9State1091, {{}}, Out::Rearm, {}, 0.0f, 6},
        {0x0b004690, 43, kMode9State1091, {{}}, Out::Rearm, {}, 0.0f, 6},
        {0x0b00469a, 44, {}, {}, Out::StaysUntilRuleFails, kActionState2},
        {0x0b00469b, 45, kActionState1, {{}}, Out::Rearm},
        {0x0b00469c, 46, {}, {}, Out::StaysUntilRuleFails, kActionState1},
        {0x0b0046c8, 50, {}, {}, Out::WaitsFor110},
        {0x0b0046ca, 51, kMode8, {{}}, Out::Rearm},
        {0x0b0046ca, 51, kEngaged, {{}}, Out::Rearm},
        {0x0b00478b, 52, kMode9State1091, {{}}, Out::Rearm},
        {0x0b004794, 53, {}, {}, Out::StaysUntilRuleFails, kActionState1},
        {0x0b004796, 54, {}, {kEngaged}, Out::Rearm},
        {0x0b0047a8, 55, {}, {}, Out::Rearm},
        {0x0b0047b6, 74, {}, {}, Out::Later},
        {0x0b0047ca, 60, kEngaged, {{}}, Out::Rearm},
        {0x0b0047cf, 59, {}, {}, Out::StaysUntilRuleFails, kActionState1},
        {0x0b0047d4, 56, {}, {kEngaged}, Out::Rearm},
        {0x0b0047d9, 57, kEngaged, {{}}, Out::Rearm},
        {0x0b0047e1, 61, {}, {}, Out::StaysUntilRuleFails, kActionState2},
        {0x8a000368, 72, {}, {}, Out::Rearm},
        {0x8a0003b8, 87, kEngaged, {{}}, Out::StaysUntilRuleFails, kEngaged},
        {0x8a0005b2, -1, {}, {}, Out::Rearm}, // no listed object near the hero: nothing
        {0x8a0003ba, 86, {}, {}, Out::StaysUntilRuleFails, kState1501},
        {0x8a0005b3, 88, {}, {kEngaged}, Out::Rearm},
        {0x8a0005b4, 90, kState1501, {{}}, Out::Rearm},
        {0x8a0005b5, 89, kMode9State1092, {{}}, Out::Rearm},
        {0x8a0005b6, 70, {}, {}, Out::Stays, {}, 0.5f},
        {0x8a0005b8, 65, {}, {}, Out::Stays},
        {0x8a0018b6, 57, kEngaged, {{}}, Out::Rearm},
        {0x8a0006d4, 48, {}, {}, Out::Ends},
        {0x8a0006f3, 27, {}, {}, Out::Stays, {}, 7.0f},
        {0x8a001875, 73, {}, {}, Out::LeavesWhenRuleHolds, kActionState2},
    };
    std::vector<uint32_t> keys;
    for (const PlainCase &c : cases) keys.push_back(c.key);
    // Keeps the table complete: a member added to HintTrigger_gast_Plain without a row here fails
    // the test. The check runs one way, so a row whose key is not in that list is not noticed
    // here.
    for (int32_t i = 0; i < HintTrigger_gi_Plain; ++i)
        EXPECT_NE(std::find(keys.begin(), keys.end(), HintTrigger_gast_Plain[i].ul_Key), keys.end())
            << std::hex << HintTrigger_gast_Plain[i].ul_Key << " has no case";
    for (const PlainCase &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.key << std::dec << " entry " << c.entry);
        ClearHero();
        Inside();
        // Starts above zero so that reading 0 later proves the member cleared it.
        if (c.cleared >= 0) SetCounter(c.cleared, 3);
        OBJ_tdst_GameObject *trigger = Trigger(c.key, {0.0f, 0.0f, 0.0f});
        // Remembered before any frame runs, while the trigger is still in the main track.
        const AI_tdpfn_Native main = On(trigger);
        Apply(c.yes);
        // Two frames, plus the row's delay rounded to whole frames: 0.5 s gives 2 + 10 = 12, and 7
        // s gives 2 + 140 = 142. The half added before the cast guards against a quotient that
        // lands just below a whole number.
        const std::vector<int32_t> seen = Requests(2 + int(c.after / RealStep + 0.5f));
        EXPECT_EQ(seen.back(), c.entry) << "inside with the condition";
        if (c.after > 0.0f) {
            // Leaves the last three frames out of the search. With a 0.5 s delay the first 9 of 12
            // frames must be free of the entry, with 7 s the first 139 of 142, so the delay is
            // pinned from both sides.
            EXPECT_FALSE(Has(std::vector<int32_t>(seen.begin(), seen.end() - 3), c.entry)) << "too early";
        }
        if (c.cleared >= 0) {
            EXPECT_EQ(Counter(c.cleared), 0);
        }
        // The hero stays inside and the trigger keeps running, so the words alone decide. Three
        // frames are searched because a single wrong request in any of them is a failure.
        for (const Words &no : c.no) {
            ClearHero();
            Apply(no);
            EXPECT_FALSE(Has(Requests(3), c.entry)) << "inside without the condition";
        }
        // This kind leaves the main track because its entry was taken, with the hero still inside,
        // so the shared exit steps below do not apply to it.
        if (c.out == Out::WaitsFor110) {
            Frame();
            EXPECT_EQ(On(trigger), HintTrigger_RearmTrack) << "taken once, it waits even inside";
            EXPECT_EQ(HT::mi_Armed(Vars(trigger)), 0);
            Stop(trigger);
            continue;
        }
        // The failing words of the last `no` list are dropped first. The rule is applied after the
        // condition, so where both set the same word the rule's value stands.
        ClearHero();
        Apply(c.yes);
        Apply(c.rule);
        Frame();
        // The exit checks prove something only if the trigger was in its main track before the
        // hero left. A failure here ends the whole test, so the remaining rows do not run.
        ASSERT_EQ(On(trigger), main) << "the main track runs inside";
        // One frame outside is all the exit gets before the switch looks at the track.
        Outside();
        Frame();
        switch (c.out) {
        case Out::WaitsFor110:
        case Out::Rearm: EXPECT_EQ(On(trigger), HintTrigger_RearmTrack); break;
        // Looks after a second frame outside, so that an exit merely one frame late is caught as
        // well.
        case Out::Stays:
            Frame();
            EXPECT_EQ(On(trigger), main);
            break;
        // Still in the main track outside while the rule's words are set; clearing the hero makes
        // the rule fail, and the next frame must leave.
        case Out::StaysUntilRuleFails:
            EXPECT_EQ(On(trigger), main);
            ClearHero();
            Frame();
            EXPECT_EQ(On(trigger), HintTrigger_RearmTrack);
            break;
        // The rule held on the way out, so the trigger has left at once. It is then brought back
        // with the words cleared: three frames inside let the re-arm track restart the main one,
        // and this time leaving the volume must not end it.
        case Out::LeavesWhenRuleHolds:
            EXPECT_EQ(On(trigger), HintTrigger_RearmTrack);
            Inside();
            ClearHero();
            for (int i = 0; i < 3; ++i) Frame();
            Outside();
            Frame();
            EXPECT_EQ(On(trigger), main) << "no exit test outside the rule";
            break;
        case Out::Ends: EXPECT_EQ(On(trigger), nullptr); break;
        case Out::Later:
        {
            EXPECT_EQ(On(trigger), main);
            // Starts at 1 because one frame outside has already run before the switch. The cap of
            // 60 frames, 3 s, stops the loop if the trigger never leaves; the expected 1.5 s is
            // about 30 frames, with two frames allowed either way.
            int frames = 1;
            for (; frames < 60 && On(trigger) == main; ++frames) Frame();
            EXPECT_EQ(On(trigger), HintTrigger_RearmTrack);
            EXPECT_NEAR(float(frames) * RealStep, 1.5f, 2 * RealStep) << "after 1.5 s outside";
            break;
        }
        }
        // The trigger is stopped and one frame runs without it before the next row creates its
        // own.
        Stop(trigger);
        Frame();
    }
}

// With mi_InsideOnly set, the re-arm track waits for the hero to come back into the volume. The
// flags are checked on both sides of the wait, which shows that the restart clears them and not
// the exit.
TEST_F(HintTriggerTest, aTriggerThatReArmsOnlyInsideRestartsWithItsFlagsAndTimerCleared) {
    OBJ_tdst_GameObject *trigger = Trigger(0x0b0047a8, {0.0f, 0.0f, 0.0f});
    const AI_tdpfn_Native main = On(trigger);
    HT::mi_InsideOnly(Vars(trigger)) = 1;
    Frame();
    Frame();
    // Set to values other than zero by hand, since the member itself may leave them at zero and
    // the clearing would then go unseen.
    HT::mi_Started(Vars(trigger)) = HT::mi_Flag5(Vars(trigger)) = HT::mi_Flag7(Vars(trigger)) = HT::mi_Flag8(Vars(trigger)) = 1;
    HT::mf_Timer19(Vars(trigger)) = 4.0f;
    Outside();
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(On(trigger), HintTrigger_RearmTrack) << "waits while the hero is outside";
    // Still 1 after four frames outside: going into the re-arm track does not touch the state.
    EXPECT_EQ(HT::mi_Started(Vars(trigger)), 1);
    Inside();
    Frame();
    EXPECT_EQ(On(trigger), main);
    for (int32_t flag : {HT::mi_Started(Vars(trigger)), HT::mi_Flag5(Vars(trigger)), HT::mi_Flag7(Vars(trigger)),
                         HT::mi_Flag8(Vars(trigger))})
        EXPECT_EQ(flag, 0);
    EXPECT_EQ(HT::mf_Timer19(Vars(trigger)), 0.0f);
}

// With mi_Armed at 0, returning to the volume is not enough to restart a trigger; the re-arm
// message has to arrive. Another message must neither restart it nor pile up in its queue.
TEST_F(HintTriggerTest, anUnarmedTriggerWaitsForMessage110AndDropsOtherMessages) {
    OBJ_tdst_GameObject *trigger = Trigger(0x0b0047a8, {0.0f, 0.0f, 0.0f});
    const AI_tdpfn_Native main = On(trigger);
    // Cleared while the main track is running; it takes effect after the hero has left and the
    // re-arm track has taken over.
    HT::mi_Armed(Vars(trigger)) = 0;
    Outside();
    Frame();
    Frame();
    // The hero is back inside before the messages are sent, so his position cannot be what holds
    // the trigger.
    Inside();
    Inject(trigger, 111);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(On(trigger), HintTrigger_RearmTrack);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(trigger), 0) << "consumed";
    Inject(trigger, HintTrigger_C_RearmMessage);
    Frame();
    Frame();
    EXPECT_EQ(On(trigger), main);
}

// The re-arm track restarts the function named by mo_MainTrack. With 0 there it has nothing to
// start, so it leaves a trace and stays where it is, even with the hero inside and the trigger
// armed.
TEST_F(HintTriggerTest, aTriggerWhoseWord9NamesNoFunctionStaysInTheReArmTrack) {
    OBJ_tdst_GameObject *trigger = Trigger(0x0b0047a8, {0.0f, 0.0f, 0.0f});
    HT::mo_MainTrack(Vars(trigger)) = 0;
    // Leaving first is what moves the trigger from its running main track into the re-arm track,
    // where the word is needed.
    Outside();
    Frame();
    Frame();
    Inside();
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(On(trigger), HintTrigger_RearmTrack);
    EXPECT_STREQ(AIModel_LastTrace(), "HintTrigger: word 9 names no main track");
}

// Here the member disarms itself once its entry has been taken. Walking out and in again is
// therefore not enough, and the re-arm message makes the entry appear a second time.
TEST_F(HintTriggerTest, member46c8ShowsEntry50OnceThenWaitsForMessage110) {
    OBJ_tdst_GameObject *trigger = Trigger(0x0b0046c8, {0.0f, 0.0f, 0.0f});
    const std::vector<int32_t> first = Requests(4);
    EXPECT_TRUE(Has(first, 50));
    EXPECT_EQ(HT::mi_Armed(Vars(trigger)), 0);
    Outside();
    Frame();
    Inside();
    // Ten frames, well over the four in which the entry appeared the first time.
    EXPECT_FALSE(Has(Requests(10), 50)) << "entering again does nothing";
    Inject(trigger, HintTrigger_C_RearmMessage);
    EXPECT_TRUE(Has(Requests(4), 50));
}

// Action 379 while entry 10 is being asked for completes the lesson: counter 10 goes from 3 to 2
// and the main track ends with no function, where an ordinary exit would leave the re-arm track
// there.
TEST_F(HintTriggerTest, member465eEndsAfterAction379TakingOneFromCounter10) {
    OBJ_tdst_GameObject *trigger = Trigger(0x0b00465e, {0.0f, 0.0f, 0.0f});
    Hero(V::mi_Health, 50);
    EXPECT_TRUE(Has(Requests(3), 10));
    SetHeroAction(379);
    Frame();
    Frame();
    EXPECT_EQ(Counter(10), 2);
    EXPECT_EQ(On(trigger), nullptr);
}

// The action and the move outside are both set before the same frame, so the trigger meets its end
// condition and its exit condition together. The end must win; if the exit did, the re-arm track
// would be running. Counter 10 goes from 3 to 1.
TEST_F(HintTriggerTest, member465eEndsEvenWhenTheHeroLeavesInTheFrameOfAction379) {
    OBJ_tdst_GameObject *trigger = Trigger(0x0b00465e, {0.0f, 0.0f, 0.0f});
    Hero(V::mi_Health, 50);
    Requests(3);
    SetHeroAction(379);
    Outside();
    Requests(3);
    EXPECT_EQ(Counter(10), 1) << "one taken by the trigger, one by the manager as the requests moved away";
    EXPECT_EQ(On(trigger), nullptr) << "not re-armed";
}

TEST_F(HintTriggerTest, member4657NeverRequestsTheCameraHintsWhile31IsUnavailable) {
    // The counter and the view mode meet the needs of entry 8 itself, so the competing request is
    // the one thing that differs between the two checks.
    SetCounter(8, 3);
    SlotsCamera::ViewMode(Vars(camera)) = 1;
    // Entry 55, asked for by the first trigger, gets a priority that keeps 31 from being available
    // when the second trigger runs later in the same frame.
    HM::at_Priority(Vars(hints), 55) = 50;
    OBJ_tdst_GameObject *first = Trigger(0x0b0047a8, {0.0f, 0.0f, 0.0f}); // runs before, with a higher priority
    OBJ_tdst_GameObject *cameraHints = Trigger(0x0b004657, {0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(Has(Requests(4), 8));
    // The control: with the competing request gone, entry 8 must appear, which shows that the
    // first check did not pass merely because the scene lacked something.
    Stop(first);
    EXPECT_TRUE(Has(Requests(4), 8));
    Stop(cameraHints);
}


// The members with logic of their own.
class HintMemberTest : public HintTriggerTest {
protected:
    // Combat is built from three words of the combat manager: the hero as target 0, a hit count of
    // 1 for that slot, and one remaining. Tests that need combat without the drawn sword write
    // these words themselves, as this helper sets the sword as well.
    void SwordCombat(bool on) const {
        SlotsCombatMgr::mt_Targets(Vars(combat), 0) = AIModel_Ref(hero);
        SlotsCombatMgr::mt_HitCount(Vars(combat), 0) = on ? 1 : 0;
        SlotsCombatMgr::mi_Remaining(Vars(combat)) = 1;
        Hero(V::mb_WeaponDrawn, on ? 1 : 0);
    }
    // Pad 0's button mask for the next frame; the last one becomes the earlier.
    static void Buttons(uint32_t mask) { INO_ButtonMask = {mask, INO_ButtonMask.current}; }
    int Count(const std::vector<int32_t> &seen, int32_t entry) const {
        return int(std::count(seen.begin(), seen.end(), entry));
    }
    // Keeps the order of Lines(), so an index into the result is the order in which that bank's
    // lines were recorded.
    std::vector<Line> LinesOf(int32_t bank) const {
        std::vector<Line> out;
        for (const Line &line : Lines())
            if (line.i_Bank == bank) out.push_back(line);
        return out;
    }
};

// Entry 35 needs the hero to reach action state 2 while the trigger runs and then fall. A hero who
// was already in that state when the trigger was created gets no entry 35, though he falls in the
// same way.
TEST_F(HintMemberTest, member4663MakesEntry35DueOnceAfterReachingState2AndFalling) {
    for (const bool alreadyInState2 : {true, false}) {
        SCOPED_TRACE(alreadyInState2);
        ClearHero();
        Inside();
        if (alreadyInState2) Apply(kActionState2);
        OBJ_tdst_GameObject *trigger = Trigger(0x0b004663, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 5.0f});
        EXPECT_TRUE(Has(Requests(4), 33)) << "33 first";
        // In the first round this changes nothing, as the words are already set; in the second it
        // is the transition the trigger has to notice.
        Apply(kActionState2);
        Requests(2);
        ClearHero();
        // The drop to z -3 together with the cleared action state is the fall.
        Place(hero, {0.0f, 0.0f, -3.0f});
        const std::vector<int32_t> seen = Requests(20);
        // Exactly one request over 20 frames, not one in every frame of the fall.
        EXPECT_EQ(Count(seen, 35), alreadyInState2 ? 0 : 1);
        Stop(trigger);
        // 80 frames are 4 s, enough for the 3 s of entry 35 to run out before the next round.
        Requests(80); // entry 35's 3 s
    }
}

// Two lessons in one member: entry 11 for a dying hero who has a charge and enough budget, and
// entry 12 for pressing the rewind button with no charge. The member ends when the counters of
// both are at zero.
TEST_F(HintMemberTest, member477bRequests11WhenDyingWithChargesAnd12ForTheRewindButtonWithout) {
    RegisterBank(20101);
    Hero(V::mb_SecondWeapon, 1);
    OBJ_tdst_GameObject *trigger = Trigger(0x0b00477b, {0.0f, 0.0f, 0.0f});
    Requests(2);
    Hero(V::mi_Health, 0);
    Hero(V::mi_RewindTanks, 1);
    // The two budgets lie on either side of the member's limit: at 0.02 of the maximum entry 11 is
    // asked for, at 0.005 nothing is, with health and charges unchanged.
    recorder.ll_Budget = REC_C_MaxBudget / 50; // 0.02
    EXPECT_EQ(Requests(2).back(), 11);
    recorder.ll_Budget = REC_C_MaxBudget / 200; // 0.005
    EXPECT_EQ(Requests(2).back(), -1);
    Hero(V::mi_Health, 60);
    Hero(V::mi_RewindTanks, 0);
    // Bit 4 is the rewind button. The request is read after a single frame, as the press edge
    // lasts for one mask update.
    Buttons(1u << 4);
    Frame();
    EXPECT_EQ(Requested(), 12);
    ASSERT_EQ(LinesOf(20101).size(), 1u) << "the hero's remark at counter 3";
    EXPECT_EQ(LinesOf(20101)[0].i_Line, 1);
    EXPECT_EQ(HT::mi_Flag5(Vars(trigger)), 1);
    // Both are spent by hand; with one of them left the member would still have a lesson to give.
    SetCounter(11, 0);
    SetCounter(12, 0);
    Buttons(0);
    Requests(2);
    EXPECT_EQ(On(trigger), nullptr) << "both counters spent";
}

// Entry 79 asks for button 5, and while the button is held 80 takes its place. Releases are
// counted in mi_Flag7, and the fourth one ends the trigger without touching counter 19.
TEST_F(HintMemberTest, member47b1EndsAfterTheFourthReleaseOfButton5) {
    SetCounter(19, 3);
    SwordCombat(true);
    OBJ_tdst_GameObject *trigger = Trigger(0x0b0047b1, {0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(Has(Requests(3), 79));
    for (int release = 1; release <= 4; ++release) {
        Buttons(1u << 5);
        Frame();
        EXPECT_EQ(Requested(), 80) << "held after 79, release " << release;
        Buttons(0);
        Frame();
        EXPECT_EQ(HT::mi_Flag7(Vars(trigger)), release);
        // Moves the empty mask into the earlier word too. Otherwise the release edge would stay up
        // through the wait and be seen again in every frame of it.
        Buttons(0);
        if (release < 4) {
            EXPECT_NE(On(trigger), nullptr);
            // About 100 frames, 5.1 s, pass between a release and the next press.
            Requests(int(5.1f / RealStep));
        }
    }
    Frame();
    EXPECT_EQ(On(trigger), nullptr);
    EXPECT_EQ(Counter(19), 3);
}

// A remark is due when the entry comes up after the soldier was not engaged. The companion speaks
// for the first three such rounds, and later rounds show entry 13 with no line.
TEST_F(HintMemberTest, member47bbRemarksThreeTimesThenShowsEntry13Silently) {
    RegisterBank(110101);
    OBJ_tdst_GameObject *soldier = ModelObject<SlotsVellMan>(0);
    // Makes the soldier's model the one registered under this id, then puts him in slot 0 of the
    // actor manager's list 1.
    BindModel(0x320007af, Vars(soldier)->pst_Model);
    SlotsActor_Manager::mi_ActiveCount(Vars(actorManager), 1) = 1;
    SlotsActor_Manager::mo_ActiveActors(Vars(actorManager), 0, 1) = AIModel_Ref(soldier);
    // The companion is the expected speaker of the remarks below.
    AI_EvalFunc_AIGlobalSet_C(companion, 1);
    Hero(V::mb_SecondWeapon, 1);
    SwordCombat(true);
    Trigger(0x0b0047bb, {0.0f, 0.0f, 0.0f});
    // Five rounds for three remarks, so the last two prove the limit. The expected line numbers 0,
    // 1 and 2 also show that no remark is repeated.
    for (int round = 0; round < 5; ++round) {
        SlotsVellMan::mi_Slowed(Vars(soldier)) = 0; // not engaged: a remark is due
        Requests(2);
        SlotsVellMan::mi_Slowed(Vars(soldier)) = 2;
        EXPECT_EQ(Requests(2).back(), 13);
    }
    const std::vector<Line> lines = LinesOf(110101);
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[size_t(i)].i_Line, i);
        EXPECT_EQ(lines[size_t(i)].pst_Speaker, companion);
    }
}

// Entry 81 waits for 10 s of sword combat, and two special attacks in total, here one 523 and one
// 521, silence it.
TEST_F(HintMemberTest, member47f4ShowsEntry81TenSecondsIntoSwordCombatUntilTwoSpecialAttacks) {
    SwordCombat(true);
    OBJ_tdst_GameObject *trigger = Trigger(0x0b0047f4, {0.0f, 0.0f, 0.0f});
    // 12 s are 240 frames, and the first one with the entry should have an index near 200.
    const std::vector<int32_t> seen = Requests(int(12.0f / RealStep));
    const auto first = std::find(seen.begin(), seen.end(), 81);
    ASSERT_NE(first, seen.end());
    EXPECT_NEAR(float(first - seen.begin()) * RealStep, 10.0f, 0.2f);
    // The 0 between the attacks returns the hero to no action for a frame, so they reach the
    // manager as separate actions. The counts are kept in the hint manager, not in the trigger.
    for (int32_t action : {523, 0, 521, 0}) {
        SetHeroAction(action);
        Frame();
    }
    EXPECT_EQ(HM::mi_Action523Count(Vars(hints)) + HM::mi_Action521Count(Vars(hints)), 2);
    // Four times the first delay, so an entry that was only postponed would still show up.
    EXPECT_FALSE(Has(Requests(int(40.0f / RealStep)), 81));
    Stop(trigger);
}

TEST_F(HintMemberTest, member060eShowsNothingUnlessCounter20IsOneOrTwoAfterItsIncrement) {
    struct Case {
        int32_t counter;
        int32_t entry;
    };
    // The increment comes first and the limit is tested on its result: counter 1 becomes 2 and
    // entry 67 is asked for, while 2 becomes 3 and nothing is.
    for (const Case c : {Case{1, 67}, Case{2, -1}, Case{3, -1}}) {
        SCOPED_TRACE(c.counter);
        SetCounter(20, c.counter);
        SlotsGlobalState::mi_HintRemarkSaid(Vars(globalState)) = 3;
        OBJ_tdst_GameObject *trigger = Trigger(0x8a00060e, {0.0f, 0.0f, 0.0f});
        Requests(2);
        // The recorder is in playback for a single frame; that one rewind is what raises counter
        // 20 by one.
        recorder.i_State = REC_C_PlayingBack;
        Frame();
        recorder.i_State = 0;
        EXPECT_EQ(Counter(20), c.counter + 1);
        const std::vector<int32_t> seen = Requests(10);
        EXPECT_EQ(seen.back(), c.entry);
        Stop(trigger);
        // 200 frames run with no trigger before the next case sets the counter again.
        Requests(int(10.0f / RealStep));
    }
    // A counter of 0 at creation ends the member at once, without waiting for a rewind.
    SetCounter(20, 0);
    OBJ_tdst_GameObject *spent = Trigger(0x8a00060e, {0.0f, 0.0f, 0.0f});
    Requests(3);
    EXPECT_EQ(On(spent), nullptr);
}

// The member does its work once and ends. Entry 4 is checked as well, because its counter must
// stay at 3 while its neighbours 1, 2, 3 and 5 are cleared.
TEST_F(HintMemberTest, member47ebSwitchesTheDisablerOnAndEnds) {
    OBJ_tdst_GameObject *trigger = Trigger(0x0b0047eb, {0.0f, 0.0f, 0.0f});
    Requests(3);
    EXPECT_EQ(HM::mi_DisablerOn(Vars(hints)), 1);
    for (int32_t entry : {1, 2, 3, 5}) EXPECT_EQ(Counter(entry), 0);
    EXPECT_EQ(Counter(4), 3);
    EXPECT_EQ(On(trigger), nullptr);
}

// Follows one lesson through its stages: entry 1 in combat with the sword away, 2 once it is
// drawn, a cycle of 5 and 2 after the level script's flag is set, and 3 when the combat is over
// with the sword still out.
TEST_F(HintMemberTest, member47e6TeachesTheSwordThenTheCombatAndTheCycleOfEntries5And2) {
    Trigger(0x0b0047e6, {0.0f, 0.0f, 0.0f});
    // Written out here because SwordCombat would draw the sword as well and skip the stage of
    // entry 1.
    SlotsCombatMgr::mt_Targets(Vars(combat), 0) = AIModel_Ref(hero);
    SlotsCombatMgr::mt_HitCount(Vars(combat), 0) = 1;
    SlotsCombatMgr::mi_Remaining(Vars(combat)) = 1;
    EXPECT_EQ(Requests(3).back(), 1) << "in combat without the sword";
    Hero(V::mb_WeaponDrawn, 1);
    EXPECT_EQ(Requests(2).back(), 2);
    HM::mi_LevelScriptFlag(Vars(hints)) = 1;
    std::vector<int32_t> cycle = Requests(int(17.0f / RealStep));
    // Index 10 is about half a second into the cycle and shows 5; the index at 12 s, frame 240,
    // shows 2.
    EXPECT_EQ(cycle[10], 5);
    EXPECT_EQ(cycle[size_t(12.0f / RealStep)], 2);
    SlotsCombatMgr::mt_HitCount(Vars(combat), 0) = 0;
    EXPECT_EQ(Requests(2).back(), 3) << "the sword out after a combat";
    Hero(V::mb_WeaponDrawn, 0);
    // The trigger must see one frame with the sword away. Changing the word to 0 and back without
    // a frame between would leave the remembered combat in place.
    Frame();
    Hero(V::mb_WeaponDrawn, 1);
    EXPECT_EQ(Requests(2).back(), -1) << "putting the sword away forgot the combat";
}

// Two members that clear the counters of other lessons. The first leaves counter 5 alone, and the
// second clears it and also turns the disabler on.
TEST_F(HintMemberTest, member0602And0621SwitchOtherLessonsOff) {
    OBJ_tdst_GameObject *first = Trigger(0x8a000602, {0.0f, 0.0f, 0.0f});
    Requests(3);
    for (int32_t entry : {1, 2, 3, 4, 21, 22}) EXPECT_EQ(Counter(entry), 0) << entry;
    EXPECT_EQ(Counter(5), 3);
    SlotsCombatMgr::mt_Targets(Vars(combat), 0) = AIModel_Ref(hero);
    SlotsCombatMgr::mt_HitCount(Vars(combat), 0) = 1;
    SlotsCombatMgr::mi_Remaining(Vars(combat)) = 1;
    EXPECT_EQ(Requests(3).back(), 71);
    SlotsCombatMgr::mt_HitCount(Vars(combat), 0) = 0;
    Requests(2);
    EXPECT_EQ(On(first), nullptr) << "ends once the combat is over";
    // Put at 3 so that the 0 checked below is the second trigger's doing.
    SetCounter(5, 3);
    Trigger(0x8a000621, {0.0f, 0.0f, 0.0f});
    Requests(3);
    EXPECT_EQ(HM::mi_DisablerOn(Vars(hints)), 1);
    EXPECT_EQ(Counter(5), 0);
}

// Counter 14 follows the combat manager's mi_Var450: each step up, from 1 to 3, takes one from the
// counter, and at 0 the trigger ends.
TEST_F(HintMemberTest, member47bdCountsTheActorLessonsAndSpeaksOnceAtTwo) {
    SetCounter(14, 3);
    OBJ_tdst_GameObject *soldier = ModelObject<SlotsVellMan>(0);
    BindModel(0x320007af, Vars(soldier)->pst_Model);
    SlotsActor_Manager::mi_ActiveCount(Vars(actorManager), 1) = 1;
    SlotsActor_Manager::mo_ActiveActors(Vars(actorManager), 0, 1) = AIModel_Ref(soldier);
    Hero(V::mb_SecondWeapon, 1);
    // Two power units are what entry 14 needs when no actor asks for a lesson of its own.
    Hero(V::mi_Vell, 2);
    SwordCombat(true);
    OBJ_tdst_GameObject *trigger = Trigger(0x0b0047bd, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Requests(3).back(), 14) << "no actor marked or free: the lesson itself";
    SlotsCombatMgr::mi_Var450(Vars(combat)) = 1;
    Requests(2);
    EXPECT_EQ(Counter(14), 2);
    int32_t bit = 0;
    // Global state bit 19 records that the voice at counter value 2 has been given.
    Global::fni_TestGlobalStateBit(global, &bit, 19);
    EXPECT_NE(bit, 0) << "the voice at 2, once";
    SlotsCombatMgr::mi_Var450(Vars(combat)) = 2;
    Requests(2);
    EXPECT_EQ(Counter(14), 1);
    SlotsCombatMgr::mi_Var450(Vars(combat)) = 3;
    Requests(3);
    EXPECT_EQ(Counter(14), 0);
    EXPECT_EQ(On(trigger), nullptr);
}

// Unlike 0x0b0047f4, whose test stops at two attacks in total, here the counts of 523 and 521 both
// reach 2. The trigger then goes quiet but keeps its main track, so leaving the volume still
// re-arms it.
TEST_F(HintMemberTest, member47f5AsksForEntry82InSwordCombatUntilBothAttacksCountTwo) {
    SwordCombat(true);
    OBJ_tdst_GameObject *trigger = Trigger(0x0b0047f5, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Requests(3).back(), 82);
    HM::mi_Action523Count(Vars(hints)) = 2;
    HM::mi_Action521Count(Vars(hints)) = 2;
    EXPECT_EQ(Requests(2).back(), -1);
    Outside();
    Frame();
    EXPECT_EQ(On(trigger), HintTrigger_RearmTrack);
}

TEST_F(HintMemberTest, member0620CyclesEntries62And22AndShows63AfterTheMove) {
    SetCounter(22, 2);
    SwordCombat(true);
    Trigger(0x8a000620, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Requests(3).back(), 62) << "the first 8 s";
    // With the three frames before it and the one after, 164 frames or 8.2 s have run, just inside
    // the second part of the cycle.
    Requests(int(8.0f / RealStep));
    EXPECT_EQ(Requests(1).back(), 22) << "8 to 16 s";
    // The move lasts one frame, mode 16 with state 1602, and is taken back at once, so entry 63
    // has to run on its own timer.
    Apply({{V::mi_BhvClass, 16}, {V::mi_BhvId, 1602}});
    Frame();
    Apply({{V::mi_BhvClass, 0}, {V::mi_BhvId, 0}});
    const std::vector<int32_t> after = Requests(int(2.0f / RealStep));
    // 1.2 s are 24 frames. The first of them is the move's own frame, which ran before this list
    // was started, so 23 are counted here.
    EXPECT_EQ(Count(after, 63), int(1.2f / RealStep + 0.5f) - 1) << "1.2 s of 63";
    EXPECT_FALSE(Has(after, 22)) << "no longer 22 once the move was made";
}

// The request of the frame and the index of its text (the trigger's pair p is text 10 + p); text -1 with none.
struct Asked {
    int32_t entry, text;
    // Lets EXPECT_EQ compare entry and text together, so that the right entry with the wrong text
    // also fails.
    bool operator==(const Asked &) const = default;
};
// gtest finds this through the type's namespace and prints both numbers when a comparison fails.
std::ostream &operator<<(std::ostream &out, const Asked &a) { return out << "entry " << a.entry << " text " << a.text; }

// Adds the text of a request to what is checked, and helpers that fill the actor list, so that
// branches sharing an entry can still be told apart.
class HintBranchTest : public HintMemberTest {
protected:
    Asked Now() const {
        const int32_t entry = Requested();
        // Without a request the text word is not read and -1 stands in, so whatever it holds
        // cannot affect the comparison.
        return {entry, entry == -1 ? -1 : HM::mt_RequestedText(Vars(hints), 1)};
    }
    // The actor manager's list 1.
    void List(const std::vector<OBJ_tdst_GameObject *> &actors) const {
        // The count is what bounds the list: a shorter list leaves old references in the later
        // slots, beyond the count.
        SlotsActor_Manager::mi_ActiveCount(Vars(actorManager), 1) = int32_t(actors.size());
        for (size_t i = 0; i < actors.size(); ++i)
            SlotsActor_Manager::mo_ActiveActors(Vars(actorManager), int32_t(i), 1) = AIModel_Ref(actors[i]);
    }
    // A soldier (model 0x320007af) answering the combat mode.
    OBJ_tdst_GameObject *Soldier(int32_t mode) {
        OBJ_tdst_GameObject *soldier = ModelObject<SlotsVellMan>(0);
        BindModel(0x320007af, Vars(soldier)->pst_Model);
        SetSoldierCombatMode(soldier, mode);
        return soldier;
    }
};

// 0x0b0047bd in sword combat with its lessons on: an actor the combat
// manager's second dispatcher answers 256 (a slowed soldier at base 256)
// asks for 78 with text pair 2; an actor its alternative-object dispatcher
// answers with an object (the companion's weapon, its word 23 naming its
// holder) asks for 77 with pair 1, after 78 in the frame (so 77 wins only
// with the higher priority); neither asks for 14 with pair 0 once the hero
// has 2 power units, else nothing.
TEST_F(HintBranchTest, member47bdAsksFor78ForAMarkedActorAnd77ForOneWithAnAlternative) {
    OBJ_tdst_GameObject *holder = NativeObject({});
    // 32 words of 4 bytes, which leaves room for word 23, the holder, at byte offset 92.
    AI_tdst_Model *weaponModel = WordModel(32 * 4);
    BindModel(0x32000f85, weaponModel);
    // Both objects share the weapon model. Only the first gets a holder below, so `bare` tests
    // that the model alone does not ask for entry 77.
    OBJ_tdst_GameObject *weapon = NativeObject({}, weaponModel), *bare = NativeObject({}, weaponModel);
    AIModel_UnlaidWords::i32(Vars(weapon), 23) = int32_t(AIModel_Ref(holder));
    OBJ_tdst_GameObject *marked = Soldier(256), *engaged = Soldier(2);
    struct Case {
        const char *what;
        std::vector<OBJ_tdst_GameObject *> actors;
        // The value 10 ties with entry 78, which is asked for first and keeps its place; 11 lets
        // the later 77 replace it.
        int32_t units, priority77;
        Asked asked;
    } const cases[] = {
        {"a marked soldier", {engaged, marked}, 0, 10, {78, 12}},
        {"an actor with an alternative", {weapon}, 0, 10, {77, 11}},
        {"both, 77 of equal priority", {marked, weapon}, 0, 10, {78, 12}},
        {"both, 77 of higher priority", {weapon, marked}, 0, 11, {77, 11}},
        {"neither, 2 power units", {engaged, bare}, 2, 10, {14, 10}},
        {"neither, 1 power unit", {engaged, bare}, 1, 10, {-1, -1}},
        {"a marked soldier and 2 units", {marked}, 2, 10, {78, 12}},
    };
    Hero(V::mb_SecondWeapon, 1);
    SwordCombat(true);
    OBJ_tdst_GameObject *trigger = Trigger(0x0b0047bd, {0.0f, 0.0f, 0.0f});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        List(c.actors);
        Hero(V::mi_Vell, c.units);
        HM::at_Priority(Vars(hints), 77) = c.priority77;
        Requests(2);
        EXPECT_EQ(Now(), c.asked);
    }
    // The second weapon is taken away while the list still holds actors that would ask for both 77
    // and 78, so the silence must come from the gate.
    Hero(V::mb_SecondWeapon, 0);
    List({marked, weapon});
    Requests(2);
    EXPECT_EQ(Now(), (Asked{-1, -1})) << "the lessons off";
    EXPECT_EQ(Counter(14), 3) << "the combat manager's count never moved";
    EXPECT_NE(On(trigger), nullptr);
}

// 0x8a0005b2 with an object of list 10 of the registry near the hero (within
// 3.0 of him, from 0.3 below his height to 0.7 above): 1 with pair 0 while 1
// is available and the sword is away, else 47 with pair 1; an object
// farther, outside the band or of another list asks for nothing.
TEST_F(HintBranchTest, member05b2AsksFor1Or47ForAListObjectNearTheHero) {
    // The distances sit close to the limits on purpose: 2.9 and 3.1 around the radius, 0.6 and 0.8
    // around the upper bound, -0.2 and -0.4 around the lower one.
    struct Case {
        const char *what;
        int32_t list;
        MATH_tdst_Vector at;
        bool sword;
        int32_t counter1;
        Asked asked;
    } const cases[] = {
        {"near, the sword away", 10, {2.9f, 0.0f, 0.0f}, false, 3, {1, 10}},
        {"near, the sword drawn", 10, {0.0f, 2.0f, 0.0f}, true, 3, {47, 11}},
        {"near, 1 spent", 10, {0.0f, -2.0f, 0.0f}, false, 0, {47, 11}},
        {"0.6 above", 10, {1.0f, 0.0f, 0.6f}, false, 3, {1, 10}},
        {"0.2 below", 10, {1.0f, 0.0f, -0.2f}, false, 3, {1, 10}},
        {"0.8 above", 10, {1.0f, 0.0f, 0.8f}, false, 3, {-1, -1}},
        {"0.4 below", 10, {1.0f, 0.0f, -0.4f}, false, 3, {-1, -1}},
        {"beyond 3.0", 10, {3.1f, 0.0f, 0.0f}, false, 3, {-1, -1}},
        {"of list 12", 12, {1.0f, 0.0f, 0.0f}, false, 3, {-1, -1}},
    };
    // One trigger serves the whole table, with a volume of 5 in each direction.
    OBJ_tdst_GameObject *trigger = Trigger(0x8a0005b2, {0.0f, 0.0f, 0.0f}, {5.0f, 5.0f, 5.0f});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_tdst_GameObject *object = NativeObject({});
        Place(object, c.at);
        IOListManager::fn_RegisterObject(registry, c.list, AIModel_Ref(object));
        Hero(V::mb_WeaponDrawn, c.sword ? 1 : 0);
        SetCounter(1, c.counter1);
        Requests(2);
        EXPECT_EQ(Now(), c.asked);
        // The object must leave the registry before the next row. A near one left over would go on
        // answering and hide the rows that expect nothing.
        IOListManager::fn_UnregisterObject(registry, c.list, AIModel_Ref(object));
    }
    EXPECT_NE(On(trigger), nullptr);
}

// 0x0b004663 once the manager has taken 33 (its previous run): the hero in
// action state 1 asks for 34 with pair 2 while 34 is available; with 34 taken
// by a requester of higher priority earlier in the frame (but not 33, of
// a higher one still), and in the other states, it asks for 33 with pair 0.
// Before the manager took 33, state 1 asks for 33 as well.
TEST_F(HintBranchTest, member4663AsksFor34InActionState1OnceTheManagerTook33) {
    // These two priorities build the blocked case: 55 at 50 is asked for first and shuts out 34,
    // while 33 at 60 still gets past it.
    HM::at_Priority(Vars(hints), 55) = 50;
    HM::at_Priority(Vars(hints), 33) = 60;
    OBJ_tdst_GameObject *first = Trigger(0x0b0047a8, {0.0f, 0.0f, 0.0f}); // runs before, entry 55
    // Saved before Stop clears it, so that a row can switch the competing trigger on again by
    // putting the function back.
    AI_tdst_Function *firstMain = Vars(first)->apst_TrackFunction[1];
    Stop(first);
    OBJ_tdst_GameObject *trigger = Trigger(0x0b004663, {0.0f, 0.0f, 0.0f});
    Apply(kActionState1);
    Frame();
    EXPECT_EQ(Now(), (Asked{33, 10})) << "not yet started";
    // The request of the first frame has not been taken yet, and mi_Started shows it; the branch
    // for entry 34 opens after the manager has taken 33.
    EXPECT_EQ(HT::mi_Started(Vars(trigger)), 0);
    struct Case {
        const char *what;
        Words state;
        bool higherFirst;
        Asked asked;
    } const cases[] = {
        {"action state 1", kActionState1, false, {34, 12}},
        {"action state 2", kActionState2, false, {33, 10}},
        {"action state 0", {}, false, {33, 10}},
        {"action state 1, 34 taken", kActionState1, true, {33, 10}},
    };
    Requests(2);
    ASSERT_EQ(HT::mi_Started(Vars(trigger)), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClearHero();
        Apply(c.state);
        // Turns the competing request on for the one row that needs it and off for the others,
        // without creating another trigger.
        Vars(first)->apst_TrackFunction[1] = c.higherFirst ? firstMain : nullptr;
        Requests(2);
        EXPECT_EQ(Now(), c.asked);
    }
}

// 0x8a000621 in sword combat, counter 21 positive: it asks for 21 with pair
// 0 until the hero's first frame in mode 16, states 1601 to 1603; from that
// frame (however long he stays) it asks for 49 with pair 1 for 1.2 s, and no
// longer for 21 in the cycle. Other modes and states leave it asking for 21.
TEST_F(HintBranchTest, member0621AsksFor49For1Point2SecondsAfterTheMove) {
    // States 1600 and 1604 lie just outside the accepted range, and mode 15 with state 1602 shows
    // that the state alone is not enough.
    struct Case {
        int32_t mode, state;
        bool move;
    } const cases[] = {{16, 1601, true}, {16, 1602, true}, {16, 1603, true},
                       {16, 1600, false}, {16, 1604, false}, {15, 1602, false}};
    SwordCombat(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " state " << c.state);
        OBJ_tdst_GameObject *trigger = Trigger(0x8a000621, {0.0f, 0.0f, 0.0f});
        Requests(2);
        EXPECT_EQ(Now(), (Asked{21, 10}));
        Apply({{V::mi_BhvClass, c.mode}, {V::mi_BhvId, c.state}});
        Frame();
        if (c.move) {
            EXPECT_EQ(Now(), (Asked{49, 11}));
        }
        // The list begins with the move's own frame, which has already run, so that the 1.2 s are
        // counted from their start.
        std::vector<int32_t> seen{Now().entry};
        for (int32_t entry : Requests(int(0.5f / RealStep))) seen.push_back(entry); // held: timed from its first frame
        Apply({{V::mi_BhvClass, 0}, {V::mi_BhvId, 0}});
        // Together 1 + 10 + 40 = 51 frames. After a move 24 or 25 of them may show entry 49, as
        // 1.2 s and 1.25 s both fall within the tolerance; with no move there must be none.
        for (int32_t entry : Requests(int(2.0f / RealStep))) seen.push_back(entry);
        // The frames less than 1.2 s after the move's (the last one within a step's rounding).
        EXPECT_NEAR(float(Count(seen, 49)) * RealStep, c.move ? 1.2f + RealStep / 2 : 0.0f, RealStep * 0.6f);
        // Without the move, entry 21 fills the whole list; after it, 21 must not come back even
        // when the time of 49 is over.
        EXPECT_EQ(Count(seen, 21), c.move ? 0 : int(seen.size()));
        EXPECT_EQ(Counter(5), 0) << "entries 1 to 5 switched off";
        Stop(trigger);
        Requests(int(5.0f / RealStep)); // entry 21's show counter and the selection settle
        // Showing entry 21 uses its counter, so it is refilled for the next row.
        SetCounter(21, 3);
    }
}

// 0x0b00477b's companion remarks: with the hero under 50 health, in combat
// in map 0x4d0006e2, with power charges and the full rewind budget, the
// companion says line 3 of bank 110101 (0.1 s) and, 5 s later, line 4; the
// rewind button then marks the rewind taken, and once 10 s have passed and
// no voice is queued the companion says line 3, the hero line 5 and the
// companion line 6 (0.5 s each). Each gate failing says none of them.
TEST_F(HintBranchTest, member477bHasTheCompanionRemarkOnTheRewindInItsMap) {
    RegisterBank(110101);
    RegisterBank(20101);
    // The first row opens every gate, and each following row changes one value from it, so a
    // failure names the gate that was not respected.
    struct Case {
        const char *what;
        int32_t health, charges;
        uint32_t map;
        bool combat, companionSet;
        // The row one below the maximum shows that the budget must be completely full for the
        // remarks.
        int64_t budget;
        bool remarks;
    } const cases[] = {
        {"every gate open", 49, 1, 0x4d0006e2, true, true, REC_C_MaxBudget, true},
        {"health 50", 50, 1, 0x4d0006e2, true, true, REC_C_MaxBudget, false},
        {"no charges", 49, 0, 0x4d0006e2, true, true, REC_C_MaxBudget, false},
        {"another map", 49, 1, 0x4d0006e3, true, true, REC_C_MaxBudget, false},
        {"out of combat", 49, 1, 0x4d0006e2, false, true, REC_C_MaxBudget, false},
        {"no companion", 49, 1, 0x4d0006e2, true, false, REC_C_MaxBudget, false},
        {"a budget short of full", 49, 1, 0x4d0006e2, true, true, REC_C_MaxBudget - 1, false},
    };
    // The remark lines said so far: the companion's 3, 4 and 6 and the hero's 5.
    auto said = [&] {
        return std::vector<size_t>{Said(companion, 110101, 3), Said(companion, 110101, 4), Said(hero, 110101, 5),
                                   Said(companion, 110101, 6)};
    };
    // Subtracts two snapshots of the same length. The counts are unsigned, so the second must not
    // have lost lines since the first, or the difference wraps to a huge number.
    auto more = [](const std::vector<size_t> &from, const std::vector<size_t> &to) {
        std::vector<size_t> out;
        for (size_t i = 0; i < from.size(); ++i) out.push_back(to[i] - from[i]);
        return out;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the voice queue left by the row before; the starting snapshot is taken after
        // this.
        CVoiceManager::GetInstance()->Skip(1);
        Hero(V::mb_SecondWeapon, 1);
        Hero(V::mi_Health, c.health);
        Hero(V::mi_RewindTanks, c.charges);
        SlotsGlobalState::mi_CurrentMap(Vars(globalState)) = c.map;
        SlotsCombatMgr::mt_Targets(Vars(combat), 0) = AIModel_Ref(hero);
        SlotsCombatMgr::mt_HitCount(Vars(combat), 0) = c.combat ? 1 : 0;
        SlotsCombatMgr::mi_Remaining(Vars(combat)) = 1;
        // A null in the global set is the row without a companion.
        AI_EvalFunc_AIGlobalSet_C(c.companionSet ? companion : nullptr, 1);
        recorder.ll_Budget = c.budget;
        const std::vector<size_t> start = said();
        OBJ_tdst_GameObject *trigger = Trigger(0x0b00477b, {0.0f, 0.0f, 0.0f});
        // 98 frames, ending just before the 5 s of the second remark; the 6 frames after that
        // carry the time to 5.2 s.
        Requests(int(4.9f / RealStep));
        EXPECT_EQ(more(start, said()), (std::vector<size_t>{c.remarks ? 1u : 0u, 0, 0, 0})) << "line 3 at once";
        Requests(int(0.3f / RealStep));
        EXPECT_EQ(more(start, said()), (std::vector<size_t>{c.remarks ? 1u : 0u, c.remarks ? 1u : 0u, 0, 0}))
            << "line 4 5 s later";
        // One frame of press, then the mask is cleared. The press marks the rewind as taken and
        // starts the 10 s wait.
        Buttons(1u << 4);
        Frame();
        Buttons(0);
        // 210 frames pass the 10 s, so the queued voices are the one thing still holding the last
        // remarks back.
        Requests(int(10.5f / RealStep));
        EXPECT_EQ(more(start, said())[2], 0u) << "not while the voices are queued";
        CVoiceManager::GetInstance()->Skip(1); // drops the queue with its lines
        // A new baseline is needed because skipping also drops the recorded lines; differences
        // against `start` would be wrong from here on.
        const std::vector<size_t> idle = said();
        Frame();
        if (!c.remarks) {
            EXPECT_EQ(more(idle, said()), (std::vector<size_t>{0, 0, 0, 0}));
        } else {
            EXPECT_EQ(more(idle, said()), (std::vector<size_t>{1, 0, 1, 1}));
            const std::vector<Line> lines = Lines();
            // Stops the test before the indexing below, where a size under 3 would wrap around.
            ASSERT_GE(lines.size(), 3u);
            const struct {
                OBJ_tdst_GameObject *speaker;
                int32_t line;
                float delay;
            } last[] = {{companion, 3, 0.1f}, {hero, 5, 0.5f}, {companion, 6, 0.5f}};
            for (size_t i = 0; i < 3; ++i) {
                // Reads the last three lines in the order they were recorded, so the order of the
                // speakers is checked along with their delays.
                const Line &l = lines[lines.size() - 3 + i];
                EXPECT_EQ(l.pst_Speaker, last[i].speaker) << i;
                EXPECT_EQ(l.i_Line, last[i].line) << i;
                EXPECT_FLOAT_EQ(l.f_Delay, last[i].delay) << i;
            }
        }
        Stop(trigger);
        Frame();
    }
}

} // namespace hint_triggers_test
