// The CPU side of the texture and surface utilities: decoding an image file
// held in memory, box-filtering one mip level into the next, and encoding a
// surface's pixels as a BMP file. Pixels are in Direct3D's layouts (A8R8G8B8
// is the bytes B, G, R, A; row 0 is the top row), addressed through a pitch.
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d3d {

struct DecodedImage {
    uint32_t width = 0, height = 0;
    bool hasAlpha = false;      // the file carries an alpha channel
    std::vector<uint8_t> bgra;  // width x height x 4 bytes, rows top first
};

// Decodes a BMP, PNG, JPEG, TGA, HDR, 8-bit binary PNM or DDS (24/32-bit,
// DXT1/3/5, top level; d3dx_dds.h) file. False (with the
// reason in `error`) for anything else, a damaged file or one larger than
// kMaxImageSide on a side.
constexpr uint32_t kMaxImageSide = 8192;
bool DecodeImage(const void *data, size_t size, DecodedImage &image, std::string &error);

// True for the formats the two functions below read and write: A8R8G8B8,
// X8R8G8B8, R5G6B5, X1R5G5B5 and A1R5G5B5.
bool IsFilterableFormat(uint32_t format);

// Writes the next mip level (max(1, w / 2) x max(1, h / 2)) of a w x h image:
// each pixel is the mean of the 2 x 2 block above it (clamped at an odd edge).
bool BoxFilterLevel(uint32_t format, const uint8_t *src, int32_t srcPitch, uint32_t w, uint32_t h, uint8_t *dst,
                    int32_t dstPitch);

// A 24-bit bottom-up BMP file of a w x h image (alpha is dropped).
bool EncodeBmp(uint32_t format, const uint8_t *bits, int32_t pitch, uint32_t w, uint32_t h, std::vector<uint8_t> &file);

} // namespace d3d
