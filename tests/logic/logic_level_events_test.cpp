// The level-event members beyond the template's complete one, each in the
// level-event scene with the real companion, hero and registry.
#include <algorithm>

#include "GlobalLayout.h"
#include "GlobalStateLayout.h"
#include "IOListManagerLayout.h"
#include "LevelEvent_64000AFBLayout.h"
#include "LevelEvent_64000B25Layout.h"
#include "LevelEvent_64001452Layout.h"
#include "LevelEvent_640016E5Layout.h"
#include "LevelEvent_64007831Layout.h"
#include "CompanionSpotPreviewLayout.h"
#include "HintManagerLayout.h"
#include "LevelEvent_8A00001CLayout.h"
#include "LevelEvent_8A0001ADLayout.h"
#include "Actor_ManagerLayout.h"
#include "LevelEvent_8A000218Layout.h"
#include "LevelEvent_8A000280Layout.h"
#include "LevelEvent_8A000642Layout.h"
#include "LevelEvent_8A000650Layout.h"
#include "Sector_ManagerLayout.h"
#include "SpawnerLayout.h"
#include "TaliseLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIfactory.h"
#include "ai/ai.h"
#include "ai/ai_messages.h"
#include "ai/AItime.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjflags.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/objects/IOListManager.h"
#include "sound/sound_managers.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/StoryScripts.h"
#include "sdk/INOut/INOjoystick.h"
#include "logic/story/CompanionSpotPreview.h"
#include "logic/story/LevelEvent_64000AFB.h"
#include "logic/story/LevelEvent_64000B25.h"
#include "logic/story/LevelEvent_64001452.h"
#include "logic/story/LevelEvent_640016E5.h"
#include "logic/story/LevelEvent_64007831.h"
#include "logic/story/LevelEvent_8A00001C.h"
#include "logic/story/LevelEvent_8A0001AD.h"
#include "logic/story/LevelEvent_8A000218.h"
#include "logic/story/LevelEvent_8A000280.h"
#include "logic/story/LevelEvent_8A000642.h"
#include "logic/story/LevelEvent_8A000650.h"
#include "support/level_event_scene.h"
#include "sound/sound_managers.h"
#include "support/sound_script_rig.h"

namespace {

using T = SlotsTalise;
using MemberWords = Slots<struct MemberBlock>;

// Shared helpers for the tests below, which mostly send an event object a message and then read
// its words, the companion's goal or the count of spoken lines. Send takes a message kind and a
// number: 350 sets event n, 351 resets it and 352 fires trigger n. Several members keep these as
// bits, so event 7 shows up as 0x80 in the set word.
class LevelEvents : public LevelEventScene {
protected:
    // Reaches a slot of the object's variable block by its index, so one helper can fill object
    // slots for members with different layouts. The slot is not range checked, so callers pass an
    // index taken from the member's own layout.
    static uint32_t &Word(OBJ_tdst_GameObject *object, int32_t slot) {
        return MemberWords::ref(Vars(object), uint32_t(slot));
    }
    // Gives nullptr once the goal word is 0. Tests therefore write 0 to that word before a step,
    // so that a goal seen afterwards must have been set by that step.
    OBJ_tdst_GameObject *Goal() const { return AIModel_ResolveRef(T::mo_Goal(Vars(companion))); }
    // Looks through the registry's three listener slots and compares resolved objects, so the
    // answer does not depend on which slot the member took.
    bool Listening(OBJ_tdst_GameObject *object) const {
        for (int32_t s = 0; s < 3; ++s)
            if (AIModel_ResolveRef(SlotsIOListManager::ao_Listener(Vars(registry), s)) == object) return true;
        return false;
    }
    bool Watching(OBJ_tdst_GameObject *object) const {
        for (int32_t w = 0; w < 3; ++w)
            if (AIModel_ResolveRef(SlotsSector_Manager::ao_Watchers(Vars(manager), w)) == object) return true;
        return false;
    }
    // Stands for the hero being ready or not, through a single word: 10 for ready, 0 for not.
    // Tests switch it to hold back a waiting line and then let it go.
    void SetHeroFree(bool free) const {
        SlotsVantor::i_Health(Vars(hero)) = free ? 10 : 0;
    }
    // The hero gets a dynamics record moving at the speed.
    void HeroSpeed(const MATH_tdst_Vector &speed) const {
        // The identity flag is set before the speed so that the dynamics record is there to
        // receive it.
        AI_EvalFunc_OBJIdentityFlagsSetMask_C(hero, OBJ_C_IdentityFlag_Dyna, 0);
        AI_EvalFunc_DYNSpeedSet_C(hero, &speed);
    }
    // Runs whole frames until the time is used up. The 0.01 s margin keeps rounding in the summed
    // steps from adding one frame too many. Waits are therefore exact only to about a frame, and
    // the tests choose times clearly before or after the moment they check.
    void Wait(float seconds) {
        for (float t = 0.0f; t < seconds - 0.01f; t += RealStep) Frame();
    }
    // Places for the member's object slots, one a metre apart.
    std::vector<OBJ_tdst_GameObject *> Places(OBJ_tdst_GameObject *object, int32_t first, int32_t count) {
        std::vector<OBJ_tdst_GameObject *> places;
        for (int32_t i = 0; i < count; ++i) {
            places.push_back(Box({float(i + 1), 0, 0}, {0.2f, 0.2f, 0.2f}));
            Word(object, first + i) = AIModel_Ref(places.back());
        }
        return places;
    }
};

using Event8A000650 = LevelEvents;

// Checks which messages this member counts. Set and reset codes for 0 to 4 must leave its trigger
// word at 0, and only trigger 0 may also act on the companion.
TEST_F(Event8A000650, onlyItsTriggersCountAndTrigger0CallsTheCompanionBack) {
    using E = SlotsLevelEvent_8A000650;
    OBJ_tdst_GameObject *event = Start(LevelEvent_8A000650_Member, 0x650);
    EXPECT_EQ(SlotsGlobalState::mi_StateVoiceNumber(Vars(globalState)), 7);
    EXPECT_EQ(SlotsGlobal::mi_FlagMask(Vars(global)) & 1, 1);
    EXPECT_TRUE(Listening(event));
    EXPECT_FALSE(Watching(event)) << "no sector watcher";
    for (int32_t n = 0; n < 5; ++n)
        for (int32_t kind : {350, 351}) Send(event, kind, n);
    EXPECT_EQ(E::mi_TriggerWord(Vars(event)), 0);
    EXPECT_EQ(Goal(), nullptr);
    // Cleared first, so that the 1 read after trigger 0 can only come from that trigger.
    T::mi_CombatEnabled(Vars(companion)) = 0;
    Send(event, 352, 0);
    EXPECT_EQ(Goal(), hero) << "the companion runs back to the hero";
    EXPECT_EQ(T::mi_CombatEnabled(Vars(companion)), 1);
    // Without this the goal from trigger 0 would still stand and hide whether trigger 4 sets one.
    // The word then holds bits 0 and 4, which is 0x11.
    T::mo_Goal(Vars(companion)) = 0;
    Send(event, 352, 4);
    EXPECT_EQ(E::mi_TriggerWord(Vars(event)), 0x11);
    EXPECT_EQ(Goal(), nullptr) << "triggers 1-4 only set their bit";
    Send(event, 352, 5);
    EXPECT_EQ(E::mi_TriggerWord(Vars(event)), 0x11) << "code 1505 is past the triggers";
    // The companion slot comes back on every message run.
    E::mo_Companion(Vars(event)) = 0;
    Frame();
    EXPECT_EQ(AIModel_ResolveRef(E::mo_Companion(Vars(event))), companion);
}

// Runs the member's track against a group whose remaining count the tests choose, and counts its
// sounds through a sound script rig. The watcher finds the group through a bound key, not through
// a direct reference, so the tests can also take the group away by changing that key.
class Event64007831 : public LevelEvents {
protected:
    using E = SlotsLevelEvent_64007831;
    void SetUp() override {
        LevelEvents::SetUp();
        // The voice manager is taken down before the rig starts. TearDown goes the other way
        // round, stopping the rig and creating the manager again before the base fixture is torn
        // down.
        CVoiceManager::Destroy();
        rig.Start();
        // Binds each sound key to what the rig returns for the id in the key's low 16 bits. Plays
        // counts by that same id, so the two keys must differ in their low halves or their counts
        // would mix.
        for (uint32_t key : {LevelEvent_64007831_C_LastSound, LevelEvent_64007831_C_NoneSound})
            if (!AIModel_BindKey(key, SoundScriptRig::Word(rig.Play(Id(key))))) ADD_FAILURE() << "key table full";
        group = ModelObject<SlotsSpawner>(0);
        // Remaining relies on this capacity of 4 when it works out the killed count, so the two
        // numbers must change together.
        SlotsSpawner::mi_Capacity(Vars(group)) = 4;
        if (!AIModel_BindKey(kGroupKey, AIModel_Ref(group))) ADD_FAILURE() << "key table full";
        watcher = ModelObject<E>(0, {LevelEvent_64007831_Track});
        E::mi_GroupKey(Vars(watcher)) = int32_t(kGroupKey);
        SetHeroFree(true);
    }
    void TearDown() override {
        rig.Stop();
        CVoiceManager::Create();
        LevelEvents::TearDown();
    }
    static int32_t Id(uint32_t key) { return int32_t(key & 0xffffu); }
    int Plays(uint32_t key) const {
        // The list is kept in a local so that begin and end belong to the same container.
        const auto played = rig.m_Tool.Played();
        return int(std::count(played.begin(), played.end(), Id(key)));
    }
    // Sets how many members are left by writing the killed count: Remaining(1) writes 4 - 1 = 3.
    // It runs two frames at the same count, so a sound that was started again on every run would
    // be counted more than once.
    void Remaining(int32_t n) {
        SlotsSpawner::mi_Killed(Vars(group)) = 4 - n;
        Frame();
        Frame();
    }
    static constexpr uint32_t kGroupKey = 0x5a000031;
    SoundScriptRig rig;
    OBJ_tdst_GameObject *group = nullptr, *watcher = nullptr;
};

// Walks the count down 2, 1, 0 and back up to 1. Each sound belongs to reaching its count, not to
// staying there, so coming back to one plays the first sound a second time while the other stays
// at one play.
TEST_F(Event64007831, theLastMemberAndNoneLeftEachPlayTheirSoundOnce) {
    Frame();
    Remaining(2);
    EXPECT_EQ(Plays(LevelEvent_64007831_C_LastSound) + Plays(LevelEvent_64007831_C_NoneSound), 0);
    Remaining(1);
    EXPECT_EQ(Plays(LevelEvent_64007831_C_LastSound), 1);
    Remaining(0);
    EXPECT_EQ(Plays(LevelEvent_64007831_C_NoneSound), 1);
    EXPECT_EQ(E::mi_LastPlayed(Vars(watcher)), 0);
    Remaining(1);
    EXPECT_EQ(Plays(LevelEvent_64007831_C_LastSound), 2) << "back to one: the first sound again";
    EXPECT_EQ(Plays(LevelEvent_64007831_C_NoneSound), 1);
    // More left and the hero's counter at 0: the track ends.
    SetHeroFree(false);
    Remaining(3);
    EXPECT_EQ(Vars(watcher)->apst_TrackFunction[0], nullptr);
}

// The group is left at one member, the count that would play the first sound, so the silence comes
// from the key alone. A key of -1 and a key that nothing is bound to must both leave the track
// running instead of ending it.
TEST_F(Event64007831, withoutAGroupNothingHappens) {
    E::mi_GroupKey(Vars(watcher)) = -1;
    Remaining(1);
    E::mi_GroupKey(Vars(watcher)) = 0x5a0000ff; // nothing loaded has it
    Remaining(1);
    EXPECT_EQ(Plays(LevelEvent_64007831_C_LastSound), 0);
    EXPECT_NE(Vars(watcher)->apst_TrackFunction[0], nullptr);
}

// Fixture for a member with a single remark by the hero. Its event is started under the key 0x642,
// which a test uses again to bring back the saved words.
class Event8A000642 : public LevelEvents {
protected:
    using E = SlotsLevelEvent_8A000642;
    void SetUp() override {
        LevelEvents::SetUp();
        RegisterBank(LevelEvent_8A000642_C_Bank);
        event = Start(LevelEvent_8A000642_Member, 0x642);
    }
    size_t Remarks() const { return Said(hero, LevelEvent_8A000642_C_Bank, 0); }
    OBJ_tdst_GameObject *event = nullptr;
};

// The remark needs three things together: the armed word, event 0 being set and the hero being
// free. The reset takes away only the second and leaves the armed word at 1, which is why the next
// set can still bring the remark.
TEST_F(Event8A000642, theRemarkWaitsForTheHeroWhileItsEventStaysSet) {
    EXPECT_EQ(SlotsGlobalState::mi_StateVoiceNumber(Vars(globalState)), 5);
    EXPECT_TRUE(Watching(event));
    EXPECT_FALSE(Listening(event));
    SetHeroFree(false);
    Send(event, 350, 0);
    Frame();
    EXPECT_EQ(Remarks(), 0u);
    EXPECT_EQ(E::mi_Armed(Vars(event)), 1) << "armed, waiting";
    Send(event, 351, 0);
    SetHeroFree(true);
    Frame();
    EXPECT_EQ(Remarks(), 0u) << "a reset suspends it";
    Send(event, 350, 0);
    // Counted straight after Send with no further frame, so the remark must come while the message
    // is handled. The frame that follows then shows that it is not repeated.
    EXPECT_EQ(Remarks(), 1u) << "a new set resumes it";
    EXPECT_EQ(E::mi_Armed(Vars(event)), 0);
    Frame();
    EXPECT_EQ(Remarks(), 1u);
}

// Arming happens on the first set only, guarded by the latch bit. Once the remark has been said,
// another reset and set must leave it silent, and the same must hold for an object restored from
// the saved words.
TEST_F(Event8A000642, aSecondSetDoesNotRearmAndARestoreKeepsItDisarmed) {
    SetHeroFree(true);
    Send(event, 350, 0);
    EXPECT_EQ(Remarks(), 1u);
    Send(event, 351, 0);
    Send(event, 350, 0);
    Frame();
    EXPECT_EQ(Remarks(), 1u) << "the latch bit is on: no rearming";
    RunOnce(event, LevelEvent_8A000642_C_DeactivateKey);
    EXPECT_FALSE(Watching(event));
    // Starting under the same key 0x642 is what brings the saved state back: the latch is 1 and
    // the armed word 0 before any new message is sent.
    OBJ_tdst_GameObject *again = Start(LevelEvent_8A000642_Member, 0x642);
    EXPECT_EQ(E::mi_LatchWord(Vars(again)), 1);
    EXPECT_EQ(E::mi_Armed(Vars(again)), 0);
    Send(again, 350, 0);
    Frame();
    EXPECT_EQ(Said(hero, LevelEvent_8A000642_C_Bank, 0), 1u) << "said once, also after the restore";
}

// Fixture for a member with several timed sequences, each with its own bit in the active word. The
// tests use bit 0 for the walk, bit 1 for the reminder, bit 2 for the closing lines and bit 3 for
// the final exchange.
class Event640016E5 : public LevelEvents {
protected:
    using E = SlotsLevelEvent_640016E5;
    void SetUp() override {
        LevelEvents::SetUp();
        RegisterBank(LevelEvent_640016E5_C_Bank);
        RegisterBank(LevelEvent_640016E5_C_TriggerBank);
        event = Start(LevelEvent_640016E5_Member, 0x16e5);
        places = Places(event, int32_t(LevelEvent_640016E5Layout::ao_Places), 6);
    }
    size_t Says(OBJ_tdst_GameObject *speaker, int32_t line) const {
        return Said(speaker, LevelEvent_640016E5_C_Bank, line);
    }
    OBJ_tdst_GameObject *event = nullptr;
    std::vector<OBJ_tdst_GameObject *> places;
};

TEST_F(Event640016E5, event2EndsAPendingReminderAndStartsTheClosingLines) {
    Send(event, 350, 1);
    EXPECT_EQ(Says(companion, 4), 1u);
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)) & 0x6, 0x2) << "the reminder waits";
    Wait(2.0f);
    Send(event, 350, 2);
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)) & 0x6, 0x4) << "the reminder ends, the closing lines start";
    Wait(5.5f);
    EXPECT_EQ(Says(companion, 12), 1u);
    Wait(30.0f);
    EXPECT_EQ(Says(companion, 10), 0u) << "no reminder any more";
    EXPECT_EQ(Says(hero, 15), 1u);
    EXPECT_EQ(Goal(), places[2]) << "her last walk";
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)) & 0x4, 0);
}

TEST_F(Event640016E5, afterTheReminderEvent2ChangesNothing) {
    Send(event, 350, 1);
    Wait(30.5f);
    EXPECT_EQ(Says(companion, 10), 1u);
    EXPECT_EQ(Says(hero, 11), 1u);
    // Once the reminder has been said, this field holds the start of the closing lines. Event 2
    // sent a second later must not move it, or those lines would come late.
    const float closing = E::mf_ReminderTime(Vars(event));
    Wait(1.0f);
    Send(event, 350, 2);
    EXPECT_FLOAT_EQ(E::mf_ReminderTime(Vars(event)), closing) << "the closing lines keep their start";
    Wait(25.0f);
    EXPECT_EQ(Says(companion, 12), 1u);
    EXPECT_EQ(Says(hero, 15), 1u);
}

// Each case starts its own object and allows the final exchange by hand, then sends the earlier
// events before event 1. The bit for the exchange must be off afterwards in all three cases,
// whether the line was said or skipped.
TEST_F(Event640016E5, theFinalExchangeIsSkippedOnceEvent2Or3WasSet) {
    struct Case {
        const char *what;
        std::vector<int32_t> before;
        size_t lines;
    } cases[] = {{"nothing before", {}, 1}, {"event 2 before", {2}, 0}, {"event 3 before", {3}, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_tdst_GameObject *scene = Start(LevelEvent_640016E5_Member);
        E::mi_FinalAllowed(Vars(scene)) = 1;
        for (int32_t n : c.before) Send(scene, 350, n);
        // Spoken lines are counted for the whole test and not per object, so each case compares
        // with the count just before event 1.
        const size_t before = Says(companion, 6);
        Send(scene, 350, 1);
        Frame();
        EXPECT_EQ(Says(companion, 6) - before, c.lines);
        EXPECT_EQ(E::mi_ActiveWord(Vars(scene)) & 0x8, 0);
        RunOnce(scene, LevelEvent_640016E5_C_DeactivateKey);
    }
}

TEST_F(Event640016E5, perFrameWorkWaitsForTheCompanionAndItsPlacesAreReleased) {
    OBJ_tdst_GameObject *told = Box({0, 5, 0}, {0.2f, 0.2f, 0.2f});
    E::mo_Notified(Vars(event)) = AIModel_Ref(told);
    Send(event, 350, 0);
    // An ASSERT, because the next line reads the last message and there must be one.
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(told), 1) << "the sequence's start is told";
    EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(told)->i_Id, 110);
    EXPECT_EQ(Goal(), places[0]) << "teleported to the start, walking to the first place";
    EXPECT_EQ(Says(companion, 0), 1u);
    // Takes the companion away while the time of the first sequence runs out. Only EXPECT checks
    // stand before the pointer is put back, so a failed check cannot leave it null for the rest of
    // the test.
    AI_gpst_MainActors[1] = nullptr;
    Wait(12.0f);
    EXPECT_EQ(E::mi_Steps(Vars(event)) & 3, 0) << "nothing without the companion";
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)) & 1, 1) << "the bit waits";
    AI_gpst_MainActors[1] = companion;
    // The 12 s passed without any step being taken, but the start time was kept. Two frames are
    // then enough to do both overdue steps, giving progress bits 0 and 1 (3) and the walk to the
    // second place.
    Frame();
    Frame();
    EXPECT_EQ(E::mi_Steps(Vars(event)) & 3, 3);
    EXPECT_EQ(Goal(), places[1]);
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)) & 1, 0);
    RunOnce(event, LevelEvent_640016E5_C_DeactivateKey);
    // Tests the stored word itself and not what it resolves to, so a reference left behind would
    // be noticed.
    EXPECT_EQ(T::mo_Goal(Vars(companion)), 0u) << "the companion forgot the member's places";
}

class Event8A000280 : public LevelEvents {
protected:
    using E = SlotsLevelEvent_8A000280;
    void SetUp() override {
        LevelEvents::SetUp();
        for (int32_t bank : {610101, 610102, 610103, 610201, 610202}) RegisterBank(bank);
        event = Start(LevelEvent_8A000280_Member, 0x280);
        places = Places(event, int32_t(LevelEvent_8A000280Layout::ao_Places), 11);
    }
    // Lets the tests name places by their slot in the member. The first place is slot 13, so slot
    // 18 is places[5] and slot 23 is places[10], the last of the eleven. A slot outside 13 to 23
    // would index past the list.
    OBJ_tdst_GameObject *PlaceOf(int32_t slot) const { return places[size_t(slot - 13)]; }
    OBJ_tdst_GameObject *event = nullptr;
    std::vector<OBJ_tdst_GameObject *> places;
};

// Follows one story step across a save. Event 6 sends the companion to the object registered under
// the interaction key, and the save then notes in progress bit 1 that the meeting has yet to
// start. After the reload that note makes the member replay trigger 5 by itself, and only once.
TEST_F(Event8A000280, aSaveBetweenEvent6AndTrigger5ResumesTheMeetingOnce) {
    OBJ_tdst_GameObject *lever = Box({9, 0, 0}, {0.2f, 0.2f, 0.2f});
    IOListManager::fn_SetKeyedValue(registry, AIModel_Ref(lever), LevelEvent_8A000280_C_InteractionKey);
    Send(event, 350, 6);
    EXPECT_EQ(Goal(), lever) << "the companion goes to use the lever";
    Inject(event, 7, 1);
    Frame();
    EXPECT_EQ(E::mi_Progress(Vars(event)) & 2, 2) << "the pending start is recorded";
    int32_t answer = 0;
    LevelEvent_8A000280_fn_bQueryListenerFlag(event, &answer);
    EXPECT_EQ(answer, 1);
    RunOnce(event, LevelEvent_8A000280_C_DeactivateKey);

    // The reload: the pending switch of the data runs the step on the first message run.
    OBJ_tdst_GameObject *again = Member(LevelEvent_8A000280_Member, 0x280);
    E::mi_PendingStart(Vars(again)) = 1;
    places = Places(again, int32_t(LevelEvent_8A000280Layout::ao_Places), 11);
    RunOnce(again, LevelEvent_8A000280_C_ActivateKey);
    // Cleared after the activate run, so the goal checked below comes from the two frames that
    // replay the step.
    T::mo_Goal(Vars(companion)) = 0;
    Frame();
    Frame();
    EXPECT_EQ(E::mi_PendingStart(Vars(again)), 0);
    EXPECT_EQ(E::mi_TriggerWord(Vars(again)) & 0x20, 0x20) << "trigger 5 replayed";
    EXPECT_EQ(Goal(), PlaceOf(18)) << "teleported to place 20, then walking to the meeting";
    EXPECT_EQ(E::mi_MeetingWord(Vars(again)) & 0x20, 0x20);
    // The answer still holds 1 from the first query, so this passes only if the call really writes
    // 0.
    LevelEvent_8A000280_fn_bQueryListenerFlag(again, &answer);
    EXPECT_EQ(answer, 0);
    T::mo_Goal(Vars(companion)) = 0;
    Frame();
    EXPECT_EQ(T::mo_Goal(Vars(companion)), 0u) << "once only";
}

// The key 0x281 has nothing saved under it, so no start was recorded. The pending word must still
// be used up and go to 0, but without firing trigger 5 or moving the companion.
TEST_F(Event8A000280, withoutAPendingStartTheStepChangesNothing) {
    OBJ_tdst_GameObject *again = Member(LevelEvent_8A000280_Member, 0x281);
    E::mi_PendingStart(Vars(again)) = 1;
    RunOnce(again, LevelEvent_8A000280_C_ActivateKey);
    Frame();
    Frame();
    EXPECT_EQ(E::mi_PendingStart(Vars(again)), 0);
    EXPECT_EQ(E::mi_TriggerWord(Vars(again)), 0);
    EXPECT_EQ(Goal(), nullptr);
}

// Two paths lead to the same meeting lines: trigger 5 itself and the timed work of event 7's bit.
// Trigger 5 says them at once, and the timed path must then find them said and only send the
// companion on and clear its bit.
TEST_F(Event8A000280, event7CutsThePlayingVoiceAndEachMeetingLineIsSaidOnce) {
    LevelEvent_Say(hero, 610101, 3, 5.0f);
    Frame();
    // The queue must hold the voice first, or the 0 after event 7 would prove nothing.
    ASSERT_EQ(CVoiceManager::GetInstance()->QueuedCount(), 1);
    Send(event, 350, 7);
    EXPECT_EQ(CVoiceManager::GetInstance()->QueuedCount(), 0) << "the waiting voice is cut";
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)) & 0x80, 0x80);
    Wait(3.0f);
    EXPECT_EQ(Said(companion, 610202, 3), 0u) << "the wait restarts until trigger 5";
    Send(event, 352, 5);
    EXPECT_EQ(Said(companion, 610202, 3), 1u) << "trigger 5 after event 7: the meeting lines";
    EXPECT_EQ(Said(hero, 610202, 4), 1u);
    Wait(3.0f);
    EXPECT_EQ(Said(companion, 610202, 3), 1u) << "bit 7's lines are the same, said once";
    EXPECT_EQ(Said(hero, 610202, 4), 1u);
    EXPECT_EQ(Goal(), PlaceOf(22));
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)) & 0x80, 0);
}

// Numbers 7 to 14 are too high for triggers but valid for events. The latch word ends with bits 7
// to 14, which is 0x8000 - 0x80 = 0x7f80. Event 14 is sent last in both loops, so the final goal
// is the one it leaves.
TEST_F(Event8A000280, codesPastTheTriggersStillReachTheEvents) {
    for (int32_t n = 7; n < 15; ++n) Send(event, 352, n);
    EXPECT_EQ(E::mi_TriggerWord(Vars(event)), 0);
    for (int32_t n = 7; n < 15; ++n) Send(event, 350, n);
    EXPECT_EQ(uint32_t(E::mi_LatchWord(Vars(event))), 0x7f80u);
    EXPECT_EQ(Goal(), PlaceOf(23)) << "event 14 sends her to place 23";
    for (int32_t n = 7; n < 15; ++n) Send(event, 351, n);
    EXPECT_EQ(E::mi_SetWord(Vars(event)), 0);
    EXPECT_EQ(Goal(), hero) << "the reset of event 14 calls her back";
}

// Fixture for a member that keeps one word per event and trigger in place of bits. It is started
// without a key, since the tests expect nothing of it to be saved.
class Event64001452 : public LevelEvents {
protected:
    using E = SlotsLevelEvent_64001452;
    void SetUp() override {
        LevelEvents::SetUp();
        RegisterBank(LevelEvent_64001452_C_Bank);
        event = Start(LevelEvent_64001452_Member);
        places = Places(event, int32_t(LevelEvent_64001452Layout::ao_Places), 6);
    }
    size_t Requests() const { return Said(companion, LevelEvent_64001452_C_Bank, 2); }
    OBJ_tdst_GameObject *event = nullptr;
    std::vector<OBJ_tdst_GameObject *> places;
};

// The request needs trigger 0 to have come, event 2 to be sent after it and an object under the
// interaction key. An attempt that finds no object must not use up the single request, which is
// why the same event works once the wheel is registered.
TEST_F(Event64001452, event2RequestsTheKeyedInteractionOnceAfterTrigger0) {
    OBJ_tdst_GameObject *wheel = Box({9, 0, 0}, {0.2f, 0.2f, 0.2f});
    Send(event, 350, 2);
    EXPECT_EQ(E::ai_Set(Vars(event), 2), 1);
    EXPECT_EQ(E::ai_Latch(Vars(event), 2), 1);
    EXPECT_GT(E::af_FirstTime(Vars(event), 2), 0.0f) << "the time of the first message";
    Send(event, 352, 0);
    EXPECT_EQ(E::ai_Trigger(Vars(event), 0), 1);
    EXPECT_EQ(Requests(), 0u) << "event 2 before trigger 0 did nothing";
    Send(event, 350, 2);
    EXPECT_EQ(Requests(), 0u) << "nothing under key 2601 yet";
    IOListManager::fn_SetKeyedValue(registry, AIModel_Ref(wheel), LevelEvent_64001452_C_InteractionKey);
    Send(event, 351, 2);
    EXPECT_EQ(E::ai_Set(Vars(event), 2), 0);
    Send(event, 350, 2);
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(Goal(), wheel);
    Send(event, 350, 2);
    EXPECT_EQ(Requests(), 1u) << "once only";
}

TEST_F(Event64001452, nothingIsSavedAndTheRouteMovesOn) {
    Send(event, 350, 0);
    EXPECT_EQ(Goal(), places[1]);
    // The count of live factory entries is taken before the save message and compared after the
    // deactivate run. An entry added for saved state would raise it.
    const uint32_t entries = AI_Factory_LiveCount();
    Inject(event, 7, 1);
    Frame();
    RunOnce(event, LevelEvent_64001452_C_DeactivateKey);
    EXPECT_EQ(AI_Factory_LiveCount(), entries) << "no save";
    OBJ_tdst_GameObject *again = Start(LevelEvent_64001452_Member);
    EXPECT_EQ(E::ai_Latch(Vars(again), 0), 0) << "a level entered again starts afresh";
    places = Places(again, int32_t(LevelEvent_64001452Layout::ao_Places), 6);
    Send(again, 352, 1);
    EXPECT_EQ(Goal(), places[2]);
    EXPECT_EQ(Said(companion, LevelEvent_64001452_C_Bank, 3), 1u);
    Wait(3.5f);
    EXPECT_EQ(Goal(), places[3]);
    Wait(12.0f);
    EXPECT_EQ(Goal(), places[1]) << "back to the start";
    EXPECT_EQ(E::mi_RouteRunning(Vars(again)), 0);
}

// Fixture for lines spoken by the camera from two banks. The hint manager is created under its
// well-known key so that the member can find it and write its flag there.
class Event8A0001AD : public LevelEvents {
protected:
    using E = SlotsLevelEvent_8A0001AD;
    void SetUp() override {
        LevelEvents::SetUp();
        RegisterBank(10202);
        RegisterBank(10301);
        hints = ModelObject<SlotsHintManager>(AIModel_C_Key_HintManager);
        SetHeroFree(true);
    }
    size_t CameraLines() const {
        return Said(camera, 10202, 0) + Said(camera, 10202, 1) + Said(camera, 10301, 0) + Said(camera, 10301, 1);
    }
    OBJ_tdst_GameObject *hints = nullptr;
};

// Two objects of the same member share the record of what was said, so the second stays silent
// although its own words start fresh. Its event 3 still arms it, and since the line is never said
// the armed bit 3 (8) is never cleared.
TEST_F(Event8A0001AD, eachCameraLineIsSaidOncePerGameAcrossObjects) {
    OBJ_tdst_GameObject *first = Start(LevelEvent_8A0001AD_Member, 0x1ad);
    EXPECT_EQ(SlotsGlobalState::mi_StateVoiceNumber(Vars(globalState)), 1);
    OBJ_tdst_GameObject *second = Start(LevelEvent_8A0001AD_Member, 0x1ae);
    for (int32_t n = 0; n < 4; ++n) Send(first, 350, n);
    Frame();
    EXPECT_EQ(Said(camera, 10202, 0), 1u);
    EXPECT_EQ(Said(camera, 10202, 1), 1u);
    EXPECT_EQ(Said(camera, 10301, 0), 1u);
    EXPECT_EQ(Said(camera, 10301, 1), 1u) << "the armed line: the hero is free";
    EXPECT_EQ(E::mi_Armed(Vars(first)), 0);
    for (int32_t n = 0; n < 4; ++n) Send(second, 350, n);
    Frame();
    EXPECT_EQ(CameraLines(), 4u) << "the global bits remember every line";
    EXPECT_EQ(E::mi_Armed(Vars(second)) & 8, 8) << "armed, but its line was said: it stays armed";
    Send(first, 350, 5);
    Send(first, 350, -1);
    // The mask leaves out bits 0 to 3, which were properly set, and checks that no other bit came
    // on.
    EXPECT_EQ(E::mi_SetWord(Vars(first)) & ~0xf, 0) << "5 and -1 dropped";
}

TEST_F(Event8A0001AD, theArmedLineWaitsForTheHeroWhileEvent3StaysSet) {
    OBJ_tdst_GameObject *event = Start(LevelEvent_8A0001AD_Member);
    SetHeroFree(false);
    Send(event, 350, 3);
    Frame();
    EXPECT_EQ(Said(camera, 10301, 1), 0u);
    Send(event, 351, 3);
    SetHeroFree(true);
    Frame();
    EXPECT_EQ(Said(camera, 10301, 1), 0u) << "event 3 no longer set";
    Send(event, 350, 3);
    EXPECT_EQ(Said(camera, 10301, 1), 1u);
}

// The reset writes 0 for a negative y speed and 1 otherwise, so standing still (0.0) gives 1. The
// first case resets event 4 before it was ever set, while the others follow the set at the end of
// the loop body, and both must behave alike.
TEST_F(Event8A0001AD, theResetOfEvent4WritesTheHerosHeadingSetBeforeOrNot) {
    OBJ_tdst_GameObject *event = Start(LevelEvent_8A0001AD_Member);
    struct Case {
        float vy;
        int32_t flag;
    } cases[] = {{-2.0f, 0}, {0.0f, 1}, {3.0f, 1}, {-0.5f, 0}};
    for (const Case &c : cases) {
        // Filled with 7, which is neither result, so that a reset that writes nothing fails the
        // check.
        SlotsHintManager::mi_LevelScriptFlag(Vars(hints)) = 7;
        HeroSpeed({0.0f, c.vy, 0.0f});
        Send(event, 351, 4);
        EXPECT_EQ(SlotsHintManager::mi_LevelScriptFlag(Vars(hints)), c.flag) << c.vy;
        Send(event, 350, 4);
    }
}

class Event8A000218 : public LevelEvents {
protected:
    using E = SlotsLevelEvent_8A000218;
    void SetUp() override {
        LevelEvents::SetUp();
        for (int32_t bank : {730101, 730102, 730103}) RegisterBank(bank);
    }
    uint32_t ManagerWord() const { return uint32_t(SlotsActor_Manager::mi_StoryFlags(Vars(actorManager))); }
    // A member whose latch word holds the value before its first message run.
    OBJ_tdst_GameObject *WithLatch(int32_t latch) {
        member = &LevelEvent_8A000218_Member;
        OBJ_tdst_GameObject *event = Member(*member);
        E::mi_LatchWord(Vars(event)) = latch;
        RunOnce(event, LevelEvent_8A000218_C_ActivateKey);
        Frame();
        Frame();
        return event;
    }
};

// The first run clears latch bits 0 and 5 and records this in bit 25 of the actor manager's word.
// From 0x23, which is bits 0, 1 and 5, only bit 1 is left (0x2). The second object finds the
// record and keeps its 0x21.
TEST_F(Event8A000218, theFirstRunClearHappensOnceForAllObjects) {
    OBJ_tdst_GameObject *first = WithLatch(0x23);
    EXPECT_EQ(E::mi_LatchWord(Vars(first)), 0x2) << "bits 0 and 5 cleared";
    EXPECT_TRUE(ManagerWord() & (1u << 25));
    OBJ_tdst_GameObject *second = WithLatch(0x21);
    EXPECT_EQ(E::mi_LatchWord(Vars(second)), 0x21) << "already done this game";
    Send(first, 352, 10);
    Send(first, 350, 6);
    EXPECT_EQ(E::mi_TriggerWord(Vars(first)), 0) << "codes past 7305 are dropped";
    EXPECT_EQ(E::mi_SetWord(Vars(first)), 0);
}

TEST_F(Event8A000218, afterTrigger2TheReminderNeverPlaysAndKeepsItsBit) {
    OBJ_tdst_GameObject *event = Start(LevelEvent_8A000218_Member);
    Send(event, 350, 3);
    EXPECT_EQ(Said(companion, 730102, 7), 1u);
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)) & 8, 8);
    Send(event, 352, 2);
    Wait(21.0f);
    EXPECT_EQ(Said(companion, 730102, 8), 0u);
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)) & 8, 8) << "the bit stays on";

    OBJ_tdst_GameObject *other = Start(LevelEvent_8A000218_Member);
    Send(other, 350, 3);
    Wait(21.0f);
    EXPECT_EQ(Said(companion, 730102, 8), 1u) << "without trigger 2 the reminder comes";
    EXPECT_EQ(E::mi_ActiveWord(Vars(other)) & 8, 0);
}

// Fires both triggers twice and expects each line once, so each spoken part needs its own record
// of the first time.
TEST_F(Event8A000218, triggers3And5SpeakTheFirstTimeOnly) {
    OBJ_tdst_GameObject *event = Start(LevelEvent_8A000218_Member);
    for (int i = 0; i < 2; ++i) {
        Send(event, 352, 3);
        Send(event, 352, 5);
    }
    EXPECT_EQ(Said(companion, 730102, 6), 1u);
    EXPECT_EQ(Said(hero, 730101, 3), 1u);
    EXPECT_EQ(Said(companion, 730101, 4), 1u);
    EXPECT_EQ(T::mi_CombatEnabled(Vars(companion)), 1) << "trigger 5 sets her state word every time";
}

TEST_F(Event8A000218, event0ClearsTheManagersBit18OnEverySet) {
    OBJ_tdst_GameObject *event = Start(LevelEvent_8A000218_Member);
    Places(event, int32_t(LevelEvent_8A000218Layout::ao_Places), 5);
    for (int i = 0; i < 2; ++i) {
        // Put back on before each round, so the second round shows that the clearing is not tied
        // to the first set of event 0.
        SlotsActor_Manager::mi_StoryFlags(Vars(actorManager)) |= 1 << 18;
        Send(event, 350, 0);
        EXPECT_FALSE(ManagerWord() & (1u << 18)) << i;
        Send(event, 351, 0);
    }
}

// Fixture for lines spread over three banks. The event is started under 0xb25 so that a reload
// with that key restores its latch.
class Event64000B25 : public LevelEvents {
protected:
    using E = SlotsLevelEvent_64000B25;
    void SetUp() override {
        LevelEvents::SetUp();
        for (int32_t bank : {140101, 140102, 450101}) RegisterBank(bank);
        event = Start(LevelEvent_64000B25_Member, 0xb25);
    }
    OBJ_tdst_GameObject *event = nullptr;
};

TEST_F(Event64000B25, event0PlaysOnceAlsoAfterAReload) {
    EXPECT_EQ(SlotsGlobalState::mi_StateVoiceNumber(Vars(globalState)), 6);
    Send(event, 350, 0);
    Send(event, 350, 0);
    EXPECT_EQ(Said(hero, 140102, 0), 1u);
    EXPECT_EQ(Said(hero, 140102, 1), 1u);
    RunOnce(event, LevelEvent_64000B25_C_DeactivateKey);
    OBJ_tdst_GameObject *again = Start(LevelEvent_64000B25_Member, 0xb25);
    Send(again, 350, 0);
    EXPECT_EQ(Said(hero, 140102, 0), 1u) << "the saved latch holds after the reload";
}

TEST_F(Event64000B25, triggersChooseByGlobalStateAndTheNarratorFlag) {
    struct Case {
        int32_t choice;
        int32_t line; // -1: none
    } cases[] = {{0, 1}, {1, 2}, {2, -1}, {-1, -1}};
    for (const Case &c : cases) {
        SlotsGlobalState::mi_PromptChoice(Vars(globalState)) = c.choice;
        const size_t before = Lines().size();
        Send(event, 352, 1);
        // An ASSERT, because back() on the next check must be the line just added, and the list
        // must not be empty.
        ASSERT_EQ(Lines().size() - before, c.line < 0 ? 0u : 1u) << c.choice;
        if (c.line >= 0) {
            EXPECT_EQ(Lines().back().i_Line, c.line);
        }
    }
    Send(event, 352, 0);
    EXPECT_EQ(Said(camera, 140101, 0), 1u);
    EXPECT_TRUE(SlotsGlobalState::mi_Flags(Vars(globalState)) & (1 << 9));
    OBJ_tdst_GameObject *other = Start(LevelEvent_64000B25_Member);
    Send(other, 352, 0);
    Send(event, 352, 0);
    EXPECT_EQ(Said(camera, 140101, 0), 1u) << "global flag 9 is on for every object";
}

class Event64000AFB : public LevelEvents {
protected:
    using E = SlotsLevelEvent_64000AFB;
    void SetUp() override {
        LevelEvents::SetUp();
        for (int32_t bank : {810101, 810102, 810201, 810202}) RegisterBank(bank);
        event = Start(LevelEvent_64000AFB_Member, 0xafb);
        spots = Places(event, int32_t(LevelEvent_64000AFBLayout::ao_Spots), 5);
    }
    size_t Narrator() const { return Said(camera, 810102, 0); }
    OBJ_tdst_GameObject *event = nullptr;
    std::vector<OBJ_tdst_GameObject *> spots;
};

// Events use their number directly as the bit, so event 7 gives 0x80. The negative numbers matter
// because a shift count cut to its low five bits turns -2 into 30, which would set bit 30 if the
// range were not checked first. Triggers have a narrower range than events: 5 is already too high.
TEST_F(Event64000AFB, eventNumbersAreTakenAsTheyAreInRange) {
    Send(event, 350, 7);
    EXPECT_EQ(E::mi_SetWord(Vars(event)), 0x80);
    EXPECT_EQ(E::mi_LatchWord(Vars(event)), 0x80);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Goal(), nullptr) << "event 7 has no procedure";
    for (int32_t n : {10, -1, -2}) {
        Send(event, 350, n);
        Send(event, 352, n);
    }
    Send(event, 352, 5);
    EXPECT_EQ(E::mi_SetWord(Vars(event)), 0x80) << "-2 sets no bit 30";
    EXPECT_EQ(E::mi_TriggerWord(Vars(event)), 0);
}

// Event 2 places the companion at the second spot and starts a wait of 3.5 s. Trigger 0 comes
// after 1 s and the check after 4 s, when the line and the walk would have come. The second
// object, without the trigger, shows that they do.
TEST_F(Event64000AFB, trigger0WithinTheWaitStopsTheLineAndTheWalk) {
    Send(event, 350, 2);
    EXPECT_EQ(Goal(), spots[1]) << "teleported to the second spot";
    Wait(1.0f);
    Send(event, 352, 0);
    Wait(3.0f);
    EXPECT_EQ(Narrator(), 0u);
    EXPECT_EQ(Goal(), spots[1]);
    EXPECT_EQ(E::mi_ActiveWord(Vars(event)) & 4, 0) << "the bit ends anyway";

    OBJ_tdst_GameObject *other = Start(LevelEvent_64000AFB_Member);
    Places(other, int32_t(LevelEvent_64000AFBLayout::ao_Spots), 5);
    Send(other, 350, 2);
    Wait(3.6f);
    EXPECT_EQ(Narrator(), 1u);
    // Read from the new object's own slot, because the fixture's list still holds the first
    // object's spots.
    EXPECT_EQ(Goal(), AIModel_ResolveRef(E::ao_Spots(Vars(other), 2))) << "she walks on";
}

// Events 2 and 3 share one start time and the later one wins. After the second wait, 4 s have
// passed since event 2 but only 2 s since event 3, so nothing may be said. The third wait makes it
// 4 s and the last one 5.6 s, past the two limits.
TEST_F(Event64000AFB, events2And3CountFromTheLaterStart) {
    Send(event, 350, 2);
    Wait(2.0f);
    Send(event, 350, 3);
    Wait(2.0f);
    EXPECT_EQ(Narrator(), 0u) << "3.5 s from event 3, not event 2";
    Wait(2.0f);
    EXPECT_EQ(Narrator(), 1u);
    EXPECT_EQ(Said(camera, 810101, 0), 0u);
    Wait(1.6f);
    EXPECT_EQ(Said(camera, 810101, 0), 1u) << "5.5 s after event 3";
}

// Triggers 1 and 3 give the word 0xa, which must come back unchanged. The wait must be saved as
// time already passed and not as a clock value.
TEST_F(Event64000AFB, aRestoreGivesTheTriggerWordExactlyAndTheTimerRelativeToNow) {
    Send(event, 352, 1);
    Send(event, 352, 3);
    Send(event, 350, 3);
    Wait(2.0f);
    const float waited = AI_EvalFunc_TIMEGet_C() - E::mf_WaitStart(Vars(event));
    Inject(event, 7, 1);
    Frame();
    RunOnce(event, LevelEvent_64000AFB_C_DeactivateKey);
    // Moves the clock far on between save and restore. With an absolute start time the wait would
    // read about 1002 s, with a relative one about 2 s. The 0.1 s offset and the tolerance allow
    // for the few frames run by the save and the restart.
    GameTime += 1000.0f;
    OBJ_tdst_GameObject *again = Start(LevelEvent_64000AFB_Member, 0xafb);
    EXPECT_EQ(E::mi_TriggerWord(Vars(again)), 0xa);
    EXPECT_EQ(E::mi_ActiveWord(Vars(again)) & 8, 8);
    EXPECT_NEAR(AI_EvalFunc_TIMEGet_C() - E::mf_WaitStart(Vars(again)), waited + 0.1f, 0.15f)
        << "the wait goes on where it was";
}

class Event8A00001C : public LevelEvents {
protected:
    using E = SlotsLevelEvent_8A00001C;
    void SetUp() override {
        LevelEvents::SetUp();
        for (int32_t bank : {350100, 350101, 350102, 350103, 350104, 350105, 350106}) RegisterBank(bank);
        event = Start(LevelEvent_8A00001C_Member, 0x1c);
        places = Places(event, int32_t(LevelEvent_8A00001CLayout::ao_Places), 5);
    }
    // Adds up the five lines the member can choose from, since the tests care how many remarks
    // came and not which ones.
    size_t Remarks() const {
        size_t n = 0;
        for (int32_t line : {1, 5, 6, 7, 8}) n += Said(hero, 350102, line);
        return n;
    }
    OBJ_tdst_GameObject *event = nullptr;
    std::vector<OBJ_tdst_GameObject *> places;
};

TEST_F(Event8A00001C, event3TeleportsFirstAndWalksLaterOnlyAfterTrigger4) {
    Send(event, 350, 3);
    EXPECT_EQ(Said(hero, 350103, 0) + Said(hero, 350103, 1), 1u) << "one of the two lines";
    EXPECT_EQ(Said(companion, 350103, 2), 1u);
    EXPECT_EQ(Goal(), places[2]);
    T::mo_Goal(Vars(companion)) = 0;
    Send(event, 350, 3);
    EXPECT_EQ(Goal(), nullptr) << "no trigger 4 yet";
    Send(event, 352, 4);
    EXPECT_EQ(Goal(), places[3]) << "trigger 4 teleports her to slot 17";
    Send(event, 350, 3);
    EXPECT_EQ(Goal(), places[2]) << "the walk of a later set";
    EXPECT_EQ(Said(hero, 350103, 3), 1u);
    Send(event, 350, 3);
    EXPECT_EQ(Said(hero, 350103, 3), 1u) << "once (progress bit 1)";
    Send(event, 350, 13);
    Send(event, 352, 8);
    // The masks leave out the valid numbers, 0 to 12 for events and 0 to 7 for triggers. Event 13
    // or trigger 8 would show as a bit above them.
    EXPECT_EQ(E::mi_SetWord(Vars(event)) & ~0x1fff, 0) << "3513 dropped";
    EXPECT_EQ(E::mi_TriggerWord(Vars(event)) & ~0xff, 0) << "trigger 3508 dropped";
}

// Progress bit 3 means the approach has started, bit 2 that a resume is due and bit 4 that she has
// been placed. The test takes event 5 through three states: before the approach, across a save in
// the middle of it, and directly after it.
TEST_F(Event8A00001C, event5WaitsForTheApproachAndTheResumeStepPlacesHerAtTheKeyedSpot) {
    OBJ_tdst_GameObject *spot = Box({7, 0, 0}, {0.2f, 0.2f, 0.2f});
    IOListManager::fn_SetKeyedValue(registry, AIModel_Ref(spot), 3502);
    Send(event, 350, 5);
    EXPECT_EQ(Goal(), nullptr) << "before the approach: nothing";
    EXPECT_EQ(E::mi_TriggerWord(Vars(event)) & 2, 0);
    // The approach started and no placing yet: a save records the resume.
    E::mi_Progress(Vars(event)) |= 8;
    Inject(event, 7, 1);
    Frame();
    EXPECT_EQ(E::mi_Progress(Vars(event)) & 4, 4);
    EXPECT_EQ(StoryScript_fni_AnswerListenerQuery(event, 3), 1) << "its listener query answers 1";
    RunOnce(event, LevelEvent_8A00001C_C_DeactivateKey);
    OBJ_tdst_GameObject *again = Member(LevelEvent_8A00001C_Member, 0x1c);
    // Set before the activate run, so that the first message run finds both this word and the
    // saved resume bit.
    E::mi_Pending(Vars(again)) = 1;
    RunOnce(again, LevelEvent_8A00001C_C_ActivateKey);
    Frame();
    Frame();
    EXPECT_EQ(Goal(), spot) << "teleported to keyed object 3502";
    EXPECT_EQ(E::mi_Progress(Vars(again)) & 0xc, 8) << "approach on, resume off";
    EXPECT_EQ(E::mi_TriggerWord(Vars(again)) & 2, 2);
    EXPECT_EQ(StoryScript_fni_AnswerListenerQuery(again, 3), 0);
    // Event 5 after the approach, with her not yet placed, places her.
    OBJ_tdst_GameObject *third = Start(LevelEvent_8A00001C_Member);
    E::mi_Progress(Vars(third)) = 8;
    T::mo_Goal(Vars(companion)) = 0;
    Send(third, 350, 5);
    EXPECT_EQ(Goal(), spot);
    EXPECT_EQ(E::mi_Progress(Vars(third)) & 0x18, 0x18);
}

// The seed makes the random intervals repeatable. The first remark is due at 13 s, and the checks
// stand at 12.5 s and 13.5 s.
TEST_F(Event8A00001C, theRemarksComeAt13sThenEvery5To15sPauseAndEnd) {
    Seed(5);
    Send(event, 352, 6);
    Wait(12.5f);
    EXPECT_EQ(Remarks(), 0u);
    Wait(1.0f);
    EXPECT_EQ(Remarks(), 1u) << "13 s after trigger 6";
    const float interval = E::mf_RemarkInterval(Vars(event));
    EXPECT_GE(interval, 5.0f);
    EXPECT_LE(interval, 15.0f);
    // This ends 0.7 s after the second remark is due. The shortest interval is 5 s, so a third
    // cannot have come yet.
    Wait(interval + 0.2f);
    EXPECT_EQ(Remarks(), 2u);
    Send(event, 350, 2);
    // Longer than the largest interval of 15 s, so the silence is due to event 2 and not to a long
    // gap. After the reset the same wait allows more than one remark, so that check only sets a
    // lower limit.
    Wait(16.0f);
    EXPECT_EQ(Remarks(), 2u) << "paused while event 2 is set";
    Send(event, 351, 2);
    Wait(16.0f);
    EXPECT_GE(Remarks(), 3u);
    Send(event, 350, 11);
    EXPECT_EQ(E::mi_RemarkWord(Vars(event)) & 0x40, 0);
    const size_t said = Remarks();
    Send(event, 352, 6);
    Wait(30.0f);
    EXPECT_EQ(Remarks(), said) << "ended for good by event 11";
}

// Uses 2 and 1 to pin the limit: the exchange still plays at 2 and no longer at 1. Each case takes
// a fresh object, and the counts are compared with those before the message because they add up
// over the test.
TEST_F(Event8A00001C, event6PlaysItsExchangeOnlyWhileHerLifeGaugeIsAboveOne) {
    struct Case {
        int32_t life;
        size_t lines;
    } cases[] = {{5, 1}, {2, 1}, {1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.life);
        OBJ_tdst_GameObject *fresh = Start(LevelEvent_8A00001C_Member);
        T::mi_LifeLevel(Vars(companion)) = c.life;
        const size_t before = Said(companion, 350105, 0), heroBefore = Said(hero, 350105, 1);
        Send(fresh, 350, 6);
        EXPECT_EQ(Said(companion, 350105, 0) - before, c.lines);
        EXPECT_EQ(Said(hero, 350105, 1) - heroBefore, c.lines);
    }
}

TEST_F(Event8A00001C, theSmallTrackSetsTheGlobalBitOnEveryRun) {
    for (int i = 0; i < 2; ++i) {
        // Cleared on each round, so a track that set the bit only on its first run would fail the
        // second.
        SlotsGlobal::mi_FlagMask(Vars(global)) = 0;
        RunOnce(event, LevelEvent_3200E5C5_C_Key);
        EXPECT_EQ(SlotsGlobal::mi_FlagMask(Vars(global)), 1);
    }
}

// Fixture for the spot preview, with two rows of spots. Row 0 lies at x = 10, 20 and so on, and
// row 1 lies 5 further along. The companion's x therefore tells which spot she stands at: 10 is
// spot 0 and 90 is spot 8.
class SpotPreview : public LevelEvents {
protected:
    using P = SlotsCompanionSpotPreview;
    void SetUp() override {
        LevelEvents::SetUp();
        preview = ModelObject<P>(0);
        for (int32_t i = 0; i < CompanionSpotPreview_C_Spots; ++i) {
            spots.push_back(Box({float(10 * i + 10), 0, 0}, {0.2f, 0.2f, 0.2f}));
            P::ao_Spots(Vars(preview), 0, i) = AIModel_Ref(spots.back());
            P::ao_Spots(Vars(preview), 1, i) = AIModel_Ref(Box({float(10 * i + 15), 0, 0}, {0.2f, 0.2f, 0.2f}));
        }
        // The start step runs before the preview is enabled, and it already places the companion
        // at spot 0.
        RunOnce(preview, CompanionSpotPreview_C_StartKey);
        P::mi_Enable(Vars(preview)) = 1;
    }
    void TearDown() override {
        // The button mask is global, so it is cleared here to keep a held button from reaching the
        // next test.
        INO_ButtonMask = {0, 0};
        LevelEvents::TearDown();
    }
    // Runs one frame step with the buttons down in the first word and 0 in the second, which makes
    // them count as newly pressed. Both words then hold the buttons, as for buttons held down. The
    // step is run directly, so one call moves at most one spot.
    void Press(uint32_t buttons) {
        INO_ButtonMask = {buttons, 0};
        RunOnce(preview, CompanionSpotPreview_C_FrameKey);
        INO_ButtonMask = {buttons, buttons};
    }
    float CompanionX() const { return companion->pst_Matrices[0].T.x; }
    OBJ_tdst_GameObject *preview = nullptr;
    std::vector<OBJ_tdst_GameObject *> spots;
};

// Button 3 steps back and button 2 forward, with spot 8 and spot 0 joined at the ends. Button 0 is
// tested before the step buttons: pressed together with button 2 it sends the companion to row 1
// of the current spot and leaves the index alone.
TEST_F(SpotPreview, theButtonsStepThroughTheSpotsAndWrap) {
    EXPECT_FLOAT_EQ(CompanionX(), 10.0f) << "the start places her at spot 0";
    Press(1u << 3);
    EXPECT_EQ(P::mi_Spot(Vars(preview)), 8) << "0 -> 8 on button 3";
    EXPECT_FLOAT_EQ(CompanionX(), 90.0f);
    Press(1u << 2);
    EXPECT_EQ(P::mi_Spot(Vars(preview)), 0) << "8 -> 0 on button 2";
    EXPECT_FLOAT_EQ(CompanionX(), 10.0f);
    Press((1u << 0) | (1u << 2));
    EXPECT_EQ(P::mi_Spot(Vars(preview)), 0) << "button 0 wins: the spot is played, not stepped";
    EXPECT_EQ(AIModel_ResolveRef(T::mo_Goal(Vars(companion))), AIModel_ResolveRef(P::ao_Spots(Vars(preview), 1, 0)));
    EXPECT_TRUE(hero->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible) << "the hero is hidden";
}

// The start step has already run here, so the visible hero shows that hiding him belongs to the
// enabled frame step and not to the start.
TEST_F(SpotPreview, disabledItDoesNothing) {
    P::mi_Enable(Vars(preview)) = 0;
    Press(1u << 2);
    EXPECT_EQ(P::mi_Spot(Vars(preview)), 0);
    EXPECT_FALSE(hero->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible);
}

} // namespace
