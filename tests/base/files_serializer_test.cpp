// Typed reads through a file stream: values across block boundaries, strided
// arrays, booleans, the tracer, and the end of the file.
#include "base/file/diskcache.h"
#include "base/file/fileexception.h"
#include "base/file/filemanager.h"
#include "base/file/filesource.h"
#include "base/file/serializer.h"
#include "files_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

using namespace zyl;
using files_test::TempDir;

namespace {

// Keeps one (position, kind, count) entry per read, in call order, so a test can pick a read by
// its index.
struct TraceLog : SerializerTracer {
    std::vector<std::tuple<uint32_t, ValueKind, uint32_t>> m_Reads;
    void OnRead(uint32_t position, ValueKind kind, uint32_t count) override { m_Reads.emplace_back(position, kind, count); }
};

// Appends the value unpadded and in the host's byte order, so the little-endian expectations below
// presume a little-endian host.
template <class T> void Put(std::vector<uint8_t> &bytes, T value) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

} // namespace

class SerializerTest : public ::testing::Test {
protected:
    // Replaces values.bin and returns its virtual path. Callers pass c_str() of that temporary,
    // which is valid only while the stream is being constructed.
    std::string Write(const std::vector<uint8_t> &bytes) {
        m_Dir.Write("values.bin", bytes);
        return m_Dir.Virtual("values.bin");
    }
    TempDir m_Dir;
};

TEST_F(SerializerTest, ReadsEveryKindLittleEndian) {
    std::vector<uint8_t> bytes;
    // The values lie packed at offsets 0, 1, 2, 4, 6, 10, 14, 22, 30, 34, 42 and 43, so several of
    // them are unaligned. The reads below must follow the same order.
    Put<int8_t>(bytes, -5);
    Put<uint8_t>(bytes, 250);
    Put<int16_t>(bytes, -1234);
    Put<uint16_t>(bytes, 60000);
    Put<int32_t>(bytes, -123456789);
    Put<uint32_t>(bytes, 0xDEADBEEF);
    Put<int64_t>(bytes, -1234567890123LL);
    Put<uint64_t>(bytes, 0xFEDCBA9876543210ULL);
    Put<float>(bytes, 1.5f);
    Put<double>(bytes, -2.25);
    bytes.push_back(7); // a boolean byte of 7
    bytes.push_back('Q');
    FileStream stream(Write(bytes).c_str());
    TraceLog trace;
    ReadSerializer serializer(&stream, &trace);
    EXPECT_TRUE(serializer.IsReading());
    EXPECT_FALSE(serializer.IsWriting());

    int8_t i8; uint8_t u8; int16_t i16; uint16_t u16; int32_t i32; uint32_t u32;
    int64_t i64; uint64_t u64; float f; double d; bool b; char c;
    serializer.Read(&i8); serializer.Read(&u8); serializer.Read(&i16); serializer.Read(&u16);
    serializer.Read(&i32); serializer.Read(&u32); serializer.Read(&i64); serializer.Read(&u64);
    serializer.Read(&f); serializer.Read(&d); serializer.Read(&b); serializer.Read(&c);
    EXPECT_EQ(i8, -5); EXPECT_EQ(u8, 250); EXPECT_EQ(i16, -1234); EXPECT_EQ(u16, 60000);
    EXPECT_EQ(i32, -123456789); EXPECT_EQ(u32, 0xDEADBEEF); EXPECT_EQ(i64, -1234567890123LL);
    EXPECT_EQ(u64, 0xFEDCBA9876543210ULL); EXPECT_EQ(f, 1.5f); EXPECT_EQ(d, -2.25);
    uint8_t rawBool;
    // Copies out the stored byte, since comparing the bool itself would not show whether the 7 was
    // turned into exactly 1.
    std::memcpy(&rawBool, &b, 1);
    EXPECT_EQ(rawBool, 1);
    EXPECT_EQ(c, 'Q');
    ASSERT_EQ(trace.m_Reads.size(), 12u);
    // The traced position is where the value starts: the int32 follows 1 + 1 + 2 + 2 = 6 bytes,
    // and the char is the last of 44, at 43.
    EXPECT_EQ(trace.m_Reads[4], std::make_tuple(6u, kValueInt32, 1u));
    EXPECT_EQ(trace.m_Reads[11], std::make_tuple(uint32_t(bytes.size() - 1), kValueChar, 1u));
}

TEST_F(SerializerTest, AValueSplitAcrossBlocksIsAssembled) {
    FileManager::GetInstance(); // configures the cache
    uint32_t blockSize = DiskCache::GetInstance()->GetBlockSize();
    // The filler leaves one free byte in block 0. That byte gets 0x44, the low byte of the value,
    // and 0x33, 0x22 and 0x11 open block 1.
    std::vector<uint8_t> bytes(blockSize - 1, 0xAA);
    Put<uint32_t>(bytes, 0x11223344); // 1 byte in the first block, 3 in the second
    Put<uint16_t>(bytes, 0x5566);
    FileStream stream(Write(bytes).c_str());
    ReadSerializer serializer(&stream);
    std::vector<char> skip(blockSize - 1);
    // ReadArray returns the number of elements, which for char equals the number of bytes.
    EXPECT_EQ(serializer.ReadArray(skip.data(), uint32_t(skip.size())), blockSize - 1);
    uint32_t value;
    serializer.Read(&value);
    EXPECT_EQ(value, 0x11223344u);
    uint16_t next;
    serializer.Read(&next);
    // A correct follow-up value shows that the split read advanced the position by exactly 4
    // bytes.
    EXPECT_EQ(next, 0x5566);
}

TEST_F(SerializerTest, StridedArraysFillEveryStrideAndNormaliseBooleans) {
    std::vector<uint8_t> bytes;
    for (uint16_t v : {0x0102, 0x0304, 0x0506}) Put<uint16_t>(bytes, v);
    for (uint8_t v : {0, 7, 1, 200}) bytes.push_back(v);
    FileStream stream(Write(bytes).c_str());
    ReadSerializer serializer(&stream);

    uint8_t shorts[24];
    // The 0xEE fill shows which bytes ReadArray leaves alone. Three 2-byte values at stride 8 may
    // touch only offsets 0, 1, 8, 9, 16 and 17.
    std::memset(shorts, 0xEE, sizeof shorts);
    EXPECT_EQ(serializer.ReadArray(reinterpret_cast<uint16_t *>(shorts), 3, 8), 3u);
    const uint8_t expectedShorts[24] = {0x02, 0x01, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0x04, 0x03, 0xEE, 0xEE,
                                        0xEE, 0xEE, 0xEE, 0xEE, 0x06, 0x05, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(0, std::memcmp(shorts, expectedShorts, sizeof shorts));

    uint8_t flags[16];
    std::memset(flags, 0xEE, sizeof flags);
    // The booleans start at file offset 6, right behind the three shorts. The file bytes 0, 7, 1
    // and 200 must be stored as 0, 1, 1 and 1, one every 4 bytes.
    EXPECT_EQ(serializer.ReadArray(reinterpret_cast<bool *>(flags), 4, 4), 4u);
    const uint8_t expectedFlags[16] = {0, 0xEE, 0xEE, 0xEE, 1, 0xEE, 0xEE, 0xEE, 1, 0xEE, 0xEE, 0xEE, 1, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(0, std::memcmp(flags, expectedFlags, sizeof flags));
    // A count of zero reads nothing and returns 0.
    EXPECT_EQ(serializer.ReadArray(reinterpret_cast<bool *>(flags), 0), 0u);
}

TEST_F(SerializerTest, ReadingPastTheEndStopsWithZeros) {
    std::vector<uint8_t> bytes = {0x34, 0x12};
    FileStream stream(Write(bytes).c_str());
    ReadSerializer serializer(&stream);
    EXPECT_EQ(stream.GetSize(), 2u);
    // Presetting all bits tells zero-filled bytes from untouched ones: the file supplies 34 12,
    // and the two missing high bytes must become 0, giving 0x00001234.
    uint32_t value = 0xFFFFFFFF;
    serializer.Read(&value);
    EXPECT_EQ(value, 0x1234u);
    serializer.Read(&value);
    EXPECT_EQ(value, 0u);
    char rest[8];
    EXPECT_EQ(serializer.ReadArray(rest, 8), 0u);
    // Reads that run dry leave the position at the file size, not at the sum of the sizes asked
    // for.
    EXPECT_EQ(stream.GetPosition(), 2u);
}

TEST_F(SerializerTest, AMissingFileThrows) {
    // The file is never written, and the constructor itself reports that by throwing, so no stream
    // object comes into being.
    EXPECT_THROW(FileStream(m_Dir.Virtual("missing.bin").c_str()), FileNotFoundException);
}
