// Not built: the colour pack and material colour built-ins, until level-of-detail sets, surface sprites and the material built-ins. The pack answers 0 and the colour changes nothing; the grey byte and the object are recorded for the tests.
#include "ai/builtins/AImatcolour.h"

AI_tdst_SeamCalls AI_gst_MaterialColourCalls;

namespace {
int32_t g_lastGrey = 0;
}

int32_t AI_EvalFunc_RGBAPack_C(int32_t r, int32_t, int32_t, int32_t) {
    g_lastGrey = r;
    return 0;
}

void AI_EvalFunc_MATRefSet_C(OBJ_tdst_GameObject *object, int32_t, int32_t) {
    AI_SeamRecord(&AI_gst_MaterialColourCalls, object, g_lastGrey);
}
