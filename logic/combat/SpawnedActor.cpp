/*
 * Answers 1 for an actor that is present, not forced inactive and, where both a combat manager and
 * a life answer exist, has life above zero; otherwise 0.
 */
#include "logic/combat/SpawnedActor.h"

#include "ai/builtins/AIobjflags.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/combat/ActorModel.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace spawned_actor {

RefCache<1> g_combatRefs(std::array<AIModel_tdst_Key, 1>{{{'(', AIModel_C_Key_CombatManager}}});

} // namespace spawned_actor

void SpawnedActor_fn_bIsAlive(OBJ_tdst_GameObject *actor, int32_t *out) {
    *out = 0;
    if (!actor || (uint32_t(AI_EvalFunc_OBJControlFlagsGet_C(actor)) & OBJ_C_ControlFlag_ForceInactive)) return;
    spawned_actor::g_combatRefs.Refresh();
    // Without a combat manager there is no one to ask: enabled is enough.
    OBJ_tdst_GameObject *combat = spawned_actor::g_combatRefs.Object(0);
    if (combat && ActorModel_bAnswersLife(actor)) {
        // Starting at 0 makes a query that writes nothing count as dead.
        int32_t life = 0;
        ActorModel_fn_GetLife(combat, &life, AIModel_Ref(actor));
        if (life <= 0) return;
    }
    *out = 1;
}
