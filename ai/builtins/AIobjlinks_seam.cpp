// Not built: the object built-ins that set an object's father, copy its linked record, hang objects on gizmos and copy visuals, until the object link built-ins. Nothing changes; the calls are recorded for the tests.
#include "ai/builtins/AIobjlinks.h"
#include "ai/builtins/AIseamcalls.h"

void AI_EvalFunc_OBJFatherSet_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *) {
    AI_SeamRecord(&AI_gst_ObjectLinkCalls, object);
}

void AI_EvalFunc_OBJLinkedRecordCopy_C(OBJ_tdst_GameObject *, OBJ_tdst_GameObject *to) {
    AI_SeamRecord(&AI_gst_ObjectLinkCalls, to);
}

void AI_EvalFunc_OBJGizmoAttach_C(OBJ_tdst_GameObject *object, int32_t gizmo, OBJ_tdst_GameObject *) {
    AI_SeamRecord(&AI_gst_GizmoAttachCalls, object, gizmo);
}

void AI_EvalFunc_OBJVisualCopy_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *) {
    AI_SeamRecord(&AI_gst_VisualCopyCalls, object);
}
