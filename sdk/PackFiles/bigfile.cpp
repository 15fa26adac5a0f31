/*
 * Opens a pack made of a ".big" data file and a ".fat" index and reads its entries through
 * read-ahead streams. PackFile_Open loads the index and sorts it by name, which the binary search
 * in FindEntry depends on. A reader covers one entry and has an empty window until
 * PackReader_Start or PackReader_Seek opens one; reads then move its position through that window.
 * The readers share the single ReadAheadSet, whose Update is called after windows open and data is
 * taken.
 */
#include "sdk/PackFiles/bigfile.h"

#include "base/file/filedevice.h"
#include "base/file/filemanager.h"
#include "base/file/filesource.h"
#include "base/file/nativefile.h"
#include "base/file/path.h"
#include "base/file/readahead.h"
#include "base/file/serializer.h"
#include "base/log.h"
#include "base/memory/allocator.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Five 32-bit words come before each name.
constexpr uint32_t kEntryHeader = 20;

void *Alloc(uint32_t size) { return Allocator::Allocate(Mem_GetDefaultAllocator(), size); }

// Sorting and searching must use the same case-blind comparison, or lookups would miss entries.
bool NameLess(const PackFile_tdst_Entry &a, const PackFile_tdst_Entry &b) {
    return zyl::Path_CompareNoCase(a.sz_Name, b.sz_Name) < 0;
}

const PackFile_tdst_Entry *FindEntry(const PackFile_tdst_Pack *pack, const char *name) {
    const PackFile_tdst_Entry *begin = pack->dst_Entries, *end = begin + pack->ul_Count;
    // Finds the first entry not below the name, which is a match only if it also compares equal.
    const PackFile_tdst_Entry *found = std::lower_bound(
        begin, end, name,
        [](const PackFile_tdst_Entry &entry, const char *key) { return zyl::Path_CompareNoCase(entry.sz_Name, key) < 0; });
    return found != end && zyl::Path_CompareNoCase(found->sz_Name, name) == 0 ? found : nullptr;
}

// The pack has no capacity field, so the caller keeps it between calls: 64, then 128, 256 and so
// on. The entry is copied with its name pointer, and the pack owns that name from here on.
void Append(PackFile_tdst_Pack *pack, uint32_t &capacity, const PackFile_tdst_Entry &entry) {
    if (pack->ul_Count == capacity) {
        capacity = capacity ? capacity * 2 : 64;
        pack->dst_Entries = static_cast<PackFile_tdst_Entry *>(
            Allocator::Reallocate(Mem_GetDefaultAllocator(), pack->dst_Entries, capacity * sizeof(PackFile_tdst_Entry)));
    }
    pack->dst_Entries[pack->ul_Count++] = entry;
}

// Reads every entry of the ".fat"; an entry cut short ends the list and one
// that lies outside the ".big" is left out, each with a logged error.
void ReadFat(PackFile_tdst_Pack *pack, const std::string &path) {
    zyl::FileStream stream(path.c_str());
    zyl::ReadSerializer serializer(&stream);
    uint64_t size = stream.GetSize();
    uint64_t bigSize = pack->pst_Big->GetSize();
    uint32_t capacity = 0;
    while (stream.GetPosition() < size) {
        uint64_t left = size - stream.GetPosition();
        PackFile_tdst_Entry entry;
        if (left < kEntryHeader) {
            LOG_Printf("PackFile: %s is cut short after %u entries\n", path.c_str(), pack->ul_Count);
            return;
        }
        int32_t words[5];
        serializer.ReadArray(words, 5);
        entry.l_Reserved0 = words[0];
        entry.l_Offset = words[1];
        entry.l_Size = words[2];
        entry.l_Reserved1 = words[3];
        entry.l_NameLength = words[4];
        // The header check above keeps the subtraction from wrapping. With 30 bytes left, a name
        // may take at most 10.
        if (entry.l_NameLength <= 0 || uint64_t(entry.l_NameLength) > left - kEntryHeader) {
            LOG_Printf("PackFile: %s has a bad name length %d after %u entries\n", path.c_str(), entry.l_NameLength,
                       pack->ul_Count);
            // Reading cannot go on, since the next entry's start depends on this length.
            return;
        }
        // One byte more than the stored length, for the terminator.
        entry.sz_Name = static_cast<char *>(Alloc(uint32_t(entry.l_NameLength) + 1));
        serializer.ReadArray(entry.sz_Name, uint32_t(entry.l_NameLength));
        entry.sz_Name[entry.l_NameLength] = 0;
        // Added in 64 bits, because two large 32-bit values could overflow and slip under the
        // limit.
        if (entry.l_Offset < 0 || entry.l_Size < 0 || uint64_t(entry.l_Offset) + uint64_t(entry.l_Size) > bigSize) {
            LOG_Printf("PackFile: %s lies outside the .big (offset %d, size %d); left out\n", entry.sz_Name,
                       entry.l_Offset, entry.l_Size);
            // The entry never reaches the pack, so its name is freed here. Its bytes have been
            // read, so the stream already stands at the next entry.
            Mem_Free(entry.sz_Name);
            continue;
        }
        Append(pack, capacity, entry);
    }
}

// Sorts by name, keeping the first of equal names.
void SortAndDropDuplicates(PackFile_tdst_Pack *pack) {
    PackFile_tdst_Entry *begin = pack->dst_Entries, *end = begin + pack->ul_Count;
    // The stable sort leaves equal names in index order, so the one listed first is kept.
    std::stable_sort(begin, end, NameLess);
    PackFile_tdst_Entry *kept = begin;
    for (PackFile_tdst_Entry *entry = begin; entry != end; ++entry) {
        // In sorted order, "not less" means equal: of "A", "a", "b" the second is dropped and its
        // name freed.
        if (kept != begin && !NameLess(kept[-1], *entry)) {
            Mem_Free(entry->sz_Name);
            continue;
        }
        *kept++ = *entry;
    }
    pack->ul_Count = uint32_t(kept - begin);
}

void OpenWindow(PackReader_tdst_Reader *reader, uint32_t offset, uint32_t length) {
    reader->ul_Window = length;
    reader->ul_Position = 0;
    zyl::ReadAheadSet *set = zyl::ReadAheadSet::GetInstance();
    // The offset counts from the start of the entry; adding ul_Start turns it into a position in
    // the ".big".
    set->OpenStream(reader->pst_Stream, uint64_t(reader->ul_Start) + offset, length);
    set->Update();
}

uint32_t TakeFromPack(PackReader_tdst_Reader *reader, uint32_t count, void *buffer) {
    uint32_t got = zyl::ReadAheadSet::GetInstance()->Read(reader->pst_Stream, count, buffer);
    // Advances by what was delivered, which may be less than count.
    reader->ul_Position += got;
    return got;
}

} // namespace

PackFile_tdst_Pack *PackFile_Open(const char *baseName) {
    std::string base = std::string("/disks/") + baseName;
    // Cleared before anything can throw, so that PackFile_Close can take a half-built pack with no
    // file and no entries.
    auto *pack = static_cast<PackFile_tdst_Pack *>(Alloc(sizeof(PackFile_tdst_Pack)));
    *pack = {};
    try {
        // Opened before the index is read, because ReadFat checks entries against its size.
        pack->pst_Big = zyl::FileManager::GetInstance()->Open((base + ".big").c_str(), zyl::kOpenRead | zyl::kOpenExisting);
        ReadFat(pack, base + ".fat");
    } catch (...) {
        // Frees the names and the file gathered so far; the caller gets the exception, not a null
        // pack.
        PackFile_Close(pack);
        throw;
    }
    SortAndDropDuplicates(pack);
    return pack;
}

bool PackFile_Exists(const PackFile_tdst_Pack *pack, const char *name) { return FindEntry(pack, name) != nullptr; }

PackReader_tdst_Reader *PackFile_OpenFile(PackFile_tdst_Pack *pack, const char *name, uint32_t window) {
    const PackFile_tdst_Entry *entry = FindEntry(pack, name);
    if (!entry) return nullptr;
    auto *reader = static_cast<PackReader_tdst_Reader *>(Alloc(sizeof(PackReader_tdst_Reader)));
    // The file, offset and size are copied, so later reads do not go back to the entry.
    reader->pst_Big = pack->pst_Big;
    reader->pst_Stream = zyl::ReadAheadSet::GetInstance()->CreateStream(pack->pst_Big, window);
    reader->ul_Start = uint32_t(entry->l_Offset);
    reader->ul_Size = uint32_t(entry->l_Size);
    reader->ul_Window = 0;
    reader->ul_Position = 0;
    return reader;
}

void PackFile_Close(PackFile_tdst_Pack *pack) {
    for (uint32_t i = 0; i < pack->ul_Count; ++i) Mem_Free(pack->dst_Entries[i].sz_Name);
    Mem_Free(pack->dst_Entries);
    if (pack->pst_Big) pack->pst_Big->Release();
    Mem_Free(pack);
}

void PackReader_Start(PackReader_tdst_Reader *reader, uint32_t offset, uint32_t length) {
    // Clamped first so the subtraction below cannot wrap. In an entry of 100 bytes, offset 90 with
    // length 50 opens 10 bytes, and offset 120 opens an empty window.
    offset = std::min(offset, reader->ul_Size);
    OpenWindow(reader, offset, std::min(length, reader->ul_Size - offset));
}

// Keeps taking and waiting until count bytes have arrived, the window's rest being the upper
// limit. It returns fewer when WaitForData reports failure.
uint32_t PackReader_Read(PackReader_tdst_Reader *reader, uint32_t count, void *buffer) {
    zyl::ReadAheadSet *set = zyl::ReadAheadSet::GetInstance();
    count = std::min(count, reader->ul_Window - reader->ul_Position);
    auto *out = static_cast<uint8_t *>(buffer);
    uint32_t got = 0;
    while (got < count) {
        got += TakeFromPack(reader, count - got, out + got);
        set->Update();
        if (got < count && !set->WaitForData(reader->pst_Stream, 0)) break;
    }
    return got;
}

// Makes a single attempt and never calls WaitForData. A nonzero wait means all or nothing: no
// bytes are taken until the whole wanted amount is buffered. With wait 0 it takes what the stream
// delivers.
int PackReader_ReadAvailable(PackReader_tdst_Reader *reader, uint32_t count, void *buffer, uint32_t *got, int wait) {
    *got = 0;
    uint32_t left = reader->ul_Window - reader->ul_Position;
    // A request for no bytes only asks whether the window is used up.
    if (count == 0) return left == 0 ? PackReader_TakenEnd : PackReader_Taken;
    uint32_t wanted = std::min(count, left);
    zyl::ReadAheadSet *set = zyl::ReadAheadSet::GetInstance();
    if (wait) {
        if (!reader->pst_Stream->HasAvailable(int32_t(wanted))) {
            set->Update();
            return PackReader_NotBuffered;
        }
        *got = TakeFromPack(reader, wanted, buffer);
        // The next blocks are asked for while these are read, not once they run out.
        set->Update();
        if (reader->ul_Position < reader->ul_Window) return PackReader_Taken;
        // The window is used up here. With 30 bytes left, a request for 30 gives
        // PackReader_TakenEnd and one for 50 gives PackReader_ShortEnd.
        return *got == count ? PackReader_TakenEnd : PackReader_ShortEnd;
    }
    *got = TakeFromPack(reader, wanted, buffer);
    set->Update();
    bool atEnd = reader->ul_Position == reader->ul_Window;
    // PackReader_ShortMore tells the caller that the window still holds bytes this attempt did not
    // get.
    if (*got < count) return atEnd ? PackReader_ShortEnd : PackReader_ShortMore;
    return atEnd ? PackReader_TakenEnd : PackReader_Taken;
}

bool PackReader_IsReady(PackReader_tdst_Reader *reader) {
    return zyl::ReadAheadSet::GetInstance()->IsStreamLoaded(reader->pst_Stream);
}

int32_t PackReader_Seek(PackReader_tdst_Reader *reader, int32_t position, int origin) {
    uint32_t size = reader->ul_Size;
    uint32_t target;
    switch (origin) {
    case 0: target = position < 0 ? 0 : uint32_t(position); break;
    // Counts back from the end: in 100 bytes, position 10 gives 90, 100 or more gives 0, and a
    // negative position gives the end.
    case 2: target = position < 0 ? size : uint32_t(position) >= size ? 0 : size - uint32_t(position); break;
    // Should the assertion return, control falls into the default and the open window stays
    // untouched.
    case 1: ERR_AssertFailed(0, __FILE__, __LINE__, "", "SeekFile_Current not supported", nullptr, 1);
    default: return -1;
    }
    target = std::min(target, size);
    // The old window is closed before the new one opens. The new one runs to the end of the entry,
    // whatever length PackReader_Start was given.
    zyl::ReadAheadSet::GetInstance()->CloseStream(reader->pst_Stream);
    OpenWindow(reader, target, size - target);
    return int32_t(target);
}

// The reader stays allocated, with its window and position fields unchanged.
void PackReader_Stop(PackReader_tdst_Reader *reader) { zyl::ReadAheadSet::GetInstance()->CloseStream(reader->pst_Stream); }

void PackReader_Destroy(PackReader_tdst_Reader *reader) {
    // Comes before the free because the stream pointer is held in the reader. The pack's file is
    // not released here.
    zyl::ReadAheadSet::GetInstance()->DestroyStream(reader->pst_Stream);
    Mem_Free(reader);
}
