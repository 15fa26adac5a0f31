// Sound built-ins the compiled models call.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Plays the sound event on the object in the group (fire and forget).
void AI_EvalFunc_SNDCall_C(OBJ_tdst_GameObject *object, int32_t group, uint32_t event);
// Moves the global sound level toward the target over the seconds.
void AI_EvalFunc_SNDGlobalLevelSet_C(float target, float seconds);
// Plays the sound event on the object in the group and answers its play
// handle (-1 when nothing plays), to be asked or stopped later.
int32_t AI_EvalFunc_SNDPlayRemember_C(OBJ_tdst_GameObject *object, int32_t group, uint32_t event);
// The sound manager's state (0 when none runs).
int32_t AI_EvalFunc_SNDStateGet_C();
// Plays the event as the sound manager's state.
void AI_EvalFunc_SNDStatePlay_C(int32_t state, uint32_t event);
