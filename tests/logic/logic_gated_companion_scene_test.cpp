// Level event 64000882 (the companion scene gated on the actor manager's
// bit 7) in the level-event scene, with the real companion, hero, registry,
// hint manager, actor manager and voice manager.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Actor_ManagerLayout.h"
#include "GlobalStateLayout.h"
#include "LevelEvent_64000882Layout.h"
#include "TaliseLayout.h"
#include "VantorLayout.h"
#include "ai/AIfactory.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjflags.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/story/LevelEvent_64000882.h"
#include "sound/sound_managers.h"
#include "support/level_event_scene.h"
#include "support/log_capture.h"
#include "tests/engine/action_kits.h"

namespace gated_companion_scene_test {

using E = SlotsLevelEvent_64000882;
using L = LevelEvent_64000882Layout;
using T = SlotsTalise;

// The key under which the scene saves its state. Two objects started with it share one record,
// which is how the save tests load what the first object wrote; 0x883 serves there as a key
// without a record.
constexpr int32_t kKey = 0x882;

// Drives one level-event object by messages and reads what it did from three places: the bits in
// its own variable words, the lines the voice manager has taken, and the goal the companion was
// given. In Send, kind 350 sets an event, 351 resets it and 352 is a trigger, each with its
// number. The gate must be open for any of them to count, so SetUp opens it before a test starts.
// Tests that repeat a case start a second object, as latches and triggers stay on in the first.
class CompanionScene : public LevelEventScene {
protected:
    void SetUp() override {
        LevelEventScene::SetUp();
        for (int32_t bank : {210001, 210101, 210102, 210201, 210301, 210401, 450101}) RegisterBank(bank);
        HintManager();
        // The hero's kit reaches actions 382 and 383, which the hint manager is asked about.
        std::vector<int> items(400, 1);
        // The kit needs an entry for each action the hero can be put in; 400 items reach index 399
        // and so cover 382 and 383.
        ANI_ObjectAnim(hero)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
        Gate(true);
        event = Start(LevelEvent_64000882_Member, kKey);
        // Seventeen separate boxes, one for each waypoint slot from 18 to 34, so comparing the
        // goal with one of them tells which slot was used.
        for (int32_t i = 0; i < 17; ++i) {
            places[i] = Box({float(i + 1), 0, 0}, {0.2f, 0.2f, 0.2f});
            E::ao_Places(Vars(event), i) = AIModel_Ref(places[i]);
        }
    }
    void Gate(bool open) const {
        // Writes the whole word, not just the gate's bit. A closed gate is therefore 0, and a test
        // can see at once if the scene changed any flag in it.
        SlotsActor_Manager::mi_StoryFlags(Vars(actorManager)) = open ? 1 << LevelEvent_64000882_C_GateBit : 0;
    }
    int32_t Flags() const { return SlotsActor_Manager::mi_StoryFlags(Vars(actorManager)); }
    // The object of waypoint slot s (18-34).
    OBJ_tdst_GameObject *At(int32_t slot) const { return places[slot - int32_t(L::ao_Places)]; }
    // The goal is kept as a reference; the tests count on a cleared one resolving to null.
    OBJ_tdst_GameObject *Goal() const { return AIModel_ResolveRef(T::mo_Goal(Vars(companion))); }
    // Used between steps, so that a goal left by an earlier step isn't taken for the result of the
    // next one.
    void ClearGoal() const { T::mo_Goal(Vars(companion)) = 0; }
    // Makes an object that the scene can find by number in the registry. Calling it late lets a
    // test show what happens while nothing stands under that key.
    OBJ_tdst_GameObject *KeyedBox(int32_t key) {
        OBJ_tdst_GameObject *object = Box({0, 5, 0}, {0.2f, 0.2f, 0.2f});
        IOListManager::fn_SetKeyedValue(registry, AIModel_Ref(object), key);
        return object;
    }
    void Wait(float seconds) {
        // Runs whole frames. The slack of 0.01 keeps rounding in the summed steps from adding one
        // frame too many. Tests stay about half a second to either side of a limit, so a frame
        // more or less doesn't matter.
        for (float t = 0.0f; t < seconds - 0.01f; t += RealStep) Frame();
    }
    static float Now() { return AI_EvalFunc_TIMEGet_C(); }
    static CVoiceManager *Voices() { return CVoiceManager::GetInstance(); }
    // A line waiting a minute keeps the voice manager busy.
    void Busy() const { LevelEvent_Say(hero, kBank, 0, 60.0f); }
    // The shift is done on an unsigned value, so bit 31 reads like the others.
    static bool Bit(int32_t word, int32_t n) { return (uint32_t(word) >> n) & 1u; }
    // Reads a word by its slot number, for the test that walks over a list of slots.
    int32_t Word(uint32_t slot) const { return E::i32(Vars(event), slot); }
    OBJ_tdst_GameObject *event = nullptr;
    OBJ_tdst_GameObject *places[17] = {};
};

// Messages that arrive while the gate is closed are dropped, not kept for later. That is why event
// 1 still counts as a first set once the gate opens and speaks its line then.
TEST_F(CompanionScene, closedItDropsEverythingAndATriggerOfCodeMinus1DoesNotOpenTheGate) {
    Gate(false);
    Send(event, 350, 1);
    Send(event, 352, 3);
    Send(event, 352, -1);
    EXPECT_EQ(E::mi_SetWord(Vars(event)), 0);
    EXPECT_EQ(E::mi_LatchWord(Vars(event)), 0);
    EXPECT_EQ(E::mi_TriggerWord(Vars(event)), 0);
    EXPECT_EQ(E::mi_StateWord(Vars(event)), 0) << "trigger 3 never ran";
    EXPECT_EQ(Flags(), 0) << "the scene has no opening trigger";
    EXPECT_EQ(Said(hero, 210101, 5), 0u);
    Gate(true);
    Send(event, 350, 1);
    EXPECT_EQ(Said(hero, 210101, 5), 1u);
    // Event 1 is bit 1, hence 2. The set word and the latch word both take it, and the latch is
    // what keeps the second send silent.
    EXPECT_EQ(E::mi_SetWord(Vars(event)), 2);
    EXPECT_EQ(E::mi_LatchWord(Vars(event)), 2);
    Send(event, 350, 1);
    EXPECT_EQ(Said(hero, 210101, 5), 1u) << "first set only";
}

TEST_F(CompanionScene, numbersPastTheRangesAreDroppedAndEvents32To34TakeNoBit) {
    // Events up to 34 and triggers up to 29 are in range, so 35 and 30 are the first numbers past
    // the end. All the cases go to the same object, which must still be untouched after the last.
    struct Case {
        int32_t kind, n;
    };
    // Events 32-34 are taken but their bits would be those of events 0-2.
    for (const Case c : {Case{350, 35}, {352, 30}, {350, -2}, {352, -2}, {351, -5}, {350, 32}, {350, 33}, {350, 34},
                         {351, 33}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.n);
        Send(event, c.kind, c.n);
        EXPECT_EQ(E::mi_SetWord(Vars(event)), 0);
        EXPECT_EQ(E::mi_LatchWord(Vars(event)), 0);
        EXPECT_EQ(E::mi_TriggerWord(Vars(event)), 0);
    }
    // A shift by 32 that wrapped round would land on bit 0, and event 0 would send her to slot 18.
    // In the same way 33 would land on bit 1 and use up event 1, which the next send rules out.
    EXPECT_EQ(Goal(), nullptr) << "event 32 is not event 0";
    Send(event, 350, 1);
    EXPECT_EQ(Said(hero, 210101, 5), 1u) << "event 33 did not latch event 1";
    Send(event, 352, 29);
    EXPECT_EQ(E::mi_TriggerWord(Vars(event)), 1 << 29) << "the last trigger";
}

TEST_F(CompanionScene, event29SpeaksItsFirstLineOnceAndItsLaterOneOnceAfter25Seconds) {
    Send(event, 350, 29);
    EXPECT_EQ(Said(camera, 210401, 19), 1u);
    Wait(10.0f);
    Send(event, 350, 29);
    EXPECT_EQ(Said(camera, 210401, 19), 1u);
    EXPECT_EQ(Said(camera, 210401, 25), 0u) << "10 s after the first set";
    // 10 and 15.5 seconds make 25.5, just past the limit counted from the first set. The set at 10
    // seconds must not have restarted the count.
    Wait(15.5f);
    Send(event, 350, 29);
    EXPECT_EQ(Said(camera, 210401, 25), 1u) << "past 25 s";
    Wait(1.0f);
    Send(event, 350, 29);
    EXPECT_EQ(Said(camera, 210401, 25), 1u) << "never again";
    // Progress bit 23 records that the later line has been spoken.
    EXPECT_TRUE(Bit(E::mi_Progress(Vars(event)), 23));
}

TEST_F(CompanionScene, perFrame27RunsOnlyWhileEvent27IsSetAndAResetPausesIt) {
    // An action other than 382 and 383 keeps the event's work from ending at once.
    SetHeroAction(0);
    Send(event, 350, 27);
    EXPECT_TRUE(Bit(E::mi_ActiveWord(Vars(event)), 27));
    EXPECT_EQ(Said(companion, 210001, 0), 1u) << "the voice manager was idle";
    EXPECT_EQ(Said(companion, 210001, 1), 1u);
    Send(event, 351, 27);
    // The hero now does what the work waits for, yet nothing may move on: with the event reset the
    // step isn't run, although its active bit stays on. Setting the event again is enough to
    // finish it.
    SetHeroAction(382);
    Wait(1.0f);
    EXPECT_FALSE(Bit(E::mi_Progress(Vars(event)), 20)) << "paused while event 27 is reset";
    EXPECT_TRUE(Bit(E::mi_ActiveWord(Vars(event)), 27)) << "with its bit on";
    Send(event, 350, 27);
    EXPECT_TRUE(Bit(E::mi_Progress(Vars(event)), 20)) << "set again, it sees the hero in action 382";
    EXPECT_FALSE(Bit(E::mi_ActiveWord(Vars(event)), 27));
}

// Being busy affects the lines alone. The active bit still comes on, and action 383 still sets
// progress bit 20 and ends the work.
TEST_F(CompanionScene, event27KeepsQuietWhileTheVoiceManagerIsBusyButStartsItsWork) {
    Busy();
    Send(event, 350, 27);
    EXPECT_EQ(Said(companion, 210001, 0), 0u);
    EXPECT_TRUE(Bit(E::mi_ActiveWord(Vars(event)), 27));
    SetHeroAction(383);
    Frame();
    EXPECT_EQ(Said(companion, 210001, 2), 0u) << "still busy";
    EXPECT_TRUE(Bit(E::mi_Progress(Vars(event)), 20));
    EXPECT_FALSE(Bit(E::mi_ActiveWord(Vars(event)), 27));
}

// Unlike the events that speak on their first set, this one goes by the hero's action: two sets
// give two rounds of the opening lines, and the third, in action 383, adds the closing ones and
// finishes it.
TEST_F(CompanionScene, event28ReplaysItsFirstTwoLinesUntilTheHeroIsInAction382Or383) {
    SetHeroAction(0);
    Send(event, 350, 28);
    Send(event, 350, 28);
    EXPECT_EQ(Said(companion, 210001, 0), 2u);
    EXPECT_EQ(Said(companion, 210001, 1), 2u);
    EXPECT_EQ(Said(companion, 210001, 2), 0u);
    SetHeroAction(383);
    Send(event, 350, 28);
    EXPECT_EQ(Said(companion, 210001, 0), 3u);
    EXPECT_EQ(Said(companion, 210001, 2), 1u);
    EXPECT_EQ(Said(hero, 210001, 3), 1u);
    EXPECT_EQ(Said(hero, 210001, 4), 1u);
    Send(event, 350, 28);
    EXPECT_EQ(Said(companion, 210001, 0), 3u) << "done for good";
}

// Said can go down: a line that is dropped from the queue is no longer counted. Tests that call
// Skip therefore take their starting count after it, not before.
TEST_F(CompanionScene, trigger17AlwaysStopsTheVoiceButSpeaksTheFirstTimeOnly) {
    Busy();
    Send(event, 352, 17);
    EXPECT_EQ(Said(hero, kBank, 0), 0u) << "the waiting line was dropped";
    EXPECT_EQ(Said(hero, 210401, 29), 1u);
    EXPECT_EQ(Said(companion, 210401, 17), 1u);
    Send(event, 352, 17);
    EXPECT_EQ(Voices()->QueuedCount(), 0) << "its own lines dropped in turn";
    EXPECT_EQ(Said(hero, 210401, 29), 0u);
    EXPECT_EQ(Said(companion, 210401, 17), 0u);
}

TEST_F(CompanionScene, triggers6And10PlayOneEntryAndAMissingKeyedObjectEndsAfterTheVoices) {
    size_t said = 0;
    // Both triggers speak the same line, so the count runs on from 1 to 2, while each sends her to
    // the object under its own number.
    for (int32_t n : {6, 10}) {
        SCOPED_TRACE(n);
        OBJ_tdst_GameObject *target = KeyedBox(n);
        Send(event, 352, n);
        EXPECT_EQ(Said(camera, 210401, 10), ++said);
        EXPECT_EQ(Goal(), target);
    }
    ClearGoal();
    Send(event, 352, 8);
    EXPECT_EQ(Said(camera, 210401, 27), 1u) << "trigger 8 speaks without its object";
    EXPECT_EQ(Goal(), nullptr);
    // The attempt without an object doesn't use the trigger up: the same trigger sent again, with
    // something under key 18, interacts and speaks.
    Send(event, 352, 2);
    EXPECT_EQ(Said(hero, 210301, 9), 0u) << "trigger 2 speaks after its interaction only";
    OBJ_tdst_GameObject *keyed = KeyedBox(18);
    Send(event, 352, 2);
    EXPECT_EQ(Said(hero, 210301, 9), 1u);
    EXPECT_EQ(Goal(), keyed);
}

TEST_F(CompanionScene, aSecondTrigger1DoesNothingAndASecondTrigger13RestartsItsStep) {
    Send(event, 352, 1);
    EXPECT_EQ(Said(companion, 210301, 5), 1u);
    EXPECT_EQ(Said(companion, 210301, 11), 1u);
    EXPECT_EQ(Said(hero, 210301, 10), 1u);
    EXPECT_EQ(Goal(), At(33));
    // Without this the goal from the first trigger 1 would still be there, and nothing would show
    // that the second did no work.
    ClearGoal();
    Send(event, 352, 1);
    EXPECT_EQ(Goal(), nullptr);
    EXPECT_EQ(Said(companion, 210301, 6), 0u);

    Send(event, 352, 13);
    EXPECT_EQ(Goal(), hero) << "she runs to the hero";
    EXPECT_TRUE(Bit(E::mi_StateWord(Vars(event)), 13));
    Wait(5.5f);
    EXPECT_FALSE(Bit(E::mi_StateWord(Vars(event)), 13)) << "5 s later the step ended";
    // Trigger 13 is already on, but its step may start again: the state bit returns and the stamp
    // moves to the present, so the five seconds run anew.
    Send(event, 352, 13);
    EXPECT_TRUE(Bit(E::mi_StateWord(Vars(event)), 13));
    EXPECT_NEAR(E::mf_Trigger13Stamp(Vars(event)), Now(), 0.15f);
}

TEST_F(CompanionScene, trigger23SpeaksByGlobalStateWord59) {
    struct Case {
        int32_t choice, line;
    };
    for (const Case c : {Case{0, 1}, {1, 2}, {2, -1}, {-1, -1}}) {
        SCOPED_TRACE(c.choice);
        const size_t before1 = Said(hero, 450101, 1), before2 = Said(hero, 450101, 2);
        SlotsGlobalState::mi_PromptChoice(Vars(globalState)) = c.choice;
        Send(event, 352, 23);
        EXPECT_EQ(Said(hero, 450101, 1) - before1, c.line == 1 ? 1u : 0u);
        EXPECT_EQ(Said(hero, 450101, 2) - before2, c.line == 2 ? 1u : 0u);
    }
}

TEST_F(CompanionScene, state13SpeaksByTheHerosHealthOnlyWhenIdleAndEndsEitherWay) {
    struct Case {
        bool busy;
        int32_t health, line;
    };
    for (const Case c : {Case{false, 50, 5}, {false, 75, 6}, {true, 50, -1}}) {
        SCOPED_TRACE(testing::Message() << c.busy << " " << c.health);
        // Makes the voice manager idle for the new case. Without it a line from the case before
        // could keep the step silent, as being busy does on purpose in the third case.
        Voices()->Skip(1);
        SlotsVantor::mi_Health(Vars(hero)) = c.health;
        const size_t before5 = Said(companion, 210102, 5), before6 = Said(companion, 210102, 6);
        Send(event, 352, 13);
        // The voice is made busy after the trigger, so that the minute-long line is still waiting
        // when the five seconds are over.
        if (c.busy) Busy();
        Wait(4.5f);
        EXPECT_TRUE(Bit(E::mi_StateWord(Vars(event)), 13)) << "before 5 s";
        Wait(1.0f);
        EXPECT_FALSE(Bit(E::mi_StateWord(Vars(event)), 13));
        EXPECT_EQ(Said(companion, 210102, 5) - before5, c.line == 5 ? 1u : 0u);
        EXPECT_EQ(Said(companion, 210102, 6) - before6, c.line == 6 ? 1u : 0u);
    }
}

TEST_F(CompanionScene, timedStepsWaitForTheirTimeAndKeyedObjectThenInteract) {
    struct Case {
        int32_t step, key;
        float seconds;
        int32_t line; // the narrator's line with the interaction, -1: none
    };
    // The object each step looks for stands under the step's number plus one: step 3 wants key 4,
    // step 9 wants key 10.
    for (const Case c : {Case{3, 4, 2.0f, -1}, {5, 6, 3.5f, -1}, {7, 8, 4.0f, 26}, {9, 10, 2.0f, 5}}) {
        SCOPED_TRACE(c.step);
        Voices()->Skip(1);
        OBJ_tdst_GameObject *scene = Start(LevelEvent_64000882_Member);
        Send(scene, 352, c.step);
        EXPECT_NEAR(E::mf_StepStamp(Vars(scene)), Now(), 0.15f);
        // Waits past the step's time first, so the missing object is the one thing that holds it
        // back. One frame after the object appears, the step must be over.
        Wait(c.seconds + 0.5f);
        EXPECT_TRUE(Bit(E::mi_StateWord(Vars(scene)), c.step)) << "no object under its key yet";
        const size_t before = c.line >= 0 ? Said(camera, 210401, c.line) : 0;
        OBJ_tdst_GameObject *keyed = KeyedBox(c.key);
        Frame();
        EXPECT_FALSE(Bit(E::mi_StateWord(Vars(scene)), c.step));
        if (c.line >= 0) {
            EXPECT_EQ(Said(camera, 210401, c.line) - before, 1u);
        }
        EXPECT_EQ(Goal(), keyed) << "she interacts with it";
    }
    // Step 15 gives her state word back 8 s after trigger 15.
    Send(event, 352, 15);
    EXPECT_EQ(T::mi_CombatEnabled(Vars(companion)), 0);
    // Eight seconds checked from both sides: still running after 7.5, done after 8.5. Her state
    // word is 0 in between and 1 again at the end.
    Wait(7.5f);
    EXPECT_TRUE(Bit(E::mi_StateWord(Vars(event)), 15));
    Wait(1.0f);
    EXPECT_FALSE(Bit(E::mi_StateWord(Vars(event)), 15));
    EXPECT_EQ(T::mi_CombatEnabled(Vars(companion)), 1);
}

TEST_F(CompanionScene, theActiveReminders9And10FollowEvents9And10) {
    // Event 10 once, then event 9: the companion's reminder 20 s after event 9.
    Send(event, 350, 10);
    EXPECT_EQ(Said(companion, 210301, 1), 1u);
    EXPECT_TRUE(Bit(E::mi_ActiveWord(Vars(event)), 10));
    Send(event, 350, 9);
    EXPECT_EQ(Said(companion, 210301, 3), 1u);
    // Both reminders now run side by side, each with its own active bit, but only event 9's is
    // free to end.
    EXPECT_TRUE(Bit(E::mi_ActiveWord(Vars(event)), 9));
    EXPECT_FALSE(Bit(E::mi_Progress(Vars(event)), 6)) << "event 9 clears flag 6";
    Wait(19.5f);
    EXPECT_EQ(Said(companion, 210301, 4), 0u);
    Wait(1.0f);
    EXPECT_EQ(Said(companion, 210301, 4), 1u);
    EXPECT_FALSE(Bit(E::mi_ActiveWord(Vars(event)), 9));
    EXPECT_TRUE(Bit(E::mi_ActiveWord(Vars(event)), 10)) << "10 waits for flag 6, which event 10 sets";
    // Sets flag 6 again, so after another 20 seconds the reminder that was held back speaks and
    // its bit goes off.
    Send(event, 350, 10);
    Wait(20.5f);
    EXPECT_EQ(Said(companion, 210301, 2), 1u);
    EXPECT_FALSE(Bit(E::mi_ActiveWord(Vars(event)), 10));
}

TEST_F(CompanionScene, event13SetTwiceAfterTrigger19StartsTheNarratorsLateLineUnlessTrigger5Came) {
    for (bool trigger5 : {false, true}) {
        SCOPED_TRACE(trigger5);
        Voices()->Skip(1);
        // A copy of the lines so far. The voice manager outlives each case, so the first case's
        // lines would otherwise be counted in the second.
        const std::vector<Line> before = Lines();
        // The lines of bank 210401 said since the case began.
        auto said = [&](OBJ_tdst_GameObject *speaker, int32_t line) {
            // Takes the total for a speaker and line and subtracts those already in the copy,
            // which leaves what this case added.
            return Said(speaker, 210401, line) - size_t(std::count_if(before.begin(), before.end(), [&](const Line &l) {
                       return l.pst_Speaker == speaker && l.i_Bank == 210401 && l.i_Line == line;
                   }));
        };
        OBJ_tdst_GameObject *scene = Start(LevelEvent_64000882_Member);
        Send(scene, 352, 19);
        if (trigger5) Send(scene, 352, 5);
        Send(scene, 350, 13);
        EXPECT_EQ(said(camera, 0), 1u);
        EXPECT_EQ(said(camera, 1), 1u);
        EXPECT_FALSE(Bit(E::mi_ActiveWord(Vars(scene)), 13)) << "the first set starts nothing";
        Send(scene, 350, 13);
        EXPECT_EQ(said(companion, 6), 1u);
        EXPECT_EQ(said(hero, 7), 1u);
        EXPECT_TRUE(Bit(E::mi_ActiveWord(Vars(scene)), 13));
        // The late line is due 15 seconds after the second set: silent at 14.5, spoken by 15.5.
        // After trigger 5 the wait still ends at that time, but without the line.
        Wait(14.5f);
        EXPECT_EQ(said(camera, 8), 0u);
        Wait(1.0f);
        EXPECT_FALSE(Bit(E::mi_ActiveWord(Vars(scene)), 13));
        EXPECT_EQ(said(camera, 8), trigger5 ? 0u : 1u);
    }
}

// The teleport belongs to the first set and the interaction to the first set after trigger 1. With
// both behind it, the last send in this test leaves the goal cleared.
TEST_F(CompanionScene, event8sEverySetInteractsWithKeyedObject2OnceAfterTrigger1AndTellsItsReceiver) {
    Send(event, 350, 8);
    EXPECT_EQ(Goal(), At(20)) << "teleported to slot 20";
    EXPECT_EQ(Said(companion, 210301, 0), 1u);
    EXPECT_FALSE(Bit(E::mi_Progress(Vars(event)), 9)) << "nothing more before trigger 1";
    Send(event, 352, 1);
    // Both objects are put in place before the second set, as that set looks up key 2 and sends
    // its message at once.
    OBJ_tdst_GameObject *keyed = KeyedBox(2), *receiver = Box({0, 9, 0}, {0.2f, 0.2f, 0.2f});
    E::mo_Event08Receiver(Vars(event)) = AIModel_Ref(receiver);
    Send(event, 350, 8);
    EXPECT_EQ(Said(companion, 210301, 8), 1u);
    EXPECT_EQ(Goal(), keyed);
    // Stops here if nothing arrived, because the next line reads the message through a pointer.
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(receiver), 1);
    const AI_tdst_Message *message = AI_EvalFunc_MSGGetLast_C(receiver);
    EXPECT_EQ(message->i_Id, 110);
    EXPECT_EQ(AIModel_ResolveRef(message->st_Sender.ul_Word), event);
    // Progress bits 9 and 10 mark the interaction and the message as done, which is what blocks a
    // repeat.
    EXPECT_TRUE(Bit(E::mi_Progress(Vars(event)), 9));
    EXPECT_TRUE(Bit(E::mi_Progress(Vars(event)), 10));
    ClearGoal();
    Send(event, 350, 8);
    EXPECT_EQ(Goal(), nullptr) << "once only";
    EXPECT_EQ(Said(companion, 210301, 8), 1u);
}

TEST_F(CompanionScene, event5TellsTheNarratorOnlyAfterTrigger13) {
    // A separate object takes the set without trigger 13, so whatever it records there can't
    // affect the second half.
    OBJ_tdst_GameObject *scene = Start(LevelEvent_64000882_Member);
    Send(scene, 350, 5);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(camera), 0);
    EXPECT_EQ(Said(companion, 210201, 2), 0u);
    Send(event, 352, 13);
    Send(event, 350, 5);
    EXPECT_EQ(Said(companion, 210201, 2), 1u);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(camera), 1);
    EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(camera)->i_Id, 116);
}

TEST_F(CompanionScene, event25SendsHerToTheHeroOnceAfterTrigger13) {
    Send(event, 350, 25);
    EXPECT_EQ(Goal(), nullptr) << "not before trigger 13";
    Send(event, 352, 13);
    // Trigger 13 itself sends her to the hero, the same goal event 25 gives, so it has to be
    // cleared to tell the two apart.
    ClearGoal();
    Send(event, 350, 25);
    EXPECT_EQ(Goal(), hero);
    EXPECT_EQ(Said(companion, 210102, 4), 1u);
    ClearGoal();
    Send(event, 350, 25);
    EXPECT_EQ(Goal(), nullptr);
    EXPECT_EQ(Said(companion, 210102, 4), 1u);
}

TEST_F(CompanionScene, theRemindersOfEvents21And24EndOnTheirTimeUnlessTheirTriggerCame) {
    struct Case {
        // The opening trigger allows the reminder and the canceller silences it. The line's bank
        // isn't in the table: it is 210401 for event 21 and 210102 for event 24.
        int32_t event, opening, canceller, line, bit;
        float seconds;
    };
    // Event 21 (after trigger 14) speaks 30 s later unless trigger 12 came;
    // event 24 (after trigger 13) 3 s later unless trigger 20 came.
    for (const Case c : {Case{21, 14, 12, 30, 21, 30.0f}, {24, 13, 20, 7, 24, 3.0f}})
        for (bool cancelled : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.event << (cancelled ? " cancelled" : ""));
            Voices()->Skip(1);
            const size_t before = Said(companion, c.event == 21 ? 210401 : 210102, c.line);
            OBJ_tdst_GameObject *scene = Start(LevelEvent_64000882_Member);
            Send(scene, 352, c.opening);
            Send(scene, 350, c.event);
            EXPECT_TRUE(Bit(E::mi_ActiveWord(Vars(scene)), c.bit));
            if (cancelled) Send(scene, 352, c.canceller);
            Wait(c.seconds + 0.5f);
            // Both cancellers keep the line back, but they leave the active bit in different
            // states, so the bit is checked on its own.
            EXPECT_EQ(Said(companion, c.event == 21 ? 210401 : 210102, c.line) - before, cancelled ? 0u : 1u);
            // Trigger 12 ends event 21's reminder; trigger 20 leaves event 24's waiting.
            EXPECT_EQ(Bit(E::mi_ActiveWord(Vars(scene)), c.bit), cancelled && c.event == 24);
        }
}

TEST_F(CompanionScene, eachSmallProcedureSpeaksAndSendsHerAsItsTriggersAllow) {
    enum Who { None, Hero, Companion };
    // Negative, so that neither can be mistaken for a waypoint slot, which runs from 18 to 34.
    constexpr int32_t kStays = -1, kToHero = -2;
    struct Case {
        std::vector<int32_t> triggers; // received first
        int32_t kind, n;
        Who speaker;
        int32_t bank, line;
        // False means that the named line must not come, which still needs the speaker and bank
        // filled in. A row with None checks the goal alone.
        bool speaks;
        int32_t goal; // a waypoint slot, kToHero or kStays
    };
    const Case cases[] = {
        {{}, 350, 0, None, 0, 0, false, 18},
        {{}, 350, 2, Companion, 210101, 3, true, kStays},
        {{}, 350, 3, None, 0, 0, false, 34},
        {{13}, 350, 3, None, 0, 0, false, 21},
        {{13}, 350, 4, Companion, 210102, 14, true, 22},
        {{}, 350, 4, Hero, 210102, 15, true, kStays},
        {{13}, 350, 6, Hero, 210201, 1, true, kStays},
        {{}, 350, 6, Hero, 210201, 1, false, kStays},
        {{1, 18}, 350, 11, Companion, 210301, 7, true, kStays},
        {{1}, 350, 11, Companion, 210301, 7, false, kStays},
        {{1, 18}, 350, 12, None, 0, 0, false, 24},
        {{1}, 350, 12, None, 0, 0, false, kStays},
        {{}, 350, 14, Companion, 210401, 2, true, 24},
        {{}, 350, 18, Companion, 210101, 0, true, kStays},
        {{}, 350, 19, Companion, 210102, 2, true, kStays},
        {{13}, 350, 19, Companion, 210102, 2, false, kStays},
        {{13}, 350, 20, Companion, 210102, 8, true, kStays},
        {{}, 350, 20, Companion, 210102, 8, false, kStays},
        {{}, 350, 21, Companion, 210401, 28, true, 27},
        {{14, 21, 22}, 350, 23, Companion, 210401, 15, true, kStays},
        {{14, 21}, 350, 23, Companion, 210401, 15, false, kStays},
        {{}, 350, 26, Companion, 210201, 0, true, kStays},
        {{}, 350, 31, None, 0, 0, false, kToHero},
        {{13}, 350, 31, None, 0, 0, false, kStays},
        {{1}, 351, 10, None, 0, 0, false, kToHero},
        {{1, 18}, 351, 10, None, 0, 0, false, kStays},
        {{}, 351, 4, None, 0, 0, false, kStays},
        {{}, 351, 15, None, 0, 0, false, kToHero},
        {{}, 352, 11, None, 0, 0, false, 26},
        {{}, 352, 12, None, 0, 0, false, 30},
        {{12}, 352, 12, None, 0, 0, false, kStays},
        {{}, 352, 15, Hero, 210102, 0, true, 19},
        {{15}, 352, 15, Hero, 210102, 0, false, kStays},
        {{}, 352, 16, Hero, 210102, 9, true, kToHero},
        {{16}, 352, 16, Hero, 210102, 9, false, kStays},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.n << " after " << c.triggers.size() << " triggers");
        // A new voice manager for each row, so no line still waiting from the row before can keep
        // this one silent. The banks have to be registered again with it.
        CVoiceManager::Destroy();
        CVoiceManager::Create();
        for (int32_t bank : {210001, 210101, 210102, 210201, 210301, 210401, 450101}) RegisterBank(bank);
        OBJ_tdst_GameObject *scene = Start(LevelEvent_64000882_Member);
        // The waypoints live in each object's own variables, so a new scene needs them filled in
        // before any trigger can send her anywhere.
        for (int32_t i = 0; i < 17; ++i) E::ao_Places(Vars(scene), i) = AIModel_Ref(places[i]);
        for (int32_t t : c.triggers) Send(scene, 352, t);
        // The triggers may have moved her themselves: trigger 1 sends her to slot 33 and trigger
        // 13 to the hero.
        ClearGoal();
        OBJ_tdst_GameObject *speaker = c.speaker == Hero ? hero : companion;
        const size_t before = Said(speaker, c.bank, c.line);
        Send(scene, c.kind, c.n);
        if (c.speaker != None) {
            EXPECT_EQ(Said(speaker, c.bank, c.line) - before, c.speaks ? 1u : 0u);
        }
        EXPECT_EQ(Goal(), c.goal == kStays ? nullptr : c.goal == kToHero ? hero : At(c.goal));
    }
}

TEST_F(CompanionScene, event2sResetFollowsTheHerosHeadingOnceTrigger13Came) {
    // The hero's heading is given below through his speed, so he is first marked as having
    // dynamics.
    AI_EvalFunc_OBJIdentityFlagsSetMask_C(hero, OBJ_C_IdentityFlag_Dyna, 0);
    const MATH_tdst_Vector right{1, 0, 0}, left{-1, 0, 0};
    Send(event, 351, 2);
    EXPECT_EQ(Goal(), At(18)) << "before triggers 13 and 15";
    Send(event, 352, 15);
    ClearGoal();
    Send(event, 351, 2);
    EXPECT_EQ(Goal(), At(19)) << "after trigger 15";
    Send(event, 352, 13);
    ClearGoal();
    // With trigger 13 on, the direction decides, even though trigger 15 is on too: moving left
    // sends her to the hero, moving right to slot 19 as before.
    AI_EvalFunc_DYNSpeedSet_C(hero, &left);
    Send(event, 351, 2);
    EXPECT_EQ(Goal(), hero);
    AI_EvalFunc_DYNSpeedSet_C(hero, &right);
    Send(event, 351, 2);
    EXPECT_EQ(Goal(), At(19));
}

TEST_F(CompanionScene, theStateRoundTripsUnderTheOwnerKey) {
    // These three sends are chosen so that each of the five saved words holds something: event 10
    // fills the latch, active and progress words, and the triggers fill the trigger and state
    // words.
    Send(event, 352, 13);
    Send(event, 350, 10);
    Send(event, 352, 3);
    Wait(1.0f);
    // Message 7 makes the scene write its record, and the frame lets it be handled before the
    // second object loads.
    Inject(event, 7, 1);
    Frame();
    OBJ_tdst_GameObject *reloaded = Start(LevelEvent_64000882_Member, kKey);
    for (uint32_t slot : {L::mi_LatchWord, L::mi_ActiveWord, L::mi_StateWord, L::mi_TriggerWord, L::mi_Progress}) {
        SCOPED_TRACE(slot);
        // Guards the comparison below, since two words that are both 0 would agree without
        // anything having been saved.
        EXPECT_NE(Word(slot), 0);
        EXPECT_EQ(E::i32(Vars(reloaded), slot), Word(slot));
    }
    EXPECT_EQ(E::mi_SetWord(Vars(reloaded)), 0) << "the set word is not saved";
    // The stamps are compared with a margin of a frame or so, not exactly.
    EXPECT_NEAR(E::mf_Event10Stamp(Vars(reloaded)), E::mf_Event10Stamp(Vars(event)), 0.15f);
    EXPECT_NEAR(E::mf_StepStamp(Vars(reloaded)), E::mf_StepStamp(Vars(event)), 0.15f);
    EXPECT_EQ(E::mf_Trigger13Stamp(Vars(reloaded)), 0.0f) << "not saved";
}

TEST_F(CompanionScene, aLoadWithoutKeyOrRecordOrWithDamagedValuesChangesNothing) {
    Send(event, 352, 1);
    Send(event, 350, 10);
    Inject(event, 7, 1);
    Frame();
    struct Case {
        const char *what;
        int32_t key, offset, value;
        float timer;
        bool logged;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // A negative offset leaves the record as saved. Offsets below 5 hold whole numbers and get
    // value; the others hold timers and get timer. Triggers end at 29, so bits 30 and 31 can't
    // come from a valid save.
    for (const Case c : {Case{"key -1", -1, -1, 0, 0.0f, false},
                         {"no record", 0x883, -1, 0, 0.0f, false},
                         {"trigger 30", kKey, 3, 1 << 30, 0.0f, true},
                         {"trigger 31", kKey, 3, int32_t(0x80000000u), 0.0f, true},
                         {"timer NaN", kKey, 5, 0, nan, true},
                         {"timer infinite", kKey, 6, 0, -inf, true}}) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // Saves afresh for each case, which puts right the value damaged by the case before.
        Inject(event, 7, 1);
        Frame();
        if (c.offset >= 0) {
            // The find also selects the record: the two setters below take an offset but no key.
            ASSERT_TRUE(AI_EvalFunc_FACTFind_C(kKey));
            if (c.offset < 5)
                AI_EvalFunc_FACTOffsetIntSet_C(c.offset, c.value);
            else
                AI_EvalFunc_FACTOffsetFloatSet_C(c.offset, c.timer);
        }
        // The object is made but not yet activated, so marks can be left in its variables. If 0x55
        // and 3.0 are still there after activation, the load wrote nothing, not even the values
        // ahead of the damaged one.
        OBJ_tdst_GameObject *reloaded = Member(LevelEvent_64000882_Member, c.key);
        E::mi_LatchWord(Vars(reloaded)) = 0x55;
        E::mf_StepStamp(Vars(reloaded)) = 3.0f;
        RunOnce(reloaded, LevelEvent_64000882_C_ActivateKey);
        EXPECT_EQ(E::mi_LatchWord(Vars(reloaded)), 0x55);
        EXPECT_EQ(E::mi_TriggerWord(Vars(reloaded)), 0);
        EXPECT_EQ(E::mi_Progress(Vars(reloaded)), 0);
        EXPECT_EQ(E::mf_StepStamp(Vars(reloaded)), 3.0f);
        // A missing key or record is an ordinary start and stays silent; a record with damaged
        // values must be reported.
        EXPECT_EQ(log.Text().find("LevelEvent_64000882 refused the saved state") != std::string::npos, c.logged)
            << log.Text();
    }
}

TEST_F(CompanionScene, activationWritesStateNumber8AndDeactivationSaves) {
    EXPECT_EQ(SlotsGlobalState::mi_StateVoiceNumber(Vars(globalState)), 8);
    Send(event, 352, 4);
    // No message 7 is sent here, so the trigger bit found by the second object can only have been
    // saved by the deactivation.
    RunOnce(event, LevelEvent_64000882_C_DeactivateKey);
    OBJ_tdst_GameObject *reloaded = Start(LevelEvent_64000882_Member, kKey);
    EXPECT_EQ(E::mi_TriggerWord(Vars(reloaded)), 1 << 4);
}

} // namespace gated_companion_scene_test
