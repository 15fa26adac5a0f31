// The native device: mapping device paths onto the base folder with
// case-insensitive lookup, open flags and errors, and the reader thread's
// request order, cancellation and waiting.
#include "base/file/diskcache.h"
#include "base/file/fileexception.h"
#include "base/file/filemanager.h"
#include "base/file/nativedevice.h"
#include "base/file/nativefile.h"
#include "files_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>
#include <string>
#include <vector>

using namespace zyl;
using files_test::Gate;
using files_test::Pattern;
using files_test::TempDir;

namespace {

// Reads a whole file through one request of every block.
std::vector<uint8_t> ReadAll(NativeFile *file) {
    uint32_t blockSize = file->GetBlockSize();
    // Rounds up, so that a partly filled last block is read too: a file one byte longer than a
    // block needs two blocks, an empty one needs none.
    uint32_t blocks = uint32_t((file->GetSize() + blockSize - 1) / blockSize);
    ReadRequest *request = file->RequestRead(0, blocks);
    // With 0 the wait lasts until the request is over; the blocks may be looked at only after
    // that.
    EXPECT_TRUE(request->Wait(0));
    std::vector<uint8_t> bytes;
    // Only the first m_uiValid bytes of a block come from the file. The bytes are copied out
    // before the request, which holds the blocks, is deleted.
    for (const BlockDescriptor *block : request->GetBlocks())
        bytes.insert(bytes.end(), block->m_pData, block->m_pData + block->m_uiValid);
    delete request;
    return bytes;
}

// Reads with a plain stream, past the device and the disk cache, to see what really is on the
// disk.
std::vector<uint8_t> ReadNative(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

class NativeDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Base = m_Dir.Path() + "/Game Folder \xC3\x9C"; // the install path has case and UTF-8 of its own
        std::filesystem::create_directories(m_Base);
        // Built here and not as a member initializer because the base path is only known, and its
        // folder only made, in the lines above.
        m_pManager = std::make_unique<FileManager>(m_Base.c_str());
    }
    // Writes below m_Base, the manager's base folder, and not below the temporary folder that
    // contains it.
    std::string Write(const std::string &relative, const std::vector<uint8_t> &bytes) {
        std::filesystem::path path = std::filesystem::path(m_Base) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        return path.string();
    }
    // The caller gets a reference to the file and has to give it back with Release.
    NativeFile *Open(const std::string &path, uint32_t flags = kOpenRead | kOpenExisting) {
        return m_pManager->Open(path.c_str(), flags);
    }
    // Declared first so that it is destroyed last: the manager is gone before the folder is
    // removed.
    TempDir m_Dir;
    std::string m_Base;
    std::unique_ptr<FileManager> m_pManager;
};

TEST_F(NativeDeviceTest, FindsMixedCaseFilesThroughAnyCase) {
    // Sizes and seeds all differ, so the bytes read back tell which of the files was opened.
    std::vector<uint8_t> mixed = Pattern(1000, 1), utf8 = Pattern(10, 2), upper = Pattern(5, 3), lower = Pattern(6, 4);
    Write("Data/Sub/MiXed.Bin", mixed);
    // The literal is split because the 'e' after \xA9 is a hexadecimal digit and would otherwise
    // become part of the escape.
    Write("Donn\xC3\xA9" "es/\xC3\x89t\xC3\xA9.txt", utf8);
    Write("Twice/A.TXT", upper);
    Write("Twice/a.txt", lower);
    struct Case {
        std::string path;
        const std::vector<uint8_t> *expected;
    } cases[] = {
        {"/disks/data/sub/mixed.bin", &mixed},
        {"/c/DATA/SUB/MIXED.BIN", &mixed},
        {"data\\sub\\mixed.bin", &mixed},
        {"/z" + m_Base + "/data/SUB/mixed.bin", &mixed}, // drive z inside the game folder
        {"/disks/DONN\xC3\xA9" "ES/\xC3\x89t\xC3\xA9.txt", &utf8},
        {"/disks/twice/A.TXT", &upper}, // an exact match wins
        {"/disks/twice/a.txt", &lower},
        {"/disks/twice/A.txt", &upper}, // else the smallest name in byte order
    };
    // "A.txt" matches neither name in Twice exactly. Both fit without case, and "A.TXT" is the
    // smaller because 'T' (0x54) comes before 't' (0x74).
    for (const Case &c : cases) {
        NativeFile *file = Open(c.path);
        EXPECT_EQ(ReadAll(file), *c.expected) << c.path;
        file->Release();
    }
    EXPECT_FALSE(m_pManager->FileExists("/disks/data/sub/mixed.bin2"));
    EXPECT_FALSE(m_pManager->FileExists("/disks/donn\xC3\x89" "es/\xC3\x89t\xC3\xA9.txt")); // UTF-8 does not fold
}

TEST_F(NativeDeviceTest, OutsideTheGameFolderNamesMatchExactly) {
    // This folder lies outside m_Base and is reached through drive z, where a name in another case
    // must not be found.
    TempDir other;
    other.Write("Up/File.TXT", {7});
    EXPECT_TRUE(m_pManager->FileExists(other.Virtual("Up/File.TXT").c_str()));
    EXPECT_FALSE(m_pManager->FileExists(other.Virtual("up/file.txt").c_str()));
    // The game folder's own path is not folded either.
    std::string lowered = "/z" + m_Dir.Path() + "/game folder \xC3\x9C";
    Write("x.bin", {1});
    // The file exists and its own name is spelled right; only the lowered "game folder" part makes
    // the lookup fail.
    EXPECT_FALSE(m_pManager->FileExists((lowered + "/x.bin").c_str()));
}

TEST_F(NativeDeviceTest, OpenFailuresThrowTheirCodes) {
    Write("exists.bin", {1, 2});
    // A missing file and a missing folder both give ENOENT from the system. The error code tells
    // them apart: not found when only the last name is missing, path not found when its folder is.
    struct Case {
        const char *path;
        uint32_t flags;
        int code;
        const char *message;
        int systemError;
    } cases[] = {
        {"/disks/missing.bin", kOpenRead | kOpenExisting, kFileErrorNotFound, "File not found", ENOENT},
        {"/disks/nofolder/missing.bin", kOpenRead | kOpenExisting, kFileErrorPathNotFound, "Path not found", ENOENT},
        {"/disks/nofolder/new.bin", kOpenCreateAlways, kFileErrorPathNotFound, "Path not found", ENOENT},
        {"/disks/exists.bin", 0, kFileErrorExists, "File already exists", EEXIST},
        {"/disks/../escape.bin", kOpenRead, kFileErrorAccessDenied, "Access denied", EACCES},
        {"/disks/q:/x.bin", kOpenRead, kFileErrorNotReady, "Device not ready", ENXIO},
    };
    for (const Case &c : cases) {
        try {
            // Release is reached only if Open wrongly succeeds; the file is then given back before
            // the failure is noted.
            Open(c.path, c.flags)->Release();
            ADD_FAILURE() << "no exception for " << c.path;
        } catch (const FileException &e) {
            EXPECT_EQ(e.GetCode(), c.code) << c.path;
            EXPECT_EQ(e.GetSystemError(), c.systemError) << c.path;
            EXPECT_EQ(std::string(e.GetMessage()), std::string(c.message) + " - Virtual Path: " + c.path);
        }
    }
    // The loop above catches the base class, so the exact exception types are checked separately
    // here.
    EXPECT_THROW(Open("/disks/missing.bin"), FileNotFoundException);
    EXPECT_THROW(Open("/disks/exists.bin", 0), FileExistsException);
}

TEST_F(NativeDeviceTest, WritingWithCreateFoldersMakesTheMissingFolders) {
    struct Case {
        const char *path, *made;
    } cases[] = {
        {"/disks/New/Deeper/out.bin", "/New/Deeper/out.bin"},
        {"/disks/NEW/deeper/Third/two.bin", "/New/Deeper/Third/two.bin"}, // existing levels matched by name
        {"/c/Drive/one.bin", "/Drive/one.bin"},                           // through the drive alias
    };
    // The order matters: the second case relies on New/Deeper from the first. The exact spelling
    // checked on disk shows that NEW/deeper led into the existing folders and only Third was
    // added.
    for (const Case &c : cases) {
        NativeFile *file = Open(c.path, kOpenCreateAlways | kOpenCreateFolders);
        file->Release();
        EXPECT_TRUE(std::filesystem::exists(m_Base + c.made)) << c.path;
    }
    EXPECT_THROW(Open("/disks/Missing/out.bin", kOpenCreateAlways), FileException) << "only with the flag";
    // The failed open must not leave a half-made folder behind.
    EXPECT_FALSE(std::filesystem::exists(m_Base + "/Missing"));
    // A file where a level should be: the folder cannot be made, and that is the error.
    Write("Blocker", {1});
    EXPECT_THROW(Open("/disks/Blocker/Inner/out.bin", kOpenCreateAlways | kOpenCreateFolders), FileException);
}

TEST_F(NativeDeviceTest, DirectoryOperations) {
    EXPECT_TRUE(m_pManager->DirectoryExists("/c/"));
    EXPECT_TRUE(m_pManager->DirectoryExists("/z/"));
    EXPECT_FALSE(m_pManager->DirectoryExists("/disks/q:/"));
    // "/disks/" leaves an empty device path, which does not count as a folder, whereas "/c/"
    // arrives at the device as "c:/".
    EXPECT_FALSE(m_pManager->DirectoryExists("/disks/"));
    Write("file.bin", {1});
    EXPECT_FALSE(m_pManager->DirectoryExists("/disks/file.bin/"));
    EXPECT_TRUE(m_pManager->FileExists("/disks/FILE.BIN"));

    ResolveRecord record;
    // Resolving only works on the text, so the record can be made before the folder exists and
    // then serve for creating, creating again and removing.
    ASSERT_EQ(m_pManager->Resolve("/disks/Made", record), FileManager::kDone);
    record.m_Device->CreateDirectory(record);
    EXPECT_TRUE(m_pManager->DirectoryExists("/disks/made/"));
    EXPECT_THROW(record.m_Device->CreateDirectory(record), FileExistsException);
    record.m_Device->RemoveDirectory(record);
    EXPECT_FALSE(std::filesystem::exists(m_Base + "/Made"));
    // The record says "file.BIN" while the disk has "file.bin", so Delete too has to find the real
    // name without regard to case.
    ASSERT_EQ(m_pManager->Resolve("/disks/file.BIN", record), FileManager::kDone);
    record.m_Device->Delete(record);
    EXPECT_FALSE(std::filesystem::exists(m_Base + "/file.bin"));
    EXPECT_THROW(record.m_Device->Delete(record), FileNotFoundException);
}

TEST_F(NativeDeviceTest, ReadingPastTheEndStopsAtTheFirstShortBlock) {
    uint32_t blockSize = DiskCache::GetInstance()->GetBlockSize();
    // One and a half blocks, sized from the shared cache's block size so that the test holds for
    // other configurations.
    std::vector<uint8_t> bytes = Pattern(blockSize + blockSize / 2);
    Write("short.bin", bytes);
    NativeFile *file = Open("/disks/short.bin");
    ReadRequest *request = file->RequestRead(0, 5);
    ASSERT_TRUE(request->Wait(0));
    EXPECT_EQ(request->GetState(), Request::kStateDone);
    // Five blocks were asked for. The first is full, the second holds half a block, and reading
    // stops there, so the list has two entries and the request still counts as done.
    ASSERT_EQ(request->GetBlocks().size(), 2u);
    EXPECT_EQ(request->GetBlocks()[0]->m_uiValid, blockSize);
    EXPECT_EQ(request->GetBlocks()[1]->m_uiValid, blockSize / 2);
    EXPECT_EQ(0, std::memcmp(request->GetBlocks()[1]->m_pData, bytes.data() + blockSize, blockSize / 2));
    delete request;
    // Block 7 starts far past the end. The request still succeeds and delivers one block with no
    // valid bytes.
    ReadRequest *beyond = file->RequestRead(7, 1);
    ASSERT_TRUE(beyond->Wait(0));
    ASSERT_EQ(beyond->GetBlocks().size(), 1u);
    EXPECT_EQ(beyond->GetBlocks()[0]->m_uiValid, 0u);
    delete beyond;
    file->Release();
}

struct CallbackLog {
    std::mutex m_Mutex;
    std::vector<int> m_Order;
    // Runs on the reader thread. The argument is a pair of the log and a number, so one function
    // can serve many requests and note which of them called.
    static void Record(Request *, void *argument) {
        auto *entry = static_cast<std::pair<CallbackLog *, int> *>(argument);
        std::lock_guard<std::mutex> lock(entry->first->m_Mutex);
        entry->first->m_Order.push_back(entry->second);
    }
};

TEST_F(NativeDeviceTest, RequestsRunInQueueOrderAndCancelledOnesNeverCallBack) {
    Write("order.bin", Pattern(1000));
    NativeFile *file = Open("/disks/order.bin");
    Gate gate;
    // The reader thread stays inside this request's callback until the gate opens, so the requests
    // made below are sure to be still queued when two of them are cancelled.
    ReadRequest *held = file->RequestReadNotify(0, 1, Gate::Hold, &gate);
    gate.WaitEntered();

    CallbackLog log;
    std::vector<std::pair<CallbackLog *, int>> tags;
    // All tags are added before their addresses are handed out, since a growing vector would move
    // them.
    for (int i = 0; i < 5; ++i) tags.push_back({&log, i});
    std::vector<ReadRequest *> requests;
    for (int i = 0; i < 5; ++i) requests.push_back(file->RequestReadNotify(0, 1, CallbackLog::Record, &tags[i]));
    EXPECT_FALSE(requests[4]->Wait(50)); // still queued behind the held one
    // A cancelled request belongs to the device from here on, so these two pointers are neither
    // waited on nor deleted below.
    file->GetDevice()->CancelRequest(requests[1]);
    file->GetDevice()->CancelRequest(requests[3]);
    gate.Open();

    for (int i : {0, 2, 4}) {
        ASSERT_TRUE(requests[i]->Wait(0));
        EXPECT_EQ(requests[i]->GetState(), Request::kStateDone);
    }
    // The list is compared right after the three waits, so a request's callback has to have run by
    // the time Wait returns for it.
    EXPECT_EQ(log.m_Order, (std::vector<int>{0, 2, 4}));
    for (int i : {0, 2, 4}) delete requests[i];
    ASSERT_TRUE(held->Wait(0));
    delete held;
    // The cancelled requests were destroyed by the reader thread: they no
    // longer hold the file.
    EXPECT_EQ(file->GetRefCount(), 1);
    file->Release();
}

TEST_F(NativeDeviceTest, CancellingAFinishedRequestDisposesOfIt) {
    Write("done.bin", Pattern(100));
    NativeFile *file = Open("/disks/done.bin");
    ReadRequest *request = file->RequestRead(0, 1);
    ASSERT_TRUE(request->Wait(0));
    // Nothing is left for the reader thread to do with a finished request, so cancelling destroys
    // it at once; deleting it as well would free it twice.
    file->GetDevice()->CancelRequest(request);
    EXPECT_EQ(file->GetRefCount(), 1);
    file->Release();
}

TEST_F(NativeDeviceTest, WriteRequestsWriteCachedBlocksBack) {
    NativeFile *file = Open("/disks/written.bin", kOpenCreateAlways);
    DiskCache *cache = DiskCache::GetInstance();
    uint32_t blockSize = cache->GetBlockSize();
    std::vector<uint8_t> first = Pattern(blockSize, 5), second = Pattern(300, 6);
    // Cached blocks are keyed by the file and the block index, and the index decides where in the
    // file the data goes.
    BlockDescriptor *blocks[2] = {cache->Acquire(file, 0), cache->Acquire(file, 1)};
    ASSERT_TRUE(blocks[0] && blocks[1]);
    std::memcpy(blocks[0]->m_pData, first.data(), blockSize);
    blocks[0]->m_uiValid = blockSize;
    std::memcpy(blocks[1]->m_pData, second.data(), second.size());
    // Sets how much of the block is written: 300 bytes here, which makes the file one block plus
    // 300 bytes long and not two full blocks.
    blocks[1]->m_uiValid = uint32_t(second.size());
    WriteRequest *request = file->RequestWrite(blocks, 2);
    // The test gives up its references before the write has finished, so the request must keep the
    // blocks alive by itself.
    cache->Release(blocks[0]);
    cache->Release(blocks[1]);
    ASSERT_TRUE(request->Wait(0));
    EXPECT_EQ(request->GetState(), Request::kStateDone);
    delete request;
    EXPECT_EQ(file->GetSize(), uint64_t(blockSize) + 300);
    first.insert(first.end(), second.begin(), second.end());
    // The file is still open here, so the data must have reached the system by the end of the
    // request and not wait for the close.
    EXPECT_EQ(ReadNative(m_Base + "/written.bin"), first);
    // Shortening comes last because it cuts off the content compared above.
    EXPECT_TRUE(file->SetSize(100));
    EXPECT_EQ(file->GetSize(), 100u);
    file->Release();
}
