/*
 * Checks a table of key and value pairs: sorted insert, replacement, lookup, deletion, bulk fill
 * and the refusal when full. Each test sets up its own table with LOA_TableInit and ends with
 * LOA_TableFree. The global LOA_gb_SortedInsert chooses whether an insert keeps the order or
 * appends; after appending, LOA_TableSort has to run before a binary search can find keys.
 */
#include "big_test_support.h"

#include "sdk/BIGfiles/LOAding/LOAtable.h"

#include <vector>

namespace {

std::vector<uint32_t> Keys(const LOA_tdst_Table &table) {
    std::vector<uint32_t> keys;
    for (int i = 0; i < table.i_Count; ++i) keys.push_back(table.p_Pairs[i].ul_Key);
    return keys;
}

TEST(PairTable, SortedInsertKeepsUnsignedOrderAndReplaces) {
    LOA_tdst_Table table;
    LOA_TableInit(&table, 2);
    // Five pairs at a step of 2 end with a capacity of 6. The two keys above 0x7FFFFFFF would come
    // first if keys were compared as signed.
    for (uint32_t key : {5u, 0x80000000u, 1u, 0xFFFFFFFEu, 3u}) LOA_TableInsert(key, key + 1, &table);
    EXPECT_EQ(Keys(table), (std::vector<uint32_t>{1, 3, 5, 0x80000000u, 0xFFFFFFFEu}));
    EXPECT_EQ(table.i_Capacity, 6) << "grows by the step";
    LOA_TableInsert(3, 99, &table);
    EXPECT_EQ(table.i_Count, 5);
    EXPECT_EQ(LOA_BinarySearch(3, &table), 99u);
    EXPECT_EQ(LOA_BinarySearch(0x80000000u, &table), 0x80000001u);
    EXPECT_EQ(LOA_BinarySearch(4, &table), LOA_NotFound);
    EXPECT_EQ(LOA_BinarySearch(0, &table), LOA_NotFound);
    EXPECT_EQ(LOA_BinarySearch(0xFFFFFFFFu, &table), LOA_NotFound);
    LOA_TableFree(&table);
    EXPECT_EQ(table.p_Pairs, nullptr);
    EXPECT_EQ(table.i_Count, 0);
}

TEST(PairTable, DeleteGivesTheValueOrZero) {
    LOA_tdst_Table table;
    LOA_TableInit(&table, 4);
    uint32_t value = 7;
    LOA_TableDelete(1, &table, &value);
    EXPECT_EQ(value, 0u) << "empty table";
    for (uint32_t key : {10u, 20u, 30u}) LOA_TableInsert(key, key * 2, &table);
    LOA_TableDelete(25, &table, &value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(table.i_Count, 3);
    LOA_TableDelete(20, &table, &value);
    EXPECT_EQ(value, 40u);
    EXPECT_EQ(Keys(table), (std::vector<uint32_t>{10, 30}));
    LOA_TableFree(&table);
}

TEST(PairTable, BulkFillAppendsThenSorts) {
    LOA_tdst_Table table;
    LOA_TableInit(&table, 0);
    table.i_Step = 3;
    // The flag is global, so it is set back right after the fill; left false, later inserts into
    // other tables would append too.
    LOA_gb_SortedInsert = false;
    for (uint32_t key : {9u, 2u, 9u, 0xF0000000u, 4u}) LOA_TableInsert(key, 1, &table);
    LOA_gb_SortedInsert = true;
    EXPECT_EQ(Keys(table), (std::vector<uint32_t>{9, 2, 9, 0xF0000000u, 4}));
    LOA_TableSort(&table);
    EXPECT_EQ(Keys(table), (std::vector<uint32_t>{2, 4, 9, 9, 0xF0000000u})) << "duplicates stay";
    LOA_TableFree(&table);
}

TEST(PairTable, FullTableWithoutStepIsRefused) {
    // The hook turns the fatal error into a C++ exception that EXPECT_THROW can catch.
    BIG_SetFatalHook(bigtest::ThrowFatal);
    LOA_tdst_Table table;
    LOA_TableInit(&table, 0);
    EXPECT_THROW(LOA_TableInsert(1, 1, &table), bigtest::Fatal);
    BIG_SetFatalHook(nullptr);
    LOA_TableFree(&table);
}

} // namespace
