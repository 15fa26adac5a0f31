// Particle-source and voice-list payloads; see handover_writer.h.
#include "tools/datakit/handover_writer.h"

namespace datakit {

PayloadWriter ParticleSourcePayload(const ParticleSourceFields &f, ByteOrder order) {
    PayloadWriter p(order);
    p.Word(0).Word(f.value).Word(f.flags).Key(f.emitterKey);
    return p;
}

PayloadWriter VoiceListPayload(uint32_t listId, const std::vector<uint32_t> &editorIds, ByteOrder order,
                               int64_t count) {
    PayloadWriter p(order);
    // A count of 0 or more changes this word and nothing else: count 5 with two ids stores 5, then
    // the two ids, 20 bytes in total. Zero counts as given.
    p.Word(0).Word(listId).Word(count < 0 ? uint32_t(editorIds.size()) : uint32_t(count));
    for (uint32_t id : editorIds) p.Word(id);
    return p;
}

} // namespace datakit
