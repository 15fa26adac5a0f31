// Surface-sprites payloads; see surface_sprites_writer.h.
#include "tools/datakit/surface_sprites_writer.h"

namespace datakit {

// Field groups add up by version: version 3 stores the base group and those of versions 1 to 3,
// and settings of later groups are left out. A version above 10 stores the same fields as 10 under
// its own number.
PayloadWriter SurfaceSpritesPayload(const SurfaceSpritesSettings &s, ByteOrder order, uint32_t cut) {
    const uint32_t v = s.version;
    PayloadWriter p(order);
    p.Word(0).Word(v).Float(s.size).Float(s.secondScale).Word(0);
    if (v >= 1) p.Float(s.height).Float(s.edgeLength).Word(s.maxLevel);
    if (v >= 2) p.Word(s.elementMask);
    if (v >= 3) p.Float(s.jitter);
    // Single bytes, 4 records of 8, so the byte order does not touch them.
    if (v >= 4)
        for (const auto &record : s.colours)
            for (uint8_t byte : record) p.Byte(byte);
    if (v >= 5)
        for (const SurfaceSpritesLayerSettings &layer : s.layers)
            p.Word(layer.material).Float(layer.size).Float(layer.sizeVariance).Float(layer.second);
    if (v >= 6) p.Float(s.fadeFactor);
    if (v >= 7) p.Word(s.flags);
    if (v >= 8) p.Float(s.offsetAmount);
    if (v >= 9)
        p.Float(s.pathAlphaNear).Float(s.pathAlphaFar).Word(s.pathMode).Float(s.waveAmplitude).Float(s.wavePhase)
            .Float(s.phaseStep).Float(s.waveFrequency);
    if (v >= 10) p.Float(s.stored[0]).Float(s.stored[1]).Float(s.secondPhaseStep);
    if (!cut) return p;
    std::vector<uint8_t> bytes = p.Data();
    // A cut as long as the payload or longer leaves it empty instead of wrapping below zero.
    bytes.resize(bytes.size() > cut ? bytes.size() - cut : 0);
    PayloadWriter shorter(order);
    // These bytes are already in the chosen order and are copied as they are.
    shorter.Bytes(bytes);
    return shorter;
}

} // namespace datakit
