// Freeing of collision records whatever their use counts: the loaders free
// what they refuse, and the run-time frees call these once a record is unused.
#pragma once

#include "engine/collision/COLstruct.h"

void COL_FreePartition(COL_tdst_Partition *partition);
void COL_FreeEventLines(COL_tdst_EventLineList *lines);
// The cob, its geometry and its lines; not its material list, which is shared.
void COL_FreeCobRecord(COL_tdst_Cob *cob);
void COL_FreeMaterialListRecord(COL_tdst_MaterialList *list);
// The zones' shapes and the array of count zones.
void COL_FreeZones(COL_tdst_Zone *zones, int count);
void COL_FreeZoneListRecord(COL_tdst_ZoneList *list);
// The set with its slots, own zones and matrix copy; not its zone list.
void COL_FreeZoneSetRecord(COL_tdst_ZoneSet *set);
// The map and its cob array; not the cobs.
void COL_FreeColMapRecord(COL_tdst_ColMap *map);
