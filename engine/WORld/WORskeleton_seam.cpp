/*
 * Defines the skeleton modifier notification as a no-op: calling it changes nothing.
 */
#include "engine/WORld/WORskeleton.h"

void ANI_NotifySkeletonModifiers(OBJ_tdst_GameObject *, GRP_tdst_Group *) {}
