#include "ai/ai.h"

int AI_gi_TimePauseCount = 0;
OBJ_tdst_GameObject *AI_gpst_MainActors[2] = {nullptr, nullptr};

int AI_EvalFunc_TIMEPause_C() { return ++AI_gi_TimePauseCount; }
int AI_EvalFunc_TIMEResume_C() {
    if (AI_gi_TimePauseCount > 0) --AI_gi_TimePauseCount;
    return AI_gi_TimePauseCount;
}
void AI_EvalFunc_WORObjectsDisable_C(int, int) {}
void AI_EvalFunc_WORObjectsEnable_C(int, int) {}

void AI_Factory_ResetKeyMap() {}
void AI_Factory_ClearKeyMap(int) {}
void AI_FreeLoadedFunctions() {}
