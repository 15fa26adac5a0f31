// The soldier's damage modes and its death with an action.
#include "logic/combat/VellManDamage.h"

#include <cmath>

#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "logic/combat/VellMan.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/Slots.h"

namespace {

using S = SlotsVellMan;

constexpr int32_t kKill = 1, kDamage = 4, kNeverBlocked = 3;
constexpr float kFatal = 1000.0f;

// Life and reserve go together because damage mode 4 keeps the two apart: lowering the life there
// leaves the reserve as it was.
void Empty(AI_tdst_Instance *self) { S::mi_Life(self) = S::mi_ReservePoints(self) = 0; }

} // namespace

void Enemy_fn_ApplyDamageMode(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const int32_t mode = S::mi_DamageMode(self);
    const float damage = S::mf_DamageAmount(self);
    if (mode == kKill) {
        Empty(self);
    } else if (mode == kDamage && !S::mi_KeepLife(self)) {
        S::mi_Life(self) = S::mi_LifeMax(self);
        S::mi_ReservePoints(self) = S::mi_ReserveMax(self);
    } else if (mode == kDamage && (S::mi_BlockMode(self) == kNeverBlocked || damage == kFatal)) {
        Empty(self);
    } else if (mode == kDamage && S::mi_Life(self) > 0) {
        // Only the life is lowered, and the reserve stays even when this blow brings the life to
        // 0. Life 10 with damage 2.5 leaves 7.5, stored as 8.
        S::mi_Life(self) = Enemy_LifeLeft(S::mi_Life(self), damage);
    } else if (mode == kDamage && damage > 0.0f) {
        // The life is already 0 here, so a blow of positive damage takes the whole reserve,
        // however small it is; zero or negative damage changes nothing.
        S::mi_ReservePoints(self) = 0;
    }
}

int32_t Enemy_LifeLeft(int32_t life, float damage) {
    // The clamp comes before the rounding, so life 10 with damage 25 gives 0 and not -15. A
    // remainder of one half also becomes 0: life 1 with damage 0.5 leaves none.
    return int32_t(std::nearbyint(std::fmax(0.0f, float(life) - damage)));
}

void Enemy_fn_ClearDamageMode(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    S::mi_DamageMode(Self()) = S::mi_BlockedEnough(Self()) = 0;
}

void Enemy_fn_DieWithAction(OBJ_tdst_GameObject *soldier, int32_t action) {
    S::Procedure scope(soldier);
    Enemy_fn_SetAnimChannelMode(soldier, action, 0, 1);
    Empty(Self());
    CombatActor::VellEnemy_fn_ResetWeaponFlags(soldier);
}
