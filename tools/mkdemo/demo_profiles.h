// The demo folder's "Profiles", written by the shell's own profile writer from
// the settings a new game settings manager holds: the default profile
// "DefaultProfile.DAT" (the video and audio chunks, named "Default", as the
// game writes it at shutdown), which start-up loads, and player profiles
// ("Profiles/<folder name>/Profile.DAT": video, audio and game settings), one
// of which the profile pages make current before anything is saved. The
// input chunk is left out: it needs the input manager, which a tool has not.
// A run of the default folder enters the start world without the pages: its
// profile chooser, a script object of the start world (logic/demo/ holds its
// compiled track), chooses the folder's player profile as they would.
#pragma once

#include <cstdint>
#include <string>

#include "logic/demo/demo_scripts.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

// The name of the default folder's player profile.
constexpr const char16_t *kDemoProfile = DEMO_C_Profile;
constexpr uint32_t kDemoProfileChooserKey = DEMO_C_ProfileChooserInstanceKey - 1;

// The display the demo's profiles ask for: width 0 keeps the settings' default
// full-screen mode; otherwise a window of that size (the tests' games draw a
// small one: software rendering costs by the pixel). The special-effects
// level 0..2 is the video page's: the default 2 has every effect, 0 is a
// slow machine's, without the glow, the motion effects and the lightmaps.
// kDemoNoEffects is a level the page never sets, so the game keeps the
// profile's effect flags, written all off: not even the soft focus, which
// every level of the page keeps and which costs most of a software-rendered
// frame (the tests' games that look at no picture).
constexpr int32_t kDemoNoEffects = 3;
struct DemoDisplay {
    int32_t width = 0, height = 0;
    int32_t effects = 2;
};

// Writes FOLDER's "Profiles/DefaultProfile.DAT" (the folders made); false when it cannot.
bool WriteDemoDefaultProfile(const std::string &folder, const DemoDisplay &display);
// Writes the player profile NAME under FOLDER's "Profiles"; false when the
// name cannot name a profile folder or the file cannot be written.
bool WriteDemoPlayerProfile(const std::string &folder, const char16_t *name, const DemoDisplay &display);

// Adds the profile chooser and its script; answers its object key, for the start world.
uint32_t AddDemoProfileChooser(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
