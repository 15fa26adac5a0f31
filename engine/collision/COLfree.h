// Freeing of collision records. The record frees free whatever the use counts
// (the loaders free what they refuse with them); the counted frees let one
// holder go and free the record, forgetting its archive address, at the last.
#pragma once

#include "engine/collision/COLstruct.h"

struct OBJ_tdst_GameObject;

void COL_FreePartition(COL_tdst_Partition *partition);
void COL_FreeEventLines(COL_tdst_EventLineList *lines);
// Geometry of a box, sphere or cylinder cob, then of a triangle cob.
void COL_FreeCobShape(COL_tdst_Cob *cob);
void COL_FreeCobTriangles(COL_tdst_Cob *cob);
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

// Counted frees; each takes null.
void COL_FreeMaterialList(COL_tdst_MaterialList *list);
// At the last holder also lets go of the cob's material list.
void COL_FreeCob(COL_tdst_Cob *cob);
// At the last holder also lets go of every cob of the map.
void COL_FreeColMap(COL_tdst_ColMap *map);
void COL_FreeZoneList(COL_tdst_ZoneList *list);
// At the last holder also lets go of the set's zone list.
void COL_FreeZoneSet(COL_tdst_ZoneSet *set);
// The object's zone set, overlap list and collision map, then its collision record.
void COL_FreeObjectCollision(OBJ_tdst_GameObject *object);
