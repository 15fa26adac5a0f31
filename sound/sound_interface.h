// What the application shell calls in the engine's sound interface and the
// sound library. The sound engine is not built yet: these are seams whose
// bodies do nothing; sound stays off (SNDITF_SoundOn 0) and no manager exists.
#pragma once

extern int SNDITF_SoundOn;
extern int SNDITF_SoundDisabled;

void SNDITF_Init();
void SNDITF_Close();
void SNDITF_PauseAll();
void SNDITF_ResumeAll();
void SNDITF_StopAll();
void SNDITF_UpdateGlobalLevel();
void SNDITF_ExpireEffects();
void SND_fn_vSynchroSound();
void SND_fn_vUpdateBankLoading();

class CSoundEventManager {
public:
    static CSoundEventManager *GetInstance(); // null while the sound engine is not up
    void OneFrame();
};

class CVoiceManager {
public:
    static CVoiceManager *GetInstance(); // null while the sound engine is not up
    void OneFrame();
};
