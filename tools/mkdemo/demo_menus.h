// The demo's menus: the three front-end packages (Common with the settings
// pages, the five message boxes and the cursor C_Default; MainMenu with the
// profile, main and load pages; InGameMenu with the in-game pages), the
// pixmap font they draw with (DejaVu Sans through FreeType) and their TGA
// textures, as data-pack entries, plus the local-settings sections of their
// texts (one per page and per message-box key).
#pragma once

#include "tools/datakit/datapack_writer.h"
#include "tools/datakit/localsettings_writer.h"

#include <string>
#include <vector>

namespace mkdemo {

// The data-pack entries of the menus; empty, with the reason in error, when
// the font cannot be made.
std::vector<datakit::DataPackEntry> DemoMenuEntries(std::string &error);
std::vector<datakit::LocalSettingsSection> DemoMenuTexts();

// The box keys the demo's texts hold: an OK box, a Yes/No question, a
// Yes/No/Cancel question, a timed question and the save notice.
extern const char *const kDemoBoxKeys[5];

} // namespace mkdemo
