// D3DX-shaped texture and surface calls over the device: a texture made from
// an image file held in memory, the box filter that fills a texture's lower
// mip levels from a higher one, and saving a surface as a BMP file. They use
// only the device's public calls (CreateTexture, LockRect), so they run on any
// thread that may create and lock resources.
#pragma once

#include "platform/d3d/device.h"

#include <cstdint>

namespace d3d {

constexpr uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;
// Filters (the renderer always asks for the default, which is the box filter).
constexpr uint32_t D3DX_FILTER_NONE = 1, D3DX_FILTER_POINT = 2, D3DX_FILTER_LINEAR = 3, D3DX_FILTER_TRIANGLE = 4,
                   D3DX_FILTER_BOX = 5;
enum D3DXIMAGE_FILEFORMAT : uint32_t { D3DXIFF_BMP = 0 };

// A texture from a PNG, JPEG, TGA, BMP, GIF, PSD, HDR or PNM file in memory.
// Width and height must be D3DX_DEFAULT (or 0): the texture takes the file's
// size. Mip levels 0 or D3DX_DEFAULT make the whole chain, which is filled with
// the box filter. Format D3DX_DEFAULT or FMT_UNKNOWN takes it from the file
// (A8R8G8B8 with an alpha channel, else X8R8G8B8); those two are the formats
// accepted. No colour key, source information or palette is supported: they
// must be 0 or null. A file that cannot be decoded answers D3DXERR_INVALIDDATA.
Result D3DXCreateTextureFromFileInMemoryEx(Device *device, const void *data, uint32_t size, uint32_t width,
                                           uint32_t height, uint32_t mipLevels, uint32_t usage, Format format,
                                           Pool pool, uint32_t filter, uint32_t mipFilter, Color colorKey,
                                           void *sourceInfo, void *palette, Texture **texture);

// Fills every level below `sourceLevel` (D3DX_DEFAULT = 0) from the one above
// it with the box filter. Palettes are not supported (must be null).
Result D3DXFilterTexture(Texture *texture, const void *palette, uint32_t sourceLevel, uint32_t filter);

// Saves `rect` of a lockable surface (all of it when null) as a 24-bit BMP file
// (a game path: backslashes and any case allowed).
Result D3DXSaveSurfaceToFile(const char *path, uint32_t fileFormat, Surface *surface, const void *palette,
                             const Rect *rect);

} // namespace d3d
