/*
 * Makes test pictures and tones and passes them to the platform layer's encoders. The MPEG-2 path
 * supplies a callback that paints the three planes for a given picture number, while the movie
 * path fills a spec with frames and finished sine tracks before encoding. Both drop the encoder's
 * reason text, so callers see only the returned bytes.
 */
#include "tools/datakit/video_writer.h"

#include <cmath>
#include <cstring>
#include <string>

namespace datakit {

int Mpeg2GreyLevel(int picture) { return 32 + 24 * (picture % 9); }

std::vector<uint8_t> WriteMpeg2Texture(const plat::video::Mpeg2Spec &spec, Mpeg2Pattern pattern) {
    const int w = spec.width, h = spec.height;
    std::string reason;
    return plat::video::WriteMpeg2(
        spec,
        [w, h, pattern](int picture, uint8_t *y, uint8_t *cb, uint8_t *cr, int ys, int cs) {
            for (int r = 0; r < h; r++) {
                // Row 3 is light in picture 0 and dark in picture 1, as (3 + 1) / 4 is 1: stripe
                // edges move one row towards row 0 per picture.
                const bool light = ((r + picture) / 4) % 2 == 0;
                const int level = pattern == Mpeg2Pattern::Grey ? Mpeg2GreyLevel(picture) : light ? 200 : 60;
                std::memset(y + r * ys, level, size_t(w));
            }
            for (int r = 0; r < (h + 1) / 2; r++) {
                // A chroma row covers two luma rows, so 2 * r keeps the colours on the same
                // stripes.
                const bool light = ((2 * r + picture) / 4) % 2 == 0;
                const bool grey = pattern == Mpeg2Pattern::Grey;
                std::memset(cb + r * cs, grey ? 128 : light ? 90 : 170, size_t(w + 1) / 2);
                std::memset(cr + r * cs, grey ? 128 : light ? 200 : 80, size_t(w + 1) / 2);
            }
        },
        &reason);
}

std::vector<uint8_t> WriteToneMovie(int width, int height, int framesPerSecond, const std::vector<uint32_t> &frames,
                                    const std::vector<double> &tones, int sampleRate) {
    plat::video::MovieSpec spec;
    spec.width = width;
    spec.height = height;
    spec.framesPerSecond = framesPerSecond;
    spec.frames = frames;
    spec.sampleRate = sampleRate;
    // Multiplying first keeps precision: 10 frames at 25 per second and 22050 Hz give 8820
    // samples. The frame rate must not be 0.
    const size_t samples = frames.size() * size_t(sampleRate) / size_t(framesPerSecond);
    for (double tone : tones) {
        std::vector<int16_t> track(samples);
        for (size_t i = 0; i < samples; i++)
            track[i] = int16_t(std::lround(16383.0 * std::sin(2.0 * M_PI * tone * double(i) / sampleRate)));
        spec.tracks.push_back(std::move(track));
    }
    std::string reason;
    return plat::video::WriteMovie(spec, &reason);
}

std::vector<uint8_t> WriteVideoTextureData(uint32_t videoKey, ByteOrder order) {
    std::vector<uint8_t> out;
    PutWord(out, 8, order);
    PutWord(out, videoKey, order);
    return out;
}

} // namespace datakit
