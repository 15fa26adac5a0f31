// The hero's three weapons (0 the sword, 1 the second weapon, 2 the feet):
// a weapon hurts while flag 8 of its collision object's element is set and
// its activation word is 1; its effect object's trails of identifier 0 draw
// the swing. Beside them the combat bookkeeping: the hit list of the current
// swing, the combat reset, the two buffered attack presses and forgetting a
// target the combat manager removed.
#include "ai/AItime.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImodifier_builtins.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"

using namespace Vantor;

namespace {

constexpr int32_t kWeapons = 3, kAllWeapons = -1, kHitListSize = 10;
constexpr int32_t kBladeFlag = 8;
constexpr int32_t kAttackButton = 2, kSecondButton = 3, kFreeSlot = -1;
constexpr int32_t kWallingClass = 16;
constexpr float kComboWindow = 0.3f;

// Calls the step for the weapon, or for all three at -1; false for an invalid index (traced).
template <typename Step> bool ForWeapons(int32_t weapon, const char *trace, Step step) {
    if (weapon < kAllWeapons || weapon >= kWeapons) {
        AIModel_Trace(trace);
        return false;
    }
    for (int32_t n = weapon == kAllWeapons ? 0 : weapon; n <= (weapon == kAllWeapons ? kWeapons - 1 : weapon); ++n)
        step(n);
    return true;
}

} // namespace

void Vantor_fn_SetWeaponActivation(OBJ_tdst_GameObject *hero, int32_t weapon, int32_t on) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    ForWeapons(weapon, "Vantor->fn_SetWeaponActivation : Invalid weapon index.", [&](int32_t n) {
        if (OBJ_tdst_GameObject *cob = AIModel_ResolveRef(S::mt_WeaponCob(self, n)))
            AI_EvalFunc_COLCobFlagsSetMask_C(cob, on ? kBladeFlag : 0, on ? 0 : kBladeFlag);
        S::mt_WeaponActive(self, n) = on ? 1 : 0;
    });
}

void Vantor_fn_SetWeaponModifiers(OBJ_tdst_GameObject *hero, int32_t weapon, int32_t on) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    ForWeapons(weapon, "Vantor->fn_SetWeaponActivation : Invalid weapon index.", [&](int32_t n) {
        AI_EvalFunc_MDFType9Enable_C(AIModel_ResolveRef(S::mt_WeaponFx(self, n)), 0, on);
    });
}

void Vantor_fn_ClearHistory(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < kHitListSize; ++i) S::mt_HitList(self, i) = 0;
    S::mi_HitCount(self) = 0;
}

void Vantor_fn_ResetCombatState(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    S::mb_CombatHold(self) = 0;
    S::i_CombatValue624(self) = 0;
    S::mb_AttackJump(self) = 0;
    S::mb_NoRecoverAction(self) = 0;
    S::f_AttackPauseTime(self) = -1.0f;
    S::i_CombatValue300(self) = -1;
    S::mf_AttackTime(self) = AI_EvalFunc_TIMEGet_C();
    S::mf_AttackPressWindow(self) = kComboWindow;
}

void Vantor_fn_QueueAttackInput(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    int32_t down = 0;
    int32_t button = kAttackButton;
    Vantor_fn_bJoyButton(hero, &down, S::mi_PadIndex(self), kAttackButton);
    if (!down) {
        button = kSecondButton;
        Vantor_fn_bJoyButton(hero, &down, S::mi_PadIndex(self), kSecondButton);
    }
    if (!down) return;
    for (int32_t slot = 0; slot < 2; ++slot) {
        if (S::mt_QueuedButtons(self, slot) != kFreeSlot) continue;
        S::mt_QueuedButtons(self, slot) = button;
        S::mt_QueuedButtonTimes(self, slot) = AI_EvalFunc_TIMEGet_C();
        return;
    }
}

void Vantor_fn_ForgetTarget(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *actor) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    if (S::mi_BhvClass(self) == kWallingClass) return;
    if (actor && AIModel_ResolveRef(S::mo_CombatTarget(self)) == actor) S::mo_CombatTarget(self) = 0;
}
