// The bat swarm: up to 15 bats drawn as the elements of one type-31 modifier
// on the swarm object (no object per bat). The swarm keeps each bat's
// position and velocity and its element; removing a bat moves the later
// ones down, so bats 0 to the alive count - 1 are always the live ones. It
// generates them in waves under the ceiling or in a sphere around its source
// object (the flock's scattering, Flock_ScatterPoint) and saves its killed
// count under its owner key.
//   BatSwarm_fn_GenerateA, _GenerateB   BatSwarm_fn_GenerateUnderCeiling, _GenerateInSphere
//   BatSwarm_Track647                   BatSwarm_WakeTrack
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

constexpr int32_t BatSwarm_C_Bats = 15;
constexpr uint32_t BatSwarm_C_MessageKey = 0x33000d6c, BatSwarm_C_InitKey = 0x33000d6d, BatSwarm_C_WakeKey = 0x33000d74,
                   BatSwarm_C_FlightKey = 0x33000d89, BatSwarm_C_GenerateKey = 0x33000d77,
                   BatSwarm_C_ControlKey = 0x33000d78;

void BatSwarm_fn_GenerateUnderCeiling(OBJ_tdst_GameObject *swarm, int32_t *out, int32_t wanted);
void BatSwarm_fn_GenerateInSphere(OBJ_tdst_GameObject *swarm, int32_t *out, int32_t wanted);
// Activates and places element index at the position (unit axes) and counts the bat; a 16th is refused.
void BatSwarm_fn_AddBat(OBJ_tdst_GameObject *swarm, int32_t index, const MATH_tdst_Vector *position);
// 0 when 15 bats are alive; else the last-added index = count unless keepIndex, count + 1, 1.
void BatSwarm_fn_CountBat(OBJ_tdst_GameObject *swarm, int32_t *out, int32_t keepIndex);
// Removes bat index (killed: counted in the saved killed count) and closes the gap; 0 out of range.
void BatSwarm_fn_RemoveBat(OBJ_tdst_GameObject *swarm, int32_t *out, int32_t index, int32_t killed);
// The sum of (bat - other) over the other bats closer than the squared radius.
void BatSwarm_fn_Separation(OBJ_tdst_GameObject *swarm, MATH_tdst_Vector *out, int32_t index, float radius2);
// One seek step of bat index towards the target (Flight_Arrive with the swarm's seek words).
void BatSwarm_fn_Seek(OBJ_tdst_GameObject *swarm, MATH_tdst_Vector *out, const MATH_tdst_Vector *target,
                      const MATH_tdst_Vector *velocity, int32_t index);
// Shows and enables (1) or hides and disables (0) the five linked objects, with control flags 0x18000000.
void BatSwarm_fn_ShowLinked(OBJ_tdst_GameObject *swarm, int32_t show);
void BatSwarm_fn_SaveState(OBJ_tdst_GameObject *swarm);
// A saved killed count above the level object's total is refused (logged): the swarm starts from 0.
void BatSwarm_fn_LoadState(OBJ_tdst_GameObject *swarm);

inline constexpr auto &BatSwarm_fn_GenerateA = BatSwarm_fn_GenerateUnderCeiling;
inline constexpr auto &BatSwarm_fn_GenerateB = BatSwarm_fn_GenerateInSphere;

int BatSwarm_InitTrack();
// Waves (110 or 2/206), leaving (111 or 2/207), kill-all (2/527 with 0x32000000: every bat) and saving (7/1).
int BatSwarm_MessageTrack();
int BatSwarm_Generate();
// Wakes the bats when the hero comes near (groups of alive / 3 + 1 bats take states 1, 2, then 3).
int BatSwarm_WakeTrack();
inline constexpr auto &BatSwarm_Track647 = BatSwarm_WakeTrack;
// Steers up to 15 bats a frame in turn (separation, then seek the hero, or leave past the camera and
// vanish above the screen's top), then moves every bat: speed limits, slowed by the hero, turned by walls.
int BatSwarm_FlightTrack();
// The attacks, the sword's kills (one bat a frame, 0.05 s apart) and the swings that make the swarm idle.
int BatSwarm_Control();
void BatSwarm_RegisterTracks();
