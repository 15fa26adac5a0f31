// The demo's camera: the camera manager (0xb60024ed), the main camera
// (0xcc000403) and a Freecam zone (type 4, priority 1, height range -2..4,
// looking at the hero 1.5 above his feet) over the hero's strip (the arena
// has another, demo_arena.h), all run by
// the compiled models of logic/camera/ (their function files hold no nodes).
// Their tracks start where the models' set-up would leave them: the manager
// runs its initialisation on track 0 and its start on track 2 (which hands
// track 0 to its message track and track 2 to its idle track, whose state 1
// gives the zone scan); the zone registers on track 0, sizes its box on
// track 1 and initialises on track 2 (which hands track 0 to its message
// track and clears track 2); the camera initialises on track 0, runs its
// state track on track 1, the zone dispatcher on track 2 and its shake and
// look track on track 4, beside the behaviour track every frame; its model's
// activation callback makes it view 0's object and the sound listener when
// the world's activation pass runs, before the first frame. Manager and
// camera follow main actor 0, the hero; the manager's camera word is an
// object reference to the camera, which the loader resolves. The camera
// starts behind the hero, looking along -y as he faces.
#pragma once

#include <cstdint>
#include <vector>

#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoCameraZoneKey = 0x3E0004A0;
constexpr float kDemoCameraZoneMin = -2.0f, kDemoCameraZoneMax = 4.0f;
constexpr MATH_tdst_Vector kDemoCameraStart{0.0f, 39.0f, 3.0f};

// Adds the manager, the camera, the zone and their models' files; answers
// their object keys, for the start world.
std::vector<uint32_t> AddDemoCamera(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);
// Adds a Freecam zone like the strip's (its instance key + 1, its variables
// + 3, the strip zone's model) over the floor from lo to hi, for the start world.
void AddDemoCameraZone(datakit::ArchiveWriter &archive, uint32_t key, const MATH_tdst_Vector &lo,
                       const MATH_tdst_Vector &hi, datakit::ScriptLayout layout);

} // namespace mkdemo
