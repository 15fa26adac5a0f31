// What the application shell calls in the engine's sound interface and the
// sound library. The engine's sound interface is a seam
// (sound_interface_seam.cpp) whose bodies do nothing; sound stays off (SNDITF_SoundOn 0) and no
// manager exists. SND_fn_vSynchroSound brings the library's microphones and
// instances up to date (SNDsynchro.cpp); SND_fn_vUpdateBankLoading steps the
// bank layer (SNDbank.cpp).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

extern int SNDITF_SoundOn;
extern int SNDITF_SoundDisabled;
// Cleared while the time recorder plays back: unforced plays are refused.
extern int SNDITF_PlayEnable;

void SNDITF_Init();
void SNDITF_Close();
void SNDITF_PauseAll();
void SNDITF_ResumeAll();
void SNDITF_StopAll();
void SNDITF_UpdateGlobalLevel();
void SNDITF_ExpireEffects();
void SND_fn_vSynchroSound();
void SND_fn_vUpdateBankLoading();

// Volume of group 0 music, 1 voices, 2 effects, in decibels (-96..0).
void SNDITF_SetGroupVolume(int group, float decibels);
// The 3D algorithm of new 3D buffers: 0 full HRTF, 1 light HRTF, 2 none; others change nothing.
void SNDITF_Set3DAlgorithm(int algorithm);
bool SNDITF_IsEaxSupported();
// Plays the sound event (an editor id) on the object in the group (0 music
// without object, 1 voices, others effects); the play handle, -1 when nothing plays.
int SNDITF_PlayEventOnObject(OBJ_tdst_GameObject *object, int group, int soundEvent, int forced);
// With sound on, the bank set named "0x%08x" with the world list's key takes
// the place of the previous one; runUntilDone: the bank loading runs to its end.
void SNDITF_SwitchListBanks(uint32_t listKey, int runUntilDone);
// The sound engine takes the text language (0 English, 1 French, 2 Spanish,
// 3 Italian, 4 German) and its language bank.
void SNDITF_SwitchLanguage(int language);
// The sound engine drops the object from its sound tables (a world leaving).
void SNDITF_ForgetObject(OBJ_tdst_GameObject *object);
bool SNDITF_EnableEax(bool on);
// After a rewind: effect sounds started after the game time stop, and the
// voice and sound-event managers refresh their state.
void SNDITF_StopFutureEffects(uint64_t gameTime);
void SNDITF_RefreshAfterRewind();
// Seconds the sound-event manager's one-shot state sound has played; -1 when
// that state is not active or its sound no longer plays.
float SNDITF_OneShotStatePlayingTime();
// Seconds the sound-event manager's current voice event has played; -1 when
// none plays.
float SNDITF_VoiceEventPlayingTime();
// While set, sounds play without 3D positioning.
void SNDITF_Disable3D(bool disabled);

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
