// The demo hero's action kit: the actions his ground movement plays, each one
// item whose root track carries him along his sight (his -y axis), played in
// the dynamics' root mode (the root's move becomes his speed, so gravity and
// the floor still act): standing (1, and 2 with the sword drawn) without a
// move, walking (3) at kDemoHeroWalkSpeed, running (4; 5 with the sword, 6 in
// water) at kDemoHeroRunSpeed, and the U-turns (7 from a walk or a stand, 11
// from a run, 14 the quick one) in place, each played once and holding the
// movement's decisions until it ends (item flag 1). The moves loop. The run
// is keyed for kDemoHeroRunRate frames a second, the middle of the rates the
// movement gives a run (12 rising to 16): its speed is kDemoHeroRunSpeed there.
#pragma once

#include <cstdint>

#include "tools/datakit/archive_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoHeroKitKey = 0x3E000410; // actions from +0x10, their track lists from +0x20
constexpr float kDemoHeroWalkSpeed = 1.5f;       // m/s
constexpr float kDemoHeroRunSpeed = 5.0f;        // m/s at kDemoHeroRunRate
constexpr float kDemoHeroRunRate = 14.0f;

// Adds the kit, its actions and their track lists; answers the kit's key.
uint32_t AddDemoHeroKit(datakit::ArchiveWriter &archive);

} // namespace mkdemo
