/*
 * Maps device paths onto native files and runs block requests on a reader thread. Path operations
 * convert the device path with ToNativePath and then make a system call on the caller's thread.
 * Requests go another way: QueueRequest appends to m_Pending and wakes ThreadMain, which takes
 * them through NextRequest and executes them outside the lock. CancelRequest settles who deletes a
 * request, the caller or the reader thread. m_Mutex guards both request lists and both event
 * flags.
 */
#include "base/file/nativedevice.h"

#include "base/file/diskcache.h"
#include "base/file/fileexception.h"
#include "base/file/filemanager.h"
#include "base/file/nativefile.h"
#include "base/file/path.h"
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zyl {

namespace {

// Set on the reader thread when the device it serves is destroyed from that
// very thread (it dropped the last reference while deleting a request).
thread_local bool t_bDeviceGone = false;

// Every state but queued and running counts as finished, so failed, cancelled and no-block
// requests do too.
bool IsFinishedState(int state) { return state != Request::kStateQueued && state != Request::kStateRunning; }

// lstat does not follow a final symbolic link, so the link itself counts as an entry.
bool Exists(const std::string &path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool IsDriveRoot(const char *path) {
    return path[0] >= 'a' && path[0] <= 'z' && path[1] == ':' && path[2] == '/' && path[3] == 0;
}

// Drives that exist: c, the base folder, and z, the file-system root.
bool DrivePresent(char drive) { return drive == 'c' || drive == 'z'; }

bool ParentExists(const std::string &path) {
    size_t slash = path.find_last_of('/');
    // A path without a slash, or with its only slash in front, has the current or root directory
    // as parent, so there is nothing to look up.
    if (slash == std::string::npos || slash == 0) return true;
    struct stat info;
    return stat(path.substr(0, slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int OpenFlags(uint32_t flags) {
    if (flags & kOpenRead) {
        if (flags & kOpenExisting) return O_RDONLY;
        if (flags & kOpenAlways) return O_RDONLY | O_CREAT;
        // Truncating needs write access, hence O_RDWR even for a read open.
        if (flags & kOpenTruncate) return O_RDWR | O_TRUNC;
        return O_RDONLY;
    }
    if (flags & kOpenCreateAlways) return O_RDWR | O_CREAT | O_TRUNC;
    if (flags & kOpenAlways) return O_RDWR | O_CREAT;
    return O_RDWR | O_CREAT | O_EXCL;
}

} // namespace

NativeDevice::NativeDevice(const char *baseFolder)
    : m_uiBlockSize(DiskCache::GetInstance()->GetBlockSize()), m_BaseFolder(baseFolder) {
    while (m_BaseFolder.size() > 1 && m_BaseFolder.back() == '/') m_BaseFolder.pop_back();
    // The thread starts last, once the trimmed base folder is in place.
    m_Thread = std::thread(&NativeDevice::ThreadMain, this);
}

NativeDevice::~NativeDevice() {
    // A request holds its file and the file holds the device, so deleting a request on the reader
    // thread can drop the last reference. A thread cannot join itself: it is detached, and the
    // flag tells ThreadMain to return without touching the dead members.
    if (std::this_thread::get_id() == m_Thread.get_id()) {
        t_bDeviceGone = true;
        m_Thread.detach();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bQuitEvent = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
}

void NativeDevice::ThreadMain() {
    std::vector<Request *> doomed;
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_bRequestEvent || m_bQuitEvent; });
        if (!m_bRequestEvent) return;
        for (;;) {
            Request *request = NextRequest(doomed);
            lock.unlock();
            // Cancelled requests die before the next one runs.
            for (Request *cancelled : doomed) {
                delete cancelled;
                // This test must come right after the delete: the device, its mutex included, may
                // no longer exist.
                if (t_bDeviceGone) return;
            }
            doomed.clear();
            // Runs without the lock, so other threads can queue and cancel during a slow read.
            if (request) request->Execute();
            lock.lock();
            if (!request) break;
        }
    }
}

Request *NativeDevice::NextRequest(std::vector<Request *> &doomed) {
    // Cancelled requests that are still unfinished stay in front and are kept for a later pass;
    // the finished ones behind them move to doomed.
    auto finished = std::stable_partition(m_Cancelled.begin(), m_Cancelled.end(),
                                          [](Request *r) { return !IsFinishedState(r->GetState()); });
    doomed.insert(doomed.end(), finished, m_Cancelled.end());
    m_Cancelled.erase(finished, m_Cancelled.end());
    while (!m_Pending.empty()) {
        Request *request = m_Pending.front();
        m_Pending.pop_front();
        // A request cancelled while waiting keeps its place in the queue and is dropped here,
        // never executed.
        if (request->GetState() != Request::kStateCancelled) return request;
        doomed.push_back(request);
    }
    // Cleared under the same lock that QueueRequest sets it under, so a request added meanwhile
    // cannot be missed.
    m_bRequestEvent = false;
    return nullptr;
}

void NativeDevice::QueueRequest(Request *request) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Pending.push_back(request);
        m_bRequestEvent = true;
    }
    m_Wake.notify_one();
}

void NativeDevice::CancelRequest(Request *request) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (std::find(m_Pending.begin(), m_Pending.end(), request) != m_Pending.end()) {
            // Only marked, not deleted: the queue still points to it, and NextRequest passes it to
            // the reader thread for deletion.
            request->MarkCancelled();
            return;
        }
    }
    // The thread has taken it: once the callback is cleared (which waits for a
    // running execution), a finished request is ours to delete; one the thread
    // is about to execute is deleted by the thread when it has finished.
    request->ClearCallback();
    if (IsFinishedState(request->GetState())) {
        delete request;
        return;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Cancelled.push_back(request);
}

// Builds the native path name by name, starting at the base folder or, for drive z outside it, at
// the root. Gives 0 or an errno value; nativePath may be partly built when it fails.
int NativeDevice::ToNativePath(const char *devicePath, std::string &nativePath) const {
    std::string root = m_BaseFolder;
    std::string rest = devicePath;
    bool foldCase = true;
    if (rest.size() >= 2 && rest[1] == ':') {
        char drive = Path_LowerAscii(rest[0]);
        if (!DrivePresent(drive)) return ENXIO;
        rest.erase(0, 2);
        if (drive == 'z') {
            size_t start = rest.find_first_not_of('/');
            std::string absolute(1, '/');
            if (start != std::string::npos) absolute.append(rest, start);
            // A drive z path that leads into the base folder is treated as a base path, so its
            // names are matched without case. With base "/srv/game", "z:/srv/game/Data/a.bf"
            // leaves "/Data/a.bf", while "z:/srv/gamedata/a.bf" stays outside, because the prefix
            // is not followed by '/'.
            if (absolute.compare(0, m_BaseFolder.size(), m_BaseFolder) == 0 &&
                (absolute.size() == m_BaseFolder.size() || absolute[m_BaseFolder.size()] == '/')) {
                rest = absolute.substr(m_BaseFolder.size());
            } else {
                root.clear();
                foldCase = false;
            }
        }
    }
    nativePath = root;
    bool matching = foldCase;
    for (const std::string &name : plat::SplitAt(rest, '/')) {
        if (name.empty() || name == ".") continue;
        if (name == "..") return EACCES;
        if (name.size() > NAME_MAX) return ENAMETOOLONG;
        std::string found = matching ? plat::MatchEntryNoCase(nativePath.empty() ? "/" : nativePath, name) : name;
        // No entry matches, as for a file about to be created: the name is taken as written, and
        // matching stops since nothing can exist below it.
        if (found.empty()) {
            matching = false;
            found = name;
        }
        nativePath += "/" + found;
    }
    if (nativePath.empty()) nativePath.assign(1, '/');
    // PATH_MAX counts the terminating zero, so a path of exactly that length is already too long.
    return nativePath.size() >= PATH_MAX ? ENAMETOOLONG : 0;
}

void NativeDevice::ThrowForPath(int error, const ResolveRecord &record, const std::string &nativePath) const {
    // The last argument tells a missing folder apart from a missing file; both arrive as ENOENT.
    ThrowSystemFileError(error, record, error == ENOENT && !ParentExists(nativePath));
}

NativeFile *NativeDevice::Open(const ResolveRecord &record, uint32_t flags) {
    std::string path;
    if (int error = ToNativePath(record.m_szDevicePath, path)) ThrowSystemFileError(error, record);
    int handle = open(path.c_str(), OpenFlags(flags) | O_CLOEXEC, 0666);
    if (handle < 0) {
        const int error = errno;
        const char *slash = std::strrchr(record.m_szVirtualPath, '/');
        if (error == ENOENT && (flags & kOpenCreateFolders) && record.m_Manager && slash && !ParentExists(path)) {
            // The manager makes the folder and each missing level above it, then
            // opens again; without the flag, so that a second failure throws.
            record.m_Manager->MakeDirectory(std::string(record.m_szVirtualPath, slash + 1).c_str(), true);
            return record.m_Manager->Open(record.m_szVirtualPath, flags & ~kOpenCreateFolders);
        }
        ThrowForPath(error, record, path);
    }
    struct stat info;
    // Linux lets a directory be opened read-only, so it is ruled out here, and the descriptor is
    // closed before the throw.
    if (fstat(handle, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(handle);
        ThrowSystemFileError(EISDIR, record);
    }
    posix_fadvise(handle, 0, 0, POSIX_FADV_SEQUENTIAL);
    // The descriptor now belongs to the file, which closes it; the new file carries the opener's
    // reference.
    return new NativeFile(this, handle);
}

void NativeDevice::Delete(const ResolveRecord &record) {
    std::string path;
    if (int error = ToNativePath(record.m_szDevicePath, path)) ThrowSystemFileError(error, record);
    if (unlink(path.c_str()) != 0) ThrowForPath(errno, record, path);
}

bool NativeDevice::FileExists(const ResolveRecord &record) {
    std::string path;
    return ToNativePath(record.m_szDevicePath, path) == 0 && Exists(path);
}

bool NativeDevice::DirectoryExists(const ResolveRecord &record) {
    const char *devicePath = record.m_szDevicePath;
    // Drive roots are answered from the drive list without touching the disk: "c:/" gives true,
    // "d:/" false.
    if (IsDriveRoot(devicePath)) return DrivePresent(devicePath[0]);
    if (!devicePath[0]) return false;
    std::string path;
    struct stat info;
    return ToNativePath(devicePath, path) == 0 && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void NativeDevice::CreateDirectory(const ResolveRecord &record) {
    std::string path;
    if (int error = ToNativePath(record.m_szDevicePath, path)) ThrowSystemFileError(error, record);
    if (mkdir(path.c_str(), 0777) != 0) ThrowForPath(errno, record, path);
}

void NativeDevice::RemoveDirectory(const ResolveRecord &record) {
    std::string path;
    if (int error = ToNativePath(record.m_szDevicePath, path)) ThrowSystemFileError(error, record);
    if (rmdir(path.c_str()) != 0) ThrowForPath(errno, record, path);
}

} // namespace zyl
