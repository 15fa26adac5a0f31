/*
 * Checks the byte layout that ByteBuffer writes and how ByteReader takes it back in the same order
 * of calls. A read that does not fit returns false and must leave both the target and the cursor
 * alone.
 */
#include "app/profile_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(ProfileBytes, WritesLittleEndianAndReadsBack) {
    ByteBuffer buffer;
    buffer.WriteU16(0x0100);
    buffer.WriteU32(0xA1B2C3D4);
    buffer.WriteU8(0x7F);
    buffer.WriteF32(0.44f);
    const uint8_t tail[] = {9, 8};
    buffer.WriteBytes(tail, 2);
    // The low byte comes first in each number: 0.44f has the bits 3EE147AE and is stored as AE 47
    // E1 3E.
    const std::vector<uint8_t> expected = {0x00, 0x01, 0xD4, 0xC3, 0xB2, 0xA1, 0x7F, 0xAE, 0x47, 0xE1, 0x3E, 9, 8};
    ASSERT_EQ(std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize()), expected);

    ByteReader reader(buffer.GetData(), buffer.GetSize());
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint8_t u8 = 0;
    float f = 0;
    uint8_t bytes[2] = {};
    ASSERT_TRUE(reader.ReadU16(u16) && reader.ReadU32(u32) && reader.ReadU8(u8) && reader.ReadF32(f) &&
                reader.ReadBytes(bytes, 2));
    EXPECT_EQ(u16, 0x0100);
    EXPECT_EQ(u32, 0xA1B2C3D4u);
    EXPECT_EQ(u8, 0x7F);
    EXPECT_EQ(f, 0.44f);
    EXPECT_EQ(bytes[1], 8);
    EXPECT_EQ(reader.GetRemaining(), 0u);
}

// A read past the end copies nothing and leaves the cursor in place.
TEST(ProfileBytes, ShortReadsFailWithoutMoving) {
    const uint8_t data[] = {1, 2, 3};
    ByteReader reader(data, sizeof data);
    uint32_t u32 = 0xDEADBEEF;
    EXPECT_FALSE(reader.ReadU32(u32));
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_EQ(reader.GetPosition(), 0u);
    uint16_t u16 = 0;
    EXPECT_TRUE(reader.ReadU16(u16));
    EXPECT_FALSE(reader.ReadU16(u16));
    EXPECT_EQ(reader.GetRemaining(), 1u);
    uint8_t big[8];
    // The cursor is at 2, and 2 + FFFFFFFF wraps to 1 in 32 bits, so the length has to be compared
    // with the bytes left.
    EXPECT_FALSE(reader.ReadBytes(big, 0xFFFFFFFFu));
    EXPECT_EQ(reader.GetPosition(), 2u);

    // A null pointer counts as no data, even with a size of 100.
    ByteReader empty(nullptr, 100);
    uint8_t u8;
    EXPECT_EQ(empty.GetRemaining(), 0u);
    EXPECT_FALSE(empty.ReadU8(u8));
}

} // namespace
