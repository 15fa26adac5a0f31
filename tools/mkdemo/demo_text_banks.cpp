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

// The three banks of the front end's texts under consecutive file keys from nextFile.
void AddFrontEndBanks(datakit::ArchiveWriter &archive, uint32_t &nextFile) {
    // Every entry differs: the front end tells pages and messages apart by their titles.
    std::vector<std::string> overlay;
    for (uint32_t i = 0; i < kDemoOverlayTextCount; ++i) overlay.push_back("Overlay text " + std::to_string(i));
    overlay[0] = "Pause";
    overlay[4] = "Game over";
    overlay[kDemoSaveQuestion] = "Save the game?";
    overlay[10] = "Save";
    std::vector<std::string> savePoints;
    for (uint32_t i = 0; i < kDemoSavePointCount; ++i) savePoints.push_back("Save point " + std::to_string(i));
    AddBank(archive, kDemoOverlayTexts, nextFile, overlay);
    AddBank(archive, kDemoMainMenuTexts, nextFile, {"Main menu"});
    AddBank(archive, kDemoSavePointNames, nextFile, savePoints);
}

// Numbered texts of a bank, the prefix naming it.
std::vector<std::string> Numbered(const std::string &prefix, uint32_t count) {
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < count; ++i) texts.push_back(prefix + " " + std::to_string(i));
    return texts;
}

} // namespace

uint32_t AddDemoTextBanks(datakit::ArchiveWriter &archive) {
    uint32_t nextFile = kDemoTextListKey + 1;
    AddFrontEndBanks(archive, nextFile);
    archive.AddFile(kDemoTextListKey, datakit::WriteTextList({{kDemoOverlayTexts, ".txg"},
                                                              {kDemoMainMenuTexts, ".txg"},
                                                              {kDemoSavePointNames, ".txg"}}));
    return kDemoTextListKey;
}

uint32_t AddDemoTitleTextBanks(datakit::ArchiveWriter &archive) {
    uint32_t nextFile = kDemoTitleTextListKey + 1;
    AddFrontEndBanks(archive, nextFile);
    std::vector<std::string> box = Numbered("Box text", kDemoBoxTextCount);
    box[kDemoSaveQuestion] = "Save the game?";
    AddBank(archive, kDemoStartUpTexts, nextFile, Numbered("Start-up text", kDemoStartUpTextCount));
    AddBank(archive, kDemoBoxTexts, nextFile, box);
    archive.AddFile(kDemoTitleTextListKey,
                    datakit::WriteTextList({{kDemoOverlayTexts, ".txg"},
                                            {kDemoMainMenuTexts, ".txg"},
                                            {kDemoSavePointNames, ".txg"},
                                            {kDemoStartUpTexts, ".txg"},
                                            {kDemoBoxTexts, ".txg"}}));
    return kDemoTitleTextListKey;
}

} // namespace mkdemo
