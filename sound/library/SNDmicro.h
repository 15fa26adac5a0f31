// The renderer-side microphone list (position, speed and two orientations of
// each microphone) that the 3D parameters read, and the 3D conversions of a
// sound's public parameters into the renderer's private ones: distance law and
// roll-off, doppler pitch, stereo pan, surround and angle, and the loudness
// that ranks hardware voices. The tool interface creates, changes and deletes
// the list's entries under the tool lock; the conversions run under the sound
// lock or the tool lock. Only the first microphone of the list serves the
// pan, surround, angle and doppler; every active one counts for the loudness.
#pragma once

#include "sound/library/SNDtool.h"

struct SoundPlayParams;
struct RollOffParams;
union SoundResource;

// Position, speed, front direction, right-hand direction (16.16 words).
struct SND_tdstListener {
    SND_tdstReal ar_Position[3];
    SND_tdstReal ar_Speed[3];
    SND_tdstReal ar_Orientation1[3];
    SND_tdstReal ar_Orientation2[3];
};

struct SND_tdst_Microphone {
    SND_tdstListener st_Data;
    int32_t l_Inactive; // created without data
    SND_tdst_Microphone *p_Next;
    SND_tdst_Microphone *p_Previous;
};

SND_tdhMicrophone SND_fn_hCreateRendererMicroSnd(const SND_tdstListener *listener);
void SND_fn_vSetRendererMicroDataSnd(SND_tdhMicrophone microphone, const SND_tdstListener *listener);
void SND_fn_vDeleteRendererMicroSnd(SND_tdhMicrophone microphone);
void SND_fn_vResetRendererMicrosSnd();
SND_tdhMicrophone SND_fn_hGetFirstRendererMicroSnd();
int32_t SND_fn_lGetRendererMicroCountSnd();

// Private renderer parameters: type 0 pan, 1 pan and surround, 2 angle.
struct SND_tdstPrivateParams {
    SND_tdstReal r_Pitch;
    SND_tdstReal r_Volume;
    int32_t l_Type;
    uint8_t uc_Pan;      // 0 left, 64 centre, 128 right
    uint8_t uc_Surround; // 0 front, 128 rear
    int32_t l_Angle;     // degrees 0..359
};

SND_tdstReal SND_fn_rDistanceToVolume(SND_tdstReal distance);
SND_tdstReal SND_fn_rDistanceToVolumeEx(SND_tdstReal distance, const RollOffParams *rollOff);
void SND_fn_vSetDopplerFactor(SND_tdstReal factor);
SND_tdstReal SND_fn_rGetDopplerFactor();
SND_tdstReal SND_fn_rDopplerPitch(const SND_tdstReal *position, const SND_tdstReal *speed,
                                  const SND_tdstReal *microphone, const SND_tdstReal *microphoneSpeed);
uint8_t SND_fn_ucPositionToPan(const SND_tdstReal *position, const SND_tdstReal *microphone,
                               const SND_tdstReal *orientation1, const SND_tdstReal *orientation2);
uint8_t SND_fn_ucPositionToSurround(const SND_tdstReal *position, const SND_tdstReal *microphone,
                                    const SND_tdstReal *orientation1);
// Pans above 128 are taken as 128.
void SND_fn_vVolPanToVolLR(SND_tdstReal volume, uint8_t pan, int32_t unused, SND_tdstReal *left, SND_tdstReal *right);
// The current angle (0..719) follows the sound angle (0..359) the shorter way.
int32_t SND_fn_lSoundAngleToSurroundAngle(int32_t current, int32_t sound);
// cos and sin of 45 + a/2 degrees; angles outside 0..719 are brought into it.
float SND_fn_fGetSurroundLtCoef(int32_t angle);
float SND_fn_fGetSurroundRtCoef(int32_t angle);
SND_tdstReal SND_fn_rGetNormeSxd(const SoundPlayParams *params);
void SND_fn_vSndParToPrivSndPar(const SoundPlayParams *params, SND_tdstPrivateParams *privateParams, int32_t type);
void SND_fn_vBestConvertionForSndParToPrivSndPar(const SoundPlayParams *params, SND_tdstPrivateParams *privateParams,
                                                 int32_t type, const SoundResource *resource);
// Turns (0..1) around the first microphone; 0 without one.
float SND_fn_rGetSoundAngleSnd(const SND_tdstReal *position);
float SND_fn_rAtanTurnsSnd(float x);
// The "define a microphone" warning is given once per run of the library: its start re-arms it.
void SND_fn_vRearmMicroWarningSnd();
