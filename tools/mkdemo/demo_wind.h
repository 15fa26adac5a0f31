// The demo's wind: beside the hero's strip, ahead of him on his walk (in the
// follow camera's view) and behind view 0's camera (its starting picture is
// unchanged), a lantern hangs from a post by a pendulum modifier (type 22)
// in front of a fan whose wind-zone modifier (type 27) blows steadily along
// its Y axis (+y), towards the lantern. The lantern's two-zone wind receiver
// (misc flag 0x20) takes the fan's zone when it stands in it; both modifiers
// work while their objects are drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/archive_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoPostKey = 0x3E000A00, kDemoLanternKey = 0x3E000A01, kDemoFanKey = 0x3E000A02;
// The hook on the post's top and the lantern kDemoLanternDrop below it.
constexpr MATH_tdst_Vector kDemoHookAt{-4.0f, 8.0f, 4.5f};
constexpr float kDemoLanternDrop = 2.0f;
// The fan stands kDemoFanDistance short of the lantern along -y, at its height.
constexpr float kDemoFanDistance = 3.0f;

// Adds the three objects and their shapes; answers their object keys.
std::vector<uint32_t> AddDemoWind(datakit::ArchiveWriter &archive);

} // namespace mkdemo
