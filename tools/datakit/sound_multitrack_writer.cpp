/*
 * Lays out a multitrack stream in two stages: it first settles how many chunks are needed and how
 * many bytes of each track go into one, then emits header, initial block and chunks in a single
 * pass. The per-track position starts behind the initial bytes and advances with every chunk, so
 * no byte is stored twice.
 */
#include "tools/datakit/sound_multitrack_writer.h"

#include <algorithm>

namespace datakit {

namespace {

uint32_t RoundUp(uint32_t value, uint32_t step) { return (value + step - 1) / step * step; }

uint32_t Word(const Bytes &bytes, uint32_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

} // namespace

Bytes BuildMultiTrackStream(const MultiTrackStreamSpec &spec) {
    const uint32_t tracks = uint32_t(spec.tracks.size());
    const uint32_t header = 12 + 4 * tracks, payload = spec.chunkSize - header;
    // Clamped to the track's length, so a short track may lie wholly in the initial block and
    // leave nothing for the chunks.
    auto initial = [&](uint32_t t) {
        return t < spec.initialBytes.size() ? std::min<uint32_t>(spec.initialBytes[t], uint32_t(spec.tracks[t].size())) : 0u;
    };
    auto align = [&](uint32_t t) { return t < spec.alignment.size() && spec.alignment[t] ? spec.alignment[t] : 1u; };
    std::vector<uint32_t> rest(tracks), share(tracks);
    uint64_t total = 0;
    for (uint32_t t = 0; t < tracks; ++t) total += rest[t] = uint32_t(spec.tracks[t].size()) - initial(t);
    // The fewest chunks whose shares fit the payload.
    uint32_t chunks = std::max<uint32_t>(1, uint32_t((total + payload - 1) / payload));
    // Rounding shares up to the alignment can overfill the payload, so chunks are added until they
    // fit. With 1000 and 3000 bytes, alignment 100 and payload 1024, four chunks need 300 + 800,
    // five need 200 + 600. The alignments of the tracks with bytes left must together fit the
    // payload, as no such share falls below one unit.
    for (;; ++chunks) {
        uint64_t used = 0;
        for (uint32_t t = 0; t < tracks; ++t) used += share[t] = RoundUp((rest[t] + chunks - 1) / chunks, align(t));
        if (used <= payload) break;
    }
    uint32_t divisor = spec.ringDivisor;
    if (!divisor) {
        divisor = payload;
        // Tracks without a share are skipped, or the divisor would become zero; with no shares at
        // all it stays the payload size.
        for (uint32_t s : share)
            if (s) divisor = std::min(divisor, s);
    }
    Bytes block;
    for (uint32_t t = 0; t < tracks; ++t) AppendWord(block, int32_t(initial(t)));
    for (uint32_t t = 0; t < tracks; ++t)
        block.insert(block.end(), spec.tracks[t].begin(), spec.tracks[t].begin() + initial(t));
    Bytes stream;
    for (uint32_t word : {4u, tracks, kMultiTrackHeaderBytes + uint32_t(block.size()), chunks, header, spec.chunkSize,
                          divisor, uint32_t(block.size())})
        AppendWord(stream, int32_t(word));
    stream.insert(stream.end(), block.begin(), block.end());
    std::vector<uint32_t> at(tracks);
    for (uint32_t t = 0; t < tracks; ++t) at[t] = initial(t);
    // Stored chunk numbers start at 1, so the header's last chunk equals the chunk count.
    for (uint32_t chunk = 1; chunk <= chunks; ++chunk) {
        const size_t start = stream.size();
        for (int32_t word : {int32_t(chunk), 0, 3}) AppendWord(stream, word);
        std::vector<uint32_t> bytes(tracks);
        for (uint32_t t = 0; t < tracks; ++t) {
            // Because shares are rounded up, a track can run out before the last chunk; it then
            // stores a smaller size, down to 0.
            bytes[t] = std::min<uint32_t>(share[t], uint32_t(spec.tracks[t].size()) - at[t]);
            AppendWord(stream, int32_t(bytes[t]));
        }
        for (uint32_t t = 0; t < tracks; ++t) {
            stream.insert(stream.end(), spec.tracks[t].begin() + at[t], spec.tracks[t].begin() + at[t] + bytes[t]);
            at[t] += bytes[t];
        }
        // Padding every chunk to the full size lets MultiTrackChunkOffset find one by
        // multiplication.
        stream.resize(start + spec.chunkSize, 0);
    }
    return stream;
}

uint32_t MultiTrackChunkOffset(const Bytes &stream, uint32_t chunk) {
    return kMultiTrackHeaderBytes + Word(stream, kMultiTrackInitialSize) + chunk * Word(stream, kMultiTrackChunkSize);
}

} // namespace datakit
