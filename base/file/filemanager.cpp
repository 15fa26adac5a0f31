/*
 * Maps virtual paths to devices through a sorted list of mount points and passes file operations
 * to the device found. Resolve is the centre: it completes a relative path with the current
 * directory, finds the mount, swaps an alias for its target and fills the record the device works
 * from. Construction mounts devices first, then aliases onto them, then sets the current
 * directory, which must resolve through both. Methods call one another with m_Mutex held, so it
 * has to admit the same thread again.
 */
#include "base/file/filemanager.h"

#include "base/file/diskcache.h"
#include "base/file/fileexception.h"
#include "base/file/nativedevice.h"
#include "base/file/path.h"
#include "base/log.h"
#include "base/singleton.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace zyl {

namespace {

constexpr uint32_t kCacheSize = 0x400000;
constexpr uint32_t kCacheBlockSize = 0x40000;

// Drives of the Linux mapping and the device paths their aliases point at.
struct DriveRow {
    const char *m_szAlias;
    const char *m_szTarget;
};
constexpr DriveRow kDrives[] = {
    {"/c/", "/disks/c:/"}, // the base folder
    {"/z/", "/disks/z:/"}, // the file-system root
};

std::string WorkingDirectory() {
    char folder[PATH_MAX];
    // getcwd can fail, for instance when the folder has been deleted; "." is the fallback.
    return getcwd(folder, sizeof folder) ? folder : ".";
}

} // namespace

FileManager *FileManager::GetInstance() { return Singleton<FileManager>::GetInstance(); }

FileManager::FileManager() : FileManager(WorkingDirectory().c_str()) {}

FileManager::FileManager(const char *baseFolder) : m_BaseFolder(baseFolder) {
    DiskCache *cache = DiskCache::GetInstance();
    // A block size of 0 marks an unconfigured cache. One configured earlier keeps its sizes, since
    // configuring again would drop its blocks.
    if (cache->GetBlockSize() == 0) cache->Configure(kCacheSize, kCacheBlockSize);
    CriticalSectionLock lock(m_Mutex);
    MountDrives();
    MountExeDir();
    SetCurrentDirectory("/c/");
}

FileManager::~FileManager() = default;

// A second run adds only what is missing: mounted roots are skipped and MountAlias refuses
// prefixes already covered. The aliases come last because their targets need "/disks/" mounted.
void FileManager::MountDrives() {
    for (const char *root : {"/cdroms/", "/disks/"}) {
        Ref<MountPoint> existing;
        if (FindMount(root, existing) != kDone) MountDevice(root, new NativeDevice(m_BaseFolder.c_str()));
    }
    for (const DriveRow &drive : kDrives) MountAlias(drive.m_szAlias, drive.m_szTarget);
}

void FileManager::MountExeDir() {
    char native[4096];
    // readlink writes no terminating zero, so one byte is kept back for it.
    ssize_t length = readlink("/proc/self/exe", native, sizeof native - 1);
    if (length <= 0) return;
    native[length] = 0;
    // Keeps the folder with its slash: "/opt/app/game" becomes "/opt/app/".
    if (char *slash = std::strrchr(native, '/')) slash[1] = 0;
    char target[kMaxPath + 1];
    // The conversion fills target, so it must run first. Failure of either step is only logged,
    // and construction goes on without the mount.
    if (!Path_NativeToVirtual(native, target, sizeof target) || MountAlias("/exedir/", target) != kDone)
        LOG_Printf("FileManager: cannot mount \"/exedir/\" on %s\n", native);
}

int FileManager::FindMountLocked(const char *path) const {
    // Only the mount path's own length is compared, so a mount that is a prefix of path counts as
    // equal and the search stops there.
    auto found = std::lower_bound(m_Mounts.begin(), m_Mounts.end(), path, [](const Ref<MountPoint> &mount,
                                                                               const char *key) {
        return Path_Compare(mount->m_szPath, key, std::strlen(mount->m_szPath)) < 0;
    });
    if (found == m_Mounts.end()) return -1;
    const char *mountPath = (*found)->m_szPath;
    // The search may also stop at a mount that merely sorts after the path: "/d/x" lands on
    // "/disks/" and is rejected here.
    if (Path_Compare(mountPath, path, std::strlen(mountPath)) != 0) return -1;
    return static_cast<int>(found - m_Mounts.begin());
}

// With "/c/" as current directory, "data/a.txt" becomes "/c/data/a.txt"; the alias "/c/" turns
// that into "c:/data/a.txt" on the device of "/disks/". On failure the device stays null, but the
// virtual path is filled in for the exception text.
int FileManager::Resolve(const char *path, ResolveRecord &record) {
    CriticalSectionLock lock(m_Mutex);
    record.m_szDevicePath[0] = 0;
    record.m_Device.Reset();
    record.m_Manager = this;
    if (!Path_Copy(record.m_szVirtualPath, path, sizeof record.m_szVirtualPath)) {
        // The cut copy lets the exception still name the path.
        Path_CopyCut(record.m_szVirtualPath, path, sizeof record.m_szVirtualPath);
        return kTooLong;
    }
    Path_ToSlashes(record.m_szVirtualPath);
    std::string full = record.m_szVirtualPath;
    if (full.empty() || full[0] != '/') full = m_szCurrentDirectory + full;
    // Both parts can fit while the joined path does not: 250 + 10 characters exceed 255.
    if (full.size() > kMaxPath) return kTooLong;
    int index = FindMountLocked(full.c_str());
    if (index < 0) return kUnresolved;
    const MountPoint *mount = m_Mounts[index].Get();
    std::string devicePath = full.substr(std::strlen(mount->m_szPath));
    const MountPoint *deviceMount = mount;
    if (mount->m_eKind == MountPoint::kAlias) {
        devicePath = mount->m_szTargetDevicePath + devicePath;
        // One step is enough, because MountAlias stores a device mount here even when its target
        // was an alias.
        deviceMount = mount->m_DeviceMount.Get();
    }
    // An alias target can be longer than the prefix it replaces, so the length is checked again.
    if (!Path_Copy(record.m_szDevicePath, devicePath.c_str(), sizeof record.m_szDevicePath)) return kTooLong;
    record.m_Device = deviceMount->m_Device;
    return kDone;
}

NativeFile *FileManager::Open(const char *path, uint32_t flags) {
    CriticalSectionLock lock(m_Mutex);
    ResolveRecord record;
    int result = Resolve(path, record);
    if (result == kTooLong) ThrowPathTooLong(record);
    if (result != kDone) ThrowVirtualPathNotFound(record, kFileErrorPathNotFound);
    return record.m_Device->Open(record, flags);
}

bool FileManager::FileExists(const char *path) {
    CriticalSectionLock lock(m_Mutex);
    ResolveRecord record;
    // An unresolved path counts as missing. The short circuit matters, since the record then has
    // no device to ask.
    return Resolve(path, record) == kDone && record.m_Device->FileExists(record);
}

bool FileManager::DirectoryExists(const char *path) {
    CriticalSectionLock lock(m_Mutex);
    ResolveRecord record;
    return Resolve(path, record) == kDone && record.m_Device->DirectoryExists(record);
}

int FileManager::SetCurrentDirectory(const char *path) {
    CriticalSectionLock lock(m_Mutex);
    // Checked before the copy, so a refused path leaves the current directory as it was.
    if (!DirectoryExists(path)) return kUnresolved;
    // Resolve puts a relative path directly behind this text, so it should be absolute and end in
    // a slash: "/c/" + "a.txt".
    Path_Copy(m_szCurrentDirectory, path, sizeof m_szCurrentDirectory);
    Path_ToSlashes(m_szCurrentDirectory);
    return kDone;
}

void FileManager::MakeDirectory(const char *path, bool eachLevel) {
    CriticalSectionLock lock(m_Mutex);
    ResolveRecord record;
    int result = Resolve(path, record);
    if (result == kTooLong) ThrowPathTooLong(record);
    if (result != kDone) ThrowVirtualPathNotFound(record, kFileErrorVirtualPathNotFound);
    if (!eachLevel) {
        if (!record.m_Device->DirectoryExists(record)) record.m_Device->CreateDirectory(record);
        return;
    }
    // Every level below the mount point, in order; the device path of a prefix
    // is the same prefix of the whole device path.
    std::string devicePath = record.m_szDevicePath;
    ResolveRecord level = record;
    // For "c:/a/b/" this skips "c:/", then creates "c:/a/" and "c:/a/b/" where missing. Text after
    // the last slash is not created, so "c:/a/b" makes only "c:/a/".
    for (size_t slash = devicePath.find('/'); slash != std::string::npos; slash = devicePath.find('/', slash + 1)) {
        if (slash == 0 || devicePath[slash - 1] == ':') continue; // a root
        std::memcpy(level.m_szDevicePath, devicePath.c_str(), slash + 1);
        level.m_szDevicePath[slash + 1] = 0;
        if (!level.m_Device->DirectoryExists(level)) level.m_Device->CreateDirectory(level);
    }
}

int FileManager::FindMount(const char *path, Ref<MountPoint> &mount) {
    CriticalSectionLock lock(m_Mutex);
    int index = FindMountLocked(path);
    if (index < 0) return kNoMount;
    mount = m_Mounts[index];
    return kDone;
}

// Keeps the order that the binary search in FindMountLocked depends on. The list takes over the
// caller's reference to the mount.
void FileManager::Insert(MountPoint *mount) {
    auto position = std::upper_bound(m_Mounts.begin(), m_Mounts.end(), mount,
                                     [](const MountPoint *a, const Ref<MountPoint> &b) {
                                         return Path_Compare(a->m_szPath, b->m_szPath, kMaxPath + 1) < 0;
                                     });
    m_Mounts.insert(position, Ref<MountPoint>::Adopt(mount));
}

int FileManager::MountDevice(const char *mountPath, FileDevice *device) {
    // Takes the caller's reference at once, so a refused mount releases the device too.
    Ref<FileDevice> owned = Ref<FileDevice>::Adopt(device);
    CriticalSectionLock lock(m_Mutex);
    // Refuses any path under an existing mount, not just an equal one: with "/c/" mounted,
    // "/c/sub/" is refused.
    if (FindMountLocked(mountPath) >= 0) return kAlreadyMounted;
    auto *mount = new MountPoint;
    if (!Path_Copy(mount->m_szPath, mountPath, sizeof mount->m_szPath)) {
        mount->Release();
        return kTooLong;
    }
    mount->m_eKind = MountPoint::kDevice;
    mount->m_Device = std::move(owned);
    Insert(mount);
    return kDone;
}

int FileManager::MountAlias(const char *mountPath, const char *target) {
    CriticalSectionLock lock(m_Mutex);
    if (FindMountLocked(mountPath) >= 0) return kAlreadyMounted;
    int index = FindMountLocked(target);
    if (index < 0) return kTargetUnmounted;
    const MountPoint *targetMount = m_Mounts[index].Get();
    std::string devicePath = target + std::strlen(targetMount->m_szPath);
    Ref<MountPoint> deviceMount = m_Mounts[index];
    // Flattens an alias of an alias: "/exedir/" onto "/c/bin/" goes through "/c/" and is stored as
    // "c:/bin/" on the "/disks/" mount.
    if (targetMount->m_eKind == MountPoint::kAlias) {
        devicePath = targetMount->m_szTargetDevicePath + devicePath;
        deviceMount = targetMount->m_DeviceMount;
    }
    auto *mount = new MountPoint;
    if (!Path_Copy(mount->m_szPath, mountPath, sizeof mount->m_szPath) ||
        !Path_Copy(mount->m_szTarget, target, sizeof mount->m_szTarget) ||
        !Path_Copy(mount->m_szTargetDevicePath, devicePath.c_str(), sizeof mount->m_szTargetDevicePath)) {
        mount->Release();
        return kTooLong;
    }
    mount->m_eKind = MountPoint::kAlias;
    // This reference keeps the device mount alive, so the alias still works after its target is
    // unmounted.
    mount->m_DeviceMount = std::move(deviceMount);
    Insert(mount);
    return kDone;
}

int FileManager::Unmount(const char *mountPath) {
    CriticalSectionLock lock(m_Mutex);
    int index = FindMountLocked(mountPath);
    if (index < 0) return kNoMount;
    // Drops only the list's reference; aliases onto this mount hold their own.
    m_Mounts.erase(m_Mounts.begin() + index);
    return kDone;
}

bool FileManager::ToVirtualPath(const char *nativePath, char *buffer, size_t size) {
    return Path_NativeToVirtual(nativePath, buffer, size);
}

} // namespace zyl
