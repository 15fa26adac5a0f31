/*
 * Answers null for every object and gizmo number, reading neither argument.
 */
#include "engine/animation/ANIobject.h"

OBJ_tdst_GameObject *ANI_GizmoObject(OBJ_tdst_GameObject *, uint16_t) { return nullptr; }
