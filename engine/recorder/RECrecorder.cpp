// The recorder's entries, states and recording step; see time_recorder.h.
#include "engine/recorder/RECtracks.h"

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEtyped.h"
#include "engine/world_change.h"
#include "sdk/MATHs/MATHquat.h"

#include <algorithm>
#include <cstring>
#include <new>

CTimeRecorder *g_pTimeRecorder = nullptr;

// Game time in microseconds; without the link the clock stands at 0.
int64_t REC_Now() { return ENG_gst_AppLinks.pull_GameTime ? int64_t(*ENG_gst_AppLinks.pull_GameTime) : 0; }
int64_t REC_FrameTime() { return ENG_gst_AppLinks.pll_FrameDelta ? *ENG_gst_AppLinks.pll_FrameDelta : 0; }

namespace {

// Objects with any of these flags are recorded (or, 0x0800 alone, excluded).
constexpr uint16_t kRecordedFlags = 0xFFE3;
// Microseconds: 30 s here and 5 s below, both short of the 65 s that an event's duration can hold.
constexpr int64_t kPartialRefresh = 30000000;
constexpr int64_t kHierarchyRefresh = 5000000;
// Tracks written once a slot.
constexpr int32_t kSlotTracks[] = {REC_C_Track_Script, REC_C_Track_Dynamics, REC_C_Track_Hierarchy2,
                                   REC_C_Track_OwnTracks, REC_C_Track_Mdf20, REC_C_Track_Mdf31};

void SetLastDuration(CTimeRecorderEntry *entry, int32_t flag, int64_t microseconds) {
    EVE_tdst_TrackRun *run;
    if (EVE_tdst_Track *track = entry->Track(flag, &run)) REC_LastEvent(track, run)->uw_Duration = REC_Duration(microseconds);
}

// The recorder's keys hold one item right behind the head (EVE_PreallocKeyEvents
// with key flags 0x0001 or 0x0010): written without reading the record first,
// so that a key costs a store into a cold ring slot and no load.
void *KeyItem(EVE_tdst_Event *event) { return reinterpret_cast<uint8_t *>(event->ul_Data) + sizeof(EVE_tdst_KeyRecord); }

void WriteTranslation(EVE_tdst_Event *event, OBJ_tdst_GameObject *object) {
    std::memcpy(KeyItem(event), &object->pst_Matrices->T, sizeof(MATH_tdst_Vector));
}

void WriteRotation(EVE_tdst_Event *event, OBJ_tdst_GameObject *object) {
    MATH_tdst_Quaternion q;
    Quat_FromMatrix(&q, object->pst_Matrices);
    std::memcpy(KeyItem(event), &q, sizeof q);
}

// A frequent key of position or rotation; with force key, a zero-length copy
// of the previous key first so that playback jumps instead of sliding.
void WriteFrequentKey(CTimeRecorderEntry *entry, int32_t flag, int64_t e, void (*write)(EVE_tdst_Event *, OBJ_tdst_GameObject *)) {
    EVE_tdst_TrackRun *run;
    EVE_tdst_Track *track = entry->Track(flag, &run);
    if (!track) return;
    EVE_tdst_Event *last = REC_LastEvent(track, run);
    last->uw_Duration = REC_Duration(e);
    // Example: a key at A closed with 40 ms, its copy at A with 0 ms, then the new key at B:
    // playback holds A for 40 ms and takes no time from A to B. An empty track has no previous key
    // to copy.
    if (entry->i_ForceKey && track->uw_NumEvents) {
        const auto *from = reinterpret_cast<const EVE_tdst_KeyRecord *>(last->ul_Data);
        EVE_tdst_Event *copy = REC_Append(track, run, 0);
        std::memcpy(reinterpret_cast<void *>(copy->ul_Data), from, from->uw_Size);
    }
    write(REC_Append(track, run, 1), entry->pst_Object);
}

// Closes the track's last event with the length of the slot just ended and appends a snapshot of
// the present state; a kind that the entry does not have is passed over.
void RecordSlotTrack(CTimeRecorderEntry *entry, int32_t flag, int64_t length, const EVE_tdst_Event *lastAction) {
    EVE_tdst_TrackRun *run;
    EVE_tdst_Track *track = entry->Track(flag, &run);
    if (!track) return;
    REC_LastEvent(track, run)->uw_Duration = REC_Duration(length);
    EVE_tdst_Event *event = REC_Append(track, run, 1);
    OBJ_tdst_GameObject *object = entry->pst_Object;
    switch (flag) {
    case REC_C_Track_Script:
        // The time since the action began goes in as seconds; PlayTracks uses both to restore the
        // action at the end of a rewind.
        EVE_RecordScript(event, object, lastAction, float(REC_Now() - entry->ll_ActionStamp) * 1e-6f);
        break;
    case REC_C_Track_Dynamics:
        EVE_RecordDynamics(event, object);
        break;
    case REC_C_Track_Hierarchy2:
        EVE_RecordHierarchy(event, object);
        break;
    case REC_C_Track_OwnTracks:
        EVE_RecordOwnTracks(event, object);
        break;
    case REC_C_Track_Mdf20:
        EVE_RecordRope(event, object);
        break;
    case REC_C_Track_Mdf31:
        EVE_RecordInstances(event, object);
        break;
    default:
        break;
    }
}

// The tracks have different rhythms: blend, position, rotation and type 29 keys come at the key
// interval or when forced, hierarchy when it changes or after 5 s, the partial player after 30 s
// and the slot tracks on a slot frame. Action keys are not written here but by RecordActionKey.
void RecordEntry(CTimeRecorderEntry *entry, int64_t now, bool slotFrame, int64_t slotLength) {
    // The recorded age that PlayEntries counts back down; an excluded entry gets nothing else.
    entry->ll_Age += REC_FrameTime();
    if (entry->l_Flags & REC_C_Excluded) return;
    OBJ_tdst_GameObject *object = entry->pst_Object;
    const bool due = now >= entry->ll_KeyStamp + REC_C_KeyInterval || entry->i_ForceKey || slotFrame;
    // Taken before the stamp moves, otherwise the closed keys would get a length of 0.
    const int64_t e = now - entry->ll_KeyStamp;
    if (due) entry->ll_KeyStamp = now;
    EVE_tdst_TrackRun *run;
    const EVE_tdst_Event *lastAction = nullptr;
    if (EVE_tdst_Track *track = entry->Track(REC_C_Track_Action, &run)) {
        lastAction = REC_LastEvent(track, run);
        EVE_tdst_Track *blend = entry->Track(REC_C_Track_Blend, &run);
        if (blend && due) {
            REC_LastEvent(blend, run)->uw_Duration = REC_Duration(e);
            EVE_RecordBlend(REC_Append(blend, run, 1), object);
        }
        if (now - entry->ll_PartialStamp > kPartialRefresh) entry->RecordPartialPlayerKey(0.0f);
    }
    bool hierarchyFrame = false;
    if (EVE_tdst_Track *track = entry->Track(REC_C_Track_Hierarchy, &run)) {
        EVE_tdst_Event *last = REC_LastEvent(track, run);
        if (EVE_HierarchyChanged(last, object) || now - entry->ll_HierarchyStamp > kHierarchyRefresh) {
            last->uw_Duration = REC_Duration(now - entry->ll_HierarchyStamp);
            EVE_RecordHierarchy(REC_Append(track, run, 1), object);
            entry->ll_HierarchyStamp = now;
            hierarchyFrame = true;
        }
    }
    // A hierarchy change brings a placement key in the same frame even if none is due.
    if (due || hierarchyFrame) {
        WriteFrequentKey(entry, REC_C_Track_Position, e, WriteTranslation);
        WriteFrequentKey(entry, REC_C_Track_Rotation, e, WriteRotation);
    }
    // Cleared only after both placement tracks have seen it.
    entry->i_ForceKey = 0;
    if (due) {
        if (EVE_tdst_Track *track = entry->Track(REC_C_Track_Mdf29, &run)) {
            REC_LastEvent(track, run)->uw_Duration = REC_Duration(e);
            EVE_RopeBridgeEvent_Save(REC_Append(track, run, 1), object);
        }
    }
    if (slotFrame)
        for (int32_t flag : kSlotTracks) RecordSlotTrack(entry, flag, slotLength, lastAction);
}

} // namespace

CTimeRecorder::CTimeRecorder() {
    std::memset(static_cast<void *>(this), 0, sizeof *this);
    pl_Ring = static_cast<int32_t *>(Mem_AllocZeroed(REC_C_RingSlots * sizeof(int32_t)));
    f_PlaybackSpeed = 1.0f;
    ll_PlaybackStep = 16666;
    f_UnitScale = REC_C_UnitScale;
    i_Tick = REC_C_Tick;
    // Room for 20 entries at first; AddObject doubles it when full.
    ul_Capacity = 20;
    dpst_Entries = static_cast<CTimeRecorderEntry **>(Mem_AllocZeroed(ul_Capacity * sizeof(void *)));
}

CTimeRecorder::~CTimeRecorder() {
    Close();
    Mem_Free(pl_Ring);
    Mem_Free(dpst_Entries);
    pl_Ring = nullptr;
    dpst_Entries = nullptr;
}

void CTimeRecorder::Close() { RemoveAllEntries(); }

bool CTimeRecorder::IsRecording() const { return i_State == REC_C_Recording; }
bool CTimeRecorder::IsPaused() const { return i_State == REC_C_Paused; }
// A range test: the playback states must stay numbered together, from REC_C_PlayingBack to
// REC_C_LastFrame.
bool CTimeRecorder::IsPlayingBack() const { return i_State >= REC_C_PlayingBack && i_State <= REC_C_LastFrame; }
float CTimeRecorder::BudgetFraction() const { return float(ll_Budget) / float(REC_C_MaxBudget); }

CTimeRecorderEntry *CTimeRecorder::FindEntry(const OBJ_tdst_GameObject *object) const {
    for (uint32_t i = 0; i < ul_NbEntries; ++i)
        if (dpst_Entries[i]->pst_Object == object) return dpst_Entries[i];
    return nullptr;
}

void CTimeRecorder::AddObject(OBJ_tdst_GameObject *object) {
    if (!object || !object->pst_Extended || !(object->pst_Extended->uw_Flags & kRecordedFlags)) return;
    constexpr uint32_t hiddenDisabled = 0x200000 | 0x400000;
    // Both bits must be set to keep an object out, one alone does not; an object that already has
    // an entry is not added twice.
    if ((object->ul_ControlFlags & hiddenDisabled) == hiddenDisabled || FindEntry(object)) return;
    auto *entry = static_cast<CTimeRecorderEntry *>(Mem_AllocZeroed(sizeof(CTimeRecorderEntry)));
    entry->Init(object);
    // The flags may ask for nothing in the end, as when only 0x0020 is set and the object has
    // neither modifier.
    if (!entry->l_Flags) {
        Mem_Free(entry);
        return;
    }
    // Only the pointers move, from 20 places to 40 and so on, so entry addresses held elsewhere
    // stay valid.
    if (ul_NbEntries == ul_Capacity) {
        uint32_t grown = ul_Capacity * 2;
        auto *entries = static_cast<CTimeRecorderEntry **>(Mem_AllocZeroed(grown * sizeof(void *)));
        std::memcpy(entries, dpst_Entries, ul_NbEntries * sizeof(void *));
        Mem_Free(dpst_Entries);
        dpst_Entries = entries;
        ul_Capacity = grown;
    }
    dpst_Entries[ul_NbEntries++] = entry;
    // Opening keys, so that the tracks hold a starting state before the first step; a key whose
    // track is missing is not written.
    entry->RecordActionKey(0.0f);
    entry->RecordPartialPlayerKey(0.0f);
    entry->RecordHierarchyKey();
    // The next RecordStep ends the slot early, which gives the newcomer its first slot snapshots.
    i_ForceSlot = 1;
}

void CTimeRecorder::RemoveObject(OBJ_tdst_GameObject *object) {
    for (uint32_t i = 0; i < ul_NbEntries; ++i) {
        if (dpst_Entries[i]->pst_Object != object) continue;
        dpst_Entries[i]->Clear();
        Mem_Free(dpst_Entries[i]);
        // The last entry fills the gap: the order changes, and a loop that removes must look at
        // the same index again, as PlayEntries does.
        dpst_Entries[i] = dpst_Entries[--ul_NbEntries];
        dpst_Entries[ul_NbEntries] = nullptr;
        return;
    }
}

void CTimeRecorder::RemoveAllEntries() {
    i_State = REC_C_Idle;
    for (uint32_t i = 0; i < ul_NbEntries; ++i) {
        dpst_Entries[i]->Clear();
        Mem_Free(dpst_Entries[i]);
        dpst_Entries[i] = nullptr;
    }
    ul_NbEntries = 0;
}

void CTimeRecorder::StartRecording() {
    if (!ul_NbEntries) {
        i_State = REC_C_Idle;
        return;
    }
    i_State = REC_C_Recording;
    const int64_t now = REC_Now();
    ll_SlotStart = now;
    for (uint32_t i = 0; i < ul_NbEntries; ++i) {
        CTimeRecorderEntry *entry = dpst_Entries[i];
        // Moved to now so that the time spent idle does not count as the length of a key.
        entry->ll_KeyStamp = entry->ll_ActionStamp = entry->ll_HierarchyStamp = now;
        entry->RecordActionKey(0.0f);
        entry->RecordPartialPlayerKey(0.0f);
    }
}

void CTimeRecorder::Stop() {
    // Gives the last events their length up to this moment; EndPlayback later compares the clock
    // with ll_StopTime.
    CloseOpenKeys();
    ll_StopTime = REC_Now();
    i_State = REC_C_Idle;
}

void CTimeRecorder::Pause() {
    if (!ul_NbEntries) {
        i_State = REC_C_Idle;
        return;
    }
    // The keys stay open; Resume needs this moment to work out how long the pause lasted.
    ll_StopTime = REC_Now();
    i_State = REC_C_Paused;
}

void CTimeRecorder::Resume() {
    if (!ul_NbEntries) {
        i_State = REC_C_Idle;
        return;
    }
    i_State = REC_C_Recording;
    // Moving the stamps by the pause hides it from the durations: a key from 1 s, paused at 2 s
    // and resumed at 5 s, gets the stamp 4 s and is still 1 s old.
    const int64_t p = REC_Now() - ll_StopTime;
    ll_SlotStart += p;
    for (uint32_t i = 0; i < ul_NbEntries; ++i) {
        CTimeRecorderEntry *entry = dpst_Entries[i];
        entry->ll_KeyStamp += p;
        entry->ll_ActionStamp += p;
        entry->ll_HierarchyStamp += p;
    }
}

void CTimeRecorder::ClearHistory() {
    if (!ul_NbEntries) {
        i_State = REC_C_Idle;
        return;
    }
    if (IsPaused()) Resume();
    std::fill(pl_Ring, pl_Ring + REC_C_RingSlots, 0);
    ll_Budget = 0;
    f_PendingActionOffset = 0.0f;
    const int64_t now = REC_Now();
    ll_SlotStart = now;
    for (uint32_t i = 0; i < ul_NbEntries; ++i) {
        CTimeRecorderEntry *entry = dpst_Entries[i];
        entry->ll_KeyStamp = 0;
        if (entry->l_Flags & REC_C_Excluded) continue;
        EVE_tdst_TrackRun *run;
        if (EVE_tdst_Track *track = entry->Track(REC_C_Track_Action, &run)) {
            // Must run before the counts below are zeroed, since the loop goes by uw_NumEvents.
            for (uint16_t k = 0; k < track->uw_NumEvents; ++k) EVE_ResetActionSnapshot(EVE_GetEvent(track, run, k));
            entry->ll_ActionStamp = entry->ll_PartialStamp = entry->ll_KeyStamp = now;
        }
        EVE_tdst_Data *data = entry->pst_Data;
        for (uint16_t t = 0; t < data->uw_NumRuns; ++t) {
            data->pst_ListTracks->pst_AllTracks[t].uw_NumEvents = 0;
            data->pst_Runs[t].uw_RingStart = 0;
        }
        entry->RecordActionKey(0.0f);
        entry->RecordPartialPlayerKey(0.0f);
        // Set here because RecordHierarchyKey reads the stamp but does not move it.
        entry->ll_HierarchyStamp = now;
        entry->RecordHierarchyKey();
    }
}

// Takes away the time that can be rewound but leaves the keys in the tracks, unlike ClearHistory;
// StartPlayback refuses until the budget has grown again.
void CTimeRecorder::ResetBudget() {
    ll_Budget = 0;
    i_ForceSlot = 1;
    ll_SlotStart = REC_Now() + i_Tick;
    std::fill(pl_Ring, pl_Ring + REC_C_RingSlots, 0);
}

int CTimeRecorder::ConsumeBudget(int64_t microseconds) {
    // Asking for more than is left gives 0, not a debt: 3 s less 5 s is 0. The result is 1 in
    // either case.
    ll_Budget = std::max<int64_t>(ll_Budget - microseconds, 0);
    if (IsRecording()) i_ForceSlot = 1;
    return 1;
}

void CTimeRecorder::MarkObject(OBJ_tdst_GameObject *object) {
    if (CTimeRecorderEntry *entry = FindEntry(object)) entry->i_ForceKey = 1;
}

void CTimeRecorder::RecordActionChange(OBJ_tdst_GameObject *object) {
    if (CTimeRecorderEntry *entry = FindEntry(object)) entry->RecordActionKey(f_PendingActionOffset);
    // The offset serves one change and is dropped even when the object has no entry.
    f_PendingActionOffset = 0.0f;
}

void CTimeRecorder::RecordActionPlayerChange(OBJ_tdst_GameObject *object) {
    if (CTimeRecorderEntry *entry = FindEntry(object)) entry->RecordPartialPlayerKey(0.0f);
}

void CTimeRecorder::RecordStep() {
    const int64_t now = REC_Now();
    // The budget grows with recorded time up to its maximum. It skips a frame when EndPlayback
    // cleared i_BudgetRunning, or when it is 0 while a slot is forced, as after ResetBudget.
    if (i_BudgetRunning && (ll_Budget > 0 || !i_ForceSlot))
        ll_Budget = std::min(ll_Budget + REC_FrameTime(), REC_C_MaxBudget);
    else
        i_BudgetRunning = 1;
    bool slotFrame = false;
    int64_t length = 0;
    if (now >= ll_SlotStart + REC_C_SlotLength || i_ForceSlot) {
        length = now - ll_SlotStart;
        // The length of the slot just ended, in ticks: 1002000 microseconds with a tick of 1000
        // gives 1002. The index then moves on, and past the last slot it wraps to the first.
        pl_Ring[i_RingIndex] = int32_t(length / i_Tick);
        ll_SlotStart = now;
        i_ForceSlot = 0;
        i_RingIndex = (i_RingIndex + 1) % REC_C_RingSlots;
        slotFrame = true;
    }
    for (uint32_t i = 0; i < ul_NbEntries; ++i) RecordEntry(dpst_Entries[i], now, slotFrame, length);
}

// Ends what is being recorded at this instant, so that playback can start from it. Unlike
// RecordStep it leaves i_RingIndex where it is, as StartPlayback takes its length from that slot.
void CTimeRecorder::CloseOpenKeys() {
    const int64_t now = REC_Now();
    const int64_t length = now - ll_SlotStart;
    pl_Ring[i_RingIndex] = int32_t(length / i_Tick);
    ll_SlotStart = now;
    for (uint32_t i = 0; i < ul_NbEntries; ++i) {
        CTimeRecorderEntry *entry = dpst_Entries[i];
        if (entry->l_Flags & REC_C_Excluded) continue;
        const int64_t e = now - entry->ll_KeyStamp;
        if (entry->l_Flags & REC_C_Track_Action) {
            SetLastDuration(entry, REC_C_Track_Action, now - entry->ll_ActionStamp);
            SetLastDuration(entry, REC_C_Track_Blend, e);
            SetLastDuration(entry, REC_C_Track_Partial, now - entry->ll_PartialStamp);
        }
        entry->ll_KeyStamp = now;
        // Cleared first so that WriteFrequentKey adds no jump copy to the closing key.
        entry->i_ForceKey = 0;
        SetLastDuration(entry, REC_C_Track_Hierarchy, now - entry->ll_HierarchyStamp);
        // Position and rotation get a key for this very moment; the other tracks only get the
        // length of their last event.
        WriteFrequentKey(entry, REC_C_Track_Position, e, WriteTranslation);
        WriteFrequentKey(entry, REC_C_Track_Rotation, e, WriteRotation);
        SetLastDuration(entry, REC_C_Track_Mdf29, e);
        for (int32_t flag : kSlotTracks) SetLastDuration(entry, flag, length);
    }
}
