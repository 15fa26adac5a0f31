/*
 * Supplies the two link functions with empty bodies, whatever they are given.
 */
#include "engine/network_links.h"

void NET_ReinitLinks(OBJ_tdst_Links *) {}
void NET_ComputeLengths(WOR_tdst_World *) {}
