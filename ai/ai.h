// What the application shell and the frame clock call in the script engine.
// The script engine is not built yet: these are seams whose bodies do nothing
// or answer "nothing there" (the pause functions only keep their counter).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Pause levels of game time: 0 when game time runs.
extern int AI_gi_TimePauseCount;

int AI_EvalFunc_TIMEPause_C();
int AI_EvalFunc_TIMEResume_C();
void AI_EvalFunc_WORObjectsDisable_C(int world, int mask);
void AI_EvalFunc_WORObjectsEnable_C(int world, int mask);

void AI_ResetGlobals();
void AI_ReinitWorldInstance();
void AI_Factory_ResetKeyMap();
void AI_Factory_ClearKeyMap(int resetCounter);
void AI_InitNodeTables();
void AI_FreeLoadedFunctions();

// The two main actors (object reference codes 1 and 2); null while none is loaded.
extern OBJ_tdst_GameObject *AI_gpst_MainActors[2];
