/*
 * Generates the setters and testers for flag words that many level-event models keep at fixed
 * slots. Each generated function opens a scope on the given object, then reads or writes one word
 * of the current instance. Single-word functions always use one slot, while pair functions choose
 * between two by the bit number. Several slots are reached by both kinds, so two differently named
 * functions can touch the same word.
 */
#include "logic/story/LevelFlags.h"

#include "ai/AIinterp.h"
#include "logic/shared/Slots.h"

namespace {

// Flag words sit at the same slots of many models' blocks: the words are
// checked against the block, not against one model's layout.
using W = Slots<struct LevelFlagWords>;

// Valid only inside an open W::Procedure, which makes the object's instance the current one.
uint32_t &FlagsWord(int32_t slot) { return W::ref(AI_gpst_CurrentInstance, uint32_t(slot)); }

void SetBit(OBJ_tdst_GameObject *object, int32_t slot, int32_t n, int32_t on, const char *where) {
    W::Procedure scope(object, where);
    uint32_t &word = FlagsWord(slot);
    word = on ? word | LevelFlags_Mask(n) : word & ~LevelFlags_Mask(n);
}

// Gives the masked word, not 1: a mask of 0x20 yields 32. Callers must test for nonzero and not
// compare with 1.
void TestBit(OBJ_tdst_GameObject *object, int32_t *out, int32_t slot, int32_t n, const char *where) {
    W::Procedure scope(object, where);
    *out = int32_t(FlagsWord(slot) & LevelFlags_Mask(n));
}

// Bit 31 goes to the low slot and 32 to the high one. The number is not reduced: 35 still reaches
// LevelFlags_Mask as 35.
constexpr int32_t PairSlot(int32_t high, int32_t low, int32_t n) { return n > 31 ? high : low; }

} // namespace

#define LEVEL_FLAG_WORD(setter, tester, slot)                                                                        \
    void setter(OBJ_tdst_GameObject *object, int32_t n, int32_t on) { SetBit(object, slot, n, on, #setter); }        \
    void tester(OBJ_tdst_GameObject *object, int32_t *out, int32_t n) { TestBit(object, out, slot, n, #tester); }
#define LEVEL_FLAG_PAIR_TEST(tester, high, low)                                                                      \
    void tester(OBJ_tdst_GameObject *object, int32_t *out, int32_t n) {                                             \
        TestBit(object, out, PairSlot(high, low, n), n, #tester);                                                   \
    }
// Arguments run high slot first, and in the pairs below the high half has the smaller slot number.
#define LEVEL_FLAG_PAIR(setter, tester, high, low)                                                                   \
    void setter(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {                                               \
        SetBit(object, PairSlot(high, low, n), n, on, #setter);                                                     \
    }                                                                                                                \
    LEVEL_FLAG_PAIR_TEST(tester, high, low)

// A bit must be read with a tester of the slot it was set in. The last pair has no setter of its
// own: its words 2 and 8 are written by Script177_fn_SetFlagBit and Script201_fn_SetFlagBit.
LEVEL_FLAG_WORD(LevelFlagsA_fn_SetFlag, LevelFlagsE_fn_bIsFlagSet, 0)
LEVEL_FLAG_WORD(fn_SetStateBit, LevelFlagsC_fn_bIsFlagSet, 1)
LEVEL_FLAG_WORD(Script177_fn_SetFlagBit, fni_TestStateBitA, 2)
LEVEL_FLAG_WORD(LevelFlagsH_fn_SetFlag, fno_TestStateBitB, 3)
LEVEL_FLAG_WORD(Script186_fn_SetFlagBit, fni_TestStateBitD, 4)
LEVEL_FLAG_WORD(LevelFlagsG_fn_SetFlag, fno_TestStateBitC, 5)
LEVEL_FLAG_WORD(LevelFlagsD_fn_SetFlag, LevelFlagsB_fn_bIsFlagSet, 6)
LEVEL_FLAG_WORD(Script200_fn_SetFlagBit, LevelFlagsJ_fn_bIsFlagSet, 7)
LEVEL_FLAG_WORD(Script201_fn_SetFlagBit, fno_TestStateBitE, 8)
LEVEL_FLAG_WORD(LevelFlagsF_fn_SetFlag, LevelFlagsF_fn_bIsFlagSet, 9)
LEVEL_FLAG_WORD(LevelFlagsI_fn_SetFlag, LevelFlagsI_fn_bIsFlagSet, 11)
LEVEL_FLAG_WORD(Script200_fn_SetFlagBit2, Script200_fn_GetFlagBit, 12)
LEVEL_FLAG_WORD(Script200_fn_SetFlagBit3, Script200_fn_GetFlagBit2, 13)

LEVEL_FLAG_PAIR(fn_SetStateBit64A, fni_TestStateBit64B, 11, 12)
LEVEL_FLAG_PAIR(fn_SetStateBit64B, fni_TestStateBit64C, 3, 9)
LEVEL_FLAG_PAIR(fn_SetStateBit64C, fni_TestStateBit64D, 6, 7)
LEVEL_FLAG_PAIR(fn_SetStateBit64D, fno_TestStateBit64, 4, 5)
LEVEL_FLAG_PAIR(fn_SetStateBit64E, fni_TestStateBit64, 10, 14)
LEVEL_FLAG_PAIR_TEST(fni_TestStateBit64E, 2, 8)

void Script212_fn_iCountFlags(OBJ_tdst_GameObject *object, int32_t *out) {
    *out = 0;
    // Counts in word 6, giving 0 to 3: bits 13 and 15 set give 2. The tester returns a mask, so
    // each hit adds one instead of its value.
    for (int32_t bit : {13, 14, 15}) {
        int32_t set = 0;
        LevelFlagsB_fn_bIsFlagSet(object, &set, bit);
        if (set) ++*out;
    }
}
