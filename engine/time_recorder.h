// The time-rewind recorder: one global recorder, created at engine start.
//
// Every game object whose extended record asks for recording has an entry; an
// entry owns ring tracks (rings of 151 or 27 events) into which the recording
// step writes keys of the object's state: position and rotation every 100 ms,
// snapshots of its action, blend weights, partial player, hierarchy, script
// state, dynamics, modifiers and own event tracks when they change or at every
// ring slot. Every snapshot record is allocated with the entry, so recording
// never allocates. A ring of 26 slots of 500 ms measures the history and a
// budget, at most 9 s, limits how far a playback may go back.
//
// Playback replaces the world's passes with one backward step of every
// entry's tracks a frame and ends on a slot boundary: the game time is set
// back to the point reached, the tracks are cut there and recording goes on.
// Times are microseconds of game time ("now"); ring durations count ticks of
// 1000 µs, which the track player reads as 1/60 s (hence the unit scale).
// Main thread only.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct EVE_tdst_Data;
struct EVE_tdst_Event;
struct EVE_tdst_Track;
struct EVE_tdst_TrackRun;

// Recorder states.
constexpr int32_t REC_C_Idle = 0;
constexpr int32_t REC_C_Recording = 1;
constexpr int32_t REC_C_PlayingBack = 3;
constexpr int32_t REC_C_EndRequested = 4;
constexpr int32_t REC_C_LastFrame = 5;
constexpr int32_t REC_C_Paused = 6;

constexpr int REC_C_RingSlots = 26;
constexpr int64_t REC_C_SlotLength = 500000;
constexpr int64_t REC_C_KeyInterval = 100000;
constexpr int64_t REC_C_MaxBudget = 9000000;
// Ring durations count ticks of this many µs; the track player reads one tick
// as 1/60 s, so ring time times the unit scale is player time.
constexpr int32_t REC_C_Tick = 1000;
constexpr float REC_C_UnitScale = 1000.0f / 60.0f;

// Entry flags: which tracks exist (table order below), 0x80 excluded.
constexpr int32_t REC_C_Track_Action = 0x0004;
constexpr int32_t REC_C_Track_Blend = 0x0400;
constexpr int32_t REC_C_Track_Partial = 0x0800;
constexpr int32_t REC_C_Track_Hierarchy = 0x1000;
constexpr int32_t REC_C_Track_Position = 0x0001;
constexpr int32_t REC_C_Track_Rotation = 0x0002;
constexpr int32_t REC_C_Track_Mdf29 = 0x0200;
constexpr int32_t REC_C_Track_Script = 0x0008;
constexpr int32_t REC_C_Track_Dynamics = 0x0010;
constexpr int32_t REC_C_Track_Hierarchy2 = 0x0020;
constexpr int32_t REC_C_Track_OwnTracks = 0x0040;
constexpr int32_t REC_C_Track_Mdf20 = 0x0100;
constexpr int32_t REC_C_Track_Mdf31 = 0x2000;
constexpr int32_t REC_C_Excluded = 0x80;

// The extended record's flag that excludes an object from playback (it keeps
// running its script instead).
constexpr uint16_t REC_C_RecordFlag_Excluded = 0x0800;

class CTimeRecorderEntry {
public:
    int64_t ll_Age;
    int64_t ll_KeyStamp;
    int64_t ll_ActionStamp;
    int64_t ll_PartialStamp;
    int64_t ll_HierarchyStamp;
    OBJ_tdst_GameObject *pst_Object;
    EVE_tdst_Data *pst_Data;
    int32_t l_Flags;
    EVE_tdst_Event *pst_StoredSnapshot; // script-state event being played back
    int32_t i_ForceKey;

    // Zeroes the entry and makes its tracks from the object's recording flags.
    void Init(OBJ_tdst_GameObject *object);
    // Frees the ring data (unless excluded) and zeroes the entry.
    void Clear();
    void RecordActionKey(float offset);
    void RecordPartialPlayerKey(float offset);
    void RecordHierarchyKey();
    void TrimAfterPlayback();
    // The track and its run of entry flag, or null when the entry lacks it.
    EVE_tdst_Track *Track(int32_t flag, EVE_tdst_TrackRun **run) const;
};

class CTimeRecorder {
public:
    int64_t ll_SlotStart; // during playback: the playback clock
    int64_t ll_StopTime;
    int32_t *pl_Ring;     // 26 slot lengths in ticks
    int32_t i_RingIndex;
    int64_t ll_SlotTimeLeft;
    float f_PlaybackSpeed;
    float f_PendingActionOffset;
    int64_t ll_PlaybackStep;
    int64_t ll_Budget;
    float f_UnitScale;
    int32_t i_Tick;
    int32_t i_ForceSlot;
    int32_t i_BudgetRunning;
    int32_t i_State;
    int32_t i_StateBeforePlayback;
    CTimeRecorderEntry **dpst_Entries;
    uint32_t ul_NbEntries;
    uint32_t ul_Capacity;

    CTimeRecorder();
    ~CTimeRecorder();

    bool IsRecording() const;
    bool IsPaused() const;
    bool IsPlayingBack() const;
    // The budget as scripts read it: 1.0 for the full 9 s.
    float BudgetFraction() const;

    void AddObject(OBJ_tdst_GameObject *object);
    void RemoveObject(OBJ_tdst_GameObject *object);
    void RemoveAllEntries();
    // The object's entry, or null.
    CTimeRecorderEntry *FindEntry(const OBJ_tdst_GameObject *object) const;

    void StartRecording();
    void Stop();
    void Pause();
    void Resume();
    void ClearHistory();
    void ResetBudget();
    int ConsumeBudget(int64_t microseconds);
    void MarkObject(OBJ_tdst_GameObject *object);
    // An object's action was set; its partial player was set, ran out or stopped.
    void RecordActionChange(OBJ_tdst_GameObject *object);
    void RecordActionPlayerChange(OBJ_tdst_GameObject *object);
    // Once a frame after rendering, while recording.
    void RecordStep();
    void CloseOpenKeys();

    void StartPlayback();
    void RequestPlaybackEnd();
    // The world frame's step while playing back, in place of its normal passes.
    void PlaybackStep();
    void PlayEntries(float seconds);
    void EndPlayback();
    void RestoreAfterPlayback();

    // Frees every entry; the engine's close-down.
    void Close();
};

// The global recorder, created by the engine start from allocator 2.
extern CTimeRecorder *g_pTimeRecorder;

// Game time and frame time in microseconds, as the frame clock keeps them.
int64_t REC_Now();
int64_t REC_FrameTime();
