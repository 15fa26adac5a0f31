// Event-track records: shared track lists, their tracks and events, and the
// run state each owner keeps to play a list.
//
// A list is read-only once loaded and shared by use count; every owner keeps an
// EVE_tdst_Data with one run entry per track. An event's data word is null, a
// native pointer to a record in the track's key buffer, or a packed key (bit 0
// set; records are at least 2-byte aligned, so the bit never marks a pointer).
// Durations are 1/60 s; run times are seconds.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHquat.h"

struct OBJ_tdst_GameObject;

constexpr uint16_t EVE_C_ListFlag_NoExtraMatrix = 0x0001;
constexpr uint16_t EVE_C_ListFlag_Linked = 0x0002;

constexpr uint16_t EVE_C_TrackFlag_AutoStart = 0x0001;
constexpr uint16_t EVE_C_TrackFlag_Loop = 0x0002;
constexpr uint16_t EVE_C_TrackFlag_StopAtEnd = 0x0004;
constexpr uint16_t EVE_C_TrackFlag_AllowAI = 0x0008;
constexpr uint16_t EVE_C_TrackFlag_NeedsLink = 0x0010;
constexpr uint16_t EVE_C_TrackFlag_Ring = 0x0040;

constexpr uint16_t EVE_C_EventKindMask = 0x17C0;
constexpr uint16_t EVE_C_Event_AIFunction = 0x0040;
constexpr uint16_t EVE_C_Event_InterpolationKey = 0x0080;
constexpr uint16_t EVE_C_Event_Snapshot = 0x0100;
constexpr uint16_t EVE_C_Event_GotoLabel = 0x0200;
constexpr uint16_t EVE_C_Event_GotoListLabel = 0x0400;
constexpr uint16_t EVE_C_Event_TypedSnapshot = 0x1000;

constexpr uint16_t EVE_C_EventFlag_OneShot = 0x0001;
constexpr uint16_t EVE_C_EventFlag_Loaded = 0x0002;
constexpr uint16_t EVE_C_EventFlag_ExtraMatrix = 0x0004;
constexpr uint16_t EVE_C_EventFlag_WaitMask = 0x0018;
constexpr uint16_t EVE_C_EventFlag_SharedKey = 0x0020;
constexpr uint16_t EVE_C_EventFlag_Hold = 0x0800;
constexpr uint16_t EVE_C_EventLabelMask = 0xF000;

constexpr uint16_t EVE_C_RunFlag_Running = 0x0001;
constexpr uint16_t EVE_C_RunFlag_Paused = 0x0002;
constexpr uint16_t EVE_C_RunFlag_Fired = 0x0004;

constexpr uint16_t EVE_C_Gizmo_Object = 0xFFFF;
constexpr uint16_t EVE_C_NoKey = 0xFFFF;

struct EVE_tdst_Event {
    uint16_t uw_Duration;
    uint16_t uw_Flags;
    uintptr_t ul_Data;
};

// Head of an interpolation-key record or a typed snapshot record.
struct EVE_tdst_KeyRecord {
    uint16_t uw_Size;
    uint16_t uw_KeyFlags;
};

struct EVE_tdst_Track {
    OBJ_tdst_GameObject *pst_GO;
    EVE_tdst_Event *pst_AllEvents;
    uint8_t *pc_KeyBuffer;
    uint16_t uw_NumEvents;
    uint16_t uw_Flags;
    uint16_t uw_Gizmo;
    uint16_t uw_ExtraValue;
};

struct EVE_tdst_ListTracks {
    EVE_tdst_Track *pst_AllTracks;
    uint16_t uw_NumTracks;
    uint16_t uw_Flags;
    int32_t l_NbUsers;
};

struct EVE_tdst_TrackRun {
    float f_Time;
    uint16_t uw_RingSize;
    uint16_t uw_RingStart;
    uint16_t uw_CurrentEvent;
    uint16_t uw_Flags;
    // The rotation keys' slerp set-up, kept while the track plays the same
    // pair of keys (every frame of a key lasting several).
    MATH_tdst_SlerpArc st_Arc = {};
};

struct EVE_tdst_Data {
    EVE_tdst_ListTracks *pst_ListTracks;
    EVE_tdst_TrackRun *pst_Runs;
    uint16_t uw_NumRuns;
};

inline uint16_t EVE_EventKind(const EVE_tdst_Event *event) { return event->uw_Flags & EVE_C_EventKindMask; }
// A duration of 1/60 s units in seconds.
inline float EVE_Seconds(uint16_t duration) { return float(duration) / 60.0f; }
inline bool EVE_IsPackedKey(uintptr_t data) { return (data & 1) != 0; }
// A packed data word: low 16 bits 2 x record size + 1, high 16 bits the key flags.
inline uintptr_t EVE_PackKey(uint16_t size, uint16_t keyFlags) {
    return uintptr_t(uint32_t(keyFlags) << 16 | (uint32_t(2 * size + 1) & 0xFFFF));
}
inline uint16_t EVE_PackedKeySize(uintptr_t data) { return uint16_t((data & 0xFFFF) >> 1); }
inline uint16_t EVE_PackedKeyFlags(uintptr_t data) { return uint16_t(data >> 16); }
// Where the packed key of one of the track's events lies: the track's key
// buffer, one payload (the record size less its head) per event.
inline uint8_t *EVE_PackedKeyPayload(const EVE_tdst_Track *track, const EVE_tdst_Event *event) {
    return track->pc_KeyBuffer +
           size_t(EVE_PackedKeySize(event->ul_Data) - 4) * size_t(event - track->pst_AllEvents);
}
