// Writes light files (graphic-object type 2) of format versions 0 to 9, with
// the fog-zone tables of kind 3 (the portal list from version 8, the box
// set from version 9), in either byte order. The compact layout (streamed
// archives) leaves out the reserved words.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/datakit/archive_byte_order.h"

namespace datakit {

struct LightPortalRecord {
    uint32_t zoneKey = 0xFFFFFFFF; // the light object the portal leads to
    std::array<float, 3> position{};
};

struct LightBoxRecord {
    std::array<float, 3> minimum{}, maximum{};
    // The matrix taking a point into the box's space: 16 floats (rows of
    // three with the axis scale, the translation, w) and the type word.
    std::array<float, 16> matrix{1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1};
    uint32_t matrixType = 0;
};

struct LightRecord {
    uint32_t flags = 0x200100; // kind in bits 0-3
    uint32_t colour = 0xFFFFFF;
    float nearDistance = 2.0f, farDistance = 5.0f;
    float inner = 0.1f, outer = 0.2f;
    float extra = 1.0f; // written from version 1
    std::vector<LightPortalRecord> portals; // kind 3, versions 8 and up
    std::vector<LightBoxRecord> boxes;      // kind 3, versions 9 and up
    // Counts written in place of the tables' sizes when set (damaged files).
    int64_t portalCount = -1, boxCount = -1;
};

std::vector<uint8_t> WriteLight(uint32_t version, const LightRecord &light, ByteOrder order = ByteOrder::Little,
                                bool compact = false);

} // namespace datakit
