// The soldier's small reactions. Outside a fight (the combat manager's
// fight state 0) a spawn reset and a stun each cost the rewind budget. The
// object the soldier carries is its pelvis (word 483), the bearer of its
// bone effect: a stun starts its type-28 modifier (action 1), a release
// clears its bone parameters. The companion carries a soldier on her head
// entry, where her held objects hang, and holds it as her attached object.
#include "logic/combat/VellManReactions.h"

#include <algorithm>
#include <array>

#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImodifiers.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/EnemyModifier.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManSlice.h"
#include "logic/combat/VellManSupport.h"
#include "logic/combat/VellManTime.h"
#include "logic/companion/Talise.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/WellKnown.h"
#include "sdk/MATHs/MATHvector.h"

namespace {

using S = SlotsVellMan;

constexpr int32_t kDissolvingDeath = 95, kDeath = 87, kCompanion = 1, kCarriedAction = 1;
constexpr float kSpawnDrain = 0.3f, kStunDrain = 0.5f, kStunLead = 0.2f, kStunFactor = 0.1f, kStunTail = 0.1f;

enum { kReactionsKeyCombat, kKeyRewind, kReactionsKeys };
RefCache<kReactionsKeys> g_reactionsRefs(std::array<AIModel_tdst_Key, kReactionsKeys>{
    {{'(', AIModel_C_Key_CombatManager}, {'(', AIModel_C_Key_RewindManager}}});

// Outside a fight the rewind budget pays the seconds.
void DrainOutsideFight(float seconds) {
    g_reactionsRefs.Refresh();
    int32_t state = 0;
    if (OBJ_tdst_GameObject *combat = g_reactionsRefs.Object(kReactionsKeyCombat)) CombatManager_fn_GetState(combat, &state);
    if (state != 0) return;
    if (OBJ_tdst_GameObject *rewind = g_reactionsRefs.Object(kKeyRewind)) VCR_Manager_fn_DrainRewindBudget(rewind, seconds);
}

} // namespace

void VellMan_fn_PlayDeath(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    if (S::mf_DissolveDeath(Self()) > 0.0f) {
        CombatActor::fn_SetAction(soldier, kDissolvingDeath);
        Enemy_fn_StartDeathEffects(soldier);
    } else {
        CombatActor::fn_SetAction(soldier, kDeath);
    }
}

void VellMan_fn_ResetOnSpawn(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    S::mi_ReservePoints(self) = 0;
    S::mi_Life(self) = 0;
    S::mf_DieWith88(self) = 0.0f;
    DrainOutsideFight(kSpawnDrain);
    VellMan_fn_PlayDeath(soldier);
    VellEnemy_fn_Reset(soldier, 0);
}

void VellMan_fn_Stun(OBJ_tdst_GameObject *soldier, float duration) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    DrainOutsideFight(kStunDrain);
    S::mi_Slowed(self) = 1;
    Enemy_fn_StopAndIdle(soldier);
    Enemy_fn_AppendBlend(soldier, std::max(duration - kStunLead, 0.0f), kStunFactor);
    Enemy_fn_AppendBlend(soldier, kStunTail, kStunFactor);
    if (OBJ_tdst_GameObject *carried = AIModel_ResolveRef(S::mo_Pelvis(self)))
        AI_EvalFunc_MDFType28Start_C(carried, 0, kCarriedAction);
}

void VellMan_fn_ReleaseCarried(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    OBJ_tdst_GameObject *carried = AIModel_ResolveRef(S::mo_Pelvis(Self()));
    if (!carried) return;
    Enemy_fn_ClearBoneParams(soldier, carried);
    Enemy_fn_StopAndIdle(soldier);
}

void VellMan_fn_AttachToCompanion(OBJ_tdst_GameObject *soldier) {
    OBJ_tdst_GameObject *companion = AI_EvalFunc_AIGlobalGet_C(kCompanion);
    uint32_t hand = 0;
    if (companion) Talise_fn_GetHeadEntry(companion, &hand);
    OBJ_tdst_GameObject *holder = AIModel_ResolveRef(hand);
    if (!holder) return;
    AI_EvalFunc_OBJHierarchyAttach_C(soldier, holder);
    const MATH_tdst_Vector origin{}, first{1.0f, 0.0f, 0.0f}, second{0.0f, -1.0f, 0.0f}, third{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJLocalMatrixSet_C(soldier, &origin, &first, &second, &third);
    Talise_fn_SetAttachedObject(companion, AIModel_Ref(soldier));
}

void VellMan_fn_DetachFromCompanion(OBJ_tdst_GameObject *soldier) {
    AI_EvalFunc_OBJHierarchyDetach_C(soldier);
    if (OBJ_tdst_GameObject *companion = AI_EvalFunc_AIGlobalGet_C(kCompanion))
        Talise_fn_SetAttachedObject(companion, 0);
}
