// Writes texture files: the payload followed by the 32-byte header, new
// style (with the three closing magic words) or old style (kind in the top
// four bits of the first word), in either byte order.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/archive_byte_order.h"

namespace datakit {

struct TextureHeader {
    uint32_t word0 = 0;
    uint16_t flags = 0;
    uint8_t kind = 0;
    uint8_t format = 0;
    uint16_t width = 0, height = 0;
    uint32_t word3 = 0;
    uint32_t param = 0; // the font descriptor's key with flag 0x0040
    bool oldStyle = false;
};

std::vector<uint8_t> WriteTextureHeader(const TextureHeader &header, ByteOrder order = ByteOrder::Little);
std::vector<uint8_t> WriteTextureFile(const TextureHeader &header, const std::vector<uint8_t> &payload,
                                      ByteOrder order = ByteOrder::Little);
// Kind 7's payload: texture and palette keys, and an alternative key when given.
std::vector<uint8_t> WritePalettePair(uint32_t textureKey, uint32_t paletteKey, const uint32_t *altKey = nullptr,
                                      ByteOrder order = ByteOrder::Little);

// Kind 10's payload: version, format, size, mip count (an extra word from
// version 3), the palette key for formats 1 and 2, the data, and the closing
// word from version 2. Version 0 is the version word alone.
std::vector<uint8_t> WriteEngineTexture(uint32_t version, uint32_t format, uint32_t width, uint32_t height,
                                        uint32_t mips, const std::vector<uint8_t> &data, uint32_t paletteKey = 0,
                                        ByteOrder order = ByteOrder::Little);

// Kind 1's payload: an 18-byte TGA header (no identification field), the
// colour map and the pixel bytes as given (raw, or run-length packets for
// image types 9 and above).
std::vector<uint8_t> WriteTga(uint8_t imageType, uint8_t bpp, uint16_t width, uint16_t height,
                              const std::vector<uint8_t> &pixelBytes, uint16_t mapLength = 0, uint8_t mapBits = 0,
                              const std::vector<uint8_t> &colourMap = {});

} // namespace datakit
