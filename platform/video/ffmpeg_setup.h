// FFmpeg's libraries, for the movie and video-texture decoders and the data
// kit's encoders in this folder. They are opened on first use rather than
// linked: they bring about 150 shared libraries, which every process would
// otherwise map and initialise at start-up (a tenth of a second, several
// times that when many start at once) whether it plays a movie or not.
// Callers call LoadLibraries before any function of ff; it also silences
// the libraries' own log on standard error (damaged input is reported by our
// callers, once).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

// Every FFmpeg function the folder calls.
#define VANTOR_FFMPEG_FUNCTIONS(X) \
    X(av_channel_layout_default) \
    X(av_dict_free) \
    X(av_dict_set) \
    X(av_find_best_stream) \
    X(av_frame_alloc) \
    X(av_frame_free) \
    X(av_frame_get_buffer) \
    X(av_frame_unref) \
    X(av_free) \
    X(av_freep) \
    X(av_interleaved_write_frame) \
    X(av_log_set_level) \
    X(av_malloc) \
    X(av_new_packet) \
    X(av_opt_set_int) \
    X(av_packet_alloc) \
    X(av_packet_free) \
    X(av_packet_rescale_ts) \
    X(av_packet_unref) \
    X(av_parser_close) \
    X(av_parser_init) \
    X(av_parser_parse2) \
    X(av_pix_fmt_get_chroma_sub_sample) \
    X(av_read_frame) \
    X(av_seek_frame) \
    X(av_strerror) \
    X(av_write_trailer) \
    X(avcodec_alloc_context3) \
    X(avcodec_find_decoder) \
    X(avcodec_find_encoder) \
    X(avcodec_flush_buffers) \
    X(avcodec_free_context) \
    X(avcodec_open2) \
    X(avcodec_parameters_from_context) \
    X(avcodec_parameters_to_context) \
    X(avcodec_receive_frame) \
    X(avcodec_receive_packet) \
    X(avcodec_send_frame) \
    X(avcodec_send_packet) \
    X(avformat_alloc_output_context2) \
    X(avformat_close_input) \
    X(avformat_find_stream_info) \
    X(avformat_free_context) \
    X(avformat_new_stream) \
    X(avformat_open_input) \
    X(avformat_write_header) \
    X(avio_alloc_context) \
    X(avio_context_free) \
    X(swr_alloc_set_opts2) \
    X(swr_convert) \
    X(swr_free) \
    X(swr_get_out_samples) \
    X(swr_init) \
    X(sws_freeContext) \
    X(sws_getCachedContext) \
    X(sws_scale)

namespace plat::video {

struct FFmpeg {
#define VANTOR_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    VANTOR_FFMPEG_FUNCTIONS(VANTOR_FFMPEG_POINTER)
#undef VANTOR_FFMPEG_POINTER
};

// The functions, filled by the first LoadLibraries that succeeds.
extern FFmpeg ff;

// Opens the libraries once for the process; false, with the reason in
// *reason when it is not null, when they or one of the functions is missing.
bool LoadLibraries(std::string *reason);

} // namespace plat::video
