// The object log hook: its entries, the refusal of malformed ones, and the
// words of the script block at the end of an object's line.
#include <gtest/gtest.h>

#include <cstring>

#include "app/object_log.h"
#include "sdk/MATHs/MATHvector.h"
#include "support/log_capture.h"

namespace {

TEST(ObjectLog, entriesNameAKeyAndTheWordsToLog) {
    const auto entries = APP_ParseObjectLog("CC000431:227:3,3e000050");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].ul_Key, 0xCC000431u);
    EXPECT_EQ(entries[0].aul_Words, (std::vector<uint32_t>{227, 3}));
    EXPECT_EQ(entries[1].ul_Key, 0x3E000050u);
    EXPECT_TRUE(entries[1].aul_Words.empty());
    EXPECT_TRUE(APP_ParseObjectLog(nullptr).empty());
    EXPECT_TRUE(APP_ParseObjectLog("").empty());
}

TEST(ObjectLog, aMalformedEntryIsRefusedWithALineAndTheRestStillLog) {
    LogCapture log;
    const char *bad[] = {"zz", "CC000431:", "CC000431:x", "CC000431:12y", "12 ", "1:2:-3", "123456789"};
    for (const char *entry : bad) {
        SCOPED_TRACE(entry);
        const std::string text = std::string("3E000020,") + entry + ",3E000050:1";
        const auto entries = APP_ParseObjectLog(text.c_str());
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].ul_Key, 0x3E000020u);
        EXPECT_EQ(entries[1].ul_Key, 0x3E000050u);
        EXPECT_NE(log.Text().find(std::string("[OBJ] refused entry '") + entry + "'"), std::string::npos);
    }
}

TEST(ObjectLog, wordsEndTheLineAndAWordPastTheBlockIsUnknown) {
    uint8_t block[16] = {};
    const int32_t moveClass = 2, negative = -7;
    std::memcpy(block + 4, &moveClass, 4);
    std::memcpy(block + 12, &negative, 4);
    const MATH_tdst_Vector at{1.0f, -2.5f, 0.125f};
    APP_tdst_ObjectLogEntry entry{0xCC000431u, {1, 3, 4}};
    EXPECT_EQ(APP_ObjectLogLine(entry, 7, at, block, sizeof block),
              "[OBJ] frame 7 0xCC000431 1.000 -2.500 0.125 w1=2 w3=-7 w4=?\n");
    EXPECT_EQ(APP_ObjectLogLine(entry, 7, at, nullptr, 0),
              "[OBJ] frame 7 0xCC000431 1.000 -2.500 0.125 w1=? w3=? w4=?\n");
    entry.aul_Words.clear();
    EXPECT_EQ(APP_ObjectLogLine(entry, 8, at, block, sizeof block), "[OBJ] frame 8 0xCC000431 1.000 -2.500 0.125\n");
}

} // namespace
