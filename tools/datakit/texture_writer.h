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
// The compact streamed layout: the file's key, the header, the payload.
std::vector<uint8_t> WriteCompactTextureFile(uint32_t key, const TextureHeader &header,
                                             const std::vector<uint8_t> &payload,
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

// Kind 2's payload: a 54-byte BMP header (size at 18 and 22, depth at 28)
// and the pixel bytes as given.
std::vector<uint8_t> WriteBmp(uint8_t bpp, uint16_t width, uint16_t height, const std::vector<uint8_t> &pixelBytes);

// Kind 5's payload: header size, flags, size and type, then the type's data.
std::vector<uint8_t> WriteProcedural(uint16_t flags, uint16_t width, uint16_t height, uint16_t type,
                                     const std::vector<uint8_t> &data, uint32_t headerSize = 12,
                                     ByteOrder order = ByteOrder::Little);

struct AnimFrame {
    uint32_t key;
    uint16_t duration; // 1/60 s
};
// Kind 9's payload: an unused word, the value, the frame count and the
// frames, with padding bytes unless compact (the streamed layout).
std::vector<uint8_t> WriteAnimated(uint16_t value, const std::vector<AnimFrame> &frames, bool compact = false,
                                   ByteOrder order = ByteOrder::Little);

// Kind 4's payload: the 64-byte surface sprite record (markers and the
// words the reader does not use at their usual values).
struct SpriteRecord {
    uint32_t textureKey = 0xFFFFFFFF;
    uint16_t flags = 0;
    int16_t texture = 0x7777; // ignored by the reader
    float size = 1.0f, normalOffset = 0.0f, jitter = 0.0f, sizeVariation = 0.0f, lodDistance = 1.0f,
          maxStretch = 1.2f, height = 0.0f;
    uint32_t runTime = 0x5555; // cleared by the reader
};
std::vector<uint8_t> WriteSpriteRecord(const SpriteRecord &record, ByteOrder order = ByteOrder::Little);

} // namespace datakit
