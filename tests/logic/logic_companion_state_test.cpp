// The companion's supervision and state: the life countdown and its
// regeneration, the far-from-the-hero flag, the small queries, and her saved
// state under her owner key.
#include <gtest/gtest.h>

#include <algorithm>

#include "GlobalStateLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/companion/Talise.h"
#include "logic/shared/AIModel.h"
#include "support/companion_scene.h"

namespace {

using T = SlotsTalise;

class CompanionState : public CompanionScene {
protected:
    void SetUp() override {
        CompanionScene::SetUp();
        // Supervision alone: the movement track stays out of these cases.
        AI_InstanceOf(her)->apst_TrackFunction[2] = nullptr;
        RealStep = 1.0f;
    }
    bool Said(int32_t line) const {
        const auto lines = Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const Line &l) { return l.pst_Speaker == her && l.i_Line == line; });
    }
};

TEST_F(CompanionState, TheCountdownWarnsStepsEveryFiveSecondsAndEndsInHerDefeat) {
    Talise_fn_SetTimerRunning(her, 1);
    Frame();
    EXPECT_TRUE(Said(34)) << "the first step at level 5";
    EXPECT_EQ(T::mi_LifeLevel(Her()), 4);
    const float next = T::mf_LifeTimer(Her());
    EXPECT_FLOAT_EQ(next, AI_EvalFunc_TIMEGet_C() + 5.0f);
    Talise_fn_SetTimerRunning(her, 1);
    EXPECT_FLOAT_EQ(T::mf_LifeTimer(Her()), next) << "a running countdown is left alone";
    QuietVoices();
    for (int s = 0; s < 4; ++s) Frame();
    EXPECT_EQ(T::mi_LifeLevel(Her()), 4) << "not before 5 s";
    Frame();
    EXPECT_EQ(T::mi_LifeLevel(Her()), 3);
    EXPECT_TRUE(Said(35));
    for (int s = 0; s < 20; ++s) Frame();
    EXPECT_EQ(T::mi_LifeLevel(Her()), -1) << "five steps after the first";
    EXPECT_EQ(Action(), 75);
    EXPECT_EQ(T::mi_Mode(Her()), 4) << "defeated";
    EXPECT_FLOAT_EQ(T::mf_LifeTimer(Her()), -1.0f) << "stopped";
    Talise_fn_SetTimerRunning(her, 0);
    EXPECT_FLOAT_EQ(T::mf_LifeTimer(Her()), -1.0f);
}

TEST_F(CompanionState, AStoppedCountdownRegainsOneLevelEveryThirtySecondsUpToFive) {
    T::mi_LifeLevel(Her()) = 3;
    T::mi_HurtCount(Her()) = 1;
    T::mf_LifeChanged(Her()) = AI_EvalFunc_TIMEGet_C();
    for (int s = 0; s < 29; ++s) Frame();
    EXPECT_EQ(T::mi_LifeLevel(Her()), 3);
    Frame();
    EXPECT_EQ(T::mi_LifeLevel(Her()), 4);
    EXPECT_EQ(T::mi_HurtCount(Her()), 0) << "one hit forgotten";
    for (int s = 0; s < 30; ++s) Frame();
    EXPECT_EQ(T::mi_LifeLevel(Her()), 5);
    EXPECT_EQ(T::mi_HurtCount(Her()), 0) << "not below 0";
    for (int s = 0; s < 30; ++s) Frame();
    EXPECT_EQ(T::mi_LifeLevel(Her()), 5) << "at most 5";
}

TEST_F(CompanionState, TheFarFlagSetsBeyondFifteenMetresAndClearsWithinTen) {
    struct Step {
        float y;
        bool run;
        int32_t far;
    } steps[] = {{12, true, 0}, {16, true, 1}, {12, true, 1}, {10.5f, true, 1}, {9, true, 0}, {16, false, 0}};
    for (const Step &s : steps) {
        T::mi_MoveFlags(Her()) = s.run ? 1 : 0;
        Place(her, {0.0f, s.y, 0.0f});
        Frame();
        EXPECT_EQ(T::mi_FarFromHero(Her()), s.far) << s.y << (s.run ? " running" : " walking");
    }
}

TEST_F(CompanionState, TheQueriesAnswerFromHerState) {
    int32_t out = -1;
    Talise_fn_IsLifeGaugeShown(her, &out);
    EXPECT_EQ(out, 0) << "full life";
    T::mi_LifeLevel(Her()) = 3;
    Talise_fn_IsLifeGaugeShown(her, &out);
    EXPECT_EQ(out, 0) << "stopped countdown, not fighting";
    Talise_fn_SetTimerRunning(her, 1);
    Talise_fn_IsLifeGaugeShown(her, &out);
    EXPECT_EQ(out, 1);
    Talise_fn_GetVar124(her, &out);
    EXPECT_EQ(out, 3);

    struct Case {
        int32_t mode, action, priority, down;
    } cases[] = {{1, 71, 0, 0}, {5, 71, 110, 0}, {5, 73, 110, 0}, {5, 3, 50, 0}, {4, 71, 0, 1}};
    for (const Case &c : cases) {
        T::mi_Mode(Her()) = c.mode;
        AI_EvalFunc_ACTActionSet_C(her, c.action);
        Talise_fn_GetActorPriority(her, &out);
        EXPECT_EQ(out, c.priority) << c.mode << " " << c.action;
        Talise_fn_IsDown(her, &out);
        EXPECT_EQ(out, c.down) << c.mode;
    }
}

TEST_F(CompanionState, HerStateIsSavedUnderHerKeyAndTheFreshMapIgnoresIt) {
    T::mi_OwnerKey(Her()) = -1;
    Talise_fn_SaveState(her);
    T::mi_OwnerKey(Her()) = 0x33005a1e;
    int32_t saved = -1;
    Talise_fn_HasSavedState(her, &saved);
    EXPECT_EQ(saved, 0) << "key -1 saves nothing";

    T::mi_MoveFlags(Her()) = 0;
    T::mi_CombatEnabled(Her()) = 1;
    T::mi_DodgeEnabled(Her()) = 0;
    Talise_fn_SaveState(her);
    Talise_fn_HasSavedState(her, &saved);
    EXPECT_EQ(saved, 1);

    Place(her, {30.5f, 30.5f, 0.0f});
    T::mi_CombatEnabled(Her()) = 0;
    T::mi_DodgeEnabled(Her()) = 0;
    SlotsGlobalState::mi_CheckpointEntry(Vars(globalState)) = int32_t(0x0d002504);
    Talise_fn_RestoreState(her);
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(her, &at);
    EXPECT_FLOAT_EQ(at.x, 30.5f) << "the fresh map ignores the record";
    EXPECT_EQ(T::mi_CombatEnabled(Her()), 0);
    EXPECT_EQ(T::mi_DodgeEnabled(Her()), 1) << "she starts with the sidestep allowed";

    SlotsGlobalState::mi_CheckpointEntry(Vars(globalState)) = -1;
    Talise_fn_RestoreState(her);
    AI_EvalFunc_OBJPosGet_C(her, &at);
    EXPECT_FLOAT_EQ(at.x, 10.5f) << "back where she was saved";
    EXPECT_EQ(T::mi_CombatEnabled(Her()), 1);
    EXPECT_EQ(T::mi_DodgeEnabled(Her()), 0);
}

} // namespace

namespace {

TEST_F(CompanionState, TheHurtPoseEndsAfterOneAndAHalfSecondsAndTheHeadLookFollowsStanding) {
    T::mi_MoveFlags(Her()) = 0x80;
    T::mf_HurtTime(Her()) = AI_EvalFunc_TIMEGet_C();
    AI_EvalFunc_ACTActionSet_C(her, 3);
    T::mf_HeadLookBlend(Her()) = 0.5f;
    Frame();
    T::mf_FrameTime(Her()) = 0.2f;
    Run(Talise_HeadLookTrack);
    EXPECT_EQ(T::mi_MoveFlags(Her()) & 0x80, 0x80) << "1 s";
    EXPECT_FLOAT_EQ(T::mf_HeadLookBlend(Her()), 0.3f) << "walking: the look fades by the frame time";
    Frame();
    Run(Talise_HeadLookTrack);
    EXPECT_EQ(T::mi_MoveFlags(Her()) & 0x80, 0) << "2 s";
    AI_EvalFunc_ACTActionSet_C(her, 1);
    Run(Talise_HeadLookTrack);
    EXPECT_FLOAT_EQ(T::mf_HeadLookBlend(Her()), 1.0f) << "standing: full look";
}

TEST_F(CompanionState, DeactivatedSheIsNoLongerTheCompanionAndSavesUnlessTheFrontEndIsNext) {
    struct Case {
        uint32_t requested;
        int32_t saved;
    } cases[] = {{0x0b0000aa, 1}, {0x0e00016c, 0}};
    int32_t key = 0x33005a00;
    for (const Case &c : cases) {
        AI_EvalFunc_AIGlobalSet_C(her, 1);
        T::mi_OwnerKey(Her()) = ++key;
        SlotsGlobalState::mi_RequestedMap(Vars(globalState)) = c.requested;
        Run(Talise_DeactivationTrack);
        EXPECT_EQ(AI_EvalFunc_AIGlobalGet_C(1), nullptr);
        int32_t saved = -1;
        Talise_fn_HasSavedState(her, &saved);
        EXPECT_EQ(saved, c.saved) << std::hex << c.requested;
    }
    Run(Talise_ActivationTrack);
    int32_t fresh = 0;
    Talise_fn_IsJustActivated(her, &fresh);
    EXPECT_EQ(fresh, 1);
    for (int s = 0; s < 5; ++s) Frame();
    Talise_fn_IsJustActivated(her, &fresh);
    EXPECT_EQ(fresh, 0) << "5 s later";
}

} // namespace
