// Writes geometry files (graphic-object type 1) of format versions 0 to 7 in
// either byte order, with or without colours, normals, strips (positive and
// negative counts), sprite lists, a skin and a device-buffer block; the
// compact layout (streamed archives) leaves out the reserved words.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/datakit/archive_byte_order.h"
#include "tools/datakit/geometry_blocks_writer.h"

namespace datakit {

struct GeometryTriangleRecord {
    std::array<uint16_t, 3> vertex{};
    std::array<uint16_t, 3> uv{};
    uint32_t flags = 0;
};

struct GeometryStripRecord {
    bool negativeCount = false; // the count written with its sign bit, no reserved words after it
    std::vector<std::array<uint16_t, 2>> pairs; // (vertex, texture coordinate)
};

struct GeometryElementRecord {
    int32_t materialId = 0;
    std::vector<GeometryTriangleRecord> triangles;
    std::vector<GeometryStripRecord> strips; // written when the geometry has useStrips
    uint32_t stripFlags = 1;
};

struct GeometrySpriteListRecord {
    float stretch = 1.0f, sizeScale = 1.0f;
    int32_t materialId = 0;
    std::vector<uint32_t> sprites; // low half: centre vertex; the word as a float: the size
};

struct GeometryRecord {
    uint32_t flags = 0; // the file's flags word (versions 4 and above)
    std::vector<std::array<float, 3>> points;
    std::vector<std::array<float, 3>> normals; // empty: none
    std::vector<uint32_t> colours;             // empty: none
    std::vector<std::array<float, 2>> uvs;
    std::vector<GeometryElementRecord> elements;
    bool useStrips = false;
    std::vector<GeometrySpriteListRecord> spriteLists;
    const SkinRecord *skin = nullptr; // written after the skin marker
    // Version 7: options bit 0x4. The compact layout writes the block inline
    // after the trailer; the normal layout writes deviceBufferKey there and
    // the block is the key's own file (WriteDeviceBuffers without the table).
    const DeviceBufferRecord *deviceBuffers = nullptr;
    uint32_t deviceBufferKey = 0;
    // Counts written in place of the true ones, for damaged files.
    int64_t vertexCountOverride = -1, elementCountOverride = -1;
};

std::vector<uint8_t> WriteGeometry(uint32_t version, const GeometryRecord &geometry,
                                   ByteOrder order = ByteOrder::Little, bool compact = false);

} // namespace datakit
