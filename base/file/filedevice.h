// The device interface behind the file manager's mount points, the record a
// resolution fills for a device, and the open flags passed through to it.
//
// A device sees "device paths": the part of a virtual path after its mount
// point (or an alias's target). Devices are counted objects; a resolution
// record holds a reference so the device outlives the file manager's lock.
#pragma once

#include "base/file/refcounted.h"

#include <cstdint>

namespace zyl {

class NativeFile;
class Request;

// Virtual and device paths hold at most this many characters plus the zero.
constexpr unsigned kMaxPath = 255;

// Open flags.
constexpr uint32_t kOpenRead = 0x1;            // read access; without it, write access
constexpr uint32_t kOpenCreateFolders = 0x2;   // create missing folders and open again
constexpr uint32_t kOpenCreateAlways = 0x20;   // write: create or truncate
constexpr uint32_t kOpenExisting = 0x40;       // read: only an existing file
constexpr uint32_t kOpenAlways = 0x80;         // create when missing
constexpr uint32_t kOpenTruncate = 0x100;      // read: truncate an existing file

class FileDevice;
class FileManager;

struct ResolveRecord {
    char m_szVirtualPath[kMaxPath + 1] = {};
    char m_szDevicePath[kMaxPath + 1] = {};
    Ref<FileDevice> m_Device;
    FileManager *m_Manager = nullptr; // the manager that resolved it
};

class FileDevice : public RefCounted {
public:
    virtual void QueueRequest(Request *request) = 0;
    // Cancels a queued request or disposes of one that has run; the request
    // never calls back once this returns and belongs to the device from then on.
    virtual void CancelRequest(Request *request) = 0;
    // A new file holding one reference (the caller's), or throws zyl::FileException.
    virtual NativeFile *Open(const ResolveRecord &record, uint32_t flags) = 0;
    virtual void Delete(const ResolveRecord &record) = 0;
    virtual bool FileExists(const ResolveRecord &record) = 0;
    virtual bool DirectoryExists(const ResolveRecord &record) = 0;
    virtual void CreateDirectory(const ResolveRecord &record) = 0;
    virtual void RemoveDirectory(const ResolveRecord &record) = 0;
};

} // namespace zyl
