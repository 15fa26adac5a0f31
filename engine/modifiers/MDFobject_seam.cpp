#include "engine/modifiers/MDFobject.h"

void *MDF_GetFirstShape(OBJ_tdst_GameObject *) { return nullptr; }
int MDF_Type27Shape_TestObject(void *, OBJ_tdst_GameObject *, void *) { return 0; }
