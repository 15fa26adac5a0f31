// The drop spawner (IO_DropSpawner): while started it drops copies of its
// template near its base object, one every 1 / rate seconds, launching each
// towards its aim object. At most five copies exist: the ones out of play
// go back to its pool and are dropped again. Told 104 it stops for good.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

constexpr uint32_t DropSpawner_C_MessageKey = 0x32002bc2;
constexpr uint32_t DropSpawner_C_InitKey = 0x32002bc6;
constexpr uint32_t DropSpawner_C_CleanUpKey = 0x32002bc7;
constexpr uint32_t DropSpawner_C_RunKey = 0x32002bcb;
constexpr int32_t DropSpawner_C_Copies = 5;

int DropSpawner_InitTrack();
int DropSpawner_MessageTrack();
int DropSpawner_RunTrack();
// Detaches and destroys the copies in play, then the pooled ones.
int DropSpawner_CleanUpTrack();
// Message 2 (code 502, second integer 3) from the spawner: the floats a and
// b, the vector as second vector and the spawner's two launch values as the
// first (z 0).
void Spawner_fn_SendLaunch(OBJ_tdst_GameObject *spawner, OBJ_tdst_GameObject *target, float a, float b,
                           const MATH_tdst_Vector *vector);
// Takes a copy out of play: detached, disabled, its type-9 modifiers off, its
// collision flags cleared and its track 2 emptied.
void Spawner_fn_ResetSpawned(OBJ_tdst_GameObject *object);
void DropSpawner_RegisterTracks();
