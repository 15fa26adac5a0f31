// Files and asynchronous streams over the sound disks.
#include "sound/library/SNDdisk.h"
#include "sound/library/SNDerror.h"
#include "sound/library/SNDplatform.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char *kMainDisk = "sound/sound";
// Cache size passed to the disk for plain files; streams bring their own, or take kBlockingCache
// when they ask for -2.
constexpr uint32_t kFileCache = 0x900000;
constexpr uint32_t kBlockingCache = 102400;

// Disks and files are closed through the table in force at that moment, so it must stay the one
// that opened them.
const SND_tdst_DiskOps *g_pOps = SND_PackDiskOps();
SND_tdst_Disk *g_pMainDisk = nullptr;
SND_tdst_Disk *g_pLocalDisk = nullptr;
// Set before the first attempt, so a missing disk is tried and reported once rather than on every
// open.
bool g_bDisksTried = false;

void OpenDisks() {
    if (g_bDisksTried) return;
    g_bDisksTried = true;
    g_pMainDisk = g_pOps->p_fn_Open(kMainDisk);
    if (!g_pMainDisk) SND_fn_vDisplayErrorEx(12, SND_fn_szFormatStringSnd("Cannot open the sound disk %s", kMainDisk), 3);
    char local[64];
    std::snprintf(local, sizeof local, "%s%s", kMainDisk, "local");
    // A missing local disk is not reported; the pointer stays null and callers test it.
    g_pLocalDisk = g_pOps->p_fn_Open(local);
}

// Sets the window that reads are counted against, cut to the file. With a size of 1000, offset 900
// and length 400 give a window of 100 bytes. The offset is limited first, since otherwise the
// subtraction could wrap below zero. The current position is the start plus the consumed bytes.
void StartRequest(SND_tdst_File *file, uint32_t offset, uint32_t length) {
    uint32_t size = g_pOps->p_fn_Size(file->p_File);
    offset = std::min(offset, size);
    file->ul_RequestStart = offset;
    file->ul_RequestLength = std::min(length, size - offset);
    file->ul_Consumed = 0;
    g_pOps->p_fn_Start(file->p_File, offset, file->ul_RequestLength);
}

// Ends any running request before closing. The record itself is left to the caller, because a
// stream holds it as a member while a plain file allocates it on its own.
void CloseFile(SND_tdst_File *file) {
    g_pOps->p_fn_Abort(file->p_File);
    g_pOps->p_fn_Close(file->p_File);
}

} // namespace

void SND_CloseDisks() {
    if (g_pMainDisk) g_pOps->p_fn_CloseDisk(g_pMainDisk);
    if (g_pLocalDisk) g_pOps->p_fn_CloseDisk(g_pLocalDisk);
    g_pMainDisk = g_pLocalDisk = nullptr;
    // Lets the next open try both disks again.
    g_bDisksTried = false;
}

void SND_SetDiskOps(const SND_tdst_DiskOps *ops) {
    // The disks must be closed while the old table is still in place, as it made their handles.
    SND_CloseDisks();
    g_pOps = ops ? ops : SND_PackDiskOps();
}


// The folded name goes to a copy, not back into the caller's string: the
// callers pass constant names and paths they go on using, and only the disk
// lookup needs the folded form.
bool SND_fn_bDiskNameSnd(const char *name, bool slashes, char *out) {
    uint32_t i = 0;
    for (; name[i]; ++i) {
        // Keeps one byte for the terminator. On false the output has no terminator and must not be
        // used.
        if (i + 1 == SND_C_DiskNameSize) return false;
        char c = name[i];
        out[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : slashes && c == '\\' ? '/' : c;
    }
    out[i] = 0;
    return true;
}

SND_tdhFile SND_fn_hOpenFileReadSnd(const char *name) {
    OpenDisks();
    char diskName[SND_C_DiskNameSize];
    // Backslashes are kept as given here, unlike in the existence test and the streams. Only the
    // main disk is searched.
    if (!g_pMainDisk || !SND_fn_bDiskNameSnd(name, false, diskName)) return SND_C_InvalidFile;
    SND_tdst_DiskFile *diskFile = g_pOps->p_fn_OpenFile(g_pMainDisk, diskName, kFileCache);
    if (!diskFile) return SND_C_InvalidFile;
    auto *file = static_cast<SND_tdst_File *>(SND_fn_pvMallocSnd_Real(sizeof(SND_tdst_File), nullptr));
    if (!file) {
        // No record owns the disk file yet, so it has to be closed here.
        g_pOps->p_fn_Close(diskFile);
        return SND_C_InvalidFile;
    }
    file->p_File = diskFile;
    // Requests the whole file at once, so reading can begin at byte 0 without a seek.
    StartRequest(file, 0, g_pOps->p_fn_Size(diskFile));
    return file;
}

int32_t SND_fn_bTestFileExistSnd(const char *name) {
    OpenDisks();
    char diskName[SND_C_DiskNameSize];
    // Only the main disk is asked; a file present on the local disk alone answers 0.
    return g_pMainDisk && SND_fn_bDiskNameSnd(name, true, diskName) && g_pOps->p_fn_Contains(g_pMainDisk, diskName);
}

uint32_t SND_fn_ulReadFileSnd(SND_tdhFile file, uint32_t count, void *buffer) {
    if (!file) return 0;
    // Limits the read to what is left of the request, so a read at the end answers fewer bytes, or
    // 0.
    count = std::min(count, file->ul_RequestLength - file->ul_Consumed);
    uint32_t got = count ? g_pOps->p_fn_Read(file->p_File, count, buffer) : 0;
    file->ul_Consumed += got;
    return got;
}

// Restarts the request at the new position and answers that position after clamping, so a caller
// can detect a seek past the end by comparing. A null file or an unknown origin answers 0xFFFFFFFF
// and leaves the running request alone.
uint32_t SND_fn_ulSeekFileSnd(SND_tdhFile file, int32_t offset, int32_t origin) {
    if (!file) return 0xFFFFFFFF;
    uint32_t size = g_pOps->p_fn_Size(file->p_File);
    // 64 bits, so that adding an offset to the current position cannot overflow before the clamp.
    int64_t position;
    switch (origin) {
    case 0: position = offset; break;
    // The request knows the current position, so origin 1 seeks from it
    // rather than taking the offset as absolute, which would land elsewhere.
    case 1: position = int64_t(file->ul_RequestStart) + file->ul_Consumed + offset; break;
    // The offset counts back from the end: 100 in a file of 1000 bytes gives 900. A negative one,
    // or one not below the size, gives 0.
    case 2: position = offset < 0 || uint32_t(offset) >= size ? 0 : int64_t(size) - offset; break;
    default: return 0xFFFFFFFF;
    }
    position = std::clamp<int64_t>(position, 0, size);
    g_pOps->p_fn_Abort(file->p_File);
    StartRequest(file, uint32_t(position), size);
    return uint32_t(position);
}

void SND_fn_vCloseFileSnd(SND_tdhFile file) {
    if (!file) return;
    CloseFile(file);
    SND_fn_vFreeSnd(file);
}

char SND_fn_cGetDirectorySeparator() { return '/'; }

int32_t SND_fn_bInitStreamAsyncSnd(int32_t, float) { return 1; }

SND_tdhStreamAsync SND_fn_hCreateStreamAsyncSnd(const char *name, int32_t cacheSize) {
    OpenDisks();
    char diskName[SND_C_DiskNameSize];
    if (!SND_fn_bDiskNameSnd(name, true, diskName)) return SND_C_InvalidStream;
    auto *stream = static_cast<SND_tdst_StreamAsync *>(SND_fn_pvMallocSnd_Real(sizeof(SND_tdst_StreamAsync), nullptr));
    if (!stream) return SND_C_InvalidStream;
    // A cache size of -2 asks for a blocking stream and is replaced by a real size below.
    stream->uc_NonBlocking = cacheSize != -2;
    uint32_t cache = cacheSize == -2 ? kBlockingCache : uint32_t(cacheSize);
    SND_tdst_DiskFile *diskFile = g_pMainDisk ? g_pOps->p_fn_OpenFile(g_pMainDisk, diskName, cache) : nullptr;
    // The local disk is tried only when the main one is absent or does not open the file.
    if (!diskFile && g_pLocalDisk) diskFile = g_pOps->p_fn_OpenFile(g_pLocalDisk, diskName, cache);
    if (!diskFile) {
        SND_fn_vFreeSnd(stream);
        return SND_C_InvalidStream;
    }
    // The window is empty: nothing is requested until SND_fn_vStartStreamAsyncSnd is called.
    stream->st_File = {diskFile, 0, 0, 0};
    return stream;
}

void SND_fn_vStartStreamAsyncSnd(SND_tdhStreamAsync stream, uint32_t offset, uint32_t length) {
    // A stream has one request at a time, so the previous one is ended first.
    g_pOps->p_fn_Abort(stream->st_File.p_File);
    StartRequest(&stream->st_File, offset, length);
}

int32_t SND_fn_eSynchStreamAsyncSnd(SND_tdhStreamAsync stream, uint32_t count, void *buffer, uint32_t *got) {
    // The disk's codes 0..4 as this layer answers them.
    static constexpr int32_t kResult[] = {0, 1, 3, 4, 2};
    *got = 0;
    int code = g_pOps->p_fn_ReadAvailable(stream->st_File.p_File, count, buffer, got, stream->uc_NonBlocking);
    stream->st_File.ul_Consumed += *got;
    // A code outside the table is answered as 4, the same as the disk's code 3.
    return code >= 0 && code < 5 ? kResult[code] : 4;
}

int32_t SND_fn_bIsLastStreamAsyncDoneSnd(SND_tdhStreamAsync stream) { return g_pOps->p_fn_IsDone(stream->st_File.p_File); }

uint32_t SND_fn_ulGetStreamAsyncSizeSnd(SND_tdhStreamAsync stream) { return g_pOps->p_fn_Size(stream->st_File.p_File); }

void SND_fn_vAbortLastStreamAsyncSnd(SND_tdhStreamAsync stream) { g_pOps->p_fn_Abort(stream->st_File.p_File); }

void SND_fn_vDestroyStreamAsyncSnd(SND_tdhStreamAsync stream) {
    // The file record lies inside the stream, so it is closed before the stream's memory goes.
    CloseFile(&stream->st_File);
    SND_fn_vFreeSnd(stream);
}
