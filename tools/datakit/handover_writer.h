// Stored payloads of particle-source (type 30) and voice-list (type 35) modifiers.
#pragma once

#include <vector>

#include "tools/datakit/modifier_writer.h"

namespace datakit {

struct ParticleSourceFields {
    uint32_t value = 0;
    uint32_t flags = 0;                 // bit 0x1: particles on the owner's surface
    uint32_t emitterKey = 0xFFFFFFFF;   // 0 and 0xFFFFFFFF: none
};

// A spare word, the value, the flags and the emitter's key (16 bytes).
PayloadWriter ParticleSourcePayload(const ParticleSourceFields &fields, ByteOrder order = ByteOrder::Little);

// A spare word, the list id, the count and the sound editor ids (12 + 4 x n
// bytes); count, when given, is stored in place of the ids' number.
PayloadWriter VoiceListPayload(uint32_t listId, const std::vector<uint32_t> &editorIds,
                               ByteOrder order = ByteOrder::Little, int64_t count = -1);

} // namespace datakit
