// The demo's drawn objects in front of view 0's camera (at the origin,
// looking along -y with z up): a textured cube
// whose sides and caps use the two sub-materials of a multi-material, a
// lightmapped panel: its geometry draws from a keyed device-buffer block and
// its visual names a lightmap page (a texture) and a lightmap stream; and,
// below the camera's eye, a ground that receives shadows with a tile hovering
// over it that casts one: the floor the falling box casts onto lies level
// with the camera, so view 0 sees no shadow of the box.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/geometry_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoCubeKey = 0x3E000200;
// The cube's drawn shape and materials, which other demo bodies share.
constexpr uint32_t kDemoCubeGeometryKey = kDemoCubeKey + 1, kDemoCubeMaterialKey = kDemoCubeKey + 2;
constexpr uint32_t kDemoPanelKey = 0x3E000220;
constexpr uint32_t kDemoLightmapPageKey = kDemoPanelKey + 5;
constexpr uint32_t kDemoGroundKey = 0x3E000240;
constexpr uint32_t kDemoTileKey = 0x3E000250;
constexpr uint32_t kDemoCubeVertices = 8;
constexpr uint32_t kDemoPanelVertices = 4;
// The ground: a square reaching kDemoGroundHalf each way from its origin, its top at the origin.
constexpr MATH_tdst_Vector kDemoGroundAt{-0.5f, -7.0f, -2.5f};
constexpr float kDemoGroundHalf = 4.0f;
// The tile: a square slab reaching kDemoTileHalf each way from its middle,
// kDemoTileThickness high, its middle at its origin, hovering kDemoTileGap
// over the ground.
constexpr float kDemoTileHalf = 1.25f, kDemoTileThickness = 0.2f, kDemoTileGap = 0.6f;
constexpr MATH_tdst_Vector kDemoTileAt{-2.5f, -6.5f, kDemoGroundAt.z + kDemoTileGap + kDemoTileThickness / 2};

// Visual flags: drawn with its textures, drawn, lit by chosen lights, depth tested, and receiving shadows.
constexpr uint32_t kDemoTextured = 0x1, kDemoVisible = 0x8, kDemoSelectLights = 0x20, kDemoDepthTested = 0x1000000,
                   kDemoShadowReceiver = 0x10000;
// A material flag: the material receives shadows.
constexpr uint32_t kDemoMaterialReceivesShadows = 0x80;

// A box between the corners drawn with the cube's multi-material: its four
// sides are element 0 (sub-material 0), its top and bottom element 1.
datakit::GeometryRecord DemoBoxGeometry(const MATH_tdst_Vector &min, const MATH_tdst_Vector &max);

// An object drawn with the geometry and the material, lit by chosen lights, at
// the place given, its box between the corners.
datakit::GaoObject DemoDrawnObject(const char *name, uint32_t geometry, uint32_t material, const MATH_tdst_Vector &at,
                                   const MATH_tdst_Vector &min, const MATH_tdst_Vector &max);

// A 4 x 4 checker of two colours (bytes in memory order).
void AddDemoChecker(datakit::ArchiveWriter &archive, uint32_t key, std::array<uint8_t, 4> a, std::array<uint8_t, 4> b);
// A material of one layer, the texture, writing depth and lit, with the material flags.
void AddDemoTexturedMaterial(datakit::ArchiveWriter &archive, uint32_t key, uint32_t textureKey, uint32_t flags = 0);
// A texture of one colour (bytes in memory order), for materials drawn in a colour of their own.
void AddDemoPlainTexture(datakit::ArchiveWriter &archive, uint32_t key, std::array<uint8_t, 4> colour);

// A modifier list holding one shadow modifier with a grey shadow colour (a
// fresh modifier's colour, 0, darkens nothing).
std::vector<uint8_t> DemoShadowModifiers();

// Adds the objects and every file they name; answers their object keys.
std::vector<uint32_t> AddDemoScenery(datakit::ArchiveWriter &archive);

} // namespace mkdemo
