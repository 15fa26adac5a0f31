// The movie decoder and the video-texture decoder beside plain FFmpeg loops
// doing the same conversions. Inputs are generated once by the data kit.
#include "platform/video/movie_decoder.h"
#include "platform/video/mpeg_texture.h"
#include "support/ratio.h"
#include "tools/datakit/video_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kWidth = 640, kHeight = 480, kFrames = 25, kRate = 44100;
std::string g_moviePath;
std::vector<uint8_t> g_texture;
int g_texturePictures = 0;

void Generate() {
    std::vector<uint32_t> colours;
    // Step 10 over 25 frames keeps both moving channels inside a byte: bits 16 to 23 climb from 0
    // to 240 while bits 8 to 15 fall from 255 to 15. Frame 3 gives 0xFF1EE140.
    for (int i = 0; i < kFrames; i++)
        colours.push_back(0xFF000000u | uint32_t(i * 10) << 16 | uint32_t(255 - i * 10) << 8 | 0x40u);
    const auto movie = datakit::WriteToneMovie(kWidth, kHeight, 25, colours, {440.0}, 22050);
    // mkstemp replaces the X characters in place, so this must be a writable array, and it holds
    // the real file name afterwards.
    char pattern[] = "/tmp/bench-movie-XXXXXX";
    const int fd = mkstemp(pattern);
    // A short write counts as failure too, because a truncated movie would give both loops less to
    // decode.
    if (fd < 0 || write(fd, movie.data(), movie.size()) != ssize_t(movie.size()))
        std::abort();
    close(fd);
    g_moviePath = pattern;
    plat::video::Mpeg2Spec spec{.width = 256, .height = 256, .pictures = 24, .gopSize = 12, .bPictures = 2};
    g_texture = datakit::WriteMpeg2Texture(spec, datakit::Mpeg2Pattern::Striped);
    g_texturePictures = spec.pictures;
}

void RunMovie(benchmark::State &state) {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    std::vector<int16_t> audio(2 * 8192);
    for (auto _ : state) {
        plat::video::Movie *movie = plat::video::OpenMovie(g_moviePath.c_str(), nullptr);
        plat::video::SelectAudioTrack(movie, 0, kRate, 1.0f);
        // Audio is drained after each picture and thrown away; it is fetched so that its cost
        // falls inside the timing, as the resampling does in the FFmpeg loop.
        while (plat::video::DecodeMovieFrame(movie, pixels.data(), kWidth * 4) == plat::video::FrameResult::Frame)
            while (plat::video::TakeMovieAudio(movie, audio.data(), 8192) > 0) {
            }
        plat::video::CloseMovie(movie);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// FFmpeg's own loop over the same file: demux, decode, scale to BGRA, resample to stereo.
void RunFfmpegMovie(benchmark::State &state) {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    std::vector<int16_t> audio(2 * 8192);
    for (auto _ : state) {
        AVFormatContext *format = nullptr;
        avformat_open_input(&format, g_moviePath.c_str(), nullptr, nullptr);
        avformat_find_stream_info(format, nullptr);
        const int videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const int audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        AVCodecContext *codecs[2] = {};
        for (int i = 0; i < 2; i++) {
            const AVStream *stream = format->streams[i == 0 ? videoIndex : audioIndex];
            codecs[i] = avcodec_alloc_context3(avcodec_find_decoder(stream->codecpar->codec_id));
            avcodec_parameters_to_context(codecs[i], stream->codecpar);
            // Must be set before avcodec_open2, which starts the decoder's threads; one thread
            // keeps the decoding on the calling thread.
            codecs[i]->thread_count = 1;
            avcodec_open2(codecs[i], codecs[i]->codec, nullptr);
        }
        // Both converters start null and are made from the first decoded frame, which is where the
        // actual size, pixel format and channel layout are known.
        SwsContext *scaler = nullptr;
        SwrContext *resampler = nullptr;
        AVPacket *packet = av_packet_alloc();
        AVFrame *frame = av_frame_alloc();
        while (av_read_frame(format, packet) >= 0) {
            const bool video = packet->stream_index == videoIndex;
            // Packets of a third stream would also select slot 1 here, so the test on the next
            // line must come before the codec is used.
            AVCodecContext *codec = codecs[video ? 0 : 1];
            if (video || packet->stream_index == audioIndex) {
                avcodec_send_packet(codec, packet);
                // One packet may give no frame or several; a negative result means that the
                // decoder wants more input.
                while (avcodec_receive_frame(codec, frame) >= 0) {
                    if (video) {
                        // Returns the same context while size and format stay the same, so the
                        // setup is paid once per pass. Source and destination sizes are equal,
                        // which leaves just the pixel format to convert.
                        scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                                      frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr,
                                                      nullptr, nullptr);
                        uint8_t *planes[4] = {pixels.data()};
                        const int pitches[4] = {kWidth * 4};
                        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches);
                    } else {
                        if (!resampler) {
                            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
                            swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kRate, &frame->ch_layout,
                                                AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
                            swr_init(resampler);
                        }
                        auto *out = reinterpret_cast<uint8_t *>(audio.data());
                        swr_convert(resampler, &out, 8192, const_cast<const uint8_t **>(frame->extended_data),
                                    frame->nb_samples);
                    }
                    av_frame_unref(frame);
                }
            }
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        sws_freeContext(scaler);
        avcodec_free_context(&codecs[0]);
        avcodec_free_context(&codecs[1]);
        avformat_close_input(&format);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// Feeds g_texture to the MPEG decoder through its callbacks, keeping the read position.
// record.p_User points back at this object, so it must not be copied or moved once built.
struct TextureStream {
    size_t pos = 0;
    MPEG_tdst_Stream record;
    TextureStream() {
        record.ul_Flags = MPEG_Cte_BottomUp | MPEG_Cte_SwapRedBlue;
        record.p_User = this;
        record.pfn_Read = [](void *user, uint8_t *buffer) {
            auto *self = static_cast<TextureStream *>(user);
            // The last read is shorter and later ones return 0: 5000 bytes would go out as 2048,
            // 2048, 904 and then 0.
            const size_t count = std::min<size_t>(2048, g_texture.size() - self->pos);
            std::memcpy(buffer, g_texture.data() + self->pos, count);
            self->pos += count;
            return int(count);
        };
        record.pfn_Rewind = [](void *user) { static_cast<TextureStream *>(user)->pos = 0; };
    }
    ~TextureStream() { MPEG_Close(&record); }
};

void RunTexture(benchmark::State &state) {
    for (auto _ : state) {
        // Built anew for each pass, so opening and closing the stream are timed too, as the codec
        // setup is on the FFmpeg side.
        TextureStream stream;
        MPEG_Open(&stream.record);
        while (MPEG_DecodeNextFrame(&stream.record) == 0)
            benchmark::DoNotOptimize(stream.record.p_Pixels);
    }
    state.SetItemsProcessed(state.iterations() * g_texturePictures);
}

// FFmpeg's MPEG-2 parser and decoder over the same bytes, each picture scaled to BGRA.
void RunFfmpegTexture(benchmark::State &state) {
    // Sized for the 256 x 256 pictures that Generate asks for; a change of spec.width or
    // spec.height must be made here as well.
    std::vector<uint8_t> pixels(256 * 256 * 4);
    for (auto _ : state) {
        const AVCodec *decoder = avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
        AVCodecContext *codec = avcodec_alloc_context3(decoder);
        codec->thread_count = 1;
        avcodec_open2(codec, decoder, nullptr);
        AVCodecParserContext *parser = av_parser_init(AV_CODEC_ID_MPEG2VIDEO);
        AVPacket *packet = av_packet_alloc();
        AVFrame *frame = av_frame_alloc();
        SwsContext *scaler = nullptr;
        // Empties the decoder of finished pictures; called after each packet and once more after
        // the final flush.
        auto receive = [&] {
            while (avcodec_receive_frame(codec, frame) >= 0) {
                scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                              frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr,
                                              nullptr);
                uint8_t *planes[4] = {pixels.data()};
                const int pitches[4] = {frame->width * 4};
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches);
                av_frame_unref(frame);
            }
        };
        // The comparison is <= so that one extra turn runs with chunk 0. That turn hands the
        // parser a null buffer, which makes it release the last picture, whose end it could not
        // see before.
        for (size_t pos = 0; pos <= g_texture.size();) {
            const size_t chunk = std::min<size_t>(2048, g_texture.size() - pos);
            uint8_t *out = nullptr;
            int outSize = 0;
            const int used = av_parser_parse2(parser, codec, &out, &outSize, chunk ? g_texture.data() + pos : nullptr,
                                              int(chunk), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            // The parser may stop inside a chunk when a picture ends there, so the position moves
            // by what it used and the rest is offered again.
            pos += size_t(used);
            if (outSize > 0) {
                // The parser keeps ownership of out, so the picture is copied into a packet with
                // its own padded buffer.
                av_new_packet(packet, outSize);
                std::memcpy(packet->data, out, size_t(outSize));
                avcodec_send_packet(codec, packet);
                av_packet_unref(packet);
                receive();
            }
            // pos no longer grows at the end of the data, so this is what ends the loop.
            if (chunk == 0)
                break;
        }
        // A null packet starts draining: pictures held back for reordering around B pictures come
        // out in the last receive call.
        avcodec_send_packet(codec, nullptr);
        receive();
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        av_parser_close(parser);
        avcodec_free_context(&codec);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * g_texturePictures);
}

} // namespace

int main(int argc, char **argv) {
    av_log_set_level(AV_LOG_QUIET);
    Generate();
    bench::WithFastest(benchmark::RegisterBenchmark("movie decode", RunMovie));
    bench::WithFastest(benchmark::RegisterBenchmark("ffmpeg movie loop", RunFfmpegMovie));
    bench::WithFastest(benchmark::RegisterBenchmark("video texture", RunTexture));
    bench::WithFastest(benchmark::RegisterBenchmark("ffmpeg mpeg2 loop", RunFfmpegTexture));
    // Two pairs, so the reporter is driven here as RunFastestPair drives it for one.
    bench::Initialize(argc, argv,
                      {"--benchmark_repetitions=7", "--benchmark_enable_random_interleaving=true",
                       "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.1"});
    bench::RatioReporter reporter(bench::Keep::kFastest, bench::Clock::kCpu, benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("movie decode vs ffmpeg loop", "movie decode", "ffmpeg movie loop");
    reporter.PrintRatio("video texture vs ffmpeg loop", "video texture", "ffmpeg mpeg2 loop");
    // Removed after the runs, because both movie loops open the file again in each iteration.
    std::remove(g_moviePath.c_str());
    return 0;
}
