// Sound events: initialisation (ids become pointers) and the queries the
// engine and the instance layer make about an event.
#include "sound/library/SNDevent.h"

#include "sound/library/SNDerror.h"
#include "sound/library/SNDparams.h"
#include "sound/library/SNDproject.h"
#include "sound/library/SNDres.h"
#include "sound/library/SNDthread.h"
#include "sound/library/SNDtool.h"
#include "sound/library/SNDbytes.h"

#include "base/memory/address32.h"

namespace {

// True for the event types whose word at byte 8 names a sound resource; the other types keep
// something else, or nothing, in that word, so callers test this before reading it as a resource.
bool PlaysResource(int32_t type) {
    return type == EVENT_PLAY || type == EVENT_EXTRA_PITCH || type == EVENT_EXTRA_VOLUME || type == EVENT_EXTRA_PAN ||
           type == EVENT_EXTRA_ALL;
}

uint32_t PointerWord(const void *pointer) { return Mem_PtrToWord(pointer); }

// Replaces the id at this byte with the resource's address, in the same word. The id is gone
// afterwards, so a second pass over the same record would look up an address as if it were an id.
// Id -1 means no resource and becomes 0, which reads back as null.
void ResolveResource(SoundEvent *event, uint32_t byte) {
    int32_t id = SND_fn_lEventWordSnd(event, byte);
    event->aul_Word[byte / 4] = id == -1 ? 0 : PointerWord(SND_fn_pGetBinRes(id));
}

// Same in-place replacement for a word that names another event; -1 again becomes 0.
void ResolveEvent(SoundEvent *event, uint32_t byte) {
    int32_t id = SND_fn_lEventWordSnd(event, byte);
    event->aul_Word[byte / 4] = id == -1 ? 0 : PointerWord(SND_fn_pGetBinEvent(id));
}

// The four roll-off words start here; 0 for types without them.
uint32_t RollOffByte(int32_t type) {
    // A play event keeps its fade-in at 20 and the curve at 24, so its roll-off starts at 28. The
    // extra types have their random pitch at 20, roll-off at 24..39 and the fade-in only at 40.
    if (type == EVENT_PLAY) return 28;
    return PlaysResource(type) ? 24 : 0;
}

// Byte offsets inside a switch event: the default event, the table (an offset until
// initialisation, an address after it) and the number of entries.
constexpr uint32_t kSwitchDefault = 16, kSwitchTable = 20, kSwitchCount = 24;

// The first four bytes of an entry are the target's editor id, the next four the value it answers
// to. The id is looked up on each call and never replaced by a pointer, so the result can be null.
// The copy avoids reading an integer through a byte pointer.
const SoundEvent *SwitchTarget(const uint8_t *entry) {
    int32_t id;
    std::memcpy(&id, entry, sizeof id);
    return SND_fn_hGetSoundEventHandleFromEditorId(uint32_t(id));
}

const uint8_t *SwitchTable(const SoundEvent *event) {
    return Mem_WordTo<const uint8_t>(event->aul_Word[kSwitchTable / 4]);
}

// Answers 0 when the event has no table, whatever count the record stores, so loops over the
// entries never touch a null table.
int32_t SwitchCount(const SoundEvent *event) {
    return SwitchTable(event) ? SND_fn_lEventWordSnd(event, kSwitchCount) : 0;
}

// Combines the classes of the entries and the default event. A 2 from an entry wins at once, even
// after an entry of class 0; the default is asked next, and its 2 or 0 is final. Otherwise one
// entry of class 0 makes the answer 0. Entries 1 and 0 with a default of 1 give 0; entries 1 and 1
// with no default give 1.
int32_t SwitchLengthClass(const SoundEvent *event) {
    bool unknown = false;
    const uint8_t *table = SwitchTable(event);
    for (int32_t i = 0; i < SwitchCount(event); ++i) {
        const SoundEvent *target = SwitchTarget(table + size_t(i) * SND_C_SwitchEntrySize);
        int32_t lengthClass = target ? SND_fn_lGetEventLengthClassSnd(target) : 0;
        if (lengthClass == 2) return 2;
        if (lengthClass == 0) unknown = true;
    }
    if (const SoundEvent *fallback = SND_fn_pGetEventPointerSnd(event, kSwitchDefault)) {
        int32_t lengthClass = SND_fn_lGetEventLengthClassSnd(fallback);
        if (lengthClass == 2 || lengthClass == 0) return lengthClass;
    }
    return unknown ? 0 : 1;
}

} // namespace

int32_t SND_fn_bInitBinEventSnd(SoundEvent *event, const uint8_t *base, uint32_t baseSize) {
    int32_t type = SND_fn_lEventWordSnd(event, SND_C_EventType);
    switch (type) {
    case EVENT_PLAY:
    case EVENT_EXTRA_PITCH:
    case EVENT_EXTRA_VOLUME:
    case EVENT_EXTRA_PAN:
    case EVENT_EXTRA_ALL: ResolveResource(event, 8); break;
    case EVENT_STOP: ResolveEvent(event, 8); break;
    // Both words name events; the one at byte 12 is the one the length class and renderer flag
    // queries follow.
    case EVENT_STOPNGO:
        ResolveEvent(event, 8);
        ResolveEvent(event, 12);
        break;
    // These types hold no ids to turn into pointers, so they only get the loaded mark.
    case EVENT_STOP_ALL:
    case EVENT_REVERB:
    case EVENT_CHANGE_VOLUME: break;
    case EVENT_SWITCH: {
        int32_t count = SND_fn_lEventWordSnd(event, kSwitchCount);
        uint32_t offset = uint32_t(SND_fn_lEventWordSnd(event, kSwitchTable));
        if (count != 0 && base) {
            // The sign is tested first because a negative count would turn into a huge unsigned
            // one in the range check. Three entries at offset 40 need bytes 40..63 of the block.
            if (count < 0 || !SND_fn_bRangeInsideSnd(offset, uint64_t(count), SND_C_SwitchEntrySize, baseSize)) {
                SND_fn_vDisplayError(13, "ERROR: Cannot init binary event, switch table outside its data.");
                SND_fn_vSetEventWordSnd(event, SND_C_EventLoaded, 0);
                return 0;
            }
            // The event points into the data block rather than copying the table, so the block
            // must stay in memory as long as the event is used.
            event->aul_Word[kSwitchTable / 4] = PointerWord(base + offset);
        } else {
            // With no entries or no data block the table becomes null, and the event can only
            // answer with its default.
            event->aul_Word[kSwitchTable / 4] = 0;
        }
        ResolveEvent(event, kSwitchDefault);
        break;
    }
    default:
        SND_fn_vDisplayError(22, "ERROR: Cannot init binary event, unknown event type.");
        SND_fn_vSetEventWordSnd(event, SND_C_EventLoaded, 0);
        return 0;
    }
    SND_fn_vSetEventWordSnd(event, SND_C_EventLoaded, 1);
    return 1;
}

// A null event answers 0xFFFFFFFF, the unsigned form of the -1 that stands for no id.
uint32_t SND_fn_ulGetEventEditorIdSnd(const SoundEvent *event) {
    return event ? event->aul_Word[SND_C_EventEditorId / 4] : 0xFFFFFFFF;
}

// The type test matters because word 2 (byte 8) of a stop or stop-and-go event holds an event
// pointer, which must not be read as a resource. Null also when the event's resource id was -1.
SoundResource *SND_fn_pGetEventResourceSnd(const SoundEvent *event) {
    if (!PlaysResource(SND_fn_lEventWordSnd(event, SND_C_EventType))) return nullptr;
    return Mem_WordTo<SoundResource>(event->aul_Word[2]);
}

SoundEvent *SND_fn_pGetSwitchTargetSnd(const SoundEvent *event, int32_t value) {
    const uint8_t *table = SwitchTable(event);
    // Entries are searched in table order, so with duplicate values the earlier one answers and
    // later ones are never reached.
    for (int32_t i = 0; i < SwitchCount(event); ++i) {
        const uint8_t *entry = table + size_t(i) * SND_C_SwitchEntrySize;
        int32_t entryValue;
        std::memcpy(&entryValue, entry + 4, sizeof entryValue);
        if (entryValue == value) return const_cast<SoundEvent *>(SwitchTarget(entry));
    }
    return SND_fn_pGetEventPointerSnd(event, kSwitchDefault);
}

// The byte must be one that initialisation turned into an event pointer for this event's type; the
// type is not checked here. A word of 0 gives null.
SoundEvent *SND_fn_pGetEventPointerSnd(const SoundEvent *event, uint32_t byte) {
    return Mem_WordTo<SoundEvent>(event->aul_Word[byte / 4]);
}

// The fade-in lies at a different byte in each layout: 20 for play, 16 for stop-and-go, 40 for the
// extra types. Other types have none and answer 0.
SND_tdstReal SND_fn_rGetEventFadeInSnd(const SoundEvent *event) {
    int32_t type = SND_fn_lEventWordSnd(event, SND_C_EventType);
    if (type == EVENT_PLAY) return SND_fn_lEventWordSnd(event, 20);
    if (type == EVENT_STOPNGO) return SND_fn_lEventWordSnd(event, 16);
    return PlaysResource(type) ? SND_fn_lEventWordSnd(event, 40) : 0;
}

int32_t SND_fn_lGetEventFadeInCurveSnd(const SoundEvent *event) {
    // This also ends the call for types without a fade-in, so the last return is reached only by
    // the extra types. In each layout the curve is the word right after the fade-in.
    if (SND_fn_rGetEventFadeInSnd(event) == 0) return 0;
    int32_t type = SND_fn_lEventWordSnd(event, SND_C_EventType);
    if (type == EVENT_PLAY) return SND_fn_lEventWordSnd(event, 24);
    if (type == EVENT_STOPNGO) return SND_fn_lEventWordSnd(event, 20);
    return SND_fn_lEventWordSnd(event, 44);
}

// Answers a factor around SND_C_One: a draw of 0 gives one minus the range, a draw equal to the
// range gives exactly one. EVENT_EXTRA_ALL reads no range and gets SND_C_One. With a range of 0 no
// random number is drawn.
SND_tdstReal SND_fn_rGetEventRandomPitchSnd(const SoundEvent *event) {
    int32_t type = SND_fn_lEventWordSnd(event, SND_C_EventType);
    SND_tdstReal range = 0;
    if (type == EVENT_PLAY) range = SND_fn_lEventWordSnd(event, 12);
    else if (type == EVENT_EXTRA_PITCH || type == EVENT_EXTRA_VOLUME || type == EVENT_EXTRA_PAN)
        range = SND_fn_lEventWordSnd(event, 20);
    if (range == 0) return SND_C_One;
    return SND_C_One - range + SND_fn_lRandomSnd(2 * range);
}

// Changes the parameters only when the event sets at least one of its four roll-off words;
// otherwise both the values and the flag stay as the caller had them.
void SND_fn_vGetEventRollOffSnd(SoundPlayParams *params, const SoundEvent *event) {
    uint32_t byte = RollOffByte(SND_fn_lEventWordSnd(event, SND_C_EventType));
    if (!byte) return;
    SND_tdstReal words[4];
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        words[i] = SND_fn_lEventWordSnd(event, byte + 4 * uint32_t(i));
        any |= words[i] != SND_C_RollOffDefault;
    }
    if (!any) return;
    RollOffParams defaults;
    SND_fn_vGetDefaultRollOff(&defaults);
    // Listed in the order of the event's words, so that index i pairs a word with its own default.
    // An event that sets only the second word keeps it and takes the other three from the
    // defaults.
    const SND_tdstReal fallback[4] = {defaults.DistSatur, defaults.DistMax, defaults.TransitLinear, defaults.DistInaudible};
    for (int i = 0; i < 4; ++i)
        if (words[i] == SND_C_RollOffDefault) words[i] = fallback[i];
    params->st_RollOff = {words[0], words[1], words[2], words[3]};
    params->ul_Flags |= SND_C_ParamOwnRollOff;
}

int32_t SND_fn_bGetRollOffStaticParameter(const SoundEvent *event, float *out) {
    if (!event || !out) return 0;
    // The parameters start zeroed, so the flag tested below can only come from this event. When it
    // is not set, the caller's array is left untouched.
    SoundPlayParams params{};
    SND_fn_vGetEventRollOffSnd(&params, event);
    if (!(params.ul_Flags & SND_C_ParamOwnRollOff)) return 0;
    const SND_tdstReal words[4] = {params.st_RollOff.DistSatur, params.st_RollOff.DistMax, params.st_RollOff.TransitLinear,
                                   params.st_RollOff.DistInaudible};
    // The values are 16.16 fixed point, so 98304 becomes 1.5. A raw -1 is a marker, not a tiny
    // negative fraction, and is passed on as -1.0.
    for (int i = 0; i < 4; ++i) out[i] = words[i] == -1 ? -1.0f : float(words[i]) / 65536.0f;
    return 1;
}

// Answers 0 when the class cannot be told: no resource, no follow-up event, or a type that plays
// nothing. Stop-and-go takes the class of the event at byte 12, and a switch combines those of its
// targets.
int32_t SND_fn_lGetEventLengthClassSnd(const SoundEvent *event) {
    int32_t type = SND_fn_lEventWordSnd(event, SND_C_EventType);
    if (PlaysResource(type)) {
        const SoundResource *resource = SND_fn_pGetEventResourceSnd(event);
        return resource ? SND_fn_lGetResLengthClassSnd(resource) : 0;
    }
    if (type == EVENT_STOPNGO) {
        const SoundEvent *go = SND_fn_pGetEventPointerSnd(event, 12);
        return go ? SND_fn_lGetEventLengthClassSnd(go) : 0;
    }
    return type == EVENT_SWITCH ? SwitchLengthClass(event) : 0;
}

// Flags are only added, never cleared, so the caller must set the starting value. A switch gathers
// the flags of every entry and of its default, not just the one a value would select. A missing
// resource or entry target adds the not-loaded flag, as does a type outside 0..11; a missing
// default or follow-up event adds nothing.
void SND_fn_vGetEventRendererFlagsSnd(const SoundEvent *event, uint32_t *flags) {
    int32_t type = SND_fn_lEventWordSnd(event, SND_C_EventType);
    if (PlaysResource(type)) {
        const SoundResource *resource = SND_fn_pGetEventResourceSnd(event);
        if (resource) SND_fn_vGetResRendererFlagsSnd(resource, flags);
        else *flags |= SND_C_RendererFlagNotLoaded;
    } else if (type == EVENT_STOPNGO) {
        if (const SoundEvent *go = SND_fn_pGetEventPointerSnd(event, 12)) SND_fn_vGetEventRendererFlagsSnd(go, flags);
    } else if (type == EVENT_SWITCH) {
        const uint8_t *table = SwitchTable(event);
        for (int32_t i = 0; i < SwitchCount(event); ++i) {
            const SoundEvent *target = SwitchTarget(table + size_t(i) * SND_C_SwitchEntrySize);
            if (target) SND_fn_vGetEventRendererFlagsSnd(target, flags);
            else *flags |= SND_C_RendererFlagNotLoaded;
        }
        if (const SoundEvent *fallback = SND_fn_pGetEventPointerSnd(event, kSwitchDefault))
            SND_fn_vGetEventRendererFlagsSnd(fallback, flags);
    } else if (type < 0 || type > EVENT_SWITCH) {
        *flags |= SND_C_RendererFlagNotLoaded;
    }
}

void SND_fn_vGetEventInfoSnd(const SoundEvent *event, EventInfo *info) {
    SND_tdstSoundLock hold;
    if (!event) return;
    // These three fields get defaults even when the mask does not ask for them; the renderer flags
    // are written only on request.
    info->l_Type = 1;
    info->l_LengthClass = 0;
    info->l_3DKind = 0;
    int32_t type = SND_fn_lEventWordSnd(event, SND_C_EventType);
    // Types 1..11 are answered as 2..12, which leaves 1 free for an unknown type; 0 stays 0.
    // EVENT_PLAY therefore reads as 2.
    if (info->ul_Mask & 1) info->l_Type = type == 0 ? 0 : type >= EVENT_PLAY && type <= EVENT_SWITCH ? type + 1 : 1;
    if (info->ul_Mask & 4)
        info->l_3DKind = PlaysResource(type) ? (SND_fn_lEventWordSnd(event, SND_C_EventPositional) ? 2 : 1) : 0;
    if (info->ul_Mask & 2) info->l_LengthClass = SND_fn_lGetEventLengthClassSnd(event);
    if (info->ul_Mask & 8) {
        // Cleared first because the call below only adds bits.
        info->ul_RendererFlags = 0;
        SND_fn_vGetEventRendererFlagsSnd(event, &info->ul_RendererFlags);
    }
}

float SND_fn_rGetEventDurationSnd(const SoundEvent *event) {
    SND_tdstSoundLock hold;
    int32_t type = SND_fn_lEventWordSnd(event, SND_C_EventType);
    // The unsigned comparison also catches negative types, since -1 becomes 4294967295.
    if (uint32_t(type) > EVENT_SWITCH) {
        SND_fn_vDisplayErrorEx(22, "Invalid sound event type.", 3);
        return -1.0f;
    }
    // Only events that play a resource themselves have a duration here. Stop-and-go and switch
    // events get null and answer -1.0, although their length class does follow the targets.
    const SoundResource *resource = SND_fn_pGetEventResourceSnd(event);
    if (!resource) return -1.0f;
    SND_tdstReal duration = SND_fn_rGetResDurationSnd(resource);
    return duration == -SND_C_One ? -1.0f : float(duration) / 65536.0f;
}

int32_t SND_fn_bGetSoundEventNameFromEditorId(uint32_t, char *, uint32_t) { return 0; }
uint32_t SND_fn_ulGetListOfSoundEventNameInGroup(const char *, char **, uint32_t) { return 0; }
SoundEvent *SND_fn_hGetSoundEventHandleFromSectionName(const char *) { return nullptr; }
uint32_t SND_fn_ulGetNumberOfSoundEventInGroup(const char *) { return 0; }
uint32_t SND_fn_ulGetListOfSoundEventGroupName(char **, uint32_t) { return 0; }
uint32_t SND_fn_ulGetNumberOfSoundEventGroup() { return 0; }
// The same no-id value that a null event gives in SND_fn_ulGetEventEditorIdSnd.
uint32_t SND_fn_ulGetEditorIdFromSoundEventName(const char *) { return 0xFFFFFFFF; }
