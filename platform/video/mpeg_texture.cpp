// The video-texture decoder: the stream's bytes come from the record's read
// callback in chunks of at most 2048, program streams lose their pack layer,
// FFmpeg's parser cuts the elementary stream into pictures, and each picture's
// type (read from its header before decoding) decides whether it is decoded at
// all. Decoded frames are converted to 32-bit pixels in buffers the decoder
// state owns.
#include "platform/video/mpeg_texture.h"

#include "platform/video/ffmpeg_setup.h"
#include "platform/video/mpeg_program_stream.h"

#include <memory>
#include <vector>

using plat::video::ff;

namespace {

enum PictureType { kPictureNone = 0, kPictureI = 1, kPictureP = 2, kPictureB = 3 };

const uint32_t kSkipMask = MPEG_Cte_SkipB | MPEG_Cte_OnlyI | MPEG_Cte_EveryTwoI | MPEG_Cte_EveryFourI |
                           MPEG_Cte_EveryEightI | MPEG_Cte_EverySixteenI;
const uint32_t kIPictureMask = kSkipMask & ~MPEG_Cte_SkipB;

// Offset of the first start code with the given value in data, or size.
size_t FindStartCode(const uint8_t *data, size_t size, uint8_t code, size_t from = 0) {
    for (size_t i = from; i + 4 <= size; i++)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == code)
            return i;
    return size;
}

} // namespace

struct MPEG_Decoder {
    AVCodecContext *codec = nullptr;
    AVCodecParserContext *parser = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    bool program = false;
    plat::video::ProgramStreamReader programReader;
    std::vector<uint8_t> elementary; // bytes not yet given to the parser
    size_t elementaryPos = 0;
    bool ended = false;              // the read callback answered 0
    bool drained = false;            // the codec gave out its last delayed picture
    bool first = true;               // the picture read at open waits for the first request
    std::vector<uint8_t> picture;    // the next picture's bytes
    uint8_t iPictures = 0;           // I pictures met since the open
    uint32_t colourMap[256] = {};
    std::vector<uint32_t> field[2];  // output pictures; the second holds an interlaced frame's second field
    bool secondField = false;

    ~MPEG_Decoder() {
        ff.av_frame_free(&frame);
        ff.av_packet_free(&packet);
        if (parser)
            ff.av_parser_close(parser);
        ff.avcodec_free_context(&codec);
    }
};

namespace {

// Reads one chunk into the elementary bytes; false at the end of the stream.
bool ReadChunk(MPEG_tdst_Stream *stream, MPEG_Decoder *dec) {
    uint8_t chunk[2048];
    const int count = stream->pfn_Read(stream->p_User, chunk);
    if (count <= 0)
        return false;
    const size_t size = size_t(count > 2048 ? 2048 : count);
    if (dec->program)
        plat::video::ProgramStreamFeed(&dec->programReader, chunk, size, &dec->elementary);
    else
        dec->elementary.insert(dec->elementary.end(), chunk, chunk + size);
    return true;
}

// Cuts the next picture out of the stream into dec->picture; false when the stream ended first.
bool NextPicture(MPEG_tdst_Stream *stream, MPEG_Decoder *dec) {
    for (;;) {
        const size_t left = dec->elementary.size() - dec->elementaryPos;
        if (left == 0 && !dec->ended) {
            if (!ReadChunk(stream, dec))
                dec->ended = true;
            if (dec->elementaryPos > 65536) {
                dec->elementary.erase(dec->elementary.begin(), dec->elementary.begin() + long(dec->elementaryPos));
                dec->elementaryPos = 0;
            }
            continue;
        }
        uint8_t *out = nullptr;
        int outSize = 0;
        // An empty input after the end flushes the parser's last picture.
        const int used = ff.av_parser_parse2(dec->parser, dec->codec, &out, &outSize,
                                          left ? dec->elementary.data() + dec->elementaryPos : nullptr, int(left),
                                          AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        dec->elementaryPos += size_t(used > 0 ? used : 0);
        if (outSize > 0) {
            dec->picture.assign(out, out + outSize);
            return true;
        }
        if (left == 0)
            return false;
    }
}

// The coding type of the picture in data (from its header), or none.
int PictureTypeOf(const std::vector<uint8_t> &data, size_t *headerAt) {
    *headerAt = FindStartCode(data.data(), data.size(), 0x00);
    if (*headerAt + 6 > data.size())
        return kPictureNone;
    return (data[*headerAt + 5] >> 3) & 7;
}

bool SendToCodec(MPEG_Decoder *dec, const uint8_t *data, size_t size) {
    if (ff.av_new_packet(dec->packet, int(size)) < 0)
        return false;
    std::copy(data, data + size, dec->packet->data);
    const int result = ff.avcodec_send_packet(dec->codec, dec->packet);
    ff.av_packet_unref(dec->packet);
    return result >= 0;
}

} // namespace

// Converts the decoded frame into the state's pixel buffers and points the record at the first.
void MPEG_WriteFrame(MPEG_tdst_Stream *stream, MPEG_Decoder *dec, uint32_t flags) {
    const AVFrame *f = dec->frame;
    const int w = f->width, h = f->height;
    int shiftX = 0, shiftY = 0;
    if (w <= 0 || h <= 0 || ff.av_pix_fmt_get_chroma_sub_sample(AVPixelFormat(f->format), &shiftX, &shiftY) < 0)
        return;
    stream->l_Width = w;
    stream->l_Height = h;
    const bool flip = flags & MPEG_Cte_BottomUp;
    auto row = [&](std::vector<uint32_t> &buffer, int r) { return buffer.data() + size_t(flip ? h - 1 - r : r) * size_t(w); };
    const bool interlaced = f->interlaced_frame && !(flags & MPEG_Cte_Grey);
    for (int i = 0; i < (interlaced ? 2 : 1); i++)
        dec->field[i].resize(size_t(w) * size_t(h));
    dec->secondField = interlaced;
    const uint8_t *Y = f->data[0], *U = f->data[1], *V = f->data[2];
    const int ys = f->linesize[0], cs = f->linesize[1];
    if (flags & MPEG_Cte_Grey) {
        for (int r = 0; r < h; r++)
            for (int x = 0; x < w; x++)
                row(dec->field[0], r)[x] = Y[r * ys + x] * 0x010101u;
    } else if (!interlaced) {
        for (int r = 0; r < h; r++) {
            const int c = r >> shiftY;
            MPEG_ConvertLine(dec->colourMap, Y + r * ys, U + c * cs, V + c * cs, shiftX, w, r, row(dec->field[0], r));
        }
    } else {
        std::vector<uint8_t> average(size_t(w), 0);
        const int firstParity = f->top_field_first ? 0 : 1;
        for (int i = 0; i < 2; i++) {
            const int parity = i == 0 ? firstParity : 1 - firstParity;
            for (int j = 0; 2 * j < h; j++) {
                const int r = 2 * j + parity < h ? 2 * j + parity : h - 1;
                const int next = r + 2 < h ? r + 2 : r;
                // 4:2:0 chroma lines alternate between the fields too.
                int c = shiftY ? 2 * (j >> 1) + parity : r;
                c = c < (h + shiftY) >> shiftY ? c : ((h + shiftY) >> shiftY) - 1;
                MPEG_ConvertLine(dec->colourMap, Y + r * ys, U + c * cs, V + c * cs, shiftX, w, 2 * j, row(dec->field[i], 2 * j));
                if (2 * j + 1 >= h)
                    continue;
                for (int x = 0; x < w; x++)
                    average[size_t(x)] = uint8_t((Y[r * ys + x] + Y[next * ys + x]) >> 1);
                MPEG_ConvertLine(dec->colourMap, average.data(), U + c * cs, V + c * cs, shiftX, w, 2 * j + 1,
                            row(dec->field[i], 2 * j + 1));
            }
        }
    }
    stream->p_Pixels = dec->field[0].data();
}

// The per-picture step: counts I pictures, applies the skip rules, decodes and converts.
void MPEG_DecodePicture(MPEG_tdst_Stream *stream, MPEG_Decoder *dec, uint32_t flags) {
    size_t headerAt = 0;
    const int type = PictureTypeOf(dec->picture, &headerAt);
    if (type == kPictureI)
        dec->iPictures++;
    bool wanted = !(flags & MPEG_Cte_NoPicture);
    if (flags & kIPictureMask)
        wanted = wanted && type == kPictureI;
    const struct {
        uint32_t bit;
        int every;
    } everyNth[] = {{MPEG_Cte_EverySixteenI, 16}, {MPEG_Cte_EveryEightI, 8}, {MPEG_Cte_EveryFourI, 4}, {MPEG_Cte_EveryTwoI, 2}};
    for (const auto &rule : everyNth)
        if (flags & rule.bit)
            wanted = wanted && dec->iPictures % rule.every == 0;
    if (flags & MPEG_Cte_SkipB)
        wanted = wanted && type != kPictureB;
    // A skipped picture still hands on the sequence headers in front of it.
    const size_t size = wanted ? dec->picture.size() : headerAt;
    if (size == 0 || !SendToCodec(dec, dec->picture.data(), size) || !wanted)
        return;
    if (ff.avcodec_receive_frame(dec->codec, dec->frame) >= 0) {
        MPEG_WriteFrame(stream, dec, flags);
        ff.av_frame_unref(dec->frame);
    }
}

void MPEG_Close(MPEG_tdst_Stream *stream) {
    delete stream->p_Decoder;
    stream->p_Decoder = nullptr;
}

namespace {

// The stream's matrix coefficients from its sequence display extension in front of
// the first picture; 5 when it carries none (MPEG-1 streams never do).
int MatrixCoefficients(const std::vector<uint8_t> &data) {
    const size_t end = FindStartCode(data.data(), data.size(), 0x00);
    for (size_t at = FindStartCode(data.data(), end, 0xB5); at < end; at = FindStartCode(data.data(), end, 0xB5, at + 4))
        if (at + 8 <= end && (data[at + 4] >> 4) == 2 && (data[at + 4] & 1))
            return data[at + 7];
    return 5;
}

// The stream's kind from its first bytes: 0 elementary, 1 program stream, -1 refused.
int StreamKind(MPEG_tdst_Stream *stream) {
    uint8_t head[2048];
    const int count = stream->pfn_Read(stream->p_User, head);
    const size_t size = size_t(count < 0 ? 0 : count > 2048 ? 2048 : count);
    if (size >= 1 && head[0] == 0x47) // transport stream
        return -1;
    for (size_t i = 0; i + 4 <= size; i++) {
        if (head[i] != 0 || head[i + 1] != 0 || head[i + 2] != 1)
            continue;
        const uint8_t code = head[i + 3];
        return code == 0xB3 ? 0 : (code == 0xBA || code == 0xE0) ? 1 : -1;
    }
    return -1;
}

} // namespace

int MPEG_Open(MPEG_tdst_Stream *stream) {
    MPEG_Close(stream);
    stream->p_Pixels = nullptr;
    if (!stream->pfn_Read || !stream->pfn_Rewind)
        return 0;
    if (!plat::video::LoadLibraries(nullptr))
        return 0;
    stream->pfn_Rewind(stream->p_User);
    const int kind = StreamKind(stream);
    if (kind < 0)
        return 0;
    stream->pfn_Rewind(stream->p_User);
    // Owned here until the stream is accepted: a read callback may throw (a damaged archive).
    auto dec = std::make_unique<MPEG_Decoder>();
    dec->program = kind == 1;
    const AVCodec *codec = ff.avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
    dec->codec = codec ? ff.avcodec_alloc_context3(codec) : nullptr;
    dec->parser = ff.av_parser_init(AV_CODEC_ID_MPEG2VIDEO);
    dec->packet = ff.av_packet_alloc();
    dec->frame = ff.av_frame_alloc();
    bool ok = dec->codec && dec->parser && dec->packet && dec->frame;
    if (ok) {
        dec->codec->thread_count = 1;
        // Without B pictures to reorder, each picture is shown by its own request.
        if (stream->ul_Flags & kSkipMask)
            dec->codec->flags |= AV_CODEC_FLAG_LOW_DELAY;
        ok = ff.avcodec_open2(dec->codec, codec, nullptr) >= 0 && NextPicture(stream, dec.get());
    }
    size_t headerAt = 0;
    const size_t sequence = ok ? FindStartCode(dec->picture.data(), dec->picture.size(), 0xB3) : 0;
    if (!ok || PictureTypeOf(dec->picture, &headerAt) == kPictureNone || sequence + 7 > dec->picture.size())
        return 0;
    const uint8_t *s = dec->picture.data() + sequence;
    stream->l_Width = s[4] << 4 | s[5] >> 4;
    stream->l_Height = (s[5] & 15) << 8 | s[6];
    MPEG_BuildColourMap(dec->colourMap, MatrixCoefficients(dec->picture), stream->ul_Flags & MPEG_Cte_SwapRedBlue);
    stream->p_Decoder = dec.release();
    return 1;
}

int MPEG_DecodeNextFrame(MPEG_tdst_Stream *stream) {
    const uint32_t flags = stream->ul_Flags;
    stream->ul_Calls++;
    stream->p_Pixels = nullptr;
    MPEG_Decoder *dec = stream->p_Decoder;
    if (!dec)
        return 0;
    if (dec->first) {
        dec->first = false;
    } else if (!NextPicture(stream, dec)) {
        // The codec may still hold the last reference picture: it is this request's.
        if (!dec->drained) {
            dec->drained = true;
            if (ff.avcodec_send_packet(dec->codec, nullptr) >= 0 && ff.avcodec_receive_frame(dec->codec, dec->frame) >= 0 &&
                !(flags & MPEG_Cte_NoPicture)) {
                MPEG_WriteFrame(stream, dec, flags);
                ff.av_frame_unref(dec->frame);
                return 0;
            }
        }
        MPEG_Open(stream);
        return 1;
    }
    MPEG_DecodePicture(stream, dec, flags);
    return 0;
}

const uint32_t *MPEG_SecondField(const MPEG_tdst_Stream *stream) {
    const MPEG_Decoder *dec = stream->p_Decoder;
    return dec && dec->secondField ? dec->field[1].data() : nullptr;
}
