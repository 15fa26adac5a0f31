// The frame step every engine pass reads and the game-time factor of scripts.
// The application's frame clock (app/frame_clock.h) sets them once a frame;
// they live here so that the engine's passes can read them. Main thread only.
#pragma once

extern float TIM_gf_FrameDelta;       // frame step in seconds, read by every consumer
extern float TIM_gf_ScriptTimeFactor; // the game-time factor scripts set (1 normal speed)
// The music clock the sound built-ins keep: while the music time is above 0
// each frame's step is its progress since the last frame, so game time
// follows the music; 0 gives the frame time back to the clock.
extern float TIM_gf_SoundSyncTime;     // the music time
extern float TIM_gf_LastSoundSyncTime; // the music time of the last frame
