// What the engine frame and the world frame call in the script engine: the
// world-level instance, the per-frame script pass over a world's objects and
// the callbacks of one kind for every script object of a world.
#pragma once

#include <cstdint>

struct WOR_tdst_World;

// Runs the world-level instance's five tracks; 0 when there is none or it was destroyed.
int AI_RunWorldInstance();
// The script pass: every script object once, fathers first; the world's new script frame count.
uint32_t AI_MainCall(WOR_tdst_World *world);
// AI_RunCallback of the kind on every script object of the world, while the
// main loop runs; 1 when any callback ran.
int AI_RunCallbacksOfWorld(WOR_tdst_World *world, int kind);
// Empties the list of objects scripts destroyed; the engine frame calls it at its end.
void AI_DestroyedList_Reset();
