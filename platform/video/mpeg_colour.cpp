// The dithered 256-colour conversion of video textures: a colour map of 16
// luminance by 4 x 4 chrominance levels, and the tables that pick a pixel's
// entry through a 4x4 ordered dither.
#include "platform/video/mpeg_texture.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// crv, cbu, cgu, cgv by matrix coefficients 0..7 (ISO/IEC 13818-2 table 6-9).
const int kInverseTable[8][4] = {
    {117504, 138453, 13954, 34903}, {117504, 138453, 13954, 34903}, {104597, 132201, 25675, 53279},
    {104597, 132201, 25675, 53279}, {104448, 132798, 24759, 53109}, {104597, 132201, 25675, 53279},
    {104597, 132201, 25675, 53279}, {117579, 136230, 16907, 35559},
};

const uint8_t kDitherMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int Clip(int value) { return std::clamp(value, 0, 255); }

} // namespace

void MPEG_BuildColourMap(uint32_t map[256], int matrixCoefficients, bool swapRedBlue) {
    // Reserved values use the unspecified row.
    const int *k = kInverseTable[matrixCoefficients >= 0 && matrixCoefficients < 8 ? matrixCoefficients : 2];
    const int crv = k[0], cbu = k[1], cgu = k[2], cgv = k[3];
    for (int i = 0; i < 256; i++) {
        if (i < 16 || i >= 240) {
            map[i] = 0;
            continue;
        }
        const int y = 76309 * (16 * ((i >> 4) & 15) + 8 - 16);
        const int u = 32 * ((i >> 2) & 3) - 48;
        const int v = 32 * (i & 3) - 48;
        const uint32_t red = uint32_t(Clip((y + crv * v + 32768) >> 16));
        const uint32_t green = uint32_t(Clip((y - cgu * u - cgv * v + 32768) >> 16));
        // 32786, not 32768: the blue rounding the texture colours were tuned with.
        const uint32_t blue = uint32_t(Clip((y + cbu * u + 32786) >> 16));
        map[i] = swapRedBlue ? (blue << 16 | green << 8 | red) : (red << 16 | green << 8 | blue);
    }
}

void MPEG_BuildDither(MPEG_tdst_Dither *tables) {
    for (int k = 0; k < 272; k++)
        tables->luma[k] = uint8_t(std::clamp((k - 8) >> 4, 1, 14) * 16);
    for (int index = 0; index < 144; index++) {
        const int level = std::clamp((index - 40) >> 4, 0, 3);
        tables->cb[index] = uint8_t(level * 4);
        tables->cr[index] = uint8_t(level);
    }
}

const uint8_t *MPEG_DitherRow(int row) { return kDitherMatrix[row & 3]; }

int MPEG_DitherOffset(int row, int column) { return kDitherMatrix[row & 3][column & 3]; }

namespace {

#if defined(__SSE2__)
// Sixteen pixels of 4:2:0 or 4:2:2 from x on: the dither tables' levels
// computed directly (saturating adds stand in for the tables' clamped ends),
// then looked up in the map. The tables' spot values pin both to one result.
void ConvertSixteen(const uint32_t map[256], const uint8_t *y, const uint8_t *cb, const uint8_t *cr, __m128i dither,
                    uint32_t *out) {
    const __m128i low4 = _mm_set1_epi8(0x0F);
    // A level per byte: ((value + d - bias) >> 4), at least 0; 16-bit shifts masked to bytes.
    auto level = [&](__m128i value, int bias) {
        const __m128i sum = _mm_subs_epu8(_mm_adds_epu8(value, dither), _mm_set1_epi8(char(bias)));
        return _mm_and_si128(_mm_srli_epi16(sum, 4), low4);
    };
    __m128i luma = level(_mm_loadu_si128(reinterpret_cast<const __m128i *>(y)), 8);
    luma = _mm_min_epu8(_mm_max_epu8(luma, _mm_set1_epi8(1)), _mm_set1_epi8(14));
    // Each chroma sample serves two pixels; tables are looked up at half the sample.
    auto halves = [&](const uint8_t *line) {
        const __m128i samples = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(line));
        return _mm_and_si128(_mm_srli_epi16(_mm_unpacklo_epi8(samples, samples), 1), _mm_set1_epi8(0x7F));
    };
    const __m128i three = _mm_set1_epi8(3);
    const __m128i blue = _mm_min_epu8(level(halves(cb), 40), three);
    const __m128i red = _mm_min_epu8(level(halves(cr), 40), three);
    // Levels of at most 14 and 3: the 16-bit shifts carry nothing into the next byte.
    const __m128i index = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(luma, 4), _mm_slli_epi16(blue, 2)), red);
    alignas(16) uint8_t entries[16];
    _mm_store_si128(reinterpret_cast<__m128i *>(entries), index);
    for (int k = 0; k < 16; k++)
        out[k] = map[entries[k]];
}
#endif

} // namespace

void MPEG_ConvertLine(const uint32_t map[256], const uint8_t *y, const uint8_t *cb, const uint8_t *cr, int chromaShift,
                      int width, int ditherRow, uint32_t *out) {
    static const MPEG_tdst_Dither tables = [] {
        MPEG_tdst_Dither built;
        MPEG_BuildDither(&built);
        return built;
    }();
    const uint8_t *offsets = MPEG_DitherRow(ditherRow);
    int x = 0;
#if defined(__SSE2__)
    if (chromaShift == 1) {
        const __m128i dither =
            _mm_set1_epi32(int(offsets[0] | offsets[1] << 8 | offsets[2] << 16 | uint32_t(offsets[3]) << 24));
        for (; x + 16 <= width; x += 16)
            ConvertSixteen(map, y + x, cb + x / 2, cr + x / 2, dither, out + x);
    }
#endif
    for (; x < width; x++) {
        const int c = x >> chromaShift, d = offsets[x & 3];
        out[x] = map[tables.luma[y[x] + d] | tables.cb[(cb[c] >> 1) + d] | tables.cr[(cr[c] >> 1) + d]];
    }
}
