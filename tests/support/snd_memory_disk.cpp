/*
 * Serves the sound layer's disk calls from byte vectors in memory, handing bytes out in steps so
 * that callers meet partly delivered requests. Disk and file handles point into the installed
 * MemoryDisks, so its entries must outlive them. Start sets the requested range, Step raises the
 * delivered count, and both reads copy through Take, which never passes that count.
 */
#include "support/snd_memory_disk.h"

#include "sound/library/SNDdisk.h"

#include <algorithm>
#include <cstring>

struct SND_tdst_Disk {
    const std::map<std::string, std::vector<uint8_t>> *p_Files;
};

struct SND_tdst_DiskFile {
    const std::vector<uint8_t> *p_Bytes;
    uint32_t ul_Start, ul_Length, ul_Taken, ul_Delivered;
};

namespace snd_test {
namespace {

MemoryDisks *g_pDisks = nullptr;

// Added in 64 bits because the default step of 0xFFFFFFFF would wrap a 32-bit sum: 40 delivered
// would become 39 instead of the full length.
void Step(SND_tdst_DiskFile *file) {
    file->ul_Delivered = uint32_t(std::min<uint64_t>(uint64_t(file->ul_Delivered) + g_pDisks->m_ulStep, file->ul_Length));
}

SND_tdst_Disk *Open(const char *name) {
    auto disk = g_pDisks->m_Disks.find(name);
    if (disk == g_pDisks->m_Disks.end()) return nullptr;
    ++g_pDisks->m_lOpenDisks;
    return new SND_tdst_Disk{&disk->second};
}
void CloseDisk(SND_tdst_Disk *disk) {
    --g_pDisks->m_lOpenDisks;
    delete disk;
}
bool Contains(SND_tdst_Disk *disk, const char *name) { return disk->p_Files->count(name) != 0; }
SND_tdst_DiskFile *OpenFile(SND_tdst_Disk *disk, const char *name, uint32_t) {
    auto file = disk->p_Files->find(name);
    return file == disk->p_Files->end() ? nullptr : new SND_tdst_DiskFile{&file->second, 0, 0, 0, 0};
}
uint32_t Size(SND_tdst_DiskFile *file) { return uint32_t(file->p_Bytes->size()); }
void Start(SND_tdst_DiskFile *file, uint32_t offset, uint32_t length) {
    // Clamped first so the subtraction below cannot wrap: for 100 bytes, offset 90 and length 50
    // give 10 bytes.
    offset = std::min(offset, Size(file));
    *file = {file->p_Bytes, offset, std::min(length, Size(file) - offset), 0, 0};
    Step(file);
}
uint32_t Take(SND_tdst_DiskFile *file, uint32_t count, void *buffer) {
    count = std::min(count, file->ul_Delivered - file->ul_Taken);
    if (count) std::memcpy(buffer, file->p_Bytes->data() + file->ul_Start + file->ul_Taken, count);
    file->ul_Taken += count;
    return count;
}
uint32_t Read(SND_tdst_DiskFile *file, uint32_t count, void *buffer) {
    count = std::min(count, file->ul_Length - file->ul_Taken);
    uint32_t got = 0;
    while (got < count) {
        got += Take(file, count - got, static_cast<uint8_t *>(buffer) + got);
        Step(file);
    }
    return got;
}
// The codes of PackReader_ReadAvailable.
int ReadAvailable(SND_tdst_DiskFile *file, uint32_t count, void *buffer, uint32_t *got, int nonBlocking) {
    *got = 0;
    uint32_t left = file->ul_Length - file->ul_Taken;
    if (count == 0) return left == 0 ? 1 : 0;
    uint32_t wanted = std::min(count, left);
    // With length 100 and step 40, a first non-blocking poll for 60 finds 40, steps to 80 and
    // returns 3; the next copies 60 and returns 0.
    if (nonBlocking && file->ul_Delivered - file->ul_Taken < wanted) {
        Step(file);
        return 3;
    }
    *got = Take(file, wanted, buffer);
    Step(file);
    bool atEnd = file->ul_Taken == file->ul_Length;
    if (*got < count) return atEnd ? 2 : 4;
    return atEnd ? 1 : 0;
}
bool IsDone(SND_tdst_DiskFile *file) { return file->ul_Delivered == file->ul_Length; }
// Zero counts leave the file done and at its end, so a later poll for bytes gets none and returns
// 2.
void Abort(SND_tdst_DiskFile *file) { file->ul_Length = file->ul_Taken = file->ul_Delivered = 0; }
void Close(SND_tdst_DiskFile *file) { delete file; }

const SND_tdst_DiskOps g_Ops = {Open, CloseDisk, Contains, OpenFile, Size, Start, Read, ReadAvailable, IsDone, Abort, Close};

} // namespace

void InstallMemoryDisks(MemoryDisks *disks) {
    g_pDisks = disks;
    SND_SetDiskOps(&g_Ops);
}

void RemoveMemoryDisks() {
    // The ops go first, since CloseDisk still writes through g_pDisks.
    SND_SetDiskOps(nullptr);
    g_pDisks = nullptr;
}

} // namespace snd_test
