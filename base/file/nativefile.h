// A file opened by the native device. It never reads into a caller's buffer:
// it makes requests that bring whole blocks into the disk cache (or write
// cached blocks back), executed in queue order by its device's reader thread.
//
// The opener holds the first reference and calls Release to close; every
// request holds one more, so the descriptor stays open until the last request
// that reads it has gone. Reads and writes are positioned (pread/pwrite): there
// is no shared file pointer to seek, so no seek can fail and leave a read at the
// wrong place.
#pragma once

#include "base/file/refcounted.h"
#include "base/file/request.h"

#include <cstdint>
#include <sys/types.h>

namespace zyl {

class NativeDevice;

class NativeFile : public RefCounted {
public:
    NativeFile(NativeDevice *device, int handle);

    ReadRequest *RequestRead(uint32_t firstBlock, uint32_t count);
    ReadRequest *RequestReadNotify(uint32_t firstBlock, uint32_t count, Request::Callback callback, void *argument);
    WriteRequest *RequestWrite(BlockDescriptor *const *blocks, uint32_t count);
    // 0 when the system cannot tell.
    uint64_t GetSize() const;
    // Ends the file at size; false when the system refuses.
    bool SetSize(uint64_t size);

    NativeDevice *GetDevice() const { return m_Device.Get(); }
    uint32_t GetBlockSize() const;
    // Reader thread: whole transfers at a file offset; bytes moved (short only at
    // the end of the file for reads), or -1 with errno set.
    ssize_t ReadAt(void *buffer, size_t size, uint64_t offset);
    ssize_t WriteAt(const void *buffer, size_t size, uint64_t offset);

protected:
    ~NativeFile() override;

private:
    Ref<NativeDevice> m_Device;
    int m_iHandle;
};

} // namespace zyl
