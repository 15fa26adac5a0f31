// Not built: the wind-zone modifier that holds the shared shape list's shapes. No shape is found and a shape holds no object.
#include "engine/modifiers/MDFobject.h"

void *MDF_GetFirstShape(OBJ_tdst_GameObject *) { return nullptr; }
int MDF_Type27Shape_TestObject(void *, OBJ_tdst_GameObject *, void *) { return 0; }
