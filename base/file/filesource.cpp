/*
 * Serves a block stream from a file through the disk cache, one block at a time. The constructor
 * resolves the path, keeping the record for error reports, and opens the file; GetBlock then has
 * the one block around a position read and hands out pointers into it. Those pointers live as long
 * as m_pRequest, so the next GetBlock, ReleaseBlock or the source's end makes them stale.
 */
#include "base/file/filesource.h"

#include "base/file/diskcache.h"
#include "base/file/fileexception.h"
#include "base/file/filemanager.h"
#include "base/file/nativefile.h"
#include "base/log.h"

#include <cerrno>
#include <chrono>
#include <thread>

namespace zyl {

namespace {

constexpr int kNoBlockAttempts = 5000; // about five seconds

} // namespace

FileSource::FileSource(const char *virtualPath) {
    FileManager *manager = FileManager::GetInstance();
    manager->Resolve(virtualPath, m_Record);
    m_pFile = manager->Open(virtualPath, kOpenRead | kOpenExisting);
}

FileSource::~FileSource() {
    delete m_pRequest;
    if (m_pFile) m_pFile->Release();
}

uint64_t FileSource::GetSize() const { return m_pFile->GetSize(); }

void FileSource::GetBlock(uint32_t position, void **handle, uint8_t **begin, uint8_t **end) {
    delete m_pRequest;
    m_pRequest = nullptr;
    uint32_t blockSize = m_pFile->GetBlockSize();
    // A request that found every cache block held is asked again for a while:
    // blocks come back as their holders finish with them.
    for (int attempt = 0;; ++attempt) {
        m_pRequest = m_pFile->RequestRead(position / blockSize, 1);
        m_pRequest->Wait(0);
        int state = m_pRequest->GetState();
        if (state == Request::kStateDone) break;
        delete m_pRequest;
        m_pRequest = nullptr;
        if (state != Request::kStateNoBlock) ThrowSystemFileError(EIO, m_Record);
        if (attempt == kNoBlockAttempts) {
            LOG_Printf("FileSource: no free disk-cache block for %s\n", m_Record.m_szVirtualPath);
            ThrowSystemFileError(EBUSY, m_Record);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const BlockDescriptor *block = m_pRequest->GetBlocks().front();
    uint32_t offset = position % blockSize;
    // Clamping makes the range empty past the valid bytes: with 65536-byte blocks, position 70000
    // is offset 4464 of block 1, and if only 3000 bytes are valid, begin equals end.
    if (offset > block->m_uiValid) offset = block->m_uiValid;
    *handle = m_pRequest;
    *begin = block->m_pData + offset;
    *end = block->m_pData + block->m_uiValid;
}

void FileSource::ReleaseBlock(void *handle) {
    // A stale handle is ignored: GetBlock has already deleted its request.
    if (handle != m_pRequest) return;
    delete m_pRequest;
    m_pRequest = nullptr;
}

} // namespace zyl
