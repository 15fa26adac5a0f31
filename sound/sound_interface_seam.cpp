// Not built: the sound start-up and engine callbacks, the voice and sound-event managers, 3D and environment switches. Sound stays off, no manager exists, playing times answer -1.
#include "sound/sound_interface.h"

void SNDITF_Init() {}
void SNDITF_Close() {}
void SNDITF_Set3DAlgorithm(int) {}
bool SNDITF_IsEaxSupported() { return false; }
void SNDITF_ForgetObject(OBJ_tdst_GameObject *) {}
bool SNDITF_EnableEax(bool) { return false; }
void SNDITF_Disable3D(bool) {}
void SNDITF_RefreshAfterRewind() {}
float SNDITF_OneShotStatePlayingTime() { return -1.0f; }
float SNDITF_VoiceEventPlayingTime() { return -1.0f; }

CSoundEventManager *CSoundEventManager::GetInstance() { return nullptr; }
void CSoundEventManager::OneFrame() {}
void CSoundEventManager::UpdateCurrent() {}
CVoiceManager *CVoiceManager::GetInstance() { return nullptr; }
void CVoiceManager::OneFrame() {}
void SNDITF_SwitchListBanks(uint32_t, int) {}
void SNDITF_SwitchLanguage(int) {}
