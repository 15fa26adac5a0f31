/*
 * Empty skeleton draw: returns at once and leaves the display untouched.
 */
#include "engine/animation/ANIdraw.h"

void OBJ_DrawSkeleton(OBJ_tdst_GameObject *) {}
