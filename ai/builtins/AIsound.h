// Sound and voice built-ins (15800-15858): thin guarded fronts for the
// engine's sound interface, the voice manager, the music-state manager and
// the listener. Sound is available while SoundOn is set and SoundDisabled is
// not 1; the built-ins that reach a manager need SoundOn exactly 1. Without
// sound every one does nothing: plays give -1, readers 0, the music state 7
// and the voice queue reads idle, so scripts waiting on them never block.
// Group numbers are the engine's (0 music, 1 voices, others effects); the
// evaluators that address an object act on the called object.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"

struct OBJ_tdst_GameObject;

int32_t AI_EvalFunc_SNDCall_C(OBJ_tdst_GameObject *object, int32_t group, uint32_t event);
// As SNDCall; a group-1 handle (-1 too) becomes the front end's voice handle.
int32_t AI_EvalFunc_SNDPlayRemember_C(OBJ_tdst_GameObject *object, int32_t group, uint32_t event);
// Plays also while the recorder plays back.
int32_t AI_EvalFunc_SNDPlayForced_C(OBJ_tdst_GameObject *object, int32_t group, uint32_t event);
float AI_EvalFunc_SNDGroupVolumeGet_C(int32_t group);
void AI_EvalFunc_SNDGroupVolumeSet_C(int32_t group, float decibels);
void AI_EvalFunc_SNDListenerSet_C(OBJ_tdst_GameObject *object);
// The listener's position taken from the object (null: none), while sound is on.
void AI_EvalFunc_SNDListenerPosSet_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_SNDListenerOrientSet_C(OBJ_tdst_GameObject *object);
int32_t AI_EvalFunc_SNDStatePlay_C(int32_t state, uint32_t event);
int32_t AI_EvalFunc_SNDStateRequest_C(int32_t state);
void AI_EvalFunc_SNDStateStop_C(int32_t state);
// Moves the global sound level toward the target over the seconds (no sound guard).
void AI_EvalFunc_SNDGlobalLevelSet_C(float target, float seconds);
void AI_EvalFunc_SNDStopAllFade_C(float seconds, int32_t curve);
// Name map: AI_EvalFunc_SNDAddVoiceList_C = AI_EvalFunc_SNDVoiceListAdd_C,
//           AI_EvalFunc_SNDRemoveVoiceList_C = AI_EvalFunc_SNDVoiceListRemove_C.
void AI_EvalFunc_SNDVoiceListAdd_C(OBJ_tdst_GameObject *object, int32_t bank, int32_t count, const uint32_t *voices);
void AI_EvalFunc_SNDVoiceListRemove_C(int32_t bank);
void AI_EvalFunc_SNDPlayVoice_C(OBJ_tdst_GameObject *object, int32_t bank, int32_t index, int32_t mode, float delay);
void AI_EvalFunc_SNDVoiceQueue_C(OBJ_tdst_GameObject *object, uint32_t voice, int32_t mode, float delay);
// A voice event played for the speaker: the same queueing (nothing while sound is off).
inline void AI_EvalFunc_SNDPlayVoiceEvent_C(OBJ_tdst_GameObject *speaker, uint32_t voice, int32_t mode, float delay) {
    AI_EvalFunc_SNDVoiceQueue_C(speaker, voice, mode, delay);
}
int32_t AI_EvalFunc_SNDVoiceIdle_C();
void AI_EvalFunc_SNDVoiceStop_C();
// The current music state while its sound plays, else 7.
int32_t AI_EvalFunc_SNDStateGet_C();
// The music clock (engine/frame_time.h): the one-shot's playing time drives game time until cleared.
void AI_EvalFunc_SNDMusicTimeSave_C();
void AI_EvalFunc_SNDMusicTimeClear_C();
float AI_EvalFunc_SNDMusicTimeGet_C();
// The sound manager's current stream is the one-shot state's sound: its
// position is the music time, stored and cleared as the music clock is.
inline float AI_EvalFunc_SNDStreamPosGet_C() { return AI_EvalFunc_SNDMusicTimeGet_C(); }
inline void AI_EvalFunc_SNDStreamPosStore_C() { AI_EvalFunc_SNDMusicTimeSave_C(); }
inline void AI_EvalFunc_SNDStreamPosClear_C() { AI_EvalFunc_SNDMusicTimeClear_C(); }
// 1 while the stream built-ins reach the sound managers (sound on, not disabled).
int32_t AI_SNDStreamAvailable();

AI_tdst_Node *AI_EvalFunc_SNDCall(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDToolReady(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDToolPing(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDPauseAll(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDResumeAll(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDGroupVolumeGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDGroupVolumeSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDObjectVolumeGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDObjectVolumeSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDGroupLevelGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDGroupLevelSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDDopplerSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDToolSend(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDSubMapSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDGroupStop(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDGroupEventGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDObjectVolumeReset(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDPlayForced(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDGroupPause(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDGroupResume(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDPauseAllButGroup(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDResumeAllButGroup(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDObjectGroupPause(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDObjectGroupResume(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDPlayRemember(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDIsPlaying(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDStopFade(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDListenerSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDListenerPairSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDListenerOrientSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDParamSet(AI_tdst_Node *node);
// IDs 15835 and 15836.
AI_tdst_Node *AI_EvalFunc_SNDStateRequest(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDStatePlay(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDGlobalLevelSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDStinger(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDStopAllFade(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDGroupStopFade(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDWorldModifiersClose(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDVoiceListAdd(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDVoiceListRemove(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDPlayVoice(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDVoiceIdle(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDBankLoad(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDBankUnload(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDBankKeepOnly(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDBankReady(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDVoiceStop(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDStateStop(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDVoiceQueue(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDVoiceFade(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDStateGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDMusicTimeSave(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDMusicTimeClear(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_SNDMusicTimeGet(AI_tdst_Node *node);
