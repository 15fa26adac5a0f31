// The frame step every engine pass reads and the game-time factor of scripts.
// The application's frame clock (app/frame_clock.h) sets them once a frame;
// they live here so that the engine's passes can read them. Main thread only.
#pragma once

extern float TIM_gf_FrameDelta;       // frame step in seconds, read by every consumer
extern float TIM_gf_ScriptTimeFactor; // the game-time factor scripts set (1 normal speed)
