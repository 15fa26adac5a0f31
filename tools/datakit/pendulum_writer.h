// Stored payloads of pendulum modifiers (types 22 and 33).
#pragma once

#include <vector>

#include "tools/datakit/modifier_writer.h"

namespace datakit {

struct PendulumWedge {
    MATH_tdst_Vector n0, n1, n2, n3;
};

struct PendulumSettings {
    uint32_t version = 1; // 1 stores the wind factor
    uint32_t flags = 8;
    float anchorDrag = 1.0f;
    float stepFactor = 1.0f;
    MATH_tdst_Vector gravity{0, 0, -10.0f};
    std::vector<PendulumWedge> wedges;
    float windFactor = 2.0f;
};

// Appends one pendulum: each wedge stored N0, N1, N3, N2 and 20 spare bytes
// (left out in speed mode).
PayloadWriter &AppendPendulum(PayloadWriter &p, const PendulumSettings &settings);

struct BonePendulum {
    uint32_t attachment = 0;
    MATH_tdst_Matrix rest{};
    PendulumSettings pendulum;
};

// Version 1: the count, a spare float and the entries.
PayloadWriter BonePendulumsPayload(const std::vector<BonePendulum> &entries, ByteOrder order = ByteOrder::Little,
                                   bool speedMode = false);

struct PendulumHook {
    MATH_tdst_Matrix rest{};
    MATH_tdst_Matrix hook{};
    PendulumSettings pendulum;
};

// Version 2 stores the sound id and threshold, version 1 not.
struct PendulumFieldSettings {
    uint32_t version = 1;
    uint32_t soundId = 0xFFFFFFFFu;
    float soundThreshold = 225.0f;
    float pushRadius2 = 1.0f;
    float pushFactor = 2.0f;
    float pushLift = -8.0f;
    std::vector<PendulumHook> hooks;
};

PayloadWriter PendulumFieldPayload(const PendulumFieldSettings &settings, ByteOrder order = ByteOrder::Little,
                                   bool speedMode = false);

} // namespace datakit
