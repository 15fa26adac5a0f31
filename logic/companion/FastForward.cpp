// The hero's fast-forward switch over the objects of his lists.
#include "logic/companion/FastForward.h"

#include <array>

#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/shared/AIModel.h"

namespace {

using V = SlotsVantor;

constexpr uint32_t kSoldierModel = 0x320007af, kRunsScripts = 0x40000;
constexpr int32_t kLists = 2, kGroups = 2, kPerGroup = 3;

RefCache<1> g_refs(std::array<AIModel_tdst_Key, 1>{{{'*', kSoldierModel}}});

void TurnOff(OBJ_tdst_GameObject *object) {
    // Objects without the script flag leave here silently, so the trace below is kept for scripted
    // ones.
    if (!(object->ul_ControlFlags & kRunsScripts)) return;
    const auto *soldier = Mem_WordTo<AI_tdst_Model>(g_refs.Value(0));
    // A soldier model that did not resolve also ends in the trace, since the null test comes
    // before the model comparison.
    if (soldier && AI_EvalFunc_AIModelIs_C(object, soldier))
        VellMan_fn_FastForwardOff(object);
    else
        AIModel_Trace("AI Error: Object does not supoorted the Fast Foward Turn Off");
}

} // namespace

void Vantor_fn_FastForwardOff(OBJ_tdst_GameObject *hero, int32_t value) {
    if (!AI_ObjectFromReference(hero)) return;
    V::Procedure scope(hero);
    // TurnOff reads the soldier model from these references, so they are refreshed before the walk
    // over the lists.
    g_refs.Refresh();
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    V::mi_FastForward(self) = value;
    if (value) return;
    const uint32_t excluded = V::mo_FastForwardExcluded(self);
    // Every switched-on list and every group of it, not only the first group that holds objects.
    for (int32_t j = 0; j < kLists; ++j) {
        if (!V::mt_FastForwardListOn(self, j)) continue;
        for (int32_t k = 0; k < kGroups; ++k) {
            const int32_t count = V::mt_FastForwardCounts(self, k, j);
            // Both bounds hold: a count of 5 still visits only entries 0 to 2, and a count of 0 or
            // less visits none.
            for (int32_t i = 0; i < count && i < kPerGroup; ++i) {
                const uint32_t ref = V::mt_FastForwardObjects(self, i, k, j);
                // Empty entries drop out first, so an excluded reference of 0 shuts out nothing
                // more.
                if (!ref || ref == excluded) continue;
                if (OBJ_tdst_GameObject *object = AIModel_ResolveRef(ref)) TurnOff(object);
            }
        }
    }
}
