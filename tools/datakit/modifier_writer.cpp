// Stored modifier lists; see modifier_writer.h.
#include "tools/datakit/modifier_writer.h"

#include <cstring>

namespace datakit {

// Float, Key, Vector and Matrix all end here, so the byte order and the speed-mode skip are
// applied to them in one place. A skipped field leaves no gap: the next one takes its position.
PayloadWriter &PayloadWriter::Word(uint32_t value, bool absentInSpeedMode) {
    if (!Skipped(absentInSpeedMode)) PutWord(m_bytes, value, m_order);
    return *this;
}

PayloadWriter &PayloadWriter::Float(float value, bool absentInSpeedMode) {
    uint32_t word;
    // Copies the bit pattern rather than converting the number, so 1.0f is stored as 0x3F800000.
    std::memcpy(&word, &value, 4);
    return Word(word, absentInSpeedMode);
}

PayloadWriter &PayloadWriter::Half(uint16_t value) {
    PutHalf(m_bytes, value, m_order);
    return *this;
}

PayloadWriter &PayloadWriter::Byte(uint8_t value) {
    m_bytes.push_back(value);
    return *this;
}

PayloadWriter &PayloadWriter::Vector(const MATH_tdst_Vector &v, bool absentInSpeedMode) {
    return Float(v.x, absentInSpeedMode).Float(v.y, absentInSpeedMode).Float(v.z, absentInSpeedMode);
}

PayloadWriter &PayloadWriter::Matrix(const MATH_tdst_Matrix &m, bool absentInSpeedMode) {
    // Walks the matrix as 16 floats in a row from Ix, so it depends on the struct's memory layout;
    // lType is written separately after them.
    const float *f = &m.Ix;
    for (int i = 0; i < 16; ++i) Float(f[i], absentInSpeedMode);
    return Word(m.lType, absentInSpeedMode);
}

PayloadWriter &PayloadWriter::Bytes(const std::vector<uint8_t> &bytes, bool absentInSpeedMode) {
    if (!Skipped(absentInSpeedMode)) m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

// Fifteen of the 68 bytes are marked absent in speed mode (one word, then two words, then three
// bytes), which leaves 53.
PayloadWriter ShadowPayload(const ShadowPayloadFields &f, ByteOrder order, bool speedMode) {
    PayloadWriter p(order, speedMode);
    p.Word(0, true).Word(f.flags).Key(f.textureKey).Float(f.param1).Float(f.param2);
    p.Word(0xFFFFFFFF); // the texture number, replaced when read
    p.Word(0, true).Word(0, true);
    p.Float(f.param3).Word(f.colour).Word(f.param4).Vector(f.vector).Float(f.param5).Word(f.param6).Byte(f.param7);
    // Fills the payload from 65 to 68 bytes, a whole number of words, after the single byte of
    // param7.
    p.Bytes({0, 0, 0}, true);
    return p;
}

// The payload is copied as it is, with no length stored and no byte swapping. It must already be
// in this builder's byte order and have the exact size its type calls for, or the next entry would
// be read from the wrong place.
ModifierListBuilder &ModifierListBuilder::Add(uint32_t type, uint32_t flags, const std::vector<uint8_t> &payload) {
    PutWord(m_entries, type, m_order);
    PutWord(m_entries, flags, m_order);
    m_entries.insert(m_entries.end(), payload.begin(), payload.end());
    return *this;
}

std::vector<uint8_t> ModifierListBuilder::Bytes() const {
    // The end word goes into a copy, so entries can still be added afterwards and EntriesLength
    // does not count it.
    std::vector<uint8_t> out = m_entries;
    PutWord(out, 0xFFFFFFFF, m_order);
    return out;
}

} // namespace datakit
