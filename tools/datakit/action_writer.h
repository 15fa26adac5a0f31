// Writes action kit and action files, in either byte order and in the normal
// or the compact (streamed) layout. Transition blocks follow the items, one
// per item that has transitions, keys in ascending order as the game's files
// have them (or as given, for files that break that rule).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/datakit/archive_byte_order.h"

namespace datakit {

struct ActionTransition {
    uint32_t key = 0; // action number, or 65534 / 65533 for blend in / out
    uint16_t action = 0;
    uint8_t flags = 0;
    uint8_t blend = 0;
};

struct ActionItemFile {
    std::array<uint32_t, 8> lists{0, 0, 0, 0, 0, 0, 0, 0}; // track-list keys; 0 or 0xFFFFFFFF: none
    float frequency = 60.0f;
    uint32_t shapeKey = 0xFFFFFFFF;
    uint8_t repeat = 1, reserved = 0, mode = 0, itemFlags = 0;
    uint16_t itemWord = 0;
    std::vector<ActionTransition> transitions; // a block is written when not empty
    bool keepKeyOrder = false;                 // write the transitions unsorted
    uint32_t growthStep = 4;
};

struct ActionFile {
    uint8_t loopItem = 0;
    std::vector<ActionItemFile> items;
};

// One entry per slot: the action key (0 or 0xFFFFFFFF: an empty slot).
std::vector<uint8_t> WriteActionKit(const std::vector<uint32_t> &actionKeys, ByteOrder order = ByteOrder::Little,
                                    bool compact = false);
std::vector<uint8_t> WriteAction(const ActionFile &action, ByteOrder order = ByteOrder::Little, bool compact = false);

} // namespace datakit
