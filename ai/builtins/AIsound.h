// Sound built-ins the compiled models call.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Plays the sound event on the object in the group (fire and forget).
void AI_EvalFunc_SNDCall_C(OBJ_tdst_GameObject *object, int32_t group, uint32_t event);
// Moves the global sound level toward the target over the seconds.
void AI_EvalFunc_SNDGlobalLevelSet_C(float target, float seconds);
