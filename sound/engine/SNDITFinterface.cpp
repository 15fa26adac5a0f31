// The engine's sound interface: guarded fronts for the library's queries,
// pauses, volumes, stops and plays. Every function first tests SoundOn and
// answers its neutral value while it is 0 (the event queries excepted: they
// read loaded data only). Decibel floats go to the library as 16.16 through
// its saturating conversion, except for the track volume, which the tool
// takes as floats.
#include "sound/sound_interface.h"

#include "base/memory/address32.h"
#include "sound/library/SNDerror.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDgroups.h"
#include "sound/library/SNDinstance.h"
#include "sound/library/SNDmaps.h"
#include "sound/library/SNDproject.h"
#include "sound/sound_managers.h"

// Starts at 0, so until it is set plays answer -1 and pauses, stops and volume changes do nothing.
int SNDITF_SoundOn = 0;
int SNDITF_SoundDisabled = 0;
// While 0, only forced plays get through.
int SNDITF_GameSoundsOn = 1;
// Decides how the sound event numbers passed in are read: as editor ids when set, else as the
// 32-bit address of an event record.
int SNDITF_EditorIdsInUse = 0;
// Library handles by engine slot: music, voices, then effects for everything else.
int SNDITF_GroupHandle[3] = {-1, -1, -1};
// A null entry makes the group's volume read as 0 and a change to it is skipped.
VolumeParam *SNDITF_GroupVolumeParam[3] = {};
SNDITF_tdst_Links SNDITF_gst_Links;

namespace {

constexpr int kMusic = 0, kVoices = 1, kEffects = 2;
// Means all three slots to SNDITF_SetGroupLevel only; elsewhere it falls into the effects slot
// like any other unlisted group.
constexpr int kAllGroups = 7;

// Every group other than 0 and 1 gives 2, which keeps the result a valid index into the
// three-entry arrays.
int EngineSlot(SoundGroup group) { return group == kMusic || group == kVoices ? group : kEffects; }

// Editor ids while the loader uses them, else the event's own word. Event
// records lie in the engine arena, aligned; any other word (an editor id the
// project did not resolve, a stray value) names no record and would be read
// as one, so it is refused with a report.
SoundEvent *EventOf(int soundEvent, bool editorId) {
    if (editorId) return SND_fn_hGetSoundEventHandleFromEditorId(uint32_t(soundEvent));
    const uint32_t word = uint32_t(soundEvent);
    // Zero means no event and is answered quietly, without the report below.
    if (!word) return nullptr;
    // One unsigned comparison covers both bounds: a word below the arena wraps round to a huge
    // offset. With a low end of 0x1000 and a size of 0x500, 0x1400 gives 0x400 and passes, while
    // 0x0F00 gives 0xFFFFFF00 and is refused.
    if (word % alignof(SoundEvent) || word - g_uiMemArenaLow >= g_uiMemArenaSize) {
        SND_fn_vDisplayError(8, SND_fn_szFormatStringSnd("Invalid sound event handle 0x%x.", word));
        return nullptr;
    }
    return Mem_WordTo<SoundEvent>(word);
}

void UpdateVoicePause(int paused) {
    // The manager may not exist, in which case there is no flag to keep.
    if (CVoiceManager *voices = CVoiceManager::GetInstance()) voices->m_Paused = paused;
}

void UpdateCurrentState() {
    if (CSoundEventManager *events = CSoundEventManager::GetInstance()) events->UpdateCurrent();
}

void ResetEveryGroupLevel() {
    // Runs over every group the library has, not just the three whose handles are kept here.
    for (int32_t group = 0; group < SND_fn_lGetGroupCountSnd(); ++group) SND_fn_vResetGroupLevelSnd(group);
}

// Common path of the four play functions. The cheap refusals come first, so a muted play neither
// looks up its event nor reports a bad one. A refusal gives -1, the same value that
// SNDITF_IsEventPlaying takes as not playing.
int Play(int kind, OBJ_tdst_GameObject *object, SoundGroup group, int soundEvent, int forced, bool editorId, bool byRef) {
    if (!SNDITF_SoundOn) return -1;
    if (!SNDITF_GameSoundsOn && !forced) return -1;
    SoundEvent *event = EventOf(soundEvent, editorId);
    if (!event) return -1;
    // Music belongs to no object: the object and kind passed in are ignored, and the play is not
    // recorded.
    if (group == kMusic) return SND_fn_lPlayEventOnObjectRefSnd(-1, -1, SNDITF_LibraryGroup(kMusic), event, 0);
    // A by-reference play of kind -1 drops the object too. A plain play also sends -1 as its kind
    // but keeps the object's key, so the two cases differ.
    if (byRef && kind == -1) return SND_fn_lPlayEventOnObjectRefSnd(-1, -1, SNDITF_LibraryGroup(group), event, 0);
    const int handle =
        SND_fn_lPlayEventOnObjectRefSnd(byRef ? kind : -1, SNDITF_ObjectKey(object), SNDITF_LibraryGroup(group), event, 0);
    // Recorded only for group 2 itself: a play in group 5, say, goes out through the effects
    // handle but leaves no record. Forced plays leave none either.
    if (!forced && group == kEffects) SNDITF_RecordEffect(event, handle);
    return handle;
}

} // namespace

int SNDITF_LibraryGroup(SoundGroup group) { return SNDITF_GroupHandle[EngineSlot(group)]; }

int32_t SNDITF_ObjectKey(const OBJ_tdst_GameObject *object) {
    // The key is the object's 32-bit address word as a signed number; -1 stands for no object.
    return object ? int32_t(Mem_PtrToWord(object)) : -1;
}

bool SNDITF_IsEventPlaying(int playHandle) {
    return SNDITF_SoundOn && playHandle != -1 && SND_fn_bIsInstancePlayingSnd(playHandle);
}

// Answers true while sound is off, unlike the other yes-or-no queries here.
bool SNDITF_IsRendererModeOne() { return !SNDITF_SoundOn || SND_fn_lGetRendererModeSnd() == 1; }

float SNDITF_GetGroupVolume(SoundGroup group) {
    if (!SNDITF_SoundOn) return 0.0f;
    const VolumeParam *param = SNDITF_GroupVolumeParam[EngineSlot(group)];
    // A missing parameter gives the same 0.0 as sound being off, so callers can't tell either from
    // a real volume of 0.
    return param ? SND_fn_rGetVolumeParamSnd(param) : 0.0f;
}

float SNDITF_GetObjectVolume(OBJ_tdst_GameObject *object, SoundGroup group) {
    if (!SNDITF_SoundOn) return 0.0f;
    return SND_fn_rGetObjectVolumeSnd(SNDITF_ObjectKey(object), SNDITF_LibraryGroup(group));
}

float SNDITF_GetGroupLevel(SoundGroup group) {
    return SNDITF_SoundOn ? SND_fn_rGetGroupLevelSnd(SNDITF_LibraryGroup(group)) : 0.0f;
}

int SNDITF_GetLastGroupEvent(SoundGroup group) {
    if (!SNDITF_SoundOn) return -1;
    const SoundEvent *event = SND_fn_pGetGroupLastEventSnd(SNDITF_LibraryGroup(group));
    // The result is an editor id even when the event was played through its address word; -1 also
    // covers a group with no last event.
    return event ? int(SND_fn_ulGetEventEditorIdSnd(event)) : -1;
}

float SNDITF_GetEventLength(int soundEvent) {
    const SoundEvent *event = EventOf(soundEvent, SNDITF_EditorIdsInUse);
    return event ? SND_fn_rGetEventDurationSnd(event) : 0.0f;
}

bool SNDITF_EventHasFlags(int soundEvent) {
    const SoundEvent *event = EventOf(soundEvent, SNDITF_EditorIdsInUse);
    if (!event) return false;
    // Zeroed first, so a field that the library leaves unfilled reads as 0.
    EventInfo info{};
    info.ul_Mask = 8;
    SND_fn_vGetEventInfoSnd(event, &info);
    // Either of the two low bits is enough: flags of 2 give true, flags of 4 give false.
    return info.ul_RendererFlags & 3u;
}

int SNDITF_GetEventType(int soundEvent) {
    const SoundEvent *event = EventOf(soundEvent, SNDITF_EditorIdsInUse);
    if (!event) return 0;
    EventInfo info{};
    info.ul_Mask = 1;
    SND_fn_vGetEventInfoSnd(event, &info);
    return info.l_Type;
}

uint32_t SNDITF_EventEditorId(int soundEvent) {
    // The number is already an editor id here and goes back unchecked, whether or not an event has
    // it.
    if (SNDITF_EditorIdsInUse) return uint32_t(soundEvent);
    const SoundEvent *event = EventOf(soundEvent, false);
    return event ? SND_fn_ulGetEventEditorIdSnd(event) : 0;
}

void SNDITF_PauseAll() {
    if (!SNDITF_SoundOn) return;
    SND_fn_vPauseAllSounds();
    UpdateVoicePause(1);
}

void SNDITF_ResumeAll() {
    if (!SNDITF_SoundOn) return;
    SND_fn_vResumeAllSounds();
    // Follows the library's resume, here and in each resume below that touches music.
    UpdateCurrentState();
    UpdateVoicePause(0);
}

void SNDITF_ResumeAllFade(float seconds, int mode) {
    if (!SNDITF_SoundOn) return;
    SND_fn_vResumeAllSoundsFade(seconds, mode);
    UpdateCurrentState();
    UpdateVoicePause(0);
}

void SNDITF_PauseAllButGroup(SoundGroup group) {
    if (!SNDITF_SoundOn) return;
    SND_fn_vPauseAllButGroup(SNDITF_LibraryGroup(group));
    // The named group is the one left running, so the voice flag changes unless voices are spared:
    // group 1 leaves it alone, groups 0 and 2 set it.
    if (group != kVoices) UpdateVoicePause(1);
}

void SNDITF_ResumeAllButGroup(SoundGroup group) {
    if (!SNDITF_SoundOn) return;
    SND_fn_vResumeAllButGroup(SNDITF_LibraryGroup(group));
    if (group != kVoices) UpdateVoicePause(0);
    // Music was among the resumed groups unless it was the one named.
    if (group != kMusic) UpdateCurrentState();
}

void SNDITF_PauseGroup(SoundGroup group) {
    if (!SNDITF_SoundOn) return;
    SND_fn_vPauseGroup(SNDITF_LibraryGroup(group));
    if (group == kVoices) UpdateVoicePause(1);
}

void SNDITF_ResumeGroup(SoundGroup group) {
    if (!SNDITF_SoundOn) return;
    SND_fn_vResumeGroup(SNDITF_LibraryGroup(group));
    // Clears the flag that SNDITF_PauseGroup sets for the same group; the other groups never touch
    // it.
    if (group == kVoices) UpdateVoicePause(0);
    if (group == kMusic) UpdateCurrentState();
}

void SNDITF_PauseObjectGroup(OBJ_tdst_GameObject *object, SoundGroup group) {
    if (SNDITF_SoundOn) SND_fn_vPauseObjectGroup(SNDITF_ObjectKey(object), SNDITF_LibraryGroup(group));
}

void SNDITF_ResumeObjectGroup(OBJ_tdst_GameObject *object, SoundGroup group) {
    if (SNDITF_SoundOn) SND_fn_vResumeObjectGroup(SNDITF_ObjectKey(object), SNDITF_LibraryGroup(group));
}

void SNDITF_SetGroupVolume(SoundGroup group, float decibels) {
    if (!SNDITF_SoundOn) return;
    VolumeParam *param = SNDITF_GroupVolumeParam[EngineSlot(group)];
    if (param) SND_fn_vSetVolumeParamSnd(param, decibels);
    // Called even when the group has no volume parameter.
    SND_fn_vSynchroSound();
}

void SNDITF_SetObjectVolume(OBJ_tdst_GameObject *object, SoundGroup group, float decibels) {
    if (!SNDITF_SoundOn) return;
    SND_fn_vSetObjectVolumeSnd(SNDITF_ObjectKey(object), SNDITF_LibraryGroup(group), decibels);
    SND_fn_vSynchroSound();
}

// Sets the object's volume to 0 dB, which is no gain change, where SNDITF_StopObjectSounds removes
// the object's volume from the library.
void SNDITF_ResetObjectVolume(OBJ_tdst_GameObject *object, SoundGroup group) { SNDITF_SetObjectVolume(object, group, 0.0f); }

void SNDITF_SetGroupLevel(SoundGroup group, float decibels) {
    if (!SNDITF_SoundOn) return;
    // Tested before any handle lookup, since SNDITF_LibraryGroup would turn 7 into the effects
    // group and leave music and voices unchanged.
    if (group != kAllGroups) {
        SND_fn_vSetGroupLevelSnd(SNDITF_LibraryGroup(group), decibels);
        return;
    }
    for (int slot = kMusic; slot <= kEffects; ++slot) SND_fn_vSetGroupLevelSnd(SNDITF_GroupHandle[slot], decibels);
}

void SNDITF_SetDopplerFactor(float factor) {
    if (SNDITF_SoundOn) SND_fn_vSetDopplerSnd(factor);
}

void SNDITF_SetTrackVolume(float decibels, float seconds, int track) {
    if (SNDITF_SoundOn) SND_fn_vSetTrackVolumeSnd(decibels, seconds, 0, track, 0);
}

void SNDITF_StopAll() {
    if (!SNDITF_SoundOn) return;
    SND_fn_vStopAllSounds();
    // Stopping also drops the levels set through SNDITF_SetGroupLevel, so they do not carry over
    // to later plays.
    ResetEveryGroupLevel();
}

void SNDITF_StopAllFade(float seconds, int mode) {
    if (!SNDITF_SoundOn) return;
    SND_fn_vStopAllSoundsFade(seconds, mode);
    ResetEveryGroupLevel();
}

void SNDITF_StopGroup(SoundGroup group) {
    if (!SNDITF_SoundOn) return;
    SND_fn_vStopGroupSnd(SNDITF_LibraryGroup(group));
    // Resets the level of this one library group. Any group other than music and voices shares the
    // effects handle, so stopping one of them stops and resets them all.
    SND_fn_vResetGroupLevelSnd(SNDITF_LibraryGroup(group));
}

void SNDITF_StopGroupFade(SoundGroup group, float seconds, int mode) {
    if (!SNDITF_SoundOn) return;
    SND_fn_vStopGroupFadeSnd(SNDITF_LibraryGroup(group), seconds, mode);
    SND_fn_vResetGroupLevelSnd(SNDITF_LibraryGroup(group));
}

void SNDITF_StopEventFade(int playHandle, float seconds) {
    if (SNDITF_SoundOn) SND_fn_vStopInstanceFadeSnd(playHandle, seconds, 0);
}

void SNDITF_SetEventLevel(int playHandle, float level) {
    if (SNDITF_SoundOn) SND_fn_vSetInstanceLevelSnd(playHandle, level);
}

void SNDITF_StopObjectSounds(OBJ_tdst_GameObject *object, SoundGroup group) {
    if (!SNDITF_SoundOn) return;
    SND_fn_vStopObjectSnd(SNDITF_ObjectKey(object), SNDITF_LibraryGroup(group));
    // The group comes first here and the object key second, the reverse of the call above; both
    // are plain integers, so a swap would still compile.
    SND_fn_vRemoveObjectVolumeSnd(SNDITF_LibraryGroup(group), SNDITF_ObjectKey(object));
}

int SNDITF_PlayEventOnObject(OBJ_tdst_GameObject *object, SoundGroup group, int soundEvent, int forced) {
    // The plain play functions read the number as SNDITF_EditorIdsInUse says at the moment of the
    // call.
    return Play(-1, object, group, soundEvent, forced, SNDITF_EditorIdsInUse, false);
}

int SNDITF_PlayEditorIdOnObject(OBJ_tdst_GameObject *object, SoundGroup group, SoundEditorId editorId, int forced) {
    // Passes true for the editor id choice, so the lookup goes by editor id whatever the global
    // flag says.
    return Play(-1, object, group, int(editorId), forced, true, false);
}

int SNDITF_PlayEventOnObjectRef(int kind, OBJ_tdst_GameObject *object, SoundGroup group, int soundEvent, int forced) {
    // By reference: the kind reaches the library, except for music and for kind -1.
    return Play(kind, object, group, soundEvent, forced, SNDITF_EditorIdsInUse, true);
}

int SNDITF_PlayEditorIdOnObjectRef(int kind, OBJ_tdst_GameObject *object, SoundGroup group, SoundEditorId editorId, int forced) {
    return Play(kind, object, group, int(editorId), forced, true, true);
}

void SNDITF_SetRendererModeOne() {
    if (SNDITF_SoundOn) SND_fn_bSetRendererModeSnd(1);
}

// False means either that sound is off or that the library did not change the sub-map.
bool SNDITF_ChangeSubMap(int subMap) { return SNDITF_SoundOn && SND_fn_bChangeSubMapSnd(subMap); }

void SNDITF_SetSoundParamValue(OBJ_tdst_GameObject *object, int value) {
    if (!SNDITF_SoundOn || !SNDITF_gst_Links.pfnpl_SoundParamValue) return;
    // Preset so that a callback that leaves it alone counts as no component.
    bool component = false;
    int32_t *slot = SNDITF_gst_Links.pfnpl_SoundParamValue(object, &component);
    // The value is written straight into the storage the callback points to. A null slot is
    // reported only when the object does have the component; otherwise the call is silently
    // dropped.
    if (slot) *slot = value;
    else if (component) SND_fn_vDisplayError(0, "The SoundParam not allocated.");
}

// Has no SoundOn test, so the setting reaches the library even while sound is off.
void SNDITF_Disable3D(bool disabled) { SND_fn_vSetNo3DSnd(disabled); }



// Writes exactly one character and no terminating zero, so the caller must supply room for it and
// end the string itself.
int SNDITF_GetPlatformCharacter(char *out) {
    *out = '0';
    return 1;
}

// The tool functions are fixed: always ready, with pings and sent values ignored, so callers need
// no special case.
int SNDITF_ToolReady() { return 1; }
void SNDITF_ToolPing() {}
void SNDITF_ToolSend(float, float, int) {}
