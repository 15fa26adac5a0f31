// Whether a soldier is engaged with its target, the test behind the combat
// music: alive, close enough (or free of an idle spawner), not held off by
// the pause, the target's cell or its own state, and at a height the
// target's zone allows.
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/VellMan.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/Slots.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

constexpr float kCloseEnough = 2.0f;
constexpr uint32_t kSpawnerStateWord = 9;

enum { kEngagementKeyCombat };
RefCache<1> g_engagementRefs(std::array<AIModel_tdst_Key, 1>{{{'(', AIModel_C_Key_CombatManager}}});

bool IdleSpawner(uint32_t ref) {
    OBJ_tdst_GameObject *spawner = AIModel_ResolveRef(ref);
    AI_tdst_Instance *vars = spawner ? AI_InstanceOf(spawner) : nullptr;
    return vars && AIModel_UnlaidWords::i32(vars, kSpawnerStateWord) == 0;
}

bool SpecialCell(uint32_t target) {
    int32_t special = 0;
    if (OBJ_tdst_GameObject *combat = g_engagementRefs.Object(kEngagementKeyCombat)) CombatMgr_fn_bIsTargetCellSpecial(combat, target, &special);
    return special != 0;
}

} // namespace

void Enemy_fn_bIsEngagedWith(OBJ_tdst_GameObject *actor, int32_t *out, uint32_t target, int32_t force) {
    S::Procedure scope(actor);
    g_engagementRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    OBJ_tdst_GameObject *targetObject = AIModel_ResolveRef(target);
    if (!targetObject || S::mi_Busy(self) || force || Global::fn_IsPaused()) return;
    const MATH_tdst_Vector own = S::mv_Position(self), at = VectorOps::PositionOf(targetObject);
    const float dx = at.x - own.x, dy = at.y - own.y;
    if (dx * dx + dy * dy > S::mf_EngageRangeSq(self) && IdleSpawner(S::mo_Spawner(self))) return;
    if (S::mi_NoStrafe(self) || S::mi_Disengaged(self) || SpecialCell(target)) return;
    if (S::mo_Target(self) && !S::mi_Committed(self) && S::mf_Closeness(self) > kCloseEnough) return;
    const float z = VectorOps::PositionOf(AIModel_ResolveRef(S::mo_ZoneReference(self))).z;
    *out = own.z >= z + S::mf_HeightBelow(self) && own.z <= z + S::mf_HeightAbove(self);
}

void VellMan_fn_bIsEngaged(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = 0;
    if (S::mi_Busy(Self()) == 0) Enemy_fn_bIsEngagedWith(soldier, out, S::mo_Target(Self()), S::mi_EngageOff(Self()));
}
