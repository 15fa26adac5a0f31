// The track player; see EVEplayer.h.
#include "engine/events/EVEplayer.h"

#include "base/log.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJreset.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIpose.h"
#include "engine/collision/DYNobject.h"
#include "engine/collision/DYNstruct.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEkey.h"
#include "engine/events/EVEscript.h"
#include "engine/events/EVEtyped.h"
#include "engine/recorder_playback.h"
#include "sdk/MATHs/MATHmatrix.h"

#include <cmath>

EVE_tdst_PlayContext EVE_gst_Play = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     0.0f,    0.0f,    0,       0,       nullptr, 1,
                                     nullptr, nullptr, 1,       nullptr, 0};
float EVE_gf_Step = 0.0f;
int EVE_gi_PoseRefresh = 0;

namespace {

constexpr float kFrame = 0.016666668f;

bool Masked(const EVE_tdst_Track *track) {
    const uint32_t *mask = EVE_gst_Play.pul_GizmoMask;
    uint16_t g = track->uw_Gizmo;
    return mask && g < 64 && (mask[g >> 5] >> (g & 31) & 1);
}

void CaptureExtraMatrix(const EVE_tdst_Event *event, const EVE_tdst_TrackRun *run, float dt) {
    OBJ_tdst_GameObject *object = EVE_gst_Play.pst_TrackObject;
    const EVE_tdst_ListTracks *list = EVE_gst_Play.pst_List;
    if (!(event->uw_Flags & EVE_C_EventFlag_ExtraMatrix) || (run->uw_Flags & EVE_C_RunFlag_Fired) || dt < 0.0f ||
        !EVE_gst_Play.i_CaptureEnable || !object || (list && (list->uw_Flags & EVE_C_ListFlag_NoExtraMatrix)))
        return;
    const MATH_tdst_Matrix *source = (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) && object->pst_Base &&
                                             object->pst_Base->pst_Hierarchy
                                         ? &object->pst_Base->pst_Hierarchy->st_LocalMatrix
                                         : object->pst_Matrices;
    MATH_tdst_Matrix *extra = OBJ_GetExtraMatrix(object);
    // A copy: making the extra matrix may move the object's matrix block.
    MATH_tdst_Matrix copy = *source;
    if (extra != source) OBJ_SetExtraMatrix(object, &copy);
    EVE_gst_Play.pst_ExtraMatrix = OBJ_GetExtraMatrix(object);
}

bool IsOwnersKeyTrack(const EVE_tdst_Event *event, int listMode) {
    OBJ_tdst_GameObject *owner = EVE_gst_Play.pst_Owner;
    return listMode && owner && EVE_gst_Play.pst_TrackObject == owner && (owner->ul_IdentityFlags & 0x0002) &&
           EVE_EventKind(event) == EVE_C_Event_InterpolationKey;
}

// Runs a script call; false when the event waits. The wait flags are no
// longer supported: they are reported (the work goes on) and honoured, the
// value the nodes left deciding (non-zero is true).
bool ScriptCallGoesOn(EVE_tdst_Event *event) {
    uint16_t wait = event->uw_Flags & EVE_C_EventFlag_WaitMask;
    if (wait & 0x0008)
        LOG_Printf("Assertion failed: EVEplay(741) !(pst_Current->uw_Flags & 0x0008): "
                   "EVE_C_EventFlag_WaitFalse no longer supported\n");
    if (wait & 0x0010)
        LOG_Printf("Assertion failed: EVEplay(742) !(pst_Current->uw_Flags & 0x0010): "
                   "EVE_C_EventFlag_WaitTrue no longer supported\n");
    uint32_t value = EVE_RunAIEvent(event);
    if (wait & 0x0008) return value == 0;
    if (wait & 0x0010) return value != 0;
    return true;
}

// A refresh reaches the other objects the tracks move (the owner's own pose
// is the one being refreshed): their references are recomputed (not
// cascading further) and their dynamics are told.
void RefreshTrackObject(OBJ_tdst_GameObject *object) {
    if (OBJ_GetExtraMatrix(object)) {
        EVE_gi_PoseRefresh = 0;
        ANI_RefreshPose(object, 3);
        EVE_gi_PoseRefresh = 1;
    }
    if (DYN_tdst_Dynamics *dyn = DYN_DynamicsOf(object)) dyn->ul_DynFlags |= DYN_C_WallContact;
}

// A list is walked track after track, and each track's events and key
// records lie apart from the others': the current event of a track a few
// ahead and the key records of a nearer one are fetched while this one plays.
constexpr uint16_t kEventsAhead = 4, kRecordsAhead = 2;

// The helpers below are inlined where they are called: as functions of their
// own, which only read and prefetch, the compiler may take them for ones
// without effect and drop them.
//
// The lines of an event's key: its record, or its place in the key buffer
// when packed; a float key (head, point and quaternion) takes 32 bytes, which
// may straddle two lines.
[[gnu::always_inline]] inline void FetchKey(const EVE_tdst_Track *track, const EVE_tdst_Event *event) {
    const uintptr_t data = event->ul_Data;
    const uint8_t *key =
        EVE_IsPackedKey(data) ? EVE_PackedKeyPayload(track, event) : reinterpret_cast<const uint8_t *>(data);
    if (!key) return; // an event without a key
    __builtin_prefetch(key);
    __builtin_prefetch(key + 31);
}

[[gnu::always_inline]] inline void FetchAhead(EVE_tdst_ListTracks *list, const EVE_tdst_Data *data, uint16_t i, uint16_t count) {
    if (i + kEventsAhead < count) {
        const EVE_tdst_Track &far = list->pst_AllTracks[i + kEventsAhead];
        const uint16_t at = data->pst_Runs[i + kEventsAhead].uw_CurrentEvent;
        if (far.pst_AllEvents && at < far.uw_NumEvents) __builtin_prefetch(&far.pst_AllEvents[at]);
    }
    if (i + kRecordsAhead < count) {
        EVE_tdst_Track *near = &list->pst_AllTracks[i + kRecordsAhead];
        const EVE_tdst_TrackRun *run = &data->pst_Runs[i + kRecordsAhead];
        if (!near->pst_AllEvents || run->uw_CurrentEvent >= near->uw_NumEvents) return;
        // The key and the next one, which the interpolation reads too.
        FetchKey(near, EVE_GetEvent(near, run, run->uw_CurrentEvent));
        if (run->uw_CurrentEvent + 1u < near->uw_NumEvents)
            FetchKey(near, EVE_GetEvent(near, run, run->uw_CurrentEvent + 1u));
    }
}

} // namespace

int EVE_FindLabel(const EVE_tdst_Track *track, uint16_t label, float *time) {
    if (!track->pst_AllEvents || !track->uw_NumEvents) return -1;
    float sum = 0.0f;
    for (uint16_t i = 0; i < track->uw_NumEvents; ++i) {
        const EVE_tdst_Event *event = &track->pst_AllEvents[i];
        if ((event->uw_Flags & EVE_C_EventLabelMask) == label &&
            !(event->uw_Flags & (EVE_C_Event_GotoLabel | EVE_C_Event_GotoListLabel))) {
            if (time) *time = sum;
            return i;
        }
        sum += EVE_Seconds(event->uw_Duration);
    }
    return -1;
}

int EVE_FindEventAtTime(const EVE_tdst_Track *track, float *time) {
    if (!track->pst_AllEvents || !track->uw_NumEvents) return -1;
    float left = *time;
    uint16_t last = uint16_t(track->uw_NumEvents - 1);
    for (uint16_t i = 0; i < track->uw_NumEvents; ++i) {
        float length = EVE_Seconds(track->pst_AllEvents[i].uw_Duration);
        if (left <= length) {
            if (length - left < kFrame) {
                if (i == last) {
                    *time = length;
                    return i;
                }
                *time = 0.0f;
                return i + 1;
            }
            *time = left;
            return i;
        }
        left -= length;
    }
    *time = EVE_Seconds(track->pst_AllEvents[last].uw_Duration);
    return last;
}

void EVE_SyncListTracksToTime(float time) {
    EVE_tdst_ListTracks *list = EVE_gst_Play.pst_List;
    EVE_tdst_Data *data = EVE_gst_Play.pst_Data;
    if (!list || !data || !data->pst_Runs) return;
    for (uint16_t t = 0; t < list->uw_NumTracks && t < data->uw_NumRuns; ++t) {
        float at = time;
        int index = EVE_FindEventAtTime(&list->pst_AllTracks[t], &at);
        if (index < 0) continue;
        EVE_tdst_TrackRun *run = &data->pst_Runs[t];
        run->uw_CurrentEvent = uint16_t(index);
        run->f_Time = at;
        run->uw_Flags &= ~EVE_C_RunFlag_Fired;
    }
}

namespace {

// EVE_PlayTrack's body, inlined into the list play, which runs it for every
// track of every list each frame.
[[gnu::always_inline]] inline int PlayTrack(EVE_tdst_Track *track, EVE_tdst_TrackRun *run, int listMode, float *out) {
    if (!track->pst_AllEvents || !track->uw_NumEvents) return 0;
    const float dt = EVE_gf_Step;
    const uint16_t last = uint16_t(track->uw_NumEvents - 1);
    const bool loops = track->uw_Flags & EVE_C_TrackFlag_Loop;
    float left = dt;
    if (listMode && dt > 0.0f && run->uw_CurrentEvent == last && loops &&
        run->f_Time == EVE_Seconds(EVE_GetEvent(track, run, last)->uw_Duration)) {
        run->uw_CurrentEvent = 0;
        run->f_Time = 0.0f;
        run->uw_Flags &= ~EVE_C_RunFlag_Fired;
    }
    // A cycle through zero-length events never uses time: once every event
    // has been met without any time used, the call ends.
    int idle = 0;
    for (;;) {
        if (run->uw_CurrentEvent > last) run->uw_CurrentEvent = last;
        EVE_tdst_Event *event = EVE_GetEvent(track, run, run->uw_CurrentEvent);
        EVE_gst_Play.pst_Event = event;
        EVE_gst_Play.f_TimeDone = dt - left;
        float total = left + run->f_Time;
        float length = EVE_Seconds(event->uw_Duration);
        float used;
        if (total > length) {
            used = length - run->f_Time;
            left -= used;
            run->f_Time = length;
        } else if (total < 0.0f) {
            used = -run->f_Time;
            run->f_Time = 0.0f;
            left -= used;
            if (std::fabs(left) < 1e-6f) left = 0.0f;
        } else {
            used = left;
            run->f_Time += left;
            left = 0.0f;
        }
        EVE_gst_Play.f_TimeUsed = used;
        idle = used != 0.0f ? 0 : idle + 1;
        if (idle > track->uw_NumEvents + 1) break;

        CaptureExtraMatrix(event, run, dt);
        bool acts = (!(event->uw_Flags & EVE_C_EventFlag_OneShot) || !(run->uw_Flags & EVE_C_RunFlag_Fired)) &&
                    !Masked(track);
        if (acts) {
            uint16_t kind = EVE_EventKind(event);
            uint16_t label = event->uw_Flags & EVE_C_EventLabelMask;
            // Script calls and snapshots may move bones behind their keys' backs.
            if (kind != EVE_C_Event_InterpolationKey) EVE_gst_Play.ul_GizmoRotationsSet = 0;
            if (kind == EVE_C_Event_AIFunction) {
                if (!REC_IsPlayingBack() && !ScriptCallGoesOn(event)) {
                    run->f_Time = 0.0f;
                    return 0;
                }
            } else if (kind == EVE_C_Event_InterpolationKey) {
                if (left == 0.0f || run->uw_CurrentEvent == last) EVE_PlayInterpolationKey(event);
            } else if (kind == EVE_C_Event_Snapshot || kind == EVE_C_Event_TypedSnapshot) {
                EVE_PlayTypedEvent(event, run);
            } else if (kind == EVE_C_Event_GotoLabel) {
                int target = EVE_FindLabel(track, label, nullptr);
                if (target >= 0) {
                    run->uw_CurrentEvent = uint16_t(target);
                    run->f_Time = 0.0f;
                    continue;
                }
            } else if (kind == EVE_C_Event_GotoListLabel) {
                float at = 0.0f;
                if (EVE_FindLabel(track, label, &at) >= 0) {
                    EVE_SyncListTracksToTime(at);
                    EVE_gst_Play.i_RestartRequest = 1;
                    return 0;
                }
            }
        }
        // A hierarchy snapshot acting only at its start stays unfired until it has acted.
        if (EVE_EventKind(event) != EVE_C_Event_TypedSnapshot || EVE_GetTypedEventType(event) != EVE_C_Snap_Hierarchy)
            run->uw_Flags |= EVE_C_RunFlag_Fired;
        // Playback replays recorded frames: a one-shot event the step ends in acts again.
        if ((event->uw_Flags & EVE_C_EventFlag_OneShot) && std::fabs(left) < 1e-6f && REC_IsPlayingBack())
            run->uw_Flags &= ~EVE_C_RunFlag_Fired;
        if (left == 0.0f || dt == 0.0f) break;
        if (dt < 0.0f) {
            if (run->uw_CurrentEvent > 0) {
                run->uw_Flags &= ~EVE_C_RunFlag_Fired;
                --run->uw_CurrentEvent;
                run->f_Time = EVE_Seconds(EVE_GetEvent(track, run, run->uw_CurrentEvent)->uw_Duration);
                continue;
            }
            if (!loops) break;
            run->uw_Flags &= ~EVE_C_RunFlag_Fired;
            run->uw_CurrentEvent = last;
            run->f_Time = EVE_Seconds(EVE_GetEvent(track, run, last)->uw_Duration);
            if (IsOwnersKeyTrack(EVE_GetEvent(track, run, last), listMode)) {
                if (out) *out = left;
                return 1;
            }
            continue;
        }
        if (run->uw_CurrentEvent == last) {
            if (track->uw_Flags & EVE_C_TrackFlag_StopAtEnd) {
                run->f_Time = length;
                run->uw_Flags &= ~EVE_C_RunFlag_Running;
                break;
            }
            if (loops) {
                run->uw_Flags &= ~EVE_C_RunFlag_Fired;
                run->uw_CurrentEvent = 0;
                run->f_Time = 0.0f;
            }
            if (IsOwnersKeyTrack(event, listMode)) {
                if (out) *out = left;
                run->uw_CurrentEvent = last;
                run->f_Time = length;
                return 1;
            }
            // A track that neither loops nor stops holds its last event.
            if (!loops) break;
            continue;
        }
        run->uw_Flags &= ~EVE_C_RunFlag_Fired;
        ++run->uw_CurrentEvent;
        run->f_Time = 0.0f;
    }
    if (out) *out = left;
    return 0;
}

} // namespace

int EVE_PlayTrack(EVE_tdst_Track *track, EVE_tdst_TrackRun *run, int listMode, float *out) {
    return PlayTrack(track, run, listMode, out);
}

int EVE_PlayTrackWithTime(OBJ_tdst_GameObject *owner, EVE_tdst_ListTracks *list, EVE_tdst_TrackRun *run,
                          EVE_tdst_Track *track, float step) {
    EVE_tdst_PlayContext &play = EVE_gst_Play;
    play.pst_Owner = owner;
    play.pst_List = list;
    play.pst_Track = track;
    play.pst_Run = run;
    play.pst_TrackObject = track->pst_GO ? track->pst_GO : owner;
    play.pst_ExtraMatrix = play.pst_TrackObject ? OBJ_GetExtraMatrix(play.pst_TrackObject) : nullptr;
    float saved = EVE_gf_Step;
    EVE_gf_Step = step;
    play.i_RestartRequest = 0;
    int wrap = EVE_PlayTrack(track, run, 0, nullptr);
    EVE_gf_Step = saved;
    play.pst_Track = nullptr;
    return wrap;
}

int EVE_PlayListTracks(EVE_tdst_Data *data, float *out) {
    EVE_tdst_PlayContext &play = EVE_gst_Play;
    EVE_tdst_ListTracks *list = data ? data->pst_ListTracks : nullptr;
    if (!list || !data->pst_Runs) return 0;
    EVE_tdst_Track *savedTrack = play.pst_Track;
    EVE_tdst_TrackRun *savedRun = play.pst_Run;
    OBJ_tdst_GameObject *savedObject = play.pst_TrackObject;
    OBJ_tdst_GameObject *owner = play.pst_Owner;
    float factor = owner && owner->pst_Extended ? owner->pst_Extended->f_TimeFactor : 1.0f;
    EVE_gf_Step *= factor;
    play.pst_Data = data;
    play.pst_List = list;
    int wrap = 0;
    float leftover = 0.0f;
    bool restarted = false;
    uint16_t count = list->uw_NumTracks < data->uw_NumRuns ? list->uw_NumTracks : data->uw_NumRuns;
    for (uint16_t i = 0; i < count; ++i) {
        EVE_tdst_Track *track = &list->pst_AllTracks[i];
        EVE_tdst_TrackRun *run = &data->pst_Runs[i];
        FetchAhead(list, data, i, count);
        OBJ_tdst_GameObject *object = track->pst_GO ? track->pst_GO : owner;
        // Keys of objects that are not drawn this frame are not worth playing.
        if (!EVE_gi_PoseRefresh && i >= 2 && object && ((object->ul_ControlFlags & 0x0004) || !(object->ul_ControlFlags & 0x0002)) &&
            track->pst_AllEvents && track->uw_NumEvents &&
            EVE_EventKind(&track->pst_AllEvents[0]) == EVE_C_Event_InterpolationKey)
            continue;
        if ((run->uw_Flags & (EVE_C_RunFlag_Running | EVE_C_RunFlag_Paused)) != EVE_C_RunFlag_Running) continue;
        MATH_tdst_Matrix *savedExtra = play.pst_ExtraMatrix;
        play.pst_Track = track;
        play.pst_Run = run;
        play.pst_TrackObject = object;
        if (track->pst_GO) play.pst_ExtraMatrix = OBJ_GetExtraMatrix(track->pst_GO);
        play.i_RestartRequest = 0;
        float left = 0.0f;
        if (PlayTrack(track, run, 1, &left)) {
            wrap = 1;
            if (i == 0) leftover = left;
        }
        if (EVE_gi_PoseRefresh && object && object != owner) RefreshTrackObject(object);
        // A capture on the owner's track moves its extra matrix: keep the new one.
        if (track->pst_GO) play.pst_ExtraMatrix = savedExtra;
        if (play.i_RestartRequest && !restarted) {
            // Once per call: a jump whose label lies within the step would loop for ever.
            restarted = true;
            i = uint16_t(-1);
        }
    }
    play.pst_Track = savedTrack;
    play.pst_Run = savedRun;
    play.pst_TrackObject = savedObject;
    if (out) *out = factor != 0.0f ? leftover / factor : 0.0f;
    return wrap;
}
