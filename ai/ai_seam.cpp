#include "ai/ai.h"

OBJ_tdst_GameObject *AI_gpst_MainActors[2] = {nullptr, nullptr};

void AI_EvalFunc_WORObjectsDisable_C(int, int) {}
void AI_EvalFunc_WORObjectsEnable_C(int, int) {}

void AI_Factory_ResetKeyMap() {}
void AI_Factory_ClearKeyMap(int) {}
