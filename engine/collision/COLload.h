// Loaders of the five collision file kinds, as key-loader callbacks, and the
// parsers they use on a file's data (also used by tests and the fuzz target).
//
// Words are read through the archive's typed readers (swapped for a big-endian
// archive); the fields of the ordinary layout are absent while a stream is
// open. Every count, index and offset is checked against the file and against
// the record it names: a bad file is refused with a logged line and gives
// null, and nothing of it is kept. Keys a file names are queued with
// LOA_AddPendingRef only once the whole file is accepted.
//
// A record is counted by every field the key loader stores it into (a map slot
// counts its cob, a cob its material list, a zone set its zone list, an object
// its map and zone set): the frees release it at the last holder, so records
// that no object ever attaches are freed too.
#pragma once

#include <cstdint>

#include "engine/collision/COLstruct.h"

void *COL_LoadColMap(uint32_t position);
void *COL_LoadCob(uint32_t position);
void *COL_LoadMaterialList(uint32_t position);
void *COL_LoadZoneSet(uint32_t position);
void *COL_LoadZoneList(uint32_t position);

// Key-loader stores for an object's collision-map and zone-set fields.
void COL_StoreColMap(void *field, void *map);
void COL_StoreZoneSet(void *field, void *set);

COL_tdst_ColMap *COL_ReadColMap(const void *data, uint32_t length);
COL_tdst_Cob *COL_ReadCob(const void *data, uint32_t length);
COL_tdst_MaterialList *COL_ReadMaterialList(const void *data, uint32_t length);
COL_tdst_ZoneSet *COL_ReadZoneSet(const void *data, uint32_t length);
COL_tdst_ZoneList *COL_ReadZoneList(const void *data, uint32_t length);
