// The demo's arena, round the soldiers' spawner (demo_soldiers.h) and behind
// view 0's camera, away from every scripted path of the hero and out of the
// pictures the demo's goldens take:
// - a level floor (colliding, not drawn, as the hero's strip) from the
//   strip's far end (y = 32) to the grid's edge, which the hero reaches by
//   turning round on his strip;
// - a row of grid cells marked blocked (0x20) between the spawn spots and
//   the centre, which the soldiers' paths go round (the grid is the start
//   world's, demo_combat.h; nothing is drawn there);
// - a Freecam zone like the strip's (demo_camera.h) over the floor from
//   kDemoArenaZoneMin on, so the camera keeps a zone round the fight and its
//   combat mode can take over; its near edge lies past the camera's place
//   behind the hero on his strip, so the strip's runs keep their one zone;
// - the watcher and the trigger (logic/demo/demo_scripts.h): the soldiers are
//   held out of the fight as they appear until the hero comes within
//   kDemoArenaReach of the centre. Both are node lists here and compiled twins
//   in logic/demo/;
// - a waypoint network the soldiers' move orders walk: every spawn spot is a
//   node whose passage (link flag 4) leads to the root at the centre, which
//   leads nowhere. The root runs the network user's start track, which gives
//   it its network, so that the soldiers can ask it for their next node.
#pragma once

#include <cstdint>
#include <vector>

#include "logic/demo/demo_scripts.h"
#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"
#include "tools/mkdemo/demo_soldiers.h"

namespace mkdemo {

constexpr MATH_tdst_Vector kDemoArenaCenter = DEMO_C_ArenaCenter;
constexpr float kDemoArenaReach = DEMO_C_ArenaReach;
constexpr MATH_tdst_Vector kDemoArenaMin{-10.0f, 32.0f, 0.0f}, kDemoArenaMax{34.0f, 64.0f, 0.0f};
// The zone's near edge: past the camera's start behind the hero on his strip.
constexpr MATH_tdst_Vector kDemoArenaZoneMin{kDemoArenaMin.x, 42.0f, kDemoArenaMin.z};
constexpr uint32_t kDemoArenaFloorKey = 0x3E002000; // cob +1, collision map +2
constexpr uint32_t kDemoArenaZoneKey = 0x3E002010;  // instance +1, variables +3
constexpr uint32_t kDemoArenaWatcherKey = DEMO_C_ArenaWatcherInstanceKey - 1;
constexpr uint32_t kDemoArenaTriggerKey = DEMO_C_ArenaTriggerKey;
// The blocked row: the cells of 1 m from x = kDemoArenaRowFrom on for
// kDemoArenaRowCells, at y = kDemoArenaRowY (their low corners).
constexpr int32_t kDemoArenaRowFrom = 19, kDemoArenaRowCells = 6, kDemoArenaRowY = 59;
constexpr uint8_t kDemoArenaBlocked = 0x20;
// The network (list +1) and its root at the centre; the root's instance (model +1, variables +2).
constexpr uint32_t kDemoArenaNetworkKey = 0x3E002050, kDemoArenaNetworkListKey = kDemoArenaNetworkKey + 1;
constexpr uint32_t kDemoArenaRootKey = 0x3E002060, kDemoArenaRootInstanceKey = 0x3E002064;
// The links of each spawn spot, which the soldiers' spot objects name.
constexpr uint32_t kDemoArenaSpotLinksKeys[kDemoSpawnSpots] = {0x3E002072, 0x3E002073, 0x3E002074};

// Adds the floor, the zone, the watcher and the trigger and their scripts,
// the network's nodes, files and the spots' links; answers the object keys,
// for the start world (which names kDemoArenaNetworkListKey).
std::vector<uint32_t> AddDemoArena(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
