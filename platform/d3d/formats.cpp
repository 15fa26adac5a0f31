// Byte layouts of the formats the layer stores, and their OpenGL forms.
//
// Direct3D names formats from the most significant bit of a little-endian
// word, so A8R8G8B8 is the bytes B, G, R, A: OpenGL's BGRA with unsigned bytes.
// The 16-bit formats keep Direct3D's bit order through OpenGL's packed types.
// DXT images are stored as 4 x 4 blocks, a "row" of a lock being a row of blocks.
#include "platform/d3d/gl_api.h"
#include "platform/d3d/resource.h"

#include <cstring>

namespace d3d {

float AsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t Bits(float value) {
    uint32_t u;
    std::memcpy(&u, &value, sizeof u);
    return u;
}

void ColorToFloats(Color c, float out[4]) {
    out[0] = float((c >> 16) & 0xFF) / 255.0f;
    out[1] = float((c >> 8) & 0xFF) / 255.0f;
    out[2] = float(c & 0xFF) / 255.0f;
    out[3] = float(c >> 24) / 255.0f;
}

bool IsCompressed(Format format) { return format == FMT_DXT1 || format == FMT_DXT3 || format == FMT_DXT5; }

uint32_t BytesPerPixel(Format format) {
    switch (format) {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
    case FMT_D24S8: return 4;
    case FMT_R5G6B5:
    case FMT_X1R5G5B5:
    case FMT_A1R5G5B5:
    case FMT_D16: return 2;
    default: return 0;
    }
}

uint32_t ImagePitch(Format format, uint32_t width) {
    if (IsCompressed(format)) return ((width + 3) / 4) * (format == FMT_DXT1 ? 8u : 16u);
    return width * BytesPerPixel(format);
}

uint32_t ImageRows(Format format, uint32_t height) { return IsCompressed(format) ? (height + 3) / 4 : height; }

bool GlFormatOf(Format format, GlFormat *out) {
    switch (format) {
    case FMT_A8R8G8B8: *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE}; return true;
    case FMT_X8R8G8B8: *out = {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE}; return true;
    case FMT_R5G6B5: *out = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}; return true;
    case FMT_A1R5G5B5: *out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV}; return true;
    case FMT_X1R5G5B5: *out = {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV}; return true;
    case FMT_DXT1: *out = {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0}; return true;
    case FMT_DXT3: *out = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0}; return true;
    case FMT_DXT5: *out = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0}; return true;
    case FMT_D24S8: *out = {GL_DEPTH24_STENCIL8, 0, 0}; return true;
    case FMT_D16: *out = {GL_DEPTH_COMPONENT16, 0, 0}; return true;
    default: return false;
    }
}

} // namespace d3d
