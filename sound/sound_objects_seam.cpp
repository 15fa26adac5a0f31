// Not built: the sound managers of game objects and the global level. Nothing is kept or reset.
#include "sound/sound_objects.h"

void SND_ForgetObject(OBJ_tdst_GameObject *) {}
void SND_ResetManagers() {}
void SNDITF_SetGlobalLevelTarget(float, int) {}
