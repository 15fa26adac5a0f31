#include "engine/modifiers/MDFtype4.h"

MDF_tdst_Type4Data *MDF_GetType4ModifierData(OBJ_tdst_GameObject *) { return nullptr; }
