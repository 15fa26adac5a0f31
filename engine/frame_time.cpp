/*
 * Defines the shared timing values: zero step, normal script speed, no music.
 */
#include "engine/frame_time.h"

float TIM_gf_FrameDelta = 0.0f;
float TIM_gf_ScriptTimeFactor = 1.0f;
float TIM_gf_SoundSyncTime = 0.0f;
float TIM_gf_LastSoundSyncTime = 0.0f;
