// Not built: the type-4 modifier's table, until deformers and object effects. No table is found, so its built-ins read 0 and write nothing.
#include "engine/modifiers/MDFtype4.h"

MDF_tdst_Type4Data *MDF_GetType4ModifierData(OBJ_tdst_GameObject *) { return nullptr; }
