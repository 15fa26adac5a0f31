// The title-start demo: the archive's maps in the game's own order. The
// start-up map (0x0b015cea) lists the persistent world and a start-up world
// holding the start-up sequence and the menu overlay object (0x0b0044f7)
// that owns its message layouts; the sequence plays the intro movies and
// asks for the title map (0x0e00016c), whose world holds the title page,
// the title camera's viewpoint (the page's slot 150), a HUD manager and the
// new-game object in the page's slot 435, which asks for the new-game map
// (0x0b00a848) when the page starts a new game. That map lists the
// persistent world, the start world (the hero, no front-end trigger, a root
// without a script) and a world of its own: a HUD manager, the sector
// manager, a checkpoint sector on the hero's strip, a save point (id 244)
// that the checkpoint's save message triggers and a level script that
// starts it. Each map's own world brings its own HUD manager, so each starts
// with a fresh deactivation count. The maps' own worlds name the text list
// with the start-up and message-box texts (demo_text_banks.h).
#pragma once

#include <cstdint>

#include "logic/demo/demo_scripts.h"
#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoStartUpWorldKey = 0x3E002900;
constexpr uint32_t kDemoTitleWorldKey = 0x3E002910;
constexpr uint32_t kDemoNewGameWorldKey = 0x3E002920;
constexpr uint32_t kDemoStartUpKey = 0x3E002850;   // the start-up sequence's object
constexpr uint32_t kDemoTitlePageKey = 0x3E002870; // the title page's object
constexpr uint32_t kDemoViewpointKey = 0x3E002871; // the title camera's viewpoint
constexpr uint32_t kDemoNewGameKey = DEMO_C_NewGameInstanceKey - 1;
constexpr uint32_t kDemoLevelScriptKey = DEMO_C_LevelScriptInstanceKey - 1;
constexpr uint32_t kDemoSectorKey = 0x3E0028B0;    // the checkpoint sector
constexpr uint32_t kDemoSavePointKey = DEMO_C_SavePointKey;
// The checkpoint: the sector's place and half size on the hero's strip, a
// few metres ahead of his start along view 0's sight; its entry value; the
// save point's id in tens and units.
constexpr MATH_tdst_Vector kDemoCheckpointAt{0.0f, 26.0f, 0.5f};
constexpr float kDemoCheckpointHalfSize = 1.0f;
constexpr int32_t kDemoCheckpointEntry = 1;
constexpr int32_t kDemoSavePointTens = 24, kDemoSavePointUnits = 4;

// Adds the start-up, title and new-game worlds and maps, the persistent
// world and the text list they name; start world objects are the caller's.
void AddDemoTitleMaps(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
