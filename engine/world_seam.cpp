#include "engine/world.h"

void WOR_PortalCrossing(OBJ_tdst_GameObject *, int) {}
void WOR_FlushDeferredDestroys(int) {}
