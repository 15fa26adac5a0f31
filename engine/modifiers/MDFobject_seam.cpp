#include "engine/modifiers/MDFobject.h"

void MDF_DuplicateChain(OBJ_tdst_GameObject *, OBJ_tdst_GameObject *) {}
void MDF_ReinitAll(OBJ_tdst_GameObject *) {}
void MDF_DestroyChain(OBJ_tdst_GameObject *) {}
void *MDF_GetFirstShape(OBJ_tdst_GameObject *) { return nullptr; }
uint32_t MDF_ChainFlags(OBJ_tdst_GameObject *) { return 0; }
int MDF_Type27Shape_TestObject(void *, OBJ_tdst_GameObject *, void *) { return 0; }
void *MDF_Type25Teleported(OBJ_tdst_GameObject *) { return nullptr; }
