// Network links of game objects and the lengths of a world's networks. The
// networks are not built yet: a seam that changes nothing.
#pragma once

struct OBJ_tdst_Links;
struct WOR_tdst_World;

// Every link takes back its initial states.
void NET_ReinitLinks(OBJ_tdst_Links *links);
void NET_ComputeLengths(WOR_tdst_World *world);
