// The swing pole (SwingPole): a bar or branch the hero grabs and swings on.
// The pole only leans and oscillates: its sight turns from the rest sight
// towards the hanging hero by up to 5 degrees (its lean, 0..1, follows the
// hanging distance up to 2.5 m) plus up to 5 degrees of a damped
// oscillation (30 rad/s, amplitude falling 2 a second). The hero sets how
// he grabbed it, feeds it the point he hangs from every frame, and starts
// the free swing on track 2 when he lets go. The level data runs the
// initialisation once. Procedures take the pole first.
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"
#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t SwingPole_C_InitKey = AIModel_RowKey(774);
constexpr uint32_t SwingPole_C_FreeSwingKey = AIModel_RowKey(775);

// 0 and 1 clear the lean, the amplitude and the phase, 2 sets the lean and
// the amplitude to 1; another type traces and changes nothing. Each plays the grab effect.
void SwingPole_fn_SetGrabType(OBJ_tdst_GameObject *pole, int32_t type);
// Plays the grab effect and swings on alone from the current sight (track 2).
void SwingPole_fn_StartSwing(OBJ_tdst_GameObject *pole);
// One frame of the swing under the hero hanging from the point.
void SwingPole_fn_UpdateSwing(OBJ_tdst_GameObject *pole, const MATH_tdst_Vector *point);

int SwingPole_InitTrack();
int SwingPole_FreeSwingTrack();
void SwingPole_RegisterTracks();
