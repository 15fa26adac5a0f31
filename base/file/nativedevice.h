// The native device: the Linux file system behind the "/disks/" and
// "/cdroms/" mount points, with a reader thread of its own.
//
// Device paths map onto native paths from one base folder (the game folder);
// the process never changes its working directory. A relative device path and
// drive c ("c:/...") lie in the base folder; drive z ("z:/...") is the
// file-system root. Below the base folder every name is matched without regard
// to ASCII case (an exact match wins; among several others the smallest in
// byte order); above it, and anywhere outside it, names must match exactly, so
// the install path itself is never lower-cased. ".." components are refused.
//
// Files queue block requests here; the reader thread executes them in queue
// order. It sleeps until the request flag or the quit flag is set and looks at
// the request flag first, so requests queued before quitting still run.
// Existence and directory operations run synchronously on the caller's thread.
#pragma once

#include "base/file/filedevice.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zyl {

class NativeDevice : public FileDevice {
public:
    // baseFolder: an existing native folder, without a trailing '/'.
    explicit NativeDevice(const char *baseFolder);

    void QueueRequest(Request *request) override;
    void CancelRequest(Request *request) override;
    NativeFile *Open(const ResolveRecord &record, uint32_t flags) override;
    void Delete(const ResolveRecord &record) override;
    bool FileExists(const ResolveRecord &record) override;
    bool DirectoryExists(const ResolveRecord &record) override;
    void CreateDirectory(const ResolveRecord &record) override;
    void RemoveDirectory(const ResolveRecord &record) override;

    uint32_t GetBlockSize() const { return m_uiBlockSize; }
    const std::string &GetBaseFolder() const { return m_BaseFolder; }
    // The native path of a device path; 0, or the errno that refuses it.
    int ToNativePath(const char *devicePath, std::string &nativePath) const;

protected:
    ~NativeDevice() override;

private:
    void ThreadMain();
    // Under the lock: the next request to execute, or null; finished cancelled
    // requests are moved to doomed for the thread to delete outside the lock.
    Request *NextRequest(std::vector<Request *> &doomed);
    [[noreturn]] void ThrowForPath(int error, const ResolveRecord &record, const std::string &nativePath) const;

    uint32_t m_uiBlockSize;
    std::string m_BaseFolder;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_bRequestEvent = false;
    bool m_bQuitEvent = false;
    std::deque<Request *> m_Pending;
    std::vector<Request *> m_Cancelled;
    std::thread m_Thread;
};

} // namespace zyl
