// The hero's pad queries, steering and movement choice. The readings are
// written once a frame by the hero's pad-processing track; these procedures
// only interpret them. Every gated query answers 0 while the hero's controls
// are off (b_ControlsEnabled), which is how cinematics and menus take the
// hero out of the player's hands. A button kind is the small number a latch
// holds (0 none); kind 5 matches any latch but 0. Steering is camera
// relative (the camera is the object of view 0) and holds its angle across
// a camera cut until the stick moves.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

void Vantor_fn_bJoyButton(OBJ_tdst_GameObject *hero, int32_t *out, int32_t pad, int32_t button);
void Vantor_fn_bJoyButtonReleased(OBJ_tdst_GameObject *hero, int32_t *out, int32_t pad, int32_t button);
// 255 while the button is down.
// 1 when controls are on and word 409 (the control mode) is the value, or the value is 5 and the word non-zero.
void Vantor_fn_bTestControlMode(OBJ_tdst_GameObject *hero, int32_t *out, int32_t value);
void Vantor_fn_iJoyButtonValue(OBJ_tdst_GameObject *hero, int32_t *out, int32_t pad, int32_t button);
// The button's last press in the Global press-time table is less than delay
// seconds old; a pad or button outside the table answers 0.
void Vantor_fn_bButtonPressedWithin(OBJ_tdst_GameObject *hero, int32_t *out, int32_t pad, int32_t button, float delay);
void Vantor_fn_bButtonMatches(OBJ_tdst_GameObject *hero, int32_t *out, float delay, int32_t kind);
void Vantor_fn_bDoublePress(OBJ_tdst_GameObject *hero, int32_t *out, float gap, float age, int32_t kind);
void Vantor_fn_bHeldButtonIs(OBJ_tdst_GameObject *hero, int32_t *out, int32_t kind);
void Vantor_fn_bLatchedButton2Is(OBJ_tdst_GameObject *hero, int32_t *out, int32_t kind);
// time > 0: the latched press is less than time old; else it happened this very frame.
void Vantor_fn_bHeldButtonWithin(OBJ_tdst_GameObject *hero, int32_t *out, float time, int32_t kind);
// Not gated: which 0 reads the first stick, any other the second.
void Vantor_fn_bStickForward(OBJ_tdst_GameObject *hero, int32_t *out, float angleLimit, float amountLimit, int32_t which);
// Not gated: the first stick in the camera's frame, horizontal and unit.
void Vantor_fn_GetStickDirection(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out);
// Not gated: the signed steering angle from the stick to the hero's sight
// (which 0 the first stick, else the second); a hero whose sight is vertical
// keeps the last angle.
void Vantor_fn_fGetSteerAngle(OBJ_tdst_GameObject *hero, float *out, int32_t which);
// 0 wait, 1 walk, 2 run: the last threshold of af_MoveThresholds the ratio reaches.
void Vantor_fn_iGetMovementActionBasedOnJoy(OBJ_tdst_GameObject *hero, int32_t *out, float ratio);
void Vantor_fn_ResetPadState(OBJ_tdst_GameObject *hero);
// Controls on, no blocking action, behaviour mode or state (the camera asks).
void Vantor_fn_bHasFreeControl(OBJ_tdst_GameObject *hero, int32_t *out);
// Turns the hero after the camera moved the player's view and resumes
// standing movement in mode 3 (answer 1).
void Vantor_fn_bFaceAndResume(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *direction);

// The same procedures under the names the behaviour families use: a stick
// tap is a button kind of the latches.
inline void Vantor_fn_GetStickAngle(OBJ_tdst_GameObject *hero, float *out, int32_t filtered) {
    Vantor_fn_fGetSteerAngle(hero, out, filtered);
}
inline void Vantor_fn_ResetInputState(OBJ_tdst_GameObject *hero) { Vantor_fn_ResetPadState(hero); }
inline void Vantor_fn_ResetControlState(OBJ_tdst_GameObject *hero) { Vantor_fn_ResetPadState(hero); }
inline void Vantor_fn_bButtonPressedRecently(OBJ_tdst_GameObject *hero, int32_t *out, int32_t pad, int32_t button,
                                             float seconds) {
    Vantor_fn_bButtonPressedWithin(hero, out, pad, button, seconds);
}
inline void Vantor_fn_bStickWithin(OBJ_tdst_GameObject *hero, int32_t *out, float maxAngle, float minDeflection,
                                   int32_t filtered) {
    Vantor_fn_bStickForward(hero, out, maxAngle, minDeflection, filtered);
}
inline void Vantor_fn_bStickTappedRecently(OBJ_tdst_GameObject *hero, int32_t *out, float seconds, int32_t n) {
    Vantor_fn_bButtonMatches(hero, out, seconds, n);
}
inline void Vantor_fn_bStickDoubleTapped(OBJ_tdst_GameObject *hero, int32_t *out, float gap, float age, int32_t n) {
    Vantor_fn_bDoublePress(hero, out, gap, age, n);
}
inline void Vantor_fn_bStickScreenDir(OBJ_tdst_GameObject *hero, int32_t *out, int32_t n) {
    Vantor_fn_bHeldButtonIs(hero, out, n);
}
inline void Vantor_fn_bStickDirection(OBJ_tdst_GameObject *hero, int32_t *out, int32_t n) {
    Vantor_fn_bLatchedButton2Is(hero, out, n);
}

namespace Vantor {

// The raw stick in world axes through the camera of view 0, levelled, its
// length kept (zero without a camera).
MATH_tdst_Vector LevelledStick(OBJ_tdst_GameObject *hero);
// The hero's own pad (mi_PadIndex): the button held down, or pressed less
// than the seconds ago (both 0 while the controls are off).
bool ButtonHeld(OBJ_tdst_GameObject *hero, int32_t button);
bool ButtonPressedWithin(OBJ_tdst_GameObject *hero, int32_t button, float seconds);

} // namespace Vantor
