// Not built: the type-18 modifier. No object has one: the mean offset is 0.
#include "engine/modifiers/MDFtype18.h"

float MDF_Type18MeanOffset(OBJ_tdst_GameObject *) { return 0.0f; }
