// Stand-in nodes for the mixing-graph tests: a PCM source that hands out its
// frames (or answers a script of codes and frame counts), and a byte source
// that cuts what it hands out into pieces of a set size.
#pragma once

#include "sound/tool/SNDnode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

namespace snd_graph {

inline SND_tdstOutputFormat Pcm(uint16_t channels, uint32_t rate) { return {SND_C_FormatPcm, 16, channels, rate}; }

// Hands out `samples` (interleaved) in order; code 4 with the last frames.
// then 2. A scripted step {code, frames} answers that code with at most that many
// frames instead; a constant source repeats one value for ever.
class GraphSource : public SoundNode {
public:
    struct Step {
        int32_t code;
        uint32_t frames;
    };
    GraphSource(uint16_t channels, uint32_t rate) { m_stFormat = Pcm(channels, rate); }
    int32_t Connect(SoundNode *) override { return -1; }
    int32_t Reconnect(SoundNode *, int32_t) override { return 0; }
    int32_t Disconnect(int32_t) override { return 0; }
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *) override { return 0; }
    void SetVolume(SND_tdstReal level) override { volumes.push_back(level); }
    int32_t GetData(const SND_tdstRequest *request, uint32_t *frames, void *) override {
        uint32_t channels = m_stFormat.uw_Channels, want = request->ul_Count;
        asked.push_back(request->ul_Count);
        *frames = 0;
        if (finished && script.empty()) return SND_C_DataEnded;
        int32_t code = SND_C_Data;
        bool scripted = !script.empty();
        if (scripted) {
            Step step = script.front();
            script.pop_front();
            code = step.code;
            want = std::min(want, step.frames);
        }
        auto *out = static_cast<int16_t *>(request->p_Buffer);
        uint32_t given = 0;
        for (; given < want; ++given) {
            if (constant) {
                for (uint32_t c = 0; c < channels; ++c) out[given * channels + c] = *constant;
                continue;
            }
            if (position >= samples.size() / channels) break;
            for (uint32_t c = 0; c < channels; ++c) out[given * channels + c] = samples[position * channels + c];
            ++position;
        }
        *frames = given;
        if (!scripted && !constant && code == SND_C_Data && position >= samples.size() / channels)
            code = SND_C_DataLast;
        finished = finished || code == SND_C_DataLast;
        return code;
    }

    std::vector<int16_t> samples;
    size_t position = 0;
    bool finished = false; // answers 2 (ended) after its code 4
    const int16_t *constant = nullptr;
    std::deque<Step> script;
    std::vector<SND_tdstReal> volumes;
    std::vector<uint32_t> asked;
};

// A byte stream (format kind 2) handing out at most `piece` bytes a call.
class PieceSource : public SoundNode {
public:
    explicit PieceSource(std::vector<uint8_t> data, uint32_t piece) : bytes(std::move(data)), piece(piece) {
        m_stFormat.ul_Tag = SND_C_FormatByteStream;
    }
    int32_t Connect(SoundNode *) override { return -1; }
    int32_t Reconnect(SoundNode *, int32_t) override { return 0; }
    int32_t Disconnect(int32_t) override { return 0; }
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *) override { return 0; }
    int32_t GetBytes(const SND_tdstRequest *request, uint32_t *count, void *) override {
        uint32_t n = std::min<uint32_t>({request->ul_Count, piece, uint32_t(bytes.size() - position)});
        std::memcpy(request->p_Buffer, bytes.data() + position, n);
        position += n;
        *count = n;
        return position == bytes.size() ? SND_C_DataLast : SND_C_Data;
    }

    std::vector<uint8_t> bytes;
    uint32_t piece;
    size_t position = 0;
};

// One pull of `frames` frames: what the node delivered.
inline std::vector<int16_t> PullFrames(SoundNode *node, uint32_t frames, uint32_t channels, int32_t &code,
                                       uint32_t &got) {
    std::vector<int16_t> out(size_t(frames) * channels, 0x3333);
    SND_tdstRequest request{frames, out.data()};
    code = node->GetData(&request, &got, nullptr);
    out.resize(size_t(std::min(got, frames)) * channels);
    return out;
}

// A sine of `hz` at `rate`, amplitude `level`, the same on every channel.
inline std::vector<int16_t> Sine(uint32_t frames, uint32_t channels, double hz, uint32_t rate, double level = 12000) {
    std::vector<int16_t> out(size_t(frames) * channels);
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels; ++c)
            out[size_t(f) * channels + c] = int16_t(std::lround(level * std::sin(6.283185307179586 * hz * f / rate + c)));
    return out;
}

inline double SnrDb(const std::vector<int16_t> &reference, const std::vector<int16_t> &decoded) {
    double signal = 0, noise = 0;
    for (size_t i = 0; i < reference.size() && i < decoded.size(); ++i) {
        signal += double(reference[i]) * reference[i];
        double e = double(reference[i]) - decoded[i];
        noise += e * e;
    }
    return noise == 0 ? 200.0 : 10.0 * std::log10(signal / noise);
}

} // namespace snd_graph
