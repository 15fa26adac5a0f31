// Track lists for animation tests: tracks of point keys, each key lasting
// its duration in 1/60 s and moving the track's object or bone towards the
// next key.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/events/EVEload.h"
#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/track_writer.h"

struct AnimKey {
    uint16_t duration;
    MATH_tdst_Vector point;
};

struct AnimTrack {
    uint16_t gizmo;
    std::vector<AnimKey> keys;
};

inline EVE_tdst_ListTracks *AnimList(const std::vector<AnimTrack> &tracks) {
    datakit::TrackList file;
    for (const AnimTrack &t : tracks) {
        datakit::TrackRecord track;
        track.flags = 0x8000 | 0x0001 | 0x0002;
        track.gizmo = t.gizmo;
        track.keySize = uint32_t(16 * t.keys.size());
        for (const AnimKey &k : t.keys)
            track.events.push_back(
                {k.duration, 0x0080, datakit::KeyFields(16, 1, datakit::FloatFields({k.point.x, k.point.y, k.point.z}))});
        file.tracks.push_back(track);
    }
    std::vector<uint8_t> bytes = datakit::WriteTrackList(file);
    EVE_tdst_ListTracks *list = EVE_ReadListTracks(bytes.data(), uint32_t(bytes.size()));
    EXPECT_NE(list, nullptr);
    return list;
}

// A root track moving along x from 0 to distance over duration.
inline EVE_tdst_ListTracks *RootLine(uint16_t duration, MATH_tdst_Vector end) {
    return AnimList({{0xFFFF, {{duration, {0, 0, 0}}, {0, end}}}});
}
