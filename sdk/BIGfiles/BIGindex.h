// The two index files read when the archive opens.
//
// The streaming index (key 0x0D00C9B6) is an array of {group key, stored size}
// pairs kept as a pair table; a group's size there takes precedence over the
// group's own size word. The world-list index (key 0x0D0A899F) is a count and
// then records {list key, world count n, n world keys}; it is kept as one block
// of host-order words and a pair table from list key to the record's word
// offset in that block. Both are empty when the archive lacks their file, and
// an index whose counts run past its file makes the archive "Big file corrupt".
#pragma once

#include "sdk/BIGfiles/LOAding/LOAtable.h"

#include <cstdint>

extern LOA_tdst_Table BIG_gst_StreamIndex;

// Empties the streaming index with room for n pairs.
void LOA_InitStreamIndex(int32_t n);
void BIG_LoadStreamingIndex();
// The stored size the streaming index gives a group, or -1.
int32_t BIG_StreamIndexSize(uint32_t groupKey);

struct BIG_tdst_WorldList {
    uint32_t ul_Count;
    const uint32_t *pul_Keys;
};

void BIG_LoadWorldListIndex();
// Name map: WOR_FindWorldListEntry = BIG_FindWorldListIndex.
// Fills the list's record and gives true when the index holds the list.
bool BIG_FindWorldListIndex(uint32_t listKey, BIG_tdst_WorldList *list);
void BIG_FreeIndexes();
