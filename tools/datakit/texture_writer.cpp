/*
 * Builds texture files in memory. WriteTextureHeader lays out the 32-byte header, and the two file
 * writers join it to a payload, one behind the payload and one in front of it after a key. The
 * other functions return payload bytes that a caller can hand to a file writer. No state is
 * shared, and the header's kind is not derived from the payload, so the caller must set the two to
 * match. PutWord and PutHalf apply the byte order; the TGA and BMP writers take none and store
 * numbers low byte first.
 */
#include "tools/datakit/texture_writer.h"

#include <bit>

namespace datakit {

std::vector<uint8_t> WriteTextureHeader(const TextureHeader &header, ByteOrder order) {
    std::vector<uint8_t> out;
    if (header.oldStyle) {
        // Kind 2, word0 0x01230000 and flags 0x0040 give 0x21230040. Only the low four bits of
        // kind and bits 16 to 27 of word0 survive; format and param are not stored in this style.
        PutWord(out, uint32_t(header.kind) << 28 | (header.word0 & 0x0FFF0000) | header.flags, order);
        PutWord(out, header.word3, order);
        PutHalf(out, header.width, order);
        PutHalf(out, header.height, order);
        // Twelve bytes are out so far; five zero words bring the header to the same 32 bytes as
        // the new style.
        for (int i = 0; i < 5; ++i) PutWord(out, 0, order);
        return out;
    }
    PutWord(out, header.word0, order);
    PutHalf(out, header.flags, order);
    out.push_back(header.kind);
    out.push_back(header.format);
    PutHalf(out, header.width, order);
    PutHalf(out, header.height, order);
    PutWord(out, header.word3, order);
    PutWord(out, header.param, order);
    PutWord(out, 0xCAD01234, order);
    PutWord(out, 0x00FF00FF, order);
    PutWord(out, 0xC0DEC0DE, order);
    return out;
}

std::vector<uint8_t> WriteTextureFile(const TextureHeader &header, const std::vector<uint8_t> &payload,
                                      ByteOrder order) {
    std::vector<uint8_t> out = payload;
    std::vector<uint8_t> trailer = WriteTextureHeader(header, order);
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

std::vector<uint8_t> WriteCompactTextureFile(uint32_t key, const TextureHeader &header,
                                             const std::vector<uint8_t> &payload, ByteOrder order) {
    std::vector<uint8_t> out;
    PutWord(out, key, order);
    // The header comes before the payload here, so the payload starts at offset 36 (4 + 32).
    std::vector<uint8_t> trailer = WriteTextureHeader(header, order);
    out.insert(out.end(), trailer.begin(), trailer.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<uint8_t> WritePalettePair(uint32_t textureKey, uint32_t paletteKey, const uint32_t *altKey,
                                      ByteOrder order) {
    std::vector<uint8_t> out;
    PutWord(out, textureKey, order);
    PutWord(out, paletteKey, order);
    // Nothing marks the third key: only the length, 12 bytes instead of 8, shows that it is there.
    if (altKey) PutWord(out, *altKey, order);
    return out;
}

std::vector<uint8_t> WriteEngineTexture(uint32_t version, uint32_t format, uint32_t width, uint32_t height,
                                        uint32_t mips, const std::vector<uint8_t> &data, uint32_t paletteKey,
                                        ByteOrder order) {
    std::vector<uint8_t> out;
    PutWord(out, version, order);
    // From here the layout depends on version and format: version 3 with format 1 adds 32 bytes
    // around the data (version, four words, extra word, palette key, closing word), version 1 with
    // format 0 only 20.
    if (version == 0) return out;
    for (uint32_t word : {format, width, height, mips}) PutWord(out, word, order);
    if (version >= 3) PutWord(out, 0, order);
    if (format == 1 || format == 2) PutWord(out, paletteKey, order);
    out.insert(out.end(), data.begin(), data.end());
    if (version >= 2) PutWord(out, 0, order);
    return out;
}

std::vector<uint8_t> WriteTga(uint8_t imageType, uint8_t bpp, uint16_t width, uint16_t height,
                              const std::vector<uint8_t> &pixelBytes, uint16_t mapLength, uint8_t mapBits,
                              const std::vector<uint8_t> &colourMap) {
    std::vector<uint8_t> out(18);
    // Bytes not set here stay zero. The map length is a count of entries, not bytes, and colourMap
    // is appended whatever mapLength says, so the caller must keep the two in step.
    out[1] = mapLength ? 1 : 0;
    out[2] = imageType;
    out[5] = uint8_t(mapLength), out[6] = uint8_t(mapLength >> 8);
    out[7] = mapBits;
    out[12] = uint8_t(width), out[13] = uint8_t(width >> 8);
    out[14] = uint8_t(height), out[15] = uint8_t(height >> 8);
    out[16] = bpp;
    out.insert(out.end(), colourMap.begin(), colourMap.end());
    out.insert(out.end(), pixelBytes.begin(), pixelBytes.end());
    return out;
}

std::vector<uint8_t> WriteBmp(uint8_t bpp, uint16_t width, uint16_t height, const std::vector<uint8_t> &pixelBytes) {
    std::vector<uint8_t> out(54);
    out[0] = 'B', out[1] = 'M';
    // Width and height are 32-bit fields in a BMP header; the upper two bytes of each stay zero.
    // Row padding is up to the caller.
    out[18] = uint8_t(width), out[19] = uint8_t(width >> 8);
    out[22] = uint8_t(height), out[23] = uint8_t(height >> 8);
    out[26] = 1;
    out[28] = bpp;
    out.insert(out.end(), pixelBytes.begin(), pixelBytes.end());
    return out;
}

std::vector<uint8_t> WriteProcedural(uint16_t flags, uint16_t width, uint16_t height, uint16_t type,
                                     const std::vector<uint8_t> &data, uint32_t headerSize, ByteOrder order) {
    std::vector<uint8_t> out;
    // The default of 12 covers this word and the four halves; another value changes only the word,
    // not the layout.
    PutWord(out, headerSize, order);
    for (uint16_t half : {flags, width, height, type}) PutHalf(out, half, order);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> WriteAnimated(uint16_t value, const std::vector<AnimFrame> &frames, bool compact,
                                   ByteOrder order) {
    std::vector<uint8_t> out;
    PutWord(out, 0, order);
    PutHalf(out, value, order);
    // The count is one byte, so at most 255 frames fit. Three frames take 32 bytes in the normal
    // layout (8 + 3 x 8) and 25 in the compact one (7 + 3 x 6).
    out.push_back(uint8_t(frames.size()));
    if (!compact) out.push_back(0);
    for (const AnimFrame &frame : frames) {
        PutWord(out, frame.key, order);
        PutHalf(out, frame.duration, order);
        if (!compact) PutHalf(out, 0, order);
    }
    return out;
}

std::vector<uint8_t> WriteSpriteRecord(const SpriteRecord &record, ByteOrder order) {
    std::vector<uint8_t> out;
    // Passes the float's bit pattern through PutWord, so byte order applies to it and -0.0f keeps
    // its sign bit.
    auto putFloat = [&](float value) { PutWord(out, std::bit_cast<uint32_t>(value), order); };
    PutWord(out, 0xC0DE1999, order);
    PutWord(out, 0xC0DE2000, order);
    PutWord(out, record.textureKey, order);
    PutHalf(out, record.flags, order);
    PutHalf(out, uint16_t(record.texture), order);
    putFloat(record.size);
    putFloat(record.normalOffset);
    putFloat(-0.0f);
    putFloat(record.jitter);
    putFloat(record.sizeVariation);
    putFloat(record.lodDistance);
    putFloat(record.maxStretch);
    PutWord(out, 0xFFFFFFFF, order);
    PutWord(out, record.runTime, order);
    putFloat(1.0f);
    putFloat(record.height);
    PutWord(out, 0, order);
    return out;
}

} // namespace datakit
