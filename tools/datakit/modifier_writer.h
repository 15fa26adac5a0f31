// Stored modifier lists of game-object files: a payload writer for the types'
// payloads and a builder for the list (entries of type, flags and payload,
// then 0xFFFFFFFF).
#pragma once

#include <cstdint>
#include <vector>

#include "sdk/MATHs/MATHmatrix.h"
#include "tools/datakit/archive_byte_order.h"

namespace datakit {

// Appends payload fields in the archive's byte order. In speed mode (the
// layout of streamed archives) the fields marked absent are not written.
class PayloadWriter {
public:
    explicit PayloadWriter(ByteOrder order = ByteOrder::Little, bool speedMode = false)
        : m_order(order), m_speedMode(speedMode) {}

    PayloadWriter &Word(uint32_t value, bool absentInSpeedMode = false);
    PayloadWriter &Float(float value, bool absentInSpeedMode = false);
    PayloadWriter &Half(uint16_t value);
    PayloadWriter &Byte(uint8_t value);
    // An archive key of another file (0 or 0xFFFFFFFF: none).
    PayloadWriter &Key(uint32_t key) { return Word(key); }
    PayloadWriter &Vector(const MATH_tdst_Vector &v, bool absentInSpeedMode = false);
    // The 68-byte stored form: 16 floats, then the type word.
    PayloadWriter &Matrix(const MATH_tdst_Matrix &m, bool absentInSpeedMode = false);
    PayloadWriter &Bytes(const std::vector<uint8_t> &bytes, bool absentInSpeedMode = false);

    const std::vector<uint8_t> &Data() const { return m_bytes; }
    ByteOrder Order() const { return m_order; }
    bool SpeedMode() const { return m_speedMode; }

private:
    bool Skipped(bool absentInSpeedMode) const { return absentInSpeedMode && m_speedMode; }

    ByteOrder m_order;
    bool m_speedMode;
    std::vector<uint8_t> m_bytes;
};

// The shadow modifier's (type 6) stored fields, defaulted as a fresh one.
struct ShadowPayloadFields {
    uint32_t flags = 0x00045184;
    uint32_t textureKey = 0xFFFFFFFF;
    float param1 = 1.0f, param2 = 1.0f, param3 = 2.0f;
    uint32_t colour = 0, param4 = 0;
    MATH_tdst_Vector vector{0.0f, 0.0f, 0.0f};
    float param5 = 1.0f;
    uint32_t param6 = 0;
    uint8_t param7 = 0;
};
// Its payload: 68 bytes, 53 in speed mode.
PayloadWriter ShadowPayload(const ShadowPayloadFields &fields, ByteOrder order = ByteOrder::Little,
                            bool speedMode = false);

// Builds a stored list; the entries' payloads come from PayloadWriter (or raw bytes).
class ModifierListBuilder {
public:
    explicit ModifierListBuilder(ByteOrder order = ByteOrder::Little) : m_order(order) {}

    ModifierListBuilder &Add(uint32_t type, uint32_t flags, const std::vector<uint8_t> &payload);
    ModifierListBuilder &Add(uint32_t type, uint32_t flags, const PayloadWriter &payload) {
        return Add(type, flags, payload.Data());
    }
    // The entries followed by the end word.
    std::vector<uint8_t> Bytes() const;
    // The entries alone: the length a reader reports.
    size_t EntriesLength() const { return m_entries.size(); }

private:
    ByteOrder m_order;
    std::vector<uint8_t> m_entries;
};

} // namespace datakit
