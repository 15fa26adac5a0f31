/*
 * Keeps arrays of pairs that grow on demand, with the search as the hub. Insert and delete run it
 * first, then take their position from g_insertionPoint rather than from its result. That global
 * describes only the latest search, so it must be read before another one runs, on whichever
 * table.
 */
#include "sdk/BIGfiles/LOAding/LOAtable.h"

#include "base/memory/allocator.h"
#include "sdk/BIGfiles/BIGio.h"

#include <cstdlib>
#include <cstring>

bool LOA_gb_SortedInsert = true;

namespace {

// Index of the last pair whose key is below the last searched key, -1 for none.
int32_t g_insertionPoint = -1;

int ComparePairs(const void *a, const void *b) {
    uint32_t ka = static_cast<const LOA_tdst_Pair *>(a)->ul_Key;
    uint32_t kb = static_cast<const LOA_tdst_Pair *>(b)->ul_Key;
    // Compared rather than subtracted, because the difference of two unsigned keys may not fit an
    // int.
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

// Adds i_Step slots at a time: a table made for 100 pairs goes to 200, then 300. The sum is formed
// in 64 bits so the size test sees the real byte count before it is cut to 32.
void Grow(LOA_tdst_Table *table) {
    if (table->i_Step <= 0) BIG_Fatal("Pair table full", "growth step 0");
    int64_t capacity = int64_t(table->i_Capacity) + table->i_Step;
    if (capacity * int64_t(sizeof(LOA_tdst_Pair)) > 0xFFFFFFFFll) BIG_Fatal("Not enough memory", "pair table");
    uint32_t bytes = uint32_t(capacity * sizeof(LOA_tdst_Pair));
    table->p_Pairs = static_cast<LOA_tdst_Pair *>(
        table->i_Count == 0 && !table->p_Pairs ? Allocator::Allocate(Mem_GetDefaultAllocator(), bytes)
                                               : Allocator::Reallocate(Mem_GetDefaultAllocator(), table->p_Pairs, bytes));
    table->i_Capacity = int32_t(capacity);
}

} // namespace

void LOA_TableInit(LOA_tdst_Table *table, int32_t n) {
    if (n < 0) n = 0;
    table->p_Pairs = n ? static_cast<LOA_tdst_Pair *>(
                             Allocator::Allocate(Mem_GetDefaultAllocator(), uint32_t(n) * sizeof(LOA_tdst_Pair)))
                       : nullptr;
    table->i_Count = 0;
    table->i_Capacity = n;
    table->i_Step = n;
}

// i_Step is kept, so a freed table can be filled again: the next insert allocates i_Step slots.
void LOA_TableFree(LOA_tdst_Table *table) {
    Mem_Free(table->p_Pairs);
    table->p_Pairs = nullptr;
    table->i_Count = 0;
    table->i_Capacity = 0;
}

// Finds the first pair not below the key. With keys 10, 20, 30, searching 25 ends with lo = hi =
// 2, insertion point 1 and LOA_NotFound.
uint32_t LOA_BinarySearch(uint32_t key, LOA_tdst_Table *table) {
    int32_t lo = 0, hi = table->i_Count;
    while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        if (table->p_Pairs[mid].ul_Key < key) lo = mid + 1;
        else hi = mid;
    }
    g_insertionPoint = lo - 1;
    if (lo < table->i_Count && table->p_Pairs[lo].ul_Key == key) return table->p_Pairs[lo].ul_Value;
    return LOA_NotFound;
}

void LOA_TableInsert(uint32_t key, uint32_t value, LOA_tdst_Table *table) {
    int32_t at = table->i_Count;
    if (LOA_gb_SortedInsert) {
        LOA_BinarySearch(key, table);
        at = g_insertionPoint + 1;
        if (at < table->i_Count && table->p_Pairs[at].ul_Key == key) {
            table->p_Pairs[at].ul_Value = value;
            return;
        }
    }
    if (table->i_Count >= table->i_Capacity) Grow(table);
    std::memmove(table->p_Pairs + at + 1, table->p_Pairs + at, size_t(table->i_Count - at) * sizeof(LOA_tdst_Pair));
    table->p_Pairs[at] = {key, value};
    ++table->i_Count;
}

void LOA_TableDelete(uint32_t key, LOA_tdst_Table *table, uint32_t *value) {
    *value = 0;
    if (table->i_Count == 0) return;
    LOA_BinarySearch(key, table);
    int32_t at = g_insertionPoint + 1;
    // Tests the key itself, not the search result, so a pair holding 0xFFFFFFFF can still be
    // removed.
    if (at >= table->i_Count || table->p_Pairs[at].ul_Key != key) return;
    *value = table->p_Pairs[at].ul_Value;
    std::memmove(table->p_Pairs + at, table->p_Pairs + at + 1, size_t(table->i_Count - at - 1) * sizeof(LOA_tdst_Pair));
    --table->i_Count;
}

// qsort promises no order among equal keys, so duplicates appended in bulk may end up either way
// round.
void LOA_TableSort(LOA_tdst_Table *table) {
    if (table->i_Count > 1) std::qsort(table->p_Pairs, size_t(table->i_Count), sizeof(LOA_tdst_Pair), ComparePairs);
}
