// Recorder entries: the tracks an object's recording flags ask for, the keys
// written at once (action, partial player, hierarchy) and the cut after a
// playback.
#include "engine/recorder/RECtracks.h"

#include "engine/OBJects/OBJstruct.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEtyped.h"
#include "engine/modifiers/MDFrecorder.h"

#include <algorithm>
#include <cstring>

// The order matters: Init hands out tracks in this order and Track finds them again by counting
// the owned kinds before, while the ring data is created with the long rings ahead of the short
// ones, so a long kind must not follow a short one.
const REC_tdst_TrackKind REC_gast_TrackKinds[REC_C_NbTrackKinds] = {
    {0x0400, REC_C_Track_Action, EVE_C_Event_TypedSnapshot, EVE_C_Snap_Action, REC_C_LongRing},
    {0x0080, REC_C_Track_Blend, EVE_C_Event_TypedSnapshot, EVE_C_Snap_Blend, REC_C_LongRing},
    {0x0002, REC_C_Track_Partial, EVE_C_Event_TypedSnapshot, EVE_C_Snap_Partial, REC_C_LongRing},
    {0x0001, REC_C_Track_Hierarchy, EVE_C_Event_TypedSnapshot, EVE_C_Snap_HierarchyEveryFrame, REC_C_LongRing},
    {0x0100, REC_C_Track_Position, EVE_C_Event_InterpolationKey, 0x0001, REC_C_LongRing},
    {0x0200, REC_C_Track_Rotation, EVE_C_Event_InterpolationKey, 0x0010, REC_C_LongRing},
    {0x0040, REC_C_Track_Mdf29, EVE_C_Event_TypedSnapshot, EVE_C_Snap_Mdf29, REC_C_LongRing},
    {0x1000, REC_C_Track_Script, EVE_C_Event_TypedSnapshot, EVE_C_Snap_Script, REC_C_ShortRing},
    {0x2000, REC_C_Track_Dynamics, EVE_C_Event_TypedSnapshot, EVE_C_Snap_Dynamics, REC_C_ShortRing},
    {0x4000, REC_C_Track_Hierarchy2, EVE_C_Event_TypedSnapshot, EVE_C_Snap_Hierarchy, REC_C_ShortRing},
    {0x8000, REC_C_Track_OwnTracks, EVE_C_Event_Snapshot, 0, REC_C_ShortRing},
    {0x0020, REC_C_Track_Mdf20, EVE_C_Event_TypedSnapshot, EVE_C_Snap_Mdf20, REC_C_ShortRing},
    {0x0020, REC_C_Track_Mdf31, EVE_C_Event_TypedSnapshot, EVE_C_Snap_Mdf31, REC_C_ShortRing},
};

namespace {

// 65 seconds in microseconds, the longest span that an event's 16-bit duration is given.
constexpr int64_t kKeyCap = 65000000;

int64_t Seconds(float x) { return int64_t(x * 1000000.0f); }

// Whether the object's flags ask for track kind k (the two modifier tracks
// share one flag: type 20 wins over type 31).
bool Wants(const REC_tdst_TrackKind &k, uint16_t flags, OBJ_tdst_GameObject *object) {
    if (!(flags & k.uw_RecordFlag)) return false;
    if (k.l_EntryFlag == REC_C_Track_Mdf20) return MDF_FindType20(object) != nullptr;
    if (k.l_EntryFlag == REC_C_Track_Mdf31) return !MDF_FindType20(object) && MDF_FindType31(object);
    return true;
}

} // namespace

// Microseconds to the whole milliseconds an event stores: 16666 gives 16, a negative span 0 and 70
// seconds 65000, which still fits 16 bits.
uint16_t REC_Duration(int64_t microseconds) { return uint16_t(std::clamp<int64_t>(microseconds / 1000, 0, 65000)); }

EVE_tdst_Event *REC_LastEvent(EVE_tdst_Track *track, EVE_tdst_TrackRun *run) {
    // The ring size is added so that an empty track does not go below index 0: in a ring of 8, no
    // events give 7, and 3 events give 10, which is slot 2 once wrapped.
    return EVE_GetEvent(track, run, uint32_t(run->uw_RingSize) + track->uw_NumEvents - 1);
}

EVE_tdst_Event *REC_Append(EVE_tdst_Track *track, EVE_tdst_TrackRun *run, uint16_t duration) {
    // Logical index count: a full ring overwrites its oldest slot and moves its start.
    EVE_tdst_Event *event = EVE_AppendEvent(track, run, track->uw_NumEvents);
    // A provisional length; the real one is known, and written over it, when the next key arrives
    // or the open keys are closed.
    event->uw_Duration = duration;
    return event;
}

// Picks the tracks by the object's flags and builds their rings. Without extended data or a wanted
// track l_Flags stays 0, which AddObject takes as nothing to record; an excluded object gets the
// excluded flag and no ring data.
void CTimeRecorderEntry::Init(OBJ_tdst_GameObject *object) {
    std::memset(static_cast<void *>(this), 0, sizeof *this);
    pst_Object = object;
    if (!object->pst_Extended) return;
    // A reference: the bit dropped below is dropped in the object itself.
    uint16_t &flags = object->pst_Extended->uw_Flags;
    // An object both excluded and recorded is recorded.
    if ((flags & REC_C_RecordFlag_Excluded) && (flags & 0xF7E3)) flags &= uint16_t(~REC_C_RecordFlag_Excluded);
    if (flags & REC_C_RecordFlag_Excluded) {
        l_Flags = REC_C_Excluded;
        return;
    }
    uint16_t counts[2] = {0, 0};
    for (const REC_tdst_TrackKind &k : REC_gast_TrackKinds)
        if (Wants(k, flags, object)) {
            l_Flags |= k.l_EntryFlag;
            ++counts[k.uw_Ring == REC_C_LongRing ? 0 : 1];
        }
    if (!l_Flags) return;
    pst_Data = EVE_CreateRingData(counts[0], REC_C_LongRing, counts[1], REC_C_ShortRing);
    // Advances only for kinds the entry has, the same count that Track makes.
    uint16_t t = 0;
    for (const REC_tdst_TrackKind &k : REC_gast_TrackKinds) {
        if (!(l_Flags & k.l_EntryFlag)) continue;
        EVE_tdst_Track *track = &pst_Data->pst_ListTracks->pst_AllTracks[t];
        track->pst_GO = object;
        EVE_PreallocTrackEvent(track, &pst_Data->pst_Runs[t], k.uw_Kind, k.uw_Type, object);
        ++t;
    }
}

void CTimeRecorderEntry::Clear() {
    if (!(l_Flags & REC_C_Excluded)) EVE_FreeRingData(pst_Data);
    std::memset(static_cast<void *>(this), 0, sizeof *this);
}

// Gives null, with run left unset, when the entry lacks the track. The index is the number of
// owned kinds ahead of it in the table: with Action, Partial and Position owned, Position is track
// 2.
EVE_tdst_Track *CTimeRecorderEntry::Track(int32_t flag, EVE_tdst_TrackRun **run) const {
    if (!(l_Flags & flag) || (l_Flags & REC_C_Excluded) || !pst_Data) return nullptr;
    uint16_t t = 0;
    for (const REC_tdst_TrackKind &k : REC_gast_TrackKinds) {
        if (k.l_EntryFlag == flag) break;
        if (l_Flags & k.l_EntryFlag) ++t;
    }
    *run = &pst_Data->pst_Runs[t];
    return &pst_Data->pst_ListTracks->pst_AllTracks[t];
}

namespace {

// A key at once: the last event lasts until now - offset, the new one starts there.
template <class Snapshot>
void WriteKey(CTimeRecorderEntry *entry, int32_t flag, int64_t *stamp, float offset, Snapshot snapshot) {
    EVE_tdst_TrackRun *run;
    EVE_tdst_Track *track = entry->Track(flag, &run);
    if (!track) return;
    int64_t now = REC_Now();
    // With now at 10 s, the stamp at 8 s and an offset of 0.5 s, the last event gets 1.5 s and the
    // new one counts from 9.5 s.
    int64_t elapsed = std::min(now - *stamp - Seconds(offset), kKeyCap);
    REC_LastEvent(track, run)->uw_Duration = REC_Duration(elapsed);
    *stamp = now - Seconds(offset);
    snapshot(REC_Append(track, run, 0), entry->pst_Object);
    // Makes RecordEntry write a placement key at its next step, so that position and rotation have
    // a key beside this change.
    entry->i_ForceKey = 1;
}

} // namespace

void CTimeRecorderEntry::RecordActionKey(float offset) {
    WriteKey(this, REC_C_Track_Action, &ll_ActionStamp, offset, EVE_RecordAction);
}

void CTimeRecorderEntry::RecordPartialPlayerKey(float offset) {
    WriteKey(this, REC_C_Track_Partial, &ll_PartialStamp, offset, EVE_RecordPartial);
}

void CTimeRecorderEntry::RecordHierarchyKey() {
    EVE_tdst_TrackRun *run;
    EVE_tdst_Track *track = Track(REC_C_Track_Hierarchy, &run);
    if (!track) return;
    REC_LastEvent(track, run)->uw_Duration = REC_Duration(std::min(REC_Now() - ll_HierarchyStamp, kKeyCap));
    EVE_RecordHierarchy(REC_Append(track, run, 1), pst_Object);
    i_ForceKey = 1;
}

// Drops the events that the rewind went back over and moves the stamps so that recording carries
// on inside the current event. A run 0.25 s into its event puts the stamp at now - 250000, and the
// next key then closes that event with the earlier part counted in. The runs must not be reset
// before this.
void CTimeRecorderEntry::TrimAfterPlayback() {
    const float scale = g_pTimeRecorder ? g_pTimeRecorder->f_UnitScale : REC_C_UnitScale;
    const int64_t now = REC_Now();
    const bool action = l_Flags & REC_C_Track_Action;
    auto rebase = [&](const EVE_tdst_TrackRun *run) { return now - int64_t(run->f_Time / scale * 1000000.0f); };
    const EVE_tdst_TrackRun *keyRun = nullptr;
    for (const REC_tdst_TrackKind &k : REC_gast_TrackKinds) {
        // Playback moves these two only beside an action track, so without one their runs hold no
        // rewound position.
        if (!action && (k.l_EntryFlag == REC_C_Track_Blend || k.l_EntryFlag == REC_C_Track_Partial)) continue;
        EVE_tdst_TrackRun *run;
        EVE_tdst_Track *track = Track(k.l_EntryFlag, &run);
        if (!track) continue;
        // With the run on event 4, events 0 to 4 stay; an empty track stays empty.
        if (track->uw_NumEvents) track->uw_NumEvents = uint16_t(run->uw_CurrentEvent + 1);
        if (k.l_EntryFlag == REC_C_Track_Action) ll_ActionStamp = rebase(run);
        if (k.l_EntryFlag == REC_C_Track_Partial) ll_PartialStamp = rebase(run);
        if (k.l_EntryFlag == REC_C_Track_Hierarchy) ll_HierarchyStamp = rebase(run);
        // Blend, position and rotation share ll_KeyStamp; the first one found in table order sets
        // it.
        if (!keyRun && (k.l_EntryFlag == REC_C_Track_Blend || k.l_EntryFlag == REC_C_Track_Position ||
                        k.l_EntryFlag == REC_C_Track_Rotation))
            keyRun = run;
    }
    if (keyRun) ll_KeyStamp = rebase(keyRun);
}
