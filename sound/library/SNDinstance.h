// Sound instances: the library's record of one started event on one object in
// one group. A leaf plays a resource on a sound voice; a switch and a StopNGo
// are containers whose child is the instance of the event they chose. Only
// top-level instances are in the list (65 at most); the engine keeps the play
// handle (never 0 or -1) and stops, pauses and resumes by handle, object or
// group.
//
// A release can take several list instances out at once (a StopNGo releases
// what it waits for, wherever it stands): every walk that stops or releases
// registers a cursor that an unlink moves on, so walks survive neighbours
// leaving. A StopNGo released under a fading chain is cleared from its parent,
// which stays a container without child. Runs under the sound lock.
#pragma once

#include "sound/library/SNDmaths.h"
#include "sound/library/SNDvoice.h"

#include <cstdint>

struct SoundEvent;
struct SoundPlayParams;

constexpr int32_t SND_C_MaxInstances = 65;
constexpr int32_t SND_C_LeafInstance = 1, SND_C_SwitchInstance = 2, SND_C_StopNGoInstance = 3;

// Names one started instance: never 0 or -1; a play answers 0 when the request
// failed and -1 when nothing was started.
using SoundPlayHandle = int32_t;

struct SND_tdstWaitEntry {
    int32_t l_Handle;
    SND_tdstWaitEntry *p_Next, *p_Previous;
};

struct SoundInstance {
    int32_t l_Active;
    int32_t l_Stopped;
    SoundEvent *p_Event;
    int32_t l_ReferenceKind;
    int32_t l_Object;
    int32_t l_Group;
    SoundPlayHandle l_Handle;
    int32_t l_Kind;
    int32_t l_Channel;      // leaf
    int32_t l_SwitchValue;  // switch (-2 before the first)
    SND_tdhSndVoice h_Voice; // leaf
    SND_tdstReal r_StartPitch;
    SoundResource *p_Resource;
    SoundInstance *p_Child;  // switch and StopNGo
    SND_tdstWaitEntry *p_WaitHead, *p_WaitTail;
    int32_t l_WaitCount;
    SND_tdhTimer h_FadeIn;
    SND_tdstReal r_FadeInDuration, r_FadeInElapsed;
    int32_t l_FadeInCurve, l_FadeInWaiting;
    SND_tdhTimer h_FadeOut;
    SND_tdstReal r_FadeOutEnd;
    int32_t l_FadeOutCurve;
    SoundInstance *p_Next, *p_Previous;
    int32_t l_Listed;
    int32_t l_VariablesRead;
    int32_t l_PauseFadeState;
    SND_tdhTimer h_PauseFade;
    SND_tdstReal r_PauseFadeDuration, r_PauseFadeElapsed;
    int32_t l_PauseFadeCurve;
    int32_t l_PauseCount;
    int32_t l_ResumePending;
    SND_tdstReal r_EventLevel; // the engine's attenuation of this sound (dB, 0 none)
};

SoundPlayHandle SND_fn_lPlayEventSnd(int32_t referenceKind, int32_t object, int32_t group, SoundEvent *event, int32_t value,
                             float fadeSeconds, int32_t fadeCurve);
SoundPlayHandle SND_fn_lPlayEventOnObjectSnd(int32_t object, int32_t group, SoundEvent *event, int32_t value);
SoundPlayHandle SND_fn_lPlayEventOnObjectRefSnd(int32_t referenceKind, int32_t object, int32_t group, SoundEvent *event,
                                        int32_t value);
int32_t SND_fn_bIsInstancePlayingSnd(SoundPlayHandle handle);
float SND_fn_rGetPlayingTime(SoundPlayHandle handle);
void SND_fn_vStopInstanceFadeSnd(SoundPlayHandle handle, float seconds, int32_t curve);
void SND_fn_vStopInstanceSnd(SoundPlayHandle handle);
// The engine's level of one sound (amplitude 0..1, 0 silences): an
// attenuation its leaf applies from its next update on.
void SND_fn_vSetInstanceLevelSnd(SoundPlayHandle handle, float amplitude);
void SND_fn_vStopObjectSnd(int32_t object, int32_t group);
void SND_fn_vStopGroupFadeSnd(int32_t group, float seconds, int32_t curve);
void SND_fn_vStopGroupSnd(int32_t group);
void SND_fn_vStopAllSoundsFade(float seconds, int32_t curve);
void SND_fn_vStopAllSounds();
void SND_fn_vPauseAllSounds();
void SND_fn_vResumeAllSounds();
void SND_fn_vResumeAllSoundsFade(float seconds, int32_t curve);
void SND_fn_vPauseObjectGroup(int32_t object, int32_t group);
void SND_fn_vResumeObjectGroup(int32_t object, int32_t group);
void SND_fn_vPauseGroup(int32_t group);
void SND_fn_vResumeGroup(int32_t group);
void SND_fn_vPauseAllButGroup(int32_t group);
void SND_fn_vResumeAllButGroup(int32_t group);
void SND_fn_vDeactivateInstanceSnd(int32_t referenceKind, int32_t object, int32_t group);
void SND_fn_vStopEventBeforeUnLoadSnd(SoundEvent *event);

// The list, for the frame update and tests.
SoundInstance *SND_fn_pstFirstInstanceSnd();
int32_t SND_fn_lGetInstanceCountSnd();
SoundInstance *SND_fn_pstFindInstanceSnd(SoundPlayHandle handle);
// The next play handle the counter gives (tests set it to reach the wrap).
void SND_fn_vSetNextPlayHandleSnd(SoundPlayHandle handle);
// The leaf at the end of an instance's chain; null for a container without child.
SoundInstance *SND_fn_pstLeafOfSnd(SoundInstance *instance);
// Ends a pause fade and forgets a pending resume.
void SND_fn_vClearPauseFadeSnd(SoundInstance *instance);
// Plays the event as the container's child (its reference kind, object and
// group, value 0, no fade) with the given parameters: false when it failed.
bool SND_fn_bPlayChildSnd(SoundInstance *container, SoundEvent *event, const SoundPlayParams *params);
// Releases the instance and its chain (a list instance leaves the list).
void SND_fn_vReleaseInstanceSnd(SoundInstance *instance);

// A walk over the list that survives instances leaving it: for (SoundInstance *i = walk.First(); i; i = walk.Next()).
class SND_tdstInstanceWalk {
public:
    SND_tdstInstanceWalk();
    ~SND_tdstInstanceWalk();
    SND_tdstInstanceWalk(const SND_tdstInstanceWalk &) = delete;
    SND_tdstInstanceWalk &operator=(const SND_tdstInstanceWalk &) = delete;
    SoundInstance *Next();
    SoundInstance *p_Following;
    SND_tdstInstanceWalk *p_Outer;
};

// List stops (under the caller's lock): an instance whose event does not fade
// on stop is only deactivated (released when paused).
void SND_fn_vStopListByObjectSnd(int32_t object, int32_t group, SND_tdstReal duration, int32_t curve);
void SND_fn_vStopListByEventSnd(int32_t object, int32_t group, const SoundEvent *event, SND_tdstReal duration,
                                int32_t curve);
void SND_fn_vStopListByGroupSnd(int32_t group, SND_tdstReal duration, int32_t curve);
// Stops one list instance: at once for 0, else with a fade-out at its leaf.
void SND_fn_vStopOneInstanceSnd(SoundInstance *instance, SND_tdstReal duration, int32_t curve);
