// Not built: the sound-zone modifier (type 15). Switching one off stops nothing.
#include "engine/modifiers/MDFtype15.h"

void MDF_Type15Stop(MDF_tdst_Modifier *) {}
