// The demo's colliding objects: a floor (a triangle cob, the square +-10 at
// height 0) and, above it, a box with dynamics, an overlap list, one sphere
// zone that collides (flag 0x01) and a box cob. A new dynamics record has no
// force source, so the box's own script gives it the forces sub-record and
// gravity at its first run; then it falls onto the floor and rests there.
// Both are drawn depth tested: the floor as a slab whose material receives
// shadows, the box with the cube's materials and a shadow modifier.
// The script's compiled twin is in logic/demo/.
#pragma once

#include <cstdint>
#include <vector>

#include "logic/demo/demo_scripts.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoFloorKey = 0x3E000180; // clear of the start world's own files
constexpr uint32_t kDemoBoxKey = 0x3E000050;
constexpr float kDemoBoxStartHeight = 4.0f;
constexpr float kDemoBoxZoneRadius = 0.5f;
constexpr float kDemoGravity = DEMO_C_Gravity;

// Adds the floor, the box and the box's script; answers the two object keys.
std::vector<uint32_t> AddDemoFloorAndBox(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
