// Engine pointer tables: slot arrays that tolerate holes.
//
// A PtrTable is one array of slots from the default allocator. Kind 30 tables
// hold pairs (a key word and a value word), kind 20 tables one word per slot.
// Words are 32 bits: an address goes in through Mem_PtrToWord. A slot is free
// when its (first) word is 0 or has its two low bits equal to 01; removal
// writes 1 and never moves other entries, so the table keeps holes between its
// base and its end until it is compacted. Compaction is stable.
//
// Every table created with a threshold other than exactly 1.0 is listed in one
// process-wide registry, and PtrTable_CompactAll (run once per frame by the
// main loop while the world loader streams) compacts each listed table whose
// holes / live entries ratio exceeds its threshold. The tables and the registry
// belong to the engine thread; nothing is locked.
#pragma once

#include <cstdint>

constexpr uint8_t PtrTable_Ci_Words = 20;
constexpr uint8_t PtrTable_Ci_Pairs = 30;

struct PtrTable_tdst_Pair {
    uint32_t ul_Key;
    uint32_t ul_Value;
};

struct PtrTable {
    uint32_t *pul_Last;  // the last slot of the array
    uint32_t *pul_End;   // first slot after the used part
    uint32_t ul_NbFree;  // holes inside the used part
    uint32_t ul_NbUsed;  // live entries inside the used part
    uint32_t *pul_Base;  // first slot
    uint8_t uc_Kind;     // PtrTable_Ci_Words or PtrTable_Ci_Pairs
    float f_Threshold;   // compacted when free / used exceeds it
};

inline bool PtrTable_IsFree(uint32_t word) { return word == 0 || (word & 3) == 1; }

// Pair tables (kind 30).
void PtrTable_Init(PtrTable *table, uint32_t capacity, float threshold);
PtrTable_tdst_Pair *PtrTable_Add(PtrTable *table, uint32_t key, uint32_t value);
void PtrTable_Resize(PtrTable *table, uint32_t capacity);
PtrTable_tdst_Pair *PtrTable_RemoveAt(PtrTable *table, PtrTable_tdst_Pair *slot);
// The removed slot, or the end position when the key is absent.
PtrTable_tdst_Pair *PtrTable_RemoveKey(PtrTable *table, uint32_t key);
int32_t PairTable_FindIndex(const PtrTable *table, uint32_t key);
PtrTable_tdst_Pair *PairTable_FindEntry(const PtrTable *table, uint32_t key);
void PtrTable_Compact(PtrTable *table);

inline PtrTable_tdst_Pair *PtrTable_FirstPair(const PtrTable *table) {
    return reinterpret_cast<PtrTable_tdst_Pair *>(table->pul_Base);
}
inline PtrTable_tdst_Pair *PtrTable_EndPair(const PtrTable *table) {
    return reinterpret_cast<PtrTable_tdst_Pair *>(table->pul_End);
}

// One-word tables (kind 20).
void PtrTable_InitWords(PtrTable *table, uint32_t capacity, float threshold);
uint32_t *PtrTable_AddWord(PtrTable *table, uint32_t word);
void PtrTable_ResizeWords(PtrTable *table, uint32_t capacity);
uint32_t *PtrTable_RemoveWordAt(PtrTable *table, uint32_t *slot);
uint32_t *PtrTable_RemoveWord(PtrTable *table, uint32_t word);
uint32_t *PtrTable_FindWord(const PtrTable *table, uint32_t word);
void PtrTable_CompactWords(PtrTable *table);

// Both kinds.
uint32_t PtrTable_GetCapacity(const PtrTable *table);
void PtrTable_Clear(PtrTable *table);
void PtrTable_Destroy(PtrTable *table);

void PtrTable_InitRegistry();
void PtrTable_CloseRegistry();
void PtrTable_Unregister(PtrTable *table);
void PtrTable_CompactAll();
