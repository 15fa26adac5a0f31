// What the flying creatures share (the flock flyer, the bat swarm's bats,
// the network flyer): a length clamp, a speed clamp, the arrive step, the
// banking angle's smoothing, the slow-down ramp and the wing beat.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

// The vector shortened to the length when longer.
MATH_tdst_Vector Flight_Clamp(const MATH_tdst_Vector &v, float most);
// The vector rescaled so its length lies in [least, most]; a null vector stays null.
MATH_tdst_Vector Flight_LimitSpeed(const MATH_tdst_Vector &v, float least, float most);
// One arrive step towards the offset d (target - position): zero when |d| is
// not above 0.0001; else v += clamp(d, 0.25) x step, and v takes the speed
// min(|v|, top), lowered to |d| / slowRadius x top when above that, else
// raised to the least speed.
MATH_tdst_Vector Flight_Arrive(const MATH_tdst_Vector &d, const MATH_tdst_Vector &velocity, float step, float top,
                               float slowRadius, float least);
// The signed turn about +z from one velocity to the other times the gain,
// limited to ±0.785398; 0 when either is null.
float Flight_Turn(const MATH_tdst_Vector &from, const MATH_tdst_Vector &to, float gain);
// The banking angle smoothed towards turn x gain (the signed turn about +z
// from one velocity to the other, 0 when either is null), limited to ±0.785398,
// by clamp(dt x 10, 0, 1).
float Flight_Bank(float bank, const MATH_tdst_Vector &from, const MATH_tdst_Vector &to, float gain, float dt);
// The up axis (0, 0, 1) turned about the velocity by the bank.
MATH_tdst_Vector Flight_BankedUp(const MATH_tdst_Vector &velocity, float bank);

// The slow-down ramp: while the slowed bit is set (cleared 10 s after the
// start) the factor falls by dt to 0.05, else it rises by dt to 1.0; below
// 1.0 it is the object's time factor, and 1.0 is written once when the ramp
// gets back there, so the last slowed value does not stay.
float Flight_SlowDown(OBJ_tdst_GameObject *flyer, int32_t *flags, int32_t slowedBit, float start, float factor);
// The wing beat: once the action ends, actions[0] below steep, actions[1]
// below sinking, else actions[2] by the vertical speed; while actions[2]
// plays, the rate eases by dt x 10 towards ((clamp(vz, -1, 4) + 1) / 5) x 20
// + base and becomes animation player 0's play rate.
struct Flight_tdst_Wings {
    int32_t actions[3];
    float steep, sinking, base;
};
void Flight_WingBeat(OBJ_tdst_GameObject *flyer, const Flight_tdst_Wings &wings, float vz, float *rate);

// A beak or claw hits each object once per attack: of the objects met (their
// words), every one but the flyer whose zone-2 tag has a bit of 0x43 and that
// is not yet in the list (at most three, the count beside it) is stored and
// sent the hurt, then handed to the hit step when there is one; beyond three
// the trace "VellBird->fn_CheckForWeaponCollision : Too many objects hit
// during this attack. Ignoring excedent ones".
void Flight_HitOnce(OBJ_tdst_GameObject *flyer, const uint32_t *met, int32_t found, int32_t *count, uint32_t *list,
                    AI_tdst_Message *hurt, void (*hit)(OBJ_tdst_GameObject *flyer, OBJ_tdst_GameObject *victim));
