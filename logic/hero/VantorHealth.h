// The hero's health, power tanks, time powers and the queries other models make of him. Each procedure takes the hero
// first and gives its results through addresses.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// One loop's draw from the linked source (30 without one); empty 1 when the source ran dry.
void Vantor_fn_Heal(OBJ_tdst_GameObject *hero, int32_t *empty);
// A power tank, or a power unit when the tanks are full.
void Vantor_fn_AddPowerCloud(OBJ_tdst_GameObject *hero);
// One hit point a second while the global regeneration switch is on.
void Vantor_fn_Regenerate(OBJ_tdst_GameObject *hero);
// Ends or cuts a time-power effect.
void Vantor_fn_ResetTimePower(OBJ_tdst_GameObject *hero, int32_t keepLevels);
// In class 23 ends the time power: the combat manager unfrozen, its effect
// ending, the end sound and the power glow off; reset 1 also draws the sword
// (action 527). Outside class 23 nothing.
void Vantor_fn_EndTimePower(OBJ_tdst_GameObject *hero, int32_t reset);
// Back to the checkpoint marker's record, detached, in movement.
void Vantor_fn_ResetForCheckpoint(OBJ_tdst_GameObject *hero);
// Track 0x3300581d on the hero: the link (word 15) dropped and the rewind
// screen effect (word 914) told to end, the step the checkpoint reset takes.
constexpr uint32_t Vantor_C_RewindEffectEndKey = 0x3300581d;
int Vantor_trk_RewindEffectEnd();
// Stores the camera hint (the zero vector clears it) and tells the camera whether one is set.
void Vantor_fn_SetCameraHint(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector *hint);
// The camera hint.
void Vantor_fn_GetCameraHint(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out);
// The position of the body point object.
void Vantor_fn_GetBodyPointPos(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out);
// The word at byte 1788.
void Vantor_fn_GetVar1788(OBJ_tdst_GameObject *hero, int32_t *out);
// The ready flag (that word, mb_MoveToDone): 0 while the hero still walks to
// where a move command (2/241) sent him.
inline void Vantor_fn_GetReadyFlag(OBJ_tdst_GameObject *hero, int32_t *out) { Vantor_fn_GetVar1788(hero, out); }
// The hit points.
void Vantor_fn_iGetHealth(OBJ_tdst_GameObject *hero, int32_t *out);
// The kind of the game-over state (the death cause word, at byte 3608, which
// the enemies read by its offset).
void Vantor_fn_iGetStateKind(OBJ_tdst_GameObject *hero, int32_t *out);
inline constexpr auto &Vantor_fn_GetVar3608 = Vantor_fn_iGetStateKind;
// Stores the start mode (1..10) a restart from the checkpoint uses; other values do nothing.
void Vantor_fn_SetStartMode(OBJ_tdst_GameObject *hero, int32_t mode);
// 0 in modes 4, 21, action 59 or without hit points; else 1.
void Vantor_fn_bIsHittable(OBJ_tdst_GameObject *hero, int32_t *out);
// 0 while the hero is busy (mode 4) or plays action 523 or 524, else 1; level
// scripts ask the same as whether he is available.
void Vantor_fn_bCanEnterVision(OBJ_tdst_GameObject *hero, int32_t *out);
inline constexpr auto &Vantor_fn_bIsAvailable = Vantor_fn_bCanEnterVision;
// 1 when the sword is ready in the combat stance.
void Vantor_fn_bIsSwordReady(OBJ_tdst_GameObject *hero, int32_t *out);
// 0 while the action is 89, else 1.
void Vantor_fn_bNotInAction89(OBJ_tdst_GameObject *hero, int32_t *out);
// 1 in water or with a drinkable source near.
void Vantor_fn_bCanDrinkAhead(OBJ_tdst_GameObject *hero, int32_t *out);
// The nearest heal source the registry lists within the reach of the hero,
// its height from below under to above over his feet; 0 when none.
uint32_t Vantor_FindHealSource(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *registry, float reach, float below,
                               float above);
// The state code enemies read.
void Vantor_fn_iGetStateCodeA(OBJ_tdst_GameObject *hero, int32_t *out);
// The same under the name the antagonist's doubles read it by (the hero's fight state).
inline constexpr auto &Vantor_fn_GetFightState = Vantor_fn_iGetStateCodeA;
// The state code enemies and level scripts read.
void Vantor_fn_iGetStateCodeB(OBJ_tdst_GameObject *hero, int32_t *out);
// Name map: Vantor_fn_SetGlobalFlag46 = Vantor_fn_SetGlobalProgressBit.
// Sets bit 1, 2 or 4 (kind 0, 1, 2) of the global-state progress word.
void Vantor_fn_SetGlobalProgressBit(OBJ_tdst_GameObject *hero, int32_t kind);
// Traces bits 0..2 of the global-state progress word; no effect.
void Vantor_fn_TraceGlobalFlags(OBJ_tdst_GameObject *hero);
// Runs a stats command of the button sequences.
void Vantor_fn_bApplyStatsCommand(OBJ_tdst_GameObject *hero, int32_t *done, int32_t command);

// Places and faces the hero (a zero vector leaves that part) and returns him to movement.
void Vantor_fn_ApplyPlacement(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector *position,
                              const MATH_tdst_Vector *sight);

// The same procedures under the names the other families give them.
inline void Vantor_fn_LeaveMode23(OBJ_tdst_GameObject *hero, int32_t reset) { Vantor_fn_EndTimePower(hero, reset); }
inline void Vantor_fn_iGetCounter(OBJ_tdst_GameObject *hero, int32_t *out) { Vantor_fn_iGetHealth(hero, out); }
inline void Vantor_fn_AdvanceHealthDraw(OBJ_tdst_GameObject *hero, int32_t *empty) { Vantor_fn_Heal(hero, empty); }
inline void Vantor_fn_SetTargetOffset(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector *hint) {
    Vantor_fn_SetCameraHint(hero, hint);
}
