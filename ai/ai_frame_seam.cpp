/*
 * Runs nothing: no instance, script pass or callback; the int calls answer 0.
 */
#include "ai/ai_frame.h"

int AI_RunWorldInstance() { return 0; }
void AI_MainCall(WOR_tdst_World *) {}
int AI_RunKind2Callbacks(WOR_tdst_World *) { return 0; }
