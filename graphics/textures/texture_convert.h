// Pixel converters of the texture preparation: halving and doubling an
// image's width or height at 32, 24, 8 and 4 bits a pixel, splitting 4-bit
// indices, expanding palette indices into colour words and widening or
// swapping colour words. Rows are packed (no padding). Every converter takes
// the source image's width and height; source and destination may be the
// same buffer (halving works from the start, doubling from the end).
#pragma once

#include <cstdint>

void TEX_HalveWidth32(const void *source, void *destination, uint32_t width, uint32_t height);
void TEX_HalveHeight32(const void *source, void *destination, uint32_t width, uint32_t height);
void TEX_DoubleWidth32(const void *source, void *destination, uint32_t width, uint32_t height);
void TEX_DoubleHeight32(const void *source, void *destination, uint32_t width, uint32_t height);
void TEX_HalveWidth24(const void *source, void *destination, uint32_t width, uint32_t height);
void TEX_HalveHeight24(const void *source, void *destination, uint32_t width, uint32_t height);
void TEX_DoubleWidth24(const void *source, void *destination, uint32_t width, uint32_t height);
void TEX_DoubleHeight24(const void *source, void *destination, uint32_t width, uint32_t height);
void TEX_HalveWidth8(const void *source, void *destination, uint32_t width, uint32_t height);
void TEX_HalveHeight8(const void *source, void *destination, uint32_t width, uint32_t height);
void TEX_DoubleWidth8(const void *source, void *destination, uint32_t width, uint32_t height);
void TEX_DoubleHeight8(const void *source, void *destination, uint32_t width, uint32_t height);
// 4-bit pixels, two a byte, the first in the high nibble.
void TEX_HalveWidth4(const void *source, void *destination, uint32_t width, uint32_t height);
void TEX_HalveHeight4(const void *source, void *destination, uint32_t width, uint32_t height);
void TEX_DoubleWidth4(const void *source, void *destination, uint32_t width, uint32_t height);
void TEX_DoubleHeight4(const void *source, void *destination, uint32_t width, uint32_t height);

// 4-bit to 8-bit: each byte gives two, high nibble first.
void TEX_SplitNibbles(const void *source, void *destination, uint32_t width, uint32_t height);
// Palette indices to the palette's colour words (Swapped: red and blue exchanged).
void TEX_ExpandIndices8(const void *source, uint32_t *destination, uint32_t width, uint32_t height,
                        const uint32_t *palette);
void TEX_ExpandIndices8Swapped(const void *source, uint32_t *destination, uint32_t width, uint32_t height,
                               const uint32_t *palette);
void TEX_ExpandIndices4(const void *source, uint32_t *destination, uint32_t width, uint32_t height,
                        const uint32_t *palette);
void TEX_ExpandIndices4Swapped(const void *source, uint32_t *destination, uint32_t width, uint32_t height,
                               const uint32_t *palette);
// Exchanges bits 0-7 and 16-23 of every word, in place.
void TEX_SwapRedBlue32(void *pixels, uint32_t width, uint32_t height);
// 24-bit to 32-bit in place (the buffer holds the 32-bit image): bytes b0,
// b1, b2 become 0xFF000000 | b2 << 16 | b1 << 8 | b0 (Swapped: b0 and b2
// exchanged).
void TEX_Widen24(void *pixels, uint32_t width, uint32_t height);
void TEX_Widen24Swapped(void *pixels, uint32_t width, uint32_t height);
// 16-bit to 32-bit in place by the channel masks, each channel stretched to
// eight bits into the layout TEX_Widen24 gives (alpha 255 without an alpha
// mask; Swapped: red and blue exchanged).
void TEX_Widen16(void *pixels, uint32_t width, uint32_t height, const uint32_t masks[4], bool swapped);
