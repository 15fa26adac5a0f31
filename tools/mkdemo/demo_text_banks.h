// The demo's game texts: a text list naming three English text banks, the
// front-end world's texts: the overlay texts (0x0b00411f) whose entries
// name the in-game, game-over and save pages and the save question, the
// main-menu texts (0x0b0041d2) whose first entry titles the main-menu
// overlay page, and the names of the 42 save points (0x0b004f7d).
#pragma once

#include <cstdint>

#include "tools/datakit/archive_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoTextListKey = 0x3E0003B0; // its banks' ids and strings files follow it
constexpr uint32_t kDemoOverlayTexts = 0x0B00411F, kDemoMainMenuTexts = 0x0B0041D2,
                   kDemoSavePointNames = 0x0B004F7D;
constexpr uint32_t kDemoOverlayTextCount = 20, kDemoSavePointCount = 42;
constexpr uint32_t kDemoSaveQuestion = 8; // the save question's entry

// The title-start demo's list: those three banks and the start-up texts
// (0x0b00461d: the text slots and the message layouts' captions) and the
// message-box texts (0x0b008c4e), whose save question is the overlay
// texts' (the front end knows the question by it).
constexpr uint32_t kDemoTitleTextListKey = 0x3E002930;
constexpr uint32_t kDemoStartUpTexts = 0x0B00461D, kDemoBoxTexts = 0x0B008C4E;
constexpr uint32_t kDemoStartUpTextCount = 16, kDemoBoxTextCount = 40;

// Adds the list and its banks; answers the list's key.
uint32_t AddDemoTextBanks(datakit::ArchiveWriter &archive);
// Adds the title-start list and its five banks; answers the list's key.
uint32_t AddDemoTitleTextBanks(datakit::ArchiveWriter &archive);

} // namespace mkdemo
