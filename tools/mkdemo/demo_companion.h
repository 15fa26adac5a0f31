// The demo's companion: an object of her model (model key 0x3300068e, the
// functions her rows name, all compiled in logic/companion/) standing on the
// hero's strip 1.5 m behind him and a metre to his left, facing his way;
// like him behind view 0's camera (the start picture is unchanged) and in
// the following camera's view behind him. Her variables start at the
// layout's defaults (no interaction point in her slots), her supervision on
// track 0 and her initialisation on track 2, which makes her entry 1 of the
// global object table and hands track 2 to her movement. What her movement
// reaches: a skeleton with her body (entry 1, a drawn box 1.6 high), head
// (3) and feet (4, 5); dynamics; the hero's detection zones (her zone set
// names his zone list, so zone 0 stands her on the floors); and a kit of
// one-item actions in the dynamics' root mode, the moves along her sight:
// standing (1, alert 2), walking (3, alert 4) at kDemoCompanionWalkSpeed,
// running (5) at kDemoCompanionRunSpeed at kDemoCompanionRunRate; every
// other action up to 130 (turns, idle variants, dodge, climbs, jumps, fights,
// the defeat) in place, played once. Her paths are planned on the start
// world's grid (demo_combat.h).
#pragma once

#include <cstdint>
#include <vector>

#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

// Her keys lie past the hero's hang, air and sword ranges (to 0x3E0010FF).
constexpr uint32_t kDemoCompanionKey = 0x3E001200;
constexpr uint32_t kDemoCompanionInstanceKey = 0x3300068d; // her model +1, variables +2
constexpr uint32_t kDemoCompanionBones = 4;               // enter the world with her skeleton
constexpr MATH_tdst_Vector kDemoCompanionStart{1.0f, 31.5f, 0.0f};
constexpr float kDemoCompanionWalkSpeed = 1.5f; // m/s
constexpr float kDemoCompanionRunSpeed = 6.0f;  // m/s at kDemoCompanionRunRate
constexpr float kDemoCompanionRunRate = 17.5f;  // the middle of the rates her run is played at (15 to 20)

// Adds her object, her model's files, her skeleton, zones and kit; answers
// her object key, for the start world.
uint32_t AddDemoCompanion(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
