/*
 * Checks PtrTable, a growable array of key and value pairs or of single words, in which 0 or a
 * word with low bits 01 marks a free slot. Removing an entry leaves a hole, unless it is the last
 * one, when the end moves back. ul_NbUsed counts the live entries and ul_NbFree the holes, and
 * compaction closes the holes without changing the order. The fixture opens the registry that
 * PtrTable_CompactAll works through before it makes tables. The test keys start at 4 and step by
 * 4, so none of them looks free.
 */
#include "sdk/containers/ptrtable.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// Keys are 4-byte aligned words like the addresses the engine stores.
uint32_t Key(uint32_t i) { return (i + 1) * 4; }

class PtrTableTest : public ::testing::Test {
protected:
    void SetUp() override { PtrTable_InitRegistry(); }
    void TearDown() override {
        for (PtrTable &t : tables) PtrTable_Destroy(&t);
        PtrTable_CloseRegistry();
    }

    PtrTable *Pairs(uint32_t capacity, uint32_t live, float threshold = 0.1f) {
        tables.emplace_back();
        PtrTable *t = &tables.back();
        PtrTable_Init(t, capacity, threshold);
        for (uint32_t i = 0; i < live; i++) PtrTable_Add(t, Key(i), i);
        return t;
    }

    PtrTable *Words(uint32_t capacity, uint32_t live) {
        tables.emplace_back();
        PtrTable *t = &tables.back();
        PtrTable_InitWords(t, capacity, 0.1f);
        for (uint32_t i = 0; i < live; i++) PtrTable_AddWord(t, Key(i));
        return t;
    }

    static std::vector<uint32_t> LiveKeys(const PtrTable *t) {
        std::vector<uint32_t> keys;
        uint32_t width = t->uc_Kind == PtrTable_Ci_Pairs ? 2 : 1;
        // A pair is two words, key first, so a step of 2 skips the value words, which may look
        // free: the values 0, 1 and 5 all do.
        for (uint32_t *slot = t->pul_Base; slot < t->pul_End; slot += width) {
            if (!PtrTable_IsFree(*slot)) keys.push_back(*slot);
        }
        return keys;
    }

    static uint32_t UsedSlots(const PtrTable *t) {
        return uint32_t(t->pul_End - t->pul_Base) / (t->uc_Kind == PtrTable_Ci_Pairs ? 2 : 1);
    }

    // Removes every stride-th live entry from the front, leaving that many holes.
    static void PunchHoles(PtrTable *t, uint32_t holes) {
        // The last entry must stay out of reach, as removing it would move the end back and leave
        // no hole: 5 holes in 20 entries take indexes 0, 3, 6, 9 and 12.
        for (uint32_t i = 0; i < holes; i++) PtrTable_RemoveKey(t, Key(i * 3));
    }

    // A deque keeps its elements in place when one is added at the back, so the pointers that
    // Pairs and Words return stay valid; a vector could move the tables.
    std::deque<PtrTable> tables;
};

TEST(PtrTableFreeSlot, ZeroAndLowBits01AreFree) {
    EXPECT_TRUE(PtrTable_IsFree(0));
    EXPECT_TRUE(PtrTable_IsFree(1));
    EXPECT_TRUE(PtrTable_IsFree(0x1005));
    EXPECT_FALSE(PtrTable_IsFree(4));
    EXPECT_FALSE(PtrTable_IsFree(3));
    EXPECT_FALSE(PtrTable_IsFree(0x1002));
}

TEST_F(PtrTableTest, CapacityBelowTwoBecomesTwo) {
    PtrTable *t = Pairs(0, 0);
    EXPECT_EQ(PtrTable_GetCapacity(t), 2u);
    EXPECT_EQ(t->pul_End, t->pul_Base);
    EXPECT_EQ(t->uc_Kind, PtrTable_Ci_Pairs);
    EXPECT_EQ(PtrTable_GetCapacity(Words(1, 0)), 2u);
}

TEST_F(PtrTableTest, FullTableGrowsByAtLeastFiftyOrTenPercentKeepingEntries) {
    struct Case {
        uint32_t live;
        uint32_t grown;
    } cases[] = {{2, 52}, {10, 60}, {100, 150}, {600, 661}, {1000, 1101}};
    // Small tables gain 50 slots, as 10 becomes 60. Once a tenth is more than that, the gain is a
    // tenth plus one: 600 + 60 + 1 = 661 and 1000 + 100 + 1 = 1101.
    for (const Case &c : cases) {
        PtrTable *t = Pairs(c.live, c.live);
        ASSERT_EQ(PtrTable_GetCapacity(t), c.live);
        PtrTable_Add(t, Key(c.live), c.live);
        EXPECT_EQ(PtrTable_GetCapacity(t), c.grown) << c.live << " live";
        ASSERT_EQ(t->ul_NbUsed, c.live + 1);
        for (uint32_t i = 0; i <= c.live; i++) {
            ASSERT_EQ(PairTable_FindIndex(t, Key(i)), int32_t(i));
            ASSERT_EQ(PairTable_FindEntry(t, Key(i))->ul_Value, i);
        }
    }
}

TEST_F(PtrTableTest, GrowthCountsHolesAsEntries) {
    PtrTable *t = Pairs(600, 600);
    PunchHoles(t, 60);
    ASSERT_EQ(t->ul_NbFree, 60u);
    PtrTable_Add(t, Key(600), 600);
    // 540 live entries and 60 holes fill all 600 slots, so the result is that of 600 live entries.
    // Adding does not reuse a hole; it needs a slot at the end.
    EXPECT_EQ(PtrTable_GetCapacity(t), 661u);
}

TEST_F(PtrTableTest, ResizeRules) {
    struct Case {
        uint32_t capacity, used, requested, expected, end;
    } cases[] = {
        {10, 5, 30, 60, 5},     // within 50 of the capacity: capacity + 50
        {10, 5, 100, 100, 5},   // far enough: as asked
        {200, 150, 100, 100, 99}, // shrinking below the used part keeps capacity - 1 slots
        {2, 0, 0, 52, 0},
    };
    // The requested size is not taken literally when it is close: 30 is 20 away from 10, so the
    // table gets 10 + 50 = 60, and 0 is 2 away from 2 and gives 52. Cutting 200 to 100 drops
    // entries 99 to 149 and leaves the rest at their indexes.
    for (const Case &c : cases) {
        PtrTable *t = Pairs(c.capacity, c.used);
        PtrTable_Resize(t, c.requested);
        EXPECT_EQ(PtrTable_GetCapacity(t), c.expected) << c.requested;
        EXPECT_EQ(UsedSlots(t), c.end) << c.requested;
        for (uint32_t i = 0; i < c.end; i++) ASSERT_EQ(PtrTable_FirstPair(t)[i].ul_Key, Key(i));
    }
}

TEST_F(PtrTableTest, RemovingTheLastPairMovesTheEndBackWithoutAHole) {
    PtrTable *t = Pairs(8, 3);
    PtrTable_tdst_Pair *last = PtrTable_FirstPair(t) + 2;
    EXPECT_EQ(PtrTable_RemoveAt(t, last), last);
    EXPECT_EQ(PtrTable_EndPair(t), last);
    EXPECT_EQ(t->ul_NbUsed, 2u);
    EXPECT_EQ(t->ul_NbFree, 0u);
    // The slot is now past the end but still gets the free mark 1 and a zero value, as an inner
    // hole does.
    EXPECT_EQ(last->ul_Key, 1u);
    EXPECT_EQ(last->ul_Value, 0u);
}

TEST_F(PtrTableTest, RemovingAnInnerPairLeavesAHoleThatFindSkips) {
    PtrTable *t = Pairs(8, 4);
    PtrTable_tdst_Pair *removed = PtrTable_RemoveKey(t, Key(1));
    EXPECT_EQ(removed, PtrTable_FirstPair(t) + 1);
    EXPECT_EQ(removed->ul_Key, 1u);
    EXPECT_EQ(removed->ul_Value, 0u);
    EXPECT_EQ(t->ul_NbUsed, 3u);
    EXPECT_EQ(t->ul_NbFree, 1u);
    EXPECT_EQ(UsedSlots(t), 4u);
    EXPECT_EQ(PairTable_FindIndex(t, Key(1)), -1);
    EXPECT_EQ(PairTable_FindEntry(t, Key(1)), nullptr);
    EXPECT_EQ(PairTable_FindIndex(t, Key(2)), 2);
    // Removing the hole again changes no count.
    PtrTable_RemoveAt(t, removed);
    EXPECT_EQ(t->ul_NbFree, 1u);
    EXPECT_EQ(t->ul_NbUsed, 3u);
    // A hole that becomes the last slot gives its place back to the end.
    PtrTable_RemoveKey(t, Key(3));
    PtrTable_RemoveKey(t, Key(2));
    // Key(0) and the old hole are left. Removing Key(2) moved the end back by its own slot and did
    // not go on over the hole before it.
    EXPECT_EQ(UsedSlots(t), 2u);
    PtrTable_RemoveAt(t, removed);
    EXPECT_EQ(UsedSlots(t), 1u);
    EXPECT_EQ(t->ul_NbFree, 0u);
    EXPECT_EQ(t->ul_NbUsed, 1u);
}

TEST_F(PtrTableTest, RemovingAnAbsentKeyReturnsTheEnd) {
    PtrTable *t = Pairs(8, 3);
    // A removal that finds nothing answers with the end, not with null as PairTable_FindEntry
    // does.
    EXPECT_EQ(PtrTable_RemoveKey(t, 0x1000), PtrTable_EndPair(t));
    EXPECT_EQ(t->ul_NbUsed, 3u);
    PtrTable *words = Words(4, 2);
    EXPECT_EQ(PtrTable_RemoveWord(words, 0x1000), words->pul_End);
    EXPECT_EQ(words->ul_NbUsed, 2u);
}

TEST_F(PtrTableTest, CompactAllUsesTheHoleRatioThreshold) {
    struct Case {
        uint32_t holes;
        bool compacted;
    } cases[] = {{11, true}, {10, false}};
    // The ratio is holes over live entries and must exceed 0.1: 11 / 100 does, 10 / 100 does not.
    // Taken over all 111 slots, 11 holes would give 0.099 and be left alone.
    for (const Case &c : cases) {
        PtrTable *t = Pairs(200, 100 + c.holes);
        PunchHoles(t, c.holes);
        ASSERT_EQ(t->ul_NbUsed, 100u);
        std::vector<uint32_t> before = LiveKeys(t);
        PtrTable_CompactAll();
        EXPECT_EQ(t->ul_NbFree, c.compacted ? 0u : c.holes) << c.holes;
        EXPECT_EQ(UsedSlots(t), c.compacted ? 100u : 100u + c.holes) << c.holes;
        EXPECT_EQ(LiveKeys(t), before);
        if (c.compacted) {
            for (uint32_t i = 0; i < 100; i++) ASSERT_EQ(PtrTable_FirstPair(t)[i].ul_Key, before[i]);
        }
        PtrTable_Clear(t);
    }
}

TEST_F(PtrTableTest, CompactAllSkipsUnregisteredAndEmptyTablesButEmptiesHoleOnlyTables) {
    PtrTable *unregistered = Pairs(50, 20, 1.0f);
    PunchHoles(unregistered, 5);
    PtrTable *empty = Pairs(10, 0);
    PtrTable *holesOnly = Pairs(10, 2);
    PtrTable_RemoveKey(holesOnly, Key(0));
    // Key(0) left a hole, and Key(1), being last, moves the end back, so one slot remains with no
    // live entry. A ratio over 0 live entries has no value, which makes this a case of its own.
    PtrTable_RemoveKey(holesOnly, Key(1));
    ASSERT_EQ(holesOnly->ul_NbUsed, 0u);
    ASSERT_EQ(holesOnly->ul_NbFree, 1u);

    PtrTable_CompactAll();
    EXPECT_EQ(unregistered->ul_NbFree, 5u);
    EXPECT_EQ(empty->pul_End, empty->pul_Base);
    EXPECT_EQ(holesOnly->ul_NbFree, 0u);
    EXPECT_EQ(holesOnly->pul_End, holesOnly->pul_Base);
}

TEST_F(PtrTableTest, CompactionKeepsOrderAndClearsTrailingHoles) {
    PtrTable *t = Pairs(16, 10);
    for (uint32_t i : {0u, 2u, 3u, 7u, 9u}) PtrTable_RemoveKey(t, Key(i));
    // Removing Key(9) moved the end back, leaving 4 holes among 5 live entries.
    ASSERT_EQ(t->ul_NbFree, 4u);
    PtrTable_Compact(t);
    EXPECT_EQ(t->ul_NbFree, 0u);
    EXPECT_EQ(t->ul_NbUsed, 5u);
    ASSERT_EQ(UsedSlots(t), 5u);
    std::vector<uint32_t> expected = {Key(1), Key(4), Key(5), Key(6), Key(8)};
    for (uint32_t i = 0; i < 5; i++) {
        EXPECT_EQ(PtrTable_FirstPair(t)[i].ul_Key, expected[i]);
        // Each value was stored as the index i of Key(i), so the sum gives it back: Key(4) is 20,
        // and 20 / 4 - 1 = 4.
        EXPECT_EQ(PtrTable_FirstPair(t)[i].ul_Value, (expected[i] / 4) - 1) << "value word moves with its key";
    }
}

TEST_F(PtrTableTest, CompactionDropsOneUncountedHole) {
    // A live entry whose key is 0 looks like a hole that the free count does not know.
    PtrTable *t = Pairs(8, 0);
    PtrTable_Add(t, Key(0), 0);
    PtrTable_Add(t, 0, 1);
    PtrTable_Add(t, Key(2), 2);
    ASSERT_EQ(t->ul_NbFree, 0u);
    PtrTable_Compact(t);
    // The slot goes although ul_NbFree is 0, so compaction looks at the key words and does not
    // stop at a zero count.
    ASSERT_EQ(UsedSlots(t), 2u);
    EXPECT_EQ(PtrTable_FirstPair(t)[0].ul_Key, Key(0));
    EXPECT_EQ(PtrTable_FirstPair(t)[1].ul_Key, Key(2));
}

TEST_F(PtrTableTest, WordTablesRemoveAndCompactLikePairTables) {
    PtrTable *t = Words(4, 6);
    EXPECT_EQ(t->uc_Kind, PtrTable_Ci_Words);
    EXPECT_EQ(PtrTable_GetCapacity(t), 54u);
    uint32_t *last = t->pul_Base + 5;
    EXPECT_EQ(PtrTable_RemoveWordAt(t, last), last);
    EXPECT_EQ(t->pul_End, last);
    EXPECT_EQ(*last, Key(5)) << "a removed last word slot is not rewritten";
    uint32_t *inner = PtrTable_FindWord(t, Key(1));
    ASSERT_EQ(inner, t->pul_Base + 1);
    PtrTable_RemoveWord(t, Key(1));
    // An inner word, unlike the last one, has to be overwritten with the free mark, or searches
    // would still find it.
    EXPECT_EQ(*inner, 1u);
    EXPECT_EQ(PtrTable_FindWord(t, Key(1)), nullptr);
    EXPECT_EQ(t->ul_NbFree, 1u);
    PtrTable_CompactWords(t);
    EXPECT_EQ(LiveKeys(t), (std::vector<uint32_t>{Key(0), Key(2), Key(3), Key(4)}));
    EXPECT_EQ(t->pul_End, t->pul_Base + 4);
}

TEST_F(PtrTableTest, ClearAndDestroy) {
    PtrTable *t = Pairs(8, 5);
    PtrTable_RemoveKey(t, Key(1));
    PtrTable_Clear(t);
    EXPECT_EQ(t->pul_End, t->pul_Base);
    EXPECT_EQ(t->ul_NbUsed, 0u);
    EXPECT_EQ(t->ul_NbFree, 0u);

    PtrTable destroyed;
    PtrTable_Init(&destroyed, 8, 0.1f);
    PtrTable_Add(&destroyed, Key(0), 0);
    PtrTable_Destroy(&destroyed);
    EXPECT_EQ(destroyed.pul_Base, nullptr);
    EXPECT_EQ(destroyed.pul_End, nullptr);
    EXPECT_EQ(destroyed.pul_Last, nullptr);
    EXPECT_EQ(destroyed.ul_NbUsed, 0u);
    // The registry no longer lists it: compacting everything does not touch it.
    destroyed.ul_NbFree = 1;
    // With no live entry and one hole, a listed table would be emptied and its count set to 0, as
    // the holes-only table is, so a count still at 1 shows that it was passed over.
    PtrTable_CompactAll();
    EXPECT_EQ(destroyed.ul_NbFree, 1u);
}

} // namespace
