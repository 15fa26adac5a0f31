// Gizmos of gizmo tracks are the skeleton's bones; alone in its file so that
// tests of the key player can stand in for it.
#include "engine/animation/ANIobject.h"
#include "engine/animation/ANIplay.h"

OBJ_tdst_GameObject *ANI_GizmoObject(OBJ_tdst_GameObject *object, uint16_t gizmo) {
    return ANI_Bone(ANI_ObjectAnim(object), gizmo);
}
