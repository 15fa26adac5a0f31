// Track lists and run state; see EVEdata.h.
#include "engine/events/EVEdata.h"

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/events/EVEscript.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

#include <cstring>

namespace {

template <class T> T *NewZeroedArray(size_t count) {
    auto *block = static_cast<T *>(Mem_AllocateArray(count, sizeof(T)));
    // Clearing gives new structures null pointers and zero counts, which the freeing and linking
    // code relies on.
    std::memset(static_cast<void *>(block), 0, count * sizeof(T));
    return block;
}

// Bytes of key data in front of a track's events (its key buffer's size).
size_t KeyBytes(const EVE_tdst_Track *track) {
    // Holds only where keys and events share one block, keys first. Ring tracks keep their keys in
    // a separate block, so the difference means nothing for them.
    return track->pc_KeyBuffer ? size_t(reinterpret_cast<const uint8_t *>(track->pst_AllEvents) - track->pc_KeyBuffer)
                               : 0;
}

// Size of the record a data pointer names: key records carry a 16-bit size,
// script-call records a 32-bit one.
size_t RecordBytes(const EVE_tdst_Event *event) {
    const auto *record = reinterpret_cast<const uint8_t *>(event->ul_Data);
    if (EVE_EventKind(event) == EVE_C_Event_AIFunction) {
        uint32_t size;
        // Copying the bytes reads the size at any alignment of the record.
        std::memcpy(&size, record, 4);
        return size;
    }
    return reinterpret_cast<const EVE_tdst_KeyRecord *>(record)->uw_Size;
}

// The address in copy of the record event points at in source (null when no
// track of source holds it).
uintptr_t RepointRecord(const EVE_tdst_ListTracks *source, EVE_tdst_ListTracks *copy, const EVE_tdst_Event *event) {
    const auto *record = reinterpret_cast<const uint8_t *>(event->ul_Data);
    for (uint16_t t = 0; t < source->uw_NumTracks; ++t) {
        const EVE_tdst_Track *from = &source->pst_AllTracks[t];
        if (!from->pc_KeyBuffer) continue;
        size_t keyBytes = KeyBytes(from);
        if (record < from->pc_KeyBuffer || record >= from->pc_KeyBuffer + keyBytes) continue;
        size_t at = size_t(record - from->pc_KeyBuffer);
        // A record that would run past the end of its key buffer counts as not found, so the copy
        // never points at a partly copied record.
        if (RecordBytes(event) > keyBytes - at) return 0;
        // Track index and offset carry over unchanged: a record 24 bytes into track 2's buffer is
        // found 24 bytes into the copy's. The copy's key buffers must therefore exist before this
        // is called.
        return reinterpret_cast<uintptr_t>(copy->pst_AllTracks[t].pc_KeyBuffer + at);
    }
    return 0;
}

} // namespace

EVE_tdst_ListTracks *EVE_NewList(uint16_t count) {
    auto *list = NewZeroedArray<EVE_tdst_ListTracks>(1);
    list->pst_AllTracks = count ? NewZeroedArray<EVE_tdst_Track>(count) : nullptr;
    list->uw_NumTracks = count;
    list->l_NbUsers = 1;
    return list;
}

void EVE_FreeListStorage(EVE_tdst_ListTracks *list) {
    if (!list) return;
    for (uint16_t t = 0; t < list->uw_NumTracks; ++t) {
        EVE_tdst_Track *track = &list->pst_AllTracks[t];
        // With a key buffer the events lie inside the same block, so one free at its start
        // releases both. Without one the events start the block.
        Mem_Free(track->pc_KeyBuffer ? static_cast<void *>(track->pc_KeyBuffer) : track->pst_AllEvents);
    }
    Mem_Free(list->pst_AllTracks);
    Mem_Free(list);
}

void EVE_LinkTrack(EVE_tdst_ListTracks *list, EVE_tdst_Track *track) {
    if (!track->pst_AllEvents || !(track->uw_Flags & EVE_C_TrackFlag_NeedsLink)) return;
    for (uint16_t i = 0; i < track->uw_NumEvents; ++i) {
        EVE_tdst_Event *event = &track->pst_AllEvents[i];
        if (!(event->uw_Flags & EVE_C_EventFlag_SharedKey)) {
            EVE_ResolveAIEventNodes(event);
            continue;
        }
        // Before linking, the data word is a reference: track index in the low 16 bits, event
        // index in the high 16. For example 0x00030001 names event 3 of track 1.
        auto reference = uint32_t(event->ul_Data);
        auto trackIndex = int16_t(reference & 0xFFFF);
        uint16_t eventIndex = uint16_t(reference >> 16);
        // Cleared before the checks, so a reference out of range leaves a null pointer, which the
        // key reader treats as an event without a key.
        event->ul_Data = 0;
        if (trackIndex < 0 || trackIndex >= list->uw_NumTracks) continue;
        EVE_tdst_Track *source = &list->pst_AllTracks[trackIndex];
        if (eventIndex >= source->uw_NumEvents) continue;
        // The event keeps its SharedKey flag after linking, since the key player reads that flag
        // as the sign to mirror the shared key.
        const EVE_tdst_Event *shared = &source->pst_AllEvents[eventIndex];
        // Only a key record is shared: another reference would chain to a reference.
        if (!(shared->uw_Flags & EVE_C_EventFlag_SharedKey)) event->ul_Data = shared->ul_Data;
    }
}

void EVE_LinkListTracks(EVE_tdst_ListTracks *list) {
    // Linking must happen once only: a second pass would take the pointers already stored in
    // shared events for track and event indices.
    if (!list || (list->uw_Flags & EVE_C_ListFlag_Linked)) return;
    list->uw_Flags |= EVE_C_ListFlag_Linked;
    // Every reference is read before any is replaced, in track order.
    for (uint16_t t = 0; t < list->uw_NumTracks; ++t) EVE_LinkTrack(list, &list->pst_AllTracks[t]);
}

EVE_tdst_Data *EVE_CreateObjectData(OBJ_tdst_GameObject *) {
    auto *data = NewZeroedArray<EVE_tdst_Data>(1);
    data->pst_ListTracks = EVE_NewList(0);
    return data;
}

void EVE_SetDataList(EVE_tdst_Data *data, EVE_tdst_ListTracks *list) {
    uint16_t count = list ? list->uw_NumTracks : 0;
    // An array that is large enough is reused, but its size is remembered only as the latest
    // count. After going from 5 tracks to 3, a list of 4 allocates again although the old array
    // had room.
    if (!data->uw_NumRuns || !data->pst_Runs || data->uw_NumRuns < count) {
        Mem_Free(data->pst_Runs);
        data->pst_Runs = count ? NewZeroedArray<EVE_tdst_TrackRun>(count) : nullptr;
    }
    data->uw_NumRuns = count;
    if (count) std::memset(static_cast<void *>(data->pst_Runs), 0, count * sizeof(EVE_tdst_TrackRun));
    // Only the pointer changes: the previous list is not released and the new one gains no use, so
    // the caller has to keep both counts right.
    data->pst_ListTracks = list;
}

EVE_tdst_Data *EVE_CreateRingData(uint16_t a, uint16_t ringA, uint16_t b, uint16_t ringB) {
    uint16_t count = uint16_t(a + b);
    auto *data = NewZeroedArray<EVE_tdst_Data>(1);
    data->pst_ListTracks = EVE_NewList(count);
    data->pst_Runs = count ? NewZeroedArray<EVE_tdst_TrackRun>(count) : nullptr;
    data->uw_NumRuns = count;
    for (uint16_t t = 0; t < count; ++t) {
        // The first a tracks take the first ring size and the rest the second: with a = 2 and b =
        // 3, tracks 0 and 1 use ringA, tracks 2 to 4 ringB.
        uint16_t ring = t < a ? ringA : ringB;
        EVE_tdst_Track *track = &data->pst_ListTracks->pst_AllTracks[t];
        track->uw_Flags = EVE_C_TrackFlag_Ring;
        track->uw_Gizmo = EVE_C_Gizmo_Object;
        // Slots are allocated up front while the event count stays 0; EVE_AppendEvent raises it. A
        // ring size of 0 leaves the track without slots.
        track->pst_AllEvents = ring ? NewZeroedArray<EVE_tdst_Event>(ring) : nullptr;
        data->pst_Runs[t].uw_RingSize = ring;
    }
    return data;
}

void EVE_FreeRingData(EVE_tdst_Data *data) {
    if (!data) return;
    // Ring lists are freed directly, whatever their use count. EVE_FreeListStorage would not do,
    // since it frees just one block for a track with a key buffer.
    if (EVE_tdst_ListTracks *list = data->pst_ListTracks) {
        for (uint16_t t = 0; t < list->uw_NumTracks; ++t) {
            EVE_tdst_Track *track = &list->pst_AllTracks[t];
            // Recorder keys live in their own block beside the slots.
            Mem_Free(track->pc_KeyBuffer);
            Mem_Free(track->pst_AllEvents);
        }
        Mem_Free(list->pst_AllTracks);
        Mem_Free(list);
    }
    Mem_Free(data->pst_Runs);
    Mem_Free(data);
}

EVE_tdst_Event *EVE_AppendEvent(EVE_tdst_Track *track, EVE_tdst_TrackRun *run, uint32_t i) {
    // The slot is fetched before the count or start changes, as both affect the mapping. In a full
    // ring of 4 with start 0, index 4 maps to slot 0, the oldest event; the start then becomes 1,
    // making slot 1 the new logical first.
    EVE_tdst_Event *slot = EVE_GetEvent(track, run, i);
    // Only the duration is reset. The data pointer stays, so a key record set up by
    // EVE_PreallocKeyEvents remains with its slot and is reused.
    slot->uw_Duration = 0;
    if (track->uw_NumEvents < run->uw_RingSize)
        ++track->uw_NumEvents;
    else
        ++run->uw_RingStart;
    return slot;
}

EVE_tdst_Data *EVE_DuplicateData(const EVE_tdst_Data *source) {
    auto *copy = NewZeroedArray<EVE_tdst_Data>(1);
    const EVE_tdst_ListTracks *list = source->pst_ListTracks;
    if (source->pst_Runs && list && source->uw_NumRuns) {
        copy->pst_Runs = NewZeroedArray<EVE_tdst_TrackRun>(source->uw_NumRuns);
        // The runs are copied with their contents, so the duplicate continues from the source's
        // current playing position.
        std::memcpy(static_cast<void *>(copy->pst_Runs), source->pst_Runs,
                    source->uw_NumRuns * sizeof(EVE_tdst_TrackRun));
        copy->uw_NumRuns = source->uw_NumRuns;
    }
    if (!list) return copy;
    // The list's flags come along with the struct copy, so a linked source gives a copy that will
    // not be linked again; its pointers are corrected below instead.
    auto *to = NewZeroedArray<EVE_tdst_ListTracks>(1);
    *to = *list;
    // The copy belongs to the duplicate alone.
    to->l_NbUsers = 1;
    to->pst_AllTracks = list->uw_NumTracks ? NewZeroedArray<EVE_tdst_Track>(list->uw_NumTracks) : nullptr;
    copy->pst_ListTracks = to;
    for (uint16_t t = 0; t < list->uw_NumTracks; ++t) {
        const EVE_tdst_Track *from = &list->pst_AllTracks[t];
        EVE_tdst_Track *track = &to->pst_AllTracks[t];
        *track = *from;
        if (!from->pst_AllEvents) continue;
        size_t keyBytes = KeyBytes(from);
        size_t eventBytes = size_t(from->uw_NumEvents) * sizeof(EVE_tdst_Event);
        // Keys and events go into one block in the source's layout, which keeps offsets valid and
        // lets EVE_FreeListStorage release the copy with a single free per track.
        auto *block = static_cast<uint8_t *>(Mem_AllocateArray(1, keyBytes + eventBytes));
        std::memcpy(block, from->pc_KeyBuffer ? from->pc_KeyBuffer : reinterpret_cast<uint8_t *>(from->pst_AllEvents),
                    keyBytes + eventBytes);
        track->pc_KeyBuffer = from->pc_KeyBuffer ? block : nullptr;
        track->pst_AllEvents = reinterpret_cast<EVE_tdst_Event *>(block + keyBytes);
    }
    // Data pointers follow their record into the copy of the track that holds
    // it (a shared key may lie in another track of the list).
    for (uint16_t t = 0; t < to->uw_NumTracks; ++t) {
        EVE_tdst_Track *track = &to->pst_AllTracks[t];
        for (uint16_t i = 0; track->pst_AllEvents && i < track->uw_NumEvents; ++i) {
            EVE_tdst_Event *event = &track->pst_AllEvents[i];
            // Packed keys hold their value in the data word and not an address, so they are kept
            // as copied. Other pointers still lead into the source's buffers until replaced.
            if (!event->ul_Data || EVE_IsPackedKey(event->ul_Data)) continue;
            event->ul_Data = RepointRecord(list, to, event);
        }
    }
    return copy;
}

void EVE_DuplicateObjectTracks(OBJ_tdst_GameObject *source, OBJ_tdst_GameObject *copy) {
    EVE_tdst_Data *data = EVE_ObjectData(source);
    // The copy must already have its own extended block; without one it gets no tracks. Data the
    // field held before is overwritten, not freed.
    if (data && copy->pst_Extended) copy->pst_Extended->pst_Events = EVE_DuplicateData(data);
}

void EVE_ListTracks_Release(EVE_tdst_ListTracks *list) {
    if (!list) return;
    // While the application quits, counts raised by a million (lists kept for
    // the whole game) come back to their owners' count.
    if (BIG_gst_Links.pfnb_QuitRequested && BIG_gst_Links.pfnb_QuitRequested() && list->l_NbUsers > 1000000)
        list->l_NbUsers -= 1000000;
    // A count of 1000001 met while quitting has dropped to 1 and reaches 0 here, so the list goes;
    // 1000002 leaves one owner and the list stays.
    if (--list->l_NbUsers > 0) return;
    // The loader drops the address while the list still exists, so it does not keep an entry for
    // freed memory.
    LOA_DeleteAddress(list);
    EVE_FreeListStorage(list);
}

void EVE_FreeData(EVE_tdst_Data *data) {
    if (!data) return;
    // Runs belong to this data block alone and go at once, while the list may have other owners
    // and only loses one use.
    Mem_Free(data->pst_Runs);
    EVE_ListTracks_Release(data->pst_ListTracks);
    Mem_Free(data);
}

void EVE_FreeObjectTracks(OBJ_tdst_GameObject *object) {
    EVE_FreeData(EVE_ObjectData(object));
    // Clearing the field makes a repeated call harmless: EVE_ObjectData then returns null and
    // EVE_FreeData does nothing.
    if (object && object->pst_Extended) object->pst_Extended->pst_Events = nullptr;
}

EVE_tdst_Data *EVE_ObjectData(OBJ_tdst_GameObject *object) {
    return object && object->pst_Extended ? static_cast<EVE_tdst_Data *>(object->pst_Extended->pst_Events) : nullptr;
}
