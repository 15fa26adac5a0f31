// The trap controller (IO_Traps): one model for every mechanical trap of the
// levels, its type (1, 2, 3, 4, 5, 6, 8 or 9; 12 is a type 6 of another
// blade) choosing its weapon parts, motion, reach and hurt values. A trap
// sleeps until triggered (message 110 or at start), then runs on track 2
// through a warm-up (run modes 1-3), an attack that repeats while it stays
// triggered (4-6), a cool-down and a reset (7-9), after which it restarts
// when triggered meanwhile or sleeps again. Its level data puts the
// initialisation row on track 0 (which hands over to the start row, and that
// to the message row), the set-up row on track 4 and the per-frame follow row
// on a track of its own (track 3 in the demo); the save row runs the save.
// Procedures take the trap first.
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t IO_Traps_C_MessageRow = AIModel_RowKey(826);
constexpr uint32_t IO_Traps_C_SetUpRow = AIModel_RowKey(827);
constexpr uint32_t IO_Traps_C_AttackRow = AIModel_RowKey(828);
constexpr uint32_t IO_Traps_C_CleanUpRow = AIModel_RowKey(829);
constexpr uint32_t IO_Traps_C_InitRow = AIModel_RowKey(830);
constexpr uint32_t IO_Traps_C_StartRow = AIModel_RowKey(831);
constexpr uint32_t IO_Traps_C_WarmUpRow = AIModel_RowKey(832);
constexpr uint32_t IO_Traps_C_ResetRow = AIModel_RowKey(833);
constexpr uint32_t IO_Traps_C_FollowRow = 0x330057cb;
constexpr uint32_t IO_Traps_C_SaveRow = 0x320389f6;

// Weapon channels (entries of the trap's skeleton) the parts hang on.
constexpr int32_t IO_Traps_C_FirstChannel = 10, IO_Traps_C_SecondChannel = 20;

// Mode 0 clears track 2; 1, 4 and 7 put the warm-up, attack and reset rows
// there (other modes leave it); the mode's step starts now.
void IO_Traps_fn_SetRunMode(OBJ_tdst_GameObject *trap, int32_t mode);
// A sleeping trap wakes for the activator (0: the hero); a running one only
// cancels a pending stop (warm-up, attack) or queues a restart (reset).
void IO_Traps_fn_Trigger(OBJ_tdst_GameObject *trap, uint32_t activator);
// The stop request of message 111.
void IO_Traps_fn_Stop(OBJ_tdst_GameObject *trap);
// Files the run mode (0 while a stop is pending) under the owner key.
void IO_Traps_fn_SaveState(OBJ_tdst_GameObject *trap);
// A trap running at the save starts again from its warm-up.
void IO_Traps_fn_RestoreState(OBJ_tdst_GameObject *trap);

// Collision-object flag 8 on the trap and its parts, both armed words.
void Trap_fn_Arm(OBJ_tdst_GameObject *trap);
void Trap_fn_Disarm(OBJ_tdst_GameObject *trap);
// The hit test: with the hero within the type's reach, hurts each new victim
// touching the trap (or, when the trap touches nothing, one of its parts).
void Trap_fn_CheckHit(OBJ_tdst_GameObject *trap);

int IO_Traps_MessageTrack();
int IO_Traps_SetUpTrack();
int IO_Traps_AttackTrack();
int IO_Traps_CleanUpTrack();
int IO_Traps_InitTrack();
int IO_Traps_StartTrack();
int IO_Traps_WarmUpTrack();
int IO_Traps_ResetTrack();
// Every frame: the effect objects of types 5 and 9 keep to the trap and
// switch their emission when the wanted type-15 modifier state changes, which
// the trap's type-15 modifiers then take; an armed word changed behind the
// trap's back arms or disarms it.
int IO_Traps_FollowTrack();
int IO_Traps_SaveRow();
void IO_Traps_RegisterTracks();
