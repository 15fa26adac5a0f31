// Level events 640007F2 and 640005EB, the two gated members of one level, in
// the level-event scene with the real companion, hero, registry, actor
// manager and saved records.
#include <cmath>
#include <limits>

#include "Actor_ManagerLayout.h"
#include "GlobalStateLayout.h"
#include "LevelEvent_640007F2Layout.h"
#include "TaliseLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjflags.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/story/LevelEvent_640007F2.h"
#include "logic/story/StoryScripts.h"
#include "sound/sound_managers.h"
#include "support/level_event_scene.h"
#include "support/log_capture.h"

namespace gated_level_test {

using T = SlotsTalise;
using AM = SlotsActor_Manager;

class GatedLevel : public LevelEventScene {
protected:
    OBJ_tdst_GameObject *Goal() const { return AIModel_ResolveRef(T::mo_Goal(Vars(companion))); }
    void ClearGoal() const { T::mo_Goal(Vars(companion)) = 0; }
    void Wait(float seconds) {
        for (float t = 0.0f; t < seconds - 0.01f; t += RealStep) Frame();
    }
    // An empty voice queue (it holds ten lines), the banks registered again.
    void FreshVoices(std::initializer_list<int32_t> banks) {
        CVoiceManager::Destroy();
        CVoiceManager::Create();
        for (int32_t bank : banks) RegisterBank(bank);
    }
    OBJ_tdst_GameObject *KeyedBox(int32_t key) {
        OBJ_tdst_GameObject *object = Box({0, 5, 0}, {0.2f, 0.2f, 0.2f});
        IOListManager::fn_SetKeyedValue(registry, AIModel_Ref(object), key);
        return object;
    }
    int32_t &Flags() const { return AM::mi_StoryFlags(Vars(actorManager)); }
    float Now() const { return AI_EvalFunc_TIMEGet_C(); }
    void HeroHeading(const MATH_tdst_Vector &speed) const {
        AI_EvalFunc_OBJIdentityFlagsSetMask_C(hero, OBJ_C_IdentityFlag_Dyna, 0);
        AI_EvalFunc_DYNSpeedSet_C(hero, &speed);
    }
};

// LevelEvent_640007F2.

class Plates : public GatedLevel {
protected:
    using E = SlotsLevelEvent_640007F2;
    static constexpr int32_t kKey = 0x7f2;
    void SetUp() override {
        GatedLevel::SetUp();
        FreshVoices({240101, 240102, 240201, 240202, 240301, 240302, 240303, 450101});
        Flags() = 1 << LevelEvent_640007F2_C_GateBit;
        event = Start(LevelEvent_640007F2_Member, kKey);
        PlaceAll(event);
    }
    // Places for slots 14-33, one a metre apart.
    void PlaceAll(OBJ_tdst_GameObject *object) {
        if (places.empty())
            for (int32_t i = 0; i < 20; ++i) places.push_back(Box({float(i + 1), 0, 0}, {0.2f, 0.2f, 0.2f}));
        for (int32_t i = 0; i < 20; ++i) E::ao_Places(Vars(object), i) = AIModel_Ref(places[size_t(i)]);
    }
    OBJ_tdst_GameObject *At(int32_t slot) const { return places[size_t(slot - 14)]; }
    uint32_t Word(int32_t &word) const { return uint32_t(word); }
    uint32_t Triggers() const { return uint32_t(E::mi_TriggerWord(Vars(event))); }
    uint32_t Progress() const { return uint32_t(E::mi_Progress(Vars(event))); }
    uint32_t Active() const { return uint32_t(E::mi_ActiveWord(Vars(event))); }
    void SetTriggers(uint32_t bits) const { E::mi_TriggerWord(Vars(event)) = int32_t(bits); }
    OBJ_tdst_GameObject *event = nullptr;
    std::vector<OBJ_tdst_GameObject *> places;
};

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
    const float stamp = E::mf_Timer(Vars(event));
    EXPECT_EQ(Said(companion, 240102, 2), 1u);
    Wait(1.0f);
    ClearGoal();
    Send(event, 350, 3);
    EXPECT_EQ(Goal(), At(14));
    EXPECT_EQ(Said(companion, 240102, 2), 1u);
    EXPECT_EQ(E::mf_Timer(Vars(event)), stamp);
}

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
    Send(other, 350, 2);
    SetHeroAction(88);
    Frame();
    SetHeroAction(1);
    Frame();
    EXPECT_EQ(E::mi_Event02Count(Vars(other)), 0);
    E::mi_TriggerWord(Vars(other)) = (1 << 18) | 1;
    Frame();
    EXPECT_EQ(E::mi_ActiveWord(Vars(other)), 0);
}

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
    size_t lines = Lines().size();
    for (const Step &s : steps) {
        Send(event, 352, s.trigger);
        const size_t now = Lines().size();
        if (s.line < 0) {
            EXPECT_EQ(now, lines) << "trigger " << s.trigger;
        } else {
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
    E::mi_Progress(Vars(event)) = (1 << 13) | (1 << 14) | (1 << 9);
    Send(event, 352, 5);
    EXPECT_EQ(Goal(), nullptr) << "trigger 19 not seen";
    EXPECT_EQ(Said(companion, 240202, 6), 0u);
    E::mi_Progress(Vars(event)) |= 1 << 13;
    SetTriggers(1u << 19);
    Send(event, 352, 5);
    EXPECT_EQ(Said(companion, 240202, 6), 1u);
    EXPECT_EQ(Goal(), spot);
}

TEST_F(Plates, state8NeverEndsWhileTrigger9Or10IsSet) {
    Send(event, 352, 8);
    EXPECT_EQ(E::mi_StateWord(Vars(event)), 1 << 8);
    for (uint32_t held : {1u << 9, 1u << 10}) {
        SetTriggers((1u << 8) | held);
        E::mf_Timer(Vars(event)) = Now() - 120.0f;
        Wait(1.0f);
        EXPECT_EQ(E::mi_StateWord(Vars(event)), 1 << 8) << held;
        EXPECT_EQ(Said(companion, 240202, 9), 0u) << held;
    }
    SetTriggers(1u << 8);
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
    OBJ_tdst_GameObject *other = Start(LevelEvent_640007F2_Member);
    Send(other, 350, 8);
    EXPECT_EQ(Said(companion, 2, 5), 1u);
}

TEST_F(Plates, event24RepeatsItsLinesAndClosesTheOtherGateEveryFrameUntilItsObjectExists) {
    SetTriggers(1u);
    Flags() |= 1 << LevelEvent_640007F2_C_OtherGateBit;
    T::mi_DodgeEnabled(Vars(companion)) = 1;
    Send(event, 350, 24);
    EXPECT_EQ(T::mi_DodgeEnabled(Vars(companion)), 0);
    EXPECT_EQ(Flags(), 1 << LevelEvent_640007F2_C_GateBit) << "bit 8 cleared";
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
        OBJ_tdst_GameObject *saved = Start(LevelEvent_640007F2_Member, ++key);
        E::mi_Progress(Vars(saved)) = int32_t(c.progress);
        E::mi_TriggerWord(Vars(saved)) = int32_t(c.triggers);
        LevelEvent_640007F2_fn_SaveState(saved);
        EXPECT_EQ(uint32_t(E::mi_Progress(Vars(saved))) & ((1u << 22) | 1u), c.pending) << c.name;
        EXPECT_EQ(StoryScript_fni_AnswerListenerQuery(saved, 1), c.answer) << c.name;

        ClearGoal();
        T::mi_CombatEnabled(Vars(companion)) = 0;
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
        EXPECT_EQ(StoryScript_fni_AnswerListenerQuery(reloaded, 1), 0) << c.name;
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
    Inject(event, 7, 1);
    Frame();
    OBJ_tdst_GameObject *reloaded = Start(LevelEvent_640007F2_Member, kKey);
    EXPECT_EQ(E::mi_LatchWord(Vars(reloaded)), 0x15);
    EXPECT_EQ(E::mi_ActiveWord(Vars(reloaded)), 1 << 13);
    EXPECT_EQ(E::mi_StateWord(Vars(reloaded)), 1 << 8);
    EXPECT_EQ(E::mi_TriggerWord(Vars(reloaded)), 0x300);
    EXPECT_EQ(E::mi_Progress(Vars(reloaded)), 0x2000);
    EXPECT_NEAR(E::mf_Timer(Vars(reloaded)), Now() - 4.2f, 0.15f);
    EXPECT_EQ(E::mf_SecondTimer(Vars(reloaded)), 0.0f) << "a stopped timer stays stopped";
    EXPECT_EQ(E::mi_SetWord(Vars(reloaded)), 0) << "the set word is not saved";

    LogCapture log;
    OBJ_tdst_GameObject *damaged = Start(LevelEvent_640007F2_Member, 0x7f3);
    E::mi_Progress(Vars(damaged)) = 0x2000;
    E::mf_SecondTimer(Vars(damaged)) = std::numeric_limits<float>::quiet_NaN();
    LevelEvent_640007F2_fn_SaveState(damaged);
    OBJ_tdst_GameObject *refused = Start(LevelEvent_640007F2_Member, 0x7f3);
    EXPECT_EQ(E::mi_Progress(Vars(refused)), 0) << "the initial values kept";
    EXPECT_EQ(E::mf_SecondTimer(Vars(refused)), 0.0f);
    EXPECT_NE(log.Text().find("the saved record of key 000007F3 was refused"), std::string::npos) << log.Text();
}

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

} // namespace gated_level_test
