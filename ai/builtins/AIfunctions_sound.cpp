// Sound and voice built-ins; see AIsound.h.
#include "ai/builtins/AIsound.h"

#include "ai/builtins/AIevaluator.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFsoundzone.h"
#include "engine/sound/SNDITFstart.h"
#include "menus/frontend/MENU_GameMessages.h"
#include "sound/sound_interface.h"
#include "sound/sound_managers.h"

namespace {

using Obj = AI_ArgCalledObject;
using ObjArg = AI_ArgObject;
using Int = AI_ArgInt;
using Word = AI_ArgWord;
using Float = AI_ArgFloat;
using Array = AI_ArgArray;

// The group number whose play handles SNDPlayRemember_C also passes on to the menus.
constexpr int32_t kVoices = 1;
constexpr int32_t kNoState = CSoundEventManager::C_None;

// Any nonzero sound-on value passes here, while ManagersOn insists on exactly 1. With a value of
// 2, plain sound calls go through but the voice and state managers are not reached.
bool Available() { return SNDITF_SoundOn && SNDITF_SoundDisabled != 1; }
// The managers answer only when the sound-on flag is exactly 1.
bool ManagersOn() { return SNDITF_SoundOn == 1 && SNDITF_SoundDisabled != 1; }

// This and the next two accessors return null while sound is off, so each caller tests the pointer
// instead of asking about sound itself.
CVoiceManager *Voices() { return ManagersOn() ? CVoiceManager::GetInstance() : nullptr; }
CSoundEventManager *States() { return ManagersOn() ? CSoundEventManager::GetInstance() : nullptr; }
CSoundListener *Listener() { return Available() ? CSoundListener::GetInstance() : nullptr; }

// Common path of the play functions; -1 stands for no handle when sound is unavailable.
int32_t PlayOn(OBJ_tdst_GameObject *object, int32_t group, uint32_t event, int forced) {
    return Available() ? SNDITF_PlayEventOnObject(object, group, int(event), forced) : -1;
}

// Interface calls made only while sound is available.
template <auto Call, typename... Args> void Guarded(Args... args) {
    // The call's result is dropped, so this form suits only operations without an answer; queries
    // have their own functions with a fallback value.
    if (Available()) Call(args...);
}

// Script form of SNDCall_C. It drops the handle and demands a sound-on value of exactly 1, which
// is stricter than the test PlayOn makes. A script that needs the handle uses SNDPlayRemember.
void Call(OBJ_tdst_GameObject *object, int32_t group, uint32_t event) {
    if (SNDITF_SoundOn == 1) AI_EvalFunc_SNDCall_C(object, group, event);
}
// Drops the handle, so the script call gives no answer.
void PlayForced(OBJ_tdst_GameObject *object, int32_t group, uint32_t event) {
    AI_EvalFunc_SNDPlayForced_C(object, group, event);
}
// Asked without the sound test, unlike ToolPing.
int32_t ToolReady() { return SNDITF_ToolReady(); }
// The script passes a number that is not used; the parameter remains so that the evaluator still
// takes it.
void ToolPing(int32_t) {
    if (Available()) SNDITF_ToolPing();
}
// This and the next queries answer with a fixed value while sound is off: 0.0 for levels, -1 for
// an event and 0 for not playing. A script cannot tell that 0.0 from a real level.
float ObjectVolumeGet(OBJ_tdst_GameObject *object, int32_t group) {
    return Available() ? SNDITF_GetObjectVolume(object, group) : 0.0f;
}
float GroupLevelGet(int32_t group) { return Available() ? SNDITF_GetGroupLevel(group) : 0.0f; }
int32_t GroupEventGet(int32_t group) { return Available() ? SNDITF_GetLastGroupEvent(group) : -1; }
int32_t IsPlaying(int32_t handle) { return Available() && SNDITF_IsEventPlaying(handle) ? 1 : 0; }
void ListenerPairSet(OBJ_tdst_GameObject *first, OBJ_tdst_GameObject *second, float factor) {
    if (CSoundListener *listener = Listener()) listener->SetObjectPair(first, second, factor);
}
void ParamSet(OBJ_tdst_GameObject *object, int32_t value) {
    if (Available()) SNDITF_SetSoundParamValue(object, value);
}
// Goes through the state manager, so it needs the stricter ManagersOn condition and gives -1
// without it.
int32_t Stinger(uint32_t event) {
    CSoundEventManager *states = States();
    return states ? states->PlayTransient(int(event)) : -1;
}
void WorldModifiersClose(int32_t world) { MDF_CloseWorldSoundModifiers(world); }
void VoiceListAdd(OBJ_tdst_GameObject *object, int32_t bank, int32_t count, uint32_t *voices) {
    AI_EvalFunc_SNDVoiceListAdd_C(object, bank, count, voices);
}
// The manager method is a template argument, so each bank operation becomes an ordinary function
// of one integer whose address can be given to an evaluator.
template <void (CVoiceManager::*Op)(int)> void OnBank(int32_t bank) {
    if (CVoiceManager *voices = Voices()) (voices->*Op)(bank);
}
// Reads 0 while the managers are off, whereas SNDVoiceIdle_C reads 1 in that case.
int32_t BankReady(int32_t bank) {
    const CVoiceManager *voices = Voices();
    return voices && voices->IsBankReady(bank) ? 1 : 0;
}
void VoiceFade() {
    CVoiceManager *voices = Voices();
    // The current entry is touched only if the stop call returns Playing; its handle is then set
    // to -1, so the entry no longer refers to a playing sound.
    if (voices && voices->StopCurrent(1) == CVoiceManager::Playing) voices->CurrentEntry()->i_PlayHandle = -1;
}

} // namespace

int32_t AI_EvalFunc_SNDCall_C(OBJ_tdst_GameObject *object, int32_t group, uint32_t event) { return PlayOn(object, group, event, 0); }

// Plays like SNDCall_C, but for the voice group it also hands the result to the menus. That
// includes -1, so a failed play replaces the earlier handle.
int32_t AI_EvalFunc_SNDPlayRemember_C(OBJ_tdst_GameObject *object, int32_t group, uint32_t event) {
    const int32_t handle = PlayOn(object, group, event, 0);
    if (group == kVoices) MENU_SetLastVoiceHandle(handle);
    return handle;
}

// Differs from SNDCall_C only in the forced argument, which is 1 here and 0 there.
int32_t AI_EvalFunc_SNDPlayForced_C(OBJ_tdst_GameObject *object, int32_t group, uint32_t event) {
    return PlayOn(object, group, event, 1);
}

// 0.0 is also the answer when sound is off, so it need not be the group's real volume.
float AI_EvalFunc_SNDGroupVolumeGet_C(int32_t group) { return Available() ? SNDITF_GetGroupVolume(group) : 0.0f; }
void AI_EvalFunc_SNDGroupVolumeSet_C(int32_t group, float decibels) { Guarded<SNDITF_SetGroupVolume>(group, decibels); }

void AI_EvalFunc_SNDListenerSet_C(OBJ_tdst_GameObject *object) {
    if (CSoundListener *listener = Listener()) listener->SetObject(object);
}
// Does the same as SNDListenerSet_C: both hand the object to SetObject.
void AI_EvalFunc_SNDListenerPosSet_C(OBJ_tdst_GameObject *object) {
    if (CSoundListener *listener = Listener()) listener->SetObject(object);
}
// Writes only the orientation field, without calling SetObject, so one object can supply the
// orientation and another the rest.
void AI_EvalFunc_SNDListenerOrientSet_C(OBJ_tdst_GameObject *object) {
    if (CSoundListener *listener = Listener()) listener->m_Orientation = object;
}

// Gives the state an event, while SNDStateRequest_C names only the state. Both return -1 when the
// managers are off.
int32_t AI_EvalFunc_SNDStatePlay_C(int32_t state, uint32_t event) {
    CSoundEventManager *states = States();
    return states ? states->SetStateEvent(state, int(event)) : -1;
}
int32_t AI_EvalFunc_SNDStateRequest_C(int32_t state) {
    CSoundEventManager *states = States();
    return states ? states->RequestState(state) : -1;
}
void AI_EvalFunc_SNDStateStop_C(int32_t state) {
    if (CSoundEventManager *states = States()) states->StopState(state);
}

// Not guarded: the target is passed on even while sound is off, unlike SNDStopAllFade_C.
void AI_EvalFunc_SNDGlobalLevelSet_C(float target, float seconds) { SNDITF_SetGlobalLevelTarget(target, seconds); }
void AI_EvalFunc_SNDStopAllFade_C(float seconds, int32_t curve) { Guarded<SNDITF_StopAllFade>(seconds, int(curve)); }

void AI_EvalFunc_SNDVoiceListAdd_C(OBJ_tdst_GameObject *object, int32_t bank, int32_t count, const uint32_t *voices) {
    // The script array holds unsigned words and the manager reads the same memory as signed
    // numbers; the bits do not change and nothing is copied here.
    if (CVoiceManager *manager = Voices())
        manager->AddVoiceList(object, bank, count, reinterpret_cast<const int32_t *>(voices), 1);
}
void AI_EvalFunc_SNDVoiceListRemove_C(int32_t bank) { OnBank<&CVoiceManager::RemoveVoiceList>(bank); }
void AI_EvalFunc_SNDPlayVoice_C(OBJ_tdst_GameObject *object, int32_t bank, int32_t index, int32_t mode, float delay) {
    if (CVoiceManager *voices = Voices()) voices->PlayVoice(object, bank, index, mode, delay);
}
void AI_EvalFunc_SNDVoiceQueue_C(OBJ_tdst_GameObject *object, uint32_t voice, int32_t mode, float delay) {
    if (CVoiceManager *voices = Voices()) voices->QueueVoice(object, int(voice), mode, delay);
}
// Without a manager the answer is 1, so a script waiting for a voice to end goes on when sound is
// off.
int32_t AI_EvalFunc_SNDVoiceIdle_C() {
    const CVoiceManager *voices = Voices();
    return !voices || voices->GetState() == CVoiceManager::Idle ? 1 : 0;
}
void AI_EvalFunc_SNDVoiceStop_C() {
    if (CVoiceManager *voices = Voices()) voices->Skip(1);
}
int32_t AI_EvalFunc_SNDStateGet_C() {
    const CSoundEventManager *states = States();
    // The current state counts only while it is really playing; a state that is set but silent
    // reads as kNoState, just like a missing manager.
    return states && SNDState_IsPlaying(states->m_Current) ? states->m_Current.i_State : kNoState;
}

// With the managers off the previously saved time stays as it is; it is not reset to zero.
void AI_EvalFunc_SNDMusicTimeSave_C() {
    if (ManagersOn()) TIM_gf_SoundSyncTime = SNDITF_OneShotStatePlayingTime();
}
// Clears the saved time and the last one together, whether sound is on or not, so no difference
// between the two is left over.
void AI_EvalFunc_SNDMusicTimeClear_C() { TIM_gf_SoundSyncTime = TIM_gf_LastSoundSyncTime = 0.0f; }
int32_t AI_SNDStreamAvailable() { return ManagersOn() ? 1 : 0; }
// Reads the playing time directly and does not touch the time stored by SNDMusicTimeSave_C.
float AI_EvalFunc_SNDMusicTimeGet_C() { return ManagersOn() ? SNDITF_OneShotStatePlayingTime() : 0.0f; }

// Word is used for event numbers, which arrive as unsigned and are cast to int only at the
// interface. Int is used for groups, banks, states and handles.
AI_tdst_Node *AI_EvalFunc_SNDCall(AI_tdst_Node *node) { return MakeEvaluator<&Call, Obj, Int, Word>(node); }
AI_tdst_Node *AI_EvalFunc_SNDToolReady(AI_tdst_Node *node) { return MakePlainEvaluator<&ToolReady>(node); }
AI_tdst_Node *AI_EvalFunc_SNDToolPing(AI_tdst_Node *node) { return MakePlainEvaluator<&ToolPing, Int>(node); }
// With no argument types listed, Guarded becomes a function without parameters, as PauseAll and
// ResumeAll need.
AI_tdst_Node *AI_EvalFunc_SNDPauseAll(AI_tdst_Node *node) { return MakePlainEvaluator<&Guarded<SNDITF_PauseAll>>(node); }
AI_tdst_Node *AI_EvalFunc_SNDResumeAll(AI_tdst_Node *node) { return MakePlainEvaluator<&Guarded<SNDITF_ResumeAll>>(node); }
AI_tdst_Node *AI_EvalFunc_SNDGroupVolumeGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_SNDGroupVolumeGet_C, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDGroupVolumeSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_SNDGroupVolumeSet_C, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDObjectVolumeGet(AI_tdst_Node *node) { return MakeEvaluator<&ObjectVolumeGet, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_SNDObjectVolumeSet(AI_tdst_Node *node) {
    // Only the address is taken, so there are no call arguments to deduce from and the parameter
    // types must be written out. They have to agree, in order, with the script arguments that
    // follow.
    return MakeEvaluator<&Guarded<SNDITF_SetObjectVolume, OBJ_tdst_GameObject *, int, float>, Obj, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDGroupLevelGet(AI_tdst_Node *node) { return MakePlainEvaluator<&GroupLevelGet, Int>(node); }
AI_tdst_Node *AI_EvalFunc_SNDGroupLevelSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&Guarded<SNDITF_SetGroupLevel, int, float>, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDDopplerSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&Guarded<SNDITF_SetDopplerFactor, float>, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDToolSend(AI_tdst_Node *node) {
    return MakePlainEvaluator<&Guarded<SNDITF_ToolSend, float, float, int>, Float, Float, Int>(node);
}
// Pushes its answer as a plain 32-bit value (type row 0): 1 switched, 0 not.
AI_tdst_Node *AI_EvalFunc_SNDSubMapSet(AI_tdst_Node *node) {
    // The argument is taken before sound is tested, so the script stack stays balanced when sound
    // is off.
    const int32_t subMap = AI_TakeNumber();
    // The sub-map change is attempted only if sound is available; with sound off the answer is 0,
    // the same as for a refused change.
    const uint32_t done = Available() && SNDITF_ChangeSubMap(subMap) ? 1u : 0u;
    // Pushed on both outcomes, because the script expects a value either way.
    AI_PushValue(&done, 0);
    return node + 1;
}
AI_tdst_Node *AI_EvalFunc_SNDGroupStop(AI_tdst_Node *node) {
    return MakePlainEvaluator<&Guarded<SNDITF_StopGroup, int>, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDGroupEventGet(AI_tdst_Node *node) { return MakePlainEvaluator<&GroupEventGet, Int>(node); }
AI_tdst_Node *AI_EvalFunc_SNDObjectVolumeReset(AI_tdst_Node *node) {
    return MakeEvaluator<&Guarded<SNDITF_ResetObjectVolume, OBJ_tdst_GameObject *, int>, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDPlayForced(AI_tdst_Node *node) { return MakeEvaluator<&PlayForced, Obj, Int, Word>(node); }
AI_tdst_Node *AI_EvalFunc_SNDGroupPause(AI_tdst_Node *node) {
    return MakePlainEvaluator<&Guarded<SNDITF_PauseGroup, int>, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDGroupResume(AI_tdst_Node *node) {
    return MakePlainEvaluator<&Guarded<SNDITF_ResumeGroup, int>, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDPauseAllButGroup(AI_tdst_Node *node) {
    return MakePlainEvaluator<&Guarded<SNDITF_PauseAllButGroup, int>, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDResumeAllButGroup(AI_tdst_Node *node) {
    return MakePlainEvaluator<&Guarded<SNDITF_ResumeAllButGroup, int>, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDObjectGroupPause(AI_tdst_Node *node) {
    return MakeEvaluator<&Guarded<SNDITF_PauseObjectGroup, OBJ_tdst_GameObject *, int>, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDObjectGroupResume(AI_tdst_Node *node) {
    return MakeEvaluator<&Guarded<SNDITF_ResumeObjectGroup, OBJ_tdst_GameObject *, int>, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDPlayRemember(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_SNDPlayRemember_C, Obj, Int, Word>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDIsPlaying(AI_tdst_Node *node) { return MakePlainEvaluator<&IsPlaying, Int>(node); }
AI_tdst_Node *AI_EvalFunc_SNDStopFade(AI_tdst_Node *node) {
    return MakePlainEvaluator<&Guarded<SNDITF_StopEventFade, int, float>, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDListenerSet(AI_tdst_Node *node) {
    // ObjArg takes the object from the script's arguments, whereas Obj is the object the built-in
    // is called on. The listener functions use the former and therefore the plain evaluator.
    return MakePlainEvaluator<&AI_EvalFunc_SNDListenerSet_C, ObjArg>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDListenerPairSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&ListenerPairSet, ObjArg, ObjArg, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDListenerOrientSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_SNDListenerOrientSet_C, ObjArg>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDParamSet(AI_tdst_Node *node) { return MakePlainEvaluator<&ParamSet, ObjArg, Int>(node); }
AI_tdst_Node *AI_EvalFunc_SNDStateRequest(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_SNDStateRequest_C, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDStatePlay(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_SNDStatePlay_C, Int, Word>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDGlobalLevelSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_SNDGlobalLevelSet_C, Float, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDStinger(AI_tdst_Node *node) { return MakePlainEvaluator<&Stinger, Word>(node); }
AI_tdst_Node *AI_EvalFunc_SNDStopAllFade(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_SNDStopAllFade_C, Float, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDGroupStopFade(AI_tdst_Node *node) {
    return MakePlainEvaluator<&Guarded<SNDITF_StopGroupFade, int, float, int>, Int, Float, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDWorldModifiersClose(AI_tdst_Node *node) {
    return MakePlainEvaluator<&WorldModifiersClose, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDVoiceListAdd(AI_tdst_Node *node) {
    // Uses the local wrapper, whose array parameter is not const; the C function it forwards to
    // only reads the voices.
    return MakeEvaluator<&VoiceListAdd, Obj, Int, Int, Array>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDVoiceListRemove(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_SNDVoiceListRemove_C, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDPlayVoice(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_SNDPlayVoice_C, Obj, Int, Int, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDVoiceIdle(AI_tdst_Node *node) { return MakePlainEvaluator<&AI_EvalFunc_SNDVoiceIdle_C>(node); }
AI_tdst_Node *AI_EvalFunc_SNDBankLoad(AI_tdst_Node *node) {
    return MakePlainEvaluator<&OnBank<&CVoiceManager::LoadBank>, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDBankUnload(AI_tdst_Node *node) {
    return MakePlainEvaluator<&OnBank<&CVoiceManager::UnloadBank>, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDBankKeepOnly(AI_tdst_Node *node) {
    // Bound to SwitchBank, while the two evaluators above call LoadBank and UnloadBank; all three
    // do nothing when there is no voice manager.
    return MakePlainEvaluator<&OnBank<&CVoiceManager::SwitchBank>, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDBankReady(AI_tdst_Node *node) { return MakePlainEvaluator<&BankReady, Int>(node); }
AI_tdst_Node *AI_EvalFunc_SNDVoiceStop(AI_tdst_Node *node) { return MakePlainEvaluator<&AI_EvalFunc_SNDVoiceStop_C>(node); }
AI_tdst_Node *AI_EvalFunc_SNDStateStop(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_SNDStateStop_C, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDVoiceQueue(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_SNDVoiceQueue_C, Obj, Word, Int, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDVoiceFade(AI_tdst_Node *node) { return MakePlainEvaluator<&VoiceFade>(node); }
AI_tdst_Node *AI_EvalFunc_SNDStateGet(AI_tdst_Node *node) { return MakePlainEvaluator<&AI_EvalFunc_SNDStateGet_C>(node); }
AI_tdst_Node *AI_EvalFunc_SNDMusicTimeSave(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_SNDMusicTimeSave_C>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDMusicTimeClear(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_SNDMusicTimeClear_C>(node);
}
AI_tdst_Node *AI_EvalFunc_SNDMusicTimeGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_SNDMusicTimeGet_C>(node);
}
