// The two tracks that take the soldier back after an order (on track 2, or
// on track 4 when the order was applied): once the running action lets it
// go, the soldier takes its weapons and the order, then either fights the
// ordered target from the order's point or approaches along the order's
// network.
#include <array>
#include <cmath>

#include "CombatActorLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/EnemyState.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManActionTracks.h"
#include "logic/combat/VellManChoice.h"
#include "logic/combat/VellManDecisions.h"
#include "logic/combat/VellManFrame.h"
#include "logic/combat/VellManPath.h"
#include "logic/combat/VellManPursue.h"
#include "logic/combat/VellManSupport.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/Global.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

enum { kReturnTracksKeyCombat, kKeyApproach, kKeyFighting, kReturnTracksKeys };
RefCache<kReturnTracksKeys> g_returnTracksRefs(std::array<AIModel_tdst_Key, kReturnTracksKeys>{{{'(', AIModel_C_Key_CombatManager},
                                                            {'\'', VellMan_C_PursueTrackKey},
                                                            {'\'', VellMan_C_MeleeDecisionKey}}});

constexpr int32_t kFightingMode = 2, kAppearing = 94, kAppearing2 = 98, kFalling = 4, kLanding = 5;
constexpr int32_t kWaitsForEnd = 0x04, kKeepsBusy = 0x02, kOrderedBit = 0x10000000, kOrderCobFlag = 4;
constexpr int32_t kOrderMoveBit = 0x2, kOrderMoveBits = 0x6;

AI_tdst_Message &ReturnTracksOrder() { return SlotsCombatActor::mm_CurrentOrder(Self()); }

bool ReturnTracksFinished(OBJ_tdst_GameObject *soldier) { return AI_EvalFunc_ACTActionFinished_C(soldier) != 0; }

// Waits for the running action to let the soldier go; then the weapons come out once and the guard zone is
// checked. Without a combat manager an approaching soldier attacks on its own instead.
bool Ready(OBJ_tdst_GameObject *soldier, bool approach) {
    AI_tdst_Instance *self = Self();
    const int32_t action = VellMan_PlayingAction(soldier);
    if (S::mi_Mode(self) != kFightingMode && action != kAppearing && action != kAppearing2)
        CombatActor::VellEnemy_fn_EnterMode2(soldier);
    if (action == kFalling || action == kLanding) {
        if (!S::mi_ActionReplaceable(self)) return false;
    } else {
        if (S::mi_Mode(self) != kFightingMode || Global::fn_IsPaused()) return false;
        const bool free = S::mi_ActionFlags(self) == kWaitsForEnd ? ReturnTracksFinished(soldier) : S::mi_ActionReplaceable(self);
        if (!free) return false;
    }
    if (approach) {
        int32_t available = 0;
        if (OBJ_tdst_GameObject *combat = g_returnTracksRefs.Object(kReturnTracksKeyCombat)) CombatActor_fn_bIsAvailable(combat, &available);
        if (!available) {
            if (ReturnTracksFinished(soldier)) {
                int32_t attack = -1;
                VellMan_fn_ChooseAttack(soldier, &attack);
                Enemy_fn_StartAction(soldier, attack, 1, 0);
            }
            return false;
        }
    }
    VellMan_fn_AttachWeaponsOnce(soldier);
    Enemy_fn_CheckGuardZone(soldier);
    return true;
}

// What taking any order does: solid for the order, under gravity, no forced move, no attack under way.
void TakeOrder(OBJ_tdst_GameObject *soldier) {
    AI_EvalFunc_COLCobFlagsSetMask_C(soldier, kOrderCobFlag, 0);
    const MATH_tdst_Vector gravity{0.0f, 0.0f, -25.0f};
    AI_EvalFunc_DYNGravitySet_C(soldier, &gravity);
    S::mi_Strafing(Self()) = 0;
    Enemy_fn_ResetAttackState(soldier);
}

void ClearLockedPoint() {
    AI_tdst_Instance *self = Self();
    S::mi_PointLocked(self) = 0;
    S::mv_LockedPoint(self) = {};
    S::mv_PointAxes(self) = {};
}

// The approach order: the order's network and point, the approach track on track 2, no target.
void Approach(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Instance *self = Self();
    const uint32_t network = ReturnTracksOrder().st_Sender.ul_Word;
    VellEnemy_fn_ChangeNetwork(soldier, AIModel_ResolveRef(S::mo_ZoneReference(self)), AIModel_ResolveRef(network));
    S::mo_ZoneReference(self) = network;
    if (!network) AIModel_Trace("AI Error: Approach order without a network");
    S::mv_OrderPoint(self) = {ReturnTracksOrder().af_Vector1[0], ReturnTracksOrder().af_Vector1[1], ReturnTracksOrder().af_Vector1[2]};
    const MATH_tdst_Vector point = S::mv_OrderPoint(self), zero{};
    if (AIModel_VecEqual(&point, &zero)) AIModel_Trace("AI Error: Approach order without a point");
    VellEnemy_fn_SetAttackSource(soldier, &point);
    ClearLockedPoint();
    if (S::mi_ActionReplaceable(self)) S::mi_ActionFlags(self) = 0;
    S::mi_MoveOptions(self) &= ~kOrderMoveBit;
    AI_EvalFunc_AITrackChange_C(2, g_returnTracksRefs.Function(kKeyApproach));
    S::mi_JoinBlocked(self) = 0;
    OBJ_tdst_GameObject *combat = g_returnTracksRefs.Object(kReturnTracksKeyCombat);
    if (AIModel_ResolveRef(S::mo_Target(self)) && combat)
        CombatMgr_fn_SetSlotAttackState(combat, S::mo_Target(self), AIModel_Ref(soldier), 0);
    S::mo_OrderTarget(self) = 0;
    VellEnemy_fn_UpdateTargetVectors(soldier, nullptr);
    S::mi_Fighting(self) = 0;
    S::mi_ActionReplaceable(self) = 1;
    VellMan_PathToBestPosition(soldier);
    CombatActor::VellEnemy_fn_ClearVar28(soldier);
    AI_EvalFunc_AITrackClear_C(4);
}

// The ordered target becomes the target, the old one remembered and the new one's speed its speed history.
void TakeOrderedTarget(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *ordered) {
    AI_tdst_Instance *self = Self();
    S::mo_PreviousTarget(self) = S::mo_Target(self);
    S::mo_Target(self) = S::mo_OrderTarget(self);
    VellEnemy_fn_UpdateTargetVectors(soldier, ordered);
    MATH_tdst_Vector speed{};
    AI_EvalFunc_DYNSpeedGet_C(ordered, &speed);
    CombatActor::VellEnemy_fn_ResetSpeedHistory(soldier, &speed);
    S::mo_OrderTarget(self) = 0;
    S::mi_OrderTargetTaken(self) = 1;
}

// A new order kind walks the soldier to its target's cell; the same kind keeps the point it holds.
void AimAtTarget(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Instance *self = Self();
    const int32_t kind = ReturnTracksOrder().i_Int1, previousKind = SlotsCombatActor::mm_PreviousOrder(self).i_Int1;
    if (kind != previousKind) {
        if (S::mi_ClearMoveBits(self))
            S::mi_MoveOptions(self) &= ~kOrderMoveBits;
        else
            S::mi_MoveOptions(self) |= kOrderMoveBits;
        if (OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_Target(self)))
            S::mv_OrderPoint(self) = VectorOps::PositionOf(target);
        ClearLockedPoint();
        const MATH_tdst_Vector point = S::mv_OrderPoint(self);
        MATH_tdst_Vector cell{};
        AI_EvalFunc_GRIDPosSnap_C(&point, &cell);
        S::mv_TargetCell(self) = cell;
        S::mv_PreviousTargetCell(self) = cell;
        const MATH_tdst_Vector own = VectorOps::PositionOf(soldier);
        MATH_tdst_Vector direction{point.x - own.x, point.y - own.y, point.z - own.z};
        CombatActor::VellEnemy_fn_SetMoveDirection(soldier, &direction);
        AI_EvalFunc_MATHVecNormalize_C(&direction, &direction);
        direction.z = 0.0f;
        S::mv_MoveDirection(self) = direction;
        VellEnemy_fn_SetWantedDirection(soldier, &direction, 0);
    } else if (S::mi_OrderTargetTaken(self)) {
        S::mi_PointLocked(self) = 1;
        S::mv_LockedPoint(self) = {S::mf_TargetPosX(self), S::mf_TargetPosY(self), S::mf_ReferenceHeight(self)};
        S::mv_PointAxes(self) = {1.0f, 1.0f, 0.0f};
    }
}

// The fighting order: the ordered target (the order's own when the ordered one is gone) and its point, then
// the fighting track.
void ReturnTracksFight(OBJ_tdst_GameObject *soldier, bool pending) {
    AI_tdst_Instance *self = Self();
    if (pending) {
        S::mi_StateBits(self) &= ~kOrderedBit;
        if (!AIModel_ResolveRef(S::mo_OrderTarget(self))) {
            S::mo_OrderTarget(self) = ReturnTracksOrder().st_Second.ul_Word;
            if (!S::mo_OrderTarget(self)) AIModel_Trace("AI Error: Fight order without a target");
        }
        CombatActor::VellEnemy_fn_ClearVar28(soldier);
    }
    OBJ_tdst_GameObject *ordered = AIModel_ResolveRef(S::mo_OrderTarget(self));
    if (ordered && ordered == AIModel_ResolveRef(S::mo_Target(self)))
        S::mi_OrderTargetTaken(self) = 1;
    else if (ordered)
        TakeOrderedTarget(soldier, ordered);
    AimAtTarget(soldier);
    S::mo_OrderTarget(self) = 0;
    CombatActor::fn_ClearCombatSlots(soldier);
    VellMan_fn_FollowPath(soldier);
    S::mi_Fighting(self) = 1;
    if (S::mi_ActionFlags(self) != kKeepsBusy) S::mi_ActionReplaceable(self) = 1;
    AI_EvalFunc_AITrackChange_C(2, g_returnTracksRefs.Function(kKeyFighting));
    AI_EvalFunc_AITrackClear_C(4);
}

int Return(bool approach) {
    OBJ_tdst_GameObject *soldier = AI_gpst_CurrentGameObject;
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_returnTracksRefs.Refresh();
    if (!Ready(soldier, approach)) return AIModel_C_TrackDone;
    int32_t pending = 0;
    CombatActor::fn_bHasPendingOrder(soldier, &pending);
    if (pending) TakeOrder(soldier);
    if (approach) {
        if (pending) Approach(soldier);
    } else {
        ReturnTracksFight(soldier, pending != 0);
    }
    return AIModel_C_TrackDone;
}

} // namespace

int VellMan_Track598() { return Return(false); }

int VellMan_Track599() { return Return(true); }
