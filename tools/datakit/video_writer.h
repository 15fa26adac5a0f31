// Movies and MPEG-2 video textures for tests and the demo, over the platform
// layer's encoders, and the type data of procedural texture files.
#pragma once

#include "platform/video/video_writer.h"
#include "tools/datakit/archive_byte_order.h"

#include <cstdint>
#include <vector>

namespace datakit {

// What the pictures of a video texture show.
enum class Mpeg2Pattern {
    Grey,    // picture i a flat grey of luminance 32 + 24 x (i mod 9), no colour
    Striped, // horizontal stripes of 4 rows in two colours, moving down a row per picture
};

// An MPEG-2 stream of the described size, picture pattern and container; empty when the encoder fails.
std::vector<uint8_t> WriteMpeg2Texture(const plat::video::Mpeg2Spec &spec, Mpeg2Pattern pattern);
// The grey level of picture i of the grey pattern.
int Mpeg2GreyLevel(int picture);

// A movie of solid-colour frames (A8R8G8B8) at framesPerSecond, with one
// track per tone (at most five): a sine of that frequency at half scale
// lasting the whole movie. Empty when the encoder fails.
std::vector<uint8_t> WriteToneMovie(int width, int height, int framesPerSecond, const std::vector<uint32_t> &frames,
                                    const std::vector<double> &tones, int sampleRate = 22050);

// The data of a video texture (procedural type 3): its size word and the video file's key.
std::vector<uint8_t> WriteVideoTextureData(uint32_t videoKey, ByteOrder order = ByteOrder::Little);

} // namespace datakit
