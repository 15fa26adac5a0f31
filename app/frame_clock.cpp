/*
 * Turns a running stopwatch into the frame delta and game time that the rest of the game reads.
 * Once a frame, TIM_UpdateFrameTime takes a new reading, chooses where the delta comes from,
 * bounds it, scales it by the script time factor and adds it to the game time. Play time is not
 * counted separately: it is worked out from game time, a start mark and an offset.
 * TIM_InitFrameClock must run first, since it starts the stopwatch and zeroes the totals.
 */
#include "app/frame_clock.h"

#include "platform/thread.h"

#include "ai/ai.h"
#include "graphics/display.h"
#include "base/clock.h"

namespace {

constexpr int64_t kStep = 1000;
constexpr int64_t kMinDelta = 1000;
constexpr int64_t kMaxDelta = 100000;
constexpr float kMaxDeltaSeconds = 0.1f;

TIM_TickSource g_tickSource = nullptr; // null: the processor clock
int64_t g_fixedElapsed = 0;             // above 0: what every frame reads as elapsed, in µs
uint64_t g_fixedClock = 0;              // µs of the fixed steps since the stopwatch's restart
uint64_t g_ticksPerMicrosecond = 0;
Stopwatch g_frameStopwatch;

uint64_t ReadTicks() { return g_tickSource ? g_tickSource() : zyl::Clock::ReadTicks(); }

// A rate below one tick per microsecond would divide by zero: such a counter
// counts as one tick per microsecond.
uint64_t TicksPerMicrosecond() {
    uint64_t rate = g_tickSource ? g_ticksPerMicrosecond : zyl::Clock::GetInstance()->m_ulTicksPerMicrosecond;
    return rate ? rate : 1;
}

uint64_t StopwatchMicroseconds() { return g_frameStopwatch.GetTicks() / TicksPerMicrosecond(); }

// Elapsed time rounded to the nearest millisecond (halves up), the remainder
// carried; a positive carry is paid out a millisecond at a time.
int64_t QuantisedDelta() {
    int64_t diff = int64_t(TIM_gull_CurrentTime - TIM_gull_PreviousTime);
    // With frames of 16400 µs the delta is 16000 and the carry grows to 400, then 800; the third
    // frame reaches 1200, pays out 1000 for a delta of 17000 and keeps 200.
    int64_t delta = ((diff + kStep / 2) / kStep) * kStep;
    TIM_gll_Carry += diff - delta;
    // A negative carry takes nothing off the delta; it only puts off the next payout.
    while (TIM_gll_Carry >= kStep) {
        TIM_gll_Carry -= kStep;
        delta += kStep;
    }
    // Time above the cap is dropped, not carried, so a long stall slows the game instead of making
    // it catch up.
    return delta >= kMaxDelta ? kMaxDelta : delta;
}

// Ends every level of a script time pause at once.
void EndScriptTimePause() {
    if (AI_gi_TimePauseCount > 0) {
        // With three nested pauses the count falls to 1, and one resume call stands for all three.
        AI_gi_TimePauseCount = 1;
        AI_EvalFunc_TIMEResume_C();
    }
}

} // namespace

uint64_t TIM_gull_CurrentTime = 0;
uint64_t TIM_gull_PreviousTime = 0;
int64_t TIM_gll_FrameDelta = 0;
uint64_t TIM_gull_GameTime = 0;
float TIM_gf_GameTime = 0.0f;
float TIM_gf_RealFrameDelta = 0.0f;
int64_t TIM_gll_Carry = 0;
int TIM_gi_RepeatDelta = 0;
uint64_t TIM_gull_PlayTimeOffset = 0;
uint64_t TIM_gull_PlayTimeStart = 0;
// All bits set means that play time has not been stopped and follows the game time.
uint64_t TIM_gull_PlayTimeStop = ~uint64_t(0);

// A null source returns to the processor clock and its own rate. The stopwatch keeps a start value
// from the former source, so restart it after a change.
void TIM_SetTickSource(TIM_TickSource source, uint64_t ticksPerMicrosecond) {
    g_tickSource = source;
    g_ticksPerMicrosecond = ticksPerMicrosecond;
}

void TIM_SetFixedElapsed(int64_t microseconds) { g_fixedElapsed = microseconds; }

bool TIM_GetFixedSeconds(double *seconds) {
    if (g_fixedElapsed <= 0) return false;
    *seconds = double(g_fixedClock) * 1e-6;
    return true;
}

uint64_t Stopwatch::GetTicks() const { return m_running ? m_accumulated + (ReadTicks() - m_start) : m_accumulated; }

void Stopwatch::Start() {
    m_start = ReadTicks();
    m_running = true;
}

void Stopwatch::Restart() {
    m_accumulated = 0;
    m_running = false;
    Start();
}

float TIM_GetTimeSeconds() {
    return float(g_fixedElapsed > 0 ? g_fixedClock : StopwatchMicroseconds()) * 1e-6f;
}

void TIM_UpdateFrameTime() {
    TIM_gull_PreviousTime = TIM_gull_CurrentTime;
    TIM_gull_CurrentTime = StopwatchMicroseconds();

    int64_t delta;
    // Sound sync comes first, then a one-time repeat of the last delta, then the fixed or measured
    // time. While sound sync is active, a repeat request stays pending.
    if (TIM_gf_SoundSyncTime > 0.0f) {
        delta = int64_t((TIM_gf_SoundSyncTime - TIM_gf_LastSoundSyncTime) * 1000000.0f);
        TIM_gf_LastSoundSyncTime = TIM_gf_SoundSyncTime;
    } else if (TIM_gi_RepeatDelta) {
        delta = TIM_gll_FrameDelta;
        TIM_gi_RepeatDelta = 0;
    } else {
        delta = g_fixedElapsed > 0 ? g_fixedElapsed : QuantisedDelta();
    }
    // The fixed clock advances every frame, even when sound sync or a repeat supplied the delta.
    if (g_fixedElapsed > 0) g_fixedClock += uint64_t(g_fixedElapsed);
    // A zero or negative delta becomes 1 ms before scaling.
    if (delta <= kMinDelta) delta = kMinDelta;

    float seconds = float(delta) * 1e-6f;
    if (seconds >= kMaxDeltaSeconds) seconds = kMaxDeltaSeconds;
    TIM_gf_RealFrameDelta = seconds;
    TIM_gll_FrameDelta = int64_t(float(delta) * TIM_gf_ScriptTimeFactor);
    TIM_gf_FrameDelta = TIM_gf_ScriptTimeFactor * seconds;

    DisplayData *display = GFX_gpst_CurrentDisplay;
    // This override comes after the scaling, so such a display advances by exactly 1 ms whatever
    // the script factor; the real frame delta keeps its value.
    if (display && (display->ul_Options & DISPLAY_OPTION_FIXED_STEP)) {
        TIM_gf_FrameDelta = 0.001f;
        TIM_gll_FrameDelta = kStep;
    }
    TIM_gull_GameTime += uint64_t(TIM_gll_FrameDelta);
    // Deriving the float from the integer total keeps rounding errors from adding up.
    TIM_gf_GameTime = float(TIM_gull_GameTime) * 1e-6f;
}

void TIM_WaitForFrameStep() {
    uint64_t due = TIM_gull_CurrentTime + kStep;
    for (uint64_t now = StopwatchMicroseconds(); now < due;) {
        // Rounds up to whole milliseconds, so 400 µs left means a sleep of 1 and never a spin on
        // 0. The loop measures again in case the sleep ended early.
        plat::Sleep(unsigned((due - now + 999) / 1000));
        uint64_t later = StopwatchMicroseconds();
        // A clock that real time does not move (a test's own) is not waited for.
        if (later == now) return;
        now = later;
    }
}

void TIM_InitFrameClock() {
    g_frameStopwatch.Restart();
    g_fixedClock = 0;
    TIM_gll_FrameDelta = 0;
    TIM_gull_CurrentTime = 0;
    TIM_gull_PreviousTime = 0;
    TIM_gull_GameTime = 0;
    TIM_gull_PlayTimeOffset = 0;
    TIM_gull_PlayTimeStart = 0;
}

void TIM_Reset() {
    TIM_InitFrameClock();
    TIM_gll_Carry = 0;
}

void TIM_SetGameTime(uint64_t microseconds) {
    TIM_gull_GameTime = microseconds;
    TIM_gf_GameTime = float(TIM_gull_GameTime) * 1e-6f;
}

void TIM_ResetPlayTime() {
    EndScriptTimePause();
    TIM_gull_PlayTimeOffset = 0;
    TIM_gull_PlayTimeStart = TIM_gull_GameTime;
}

void TIM_SetPlayTimeSeconds(uint32_t seconds) {
    EndScriptTimePause();
    // Widening before the multiplication matters: in 32 bits the product would wrap from 4295
    // seconds on.
    TIM_gull_PlayTimeOffset = uint64_t(seconds) * 1000000u;
    TIM_gull_PlayTimeStart = TIM_gull_GameTime;
}

int64_t TIM_GetPlayTimeSeconds() {
    uint64_t end = TIM_gull_PlayTimeStop == ~uint64_t(0) ? TIM_gull_GameTime : TIM_gull_PlayTimeStop;
    // An offset of 90 s, a start at 5 s and a game time of 12.5 s give 97.5 s, answered as 97. The
    // signed result lets a stop mark before the start show as negative and become 0.
    int64_t elapsed = int64_t(TIM_gull_PlayTimeOffset + end - TIM_gull_PlayTimeStart);
    return elapsed < 0 ? 0 : elapsed / 1000000;
}
