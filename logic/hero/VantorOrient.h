// The hero's orientation transitions: up to two steps, each a target
// position (world, or relative to the hero's father when attached; the
// marker 100000 in all three components means none), sight, axis, time,
// action (-2 none), whether the action is fitted to the step's time, a value
// and the track to run afterwards. The caller declares the count, fills the
// steps and starts the orientation track (0xbb000014) on track 2, which
// plays them.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// A count outside 1..2 is traced and stored all the same; the step restarts at 0.
void Vantor_fn_SetNbBhv_OrientToObjectTransitions(OBJ_tdst_GameObject *hero, int32_t i_NbTransitions);
// Fills step 0 or 1 (another step is traced and refused); a time of 0 or
// less is traced and stored. next is a script-function reference.
void Vantor_fn_TransitionToBhv_OrientToObject(OBJ_tdst_GameObject *hero, int32_t step, const MATH_tdst_Vector *position,
                                              const MATH_tdst_Vector *sight, const MATH_tdst_Vector *axis,
                                              float f_Time, int32_t action, int32_t fit, uint32_t next, int32_t value);
// Records the start, plays the current step's action (fitted when asked),
// stops the hero when stopMotion is 1 and puts the orientation track on track 2.
void Vantor_fn_StartOrientToTarget(OBJ_tdst_GameObject *hero, int32_t stopMotion, int32_t value);
// The channel's rate that makes the current action item last seconds; at
// most 255 (traced). An item of no length fitted to no time keeps the rate (traced).
void Vantor_fn_FitAnimToTime(OBJ_tdst_GameObject *hero, int32_t channel, float seconds);
// While the action item is 0: moves toward step 0's target by frame time x
// rate (x and y; z too in action 405).
void Vantor_fn_SlideToOrientTarget(OBJ_tdst_GameObject *hero, float rate);

// The orientation track (row 361): each frame moves and turns the hero from
// the step's start towards its targets (carried along by a turning father);
// when the step's time is over plays its end action (-1 the stick's movement
// action, -2 none) and starts the next step or hands track 2 to the step's
// next behaviour. A step of no time ends in its first frame. While in wall
// run (id 1051) a wall of surface flag 0x10000 ends in a fall and a wall
// that turns against the run hands over to the wall-run end.
int Vantor_bhv_OrientToObject();

// The same procedure under the name of the behaviour families.
inline void Vantor_fn_FitActionSpeedToTime(OBJ_tdst_GameObject *hero, int32_t channel, float duration) {
    Vantor_fn_FitAnimToTime(hero, channel, duration);
}
