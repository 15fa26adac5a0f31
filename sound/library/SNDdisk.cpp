// The pack-file disk: the default operations of the sound disks.
#include "sound/library/SNDdisk.h"

#include "base/file/fileexception.h"
#include "sdk/PackFiles/bigfile.h"

namespace {

// Adapts the engine's pack files to the table of disk operations. The sound library's opaque disk
// and file handles are the pack and reader pointers themselves, merely cast, so a handle from
// another disk must not be passed to these functions. Apart from Open, which turns a file
// exception into null, each one forwards to its pack call and returns the result unchanged.
PackReader_tdst_Reader *Reader(SND_tdst_DiskFile *file) { return reinterpret_cast<PackReader_tdst_Reader *>(file); }

// A disk that cannot be opened is null: the file layer reports it.
SND_tdst_Disk *Open(const char *name) {
    try {
        return reinterpret_cast<SND_tdst_Disk *>(PackFile_Open(name));
    } catch (const zyl::FileException &) {
        // Only zyl::FileException is turned into null; any other exception passes on to the
        // caller.
        return nullptr;
    }
}

void CloseDisk(SND_tdst_Disk *disk) { PackFile_Close(reinterpret_cast<PackFile_tdst_Pack *>(disk)); }

bool Contains(SND_tdst_Disk *disk, const char *name) {
    return PackFile_Exists(reinterpret_cast<PackFile_tdst_Pack *>(disk), name);
}

SND_tdst_DiskFile *OpenFile(SND_tdst_Disk *disk, const char *name, uint32_t cacheSize) {
    return reinterpret_cast<SND_tdst_DiskFile *>(
        PackFile_OpenFile(reinterpret_cast<PackFile_tdst_Pack *>(disk), name, cacheSize));
}

// Reads the field straight from the reader, so a null from OpenFile has to be caught before this
// call.
uint32_t Size(SND_tdst_DiskFile *file) { return Reader(file)->ul_Size; }
void Start(SND_tdst_DiskFile *file, uint32_t offset, uint32_t length) { PackReader_Start(Reader(file), offset, length); }
uint32_t ReadDiskFile(SND_tdst_DiskFile *file, uint32_t count, void *buffer) { return PackReader_Read(Reader(file), count, buffer); }
int ReadAvailable(SND_tdst_DiskFile *file, uint32_t count, void *buffer, uint32_t *got, int nonBlocking) {
    return PackReader_ReadAvailable(Reader(file), count, buffer, got, nonBlocking);
}
bool IsDone(SND_tdst_DiskFile *file) { return PackReader_IsReady(Reader(file)); }
void Abort(SND_tdst_DiskFile *file) { PackReader_Stop(Reader(file)); }
void Close(SND_tdst_DiskFile *file) { PackReader_Destroy(Reader(file)); }

// The entries are matched by position to SND_tdst_DiskOps. Abort and Close have the same
// signature, so exchanging them would still compile.
const SND_tdst_DiskOps g_PackDisk = {Open, CloseDisk, Contains, OpenFile, Size, Start, ReadDiskFile, ReadAvailable, IsDone, Abort, Close};

} // namespace

const SND_tdst_DiskOps *SND_PackDiskOps() { return &g_PackDisk; }
