/*
 * Turns numbers into little-endian bytes and back, independent of the machine's byte order: wider
 * writes are built from WriteU8, and reads all pass through the bounds check in ReadBytes.
 */
#include "app/profile_bytes.h"

#include <cstring>

void ByteBuffer::WriteU8(uint8_t value) { m_bytes.push_back(value); }

void ByteBuffer::WriteU16(uint16_t value) {
    WriteU8(static_cast<uint8_t>(value));
    WriteU8(static_cast<uint8_t>(value >> 8));
}

void ByteBuffer::WriteU32(uint32_t value) {
    WriteU16(static_cast<uint16_t>(value));
    WriteU16(static_cast<uint16_t>(value >> 16));
}

void ByteBuffer::WriteF32(float value) {
    uint32_t bits;
    // Copying the bits keeps the float exact and avoids reading it through a pointer of another
    // type.
    std::memcpy(&bits, &value, sizeof bits);
    WriteU32(bits);
}

void ByteBuffer::WriteBytes(const void *data, uint32_t size) {
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
}

bool ByteReader::ReadBytes(void *out, uint32_t size) {
    // Comparing with what remains, rather than adding size to m_pos, cannot overflow for a huge
    // size.
    if (size > GetRemaining()) return false;
    // An empty reader may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (size) std::memcpy(out, m_data + m_pos, size);
    m_pos += size;
    return true;
}

bool ByteReader::ReadU8(uint8_t &value) { return ReadBytes(&value, 1); }

bool ByteReader::ReadU16(uint16_t &value) {
    uint8_t b[2];
    if (!ReadBytes(b, 2)) return false;
    value = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
}

bool ByteReader::ReadU32(uint32_t &value) {
    uint8_t b[4];
    if (!ReadBytes(b, 4)) return false;
    value = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    return true;
}

bool ByteReader::ReadF32(float &value) {
    uint32_t bits;
    if (!ReadU32(bits)) return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}
