// Preparing a loaded object's tracks; kept apart so tests can stand in for it.
#include "base/memory/allocator.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVErun.h"

void EVE_AttachObjectTracks(OBJ_tdst_GameObject *object, int takeReference) {
    EVE_tdst_Data *data = EVE_ObjectData(object);
    if (!data || !data->pst_ListTracks) return;
    EVE_tdst_ListTracks *list = data->pst_ListTracks;
    if (list->uw_NumTracks && !data->pst_Runs) {
        data->pst_Runs =
            static_cast<EVE_tdst_TrackRun *>(Mem_AllocZeroed(list->uw_NumTracks * sizeof(EVE_tdst_TrackRun)));
        data->uw_NumRuns = list->uw_NumTracks;
    }
    EVE_LinkListTracks(list);
    EVE_ResetTracksRun(data);
    if (takeReference) ++list->l_NbUsers;
}

