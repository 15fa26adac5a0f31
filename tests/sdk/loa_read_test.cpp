/*
 * Exercises the typed readers that pull scalars, records and strings out of a memory block through
 * a LOA_tdst_Cursor. The tests wrap known bytes in Data, take a fresh cursor at the block's start,
 * read, and check the value and how far the cursor moved. Two pieces of shared state steer the
 * readers and must be set before a read: BIG_gb_SwapBytes selects the byte order, and an open
 * stream makes fields flagged LOA_C_NotInStream vanish.
 */
#include "big_test_support.h"

#include "sdk/BIGfiles/LOAding/LOAread.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

using bigtest::ArchiveTest;

// Bytes in an exact-size heap block, so the address sanitizer sees any over-read.
struct Data {
    explicit Data(std::vector<uint8_t> bytes) : size(uint32_t(bytes.size())), block(new uint8_t[bytes.size()]) {
        std::memcpy(block.get(), bytes.data(), bytes.size());
    }
    // Each call starts again at the first byte with b_Failed clear, which is how the tests rewind.
    // The cursor points into block, so Data has to outlive it.
    LOA_tdst_Cursor Cursor() const { return LOA_Cursor(block.get(), size); }
    uint32_t size;
    std::unique_ptr<uint8_t[]> block;
};

// The byte at offset k holds k + 1, so a value read back tells where it came from: 0x0605 was at
// offset 4. The longest sequence used is 228 bytes, below the 256 at which values would wrap.
std::vector<uint8_t> Sequence(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i + 1);
    return bytes;
}

class TypedReaderTest : public ArchiveTest {};

TEST_F(TypedReaderTest, ScalarsReadLittleEndianOrSwapped) {
    Data data({0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAB, 0x00, 0x00, 0x20, 0x40});
    for (bool swap : {false, true}) {
        BIG_gb_SwapBytes = swap;
        LOA_tdst_Cursor cursor = data.Cursor();
        EXPECT_EQ(LOA_ReadUShort(&cursor, 1), swap ? 0x3412 : 0x1234);
        EXPECT_EQ(LOA_ReadULong(&cursor, 1), swap ? 0x78563412u : 0x12345678u);
        EXPECT_EQ(LOA_ReadUChar(&cursor, 1), 0xAB);
        float value = LOA_ReadFloat(&cursor, LOA_C_NotInStream); // no stream: the flag changes nothing
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        EXPECT_EQ(bits, swap ? 0x00002040u : 0x40200000u) << "2.5 stored as 00 00 20 40";
        EXPECT_EQ(LOA_Remaining(&cursor), 0u);
        EXPECT_FALSE(cursor.b_Failed);
    }
}

TEST_F(TypedReaderTest, RecordsStoreTheirFieldsInOrder) {
    Data data(Sequence(8));
    struct Packed8 {
        uint32_t a;
        uint16_t b;
        uint8_t c, d;
    } packed;
    LOA_tdst_Cursor cursor = data.Cursor();
    LOA_ReadPackedRecord8(&cursor, &packed, 1);
    EXPECT_EQ(packed.a, 0x04030201u);
    EXPECT_EQ(packed.b, 0x0605);
    EXPECT_EQ(packed.c, 7);
    EXPECT_EQ(packed.d, 8);
    // Swapping works per field, not on the record as a whole: a turns from 0x04030201 into
    // 0x01020304 and b from 0x0605 into 0x0506, while the single byte c stays 7.
    BIG_gb_SwapBytes = true;
    cursor = data.Cursor();
    LOA_ReadPackedRecord8(&cursor, &packed, 1);
    EXPECT_EQ(packed.a, 0x01020304u);
    EXPECT_EQ(packed.b, 0x0506);
    EXPECT_EQ(packed.c, 7);
    uint16_t shorts[4];
    cursor = data.Cursor();
    LOA_ReadShort4(&cursor, shorts, 1);
    EXPECT_EQ(shorts[3], 0x0708);

    struct Case {
        const char *name;
        void (*read)(LOA_tdst_Cursor *, void *, int);
        uint32_t bytes;
    } cases[] = {
        {"vector", LOA_ReadVector, 12},         {"quaternion", LOA_ReadQuaternion, 16},
        {"matrix", LOA_ReadMatrix, 68},         {"short3", LOA_ReadShort3, 6},
        {"short4", LOA_ReadShort4, 8},          {"packed4", LOA_ReadPackedRecord4, 4},
        {"packed8", LOA_ReadPackedRecord8, 8},  {"stream header", LOA_ReadStreamHeader, 12},
        {"record40", LOA_SkipRecord40, 40},
    };
    // With swapping off the stored bytes equal the source bytes, which the memcmp below relies on.
    BIG_gb_SwapBytes = false;
    Data big(Sequence(100));
    for (const Case &c : cases) {
        uint8_t out[100] = {};
        cursor = big.Cursor();
        c.read(&cursor, out, 1);
        EXPECT_EQ(cursor.pc_Pos - big.block.get(), c.bytes) << c.name;
        uint32_t stored = std::strcmp(c.name, "record40") == 0 ? 37 : c.bytes; // record40 ends its string with 0
        EXPECT_EQ(std::memcmp(out, big.block.get(), stored), 0) << c.name;
        // A null destination still has to move the cursor by the full size, or whatever follows a
        // skipped record would be read from the wrong place.
        cursor = big.Cursor();
        c.read(&cursor, nullptr, 1);
        EXPECT_EQ(cursor.pc_Pos - big.block.get(), c.bytes) << c.name << " skipped";
    }
}

TEST_F(TypedReaderTest, StringsAndSkippedRecords) {
    Data letters(std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'});
    LOA_tdst_Cursor cursor = letters.Cursor();
    char text[8];
    // The source has no zero byte, and the x fill shows that the reader writes the terminator
    // itself: four bytes are consumed, abc is kept and d gives way to the 0.
    std::memset(text, 'x', sizeof text);
    LOA_ReadString(&cursor, text, 4, 1);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(LOA_Remaining(&cursor), 2u);

    Data record(Sequence(228));
    cursor = record.Cursor();
    uint8_t out40[40];
    LOA_SkipRecord40(&cursor, out40, 1);
    EXPECT_EQ(LOA_Remaining(&cursor), 188u);
    EXPECT_EQ(out40[8 + 28], 8 + 28 + 1);
    EXPECT_EQ(out40[8 + 29], 0) << "the string is cut to 29 characters";

    uint32_t words[25];
    // The fill reveals words the reader leaves alone. Word 5 comes from offset 20 and word 22 from
    // offset 88; the bytes from 92 to 228 are consumed without reaching words 23 and 24.
    std::fill(std::begin(words), std::end(words), 0xEEEEEEEEu);
    cursor = record.Cursor();
    EXPECT_EQ(LOA_ReadFunctionRecord(&cursor, words, 1), 2);
    EXPECT_EQ(LOA_Remaining(&cursor), 0u);
    EXPECT_EQ(words[0], 0x04030201u);
    EXPECT_EQ(words[4], 0xEEEEEEEEu) << "not written";
    EXPECT_EQ(words[5], 0x18171615u) << "after 4 unused bytes";
    EXPECT_EQ(words[22], 0x5C5B5A59u);
    EXPECT_EQ(words[23], 0xEEEEEEEEu);
    EXPECT_EQ(words[24], 0xEEEEEEEEu);
}

TEST_F(TypedReaderTest, ReadsPastTheEndFailWithoutReading) {
    Data data(Sequence(5));
    LOA_tdst_Cursor cursor = data.Cursor();
    EXPECT_EQ(LOA_ReadULong(&cursor, 1), 0x04030201u);
    // One byte is left for a 4-byte read: the result is 0, the cursor is marked failed and the odd
    // byte is given up.
    EXPECT_EQ(LOA_ReadULong(&cursor, 1), 0u);
    EXPECT_TRUE(cursor.b_Failed);
    EXPECT_EQ(LOA_Remaining(&cursor), 0u);
    float vector[3] = {1, 2, 3};
    LOA_ReadVector(&cursor, vector, 1);
    EXPECT_EQ(vector[0], 0.0f) << "a record past the end is zeroed";
    char text[4] = "abc";
    LOA_ReadString(&cursor, text, 4, 1);
    EXPECT_STREQ(text, "");
    cursor = data.Cursor();
    uint8_t big[300];
    LOA_ReadFunctionRecord(&cursor, big, 1);
    EXPECT_TRUE(cursor.b_Failed);
    cursor = LOA_Cursor(nullptr, 100);
    EXPECT_EQ(LOA_ReadUChar(&cursor, 1), 0);
    EXPECT_TRUE(cursor.b_Failed);
}

// The loaders' count check: exact fits, one byte short, negative counts and
// counts whose byte size would wrap a 64-bit product.
TEST_F(TypedReaderTest, CountsFitOnlyWhenTheirRecordsAreLeft) {
    Data data(Sequence(24));
    LOA_tdst_Cursor cursor = data.Cursor();
    LOA_ReadULong(&cursor, 1); // 20 bytes left
    // Two rows are traps: 2^62 times 4 wraps to 0 in 64 bits, and 0x40000001 times 2^32 has only
    // zeros in its low 32 bits, so a careless product would seem to fit. A record size of 0 fits
    // any count but a negative one.
    struct Case {
        int64_t count;
        uint64_t bytesEach;
        bool fits;
    } cases[] = {
        {5, 4, true},    {0, 4, true},       {1, 20, true},           {6, 4, false}, {1, 21, false},
        {-1, 4, false},  {-1, 0, false},     {1000, 0, true},         {INT64_MAX, 8, false},
        {int64_t(1) << 62, 4, false}, {0x40000001, 0x100000000, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Fits(&cursor, c.count, c.bytesEach), c.fits) << c.count << " x " << c.bytesEach;
}

TEST_F(TypedReaderTest, StreamedFilesLeaveOutNotInStreamFields) {
    OpenStream({{0x11, bigtest::Bytes("x")}});
    Data record(Sequence(100));
    LOA_tdst_Cursor cursor = record.Cursor();
    EXPECT_EQ(LOA_ReadFloat(&cursor, LOA_C_NotInStream), 0.0f);
    EXPECT_EQ(LOA_ReadULong(&cursor, LOA_C_NotInStream | 1), 0u);
    LOA_ReadData(&cursor, nullptr, 10, LOA_C_NotInStream);
    LOA_ReadVector(&cursor, nullptr, LOA_C_NotInStream);
    EXPECT_EQ(LOA_Remaining(&cursor), 100u) << "nothing consumed";
    LOA_SkipRecord40(&cursor, nullptr, 1);
    EXPECT_EQ(LOA_Remaining(&cursor), 62u) << "no padding in streams";
    uint32_t words[25] = {};
    cursor = record.Cursor();
    // Word 5 now comes from offset 16 instead of 20, and 22 words of 4 bytes make up the 88
    // consumed.
    LOA_ReadFunctionRecord(&cursor, words, 1);
    EXPECT_EQ(LOA_Remaining(&cursor), 12u) << "88 bytes in streams";
    EXPECT_EQ(words[5], 0x14131211u) << "no unused bytes in streams";
}

} // namespace
