// The demo's cinematic, at the arena's near left corner beside the strip's
// end (away from the strip's runs, the run to the arena and the fight): a
// cinematic spot (logic/demo/demo_scripts.h) tells a cinematic trigger when
// the hero walks into it; the trigger locks the hero's controls and starts its target, a scripted path, which carries
// the main camera along its event track (a translation from kDemoCinePathFrom
// to kDemoCinePathTo over kDemoCineFrames, looking at the arena's centre);
// at the track's end the path tells the trigger, which hands the camera back
// behind the hero and unlocks him. It plays once. The trigger and the path
// run the compiled models of logic/companion/ and logic/camera/ (their
// function files hold no nodes); the path can be skipped (replay mode 1).
#pragma once

#include <cstdint>
#include <vector>

#include "logic/demo/demo_scripts.h"
#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoCineSpotKey = DEMO_C_CineSpotInstanceKey - 1;
constexpr uint32_t kDemoCineTriggerKey = DEMO_C_CineTriggerKey; // instance +1, model +2, variables +3
constexpr uint32_t kDemoCinePathKey = 0x3E004020;               // instance +1, model +2, variables +3, track list +4
constexpr MATH_tdst_Vector kDemoCinePathFrom{-8.0f, 38.0f, 2.0f}, kDemoCinePathTo{4.0f, 36.0f, 6.0f};
constexpr uint16_t kDemoCineFrames = 240; // 4 s of the track's 60 frames a second

// Adds the spot, the trigger and the path with their files; answers their
// object keys, for the start world.
std::vector<uint32_t> AddDemoCinematic(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
