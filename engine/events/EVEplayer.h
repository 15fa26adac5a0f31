// Playing event tracks: the play context the player and the event handlers
// share, track play forwards and backwards, labels and list jumps.
//
// Recorder snapshots are restored through EVE_PlayTypedEvent (EVEtyped.h).
#pragma once

#include <cstdint>

#include "engine/events/EVEstruct.h"

struct MATH_tdst_Matrix;
struct MATH_tdst_Quaternion;
struct MATH_tdst_Vector;

struct EVE_tdst_PlayContext {
    OBJ_tdst_GameObject *pst_Owner;
    EVE_tdst_Data *pst_Data;
    EVE_tdst_ListTracks *pst_List;
    EVE_tdst_Track *pst_Track;
    EVE_tdst_TrackRun *pst_Run;
    OBJ_tdst_GameObject *pst_TrackObject;
    EVE_tdst_Event *pst_Event;
    MATH_tdst_Matrix *pst_ExtraMatrix;
    float f_TimeUsed;
    float f_TimeDone;
    int i_RestartRequest;
    int i_AIRestrict; // non-zero: only tracks with 0x0008 run their script calls
    const uint32_t *pul_GizmoMask; // two words: bit g hides tracks of gizmo g
    int i_CaptureEnable;
    // Where interpolation keys also write what they compute (null: nowhere);
    // the animation players set them while they blend.
    MATH_tdst_Quaternion *pst_RotationSink;
    MATH_tdst_Vector *pst_TranslationSink;
    // On: keys of a target with a hierarchy father write its local matrix; off: its matrix.
    int i_LocalWriteEnable;
    // While a blend collects the bones of the owner's skeleton: the rotation
    // the key of gizmo g computed, as a quaternion, with bit g of
    // ul_GizmoRotationsSet on while the bone's matrix still holds it; the
    // blend then need not read it back out of the matrix.
    MATH_tdst_Quaternion *pst_GizmoRotations;
    uint64_t ul_GizmoRotationsSet;
};

extern EVE_tdst_PlayContext EVE_gst_Play;
// On while a pose refresh plays lists (ANI_RefreshPose): every track plays,
// including keys of undrawn objects and of bones keeping their own matrix,
// and the other objects the tracks move have their poses refreshed too.
extern int EVE_gi_PoseRefresh;
// The step the player plays, in seconds (callers set it around their play).
extern float EVE_gf_Step;

// First event with the label and no jump kind; sum of the durations before it
// in seconds into time. -1 when none.
int EVE_FindLabel(const EVE_tdst_Track *track, uint16_t label, float *time);
// The event time lies in (next event at 0 when less than one 1/60 s would
// remain), time left at the time inside it; -1 without events.
int EVE_FindEventAtTime(const EVE_tdst_Track *track, float *time);
// Every run of the current list placed at time, its fired flag cleared.
void EVE_SyncListTracksToTime(float time);
// Plays one track by EVE_gf_Step; 1 for a wrap signal (leftover into out).
int EVE_PlayTrack(EVE_tdst_Track *track, EVE_tdst_TrackRun *run, int listMode, float *out);
// One track of owner's list by step; the wrap signal.
int EVE_PlayTrackWithTime(OBJ_tdst_GameObject *owner, EVE_tdst_ListTracks *list, EVE_tdst_TrackRun *run,
                          EVE_tdst_Track *track, float step);
// Plays every running, unpaused track of data's list (the play context's
// owner set) by EVE_gf_Step times the owner's time factor, which the step
// keeps; a list jump restarts from track 0 once per call. Gives the wrap
// signal; with out, track 0's leftover over the time factor.
int EVE_PlayListTracks(EVE_tdst_Data *data, float *out);
