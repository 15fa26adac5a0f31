// Reading event-track list files; see EVEload.h.
#include "engine/events/EVEload.h"

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJload.h"
#include "engine/events/EVEdata.h"
#include "engine/script_links.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

#include <cstring>
#include <vector>

namespace {

// These bits are tested on the word 0x3F00 cuts from a track's file flags, except kTrackNoObject,
// which lies outside that mask and is tested on the whole word.
constexpr uint16_t kFormatByteDurations = 0x0200;
constexpr uint16_t kFormatSharedFlags = 0x0800;
constexpr uint16_t kFormatSharedKeyFlags = 0x1000;
constexpr uint16_t kFormatPacked = 0x2000;
constexpr uint16_t kTrackNoObject = 0x8000;

bool RefuseEvents(const char *what) {
    LOG_Printf("EVE: track list refused: %s\n", what);
    return false;
}

// The record size k of the track's packed keys, read ahead from its first key.
uint32_t PeekPackedStride(LOA_tdst_Cursor probe, uint16_t formatBits, uint16_t listFormat) {
    // The cursor came by value, so the caller's position stays put. The widths read here must
    // match those EVE_LoadTrackEvents uses for event 0.
    if (formatBits & kFormatByteDurations)
        LOA_ReadUChar(&probe, 0);
    else
        LOA_ReadUShort(&probe, 0);
    uint16_t eventFlags = listFormat & 0x8000 ? uint16_t(LOA_ReadULong(&probe, 0)) : LOA_ReadUShort(&probe, 0);
    // Only an unshared key carries a size word to measure. The answer 4 makes the caller's key
    // room count x (4 - 4) = 0.
    if ((eventFlags & EVE_C_EventKindMask) != EVE_C_Event_InterpolationKey || (eventFlags & EVE_C_EventFlag_SharedKey))
        return 4;
    uint16_t size = LOA_ReadUShort(&probe, 0);
    uint16_t keyFlags = LOA_ReadUShort(&probe, 0);
    return probe.b_Failed ? 4 : EVE_PackedKeyStride(keyFlags, size);
}

} // namespace

// Writes into the track's key buffer, not into memory of its own, so the event's data lives only
// as long as that buffer.
int EVE_LoadAIEventData(EVE_tdst_Event *event, LOA_tdst_Cursor *cursor, const EVE_tdst_KeyRoom *room,
                        uint32_t offset) {
    uint32_t count = LOA_ReadULong(cursor, 0);
    // A real record takes at least 4 + 8 = 12 bytes, so the caller can tell 4 apart as "nothing
    // stored".
    if (!count) return 4;
    // The records are the script engine's nodes; without it there is nothing to run them.
    const uint32_t nodeSize = ENG_gst_ScriptLinks.ul_NodeSize;
    if (nodeSize < 8) {
        LOG_Printf("EVE: script-call list of %u nodes without a script engine\n", unsigned(count));
        return -1;
    }
    uint64_t bytes = 4 + uint64_t(count) * nodeSize;
    // The sums are 64-bit so a huge count cannot wrap, and offset is tested before it is
    // subtracted. With a room of 100, offset 40 and 8-byte nodes, 7 nodes need 60 bytes and just
    // fit; 8 need 68 and are refused.
    if (uint64_t(count) * 8 > LOA_Remaining(cursor) || offset > room->ul_Size || bytes > room->ul_Size - offset) {
        LOG_Printf("EVE: script-call list of %u nodes does not fit\n", unsigned(count));
        return -1;
    }
    // The interpreter reads nodes in place: they must be aligned and end with
    // their end node, or resolving and running would walk past the record.
    if (offset % 4) {
        LOG_Printf("EVE: script-call list at misaligned key offset %u\n", unsigned(offset));
        return -1;
    }
    uint8_t *record = room->pc_Buffer + offset;
    uint32_t size = uint32_t(bytes);
    // The size word counts itself as well as the nodes.
    std::memcpy(record, &size, 4);
    for (uint32_t i = 0; i < count; ++i) LOA_ReadPackedRecord8(cursor, record + 4 + 8 * i, 0);
    if (!ENG_gst_ScriptLinks.pfnb_NodesEnd(record + 4 + uint64_t(count - 1) * nodeSize)) {
        LOG_Printf("EVE: script-call list of %u nodes has no end node\n", unsigned(count));
        return -1;
    }
    event->ul_Data = reinterpret_cast<uintptr_t>(record);
    return int(size);
}

bool EVE_LoadTrackEvents(EVE_tdst_Track *track, LOA_tdst_Cursor *cursor, uint16_t formatBits, uint32_t keySize,
                         uint16_t listFormat) {
    // The file has no say in this flag: it is set again below only for shared keys and script
    // calls.
    track->uw_Flags &= ~EVE_C_TrackFlag_NeedsLink;
    track->pst_AllEvents = nullptr;
    uint16_t count = uint16_t(LOA_ReadULong(cursor, 0));
    // A track without events is valid, but only if the count itself could be read.
    if (!count) return !cursor->b_Failed;
    // Each event takes at least one byte of the file: a larger count cannot be true.
    if (count > LOA_Remaining(cursor)) return RefuseEvents("event count beyond the file");
    // Packed tracks ignore the file's key size. Their keys are stored without the 4-byte head, so
    // 10 events of stride 12 need 10 x 8 = 80 bytes. A stride under 4 would wrap the unsigned
    // subtraction.
    uint32_t room = keySize;
    if (formatBits & kFormatPacked) {
        uint32_t stride = PeekPackedStride(*cursor, formatBits, listFormat);
        if (stride < 4) return RefuseEvents("packed key smaller than its head");
        room = uint32_t(count) * (stride - 4);
    }
    // Keys grow at most fourfold from file to memory (a 4-byte compressed
    // translation becomes a 16-byte record): a larger size is no file's.
    if (uint64_t(room) > uint64_t(LOA_Remaining(cursor)) * 4 + 16) return RefuseEvents("key data size beyond the file");
    // Keys and events share one block, with the events starting at the next multiple of 8: 13
    // bytes of keys put them at 16.
    uint32_t eventsAt = (room + 7u) & ~7u;
    auto *block = static_cast<uint8_t *>(
        Mem_AllocateArray(1, size_t(eventsAt) + size_t(count) * sizeof(EVE_tdst_Event)));
    // Zeroing matters when loading stops midway: events not yet reached then hold null data
    // instead of garbage.
    std::memset(block, 0, size_t(eventsAt) + size_t(count) * sizeof(EVE_tdst_Event));
    // With no key room the events start at the block's first byte, so pst_AllEvents is then the
    // only pointer to the allocation.
    track->pc_KeyBuffer = room ? block : nullptr;
    track->pst_AllEvents = reinterpret_cast<EVE_tdst_Event *>(block + eventsAt);
    track->uw_NumEvents = count;
    EVE_tdst_KeyRoom keys{block, room};
    EVE_tdst_KeyReadState state{};
    uint32_t keyOffset = 0;
    for (uint16_t i = 0; i < count; ++i) {
        EVE_tdst_Event *event = &track->pst_AllEvents[i];
        event->uw_Duration = formatBits & kFormatByteDurations ? LOA_ReadUChar(cursor, 0) : LOA_ReadUShort(cursor, 0);
        // Later events copy event 0's flags from memory and take none from the file. The
        // extra-matrix bit is left out, so only event 0 can ask for that capture.
        if (i > 0 && (formatBits & kFormatSharedFlags))
            event->uw_Flags = track->pst_AllEvents[0].uw_Flags & ~EVE_C_EventFlag_ExtraMatrix;
        else
            event->uw_Flags = listFormat & 0x8000 ? uint16_t(LOA_ReadULong(cursor, 0)) : LOA_ReadUShort(cursor, 0);
        event->ul_Data = 0;
        // Loaded describes memory, so a value from the file is dropped.
        event->uw_Flags &= ~EVE_C_EventFlag_Loaded;
        if (event->uw_Flags & EVE_C_EventFlag_SharedKey) track->uw_Flags |= EVE_C_TrackFlag_NeedsLink;
        uint16_t kind = EVE_EventKind(event);
        if (kind == EVE_C_Event_AIFunction) {
            int used = EVE_LoadAIEventData(event, cursor, &keys, keyOffset);
            if (used < 0) return false;
            track->uw_Flags |= EVE_C_TrackFlag_NeedsLink;
            // An empty list reports 4 but wrote nothing, so the next key may use the same offset.
            if (used != 4) keyOffset += uint32_t(used);
        } else if (kind == EVE_C_Event_InterpolationKey && (event->uw_Flags & EVE_C_EventFlag_SharedKey)) {
            // This is the file's number, not an address; NeedsLink was set above for such an
            // event.
            event->ul_Data = LOA_ReadULong(cursor, 0);
        } else if (kind == EVE_C_Event_InterpolationKey) {
            // Event 0 has no earlier key to share flags with, so that bit is withheld. The two
            // format bits equal the EVE_C_KeyMode values and pass through unchanged.
            int mode = i == 0 ? formatBits & kFormatPacked : formatBits & (kFormatPacked | kFormatSharedKeyFlags);
            int used = EVE_LoadKeyRecord(event, cursor, &keys, keyOffset, i, mode, &state);
            if (used < 0) return false;
            // Packed keys add 0 here, since their place comes from the slot i.
            keyOffset += uint32_t(used);
        }
        if (cursor->b_Failed) return RefuseEvents("events block shorter than its count");
    }
    return true;
}

// Reads the head, then each track record followed directly by its events block, so one misread
// width shifts everything after it. Any failure frees the whole list.
EVE_tdst_ListTracks *EVE_ReadListTracks(const void *data, uint32_t length) {
    if (!data || !length) return nullptr;
    LOA_tdst_Cursor cursor = LOA_Cursor(data, length);
    uint16_t first = LOA_ReadUShort(&cursor, 0);
    uint16_t format = 0, count = first;
    // The top bit tells two heads apart: 0x0005 is simply 5 tracks with format 0, while a word
    // with 0x8000 set is the format and the count follows.
    if (first & 0x8000) {
        format = first;
        count = LOA_ReadUShort(&cursor, 0);
    }
    // Linked is a state of the list in memory, so a new list must start without it.
    uint16_t listFlags = LOA_ReadUShort(&cursor, 0) & ~(EVE_C_ListFlag_Linked | 0x8000);
    if (cursor.b_Failed) {
        RefuseEvents("head shorter than its fields");
        return nullptr;
    }
    // A track record takes at least 8 bytes.
    if (uint64_t(count) * 8 > LOA_Remaining(&cursor)) {
        RefuseEvents("track count beyond the file");
        return nullptr;
    }
    EVE_tdst_ListTracks *list = EVE_NewList(count);
    list->uw_Flags = listFlags;
    list->l_NbUsers = 0;
    // Object keys are queued only once the whole file is accepted, so a
    // refused list leaves no reference into freed tracks.
    std::vector<uint32_t, MemAllocator<uint32_t>> objectKeys(count, 0);
    bool ok = true;
    for (uint16_t t = 0; t < count && ok; ++t) {
        EVE_tdst_Track *track = &list->pst_AllTracks[t];
        uint16_t fileFlags = LOA_ReadUShort(&cursor, 0);
        // File flags 0xA200 give format bits 0x2200, packed keys with byte durations, and the
        // 0x8000 left out means no object key follows.
        uint16_t formatBits = fileFlags & 0x3F00;
        track->uw_Flags = fileFlags & 0x40BF & ~EVE_C_TrackFlag_Ring;
        track->uw_Gizmo = LOA_ReadUShort(&cursor, 0);
        uint32_t keySize = LOA_ReadULong(&cursor, 0);
        if (fileFlags & kTrackNoObject) {
            // The extra value is in the file only when no format bit is set; reading it otherwise
            // would eat into the events block.
            if (!formatBits) track->uw_ExtraValue = uint16_t(LOA_ReadULong(&cursor, 0));
        } else {
            objectKeys[t] = LOA_ReadULong(&cursor, 0);
            // These 16 bytes follow the object key and are passed over to reach the events block.
            LOA_ReadData(&cursor, nullptr, 16, LOA_C_NotInStream);
        }
        // The cursor is tested first, so no events are loaded from a track head that was cut
        // short.
        ok = !cursor.b_Failed && EVE_LoadTrackEvents(track, &cursor, formatBits, keySize, format);
    }
    if (!ok) {
        if (!cursor.b_Failed) LOG_Printf("EVE: track list of %u tracks refused\n", unsigned(count));
        EVE_FreeListStorage(list);
        return nullptr;
    }
    // Key 0 means no object. The address of each pst_GO field is queued, so the track array must
    // not move while references are pending.
    for (uint16_t t = 0; t < count; ++t)
        if (objectKeys[t]) LOA_AddPendingRef(objectKeys[t], &list->pst_AllTracks[t].pst_GO, OBJ_ul_GameObjectCallback, 1);
    return list;
}

void *EVE_LoadListTracks(uint32_t position) {
    uint32_t length = 0;
    // A null or empty result needs no test here, as EVE_ReadListTracks refuses both.
    void *data = BIG_ReadFileAtPos(position, &length, 1);
    return EVE_ReadListTracks(data, length);
}
