// Fuzz target: the input is a video texture's stream, read through a stream
// record in chunks of at most 2048 bytes: raw, or laid over a valid
// elementary or program stream the data kit writes (the first byte chooses),
// so the decoder gets past the start codes into the pictures. Each stream is
// opened and asked for 40 pictures under each of several flag sets (skip
// rules, grey and colour output, bottom-up rows, no picture); a refused
// stream must answer every request without pixels. Pictures above 256 x 256
// are not decoded, which keeps each run short.
#include "platform/video/mpeg_texture.h"
#include "support/mpeg_memory_stream.h"
#include "tools/datakit/video_writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes &ValidStream(int which) {
    static Bytes streams[2];
    Bytes &stream = streams[which];
    if (stream.empty()) {
        plat::video::Mpeg2Spec spec{.width = 48, .height = 32, .pictures = 6, .gopSize = 3, .bPictures = 1};
        spec.interlaced = which == 1;
        spec.container = which == 1 ? plat::video::Mpeg2Container::Program : plat::video::Mpeg2Container::Elementary;
        stream = datakit::WriteMpeg2Texture(spec, datakit::Mpeg2Pattern::Striped);
    }
    return stream;
}

const uint32_t kFlagSets[] = {
    0,
    MPEG_Cte_Grey,
    MPEG_Cte_SkipB | MPEG_Cte_BottomUp | MPEG_Cte_SwapRedBlue,
    MPEG_Cte_OnlyI | MPEG_Cte_EveryTwoI,
    MPEG_Cte_EverySixteenI | MPEG_Cte_EveryEightI,
    MPEG_Cte_NoPicture,
};

// A header may claim a picture far larger than the stream's slices: decoding it
// is sound but slow, so such streams are only opened (the bound is the fuzzer's).
bool Small(const MPEG_tdst_Stream &record) { return int64_t(record.l_Width) * record.l_Height <= 256 * 256; }

void Decode(const Bytes &bytes) {
    for (uint32_t flags : kFlagSets) {
        MemoryMpegStream stream(bytes, flags);
        const bool opened = MPEG_Open(&stream.record) == 1;
        for (int request = 0; request < 40 && Small(stream.record); request++) {
            MPEG_DecodeNextFrame(&stream.record);
            const uint32_t *pixels = stream.record.p_Pixels;
            if (pixels && !opened)
                __builtin_trap();
            // Every pixel of the picture is readable.
            if (pixels) {
                uint32_t sum = 0;
                for (int32_t i = 0; i < stream.record.l_Width * stream.record.l_Height; i++)
                    sum += pixels[i];
                (void)sum;
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const int mode = data[0] % 3;
    Bytes input(data + 1, data + size);
    if (mode == 0) {
        Decode(input);
        return 0;
    }
    Bytes laid = ValidStream(mode - 1);
    // The input replaces bytes from an offset it gives, past the first start code.
    const size_t offset = input.empty() ? 0 : 4 + size_t(input[0]) * 16 % laid.size();
    for (size_t i = 1; i < input.size() && offset + i - 1 < laid.size(); i++)
        laid[offset + i - 1] = input[i];
    Decode(laid);
    return 0;
}
