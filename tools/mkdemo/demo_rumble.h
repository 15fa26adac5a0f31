// The demo's rumble spot: a script object on the hero's strip, to the left
// of his start, whose compiled script (logic/demo/demo_scripts.h) shakes the
// main camera (demo_camera.h) once when the hero reaches it.
#pragma once

#include <cstdint>

#include "logic/demo/demo_scripts.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoRumbleSpotKey = DEMO_C_RumbleSpotInstanceKey - 1;

// Adds the rumble spot and its script's files; answers its object key, for the start world.
uint32_t AddDemoRumbleSpot(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
