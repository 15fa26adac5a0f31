// The demo's level flow: GlobalState (object 0xcc00008e, its map-change track
// on track 0) and the Global object (0x4e000254, its start track on track 0;
// its main and death tracks in its model) with their variable blocks at the
// layout defaults, a front-end trigger whose script, after 1000 runs, hands
// its track over to the front-end return function, and the small second
// world that function asks for (the front-end map, 0x0e00016c). The tracks'
// bodies are the compiled models of logic/objects/ and the trigger's twin in
// logic/demo/; their function files hold no nodes.
#pragma once

#include <cstdint>
#include <vector>

#include "logic/demo/demo_scripts.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

// The default start map: the world file of the demo's start world.
constexpr uint32_t kDemoStartMapKey = 0x0b015cea;
// The front-end map: the second world.
constexpr uint32_t kDemoFrontEndMapKey = 0x0e00016c;
constexpr uint32_t kDemoFrontEndTriggerKey = DEMO_C_FrontEndTriggerInstanceKey - 1;
constexpr uint32_t kDemoFrontEndObjects = 2; // plain objects of the second world
constexpr uint32_t kDemoLevelFlowObjects = 3; // GlobalState, Global and the trigger

// Adds GlobalState, Global and the front-end trigger with their scripts;
// answers their object keys (kDemoLevelFlowObjects).
std::vector<uint32_t> AddDemoLevelFlow(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);
// Adds the second world under the front-end map key.
void AddDemoFrontEndWorld(datakit::ArchiveWriter &archive);

} // namespace mkdemo
