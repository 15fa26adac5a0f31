// Level event 64000882 (the companion scene gated on the actor manager's
// bit 7) in the level-event scene, with the real companion, hero, registry,
// hint manager, actor manager and voice manager.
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

constexpr int32_t kKey = 0x882;

class CompanionScene : public LevelEventScene {
protected:
    void SetUp() override {
        LevelEventScene::SetUp();
        for (int32_t bank : {210001, 210101, 210102, 210201, 210301, 210401, 450101}) RegisterBank(bank);
        HintManager();
        // The hero's kit reaches actions 382 and 383, which the hint manager is asked about.
        std::vector<int> items(400, 1);
        ANI_ObjectAnim(hero)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
        Gate(true);
        event = Start(LevelEvent_64000882_Member, kKey);
        for (int32_t i = 0; i < 17; ++i) {
            places[i] = Box({float(i + 1), 0, 0}, {0.2f, 0.2f, 0.2f});
            E::ao_Places(Vars(event), i) = AIModel_Ref(places[i]);
        }
    }
    void Gate(bool open) const {
        SlotsActor_Manager::mi_StoryFlags(Vars(actorManager)) = open ? 1 << LevelEvent_64000882_C_GateBit : 0;
    }
    int32_t Flags() const { return SlotsActor_Manager::mi_StoryFlags(Vars(actorManager)); }
    // The object of waypoint slot s (18-34).
    OBJ_tdst_GameObject *At(int32_t slot) const { return places[slot - int32_t(L::ao_Places)]; }
    OBJ_tdst_GameObject *Goal() const { return AIModel_ResolveRef(T::mo_Goal(Vars(companion))); }
    void ClearGoal() const { T::mo_Goal(Vars(companion)) = 0; }
    OBJ_tdst_GameObject *KeyedBox(int32_t key) {
        OBJ_tdst_GameObject *object = Box({0, 5, 0}, {0.2f, 0.2f, 0.2f});
        IOListManager::fn_SetKeyedValue(registry, AIModel_Ref(object), key);
        return object;
    }
    void Wait(float seconds) {
        for (float t = 0.0f; t < seconds - 0.01f; t += RealStep) Frame();
    }
    static float Now() { return AI_EvalFunc_TIMEGet_C(); }
    static CVoiceManager *Voices() { return CVoiceManager::GetInstance(); }
    // A line waiting a minute keeps the voice manager busy.
    void Busy() const { LevelEvent_Say(hero, kBank, 0, 60.0f); }
    static bool Bit(int32_t word, int32_t n) { return (uint32_t(word) >> n) & 1u; }
    int32_t Word(uint32_t slot) const { return E::i32(Vars(event), slot); }
    OBJ_tdst_GameObject *event = nullptr;
    OBJ_tdst_GameObject *places[17] = {};
};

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
    EXPECT_EQ(E::mi_SetWord(Vars(event)), 2);
    EXPECT_EQ(E::mi_LatchWord(Vars(event)), 2);
    Send(event, 350, 1);
    EXPECT_EQ(Said(hero, 210101, 5), 1u) << "first set only";
}

TEST_F(CompanionScene, numbersPastTheRangesAreDroppedAndEvents32To34TakeNoBit) {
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
    Wait(15.5f);
    Send(event, 350, 29);
    EXPECT_EQ(Said(camera, 210401, 25), 1u) << "past 25 s";
    Wait(1.0f);
    Send(event, 350, 29);
    EXPECT_EQ(Said(camera, 210401, 25), 1u) << "never again";
    EXPECT_TRUE(Bit(E::mi_Progress(Vars(event)), 23));
}

TEST_F(CompanionScene, perFrame27RunsOnlyWhileEvent27IsSetAndAResetPausesIt) {
    SetHeroAction(0);
    Send(event, 350, 27);
    EXPECT_TRUE(Bit(E::mi_ActiveWord(Vars(event)), 27));
    EXPECT_EQ(Said(companion, 210001, 0), 1u) << "the voice manager was idle";
    EXPECT_EQ(Said(companion, 210001, 1), 1u);
    Send(event, 351, 27);
    SetHeroAction(382);
    Wait(1.0f);
    EXPECT_FALSE(Bit(E::mi_Progress(Vars(event)), 20)) << "paused while event 27 is reset";
    EXPECT_TRUE(Bit(E::mi_ActiveWord(Vars(event)), 27)) << "with its bit on";
    Send(event, 350, 27);
    EXPECT_TRUE(Bit(E::mi_Progress(Vars(event)), 20)) << "set again, it sees the hero in action 382";
    EXPECT_FALSE(Bit(E::mi_ActiveWord(Vars(event)), 27));
}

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
    ClearGoal();
    Send(event, 352, 1);
    EXPECT_EQ(Goal(), nullptr);
    EXPECT_EQ(Said(companion, 210301, 6), 0u);

    Send(event, 352, 13);
    EXPECT_EQ(Goal(), hero) << "she runs to the hero";
    EXPECT_TRUE(Bit(E::mi_StateWord(Vars(event)), 13));
    Wait(5.5f);
    EXPECT_FALSE(Bit(E::mi_StateWord(Vars(event)), 13)) << "5 s later the step ended";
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
        Voices()->Skip(1);
        SlotsVantor::mi_Health(Vars(hero)) = c.health;
        const size_t before5 = Said(companion, 210102, 5), before6 = Said(companion, 210102, 6);
        Send(event, 352, 13);
        if (c.busy) Busy();
        Wait(4.5f);
        EXPECT_TRUE(Bit(E::mi_StateWord(Vars(event)), 13)) << "before 5 s";
        Wait(1.0f);
        EXPECT_FALSE(Bit(E::mi_StateWord(Vars(event)), 13));
        EXPECT_EQ(Said(companion, 210102, 5) - before5, c.line == 5 ? 1u : 0u);
        EXPECT_EQ(Said(companion, 210102, 6) - before6, c.line == 6 ? 1u : 0u);
    }
}

TEST_F(CompanionScene, timedStepsWaitForTheirKeyedObjectAndThenInteract) {
    Send(event, 352, 7);
    Wait(4.5f);
    EXPECT_TRUE(Bit(E::mi_StateWord(Vars(event)), 7)) << "no object under key 8 yet";
    EXPECT_EQ(Said(camera, 210401, 26), 0u) << "nor its line";
    OBJ_tdst_GameObject *keyed = KeyedBox(8);
    Frame();
    EXPECT_FALSE(Bit(E::mi_StateWord(Vars(event)), 7));
    EXPECT_EQ(Said(camera, 210401, 26), 1u);
    EXPECT_EQ(Goal(), keyed);
}

TEST_F(CompanionScene, theActiveReminders9And10FollowEvents9And10) {
    // Event 10 once, then event 9: the companion's reminder 20 s after event 9.
    Send(event, 350, 10);
    EXPECT_EQ(Said(companion, 210301, 1), 1u);
    EXPECT_TRUE(Bit(E::mi_ActiveWord(Vars(event)), 10));
    Send(event, 350, 9);
    EXPECT_EQ(Said(companion, 210301, 3), 1u);
    EXPECT_TRUE(Bit(E::mi_ActiveWord(Vars(event)), 9));
    EXPECT_FALSE(Bit(E::mi_Progress(Vars(event)), 6)) << "event 9 clears flag 6";
    Wait(19.5f);
    EXPECT_EQ(Said(companion, 210301, 4), 0u);
    Wait(1.0f);
    EXPECT_EQ(Said(companion, 210301, 4), 1u);
    EXPECT_FALSE(Bit(E::mi_ActiveWord(Vars(event)), 9));
    EXPECT_TRUE(Bit(E::mi_ActiveWord(Vars(event)), 10)) << "10 waits for flag 6, which event 10 sets";
    Send(event, 350, 10);
    Wait(20.5f);
    EXPECT_EQ(Said(companion, 210301, 2), 1u);
    EXPECT_FALSE(Bit(E::mi_ActiveWord(Vars(event)), 10));
}

TEST_F(CompanionScene, event2sResetFollowsTheHerosHeadingOnceTrigger13Came) {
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
    AI_EvalFunc_DYNSpeedSet_C(hero, &left);
    Send(event, 351, 2);
    EXPECT_EQ(Goal(), hero);
    AI_EvalFunc_DYNSpeedSet_C(hero, &right);
    Send(event, 351, 2);
    EXPECT_EQ(Goal(), At(19));
}

TEST_F(CompanionScene, theStateRoundTripsUnderTheOwnerKey) {
    Send(event, 352, 13);
    Send(event, 350, 10);
    Send(event, 352, 3);
    Wait(1.0f);
    Inject(event, 7, 1);
    Frame();
    OBJ_tdst_GameObject *reloaded = Start(LevelEvent_64000882_Member, kKey);
    for (uint32_t slot : {L::mi_LatchWord, L::mi_ActiveWord, L::mi_StateWord, L::mi_TriggerWord, L::mi_Progress}) {
        SCOPED_TRACE(slot);
        EXPECT_NE(Word(slot), 0);
        EXPECT_EQ(E::i32(Vars(reloaded), slot), Word(slot));
    }
    EXPECT_EQ(E::mi_SetWord(Vars(reloaded)), 0) << "the set word is not saved";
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
    for (const Case c : {Case{"key -1", -1, -1, 0, 0.0f, false},
                         {"no record", 0x883, -1, 0, 0.0f, false},
                         {"trigger 30", kKey, 3, 1 << 30, 0.0f, true},
                         {"trigger 31", kKey, 3, int32_t(0x80000000u), 0.0f, true},
                         {"timer NaN", kKey, 5, 0, nan, true},
                         {"timer infinite", kKey, 6, 0, -inf, true}}) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        Inject(event, 7, 1);
        Frame();
        if (c.offset >= 0) {
            ASSERT_TRUE(AI_EvalFunc_FACTFind_C(kKey));
            if (c.offset < 5)
                AI_EvalFunc_FACTOffsetIntSet_C(c.offset, c.value);
            else
                AI_EvalFunc_FACTOffsetFloatSet_C(c.offset, c.timer);
        }
        OBJ_tdst_GameObject *reloaded = Member(LevelEvent_64000882_Member, c.key);
        E::mi_LatchWord(Vars(reloaded)) = 0x55;
        E::mf_StepStamp(Vars(reloaded)) = 3.0f;
        RunOnce(reloaded, LevelEvent_64000882_C_ActivateKey);
        EXPECT_EQ(E::mi_LatchWord(Vars(reloaded)), 0x55);
        EXPECT_EQ(E::mi_TriggerWord(Vars(reloaded)), 0);
        EXPECT_EQ(E::mi_Progress(Vars(reloaded)), 0);
        EXPECT_EQ(E::mf_StepStamp(Vars(reloaded)), 3.0f);
        EXPECT_EQ(log.Text().find("LevelEvent_64000882 refused the saved state") != std::string::npos, c.logged)
            << log.Text();
    }
}

TEST_F(CompanionScene, activationWritesStateNumber8AndDeactivationSaves) {
    EXPECT_EQ(SlotsGlobalState::mi_StateVoiceNumber(Vars(globalState)), 8);
    Send(event, 352, 4);
    RunOnce(event, LevelEvent_64000882_C_DeactivateKey);
    OBJ_tdst_GameObject *reloaded = Start(LevelEvent_64000882_Member, kKey);
    EXPECT_EQ(E::mi_TriggerWord(Vars(reloaded)), 1 << 4);
}

} // namespace gated_companion_scene_test
