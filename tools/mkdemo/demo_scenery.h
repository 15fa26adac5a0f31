// The demo's drawn objects in front of view 0's camera (at the origin,
// looking along -y with z up): a textured cube
// whose sides and caps use the two sub-materials of a multi-material, and a
// lightmapped panel: its geometry draws from a keyed device-buffer block and
// its visual names a lightmap page (a texture) and a lightmap stream.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/archive_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoCubeKey = 0x3E000200;
// The cube's drawn shape and materials, which other demo bodies share.
constexpr uint32_t kDemoCubeGeometryKey = kDemoCubeKey + 1, kDemoCubeMaterialKey = kDemoCubeKey + 2;
constexpr uint32_t kDemoPanelKey = 0x3E000220;
constexpr uint32_t kDemoLightmapPageKey = kDemoPanelKey + 5;
constexpr uint32_t kDemoCubeVertices = 8;
constexpr uint32_t kDemoPanelVertices = 4;

// Adds both objects and every file they name; answers the two object keys.
std::vector<uint32_t> AddDemoScenery(datakit::ArchiveWriter &archive);

} // namespace mkdemo
