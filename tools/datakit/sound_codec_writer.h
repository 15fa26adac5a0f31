// Writers of the sound library's compressed sample data, with encoders that
// search each code through the decoders' own state updates
// (sound/tool/SNDadpcmcore.h), so the decoder meets exactly the samples the
// encoder chose:
// - IMA-ADPCM resources: the 28-byte header (version 5), up to ten raw
//   frames, 4-bit codes (mono high nibble first, stereo one frame a byte) and,
//   for an odd mono count, the last sample as the tail sample;
// - adaptive ADPCM streams: 8 ignored bytes, the 48-byte header, a key record
//   of every channel's decoder state before each group of blocks (so a decode
//   from any key record equals a straight one), 4-bit or 6-bit codes, 1, 2,
//   4 or 6 channels.
// Header fields can be overridden afterwards with PutWord for damaged files.
#pragma once

#include "tools/datakit/sound_writer.h"

#include <cstdint>
#include <vector>

namespace datakit {

// Frames interleaved by channel (1 or 2).
Bytes BuildImaResource(const std::vector<int16_t> &frames, int channels);

struct AdpcmStreamSpec {
    uint32_t channels = 1;        // 1, 2, 4 or 6 (4 and 6 need mode 1)
    uint32_t mode = 1;            // 1: 4-bit codes; 3: 6-bit codes; both load the first key record
    uint32_t samplesPerBlock = 64; // all channels; a multiple of the channel count
    uint32_t blocksPerKey = 4;
};
constexpr uint32_t kAdpcmHeaderStart = 8;  // the header follows the 8 ignored bytes
constexpr uint32_t kAdpcmStreamStart = 56; // the first key record
// Frames interleaved by channel.
Bytes BuildAdpcmStream(const std::vector<int16_t> &frames, const AdpcmStreamSpec &spec);

} // namespace datakit
