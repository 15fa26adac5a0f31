// Sound events: the 100-byte records of the project's event tables. An
// event's address is the library's event handle; the ids inside it become
// pointers kept in its 32-bit words (Mem_PtrToWord), so events and the
// records they name live in the engine arena.
#pragma once

#include "sound/library/SNDmaths.h"

#include <cstdint>

struct SoundPlayParams;
union SoundResource;

enum SoundEventType : int32_t {
    EVENT_PLAY = 1,
    EVENT_STOP = 2,
    EVENT_STOP_ALL = 3,
    EVENT_STOPNGO = 4,
    EVENT_EXTRA_PITCH = 5,
    EVENT_EXTRA_VOLUME = 6,
    EVENT_EXTRA_PAN = 7,
    EVENT_REVERB = 8,
    EVENT_EXTRA_ALL = 9,
    EVENT_CHANGE_VOLUME = 10,
    EVENT_SWITCH = 11,
};

constexpr uint32_t SND_C_EventSize = 100;
constexpr uint32_t SND_C_SwitchEntrySize = 8;

struct SoundEvent {
    uint32_t aul_Word[SND_C_EventSize / 4];
};
static_assert(sizeof(SoundEvent) == SND_C_EventSize);

// Byte offsets of the words every event type shares.
constexpr uint32_t SND_C_EventEditorId = 0;
constexpr uint32_t SND_C_EventType = 4;
constexpr uint32_t SND_C_EventFadeOnStop = 52;
constexpr uint32_t SND_C_EventLoaded = 72;
constexpr uint32_t SND_C_EventPositional = 80;

inline int32_t SND_fn_lEventWordSnd(const SoundEvent *event, uint32_t byte) { return int32_t(event->aul_Word[byte / 4]); }
inline void SND_fn_vSetEventWordSnd(SoundEvent *event, uint32_t byte, int32_t value) { event->aul_Word[byte / 4] = uint32_t(value); }

struct EventInfo {
    uint32_t ul_Mask; // bit 0 type, 1 length class, 2 3D kind, 3 renderer flags
    int32_t l_Type;
    int32_t l_LengthClass;
    int32_t l_3DKind;
    uint32_t ul_RendererFlags;
};

// Turns the ids of the event into pointers; the switch table offset is taken
// in the data block (base, size); 1, or 0 for an unknown type or a table
// outside the block (loaded mark 0).
int32_t SND_fn_bInitBinEventSnd(SoundEvent *event, const uint8_t *base, uint32_t baseSize);
uint32_t SND_fn_ulGetEventEditorIdSnd(const SoundEvent *event);
void SND_fn_vGetEventInfoSnd(const SoundEvent *event, EventInfo *info);
float SND_fn_rGetEventDurationSnd(const SoundEvent *event);
int32_t SND_fn_bGetRollOffStaticParameter(const SoundEvent *event, float *out);

SoundResource *SND_fn_pGetEventResourceSnd(const SoundEvent *event);
// A switch event's target for a value: the event of the first entry with that
// value (none when its editor id names no event), else the default event.
SoundEvent *SND_fn_pGetSwitchTargetSnd(const SoundEvent *event, int32_t value);
SoundEvent *SND_fn_pGetEventPointerSnd(const SoundEvent *event, uint32_t byte);
SND_tdstReal SND_fn_rGetEventFadeInSnd(const SoundEvent *event);
int32_t SND_fn_lGetEventFadeInCurveSnd(const SoundEvent *event);
SND_tdstReal SND_fn_rGetEventRandomPitchSnd(const SoundEvent *event);
void SND_fn_vGetEventRollOffSnd(SoundPlayParams *params, const SoundEvent *event);
int32_t SND_fn_lGetEventLengthClassSnd(const SoundEvent *event);
void SND_fn_vGetEventRendererFlagsSnd(const SoundEvent *event, uint32_t *flags);

// A binary project holds no event names: these answer nothing.
int32_t SND_fn_bGetSoundEventNameFromEditorId(uint32_t editorId, char *name, uint32_t size);
uint32_t SND_fn_ulGetListOfSoundEventNameInGroup(const char *group, char **names, uint32_t count);
SoundEvent *SND_fn_hGetSoundEventHandleFromSectionName(const char *name);
uint32_t SND_fn_ulGetNumberOfSoundEventInGroup(const char *group);
uint32_t SND_fn_ulGetListOfSoundEventGroupName(char **names, uint32_t count);
uint32_t SND_fn_ulGetNumberOfSoundEventGroup();
uint32_t SND_fn_ulGetEditorIdFromSoundEventName(const char *name);
