// The hero's combat order for a soldier: the kind the soldier supports
// built into a cleared message, then copied out whole, so an unsupported
// kind leaves the message empty and traced as invalid.
#include "logic/hero/VantorActorMessage.h"

#include <array>

#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/CombatOrder.h"
#include "logic/combat/VellManChoice.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

RefCache<1> g_actorMessageRefs(std::array<AIModel_tdst_Key, 1>{{{'(', AIModel_C_Key_CombatManager}}});

} // namespace

void Vantor_fn_BuildActorMessage(OBJ_tdst_GameObject *soldier, AI_tdst_Message *out, int32_t kind) {
    SlotsVellMan::Procedure scope(soldier);
    g_actorMessageRefs.Refresh();
    AI_tdst_Instance *self = AI_gpst_CurrentInstance;
    OBJ_tdst_GameObject *manager = g_actorMessageRefs.Object(0);
    int32_t supported = 0;
    VellMan_fn_GetSupportedOrderKind(soldier, &supported, kind);
    AI_tdst_Message order{};
    switch (supported) {
    case 1:
    case 3: {
        const int32_t weight = supported == 3 ? AIModel_FloatSwitch(SlotsVellMan::mf_SpawnWeight(self)) : 0;
        fn_BuildCombatOrder(manager, &order, SlotsVellMan::mo_WeaponOwner(self), SlotsVellMan::mo_ZoneReference(self),
                            SlotsVellMan::mi_ActorType(self), supported, weight);
        break;
    }
    case 2:
        if (SlotsVellMan::mo_Target(self) == 0) AIModel_Trace("Invalid Target Actor");
        CombatOrder_fn_BuildKind2(soldier, &order, SlotsVellMan::mo_Target(self));
        break;
    default: AIModel_Trace("Error"); break;
    }
    *out = order;
    if (out->i_Id != CombatOrder_C_Id || out->i_Int1 == 0) AIModel_Trace("Error: Invalid Message");
}
