// Not built: the sound managers of game objects. Nothing is kept or reset.
#include "sound/sound_objects.h"

void SND_ForgetObject(OBJ_tdst_GameObject *) {}
void SND_ResetManagers() {}
