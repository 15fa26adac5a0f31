// bench_resample: one pass converts a stereo stream from 22,050 to 44,100 Hz
// and another plays a 44,100 Hz stream at a dynamic pitch of 1.3, 4,096
// output frames each, through SoundResampler (16-bit frames pulled from a
// source node). The peer runs libsamplerate's SRC_LINEAR converter on the
// same audio, prepared as floats outside the timed loop.
#include "support/ratio.h"
#include "support/sound_source.h"

#include "sound/tool/SNDchainnodes.h"

#include <samplerate.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Generate builds one interleaved stereo buffer, its float copy, and two resamplers that each pull
// from their own looping source. Both timed functions work from that audio: Resampler asks the
// shared nodes for output, while Libsamplerate walks the float copy by hand with converters of its
// own. Generate must therefore run before either is timed, and main releases the nodes afterwards.
constexpr uint32_t kOut = 4096, kSourceFrames = 1 << 16;

std::vector<int16_t> g_pcm;
std::vector<float> g_float;
std::unique_ptr<bench::LoopSource> g_halfSource, g_pitchSource;
SoundResampler *g_half = nullptr, *g_pitch = nullptr;

void Generate() {
    g_pcm.resize(kSourceFrames * 2);
    g_float.resize(g_pcm.size());
    for (size_t i = 0; i < g_pcm.size(); ++i) {
        // i / 2 gives both channels of a frame the same slow tone, while the second term uses i
        // itself, so left and right differ. The peaks sum to at most 13000, inside the 16-bit
        // range.
        g_pcm[i] = int16_t(10000 * std::sin(0.013 * double(i / 2)) + 3000 * std::sin(0.31 * double(i)));
        g_float[i] = float(g_pcm[i]) / 32768.0f;
    }
    g_halfSource = std::make_unique<bench::LoopSource>(g_pcm, 2, 22050);
    g_pitchSource = std::make_unique<bench::LoopSource>(g_pcm, 2, 44100);
    SND_tdstOutputFormat format{SND_C_FormatPcm, 16, 2, 44100};
    SND_fn_lCreateMasterResampler(&format, &g_half);
    SND_fn_lCreateMasterResampler(&format, &g_pitch);
    g_half->Connect(g_halfSource.get());
    g_pitch->Connect(g_pitchSource.get());
    // The pitch is scaled by 65536, so 1.3 is passed as about 85197.
    g_pitch->SetDynamicPitch(SND_tdstReal(1.3 * 65536));
}

void Resampler(benchmark::State &state) {
    std::vector<int16_t> out(kOut * 2);
    for (auto _ : state) {
        for (SoundResampler *node : {g_half, g_pitch}) {
            SND_tdstRequest request{kOut, out.data()};
            uint32_t got;
            node->GetData(&request, &got, nullptr);
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * kOut);
}

void Libsamplerate(benchmark::State &state) {
    int error = 0;
    SRC_STATE *half = src_new(SRC_LINEAR, 2, &error), *pitch = src_new(SRC_LINEAR, 2, &error);
    std::vector<float> out(kOut * 2);
    size_t positions[2] = {0, 0};
    // Ratios are output over input: 44100 / 22050 = 2, and pitch 1.3 eats 1.3 input frames per
    // output frame, hence 1 / 1.3.
    const double ratios[2] = {2.0, 1.0 / 1.3};
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            SRC_DATA data{};
            // Enough input to fill the output plus two spare frames: 4096 / 2 + 2 = 2050, and
            // 5324.8 rounded up + 2 = 5327.
            long inputFrames = long(std::ceil(kOut / ratios[k])) + 2;
            // Restarting early keeps the read inside g_float.
            if (positions[k] + size_t(inputFrames) > kSourceFrames) positions[k] = 0;
            data.data_in = g_float.data() + positions[k] * 2;
            data.input_frames = inputFrames;
            data.data_out = out.data();
            data.output_frames = kOut;
            data.src_ratio = ratios[k];
            src_process(k ? pitch : half, &data);
            // Advance by what was consumed, not offered, or the unread spare frames would be
            // skipped.
            positions[k] += size_t(data.input_frames_used);
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    src_delete(half);
    src_delete(pitch);
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * kOut);
}

} // namespace

int main(int argc, char **argv) {
    Generate();
    bench::RunFastestPair(argc, argv, "resampler vs libsamplerate", {"resampler", Resampler},
                          {"libsamplerate linear", Libsamplerate}, 9, 0.05);
    SND_fn_vReleaseNode(g_half);
    SND_fn_vReleaseNode(g_pitch);
    g_halfSource.reset(); // nodes go back to the library's memory before it closes
    g_pitchSource.reset();
    return 0;
}
