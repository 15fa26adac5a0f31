// Level events 640007F2 and 640005EB, the two gated members of one level, in
// the level-event scene with the real companion, hero, registry, actor
// manager and saved records.
#include <cmath>
#include <limits>

#include "Actor_ManagerLayout.h"
#include "GlobalStateLayout.h"
#include "LevelEvent_640005EBLayout.h"
#include "LevelEvent_640007F2Layout.h"
#include "TaliseLayout.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjflags.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/story/LevelEvent_640005EB.h"
#include "logic/story/LevelEvent_640007F2.h"
#include "logic/shared/Global.h"
#include "logic/story/StoryScripts.h"
#include "sound/sound_managers.h"
#include "support/level_event_scene.h"
#include "support/log_capture.h"

namespace gated_level_test {

using T = SlotsTalise;
using AM = SlotsActor_Manager;

// The member's own listener query (what the object registry asks through the story scripts' table).
int32_t Asked(void (*query)(OBJ_tdst_GameObject *, int32_t *), OBJ_tdst_GameObject *event) {
    // Starts at 0, so a query that writes nothing reads as "no".
    int32_t answer = 0;
    query(event, &answer);
    return answer;
}

class GatedLevel : public LevelEventScene {
protected:
    // Reads back where the companion was last sent. The stored reference is resolved to an object
    // so that tests can compare it with the hero, a place or a keyed box. After ClearGoal it
    // resolves to null, which the tests read as "nobody sent her".
    OBJ_tdst_GameObject *Goal() const { return AIModel_ResolveRef(T::mo_Goal(Vars(companion))); }
    void ClearGoal() const { T::mo_Goal(Vars(companion)) = 0; }
    // Runs whole frames of RealStep until the requested time is reached. The 0.01 s margin keeps
    // the rounding error of the summed steps from adding one frame too many, which matters to the
    // tests that check just before and just after a deadline.
    void Wait(float seconds) {
        for (float t = 0.0f; t < seconds - 0.01f; t += RealStep) Frame();
    }
    // An empty voice queue (it holds ten lines), the banks registered again.
    void FreshVoices(std::initializer_list<int32_t> banks) {
        // The manager is replaced as a whole, so no line queued by an earlier step is left. The
        // banks have to be registered after Create, on the new manager.
        CVoiceManager::Destroy();
        CVoiceManager::Create();
        for (int32_t bank : banks) RegisterBank(bank);
    }
    // Registers a small box in the object registry under a key. Several events wait for such an
    // object or send the companion to it, so creating the box in the middle of a test is what lets
    // a waiting step go on.
    OBJ_tdst_GameObject *KeyedBox(int32_t key) {
        OBJ_tdst_GameObject *object = Box({0, 5, 0}, {0.2f, 0.2f, 0.2f});
        IOListManager::fn_SetKeyedValue(registry, AIModel_Ref(object), key);
        return object;
    }
    // Returned by reference, so a test can assign the whole flag word or switch single bits. Both
    // members' gate bits live in this one word of the actor manager, which is how one member can
    // shut the other's gate.
    int32_t &Flags() const { return AM::mi_StoryFlags(Vars(actorManager)); }
    float Now() const { return AI_EvalFunc_TIMEGet_C(); }
    // A heading is given as a speed: east is +x, north is +y, and the zero vector stands for a
    // hero who is not moving.
    void HeroHeading(const MATH_tdst_Vector &speed) const {
        AI_EvalFunc_OBJIdentityFlagsSetMask_C(hero, OBJ_C_IdentityFlag_Dyna, 0);
        AI_EvalFunc_DYNSpeedSet_C(hero, &speed);
    }
};

// LevelEvent_640007F2.

class Plates : public GatedLevel {
protected:
    using E = SlotsLevelEvent_640007F2;
    // The record key. Starting the member again under the same key reads back what was saved under
    // it; members started without a key or with another one do not share this record.
    static constexpr int32_t kKey = 0x7f2;
    // The gate bit is switched on here because the member drops its messages while it is off.
    // PlaceAll comes after Start since it writes into the started member's variables.
    void SetUp() override {
        GatedLevel::SetUp();
        FreshVoices({240101, 240102, 240201, 240202, 240301, 240302, 240303, 450101});
        Flags() = 1 << LevelEvent_640007F2_C_GateBit;
        event = Start(LevelEvent_640007F2_Member, kKey);
        PlaceAll(event);
    }
    // Places for slots 14-33, one a metre apart.
    void PlaceAll(OBJ_tdst_GameObject *object) {
        // The boxes are made once and reused for each later member, so At(slot) names the same
        // object for the first member and for a reloaded one.
        if (places.empty())
            for (int32_t i = 0; i < 20; ++i) places.push_back(Box({float(i + 1), 0, 0}, {0.2f, 0.2f, 0.2f}));
        for (int32_t i = 0; i < 20; ++i) E::ao_Places(Vars(object), i) = AIModel_Ref(places[size_t(i)]);
    }
    // Slot 14 is index 0 and slot 33 is index 19. A slot outside 14-33 would index past the
    // vector.
    OBJ_tdst_GameObject *At(int32_t slot) const { return places[size_t(slot - 14)]; }
    // Turns a signed word into an unsigned one so that it compares with masks such as 1u << 30
    // without mixing signs.
    uint32_t Word(int32_t &word) const { return uint32_t(word); }
    uint32_t Triggers() const { return uint32_t(E::mi_TriggerWord(Vars(event))); }
    uint32_t Progress() const { return uint32_t(E::mi_Progress(Vars(event))); }
    uint32_t Active() const { return uint32_t(E::mi_ActiveWord(Vars(event))); }
    void SetTriggers(uint32_t bits) const { E::mi_TriggerWord(Vars(event)) = int32_t(bits); }
    OBJ_tdst_GameObject *event = nullptr;
    std::vector<OBJ_tdst_GameObject *> places;
};

// Message 350 sets an event, 351 resets it and 352 raises a trigger, each carrying 2400 plus the
// number. Events 0-30 and triggers 0-29 are taken; the numbers just past them leave all three
// words at 0, while the last valid ones set bits 30 and 29.
TEST_F(Plates, theGateAndTheCodeBandDropWhatTheMemberDoesNotTake) {
    Flags() = 0;
    Send(event, 350, 0);
    Send(event, 352, 1);
    EXPECT_EQ(E::mi_SetWord(Vars(event)), 0) << "gate bit 9 off: set dropped";
    EXPECT_EQ(Triggers(), 0u) << "and trigger dropped";
    EXPECT_EQ(Goal(), nullptr);

    Flags() = 1 << LevelEvent_640007F2_C_GateBit;
    Send(event, 350, 31); // 2431: inside the band, past the events
    Send(event, 351, 31);
    Send(event, 352, 30);
    Send(event, 352, 99); // 2499
    Send(event, 352, 100);
    EXPECT_EQ(E::mi_SetWord(Vars(event)), 0);
    EXPECT_EQ(E::mi_LatchWord(Vars(event)), 0);
    EXPECT_EQ(Triggers(), 0u);
    Send(event, 350, 30);
    Send(event, 352, 29);
    EXPECT_EQ(Word(E::mi_SetWord(Vars(event))), 1u << 30);
    EXPECT_EQ(Word(E::mi_LatchWord(Vars(event))), 1u << 30);
    EXPECT_EQ(Triggers(), 1u << 29);
    Send(event, 350, 0);
    EXPECT_EQ(Goal(), hero) << "event 0 runs the companion to the hero";
    EXPECT_EQ(T::mi_CombatEnabled(Vars(companion)), 1);
}

// The latch word remembers which events were ever set, and that decides between the first-set
// procedure and the one that runs on each set. Clearing the goal before a repeated set makes sure
// the goal seen afterwards comes from that set.
TEST_F(Plates, aSecondSetRunsTheFirstSetProcedureOnceAndTheEveryTimeOnesEachTime) {
    E::mi_LatchWord(Vars(event)) = 1 << 27;
    for (int32_t round = 0; round < 2; ++round) {
        ClearGoal();
        Send(event, 350, 6);
        EXPECT_EQ(Goal(), hero) << "event 6, set " << round;
    }
    EXPECT_NE(Progress() & (1u << 8), 0u);

    Send(event, 352, 11);
    EXPECT_EQ(Said(companion, 240302, 1), 1u) << "trigger 11 speaks without its keyed object";
    for (int32_t round = 0; round < 2; ++round) {
        ClearGoal();
        // Event 11 switches trigger bit 12 on itself, and that bit blocks its teleport. It has to
        // be taken off before each round, or the second round would leave the goal empty.
        SetTriggers(Triggers() & ~(1u << 12));
        Send(event, 350, 11);
        EXPECT_EQ(Goal(), At(25)) << "event 11, set " << round;
        EXPECT_NE(Triggers() & (1u << 12), 0u);
    }
    EXPECT_EQ(Said(companion, 240301, 0), 1u) << "the first-set lines once";
    EXPECT_EQ(Said(hero, 240301, 1), 1u);
    ClearGoal();
    Send(event, 350, 11);
    EXPECT_EQ(Goal(), nullptr) << "trigger bit 12 on: no teleport";

    // Event 3: the first set speaks and stamps, a later one only sends her to slot 14 again.
    Send(event, 350, 3);
    // Kept to show that the second set, a second later, does not restart the 30 s follow-up: the
    // timer must still hold exactly this value.
    const float stamp = E::mf_Timer(Vars(event));
    EXPECT_EQ(Said(companion, 240102, 2), 1u);
    Wait(1.0f);
    ClearGoal();
    Send(event, 350, 3);
    EXPECT_EQ(Goal(), At(14));
    EXPECT_EQ(Said(companion, 240102, 2), 1u);
    EXPECT_EQ(E::mf_Timer(Vars(event)), stamp);
}

// A reset clears the set word but not the active word, so timed steps outlive their event. The
// checks fall about 19.5, 20.5, 28.5 and 30 s after the sets: one on each side of event 13's 20 s
// and event 3's 30 s. Each step takes its active bit off once it has spoken, so it does not speak
// again.
TEST_F(Plates, theEvent3FollowUpPlays30sAfterItsFirstSetAndBoth3And13RunOnAfterTheirReset) {
    Send(event, 350, 3);
    Send(event, 351, 3);
    Send(event, 350, 13);
    Send(event, 351, 13);
    EXPECT_EQ(E::mi_SetWord(Vars(event)), 0);
    EXPECT_EQ(Active(), (1u << 3) | (1u << 13)) << "the follow-up runs on active bit 3";
    EXPECT_EQ(Goal(), At(20)) << "event 13 walks her to slot 20";
    Wait(19.5f);
    EXPECT_EQ(Said(companion, 240302, 3), 0u);
    Wait(1.0f);
    EXPECT_EQ(Said(companion, 240302, 3), 1u) << "event 13's reminder 20 s on";
    EXPECT_EQ(Active(), 1u << 3);
    Wait(8.0f);
    EXPECT_EQ(Said(hero, 240102, 3), 0u);
    Wait(1.5f);
    EXPECT_EQ(Said(hero, 240102, 3), 1u) << "event 3's follow-up 30 s after its first set";
    EXPECT_EQ(Active(), 0u);
    Wait(1.0f);
    EXPECT_EQ(Said(hero, 240102, 3), 1u);
}

// Two ways to silence a timed step. Event 14 takes active bit 13 off, so event 13's reminder is
// gone. Trigger 0 leaves active bit 3 on, so event 3's follow-up is still pending after 31 s, past
// its 30 s, without speaking.
TEST_F(Plates, trigger0HoldsTheEvent3FollowUpAndEvent14StopsEvent13s) {
    Send(event, 352, 0);
    Send(event, 350, 3);
    Send(event, 350, 13);
    Send(event, 350, 14);
    EXPECT_EQ(Active(), 1u << 3);
    Wait(31.0f);
    EXPECT_EQ(Said(hero, 240102, 3), 0u);
    EXPECT_EQ(Said(companion, 240302, 3), 0u);
    EXPECT_EQ(Active(), 1u << 3) << "it keeps waiting";
}

// The watch counts the moment the hero leaves the action, not the frames spent in it. Two frames
// are run at action 88 in each round, yet four such frames end with a count of 2. The second
// departure speaks, sets progress bit 21 and ends the watch.
TEST_F(Plates, event2SpeaksOnlyAfterTheHeroLeftAction88Twice) {
    SetTriggers(1u << 18);
    Send(event, 350, 2);
    EXPECT_EQ(Active(), 1u << 2);
    for (int32_t time = 0; time < 2; ++time) {
        EXPECT_EQ(Said(companion, 240102, 0), 0u) << time;
        SetHeroAction(88);
        Frame();
        Frame();
        SetHeroAction(1);
        Frame();
    }
    EXPECT_EQ(E::mi_Event02Count(Vars(event)), 2);
    EXPECT_EQ(Said(companion, 240102, 0), 1u);
    EXPECT_EQ(Said(hero, 240102, 1), 1u);
    EXPECT_EQ(Active(), 0u);
    EXPECT_NE(Progress() & (1u << 21), 0u);

    // Without trigger 18 nothing counts; trigger 0 stops the watch.
    OBJ_tdst_GameObject *other = Start(LevelEvent_640007F2_Member);
    // A new member with its own words: trigger bit 18 is off here, so one full entry and departure
    // must leave its count at 0.
    Send(other, 350, 2);
    SetHeroAction(88);
    Frame();
    SetHeroAction(1);
    Frame();
    EXPECT_EQ(E::mi_Event02Count(Vars(other)), 0);
    // Bit 18 would allow counting and bit 0 is trigger 0; with both on, the next frame must end
    // the watch.
    E::mi_TriggerWord(Vars(other)) = (1 << 18) | 1;
    Frame();
    EXPECT_EQ(E::mi_ActiveWord(Vars(other)), 0);
}

// The same kind of watch as event 2's, with action 593 and no trigger bit needed. The line must be
// absent before each of the two rounds and present after the second.
TEST_F(Plates, event26SpeaksAfterTheHeroLeftAction593TwiceUnlessEvent27WasSet) {
    Send(event, 350, 26);
    for (int32_t time = 0; time < 2; ++time) {
        EXPECT_EQ(Said(hero, 240202, 22), 0u) << time;
        SetHeroAction(593);
        Frame();
        SetHeroAction(1);
        Frame();
    }
    EXPECT_EQ(E::mi_Event26Count(Vars(event)), 2);
    EXPECT_EQ(Said(hero, 240202, 22), 1u);
    EXPECT_EQ(Active(), 0u);

    OBJ_tdst_GameObject *other = Start(LevelEvent_640007F2_Member);
    Send(other, 350, 26);
    EXPECT_EQ(E::mi_ActiveWord(Vars(other)), 1 << 26);
    // Latch bit 27 is written directly, which stands in for event 27 having been set without
    // running what that event does.
    E::mi_LatchWord(Vars(other)) |= 1 << 27;
    Frame();
    EXPECT_EQ(E::mi_ActiveWord(Vars(other)), 0) << "event 27 was set: the watch ends";
}

// Each row gives the hero a heading, preloads the three words and sends one reset. For "1 heading
// west", trigger bit 19 is on and the speed is -x, so the goal must be slot 24, which is
// places[10]. The rows expecting -1 show which bit in the words holds the reset back.
TEST_F(Plates, theResetsSendHerByTheHerosHeading) {
    const MATH_tdst_Vector east{1, 0, 0}, west{-1, 0, 0}, north{0, 1, 0}, south{0, -1, 0}, still{0, 0, 0};
    struct Case {
        const char *name;
        int32_t event;
        MATH_tdst_Vector heading;
        uint32_t triggers, latch, progress;
        int32_t goalSlot; // 0: the hero, -1: nowhere
    } cases[] = {
        {"28 heading east", 28, east, 0, 0, 0, 26},
        {"28 standing", 28, still, 0, 0, 0, 0},
        {"19 heading west", 19, west, 0, 0, 0, 20},
        {"19 heading east", 19, east, 0, 0, 0, 0},
        {"19 after event 15", 19, west, 0, 1u << 15, 0, -1},
        {"17 standing", 17, still, 0, 0, 0, 0},
        {"17 heading east", 17, east, 0, 0, 0, 28},
        {"1 heading east", 1, east, 1u << 19, 0, 0, 0},
        {"1 heading west", 1, west, 1u << 19, 0, 0, 24},
        {"1 before trigger 19", 1, west, 0, 0, 0, -1},
        {"1 after trigger 5 without bit 6", 1, west, (1u << 19) | (1u << 5), 0, 0, -1},
        {"1 with bit 19 and without bit 8", 1, west, 1u << 19, 0, 1u << 19, -1},
        {"1 after event 20", 1, west, 1u << 19, 1u << 20, 0, -1},
        {"21 standing", 21, still, 0, 1u << 27, 0, 0},
        {"21 heading south with bit 8", 21, south, 0, 1u << 27, 1u << 8, 23},
        {"21 heading south", 21, south, 0, 1u << 27, 0, -1},
        {"21 before event 27", 21, north, 0, 0, 0, -1},
    };
    for (const Case &c : cases) {
        HeroHeading(c.heading);
        // All rows share one member, so the three words are overwritten each time; otherwise bits
        // set by an earlier reset would leak into the next row.
        SetTriggers(c.triggers);
        E::mi_LatchWord(Vars(event)) = int32_t(c.latch);
        E::mi_Progress(Vars(event)) = int32_t(c.progress);
        ClearGoal();
        Send(event, 351, c.event);
        OBJ_tdst_GameObject *want = c.goalSlot < 0 ? nullptr : c.goalSlot == 0 ? hero : At(c.goalSlot);
        EXPECT_EQ(Goal(), want) << c.name;
    }
    // Moving north with event 27 latched is the case where event 21's reset runs; progress starts
    // at 0, so the two bits must come from this reset.
    HeroHeading(north);
    E::mi_LatchWord(Vars(event)) = 1 << 27;
    E::mi_Progress(Vars(event)) = 0;
    Send(event, 351, 21);
    EXPECT_EQ(Progress(), (1u << 20) | (1u << 8)) << "running back sets bits 20 and 8";
}

// Triggers 2, 3 and 4 press plates A, B and C, and 5, 6 and 7 release them. Bits 13-15 hold which
// plates are down, bits 9-12 which remarks were given. The first five steps use up all four
// remarks; the last six then pass through three, two, one and no plates down in silence.
TEST_F(Plates, eachPlateRemarkIsGivenAtMostOnce) {
    struct Step {
        int32_t trigger;
        int32_t line; // -1: silent
    } steps[] = {
        {3, 4},  // plate B first: the first-press remark (bit 9)
        {2, 5},  // two down (bit 10)
        {4, 7},  // three down (bit 12)
        {7, -1}, // C up: two left
        {6, 6},  // B up: one left (bit 11)
        {3, -1}, {4, -1}, {7, -1}, {6, -1}, {2, -1}, {5, -1},
    };
    // Lines are counted rather than searched for, so a remark with an unexpected line number would
    // also be noticed on a silent step.
    size_t lines = Lines().size();
    for (const Step &s : steps) {
        Send(event, 352, s.trigger);
        const size_t now = Lines().size();
        if (s.line < 0) {
            EXPECT_EQ(now, lines) << "trigger " << s.trigger;
        } else {
            // An assertion that ends the test, because the checks below read the newest line and
            // need it to be the one this step added.
            ASSERT_EQ(now, lines + 1) << "trigger " << s.trigger;
            EXPECT_EQ(Lines().back().i_Line, s.line) << "trigger " << s.trigger;
            EXPECT_EQ(Lines().back().pst_Speaker, companion);
        }
        lines = now;
    }
    EXPECT_EQ(Progress() & 0x1e00u, 0x1e00u) << "bits 9-12";
    EXPECT_EQ(Progress() & 0xe000u, 0u) << "every plate up";
}

TEST_F(Plates, thePlateAReleaseRemarksOnlyAfterTrigger19) {
    OBJ_tdst_GameObject *spot = KeyedBox(2402);
    // Starts with two plates down and the first-press remark already given, so releasing plate A
    // cannot be confused with that remark.
    E::mi_Progress(Vars(event)) = (1 << 13) | (1 << 14) | (1 << 9);
    Send(event, 352, 5);
    EXPECT_EQ(Goal(), nullptr) << "trigger 19 not seen";
    EXPECT_EQ(Said(companion, 240202, 6), 0u);
    // Bit 13 goes back on so that the second release again starts with plate A down. Now trigger
    // bit 19 is the one difference from the first try.
    E::mi_Progress(Vars(event)) |= 1 << 13;
    SetTriggers(1u << 19);
    Send(event, 352, 5);
    EXPECT_EQ(Said(companion, 240202, 6), 1u);
    EXPECT_EQ(Goal(), spot);
}

TEST_F(Plates, state8NeverEndsWhileTrigger9Or10IsSet) {
    Send(event, 352, 8);
    EXPECT_EQ(E::mi_StateWord(Vars(event)), 1 << 8);
    // The timer is moved back 120 s, twice the 60 s limit, so time alone would end the state.
    // Either trigger bit, 9 or 10, is enough to keep it running and silent.
    for (uint32_t held : {1u << 9, 1u << 10}) {
        SetTriggers((1u << 8) | held);
        E::mf_Timer(Vars(event)) = Now() - 120.0f;
        Wait(1.0f);
        EXPECT_EQ(E::mi_StateWord(Vars(event)), 1 << 8) << held;
        EXPECT_EQ(Said(companion, 240202, 9), 0u) << held;
    }
    SetTriggers(1u << 8);
    // With the timer 59 s old, half a second more gives about 59.5 s and must stay silent; another
    // second gives about 60.5 s and must speak and clear the state word.
    E::mf_Timer(Vars(event)) = Now() - 59.0f;
    Wait(0.5f);
    EXPECT_EQ(Said(companion, 240202, 9), 0u) << "not before 60 s";
    Wait(1.0f);
    EXPECT_EQ(Said(companion, 240202, 9), 1u);
    EXPECT_EQ(E::mi_StateWord(Vars(event)), 0);
    Send(event, 352, 8);
    EXPECT_EQ(E::mi_StateWord(Vars(event)), 0) << "trigger 8 starts it once";
}

TEST_F(Plates, event8sVoiceIsBank2AsTheDataNamesIt) {
    const size_t before = Lines().size();
    Send(event, 350, 8);
    EXPECT_EQ(Lines().size(), before) << "no bank 2: silent";
    RegisterBank(2);
    // Event 8 has already been set on the first member, so a new one is started to have its first
    // set happen with bank 2 registered.
    OBJ_tdst_GameObject *other = Start(LevelEvent_640007F2_Member);
    Send(other, 350, 8);
    EXPECT_EQ(Said(companion, 2, 5), 1u);
}

// Event 24 keeps an active step that repeats its lines and clears bit 8 in each frame while no
// object with key 2417 exists. Once it appears, active bit 24 goes off and progress bit 27 goes
// on.
TEST_F(Plates, event24RepeatsItsLinesAndClosesTheOtherGateEveryFrameUntilItsObjectExists) {
    SetTriggers(1u);
    Flags() |= 1 << LevelEvent_640007F2_C_OtherGateBit;
    T::mi_DodgeEnabled(Vars(companion)) = 1;
    Send(event, 350, 24);
    EXPECT_EQ(T::mi_DodgeEnabled(Vars(companion)), 0);
    EXPECT_EQ(Flags(), 1 << LevelEvent_640007F2_C_GateBit) << "bit 8 cleared";
    // How many times the line was given during the send is not fixed here, only that it was. From
    // this count on, one frame must add exactly one repeat.
    const size_t first = Said(companion, 240102, 4);
    EXPECT_GE(first, 1u);
    Flags() |= 1 << LevelEvent_640007F2_C_OtherGateBit;
    Frame();
    EXPECT_EQ(Flags(), 1 << LevelEvent_640007F2_C_GateBit) << "cleared again the next frame";
    EXPECT_EQ(Said(companion, 240102, 4), first + 1);
    EXPECT_EQ(Said(companion, 240102, 5), first + 1);

    KeyedBox(2417);
    Frame();
    EXPECT_EQ(Active() & (1u << 24), 0u);
    EXPECT_NE(Progress() & (1u << 27), 0u);
    const size_t lines = Lines().size();
    Frame();
    EXPECT_EQ(Lines().size(), lines) << "done: no more lines";
}

// Saving marks an unfinished step with a pending bit, and activation replays it. Progress bit 27
// without trigger 17 gives pending bit 22; the replay sends her to slot 16, sets trigger 17 and
// clears bit 22. Bit 28 without trigger 14 gives pending bit 0, and she goes to the keyed object
// instead. The listener query answers 1 in the first case alone.
TEST_F(Plates, aRestoreReplaysTheStepsASaveCaughtHalfDone) {
    OBJ_tdst_GameObject *keyed = KeyedBox(2425);
    struct Case {
        const char *name;
        uint32_t progress, triggers;
        uint32_t pending; // bits 22 and 0 after the save
        OBJ_tdst_GameObject *goal;
        uint32_t triggersAfter;
        int32_t answer; // the listener query before the restore
    } cases[] = {
        {"nothing begun", 0, 0, 0, nullptr, 0, 0},
        {"event 24's interaction before trigger 17", 1u << 27, 0, 1u << 22, nullptr, 1u << 17, 1},
        {"event 24's interaction after trigger 17", 1u << 27, 1u << 17, 0, nullptr, 0, 0},
        {"event 15's interaction before trigger 14", 1u << 28, 0, 1u, keyed, 1u << 14, 0},
    };
    cases[1].goal = At(16);
    int32_t key = 0x800;
    for (const Case &c : cases) {
        // Each row has its own key, from 0x801 on, so no row can read the record of another.
        OBJ_tdst_GameObject *saved = Start(LevelEvent_640007F2_Member, ++key);
        E::mi_Progress(Vars(saved)) = int32_t(c.progress);
        E::mi_TriggerWord(Vars(saved)) = int32_t(c.triggers);
        LevelEvent_640007F2_fn_SaveState(saved);
        EXPECT_EQ(uint32_t(E::mi_Progress(Vars(saved))) & ((1u << 22) | 1u), c.pending) << c.name;
        EXPECT_EQ(Asked(LevelEvent_640007F2_fn_bQueryListenerFlag, saved), c.answer) << c.name;

        ClearGoal();
        // Cleared so that a value of 1 after the reload can only come from the replayed step.
        T::mi_CombatEnabled(Vars(companion)) = 0;
        // Member is used instead of Start because the pending flag and the places have to be in
        // before the activation runs: the replay sends her to one of those places.
        OBJ_tdst_GameObject *reloaded = Member(LevelEvent_640007F2_Member, key);
        E::mi_PendingResume(Vars(reloaded)) = 1; // the data's initial value
        PlaceAll(reloaded);
        RunOnce(reloaded, LevelEvent_640007F2_C_ActivateKey);
        Frame();
        Frame();
        EXPECT_EQ(Goal(), c.goal) << c.name;
        EXPECT_EQ(uint32_t(E::mi_TriggerWord(Vars(reloaded))), c.triggers | c.triggersAfter) << c.name;
        EXPECT_EQ(uint32_t(E::mi_Progress(Vars(reloaded))) & ((1u << 22) | 1u), 0u) << c.name;
        EXPECT_EQ(E::mi_PendingResume(Vars(reloaded)), 0);
        EXPECT_EQ(Asked(LevelEvent_640007F2_fn_bQueryListenerFlag, reloaded), 0) << c.name;
        if (c.goal == At(16)) {
            EXPECT_EQ(T::mi_CombatEnabled(Vars(companion)), 1) << c.name;
        }
    }
    EXPECT_EQ(Said(companion, 240303, 6), 1u) << "the keyed walk's line";
}

TEST_F(Plates, theWordsRoundTripAndADamagedRecordIsRefused) {
    E::mi_LatchWord(Vars(event)) = 0x15;
    E::mi_ActiveWord(Vars(event)) = 1 << 13;
    E::mi_StateWord(Vars(event)) = 1 << 8;
    E::mi_TriggerWord(Vars(event)) = 0x300;
    E::mi_Progress(Vars(event)) = 0x2000;
    E::mf_Timer(Vars(event)) = Now() - 4.0f;
    E::mf_SecondTimer(Vars(event)) = 0.0f;
    E::mi_SetWord(Vars(event)) = 7;
    // The test makes no direct call to save. The record read back below under kKey is written in
    // the course of this message and frame.
    Inject(event, 7, 1);
    Frame();
    OBJ_tdst_GameObject *reloaded = Start(LevelEvent_640007F2_Member, kKey);
    EXPECT_EQ(E::mi_LatchWord(Vars(reloaded)), 0x15);
    EXPECT_EQ(E::mi_ActiveWord(Vars(reloaded)), 1 << 13);
    EXPECT_EQ(E::mi_StateWord(Vars(reloaded)), 1 << 8);
    EXPECT_EQ(E::mi_TriggerWord(Vars(reloaded)), 0x300);
    EXPECT_EQ(E::mi_Progress(Vars(reloaded)), 0x2000);
    // The timer was 4 s old when written and a few frames have passed since, so an age between
    // 4.05 and 4.35 s is accepted. An exact comparison would depend on the number of frames.
    EXPECT_NEAR(E::mf_Timer(Vars(reloaded)), Now() - 4.2f, 0.15f);
    EXPECT_EQ(E::mf_SecondTimer(Vars(reloaded)), 0.0f) << "a stopped timer stays stopped";
    EXPECT_EQ(E::mi_SetWord(Vars(reloaded)), 0) << "the set word is not saved";

    LogCapture log;
    OBJ_tdst_GameObject *damaged = Start(LevelEvent_640007F2_Member, 0x7f3);
    E::mi_Progress(Vars(damaged)) = 0x2000;
    // One float that is not a number makes the whole record invalid. The good progress value
    // 0x2000 in it must be refused as well, not loaded in part.
    E::mf_SecondTimer(Vars(damaged)) = std::numeric_limits<float>::quiet_NaN();
    LevelEvent_640007F2_fn_SaveState(damaged);
    OBJ_tdst_GameObject *refused = Start(LevelEvent_640007F2_Member, 0x7f3);
    EXPECT_EQ(E::mi_Progress(Vars(refused)), 0) << "the initial values kept";
    EXPECT_EQ(E::mf_SecondTimer(Vars(refused)), 0.0f);
    EXPECT_NE(log.Text().find("refused the saved state of key 000007F3"), std::string::npos) << log.Text();
}

// With the companion's entry null, the triggers still record their bits, (1u << 30) - 1 being bits
// 0-29, but of all their lines just two of the hero's remain.
TEST_F(Plates, withoutTheCompanionOnlyTheUnguardedTriggersSpeak) {
    AI_gpst_MainActors[1] = nullptr;
    SlotsGlobalState::mi_IntroCounter(Vars(globalState)) = 2; // trigger 27 says nothing
    const size_t before = Lines().size();
    for (int32_t n = 0; n < 30; ++n) Send(event, 352, n);
    EXPECT_EQ(Said(hero, 240202, 24), 1u) << "trigger 15";
    EXPECT_EQ(Said(hero, 240303, 2), 1u) << "trigger 25's hero line";
    EXPECT_EQ(Lines().size(), before + 2);
    EXPECT_EQ(Triggers(), (1u << 30) - 1) << "every trigger bit still set";
    EXPECT_EQ(Progress() & (1u << 24), 0u) << "trigger 22 after trigger 1";
}

// LevelEvent_640005EB.

class Swing : public GatedLevel {
protected:
    using E = SlotsLevelEvent_640005EB;
    static constexpr int32_t kKey = 0x5eb;
    void SetUp() override {
        GatedLevel::SetUp();
        FreshVoices({220101, 220102, 220201, 220202, 220301, 220302, 220303});
        // This member's gate is bit 8, the bit that the other member's event 24 clears.
        Flags() = 1 << LevelEvent_640005EB_C_GateBit;
        event = Start(LevelEvent_640005EB_Member, kKey);
        PlaceAll(event);
    }
    // Places for slots 17-31, one a metre apart along x.
    void PlaceAll(OBJ_tdst_GameObject *object) {
        if (places.empty())
            for (int32_t i = 0; i < 15; ++i) places.push_back(Box({float(i + 1), 0, 0}, {0.2f, 0.2f, 0.2f}));
        for (int32_t i = 0; i < 15; ++i) E::ao_Places(Vars(object), i) = AIModel_Ref(places[size_t(i)]);
    }
    // Slot 17 is index 0 and slot 31 is index 14; other slots are out of range.
    OBJ_tdst_GameObject *At(int32_t slot) const { return places[size_t(slot - 17)]; }
    // Trigger n with its two floats, then a frame.
    void Trigger(int32_t n, float first, float second = 0.0f) {
        const MATH_tdst_Vector zero{};
        AI_EvalFunc_MSGSendFull_C(event, 2, nullptr, nullptr, &zero, &zero, first, second, 352, 2200 + n);
        Frame();
    }
    uint32_t Triggers() const { return uint32_t(E::mi_TriggerWord(Vars(event))); }
    uint32_t Progress() const { return uint32_t(E::mi_Progress(Vars(event))); }
    void SetTriggers(uint32_t bits) const { E::mi_TriggerWord(Vars(event)) = int32_t(bits); }
    OBJ_tdst_GameObject *event = nullptr;
    std::vector<OBJ_tdst_GameObject *> places;
};

// The floats are stored together, and only with an accepted trigger whose first float is not 0. So
// (0, 0.75) leaves the stored 0.5 and 0.25 alone, while (-0.5, 0.75) replaces both. Triggers end
// at 24 and events at 30.
TEST_F(Swing, theGateTheCountsAndTheTriggerFloats) {
    Flags() = 0;
    Trigger(4, 0.5f, 0.25f);
    EXPECT_EQ(Triggers(), 0u) << "gate bit 8 off";
    EXPECT_EQ(E::mf_TriggerFloat1(Vars(event)), 0.0f) << "a dropped trigger keeps no float";
    Flags() = 1 << LevelEvent_640005EB_C_GateBit;
    Trigger(25, 0.5f, 0.25f); // 2225
    EXPECT_EQ(Triggers(), 0u);
    EXPECT_EQ(E::mf_TriggerFloat1(Vars(event)), 0.0f);
    Trigger(24, 0.5f, 0.25f); // 2224
    EXPECT_EQ(Triggers(), 1u << 24);
    EXPECT_EQ(E::mf_TriggerFloat1(Vars(event)), 0.5f);
    EXPECT_EQ(E::mf_TriggerFloat2(Vars(event)), 0.25f);
    Trigger(23, 0.0f, 0.75f);
    EXPECT_EQ(E::mf_TriggerFloat1(Vars(event)), 0.5f) << "a first float of 0 leaves both";
    EXPECT_EQ(E::mf_TriggerFloat2(Vars(event)), 0.25f);
    Trigger(22, -0.5f, 0.75f);
    EXPECT_EQ(E::mf_TriggerFloat1(Vars(event)), -0.5f);
    EXPECT_EQ(E::mf_TriggerFloat2(Vars(event)), 0.75f);
    Send(event, 350, 31);
    EXPECT_EQ(E::mi_SetWord(Vars(event)), 0);
    Send(event, 350, 30);
    EXPECT_EQ(Said(companion, 220302, 3), 1u);
}

TEST_F(Swing, theSwingRemarksAdvanceOnlyAfterAFullSwingAndCount01AsBack) {
    Send(event, 350, 25);
    struct Step {
        float ratio;
        size_t remarks; // slot 2 after the step
    } steps[] = {
        {0.05f, 0},   // no full swing yet
        {0.9999f, 0}, // not above 0.9999
        {0.05f, 0},   {1.0f, 0}, {0.1f, 1}, // back at exactly 0.1
        {0.05f, 1},   // the stamp was taken
        {1.0f, 1},    {0.11f, 1}, {0.02f, 2}, {1.0f, 2}, {0.0f, 2}, // a first float of 0 is not kept
        {0.09f, 3},
    };
    for (const Step &s : steps) {
        Trigger(6, s.ratio);
        // A second frame with the same ratio shows that a swing held at its end is not counted
        // twice.
        Frame();
        EXPECT_EQ(E::mi_SwingRemarks(Vars(event)), int32_t(s.remarks)) << s.ratio;
    }
    EXPECT_EQ(Said(companion, 220301, 7), 1u);
    EXPECT_EQ(Said(hero, 220301, 8), 1u);
    EXPECT_EQ(Said(hero, 220301, 9), 1u);
    EXPECT_EQ(Said(hero, 220301, 10), 1u);
    EXPECT_NE(E::mi_ActiveWord(Vars(event)) & (1 << 25), 0) << "the active bit stays";
}

TEST_F(Swing, theEvent16SequenceWalksHerEveryFrameThenWaitsForItsObject) {
    Place(companion, {0, 0, 0});
    Place(hero, {25, 0, 0});
    Trigger(16, 0.0f);
    EXPECT_EQ(E::mi_StateWord(Vars(event)), 1 << 16);
    for (int32_t f = 0; f < 13; ++f) {
        // Emptied before each frame, so finding slot 26 again proves that this very frame sent her
        // and not an earlier one.
        ClearGoal();
        Frame();
        EXPECT_EQ(Goal(), At(26)) << "frame " << f;
    }
    Wait(1.0f);
    ClearGoal();
    Frame();
    EXPECT_EQ(Goal(), nullptr) << "past 1.5 s";
    EXPECT_EQ(Said(companion, 220201, 5), 1u) << "exactly 25 m: the far line";
    Wait(3.0f);
    EXPECT_EQ(Said(hero, 220201, 7), 1u);
    Wait(4.0f);
    EXPECT_EQ(E::mi_StateWord(Vars(event)), 1 << 16) << "waiting for keyed object 2205";
    OBJ_tdst_GameObject *keyed = KeyedBox(2205);
    Frame();
    EXPECT_EQ(Goal(), keyed);
    EXPECT_EQ(E::mi_StateWord(Vars(event)), 0);
    EXPECT_EQ(Said(companion, 220201, 4), 0u);
}

TEST_F(Swing, trigger11AndTrigger19sFirstBranchShareFlag19) {
    OBJ_tdst_GameObject *keyed = KeyedBox(2216);
    // Triggers 3 and 19 are marked as already seen, which is the state in which trigger 11 speaks.
    // Whichever of triggers 11 and 19 comes first takes progress bit 19, and the other then stays
    // silent.
    SetTriggers((1u << 3) | (1u << 19));
    Trigger(11, 0.0f);
    EXPECT_EQ(Said(companion, 220201, 2), 1u);
    EXPECT_NE(Progress() & (1u << 19), 0u);
    Trigger(19, 0.0f);
    Trigger(11, 0.0f);
    EXPECT_EQ(Said(companion, 220201, 2), 1u) << "flag 19 taken";

    OBJ_tdst_GameObject *other = Start(LevelEvent_640005EB_Member);
    E::mi_TriggerWord(Vars(other)) = (1 << 3) | (1 << 11) | (1 << 19);
    E::mi_Progress(Vars(other)) = 1 << 11;
    ClearGoal();
    Send(other, 352, 19);
    EXPECT_EQ(Said(companion, 220201, 1), 1u) << "trigger 19 first, its line by flag 11";
    Send(other, 352, 11);
    EXPECT_EQ(Said(companion, 220201, 1), 1u);
    (void)keyed;
}

TEST_F(Swing, everySetEventsKeepTheirLimits) {
    // Event 2 speaks at most twice, the first time as an exchange.
    SetTriggers(1u << 17);
    for (int32_t round = 0; round < 4; ++round) Send(event, 350, 2);
    EXPECT_EQ(Said(companion, 220101, 3), 1u);
    EXPECT_EQ(Said(hero, 220101, 4), 1u);
    EXPECT_EQ(Said(hero, 220101, 5), 1u);
    EXPECT_EQ(E::mi_Event02Count(Vars(event)), 2);

    // Event 27 places her on every set and starts its bit on the first only.
    for (int32_t round = 0; round < 2; ++round) {
        ClearGoal();
        // Cleared in both rounds so that bit 27 in the word can only come from the set just sent;
        // the second set must leave it at 0.
        E::mi_ActiveWord(Vars(event)) = 0;
        Send(event, 350, 27);
        EXPECT_EQ(Goal(), At(27)) << round;
        EXPECT_EQ(E::mi_ActiveWord(Vars(event)), round == 0 ? 1 << 27 : 0) << round;
    }

    // Event 1's reset does nothing once event 9 was set.
    ClearGoal();
    Send(event, 351, 1);
    EXPECT_EQ(Goal(), hero) << "not heading left: she runs to the hero";
    // Bit 7 is switched on beforehand so that its disappearance can be seen. The gate bit next to
    // it must survive, or the reset below would be dropped for the wrong reason.
    Flags() |= 1 << LevelEvent_640005EB_C_Event09Bit;
    Send(event, 350, 9);
    EXPECT_EQ(Flags(), 1 << LevelEvent_640005EB_C_GateBit) << "event 9 clears bit 7";
    ClearGoal();
    Send(event, 351, 1);
    EXPECT_EQ(Goal(), nullptr);
}

// The checks fall about 14.5, 15.5, 29.5 and 30.5 s after event 8, on both sides of its two
// reminders. The second reminder ends the active bit, and progress bit 28 then keeps a later set
// from starting the timer again.
TEST_F(Swing, theEvent8And19RemindersKeepTheirTimes) {
    SetTriggers(1u << 17);
    Send(event, 350, 8);
    EXPECT_EQ(Said(companion, 220101, 11), 1u);
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)), 1 << 8);
    Wait(14.5f);
    EXPECT_EQ(Said(companion, 220101, 8), 0u);
    Wait(1.0f);
    EXPECT_EQ(Said(companion, 220101, 8), 1u) << "15 s";
    Wait(14.0f);
    EXPECT_EQ(Said(companion, 220101, 9), 0u);
    Wait(1.0f);
    EXPECT_EQ(Said(companion, 220101, 9), 1u) << "30 s";
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)), 0);
    EXPECT_EQ(Progress() & ((1u << 5) | (1u << 6) | (1u << 22) | (1u << 28)),
              (1u << 5) | (1u << 6) | (1u << 22) | (1u << 28));
    Send(event, 350, 8);
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)), 0) << "flag 28: the timer starts once";

    Send(event, 350, 19);
    Wait(19.5f);
    EXPECT_EQ(Said(companion, 220101, 29), 0u);
    Wait(1.0f);
    EXPECT_EQ(Said(companion, 220101, 29), 1u) << "20 s";
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)), 0);
    OBJ_tdst_GameObject *other = Start(LevelEvent_640005EB_Member);
    Send(other, 350, 19);
    Send(other, 352, 3);
    EXPECT_EQ(E::mi_ActiveWord(Vars(other)), 0) << "trigger 3 stops it";
}

TEST_F(Swing, theEvent14RemarkStaysSilentWhileGlobalBit12IsOn) {
    Global::fn_SetGlobalStateBit(global, 12, 1);
    Send(event, 350, 14);
    EXPECT_EQ(Said(camera, 220101, 6), 0u);
    Global::fn_SetGlobalStateBit(global, 12, 0);
    // Event 14 was already set on the first member while global bit 12 was on, so a new member is
    // used for the case with the bit off.
    OBJ_tdst_GameObject *other = Start(LevelEvent_640005EB_Member);
    Send(other, 350, 14);
    EXPECT_EQ(Said(camera, 220101, 6), 1u);
    // The bit was set to 0 just before, so finding it on shows that event 14 switches it on itself
    // and thereby silences later ones.
    int32_t on = 0;
    Global::fni_TestGlobalStateBit(global, &on, 12);
    EXPECT_NE(on, 0);
}

TEST_F(Swing, aRestoreWithItsPendingBitTeleportsHerAndSendsHerOn) {
    OBJ_tdst_GameObject *keyed = KeyedBox(2201);
    // Progress bit 16 without trigger bit 14 is the half-done step. After the save the query
    // answers 1; the restore teleports her to slot 23, sets trigger bit 14, messages the keyed
    // object once and leaves progress with bit 16 alone, so the query answers 0 again.
    E::mi_Progress(Vars(event)) = 1 << 16;
    LevelEvent_640005EB_fn_SaveState(event);
    EXPECT_EQ(Asked(LevelEvent_640005EB_fn_bQueryListenerFlag, event), 1);
    OBJ_tdst_GameObject *reloaded = Member(LevelEvent_640005EB_Member, kKey);
    E::mi_PendingResume(Vars(reloaded)) = 1;
    PlaceAll(reloaded);
    RunOnce(reloaded, LevelEvent_640005EB_C_ActivateKey);
    Frame();
    Frame();
    EXPECT_EQ(Goal(), At(23));
    EXPECT_EQ(E::mi_TriggerWord(Vars(reloaded)), 1 << 14);
    EXPECT_EQ(E::mi_Progress(Vars(reloaded)), 1 << 16);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(keyed), 1) << "message 119";
    EXPECT_EQ(Said(companion, 220101, 27), 1u);
    EXPECT_EQ(Asked(LevelEvent_640005EB_fn_bQueryListenerFlag, reloaded), 0);
}

TEST_F(Swing, triggers18And21AlwaysCutTheWaitingVoices) {
    CVoiceManager *voices = CVoiceManager::GetInstance();
    Trigger(18, 0.0f);
    EXPECT_EQ(Said(companion, 220101, 24), 1u) << "the first trigger 18 speaks";
    EXPECT_EQ(Said(hero, 220101, 12), 1u);
    for (int32_t n : {18, 21, 18}) {
        // Both trigger bits are on before each send, so all three rounds count as repeats. That
        // includes trigger 21, which has not been sent before, and it is why its first-run line
        // must be absent at the end.
        SetTriggers(Triggers() | (1u << 18) | (1u << 21));
        for (int32_t line = 0; line < 3; ++line) LevelEvent_Say(hero, 220303, line, 5.0f);
        // At least three lines have to be waiting first, or the check for at most one afterwards
        // would prove nothing.
        ASSERT_GE(voices->QueuedCount(), 3) << n;
        Trigger(n, 0.0f);
        EXPECT_LE(voices->QueuedCount(), 1) << "trigger " << n << " again: the waiting lines dropped";
    }
    EXPECT_EQ(Said(companion, 220302, 0), 0u) << "trigger 21's line only on its first run";
}

// Each set is followed by its reset, so the set word ends at 0 while the latch word holds bits
// 0-30 (0x7fffffff) and the trigger word bits 0-24. The 8 s wait lets timed steps run on without a
// companion, and none of them may give her a goal.
TEST_F(Swing, withoutTheCompanionEveryEventAndTriggerStillRunsItsWords) {
    // Its message track keeps the companion of the activation.
    AI_gpst_MainActors[1] = nullptr;
    E::mo_Companion(Vars(event)) = 0;
    KeyedBox(2201);
    KeyedBox(2216);
    for (int32_t n = 0; n < 25; ++n) Trigger(n, 0.5f);
    for (int32_t n = 0; n < 31; ++n) {
        Send(event, 350, n);
        Send(event, 351, n);
    }
    EXPECT_EQ(Triggers(), (1u << 25) - 1);
    EXPECT_EQ(uint32_t(E::mi_LatchWord(Vars(event))), 0x7fffffffu);
    EXPECT_EQ(E::mi_SetWord(Vars(event)), 0);
    Wait(8.0f);
    EXPECT_EQ(Goal(), nullptr);
}

// The two members together: event 24 of the first shuts the second's gate.

TEST_F(GatedLevel, event24OfTheFirstMemberShutsTheSecondMembersGate) {
    using P = SlotsLevelEvent_640007F2;
    using W = SlotsLevelEvent_640005EB;
    FreshVoices({240102, 220101, 220303});
    Flags() = (1 << LevelEvent_640007F2_C_GateBit) | (1 << LevelEvent_640005EB_C_GateBit);
    OBJ_tdst_GameObject *plates = Start(LevelEvent_640007F2_Member);
    OBJ_tdst_GameObject *swing = Start(LevelEvent_640005EB_Member);
    // Injected messages carry the full code: 2229 is event 29 of the second member and 2400 is
    // trigger 0 of the first. Both are taken in the next frame, which shows that the second gate
    // is open at the start.
    Inject(swing, 2, 350, 2229);
    Inject(plates, 2, 352, 2400);
    Frame();
    EXPECT_EQ(W::mi_SetWord(Vars(swing)), 1 << 29);
    Inject(plates, 2, 350, 2424);
    Frame();
    EXPECT_EQ(P::mi_SetWord(Vars(plates)), 1 << 24);
    EXPECT_EQ(Flags(), 1 << LevelEvent_640007F2_C_GateBit);
    // Event 30 and trigger 0 are numbers the second member would take with its gate open, so the
    // unchanged words show that the closed gate dropped them.
    Inject(swing, 2, 350, 2230);
    Inject(swing, 2, 352, 2200);
    Frame();
    EXPECT_EQ(W::mi_SetWord(Vars(swing)), 1 << 29) << "the second member takes nothing more";
    EXPECT_EQ(W::mi_TriggerWord(Vars(swing)), 0);
    // The first member's gate, bit 9, was left on. Event 24 has had no reset, so its bit stays
    // beside the new bit 30.
    Inject(plates, 2, 350, 2430);
    Frame();
    EXPECT_EQ(P::mi_SetWord(Vars(plates)), (1 << 24) | (1 << 30)) << "the first one still does";
}

} // namespace gated_level_test
