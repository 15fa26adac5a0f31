#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/AIerror.h"
#include "ai/builtins/AItext.h"
#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/text.h"
#include "script_fixture.h"

namespace {

using datakit::NodeListBuilder;

constexpr uint32_t kBank = 0x2A000010;
constexpr uint32_t kMissing = 0x2A0000FF;

// A bank of texts in the global table, its block laid out as the banks keep
// it: one offset per text, then the texts.
class TextBank {
public:
    explicit TextBank(const std::vector<std::string> &texts) {
        std::vector<uint8_t> block(texts.size() * 4);
        for (size_t i = 0; i < texts.size(); ++i) {
            uint32_t offset = uint32_t(block.size());
            std::memcpy(block.data() + i * 4, &offset, 4);
            block.insert(block.end(), texts[i].begin(), texts[i].end());
            block.push_back(0);
        }
        m_bank.ul_Key = kBank;
        m_bank.ul_Count = uint32_t(texts.size());
        m_bank.ul_StringsSize = uint32_t(block.size());
        m_bank.pc_Strings = static_cast<char *>(Allocator::Allocate(Mem_GetDefaultAllocator(), m_bank.ul_StringsSize));
        std::memcpy(m_bank.pc_Strings, block.data(), block.size());
        m_slot = &m_bank;
        TEXT_gst_GlobalTable = {1, &m_slot};
    }
    ~TextBank() {
        TEXT_gst_GlobalTable = {0, nullptr};
        Mem_Free(m_bank.pc_Strings);
    }
    TEXT_tdst_Bank &Bank() { return m_bank; }

private:
    TEXT_tdst_Bank m_bank{};
    TEXT_tdst_Bank *m_slot = nullptr;
};

std::vector<std::string> TenTexts() {
    return {"zero", "one", "two", "three", "caf\xE9", "five", "six", "seven", "eight", "nine"};
}

class TextReferences : public ScriptFixture {
protected:
    std::string StackString(int depth = 1) const {
        const char *text = Mem_WordTo<const char>(uint32_t(StackInt(depth)));
        return text ? text : "(null)";
    }
};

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
    char *strings = bank.Bank().pc_Strings;
    bank.Bank().pc_Strings = nullptr; // a bank without string data
    AI_tdst_TextRef ref{kBank, 4};
    EXPECT_EQ(AI_GetTextString(&ref), nullptr);
    EXPECT_EQ(AI_GetTextRemaining(&ref), 0u);
    bank.Bank().pc_Strings = strings;
}

TEST_F(TextReferences, aDamagedBlockGivesNoString) {
    TextBank bank({"a", "b"});
    uint32_t outside = bank.Bank().ul_StringsSize;
    std::memcpy(bank.Bank().pc_Strings + 4, &outside, 4);
    AI_tdst_TextRef second{kBank, 1}, first{kBank, 0};
    EXPECT_EQ(AI_GetTextString(&second), nullptr) << "an offset past the block";
    EXPECT_STREQ(AI_GetTextString(&first), "a");
    bank.Bank().ul_Count = 1000; // more texts than the block has offsets for
    AI_tdst_TextRef far{kBank, 900};
    EXPECT_EQ(AI_GetTextString(&far), nullptr);
    bank.Bank().pc_Strings[bank.Bank().ul_StringsSize - 1] = 'x'; // no final 0
    EXPECT_EQ(AI_GetTextString(&first), nullptr);
}

TEST_F(TextReferences, makeKeepsLoadedKeysOnly) {
    TextBank bank(TenTexts());
    Run(NodeListBuilder().Int(int32_t(kBank)).Int(2).Call(13505).Call(13501));
    EXPECT_EQ(StackString(), "two");
    Run(NodeListBuilder().Int(int32_t(kMissing)).Int(2).Call(13505));
    AI_tdst_TextRef made;
    std::memcpy(&made, AI_gast_StackTypes[AI_gi_StackLevel - 1].p_Value, sizeof made);
    EXPECT_EQ(made.ul_Key, AI_C_NoText);
    EXPECT_EQ(made.ul_Index, 0u);
    EXPECT_EQ(StackRow(), AI_C_Row_TextRef);
    Run(NodeListBuilder().Int(int32_t(kMissing)).Int(2).Call(13505).Call(13501));
    EXPECT_EQ(StackString(), "") << "a made reference to a missing bank reads as no text";
}

TEST_F(TextReferences, stringBuiltInsCompareMeasureAndReadLetters) {
    TextBank bank(TenTexts());
    struct Case {
        const char *name;
        NodeListBuilder list;
        int32_t expected;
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
        EXPECT_EQ(AI_gi_StackLevel, 1);
        EXPECT_EQ(AI_gul_ScriptErrorCount, errors + c.errors);
    }
}

} // namespace
