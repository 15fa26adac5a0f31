// Sectors: the script objects that lie inside the bounding volume of an owner
// object. Owners are declared by scripts (up to 50 sectors of up to 100
// objects, engine-wide); the script pass moves each visible script object
// into the first sector whose owner's volume meets its own. An object's
// sector and slot are w_Id1 and w_Id2 of its extended record (-1: none).
// Removing a sector moves the last one into its index. Engine thread only.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr int AI_C_MaxSectors = 50;
constexpr int AI_C_MaxSectorObjects = 100;

extern int32_t AI_gi_NumberOfSectors;
extern OBJ_tdst_GameObject *AI_gapst_SectorOwners[AI_C_MaxSectors];
extern int32_t AI_gai_SectorObjectCount[AI_C_MaxSectors];
extern OBJ_tdst_GameObject *AI_gapst_SectorObjects[AI_C_MaxSectors][AI_C_MaxSectorObjects];

// The script pass calls it before the object's scripts run.
void AI_UpdateObjectSector(OBJ_tdst_GameObject *object);
// Name map: AI_RemoveFromObjectList = AI_ObjectSectorLeave.
// The object leaves its sector (object removal); its own indexes stay. The
// sector it owns, if any, is removed.
void AI_ObjectSectorLeave(OBJ_tdst_GameObject *object);
// Name map: AI_ResetObjectGroups = AI_ResetSectors.
// No sector any more (world-list loading and the world reset).
void AI_ResetSectors();
