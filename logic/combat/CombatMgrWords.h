// What the combat manager's files share: its limits and the lookups every
// procedure makes under the manager's context (Slots::Procedure set by the
// caller). Entries hold reference codes as stored; a lookup resolves the
// code it is given and compares the objects.
#pragma once

#include <cstdint>

#include "CombatMgrLayout.h"
#include "logic/shared/VectorOps.h"
#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

namespace CombatMgrWords {

constexpr int32_t kTargets = 2, kSlots = 5, kFighters = 20, kTargetEntries = 5;
constexpr int32_t kRunsAi = 0x40000;

// The target's index (0 or 1) among the two layout targets, -1 when absent or none.
int32_t TargetIndex(uint32_t target);
// The slots built for the target's ring (layout 0 unless given), never more than the ring holds.
int32_t BuiltSlots(int32_t target, int32_t ring = 0);
uint32_t &Occupant(int32_t target, int32_t slot);
bool Active(OBJ_tdst_GameObject *object);
bool IsSoldier(OBJ_tdst_GameObject *object);
bool IsBird(OBJ_tdst_GameObject *object);
// Sets whether the target may take another attack: fewer of its four stamps run than its limit. A stamp runs
// from its taking until the attack window has passed since its time; with free set, the others are freed (0.0).
void UpdateMayAttack(int32_t target, bool free);
using VectorOps::PositionOf;
OBJ_tdst_GameObject *Hero();

} // namespace CombatMgrWords
