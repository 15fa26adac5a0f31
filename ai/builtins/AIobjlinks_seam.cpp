// Not built: the object built-ins that set an object's father and copy its linked record. Nothing changes; the calls are recorded for the tests.
#include "ai/builtins/AIobjlinks.h"
#include "ai/builtins/AIseamcalls.h"

void AI_EvalFunc_OBJFatherSet_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *) {
    AI_SeamRecord(&AI_gst_ObjectLinkCalls, object);
}

void AI_EvalFunc_OBJLinkedRecordCopy_C(OBJ_tdst_GameObject *, OBJ_tdst_GameObject *to) {
    AI_SeamRecord(&AI_gst_ObjectLinkCalls, to);
}
