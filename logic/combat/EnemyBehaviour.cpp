// The combo choice the enemy models share. Distances are horizontal and
// never below 1.5 m; the random pick among the three best combos is drawn
// again (up to a depth) when it yields no action, then a fixed fallback.
#include "logic/combat/EnemyBehaviour.h"

#include <algorithm>
#include <cmath>

#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AImaths.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

constexpr int32_t kCombos = 10, kBest = 3, kNeedsOption = 0x20;
constexpr float kNearest = 1.5f;

RefCache<1> g_refs(std::array<AIModel_tdst_Key, 1>{{{'(', AIModel_C_Key_Global}}});

AI_tdst_Instance *Self() { return AI_gpst_CurrentInstance; }

bool OptionOn() {
    g_refs.Refresh();
    int32_t on = 0;
    if (OBJ_tdst_GameObject *global = g_refs.Object(0)) Global::Global_fn_TestOptionBits(global, &on, 1);
    return on != 0;
}

bool HasMask(int32_t combo, int32_t mask) { return (S::ai_ListedActionValue(Self(), combo) & mask) == mask; }

int32_t Registered(OBJ_tdst_GameObject *actor, int32_t action) {
    int32_t word = -1;
    CombatActor::fni_GetRegisteredAction(actor, &word, action);
    return word;
}

} // namespace

void VellEnemy_fn_SelectCombo(OBJ_tdst_GameObject *actor, int32_t *out, int32_t current, int32_t depth, int32_t mask) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector own = S::mv_Position(self);
    const float dx = S::mf_TargetPosX(self) - own.x, dy = S::mf_TargetPosY(self) - own.y;
    const float distance = std::fmax(std::sqrt(dx * dx + dy * dy), kNearest);
    const int32_t count = std::clamp(S::mi_ComboCount(self), 0, kCombos);
    const int32_t last = S::mi_LastCombo(self);

    struct Scored {
        int32_t combo;
        float score;
    } candidates[kCombos];
    int32_t found = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t flags = S::ai_ListedActionValue(self, i);
        if (S::ai_ListedActions(self, i) == last || !HasMask(i, mask)) continue;
        if ((flags & kNeedsOption) && !OptionOn()) continue;
        candidates[found++] = {i, std::fabs(S::af_ComboDistance(self, i) - distance)};
    }
    std::stable_sort(candidates, candidates + found,
                     [](const Scored &a, const Scored &b) { return a.score < b.score; });
    found = std::min(found, kBest);
    if (found > 0) {
        const int32_t pick = found > 1 ? AI_EvalFunc_MATHRandInt_C(0, found) : 0;
        const int32_t action = S::ai_ListedActions(self, candidates[pick].combo);
        if (action != -1) {
            *out = Registered(actor, action);
            return;
        }
    }
    if (last == -1 ? depth < 3 : depth <= 4) {
        VellEnemy_fn_SelectCombo(actor, out, current, depth + 1, mask);
        return;
    }
    *out = -1;
    if (count <= 1) {
        *out = Registered(actor, last == -1 ? S::ai_ListedActions(self, 0) : last);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        if (HasMask(i, mask)) {
            if (S::ai_ListedActions(self, i) >= 0) *out = Registered(actor, S::ai_ListedActions(self, i));
            break;
        }
    if (*out == -1) AIModel_Trace("Action was not registered as a valid action");
}
