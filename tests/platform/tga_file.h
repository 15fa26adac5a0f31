// Builds small image files in memory for the image loader tests.
#pragma once

#include <cstdint>
#include <vector>

namespace imagetest {

// Writes a colour word (0xAARRGGBB) as the bytes B, G, R, A.
inline void PutColour(uint8_t *p, uint32_t c) {
    p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16), p[3] = uint8_t(c >> 24);
}

// An uncompressed 32-bit TGA file of w x h colour words, rows top first.
inline std::vector<uint8_t> Tga32(uint16_t w, uint16_t h, const std::vector<uint32_t> &pixels) {
    std::vector<uint8_t> file(18, 0);
    file[2] = 2; // uncompressed true colour
    file[12] = uint8_t(w), file[13] = uint8_t(w >> 8);
    file[14] = uint8_t(h), file[15] = uint8_t(h >> 8);
    file[16] = 32;
    file[17] = 0x28; // eight alpha bits, rows top first
    for (uint32_t c : pixels) {
        uint8_t p[4];
        PutColour(p, c);
        file.insert(file.end(), p, p + 4);
    }
    return file;
}

} // namespace imagetest
