// The demo's menus: the three front-end packages (Common with the settings
// pages, the five message boxes and the cursor C_Default; MainMenu with the
// profile, main and load pages; InGameMenu with the in-game pages), every
// element their pages name (lists, the profile name's edit box, sliders with
// their value texts, choices, the binding buttons, the save-point picture)
// on templates each package holds, the pixmap font they draw with (DejaVu
// Sans through FreeType), their TGA textures and the save points' DDS
// pictures, as data-pack entries, plus the local-settings sections of their
// texts (one per page, per message-box key, the actions and the map names).
#pragma once

#include "tools/datakit/datapack_writer.h"
#include "tools/datakit/localsettings_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mkdemo {

// The data-pack entries of the menus; empty, with the reason in error, when
// the font cannot be made.
std::vector<datakit::DataPackEntry> DemoMenuEntries(std::string &error);
std::vector<datakit::LocalSettingsSection> DemoMenuTexts();

// The save points' pictures, "sp_00.dds" onwards, one per row of the save-point table.
constexpr uint32_t kDemoSavePointPictures = 42;

} // namespace mkdemo
