// The combat manager's per-frame upkeep of attack stamps and slot flags.
#include "CombatMgrLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIobjflags.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatMgrWords.h"
#include "logic/shared/AIModel.h"

namespace {

using S = SlotsCombatMgr;

constexpr int32_t kStamps = 4;
constexpr float kSlotFlagLife = 1.0f;

} // namespace

// Counts the stamps still inside the attack window and compares them with the target's limit: with
// a limit of 2, two running stamps forbid a further attack and one allows it.
void CombatMgrWords::UpdateMayAttack(int32_t target, bool free) {
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    int32_t running = 0;
    for (int32_t k = 0; k < kStamps; ++k) {
        float &stamp = S::mt_AttackStamps(self, target, k);
        // 0.0 marks a free stamp, so it is not measured against the clock.
        if (stamp == 0.0f) continue;
        if (!AI_EvalFunc_TIMEElapsed_C(stamp, S::mf_AttackWindow(self)))
            ++running;
        else if (free)
            stamp = 0.0f;
    }
    S::mt_MayAttack(self, target) = running < S::mt_AttackLimit(self, target);
}

void CombatMgr_fn_ExpireAttackTimers(OBJ_tdst_GameObject *manager) {
    S::Procedure scope(manager);
    // Goes first because it writes the attack window that UpdateMayAttack reads below.
    CombatMgr_fn_UpdateTokenDuration(manager);
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    for (int32_t target = 0; target < CombatMgrWords::kTargets; ++target) {
        CombatMgrWords::UpdateMayAttack(target, true);
        for (int32_t slot = 0; slot < CombatMgrWords::kSlots; ++slot) {
            OBJ_tdst_GameObject *attacker = AIModel_ResolveRef(S::mt_Attackers(self, slot, 0, target));
            // The flag of an attacker that does not run AI is left standing.
            if (!attacker || !(AI_EvalFunc_OBJControlFlagsGet_C(attacker) & CombatMgrWords::kRunsAi)) continue;
            int32_t &flag = S::mt_SlotFlag(self, slot, 0, target);
            const float raised = S::mt_SlotFlagTime(self, slot, 0, target);
            // A raised time of 0 means no time is kept, and such a flag does not run out here.
            if (flag && raised != 0.0f && AI_EvalFunc_TIMEElapsed_C(raised, kSlotFlagLife)) flag = 0;
        }
    }
}
