// Action item durations; see ACTduration.h.
#include "engine/animation/ACTduration.h"

#include "engine/events/EVEstruct.h"

// Sums the first track's event durations as integers, then divides once by a frequency already
// checked to be positive: 30 and 90 at 60 give 2.0.
float ACT_ItemDuration(const ACT_tdst_ActionItem *item) {
    const EVE_tdst_ListTracks *list = item->apst_Lists[0];
    if (!list || !list->uw_NumTracks || item->f_Frequency <= 0.0f) return 0.0f;
    const EVE_tdst_Track *track = &list->pst_AllTracks[0];
    uint32_t sum = 0;
    for (uint16_t i = 0; i < track->uw_NumEvents; ++i) sum += track->pst_AllEvents[i].uw_Duration;
    return float(sum) / item->f_Frequency;
}
