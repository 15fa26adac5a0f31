// Writes the blocks stored next to a geometry or a visual: the skin block,
// the device-buffer block (inline with its element table in the compact
// layout, or a keyed file of its own) and the lightmap stream block, in either
// byte order. Vertex data, its count and stride and the indices are stored as
// given, never swapped.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/datakit/archive_byte_order.h"

namespace datakit {

struct SkinBoneRecord {
    uint16_t index = 0; // skeleton number
    std::array<float, 16> bind{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint32_t bindType = 0;
    std::vector<std::pair<uint16_t, float>> weights; // (vertex, weight)
    int64_t weightCountOverride = -1;
};

struct SkinRecord {
    uint16_t header = 0;
    std::vector<SkinBoneRecord> bones; // block order: the first ends at index B - 1
    int64_t boneCountOverride = -1;
};

struct DeviceBufferRecord {
    uint32_t format = 0;            // 3: skinned in the vertex shader
    uint32_t count = 0, stride = 0; // C and T
    std::vector<uint8_t> vertices;  // C x T bytes
    bool withIndices = true;
    std::vector<std::vector<uint16_t>> indices; // per element, 3 a triangle
    bool noVertexBlock = false;                 // S = 0
    int64_t sizeOverride = -1;                  // S written instead of the true one
    // The compact layout's element table; empty takes (material, triangles) from the indices.
    std::vector<std::pair<int32_t, uint32_t>> elementTable;
};

struct LightStreamRecord {
    bool present = true;
    uint32_t count = 0, stride = 0;
    std::vector<uint8_t> vertices;
    int64_t sizeOverride = -1;
};

void AppendSkin(std::vector<uint8_t> &out, const SkinRecord &skin, ByteOrder order);
// The block as its keyed file holds it; with elementTable (compact layout) it
// starts with the element count and table.
std::vector<uint8_t> WriteDeviceBuffers(const DeviceBufferRecord &block, ByteOrder order, bool withElementTable);
std::vector<uint8_t> WriteLightStream(const LightStreamRecord &stream, ByteOrder order);

} // namespace datakit
