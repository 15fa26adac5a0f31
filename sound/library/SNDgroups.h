// Groups, volumes and microphones: the library's view of the game objects that
// sounds hang on. A group is an index into a growing array of records, each
// with the twelve callbacks through which the library asks the game about an
// object (position, speed, axes, game values, audibility, validity), a level
// in dB that can fade, and the volumes of single objects in it (which fade
// too, and vanish when they come back to 0 dB). Group 0 is made by the
// library start with the default callbacks; a null callback given to a new
// group takes the default of its slot. Volume parameters are game-owned
// attenuations a group may point to. At most two microphones exist; their
// four callbacks give each one's position, speed and orientations every
// frame. Fades run on library timers and end lazily when next read.
//
// Also here: the parameter computation of one sound (its 3D part for an
// object in a group, then its event's part for one instance), the per-frame
// updates of the instance kinds, the library start and stop and the frame
// synchronisation. Runs on the game thread under the sound lock.
#pragma once

#include "sound/library/SNDmaths.h"
#include "sound/library/SNDtool.h"

#include <cstdint>

struct SoundEvent;
struct SoundPlayParams;
struct SND_tdstLayerValues;
struct SoundInstance;

// Group callbacks, slot by slot.
using SND_tdpfn_ObjectVector = void (*)(int32_t object, float *out);                     // 0, 1, 6, 7, 8
using SND_tdpfn_Extra = void (*)(int32_t object, SoundEvent *event, float *pitch, float *pan, float *volume); // 2
using SND_tdpfn_Variable = int32_t (*)(int32_t object, int32_t variable);                // 3
using SND_tdpfn_LayerValue = int32_t (*)(int32_t object, int32_t layer, int32_t what);   // 4: what 0 value, 1 switch
struct Microphone;
using SND_tdpfn_Audibility = int32_t (*)(int32_t object, Microphone *microphone);        // 5
using SND_tdpfn_ReferenceVector = void (*)(int32_t object, int32_t referenceKind, float *out); // 9, 10
using SND_tdpfn_Validity = int32_t (*)(int32_t object, int32_t referenceKind);            // 11
using SND_tdpfn_Name = void (*)(int32_t object, char *name, int32_t size);
using SND_tdpfn_RollOff = int32_t (*)(int32_t object, float *out); // DistSatur, DistMax, TransitLinear, DistInaudible

// The nine callbacks a new group gives (slots 0 to 8).
struct GroupCallbacks {
    SND_tdpfn_ObjectVector p_fn_Position;
    SND_tdpfn_ObjectVector p_fn_Speed;
    SND_tdpfn_Extra p_fn_Extra;
    SND_tdpfn_Variable p_fn_Variable;
    SND_tdpfn_LayerValue p_fn_LayerValue;
    SND_tdpfn_Audibility p_fn_Audibility;
    SND_tdpfn_ObjectVector p_fn_Axis1;
    SND_tdpfn_ObjectVector p_fn_Axis2;
    SND_tdpfn_ObjectVector p_fn_Axis3;
};

// A game-owned attenuation (16.16 dB) that groups may point to.
struct VolumeParam {
    SND_tdstReal r_Volume;
    VolumeParam *p_Next, *p_Previous;
    void *p_List;
};

// Fade states of a level: none, rising, falling (also for equal ends).
constexpr int32_t SND_C_FadeNone = 0, SND_C_FadeRising = 1, SND_C_FadeFalling = 2;

// A level that can fade (16.16 dB; during a fade r_Target is where it goes).
struct SND_tdstFadingLevel {
    SND_tdstReal r_Start;
    SND_tdstReal r_Target;
    int32_t l_State;
    SND_tdhTimer h_Timer;
    SND_tdstReal r_Duration;
    SND_tdstReal r_Elapsed;
    int32_t l_Curve;
};

// The volume of one object in one group.
struct ObjectVolume {
    int32_t l_Object;
    SND_tdstFadingLevel st_Level;
    ObjectVolume *p_Next, *p_Previous;
    void *p_List;
};

struct SoundGroupRecord {
    GroupCallbacks st_Callbacks;
    SND_tdpfn_ReferenceVector p_fn_ReferencePosition;
    SND_tdpfn_ReferenceVector p_fn_ReferenceSpeed;
    SND_tdpfn_Validity p_fn_Validity;
    int32_t l_WorldReference;
    VolumeParam *p_Volume;
    SND_tdpfn_Name p_fn_Name;
    SND_tdpfn_RollOff p_fn_RollOff;
    SoundEvent *p_LastEvent;
    SND_tdstFadingLevel st_Level;
    ObjectVolume *p_VolumeHead, *p_VolumeTail;
    int32_t l_VolumeCount;
};

struct Microphone {
    SND_tdhMicrophone h_Renderer;
    Microphone *p_Next, *p_Previous;
    void *p_List;
};
inline Microphone *const SND_C_NoGameMicrophone = reinterpret_cast<Microphone *>(intptr_t(-1));
constexpr int32_t SND_C_MaxMicrophones = 2;

using SND_tdpfn_MicrophoneVector = void (*)(Microphone *microphone, float *out);
struct MicrophoneCallbacks {
    SND_tdpfn_MicrophoneVector p_fn_Position;
    SND_tdpfn_MicrophoneVector p_fn_Speed;
    SND_tdpfn_MicrophoneVector p_fn_Orientation1;
    SND_tdpfn_MicrophoneVector p_fn_Orientation2;
};

// The record SND_fn_bInitSnd takes.
struct SND_tdstInitStruct {
    void *h_Module;
    void *h_Window;
    const char *sz_SoftDirectory;
};

// Start and stop: 1 when the renderer started (0: the library runs without output).
int32_t SND_fn_bInitSnd(const SND_tdstInitStruct *start);
void SND_fn_vDesInitSnd();
int32_t SND_fn_bIsSndStartedSnd();
// What the start and stop reset: every group, object volume and volume parameter; the microphone callbacks.
void SND_fn_vResetGroupsSnd();
void SND_fn_vResetMicrophoneCallbacksSnd();

// Groups.
int32_t SND_fn_lCreateGroupSnd(const GroupCallbacks *callbacks, VolumeParam *volume);
void SND_fn_vSetGroupRefCallbacksSnd(int32_t group, SND_tdpfn_ReferenceVector position, SND_tdpfn_ReferenceVector speed,
                                     SND_tdpfn_Validity validity, int32_t worldReference);
void SND_fn_vSetGroupNameCallbackSnd(int32_t group, SND_tdpfn_Name callback);
void SND_fn_vSetGroupRollOffCallbackSnd(int32_t group, SND_tdpfn_RollOff callback);
SoundEvent *SND_fn_pGetGroupLastEventSnd(int32_t group);
// The record of a group; group 0's defaults for an index outside the array.
const SoundGroupRecord *SND_fn_pstGetGroupSnd(int32_t group);
int32_t SND_fn_lGetGroupCountSnd();
void SND_fn_vSetGroupLastEventSnd(int32_t group, SoundEvent *event);
// Every group whose last event this is forgets it.
void SND_fn_vForgetGroupEventSnd(const SoundEvent *event);
int32_t SND_fn_lGetGroupVariableSnd(int32_t group, int32_t object, int32_t variable);
// The group's object validity callback (a null one answers valid).
int32_t SND_fn_bObjectValidSnd(int32_t group, int32_t object, int32_t referenceKind);

// Volumes (float dB outside, 16.16 dB inside).
VolumeParam *SND_fn_pvCreateVolumeParamSnd();
float SND_fn_rGetVolumeParamSnd(const VolumeParam *param);
void SND_fn_vSetVolumeParamSnd(VolumeParam *param, float decibels);
float SND_fn_rGetObjectVolumeSnd(int32_t object, int32_t group);
void SND_fn_vSetObjectVolumeSnd(int32_t object, int32_t group, float decibels);
void ChangeVolumeForObjectWithFade(int32_t group, int32_t object, SND_tdstReal target, float seconds, int32_t curve);
float SND_fn_rGetGroupLevelSnd(int32_t group);
void SND_fn_vSetGroupLevelSnd(int32_t group, float decibels);
void ChangeVolumeForGroupWithFade(int32_t group, SND_tdstReal target, float seconds, int32_t curve);
void SND_fn_vSetTrackVolumeSnd(float target, float seconds, int32_t curve, int32_t track, int32_t channel);
// The current values the parameters use (a fade that has run out ends here).
SND_tdstReal SND_fn_rCurrentGroupLevelSnd(int32_t group);
SND_tdstReal SND_fn_rCurrentObjectVolumeSnd(int32_t group, int32_t object);
void SND_fn_vRemoveObjectVolumeSnd(int32_t group, int32_t object);
// Cancels the group's level fade and sets its level to 0 dB.
void SND_fn_vResetGroupLevelSnd(int32_t group);

// Microphones.
Microphone *SND_fn_hCreateMicrophoneSnd();
void SND_fn_vDestroyMicrophonesSnd();
void SND_fn_vSetMicrophoneCallbacksSnd(const MicrophoneCallbacks *callbacks);
int32_t SND_fn_lGetMicrophoneCountSnd();
Microphone *SND_fn_hFirstMicrophoneSnd();
// The state of a microphone this frame, from its callbacks.
void SND_fn_vComputeMicrophoneStateSnd(Microphone *microphone, SND_tdstListener *state);

// Global settings.
void SND_fn_vSetDopplerSnd(float factor);
int32_t SND_fn_bIsDopplerOnSnd();
// While set (the game's 3D switch off), every sound's parameters say "not 3D".
void SND_fn_vSetNo3DSnd(int32_t on);
int32_t SND_fn_bIsNo3DSnd();
int32_t SND_fn_bSetRendererModeSnd(int32_t mode);
int32_t SND_fn_lGetRendererModeSnd();

// Parameters: the 3D part of a fresh record, then the event's part for a leaf.
void SND_fn_vCompute3DParamsSnd(SoundPlayParams *params, int32_t object, int32_t referenceKind, int32_t group);
void SND_fn_vComputeLeafParamsSnd(SoundInstance *instance, SoundPlayParams *params, SND_tdstLayerValues *values);

// Updates of one instance with the frame's template: 1 while it lives, 0 once released.
int32_t SND_fn_bUpdateLeafSnd(SoundInstance *instance, const SoundPlayParams *params);
int32_t SND_fn_bUpdateSwitchSnd(SoundInstance *instance, const SoundPlayParams *params);
int32_t SND_fn_bUpdateStopNGoSnd(SoundInstance *instance, const SoundPlayParams *params);
