/*
 * Tests the block stream's reads, writes and formatted output over a provider that serves blocks
 * from one buffer and logs the calls it gets. The tests compare that log as well as the data,
 * because the moment a block is fetched, flushed or released is part of what they check. The
 * buffer starts with each byte equal to the low eight bits of its position, so a value read shows
 * where it came from.
 */
#include "base/blockstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Serves fixed-size blocks over one buffer and records every provider call.
class FixedBlocks final : public zyl::BlockProvider {
public:
    FixedBlocks(uint32_t blockSize, uint32_t total) : m_size(blockSize), m_data(total) {
        for (uint32_t i = 0; i < total; ++i) m_data[i] = static_cast<uint8_t>(i);
        // The stream flushes only through an active provider; one test switches this off and on
        // again.
        m_bActive = true;
    }
    void GetBlock(uint32_t position, void **handle, uint8_t **begin, uint8_t **end) override {
        calls.push_back("get " + std::to_string(position));
        // Rounds down to the start of the block. With blocks of 8, position 11 gives 8, so the
        // handle is byte 8, the data begins at byte 11 and ends at 16. A last block may be
        // shorter: with 20 bytes in total, the block at 16 ends at 20.
        uint32_t first = position / m_size * m_size;
        if (first >= m_data.size()) {
            *handle = nullptr;
            return;
        }
        *handle = &m_data[first];
        *begin = &m_data[position];
        *end = &m_data[std::min<size_t>(first + m_size, m_data.size())];
    }
    void Flush(void *handle, uint8_t *endOfData) override {
        // Logs how many bytes of the block are in use, counted from its start; a release logs the
        // block's offset in the buffer instead.
        calls.push_back("flush " + std::to_string(endOfData - static_cast<uint8_t *>(handle)));
    }
    void ReleaseBlock(void *handle) override {
        calls.push_back("release " + std::to_string(static_cast<uint8_t *>(handle) - m_data.data()));
    }
    std::vector<uint8_t> &Data() { return m_data; }

    std::vector<std::string> calls;

private:
    uint32_t m_size;
    std::vector<uint8_t> m_data;
};

using Calls = std::vector<std::string>;

TEST(BlockStream, ValueFillingTheRestOfABlockReleasesItAtOnce) {
    FixedBlocks blocks(8, 32);
    zyl::BlockStream stream(&blocks);
    uint32_t v;
    stream.Read32(&v);
    stream.Read32(&v);
    EXPECT_EQ(v, 0x07060504u);
    // The second value took the last byte of the block, so the block goes back at once, and the
    // next one is fetched only when more is read.
    EXPECT_FALSE(stream.HoldsBlock());
    EXPECT_EQ(blocks.calls, (Calls{"get 0", "release 0"}));
    stream.Read32(&v);
    EXPECT_EQ(blocks.calls.back(), "get 8");
}

TEST(BlockStream, ValueSplitAcrossBlocksIsAssembled) {
    FixedBlocks blocks(8, 32);
    zyl::BlockStream stream(&blocks);
    uint8_t skip[7];
    // Leaves one byte in the first block, so the next value takes byte 7 from it and bytes 8 to 10
    // from the second block.
    ASSERT_EQ(stream.Read(skip, 7), 7u);
    uint32_t v;
    stream.Read32(&v);
    EXPECT_EQ(v, 0x0A090807u);
    EXPECT_EQ(stream.GetPosition(), 11u);
    EXPECT_EQ(blocks.calls, (Calls{"get 0", "release 0", "get 8"}));
    uint64_t w;
    // Runs from position 11 to 18 and so crosses the block boundary at 16.
    stream.Read64(&w);
    EXPECT_EQ(w, 0x1211100F0E0D0C0Bull);
}

TEST(BlockStream, ReadCrossesBlocksAndStopsAtTheEndOfData) {
    FixedBlocks blocks(8, 20);
    zyl::BlockStream stream(&blocks);
    uint8_t out[32] = {};
    EXPECT_EQ(stream.Read(out, 32), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(out[i], i);
    // Position 20 rounds down to 16, so the stream is given the last block again, now with nothing
    // left in it; it releases the block and returns the short count.
    EXPECT_EQ(blocks.calls, (Calls{"get 0", "release 0", "get 8", "release 8", "get 16", "release 16", "get 20", "release 16"}));
    uint8_t b;
    EXPECT_FALSE(stream.ReadByte(&b));
}

TEST(BlockStream, ReadElementsHonoursTheStride) {
    FixedBlocks blocks(8, 32);
    zyl::BlockStream stream(&blocks);
    uint8_t out[18];
    std::memset(out, 0xEE, sizeof out);
    // Three elements of 2 bytes are read back to back from the stream but stored 8 bytes apart, at
    // 0, 8 and 16. The bytes between must keep their 0xEE.
    EXPECT_EQ(stream.ReadElements(out, 3, 8, 2), 3u);
    const uint8_t want[18] = {0, 1, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 4, 5};
    EXPECT_EQ(std::memcmp(out, want, sizeof want), 0);
    uint16_t packed[4];
    // Six bytes are already consumed, so the first element is bytes 6 and 7 and the fourth is
    // bytes 12 and 13.
    EXPECT_EQ(stream.ReadElements(packed, 4, 2, 2), 4u);
    EXPECT_EQ(packed[0], 0x0706);
    EXPECT_EQ(packed[3], 0x0D0C);
}

TEST(BlockStream, WritingExactlyOneBlockReleasesItAndHoldsNone) {
    FixedBlocks blocks(8, 32);
    zyl::BlockStream stream(&blocks);
    const char text[] = "ABCDEFGH";
    EXPECT_EQ(stream.Write(text, 8), 8u);
    EXPECT_FALSE(stream.HoldsBlock());
    EXPECT_EQ(blocks.calls, (Calls{"get 0", "release 0"}));
    EXPECT_EQ(std::memcmp(blocks.Data().data(), text, 8), 0);
}

TEST(BlockStream, FlushGoesOnlyThroughAnActiveProvider) {
    FixedBlocks blocks(8, 32);
    {
        zyl::BlockStream stream(&blocks);
        stream.Write("abc", 3);
        blocks.m_bActive = false;
        stream.Flush();
        EXPECT_TRUE(stream.HoldsBlock());
        // Active again before the stream is destroyed. The single flush in the log, of 3 bytes,
        // therefore comes from the destructor; the Flush call made while inactive leaves no entry.
        blocks.m_bActive = true;
    }
    EXPECT_EQ(blocks.calls, (Calls{"get 0", "flush 3"}));
}

TEST(StreamPrintf, WritesFormattedTextCutTo2047) {
    FixedBlocks blocks(512, 4096);
    zyl::BlockStream stream(&blocks);
    EXPECT_EQ(zyl::Stream_Printf(&stream, "%s=%u", "count", 12u), 8);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(blocks.Data().data()), 8), "count=12");
    EXPECT_EQ(zyl::Stream_Printf(&stream, "%s", ""), 0);
    std::string big(3000, 'z');
    // Returns the number of characters written, not the 3000 that snprintf would report for the
    // untruncated text.
    EXPECT_EQ(zyl::Stream_Printf(&stream, "%s", big.c_str()), 2047);
    EXPECT_EQ(stream.GetPosition(), 8u + 2047u);
}

} // namespace
