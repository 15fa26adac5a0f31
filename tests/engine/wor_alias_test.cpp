// Damaged archives whose file tables point two keys at one record: the world
// starts, runs and closes without touching freed memory, refusing what it
// must with a logged line, and gives back all it took.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "allocator_counts.h"
#include "engine/WORld/WORsuperworld.h"
#include "engine/WORld/WORworld.h"
#include "engine/world.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "support/log_capture.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/worldlist_writer.h"
#include "tools/datakit/wow_writer.h"

namespace {

constexpr uint32_t kWorld = 0x61000000, kList = 0x61000001, kA = 0x61000010, kB = 0x61000011;
constexpr uint32_t kAlias = 0x61000020, kWorldList = 0x610000A0;

struct AliasCase {
    const char *name;
    uint32_t aliasTarget;                // the record the alias key reaches
    bool listIsAlias;                    // the world's object-list key is the alias
    std::vector<uint32_t> listedObjects; // the world's object list
    bool startFromWorldList;             // the world list {world, alias} is loaded instead
    uint32_t objectsInSuperWorld;
    const char *logged;
};

const AliasCase kCases[] = {
    {"an object key reaches the world's record", kWorld, false, {kA, kAlias, kB}, false, 2,
     "LOA: key 0x61000020 reaches the record of key 0x61000000"},
    {"two object keys reach one object record", kA, false, {kA, kB, kAlias}, false, 2, "is listed twice"},
    {"the object-list key reaches the world's record", kWorld, true, {}, false, 0,
     "LOA: key 0x61000020 reaches the record of key 0x61000000"},
    {"a world key of a world list reaches an object's record", kA, false, {kA, kB}, true, 2,
     "LOA: key 0x61000020 reaches the record of key 0x61000010"},
};

datakit::ArchiveWriter Archive(const AliasCase &c) {
    datakit::ArchiveWriter writer;
    datakit::WowWorld wow;
    wow.name = "Aliased";
    wow.objectCount = uint32_t(c.listedObjects.size());
    wow.objectListKey = c.listIsAlias ? kAlias : kList;
    writer.AddFile(kWorld, datakit::WriteWow(wow));
    writer.AddFile(kList, datakit::WriteObjectList(c.listedObjects));
    writer.AddFile(kA, datakit::WriteGao({}));
    writer.AddFile(kB, datakit::WriteGao({}));
    writer.AddFile(kWorldList, datakit::WriteWorldList({{kWorld, ".wow"}, {kAlias, ".wow"}}));
    writer.PointKeyAt(kAlias, c.aliasTarget);
    return writer;
}

uint32_t SuperWorldObjects() {
    uint32_t n = 0;
    WOR_ForEachObject(WOR_GetSuperWorld(), [&n](OBJ_tdst_GameObject *) { ++n; });
    return n;
}

// One start, a few frames and the close of worlds, key loader and archive.
void StartRunAndClose(const AliasCase &c, const std::string &path) {
    BIG_Open(path.c_str());
    LOA_Init();
    WOR_InitModule();
    if (c.startFromWorldList) {
        WOR_SetSuperWorld(WOR_CreateSuperWorld());
        WOR_LoadWOL(kWorldList, 0);
    } else {
        WOR_StartFromKey(kWorld);
    }
    ASSERT_NE(WOR_GetSuperWorld(), nullptr);
    EXPECT_EQ(SuperWorldObjects(), c.objectsInSuperWorld);
    for (int frame = 0; frame < 10; ++frame) ENG_OneFrame(nullptr);
    WOR_CloseModule();
    LOA_Close();
    BIG_Close();
    bigtest::ReleaseReadBuffer();
}

TEST(AliasedArchive, keysReachingOneRecordAreRefusedOrSkippedAndNothingLeaks) {
    for (const AliasCase &c : kCases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        std::string path = capture.Folder() / "aliased.bf";
        ASSERT_TRUE(Archive(c).Write(path));
        // The first run settles the allocators' own bookkeeping.
        StartRunAndClose(c, path);
        AllocatorCounts before = DefaultAllocatorCounts();
        StartRunAndClose(c, path);
        EXPECT_EQ(DefaultAllocatorCounts(), before);
        const std::string log = capture.Text();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
}

} // namespace
