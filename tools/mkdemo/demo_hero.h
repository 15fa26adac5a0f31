// The demo's hero: object 0xcc000431 in the start world, drawn with the demo
// cube's shape, carrying the hero model. The model's function files hold no
// nodes (the compiled rows of logic/hero/ are their bodies), one for each hero
// row with a key; the variables start at the generated layout's defaults and
// the tracks as the hero's rows arrange them (set-up on 0, initialisation on 2,
// the frame effects on 4). The hero stands behind view 0's camera, so the
// start world's picture is unchanged.
#pragma once

#include <cstdint>

#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoHeroKey = 0xCC000431;
constexpr uint32_t kDemoHeroInstanceKey = 0x3E000400; // model +1, variables +2

// Adds the hero and his model's files; answers the hero's object key, for the start world.
uint32_t AddDemoHero(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
