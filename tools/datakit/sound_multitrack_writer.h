// Writer of multitrack streams: the 32-byte header (version 4), the initial
// block (one size per track, then each track's first bytes) and chunks of one
// size, each carrying a share of every track in proportion to its length (so
// the tracks stay together in time), in whole multiples of the track's
// alignment (its frame or block bytes). Tracks are encoded beforehand (PCM
// bytes, or the codec writers' output). Header words can be overridden
// afterwards with PutWord for damaged streams.
#pragma once

#include "tools/datakit/sound_writer.h"

#include <cstdint>
#include <vector>

namespace datakit {

struct MultiTrackStreamSpec {
    std::vector<Bytes> tracks;
    std::vector<uint32_t> initialBytes; // per track, from its start (none when empty)
    std::vector<uint32_t> alignment;    // per track (1 when empty)
    uint32_t chunkSize = 4096;
    uint32_t ringDivisor = 0; // 0: the smallest track share of a chunk
};

constexpr uint32_t kMultiTrackHeaderBytes = 32;
// Header word offsets.
enum : uint32_t {
    kMultiTrackVersion = 0,
    kMultiTrackTracks = 4,
    kMultiTrackOffset = 8,
    kMultiTrackLastChunk = 12,
    kMultiTrackChunkHeader = 16,
    kMultiTrackChunkSize = 20,
    kMultiTrackRingDivisor = 24,
    kMultiTrackInitialSize = 28,
};

Bytes BuildMultiTrackStream(const MultiTrackStreamSpec &spec);
// The offset of chunk i (from 0) in a stream BuildMultiTrackStream made.
uint32_t MultiTrackChunkOffset(const Bytes &stream, uint32_t chunk);

} // namespace datakit
