/*
 * Makes the portal pass do nothing, whatever the actor or preload value.
 */
#include "engine/world.h"

void WOR_PortalCrossing(OBJ_tdst_GameObject *, int) {}
