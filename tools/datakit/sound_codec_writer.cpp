// Analysis-by-synthesis encoders: for every sample, each possible code runs
// through a copy of the channel's decoder state and the one whose decoded
// sample lies nearest is kept, its state becoming the channel's.
#include "tools/datakit/sound_codec_writer.h"

#include "sound/tool/SNDadpcmcore.h"

#include <algorithm>
#include <cstdlib>

namespace datakit {

namespace {

void Put16(Bytes &bytes, uint32_t offset, int32_t value) {
    bytes[offset] = uint8_t(value);
    bytes[offset + 1] = uint8_t(value >> 8);
}

// The nearest code of first..last for `target` through `decode`; the state moves on.
template <class State, class Decode>
uint32_t NearestCode(State &state, int16_t target, uint32_t first, uint32_t last, Decode decode) {
    uint32_t best = first;
    int64_t bestError = INT64_MAX;
    State bestState = state;
    for (uint32_t code = first; code <= last; ++code) {
        State trial = state;
        int64_t error = std::llabs(int64_t(decode(&trial, code)) - target);
        if (error < bestError) {
            bestError = error;
            best = code;
            bestState = trial;
        }
    }
    state = bestState;
    return best;
}

} // namespace

Bytes BuildImaResource(const std::vector<int16_t> &frames, int channels) {
    uint32_t count = uint32_t(frames.size()) / uint32_t(channels), raw = std::min<uint32_t>(count, 10);
    Bytes bytes(28, 0);
    bytes[0] = 5;
    bytes[12] = channels == 2;
    SND_tdstImaState states[2] = {};
    for (int c = 0; c < channels; ++c) {
        states[c].w_Predictor = raw ? frames[(raw - 1) * channels + c] : 0;
        Put16(bytes, 16 + 4 * c, states[c].w_Predictor);
        bytes[18 + 4 * c] = 0;
    }
    for (uint32_t i = 0; i < raw * uint32_t(channels); ++i) {
        bytes.push_back(uint8_t(frames[i]));
        bytes.push_back(uint8_t(uint16_t(frames[i]) >> 8));
    }
    uint32_t coded = count - raw;
    if (channels == 1 && (coded & 1)) {
        // The odd last sample travels as the tail sample.
        bytes[24] = 1;
        Put16(bytes, 26, frames[count - 1]);
        --coded;
    }
    for (uint32_t f = raw; f < raw + coded;) {
        if (channels == 2) {
            uint32_t high = NearestCode(states[0], frames[2 * f], 0, 15, SND_fn_wImaDecodeNibble);
            uint32_t low = NearestCode(states[1], frames[2 * f + 1], 0, 15, SND_fn_wImaDecodeNibble);
            bytes.push_back(uint8_t(high << 4 | low));
            ++f;
        } else {
            uint32_t high = NearestCode(states[0], frames[f], 0, 15, SND_fn_wImaDecodeNibble);
            uint32_t low = NearestCode(states[0], frames[f + 1], 0, 15, SND_fn_wImaDecodeNibble);
            bytes.push_back(uint8_t(high << 4 | low));
            f += 2;
        }
    }
    return bytes;
}

Bytes BuildAdpcmStream(const std::vector<int16_t> &frames, const AdpcmStreamSpec &spec) {
    uint32_t channels = spec.channels, bits = spec.mode == 1 ? 4 : 6;
    uint32_t count = uint32_t(frames.size()) / channels;
    bool lead = spec.mode == 1 || spec.mode == 3;
    uint32_t leadFrames = lead && count ? 1 : 0;
    uint64_t codes = uint64_t(count - leadFrames) * channels;
    uint32_t spb = spec.samplesPerBlock;
    uint32_t blocks = std::max<uint32_t>(1, uint32_t((codes + spb - 1) / spb));
    uint32_t lastSamples = uint32_t(codes - uint64_t(blocks - 1) * spb);
    Bytes bytes(kAdpcmStreamStart, 0);
    uint32_t header = kAdpcmHeaderStart;
    PutWord(bytes, header + 0, 8);
    PutWord(bytes, header + 4, int32_t(count));
    PutWord(bytes, header + 8, int32_t(blocks));
    PutWord(bytes, header + 12, int32_t(lastSamples));
    PutWord(bytes, header + 16, int32_t(spb));
    PutWord(bytes, header + 20, int32_t(spec.blocksPerKey));
    PutWord(bytes, header + 28, 0); // channels coded together
    PutWord(bytes, header + 36, int32_t(bits));
    PutWord(bytes, header + 40, int32_t(spec.mode));
    PutWord(bytes, header + 44, int32_t(channels));

    std::vector<SND_tdstAdpcmState> states(channels, SND_fn_stAdpcmClearedState());
    std::vector<int32_t> first(channels, 0);
    if (leadFrames)
        for (uint32_t c = 0; c < channels; ++c) {
            // The first key record's word at offset 8 is the stream's first frame.
            first[c] = frames[c];
            if (bits == 4) {
                states[c].l_Z1 = first[c];
                states[c].w_Sr1 = int16_t(first[c]);
            } else {
                states[c].l_Previous = first[c];
                // The loaded state may start with a mid-range scale: the first
                // steps then follow the signal without a slow climb.
                states[c].l_Scale = 1200;
            }
        }
    auto decode = bits == 4 ? SND_fn_wAdpcmDecode4 : SND_fn_wAdpcmDecode6;
    // The outermost 6-bit codes (magnitudes 31 and 32) leave the scale where it
    // is, so a greedy search that takes them never widens its steps: the
    // encoder keeps to magnitudes up to 30.
    uint32_t firstCode = bits == 4 ? 0 : 1, lastCode = bits == 4 ? 15 : 61;
    const int16_t *samples = frames.data() + leadFrames * channels;
    std::vector<uint32_t> blockCodes;
    for (uint32_t b = 0; b < blocks; ++b) {
        if (b % spec.blocksPerKey == 0)
            for (uint32_t c = 0; c < channels; ++c) {
                uint8_t record[SND_C_AdpcmStateSize];
                SND_fn_vAdpcmStoreState(&states[c], bits, record);
                if (b == 0 && leadFrames)
                    for (uint32_t k = 0; k < 4; ++k) record[8 + k] = uint8_t(uint32_t(first[c]) >> (8 * k));
                bytes.insert(bytes.end(), record, record + SND_C_AdpcmStateSize);
            }
        uint32_t n = b + 1 == blocks ? lastSamples : spb;
        blockCodes.assign(n, 0);
        for (uint32_t i = 0; i < n; ++i)
            blockCodes[i] = NearestCode(states[i % channels], samples[uint64_t(b) * spb + i], firstCode,
                                        lastCode, decode);
        uint32_t size = n * bits / 8 + 1;
        size_t at = bytes.size();
        bytes.resize(at + size);
        SND_fn_vAdpcmPackCodes(blockCodes.data(), n, bits, bytes.data() + at, size);
    }
    return bytes;
}

} // namespace datakit
