/*
 * Serialises the skin, device-buffer and light-stream blocks. The skin is appended to a buffer the
 * caller is already filling, while the other two come back as separate byte vectors that can be
 * embedded or stored alone. Control words follow the requested byte order, but vertex data, its
 * count and stride, and the indices keep a fixed order. Negative overrides mean the true count or
 * size is written.
 */
#include "tools/datakit/geometry_blocks_writer.h"

#include <bit>

namespace datakit {

namespace {

void Raw(std::vector<uint8_t> &out, uint32_t value) { PutWord(out, value, ByteOrder::Little); }

} // namespace

void AppendSkin(std::vector<uint8_t> &out, const SkinRecord &skin, ByteOrder order) {
    PutHalf(out, skin.header, order);
    // An override changes only the stored count; all bones given are still written, so the two can
    // disagree on purpose. The weight counts below work the same way.
    PutHalf(out, uint16_t(skin.boneCountOverride >= 0 ? skin.boneCountOverride : int64_t(skin.bones.size())), order);
    for (const SkinBoneRecord &bone : skin.bones) {
        PutHalf(out, bone.index, order);
        PutHalf(out, uint16_t(bone.weightCountOverride >= 0 ? bone.weightCountOverride : int64_t(bone.weights.size())),
                order);
        for (float f : bone.bind) PutWord(out, std::bit_cast<uint32_t>(f), order);
        PutWord(out, bone.bindType, order);
        // Vertex and weight share one word: the weight keeps its upper 16 bits and the vertex
        // number takes the lower. Weight 0.5 (0x3F000000) for vertex 7 becomes 0x3F000007.
        for (const auto &[vertex, weight] : bone.weights)
            PutWord(out, (std::bit_cast<uint32_t>(weight) & 0xFFFF0000u) | vertex, order);
    }
}

std::vector<uint8_t> WriteDeviceBuffers(const DeviceBufferRecord &block, ByteOrder order, bool withElementTable) {
    std::vector<uint8_t> out;
    if (withElementTable) {
        std::vector<std::pair<int32_t, uint32_t>> table = block.elementTable;
        // Derives one row per index list with material 0: a list of 6 indices gives 2 triangles.
        if (table.empty())
            for (const auto &list : block.indices) table.push_back({0, uint32_t(list.size() / 3)});
        PutWord(out, uint32_t(table.size()), order);
        for (const auto &[material, triangles] : table) {
            PutWord(out, uint32_t(material), order);
            PutWord(out, triangles, order);
        }
    }
    if (block.noVertexBlock) {
        PutWord(out, 0, order);
    } else {
        // The size covers count, stride and vertices but not the format word: 128 vertex bytes
        // give 136.
        const auto size = uint32_t(block.sizeOverride >= 0 ? block.sizeOverride : int64_t(8 + block.vertices.size()));
        PutWord(out, size, order);
        PutWord(out, block.format, order);
        Raw(out, block.count);
        Raw(out, block.stride);
        out.insert(out.end(), block.vertices.begin(), block.vertices.end());
    }
    PutWord(out, block.withIndices ? 1 : 0, order);
    // The lists follow one another without lengths, so their boundaries come only from the
    // triangle counts.
    for (size_t e = 0; block.withIndices && e < block.indices.size(); ++e)
        for (uint16_t index : block.indices[e]) PutHalf(out, index, ByteOrder::Little);
    return out;
}

std::vector<uint8_t> WriteLightStream(const LightStreamRecord &stream, ByteOrder order) {
    std::vector<uint8_t> out;
    PutWord(out, stream.present ? 1 : 0, order);
    if (!stream.present) return out;
    const bool empty = stream.count == 0 && stream.vertices.empty();
    const auto size =
        uint32_t(stream.sizeOverride >= 0 ? stream.sizeOverride : empty ? 0 : int64_t(8 + stream.vertices.size()));
    PutWord(out, size, order);
    // An empty stream ends after size 0; with an override, count and stride are still written.
    if (empty && stream.sizeOverride < 0) return out;
    Raw(out, stream.count);
    Raw(out, stream.stride);
    out.insert(out.end(), stream.vertices.begin(), stream.vertices.end());
    return out;
}

} // namespace datakit
