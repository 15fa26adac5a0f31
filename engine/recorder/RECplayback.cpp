// The recorder's playback: a backward step of every entry's tracks a frame in
// place of the world's passes, and the restore when it ends; see
// time_recorder.h.
#include "engine/collision/COLreportindex.h"
#include "engine/recorder/RECtracks.h"

#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIpose.h"
#include "engine/collision/COLbroadphase.h"
#include "engine/collision/COLframe.h"
#include "engine/collision/COLstruct.h"
#include "engine/collision/COLutil.h"
#include "engine/collision/DYNobject.h"
#include "engine/collision/DYNstruct.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEplayer.h"
#include "engine/events/EVErun.h"
#include "engine/events/EVEtyped.h"
#include "engine/world_change.h"
#include "engine/script_links.h"
#include "sound/sound_interface.h"

#include <cmath>

namespace {

constexpr int kCallbackRewind = 7;
constexpr uint32_t kControlDisabled = 0x400000;
constexpr uint32_t kDynRestored = 0x800000;

// A missing track is passed over, so PlayTracks can name kinds that the entry may not have. The
// step is negative during a rewind.
void PlayEntry(CTimeRecorderEntry *entry, int32_t flag, float step) {
    EVE_tdst_TrackRun *run;
    EVE_tdst_Track *track = entry->Track(flag, &run);
    if (!track) return;
    EVE_gst_Play.pst_Data = entry->pst_Data;
    EVE_PlayTrackWithTime(entry->pst_Object, entry->pst_Data->pst_ListTracks, run, track, step);
}

// An excluded object keeps living: its script runs for the frame. False when
// the script asks the loop over the entries to end.
bool RunExcluded(OBJ_tdst_GameObject *object, bool playingBack) {
    if (!ENG_ScriptInstance(object) || !(object->ul_ControlFlags & OBJ_C_ControlFlag_ActiveThisFrame)) return true;
    if (!ENG_gst_ScriptLinks.pfnb_RunObject(object, !(object->ul_ControlFlags & kControlDisabled))) return false;
    if (playingBack) ENG_gst_ScriptLinks.pfni_RunCallback(object, kCallbackRewind);
    return true;
}

void PlayTracks(CTimeRecorder *recorder, CTimeRecorderEntry *entry, float m) {
    OBJ_tdst_GameObject *object = entry->pst_Object;
    if (entry->l_Flags & REC_C_Track_Action) {
        PlayEntry(entry, REC_C_Track_Blend, m);
        // The snapshot kept by the previous step, since the script track is played further down.
        const auto *script = entry->pst_StoredSnapshot
                                 ? reinterpret_cast<const EVE_tdst_ScriptSnapshot *>(entry->pst_StoredSnapshot->ul_Data)
                                 : nullptr;
        // The last frame takes the action and the time since it began from the script snapshot;
        // without one the action track is stepped as usual.
        if (recorder->i_State == REC_C_LastFrame && (entry->l_Flags & REC_C_Track_Script) && script)
            EVE_RestoreAction(object, &script->st_LastAction, script->f_SinceAction);
        else
            PlayEntry(entry, REC_C_Track_Action, m);
        PlayEntry(entry, REC_C_Track_Partial, m);
    }
    // Held at 0 just for the placement tracks; it is back at 1 before the script track and those
    // after it.
    EVE_gst_Play.i_LocalWriteEnable = 0;
    PlayEntry(entry, REC_C_Track_Hierarchy, m);
    PlayEntry(entry, REC_C_Track_Position, m);
    PlayEntry(entry, REC_C_Track_Rotation, m);
    PlayEntry(entry, REC_C_Track_Mdf29, m);
    if (object == ENG_gst_ScriptLinks.ppst_MainActors[0]) OBJ_HierarchyComputeLocal(object);
    EVE_gst_Play.i_LocalWriteEnable = 1;
    EVE_tdst_TrackRun *run;
    if (EVE_tdst_Track *track = entry->Track(REC_C_Track_Script, &run)) {
        // Taken before the track moves, so this is the event that was current when the step began.
        entry->pst_StoredSnapshot = track->uw_NumEvents ? EVE_GetEvent(track, run, run->uw_CurrentEvent) : nullptr;
        PlayEntry(entry, REC_C_Track_Script, m);
    }
    PlayEntry(entry, REC_C_Track_Dynamics, m);
    PlayEntry(entry, REC_C_Track_Hierarchy2, m);
    PlayEntry(entry, REC_C_Track_OwnTracks, m);
    PlayEntry(entry, REC_C_Track_Mdf20, m);
    PlayEntry(entry, REC_C_Track_Mdf31, m);
    EVE_gst_Play.pst_Track = nullptr;
}

// A run-time copy made during the rewound time goes with its entry.
void RemoveCopy(OBJ_tdst_GameObject *object) {
    // The object leaves its own world, the current world when that is another, and the broad phase
    // before it is removed, since these calls still need it.
    WOR_tdst_World *current = WOR_gpst_CurrentWorld;
    if (object->pst_World) WOR_DetachObject(object->pst_World, object);
    if (current && current != object->pst_World) WOR_DetachObject(current, object);
    if (current) COL_BroadPhaseRemoveObject(object, current);
    OBJ_GameObject_Remove(object);
}

} // namespace

void CTimeRecorder::StartPlayback() {
    if (!ul_NbEntries || pl_Ring[i_RingIndex] < 0 || ll_Budget <= 0) return;
    SNDITF_GameSoundsOn = 0;
    // Must come before the ring slot is read: it writes the length of the slot still open and the
    // durations that the backward run needs.
    if (IsRecording()) CloseOpenKeys();
    i_StateBeforePlayback = i_State;
    i_State = REC_C_PlayingBack;
    const int32_t r = pl_Ring[i_RingIndex];
    // As the system always did: r / 60, not r ticks in microseconds.
    if (ll_Budget >= REC_C_MaxBudget)
        ll_Budget = int64_t(double(REC_C_MaxBudget) - (double(REC_C_SlotLength) - double(r) / 60.0));
    ll_SlotTimeLeft = int64_t(r) * i_Tick;
    pl_Ring[i_RingIndex] = 0;
    for (uint32_t i = 0; i < ul_NbEntries; ++i) {
        CTimeRecorderEntry *entry = dpst_Entries[i];
        if (entry->l_Flags & REC_C_Excluded) continue;
        EVE_SetTracksRunning(entry->pst_Data, true);
        EVE_SetTracksToEnd(entry->pst_Data);
    }
}

void CTimeRecorder::RequestPlaybackEnd() {
    // Only a request: PlaybackStep ends the rewind when the slot in progress has run out.
    if (i_State == REC_C_PlayingBack) i_State = REC_C_EndRequested;
}

void CTimeRecorder::PlaybackStep() {
    // Negative, as time runs back. With a tick of 1000, a frame of 16666 at speed 1 becomes 16
    // ticks and one more: -16000 - 1000 = -17000.
    const int64_t s = int64_t(-float(REC_FrameTime()) * f_PlaybackSpeed);
    // Rounded to whole ticks, and a tick more: the rewind runs a little faster than the game did.
    int64_t step = int64_t(i_Tick) * ((s + i_Tick / 2) / i_Tick) - 1000;
    ll_PlaybackStep = step;
    ll_SlotTimeLeft += step;
    if (ll_SlotTimeLeft <= 0) {
        i_RingIndex = (i_RingIndex + REC_C_RingSlots - 1) % REC_C_RingSlots;
        // ll_SlotTimeLeft is now zero or below, and taking it off cuts the step at the slot's
        // start: 5000 left and a step of -17000 leave -12000, so the step becomes -5000. The index
        // returns to the slot just emptied, where recording goes on.
        if (i_State == REC_C_EndRequested || ll_Budget <= 0) {
            step -= ll_SlotTimeLeft;
            i_State = REC_C_LastFrame;
            i_RingIndex = (i_RingIndex + 1) % REC_C_RingSlots;
        } else {
            // The overshoot carries over into the earlier slot: -12000 left and a slot of 1000
            // ticks of 1000 give 988000.
            ll_SlotTimeLeft += int64_t(pl_Ring[i_RingIndex]) * i_Tick;
            pl_Ring[i_RingIndex] = 0;
        }
    }
    // ll_SlotStart serves as the rewound clock here, and EndPlayback makes it the game time.
    ll_SlotStart += step;
    if (step < 0) PlayEntries(float(step) * 0.000001f);
    if (i_State == REC_C_LastFrame) EndPlayback();
}

void CTimeRecorder::PlayEntries(float x) {
    const float a = x * 1000000.0f;
    ll_Budget = std::max<int64_t>(int64_t(a + float(ll_Budget)), 0);
    const int64_t d = int64_t(a);
    if (WOR_gpst_CurrentWorld) {
        WOR_gpst_CurrentWorld->l_NbReports = 0;
        COL_ReportRowsRewritten(WOR_gpst_CurrentWorld, 0);
    }
    const float m = x * f_UnitScale;
    for (uint32_t i = 0; i < ul_NbEntries;) {
        CTimeRecorderEntry *entry = dpst_Entries[i];
        OBJ_tdst_GameObject *object = entry->pst_Object;
        if (entry->l_Flags & REC_C_Excluded) {
            // Ends the loop for this step; the entries behind this one are not played.
            if (!RunExcluded(object, IsPlayingBack())) break;
        } else if (entry->ll_Age >= d) {
            // d is negative, and the age counts recorded time back down: with steps of -17000, an
            // age of 10000 goes to -7000 and then -24000; after that the entry plays no more, and
            // a generated object is removed.
            entry->ll_Age += d;
            PlayTracks(this, entry, m);
        } else if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated) {
            // Removing the object removes the entry: the last one moves to this index.
            RemoveCopy(object);
            // A recorder that is not the global one is not told by the removal.
            if (i < ul_NbEntries && dpst_Entries[i] == entry) RemoveObject(object);
            // The index stays, so the entry moved here is handled next.
            continue;
        }
        ++i;
    }
    // A loop of its own, so that the callbacks run after the entries have been stepped.
    for (uint32_t i = 0; i < ul_NbEntries; ++i) {
        CTimeRecorderEntry *entry = dpst_Entries[i];
        if (!(entry->l_Flags & REC_C_Track_Hierarchy)) OBJ_HierarchyComputeLocal(entry->pst_Object);
        if (IsPlayingBack()) ENG_gst_ScriptLinks.pfni_RunCallback(entry->pst_Object, kCallbackRewind);
    }
}

void CTimeRecorder::EndPlayback() {
    if (!ul_NbEntries) {
        i_State = REC_C_Idle;
        return;
    }
    // The clock goes back before the restore because TrimAfterPlayback rebases its stamps on
    // REC_Now.
    if (ENG_gst_AppLinks.pfnv_SetGameTime) ENG_gst_AppLinks.pfnv_SetGameTime(uint64_t(ll_SlotStart));
    RestoreAfterPlayback();
    // Recording goes on if the state was not idle before, or if the rewind went back to
    // ll_StopTime or earlier. This is decided after the restore, which leaves the state idle.
    if (i_StateBeforePlayback != REC_C_Idle || REC_Now() <= ll_StopTime) {
        i_State = REC_C_Recording;
        // With no budget left, the next RecordStep adds no frame time and only sets this back to
        // 1.
        if (ll_Budget <= 0) i_BudgetRunning = 0;
    } else {
        i_State = REC_C_Idle;
    }
    SNDITF_GameSoundsOn = 1;
}

void CTimeRecorder::RestoreAfterPlayback() {
    for (uint32_t i = 0; i < ul_NbEntries; ++i) {
        CTimeRecorderEntry *entry = dpst_Entries[i];
        OBJ_tdst_GameObject *object = entry->pst_Object;
        const bool recorded = !(entry->l_Flags & REC_C_Excluded);
        if (recorded) entry->TrimAfterPlayback();
        if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrix) ANI_RefreshPose(object, 3);
        if (DYN_tdst_Dynamics *dyn = DYN_DynamicsOf(object)) dyn->ul_DynFlags |= kDynRestored;
        COL_tdst_ZoneSet *set = COL_ZoneSetOf(object);
        if ((object->ul_IdentityFlags & OBJ_C_IdentityFlag_ZoneSetA) && set) {
            MATH_tdst_Matrix *copy = set->pst_MatrixCopy;
            // A zone set with its own matrix copy is brought to the rewound placement; when it
            // points at the object's matrix there is nothing to copy.
            if (copy && copy != object->pst_Matrices) *copy = *object->pst_Matrices;
        }
        if (recorded) EVE_ResetTracksRun(entry->pst_Data);
    }
    if (WOR_gpst_CurrentWorld) {
        // Run once the loop has restored the objects, so that the collision state follows the
        // rewound placements.
        COL_WorldCollision(WOR_gpst_CurrentWorld);
        COL_ProbePass(WOR_gpst_CurrentWorld);
    }
    if (SNDITF_SoundOn && !SNDITF_SoundDisabled) {
        SNDITF_StopFutureEffects();
        SNDITF_ResumeAll();
        SNDITF_RefreshAfterRewind();
    }
    i_State = REC_C_Idle;
}
