#include "engine/modifiers/MDFtype15.h"

void MDF_Type15Stop(MDF_tdst_Modifier *) {}
