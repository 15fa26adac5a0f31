// The companion's orientation behaviour: steps that carry her from her pose
// to a target position, sight and up over a duration, then play a closing
// action and hand track 2 to a stored function. The traversal and the hurt
// reaction set one step and start it.
// Objects that run without her call these with an empty entry 1: they then answer 0 and change nothing.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// The most steps one behaviour holds.
constexpr int32_t Talise_C_MaxTransitionSteps = 1;
// The function key of the driver track (track 1).
constexpr uint32_t Talise_C_OrientDriverKey = 0x0a000503;
// A step target component that keeps her own.
constexpr float Talise_C_Keep = 100000.0f;

// Number of steps (traced when outside 1..the most) and the first step.
void Talise_fn_SetNbBhv_OrientToObjectTransitions(OBJ_tdst_GameObject *companion, int32_t n);
// One step's targets (position relative to her father when she has one),
// duration, opening action (-1 none), fit flag, end mode, the function key
// that follows the last step (0 none) and the closing action (-1 none). A
// duration <= 0 is traced and stored; a step past the most is traced only.
void Talise_fn_TransitionToBhv_OrientToObject(OBJ_tdst_GameObject *companion, int32_t step,
                                              const MATH_tdst_Vector *position, const MATH_tdst_Vector *sight,
                                              const MATH_tdst_Vector *up, float time, int32_t action, int32_t fit,
                                              int32_t mode, uint32_t function, int32_t closeAction);
// Starts the current step: stores her pose, plays its action, puts the driver on track 1.
void Talise_fn_StartOrientBehaviour(OBJ_tdst_GameObject *companion, int32_t stop, int32_t endMode);
// Makes the running action last the time (a time <= 0 keeps the rate).
void Talise_fn_FitActionToTime(OBJ_tdst_GameObject *companion, float time);
// The driver track: one frame of the current step.
int Talise_OrientDriverTrack();
