// Virtual paths: text helpers, resolution through the mount table, mounting
// and the exceptions of unresolved paths.
#include "base/file/filemanager.h"
#include "base/file/fileexception.h"
#include "base/file/nativedevice.h"
#include "base/file/path.h"
#include "files_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <string>

using namespace zyl;
using files_test::TempDir;

TEST(FilePath, NativeToVirtualMapsDrivesAndKeepsLinuxCase) {
    struct Case {
        const char *native;
        const char *expected;
    } cases[] = {
        {"C:\\Data\\X.BIN", "/c/data/x.bin"},
        {"C:\\Games\\", "/c/games/"},
        {"Sound\\A.BF", "sound/a.bf"},
        {"/home/Me/Game/\xC3\x89t\xC3\xA9.BF", "/z/home/Me/Game/\xC3\x89t\xC3\xA9.BF"},
        {"D:\\\xC3\x89T\xC3\x89", "/d/\xC3\x89t\xC3\x89"}, // only ASCII letters fold; UTF-8 bytes survive
    };
    for (const Case &c : cases) {
        // Each path is converted into a fresh buffer. A drive letter becomes the first folder and
        // the rest is folded to lower case, while a path starting with a slash goes under /z with
        // its case kept.
        char buffer[256];
        ASSERT_TRUE(Path_NativeToVirtual(c.native, buffer, sizeof buffer)) << c.native;
        EXPECT_STREQ(buffer, c.expected) << c.native;
    }
    // "/c/" plus 300 letters needs 303 characters and a terminator, more than the 256 available.
    // The call then returns false and leaves an empty string, not a shortened path.
    std::string tooLong = "C:\\" + std::string(300, 'a');
    char buffer[256];
    EXPECT_FALSE(Path_NativeToVirtual(tooLong.c_str(), buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
}

TEST(FilePath, ComparisonFoldsOnlyAsciiAndOrdersSignedBytes) {
    EXPECT_EQ(Path_CompareNoCase("Sound/A.WAV", "sound/a.wav"), 0);
    // The two letters differ in their second byte, 0x89 against 0xA9, and neither is an ASCII
    // letter, so they stay different.
    EXPECT_NE(Path_CompareNoCase("\xC3\x89", "\xC3\xA9"), 0);
    EXPECT_LT(Path_Compare("/a/", "/a/b/", 3), 1);
    // With a limit of 3 only "/a/" is compared on both sides; the "b/" after it is not looked at.
    EXPECT_EQ(Path_Compare("/a/", "/a/b/", 3), 0);
    EXPECT_LT(Path_Compare("/a", "/ab", 4), 0);                 // ends first: smaller
    // 'a' is 97 and 0xC3 read as a signed byte is -61, so "/a" is the greater. An unsigned
    // comparison would turn the order around.
    EXPECT_GT(Path_Compare("/a", "/\xC3", 3), 0);               // 0xC3 is negative as a signed byte
}

class FileManagerTest : public ::testing::Test {
protected:
    // The games folder has to exist because SetCurrentDirectory refuses a folder that is missing.
    void SetUp() override { std::filesystem::create_directories(m_Base.Path() + "/games"); }
    TempDir m_Base;
    // Must stay declared after m_Base: its initializer reads the folder's path, and it is
    // destroyed before the folder is removed.
    FileManager m_Manager{m_Base.Path().c_str()};
};

TEST_F(FileManagerTest, ResolvesPathsThroughMountsAndCurrentDirectory) {
    // Relative paths start here: "sound/a.bf" becomes "/c/games/sound/a.bf", and the /c/ alias
    // turns that into "c:/games/sound/a.bf" on the disks device.
    ASSERT_EQ(m_Manager.SetCurrentDirectory("/c/games/"), FileManager::kDone);
    Ref<MountPoint> disks, cdroms;
    ASSERT_EQ(m_Manager.FindMount("/disks/", disks), FileManager::kDone);
    ASSERT_EQ(m_Manager.FindMount("/cdroms/", cdroms), FileManager::kDone);
    std::string longName(300, 'x');
    struct Case {
        std::string path;
        int result;
        const char *devicePath;
        FileDevice *device;
    } cases[] = {
        {"sound/a.bf", FileManager::kDone, "c:/games/sound/a.bf", disks->m_Device.Get()},
        {"sound\\A.BF", FileManager::kDone, "c:/games/sound/A.BF", disks->m_Device.Get()},
        {"/disks/sound/sound.big", FileManager::kDone, "sound/sound.big", disks->m_Device.Get()},
        {"/cdroms/x.bin", FileManager::kDone, "x.bin", cdroms->m_Device.Get()},
        {"/c/data/x.bin", FileManager::kDone, "c:/data/x.bin", disks->m_Device.Get()},
        {"/z/usr/lib/x", FileManager::kDone, "z:/usr/lib/x", disks->m_Device.Get()},
        {"/nowhere/x", FileManager::kUnresolved, "", nullptr},
        {"/disks/" + longName, FileManager::kTooLong, "", nullptr},
        {"games/" + std::string(250, 'y'), FileManager::kTooLong, "", nullptr}, // long only once made absolute
    };
    for (const Case &c : cases) {
        // A new record for each case, so that the empty path and null device expected after a
        // failure cannot be left over from the case before.
        ResolveRecord record;
        EXPECT_EQ(m_Manager.Resolve(c.path.c_str(), record), c.result) << c.path;
        EXPECT_STREQ(record.m_szDevicePath, c.devicePath) << c.path;
        EXPECT_EQ(record.m_Device.Get(), c.device) << c.path;
    }
}

TEST_F(FileManagerTest, ExeDirIsAnAliasOfTheExecutablesFolder) {
    ResolveRecord record;
    ASSERT_EQ(m_Manager.Resolve("/exedir/x.bin", record), FileManager::kDone);
    // The link /proc/self/exe names the running test program, which gives the expected folder
    // without depending on where the tests were built.
    std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(std::string(record.m_szDevicePath), "z:" + folder + "/x.bin");
    // The test program itself is a file sure to exist in that folder, so this follows the alias
    // all the way to the disk.
    EXPECT_TRUE(m_Manager.FileExists(("/exedir/" + std::filesystem::read_symlink("/proc/self/exe")
                                                        .filename()
                                                        .string())
                                         .c_str()));
}

TEST_F(FileManagerTest, MountResultCodes) {
    EXPECT_EQ(m_Manager.MountDevice("/disks/", new NativeDevice(m_Base.Path().c_str())), FileManager::kAlreadyMounted);
    // A mount point inside an existing one is refused just like the same one given twice.
    EXPECT_EQ(m_Manager.MountDevice("/disks/inner/", new NativeDevice(m_Base.Path().c_str())),
              FileManager::kAlreadyMounted);
    EXPECT_EQ(m_Manager.Unmount("/unknown/"), FileManager::kNoMount);
    // An alias needs a target that lies under a mount, and nothing is mounted at /nowhere/.
    EXPECT_EQ(m_Manager.MountAlias("/q/", "/nowhere/x/"), FileManager::kTargetUnmounted);
    EXPECT_EQ(m_Manager.MountAlias("/c/", "/disks/"), FileManager::kAlreadyMounted);

    // An alias of an alias is flattened onto the device mount.
    ASSERT_EQ(m_Manager.MountAlias("/g/", "/c/games/"), FileManager::kDone);
    Ref<MountPoint> alias;
    ASSERT_EQ(m_Manager.FindMount("/g/", alias), FileManager::kDone);
    // /c/games/ is first taken through the /c/ alias to "c:/games/". The new alias stores that
    // text and points at the device mount itself, so resolving it takes no second alias step.
    EXPECT_STREQ(alias->m_szTargetDevicePath, "c:/games/");
    EXPECT_EQ(alias->m_DeviceMount->m_eKind, MountPoint::kDevice);
    ResolveRecord record;
    ASSERT_EQ(m_Manager.Resolve("/g/a/b", record), FileManager::kDone);
    EXPECT_STREQ(record.m_szDevicePath, "c:/games/a/b");

    // Nested mount points: the outer one is found first and wins.
    ASSERT_EQ(m_Manager.MountDevice("/a/b/", new NativeDevice(m_Base.Path().c_str())), FileManager::kDone);
    ASSERT_EQ(m_Manager.MountDevice("/a/", new NativeDevice(m_Base.Path().c_str())), FileManager::kDone);
    ASSERT_EQ(m_Manager.Resolve("/a/b/x", record), FileManager::kDone);
    // Taking "/a/" off "/a/b/x" leaves "b/x". Had the inner mount won, the device path would be
    // just "x".
    EXPECT_STREQ(record.m_szDevicePath, "b/x");

    EXPECT_EQ(m_Manager.Unmount("/g/"), FileManager::kDone);
    EXPECT_EQ(m_Manager.Resolve("/g/a", record), FileManager::kUnresolved);
}

TEST_F(FileManagerTest, UnresolvedPathsAnswerFalseAndThrowVirtualPathNotFound) {
    EXPECT_FALSE(m_Manager.FileExists("/nowhere/a"));
    EXPECT_FALSE(m_Manager.DirectoryExists("/nowhere/"));
    EXPECT_EQ(m_Manager.SetCurrentDirectory("/nowhere/"), FileManager::kUnresolved);
    // Here the mount exists and only the folder is missing, yet the result code is the same as for
    // an unknown mount.
    EXPECT_EQ(m_Manager.SetCurrentDirectory("/c/missing/"), FileManager::kUnresolved);
    try {
        m_Manager.Open("/nowhere/a", kOpenRead | kOpenExisting);
        FAIL() << "no exception";
    } catch (const FileNotFoundException &e) {
        EXPECT_EQ(e.GetCode(), kFileErrorPathNotFound);
        EXPECT_STREQ(e.GetMessage(), "Virtual path not found - Virtual Path: /nowhere/a");
        // No mount matched, so there is no device for the exception to refer to.
        EXPECT_EQ(e.GetDevice(), nullptr);
    }
    try {
        m_Manager.MakeDirectory("/nowhere/a/", true);
        FAIL() << "no exception";
    } catch (const FileNotFoundException &e) {
        EXPECT_EQ(e.GetCode(), 3);
    }
}

TEST_F(FileManagerTest, OverLongPathsAreRefusedNotCut) {
    // Cut to 255 characters, the path would name this existing file.
    m_Base.Write(std::string(248, 'n'), {1});
    std::string path = "/disks/" + std::string(249, 'n');
    // Proves that the shortened path does name a file, so the refusals below can only come from
    // the length.
    ASSERT_TRUE(m_Manager.FileExists(path.substr(0, 255).c_str()));
    try {
        m_Manager.Open(path.c_str(), kOpenRead | kOpenExisting);
        FAIL() << "no exception";
    } catch (const FileException &e) {
        EXPECT_EQ(e.GetCode(), kFileErrorUnknown);
        // rfind with position 0 can match only at the start of the text, which makes this a prefix
        // check.
        EXPECT_EQ(std::string(e.GetMessage()).rfind("Path too long - Virtual Path: /disks/nnn", 0), 0u);
    }
    EXPECT_FALSE(m_Manager.FileExists(path.c_str()));
}

TEST_F(FileManagerTest, MakeDirectoryCreatesEachLevel) {
    // With true the missing levels one, two and three are made in turn. With false, as below, only
    // the last level is made, so /disks/x/y/z throws because x/y is missing.
    m_Manager.MakeDirectory("/c/games/one/two/three/", true);
    EXPECT_TRUE(std::filesystem::is_directory(m_Base.Path() + "/games/one/two/three"));
    EXPECT_TRUE(m_Manager.DirectoryExists("/disks/games/one/two/"));
    m_Manager.MakeDirectory("/disks/single", false);
    EXPECT_TRUE(std::filesystem::is_directory(m_Base.Path() + "/single"));
    EXPECT_THROW(m_Manager.MakeDirectory("/disks/x/y/z", false), FileNotFoundException);
}

TEST(FileException, CopiesKeepTheDeviceCountBalanced) {
    TempDir base;
    FileManager manager(base.Path().c_str());
    ResolveRecord record;
    ASSERT_EQ(manager.Resolve("/disks/a", record), FileManager::kDone);
    FileDevice *device = record.m_Device.Get();
    // The manager and the record already hold references, so the checks compare against this count
    // and not a fixed number.
    int before = device->GetRefCount();
    {
        FileException original("File not found", record, kFileErrorNotFound, 2);
        EXPECT_EQ(device->GetRefCount(), before + 1);
        FileException copy = original;
        FileException assigned = copy;
        // Assigning over an exception that already has the device must drop one reference for the
        // one it takes. Three live exceptions then give before + 3; a lost release would show as
        // before + 4.
        assigned = original;
        EXPECT_EQ(device->GetRefCount(), before + 3);
        EXPECT_STREQ(copy.GetMessage(), "File not found - Virtual Path: /disks/a");
        EXPECT_STREQ(copy.GetDevicePath(), "a");
    }
    EXPECT_EQ(device->GetRefCount(), before);
}

TEST(FileException, AppendedPathStaysWithinTheMessageLimit) {
    ResolveRecord record;
    std::string path(255, 'p');
    // 256 bytes are the 255 letters and the terminator, the longest path a record's virtual path
    // takes here.
    std::memcpy(record.m_szVirtualPath, path.c_str(), 256);
    std::string message(4000, 'm');
    // 4000 characters, 17 for " - Virtual Path: " and 255 for the path would make 4272, so the
    // appended part has to be cut to end at 4095.
    FileException e(message.c_str(), record, kFileErrorUnknown, 0);
    EXPECT_EQ(std::strlen(e.GetMessage()), 4095u);
}
