// Encoders that make the movies and MPEG-2 video textures the data kit writes:
// FFmpeg's MPEG-2 video encoder, raw or in an MPEG program or transport stream,
// and movies of MPEG-2 video with up to five 16-bit PCM tracks in Matroska.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat::video {

// Fills one 4:2:0 picture: planes Y (stride lumaStride), Cb and Cr (stride chromaStride).
using PictureFill = std::function<void(int picture, uint8_t *y, uint8_t *cb, uint8_t *cr, int lumaStride,
                                       int chromaStride)>;

enum class Mpeg2Container { Elementary, Program, Transport };

struct Mpeg2Spec {
    int width = 64;
    int height = 64;
    int pictures = 4;
    int gopSize = 12;         // pictures from one I picture to the next
    int bPictures = 2;        // B pictures between references
    bool interlaced = false;  // interlaced frame pictures
    bool topFieldFirst = true;
    int matrixCoefficients = 0; // written in a sequence display extension when not 0
    Mpeg2Container container = Mpeg2Container::Elementary;
};

// The encoded stream, empty with the reason on failure.
std::vector<uint8_t> WriteMpeg2(const Mpeg2Spec &spec, const PictureFill &fill, std::string *reason);

struct MovieSpec {
    int width = 64;
    int height = 48;
    int framesPerSecond = 25;
    std::vector<uint32_t> frames;             // one solid A8R8G8B8 colour per frame
    int sampleRate = 22050;
    std::vector<std::vector<int16_t>> tracks; // mono PCM, at most five tracks
};

std::vector<uint8_t> WriteMovie(const MovieSpec &spec, std::string *reason);

} // namespace plat::video
