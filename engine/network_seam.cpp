/*
 * Supplies network start, close and list registration as calls that do nothing.
 */
#include "engine/network.h"

void NET_InitModule() {}
void NET_CloseModule() {}
void WOR_RegisterModifierLists(WOR_tdst_World *, OBJ_tdst_GameObject *) {}
