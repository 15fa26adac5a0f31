// Sizes, rescaling, depth conversion and upload of textures; see
// texture_prepare.h.
#include "graphics/textures/texture_prepare.h"

#include <bit>
#include <cstring>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "graphics/display.h"
#include "graphics/textures/texture_convert.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"

namespace {

constexpr uint32_t kMaxPow2 = 1u << 30;
// Larger images than this cannot be a texture of any device.
constexpr uint64_t kMaxImageBytes = 256u << 20;

bool IsPow2(uint32_t n) { return n && n <= kMaxPow2 && std::has_single_bit(n); }

// The product is formed in 64 bits so that large sizes cannot wrap. Odd 4-bit images round down: 3
// x 1 gives 1 byte.
uint64_t ImageBytes(uint32_t width, uint32_t height, uint32_t bpp) { return uint64_t(width) * height * bpp / 8; }

// A zeroed buffer for the target image at the larger of the two depths, so
// the widening that follows works in place; null (logged) when too large.
void *TargetBuffer(const TEX_tdst_FileInfo *info, uint32_t key) {
    const uint32_t bpp = info->uc_Bpp > info->uc_TargetBpp ? info->uc_Bpp : info->uc_TargetBpp;
    const uint64_t bytes = ImageBytes(info->uw_TargetWidth, info->uw_TargetHeight, bpp);
    // Zero bytes is refused as well, which covers an empty size and a single 4-bit pixel. The
    // upper limit also makes the 32-bit cast below lossless.
    if (bytes == 0 || bytes > kMaxImageBytes) {
        LOG_Printf("Texture %08X refused: a %ux%u image cannot be prepared\n", key, info->uw_TargetWidth,
                   info->uw_TargetHeight);
        return nullptr;
    }
    return Mem_AllocZeroed(uint32_t(bytes));
}

using Converter = void (*)(const void *, void *, uint32_t, uint32_t);
struct Converters {
    Converter halveWidth, halveHeight, doubleWidth, doubleHeight;
};

// A depth without converters, 16 bits for one, gives null; TEX_ScalePow2 then returns false and
// the caller falls back to TEX_Resample.
const Converters *ConvertersOf(uint8_t bpp) {
    static constexpr Converters k32 = {TEX_HalveWidth32, TEX_HalveHeight32, TEX_DoubleWidth32, TEX_DoubleHeight32};
    static constexpr Converters k24 = {TEX_HalveWidth24, TEX_HalveHeight24, TEX_DoubleWidth24, TEX_DoubleHeight24};
    static constexpr Converters k8 = {TEX_HalveWidth8, TEX_HalveHeight8, TEX_DoubleWidth8, TEX_DoubleHeight8};
    static constexpr Converters k4 = {TEX_HalveWidth4, TEX_HalveHeight4, TEX_DoubleWidth4, TEX_DoubleHeight4};
    switch (bpp) {
    case 32: return &k32;
    case 24: return &k24;
    case 8: return &k8;
    case 4: return &k4;
    default: return nullptr;
    }
}

// Column (or row) coverage of the resampler: first and last source index and
// their weights (8.8 fixed point).
struct Span {
    uint32_t first, last, firstWeight, lastWeight;
};

// Splits the source axis into one stretch per destination pixel. From 3 to 2 the step is 384:
// pixel 0 covers source 0 with weight 256 and source 1 with 128; pixel 1 covers source 1 with 128
// and source 2 with 255. The caller frees the array.
Span *Spans(uint32_t source, uint32_t destination, uint32_t *step) {
    *step = source * 256 / destination;
    auto *spans = static_cast<Span *>(Mem_AllocZeroed(destination * uint32_t(sizeof(Span))));
    for (uint32_t j = 0; j < destination; ++j) {
        const uint32_t p = j * *step, end = p + *step;
        Span &s = spans[j];
        s.first = p >> 8;
        s.firstWeight = 256 - (p & 255);
        s.last = end >> 8;
        s.lastWeight = end & 255;
        // The last stretch can end exactly at the source size, one index past the image, so it is
        // pulled back to the last pixel.
        if (j == destination - 1) s.last = source - 1, s.lastWeight = 255;
        // A stretch inside one source pixel needs a single weight, its length. From 1 to 2 the
        // step is 128 and the two weights are 128 and 255 - 128 = 127.
        if (s.first == s.last) s.firstWeight = s.lastWeight = s.lastWeight - (p & 255);
    }
    return spans;
}

uint32_t Weight(const Span &s, uint32_t i) {
    // Pixels strictly between the two ends are fully covered and weigh 256.
    if (i == s.first) return s.firstWeight;
    return i == s.last ? s.lastWeight : 256;
}

// Copies 1 to 4 bytes into a zeroed word, so shorter pixels have clear high bits and the address
// needs no alignment.
uint32_t ReadPixel(const uint8_t *p, uint32_t bytes) {
    uint32_t value = 0;
    std::memcpy(&value, p, bytes);
    return value;
}

void Widen(TEX_tdst_FileInfo *info, uint32_t options) {
    const bool argb = options & TEX_C_OptionArgb;
    const uint32_t w = info->uw_Width, h = info->uw_Height;
    // The conversion runs in place, so the buffer must already have room for 4 bytes a pixel: a 2
    // x 2 image grows from 12 to 16 bytes. Depths of 8 and 4 bits pass through untouched.
    if (info->uc_TargetBpp == 32 && (info->uc_Bpp == 24 || info->uc_Bpp == 16)) {
        if (info->uc_Bpp == 24)
            argb ? TEX_Widen24Swapped(info->p_Pixels, w, h) : TEX_Widen24(info->p_Pixels, w, h);
        else {
            const uint32_t masks[4] = {info->ul_RedMask, info->ul_GreenMask, info->ul_BlueMask, info->ul_AlphaMask};
            TEX_Widen16(info->p_Pixels, w, h, masks, argb);
        }
        // Once the depth reads 32, another call with the ARGB option would take the swap branch
        // below, so this must run once per loaded image.
        info->uc_Bpp = 32;
        info->ul_AlphaMask = 0xFF000000;
        info->ul_RedMask = 0xFF0000;
        info->ul_GreenMask = 0xFF00;
        info->ul_BlueMask = 0xFF;
    } else if (info->uc_Bpp == 32 && argb) {
        TEX_SwapRedBlue32(info->p_Pixels, w, h);
    }
}

} // namespace

// Rounds up: 0 and 1 give 1, 5 gives 8, and 8 stays 8. The cap keeps std::bit_ceil within what 32
// bits can represent.
uint32_t TEX_NextPow2(uint32_t n) {
    if (n >= kMaxPow2) return kMaxPow2;
    return n <= 1 ? 1 : std::bit_ceil(n);
}

uint32_t TEX_DeviceSize(const TEX_tdst_FileInfo *info) {
    uint64_t level = ImageBytes(info->uw_TargetWidth, info->uw_TargetHeight, info->uc_TargetBpp);
    uint64_t total = level;
    // The first loop halves both sides until the shorter is 1, quartering the size; the second
    // halves only the longer side. At 32 bits, 8 x 2 gives 64 + 16 + 8 + 4 = 92 bytes.
    if (info->uw_HeaderFlags & TEX_C_HeaderMipmapped) {
        for (uint32_t m = (info->uw_TargetWidth < info->uw_TargetHeight ? info->uw_TargetWidth : info->uw_TargetHeight) / 2;
             m; m /= 2)
            total += level /= 4;
        while (level > 4) total += level /= 2;
    }
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(total);
}

// Sets the target size and depth of each pending texture of one class and adds up the device
// memory they need. Class 0 takes its budget from options[2] and writes options[4] and [3]; the
// other class uses options[5], [6] and [7]. The descriptors must be indexed by texture index.
void TEX_ComputeBudget(uint32_t *options, TEX_tdst_FileInfo *descriptors, int textureClass) {
    uint64_t needed = 0;
    int16_t cursor;
    TEX_List_ResetIterator(&cursor);
    while (TEX_tdst_Texture *texture = TEX_List_NextTexture(&cursor)) {
        TEX_tdst_FileInfo &info = descriptors[texture->w_Index];
        if (info.uw_Request & TEX_C_RequestDone) continue;
        const bool secondary =
            (info.uw_HeaderFlags & TEX_C_HeaderDeviceLoader) && (options[0] & TEX_C_OptionSecondary);
        if (int(secondary) != textureClass) continue;
        info.uw_TargetWidth = info.uw_Width;
        info.uw_TargetHeight = info.uw_Height;
        uint8_t bpp = info.uc_Bpp;
        // Depths the device options do not allow are counted as 32 bits, and so are palette pairs.
        // A 64 x 64 image at 24 bits then needs 16384 bytes instead of 12288. TEX_DeviceSize reads
        // these target fields, so they are set before it is called.
        if ((bpp == 24 && !(options[0] & TEX_C_Option24Bit)) || (bpp == 16 && !(options[0] & TEX_C_Option16Bit)) ||
            ((bpp == 8 || bpp == 4) && info.uc_Kind == TEX_C_KindPalettePair))
            bpp = 32;
        info.uc_TargetBpp = bpp;
        needed += TEX_DeviceSize(&info);
    }
    const uint32_t need = needed > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(needed);
    if (textureClass == 0) {
        options[4] = need;
        options[3] = options[2] - need;
    } else {
        options[6] = need;
        options[7] = options[5] - need;
    }
}

bool TEX_ScalePow2(TEX_tdst_FileInfo *info) {
    const Converters *convert = ConvertersOf(info->uc_Bpp);
    const uint32_t tw = info->uw_TargetWidth, th = info->uw_TargetHeight;
    // Returning false here, or when the buffer is refused below, leaves the descriptor unchanged,
    // so the caller can still resample it.
    if (!convert || !info->p_Pixels || !IsPow2(info->uw_Width) || !IsPow2(info->uw_Height) || !IsPow2(tw) ||
        !IsPow2(th))
        return false;
    const void *from = info->p_Pixels;
    void *to = info->p_Pixels;
    const bool grows = uint64_t(tw) * th > uint64_t(info->uw_Width) * info->uw_Height;
    if (grows && !(to = TargetBuffer(info, uint32_t(info->l_TextureKey)))) return false;
    // The first step reads the original pixels and writes to the destination; later steps continue
    // on their own result. Halving comes before doubling so that no step outgrows the buffer: 64 x
    // 16 to 16 x 128 passes through 16 x 16, while doubling first would reach 64 x 128.
    auto step = [&](Converter converter) {
        converter(from, to, info->uw_Width, info->uw_Height);
        from = to;
    };
    while (tw < info->uw_Width) step(convert->halveWidth), info->uw_Width /= 2;
    while (th < info->uw_Height) step(convert->halveHeight), info->uw_Height /= 2;
    while (info->uw_Width < tw) step(convert->doubleWidth), info->uw_Width *= 2;
    while (info->uw_Height < th) step(convert->doubleHeight), info->uw_Height *= 2;
    if (grows) {
        // The original can only go now, because the first step read from it.
        Mem_Free(info->p_Pixels);
        info->p_Pixels = to;
    }
    return true;
}

// Averages the source pixels under each destination pixel, channel by channel, weighted by the
// area covered. The destination must have its buffer and size set and uses the source's depth and
// masks. Depths below 8 bits give 0 bytes and return without writing.
void TEX_Resample(const TEX_tdst_FileInfo *source, TEX_tdst_FileInfo *destination) {
    const uint32_t bytes = source->uc_Bpp / 8;
    const uint32_t sw = source->uw_Width, sh = source->uw_Height;
    const uint32_t dw = destination->uw_Width, dh = destination->uw_Height;
    if (bytes == 0 || bytes > 4 || !sw || !sh || !dw || !dh) return;
    uint32_t stepX, stepY;
    Span *columns = Spans(sw, dw, &stepX);
    Span *rows = Spans(sh, dh, &stepY);
    const uint32_t masks[4] = {source->ul_RedMask, source->ul_GreenMask, source->ul_BlueMask, source->ul_AlphaMask};
    // The area is what a channel sum is divided by. From 4 x 4 to 2 x 2 it is 512 * 512, and the
    // weights for the first pixel add up to the same, so a uniform 200 stays 200.
    const uint64_t area = uint64_t(stepX) * stepY;
    const auto *in = static_cast<const uint8_t *>(source->p_Pixels);
    auto *out = static_cast<uint8_t *>(destination->p_Pixels);
    for (uint32_t y = 0; y < dh; ++y) {
        const Span &row = rows[y];
        for (uint32_t x = 0; x < dw; ++x) {
            const Span &column = columns[x];
            uint64_t sums[4] = {};
            for (uint32_t sy = row.first; sy <= row.last; ++sy) {
                const uint32_t wy = Weight(row, sy);
                for (uint32_t sx = column.first; sx <= column.last; ++sx) {
                    const uint64_t weight = uint64_t(wy) * Weight(column, sx);
                    const uint32_t pixel = ReadPixel(in + (size_t(sy) * sw + sx) * bytes, bytes);
                    for (int c = 0; c < 4; ++c)
                        if (masks[c]) sums[c] += weight * ((pixel & masks[c]) >> std::countr_zero(masks[c]));
                }
            }
            uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c) {
                // An absent channel must be skipped: a zero mask has 32 trailing zeros, and
                // shifting a 32-bit value by 32 is undefined.
                if (!masks[c]) continue;
                const uint32_t shift = uint32_t(std::countr_zero(masks[c]));
                // A step is 0 when an axis is stretched more than 256 times; the test then avoids
                // a division by zero.
                pixel |= (uint32_t(area ? sums[c] / area : 0) << shift) & masks[c];
            }
            std::memcpy(out + (size_t(y) * dw + x) * bytes, &pixel, bytes);
        }
    }
    Mem_Free(columns);
    Mem_Free(rows);
}

// Takes one texture from its descriptor to the device: obtain pixels, rescale, widen, note the
// size, load. Rescaling comes before widening because it relies on the source's depth and masks.
void TEX_PrepareAndUpload(DisplayData *display, TEX_tdst_Texture *texture, TEX_tdst_FileInfo *info, int16_t index) {
    const uint32_t options = display->st_TextureOptions[0];
    const uint32_t key = texture->ul_Key;
    if (info->uw_Request & TEX_C_RequestNoPixels) {
        Mem_Free(info->p_Pixels);
        if (!(info->p_Pixels = TargetBuffer(info, key))) return;
    } else {
        if (info->uw_Extra & TEX_C_ExtraKeepPixels) {
            // The pixel buffer changes owner here, and the null keeps the descriptor from holding
            // it too. The texture is neither uploaded nor marked as loaded.
            texture->uw_Flags = info->uw_Extra;
            texture->p_Data = info->p_Pixels;
            info->p_Pixels = nullptr;
            return;
        }
        if (info->uc_Kind != TEX_C_KindPalettePair && !TEX_File_LoadPixels(key, info)) return;
    }
    // The power-of-two path is tried only when its option is set; if it declines, the general
    // resampler does the work.
    if (info->p_Pixels && (info->uw_Width != info->uw_TargetWidth || info->uw_Height != info->uw_TargetHeight) &&
        !((options & TEX_C_OptionPow2Scaling) && TEX_ScalePow2(info))) {
        TEX_tdst_FileInfo target = *info;
        if (!(target.p_Pixels = TargetBuffer(info, key))) return;
        target.uw_Width = info->uw_TargetWidth;
        target.uw_Height = info->uw_TargetHeight;
        TEX_Resample(info, &target);
        Mem_Free(info->p_Pixels);
        // The second buffer is not rescaled, so it is dropped rather than kept beside an image of
        // another size.
        Mem_Free(info->p_Pixels2);
        info->p_Pixels2 = nullptr;
        info->p_Pixels = target.p_Pixels;
        info->uw_Width = target.uw_Width;
        info->uw_Height = target.uw_Height;
    }
    if (info->p_Pixels) Widen(info, options);
    // For a palette pair these two fields hold the palette index and the linked texture, which
    // TEX_List_Release needs, so a size must not overwrite them.
    if (info->uc_Kind != TEX_C_KindPalettePair && info->uc_Kind != TEX_C_KindEngine) {
        texture->w_Param1 = int16_t(info->uw_TargetWidth);
        texture->w_Param2 = int16_t(info->uw_TargetHeight);
    }
    if (!(options & TEX_C_OptionMipmaps)) info->uw_HeaderFlags &= uint16_t(~TEX_C_HeaderMipmapped);
    // If the secondary loader accepts the texture, this function stops without marking it or
    // freeing its buffers; if it declines, the ordinary loader takes over.
    if ((info->uw_HeaderFlags & TEX_C_HeaderDeviceLoader) && (options & TEX_C_OptionSecondary) &&
        display->st_Driver.LoadSecondaryTexture(display, texture, info, index))
        return;
    display->st_Driver.LoadTexture(display, texture, info, index);
    // Takes the texture off the load list. The buffers are freed last, since the driver call above
    // reads from the descriptor.
    TEX_List_MarkTextureLoaded(index);
    TEX_File_FreeBuffers(info);
}
