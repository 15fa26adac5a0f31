/*
 * Both calls ignore their two arguments and change no object.
 */
#include "ai/ai.h"

void AI_EvalFunc_WORObjectsDisable_C(int, int) {}
void AI_EvalFunc_WORObjectsEnable_C(int, int) {}
