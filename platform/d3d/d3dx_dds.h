// The DDS reader of the image decoder (d3dx_image.h): uncompressed 24- and
// 32-bit images and DXT1, DXT3 and DXT5 blocks, top level only, bounded by
// the bytes present. Pure functions; any thread.
#pragma once

#include "platform/d3d/d3dx_image.h"

namespace d3d {

bool IsDds(const void *data, size_t size);
// False (with the reason in error) for a damaged file, another layout or a
// side above maxSide.
bool DecodeDds(const void *data, size_t size, uint32_t maxSide, DecodedImage &image, std::string &error);

} // namespace d3d
