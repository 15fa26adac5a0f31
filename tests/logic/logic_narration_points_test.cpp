// The gated companion scene, the sound reminder, the narration points and
// the voice-bank objects in the level-event scene, with the real companion,
// hero, actor manager, Global object and voice manager.
#include <algorithm>

#include "Actor_ManagerLayout.h"
#include "GlobalStateLayout.h"
#include "LevelEvent_640008B7Layout.h"
#include "LevelEvent_6400092ELayout.h"
#include "LevelEvent_6400094ALayout.h"
#include "LevelEvent_6400097FLayout.h"
#include "LevelEvent_7000049DLayout.h"
#include "LevelEvent_8A0003F5Layout.h"
#include "TaliseLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AItime.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjflags.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/shared/AIModel.h"
#include "logic/story/LevelEvent_640008B7.h"
#include "logic/story/LevelEvent_6400092E.h"
#include "logic/story/LevelEvent_6400094A.h"
#include "logic/story/LevelEvent_6400097F.h"
#include "logic/story/LevelEvent_7000049D.h"
#include "logic/story/LevelEvent_8A0003F5.h"
#include "sound/sound_managers.h"
#include "support/level_event_scene.h"
#include "support/sound_script_rig.h"

namespace narration_points_test {

using T = SlotsTalise;

// Each fixture below builds on this one. It adds ways to read where the companion is heading, to
// set whether the hero can be hit, and to let game time pass in whole frames.
class Narration : public LevelEventScene {
protected:
    // The goal word holds an object reference, so it is resolved to a pointer that tests can
    // compare with a spot or the hero. A companion without a goal gives nullptr.
    OBJ_tdst_GameObject *Goal() const { return AIModel_ResolveRef(T::mo_Goal(Vars(companion))); }
    // Health decides whether the hero counts as hittable: 10 stands for yes and 0 for no.
    void SetHeroHittable(bool on) const { SlotsVantor::i_Health(Vars(hero)) = on ? 10 : 0; }
    // Runs whole frames, so the time that passes is a multiple of RealStep.
    void Wait(float seconds) {
        // The 0.01 margin absorbs rounding in the summed steps. With a step of 0.1, Wait(0.5) runs
        // five frames; without the margin, a sum just under 0.5 would add a sixth.
        for (float t = 0.0f; t < seconds - 0.01f; t += RealStep) Frame();
    }
};

// LevelEvent_6400097F: the gate on the actor manager's bit 18.

class GatedScene : public Narration {
protected:
    using E = SlotsLevelEvent_6400097F;
    // Leaves the gate closed with the scene already started, so a test chooses whether to open it
    // by trigger 3 or by writing the gate bit itself.
    void SetUp() override {
        Narration::SetUp();
        RegisterBank(720101);
        scene = Start(LevelEvent_6400097F_Member, 0x97f);
        // The spots stand apart at x = 1, 2 and 3, and each goes to its own slot, so comparing the
        // goal with a spot tells which slot the scene used.
        for (int32_t s = 0; s < 3; ++s) spots[s] = Box({float(s + 1), 0, 0}, {0.2f, 0.2f, 0.2f});
        E::mo_FirstSpot(Vars(scene)) = AIModel_Ref(spots[0]);
        E::mo_SecondSpot(Vars(scene)) = AIModel_Ref(spots[1]);
        E::mo_TeleportSpot(Vars(scene)) = AIModel_Ref(spots[2]);
        // This assignment replaces the whole flag word. The gate bit is therefore 0, and the bit
        // that opening must clear starts at 1, so that the clearing can be observed.
        SlotsActor_Manager::mi_StoryFlags(Vars(actorManager)) = 1 << LevelEvent_6400097F_C_GateClearBit;
    }
    int32_t Flags() const { return SlotsActor_Manager::mi_StoryFlags(Vars(actorManager)); }
    bool Open() const { return (Flags() >> LevelEvent_6400097F_C_GateBit) & 1; }
    OBJ_tdst_GameObject *scene = nullptr, *spots[3] = {};
};

// Message 350 sets an event, 351 resets one and 352 fires a trigger, with the number as the last
// argument. Send takes effect before it returns, so no frame is needed before the checks.
TEST_F(GatedScene, closedItDropsAllButTheOpeningTriggerWhichIsHandledAtOnce) {
    Send(scene, 350, 1);
    Send(scene, 352, 1);
    EXPECT_EQ(E::mi_SetWord(Vars(scene)), 0) << "set 7201 dropped";
    EXPECT_EQ(E::mi_TriggerWord(Vars(scene)), 0) << "trigger 1 before trigger 3 does nothing";
    EXPECT_EQ(Goal(), nullptr);
    Send(scene, 352, 3);
    EXPECT_TRUE(Open());
    EXPECT_EQ(Flags() >> LevelEvent_6400097F_C_GateClearBit & 1, 0) << "bit 25 cleared";
    // Trigger n is recorded as bit n, so the word is 8 here. Bit 1 stays clear because the earlier
    // trigger 1 was dropped and not stored for later.
    EXPECT_EQ(E::mi_TriggerWord(Vars(scene)), 1 << 3);
    EXPECT_EQ(Goal(), spots[0]) << "trigger 3 walks her to the first spot";

    // Open: codes past the events and triggers are dropped.
    T::mo_Goal(Vars(companion)) = 0;
    // Event 5 and trigger 4 lie just outside the handled numbers. Both words must stay as they
    // were, even though the gate is now open.
    Send(scene, 350, 5);
    Send(scene, 352, 4);
    EXPECT_EQ(E::mi_SetWord(Vars(scene)), 0);
    EXPECT_EQ(E::mi_TriggerWord(Vars(scene)), 1 << 3);
    Send(scene, 352, 2);
    EXPECT_EQ(Said(companion, 720101, 2), 1u);
    EXPECT_EQ(Goal(), spots[1]);
    Send(scene, 352, 1);
    EXPECT_EQ(Goal(), spots[1]) << "after trigger 2 she walks to the second spot";
}

// The trigger's own bit is tested before the gate is touched. With bit 3 already set, trigger 3
// neither opens the gate nor moves the companion.
TEST_F(GatedScene, theOpeningTriggerWhoseBitIsSetDoesNothing) {
    E::mi_TriggerWord(Vars(scene)) = 1 << 3;
    Send(scene, 352, 3);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Goal(), nullptr);
}

// Writing the gate bit directly skips the opening trigger, so the trigger word is still empty and
// the later check for exactly 1 reflects trigger 0 alone.
TEST_F(GatedScene, eventsActOnTheirFirstSetOrResetAndTheStateRoundTrips) {
    SlotsActor_Manager::mi_StoryFlags(Vars(actorManager)) = 1 << LevelEvent_6400097F_C_GateBit;
    Send(scene, 350, 3);
    EXPECT_EQ(Goal(), spots[2]) << "teleported to the third spot";
    EXPECT_EQ(T::mi_CombatEnabled(Vars(companion)), 1);
    Send(scene, 350, 0);
    EXPECT_EQ(Said(companion, 720101, 0), 1u);
    Send(scene, 350, 0);
    EXPECT_EQ(Said(companion, 720101, 0), 1u) << "first set only";
    Send(scene, 352, 0);
    Send(scene, 350, 1);
    EXPECT_EQ(E::mi_Progress(Vars(scene)), 1);
    // Event 2's reset: heading right she walks on, else she runs back.
    AI_EvalFunc_OBJIdentityFlagsSetMask_C(hero, OBJ_C_IdentityFlag_Dyna, 0);
    // Only the sign of the hero's x speed differs between the two resets: +1 selects the second
    // spot and -1 selects the hero.
    const MATH_tdst_Vector right{1, 0, 0}, left{-1, 0, 0};
    AI_EvalFunc_DYNSpeedSet_C(hero, &right);
    Send(scene, 351, 2);
    EXPECT_EQ(Goal(), spots[1]);
    AI_EvalFunc_DYNSpeedSet_C(hero, &left);
    // The same reset acts a second time with a different result, so resets of event 2 are not
    // limited to once as the line of event 0 is.
    Send(scene, 351, 2);
    EXPECT_EQ(Goal(), hero);

    // Message 7 with 1 saves the scene. An injected message waits for the next frame, so Frame
    // must run before the second object starts under the same 0x97f and reads the state back.
    Inject(scene, 7, 1);
    Frame();
    OBJ_tdst_GameObject *reloaded = Start(LevelEvent_6400097F_Member, 0x97f);
    EXPECT_EQ(E::mi_LatchWord(Vars(reloaded)), E::mi_LatchWord(Vars(scene)));
    EXPECT_EQ(E::mi_TriggerWord(Vars(reloaded)), 1);
    EXPECT_EQ(E::mi_Progress(Vars(reloaded)), 1);
    EXPECT_EQ(E::mi_SetWord(Vars(reloaded)), 0) << "the set word is not saved";
}

// LevelEvent_7000049D: the sound reminder.

class SoundReminder : public Narration {
protected:
    using R = SlotsLevelEvent_7000049D;
    // The order matters: the base scene comes first, then its voice manager is destroyed before
    // the sound rig starts. The sounds must exist before the player and start functions run.
    void SetUp() override {
        Narration::SetUp();
        CVoiceManager::Destroy();
        rig.Start();
        // Both keys are bound to the compiled functions found under those same keys, so the object
        // runs the real listener and reminder code when it switches to them.
        for (uint32_t key : {LevelEvent_7000049D_C_ListenerKey, LevelEvent_7000049D_C_ReminderKey})
            BindFunction(key, AI_FindCompiledFunction(key));
        reminder = ModelObject<R>(0);
        // The slots hold the rig's 32-bit words for the two play events. The ids given to Play are
        // the ones Plays later counts.
        R::mi_ReminderSound(Vars(reminder)) = int32_t(SoundScriptRig::Word(rig.Play(kReminder)));
        R::mi_StartSound(Vars(reminder)) = int32_t(SoundScriptRig::Word(rig.Play(kStart)));
        RunOnce(reminder, LevelEvent_7000049D_C_PlayerKey);
        RunOnce(reminder, LevelEvent_7000049D_C_StartKey);
        // The reminder clock runs only while this word is 0, so it is cleared before the first
        // frames.
        SlotsVantor::mi_MoveClass(Vars(hero)) = 0;
        Frame();
        Frame();
    }
    // Undoes SetUp in reverse: the rig stops, a voice manager is created again, and only then does
    // the base scene tear down, with a manager present as it had at its own start.
    void TearDown() override {
        rig.Stop();
        CVoiceManager::Create();
        Narration::TearDown();
    }
    // Counts over everything the tool has played since the rig started. The list is not emptied
    // between checks, so tests compare with an earlier count or expect a running total.
    int Plays(int32_t id) const {
        const auto played = rig.m_Tool.Played();
        return int(std::count(played.begin(), played.end(), id));
    }
    static constexpr int32_t kReminder = 0x31, kStart = 0x32;
    SoundScriptRig rig;
    OBJ_tdst_GameObject *reminder = nullptr;
};

// Message 110 starts the reminder, as does message 2 with 206, and 111 stops it. The clock is read
// back from the object, so the five seconds are measured from its own start time.
TEST_F(SoundReminder, remindersComeMoreThanFiveSecondsApartUntilTheStop) {
    const int before = Plays(kStart);
    Inject(reminder, 110);
    Frame();
    EXPECT_EQ(Plays(kStart), before + 1);
    const float t = R::mf_LastReminder(Vars(reminder));
    ASSERT_NE(t, 0.0f) << "the first run starts the clock";
    Inject(reminder, 2, 206);
    Frame();
    EXPECT_EQ(Plays(kStart), before + 1) << "a second start plays nothing";
    while (AI_EvalFunc_TIMEGet_C() + RealStep <= t + 5.0f) Frame();
    // The loop above ends just before the frame whose time would pass t + 5, so this check and the
    // one after the next frame pin the reminder to a single frame.
    EXPECT_EQ(Plays(kReminder), 0);
    Frame();
    EXPECT_EQ(Plays(kReminder), 1) << "the first frame past t + 5";
    // The reminder fell at about t + 5, and this wait plus the stop frame reaches t + 7. Another
    // would be due just after t + 10, well inside the 8 seconds that follow, so a stop that failed
    // would show as a second play.
    Wait(2.0f - RealStep);
    Inject(reminder, 111);
    Frame();
    Wait(8.0f);
    EXPECT_EQ(Plays(kReminder), 1) << "a stop at t + 7 leaves one";
}

TEST_F(SoundReminder, theHerosWord227HoldsTheClockAt0) {
    Inject(reminder, 2, 206);
    Frame();
    // Any clock started by the first frame is put back to 0 here. The 8 seconds that follow exceed
    // the interval, so silence proves that the time is not being counted.
    SlotsVantor::mi_MoveClass(Vars(hero)) = 3;
    Frame();
    EXPECT_EQ(R::mf_LastReminder(Vars(reminder)), 0.0f);
    Wait(8.0f);
    EXPECT_EQ(Plays(kReminder), 0);
    SlotsVantor::mi_MoveClass(Vars(hero)) = 0;
    // These two waits bracket the interval: nothing has played after 5.0 s, and one reminder has
    // by 5.3 s. Time spent while the word was 3 does not count toward it.
    Wait(5.0f);
    EXPECT_EQ(Plays(kReminder), 0) << "the count restarts when it returns to 0";
    Wait(0.3f);
    EXPECT_EQ(Plays(kReminder), 1);
}

// LevelEvent_6400094A: events from messages of any id.

using NarrationPoint = Narration;
using N94A = SlotsLevelEvent_6400094A;

// The optional last argument of Send is the message id. This point looks at the code and number,
// so ids 5, 7 and 9 work alike, and 351 leaves the set word alone.
TEST_F(NarrationPoint, anyIdSetsNoResetAndTheTriggersSpeakAgainAfterARestore) {
    RegisterBank(620201);
    RegisterBank(620102);
    RegisterBank(620101);
    OBJ_tdst_GameObject *point = Start(LevelEvent_6400094A_Member, 0x94a);
    Send(point, 350, 1, 5);
    EXPECT_EQ(Said(camera, 620201, 0), 1u) << "id 5 sets like id 2";
    EXPECT_EQ(N94A::mi_SetWord(Vars(point)), 2);
    Send(point, 351, 1, 2);
    EXPECT_EQ(N94A::mi_SetWord(Vars(point)), 2) << "no reset";
    Send(point, 350, 3, 7);
    EXPECT_EQ(N94A::mi_SetWord(Vars(point)), 2 | 8) << "id 7 sets like any other";
    // Trigger 0 is sent twice under different ids, yet the hero's line plays once, because the
    // trigger word already has its bit the second time.
    Send(point, 352, 0, 9);
    Send(point, 352, 0);
    Send(point, 352, 1);
    EXPECT_EQ(Said(hero, 620102, 0), 1u);
    EXPECT_EQ(Said(camera, 620101, 0), 1u);
    N94A::mi_Traced(Vars(point)) = 42;
    // The timer is set 2.0 s back, and the save comes a frame later at 2.1 s. The 1.0 s wait
    // before the reload must not count: keeping the absolute time would give about 3.2 s, far
    // outside the 0.15 tolerance around 2.2.
    N94A::mf_Timer(Vars(point)) = AI_EvalFunc_TIMEGet_C() - 2.0f;
    Inject(point, 7, 1);
    Frame();

    Wait(1.0f);
    OBJ_tdst_GameObject *reloaded = Start(LevelEvent_6400094A_Member, 0x94a);
    EXPECT_EQ(N94A::mi_LatchWord(Vars(reloaded)), 2 | 8);
    EXPECT_EQ(N94A::mi_Traced(Vars(reloaded)), 42);
    EXPECT_NEAR(N94A::mf_Timer(Vars(reloaded)), AI_EvalFunc_TIMEGet_C() - 2.2f, 0.15f)
        << "the time since it was set, counted from the save (2.1 s) and the restore (0.1 s)";
    EXPECT_EQ(N94A::mi_TriggerWord(Vars(reloaded)), 0) << "the trigger word is not saved";
    // Said keeps counting across both objects. Trigger 0 speaks again because its bit came back as
    // 0, while event 1 stays silent because its latch bit was restored.
    Send(reloaded, 352, 0);
    EXPECT_EQ(Said(hero, 620102, 0), 2u);
    Send(reloaded, 350, 1);
    EXPECT_EQ(Said(camera, 620201, 0), 1u) << "the latch word is";
}

// LevelEvent_6400092E: the combat tutorial point.

using CombatPoint = Narration;
using N92E = SlotsLevelEvent_6400092E;

// Event 0 leaves a pending bit in the active word until the hero can be hit. The reset keeps that
// bit at 1 but stops the line, and the next set releases it within the same Send.
TEST_F(CombatPoint, theHerosLineWaitsUntilHeCanBeHitAndAResetHoldsIt) {
    RegisterBank(120101);
    SetHeroHittable(false);
    OBJ_tdst_GameObject *point = Start(LevelEvent_6400092E_Member);
    EXPECT_EQ(SlotsGlobalState::mi_StateVoiceNumber(Vars(globalState)), 4);
    Send(point, 350, 0);
    Wait(0.5f);
    EXPECT_EQ(Said(hero, 120101, 0), 0u);
    Send(point, 351, 0);
    SetHeroHittable(true);
    Wait(0.5f);
    EXPECT_EQ(Said(hero, 120101, 0), 0u) << "held while event 0 is reset";
    EXPECT_EQ(N92E::mi_ActiveWord(Vars(point)), 1);
    Send(point, 350, 0);
    EXPECT_EQ(Said(hero, 120101, 0), 1u);
    EXPECT_EQ(N92E::mi_ActiveWord(Vars(point)), 0);
    Send(point, 352, 1);
    EXPECT_EQ(SlotsGlobalState::mi_CombatSwitch(Vars(globalState)), 1);
}

// Two points receive the same messages, which separates what is kept per object from what is
// shared. A count of 1 means a global flag silenced the second point, and a count of 2 means each
// spoke for itself.
TEST_F(CombatPoint, theNarratorLinesPlayOncePerGameAndTheWordsRestoreFromTheirOffsets) {
    RegisterBank(120101);
    RegisterBank(120102);
    SetHeroHittable(true);
    OBJ_tdst_GameObject *first = Start(LevelEvent_6400092E_Member, 0x92e);
    OBJ_tdst_GameObject *second = Start(LevelEvent_6400092E_Member);
    Send(first, 352, 0);
    Send(second, 352, 0);
    EXPECT_EQ(Said(camera, 120101, 1), 1u) << "global flag 6";
    SlotsVantor::i_BehaviourState(Vars(hero)) = LevelEvent_6400092E_C_HeroState;
    Send(first, 350, 1);
    Send(second, 350, 1);
    // The waits bracket the 8.5 s delay after event 1: the line is still missing at 8 s and has
    // played by 9 s.
    Wait(8.0f);
    EXPECT_EQ(Said(camera, 120102, 1), 0u) << "8.5 s after event 1";
    Wait(1.0f);
    EXPECT_EQ(Said(camera, 120102, 0), 2u) << "the hero's state line, from each";
    EXPECT_EQ(Said(camera, 120102, 1), 1u) << "global flag 7";

    // The trigger word 0x5 differs from the 0x2 in both other words, so reading it from either of
    // their offsets would fail. The latch word is not written here; its bit 1 comes from event 1
    // above.
    N92E::mi_TriggerWord(Vars(first)) = 0x5;
    N92E::mi_ActiveWord(Vars(first)) = 0x2;
    Inject(first, 7, 1);
    Frame();
    OBJ_tdst_GameObject *reloaded = Start(LevelEvent_6400092E_Member, 0x92e);
    EXPECT_EQ(N92E::mi_TriggerWord(Vars(reloaded)), 0x5) << "offset 1";
    EXPECT_EQ(N92E::mi_ActiveWord(Vars(reloaded)), 0x2) << "offset 2";
    EXPECT_EQ(N92E::mi_LatchWord(Vars(reloaded)), 0x2) << "offset 0";
}

// LevelEvent_8A0003F5: the one-time narration.

TEST_F(Narration, theNarrationPlaysOncePerGameAndItsTriggerWordSurvivesAReload) {
    using N = SlotsLevelEvent_8A0003F5;
    RegisterBank(20101);
    OBJ_tdst_GameObject *point = Start(LevelEvent_8A0003F5_Member, 0x3f5);
    EXPECT_EQ(SlotsGlobalState::mi_StateVoiceNumber(Vars(globalState)), 2);
    Send(point, 350, 0);
    Send(point, 352, 1);
    EXPECT_EQ(N::mi_TriggerWord(Vars(point)), 0) << "one trigger, no events";
    Send(point, 352, 0);
    EXPECT_EQ(Said(camera, 20101, 2), 1u);
    EXPECT_EQ(N::mi_TriggerWord(Vars(point)), 1);
    // No save message is sent here. The deactivation function runs instead, before the second
    // object starts under the same 0x3f5 and takes up the trigger word.
    RunOnce(point, LevelEvent_8A0003F5_C_DeactivateKey);
    OBJ_tdst_GameObject *reloaded = Start(LevelEvent_8A0003F5_Member, 0x3f5);
    EXPECT_EQ(N::mi_TriggerWord(Vars(reloaded)), 1);
    Send(reloaded, 352, 0);
    EXPECT_EQ(Said(camera, 20101, 2), 1u) << "the global bit keeps it to once";
}

// LevelEvent_640008B7: the voice-bank objects.

using VoiceBanks = Narration;

TEST_F(VoiceBanks, theLinesUpToTheLastPresentAreRegisteredAndRemoved) {
    OBJ_tdst_GameObject *bank = VoiceBank(1200, {11, 12, 13, 14, 15, 0, 0, 18});
    // An arbitrary earlier value, so that a write by the wrong bank would be noticed.
    T::mi_VoiceBank(Vars(companion)) = 77;
    RunOnce(bank, LevelEvent_640008B7_C_RegisterKey);
    const VoiceList *list = CVoiceManager::GetInstance()->FindList(1200);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->i_Count, 8);
    EXPECT_EQ(list->pl_Voices[5], 0);
    EXPECT_EQ(list->pl_Voices[7], 18);
    EXPECT_EQ(list->pst_Owner, bank);
    EXPECT_EQ(T::mi_VoiceBank(Vars(companion)), 77) << "bank 1200 is not the companion's";
    RunOnce(bank, LevelEvent_640008B7_C_RemoveKey);
    EXPECT_EQ(CVoiceManager::GetInstance()->FindList(1200), nullptr);

    // A leading 0 counts too: index 1 is the last line present, so the count is 2. Bank 510 is one
    // of the companion's, so registering it replaces the 77 in her slot.
    OBJ_tdst_GameObject *own = VoiceBank(510, {0, 21});
    RunOnce(own, LevelEvent_640008B7_C_RegisterKey);
    EXPECT_EQ(T::mi_VoiceBank(Vars(companion)), 510);
    ASSERT_NE(CVoiceManager::GetInstance()->FindList(510), nullptr);
    EXPECT_EQ(CVoiceManager::GetInstance()->FindList(510)->i_Count, 2);

    // Counted beforehand because bank 510 is still registered, so the total is not expected to be
    // zero.
    const int lists = CVoiceManager::GetInstance()->ListCount();
    OBJ_tdst_GameObject *empty = VoiceBank(511, {});
    RunOnce(empty, LevelEvent_640008B7_C_RegisterKey);
    EXPECT_EQ(CVoiceManager::GetInstance()->ListCount(), lists) << "an empty bank registers nothing";
}

} // namespace narration_points_test
