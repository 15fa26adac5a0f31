// The pixel converters; see texture_convert.h.
#include "graphics/textures/texture_convert.h"

#include <cstring>

namespace {

// Clears bit 7 of each byte, where the shift brings in a neighbour's bit, and bit 0. Two halves
// then sum to at most 126 + 126 = 252, so no byte carries into the next.
constexpr uint32_t kHalfMask32 = 0x7E7E7E7E;
constexpr uint8_t kHalfMask8 = 0x7E;

// Going through memcpy lets pixels be read at addresses that are not aligned to 4 bytes.
uint32_t Load32(const uint8_t *p) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

void Store32(uint8_t *p, uint32_t value) { std::memcpy(p, &value, 4); }

uint32_t Average32(uint32_t a, uint32_t b) { return ((a >> 1) & kHalfMask32) + ((b >> 1) & kHalfMask32); }
uint8_t Average8(uint8_t a, uint8_t b) { return uint8_t(((a >> 1) & kHalfMask8) + ((b >> 1) & kHalfMask8)); }

const uint8_t *In(const void *p) { return static_cast<const uint8_t *>(p); }
uint8_t *Out(void *p) { return static_cast<uint8_t *>(p); }

// Averages horizontal pairs of pixels of `bytes` bytes (24-bit: per byte).
void HalveWidthAveraged(const void *source, void *destination, uint32_t width, uint32_t height, uint32_t bytes) {
    const uint8_t *in = In(source);
    uint8_t *out = Out(destination);
    // Pairs are counted over the whole image rather than row by row, so the width must be even for
    // a pair to stay within its row. Output never runs ahead of the input still to be read, so
    // source and destination may be the same buffer.
    const size_t pairs = size_t(width / 2) * height;
    for (size_t i = 0; i < pairs; ++i) {
        const uint8_t *a = in + 2 * i * bytes;
        const uint8_t *b = a + bytes;
        if (bytes == 4) {
            Store32(out + i * 4, Average32(Load32(a), Load32(b)));
        } else {
            for (uint32_t k = 0; k < bytes; ++k) out[i * bytes + k] = Average8(a[k], b[k]);
        }
    }
}

void HalveHeightAveraged(const void *source, void *destination, uint32_t width, uint32_t height, uint32_t bytes) {
    const uint8_t *in = In(source);
    uint8_t *out = Out(destination);
    const size_t row = size_t(width) * bytes;
    // Each output row blends two source rows; with an odd height the last row is dropped.
    for (uint32_t y = 0; y < height / 2; ++y) {
        const uint8_t *a = in + 2 * y * row;
        const uint8_t *b = a + row;
        uint8_t *o = out + y * row;
        if (bytes == 4) {
            for (size_t x = 0; x < row; x += 4) Store32(o + x, Average32(Load32(a + x), Load32(b + x)));
        } else {
            for (size_t x = 0; x < row; ++x) o[x] = Average8(a[x], b[x]);
        }
    }
}

// Every pixel of `bytes` bytes written twice, from the end.
void DoubleWidthOf(const void *source, void *destination, uint32_t width, uint32_t height, uint32_t bytes) {
    const uint8_t *in = In(source);
    uint8_t *out = Out(destination);
    // Pixel i lands at 2i and 2i + 1, never before its own source, so walking backwards allows
    // doubling in place. The local copy keeps pixel 0 intact while its own bytes are rewritten.
    for (size_t i = size_t(width) * height; i-- > 0;) {
        uint8_t pixel[4];
        std::memcpy(pixel, in + i * bytes, bytes);
        std::memcpy(out + 2 * i * bytes, pixel, bytes);
        std::memcpy(out + (2 * i + 1) * bytes, pixel, bytes);
    }
}

// Every row of `rowBytes` written twice, from the end.
void DoubleRows(const void *source, void *destination, size_t rowBytes, uint32_t height) {
    const uint8_t *in = In(source);
    uint8_t *out = Out(destination);
    // Going from the last row up keeps unread rows intact when doubling in place. Row 0 is finally
    // copied onto itself, which memmove permits and memcpy does not.
    for (size_t y = height; y-- > 0;) {
        std::memmove(out + (2 * y + 1) * rowBytes, in + y * rowBytes, rowBytes);
        std::memmove(out + 2 * y * rowBytes, in + y * rowBytes, rowBytes);
    }
}

// Keeps every other row of `rowBytes`.
void KeepEvenRows(const void *source, void *destination, size_t rowBytes, uint32_t height) {
    // Rows are dropped instead of blended, since the mean of two palette indices could select an
    // unrelated colour.
    for (uint32_t y = 0; y < height / 2; ++y) std::memmove(Out(destination) + y * rowBytes, In(source) + 2 * y * rowBytes, rowBytes);
}

// Exchanges bytes 0 and 2 and keeps the others: 0xAABBCCDD becomes 0xAADDCCBB. Applying it twice
// restores the value.
uint32_t SwapRedBlue(uint32_t c) { return (c & 0xFF00FF00) | ((c >> 16) & 0xFF) | ((c & 0xFF) << 16); }

// With nibbles set, the high half of a byte is the earlier pixel: 0x3A gives index 3, then 10.
// Output grows four or eight times while the walk runs forward, so the destination must not
// overlap the indices. The palette needs an entry for every index that occurs.
template <bool Swapped>
void Expand(const uint8_t *in, uint32_t *out, size_t count, bool nibbles, const uint32_t *palette) {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t index = nibbles ? uint8_t((i & 1) ? in[i / 2] & 0xF : in[i / 2] >> 4) : in[i];
        out[i] = Swapped ? SwapRedBlue(palette[index]) : palette[index];
    }
}

// Widens in place, so the buffer must already have room for 4 bytes per pixel. Working from the
// end keeps unread 3-byte pixels intact, and each word is complete before it is stored. Bytes 10
// 20 30 (hex) become 0xFF302010, with the top byte set opaque.
void Widen24Of(void *pixels, uint32_t width, uint32_t height, bool swapped) {
    uint8_t *p = Out(pixels);
    for (size_t i = size_t(width) * height; i-- > 0;) {
        const uint8_t *b = p + i * 3;
        uint32_t word = 0xFF000000u | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
        Store32(p + i * 4, swapped ? SwapRedBlue(word) : word);
    }
}

// The channel of a pixel stretched to eight bits.
uint32_t Stretch(uint32_t pixel, uint32_t mask) {
    // A missing channel reads as full, which makes pixels without alpha opaque; it also keeps a
    // zero mask away from __builtin_ctz, whose result is undefined for 0.
    if (!mask) return 0xFF;
    const int shift = __builtin_ctz(mask);
    const uint32_t max = mask >> shift;
    // The mask's bits must be contiguous. Mask 0xF800 gives shift 11 and max 31, so a field of 16
    // becomes 16 * 255 / 31 = 131, and 31 becomes 255.
    return ((pixel & mask) >> shift) * 255 / max;
}

} // namespace

void TEX_HalveWidth32(const void *s, void *d, uint32_t w, uint32_t h) { HalveWidthAveraged(s, d, w, h, 4); }
void TEX_HalveHeight32(const void *s, void *d, uint32_t w, uint32_t h) { HalveHeightAveraged(s, d, w, h, 4); }
void TEX_DoubleWidth32(const void *s, void *d, uint32_t w, uint32_t h) { DoubleWidthOf(s, d, w, h, 4); }
void TEX_DoubleHeight32(const void *s, void *d, uint32_t w, uint32_t h) { DoubleRows(s, d, size_t(w) * 4, h); }
void TEX_HalveWidth24(const void *s, void *d, uint32_t w, uint32_t h) { HalveWidthAveraged(s, d, w, h, 3); }
void TEX_HalveHeight24(const void *s, void *d, uint32_t w, uint32_t h) { HalveHeightAveraged(s, d, w, h, 3); }
void TEX_DoubleWidth24(const void *s, void *d, uint32_t w, uint32_t h) { DoubleWidthOf(s, d, w, h, 3); }
void TEX_DoubleHeight24(const void *s, void *d, uint32_t w, uint32_t h) { DoubleRows(s, d, size_t(w) * 3, h); }

void TEX_HalveWidth8(const void *s, void *d, uint32_t w, uint32_t h) {
    const size_t pairs = size_t(w / 2) * h;
    for (size_t i = 0; i < pairs; ++i) Out(d)[i] = In(s)[2 * i];
}
void TEX_HalveHeight8(const void *s, void *d, uint32_t w, uint32_t h) { KeepEvenRows(s, d, w, h); }
void TEX_DoubleWidth8(const void *s, void *d, uint32_t w, uint32_t h) { DoubleWidthOf(s, d, w, h, 1); }
void TEX_DoubleHeight8(const void *s, void *d, uint32_t w, uint32_t h) { DoubleRows(s, d, w, h); }

void TEX_HalveWidth4(const void *s, void *d, uint32_t w, uint32_t h) {
    const size_t pairs = size_t(w / 4) * h;
    // Four pixels in two bytes become two in one by keeping each byte's high nibble: 0x12 0x34
    // gives 0x13.
    for (size_t i = 0; i < pairs; ++i) Out(d)[i] = uint8_t((In(s)[2 * i] & 0xF0) | (In(s)[2 * i + 1] >> 4));
}
void TEX_HalveHeight4(const void *s, void *d, uint32_t w, uint32_t h) { KeepEvenRows(s, d, w / 2, h); }
void TEX_DoubleWidth4(const void *s, void *d, uint32_t w, uint32_t h) {
    for (size_t i = size_t(w) * h; i-- > 0;) {
        const uint8_t byte = In(s)[i / 2];
        // Multiplying a nibble by 17 repeats it in both halves of the byte, 0xA becoming 0xAA, so
        // one source pixel yields two packed 4-bit pixels.
        Out(d)[i] = uint8_t(((i & 1) ? byte & 0xF : byte >> 4) * 17);
    }
}
void TEX_DoubleHeight4(const void *s, void *d, uint32_t w, uint32_t h) { DoubleRows(s, d, w / 2, h); }

void TEX_SplitNibbles(const void *s, void *d, uint32_t w, uint32_t h) {
    // Unpacks to one byte per pixel, backwards so it can run in place: 0x3A becomes 0x03 0x0A. The
    // destination needs w * h bytes, twice the packed size.
    for (size_t i = size_t(w) * h; i-- > 0;) {
        const uint8_t byte = In(s)[i / 2];
        Out(d)[i] = (i & 1) ? byte & 0xF : byte >> 4;
    }
}

void TEX_ExpandIndices8(const void *s, uint32_t *d, uint32_t w, uint32_t h, const uint32_t *palette) {
    Expand<false>(In(s), d, size_t(w) * h, false, palette);
}
void TEX_ExpandIndices8Swapped(const void *s, uint32_t *d, uint32_t w, uint32_t h, const uint32_t *palette) {
    Expand<true>(In(s), d, size_t(w) * h, false, palette);
}
void TEX_ExpandIndices4(const void *s, uint32_t *d, uint32_t w, uint32_t h, const uint32_t *palette) {
    Expand<false>(In(s), d, size_t(w) * h, true, palette);
}
void TEX_ExpandIndices4Swapped(const void *s, uint32_t *d, uint32_t w, uint32_t h, const uint32_t *palette) {
    Expand<true>(In(s), d, size_t(w) * h, true, palette);
}

void TEX_SwapRedBlue32(void *pixels, uint32_t w, uint32_t h) {
    uint8_t *p = Out(pixels);
    for (size_t i = 0; i < size_t(w) * h; ++i) Store32(p + i * 4, SwapRedBlue(Load32(p + i * 4)));
}

void TEX_Widen24(void *pixels, uint32_t w, uint32_t h) { Widen24Of(pixels, w, h, false); }
void TEX_Widen24Swapped(void *pixels, uint32_t w, uint32_t h) { Widen24Of(pixels, w, h, true); }

// Masks 0 to 2 fill the word from bits 16-23 downwards and mask 3 fills the top byte. With masks
// 0xF800, 0x07E0, 0x001F and 0, pixel 0xF800 becomes 0xFFFF0000, or 0xFF0000FF when swapped. The
// buffer must hold 4 bytes per pixel, as the result overwrites the source from the end.
void TEX_Widen16(void *pixels, uint32_t w, uint32_t h, const uint32_t masks[4], bool swapped) {
    uint8_t *p = Out(pixels);
    for (size_t i = size_t(w) * h; i-- > 0;) {
        uint16_t pixel;
        std::memcpy(&pixel, p + i * 2, 2);
        const uint32_t word = Stretch(pixel, masks[3]) << 24 | Stretch(pixel, masks[0]) << 16 |
                              Stretch(pixel, masks[1]) << 8 | Stretch(pixel, masks[2]);
        Store32(p + i * 4, swapped ? SwapRedBlue(word) : word);
    }
}
