// Level layout of a texture descriptor (see texture_layout.h). Device levels
// halve down to 1 x 1; a level copies what one level of its format holds:
// half a byte, one, three or four bytes a pixel, or 4 x 4 blocks of 8 or 16
// bytes. The file stores no level smaller than 8 a side, so each lower level
// starts where the file reader's mip sizes put it and a small level takes the
// first bytes of its stored one. Paletted indices are counted in expanded
// bytes (one a pixel), so a dropped level and every lower level land on their
// own indices.
#include "graphics/pc/texture_layout.h"

#include "graphics/textures/texture_file.h"
#include "platform/d3d/d3d_types.h"

namespace {

constexpr uint16_t kMipmapped = 0x0008;
constexpr uint8_t kFormatDxt1 = 96, kFormatDxt3 = 112, kFormatDxt5 = 128;

uint64_t LevelBytes(const PCTextureLayout &layout, uint32_t level, uint32_t w, uint32_t h) {
    uint64_t pixels = uint64_t(w) * h;
    if (layout.sourceBits == 4) return (pixels + 1) / 2;
    if (layout.sourceBits) return pixels * (layout.sourceBits / 8);
    uint32_t block = layout.format == d3d::FMT_DXT1 ? 8 : 16;
    if (level == 0) return uint64_t(w / 4) * (h / 4) * block;
    uint64_t pitch = uint64_t(w > 4 ? (w + 3) / 4 : 1) * block;
    return uint64_t(h) * pitch / 4;
}

// Bytes a pixel of the stored mip levels, as the file reader sizes them.
float MipFactor(const PCTextureLayout &layout) {
    if (layout.sourceBits) return float(layout.sourceBits) / 8.0f;
    return layout.format == d3d::FMT_DXT1 ? 0.5f : 1.0f;
}

} // namespace

bool PCTexture_Layout(const TEX_tdst_FileInfo &info, bool fullDetail, PCTextureLayout *layout) {
    *layout = PCTextureLayout{};
    switch (info.uc_Format) {
    case 16:
    case 32:
    case 48:
    case 64:
    case 80:
        if (info.uc_TargetBpp != 4 && info.uc_TargetBpp != 8 && info.uc_TargetBpp != 24 && info.uc_TargetBpp != 32)
            return false;
        layout->format = d3d::FMT_A8R8G8B8;
        layout->sourceBits = info.uc_TargetBpp;
        layout->paletted = info.uc_TargetBpp <= 8;
        break;
    case kFormatDxt1: layout->format = d3d::FMT_DXT1; break;
    case kFormatDxt3: layout->format = d3d::FMT_DXT3; break;
    case kFormatDxt5: layout->format = d3d::FMT_DXT5; break;
    default: return false;
    }
    if (info.uw_Width == 0 || info.uw_Height == 0) return false;

    bool mipmapped = (info.uw_HeaderFlags & kMipmapped) != 0;
    uint32_t count = mipmapped ? info.uc_MipCount + 1u : 1u;
    layout->generateMips = mipmapped && info.uc_MipCount == 0;
    uint32_t w = info.uw_Width, h = info.uw_Height;
    const uint64_t first = LevelBytes(*layout, 0, w, h);
    uint64_t offset = 0;
    for (uint32_t level = 0; level < count; ++level) {
        uint64_t bytes = LevelBytes(*layout, level, w, h);
        uint64_t end = first + TEX_File_MipDataSize(info.uw_Width, info.uw_Height, MipFactor(*layout), level);
        if (end > UINT32_MAX) return false;
        layout->levels.push_back({w, h, uint32_t(offset), uint32_t(bytes)});
        offset = end;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    // Without full texture detail the largest level goes: a quarter of the memory.
    if (count > 2 && !fullDetail) layout->levels.erase(layout->levels.begin());
    layout->sourceBytes = uint32_t(offset);
    if (layout->paletted) {
        uint64_t indices = 0;
        for (const PCTextureLevel &level : layout->levels) indices += uint64_t(level.width) * level.height;
        if (indices > UINT32_MAX) return false;
        layout->indexBytes = uint32_t(indices);
    }
    return true;
}

void PCTexture_ExpandIndices(const uint8_t *source, const PCTextureLayout &layout, uint8_t *indices) {
    for (const PCTextureLevel &level : layout.levels) {
        uint32_t pixels = level.width * level.height;
        const uint8_t *from = source + level.sourceOffset;
        if (layout.sourceBits == 8) {
            for (uint32_t i = 0; i < pixels; ++i) indices[i] = from[i];
        } else {
            for (uint32_t i = 0; i < pixels; ++i) indices[i] = (i & 1) ? from[i / 2] & 0x0F : from[i / 2] >> 4;
        }
        indices += pixels;
    }
}
