// Level events 8A000137 (the section's companion moves, narration and
// prompt) and 640014B4 (the long companion sequence) in the level-event
// scene, with the real companion, hero, registry and Global object.
#include <algorithm>

#include "GlobalStateLayout.h"
#include "IOListManagerLayout.h"
#include "LevelEvent_640014B4Layout.h"
#include "LevelEvent_8A000137Layout.h"
#include "TaliseLayout.h"
#include "VantorLayout.h"
#include "ai/AItime.h"
#include "ai/ai.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjflags.h"
#include "engine/animation/ANIbones.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/story/LevelEvent_640014B4.h"
#include "logic/story/LevelEvent_8A000137.h"
#include "logic/story/StoryScripts.h"
#include "sound/sound_managers.h"
#include "support/level_event_scene.h"

namespace companion_sequences_test {

using T = SlotsTalise;

// Drives two level-event members with messages and checks where the companion is sent, which lines
// are spoken and which state words change. Messages 350, 351 and 352 carry an event, an event's
// reset and a trigger, each with its number. The derived fixtures start their member first and
// then fill its reference array with place boxes, so a test can compare the companion's goal with
// a known place. State is saved under the key given to Start, and starting another member with the
// same key restores it.
class Sequence : public LevelEventScene {
protected:
    OBJ_tdst_GameObject *Goal() const { return AIModel_ResolveRef(T::mo_Goal(Vars(companion))); }
    void Wait(float seconds) {
        // The margin of 0.01 s absorbs rounding in the summed steps, which could otherwise add one
        // frame too many.
        for (float t = 0.0f; t < seconds - 0.01f; t += RealStep) Frame();
    }
    // Places for the member's reference array, one a metre apart.
    template <typename S>
    std::vector<OBJ_tdst_GameObject *> Places(OBJ_tdst_GameObject *object, int32_t count) {
        std::vector<OBJ_tdst_GameObject *> places;
        for (int32_t i = 0; i < count; ++i) {
            places.push_back(Box({float(i + 1), 0, 0}, {0.2f, 0.2f, 0.2f}));
            // The member holds references while the returned vector keeps the objects themselves,
            // so a resolved goal can be compared by pointer.
            S::ao_Places(Vars(object), i) = AIModel_Ref(places.back());
        }
        return places;
    }
    // Files the object in the registry under the key. A test does this before it sends the
    // messages that work with that object.
    void Keyed(OBJ_tdst_GameObject *object, int32_t key) const {
        IOListManager::fn_SetKeyedValue(registry, AIModel_Ref(object), key);
    }
};

// LevelEvent_8A000137.

class SectionEvent : public Sequence {
protected:
    using E = SlotsLevelEvent_8A000137;
    using GS = SlotsGlobalState;
    void SetUp() override {
        Sequence::SetUp();
        // The banks have to be registered before the member is asked to speak lines from them.
        for (int32_t bank : {110101, 110202, 450101}) RegisterBank(bank);
        event = Start(LevelEvent_8A000137_Member, 0x137);
        places = Places<E>(event, 10);
    }
    // The object of slot s (11-20).
    OBJ_tdst_GameObject *At(int32_t slot) const { return places[size_t(slot - 11)]; }
    AI_tdst_Instance *G() const { return Vars(globalState); }
    OBJ_tdst_GameObject *event = nullptr;
    std::vector<OBJ_tdst_GameObject *> places;
};

TEST_F(SectionEvent, thePromptSpeaksItsStepsUntilEvent2SetsItDone) {
    EXPECT_EQ(GS::mi_StateVoiceNumber(G()), 3);
    GS::mi_PromptSwitch(G()) = -1;
    Send(event, 352, 3);
    Send(event, 352, 3);
    Send(event, 352, 3);
    EXPECT_EQ(Said(hero, 110101, 8), 1u);
    EXPECT_EQ(Said(hero, 110101, 9), 1u);
    EXPECT_EQ(GS::mi_PromptProgress(G()), 2);
    // With the switch at 0 only the second step speaks.
    GS::mi_PromptProgress(G()) = 1;
    GS::mi_PromptSwitch(G()) = 0;
    Send(event, 352, 3);
    EXPECT_EQ(Said(hero, 110101, 9), 2u);
    // Event 2 ends the prompt.
    GS::mi_PromptProgress(G()) = 0;
    GS::mi_PromptSwitch(G()) = -1;
    Send(event, 350, 2);
    EXPECT_EQ(GS::mi_PromptProgress(G()), 3);
    EXPECT_EQ(Goal(), At(14)) << "teleported to place 14";
    Send(event, 352, 3);
    EXPECT_EQ(Said(hero, 110101, 8), 1u) << "the prompt never speaks once event 2 was set";
}

TEST_F(SectionEvent, event1sResetArmsTheLateWalkOnlyBeforeTrigger0WhichStopsIt) {
    Send(event, 351, 1);
    // Mask 2 is bit 1 of the active word, set while the late walk is pending and cleared when the
    // walk starts or is stopped.
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)) & 2, 2);
    // The two waits lie on either side of the 5 s delay: after 4 s there is no goal yet, after 5.5
    // s there is one.
    Wait(4.0f);
    EXPECT_EQ(Goal(), nullptr);
    Wait(1.5f);
    EXPECT_EQ(Goal(), At(12)) << "5 s later she walks to place 12";
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)) & 2, 0);

    // The goal from the first walk is removed, or the later check for no goal would find place 12
    // still there.
    T::mo_Goal(Vars(companion)) = 0;
    Send(event, 351, 1);
    Send(event, 352, 0);
    Frame();
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)) & 2, 0) << "trigger 0 stops it";
    // Six seconds is longer than the 5 s delay, so a missing goal means the walk was cancelled and
    // not just late.
    Wait(6.0f);
    EXPECT_EQ(Goal(), nullptr);
    Send(event, 351, 1);
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)) & 2, 0) << "after trigger 0 the reset arms nothing";
}

TEST_F(SectionEvent, theGlobalBitLinesPlayOncePerGameAndTheStateRoundTrips) {
    // Two members get the same triggers, yet each line is counted once. The guard must therefore
    // be shared between members and not kept in each one's own words.
    OBJ_tdst_GameObject *second = Start(LevelEvent_8A000137_Member);
    Send(event, 352, 2);
    Send(second, 352, 2);
    Send(event, 352, 1);
    EXPECT_EQ(Goal(), At(13)) << "trigger 1 teleports her to place 13";
    Send(second, 352, 1);
    EXPECT_EQ(Said(camera, 110202, 0), 1u);
    EXPECT_EQ(Said(camera, 110101, 14), 1u);
    GS::mi_IntroCounter(G()) = 1;
    Send(event, 352, 4);
    EXPECT_EQ(Said(hero, 450101, 2), 1u) << "trigger 4 chooses by the introduction counter";
    Send(event, 350, 11);
    // This input and the frame after it leave the state saved under key 0x137, from which the
    // member started next takes its words.
    Inject(event, 7, 1);
    Frame();
    OBJ_tdst_GameObject *reloaded = Start(LevelEvent_8A000137_Member, 0x137);
    EXPECT_EQ(E::mi_LatchWord(Vars(reloaded)), E::mi_LatchWord(Vars(event)));
    EXPECT_EQ(E::mi_TriggerWord(Vars(reloaded)), E::mi_TriggerWord(Vars(event)));
    EXPECT_EQ(E::mi_ActiveWord(Vars(reloaded)), E::mi_ActiveWord(Vars(event)));
    // The restored stamp is compared with the clock and not with the first member's timer: it
    // should lie about 0.2 s in the past, with 0.05 s of tolerance.
    EXPECT_NEAR(E::mf_Timer(Vars(reloaded)), AI_EvalFunc_TIMEGet_C() - 0.2f, 0.05f);
}

TEST_F(SectionEvent, activationHidesTheCompanionsCarriedObjects) {
    AI_EvalFunc_OBJIdentityFlagsSetMask_C(companion, OBJ_C_IdentityFlag_Anims, 0);
    GiveSkeleton(companion, {2, 7, 9});
    // The member from SetUp was activated before the skeleton existed, so a second one is started
    // to run its activation on entries 2, 7 and 9.
    Start(LevelEvent_8A000137_Member);
    for (int entry : {2, 7, 9})
        EXPECT_NE(ANI_FindSkeletonEntry(companion, uint8_t(entry))->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible,
                  0u)
            << entry;
}

// LevelEvent_640014B4.

class LongSequence : public Sequence {
protected:
    using E = SlotsLevelEvent_640014B4;
    void SetUp() override {
        Sequence::SetUp();
        FreshVoices();
        event = Start(LevelEvent_640014B4_Member, 0x4b4);
        // The data starts this word at 1, which makes the member resume a saved sequence. Clearing
        // it lets the tests send events to a member with no resume outstanding.
        E::mi_PendingResume(Vars(event)) = 0;
        places = Places<E>(event, 13);
    }
    // Slot 13 is index 0 and slot 25 is index 12, the last of the thirteen places.
    OBJ_tdst_GameObject *At(int32_t slot) const { return places[size_t(slot - 13)]; }
    // An empty voice queue (it holds ten lines), the banks registered again.
    void FreshVoices() {
        // The bank registrations do not outlive the old manager, so they must follow Create.
        CVoiceManager::Destroy();
        CVoiceManager::Create();
        for (int32_t bank : {510201, 510202, 510203, 510301, 510401, 510501, 510502}) RegisterBank(bank);
    }
    OBJ_tdst_GameObject *KeyedBox(int32_t key) {
        OBJ_tdst_GameObject *object = Box({0, 5, 0}, {0.2f, 0.2f, 0.2f});
        Keyed(object, key);
        return object;
    }
    uint32_t Progress() const { return uint32_t(E::mi_Progress(Vars(event))); }
    float Now() const { return AI_EvalFunc_TIMEGet_C(); }
    OBJ_tdst_GameObject *event = nullptr;
    std::vector<OBJ_tdst_GameObject *> places;
};

TEST_F(LongSequence, theTimedTriggersShareOneStampAndState11RunsUntilEvent16AndItsObject) {
    // The box must be in the registry before the state starts, since event 16 ends that state
    // together with this object.
    KeyedBox(5112);
    Send(event, 352, 11);
    const float first = E::mf_Timer(Vars(event));
    EXPECT_NEAR(first, Now(), 0.15f);
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)) & (1 << 11), 1 << 11);
    EXPECT_EQ(Said(hero, 510401, 6), 1u) << "the first reminder at once";
    Wait(1.0f);
    Send(event, 352, 16);
    EXPECT_GT(E::mf_Timer(Vars(event)), first + 0.5f) << "trigger 16 restarts the stamp";
    // About 15 s have now passed since trigger 11 but only 14 since trigger 16. The second
    // reminder comes within the next 1.5 s, so its 15 s count from the later stamp.
    Wait(14.0f);
    EXPECT_EQ(Said(companion, 510401, 7), 0u) << "counted from the later stamp";
    Wait(1.5f);
    EXPECT_EQ(Said(companion, 510401, 7), 1u);
    Wait(2.0f);
    EXPECT_EQ(Said(companion, 510401, 7), 1u) << "each reminder once";
    EXPECT_EQ(Said(hero, 510401, 6), 1u);
    EXPECT_NE(E::mi_ActiveWord(Vars(event)) & (1 << 11), 0) << "still waiting for event 16";
    Send(event, 350, 16);
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)) & (1 << 11), 0);
    EXPECT_EQ(Said(hero, 510401, 5), 1u);
}

TEST_F(LongSequence, withoutTheCompanionOnlyTrigger5Speaks) {
    // The companion is looked up in entry 1 of the main actors, so emptying it makes triggers 0 to
    // 18 run without her. The total number of lines is compared because it also catches a line the
    // test does not name.
    AI_gpst_MainActors[1] = nullptr;
    const size_t before = Lines().size();
    for (int32_t n = 0; n < 19; ++n) Send(event, 352, n);
    ASSERT_EQ(Lines().size(), before + 1);
    EXPECT_EQ(Said(hero, 510202, 22), 1u);
}

TEST_F(LongSequence, trigger6WritesTheCompanionsWord401OnEveryRun) {
    T::mi_DodgeEnabled(Vars(companion)) = 1;
    Send(event, 352, 6);
    EXPECT_EQ(Goal(), At(15));
    EXPECT_EQ(T::mi_DodgeEnabled(Vars(companion)), 0);
    // The word is set back to 1 so that the 0 after the second send must come from that run.
    // Clearing the goal likewise shows that the teleport is not repeated.
    T::mi_DodgeEnabled(Vars(companion)) = 1;
    T::mo_Goal(Vars(companion)) = 0;
    Send(event, 352, 6);
    EXPECT_EQ(T::mi_DodgeEnabled(Vars(companion)), 0);
    EXPECT_EQ(Goal(), nullptr) << "the teleport once";
    EXPECT_EQ(Said(companion, 510301, 8), 1u);
}

TEST_F(LongSequence, guardedEventsActOnceAndResetEventsOnlyOnReset) {
    KeyedBox(5103);
    Send(event, 352, 0);
    Send(event, 352, 2);
    // Trigger 2 can speak this line itself, so its count is taken as the base and the events must
    // add nothing to it.
    const size_t afterTriggers = Said(companion, 510202, 6);
    // The second round repeats each event, so an unguarded one would raise the counts checked
    // below.
    for (int32_t round = 0; round < 2; ++round) {
        Send(event, 350, 2);
        Send(event, 350, 3);
        Send(event, 350, 4);
        Send(event, 350, 8);
        Send(event, 350, 11);
        Send(event, 350, 12);
    }
    EXPECT_EQ(Said(companion, 510202, 3), 0u) << "event 2 waits while trigger 2 is set";
    EXPECT_EQ(Said(companion, 510202, 6), afterTriggers) << "trigger 2 already made the interaction";
    EXPECT_EQ(Said(companion, 510202, 31), 1u) << "event 12 once";
    EXPECT_NE(Progress() & (1u << 16), 0u);

    // A fresh sequence before trigger 2: events 2, 3 and 4 speak once each.
    OBJ_tdst_GameObject *fresh = Start(LevelEvent_640014B4_Member, 0x4b5);
    E::mi_PendingResume(Vars(fresh)) = 0;
    Send(fresh, 352, 0);
    for (int32_t round = 0; round < 2; ++round)
        for (int32_t n : {2, 3, 4}) Send(fresh, 350, n);
    EXPECT_EQ(Said(companion, 510202, 3), 1u);
    EXPECT_EQ(Said(companion, 510202, 5), 1u);
    EXPECT_EQ(Said(companion, 510202, 7), 1u);
    Inject(fresh, 7, 1);
    Frame();
    OBJ_tdst_GameObject *reloaded = Start(LevelEvent_640014B4_Member, 0x4b5);
    // 0xd is bits 0, 2 and 3 (1 + 4 + 8); they have to survive the save and the new start.
    EXPECT_EQ(E::mi_Progress(Vars(reloaded)) & 0xd, 0xd) << "the progress bits are saved";

    // Events 14, 18 and 26 act on their reset only.
    FreshVoices();
    // Trigger 13 is marked as set without being sent, so its own effects cannot disturb the goal
    // and the line counts checked next.
    E::mi_TriggerWord(Vars(event)) |= 1 << 13;
    T::mo_Goal(Vars(companion)) = 0;
    for (int32_t n : {14, 18, 26}) Send(event, 350, n);
    EXPECT_EQ(Goal(), nullptr);
    EXPECT_EQ(Said(companion, 510401, 13), 0u);
    Send(event, 351, 14);
    EXPECT_EQ(Goal(), hero) << "not heading left: she runs to the hero";
    Send(event, 351, 18);
    EXPECT_EQ(Said(companion, 510401, 13), 1u);
    // The hero needs dynamics before a speed can be set. With that speed along +y, the reset of
    // event 26 sends her to place 25.
    AI_EvalFunc_OBJIdentityFlagsSetMask_C(hero, OBJ_C_IdentityFlag_Dyna, 0);
    const MATH_tdst_Vector north{0, 1, 0};
    AI_EvalFunc_DYNSpeedSet_C(hero, &north);
    Send(event, 351, 26);
    EXPECT_EQ(Goal(), At(25));
}

TEST_F(LongSequence, theResumeFollowsItsPendingBitsWhichAnswerTheListenerQuery) {
    struct Case {
        const char *name;
        uint32_t progress, triggers;
        uint32_t pending;   // bits 12 and 13 after the save
        OBJ_tdst_GameObject *goal;
        uint32_t triggersAfter;
    } cases[] = {
        {"nothing begun", 0, 0, 0, nullptr, 0},
        {"first interaction before trigger 3", 1u << 14, 0, 1u << 12, nullptr, 1u << 3},
        {"first interaction after trigger 3", 1u << 14, 1u << 3, 0, nullptr, 1u << 3},
        {"third interaction before trigger 11", 1u << 15, 0, 1u << 13, nullptr, 1u << 11},
    };
    cases[1].goal = At(13);
    cases[3].goal = At(17);
    int32_t key = 0x500;
    // In the second row progress bit 14 is set without trigger 3, so the save sets bit 12. After
    // the reload that bit sends her to place 13, sets trigger 3 and is cleared. In the third row
    // trigger 3 is already set, so no bit is left pending and she gets no goal.
    for (const Case &c : cases) {
        // Each row has its own key, 0x501 to 0x504, so it cannot restore the state saved by an
        // earlier row.
        OBJ_tdst_GameObject *saved = Start(LevelEvent_640014B4_Member, ++key);
        E::mi_Progress(Vars(saved)) = int32_t(c.progress);
        E::mi_TriggerWord(Vars(saved)) = int32_t(c.triggers);
        LevelEvent_640014B4_fn_SaveState(saved);
        EXPECT_EQ(uint32_t(E::mi_Progress(Vars(saved))) & 0x3000u, c.pending) << c.name;
        // Starting at -1 makes sure that an answer of 0 was written by the query.
        int32_t answer = -1;
        LevelEvent_640014B4_fn_bQueryListenerFlag(saved, &answer);
        EXPECT_EQ(answer, c.pending ? 1 : 0) << c.name;

        T::mo_Goal(Vars(companion)) = 0;
        // Created without activation, which RunOnce performs below: the pending word and the
        // places must be in the member before the resume reads them.
        OBJ_tdst_GameObject *reloaded = Member(LevelEvent_640014B4_Member, key);
        E::mi_PendingResume(Vars(reloaded)) = 1; // the data's initial value
        for (int32_t i = 0; i < 13; ++i) E::ao_Places(Vars(reloaded), i) = AIModel_Ref(places[size_t(i)]);
        RunOnce(reloaded, LevelEvent_640014B4_C_ActivateKey);
        Frame();
        Frame();
        EXPECT_EQ(Goal(), c.goal) << c.name;
        EXPECT_EQ(uint32_t(E::mi_TriggerWord(Vars(reloaded))), c.triggers | c.triggersAfter) << c.name;
        EXPECT_EQ(E::mi_Progress(Vars(reloaded)) & 0x3000, 0) << c.name;
        EXPECT_EQ(E::mi_PendingResume(Vars(reloaded)), 0);
        // The query follows the pending bits, so once the resume has used them up it must answer 0
        // even for the rows that answered 1 before.
        LevelEvent_640014B4_fn_bQueryListenerFlag(reloaded, &answer);
        EXPECT_EQ(answer, 0) << c.name;
    }
}

TEST_F(LongSequence, aSaveJustAfterARestoreKeepsTheStampAt0AndEvent24WalksHer4sLater) {
    Inject(event, 7, 1);
    Frame();
    OBJ_tdst_GameObject *reloaded = Start(LevelEvent_640014B4_Member, 0x4b4);
    Inject(reloaded, 7, 1);
    Frame();
    OBJ_tdst_GameObject *again = Start(LevelEvent_640014B4_Member, 0x4b4);
    // No timed trigger was sent, so the stamp is 0. It has to come through two rounds of saving
    // and restoring as exactly 0 and not as a time near the clock.
    EXPECT_EQ(E::mf_Timer(Vars(again)), 0.0f);

    OBJ_tdst_GameObject *receiver = NativeObject({});
    // The receiver must be set before event 24 is sent, because the message to it goes out with
    // the event.
    E::mo_Event24Receiver(Vars(event)) = AIModel_Ref(receiver);
    Send(event, 350, 24);
    EXPECT_EQ(Goal(), At(22));
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(receiver), 1);
    // The waits of 3.5 s and 1 s lie on either side of the 4 s delay. She is sent to place 22 at
    // once and on to place 21 with the line, when bit 24 is cleared.
    Wait(3.5f);
    EXPECT_EQ(Said(hero, 510502, 2), 0u);
    Wait(1.0f);
    EXPECT_EQ(Said(hero, 510502, 2), 1u);
    EXPECT_EQ(Goal(), At(21));
    EXPECT_EQ(E::mi_Event24Word(Vars(event)) & (1 << 24), 0);
}

} // namespace companion_sequences_test
