// C twins of the object built-ins that change fathers, copy linked records,
// hang objects on gizmos and copy visuals, as the compiled models call them
// (AIobjlinks_seam.cpp).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

void AI_EvalFunc_OBJFatherSet_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *father);
void AI_EvalFunc_OBJLinkedRecordCopy_C(OBJ_tdst_GameObject *from, OBJ_tdst_GameObject *to);
// Hangs the attached object (null: removes what hangs) on gizmo n of the object.
void AI_EvalFunc_OBJGizmoAttach_C(OBJ_tdst_GameObject *object, int32_t gizmo, OBJ_tdst_GameObject *attached);
// The object takes the source's geometry and material (null: loses its own).
void AI_EvalFunc_OBJVisualCopy_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source);
