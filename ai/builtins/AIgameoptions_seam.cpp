// Not built: the front end's game-settings options value, until the front-end built-ins; answers 0 (every option off, every volume at level 0 is what a caller reads) and records the call.
#include "ai/builtins/AIoverlay.h"
#include "ai/builtins/AIseamcalls.h"

int32_t AI_EvalFunc_OVLGameOptionsGet_C() {
    AI_SeamRecord(&AI_gst_GameOptionsCalls, nullptr);
    return 0;
}
