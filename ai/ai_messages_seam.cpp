/*
 * Delivers nothing: the call returns at once, whatever messages are waiting.
 */
#include "ai/ai_messages.h"

void AI_ProcessDelayedMessages() {}
