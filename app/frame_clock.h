// The frame clock and the play time.
//
// Once a frame, TIM_UpdateFrameTime turns the time elapsed on the frame
// stopwatch into the frame step every consumer reads: whole milliseconds, the
// rounding remainder carried to later frames (only a positive remainder is
// ever paid out), clamped to 1..100 ms, scaled by the script time factor.
// A sound position set by a script, a one-off repeat of the previous step, or
// the display's fixed-step option take precedence over elapsed time. Game time
// is the sum of the steps in microseconds. The play time stored in saves is
// game time since the last reset, plus an offset, frozen while a script time
// pause holds. Main thread only.
#pragma once

#include <cstdint>

#include "engine/frame_time.h"

// Tick source of the frame stopwatch: by default (null) the processor clock
// with the rate the clock singleton measured; tests install their own.
using TIM_TickSource = uint64_t (*)();
void TIM_SetTickSource(TIM_TickSource source, uint64_t ticksPerMicrosecond);
// Above 0: every frame reads as that many µs elapsed, whatever the stopwatch
// says, so a run whose input is scripted by frame plays the same on any machine;
// the real time (TIM_GetTimeSeconds: a double click's gap, the scripts' real
// clock) then advances by the same steps. 0 goes back to elapsed time.
void TIM_SetFixedElapsed(int64_t microseconds);
// True with the fixed steps' clock in seconds while a fixed step is set.
bool TIM_GetFixedSeconds(double *seconds);

class Stopwatch {
public:
    uint64_t GetTicks() const;
    void Start();
    void Restart();

private:
    uint64_t m_start = 0;
    uint64_t m_accumulated = 0;
    bool m_running = false;
};

extern uint64_t TIM_gull_CurrentTime;  // µs of the stopwatch at this frame's update
extern uint64_t TIM_gull_PreviousTime; // the same at the previous update
extern int64_t TIM_gll_FrameDelta;     // µs of game time this frame, after scaling
extern uint64_t TIM_gull_GameTime;     // µs of game time since the last reset
extern float TIM_gf_GameTime;          // game time in seconds
extern float TIM_gf_RealFrameDelta;    // frame step in seconds before scaling
extern int64_t TIM_gll_Carry;          // rounding remainder not yet paid out
extern int TIM_gi_RepeatDelta;         // the next update reuses the previous step once
extern uint64_t TIM_gull_PlayTimeOffset;
extern uint64_t TIM_gull_PlayTimeStart;
extern uint64_t TIM_gull_PlayTimeStop; // all ones while no script time pause holds

float TIM_GetTimeSeconds();
void TIM_UpdateFrameTime();
// Waits until the frame stopwatch is a whole step (1 ms) past this frame's
// update, so the main loop never runs more than one frame a millisecond.
void TIM_WaitForFrameStep();
void TIM_InitFrameClock();
void TIM_Reset();
// Game time moved (the time recorder sets it back after a rewind).
void TIM_SetGameTime(uint64_t microseconds);
void TIM_ResetPlayTime();
// Name map: TIM_SetPlayTime = TIM_SetPlayTimeSeconds.
void TIM_SetPlayTimeSeconds(uint32_t seconds);
int64_t TIM_GetPlayTimeSeconds();
