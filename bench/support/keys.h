// Interpolation keys of the track benchmarks: a point and a float quaternion
// each, lasting 0.1 s, written as the records and events of a track.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/events/EVEdata.h"
#include "sdk/MATHs/MATHquat.h"
#include "sdk/MATHs/MATHvector.h"

namespace bench {

constexpr int kTrackKeys = 20;
constexpr uint16_t kKeyDuration = 6; // 1/60 s units: 0.1 s a key
constexpr float kFrame = 1.0f / 60.0f;
constexpr uint16_t kKeyFlags = 0x0011; // one point, four float quaternion
constexpr uint16_t kKeyRecordSize = 4 + 12 + 16;

struct Key {
    MATH_tdst_Vector point;
    MATH_tdst_Quaternion rotation;
};

inline MATH_tdst_Quaternion UnitQuaternion(float x, float y, float z, float w) {
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    return {x / n, y / n, z / n, w / n};
}

// kTrackKeys key records into block (kTrackKeys x kKeyRecordSize bytes) and
// the events that point at them.
inline void WriteKeys(uint8_t *block, EVE_tdst_Event *events, const Key *keys) {
    for (int k = 0; k < kTrackKeys; ++k) {
        uint8_t *record = block + size_t(k) * kKeyRecordSize;
        EVE_tdst_KeyRecord head{kKeyRecordSize, kKeyFlags};
        std::memcpy(record, &head, 4);
        std::memcpy(record + 4, &keys[k].point, 12);
        std::memcpy(record + 16, &keys[k].rotation, 16);
        events[k] = {kKeyDuration, EVE_C_Event_InterpolationKey, reinterpret_cast<uintptr_t>(record)};
    }
}

} // namespace bench
