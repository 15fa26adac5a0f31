// Not built: the object built-in that copies visuals, until particle generators. Nothing changes; the calls are recorded for the tests.
#include "ai/builtins/AIobjlinks.h"
#include "ai/builtins/AIseamcalls.h"

void AI_EvalFunc_OBJVisualCopy_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *) {
    AI_SeamRecord(&AI_gst_VisualCopyCalls, object);
}
