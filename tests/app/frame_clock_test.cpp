#include "app/frame_clock.h"

#include "ai/ai.h"
#include "graphics/display.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A tick source the test moves by hand: 1 tick = 1 µs.
uint64_t g_now = 0;
uint64_t ManualTicks() { return g_now; }

class FrameClock : public ::testing::Test {
protected:
    void SetUp() override {
        TIM_SetTickSource(ManualTicks, 1);
        g_now = 5000000; // the counter does not start at 0
        TIM_gf_SoundSyncTime = 0.0f;
        TIM_gf_LastSoundSyncTime = 0.0f;
        TIM_gi_RepeatDelta = 0;
        TIM_gf_ScriptTimeFactor = 1.0f;
        TIM_gull_PlayTimeStop = ~uint64_t(0);
        AI_gi_TimePauseCount = 0;
        GFX_gpst_CurrentDisplay = nullptr;
        TIM_InitFrameClock();
        TIM_Reset();
    }
    void TearDown() override {
        GFX_gpst_CurrentDisplay = nullptr;
        TIM_SetFixedElapsed(0);
        TIM_SetTickSource(nullptr, 0);
    }
    // Advances the counter by the given µs and runs one update.
    void Frame(uint64_t microseconds) {
        g_now += microseconds;
        TIM_UpdateFrameTime();
    }
};

struct SteadyRate {
    const char *name;
    uint64_t frame;                // µs between updates
    std::vector<int64_t> deltas;   // expected frame deltas in µs
    std::vector<int64_t> carries;  // expected carry after each frame
};

TEST_F(FrameClock, shouldQuantiseSteadyFrameRatesAndPayOutOnlyPositiveCarry) {
    const SteadyRate cases[] = {
        // 1.6 ms rounds up to 2 ms; the negative carry is never repaid.
        {"1.6 ms", 1600, {2000, 2000, 2000, 2000}, {-400, -800, -1200, -1600}},
        // 1.4 ms rounds down; the carry grows by 0.4 ms and pays 1 ms once it reaches it.
        {"1.4 ms", 1400, {1000, 1000, 2000, 1000, 2000, 1000}, {400, 800, 200, 600, 0, 400}},
        // Half a millisecond rounds up.
        {"1.5 ms", 1500, {2000, 2000}, {-500, -1000}},
    };
    for (const SteadyRate &c : cases) {
        SetUp();
        for (size_t i = 0; i < c.deltas.size(); ++i) {
            Frame(c.frame);
            EXPECT_EQ(TIM_gll_FrameDelta, c.deltas[i]) << c.name << " frame " << i;
            EXPECT_EQ(TIM_gll_Carry, c.carries[i]) << c.name << " frame " << i;
        }
    }
}

TEST_F(FrameClock, shouldClampALongFrameTo100msAndLoseTheExcess) {
    Frame(250000);
    EXPECT_EQ(TIM_gll_FrameDelta, 100000);
    EXPECT_FLOAT_EQ(TIM_gf_FrameDelta, 0.1f);
    EXPECT_FLOAT_EQ(TIM_gf_RealFrameDelta, 0.1f);
    EXPECT_EQ(TIM_gll_Carry, 0);
    EXPECT_EQ(TIM_gull_GameTime, 100000u);
}

TEST_F(FrameClock, shouldRaiseAVeryShortFrameToOneMillisecond) {
    Frame(300);
    EXPECT_EQ(TIM_gll_FrameDelta, 1000);
    EXPECT_EQ(TIM_gll_Carry, 300);
    Frame(0);
    EXPECT_EQ(TIM_gll_FrameDelta, 1000);
    EXPECT_EQ(TIM_gull_GameTime, 2000u);
}

TEST_F(FrameClock, shouldScaleGameTimeButNotTheRealDelta) {
    TIM_gf_ScriptTimeFactor = 0.5f;
    Frame(20000);
    EXPECT_FLOAT_EQ(TIM_gf_FrameDelta, 0.01f);
    EXPECT_FLOAT_EQ(TIM_gf_RealFrameDelta, 0.02f);
    EXPECT_EQ(TIM_gll_FrameDelta, 10000);
    EXPECT_EQ(TIM_gull_GameTime, 10000u);
    EXPECT_NEAR(TIM_gf_GameTime, 0.01f, 1e-7f);
}

TEST_F(FrameClock, shouldStepOneMillisecondWithTheFixedStepOptionWhateverTheFactor) {
    DisplayData display{};
    display.ul_Options = DISPLAY_OPTION_FIXED_STEP;
    GFX_gpst_CurrentDisplay = &display;
    TIM_gf_ScriptTimeFactor = 3.0f;
    Frame(40000);
    Frame(7000);
    EXPECT_EQ(TIM_gll_FrameDelta, 1000);
    EXPECT_FLOAT_EQ(TIM_gf_FrameDelta, 0.001f);
    EXPECT_EQ(TIM_gull_GameTime, 2000u);
    display.ul_Options = 0;
    Frame(7000);
    EXPECT_EQ(TIM_gll_FrameDelta, 21000);
}

TEST_F(FrameClock, shouldStepTheFixedElapsedTimeWhateverTheStopwatchSays) {
    TIM_SetFixedElapsed(17000);
    TIM_gf_ScriptTimeFactor = 0.5f;
    Frame(250000);
    EXPECT_EQ(TIM_gll_FrameDelta, 8500) << "scaled like elapsed time";
    TIM_gf_ScriptTimeFactor = 1.0f;
    Frame(300);
    EXPECT_EQ(TIM_gll_FrameDelta, 17000);
    EXPECT_EQ(TIM_gull_GameTime, 25500u);
    EXPECT_EQ(TIM_gll_Carry, 0) << "no remainder of the stopwatch is kept for later";
    TIM_SetFixedElapsed(0);
    Frame(4000);
    EXPECT_EQ(TIM_gll_FrameDelta, 4000) << "back to the stopwatch";
}

// A fast machine runs 30 fixed 17 ms frames in far less real time; the real
// clock keeps to the steps, so two clicks 30 frames apart are never one double
// click there.
TEST_F(FrameClock, shouldAdvanceTheRealTimeByTheFixedStepsWhateverTheStopwatchSays) {
    TIM_SetFixedElapsed(17000);
    for (int i = 0; i < 30; ++i) Frame(1000);
    EXPECT_NEAR(TIM_GetTimeSeconds(), 0.51f, 1e-6f);
    g_now += 5000000;
    EXPECT_NEAR(TIM_GetTimeSeconds(), 0.51f, 1e-6f) << "between frames it stands still";
    TIM_Reset();
    EXPECT_EQ(TIM_GetTimeSeconds(), 0.0f) << "restarted with the stopwatch";
    TIM_SetFixedElapsed(0);
    Frame(4000);
    EXPECT_NEAR(TIM_GetTimeSeconds(), 0.004f, 1e-7f) << "back to the stopwatch";
}

TEST_F(FrameClock, shouldFollowTheSoundPositionOverElapsedTime) {
    TIM_gf_SoundSyncTime = 0.25f;
    TIM_gf_LastSoundSyncTime = 0.2f;
    Frame(16000);
    EXPECT_NEAR(double(TIM_gll_FrameDelta), 50000.0, 2.0);
    EXPECT_FLOAT_EQ(TIM_gf_LastSoundSyncTime, 0.25f);
    Frame(16000); // the sound did not move: the minimum step
    EXPECT_EQ(TIM_gll_FrameDelta, 1000);
    EXPECT_EQ(TIM_gll_Carry, 0) << "elapsed time is not consulted while a sound leads";
}

TEST_F(FrameClock, shouldRepeatThePreviousDeltaOnceOnRequest) {
    Frame(33000);
    TIM_gi_RepeatDelta = 1;
    Frame(400000); // a long streaming load
    EXPECT_EQ(TIM_gll_FrameDelta, 33000);
    EXPECT_EQ(TIM_gi_RepeatDelta, 0);
    Frame(16000);
    EXPECT_EQ(TIM_gll_FrameDelta, 16000);
}

TEST_F(FrameClock, shouldRestartTheStopwatchOnReset) {
    Frame(20000);
    Frame(1400);
    g_now += 999999;
    TIM_Reset();
    EXPECT_EQ(TIM_gull_GameTime, 0u);
    EXPECT_EQ(TIM_gll_Carry, 0);
    Frame(16000);
    EXPECT_EQ(TIM_gull_CurrentTime, 16000u);
    EXPECT_EQ(TIM_gll_FrameDelta, 16000);
    EXPECT_NEAR(TIM_GetTimeSeconds(), 0.016f, 1e-7f);
}

TEST_F(FrameClock, shouldFreezePlayTimeWhileAScriptPauseHoldsIt) {
    TIM_SetPlayTimeSeconds(100);
    for (int i = 0; i < 30; ++i) Frame(100000); // 3 s of game time
    EXPECT_EQ(TIM_GetPlayTimeSeconds(), 103);
    TIM_gull_PlayTimeStop = TIM_gull_GameTime;
    for (int i = 0; i < 30; ++i) Frame(100000);
    EXPECT_EQ(TIM_GetPlayTimeSeconds(), 103);
}

TEST_F(FrameClock, shouldEndEveryScriptPauseLevelWhenPlayTimeIsReset) {
    AI_EvalFunc_TIMEPause_C();
    AI_EvalFunc_TIMEPause_C();
    Frame(50000);
    TIM_ResetPlayTime();
    EXPECT_EQ(AI_gi_TimePauseCount, 0);
    EXPECT_EQ(TIM_gull_PlayTimeStart, TIM_gull_GameTime);
    EXPECT_EQ(TIM_GetPlayTimeSeconds(), 0);
}

TEST_F(FrameClock, shouldDivideTicksByTheRateAndSurviveARateOfZero) {
    TIM_SetTickSource(ManualTicks, 3000); // a 3 GHz counter
    TIM_Reset();
    Frame(3000 * 16000);
    EXPECT_EQ(TIM_gll_FrameDelta, 16000);
    TIM_SetTickSource(ManualTicks, 0);
    Frame(20000);
    EXPECT_EQ(TIM_gull_CurrentTime, 20000u + 16000u * 3000u);
}

// The wait reads the clock until it is a millisecond past the last update;
// a clock that real time never moves is left at once.
uint64_t g_reads = 0;
uint64_t CreepingTicks() { return g_now += 150, ++g_reads, g_now; }

TEST_F(FrameClock, shouldWaitForAWholeMillisecondOfTheFrameClockBetweenFrames) {
    Frame(400);
    uint64_t updated = TIM_gull_CurrentTime;
    TIM_SetTickSource(CreepingTicks, 1);
    g_reads = 0;
    TIM_WaitForFrameStep();
    TIM_UpdateFrameTime();
    EXPECT_GE(TIM_gull_CurrentTime - updated, 1000u);
    EXPECT_LE(TIM_gull_CurrentTime - updated, 1000u + 2 * 150u);
    EXPECT_GE(g_reads, 6u);

    TIM_SetTickSource(ManualTicks, 1);
    uint64_t stopped = g_now;
    TIM_WaitForFrameStep();
    EXPECT_EQ(g_now, stopped);
}

TEST(FramePacing, shouldNeverRunTwoFramesWithinOneMillisecondOfTheRealClock) {
    TIM_InitFrameClock();
    TIM_UpdateFrameTime();
    for (int frame = 0; frame < 20; ++frame) {
        uint64_t previous = TIM_gull_CurrentTime;
        TIM_WaitForFrameStep();
        TIM_UpdateFrameTime();
        EXPECT_GE(TIM_gull_CurrentTime - previous, 1000u) << frame;
    }
}

TEST_F(FrameClock, shouldAnswerZeroPlayTimeWhenTheStartLiesAhead) {
    for (int i = 0; i < 20; ++i) Frame(100000);
    TIM_ResetPlayTime();
    TIM_gull_PlayTimeStop = 0; // a stop before the start: negative elapsed time
    EXPECT_EQ(TIM_GetPlayTimeSeconds(), 0);
}

} // namespace
