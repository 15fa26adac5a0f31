// The level scripts' flag words and 64-bit pairs on a block of the test world.
#include "logic/story/LevelFlags.h"
#include "support/script_world.h"

namespace {

using FlagWords = Slots<struct FlagBlock>;

class LevelFlags : public ScriptWorld {
protected:
    // The object gets an empty track list, so no script writes to its words and what the tests
    // read comes from the calls under test.
    void SetUp() override {
        ScriptWorld::SetUp();
        object = NativeObject({});
    }
    // Returns a reference into the object's own variable block, so the tests seed and read a word
    // in place.
    uint32_t &Word(int32_t slot) const { return FlagWords::ref(AI_InstanceOf(object), uint32_t(slot)); }
    OBJ_tdst_GameObject *object = nullptr;
};

struct WordCase {
    int32_t slot;
    LevelFlags_tdpfn_Set set;
    LevelFlags_tdpfn_Test test;
};
// Slot 10 has no row here because it appears only as a high word in kPairs; slots such as 11 and
// 12 are used both ways.
const WordCase kWords[] = {
    {0, LevelFlagsA_fn_SetFlag, LevelFlagsE_fn_bIsFlagSet},    {1, fn_SetStateBit, LevelFlagsC_fn_bIsFlagSet},
    {2, Script177_fn_SetFlagBit, fni_TestStateBitA},           {3, LevelFlagsH_fn_SetFlag, fno_TestStateBitB},
    {4, Script186_fn_SetFlagBit, fni_TestStateBitD},           {5, LevelFlagsG_fn_SetFlag, fno_TestStateBitC},
    {6, LevelFlagsD_fn_SetFlag, LevelFlagsB_fn_bIsFlagSet},    {7, Script200_fn_SetFlagBit, LevelFlagsJ_fn_bIsFlagSet},
    {8, Script201_fn_SetFlagBit, fno_TestStateBitE},           {9, LevelFlagsF_fn_SetFlag, LevelFlagsF_fn_bIsFlagSet},
    {11, LevelFlagsI_fn_SetFlag, LevelFlagsI_fn_bIsFlagSet},   {12, Script200_fn_SetFlagBit2, Script200_fn_GetFlagBit},
    {13, Script200_fn_SetFlagBit3, Script200_fn_GetFlagBit2},
};

struct PairCase {
    int32_t high, low;
    LevelFlags_tdpfn_Set set;
    LevelFlags_tdpfn_Test test;
};
const PairCase kPairs[] = {
    {11, 12, fn_SetStateBit64A, fni_TestStateBit64B}, {3, 9, fn_SetStateBit64B, fni_TestStateBit64C},
    {6, 7, fn_SetStateBit64C, fni_TestStateBit64D},   {4, 5, fn_SetStateBit64D, fno_TestStateBit64},
    {10, 14, fn_SetStateBit64E, fni_TestStateBit64},  {2, 8, nullptr, fni_TestStateBit64E},
};

TEST_F(LevelFlags, eachWordsSetterAndTesterWorkOnItsOwnSlotOnly) {
    for (const WordCase &c : kWords) {
        SCOPED_TRACE(c.slot);
        // All cases share one object, so 16 words are cleared, which covers the highest slot used
        // (14) and its neighbours.
        for (int32_t s = 0; s < 16; ++s) Word(s) = 0;
        // The bit number wraps at 32: 40 - 32 = 8, so the word becomes 0x100.
        c.set(object, 40, 1);
        EXPECT_EQ(Word(c.slot), 1u << 8) << "bit 40 is bit 8";
        for (int32_t s = 0; s < 16; ++s) {
            if (s != c.slot) {
                EXPECT_EQ(Word(s), 0u) << "slot " << s;
            }
        }
        c.set(object, 31, 1);
        int32_t out = 0;
        // The tester returns the masked word as a signed number, so bit 31 comes out as the lowest
        // int32_t. A caller must compare with 0 and not ask for a value above 0.
        c.test(object, &out, 31);
        EXPECT_LT(out, 0) << "bit 31 reads negative and counts as set";
        c.test(object, &out, 8);
        EXPECT_EQ(out, 1 << 8) << "the weight, not 1";
        c.test(object, &out, 9);
        EXPECT_EQ(out, 0);
        // Bits 8 and 31 are both set by now. A setter that toggled or added would change
        // 0x80000100 here.
        c.set(object, 8, 1);
        EXPECT_EQ(Word(c.slot), (1u << 8) | 0x80000000u) << "setting a set bit changes nothing";
        c.set(object, 3, 0);
        EXPECT_EQ(Word(c.slot), (1u << 8) | 0x80000000u) << "clearing a clear bit changes nothing";
        c.set(object, -1, 0);
        EXPECT_EQ(Word(c.slot), 1u << 8) << "-1 is bit 31";
        // Negative numbers wrap the same way: -23 + 32 = 9.
        c.set(object, -23, 1);
        EXPECT_EQ(Word(c.slot), (1u << 8) | (1u << 9)) << "-23 is bit 9";
    }
}

TEST_F(LevelFlags, pairsKeepBitsAbove31InTheHighWordAndTheRestInTheLow) {
    for (const PairCase &c : kPairs) {
        SCOPED_TRACE(c.high);
        for (int32_t s = 0; s < 16; ++s) Word(s) = 0;
        if (c.set) {
            c.set(object, 40, 1);
            c.set(object, 5, 1);
            // -1 is not above 31, so it goes to the low word, where it wraps to bit 31.
            c.set(object, -1, 1);
        } else {
            // With no setter in the row, the words are written by hand to the state the three
            // calls above leave, so the checks below serve both branches.
            Word(c.high) = 1u << 8;
            Word(c.low) = (1u << 5) | 0x80000000u;
        }
        EXPECT_EQ(Word(c.high), 1u << 8) << "bit 40: bit 8 of the high word";
        EXPECT_EQ(Word(c.low), (1u << 5) | 0x80000000u) << "bit 5 and bit -1 in the low word";
        int32_t out = 0;
        c.test(object, &out, 40);
        EXPECT_EQ(out, 1 << 8);
        c.test(object, &out, 8);
        EXPECT_EQ(out, 0) << "bit 8 reads the low word";
        // 63 - 32 = 31, which is clear in the high word although bit 31 of the low word is set.
        c.test(object, &out, 63);
        EXPECT_EQ(out, 0);
        c.test(object, &out, 31);
        EXPECT_LT(out, 0);
        if (!c.set) continue;
        c.set(object, 40, 0);
        EXPECT_EQ(Word(c.high), 0u);
        EXPECT_EQ(Word(c.low), (1u << 5) | 0x80000000u);
    }
}

TEST_F(LevelFlags, theCountReadsBits13To15OfSlot6) {
    struct Case {
        uint32_t word;
        int32_t count;
    } cases[] = {{0, 0}, {(1u << 13) | (1u << 15), 2}, {0x7u << 13, 3}, {~(0x7u << 13), 0}};
    for (const Case &c : cases) {
        Word(6) = c.word;
        // Starting from -1 makes a call that leaves the output alone fail, even where the count is
        // 0.
        int32_t out = -1;
        Script212_fn_iCountFlags(object, &out);
        EXPECT_EQ(out, c.count) << std::hex << c.word;
    }
}

} // namespace
