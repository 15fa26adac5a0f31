// The demo's drawn objects in front of view 0's camera (at the origin,
// looking along -y with z up): a textured cube
// whose sides and caps use the two sub-materials of a multi-material, and a
// lightmapped panel: its geometry draws from a keyed device-buffer block and
// its visual names a lightmap page (a texture) and a lightmap stream.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/geometry_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoCubeKey = 0x3E000200;
// The cube's drawn shape and materials, which other demo bodies share.
constexpr uint32_t kDemoCubeGeometryKey = kDemoCubeKey + 1, kDemoCubeMaterialKey = kDemoCubeKey + 2;
constexpr uint32_t kDemoPanelKey = 0x3E000220;
constexpr uint32_t kDemoLightmapPageKey = kDemoPanelKey + 5;
constexpr uint32_t kDemoCubeVertices = 8;
constexpr uint32_t kDemoPanelVertices = 4;

// A box between the corners drawn with the cube's multi-material: its four
// sides are element 0 (sub-material 0), its top and bottom element 1.
datakit::GeometryRecord DemoBoxGeometry(const MATH_tdst_Vector &min, const MATH_tdst_Vector &max);

// A texture of one colour (bytes in memory order), for materials drawn in a colour of their own.
void AddDemoPlainTexture(datakit::ArchiveWriter &archive, uint32_t key, std::array<uint8_t, 4> colour);

// Adds both objects and every file they name; answers the two object keys.
std::vector<uint32_t> AddDemoScenery(datakit::ArchiveWriter &archive);

} // namespace mkdemo
