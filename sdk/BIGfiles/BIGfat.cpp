// Reading the FAT descriptor chain and the file tables into the key table.
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/BIGlocal.h"
#include "sdk/BIGfiles/BIGopen.h"

#include "base/memory/allocator.h"

#include <algorithm>

namespace {

// Entries read at a time, and therefore the size of the buffer at BIG_gst.dst_FileTable.
constexpr uint32_t kTableChunk = 100;
constexpr uint32_t kKeyTableStep = 200;

// Puts six consecutive 32-bit words, starting at ul_NumEntries, into host order in place, so it
// must run exactly once for each descriptor read.
void OrderDescriptor(BIG_tdst_FatDes *des) {
    uint32_t *words = &des->ul_NumEntries;
    for (int i = 0; i < 6; ++i) words[i] = BIG_Order32(words[i]);
}

// Reads word 9 descriptors: the first behind the header, each next one in the
// 24 bytes before the table its predecessor names (or, at the end of the chain,
// right behind the previous descriptor).
void ReadDescriptors(uint32_t count) {
    BIG_gst.dst_FatTable = static_cast<BIG_tdst_FatDes *>(
        Allocator::Allocate(Mem_GetDefaultAllocator(), count * uint32_t(sizeof(BIG_tdst_FatDes))));
    uint64_t at = sizeof(BIG_tdst_Header);
    for (uint32_t i = 0; i < count; ++i) {
        BIG_tdst_FatDes *des = &BIG_gst.dst_FatTable[i];
        BIG_CheckRange(at, sizeof *des, "Big file corrupt", "FAT descriptor outside the file");
        BIG_ReadAt(at, des, sizeof *des);
        OrderDescriptor(des);
        // The product is 64-bit because the count comes from the file: 0x20000000 entries of 8
        // bytes would wrap to 0 in 32 bits and pass the check.
        BIG_CheckRange(des->ul_PosFat, uint64_t(des->ul_NumEntries) * sizeof(BIG_tdst_File), "Big file corrupt",
                       "file table outside the file");
        if (des->ul_NextPosFat == 0xFFFFFFFFu) {
            at += sizeof *des;
        } else {
            // Guards the subtraction below from wrapping. A next table at 0x1000 puts its
            // descriptor at 0xFE8.
            if (des->ul_NextPosFat < sizeof *des) BIG_Fatal("Big file corrupt", "FAT chain outside the file");
            at = des->ul_NextPosFat - sizeof *des;
        }
    }
}

void ReadFileTable(const BIG_tdst_FatDes &des) {
    // Reads the table in batches, so 250 entries take reads of 100, 100 and 50. ReadDescriptors
    // has already checked that the table lies inside the file.
    for (uint32_t done = 0; done < des.ul_NumEntries;) {
        uint32_t n = std::min(kTableChunk, des.ul_NumEntries - done);
        BIG_ReadAt(uint64_t(des.ul_PosFat) + done * sizeof(BIG_tdst_File), BIG_gst.dst_FileTable,
                   n * uint32_t(sizeof(BIG_tdst_File)));
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t key = BIG_Order32(BIG_gst.dst_FileTable[i].ul_Key);
            // Entries with key 0xFFFFFFFF are left out of the key table. Positions are stored as
            // they come and not range-checked here.
            if (key != 0xFFFFFFFFu) BIG_AddKey(key, BIG_Order32(BIG_gst.dst_FileTable[i].ul_Pos));
        }
        done += n;
    }
}

} // namespace

void BIG_ReadFatTable() {
    const BIG_tdst_Header &header = BIG_gst.st_ToSave;
    // Every descriptor takes 24 bytes and every file at least an 8-byte entry.
    if (header.ul_NumFat > BIG_gst.ull_FileSize / sizeof(BIG_tdst_FatDes))
        BIG_Fatal("Big file corrupt", "FAT count larger than the file");
    // Also bounds the key table's allocation below, whose size comes straight from this header
    // field.
    if (header.ul_MaxFile > BIG_gst.ull_FileSize / sizeof(BIG_tdst_File))
        BIG_Fatal("Big file corrupt", "file count larger than the file");
    ReadDescriptors(header.ul_NumFat);
    BIG_gst.dst_FileTable = static_cast<BIG_tdst_File *>(
        Allocator::Allocate(Mem_GetDefaultAllocator(), kTableChunk * uint32_t(sizeof(BIG_tdst_File))));
    LOA_TableInit(&BIG_gst.st_KeyTable, int32_t(header.ul_MaxFile + 1));
    BIG_gst.st_KeyTable.i_Step = kKeyTableStep;
    // Entries are appended unsorted and sorted once at the end. Lookups use a binary search, so
    // none may run before LOA_TableSort has finished.
    LOA_gb_SortedInsert = false;
    for (uint32_t i = 0; i < header.ul_NumFat; ++i)
        if (BIG_gst.dst_FatTable[i].ul_NumEntries) ReadFileTable(BIG_gst.dst_FatTable[i]);
    LOA_gb_SortedInsert = true;
    LOA_TableSort(&BIG_gst.st_KeyTable);
    Mem_Free(BIG_gst.dst_FileTable);
    // BIG_FreeKeyTable frees this pointer too; clearing it prevents a second free.
    BIG_gst.dst_FileTable = nullptr;
}
