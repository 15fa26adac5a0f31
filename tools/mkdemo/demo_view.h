// The demo's view switch: a script object whose script, at the first run
// that finds pad 0's first stick moved, makes the camera (demo_camera.h)
// view 0's object (logic/demo/ holds the compiled twin). Until then view 0
// keeps its own camera (the origin, looking along -y with z up), so a
// session without stick input keeps the start picture; from then the view
// follows the camera, and the hero's stick steers by the camera's axes.
#pragma once

#include <cstdint>

#include "logic/demo/demo_scripts.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoViewKey = DEMO_C_ViewInstanceKey - 1;

// Adds the view switch and its script; answers its object key, for the start world.
uint32_t AddDemoView(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
