// The demo's overlap object: a script object that runs first in every frame
// (AI priority 0) and steps its own collision (logic/demo/ holds the compiled
// twin), which sorts the broad phase. The engine takes the objects a map
// brings in into the broad phase at the next frame's start and links them in
// the overlap lists only when it sorts; without this object the hero's first
// ground probe, in that very frame, would find no floor in his ray caster's
// list and start a fall.
#pragma once

#include <cstdint>

#include "logic/demo/demo_scripts.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoOverlapsKey = DEMO_C_OverlapsInstanceKey - 1;

// Adds the overlap object and its script; answers its object key, for the start world.
uint32_t AddDemoOverlaps(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
