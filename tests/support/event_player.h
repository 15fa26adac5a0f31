// Event tracks for the tests of models that play an object's tracks: the
// object gets a list of tracks, each of one 30-frame event, none running.
#pragma once

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/events/EVEdata.h"

inline EVE_tdst_Data *GiveEventTracks(OBJ_tdst_GameObject *player, int tracks = 2) {
    EVE_tdst_Data *data = EVE_CreateObjectData(player);
    EVE_ListTracks_Release(data->pst_ListTracks);
    EVE_tdst_ListTracks *list = EVE_NewList(uint16_t(tracks));
    for (int t = 0; t < tracks; ++t) {
        EVE_tdst_Track &track = list->pst_AllTracks[t];
        track.pst_AllEvents = static_cast<EVE_tdst_Event *>(Mem_AllocZeroed(sizeof(EVE_tdst_Event)));
        track.uw_NumEvents = 1;
        track.pst_AllEvents[0].uw_Duration = 30;
    }
    EVE_SetDataList(data, list);
    player->pst_Extended->pst_Events = data;
    return data;
}
