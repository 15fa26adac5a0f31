// The two byte containers in which profile chunk payloads travel between the
// profile file and their owners: ByteBuffer, a growable little-endian write
// buffer, and ByteReader, a bounded little-endian read cursor over bytes it does
// not own. A read that would pass the end copies nothing, leaves the cursor where
// it was and answers false, so a payload cut short is always noticed. The
// profile and save files frame their payloads with the same little-endian
// words (ReadWordLE, AppendWordLE).
#pragma once

#include <cstdint>
#include <vector>

class ByteBuffer {
public:
    void WriteU8(uint8_t value);
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    void WriteF32(float value);
    void WriteBytes(const void *data, uint32_t size);

    const uint8_t *GetData() const { return m_bytes.data(); }
    uint32_t GetSize() const { return static_cast<uint32_t>(m_bytes.size()); }
    void Clear() { m_bytes.clear(); }

private:
    std::vector<uint8_t> m_bytes;
};

class ByteReader {
public:
    ByteReader(const uint8_t *data, uint32_t size) : m_data(data), m_size(data ? size : 0) {}

    bool ReadU8(uint8_t &value);
    bool ReadU16(uint16_t &value);
    bool ReadU32(uint32_t &value);
    bool ReadF32(float &value);
    bool ReadBytes(void *out, uint32_t size);

    uint32_t GetPosition() const { return m_pos; }
    uint32_t GetRemaining() const { return m_size - m_pos; }

private:
    const uint8_t *m_data;
    uint32_t m_size;
    uint32_t m_pos = 0;
};

inline uint32_t ReadWordLE(const uint8_t *at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

inline void AppendWordLE(std::vector<uint8_t> &out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
