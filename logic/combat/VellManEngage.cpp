// The soldier's engage track. Its ordered target is the one the order
// brought; a new one makes it forget its home (the teleport's return point).
// Its weapons are attached once, its collision objects lose flag 0x4 and it
// falls with gravity 25 before it is marked engaged (mode 2).
#include "logic/combat/VellManEngage.h"

#include <array>
#include <iterator>

#include "VellManLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/EnemyState.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManDecisions.h"
#include "logic/combat/VellManFrame.h"
#include "logic/combat/VellManPredicates.h"
#include "logic/combat/VellManSupport.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

constexpr int32_t kBehaviourTrack = 2, kOrderTrack = 4, kIdleAction = 0, kCobFlag = 0x4;
constexpr MATH_tdst_Vector kGravity{0.0f, 0.0f, -25.0f};

enum { kEngageKeyCombat, kKeyMelee, kKeyEngage, kEngageKeys };
RefCache<kEngageKeys> g_engageRefs(std::array<AIModel_tdst_Key, kEngageKeys>{{{'(', AIModel_C_Key_CombatManager},
                                                            {'\'', VellMan_C_MeleeDecisionKey},
                                                            {'\'', VellMan_C_EngageTrackKey}}});

bool EngagePlays(OBJ_tdst_GameObject *soldier, int32_t wanted) {
    int32_t is = 0;
    Enemy_fn_IsAction(soldier, &is, S::mi_RequestedAction(Self()) & 0xffff, wanted);
    return is != 0;
}

} // namespace

int VellMan_Engage() {
    OBJ_tdst_GameObject *soldier = AI_gpst_CurrentGameObject;
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_engageRefs.Refresh();
    if (EngagePlays(soldier, 5) || EngagePlays(soldier, 4) || S::mi_Busy(self) || Global::fn_IsPaused()) return AIModel_C_TrackDone;
    int32_t available = 0;
    if (OBJ_tdst_GameObject *combat = g_engageRefs.Object(kEngageKeyCombat)) CombatActor_fn_bIsAvailable(combat, &available);
    if (!available) {
        if (AI_EvalFunc_ACTActionFinished_C(soldier)) Enemy_fn_SetAnimChannelMode(soldier, kIdleAction, 0, 1);
        return AIModel_C_TrackDone;
    }
    VellMan_fn_AttachWeaponsOnce(soldier);
    Enemy_fn_CheckGuardZone(soldier);
    AI_EvalFunc_COLCobFlagsSetMask_C(soldier, 0, kCobFlag);
    AI_EvalFunc_DYNGravitySet_C(soldier, &kGravity);
    CombatActor::VellEnemy_fn_ClearVar28(soldier);
    Enemy_fn_ResetAttackState(soldier);
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_OrderTarget(self));
    if (!target) return AIModel_C_TrackDone;
    if (S::mo_OrderTarget(self) != S::mo_Target(self)) S::mv_HomePosition(self) = {};
    VellEnemy_fn_UpdateTargetVectors(soldier, target);
    CombatActor::VellEnemy_fn_EnterMode2(soldier);
    AI_EvalFunc_AITrackChange_C(kBehaviourTrack, g_engageRefs.Function(kKeyMelee));
    // An order puts this track on the transient track: engaged, the soldier leaves it there no longer, or it would
    // engage him anew whenever the manager is free, marking whatever he plays replaceable.
    if (AI_EvalFunc_AITrackIs_C(kOrderTrack, g_engageRefs.Function(kKeyEngage))) AI_EvalFunc_AITrackClear_C(kOrderTrack);
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kEngageRows[] = {{VellMan_C_EngageTrackKey, VellMan_Engage}};
AI_tdst_CompiledList g_engageList{kEngageRows, int32_t(std::size(kEngageRows)), nullptr, SlotsVellMan::Info().ul_Words};

} // namespace

void VellManEngage_Register() { AI_RegisterCompiledList(&g_engageList); }
