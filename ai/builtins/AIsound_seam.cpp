// Not built: the sound built-ins the compiled models call, the global sound level with them. Nothing plays and the level stays; the call is recorded for the tests.
#include "ai/builtins/AIseamcalls.h"
#include "ai/builtins/AIsound.h"

void AI_EvalFunc_SNDCall_C(OBJ_tdst_GameObject *object, int32_t group, uint32_t event) {
    AI_SeamRecord(&AI_gst_SoundCalls, object, group);
    AI_gul_LastSoundEvent = event;
}

void AI_EvalFunc_SNDGlobalLevelSet_C(float target, float seconds) {
    AI_SeamRecord(&AI_gst_SoundLevelCalls, nullptr, 0, target);
    AI_gf_LastSoundLevelTime = seconds;
}
