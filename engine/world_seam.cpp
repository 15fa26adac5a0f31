#include "engine/world.h"

void WOR_Render(WOR_tdst_World *, DisplayData *) {}
void WOR_PortalCrossing(OBJ_tdst_GameObject *, int) {}
