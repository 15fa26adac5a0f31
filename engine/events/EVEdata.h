// Creating, attaching, copying and freeing track lists and the run state of
// their owners; ring tracks of the time-rewind recorder.
#pragma once

#include <cstdint>

#include "engine/events/EVEstruct.h"

struct OBJ_tdst_GameObject;

// A list of count zeroed tracks, flags 0, use count 1.
EVE_tdst_ListTracks *EVE_NewList(uint16_t count);
// Frees every track's storage, the tracks and the list (no use count, no key loader).
void EVE_FreeListStorage(EVE_tdst_ListTracks *list);

// Links once (list flag 0x0002): shared-key references become data pointers
// and script-call node lists are resolved.
void EVE_LinkListTracks(EVE_tdst_ListTracks *list);
void EVE_LinkTrack(EVE_tdst_ListTracks *list, EVE_tdst_Track *track);

// A new data block with a new empty list (use count 1), no runs.
EVE_tdst_Data *EVE_CreateObjectData(OBJ_tdst_GameObject *object);
// Runs for every track of the object's loaded list, the list linked, the runs
// reset; with takeReference one more use of the list.
void EVE_AttachObjectTracks(OBJ_tdst_GameObject *object, int takeReference);
// Points data at list with count zeroed runs (reallocated when too few).
void EVE_SetDataList(EVE_tdst_Data *data, EVE_tdst_ListTracks *list);
// Recorder entries: a tracks of ringA slots and b tracks of ringB slots.
EVE_tdst_Data *EVE_CreateRingData(uint16_t a, uint16_t ringA, uint16_t b, uint16_t ringB);
void EVE_FreeRingData(EVE_tdst_Data *data);

// The event at logical index i (ring-mapped for a ring track with a run).
// Inline: the player asks for it at every step of every track.
inline EVE_tdst_Event *EVE_GetEvent(EVE_tdst_Track *track, const EVE_tdst_TrackRun *run, uint32_t i) {
    if ((track->uw_Flags & EVE_C_TrackFlag_Ring) && run && run->uw_RingSize)
        return &track->pst_AllEvents[(i + run->uw_RingStart) % run->uw_RingSize];
    return &track->pst_AllEvents[i];
}
// Takes the slot of logical index i, zeroes its duration, grows the count up
// to the ring size or else moves the ring start.
EVE_tdst_Event *EVE_AppendEvent(EVE_tdst_Track *track, EVE_tdst_TrackRun *run, uint32_t i);

// A deep copy with its own list (one owner) and runs.
EVE_tdst_Data *EVE_DuplicateData(const EVE_tdst_Data *data);
void EVE_DuplicateObjectTracks(OBJ_tdst_GameObject *source, OBJ_tdst_GameObject *copy);

// The object's event data, or null.
EVE_tdst_Data *EVE_ObjectData(OBJ_tdst_GameObject *object);

// One owner less; the last frees the list and forgets its key-loader address.
void EVE_ListTracks_Release(EVE_tdst_ListTracks *list);
void EVE_FreeData(EVE_tdst_Data *data);
void EVE_FreeObjectTracks(OBJ_tdst_GameObject *object);
