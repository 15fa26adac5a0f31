// The demo's fight set-up, away from the hero's strip and behind view 0's
// camera:
// - a grid over the whole start world (128 x 128 cells of 1 m, every cell
//   free but the arena's blocked row, demo_arena.h), which the start world's
//   file names, for the soldiers' grid cells and paths;
// - the actor manager (object 0x080003b6, its set-up on track 0, which hands
//   the track to its message track, its start-up on track 1, which runs once);
// - the combat manager (object 0x08002717: its message track on track 0, its
//   start on track 1, which runs once, and the marker start on track 2, which
//   duplicates the marker template into its rings' markers and hands the
//   track to its main track, and the registration of its clean-up on track
//   3, every frame, with the manager as the holder: its removal, when the
//   fight's world is left, sets GlobalState's fights word back to 0 and
//   destroys the markers) and the marker template it copies;
// - the fight watcher, whose script (logic/demo/'s compiled function) logs
//   the enemies listed, the enemies to be fought and the orders they hold
//   once a second.
#pragma once

#include <cstdint>
#include <vector>

#include "logic/demo/demo_scripts.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoActorManagerKey = 0x080003B6;
constexpr uint32_t kDemoCombatManagerKey = 0x08002717;
constexpr uint32_t kDemoMarkerTemplateKey = 0x3E001020;
constexpr uint32_t kDemoFightWatcherKey = DEMO_C_FightWatcherInstanceKey - 1;
constexpr uint32_t kDemoGridListKey = 0x3E001030;
constexpr float kDemoGridOrigin = -64.0f; // metres, on x and y
constexpr int16_t kDemoGridBlocks = 16;   // of 8 cells of 1 m, on each side
constexpr int32_t kDemoAttackTokens = 1;  // the combos that may run against one target at once

// Adds the grid list, its grid and the grid's block data (key + 2); answers the list's key, for the start world's file.
uint32_t AddDemoGrid(datakit::ArchiveWriter &archive);
// Adds the two managers, the marker template and the watcher; answers their object keys, for the start world.
std::vector<uint32_t> AddDemoCombat(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
