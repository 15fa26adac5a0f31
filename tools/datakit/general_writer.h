// Stored payloads of the sound modifier (8) and the parameter block (16).
#pragma once

#include <array>

#include "tools/datakit/modifier_writer.h"

namespace datakit {

// The version word, then a body that the reader skips: 192 bytes in all, 108
// in speed mode. Every body byte is `fill`.
PayloadWriter SoundModifierPayload(uint32_t version = 266, uint8_t fill = 0, ByteOrder order = ByteOrder::Little,
                                   bool speedMode = false);

// Version 256 stores nine words and a 256-byte tail (absent in speed mode):
// 296 bytes, 40 in speed mode; any other version is its word alone.
struct ParamBlockSettings {
    uint32_t version = 256;
    std::array<uint32_t, 9> words{0, 1, 0x41200000u, 0x3F000000u, 0, 300, 50, 0x3F000000u, 0};
    uint8_t tailFill = 0;
};
PayloadWriter ParamBlockPayload(const ParamBlockSettings &settings, ByteOrder order = ByteOrder::Little,
                                bool speedMode = false);

} // namespace datakit
