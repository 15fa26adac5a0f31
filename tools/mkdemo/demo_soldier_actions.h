// The demo soldier's action kit, which both templates share. Every action
// holds his sword hand (bone kDemoSoldierSwordHandBone) ahead of his right
// shoulder, so the sword the hand carries points ahead; its root track moves
// him along his sight (-y) in the dynamics' root mode:
// - standing (0, 1, 2, 16, 41, 50, 88) in place, looping;
// - walking (3, and 94, the walk to a point) at kDemoSoldierWalkSpeed, looping;
// - the steps back (19) and aside (18, 20 left, 21 right), played once;
// - the blocks (30 in place, 58-60 to a side) and the hurt reactions (23,
//   24, 27, 28) in place, played once;
// - falling dead (87), knocked down (89, 124, 125) and falling where he
//   stands when a blow finds him without life (121), played once;
// - his attacks (kDemoSoldierAttacks, his attack entries): the ready stances
//   he holds in a fight while it is not his turn to strike, in place,
//   looping; he takes one whenever his combos are barred and keeps it a while;
// - his combos (kDemoSoldierCombos, his listed actions), the only blows he
//   strikes, each on his turn: a wind-up, the strike and the recovery, played
//   once. A combo lunges kDemoSoldierLunge forward over its wind-up and
//   strike: he throws it from his place in the fight's layout, farther from
//   the hero than his blade reaches, and it carries him within the reach of
//   the hero's blade, which answers it. The strike item's flags arm his sword
//   (flag 0x80) and give the blow's direction (bits 3-5: 3, ahead) and its
//   second field (bits 1-2); every item's word gives the blow's kind (bits
//   4-6) and its fourth field (bits 7-9), which the blow the soldier sends
//   reads from the item after the current one, with its break class (bits
//   10-11): on the recovery kDemoSoldierUnblockable, so a combo hurts the
//   hero through his guard (the strike's own word keeps bits 10-11 clear, so
//   the blade's rebound off a guard stays the guard's to decide).
// His stances other than the taunt (41) and the downed loop (88), his walks,
// his ready stances and his combos' wind-ups carry item flag
// kDemoSoldierTurns: he turns towards where he faces or goes only while his
// action has it.
#pragma once

#include <cstdint>

#include "tools/datakit/archive_writer.h"

namespace mkdemo {

constexpr uint32_t kDemoSoldierKitKey = 0x3E003040;
// Action n at kDemoSoldierActionsKey + n, its track list at kDemoSoldierListsKey + n; an attack's or
// combo's items' lists at kDemoSoldierItemListsKey + 4 n + item.
constexpr uint32_t kDemoSoldierActionsKey = 0x3E003100, kDemoSoldierListsKey = 0x3E003300,
                   kDemoSoldierItemListsKey = 0x3E003500;
constexpr int kDemoSoldierActions = 320; // every action number the soldier's tables name
constexpr float kDemoSoldierWalkSpeed = 3.0f; // m/s
constexpr int kDemoSoldierAttacks[2] = {110, 111}, kDemoSoldierCombos[2] = {100, 101};
constexpr float kDemoSoldierLunge = 1.5f; // m
constexpr uint16_t kDemoSoldierReadyFrames = 60; // a ready stance's loop
constexpr uint16_t kDemoSoldierWindUpFrames = 20, kDemoSoldierStrikeFrames = 12, kDemoSoldierRecoverFrames = 20;
constexpr uint8_t kDemoSoldierStrikeFlags = 0x80 | (3 << 3) | (1 << 1);
constexpr uint8_t kDemoSoldierTurns = 0x1;
constexpr uint16_t kDemoSoldierBlowWord = (1 << 4) | (1 << 7), kDemoSoldierUnblockable = 2 << 10;

// Adds the kit, its actions and their track lists; answers the kit's key.
uint32_t AddDemoSoldierKit(datakit::ArchiveWriter &archive);

} // namespace mkdemo
