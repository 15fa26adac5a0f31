#include "engine/collision/COLobject.h"

void *DYN_Create(OBJ_tdst_GameObject *) { return nullptr; }
void DYN_Free(void *) {}
void DYN_Reinit(OBJ_tdst_GameObject *) {}
void *COL_CreateCobMap() { return nullptr; }
void COL_FreeCobMap(void *) {}
void *COL_DuplicateCobMap(void *) { return nullptr; }
void COL_FreeZoneSet(void *) {}
void *COL_DuplicateZoneSet(void *) { return nullptr; }
void COL_BroadPhaseUpdateObject(WOR_tdst_World *, OBJ_tdst_GameObject *) {}
void COL_BroadPhaseRemoveObject(WOR_tdst_World *, OBJ_tdst_GameObject *) {}
void COL_AttachCollisionMap(OBJ_tdst_GameObject *) {}
void COL_ResetObject(OBJ_tdst_GameObject *) {}
void COL_ResetWorld(WOR_tdst_World *) {}
void COL_DropReports(WOR_tdst_World *, OBJ_tdst_GameObject *) {}
