// Writes world files (".wow" version 3) and object-list files, in the normal
// layout or the compact layout of streamed files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/MATHs/MATHmatrix.h"

namespace datakit {

struct WowWorld {
    uint32_t version = 3;
    uint32_t objectCount = 0;
    std::string name;
    uint32_t muteListKey = 0;
    MATH_tdst_Matrix matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, {0, 0, 0}, 1, 0};
    float viewRatio = 1.0f;
    uint32_t settingA = 0;
    int32_t lodThreshold = 0;
    uint32_t gridKey1 = 0, gridKey2 = 0;
    uint32_t objectListKey = 0;
    uint32_t networksKey = 0;
    uint32_t textKey = 0xFFFFFFFF;
};

std::vector<uint8_t> WriteWow(const WowWorld &world, bool compact = false);
// One entry per key (zero keys are kept: the reader skips them). Sorted key
// lists (a world's mute list) have the same form.
std::vector<uint8_t> WriteObjectList(const std::vector<uint32_t> &keys, bool compact = false);

} // namespace datakit
