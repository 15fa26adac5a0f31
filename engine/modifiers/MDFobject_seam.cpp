#include "engine/modifiers/MDFobject.h"

void MDF_DuplicateChain(OBJ_tdst_GameObject *, OBJ_tdst_GameObject *) {}
void MDF_ReinitAll(OBJ_tdst_GameObject *) {}
void MDF_DestroyChain(OBJ_tdst_GameObject *) {}
void *MDF_GetFirstShape(OBJ_tdst_GameObject *) { return nullptr; }
void *MDF_Type25Teleported(OBJ_tdst_GameObject *) { return nullptr; }
