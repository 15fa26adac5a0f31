// DDS files: a 4-byte magic "DDS ", a 124-byte surface description (size,
// flags, height, width, pitch, depth, mip count, 44 reserved bytes, the
// 32-byte pixel format {size, flags, four-character code, bit count, red,
// green, blue and alpha masks}, caps) and the top level's pixels. Read are the
// uncompressed 24- and 32-bit layouts described by masks and the block
// layouts DXT1, DXT3 and DXT5; only the top level is decoded. Every size is
// computed in size_t and checked against the bytes present before reading.
#include "platform/d3d/d3dx_dds.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace d3d {
namespace {

constexpr size_t kHeader = 128;
constexpr uint32_t kFourCc = 0x4, kRgb = 0x40, kAlphaPixels = 0x1;

uint32_t Word(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint32_t Half(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Code(const char *text) { return Word(reinterpret_cast<const uint8_t *>(text)); }

// A masked channel widened to 8 bits (255 for an empty mask when opaque is wanted).
uint8_t Channel(uint32_t pixel, uint32_t mask, uint8_t empty) {
    if (!mask) return empty;
    const uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    const uint32_t top = mask >> std::countr_zero(mask);
    return uint8_t((value * 255 + top / 2) / top);
}

void Colour565(uint32_t c, uint8_t out[4]) {
    const uint32_t r = c >> 11 & 31, g = c >> 5 & 63, b = c & 31;
    out[0] = uint8_t(b << 3 | b >> 2), out[1] = uint8_t(g << 2 | g >> 4), out[2] = uint8_t(r << 3 | r >> 2), out[3] = 255;
}

// The 4 x 4 colours of a DXT colour block as BGRA; threeColour allows the
// punch-through mode of DXT1 (colour 0 not above colour 1).
void ColourBlock(const uint8_t *block, bool threeColour, uint8_t out[16][4]) {
    const uint32_t c0 = Half(block), c1 = Half(block + 2);
    uint8_t palette[4][4];
    Colour565(c0, palette[0]);
    Colour565(c1, palette[1]);
    const bool four = !threeColour || c0 > c1;
    for (int i = 0; i < 4; ++i) {
        if (four) {
            palette[2][i] = uint8_t((2 * palette[0][i] + palette[1][i] + 1) / 3);
            palette[3][i] = uint8_t((palette[0][i] + 2 * palette[1][i] + 1) / 3);
        } else {
            palette[2][i] = uint8_t((palette[0][i] + palette[1][i]) / 2);
            palette[3][i] = 0;
        }
    }
    if (four) palette[2][3] = palette[3][3] = 255;
    else palette[2][3] = 255;
    const uint32_t indices = Word(block + 4);
    for (int i = 0; i < 16; ++i) std::memcpy(out[i], palette[indices >> (2 * i) & 3], 4);
}

void AlphaBlock5(const uint8_t *block, uint8_t out[16][4]) {
    const uint32_t a0 = block[0], a1 = block[1];
    uint32_t alpha[8] = {a0, a1};
    for (int i = 2; i < 8; ++i)
        alpha[i] = a0 > a1 ? ((8 - i) * a0 + (i - 1) * a1 + 3) / 7 : i < 6 ? ((6 - i) * a0 + (i - 1) * a1 + 2) / 5 : i == 6 ? 0 : 255;
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) out[i][3] = uint8_t(alpha[bits >> (3 * i) & 7]);
}

void Allocate(DecodedImage &image, uint32_t width, uint32_t height) {
    image.width = width;
    image.height = height;
    image.bgra.assign(size_t(width) * height * 4, 0);
}

bool Fail(std::string &error, const std::string &why) {
    error = "damaged DDS file: " + why;
    return false;
}

} // namespace

bool IsDds(const void *data, size_t size) { return size >= 4 && std::memcmp(data, "DDS ", 4) == 0; }

bool DecodeDds(const void *data, size_t size, uint32_t maxSide, DecodedImage &image, std::string &error) {
    image = DecodedImage();
    const auto *p = static_cast<const uint8_t *>(data);
    if (!IsDds(data, size) || size < kHeader) return Fail(error, "shorter than its header");
    if (Word(p + 4) != 124 || Word(p + 76) != 32) return Fail(error, "bad header sizes");
    const uint32_t height = Word(p + 12), width = Word(p + 16);
    if (width == 0 || height == 0 || width > maxSide || height > maxSide)
        return Fail(error, "image size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range");
    const uint32_t flags = Word(p + 80), fourCc = Word(p + 84), bits = Word(p + 88);
    const uint32_t masks[4] = {Word(p + 92), Word(p + 96), Word(p + 100), Word(p + 104)};
    const uint8_t *pixels = p + kHeader;
    const size_t left = size - kHeader;
    if (flags & kFourCc) {
        const int kind = fourCc == Code("DXT1") ? 1 : fourCc == Code("DXT3") ? 3 : fourCc == Code("DXT5") ? 5 : 0;
        if (!kind) return Fail(error, "a compressed layout other than DXT1, DXT3 or DXT5");
        const size_t blockBytes = kind == 1 ? 8 : 16;
        const size_t across = (size_t(width) + 3) / 4, down = (size_t(height) + 3) / 4;
        if (across * down * blockBytes > left) return Fail(error, "fewer bytes than its blocks");
        Allocate(image, width, height);
        for (size_t by = 0; by < down; ++by)
            for (size_t bx = 0; bx < across; ++bx) {
                const uint8_t *block = pixels + (by * across + bx) * blockBytes;
                uint8_t texels[16][4];
                ColourBlock(block + blockBytes - 8, kind == 1, texels);
                if (kind == 3)
                    for (int i = 0; i < 16; ++i) texels[i][3] = uint8_t((block[i / 2] >> (4 * (i & 1)) & 15) * 17);
                if (kind == 5) AlphaBlock5(block, texels);
                for (size_t y = 0; y < 4 && by * 4 + y < height; ++y)
                    for (size_t x = 0; x < 4 && bx * 4 + x < width; ++x)
                        std::memcpy(&image.bgra[((by * 4 + y) * width + bx * 4 + x) * 4], texels[y * 4 + x], 4);
            }
        image.hasAlpha = true;
        return true;
    }
    if (!(flags & kRgb) || (bits != 24 && bits != 32)) return Fail(error, "a layout other than 24- or 32-bit RGB");
    const size_t bytesPerPixel = bits / 8;
    if (size_t(width) * height * bytesPerPixel > left) return Fail(error, "fewer bytes than its pixels");
    Allocate(image, width, height);
    const bool alpha = (flags & kAlphaPixels) && masks[3];
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        uint32_t pixel = 0;
        for (size_t b = 0; b < bytesPerPixel; ++b) pixel |= uint32_t(pixels[i * bytesPerPixel + b]) << (8 * b);
        uint8_t *out = &image.bgra[i * 4];
        out[0] = Channel(pixel, masks[2], 0);
        out[1] = Channel(pixel, masks[1], 0);
        out[2] = Channel(pixel, masks[0], 0);
        out[3] = alpha ? Channel(pixel, masks[3], 255) : 255;
    }
    image.hasAlpha = alpha;
    return true;
}

} // namespace d3d
