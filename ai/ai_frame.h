// What the engine frame and the world frame call in the script engine. Not
// built yet: a seam with no world-level instance, no script pass, and no
// callback of kind 2 that asks for one more hierarchy pass.
#pragma once

struct WOR_tdst_World;

// Runs the world-level instance's five tracks; 0 when there is none.
int AI_RunWorldInstance();
void AI_MainCall(WOR_tdst_World *world);
// Runs the kind-2 callbacks of the AI list's active objects; nonzero when any returned nonzero.
int AI_RunKind2Callbacks(WOR_tdst_World *world);
