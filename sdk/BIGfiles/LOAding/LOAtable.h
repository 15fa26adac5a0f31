// Sorted pair tables: arrays of (32-bit key, 32-bit value) pairs kept in
// unsigned key order and searched by halving. The archive's key table, the
// streaming index, the world-list index and the key loader's address tables
// are such tables. Arrays come from the default allocator.
//
// A search leaves its insertion point (the last pair whose key is below the
// searched one) in a module global that insert and delete read, so the tables
// are not reentrant; callers run on one loading thread at a time. A stored value
// of 0xFFFFFFFF cannot be told from an absent key.
//
// Bulk filling: turn the sorted-insert switch off, append every pair, turn it on
// again and sort once.
#pragma once

#include <cstdint>

struct LOA_tdst_Pair {
    uint32_t ul_Key;
    uint32_t ul_Value;
};

struct LOA_tdst_Table {
    LOA_tdst_Pair *p_Pairs;
    int32_t i_Count;
    int32_t i_Capacity;
    int32_t i_Step;
};

constexpr uint32_t LOA_NotFound = 0xFFFFFFFFu;

extern bool LOA_gb_SortedInsert;

void LOA_TableInit(LOA_tdst_Table *table, int32_t n);
void LOA_TableFree(LOA_tdst_Table *table);
// The value stored for the key, or LOA_NotFound.
uint32_t LOA_BinarySearch(uint32_t key, LOA_tdst_Table *table);
void LOA_TableInsert(uint32_t key, uint32_t value, LOA_tdst_Table *table);
// Removes the key's pair and writes its value; 0 and nothing removed when absent.
void LOA_TableDelete(uint32_t key, LOA_tdst_Table *table, uint32_t *value);
void LOA_TableSort(LOA_tdst_Table *table);
