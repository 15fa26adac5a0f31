// The hero's ratings of the crowd round a target, run on the combat manager
// (the object other combat models pass). A target's group is its attackers:
// the ring-0 slots in use (mt_RingSlotCount, mt_Attackers), never the
// blocked-slot marker. The crowding divides the near attackers by the
// ring's capacity; the teleport check lets an enemy teleport at the hero on
// ground once the manager's fight stamps are old enough, by whether another
// attacker already stands within 5 m of him.
#include "logic/combat/CombatMgrWords.h"

#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "logic/combat/CombatManager.h"
#include "logic/hero/VantorCombat.h"
#include "logic/shared/AIModel.h"

namespace {

using namespace CombatMgrWords;

constexpr int32_t kGroundReports = 64, kHeroEntry = 0;
constexpr int32_t kEasedActions[] = {220, 230};
constexpr float kEasedBy = 0.5f, kNoGroup = -1.0f, kNoneNear = 9999.0f;
constexpr float kCrowdedWithin = 5.0f, kHeroQuiet = 15.0f, kFightAge = 15.0f, kStampAge = 10.0f, kHitFresh = 15.0f;

} // namespace

void Vantor_fn_fGetGroupNearestDist(OBJ_tdst_GameObject *manager, float *out, int32_t index,
                                    OBJ_tdst_GameObject *excluded) {
    SlotsCombatMgr::Procedure scope(manager);
    if (index < 0 || index >= kTargets) {
        *out = kNoGroup;
        return;
    }
    *out = kNoneNear;
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(SlotsCombatMgr::mt_Targets(Self(), index));
    if (!target) return;
    const MATH_tdst_Vector centre = PositionOf(target);
    for (int32_t slot = 0; slot < BuiltSlots(index); ++slot) {
        const uint32_t stored = Occupant(index, slot);
        if (stored == 0 || stored == SlotsCombatMgr::mo_BlockedSlotMarker(Self())) continue;
        OBJ_tdst_GameObject *member = AIModel_ResolveRef(stored);
        if (!member || member == excluded) continue;
        const MATH_tdst_Vector p = PositionOf(member);
        const float d = std::sqrt((p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y) +
                                  (p.z - centre.z) * (p.z - centre.z));
        if (d < *out) *out = d;
    }
}

void Vantor_fn_fGetCrowding(OBJ_tdst_GameObject *manager, float *out, OBJ_tdst_GameObject *actor, int32_t action) {
    SlotsCombatMgr::Procedure scope(manager);
    *out = 0.0f;
    if (TargetIndex(AIModel_Ref(actor)) < 0) return;
    const int32_t divisor = SlotsCombatMgr::mt_RingCapacity(Self(), 0);
    if (divisor == 0) {
        // A ring without slots would divide by zero: no crowd.
        AIModel_Trace("AI Error: Crowding asked of a ring without capacity");
        return;
    }
    int32_t near = 0;
    Vantor_fn_iCountGroupNear(manager, &near, actor);
    float crowding = float(near / divisor);
    for (int32_t eased : kEasedActions)
        if (action == eased) crowding = crowding > kEasedBy ? crowding - kEasedBy : 0.0f;
    *out = crowding;
}

void Vantor_fn_bTeleportAttackAllowed(OBJ_tdst_GameObject *manager, int32_t *out, OBJ_tdst_GameObject *actor,
                                      OBJ_tdst_GameObject *value) {
    SlotsCombatMgr::Procedure scope(manager);
    AI_tdst_Instance *self = Self();
    *out = 0;
    if (!actor || actor != AI_EvalFunc_AIGlobalGet_C(kHeroEntry)) return;
    if (!AI_EvalFunc_COLReportExists_C(actor, kGroundReports)) return;
    if (!AI_EvalFunc_TIMEElapsed_C(SlotsCombatMgr::mf_EventStampB(self), kHeroQuiet)) return;
    float nearest = 0.0f;
    Vantor_fn_fGetGroupNearestDist(manager, &nearest, TargetIndex(AIModel_Ref(actor)), value);
    if (nearest > kCrowdedWithin) {
        const float firstHit = SlotsCombatMgr::mf_FirstHitTime(self);
        *out = firstHit != 0.0f && AI_EvalFunc_TIMEElapsed_C(firstHit, kFightAge);
        return;
    }
    *out = AI_EvalFunc_TIMEElapsed_C(SlotsCombatMgr::mf_EventStampA(self), kStampAge) &&
           !AI_EvalFunc_TIMEElapsed_C(SlotsCombatMgr::mf_LastHitTime(self), kHitFresh);
    if (*out) AIModel_Trace("Teleport Attack");
}
