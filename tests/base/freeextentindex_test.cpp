/*
 * Checks an index of free extents that merges neighbours on Insert and hands out the best fit on
 * Take. The fixture indexes one heap buffer in units of a byte, and the last test uses a unit of a
 * page. Take receives the wanted length by pointer and writes back the length given, which can be
 * larger. Init sets the unit and empties the index, so it must come before the first Insert.
 */
#include "base/memory/freeextentindex.h"

#include "base/memory/allocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A unit-1 index over a buffer of the arena.
class ExtentIndex : public ::testing::Test {
protected:
    void SetUp() override {
        buffer = static_cast<uint8_t *>(Allocator::Allocate(Mem_GetDefaultAllocator(), 4096));
        index.Init(1);
    }
    void TearDown() override { Mem_Free(buffer); }
    std::vector<std::pair<uint32_t, uint32_t>> Listed() {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        // Reports offsets from the buffer, so the expected lists do not depend on where the buffer
        // lies.
        index.ForEach([&](uint8_t *at, uint32_t length) { out.push_back({uint32_t(at - buffer), length}); });
        return out;
    }
    uint8_t *buffer = nullptr;
    FreeExtentIndex index;
};

using Extents = std::vector<std::pair<uint32_t, uint32_t>>;

TEST_F(ExtentIndex, TakeGivesTheWholeExtentWhenLessThan40BytesWouldRemain) {
    struct Case {
        uint32_t extent, request, given, left;
    } cases[] = {{64, 48, 64, 0}, {88, 48, 48, 40}, {87, 48, 87, 0}, {48, 48, 48, 0}};
    // A remainder of 64 - 48 = 16 or 87 - 48 = 39 is given away with the block, while 88 - 48 = 40
    // is just enough to stay behind as an extent.
    for (const Case &c : cases) {
        index.Init(1);
        index.Insert(buffer, c.extent);
        uint32_t length = c.request;
        EXPECT_EQ(index.Take(&length), buffer);
        EXPECT_EQ(length, c.given) << c.extent;
        EXPECT_EQ(index.Largest(), c.left) << c.extent;
    }
}

TEST_F(ExtentIndex, InsertMergesWithBothNeighbours) {
    index.Insert(buffer, 64);
    index.Insert(buffer + 128, 64);
    EXPECT_EQ(Listed(), (Extents{{0, 64}, {128, 64}}));
    index.Insert(buffer + 64, 64);
    EXPECT_EQ(Listed(), (Extents{{0, 192}}));
    EXPECT_EQ(index.Largest(), 192u);
    index.Insert(buffer + 256, 48);
    // The gap from 192 to 256 separates the two extents until this insert fills it, leaving one
    // from 0 to 304.
    index.Insert(buffer + 192, 64);
    EXPECT_EQ(Listed(), (Extents{{0, 304}}));
    EXPECT_EQ(index.Count(), 1u);
}

TEST_F(ExtentIndex, TakeIsBestFitAndLatestAmongEquals) {
    index.Insert(buffer, 208);
    index.Insert(buffer + 304, 96);
    index.Insert(buffer + 512, 96);
    index.Insert(buffer + 704, 400);
    uint32_t length = 90;
    // Both 96-byte extents fit 90 best, and the one inserted later wins. The 6 bytes left over go
    // with it.
    EXPECT_EQ(index.Take(&length), buffer + 512);
    EXPECT_EQ(length, 96u);
    length = 160;
    // Of 208 and 400, the smaller fits 160, and its remaining 48 bytes stay at offset 160.
    EXPECT_EQ(index.Take(&length), buffer);
    EXPECT_EQ(length, 160u);
    length = 500;
    EXPECT_EQ(index.Take(&length), nullptr);
    EXPECT_EQ(Listed(), (Extents{{160, 48}, {304, 96}, {704, 400}}));
}

TEST(FreeExtentIndexPages, PageUnitCountsInPages) {
    auto *pages = static_cast<uint8_t *>(Allocator::Allocate(Mem_GetDefaultAllocator(), 5 * 4096 + 4000));
    // Rounds up to a page boundary, for example from 0x1010 to 0x2000. Mem_Free below still needs
    // the original pointer.
    uint8_t *base = reinterpret_cast<uint8_t *>((reinterpret_cast<uintptr_t>(pages) + 4095) & ~uintptr_t(4095));
    FreeExtentIndex index;
    index.Init(4096);
    index.Insert(base, 2);
    index.Insert(base + 2 * 4096, 3);
    EXPECT_EQ(index.Count(), 1u);
    EXPECT_EQ(index.Largest(), 5u);
    // Lengths are pages here: 4 of the 5 are taken and the last one stays indexed.
    uint32_t length = 4;
    EXPECT_EQ(index.Take(&length), base);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(index.Largest(), 1u);
    Mem_Free(pages);
}

} // namespace
