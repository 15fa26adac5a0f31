#include "tools/mkdemo/demo_text_banks.h"

#include "tools/datakit/text_writer.h"

#include <string>
#include <utility>
#include <vector>

namespace mkdemo {

namespace {

// A bank of one language under its key, its ids and strings files at the next free keys.
void AddBank(datakit::ArchiveWriter &archive, uint32_t key, uint32_t &nextFile, const std::vector<std::string> &texts) {
    const uint32_t ids = nextFile++, strings = nextFile++;
    std::vector<uint32_t> numbers;
    for (uint32_t i = 0; i < texts.size(); ++i) numbers.push_back(i + 1);
    archive.AddFile(key, datakit::WriteTextBank({{ids, strings}}));
    archive.AddFile(ids, datakit::WriteTextIds(numbers));
    archive.AddFile(strings, datakit::WriteTextStrings(texts));
}

} // namespace

uint32_t AddDemoTextBanks(datakit::ArchiveWriter &archive) {
    // Every entry differs: the front end tells pages and messages apart by their titles.
    std::vector<std::string> overlay;
    for (uint32_t i = 0; i < kDemoOverlayTextCount; ++i) overlay.push_back("Overlay text " + std::to_string(i));
    overlay[0] = "Pause";
    overlay[4] = "Game over";
    overlay[8] = "Save the game?";
    overlay[10] = "Save";
    std::vector<std::string> savePoints;
    for (uint32_t i = 0; i < kDemoSavePointCount; ++i) savePoints.push_back("Save point " + std::to_string(i));
    uint32_t nextFile = kDemoTextListKey + 1;
    AddBank(archive, kDemoOverlayTexts, nextFile, overlay);
    AddBank(archive, kDemoMainMenuTexts, nextFile, {"Main menu"});
    AddBank(archive, kDemoSavePointNames, nextFile, savePoints);
    archive.AddFile(kDemoTextListKey, datakit::WriteTextList({{kDemoOverlayTexts, ".txg"},
                                                              {kDemoMainMenuTexts, ".txg"},
                                                              {kDemoSavePointNames, ".txg"}}));
    return kDemoTextListKey;
}

} // namespace mkdemo
