// The breakable object (a jar, a crate, a plank): it breaks when the hero's
// sword sweeps through it (Breakable_fn_Break, through the registry's type-10
// list) or on a hurt message whose first integer holds 4 and 1 in its two
// low nibbles, or on message 110. Breaking switches its collision off, frees
// the floor-grid cell it blocked (value 32), starts action 0 of its type-28
// modifier, plays its break sound and, with the hero within 3 m, pushes a
// timed event into the feedback relay; 3 s later it is hidden. Its type
// (0-11) chooses the sound and three tuning values. The level data puts
// the initialisation on track 0 (it hands over to the message track) and
// the resynchronisation on a track of its own. Procedures take the object
// first.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t Breakable_C_InitKey = 0x0800146b;
constexpr uint32_t Breakable_C_MessageKey = 0x0800146a;
constexpr uint32_t Breakable_C_ResyncKey = 0x3200c22c;
constexpr uint32_t Breakable_C_BrokenKey = 0x3300015f;
constexpr uint32_t Breakable_C_DeactivationKey = 0x32001165;
constexpr uint32_t Breakable_C_SaveKey = 0x32034339;

// Unless broken: removes the object and frees its cell, tells the feedback
// relay when the hero is near, and plays the break.
void Breakable_fn_Break(OBJ_tdst_GameObject *breakable);
// Leaves the type-10 list, stops its dynamics (0x40000) and its collision; the break time is now.
void Breakable_fn_Remove(OBJ_tdst_GameObject *breakable);
void Breakable_fn_bIsBroken(OBJ_tdst_GameObject *breakable, int32_t *out);
void Breakable_fn_FreeGridCell(OBJ_tdst_GameObject *breakable);
void Breakable_fn_BlockGridCell(OBJ_tdst_GameObject *breakable);
// Broken (1) or whole under the owner key.
void Breakable_fn_SaveState(OBJ_tdst_GameObject *breakable);
void Breakable_fn_LoadState(OBJ_tdst_GameObject *breakable);
// The resistance (word 177).
void Breakable_fn_iGetResistance(OBJ_tdst_GameObject *breakable, int32_t *out);

int Breakable_InitTrack();
int Breakable_MessageTrack();
int Breakable_ResyncTrack();
int Breakable_BrokenTrack();
int Breakable_DeactivationTrack();
int Breakable_SaveTrack();
void Breakable_RegisterTracks();
