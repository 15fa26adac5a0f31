// What the rest of the game calls in the sound engine. The SNDITF_ functions
// are thin, guarded fronts for the sound library (sound/engine/): each one
// does nothing and answers its neutral value while SNDITF_SoundOn is 0, so
// the game runs silently when the library did not start. The engine's
// groups 0 music, 1 voices and 2 effects map onto library groups (every
// other value, negative ones too, means effects); game objects reach the
// library as int keys (Mem_PtrToWord, -1 for sounds without object). With
// editor ids not in use an event is given by its record's word; a word that
// is not an aligned engine-arena address names no record: plays and event
// queries refuse it (-1 / neutral) and report error 8. Effects
// started in the last nine seconds of game time are remembered in a ring so
// that a time rewind can stop those that now lie in the future. The global
// level fades over game time; the groups' extra callback is to hand it to
// sounds. The start-up and the engine callbacks read game objects and live
// in the engine (engine/sound/); the voice and sound-event managers are in
// sound_managers.h.
//
// Names other modules use for these services: the load flag (editor ids in
// use) is SNDITF_EditorIdsInUse, the game parameter query (SNDITF_GetGameParameter)
// SNDITF_MultiLayerParameter, the object position query (SNDITF_GetObjectPosition)
// SNDITF_ObjectPositionByKind, the language switch SNDITF_SetLanguage,
// forgetting an object SNDITF_ForgetObject (SNDITF_StopObjectSounds for
// groups 1 and 2 with the voice manager's RemoveObjectVoices), the list banks
// switch SNDITF_SwitchListBanks (the world activation's bank step), the sub-map
// switch SNDITF_SetSubMap is SNDITF_ChangeSubMap, a group's event
// SNDITF_GetGroupEvent is SNDITF_GetLastGroupEvent; the
// voice manager's SkipCurrent is Skip(1), FadeCurrent StopCurrent(1),
// KeepOnlyBank SwitchBank; the music manager's stinger PlayTransient; the
// listener's pair SetObjectPair.
//
// SND_fn_vSynchroSound brings the library's microphones and instances up to
// date (SNDsynchro.cpp); SND_fn_vUpdateBankLoading steps the bank layer
// (SNDbank.cpp). Main thread only.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

struct SoundEvent;
struct VolumeParam;

// The engine's group index (0 music, 1 voices, 2 effects) and the id of a
// sound event in game data and scripts.
using SoundGroup = int;
constexpr SoundGroup SNDITF_C_Music = 0, SNDITF_C_Voices = 1, SNDITF_C_Effects = 2;
using SoundEditorId = uint32_t;

// The module state (SoundOn, GameSoundsOn, EditorIdsInUse, GroupHandle and
// GroupVolumeParam with the SNDITF_ prefix; the GlobalLevel and the
// EffectRing in SNDITFrewind.cpp).
// Set by the start-up once the library and the sound project run.
extern int SNDITF_SoundOn;
extern int SNDITF_SoundDisabled;
// Name map: SNDITF_PlayEnable = SNDITF_GameSoundsOn.
// Cleared while the time recorder plays back: unforced plays are refused.
extern int SNDITF_GameSoundsOn;
// Set at the end of the start-up and whenever a stream group opens; while
// set, event arguments are editor ids, while clear the events' own words.
extern int SNDITF_EditorIdsInUse;
// Library group handles and volume parameters of music, voices, effects.
extern int SNDITF_GroupHandle[3];
extern VolumeParam *SNDITF_GroupVolumeParam[3];

// What the interface asks of the modules above it; an absent link answers 0 / nothing.
struct SNDITF_tdst_Links {
    int64_t (*pfnll_GameTime)(); // game time in microseconds
    float (*pfnf_FrameDelta)();  // the frame step in seconds
    // The value slot of the object's sound parameters, null when it has none;
    // *component tells whether the object has the record that would hold them.
    int32_t *(*pfnpl_SoundParamValue)(OBJ_tdst_GameObject *object, bool *component);
    bool (*pfnb_PlayingBack)(); // the time recorder plays back
};
extern SNDITF_tdst_Links SNDITF_gst_Links;

void SND_fn_vSynchroSound();
void SND_fn_vUpdateBankLoading();

// The library group of an engine group; the int key of an object.
int SNDITF_LibraryGroup(SoundGroup group);
int32_t SNDITF_ObjectKey(const OBJ_tdst_GameObject *object);

// Queries.
bool SNDITF_IsEventPlaying(int playHandle);
bool SNDITF_IsRendererModeOne();
float SNDITF_GetGroupVolume(SoundGroup group);
float SNDITF_GetObjectVolume(OBJ_tdst_GameObject *object, SoundGroup group);
float SNDITF_GetGroupLevel(SoundGroup group);
int SNDITF_GetLastGroupEvent(SoundGroup group);
// Seconds; -1.0 for kinds without length, 0.0 for no such event. Sound need not be on.
float SNDITF_GetEventLength(int soundEvent);
bool SNDITF_EventHasFlags(int soundEvent);
// The event's type as the library's information query numbers it (5 a
// StopNGo) and its editor id; 0 for no such event.
int SNDITF_GetEventType(int soundEvent);
uint32_t SNDITF_EventEditorId(int soundEvent);

// Pause and resume.
void SNDITF_PauseAll();
void SNDITF_ResumeAll();
void SNDITF_ResumeAllFade(float seconds, int mode);
void SNDITF_PauseAllButGroup(SoundGroup group);
void SNDITF_ResumeAllButGroup(SoundGroup group);
void SNDITF_PauseGroup(SoundGroup group);
void SNDITF_ResumeGroup(SoundGroup group);
void SNDITF_PauseObjectGroup(OBJ_tdst_GameObject *object, SoundGroup group);
void SNDITF_ResumeObjectGroup(OBJ_tdst_GameObject *object, SoundGroup group);

// Volumes and levels, in decibels. Volume of group 0 music, 1 voices, 2 effects (-96..0).
void SNDITF_SetGroupVolume(SoundGroup group, float decibels);
void SNDITF_SetObjectVolume(OBJ_tdst_GameObject *object, SoundGroup group, float decibels);
void SNDITF_ResetObjectVolume(OBJ_tdst_GameObject *object, SoundGroup group);
// Group 7 sets music, voices and effects.
void SNDITF_SetGroupLevel(SoundGroup group, float decibels);
void SNDITF_SetDopplerFactor(float factor);
void SNDITF_SetTrackVolume(float decibels, float seconds, int track);
// The global level moves to the target over the seconds (at once for 0 or less).
void SNDITF_SetGlobalLevelTarget(float target, float seconds);
void SNDITF_UpdateGlobalLevel();
float SNDITF_GetGlobalLevel();
// Where the global level goes and over how many seconds (0 once there).
void SNDITF_GetGlobalLevelMove(float *target, float *seconds);

// Stops.
void SNDITF_StopAll();
void SNDITF_StopAllFade(float seconds, int mode);
void SNDITF_StopGroup(SoundGroup group);
void SNDITF_StopGroupFade(SoundGroup group, float seconds, int mode);
void SNDITF_StopEventFade(int playHandle, float seconds);
// The level of one playing sound (amplitude 0..1; 0 silences), applied by its next update.
void SNDITF_SetEventLevel(int playHandle, float level);
void SNDITF_StopObjectSounds(OBJ_tdst_GameObject *object, SoundGroup group);

// Name map: SNDITF_PlayOnObject = SNDITF_PlayEventOnObject, SNDITF_PlayByKind = SNDITF_PlayEventOnObjectRef.
// Plays: the play handle, -1 when nothing starts. The Ref variants take the
// object reference kind (-1: a sound without object); the EditorId variants
// always take editor ids.
int SNDITF_PlayEventOnObject(OBJ_tdst_GameObject *object, SoundGroup group, int soundEvent, int forced);
int SNDITF_PlayEditorIdOnObject(OBJ_tdst_GameObject *object, SoundGroup group, SoundEditorId editorId, int forced);
// The positioned play of an editor id as the movie and modifier code name it.
inline constexpr auto &SNDITF_PlayEventAt = SNDITF_PlayEditorIdOnObject;
int SNDITF_PlayEventOnObjectRef(int kind, OBJ_tdst_GameObject *object, SoundGroup group, int soundEvent, int forced);
int SNDITF_PlayEditorIdOnObjectRef(int kind, OBJ_tdst_GameObject *object, SoundGroup group, SoundEditorId editorId, int forced);

// The rewind ring of effects (500 slots, one always free).
constexpr int SNDITF_C_EffectRingSize = 500;
void SNDITF_RecordEffect(SoundEvent *event, int playHandle);
// After the recorder set game time back: effects started later stop and are forgotten.
void SNDITF_StopFutureEffects();
// Every frame: effects older than nine seconds are forgotten.
void SNDITF_ExpireEffects();
int SNDITF_EffectCount();

void SNDITF_SetRendererModeOne();
bool SNDITF_ChangeSubMap(int subMap);
// Refused with a report when the object's record has no sound parameters.
void SNDITF_SetSoundParamValue(OBJ_tdst_GameObject *object, int value);

// The sound engine drops the object: its sounds in groups 1 and 2 stop and
// its voices leave the voice manager (a world leaving, an object removed).
void SNDITF_ForgetObject(OBJ_tdst_GameObject *object);
// After a rewind restored game time: the voice manager rewinds and the music
// state restarts (the recorder stops future effects and resumes first).
void SNDITF_RefreshAfterRewind();
// Seconds the one-shot music state's sound has played; -1 when that state is
// not active or its sound no longer plays.
float SNDITF_OneShotStatePlayingTime();
// Seconds the current voice has played; -1 when none plays.
float SNDITF_VoiceEventPlayingTime();
// While set, every sound plays without 3D positioning.
void SNDITF_Disable3D(bool disabled);

// Entry points for the options pages and the movie player. Without an output
// renderer the reverb is unsupported and off and there is no output device.
void SNDITF_SetSoftwareBuffers(int value);
int SNDITF_GetSoftwareBuffers();
// 0 full head-related filtering, 1 light, 2 none (at start); other values change nothing.
void SNDITF_Set3DAlgorithm(int algorithm);
int SNDITF_Get3DAlgorithm();
bool SNDITF_IsReverbSupported();
bool SNDITF_EnableReverb(bool on);
void *SNDITF_GetOutputDevice();
// Writes '0', the platform character of sound file names; answers 1.
int SNDITF_GetPlatformCharacter(char *out);

// The sound debugging tool is never loaded: ready, and nothing to send.
int SNDITF_ToolReady();
void SNDITF_ToolPing();
void SNDITF_ToolSend(float first, float second, int value);
