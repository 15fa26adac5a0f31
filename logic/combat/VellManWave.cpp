// The soldier's attack counter and attack flags, as the wave attack reads them.
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "logic/combat/VellMan.h"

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
