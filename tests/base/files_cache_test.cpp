// The disk cache: the block pool's recycling order, references and keys.
#include "base/file/diskcache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

using namespace zyl;

class DiskCacheTest : public ::testing::Test {
protected:
    static constexpr uint32_t kBlock = 4096;
    // Room for exactly 16 blocks (16 * 4096 = 65536 bytes), so a test can hold them all and force
    // recycling.
    void SetUp() override { m_Cache.Configure(16 * kBlock, kBlock); }
    // Only the addresses of these two matter: a cache key is an owner's address plus a block
    // index.
    const int m_File = 0;
    const int m_Other = 0;
    DiskCache m_Cache;
};

TEST_F(DiskCacheTest, BlocksAreDistinctAndAligned) {
    std::set<uint8_t *> data;
    for (uint32_t i = 0; i < 16; ++i) {
        // Nothing is released in this loop, so no block can be handed out twice.
        BlockDescriptor *block = m_Cache.Acquire(&m_File, i);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block->m_pData) % 64, 0u);
        data.insert(block->m_pData);
    }
    EXPECT_EQ(data.size(), 16u);
}

TEST_F(DiskCacheTest, SeventeenthAcquireFailsUntilOneIsReleased) {
    BlockDescriptor *held[16];
    for (uint32_t i = 0; i < 16; ++i) held[i] = m_Cache.Acquire(&m_File, i);
    EXPECT_EQ(m_Cache.Acquire(&m_File, 16), nullptr);
    // Release nulls the handle passed to it, so the pointer is saved first for the comparison
    // below.
    BlockDescriptor *released = held[7];
    m_Cache.Release(held[7]);
    EXPECT_EQ(held[7], nullptr);
    BlockDescriptor *reused = m_Cache.Acquire(&m_File, 16);
    EXPECT_EQ(reused, released);
    EXPECT_EQ(reused->m_uiIndex, 16u);
    EXPECT_EQ(reused->m_uiRefs, 1u);
    EXPECT_EQ(m_Cache.Lookup(&m_File, 7), nullptr); // its old key is gone
}

TEST_F(DiskCacheTest, CachedKeysAreServedAgainAndBecomeMostRecent) {
    BlockDescriptor *blocks[16];
    for (uint32_t i = 0; i < 16; ++i) {
        blocks[i] = m_Cache.Acquire(&m_File, i);
        blocks[i]->m_uiValid = i;
    }
    BlockDescriptor *first = blocks[0];
    // Asking for a held key returns the same block with one more reference, which needs its own
    // Release before the loop below drops the first one.
    BlockDescriptor *again = m_Cache.Acquire(&m_File, 0);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->m_uiRefs, 2u);
    m_Cache.Release(again);
    for (BlockDescriptor *&block : blocks) m_Cache.Release(block);

    // Block 0 was touched last; block 1 is now the least recently used.
    BlockDescriptor *touched = m_Cache.Lookup(&m_File, 0);
    m_Cache.Release(touched);
    // With no references left, the new key takes over block 1, whose old key must then be gone
    // while key 0 still finds its block.
    BlockDescriptor *recycled = m_Cache.Acquire(&m_Other, 0);
    EXPECT_EQ(m_Cache.Lookup(&m_File, 1), nullptr);
    BlockDescriptor *kept = m_Cache.Lookup(&m_File, 0);
    EXPECT_EQ(kept, first);
    m_Cache.Release(kept);
    m_Cache.Release(recycled);
}

TEST_F(DiskCacheTest, ForgetDropsEveryKeyOfTheFileOnly) {
    // Both owners use index 3, so only the owner's address can tell the two keys apart.
    BlockDescriptor *a = m_Cache.Acquire(&m_File, 3);
    BlockDescriptor *b = m_Cache.Acquire(&m_Other, 3);
    m_Cache.Release(a);
    m_Cache.Release(b);
    m_Cache.Forget(&m_File);
    EXPECT_EQ(m_Cache.Lookup(&m_File, 3), nullptr);
    BlockDescriptor *other = m_Cache.Lookup(&m_Other, 3);
    EXPECT_NE(other, nullptr);
    m_Cache.Release(other);
}

TEST_F(DiskCacheTest, AReusedStaleBlockDoesNotDropTheNewOwnersKey) {
    // A block forgotten with its file keeps the old key; a new file at the
    // same address takes that key on another block.
    BlockDescriptor *stale = m_Cache.Acquire(&m_File, 0);
    m_Cache.Release(stale);
    m_Cache.Forget(&m_File);
    BlockDescriptor *fresh = m_Cache.Acquire(&m_File, 0);
    // One fresh block and 14 fillers make 15 held blocks. The only one left for index 100 is the
    // stale one.
    BlockDescriptor *fill[14];
    for (uint32_t i = 0; i < 14; ++i) fill[i] = m_Cache.Acquire(&m_Other, i);
    BlockDescriptor *recycled = m_Cache.Acquire(&m_Other, 100); // the stale block goes now
    m_Cache.Release(fresh);
    // Recycling the stale block must not erase the key it once had, because that key now leads to
    // the fresh block.
    BlockDescriptor *found = m_Cache.Lookup(&m_File, 0);
    EXPECT_NE(found, nullptr);
    m_Cache.Release(found);
    m_Cache.Release(recycled);
    for (BlockDescriptor *&block : fill) m_Cache.Release(block);
}

TEST(DiskCache, UnconfiguredOrTooSmallHoldsNoBlock) {
    DiskCache cache;
    int file = 0;
    EXPECT_EQ(cache.Acquire(&file, 0), nullptr);
    // 100 bytes are less than one block of 4096, so the pool ends up with no blocks.
    cache.Configure(100, 4096);
    EXPECT_EQ(cache.Acquire(&file, 0), nullptr);
    BlockDescriptor *none = nullptr;
    cache.Release(none); // a null handle does nothing
}
