// The boss start's arena (--start boss): in the start world, the point
// where the antagonist's doubles appear lies a step ahead of the hero on his
// strip, within his sword's reach, and the antagonist waits at the strip's
// far end, beyond the 6 m within which the hero takes a target, till the
// trigger brings him before the hero for his vulnerable phase:
// - the antagonist (model 0x6c0000d0, object DEMO_C_BossAntagonistKey) at
//   teleport point 0, his set-up on track 0 (it hands the track to his message
//   track) and his effects track on track 4; his words name the teleport
//   points (1 the one the trigger moves), the summoning point, the double's
//   template and the defeat listener;
// - the objects his procedures look up by key: the partner stand-in
//   (0x64001cd3, a ten-word block), the scene object (0x66015891), the two
//   weapon objects (0x1a0030d1, which he carries, and 0x6c0003f6, which he and
//   his doubles copy into their hands) and the object hung on the partner
//   (0x1a00262b);
// - the double's template (model 0x7000046a), disabled from the start as the
//   soldiers' templates are, far below the strip: one hit point, its
//   initialisation on track 0, its registration on track 4 and its removal
//   track as its removal callback;
// - bodies of their own for the antagonist (skeleton entries 3, 10, 30, 40,
//   50 and 60) and the double (3, 10 and 30): the soldier's zones, the hit
//   zone tagged as an enemy's, which the hero's blade strikes; the double's
//   body box meets the sight rays, so the hero takes it for his target, the
//   antagonist has none (demo_boss.cpp says why); one action kit both use,
//   every number an action in place played once for kDemoBossActionFrames
//   frames, so each of his tracks' steps that waits for an action's end goes
//   on, but the staggers (41, 42), which step back kDemoBossStagger, so that
//   the hero, who steps into each blow, keeps him in his blade's reach;
// - the trigger and the defeat listener (logic/demo/demo_boss.h).
#pragma once

#include <cstdint>
#include <vector>

#include "logic/demo/demo_boss.h"
#include "sdk/MATHs/MATHvector.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/script_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoBossTriggerKey = DEMO_C_BossTriggerInstanceKey - 1;
constexpr uint32_t kDemoBossListenerKey = DEMO_C_BossListenerInstanceKey - 1;
constexpr uint32_t kDemoBossAntagonistKey = DEMO_C_BossAntagonistKey;
constexpr uint32_t kDemoBossTemplateKey = 0x3E00B030;
constexpr uint32_t kDemoBossSummoningPointKey = 0x3E00B040, kDemoBossTeleportPointKeys[2] = {0x3E00B041, 0x3E00B042};
// The start world's hero stands at (0, 30, 0) facing -y.
constexpr MATH_tdst_Vector kDemoBossSummoningPoint{0.0f, 28.7f, 0.0f};
constexpr MATH_tdst_Vector kDemoBossTeleportPoint{0.0f, 19.0f, 0.0f};
// His staggers under a counted blow (actions 41 and 42): the root's step back, of which his dynamics make
// about the hero's lunge (0.4 m), so the hero keeps him in reach.
constexpr float kDemoBossStagger = 0.8f;
constexpr uint16_t kDemoBossActionFrames = 20; // at 60 a second
constexpr int kDemoBossActions = 320;          // every action number their tracks name
constexpr int32_t kDemoBossDoubleHitPoints = 1;

// Adds the arena's objects and files; answers the object keys, for the start world.
std::vector<uint32_t> AddDemoBoss(datakit::ArchiveWriter &archive, datakit::ScriptLayout layout);

} // namespace mkdemo
