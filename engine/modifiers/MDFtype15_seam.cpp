// Not built: the sound-zone modifier (type 15), until sound zones, portal zones and the modifier built-ins. Switching one off stops nothing, a zone has no centre and closing a world's zones closes nothing.
#include "engine/modifiers/MDFtype15.h"

void MDF_Type15Stop(MDF_tdst_Modifier *) {}
void MDF_Type15Centre(MDF_tdst_Modifier *, float *) {}
void MDF_CloseWorldSoundModifiers(int) {}
