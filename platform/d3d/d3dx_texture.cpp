// Texture and surface utilities over the device (see d3dx_texture.h).
#include "platform/d3d/d3dx_texture.h"

#include "platform/d3d/d3dx_image.h"
#include "platform/d3d/d3dx_results.h"
#include "platform/files.h"

#include <cstring>
#include <string>
#include <vector>

namespace d3d {
namespace {

// Counts the levels down to 1x1, halving with rounding down and holding the shorter side at 1. For
// 256x64 the widths run 256, 128, ... 1, which gives 9 levels; 5x3 goes to 2x1 and then 1x1, which
// gives 3.
uint32_t FullChain(uint32_t w, uint32_t h) {
    uint32_t levels = 1;
    while (w > 1 || h > 1) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        ++levels;
    }
    return levels;
}

// Zero and D3DX_DEFAULT both mean "choose for me" for sizes, level counts and formats.
bool IsDefault(uint32_t value) { return value == 0 || value == D3DX_DEFAULT; }

} // namespace

Result D3DXCreateTextureFromFileInMemoryEx(Device *device, const void *data, uint32_t size, uint32_t width,
                                           uint32_t height, uint32_t mipLevels, uint32_t usage, Format format,
                                           Pool pool, uint32_t, uint32_t, Color colorKey, void *sourceInfo,
                                           void *palette, Texture **texture) {
    if (texture != nullptr)
        *texture = nullptr;
    // Options that are not supported are refused rather than ignored, before any decoding is done.
    if (device == nullptr || texture == nullptr || !IsDefault(width) || !IsDefault(height) || colorKey != 0 ||
        sourceInfo != nullptr || palette != nullptr)
        return ERR_INVALIDCALL;
    DecodedImage image;
    std::string error;
    if (!DecodeImage(data, size, image, error))
        return D3DXERR_INVALIDDATA;
    // The format can be chosen only after decoding, because it depends on whether the image has
    // alpha.
    if (IsDefault(format))
        format = image.hasAlpha ? FMT_A8R8G8B8 : FMT_X8R8G8B8;
    // The rows are copied below without conversion, so only the two formats with four bytes per
    // pixel in B, G, R, A order can be taken.
    if (format != FMT_A8R8G8B8 && format != FMT_X8R8G8B8)
        return ERR_INVALIDCALL;
    uint32_t chain = FullChain(image.width, image.height);
    // A request beyond the full chain is cut down to it: 12 levels for a 256x256 image become 9.
    uint32_t levels = IsDefault(mipLevels) || mipLevels > chain ? chain : mipLevels;

    // The new texture stays in a local until it is completely filled, so a caller sees either a
    // finished texture or null.
    Texture *made = nullptr;
    Result result = device->CreateTexture(image.width, image.height, levels, usage, format, pool, &made);
    if (result != OK)
        return result;
    LockedRect locked;
    result = made->LockRect(0, &locked, nullptr, 0);
    if (result == OK) {
        // Rows are copied one by one because the locked pitch may be larger than the tightly
        // packed width * 4 of the decoded image. The offsets are computed in wider types so that
        // large images do not overflow 32 bits.
        for (uint32_t y = 0; y < image.height; ++y)
            memcpy(static_cast<uint8_t *>(locked.bits) + int64_t(locked.pitch) * y,
                   image.bgra.data() + size_t(y) * image.width * 4, size_t(image.width) * 4);
        made->UnlockRect(0);
        // Level 0 must be unlocked by now, since the filter locks it again to read from it. With a
        // single level the filter has nothing to do and answers OK.
        result = D3DXFilterTexture(made, nullptr, 0, D3DX_DEFAULT);
    }
    // Drops the one reference held from CreateTexture, so a failed lock or filter leaks nothing.
    if (result != OK) {
        made->Release();
        return result;
    }
    *texture = made;
    return OK;
}

Result D3DXFilterTexture(Texture *texture, const void *palette, uint32_t sourceLevel, uint32_t) {
    if (texture == nullptr || palette != nullptr)
        return ERR_INVALIDCALL;
    if (sourceLevel == D3DX_DEFAULT)
        sourceLevel = 0;
    uint32_t count = texture->GetLevelCount();
    if (sourceLevel >= count)
        return ERR_INVALIDCALL;
    // Goes from large to small because each level is made from the one just written. A failure
    // part way leaves the levels already done filled. The format is tested inside the loop, so a
    // texture with no level below the source passes whatever its format.
    for (uint32_t level = sourceLevel + 1; level < count; ++level) {
        SurfaceDesc above, below;
        texture->GetLevelDesc(level - 1, &above);
        texture->GetLevelDesc(level, &below);
        if (!IsFilterableFormat(above.format))
            return ERR_NOTAVAILABLE;
        LockedRect src, dst;
        if (texture->LockRect(level - 1, &src, nullptr, LOCK_READONLY) != OK)
            return ERR_INVALIDCALL;
        Result result = texture->LockRect(level, &dst, nullptr, 0);
        if (result == OK) {
            BoxFilterLevel(above.format, static_cast<const uint8_t *>(src.bits), src.pitch, above.width, above.height,
                           static_cast<uint8_t *>(dst.bits), dst.pitch);
            texture->UnlockRect(level);
        }
        // The source level is unlocked on both paths, also when the lock of the destination
        // failed.
        texture->UnlockRect(level - 1);
        if (result != OK)
            return result;
    }
    return OK;
}

Result D3DXSaveSurfaceToFile(const char *path, uint32_t fileFormat, Surface *surface, const void *palette,
                             const Rect *rect) {
    if (path == nullptr || surface == nullptr || fileFormat != D3DXIFF_BMP || palette != nullptr)
        return ERR_INVALIDCALL;
    SurfaceDesc desc;
    surface->GetDesc(&desc);
    Rect whole{0, 0, int32_t(desc.width), int32_t(desc.height)};
    Rect area = rect != nullptr ? *rect : whole;
    // A rectangle that is empty, inverted or reaches outside the surface is refused, not clipped:
    // on a 640x480 surface, right = 641 fails.
    if (area.left < 0 || area.top < 0 || area.right > whole.right || area.bottom > whole.bottom ||
        area.left >= area.right || area.top >= area.bottom)
        return ERR_INVALIDCALL;
    LockedRect locked;
    Result result = surface->LockRect(&locked, &area, LOCK_READONLY);
    if (result != OK)
        return result;
    std::vector<uint8_t> file;
    // The lock was taken on the area, so the bits start at its top left corner and only its width
    // and height are passed on. The pitch is still the one the lock reported.
    bool encoded = EncodeBmp(desc.format, static_cast<const uint8_t *>(locked.bits), locked.pitch,
                             uint32_t(area.right - area.left), uint32_t(area.bottom - area.top), file);
    // Unlocked before the result is looked at, so no path leaves the surface locked, and the file
    // is written without holding it.
    surface->UnlockRect();
    if (!encoded)
        return ERR_INVALIDCALL;
    return plat::WriteWholeFile(path, file.data(), file.size()) ? OK : ERR_FAIL;
}

} // namespace d3d
