// Not built: the sound built-ins the compiled models call, the global sound level and the sound manager's state with them. Nothing plays, the level stays, a remembered play answers the handle -1 and the state is 0; the call is recorded for the tests.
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

int32_t AI_EvalFunc_SNDPlayRemember_C(OBJ_tdst_GameObject *object, int32_t group, uint32_t event) {
    AI_EvalFunc_SNDCall_C(object, group, event);
    return -1;
}

int32_t AI_EvalFunc_SNDStateGet_C() { return 0; }

void AI_EvalFunc_SNDStatePlay_C(int32_t state, uint32_t event) {
    AI_SeamRecord(&AI_gst_SoundStateCalls, nullptr, state);
    AI_gul_LastSoundEvent = event;
}
