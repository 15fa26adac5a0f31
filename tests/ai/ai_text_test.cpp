/*
 * Checks how scripts read texts: by reference structs passed straight to the C functions, and by
 * numbered built-ins run through node lists. A helper writes a small archive to disk, loads it as
 * the current text bank and unloads it again when the test leaves scope. The bank therefore has to
 * be built first in a test, since the references hold only a key and an index that are looked up
 * at each call. Some tests then edit the loaded bank in memory to reach states the archive writer
 * would not produce.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/AIerror.h"
#include "ai/builtins/AItext.h"
#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/Text/TEXTload.h"
#include "engine/WORld/WORsuperworld.h"
#include "script_fixture.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/text_writer.h"

namespace {

using datakit::NodeListBuilder;

constexpr uint32_t kBank = 0x2A000010;
// Not written to the archive or named by its list, so a lookup of this key finds no bank.
constexpr uint32_t kMissing = 0x2A0000FF;

// A bank of texts loaded as the game loads them: an archive whose world text
// list names the bank, whose English ids and strings hold the texts.
class TextBank {
public:
    // Order matters: the archive is complete on disk before it is opened, and the language is
    // chosen before the banks load. Ids run from 1 while references count from 0, so texts[4] has
    // id 5 but is read with index 4.
    explicit TextBank(const std::vector<std::string> &texts) : m_path(bigtest::TestArchivePath()) {
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < texts.size(); ++i) ids.push_back(i + 1);
        datakit::ArchiveWriter writer;
        writer.AddFile(kList, datakit::WriteTextList({{kBank, ".txg"}}));
        writer.AddFile(kBank, datakit::WriteTextBank({{kIds, kStrings}}));
        writer.AddFile(kIds, datakit::WriteTextIds(ids));
        writer.AddFile(kStrings, datakit::WriteTextStrings(texts));
        EXPECT_TRUE(writer.Write(m_path.string()));
        BIG_SetFatalHook(bigtest::ThrowFatal);
        BIG_Open(m_path.c_str());
        LOA_Init();
        WOR_gb_GameMode = false;
        TEXT_InitLanguage("English");
        TEXT_LoadBanks(kList);
    }
    // Undoes the constructor from the inside out: texts go first, then the loader, and the archive
    // last, because the earlier steps were built on top of it.
    ~TextBank() {
        TEXT_Close();
        WOR_gb_GameMode = true;
        LOA_Close();
        bigtest::CloseTestArchive(m_path);
    }
    // Dereferences the lookup unchecked, so it is valid only while the bank is loaded. The
    // reference is to the loaded bank itself, which lets a test change its fields.
    TEXT_tdst_Bank &Bank() { return *TEXT_FindBank(kBank); }

private:
    static constexpr uint32_t kList = 0x2A000001, kIds = 0x2A000011, kStrings = 0x2A000012;
    std::filesystem::path m_path;
};

// The words spell their own index, so a wrong lookup shows at once. Index 4 is the exception: its
// last byte, 0xE9, is above 0x7F and tests how letters are widened.
std::vector<std::string> TenTexts() {
    return {"zero", "one", "two", "three", "caf\xE9", "five", "six", "seven", "eight", "nine"};
}

class TextReferences : public ScriptFixture {
protected:
    // Depth 1 is the top of the stack. A null pointer becomes "(null)", because building a
    // std::string from null is undefined.
    std::string StackString(int depth = 1) const {
        const char *text = Mem_WordTo<const char>(uint32_t(StackInt(depth)));
        return text ? text : "(null)";
    }
};

// What is left is the count minus the index, the text itself included: 10 - 4 = 6, and 10 - 9 = 1
// for the last one. An index of 10 or 0xFFFFFFFF must give 0 and not wrap below zero.
TEST_F(TextReferences, referencesReadTheirBankAndCountWhatIsLeft) {
    TextBank bank(TenTexts());
    struct Case {
        AI_tdst_TextRef ref;
        const char *text; // null: no string
        uint32_t remaining;
    } cases[] = {
        {{AI_C_NoText, 3}, "", 0},  {{kBank, 0}, "zero", 10}, {{kBank, 4}, "caf\xE9", 6},
        {{kBank, 9}, "nine", 1},    {{kBank, 10}, nullptr, 0}, {{kBank, 0xFFFFFFFF}, nullptr, 0},
        {{kMissing, 0}, nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.ref.ul_Key << " " << c.ref.ul_Index);
        const char *text = AI_GetTextString(&c.ref);
        if (c.text)
            EXPECT_STREQ(text, c.text);
        else
            EXPECT_EQ(text, nullptr);
        EXPECT_EQ(AI_GetTextRemaining(&c.ref), c.remaining);
    }
    // The pointer is kept and put back at the end, so that the bank is whole again when its
    // destructor closes the texts.
    TEXT_tdst_Strings *strings = bank.Bank().pst_Strings;
    bank.Bank().pst_Strings = nullptr; // a bank without string data
    AI_tdst_TextRef ref{kBank, 4};
    EXPECT_EQ(AI_GetTextString(&ref), nullptr);
    EXPECT_EQ(AI_GetTextRemaining(&ref), 0u);
    bank.Bank().pst_Strings = strings;
}

// Index 900 is below the raised count of 1000 but beyond the two strings stored, so a check
// against the count alone would let it through.
TEST_F(TextReferences, aBankCountingMoreTextsThanItsStringsGivesNoStringPastThem) {
    TextBank bank({"a", "b"});
    bank.Bank().ul_Count = 1000;
    AI_tdst_TextRef first{kBank, 0}, second{kBank, 1}, far{kBank, 900};
    EXPECT_STREQ(AI_GetTextString(&first), "a");
    EXPECT_STREQ(AI_GetTextString(&second), "b");
    EXPECT_EQ(AI_GetTextString(&far), nullptr);
}

TEST_F(TextReferences, makeKeepsLoadedKeysOnly) {
    TextBank bank(TenTexts());
    Run(NodeListBuilder().Int(int32_t(kBank)).Int(2).Call(13505).Call(13501));
    EXPECT_EQ(StackString(), "two");
    Run(NodeListBuilder().Int(int32_t(kMissing)).Int(2).Call(13505));
    AI_tdst_TextRef made;
    // The level counts the entries, so the top one sits at level - 1. The struct is copied out as
    // bytes to look at both fields, which the string built-in would hide.
    std::memcpy(&made, AI_gast_StackTypes[AI_gi_StackLevel - 1].p_Value, sizeof made);
    EXPECT_EQ(made.ul_Key, AI_C_NoText);
    EXPECT_EQ(made.ul_Index, 0u);
    EXPECT_EQ(StackRow(), AI_C_Row_TextRef);
    Run(NodeListBuilder().Int(int32_t(kMissing)).Int(2).Call(13505).Call(13501));
    EXPECT_EQ(StackString(), "") << "a made reference to a missing bank reads as no text";
}

// Letters come back as signed chars: 0xE9 is 233, and 233 - 256 = -23. Index 3 is the last letter
// of that text, so 4 and -1 both give 0 and raise an error.
TEST_F(TextReferences, stringBuiltInsCompareMeasureAndReadLetters) {
    TextBank bank(TenTexts());
    struct Case {
        const char *name;
        NodeListBuilder list;
        int32_t expected;
        // Errors this case adds, not the running total.
        uint32_t errors;
    } cases[] = {
        {"13600 one text twice", NodeListBuilder().Text(int32_t(kBank), 3).Text(int32_t(kBank), 3).Call(13600), 1, 0},
        {"13600 two texts", NodeListBuilder().Text(int32_t(kBank), 3).Text(int32_t(kBank), 2).Call(13600), 0, 0},
        {"13600 no text and a missing bank", NodeListBuilder().Text(-1, 0).Text(int32_t(kMissing), 0).Call(13600), 1, 0},
        {"13601", NodeListBuilder().Text(int32_t(kBank), 3).Call(13601), 5, 0},
        {"13602 0xE9", NodeListBuilder().Text(int32_t(kBank), 4).Int(3).Call(13602), -23, 0},
        {"13602 first", NodeListBuilder().Text(int32_t(kBank), 4).Int(0).Call(13602), 'c', 0},
        {"13602 past the end", NodeListBuilder().Text(int32_t(kBank), 4).Int(4).Call(13602), 0, 1},
        {"13602 negative", NodeListBuilder().Text(int32_t(kBank), 4).Int(-1).Call(13602), 0, 1},
        {"13502", NodeListBuilder().Text(int32_t(kBank), 4).Call(13502), 6, 0},
        {"13503 none", NodeListBuilder().Text(-1, 0).Call(13503), 1, 0},
        {"13503 zero", NodeListBuilder().Int(0).Call(13503), 1, 0},
        {"13503 a text", NodeListBuilder().Text(int32_t(kBank), 0).Call(13503), 0, 0},
        {"13507", NodeListBuilder().Call(13507), 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t errors = AI_gul_ScriptErrorCount;
        Run(c.list);
        EXPECT_EQ(StackInt(), c.expected);
        // The arguments must be gone and just the result left.
        EXPECT_EQ(AI_gi_StackLevel, 1);
        EXPECT_EQ(AI_gul_ScriptErrorCount, errors + c.errors);
    }
}

} // namespace
