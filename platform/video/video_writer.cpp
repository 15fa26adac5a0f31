// The encoders run at a fixed quantiser (no rate control) so that the same
// input always gives the same bytes; containers are muxed into memory.
#include "platform/video/video_writer.h"

#include "platform/video/ffmpeg_setup.h"

#include <algorithm>
#include <cstring>

namespace plat::video {

namespace {

// An output file held in memory: bytes is its whole content and pos the place of the next write.
// After a seek, pos may lie inside the content or past its end.
struct MemoryOut {
    std::vector<uint8_t> bytes;
    int64_t pos = 0;
};

int WriteToMemory(void *opaque, uint8_t *data, int size) {
    auto *out = static_cast<MemoryOut *>(opaque);
    // Writing starts at pos, not at the end, and bytes grows only when the write runs past it.
    // With 100 bytes held and pos 40, a write of 8 replaces bytes 40 to 47, leaves the size at 100
    // and moves pos to 48. Muxers use this to go back and patch sizes into headers.
    const size_t end = size_t(out->pos) + size_t(size);
    if (out->bytes.size() < end)
        out->bytes.resize(end);
    std::memcpy(out->bytes.data() + out->pos, data, size_t(size));
    out->pos = int64_t(end);
    return size;
}

int64_t SeekInMemory(void *opaque, int64_t offset, int whence) {
    auto *out = static_cast<MemoryOut *>(opaque);
    // This request asks for the total size and must leave the position alone.
    if (whence & AVSEEK_SIZE)
        return int64_t(out->bytes.size());
    // The mask drops FFmpeg's extra flag bits, leaving SEEK_SET, SEEK_CUR or SEEK_END. With 100
    // bytes held, SEEK_END and offset -4 give 96.
    const int64_t base = (whence & 3) == SEEK_CUR ? out->pos : (whence & 3) == SEEK_END ? int64_t(out->bytes.size()) : 0;
    if (base + offset < 0)
        return -1;
    // A position past the end is accepted; the next write's resize fills the gap with zeros.
    out->pos = base + offset;
    return out->pos;
}

// A muxer writing into memory; everything it holds is freed with it. Made
// once the libraries are loaded.
struct Muxer {
    // The I/O context made in Open keeps the address of this member, so a Muxer must stay where it
    // was constructed.
    MemoryOut out;
    AVFormatContext *format = nullptr;
    std::vector<AVCodecContext *> encoders;
    AVPacket *packet = ff.av_packet_alloc();
    AVFrame *frame = ff.av_frame_alloc();
    std::string error;

    ~Muxer() {
        for (AVCodecContext *&encoder : encoders)
            ff.avcodec_free_context(&encoder);
        if (format) {
            // avformat_free_context does not free an I/O context supplied by the caller, so buffer
            // and context go first. The buffer is reached through pb because libavformat may have
            // replaced the one Open allocated.
            if (format->pb) {
                ff.av_freep(&format->pb->buffer);
                ff.avio_context_free(&format->pb);
            }
            ff.avformat_free_context(format);
        }
        ff.av_frame_free(&frame);
        ff.av_packet_free(&packet);
    }

    // Keeps the first reason, since later failures tend to follow from it, and returns false so
    // that callers can use it as their own result.
    bool Fail(const char *what) {
        if (error.empty())
            error = what;
        return false;
    }

    // An output in the named format, or none for a raw elementary stream.
    bool Open(const char *formatName) {
        if (!packet || !frame)
            return Fail("out of memory");
        // A raw stream leaves format null; the later steps test that pointer to choose between
        // muxing and plain appending.
        if (!formatName)
            return true;
        if (ff.avformat_alloc_output_context2(&format, nullptr, formatName, nullptr) < 0 || !format)
            return Fail("the container cannot be written");
        const int bufferSize = 65536;
        auto *buffer = static_cast<uint8_t *>(ff.av_malloc(bufferSize));
        format->pb = buffer ? ff.avio_alloc_context(buffer, bufferSize, 1, &out, nullptr, WriteToMemory, SeekInMemory)
                            : nullptr;
        if (!format->pb) {
            // Without an I/O context nothing else owns the buffer, so it is freed here; av_free
            // accepts null.
            ff.av_free(buffer);
            return Fail("out of memory");
        }
        return true;
    }

    // Returns a context that is not open yet: the caller sets its parameters and then calls
    // OpenEncoder. The Muxer owns it from here on, and its place in encoders is the index Encode
    // takes.
    AVCodecContext *AddEncoder(AVCodecID id) {
        const AVCodec *codec = ff.avcodec_find_encoder(id);
        AVCodecContext *context = codec ? ff.avcodec_alloc_context3(codec) : nullptr;
        if (context)
            encoders.push_back(context);
        return context;
    }

    bool OpenEncoder(AVCodecContext *context) {
        // Such containers keep the codec headers in the stream description, not in the packets.
        // The flag has to be set before the encoder opens, because opening produces the headers
        // that are copied into codecpar below.
        if (format && (format->oformat->flags & AVFMT_GLOBALHEADER))
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (ff.avcodec_open2(context, context->codec, nullptr) < 0)
            return Fail("the encoder cannot be opened");
        if (!format)
            return true;
        // Streams are numbered in the order of these calls, so encoders must be opened in the
        // order they were added; Encode uses one index for both.
        AVStream *stream = ff.avformat_new_stream(format, nullptr);
        if (!stream || ff.avcodec_parameters_from_context(stream->codecpar, context) < 0)
            return Fail("out of memory");
        stream->time_base = context->time_base;
        return true;
    }

    // Called once all encoders are open, as the header describes the streams that exist by then.
    bool Start() {
        if (format && ff.avformat_write_header(format, nullptr) < 0)
            return Fail("the container header cannot be written");
        return true;
    }

    // Sends a frame (null to flush) to encoder index and writes what comes out.
    bool Encode(size_t index, const AVFrame *input) {
        AVCodecContext *context = encoders[index];
        if (ff.avcodec_send_frame(context, input) < 0)
            return Fail("the encoder refused a frame");
        // One frame may give no packet or several, since B pictures wait for a later reference.
        // EAGAIN means the encoder wants more input, and EOF that a flush is complete.
        for (;;) {
            const int result = ff.avcodec_receive_packet(context, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return true;
            if (result < 0)
                return Fail("the encoder failed");
            bool written = true;
            if (format) {
                packet->stream_index = int(index);
                // The muxer may choose its own time base when it writes the header. Picture 3 at
                // 25 per second is tick 3 of 1/25 s, which becomes 120 in Matroska's milliseconds.
                ff.av_packet_rescale_ts(packet, context->time_base, format->streams[index]->time_base);
                written = ff.av_interleaved_write_frame(format, packet) >= 0;
            } else {
                // Packets leave the encoder in decoding order, the order an elementary stream
                // needs, so appending them is enough.
                WriteToMemory(&out, packet->data, packet->size);
            }
            ff.av_packet_unref(packet);
            if (!written)
                return Fail("the container refused a packet");
        }
    }

    bool Finish() {
        // Flushing brings out the pictures still held back for reordering; it must come before the
        // trailer.
        for (size_t i = 0; i < encoders.size(); i++)
            if (!Encode(i, nullptr))
                return false;
        if (format)
            return ff.av_write_trailer(format) >= 0 || Fail("the container trailer cannot be written");
        // The MPEG-2 sequence end code closes a raw stream, which has no container trailer.
        const uint8_t sequenceEnd[4] = {0, 0, 1, 0xB7};
        WriteToMemory(&out, const_cast<uint8_t *>(sequenceEnd), 4);
        return true;
    }

    // Moves the bytes out, so it is the last call on a Muxer. After a failure the partial output
    // is dropped and only the reason is passed on.
    std::vector<uint8_t> Result(std::string *reason) {
        if (error.empty())
            return std::move(out.bytes);
        if (reason)
            *reason = error;
        return {};
    }
};

// An MPEG-2 video encoder at a fixed quantiser.
AVCodecContext *AddVideo(Muxer *m, int width, int height, int framesPerSecond) {
    AVCodecContext *video = m->AddEncoder(AV_CODEC_ID_MPEG2VIDEO);
    if (!video)
        return nullptr;
    video->width = width;
    video->height = height;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick per picture, which lets NewPicture use the picture index as its timestamp.
    video->time_base = AVRational{1, framesPerSecond};
    video->framerate = AVRational{framesPerSecond, 1};
    video->flags |= AV_CODEC_FLAG_QSCALE;
    // Quality is given in lambda units, so the factor turns quantiser 2 into FFmpeg's scale.
    video->global_quality = FF_QP2LAMBDA * 2;
    video->thread_count = 1;
    // The picture types follow the group size alone, never a scene change.
    ff.av_opt_set_int(video, "sc_threshold", 1000000000, AV_OPT_SEARCH_CHILDREN);
    return video;
}

bool NewPicture(Muxer *m, AVCodecContext *video, int index) {
    // A fresh buffer is taken for each picture because the encoder may still hold a reference to
    // the previous one. Unreferencing also resets the frame's fields, so format, size, timestamp
    // and quality are set again.
    ff.av_frame_unref(m->frame);
    m->frame->format = video->pix_fmt;
    m->frame->width = video->width;
    m->frame->height = video->height;
    if (ff.av_frame_get_buffer(m->frame, 0) < 0)
        return m->Fail("out of memory");
    m->frame->pts = index;
    m->frame->quality = video->global_quality;
    return true;
}

} // namespace

std::vector<uint8_t> WriteMpeg2(const Mpeg2Spec &spec, const PictureFill &fill, std::string *reason) {
    if (!LoadLibraries(reason))
        return {};
    Muxer m;
    // Indexed by Mpeg2Container, so the order must match the enumerators.
    static const char *const kFormats[] = {nullptr, "vob", "mpegts"};
    AVCodecContext *video = nullptr;
    // If Open fails, its own reason stands and video remains null, which skips all the encoding
    // below.
    if (m.Open(kFormats[int(spec.container)]) && !(video = AddVideo(&m, spec.width, spec.height, 25)))
        m.Fail("no MPEG-2 encoder");
    if (video) {
        video->gop_size = spec.gopSize;
        video->max_b_frames = spec.bPictures;
        if (spec.interlaced)
            video->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
        if (spec.matrixCoefficients) {
            video->colorspace = AVColorSpace(spec.matrixCoefficients);
            video->color_primaries = AVCOL_PRI_BT470BG;
            video->color_trc = AVCOL_TRC_GAMMA28;
        }
    }
    bool ok = video && m.OpenEncoder(video) && m.Start();
    for (int i = 0; ok && i < spec.pictures; i++) {
        ok = NewPicture(&m, video, i);
        if (!ok)
            break;
        // Set for each picture, as NewPicture has just cleared the frame.
        m.frame->interlaced_frame = spec.interlaced;
        m.frame->top_field_first = spec.topFieldFirst;
        fill(i, m.frame->data[0], m.frame->data[1], m.frame->data[2], m.frame->linesize[0], m.frame->linesize[1]);
        ok = m.Encode(0, m.frame);
    }
    if (ok)
        m.Finish();
    return m.Result(reason);
}

std::vector<uint8_t> WriteMovie(const MovieSpec &spec, std::string *reason) {
    if (!LoadLibraries(reason))
        return {};
    Muxer m;
    AVCodecContext *video = nullptr;
    if (spec.tracks.size() > 5)
        m.Fail("more than five audio tracks");
    else if (m.Open("matroska") && !(video = AddVideo(&m, spec.width, spec.height, spec.framesPerSecond)))
        m.Fail("no MPEG-2 encoder");
    // Video is added first and is therefore stream 0; track t becomes stream 1 + t.
    bool ok = video && m.OpenEncoder(video);
    for (size_t t = 0; ok && t < spec.tracks.size(); t++) {
        AVCodecContext *audio = m.AddEncoder(AV_CODEC_ID_PCM_S16LE);
        ok = audio != nullptr || m.Fail("no PCM encoder");
        if (!ok)
            break;
        audio->sample_fmt = AV_SAMPLE_FMT_S16;
        audio->sample_rate = spec.sampleRate;
        // One tick per sample, so an audio timestamp is simply a sample index.
        audio->time_base = AVRational{1, spec.sampleRate};
        ff.av_channel_layout_default(&audio->ch_layout, 1);
        ok = m.OpenEncoder(audio);
    }
    ok = ok && m.Start();
    // The share of sound written after each picture: 22050 / 25 gives 882 samples.
    const int samplesPerFrame = spec.sampleRate / spec.framesPerSecond;
    for (size_t i = 0; ok && i < spec.frames.size(); i++) {
        ok = NewPicture(&m, video, int(i));
        if (!ok)
            break;
        // Studio-range BT.601 of the solid colour.
        const uint32_t c = spec.frames[i];
        const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), b = int(c & 255);
        // For pure red, 0xFF0000, the three lines give Y 82, Cb 90 and Cr 240.
        const int y = 16 + ((66 * r + 129 * g + 25 * b + 128) >> 8);
        const int u = 128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8);
        const int v = 128 + ((112 * r - 94 * g - 18 * b + 128) >> 8);
        // Rows are filled one by one because linesize may be wider than the picture.
        for (int row = 0; row < spec.height; row++)
            std::memset(m.frame->data[0] + row * m.frame->linesize[0], y, size_t(spec.width));
        // Chroma sizes round up, so a height of 49 has 25 chroma rows.
        for (int row = 0; row < (spec.height + 1) / 2; row++) {
            std::memset(m.frame->data[1] + row * m.frame->linesize[1], u, size_t(spec.width + 1) / 2);
            std::memset(m.frame->data[2] + row * m.frame->linesize[2], v, size_t(spec.width + 1) / 2);
        }
        ok = m.Encode(0, m.frame);
        for (size_t t = 0; ok && t < spec.tracks.size(); t++) {
            const std::vector<int16_t> &pcm = spec.tracks[t];
            const size_t from = i * size_t(samplesPerFrame);
            // A track shorter than the movie just stops giving packets.
            if (from >= pcm.size())
                continue;
            ff.av_frame_unref(m.frame);
            m.frame->format = AV_SAMPLE_FMT_S16;
            m.frame->sample_rate = spec.sampleRate;
            // The last block may be short: of 1000 samples, picture 0 takes 882 and picture 1 the
            // remaining 118.
            m.frame->nb_samples = int(std::min(pcm.size() - from, size_t(samplesPerFrame)));
            ff.av_channel_layout_default(&m.frame->ch_layout, 1);
            ok = ff.av_frame_get_buffer(m.frame, 0) >= 0 || m.Fail("out of memory");
            if (!ok)
                break;
            std::memcpy(m.frame->data[0], pcm.data() + from, size_t(m.frame->nb_samples) * 2);
            m.frame->pts = int64_t(from);
            ok = m.Encode(1 + t, m.frame);
        }
    }
    if (ok)
        m.Finish();
    return m.Result(reason);
}

} // namespace plat::video
