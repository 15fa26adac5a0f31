// The demo's soldiers: a spawner that starts by itself and makes two
// soldiers (model 0x320007af) from two templates at three spots, more than
// 15 m from every scripted hero path and behind view 0's camera; each
// soldier's spawn order hands it the value 0: a move order to the node after
// its spot on the arena's network (demo_arena.h), which it posts into its own
// queue of combat orders. (Value 2, an order to close on its target, would
// name none: a soldier starts without one.)
// - The templates are disabled from the start (inactive on loading and at
//   every world reset), so their scripts never run (their copies do not
//   inherit it); their frame update sits on track 0, their start-up on
//   track 1 (it hands the track to the message track), the melee decision
//   track on track 2 (the behaviour track; it takes the first combat order)
//   and their registration on track 4 (the transient track, which the order
//   taken replaces).
// - Each template has the soldier's body (demo_soldier_body.h: skeleton,
//   zones, the sword it copies into its hand), his action kit
//   (demo_soldier_actions.h) and dynamics; his words choose his attacks and
//   combos, his reach, his blocks and his life.
// - The spawner's owner key is its own object key, and it has the extended
//   level-object flag its start-up checks; it gives each soldier a height
//   band round his spot (1 m below to 4 m above) that he engages within.
#pragma once

#include <cstdint>
#include <vector>

#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoSoldierModelKey = 0x320007AF;
constexpr uint32_t kDemoSpawnerKey = 0x3E001100;
constexpr uint32_t kDemoSoldierTemplateKeys[2] = {0x3E001110, 0x3E001120};
constexpr MATH_tdst_Vector kDemoSpawnerAt{20.0f, 60.0f, 0.0f};
constexpr int32_t kDemoSoldiers = 2;
constexpr int32_t kDemoSpawnSpots = 3;
// The spots, nodes of the arena's network (demo_arena.h).
constexpr uint32_t kDemoSpawnSpotKeys[kDemoSpawnSpots] = {0x3E001140, 0x3E001141, 0x3E001142};
constexpr int32_t kDemoSoldierLife = 10;

// Adds the spawner, its spots, the templates and the soldier's model; answers their object keys.
std::vector<uint32_t> AddDemoSoldiers(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
