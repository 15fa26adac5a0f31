// The demo's hero: object 0xcc000431 in the start world, carrying the hero
// model, standing at the far end of a floor strip of his own behind view 0's
// camera (the start world's picture is unchanged) and facing along the
// view's sight (-y), the way W walks him. The model's function files hold no
// nodes (the compiled rows of logic/hero/ are their bodies), one for each
// hero row with a key; the variables start at the generated layout's
// defaults and the tracks as the hero's rows arrange them (set-up on 0,
// initialisation on 2, the frame effects on 4).
// What set-up, initialisation and the ground movement reach on him: a
// skeleton with the entries they look up (his body bone, entry 3, carries a
// box 1.8 high drawn with the cube's materials), an action player of eight
// channels (the long jump blends two arcs), dynamics (their set-up
// gives the forces and gravity), detection zones (0 the colliding body
// sphere whose bottom is his origin, 1 and 4 the upper body, 2 the box the
// ZDE modes size, 3 unused), a second action player and the action kit of
// demo_hero_actions.h. The ray caster 0x330057fd, which the hero's world
// rays are cast by and which initialisation hangs on him, keeps an overlap
// list of the floors around him.
// The strip ends (at its low y) in an edge, a hang line of flag 0x1 whose
// vector points over the drop, above a wall down to a lower floor
// kDemoHeroDrop below: the bottom of a gap kDemoHeroGapWidth wide, whose far
// wall rises to a ledge at the strip's height, a second hang line whose
// vector points back over the gap, and on to the demo floor. A running hero
// sees the first line from behind (an edge to jump from) and the second from
// its front (a ledge the long jump reaches). The ledge object holds the two
// walls, the gap's bottom, the ledge's top and both lines. Past the demo
// floor's far edge (y = -10) the ground drops kDemoHeroYardDrop, with no line
// on its edge, to a yard of its own: the hard landing's fall.
// His sword (kDemoHeroSwordKey, the key his set-up finds his first sword by)
// hangs sheathed on the scabbard (kDemoHeroScabbardKey, which his
// initialisation hangs on his back) until he draws it; it carries the blade's
// collision box and the trail of its swing. The equipment word of
// GlobalState shows it (demo_level_flow.h).
#pragma once

#include <cstdint>
#include <vector>

#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoHeroKey = 0xCC000431;
constexpr uint32_t kDemoHeroInstanceKey = 0x3E000400; // variables +2
constexpr uint32_t kDemoHeroModelKey = 0xCC000230;    // the hero model's own key
constexpr uint32_t kDemoRayCasterKey = 0x330057FD;
constexpr uint32_t kDemoHeroStripKey = 0x3E000460;    // cob +1, collision map +2
constexpr uint32_t kDemoHeroBones = 20;              // enter the world with the hero's skeleton
constexpr uint32_t kDemoHeroZoneListKey = 0x3E000414; // his detection zones, which the companion's zone set names too
constexpr MATH_tdst_Vector kDemoHeroStart{0.0f, 30.0f, 0.0f};
// The strip: a level square at the start's height, clear of the demo floor (y up to 10).
constexpr MATH_tdst_Vector kDemoHeroStripMin{-10.0f, 14.0f, kDemoHeroStart.z};
constexpr MATH_tdst_Vector kDemoHeroStripMax{2.0f, 32.0f, kDemoHeroStart.z};
constexpr uint32_t kDemoHeroLedgeKey = 0x3E000463; // cob +1, collision map +2
constexpr float kDemoHeroDrop = 5.0f;               // from the strip's edge down to the gap's bottom
constexpr float kDemoHeroGapWidth = 3.0f;           // from the strip's edge to the far ledge
constexpr float kDemoHeroDemoFloorEdge = 10.0f;     // the demo floor's near edge, where the far ledge ends
constexpr uint32_t kDemoHeroYardKey = 0x3E000466;  // cob +1, collision map +2
constexpr float kDemoHeroYardEdge = -10.0f;         // the demo floor's far edge
constexpr float kDemoHeroYardDrop = 7.0f;           // from the demo floor down to the yard
constexpr float kDemoHeroYardDepth = 12.0f;         // how far the yard runs on past the edge
constexpr uint32_t kDemoHeroSwordKey = 0x057CC7FF, kDemoHeroScabbardKey = 0x3F000E2F;
constexpr float kDemoHeroBladeLength = 0.8f; // the blade's sweep (the hero's blade segment for the sword)

// A level square from lo to hi at lo's height, colliding and not drawn: its
// object under key, its cob + 1 and collision map + 2 (as the strip).
void AddLevelSquare(datakit::ArchiveWriter &archive, uint32_t key, const char *name, const MATH_tdst_Vector &lo,
                    const MATH_tdst_Vector &hi);

// Adds the hero, his model's and his body's files, the ray caster and the
// strip; answers their object keys, for the start world.
std::vector<uint32_t> AddDemoHero(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
