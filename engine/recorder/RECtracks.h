// The recorder's internals shared by recording and playback: the table of
// track kinds and the key writing helpers.
#pragma once

#include <cstdint>

#include "engine/time_recorder.h"

struct REC_tdst_TrackKind {
    uint16_t uw_RecordFlag; // the extended record's flag asking for it
    int32_t l_EntryFlag;
    uint16_t uw_Kind;       // event kind of its slots
    uint16_t uw_Type;       // snapshot type, or key flags of an interpolation key
    uint16_t uw_Ring;
};

constexpr uint16_t REC_C_LongRing = 151;
constexpr uint16_t REC_C_ShortRing = 27;
constexpr int REC_C_NbTrackKinds = 13;
// In table order; the first seven tracks have rings of 151 events, the others 27.
extern const REC_tdst_TrackKind REC_gast_TrackKinds[REC_C_NbTrackKinds];

// Durations fit a 16-bit field: microseconds to ticks, 0 to 65,000.
uint16_t REC_Duration(int64_t microseconds);
// The track's last event (for an empty track the slot before the ring start).
EVE_tdst_Event *REC_LastEvent(EVE_tdst_Track *track, EVE_tdst_TrackRun *run);
// A new event after the last, of duration ticks.
EVE_tdst_Event *REC_Append(EVE_tdst_Track *track, EVE_tdst_TrackRun *run, uint16_t duration);
