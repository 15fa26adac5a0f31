/*
 * Gives a row count of 0, so loops over rows end at once.
 */
#include "ai/ai_compiled.h"

int AI_GetCompiledFunctionCount() { return 0; }
