/*
 * Turns block reads and writes into queued requests and does the positioned transfers that serve
 * them. The Request methods create a request and pass it to the device, returning at once with a
 * pointer the caller must cancel or delete. ReadAt and WriteAt loop until the whole size has
 * moved, since one system call may move less.
 */
#include "base/file/nativefile.h"

#include "base/file/diskcache.h"
#include "base/file/nativedevice.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zyl {

NativeFile::NativeFile(NativeDevice *device, int handle) : m_Device(device), m_iHandle(handle) {}

NativeFile::~NativeFile() {
    if (m_iHandle >= 0) close(m_iHandle);
    // The cache is told while this address is still valid; Peek may give null.
    if (DiskCache *cache = DiskCache::Peek()) cache->Forget(this);
}

ReadRequest *NativeFile::RequestRead(uint32_t firstBlock, uint32_t count) {
    return RequestReadNotify(firstBlock, count, nullptr, nullptr);
}

ReadRequest *NativeFile::RequestReadNotify(uint32_t firstBlock, uint32_t count, Request::Callback callback,
                                           void *argument) {
    auto *request = new ReadRequest(this, firstBlock, count);
    // The callback is set before queueing, because the reader thread may execute the request at
    // once.
    if (callback) request->SetCallback(callback, argument);
    m_Device->QueueRequest(request);
    return request;
}

WriteRequest *NativeFile::RequestWrite(BlockDescriptor *const *blocks, uint32_t count) {
    auto *request = new WriteRequest(this, blocks, count);
    m_Device->QueueRequest(request);
    return request;
}

uint64_t NativeFile::GetSize() const {
    struct stat info;
    if (fstat(m_iHandle, &info) != 0) return 0;
    return static_cast<uint64_t>(info.st_size);
}

bool NativeFile::SetSize(uint64_t size) { return ftruncate(m_iHandle, static_cast<off_t>(size)) == 0; }

uint32_t NativeFile::GetBlockSize() const { return m_Device->GetBlockSize(); }

ssize_t NativeFile::ReadAt(void *buffer, size_t size, uint64_t offset) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(m_iHandle, static_cast<char *>(buffer) + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // End of file: asking for 65536 bytes with 3000 left returns 3000, not an error.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

ssize_t NativeFile::WriteAt(const void *buffer, size_t size, uint64_t offset) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(m_iHandle, static_cast<const char *>(buffer) + done, size - done,
                           static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // A write that moves nothing counts as failure, or the loop would never end.
        if (n <= 0) return -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

} // namespace zyl
