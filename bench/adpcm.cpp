// bench_adpcm: the library's decoders beside libavcodec's on equal code
// counts, each decoding a whole mono stream per iteration:
// - TImaAdpcm on an IMA-ADPCM resource of 32,640 codes, against the IMA WAV
//   decoder on 32 blocks of 1,024 bytes (1,020 bytes of codes each);
// - TAdpcm on a 4-bit stream (adaptive pole-zero predictor) of 32,768 codes,
//   against the 4-bit G.726 decoder on 16 packets of 1,024 bytes.
// Our decoders read through an SMemory reader in pulls of 2,048 frames.
#include "support/ratio.h"

#include "sound/tool/SNDdecoder.h"
#include "sound/tool/SNDreader.h"
#include "tools/datakit/sound_codec_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kImaBlocks = 32, kImaBlockBytes = 1024, kG726Packets = 16, kG726PacketBytes = 1024;

// One stream with the reader and decoder made over it. bytes must be filled before MakeOurs takes
// its address and length, and main releases the two nodes at the end.
struct Ours {
    std::vector<uint8_t> bytes;
    SMemory *reader = nullptr;
    TDecoder *decoder = nullptr;
};
Ours g_ima, g_adpcm4;
std::vector<uint8_t> g_imaBlocks, g_g726;

void MakeOurs(Ours &ours, int32_t type) {
    SoundPartDesc description{};
    description.p_Data = ours.bytes.data();
    description.ul_Length = uint32_t(ours.bytes.size());
    SMemory::Create(&description, nullptr, &ours.reader);
    SND_tdstOutputFormat format{SND_C_FormatPcm, 16, 1, 22050};
    Create_TDecoder(&ours.decoder, &format, type, nullptr);
}

// Prepares the inputs once, outside the timed loops. The two sines sum to at most 11,000 in
// magnitude, so the int16_t casts cannot overflow, and 40,000 samples cover the longest slice, 1 +
// 32,768.
void Generate() {
    std::vector<int16_t> signal(40000);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = int16_t(9000 * std::sin(0.02 * double(i)) + 2000 * std::sin(0.7 * double(i)));
    g_ima.bytes = datakit::BuildImaResource(std::vector<int16_t>(signal.begin(), signal.begin() + 10 + 32640), 1);
    g_adpcm4.bytes = datakit::BuildAdpcmStream(std::vector<int16_t>(signal.begin(), signal.begin() + 1 + 32768),
                                              {1, 1, 2048, 4});
    MakeOurs(g_ima, SND_C_DecoderIma);
    MakeOurs(g_adpcm4, SND_C_DecoderAdpcm);
    // The fixed seed repeats the same bytes on each run, so timings stay comparable.
    std::mt19937 random(9);
    std::uniform_int_distribution<int> byte(0, 255), index(0, 88);
    g_imaBlocks.resize(kImaBlocks * kImaBlockBytes);
    for (int b = 0; b < kImaBlocks; ++b) {
        uint8_t *block = g_imaBlocks.data() + b * kImaBlockBytes;
        // A mono IMA WAV block opens with four bytes: the 16-bit start sample, the step index and
        // a zero byte. The index stays within 0 to 88 because the step table has 89 entries; the
        // codes after it can be any byte.
        block[0] = block[1] = 0;
        block[2] = uint8_t(index(random));
        block[3] = 0;
        for (int i = 4; i < kImaBlockBytes; ++i) block[i] = uint8_t(byte(random));
    }
    g_g726.resize(kG726Packets * kG726PacketBytes);
    for (auto &b : g_g726) b = uint8_t(byte(random));
}

// Times one full decode per iteration. The reader is rewound and the decoder reset and connected
// again each time, because the previous iteration has already read through the stream.
void RunOurs(benchmark::State &state, Ours &ours, int64_t codes) {
    std::vector<int16_t> out(2048);
    for (auto _ : state) {
        ours.reader->SetPosByte(0);
        ours.decoder->Reset();
        ours.decoder->Connect(ours.reader);
        for (;;) {
            // The 2,048 frames match the 2,048 samples of out because the format is mono; change
            // both together.
            SND_tdstRequest request{2048, out.data()};
            uint32_t got;
            int32_t code = ours.decoder->GetData(&request, &got, nullptr);
            benchmark::DoNotOptimize(out.data());
            // A near-end result keeps the loop going; any other code, end or error alike, ends the
            // iteration.
            if (code != SND_C_Data && code != SND_C_DataNearEnd) break;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * codes);
}

void RunAvcodec(benchmark::State &state, AVCodecID id, const std::vector<uint8_t> &data, int packetBytes,
                int64_t codes) {
    const AVCodec *codec = avcodec_find_decoder(id);
    AVCodecContext *context = avcodec_alloc_context3(codec);
    // The decoder reads these fields while it opens, so they are set before avcodec_open2. The 4
    // bits per sample select the code width of G.726.
    av_channel_layout_default(&context->ch_layout, 1);
    context->sample_rate = id == AV_CODEC_ID_ADPCM_G726 ? 8000 : 22050;
    context->bits_per_coded_sample = 4;
    context->block_align = packetBytes;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        state.SkipWithError("libavcodec refused the decoder");
        return;
    }
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    for (auto _ : state) {
        for (size_t offset = 0; offset < data.size(); offset += size_t(packetBytes)) {
            // The packet only borrows the vector's bytes and holds no buffer reference, so
            // av_packet_free leaves them alone. The cast is needed because the field is not const.
            packet->data = const_cast<uint8_t *>(data.data() + offset);
            packet->size = packetBytes;
            // The frames of a packet are drained before the next is sent, as the decoder may
            // refuse input while output waits. No flush packet is sent, so the context keeps
            // accepting data in the next iteration.
            avcodec_send_packet(context, packet);
            while (avcodec_receive_frame(context, frame) == 0) benchmark::DoNotOptimize(frame->data[0]);
        }
        benchmark::ClobberMemory();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    state.SetItemsProcessed(state.iterations() * codes);
}

} // namespace

int main(int argc, char **argv) {
    Generate();
    const int64_t imaCodes = int64_t(kImaBlocks) * (kImaBlockBytes - 4) * 2, g726Codes = int64_t(kG726Packets) * kG726PacketBytes * 2;
    bench::WithFastest(benchmark::RegisterBenchmark("ima", [&](benchmark::State &s) { RunOurs(s, g_ima, imaCodes); }));
    bench::WithFastest(benchmark::RegisterBenchmark("libavcodec ima wav", [&](benchmark::State &s) {
        RunAvcodec(s, AV_CODEC_ID_ADPCM_IMA_WAV, g_imaBlocks, kImaBlockBytes, imaCodes);
    }));
    // Two 4-bit codes fill a byte, so this pair counts 16 * 1,024 * 2 = 32,768 codes on both
    // sides.
    bench::WithFastest(
        benchmark::RegisterBenchmark("adpcm4", [&](benchmark::State &s) { RunOurs(s, g_adpcm4, g726Codes); }));
    bench::WithFastest(benchmark::RegisterBenchmark("libavcodec g726", [&](benchmark::State &s) {
        RunAvcodec(s, AV_CODEC_ID_ADPCM_G726, g_g726, kG726PacketBytes, g726Codes);
    }));
    // Two pairs, so the reporter is driven here as RunFastestPair drives it for one.
    bench::Initialize(argc, argv,
                      {"--benchmark_repetitions=9", "--benchmark_enable_random_interleaving=true",
                       "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.05"});
    bench::RatioReporter reporter(bench::Keep::kFastest, bench::Clock::kCpu,
                                  benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The last two arguments repeat the names given to RegisterBenchmark; change them together.
    reporter.PrintRatio("ima vs libavcodec", "ima", "libavcodec ima wav");
    reporter.PrintRatio("adpcm4 vs g726", "adpcm4", "libavcodec g726");
    // The decoders go first, so neither outlives the reader it was connected to.
    SND_fn_vReleaseNode(g_ima.decoder);
    SND_fn_vReleaseNode(g_adpcm4.decoder);
    SND_fn_vReleaseNode(g_ima.reader);
    SND_fn_vReleaseNode(g_adpcm4.reader);
    return 0;
}
