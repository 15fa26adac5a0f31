/*
 * Opens the archive, keeps its state in BIG_gst and answers key lookups from the table built at
 * opening. BIG_Open closes the previous archive, measures the file, then reads the header, the
 * file tables and the two indexes, each step relying on the one before. The same file is also
 * opened through the file manager for a read-ahead stream, which streamed loads use when it
 * exists. BIG_Close releases all of this and can run after an opening that stopped halfway.
 */
#include "sdk/BIGfiles/BIGopen.h"

#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGindex.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/BIGlocal.h"

#include "base/file/filemanager.h"
#include "base/file/fileexception.h"
#include "base/file/nativefile.h"
#include "base/file/readahead.h"
#include "base/log.h"
#include "base/memory/allocator.h"

#include <cstring>
#include <filesystem>

BIG_tdst_BigFile BIG_gst;
int AI_gb_CompiledScripts = 1;

namespace {

int g_versionIndex = 1;
constexpr size_t kReadChunk = 0x10000;
constexpr uint32_t kReadAheadWindow = 0x300000;

// The archive as the file manager opened it, and the stream over it.
zyl::NativeFile *g_pNativeFile = nullptr;
// Stays null when the archive can't be opened through the file manager, and group data is then
// read with BIG_ReadAt.
zyl::ReadAheadStream *g_pReadAhead = nullptr;

// Failures here are only logged, since the C file handle is enough to load everything.
void OpenReadAhead(const char *path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    char virtualPath[zyl::kMaxPath + 1];
    if (error || !zyl::FileManager::GetInstance()->ToVirtualPath(full.c_str(), virtualPath, sizeof virtualPath)) {
        LOG_Printf("BIG: %s has no virtual path; streamed loads read it directly\n", path);
        return;
    }
    try {
        g_pNativeFile = zyl::FileManager::GetInstance()->Open(virtualPath, zyl::kOpenRead | zyl::kOpenExisting);
    } catch (const zyl::FileException &) {
        LOG_Printf("BIG: the file manager cannot open %s; streamed loads read it directly\n", path);
        return;
    }
    g_pReadAhead = zyl::ReadAheadSet::GetInstance()->CreateStream(g_pNativeFile, kReadAheadWindow);
}

void CloseArchiveStream() {
    // The stream was created over the native file, so it goes first.
    if (g_pReadAhead) zyl::ReadAheadSet::GetInstance()->DestroyStream(g_pReadAhead);
    if (g_pNativeFile) g_pNativeFile->Release();
    g_pReadAhead = nullptr;
    g_pNativeFile = nullptr;
}

// Name map: BIG_ReadHeader = ReadHeader.
void ReadHeader() {
    BIG_tdst_Header *header = &BIG_gst.st_ToSave;
    if (BIG_fseek(BIG_gst.h_CLibFileHandle, 0, SEEK_SET)) BIG_Fatal("fseek error");
    // BIG_fread serves an open stream group instead of the file, so the header must be read with
    // no group open.
    if (!BIG_fread(header, sizeof *header, BIG_gst.h_CLibFileHandle)) BIG_Fatal("Error while reading file");
    if (std::memcmp(header->ac_Def, "BIG\0", 4) != 0) BIG_Fatal("Big file corrupt");
    uint32_t *words = &header->ul_Reserved1;
    // The ten words behind the signature go to host order in place; the signature is compared as
    // bytes and needs no swap.
    for (int i = 0; i < 10; ++i) words[i] = BIG_Order32(words[i]);
}

} // namespace

void BIG_CheckRange(uint64_t position, uint64_t size, const char *message, const char *what) {
    // Compares with the bytes left instead of adding, so large values can't wrap. In a 100-byte
    // file, position 90 allows size 10 but not 20, and position 100 allows only size 0.
    if (position > BIG_gst.ull_FileSize || size > BIG_gst.ull_FileSize - position) BIG_Fatal(message, what);
}

void BIG_ReadAt(uint64_t position, void *buffer, uint32_t size) {
    // Seeks first each time, because other readers move the shared file position. A size of 0 only
    // seeks.
    if (BIG_fseek(BIG_gst.h_CLibFileHandle, long(position), SEEK_SET)) BIG_Fatal("fseek error");
    if (size && std::fread(buffer, 1, size, BIG_gst.h_CLibFileHandle) != size) BIG_Fatal("Error while reading file");
}

void BIG_InitDiskCache() {
    zyl::ResolveRecord record;
    if (zyl::FileManager::GetInstance()->Resolve("/exedir/", record) != zyl::FileManager::kDone)
        LOG_Printf("BIG: \"/exedir/\" does not resolve\n");
    zyl::ReadAheadSet::GetInstance();
}

zyl::ReadAheadStream *BIG_GetReadAheadStream() { return g_pReadAhead; }

void BIG_Open(const char *path) {
    BIG_Close();
    // Only after BIG_Close, which still needs the old handle and table pointers to release them.
    std::memset(&BIG_gst, 0, sizeof BIG_gst);
    // Read-only: the archive is never written, and a file we may not read is an error.
    BIG_gst.h_CLibFileHandle = std::fopen(path, "rb");
    if (!BIG_gst.h_CLibFileHandle) BIG_Fatal("Unable to open file", path);
    // A record's length word and a small file's data then come in one read.
    std::setvbuf(BIG_gst.h_CLibFileHandle, nullptr, _IOFBF, kReadChunk);
    // Must come before the tables are read, as BIG_CheckRange compares with this size. If it can't
    // be found, it stays 0 and range checks on real data fail.
    if (std::fseek(BIG_gst.h_CLibFileHandle, 0, SEEK_END) == 0) {
        long size = std::ftell(BIG_gst.h_CLibFileHandle);
        BIG_gst.ull_FileSize = size > 0 ? uint64_t(size) : 0;
    }
    OpenReadAhead(path);
    ReadHeader();
    BIG_ReadFatTable();
    BIG_LoadStreamingIndex();
    BIG_LoadWorldListIndex();
    // The last byte is still 0 from the memset, so a path that is too long is cut but stays
    // terminated.
    std::strncpy(BIG_gst.asz_Name, path, sizeof BIG_gst.asz_Name - 1);
}


void BIG_Close() {
    BIG_FreeKeyTable();
    BIG_FreeIndexes();
    // A fatal stop during a table load can leave this switch off; later single inserts would then
    // miss their sorted place.
    LOA_gb_SortedInsert = true;
    CloseArchiveStream();
    FILE *file = BIG_gst.h_CLibFileHandle;
    // Cleared before fclose, so a failed close isn't tried again on the same handle by the next
    // BIG_Close.
    BIG_gst.h_CLibFileHandle = nullptr;
    if (file && std::fclose(file)) BIG_Fatal("fclose error");
}

void BIG_SetVersionIndex(int index) { g_versionIndex = index; }
int BIG_GetVersionIndex() { return g_versionIndex; }

uint32_t BIG_FindKeyPosition(uint32_t key) { return LOA_BinarySearch(key, &BIG_gst.st_KeyTable); }

uint32_t BIG_FindKeyIndex(uint32_t key) {
    uint32_t position = BIG_FindKeyPosition(key);
    if (position != LOA_NotFound) return position;
    // The key itself stands in for a position here, so callers must not take any result other than
    // LOA_NotFound as a place in the file.
    return (LOA_IsStreaming() || AI_gb_CompiledScripts) ? key : LOA_NotFound;
}

bool BIG_HasRecord(uint32_t key) {
    uint32_t position = BIG_FindKeyIndex(key);
    // BIG_FindKeyIndex may have handed the key back, which means that no record was found.
    return position != BIG_C_NoKey && position != key;
}

// Whether the pair goes to its sorted place depends on LOA_gb_SortedInsert; BIG_ReadFatTable turns
// that off and sorts afterwards.
void BIG_AddKey(uint32_t key, uint32_t position) { LOA_TableInsert(key, position, &BIG_gst.st_KeyTable); }

void BIG_FreeKeyTable() {
    LOA_TableFree(&BIG_gst.st_KeyTable);
    Mem_Free(BIG_gst.dst_FatTable);
    Mem_Free(BIG_gst.dst_FileTable);
    // Cleared so that a repeated call, such as the BIG_Close at the start of BIG_Open, doesn't
    // free them twice.
    BIG_gst.dst_FatTable = nullptr;
    BIG_gst.dst_FileTable = nullptr;
}
