// The demo's level flow. The archive's start key names the persistent world;
// the level flow loads the default start map (0x0b015cea) at the first
// frame. Each map is a world list naming the persistent world and the map's
// own world: the start map's is the demo's start world
// (datakit::kStartWorldKey), the front-end map's (0x0e00016c) a small second
// world, whose page object shows the first front-end page (its script's
// body is logic/demo/'s compiled function). The persistent world holds GlobalState (object 0xcc00008e, its
// map-change track on track 0) and the Global object (0x4e000254, its start
// track on track 0; its main and death tracks in its model), their variable
// blocks at the layout defaults.
// The start world holds a front-end trigger whose script, at its 1000th run,
// hands its track over to the front-end return function. The level-flow
// functions' bodies are the compiled models of logic/objects/ (their files
// hold no nodes); the trigger's script has a twin in logic/demo/.
#pragma once

#include <cstdint>

#include "logic/demo/demo_scripts.h"
#include "logic/objects/LevelFlow.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoStartMapKey = LevelFlow_C_DefaultStartMap; // world list
constexpr uint32_t kDemoFrontEndMapKey = LevelFlow_C_FrontEndMap;  // world list
constexpr uint32_t kDemoPersistentWorldKey = 0x3E000380;
constexpr uint32_t kDemoFrontEndWorldKey = 0x3E0003A0;
constexpr uint32_t kDemoFrontEndObjects = 2; // plain objects of the front-end world
constexpr uint32_t kDemoFrontEndTriggerKey = DEMO_C_FrontEndTriggerInstanceKey - 1;
constexpr uint32_t kDemoFrontEndPageKey = DEMO_C_FrontEndPageInstanceKey - 1;

// Adds the front-end trigger and its script; answers its object key, for the start world.
uint32_t AddDemoFrontEndTrigger(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);
// Adds the persistent world with GlobalState and Global, which the header
// names as the start key, the front-end world and both maps' world lists.
void AddDemoMaps(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
