// Text banks: the load key, languages, the two tables and their shared banks,
// and the ids and strings files.
#include <gtest/gtest.h>

#include <string>

#include "engine/Text/TEXTload.h"
#include "engine/WORld/WORsuperworld.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/text_writer.h"

namespace {

// The load key has 0xFD on top, then the language plus one in bits 20 to 23, then the key's bits
// 24 to 27 in bits 16 to 19. For 0x0ABC1234 and language 2 that is FD, 3, A, 1234. The key's bits
// 16 to 23 and 28 to 31 are lost, so keys that differ only there share a load key.
TEST(TextLoadKey, keepsTheLowWordMovesBits24To27AndAddsTheLanguage) {
    struct Case {
        uint32_t key;
        int language;
        uint32_t loadKey;
    } cases[] = {
        {0x00001234, 0, 0xFD101234}, {0x0ABC1234, 2, 0xFD3A1234}, {0xF5FF0001, 4, 0xFD550001}, {0xFFFFFFFF, 1, 0xFD2FFFFF},
    };
    for (const Case &c : cases) EXPECT_EQ(TEXT_LoadKey(c.key, c.language), c.loadKey) << std::hex << c.key;
}

constexpr uint32_t kWorldList = 0x0C000001, kShared = 0x0C000010, kTwoLanguages = 0x0C000020;
constexpr uint32_t kSharedIds = 0x0C000011, kSharedStrings = 0x0C000012;
constexpr uint32_t kEnglishIds = 0x0C000021, kEnglishStrings = 0x0C000022, kFrenchIds = 0x0C000023,
                   kFrenchStrings = 0x0C000024;
constexpr uint32_t kShortIds = 0x0C000031, kEmptyStrings = 0x0C000032, kBroken = 0x0C000030;

// The global list (key 1) holds the shared bank; the world's list holds it
// too, a bank of two languages and one whose ids file is too short.
class TextBankTest : public bigtest::KeyLoaderArchiveTest {
protected:
    void SetUp() override {
        KeyLoaderArchiveTest::SetUp();
        datakit::ArchiveWriter writer;
        writer.AddFile(TEXT_C_GlobalListKey, datakit::WriteTextList({{kShared, ".txg"}}));
        // Five entries, of which only three give a bank: key 0 and the type .doc leave empty
        // places. The shared key is accepted as .bra here and as .txg in the global list.
        writer.AddFile(kWorldList, datakit::WriteTextList({{kShared, ".bra"}, {kTwoLanguages, ".txg"},
                                                           {kBroken, ".txg"}, {0, ".txg"}, {kShared, ".doc"}}));
        writer.AddFile(kShared, datakit::WriteTextBank({{kSharedIds, kSharedStrings}}));
        writer.AddFile(kSharedIds, datakit::WriteTextIds({7}));
        writer.AddFile(kSharedStrings, datakit::WriteTextStrings({"shared"}));
        // English, no entry for French (ids key 0), then a French entry: languages 0 and 1.
        writer.AddFile(kTwoLanguages, datakit::WriteTextBank({{kEnglishIds, kEnglishStrings},
                                                              {0, 0},
                                                              {kFrenchIds, kFrenchStrings}}));
        writer.AddFile(kEnglishIds, datakit::WriteTextIds({1, 2, 3}));
        writer.AddFile(kEnglishStrings, datakit::WriteTextStrings({"one", "two"})); // a string short
        writer.AddFile(kFrenchIds, datakit::WriteTextIds({1, 2}));
        writer.AddFile(kFrenchStrings, datakit::WriteTextStrings({"un", "deux"}));
        writer.AddFile(kBroken, datakit::WriteTextBank({{kShortIds, kEmptyStrings}}));
        // Two bytes cannot hold even one 32-bit word of an ids file.
        writer.AddFile(kShortIds, {1, 2});
        writer.AddFile(kEmptyStrings, {});
        // The archive is opened only after every file has been added to the writer.
        Open(writer);
        WOR_gb_GameMode = false;
        TEXT_InitLanguage("English");
    }
    void TearDown() override {
        // The text tables are closed while the archive fixture is still up; the base class is torn
        // down last, the reverse of SetUp.
        TEXT_Close();
        WOR_gb_GameMode = true;
        KeyLoaderArchiveTest::TearDown();
    }
    // Checks nothing itself: the world table must be loaded and i must be below its number of
    // entries.
    static const TEXT_tdst_Bank *WorldBank(uint32_t i) { return TEXT_GetWorldTable()->dpst_Banks[i]; }
};

TEST_F(TextBankTest, banksLoadForTheLanguageWithTheirCountsClampedToTheirFiles) {
    // The result counts the list's entries, including the two that load no bank.
    EXPECT_EQ(TEXT_LoadBanks(kWorldList), 5u);
    const TEXT_tdst_Table *world = TEXT_GetWorldTable();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(WorldBank(3), nullptr) << "key 0";
    EXPECT_EQ(WorldBank(4), nullptr) << "another type";
    ASSERT_NE(WorldBank(1), nullptr);
    EXPECT_EQ(WorldBank(1)->ul_Key, kTwoLanguages);
    // The count comes from the three ids, although the strings file holds only two strings. A
    // lookup therefore needs a second limit from the strings block.
    EXPECT_EQ(WorldBank(1)->ul_Count, 3u);
    EXPECT_STREQ(TEXT_GetString(kTwoLanguages, 1), "two");
    EXPECT_EQ(TEXT_GetString(kTwoLanguages, 2), nullptr) << "three ids, two strings: nothing read past the block";
    EXPECT_EQ(TEXT_GetString(kTwoLanguages, 3), nullptr) << "past the count";
    EXPECT_EQ(TEXT_GetString(kTwoLanguages, -1), nullptr);
    ASSERT_NE(WorldBank(2), nullptr);
    EXPECT_EQ(WorldBank(2)->pst_Ids, nullptr) << "DOH: shorter than a word";
    EXPECT_EQ(WorldBank(2)->ul_Count, 0u);
    ASSERT_NE(WorldBank(2)->pst_Strings, nullptr);
    EXPECT_EQ(WorldBank(2)->pst_Strings->ul_Size, 0u) << "an empty strings file gives an empty block";
    EXPECT_EQ(TEXT_GetString(kBroken, 0), nullptr);
    EXPECT_STREQ(TEXT_GetString(kShared, 0), "shared");
}

TEST_F(TextBankTest, languagesSwitchWithTheirNumberingAndReloadOnlyOnChange) {
    TEXT_LoadWorldText(kWorldList);
    // French is the third entry of the bank but language 1, because the entry with ids key 0 takes
    // no number.
    TEXT_SetLanguage(1);
    EXPECT_EQ(TEXT_GetLanguage(), 1);
    EXPECT_STREQ(TEXT_GetString(kTwoLanguages, 1), "deux");
    const TEXT_tdst_Table *before = TEXT_GetWorldTable();
    TEXT_SetLanguage(1);
    // The table's address serves as evidence: the same pointer means the table was not replaced.
    EXPECT_EQ(TEXT_GetWorldTable(), before) << "the same language reloads nothing";
    TEXT_SetLanguage(4);
    EXPECT_STREQ(TEXT_GetString(kTwoLanguages, 1), "two") << "no German entry: the first";
    // A number outside the known languages falls back to language 0.
    TEXT_SetLanguage(7);
    EXPECT_EQ(TEXT_GetLanguage(), 0);
    TEXT_InitLanguage("German");
    EXPECT_EQ(TEXT_GetLanguage(), 4) << "the local settings call German 2; the text banks 4";
    // An unknown name also ends at language 0, even though German was set just before.
    TEXT_InitLanguage("Klingon");
    EXPECT_EQ(TEXT_GetLanguage(), 0);
    EXPECT_EQ(TEXT_GetGlobalTable(), nullptr) << "cleared";
}

TEST_F(TextBankTest, aBankInBothTablesSurvivesFreeingThePerWorldTable) {
    TEXT_LoadBanks(kWorldList);
    // The shared bank is the first entry of both lists, hence index 0 in either table. Loading the
    // world's banks has filled the global table as well.
    const TEXT_tdst_Bank *shared = TEXT_GetGlobalTable()->dpst_Banks[0];
    ASSERT_EQ(shared, WorldBank(0)) << "one record for both tables";
    // One use for each table. The world's .doc entry with the same key loads nothing and so adds
    // no use.
    EXPECT_EQ(shared->l_UseCount, 2);
    // The argument 0 drops the world table and leaves the global one.
    TEXT_FreeTables(0);
    EXPECT_EQ(TEXT_GetWorldTable(), nullptr);
    // Reading through the old pointer is still valid, because the global table's use keeps the
    // record alive.
    EXPECT_EQ(shared->l_UseCount, 1);
    // With the world table gone, the lookup finds the bank through the global table.
    EXPECT_STREQ(TEXT_GetString(kShared, 0), "shared");
}

} // namespace
