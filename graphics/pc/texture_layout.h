// How a texture file descriptor becomes a device texture: the device format,
// whether the pixels are palette indices converted at bind time, which mip
// levels are kept (the largest is dropped without full texture detail) and
// where each level lies in the descriptor's pixels. Pure functions of the
// descriptor; the texture manager (texture_mgr.h) and the archive fuzzer
// both run them.
#pragma once

#include <cstdint>
#include <vector>

struct TEX_tdst_FileInfo;

struct PCTextureLevel {
    uint32_t width, height;
    uint32_t sourceOffset; // into the descriptor's pixels
    uint32_t sourceBytes;
};

struct PCTextureLayout {
    uint32_t format = 0;       // d3d::Format of the device texture
    bool paletted = false;     // one index per pixel, converted through a palette at bind time
    uint8_t sourceBits = 0;    // 4, 8, 24 or 32 for uncompressed sources; 0 for DXT blocks
    bool generateMips = false; // mipmapped header without stored levels: one level, so nothing to fill
    std::vector<PCTextureLevel> levels; // the kept levels, largest first
    uint32_t sourceBytes = 0;  // bytes of the descriptor's pixels the stored levels span
    uint32_t indexBytes = 0;   // paletted: one byte a pixel over the kept levels
};

// False (nothing to load) for a format code or bit depth the driver does not
// handle, a zero size or a level that lies beyond 4 GB of source.
bool PCTexture_Layout(const TEX_tdst_FileInfo &info, bool fullDetail, PCTextureLayout *layout);

// The paletted layout's index bytes from the source pixels: 8-bit indices
// copied, 4-bit ones split high nibble first; indexBytes are written.
void PCTexture_ExpandIndices(const uint8_t *source, const PCTextureLayout &layout, uint8_t *indices);
