#include "sound/sound_objects.h"

void *SND_CreateObjectRecord() { return nullptr; }
void *SND_CopyObjectRecord(void *) { return nullptr; }
void SND_FreeObjectRecord(void *) {}
void SND_ForgetObject(OBJ_tdst_GameObject *) {}
void SND_ResetManagers() {}
void SNDITF_SetGlobalLevelTarget(float, int) {}
