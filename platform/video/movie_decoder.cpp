// Packets are read in file order: audio packets of the chosen track are
// decoded as they come and their samples queued, video packets until a frame
// comes out. sws_scale converts frames, swr_convert the audio.
#include "platform/video/movie_decoder.h"

#include "platform/video/ffmpeg_setup.h"

#include <algorithm>
#include <vector>

namespace plat::video {

namespace {

// The movies' own container and codecs, and what the data kit writes.
const char kFormats[] = "matroska,webm,bink";
// OpenMovie passes this list for the probing done while the file is opened, and OpenDecoder passes
// it again for each decoder it opens itself, since each codec context checks its own whitelist.
const char kCodecs[] = "mpeg2video,pcm_s16le,binkvideo,binkaudio_rdft,binkaudio_dct";
// Audio queued ahead of the player: ten seconds at 48 kHz.
const size_t kMaxQueuedFrames = 480000;
// The highest sample rate audio formats use. A damaged header can claim any
// rate, and the resampler's filters grow with the ratio of the two rates (a
// track claiming 193 MHz took minutes and a gigabyte to set up), so audio at
// a rate above it is not played.
const int kMaxSampleRate = 384000;

// Asked twice: by SelectAudioTrack for the rate the container states, and by QueueAudio for the
// rate of each decoded frame, which need not agree with it.
bool PlayableRate(int rate) { return rate > 0 && rate <= kMaxSampleRate; }

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff.av_strerror(code, text, sizeof text);
    return text;
}

// Null on any failure. The caller owns the context, which Movie's destructor frees.
AVCodecContext *OpenDecoder(const AVStream *stream) {
    const AVCodec *codec = ff.avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext *context = codec ? ff.avcodec_alloc_context3(codec) : nullptr;
    if (!context)
        return nullptr;
    AVDictionary *options = nullptr;
    ff.av_dict_set(&options, "codec_whitelist", kCodecs, 0);
    context->thread_count = 1;
    const bool ok = ff.avcodec_parameters_to_context(context, stream->codecpar) >= 0 &&
                    ff.avcodec_open2(context, codec, &options) >= 0;
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed on success
    // and failure alike.
    ff.av_dict_free(&options);
    // avcodec_free_context also sets the pointer to null, so the return below answers null for a
    // decoder that failed to open.
    if (!ok)
        ff.avcodec_free_context(&context);
    return context;
}

} // namespace

// The packet and the frame are shared by the video and audio paths, so each user must unreference
// them before the next read or decode.
struct Movie {
    AVFormatContext *format = nullptr;
    AVCodecContext *video = nullptr;
    AVCodecContext *audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    // Container stream indexes of the audio tracks, in file order; a track number is a position in
    // this list, not a stream index.
    std::vector<int> audioStreams;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    SwsContext *scaler = nullptr;
    SwrContext *resampler = nullptr;
    int rate = 0;
    float volume = 1.0f;
    // Interleaved left and right, so the number of frames is half the size.
    std::vector<int16_t> queued;    // stereo frames for the player
    std::vector<int16_t> converted; // one frame's samples from the resampler
    MovieInfo info;

    // Also runs for a movie whose opening stopped halfway: the FFmpeg free functions accept
    // members that are still null.
    ~Movie() {
        ff.swr_free(&resampler);
        ff.sws_freeContext(scaler);
        ff.av_frame_free(&frame);
        ff.av_packet_free(&packet);
        ff.avcodec_free_context(&audio);
        ff.avcodec_free_context(&video);
        ff.avformat_close_input(&format);
    }
};

Movie *OpenMovie(const char *path, std::string *reason) {
    if (!LoadLibraries(reason))
        return nullptr;
    auto *movie = new Movie;
    AVDictionary *options = nullptr;
    ff.av_dict_set(&options, "protocol_whitelist", "file", 0);
    ff.av_dict_set(&options, "format_whitelist", kFormats, 0);
    ff.av_dict_set(&options, "codec_whitelist", kCodecs, 0);
    // With the explicit protocol prefix, a path that itself contains a colon is not read as naming
    // another protocol.
    const std::string url = std::string("file:") + path;
    int result = ff.avformat_open_input(&movie->format, url.c_str(), nullptr, &options);
    ff.av_dict_free(&options);
    std::string why;
    // Each step needs the one before it, so the first failure sets the reason and ends the chain;
    // an empty reason afterwards means that all of them succeeded.
    if (result < 0)
        why = ErrorText(result);
    else if ((result = ff.avformat_find_stream_info(movie->format, nullptr)) < 0)
        why = ErrorText(result);
    else if ((movie->videoStream = ff.av_find_best_stream(movie->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)) < 0)
        why = "no video";
    else if (!(movie->video = OpenDecoder(movie->format->streams[movie->videoStream])))
        why = "the video cannot be decoded";
    else if (movie->video->width <= 0 || movie->video->height <= 0)
        why = "no picture size";
    else if (!(movie->packet = ff.av_packet_alloc()) || !(movie->frame = ff.av_frame_alloc()))
        why = "out of memory";
    if (!why.empty()) {
        if (reason)
            *reason = why;
        delete movie;
        return nullptr;
    }
    for (unsigned i = 0; i < movie->format->nb_streams; i++)
        if (movie->format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            movie->audioStreams.push_back(int(i));
    const AVStream *video = movie->format->streams[movie->videoStream];
    // A zero numerator means the average rate is unknown. The stream's base rate is tried next,
    // then 25. For example, 30000/1001 gives about 29.97.
    const AVRational rate = video->avg_frame_rate.num ? video->avg_frame_rate : video->r_frame_rate;
    movie->info.width = movie->video->width;
    movie->info.height = movie->video->height;
    movie->info.framesPerSecond = rate.num && rate.den ? av_q2d(rate) : 25.0;
    movie->info.audioTracks = int(movie->audioStreams.size());
    return movie;
}

void CloseMovie(Movie *movie) { delete movie; }

const MovieInfo &GetMovieInfo(const Movie *movie) { return movie->info; }

// The old track is torn down before anything is checked, so a false answer leaves the movie silent
// rather than on its previous track. The new track is heard from the current read position on.
bool SelectAudioTrack(Movie *movie, int track, int rate, float volume) {
    ff.avcodec_free_context(&movie->audio);
    ff.swr_free(&movie->resampler);
    movie->queued.clear();
    movie->audioStream = -1;
    movie->volume = volume;
    movie->rate = rate;
    if (movie->audioStreams.empty() || rate <= 0)
        return false;
    // With two tracks, track 1 gives index 1, while 5 or -1 gives index 0. The sign is tested
    // before the cast, which would turn -1 into a huge number.
    const size_t index = track >= 0 && size_t(track) < movie->audioStreams.size() ? size_t(track) : 0;
    const AVStream *stream = movie->format->streams[movie->audioStreams[index]];
    if (!PlayableRate(stream->codecpar->sample_rate))
        return false;
    movie->audio = OpenDecoder(stream);
    if (movie->audio)
        movie->audioStream = movie->audioStreams[index];
    return movie->audio != nullptr;
}


namespace {

// Converts the decoded audio frame and queues it at the movie's volume. A mono
// track is converted as mono and doubled, so it plays at its own level on both sides.
void QueueAudio(Movie *movie, AVFrame *frame) {
    if (!PlayableRate(frame->sample_rate))
        return;
    const bool mono = frame->ch_layout.nb_channels == 1;
    // Built from the first decoded frame, whose layout, sample format and rate are the real ones,
    // and kept until SelectAudioTrack frees it for another track.
    if (!movie->resampler) {
        AVChannelLayout out = mono ? AVChannelLayout AV_CHANNEL_LAYOUT_MONO : AVChannelLayout AV_CHANNEL_LAYOUT_STEREO;
        if (ff.swr_alloc_set_opts2(&movie->resampler, &out, AV_SAMPLE_FMT_S16, movie->rate, &frame->ch_layout,
                                AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
            ff.swr_init(movie->resampler) < 0) {
            // Back to null, so the next frame tries again instead of using a resampler that was
            // never initialised.
            ff.swr_free(&movie->resampler);
            return;
        }
    }
    // An upper bound that includes samples the resampler still holds; swr_convert may make fewer.
    const int room = ff.swr_get_out_samples(movie->resampler, frame->nb_samples);
    // A frame that might not fit is dropped whole. With 479500 frames queued and room for 1024,
    // the sum of 480524 is over the limit.
    if (room <= 0 || movie->queued.size() / 2 + size_t(room) > kMaxQueuedFrames)
        return;
    std::vector<int16_t> &converted = movie->converted;
    converted.resize(size_t(room) * (mono ? 1 : 2));
    auto *out = reinterpret_cast<uint8_t *>(converted.data());
    const int made = ff.swr_convert(movie->resampler, &out, room, const_cast<const uint8_t **>(frame->extended_data),
                                 frame->nb_samples);
    // A negative result from swr_convert is an error and counts as no samples.
    for (size_t i = 0; i < size_t(made > 0 ? made : 0) * (mono ? 1 : 2); i++) {
        const auto sample = int16_t(float(converted[i]) * movie->volume);
        movie->queued.push_back(sample);
        if (mono)
            movie->queued.push_back(sample);
    }
}

// A null packet starts draining, which makes the decoder give out its delayed frames. Errors end
// the work quietly, so damaged audio does not stop the picture.
void DecodeAudioPacket(Movie *movie, const AVPacket *packet) {
    if (ff.avcodec_send_packet(movie->audio, packet) < 0)
        return;
    while (ff.avcodec_receive_frame(movie->audio, movie->frame) >= 0) {
        QueueAudio(movie, movie->frame);
        ff.av_frame_unref(movie->frame);
    }
}

// The caller's buffer is laid out for the size in MovieInfo, so a frame of another size is refused
// rather than written past its end.
bool ConvertFrame(Movie *movie, uint8_t *pixels, int pitch) {
    const AVFrame *f = movie->frame;
    if (f->width != movie->info.width || f->height != movie->info.height)
        return false;
    // Returns the same context while the parameters match, otherwise frees it and makes a new one,
    // so the result must replace the stored pointer.
    movie->scaler = ff.sws_getCachedContext(movie->scaler, f->width, f->height, AVPixelFormat(f->format), f->width,
                                         f->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!movie->scaler)
        return false;
    uint8_t *planes[4] = {pixels, nullptr, nullptr, nullptr};
    const int pitches[4] = {pitch, 0, 0, 0};
    return ff.sws_scale(movie->scaler, f->data, f->linesize, 0, f->height, planes, pitches) == f->height;
}

} // namespace

// The decoder is asked for a frame before more input is read, because one packet may yield no
// frame or several.
FrameResult DecodeMovieFrame(Movie *movie, uint8_t *pixels, int pitch) {
    for (;;) {
        const int received = ff.avcodec_receive_frame(movie->video, movie->frame);
        if (received >= 0) {
            const bool converted = ConvertFrame(movie, pixels, pitch);
            ff.av_frame_unref(movie->frame);
            return converted ? FrameResult::Frame : FrameResult::Failed;
        }
        if (received == AVERROR_EOF)
            return FrameResult::End;
        // EAGAIN only means that the decoder needs another packet; other errors end the call.
        if (received != AVERROR(EAGAIN))
            return FrameResult::Failed;
        const int read = ff.av_read_frame(movie->format, movie->packet);
        if (read < 0) {
            // The end (or an unreadable rest): the decoders give out what they hold.
            if (movie->audio)
                DecodeAudioPacket(movie, nullptr);
            // Once draining, the decoder answers with frames and then AVERROR_EOF, no longer
            // EAGAIN, so the loop ends.
            ff.avcodec_send_packet(movie->video, nullptr);
            continue;
        }
        int sent = 0;
        if (movie->packet->stream_index == movie->videoStream)
            sent = ff.avcodec_send_packet(movie->video, movie->packet);
        else if (movie->packet->stream_index == movie->audioStream && movie->audio)
            DecodeAudioPacket(movie, movie->packet);
        // Released before the result is checked, so the failure path does not keep the packet's
        // data.
        ff.av_packet_unref(movie->packet);
        if (sent < 0)
            return FrameResult::Failed;
    }
}

// With 1000 frames queued and maxFrames 735, 1470 samples are copied and 265 frames move to the
// front. An empty queue or a maxFrames of zero or less gives 0.
int TakeMovieAudio(Movie *movie, int16_t *out, int maxFrames) {
    const size_t frames = std::min(movie->queued.size() / 2, size_t(maxFrames > 0 ? maxFrames : 0));
    std::copy(movie->queued.begin(), movie->queued.begin() + long(frames * 2), out);
    movie->queued.erase(movie->queued.begin(), movie->queued.begin() + long(frames * 2));
    return int(frames);
}

// Seeks by time stamp first, then to byte 0 if that fails. Audio already queued stays, so the end
// of one pass plays out before the next begins.
bool RewindMovie(Movie *movie) {
    if (ff.av_seek_frame(movie->format, movie->videoStream, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        ff.av_seek_frame(movie->format, -1, 0, AVSEEK_FLAG_BYTE) < 0)
        return false;
    // Flushing also ends the draining state reached at the end of the file; without it the
    // decoders would refuse new packets.
    ff.avcodec_flush_buffers(movie->video);
    if (movie->audio)
        ff.avcodec_flush_buffers(movie->audio);
    return true;
}

} // namespace plat::video
