// The dithered 256-colour conversion of video textures: a colour map of 16
// luminance by 4 x 4 chrominance levels, and the tables that pick a pixel's
// entry through a 4x4 ordered dither.
#include "platform/video/mpeg_texture.h"

#include <algorithm>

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
