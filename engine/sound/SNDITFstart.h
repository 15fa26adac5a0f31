// The engine's side of sound: the start and stop of the sound library with
// its groups, microphone and managers, the callbacks through which the
// library asks about game objects (positions, speeds, axes, roll-off,
// properties, game parameters, names, the listener), the language of the
// sound data, the world's sound bank and the objects' sound parameters.
// These read game objects, so they live in the engine; the library only
// holds their pointers (sound/library/SNDgroups.h). Objects reach the
// callbacks as int keys (Mem_PtrToWord, -1 for sounds without object).
// Main thread only; the callbacks run inside the library's update.
#pragma once

#include <cstdint>

#include "engine/OBJects/OBJstruct.h"

// An object's sound parameters: flags (bit 0 the library's default roll-off,
// bit 1 no second distance), the four roll-off distances and the value
// scripts set.
using SoundParam = OBJ_tdst_SoundRecord;

// The sound bank of the active world lists (-1 none); named "0x%08x".
extern int WOR_SoundBankKey;

// Starts the library, the listener, the groups, the language, the project
// "gamesnd" and the managers; SoundOn stays 0 when the library or the
// project fails. Once; nothing when sound is already on.
void SNDITF_Init();
// Closes the library, then destroys the listener, the music manager, the
// sound-point table and the voice manager.
void SNDITF_Close();
void SNDITF_CreateListener();
// Volume parameters voices, effects, music; groups music, voices, extra, effects.
void SNDITF_CreateGroups();
// The sound data's language from the text language; the world bank reloads.
void SNDITF_SetLanguage();
void SNDITF_FreeSoundParam(SoundParam **param);
// With sound on, the world list's bank takes the place of the previous one;
// runUntilDone: the bank loading runs to its end.
void SNDITF_SwitchListBanks(uint32_t listKey, int runUntilDone);
// The language name of a text language index.
const char *SNDITF_LanguageName(int language);

// The group handle of the extra group (created, never played into).
extern int SNDITF_ExtraGroupHandle;
// The main window, handed to the library's start (set by the application).
extern void *SNDITF_gh_Window;

// Callbacks of the library's groups and listener (object keys as above).
void SNDITF_ListenerPosition(struct Microphone *ignored, float *out);
void SNDITF_ListenerVelocity(struct Microphone *ignored, float *out);
void SNDITF_ListenerOrientation1(struct Microphone *ignored, float *out);
void SNDITF_ListenerOrientation2(struct Microphone *ignored, float *out);
void SNDITF_ObjectPosition(int32_t object, float *out);
void SNDITF_ObjectVelocity(int32_t object, float *out);
void SNDITF_ObjectAxis0(int32_t object, float *out);
void SNDITF_ObjectAxis1(int32_t object, float *out);
void SNDITF_ObjectAxis2(int32_t object, float *out);
void SNDITF_GroupLevelFactors(int32_t object, struct SoundEvent *event, float *level, float *b, float *c);
int32_t SNDITF_ObjectProperty(int32_t object, int32_t selector);
int32_t SNDITF_MultiLayerParameter(int32_t object, int32_t selector, int32_t ignored);
int32_t SNDITF_ObjectSectorTest(int32_t object, struct Microphone *ignored);
void SNDITF_ObjectPositionByKind(int32_t object, int32_t kind, float *out);
// 0: the library's default roll-off; 1 with DistSatur, DistMax, TransitLinear, DistInaudible.
int32_t SNDITF_ObjectRollOff(int32_t object, float *out);
void SNDITF_EffectObjectName(int32_t object, char *buffer, int32_t size);
void SNDITF_VoiceObjectName(int32_t object, char *buffer, int32_t size);
void SNDITF_MusicObjectName(int32_t object, char *buffer, int32_t size);

// The listener: on one object, or blended between two, with its orientation
// from a third. Made by the start-up with the hero as both objects.
class CSoundListener {
public:
    static CSoundListener *Create();
    static void Destroy();
    static CSoundListener *GetInstance();
    void SetObject(OBJ_tdst_GameObject *object);
    // The listener sits at second + (first - second) x factor.
    void SetObjectPair(OBJ_tdst_GameObject *first, OBJ_tdst_GameObject *second, float factor);
    void GetPosition(float *out) const;
    void GetVelocity(float *out) const;
    void GetOrientation1(float *out) const;
    void GetOrientation2(float *out) const;

    OBJ_tdst_GameObject *m_Object = nullptr;
    OBJ_tdst_GameObject *m_Second = nullptr;
    OBJ_tdst_GameObject *m_Orientation = nullptr; // the script built-ins store it directly
    float m_Factor = 0.0f;
};
