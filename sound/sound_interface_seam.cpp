// Not built: the sound interface (sound-event and voice managers, group volumes, 3D and EAX). Sound stays off, nothing plays (-1), playing times answer -1.
#include "sound/sound_interface.h"

int SNDITF_SoundOn = 0;
int SNDITF_SoundDisabled = 0;
int SNDITF_PlayEnable = 1;

void SNDITF_Init() {}
void SNDITF_Close() {}
void SNDITF_PauseAll() {}
void SNDITF_ResumeAll() {}
void SNDITF_StopAll() {}
void SNDITF_UpdateGlobalLevel() {}
void SNDITF_ExpireEffects() {}
void SNDITF_SetGroupVolume(int, float) {}
void SNDITF_Set3DAlgorithm(int) {}
bool SNDITF_IsEaxSupported() { return false; }
int SNDITF_PlayEventOnObject(OBJ_tdst_GameObject *, int, int, int) { return -1; }
void SNDITF_ForgetObject(OBJ_tdst_GameObject *) {}
bool SNDITF_EnableEax(bool) { return false; }
void SNDITF_Disable3D(bool) {}
void SNDITF_StopFutureEffects(uint64_t) {}
void SNDITF_RefreshAfterRewind() {}
float SNDITF_OneShotStatePlayingTime() { return -1.0f; }
float SNDITF_VoiceEventPlayingTime() { return -1.0f; }

CSoundEventManager *CSoundEventManager::GetInstance() { return nullptr; }
void CSoundEventManager::OneFrame() {}
CVoiceManager *CVoiceManager::GetInstance() { return nullptr; }
void CVoiceManager::OneFrame() {}
void SNDITF_SwitchListBanks(uint32_t, int) {}
void SNDITF_SwitchLanguage(int) {}
