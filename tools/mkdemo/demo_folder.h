// The demo game folder: every file start-up opens, made by our own writers.
// "QORData.BF" holds "qor4pclocal.dat" (the texts start-up, the input
// devices and the menus ask for), "gamepads.dat" (one pad layout) and the
// front end's menu packages with their font and textures (demo_menus.h),
// without which start-up ends with 302; the sound archive
// "Sound/Sound.BIG|FAT" holds the sound data (demo_sound.h) and
// "Sound/SoundLocal.BIG|FAT" is a valid empty pack;
// "Vantor.BF" is the main archive holding the start world (a small hierarchy
// of game objects whose root runs the demo's first script, demo_script.h)
// and the level flow's maps and worlds (demo_level_flow.h); its header names
// the persistent world, whose level flow loads the start map. "Profiles"
// holds the default profile and the player profile "Demo", whose folder
// takes the demo script's saved game (demo_profiles.h). "Video"
// holds the start-up movies (demo_movies.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/archive_writer.h"
#include "tools/datakit/localsettings_writer.h"
#include "tools/datakit/script_writer.h"
#include "tools/mkdemo/demo_profiles.h"

namespace mkdemo {

// The local-settings texts the demo's data pack holds, by section, and as the pack's entry.
std::vector<datakit::LocalSettingsSection> DemoLocalTexts();
std::vector<uint8_t> DemoLocalSettings();
// The pad layout records of the demo's "gamepads.dat".
std::vector<uint8_t> DemoPadLayouts();
// Where the game starts: the default folder in the start world (its
// front-end trigger leads to the front end later); the title start in the
// game's own order, start-up sequence, title page, new game (demo_title.h);
// the boss start, the start world without its front-end trigger and with the
// boss arena before the hero (demo_boss.h).
enum class DemoStart { Default, Title, Boss };
// The main archive of the demo, its scripts in the layout given (the engine
// run by tests reads the ordinary one); the game folder's is in the speed
// layout the game reads.
datakit::ArchiveWriter DemoArchive(datakit::ScriptLayout layout = datakit::ScriptLayout::Normal,
                                   DemoStart start = DemoStart::Default);
// Writes the folder's files (the folder must exist); false with a message in error when one fails.
bool WriteDemoFolder(const std::string &folder, std::string &error, const DemoDisplay &display = {},
                     DemoStart start = DemoStart::Default);

} // namespace mkdemo
