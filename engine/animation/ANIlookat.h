// Two bones of a skeleton (channels 0 and 1, a neck and a head) turned
// towards a point within the limits of their kind, relaxing back to the rest
// direction when the playing item does not allow the turn.
#pragma once

#include <cstdint>

#include "engine/animation/ANIstruct.h"

struct MATH_tdst_Vector;

// Item flag that allows the turn while the item plays.
constexpr uint8_t ACT_C_ItemFlag_LookAt = 0x04;

// The yaw from one direction to another in the horizontal plane, radians in [-pi, pi].
float OBJ_YawBetween(const MATH_tdst_Vector *from, const MATH_tdst_Vector *to);
// The pitch from one direction to another, wrapped and folded into [-pi/2, pi/2].
float OBJ_PitchBetween(const MATH_tdst_Vector *from, const MATH_tdst_Vector *to);
// Name map: ANI_LookAt = OBJ_LookAt.
// Turns the channel 0 and 1 bones by factor of the way towards target (a
// world point; the zero vector looks ahead). limitType 0-3 chooses the limits;
// fallback looks ahead when the target is well beyond them; unlimited lifts
// them; channel 1 takes channel 0's yaw (copyYaw), none (zeroYaw) or a third.
void OBJ_LookAt(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *target, float factor, int limitType, int fallback,
                int unlimited, int copyYaw, int zeroYaw);
