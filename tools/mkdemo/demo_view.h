// The demo's view object: a script object standing where view 0's own camera
// stands (the origin, looking along -y with z up) whose script makes it view
// 0's object at its first run (logic/demo/ holds the compiled twin). The view
// then follows an object that does not move, so its picture stays, and the
// hero's stick steers by the object's axes: W along the view's sight, D to
// its right (-x).
#pragma once

#include <cstdint>

#include "logic/demo/demo_scripts.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoViewKey = DEMO_C_ViewInstanceKey - 1;

// Adds the view object and its script; answers its object key, for the start world.
uint32_t AddDemoView(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
