// The sound library's view of its two disks. Every file and stream call of
// the platform layer goes through one table of disk operations: by default
// the engine's pack files (sdk/PackFiles), while tests and the fuzzer put an
// in-memory disk in its place. A disk file reads one request (a byte range of
// the file) at a time; the read codes are those of PackReader_ReadAvailable.
#pragma once

#include <cstdint>

struct SND_tdst_Disk;
struct SND_tdst_DiskFile;

struct SND_tdst_DiskOps {
    // Null when the disk cannot be opened.
    SND_tdst_Disk *(*p_fn_Open)(const char *name);
    void (*p_fn_CloseDisk)(SND_tdst_Disk *disk);
    bool (*p_fn_Contains)(SND_tdst_Disk *disk, const char *name);
    // Null when the disk has no such name.
    SND_tdst_DiskFile *(*p_fn_OpenFile)(SND_tdst_Disk *disk, const char *name, uint32_t cacheSize);
    uint32_t (*p_fn_Size)(SND_tdst_DiskFile *file);
    void (*p_fn_Start)(SND_tdst_DiskFile *file, uint32_t offset, uint32_t length);
    uint32_t (*p_fn_Read)(SND_tdst_DiskFile *file, uint32_t count, void *buffer);
    int (*p_fn_ReadAvailable)(SND_tdst_DiskFile *file, uint32_t count, void *buffer, uint32_t *got, int nonBlocking);
    bool (*p_fn_IsDone)(SND_tdst_DiskFile *file);
    void (*p_fn_Abort)(SND_tdst_DiskFile *file);
    void (*p_fn_Close)(SND_tdst_DiskFile *file);
};

// Closes the open disks (the library's stop does it); the next file call
// opens them anew.
void SND_CloseDisks();
// Installs a disk; null restores the pack files. Closes the open disks, so
// the next file call opens them anew through the new operations.
void SND_SetDiskOps(const SND_tdst_DiskOps *ops);
const SND_tdst_DiskOps *SND_PackDiskOps();
