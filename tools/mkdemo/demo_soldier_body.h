// The demo soldier's body, which both soldier templates share: a skeleton of
// four entries hung on the soldier (the pelvis, entry 1, carries a box 1.8
// high drawn with the cube's materials; entry 2 the second shape; entry 20
// the sword hand, ahead of his right shoulder, the shape channel his sword
// hangs on; entry 30), detection zones (0 the colliding body sphere whose
// bottom is his origin, 1 the upper body, 2 the box the hero's blade meets,
// which his start-up tags), a collision object of the body's box that the
// sight rays meet, and the sword each soldier copies into his hand
// when he enters the fight: a bar drawn along his sight from the hand, whose
// zone 3 is the box whose corners (min to max, in the sword's own frame) make
// the segment his strikes sweep, from ahead and low back up to the grip. The sword
// template lies disabled under the spawner, as the soldier templates do.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/archive_writer.h"
#include "tools/mkdemo/demo_skeleton.h"

namespace mkdemo {

constexpr uint32_t kDemoSoldierBodyKey = 0x3E003000; // shape +1, group +2, zone set +3, collision map +8, its surfaces +9, bones from +0x10
constexpr uint32_t kDemoSoldierSwordKey = 0x3E003030;
constexpr uint8_t kDemoSoldierSurface = kDemoActorSurface; // his body's surface: an actor's body
constexpr uint8_t kDemoSoldierPelvisEntry = 1, kDemoSoldierSwordHandEntry = 20;
// The sword hand's slot in the bone list, which an action's bone track names (not the skeleton entry).
constexpr uint16_t kDemoSoldierSwordHandBone = 2;
constexpr size_t kDemoSoldierBones = 4; // one bone object a skeleton entry
constexpr MATH_tdst_Vector kDemoSoldierSwordHand{0.3f, -0.3f, 1.0f}; // in his frame (x his left, -y his sight)
// The blade's swept segment in the sword's frame: from the tip, ahead and low, back to the grip.
constexpr MATH_tdst_Vector kDemoSoldierBladeTip{-0.03f, -1.6f, -0.7f}, kDemoSoldierBladeGrip{0.03f, 0.0f, 0.03f};
constexpr uint8_t kDemoSoldierKindBits = 0x02; // the enemies the hero's blade looks for

struct DemoSoldierBody {
    uint32_t shape, group, zoneSet, colMap;
};
// Adds the skeleton, the zones and the sword template; answers the keys a template names.
DemoSoldierBody AddDemoSoldierBody(datakit::ArchiveWriter &archive, const MATH_tdst_Vector &swordAt);

} // namespace mkdemo
