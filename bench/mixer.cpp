// bench_mixer: 32 voices of 16-bit stereo PCM mixed by SoundMixer (three or
// more inputs: the 32-bit routine) in pulls of 256 frames, the renderer's
// 1024-byte chunk. The plain loop adds the same 32 buffers into a 32-bit
// accumulator and clamps once: the least work the mix needs.
#include "support/ratio.h"
#include "support/sound_source.h"

#include "sound/tool/SNDmixer.h"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kVoices = 32;
constexpr uint32_t kFrames = 256, kVoiceFrames = 4096;

std::vector<std::vector<int16_t>> g_voices;
std::vector<std::unique_ptr<bench::LoopSource>> g_sources;
SoundMixer *g_mixer = nullptr;

void Generate() {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> sample(-6000, 6000);
    for (int v = 0; v < kVoices; ++v) {
        std::vector<int16_t> frames(kVoiceFrames * 2);
        for (auto &s : frames) s = int16_t(sample(random));
        g_voices.push_back(frames);
        g_sources.push_back(std::make_unique<bench::LoopSource>(frames, 2, 44100));
    }
    SND_tdstOutputFormat format{SND_C_FormatPcm, 16, 2, 44100};
    SND_fn_lCreateMixer(&format, &g_mixer);
    for (auto &source : g_sources) g_mixer->Connect(source.get());
}

void Mixer(benchmark::State &state) {
    std::vector<int16_t> out(kFrames * 2);
    for (auto _ : state) {
        SND_tdstRequest request{kFrames, out.data()};
        uint32_t got;
        g_mixer->GetData(&request, &got, nullptr);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * kVoices);
}

void PlainLoop(benchmark::State &state) {
    std::vector<int32_t> accumulator(kFrames * 2);
    std::vector<int16_t> out(kFrames * 2);
    size_t position = 0;
    for (auto _ : state) {
        std::fill(accumulator.begin(), accumulator.end(), 0);
        for (const auto &voice : g_voices) {
            const int16_t *in = voice.data() + position * 2;
            for (uint32_t i = 0; i < kFrames * 2; ++i) accumulator[i] += in[i];
        }
        for (uint32_t i = 0; i < kFrames * 2; ++i) out[i] = int16_t(std::clamp(accumulator[i], -32768, 32767));
        position = (position + kFrames) % kVoiceFrames;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames * kVoices);
}

} // namespace

int main(int argc, char **argv) {
    Generate();
    bench::RunFastestPair(argc, argv, "mixer vs plain loop", {"mixer", Mixer}, {"plain loop", PlainLoop}, 9, 0.05);
    SND_fn_vReleaseNode(g_mixer);
    g_sources.clear(); // nodes go back to the library's memory before it closes
    return 0;
}
