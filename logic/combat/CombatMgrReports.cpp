// What other actors' tracks leave with the combat manager: the time of the
// last combat event and the report of a listed actor. The procedures run on
// the manager and change only its own words.
#include "CombatMgrLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "logic/combat/CombatManager.h"

namespace {

constexpr int32_t kNotListed = -1;

// The manager's block, or null (logged by the layout check) when it is missing or too small for these words.
AI_tdst_Instance *ReportsManagerVars(OBJ_tdst_GameObject *manager) {
    AI_tdst_Instance *vars = AI_InstanceOf(manager);
    return vars && SlotsCombatMgr::Fits(vars) ? vars : nullptr;
}

} // namespace

void CombatMgr_fn_StampEventTimes(OBJ_tdst_GameObject *manager) {
    AI_tdst_Instance *vars = ReportsManagerVars(manager);
    if (!vars) return;
    const float now = AI_EvalFunc_TIMEGet_C();
    SlotsCombatMgr::mf_EventStampA(vars) = now;
    SlotsCombatMgr::mf_EventStampB(vars) = now;
}

void CombatMgr_fn_SetActorReport(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor, int32_t value) {
    *out = 0;
    AI_tdst_Instance *vars = ReportsManagerVars(manager);
    if (!vars) return;
    int32_t index = kNotListed;
    Vantor_fn_iFindTarget(manager, &index, actor);
    if (index != kNotListed) SlotsCombatMgr::mi_ActorReport(vars) = value;
}
