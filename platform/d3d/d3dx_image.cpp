// Image decoding (through stb_image), mip filtering and BMP encoding.
#include "platform/d3d/d3dx_image.h"

#include "platform/d3d/d3dx_dds.h"

#include "platform/d3d/resource.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace d3d {
namespace {

// Turns image files held in memory into BGRA pixels, halves a pixel surface into its next mip
// level and writes a surface out as a BMP. DecodeImage is a chain of gates: DDS data goes to its
// own decoder, and other data must pass a signature check, then a header and size probe, before
// stb_image decodes it. BoxFilterLevel and EncodeBmp share Load, which widens a pixel of five
// formats to this struct; the filter goes back through Store. The 32-bit channels let four 8-bit
// samples be summed without wrapping.
struct Bgra {
    uint32_t b, g, r, a;
};

// Repeating the top bits in the low ones makes the range end exactly at 255: 31 gives 248 | 7 =
// 255, and 16 gives 128 | 4 = 132.
uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }


// The 16-bit word is built from two bytes only, so a 16-bit pixel at the end of a buffer is not
// read beyond. Formats without alpha load as opaque. The default case is A1R5G5B5, so callers must
// check IsFilterableFormat first.
Bgra Load(uint32_t format, const uint8_t *p) {
    uint32_t w16 = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    switch (format) {
    case FMT_A8R8G8B8: return {p[0], p[1], p[2], p[3]};
    case FMT_X8R8G8B8: return {p[0], p[1], p[2], 255};
    case FMT_R5G6B5: return {Expand5(w16 & 0x1F), Expand6((w16 >> 5) & 0x3F), Expand5(w16 >> 11), 255};
    case FMT_X1R5G5B5: return {Expand5(w16 & 0x1F), Expand5((w16 >> 5) & 0x1F), Expand5((w16 >> 10) & 0x1F), 255};
    default: return {Expand5(w16 & 0x1F), Expand5((w16 >> 5) & 0x1F), Expand5((w16 >> 10) & 0x1F), (w16 >> 15) ? 255u : 0u};
    }
}

// Narrows by dropping low bits, which undoes Expand5 and Expand6 exactly: 132 >> 3 is 16 again.
// One-bit alpha is set from 128 up, so a mean of two opaque and two clear samples, (510 + 2) / 4 =
// 128, stays opaque, while one opaque sample in four gives 64 and turns clear.
void Store(uint32_t format, uint8_t *p, Bgra c) {
    uint32_t w16 = 0;
    switch (format) {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
        p[0] = uint8_t(c.b), p[1] = uint8_t(c.g), p[2] = uint8_t(c.r), p[3] = uint8_t(format == FMT_A8R8G8B8 ? c.a : 255);
        return;
    case FMT_R5G6B5: w16 = (c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3); break;
    case FMT_X1R5G5B5: w16 = 0x8000 | (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3); break;
    default: w16 = (c.a >= 128 ? 0x8000 : 0) | (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3); break;
    }
    p[0] = uint8_t(w16), p[1] = uint8_t(w16 >> 8);
}

bool StartsWith(const uint8_t *p, size_t size, const char *magic) {
    size_t n = std::strlen(magic);
    return size >= n && std::memcmp(p, magic, n) == 0;
}

// The maximum sample value of a binary PNM ("P5" or "P6") header, or 0 when
// the header is cut short or malformed. '#' starts a comment up to the line end.
// An 8-bit PNM whose header reads whole and whose pixels are all in the file:
// the packaged decoder reads a short file's pixels past its end.
bool IsWholePnm(const uint8_t *p, size_t size) {
    // Skips the two-byte signature, which the caller has already matched.
    size_t at = 2;
    uint32_t fields[3] = {};
    for (uint32_t &value : fields) {
        for (;;) {
            if (at < size && p[at] == '#')
                while (at < size && p[at] != '\n') ++at;
            else if (at < size && std::strchr(" \t\r\n\v\f", p[at]))
                ++at;
            else
                break;
        }
        if (at == size || p[at] < '0' || p[at] > '9') return false;
        // The cap keeps a long digit run from overflowing. It lies far above kMaxImageSide, so a
        // capped side is still refused later, and the sample count below fits in 64 bits.
        for (value = 0; at < size && p[at] >= '0' && p[at] <= '9'; ++at)
            value = std::min<uint32_t>(value * 10 + (p[at] - '0'), 1u << 20);
    }
    const uint32_t width = fields[0], height = fields[1], maxValue = fields[2];
    // Refusing at == size here guarantees that the white-space byte exists, so size - at below
    // cannot wrap.
    if (width == 0 || height == 0 || maxValue == 0 || maxValue > 255 || at == size) return false;
    ++at; // the one white-space character before the pixels
    const uint64_t samples = uint64_t(width) * height * (p[1] == '6' ? 3 : 1);
    return size - at >= samples;
}

// stb's TGA probe, made strict: no magic, so the header's fields must hold.
bool LooksLikeTga(const uint8_t *p, size_t size) {
    if (size < 18 || p[1] > 1) return false;
    // Clearing bit 3 folds the run-length types 9 to 11 onto 1 to 3. Type 1 is colour-mapped, so
    // it must come with a colour map, and the other two must come without one.
    uint8_t type = p[2] & ~8;
    if (type < 1 || type > 3 || (p[1] == 1) != (type == 1)) return false;
    uint8_t bits = p[16];
    return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// The files a texture is made from: BMP, PNG, JPEG, TGA, HDR and 8-bit PNM.
// stb_image also takes GIF, PSD, PIC and 16-bit PNM, which no texture uses
// and whose decoders in the packaged library can read past a damaged file.
bool IsTextureFile(const uint8_t *p, size_t size) {
    if (StartsWith(p, size, "BM") || StartsWith(p, size, "\x89PNG\r\n\x1A\n") || StartsWith(p, size, "\xFF\xD8\xFF") ||
        StartsWith(p, size, "#?RADIANCE\n") || StartsWith(p, size, "#?RGBE\n"))
        return true;
    if (StartsWith(p, size, "P5") || StartsWith(p, size, "P6")) return IsWholePnm(p, size);
    // Tried last because TGA has no signature to match.
    return LooksLikeTga(p, size);
}

// Writes the low byte first whatever the host's byte order. The vector must already reach at +
// bytes, since nothing is grown here.
void PutLe(std::vector<uint8_t> &out, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[at + i] = uint8_t(value >> (8 * i));
}

} // namespace

bool DecodeImage(const void *data, size_t size, DecodedImage &image, std::string &error) {
    image = DecodedImage();
    // stb_image takes the length as an int, so a larger size could not be passed on.
    if (data == nullptr || size == 0 || size > size_t(INT_MAX)) {
        error = "no image data";
        return false;
    }
    if (IsDds(data, size)) return DecodeDds(data, size, kMaxImageSide, image, error);
    const auto *bytes = static_cast<const stbi_uc *>(data);
    int w = 0, h = 0, channels = 0;
    if (!IsTextureFile(bytes, size)) {
        error = "not a readable image: not a BMP, PNG, JPEG, TGA, HDR, 8-bit PNM or DDS file";
        return false;
    }
    // Reads only the header, so an oversized image is refused before its pixels are decoded and
    // memory is spent on them.
    if (!stbi_info_from_memory(bytes, int(size), &w, &h, &channels)) {
        error = std::string("not a readable image: ") + stbi_failure_reason();
        return false;
    }
    if (w <= 0 || h <= 0 || uint32_t(w) > kMaxImageSide || uint32_t(h) > kMaxImageSide) {
        error = "image size " + std::to_string(w) + " x " + std::to_string(h) + " is out of range";
        return false;
    }
    // The final 4 forces RGBA output, while channels still reports what the file holds. That is
    // why hasAlpha below tests for 2 (grey with alpha) or 4.
    stbi_uc *rgba = stbi_load_from_memory(bytes, int(size), &w, &h, &channels, 4);
    if (rgba == nullptr) {
        error = std::string("damaged image: ") + stbi_failure_reason();
        return false;
    }
    image.width = uint32_t(w);
    image.height = uint32_t(h);
    image.hasAlpha = channels == 2 || channels == 4;
    image.bgra.resize(size_t(w) * size_t(h) * 4);
    // Swaps red and blue, as stb_image delivers R, G, B, A.
    for (size_t i = 0; i < image.bgra.size(); i += 4) {
        image.bgra[i + 0] = rgba[i + 2];
        image.bgra[i + 1] = rgba[i + 1];
        image.bgra[i + 2] = rgba[i + 0];
        image.bgra[i + 3] = rgba[i + 3];
    }
    stbi_image_free(rgba);
    return true;
}

bool IsFilterableFormat(uint32_t format) {
    // Relies on the five formats having consecutive values, with these two at the ends. A format
    // added between them would be accepted here and treated as A1R5G5B5 by Load and Store.
    return format >= FMT_A8R8G8B8 && format <= FMT_A1R5G5B5;
}

bool BoxFilterLevel(uint32_t format, const uint8_t *src, int32_t srcPitch, uint32_t w, uint32_t h, uint8_t *dst,
                    int32_t dstPitch) {
    if (!IsFilterableFormat(format) || w == 0 || h == 0)
        return false;
    uint32_t bpp = BytesPerPixel(Format(format));
    // Halving rounds down: a width of 5 gives 2 pixels made from columns 0 to 3, and column 4 is
    // not sampled. The clamps below act when a side is 1, where both samples fall on the same row
    // or column.
    uint32_t dw = w > 1 ? w / 2 : 1, dh = h > 1 ? h / 2 : 1;
    for (uint32_t y = 0; y < dh; ++y) {
        const uint8_t *row0 = src + int64_t(srcPitch) * std::min(2 * y, h - 1);
        const uint8_t *row1 = src + int64_t(srcPitch) * std::min(2 * y + 1, h - 1);
        uint8_t *out = dst + int64_t(dstPitch) * y;
        for (uint32_t x = 0; x < dw; ++x) {
            uint32_t x0 = std::min(2 * x, w - 1) * bpp, x1 = std::min(2 * x + 1, w - 1) * bpp;
            Bgra c[4] = {Load(format, row0 + x0), Load(format, row0 + x1), Load(format, row1 + x0),
                         Load(format, row1 + x1)};
            // Adding 2 rounds to nearest: samples 1, 2, 2, 2 give 9 / 4 = 2, not 1.
            Bgra mean = {(c[0].b + c[1].b + c[2].b + c[3].b + 2) / 4, (c[0].g + c[1].g + c[2].g + c[3].g + 2) / 4,
                         (c[0].r + c[1].r + c[2].r + c[3].r + 2) / 4, (c[0].a + c[1].a + c[2].a + c[3].a + 2) / 4};
            Store(format, out + x * bpp, mean);
        }
    }
    return true;
}

bool EncodeBmp(uint32_t format, const uint8_t *bits, int32_t pitch, uint32_t w, uint32_t h, std::vector<uint8_t> &file) {
    if (!IsFilterableFormat(format) || w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide)
        return false;
    const uint32_t headerSize = 14 + 40;
    // BMP rows are padded to a multiple of 4 bytes: w = 5 needs 15 and takes 16. At the largest
    // allowed side the whole image is about 201 million bytes, so the 32-bit sizes hold.
    uint32_t rowSize = (w * 3 + 3) & ~3u;
    uint32_t imageSize = rowSize * h;
    // The zero fill also supplies the row padding and the header fields not set below, among them
    // compression 0, meaning uncompressed.
    file.assign(headerSize + imageSize, 0);
    file[0] = 'B', file[1] = 'M';
    PutLe(file, 2, headerSize + imageSize, 4);
    PutLe(file, 10, headerSize, 4);
    PutLe(file, 14, 40, 4); // BITMAPINFOHEADER
    PutLe(file, 18, w, 4);
    PutLe(file, 22, h, 4);  // positive height: bottom row first
    PutLe(file, 26, 1, 2);  // planes
    PutLe(file, 28, 24, 2); // bits per pixel
    PutLe(file, 34, imageSize, 4);
    PutLe(file, 38, 2835, 4); // 72 dots per inch
    PutLe(file, 42, 2835, 4);
    uint32_t bpp = BytesPerPixel(Format(format));
    for (uint32_t y = 0; y < h; ++y) {
        // Takes source rows from the last upwards to match the bottom-up file. The 64-bit product
        // also keeps a negative pitch correct.
        const uint8_t *row = bits + int64_t(pitch) * (h - 1 - y);
        uint8_t *out = file.data() + headerSize + size_t(rowSize) * y;
        for (uint32_t x = 0; x < w; ++x) {
            Bgra c = Load(format, row + x * bpp);
            out[3 * x + 0] = uint8_t(c.b), out[3 * x + 1] = uint8_t(c.g), out[3 * x + 2] = uint8_t(c.r);
        }
    }
    return true;
}

} // namespace d3d
