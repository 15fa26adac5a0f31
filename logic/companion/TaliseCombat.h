// The companion's fight at a distance: joining, the combat track that aims
// at the actor she watches and shoots arrows, and the aim's lead.
// Objects that run without her call these with an empty entry 1: they then answer 0 and change nothing.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t Talise_C_CombatTrackKey = 0x33000764;

// Plays the action and starts the fight (5001 after 28, 5005 after 79).
void Talise_fn_JoinCombat(OBJ_tdst_GameObject *companion, int32_t action);
// Where to aim at a target at T moving with V from the point P with
// projectile speed s: T + t V for the interception time t; P when no
// positive time meets it; T for a target at rest.
void Talise_fn_ComputeIntercept(OBJ_tdst_GameObject *companion, MATH_tdst_Vector *out, const MATH_tdst_Vector *target,
                                float speed, const MATH_tdst_Vector *velocity, const MATH_tdst_Vector *reference);
// The arrow's launch speed for a target at the distance.
float Talise_ShotSpeed(float distance);
// One step of the fight a frame.
int Talise_CombatTrack();
