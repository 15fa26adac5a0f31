// Run control; see EVErun.h.
#include "engine/events/EVErun.h"

#include "engine/events/EVEdata.h"

namespace {

// The tracks and runs both sides have (a data block may hold fewer runs than
// its list has tracks while players change lists).
uint16_t RunCount(const EVE_tdst_Data *data) {
    // Null data, runs or list count as no tracks, so the loops and index checks below need no null
    // tests of their own.
    if (!data || !data->pst_Runs || !data->pst_ListTracks) return 0;
    uint16_t tracks = data->pst_ListTracks->uw_NumTracks;
    return data->uw_NumRuns < tracks ? data->uw_NumRuns : tracks;
}

// A non-null result also proves that i is below RunCount, so callers may read pst_Runs[i] without
// another check.
EVE_tdst_Track *TrackWithEvents(const EVE_tdst_Data *data, uint16_t i) {
    if (i >= RunCount(data)) return nullptr;
    EVE_tdst_Track *track = &data->pst_ListTracks->pst_AllTracks[i];
    return track->pst_AllEvents && track->uw_NumEvents ? track : nullptr;
}

} // namespace

void EVE_ResetTrackRun(EVE_tdst_Data *data, uint16_t i) {
    if (i >= RunCount(data)) return;
    EVE_tdst_TrackRun *run = &data->pst_Runs[i];
    run->f_Time = 0.0f;
    run->uw_CurrentEvent = 0;
    // Other flag bits, the ring fields and the slerp set-up survive a reset.
    run->uw_Flags &= ~(EVE_C_RunFlag_Running | EVE_C_RunFlag_Paused | EVE_C_RunFlag_Fired);
    if (data->pst_ListTracks->pst_AllTracks[i].uw_Flags & EVE_C_TrackFlag_AutoStart)
        run->uw_Flags |= EVE_C_RunFlag_Running;
}

void EVE_ResetTracksRun(EVE_tdst_Data *data) {
    for (uint16_t i = 0, n = RunCount(data); i < n; ++i) EVE_ResetTrackRun(data, i);
}

void EVE_SetTrackRunning(EVE_tdst_TrackRun *run, bool on) {
    if (!on) {
        // Stopping keeps the time and the current event, so EVE_GetTrackTimes still tells where
        // the run stopped.
        run->uw_Flags &= ~EVE_C_RunFlag_Running;
        return;
    }
    if (run->uw_Flags & EVE_C_RunFlag_Running) return;
    run->f_Time = 0.0f;
    run->uw_CurrentEvent = 0;
    run->uw_Flags = uint16_t((run->uw_Flags & ~(EVE_C_RunFlag_Paused | EVE_C_RunFlag_Fired)) | EVE_C_RunFlag_Running);
}

void EVE_SetTracksRunning(EVE_tdst_Data *data, bool on) {
    for (uint16_t i = 0, n = RunCount(data); i < n; ++i) EVE_SetTrackRunning(&data->pst_Runs[i], on);
}

// Paused is independent of Running: pausing a stopped run does not start it, while starting a
// stopped one clears the pause.
void EVE_SetTrackPaused(EVE_tdst_TrackRun *run, bool on) {
    if (on)
        run->uw_Flags |= EVE_C_RunFlag_Paused;
    else
        run->uw_Flags &= ~EVE_C_RunFlag_Paused;
}

void EVE_SetTracksPaused(EVE_tdst_Data *data, bool on) {
    for (uint16_t i = 0, n = RunCount(data); i < n; ++i) EVE_SetTrackPaused(&data->pst_Runs[i], on);
}

uint16_t EVE_GetTrackDuration(const EVE_tdst_Data *data, uint16_t i) {
    const EVE_tdst_Track *track = TrackWithEvents(data, i);
    if (!track) return 0;
    uint16_t sum = 0;
    for (uint16_t e = 0; e < track->uw_NumEvents; ++e) sum = uint16_t(sum + track->pst_AllEvents[e].uw_Duration);
    return sum;
}

// Elapsed is the length of the events before the current one plus the run's time in it. With
// durations 30, 60 and 30, current event 1 and f_Time 0.25, before is 0.5, so elapsed is 0.75 and
// total 2.0.
void EVE_GetTrackTimes(EVE_tdst_Data *data, uint16_t i, float *elapsed, float *total) {
    if (elapsed) *elapsed = 0.0f;
    if (total) *total = 0.0f;
    EVE_tdst_Track *track = TrackWithEvents(data, i);
    if (!track) return;
    const EVE_tdst_TrackRun *run = &data->pst_Runs[i];
    float before = 0.0f, sum = 0.0f;
    for (uint16_t e = 0; e < track->uw_NumEvents; ++e) {
        if (e == run->uw_CurrentEvent) before = sum;
        sum += EVE_Seconds(EVE_GetEvent(track, run, e)->uw_Duration);
    }
    // A current event past the last index never matches in the loop, so the whole length counts as
    // passed.
    if (run->uw_CurrentEvent >= track->uw_NumEvents) before = sum;
    if (elapsed) *elapsed = before + run->f_Time;
    if (total) *total = sum;
}

void EVE_SetTracksTime(EVE_tdst_Data *data, float time) {
    for (uint16_t i = 0, n = RunCount(data); i < n; ++i) {
        EVE_tdst_Track *track = &data->pst_ListTracks->pst_AllTracks[i];
        EVE_tdst_TrackRun *run = &data->pst_Runs[i];
        // A track without events still goes back to event 0, but its time and flags stay.
        run->uw_CurrentEvent = 0;
        if (!track->pst_AllEvents || !track->uw_NumEvents) continue;
        float left = time;
        bool inside = false;
        for (uint16_t e = 0; e < track->uw_NumEvents; ++e) {
            run->uw_Flags |= EVE_C_RunFlag_Fired;
            float length = EVE_Seconds(EVE_GetEvent(track, run, e)->uw_Duration);
            // The test is strict, so a time on a boundary belongs to the next event and events of
            // zero length are passed over. With durations 30, 60 and 30, time 1.0 leaves 0.5 after
            // event 0 and stops in event 1 at 0.5.
            if (left < length) {
                run->uw_CurrentEvent = e;
                run->f_Time = left;
                inside = true;
                break;
            }
            run->f_Time = 0.0f;
            left -= length;
        }
        if (!inside) run->uw_CurrentEvent = uint16_t(track->uw_NumEvents - 1);
    }
}

void EVE_SetTracksToEnd(EVE_tdst_Data *data) {
    for (uint16_t i = 0, n = RunCount(data); i < n; ++i) {
        EVE_tdst_Track *track = &data->pst_ListTracks->pst_AllTracks[i];
        EVE_tdst_TrackRun *run = &data->pst_Runs[i];
        if (!track->pst_AllEvents || !track->uw_NumEvents) continue;
        // Unlike EVE_SetTracksTime past the end, this puts the run at the full duration of the
        // last event, so elapsed equals total in EVE_GetTrackTimes.
        run->uw_CurrentEvent = uint16_t(track->uw_NumEvents - 1);
        run->f_Time = EVE_Seconds(EVE_GetEvent(track, run, run->uw_CurrentEvent)->uw_Duration);
    }
}
