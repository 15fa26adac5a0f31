// Writes the small graphic-object files: level-of-detail sets (type 8) and
// geometry face sets (type 12) of versions 0 and 1, in the archive's layout
// or the compact one of streamed archives (no reserved byte or words),
// four-value objects (type 6) and two-texture parameter objects (type 13,
// versions 0 and 1), in either byte order.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/datakit/archive_byte_order.h"

namespace datakit {

struct LodSetRecord {
    std::array<uint8_t, 6> thresholds{}; // decreasing
    std::vector<uint32_t> levelKeys;     // one per level, most detailed first
    int levelCount = -1;                 // written in place of the keys' count when set (damaged files)
};

struct FaceSetTriangle {
    std::array<uint16_t, 3> vertices{}, uvs{};
    uint32_t flags = 0;
};

struct FaceSetElement {
    uint32_t materialId = 0; // written from version 1
    std::vector<FaceSetTriangle> triangles;
};

struct FaceSetRecord {
    uint32_t word = 0;
    uint32_t geometryKey = 0xFFFFFFFF;
    std::vector<FaceSetElement> elements;
};

struct SurfaceParamsRecord {
    uint32_t wordA = 0, wordB = 0, wordC = 0; // A and B from version 1
    std::array<uint32_t, 4> first{}, second{};
    std::array<float, 2> scales{1.0f, 1.0f};
    std::array<int32_t, 6> integers{1, 1, 1, 1, 1, 1};
    float factor1 = 0.5f, factor2 = 0.5f;
    uint32_t firstTextureKey = 0xFFFFFFFF, secondTextureKey = 0xFFFFFFFF;
};

std::vector<uint8_t> WriteLodSet(uint32_t version, const LodSetRecord &set, ByteOrder order = ByteOrder::Little,
                                 bool compact = false);
std::vector<uint8_t> WriteFaceSet(uint32_t version, const FaceSetRecord &faces, ByteOrder order = ByteOrder::Little,
                                  bool compact = false);
std::vector<uint8_t> WriteValueObject(const std::array<uint32_t, 4> &words, ByteOrder order = ByteOrder::Little);
std::vector<uint8_t> WriteSurfaceParams(uint32_t version, const SurfaceParamsRecord &params,
                                        ByteOrder order = ByteOrder::Little);

} // namespace datakit
