// First-frame preparation of a world; apart from the resets so that the world
// loaders do not bring them in. See world_change.h.
#include "engine/collision/COLreportindex.h"
#include "engine/GRId/GRI_load.h"
#include "engine/WORld/WORnetwork.h"
#include "engine/world.h"
#include "engine/world_change.h"

void ENG_PrepareWorld(WOR_tdst_World *world) {
    ENG_gi_FullResortRequest = 1;
    NET_ComputeLengths(world);
    GRI_ResetWorldGrids(world);
    world->l_NbReports = 0;
    COL_ReportRowsRewritten(world, 0);
    GRI_gai_PathOptions[0] = GRI_gai_PathOptions[1] = 0;
}
