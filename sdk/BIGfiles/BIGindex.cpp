/*
 * Loads two optional index files through the key table and answers lookups in them by binary
 * search. Each loader fills its table with sorted insertion off and sorts it afterwards, so the
 * archive's key table must be complete before loading and no lookup may come in between. The
 * streaming index is copied into its table and its file block freed, while the world-list block
 * stays allocated because lookups return pointers into it.
 */
#include "sdk/BIGfiles/BIGindex.h"

#include "base/memory/allocator.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"

LOA_tdst_Table BIG_gst_StreamIndex;

namespace {

constexpr int32_t kWorldListRoom = 10;

// Maps a list key to the word offset of its record in g_worldListWords.
LOA_tdst_Table g_worldLists;
uint32_t *g_worldListWords = nullptr; // the index file in host order
uint32_t g_worldListWordCount = 0;

// Reads the index file of a key into a new block; null when the archive lacks it.
uint32_t *ReadIndexFile(uint32_t key, uint32_t *length) {
    *length = 0;
    uint32_t position = BIG_FindKeyPosition(key);
    if (position == LOA_NotFound) return nullptr;
    return static_cast<uint32_t *>(BIG_ReadFileAtPosAlloc(position, length, 1));
}

} // namespace

void LOA_InitStreamIndex(int32_t n) {
    LOA_TableFree(&BIG_gst_StreamIndex);
    LOA_TableInit(&BIG_gst_StreamIndex, n);
}

void BIG_LoadStreamingIndex() {
    uint32_t length;
    uint32_t *words = ReadIndexFile(BIG_Cul_StreamingIndexKey, &length);
    // A missing file gives length 0 and so an empty table; trailing bytes short of a full pair are
    // ignored.
    uint32_t pairs = length / 8;
    LOA_InitStreamIndex(int32_t(pairs));
    LOA_gb_SortedInsert = false;
    for (uint32_t i = 0; i < pairs; ++i)
        LOA_TableInsert(BIG_Get32(&words[2 * i]), BIG_Get32(&words[2 * i + 1]), &BIG_gst_StreamIndex);
    LOA_gb_SortedInsert = true;
    LOA_TableSort(&BIG_gst_StreamIndex);
    Mem_Free(words);
}

int32_t BIG_StreamIndexSize(uint32_t groupKey) {
    uint32_t size = LOA_BinarySearch(groupKey, &BIG_gst_StreamIndex);
    // Clearing the top bit keeps a found size from being negative, so -1 can only mean not found.
    return size == LOA_NotFound ? -1 : int32_t(size & 0x7FFFFFFF);
}

void BIG_LoadWorldListIndex() {
    uint32_t length;
    g_worldListWords = ReadIndexFile(BIG_Cul_WorldListIndexKey, &length);
    g_worldListWordCount = length / 4;
    uint32_t *words = g_worldListWords;
    uint32_t total = g_worldListWordCount;
    // Converted once in place, so the code below and BIG_FindWorldListIndex read the words
    // directly.
    for (uint32_t i = 0; i < total; ++i) words[i] = BIG_Order32(words[i]);
    uint32_t count = total ? words[0] : 0;
    // Each record takes at least two words. With 7 words in all, a count of 3 can fit but 4 is
    // refused, which also limits the table's size.
    if (count > total / 2) BIG_Fatal("Big file corrupt", "world-list index count larger than its file");
    LOA_TableInit(&g_worldLists, count ? int32_t(count) : kWorldListRoom);
    LOA_gb_SortedInsert = false;
    uint32_t at = 1;
    for (uint32_t i = 0; i < count; ++i) {
        // at never exceeds total, so the first test proves that the record's two leading words
        // exist and that total - at - 2 can't wrap. With total 6, at 1 and n 3, exactly 3 words
        // remain and at moves to 6.
        if (total - at < 2 || words[at + 1] > total - at - 2)
            BIG_Fatal("Big file corrupt", "world-list index record outside its file");
        LOA_TableInsert(words[at], at, &g_worldLists);
        at += 2 + words[at + 1];
    }
    LOA_gb_SortedInsert = true;
    LOA_TableSort(&g_worldLists);
}

bool BIG_FindWorldListIndex(uint32_t listKey, BIG_tdst_WorldList *list) {
    uint32_t at = LOA_BinarySearch(listKey, &g_worldLists);
    if (at == LOA_NotFound) return false;
    list->ul_Count = g_worldListWords[at + 1];
    // Points into the shared block, so the list is valid only until BIG_FreeIndexes. When the key
    // isn't found, list is left unchanged.
    list->pul_Keys = &g_worldListWords[at + 2];
    return true;
}

void BIG_FreeIndexes() {
    LOA_TableFree(&BIG_gst_StreamIndex);
    LOA_TableFree(&g_worldLists);
    Mem_Free(g_worldListWords);
    g_worldListWords = nullptr;
    g_worldListWordCount = 0;
}
