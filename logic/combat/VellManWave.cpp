// The soldier's attack counter and attack flags as the wave attack reads them, and its wave attack.
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/VellMan.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"

namespace {

using S = SlotsVellMan;

AI_tdst_Instance *Self() { return AI_gpst_CurrentInstance; }

} // namespace

void VellMan_fn_bIsWaveReady(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_AttackCounter(Self()) >= S::mi_WaveThreshold(Self());
}

void VellMan_fn_ClearAttackFlags(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    S::mi_AttackLanded(Self()) = 0;
    S::mi_AttackParried(Self()) = 0;
    S::mi_Attacking(Self()) = 0;
}

void VellMan_fn_WaveAttack(OBJ_tdst_GameObject *soldier, int32_t order) {
    S::Procedure scope(soldier);
    int32_t word = -1;
    VellEnemy_fn_SelectCombo(soldier, &word, S::mi_RequestedAction(Self()), 0, order);
    if (word == -1) {
        AIModel_Trace("AI Error: No combo for the wave attack");
        return;
    }
    int32_t changed = 0;
    fn_ChangeBehavior(soldier, &changed, word);
    S::mi_WaveComboByte(Self()) = int32_t(uint32_t(word) >> 24);
    CombatActor::fn_SetAction(soldier, word & 0xffff);
    VellEnemy_fn_SetSight(soldier, AIModel_ResolveRef(S::mo_Target(Self())), 1.0f, 0);
    S::mi_Attacking(Self()) = 1;
}

void VellMan_fn_bIsAttacking(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_Attacking(Self()) != 0;
}

void VellMan_fn_bAttackSucceeded(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_AttackLanded(Self()) != 0 && S::mi_AttackParried(Self()) == 0;
}

void VellMan_fn_ResetAttackCounter(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    S::mi_AttackCounter(Self()) = 0;
}
