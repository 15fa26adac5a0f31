// The file manager: the program's virtual path space.
//
// Every file the base library opens is named by a virtual path ('/'-separated;
// '\' is accepted and turned into '/'). A sorted table of mount points maps
// the path to a device and a device path. A device mount serves its subtree
// from a device; an alias maps its subtree onto a target path below a device
// mount, flattened when it is made so resolution follows at most one alias.
// Relative paths resolve against the current directory.
//
// Standard mount points on Linux: "/disks/" and "/cdroms/", each served by a
// native device over the base folder (the game folder: the working directory
// at construction, which the process never changes); "/c/", an alias of
// "/disks/c:/", the base folder; "/z/", an alias of "/disks/z:/", the
// file-system root; "/exedir/", the executable's folder as an alias below
// "/z/". No CD-ROM drive letters exist. The current directory starts at "/c/".
//
// Paths are at most 255 characters; a longer one is refused ("Path too long"),
// never cut. One recursive lock guards the table and the current directory and
// is held across each device call, as the operations are short and rare.
#pragma once

#include "base/criticalsection.h"
#include "base/file/filedevice.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zyl {

class MountPoint : public RefCounted {
public:
    enum Kind { kAlias = 0, kDevice = 1 };

    char m_szPath[kMaxPath + 1] = {}; // ends with '/'
    Kind m_eKind = kDevice;
    Ref<FileDevice> m_Device;          // device mount
    char m_szTarget[kMaxPath + 1] = {}; // alias: the target virtual path
    char m_szTargetDevicePath[kMaxPath + 1] = {};
    Ref<MountPoint> m_DeviceMount;     // alias: the device mount serving the target
};

class FileManager {
public:
    // Mount result codes.
    static constexpr int kDone = 0;
    static constexpr int kAlreadyMounted = 2;
    static constexpr int kNoMount = 3;
    static constexpr int kTargetUnmounted = 4;
    static constexpr int kUnresolved = 5;
    static constexpr int kTooLong = 6;

    static constexpr const char *kClassName = "FileManager";
    static constexpr bool kOnHeap = true;
    static FileManager *GetInstance();

    // The process-wide manager: the base folder is the working directory.
    FileManager();
    // Builds the standard mount points over baseFolder (a native folder).
    explicit FileManager(const char *baseFolder);
    ~FileManager();
    FileManager(const FileManager &) = delete;
    FileManager &operator=(const FileManager &) = delete;

    // Fills the record; kDone, kUnresolved, or kTooLong for an over-long path.
    int Resolve(const char *path, ResolveRecord &record);
    // The device's file (one reference, the caller's); throws zyl::FileException.
    NativeFile *Open(const char *path, uint32_t flags);
    bool FileExists(const char *path);
    bool DirectoryExists(const char *path);
    int SetCurrentDirectory(const char *path);
    // Creates the directory, or with eachLevel every missing level of it (each
    // prefix ending with '/'); throws zyl::FileException.
    void MakeDirectory(const char *path, bool eachLevel);
    int FindMount(const char *path, Ref<MountPoint> &mount);
    // Takes over the caller's reference to the device.
    int MountDevice(const char *mountPath, FileDevice *device);
    int MountAlias(const char *mountPath, const char *target);
    int Unmount(const char *mountPath);
    bool ToVirtualPath(const char *nativePath, char *buffer, size_t size);
    const std::string &GetBaseFolder() const { return m_BaseFolder; }

private:
    // Index of the mount point covering path, or -1.
    int FindMountLocked(const char *path) const;
    void Insert(MountPoint *mount);
    void MountDrives();
    void MountExeDir();

    CriticalSection m_Mutex;
    char m_szCurrentDirectory[kMaxPath + 1] = "/?/";
    std::vector<Ref<MountPoint>> m_Mounts;
    std::string m_BaseFolder;
};

} // namespace zyl
