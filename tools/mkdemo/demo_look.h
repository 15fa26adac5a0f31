// The demo level's look: the lights where the hero plays and the colours of
// what he meets, so that each reads against the ground at a glance.
// - A key light (directional, from above and behind view 0's camera) and an
//   even fill that ignores normals (a directional light of flag 0x10, the
//   level's ambient) light every object; lamps (omni lights) hang over the
//   hero's strip, the lever's yard and the arena, where the nearest one is
//   an object's third light.
// - Every body has a material of its own colour (a checker of two shades on
//   its sides, the lighter one on its caps): the hero blue, the companion
//   green, the soldiers red, the lever yellow, the floor switch cyan, the trap
//   purple, the doors brown; the falling box and the push box keep the
//   cube's orange.
// - The grounds the hero walks (his strip, the gap, the ledge, the yard and
//   the arena floor) are drawn from their collision triangles, cut into cells
//   of at most kDemoGroundCell so the lamps shade across them, with a grey
//   checker of half a metre laid by world position; the gap's walls sandstone.
// - A backdrop of four sandstone walls round the whole level and a ground
//   under it all (drawn only: nothing collides with them) closes every view
//   the cameras take.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/archive_writer.h"
#include "tools/datakit/collision_writer.h"
#include "tools/datakit/gao_writer.h"
#include "sdk/MATHs/MATHvector.h"

namespace mkdemo {

constexpr uint32_t kDemoLookKey = 0x3E006800; // light object i at +0x10 i, its light the key after
constexpr uint32_t kDemoLights = 5, kDemoBackdropParts = 5; // the start world's objects AddDemoLights, AddDemoBackdrop add
// Body materials: the multi-material's key; its two sub-materials and their textures the four keys after.
constexpr uint32_t kDemoHeroLook = kDemoLookKey + 0x100, kDemoCompanionLook = kDemoLookKey + 0x108,
                   kDemoSoldierLook = kDemoLookKey + 0x110, kDemoLeverLook = kDemoLookKey + 0x118,
                   kDemoSwitchLook = kDemoLookKey + 0x120, kDemoTrapLook = kDemoLookKey + 0x128,
                   kDemoDoorLook = kDemoLookKey + 0x130;
// The hero's body effect layers: sub-materials 12 to 17 of his look, which
// his scripts fade in and out and his elements never draw; their materials
// at kDemoHeroLayersKey + i, their one texture after them.
constexpr uint32_t kDemoHeroLayersKey = kDemoLookKey + 0x150, kDemoHeroLayers = 6, kDemoHeroFirstLayer = 12;
// The grounds' material (floors and walls as the body materials' sides and caps: walls element 0, floors 1).
constexpr uint32_t kDemoGroundLook = kDemoLookKey + 0x140;
// The backdrop's walls: wall i at kDemoBackdropKey + 2 i.
constexpr uint32_t kDemoBackdropKey = kDemoLookKey + 0x180;
constexpr MATH_tdst_Vector kDemoBackdropMin{-40.0f, -45.0f, -12.0f}, kDemoBackdropMax{50.0f, 80.0f, 25.0f};
// The drawn grounds' geometries: a collision object's at kDemoGroundGeometriesKey + its key's low 14 bits.
constexpr uint32_t kDemoGroundGeometriesKey = kDemoLookKey + 0x200;
constexpr uint32_t DemoGroundGeometryKey(uint32_t objectKey) { return kDemoGroundGeometriesKey + (objectKey & 0x3FFF); }
constexpr float kDemoGroundCell = 2.0f;

// Adds the lights; answers their object keys, for the start world.
std::vector<uint32_t> AddDemoLights(datakit::ArchiveWriter &archive);
// Adds the body and ground materials.
void AddDemoLooks(datakit::ArchiveWriter &archive);
// Adds the backdrop's walls; answers their object keys, for the start world.
std::vector<uint32_t> AddDemoBackdrop(datakit::ArchiveWriter &archive);
// Makes the collision object drawn: its triangles (world coordinates) as its
// geometry (DemoGroundGeometryKey), with the ground material, lit by chosen lights.
// Cells of at most CELL metres.
void DrawDemoGround(datakit::ArchiveWriter &archive, uint32_t objectKey, datakit::GaoObject &gao,
                    const datakit::CobFile &cob, float cell = kDemoGroundCell);

} // namespace mkdemo
