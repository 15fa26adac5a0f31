// What the application shell and the frame clock call in the script engine.
// The time and object built-ins, the factory key map and the loaded
// functions are seams (ai/ai_seam.cpp) that do nothing or answer "nothing
// there" (the pause functions only keep their counter).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Pause levels of game time: 0 when game time runs.
extern int AI_gi_TimePauseCount;

int AI_EvalFunc_TIMEPause_C();
int AI_EvalFunc_TIMEResume_C();
void AI_EvalFunc_WORObjectsDisable_C(int world, int mask);
void AI_EvalFunc_WORObjectsEnable_C(int world, int mask);

// Clears the interpreter's globals (ai/AIinterp.h).
void AI_ResetGlobals();
// Clears the stack counters and resets the world-level instance with force.
void AI_ReinitWorldInstance();
void AI_Factory_ResetKeyMap();
void AI_Factory_ClearKeyMap(int resetCounter);
// Fills the ID-to-row lookup of the node-kind tables (ai/AItables.h).
void AI_InitNodeTables();
void AI_FreeLoadedFunctions();

// The two main actors (object reference codes 1 and 2); null while none is loaded.
extern OBJ_tdst_GameObject *AI_gpst_MainActors[2];
