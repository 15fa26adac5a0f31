// Event-track built-ins; see AIevents.h.
#include "ai/builtins/AIevents.h"

#include "ai/AIerror.h"
#include "ai/builtins/AIevaluator.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVErun.h"
#include "sound/sound_interface.h"

namespace {

using Obj = AI_ArgCalledObject;
using Int = AI_ArgInt;
using Float = AI_ArgFloat;

// The object's track data with its list and runs, or null (a script error).
EVE_tdst_Data *Data(OBJ_tdst_GameObject *object) {
    EVE_tdst_Data *data = EVE_ObjectData(object);
    // All three pointers are checked here, so code that gets a non-null result may use the list
    // and the runs without testing them again.
    if (data && data->pst_ListTracks && data->pst_Runs) return data;
    AI_ScriptError("event-track built-in on an object without event tracks");
    return nullptr;
}

// The run of track i, or null (a script error) outside the list.
EVE_tdst_TrackRun *Run(OBJ_tdst_GameObject *object, int32_t i) {
    EVE_tdst_Data *data = Data(object);
    if (!data) return nullptr;
    // The runs and the tracks are counted separately, so the index must lie below both. With 4
    // runs and 3 tracks, index 3 is refused although a run exists for it.
    if (i >= 0 && i < data->uw_NumRuns && i < data->pst_ListTracks->uw_NumTracks) return &data->pst_Runs[i];
    AI_ScriptError("event-track index outside the object's list");
    return nullptr;
}

// Runs op only on complete track data; otherwise Data has raised the script error and the call has
// no other effect.
template <class Op> void OnData(OBJ_tdst_GameObject *object, Op op) {
    if (EVE_tdst_Data *data = Data(object)) op(data);
}

void TracksPause(OBJ_tdst_GameObject *o) {
    OnData(o, [](EVE_tdst_Data *d) { EVE_SetTracksPaused(d, true); });
}
void TracksResume(OBJ_tdst_GameObject *o) {
    OnData(o, [](EVE_tdst_Data *d) { EVE_SetTracksPaused(d, false); });
}
// Stopping acts through the running state, while TrackPause and TrackResume use a separate paused
// setting.
void TrackStop(OBJ_tdst_GameObject *o, int32_t i) {
    if (EVE_tdst_TrackRun *run = Run(o, i)) EVE_SetTrackRunning(run, false);
}
void TrackPause(OBJ_tdst_GameObject *o, int32_t i) {
    if (EVE_tdst_TrackRun *run = Run(o, i)) EVE_SetTrackPaused(run, true);
}
void TrackResume(OBJ_tdst_GameObject *o, int32_t i) {
    if (EVE_tdst_TrackRun *run = Run(o, i)) EVE_SetTrackPaused(run, false);
}
void TrackReset(OBJ_tdst_GameObject *o, int32_t i) {
    // Run serves only as the check here: the reset wants the data and the index. Its range test
    // also guarantees that the index fits the 16-bit cast.
    if (Run(o, i)) EVE_ResetTrackRun(EVE_ObjectData(o), uint16_t(i));
}
void TracksTimeSet(OBJ_tdst_GameObject *o, float seconds) {
    OnData(o, [seconds](EVE_tdst_Data *d) { EVE_SetTracksTime(d, seconds); });
}
// Track 0's times: elapsed and total (0 without a list).
void Track0Times(OBJ_tdst_GameObject *o, float *elapsed, float *total) {
    *elapsed = *total = 0.0f;
    // Both outputs were zeroed beforehand, so a failed check leaves 0 in each rather than unset
    // values.
    if (Run(o, 0)) EVE_GetTrackTimes(EVE_ObjectData(o), 0, elapsed, total);
}
// The elapsed time is fetched only because Track0Times delivers both. Track 0 alone speaks for the
// object, however many tracks it has.
float TotalGet(OBJ_tdst_GameObject *o) {
    float elapsed, total;
    Track0Times(o, &elapsed, &total);
    return total;
}

} // namespace

void AI_EvalFunc_EVEPlay_C(OBJ_tdst_GameObject *object) {
    OnData(object, [](EVE_tdst_Data *d) { EVE_SetTracksRunning(d, true); });
}
void AI_EvalFunc_EVEStop_C(OBJ_tdst_GameObject *object) {
    OnData(object, [](EVE_tdst_Data *d) { EVE_SetTracksRunning(d, false); });
}
void AI_EvalFunc_EVEReset_C(OBJ_tdst_GameObject *object) {
    OnData(object, [](EVE_tdst_Data *d) { EVE_ResetTracksRun(d); });
}
void AI_EvalFunc_EVETrackStart_C(OBJ_tdst_GameObject *object, int32_t track) {
    if (EVE_tdst_TrackRun *run = Run(object, track)) EVE_SetTrackRunning(run, true);
}
// A bad index or missing data gives 0 together with a script error, so 0 does not prove that the
// track is running.
int32_t AI_EvalFunc_EVETrackIsStopped_C(OBJ_tdst_GameObject *object, int32_t track) {
    const EVE_tdst_TrackRun *run = Run(object, track);
    return run && !(run->uw_Flags & EVE_C_RunFlag_Running) ? 1 : 0;
}
int32_t AI_EvalFunc_EVETrackFinished_C(OBJ_tdst_GameObject *object, int32_t track) {
    const EVE_tdst_Data *data = EVE_ObjectData(object);
    // Repeats the checks of Data and Run by hand so that a missing track raises no script error:
    // it simply counts as finished.
    if (!data || !data->pst_ListTracks || !data->pst_Runs) return 1;
    if (track < 0 || track >= data->uw_NumRuns || track >= data->pst_ListTracks->uw_NumTracks) return 1;
    return data->pst_Runs[track].uw_Flags & EVE_C_RunFlag_Running ? 0 : 1;
}
// Finished means that no track with events has its running flag set. A running track without
// events is passed over, as it would otherwise hold the answer at 0. Missing data gives 1, but
// with a script error.
int32_t AI_EvalFunc_EVEFinished_C(OBJ_tdst_GameObject *object) {
    const EVE_tdst_Data *data = Data(object);
    if (!data) return 1;
    // The loop ends at the smaller of the two counts, the same limit that Run applies to an index.
    for (uint16_t i = 0; i < data->uw_NumRuns && i < data->pst_ListTracks->uw_NumTracks; ++i)
        if (data->pst_ListTracks->pst_AllTracks[i].uw_NumEvents && (data->pst_Runs[i].uw_Flags & EVE_C_RunFlag_Running))
            return 0;
    return 1;
}
void AI_EvalFunc_EVETrackToEnd_C(OBJ_tdst_GameObject *object, int32_t track) {
    EVE_tdst_TrackRun *run = Run(object, track);
    if (!run) return;
    // Run succeeded, so the data, the list and this index are known to be valid and are not tested
    // again.
    EVE_tdst_Track *t = &EVE_ObjectData(object)->pst_ListTracks->pst_AllTracks[track];
    // An empty track keeps its run unchanged. Without this test a count of 0 would make the last
    // index wrap to 65535.
    if (!t->pst_AllEvents || !t->uw_NumEvents) return;
    // With 5 events the current one becomes index 4. This has to precede the next line, which
    // looks up the event through it.
    run->uw_CurrentEvent = uint16_t(t->uw_NumEvents - 1);
    // The time becomes the full duration of the last event, converted to seconds. The running flag
    // is not touched.
    run->f_Time = EVE_Seconds(EVE_GetEvent(t, run, run->uw_CurrentEvent)->uw_Duration);
}
void AI_EvalFunc_EVESyncToMusic_C(OBJ_tdst_GameObject *object, float offset) {
    const float at = SNDITF_OneShotStatePlayingTime() + offset;
    // A negative target leaves the tracks alone: at 2.0 seconds of playing time an offset of -0.5
    // sets them to 1.5, while -3.0 does nothing. Zero is accepted.
    if (at >= 0.0f) TracksTimeSet(object, at);
}
float AI_EvalFunc_EVEElapsedGet_C(OBJ_tdst_GameObject *object) {
    float elapsed, total;
    Track0Times(object, &elapsed, &total);
    return elapsed;
}

// These evaluators pair a function with its argument types in parameter order: the object alone
// for the whole set, the object and an index for a single track.
AI_tdst_Node *AI_EvalFunc_EVETracksStart(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_EVEPlay_C, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_EVETracksStop(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_EVEStop_C, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_EVETracksPause(AI_tdst_Node *node) { return MakeEvaluator<&TracksPause, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_EVETracksResume(AI_tdst_Node *node) { return MakeEvaluator<&TracksResume, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_EVETrackStart(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_EVETrackStart_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_EVETrackStop(AI_tdst_Node *node) { return MakeEvaluator<&TrackStop, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_EVETrackPause(AI_tdst_Node *node) { return MakeEvaluator<&TrackPause, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_EVETrackResume(AI_tdst_Node *node) { return MakeEvaluator<&TrackResume, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_EVETracksReset(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_EVEReset_C, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_EVETrackReset(AI_tdst_Node *node) { return MakeEvaluator<&TrackReset, Obj, Int>(node); }
AI_tdst_Node *AI_EvalFunc_EVETrackIsStopped(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_EVETrackIsStopped_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_EVEFinished(AI_tdst_Node *node) { return MakeEvaluator<&AI_EvalFunc_EVEFinished_C, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_EVETrackToEnd(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_EVETrackToEnd_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_EVETracksTimeSet(AI_tdst_Node *node) { return MakeEvaluator<&TracksTimeSet, Obj, Float>(node); }
AI_tdst_Node *AI_EvalFunc_EVETotalGet(AI_tdst_Node *node) { return MakeEvaluator<&TotalGet, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_EVEElapsedGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_EVEElapsedGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_EVESyncToMusic(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_EVESyncToMusic_C, Obj, Float>(node);
}
