/*
 * Object record calls that do nothing and give null records.
 */
#include "engine/events/EVEobject.h"

void *EVE_CreateRecord(OBJ_tdst_GameObject *) { return nullptr; }
void EVE_FreeRecord(void *) {}
void *EVE_CopyRecord(void *) { return nullptr; }
void EVE_ResetRecord(void *) {}
