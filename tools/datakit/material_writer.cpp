/*
 * Serialises the layers into a buffer of their own, then the material's fixed fields, and joins
 * the two behind the graphic-object header. The layers come first because in version 1 their
 * length decides whether a reserved word stands before them.
 */
#include "tools/datakit/material_writer.h"

#include "tools/datakit/graphic_object_writer.h"

namespace datakit {

namespace {

constexpr uint32_t kMultiMaterialType = 4;
constexpr uint32_t kMaterialType = 5;
constexpr size_t kVersion1Length = 64;
constexpr size_t kHeaderLength = 8;

void PutReserved(std::vector<uint8_t> &out, int words, bool compact, ByteOrder order) {
    for (int i = 0; !compact && i < words; ++i) PutWord(out, 0, order);
}

} // namespace

std::vector<uint8_t> WriteMaterial(uint32_t version, const MaterialRecord &material, ByteOrder order, bool compact) {
    std::vector<uint8_t> layers;
    for (size_t i = 0; i < material.layers.size(); ++i) {
        const MaterialLayerRecord &layer = material.layers[i];
        // Marks whether another layer follows, in place of a layer count: three layers store 1, 1,
        // 0.
        PutHalf(layers, i + 1 < material.layers.size() ? 1 : 0, order);
        PutHalf(layers, layer.params, order);
        PutWord(layers, layer.flags, order);
        PutWord(layers, layer.uWord, order);
        PutWord(layers, layer.vWord, order);
        if (version >= 3) PutWord(layers, layer.anim, order);
        PutWord(layers, layer.textureKey, order);
    }
    std::vector<uint8_t> body;
    PutReserved(body, 2, compact, order);
    PutWord(body, material.colour, order);
    PutReserved(body, 2, compact, order);
    PutWord(body, material.flags, order);
    // Tells whether a layer follows at all; the chain marks inside the layers do the rest.
    PutWord(body, material.layers.empty() ? 0 : 1, order);
    PutWord(body, material.renderFlags, order);
    // The file length if the reserved word were written. With one layer in the normal layout this
    // is 8 + 32 + 4 + 20 = 64, so version 1 gets the word; two layers give 84 and it is left out.
    const size_t withReserved = kHeaderLength + body.size() + 4 + layers.size();
    if (version >= 2 || (version == 1 && withReserved == kVersion1Length)) PutReserved(body, 1, compact, order);
    body.insert(body.end(), layers.begin(), layers.end());
    return WriteGraphicObject(kMaterialType, version, body, order);
}

std::vector<uint8_t> WriteMultiMaterial(const std::vector<uint32_t> &subMaterialKeys, ByteOrder order) {
    std::vector<uint8_t> body;
    PutWord(body, uint32_t(subMaterialKeys.size()), order);
    for (uint32_t key : subMaterialKeys) PutWord(body, key, order);
    return WriteGraphicObject(kMultiMaterialType, 0, body, order);
}

} // namespace datakit
