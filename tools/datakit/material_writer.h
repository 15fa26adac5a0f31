// Writes material files: single materials (graphic-object type 5) of every
// format version from 1 to the current one, and multi-materials (type 4),
// each behind the graphic-object header, in either byte order. The compact
// layout (streamed archives) leaves out the reserved words.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/archive_byte_order.h"

namespace datakit {

struct MaterialLayerRecord {
    uint16_t params = 0;
    uint32_t flags = 0;
    uint32_t uWord = 0, vWord = 0;
    uint32_t anim = 0; // written from version 3
    uint32_t textureKey = 0xFFFFFFFF;
};

struct MaterialRecord {
    uint32_t colour = 0xFFFFFFFF;
    uint32_t flags = 0;
    uint32_t renderFlags = 0; // stored, never read back
    std::vector<MaterialLayerRecord> layers;
};

// Version 1 files carry the reserved word before the layers only when that
// makes the whole file 64 bytes long (one layer), as the reader expects.
std::vector<uint8_t> WriteMaterial(uint32_t version, const MaterialRecord &material,
                                   ByteOrder order = ByteOrder::Little, bool compact = false);
// One key per sub-material; 0xFFFFFFFF leaves the entry empty.
std::vector<uint8_t> WriteMultiMaterial(const std::vector<uint32_t> &subMaterialKeys,
                                        ByteOrder order = ByteOrder::Little);

} // namespace datakit
