// The soldier's decision tracks: each frame a present, living soldier
// outside a pause takes a queued order, or decides. In melee it makes way
// for a blocker, plays its taunt, posts itself an approach order when it
// cannot strike, or takes the action chooser's best action by its interrupt
// level; on its approach it joins the attackers and walks to its place,
// posts itself an attack order once it can strike, asks for orders when it
// can neither engage nor chase, or takes the chooser's action for the
// situation. Also the defending and guarding tracks, which tell the combat
// manager the soldier is ready to defend.
#include "logic/combat/VellManDecisions.h"

#include <array>
#include <iterator>

#include "VellManLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatOrder.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/VellManDefence.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/EnemyState.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManChoice.h"
#include "logic/combat/VellManSupport.h"
#include "logic/combat/VellManFrame.h"
#include "logic/combat/VellManPath.h"
#include "logic/combat/VellManPlacement.h"
#include "logic/combat/VellManPredicates.h"
#include "logic/combat/VellManQueries.h"
#include "logic/hero/VantorActorMessage.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatOrders.h"
#include "logic/shared/EnemyUtilities.h"
#include "logic/shared/Global.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

constexpr int32_t kPresent = 2, kNoAction = -1, kListed = 10;
constexpr int32_t kAttackBits = 0x1c, kStrikeBits = 0xf00, kApproaching = 0x40, kMayBlock = 0x1000;
constexpr int32_t kKeep = 0x2000000, kFinishFirst = 0x4000000, kReplaceable = 0x8000000;
constexpr int32_t kStays = 20, kSoon = 5, kEarly = 3;
constexpr float kNear = 6.0f, kNearWithoutRow = 10.0f, kWayAngle = 3.141593f, kNoActionGrace = 0.5f;
constexpr uint32_t kRestart = 0x80000000u;

enum { kKeyCombat, kKeyMakeWay, kKeys };
RefCache<kKeys> g_refs(std::array<AIModel_tdst_Key, kKeys>{{{'(', AIModel_C_Key_CombatManager},
                                                            {'\'', CombatActor::C_OrderTrackKind3}}});

bool ManagerAvailable() {
    int32_t available = 0;
    if (OBJ_tdst_GameObject *combat = g_refs.Object(kKeyCombat)) CombatActor_fn_bIsAvailable(combat, &available);
    return available != 0;
}

// The class word keeps the action word's top byte; a word written whole (after a script) compares as it is.
bool ClassHas(int32_t mask) {
    const uint32_t word = uint32_t(S::mi_WaveComboByte(Self()));
    return ((word < 0x100 ? word << 24 : word) & uint32_t(mask)) != 0;
}

bool DecisionsFinished(OBJ_tdst_GameObject *soldier) { return AI_EvalFunc_ACTActionFinished_C(soldier) != 0; }

bool CurrentIsListed() {
    const int32_t current = S::mi_RequestedAction(Self()) & 0xffff;
    for (int32_t i = 0; i < kListed; ++i)
        if (S::ai_ListedActions(Self(), i) != 0 && S::ai_ListedActions(Self(), i) == current) return true;
    return false;
}

// The target message takes the two values and is stored; the manager counts the request (the count the actor
// lesson follows).
void RequestOrders(OBJ_tdst_GameObject *soldier, int32_t a, int32_t b) {
    CombatActor::fn_UpdateTargetMessage(soldier, a, b);
    CombatActor::fn_StoreTargetMessage(soldier);
    if (OBJ_tdst_GameObject *combat = g_refs.Object(kKeyCombat)) CombatMgr_fn_IncrementCounters(combat);
}

// The order in the soldier's own queue becomes its target message.
void PostToSelf(OBJ_tdst_GameObject *soldier, const AI_tdst_Message &order, int32_t second = 0) {
    CombatActor::fn_PostCombatOrder(soldier, &order);
    RequestOrders(soldier, 0, second);
}

// The frames of a present, living soldier outside a pause; a waiting order is taken before anything else.
bool Decides(OBJ_tdst_GameObject *soldier) {
    int32_t dead = 0;
    Enemy_fn_IsDead(soldier, &dead);
    return !Global::fn_IsPaused() && !dead && S::mi_PresenceState(Self()) == kPresent;
}

// A found action is applied at once; with none, the soldier waits up to the grace time before it is traced.
void ApplyOrWait(OBJ_tdst_GameObject *soldier, int32_t action) {
    AI_tdst_Instance *self = Self();
    if (action != kNoAction) {
        Enemy_fn_StartAction(soldier, action, 0, 0);
        S::mf_NoActionSince(self) = 0.0f;
        return;
    }
    const float now = AI_EvalFunc_TIMEGet_C();
    if (S::mf_NoActionSince(self) == 0.0f) {
        S::mf_NoActionSince(self) = now;
    } else if (now - S::mf_NoActionSince(self) > kNoActionGrace) {
        S::mf_NoActionSince(self) = 0.0f;
        AIModel_Trace("AI Error: No action available for the soldier");
    }
}

// A new action, or one whose class must be replayed, goes into the attack history and plays once the running
// behaviour lets go; true when it played.
bool ChangeAction(OBJ_tdst_GameObject *soldier, int32_t action) {
    AI_tdst_Instance *self = Self();
    if (action == kNoAction || !S::mi_BehaviourDone(self)) return false;
    if (action == S::mi_RequestedAction(self) && !(uint32_t(action) & 0x6000000u)) return false;
    CombatActor::fn_PushAttackHistory(soldier, action);
    Enemy_fn_StartAction(soldier, action, 0, 0);
    return true;
}

void PostHerosMessage(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Message order{};
    Vantor_fn_BuildActorMessage(soldier, &order, 1);
    PostToSelf(soldier, order);
}

// Step 4.1: the way check, the taunt and the hero's order; true when the frame ends there.
bool KeepsOutOrEnds(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *combat = g_refs.Object(kKeyCombat);
    int32_t keepOut = 0;
    if (combat) CombatMgr_fn_bMustKeepOut(combat, &keepOut, AIModel_Ref(soldier));
    if (keepOut) return false;
    VellEnemy_fn_UpdateTargetVectors(soldier, nullptr);
    S::mv_TargetCell(self) = {};
    S::mv_PreviousTargetCell(self) = {};
    MATH_tdst_Vector zone{};
    if (OBJ_tdst_GameObject *reference = AIModel_ResolveRef(S::mo_ZoneReference(self)))
        AI_EvalFunc_OBJPosGet_C(reference, &zone);
    MATH_tdst_Vector push{};
    int32_t options = 0;
    Enemy_fn_GetPushVector(soldier, &push);
    Enemy_fn_GetDefenceOptions(soldier, &options);
    uint32_t blocker = 0;
    const MATH_tdst_Vector at = S::mv_Position(self);
    if (combat)
        VellEnemy_fn_FindBlocker(combat, &blocker, 0, AIModel_Ref(soldier), &at, &push, kWayAngle,
                                 zone.z + S::mf_ZoneLow(self), zone.z + S::mf_ZoneHigh(self), options);
    S::mo_Blocker(self) = blocker;
    if (AIModel_ResolveRef(blocker)) {
        AI_EvalFunc_AITrackChange_C(4, g_refs.Function(kKeyMakeWay));
        return true;
    }
    int32_t taunts = 0;
    Enemy_fn_IsBelowChance(soldier, &taunts, AI_EvalFunc_MATHRandFloat_C(0.0f, 100.0f));
    if (taunts) {
        int32_t taunt = kNoAction;
        VellEnemy_fn_GetAction41(soldier, &taunt);
        if (taunt == kNoAction) {
            AIModel_Trace("AI Error: No taunt registered (action 41)");
            return true;
        }
        Enemy_fn_StartAction(soldier, taunt, 0, 0);
        return true;
    }
    if (!ManagerAvailable()) return false;
    PostHerosMessage(soldier);
    return true;
}

// Step 4.3: a soldier that cannot strike from its place orders itself to go for its target.
bool OrdersApproach(OBJ_tdst_GameObject *soldier, uint32_t target) {
    AI_tdst_Instance *self = Self();
    int32_t canBlock = 0, inPlace = 0;
    Enemy_fn_CanBlock(soldier, &canBlock, 0);
    if (canBlock) return false;
    S::mi_NoBlockMark(self) = 1;
    OBJ_tdst_GameObject *combat = g_refs.Object(kKeyCombat);
    if (combat) ActorModel_fn_GetTargetPosition(combat, target, &S::mv_LookPoint(self));
    Enemy_fn_IsInStrikePosition(soldier, &inPlace);
    if (inPlace) return false;
    if (CurrentIsListed() && !DecisionsFinished(soldier)) return false;
    const float near = S::mi_LayoutRow(self) == -1 ? kNearWithoutRow : kNear;
    int32_t attacking = 0, canEngage = 0;
    if (combat) VellEnemy_fn_bIsInAttackMode(combat, &attacking, target);
    Enemy_fn_CanEngage(soldier, &canEngage, target, S::mi_LayoutRow(self));
    if (!(S::mf_Distance(self) > near || attacking || !canEngage) || !ManagerAvailable()) return false;
    S::mi_BehaviourFlags(self) |= kApproaching;
    AI_tdst_Message order{};
    CombatOrder_fn_BuildKind2(soldier, &order, target);
    PostToSelf(soldier, order);
    return true;
}

// Steps 4.5 and 4.7: the chooser's best action, taken by its interrupt level and the running class.
void TakeBestAction(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Instance *self = Self();
    int32_t best = kNoAction, level = kStays;
    VellEnemy_fn_GetBestAction(soldier, &best);
    VellEnemy_fn_GetChangeLevel(soldier, &level, best);
    const int32_t current = S::mi_RequestedAction(self);
    bool refused = false;
    if (ClassHas(kKeep)) {
        if (level == kStays) {
            refused = current != kNoAction && !DecisionsFinished(soldier);
            level = kSoon;
        } else {
            S::mi_BehaviourDone(self) = 1;
            if (S::mi_DestinationPending(self)) VellEnemy_fn_DropSpecialOrder(soldier);
        }
    } else if (ClassHas(kFinishFirst)) {
        if (DecisionsFinished(soldier) || level < kEarly) {
            // The targets a blow has struck go only with the blow: one that plays on would strike them again.
            if (DecisionsFinished(soldier) || S::mi_BehaviourDone(self)) CombatActor::fn_ClearCombatSlots(soldier);
            if (level == kStays) level = kSoon;
        } else {
            refused = true;
        }
    } else if (!ClassHas(kReplaceable)) {
        ApplyOrWait(soldier, best);
        return;
    } else if (level != kStays) {
        S::mi_BehaviourDone(self) = 1;
    } else if (best != current && S::mi_BehaviourDone(self)) {
        level = kSoon;
    }
    if ((S::mi_OnPath(self) || !S::mo_Target(self)) && S::mi_PathIndex(self) != -1) {
        const MATH_tdst_Vector point = S::av_PathPoints(self, S::mi_PathIndex(self));
        VellEnemy_fn_SetAttackSource(soldier, &point);
    } else if (AIModel_ResolveRef(S::mo_Target(self))) {
        // Off his path he fights facing his target: his strikes and his steps are taken along his sight, and
        // the place the approach left him aiming at may lie behind him once he has closed in.
        const MATH_tdst_Vector target = S::mv_TargetPosition(self);
        VellEnemy_fn_SetAttackSource(soldier, &target);
    }
    if (level == kStays || refused || ChangeAction(soldier, best)) return;
    if (best != kNoAction && best == current && S::mi_BehaviourDone(self) && AI_EvalFunc_ACTItemWordTest_C(soldier, 1))
        Enemy_fn_StartAction(soldier, int32_t(uint32_t(best) | kRestart), 0, 0);
}

} // namespace

void VellMan_fn_MarkDefendReady(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Instance *self = Self();
    g_refs.Refresh();
    const uint32_t target = S::mo_Target(self);
    if (!target) return;
    int32_t canBlock = 0;
    Enemy_fn_CanBlock(soldier, &canBlock, 1);
    OBJ_tdst_GameObject *combat = g_refs.Object(kKeyCombat);
    if (canBlock && !S::mi_NoBlockMark(self) && (S::mi_BehaviourFlags(self) & kMayBlock) && combat)
        CombatMgr_fn_SetDefendReady(combat, AIModel_Ref(soldier), target, 1);
}

int VellMan_DefendingTrack() {
    OBJ_tdst_GameObject *soldier = AI_gpst_CurrentGameObject;
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_refs.Refresh();
    S::mi_BehaviourDone(self) = ClassHas(kKeep | kFinishFirst) ? 0 : 1;
    Enemy_fn_CheckGuardZone(soldier);
    if (DecisionsFinished(soldier)) {
        S::mi_BehaviourDone(self) = 1;
        return AIModel_C_TrackDone;
    }
    VellMan_fn_MarkDefendReady(soldier);
    return AIModel_C_TrackDone;
}

int VellMan_GuardingTrack() {
    OBJ_tdst_GameObject *soldier = AI_gpst_CurrentGameObject;
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    g_refs.Refresh();
    S::mi_BehaviourDone(Self()) = 1;
    Enemy_fn_CheckGuardZone(soldier);
    VellMan_fn_MarkDefendReady(soldier);
    return AIModel_C_TrackDone;
}

int VellMan_MeleeDecisionTrack() {
    OBJ_tdst_GameObject *soldier = AI_gpst_CurrentGameObject;
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_refs.Refresh();
    if (!Decides(soldier)) return AIModel_C_TrackDone;
    int32_t waiting = 0;
    CombatActor::fni_IsNextOrderWaiting(soldier, &waiting);
    if (waiting) {
        CombatActor::fn_ClearCombatSlots(soldier);
        CombatActor::fn_StoreTargetMessage(soldier);
        return AIModel_C_TrackDone;
    }
    VellMan_fn_FollowPath(soldier);
    if ((S::mi_BehaviourFlags(self) & kAttackBits) && (S::mi_BehaviourFlags(self) & kStrikeBits))
        CombatActor::fn_ClearCombatSlots(soldier);
    if (Global::fn_IsPaused() || S::mi_HitReaction(self) == 1) return AIModel_C_TrackDone;

    const uint32_t target = S::mo_Target(self);
    if (!AIModel_ResolveRef(target) || S::mi_Disengaged(self) == 1) {
        OBJ_tdst_GameObject *combat = g_refs.Object(kKeyCombat);
        if (target && combat) CombatMgr_fn_RemoveAttacker(combat, AIModel_Ref(soldier));
        VellEnemy_fn_UpdateTargetVectors(soldier, nullptr);
        if (ManagerAvailable()) PostHerosMessage(soldier);
        return AIModel_C_TrackDone;
    }
    if (KeepsOutOrEnds(soldier)) return AIModel_C_TrackDone;
    VellMan_fn_GoToLayoutPosition(soldier);
    if (OrdersApproach(soldier, target)) return AIModel_C_TrackDone;

    OBJ_tdst_GameObject *combat = g_refs.Object(kKeyCombat);
    int32_t groupState = -1;
    if (OBJ_tdst_GameObject *group = AIModel_ResolveRef(S::mo_Group(self))) {
        fni_GetActorState(group, &groupState);
        if (groupState == 0) {
            if (AI_EvalFunc_AIGlobalGet_C(0) == AIModel_ResolveRef(target)) Enemy_fn_SetStateWord(group, 1);
            if (combat) VellEnemy_fn_StampAttackTime(combat, target);
        }
    }
    if (combat) CombatManager_fn_CountAttacker(combat, AIModel_ResolveRef(target));
    TakeBestAction(soldier);
    return AIModel_C_TrackDone;
}

namespace {

// Step 5 of the approach: where the soldier stands against its path point; true when the frame ends there
// (the soldier asked for orders).
bool PlacesOrAsks(OBJ_tdst_GameObject *soldier, uint32_t target, bool inRange) {
    AI_tdst_Instance *self = Self();
    int32_t hasPath = 0;
    Enemy_fn_HasPathTarget(soldier, &hasPath);
    if (hasPath && !inRange) return false;
    const bool available = ManagerAvailable();
    MATH_tdst_Vector place{};
    int32_t path = -1;
    if (inRange) {
        if (available) {
            Enemy_fn_GetBestTargetPosition(soldier, AIModel_ResolveRef(target), &place);
            Enemy_fn_CheckPathTo(soldier, &path, &place);
        }
        return false;
    }
    int32_t canEngage = 0;
    Enemy_fn_CanEngage(soldier, &canEngage, target, S::mi_LayoutRow(self));
    if (canEngage) {
        if (available) Enemy_fn_GetBestTargetPosition(soldier, AIModel_ResolveRef(S::mo_ZoneReference(self)), &place);
        const bool timerRuns = S::mi_AttackTimerEnabled(self) != 0, present = S::mi_PresenceState(self) == kPresent;
        if (S::mi_PathIndex(self) != -1 || timerRuns || !present || VectorOps::IsZero(place)) return false;
    }
    if (!available) return false;
    RequestOrders(soldier, 1, 0);
    return true;
}

// Step 6 of the approach: the chooser's action for the situation, by the running class; -1 for none.
int32_t ActionForSituation(OBJ_tdst_GameObject *soldier) {
    const int32_t current = S::mi_RequestedAction(Self());
    int32_t action = kNoAction;
    if (ClassHas(kKeep | kReplaceable)) {
        VellEnemy_fn_GetActionFor(soldier, &action, current, 0);
    } else if (ClassHas(kFinishFirst)) {
        if (!DecisionsFinished(soldier)) return current;
        VellEnemy_fn_GetActionFor(soldier, &action, current, 1);
        if (action == kNoAction) AIModel_Trace("AI Error: No action to restart for the soldier");
    } else {
        VellEnemy_fn_GetActionFor(soldier, &action, kNoAction, 0);
    }
    return action;
}

} // namespace

void VellMan_fn_TakeActionForSituation(OBJ_tdst_GameObject *soldier, int32_t inRange) {
    S::Procedure scope(soldier);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    const int32_t action = ActionForSituation(soldier);
    if (!ClassHas(kKeep | kFinishFirst | kReplaceable)) {
        ApplyOrWait(soldier, action);
        return;
    }
    int32_t level = kStays;
    VellEnemy_fn_GetChangeLevel(soldier, &level, action);
    if (S::mi_PathIndex(self) == -1 || inRange) {
        const MATH_tdst_Vector layout = S::mv_LayoutPosition(self);
        const MATH_tdst_Vector chosen = S::mv_TargetPosition(self);
        if (!VectorOps::IsZero(layout))
            VellEnemy_fn_SetAttackSource(soldier, &layout);
        else if (!VectorOps::IsZero(chosen))
            VellEnemy_fn_SetAttackSource(soldier, &chosen);
    }
    if (level != kStays) ChangeAction(soldier, action);
}

int VellMan_ApproachDecisionTrack() {
    OBJ_tdst_GameObject *soldier = AI_gpst_CurrentGameObject;
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_refs.Refresh();
    if (!Decides(soldier)) return AIModel_C_TrackDone;
    OBJ_tdst_GameObject *combat = g_refs.Object(kKeyCombat);
    const uint32_t target = S::mo_Target(self);
    if (target && combat) CombatManager_fn_CountAttacker(combat, AIModel_ResolveRef(target));
    int32_t waiting = 0;
    CombatActor::fni_IsNextOrderWaiting(soldier, &waiting);
    if (waiting && ManagerAvailable()) {
        CombatActor::fn_StoreTargetMessage(soldier);
        return AIModel_C_TrackDone;
    }

    VellMan_fn_FollowPath(soldier);
    int32_t canEngage = 0;
    Enemy_fn_CanEngage(soldier, &canEngage, target, S::mi_LayoutRow(self));
    if (canEngage) {
        int32_t defends = 0, taken = 0;
        Enemy_fn_ShouldDefend(soldier, &defends);
        if (!defends) Enemy_fn_JoinAttackers(soldier, &taken, target);
        if (!defends && ManagerAvailable()) {
            if (!taken) {
                RequestOrders(soldier, 1, 0);
                return AIModel_C_TrackDone;
            }
            VellEnemy_fn_UpdateTargetVectors(soldier, AIModel_ResolveRef(S::mo_Blocker(self)));
            S::mo_Blocker(self) = 0;
            MATH_tdst_Vector place{};
            int32_t path = -1;
            Enemy_fn_GetBestTargetPosition(soldier, AIModel_ResolveRef(S::mo_ZoneReference(self)), &place);
            Enemy_fn_CheckPathTo(soldier, &path, &place);
            VellMan_fn_FollowPath(soldier);
        }
    } else {
        int32_t chases = 0;
        Enemy_fn_MayChase(soldier, &chases);
        if (!chases && ManagerAvailable()) {
            RequestOrders(soldier, 1, 1);
            return AIModel_C_TrackDone;
        }
    }

    VellMan_fn_FollowPath(soldier);
    int32_t inPlace = 0;
    Enemy_fn_IsInStrikePosition(soldier, &inPlace);
    if (inPlace && ManagerAvailable()) {
        AI_tdst_Message order{};
        CombatOrder_fn_BuildKind3(soldier, &order, target);
        PostToSelf(soldier, order, 1);
        // The manager's availability is its answer to whether it takes an attack now: an attack order claims the
        // rest of its frame. Approach orders and requests for the hero's order claim nothing: were they to, the
        // soldiers met first in a crowd would take every frame the manager is free, and those behind them would
        // neither pursue nor plan their way, nor ever strike.
        if (combat) CombatMgr_fn_SetBusy(combat);
        return AIModel_C_TrackDone;
    }
    int32_t inRange = 0;
    Enemy_fn_IsInRange(soldier, &inRange);
    if (PlacesOrAsks(soldier, target, inRange != 0)) return AIModel_C_TrackDone;

    VellMan_fn_TakeActionForSituation(soldier, inRange);
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kRows[] = {{VellMan_C_MeleeDecisionKey, VellMan_MeleeDecisionTrack},
                                     {VellMan_C_ApproachDecisionKey, VellMan_ApproachDecisionTrack},
                                     {VellMan_C_DefendingTrackKey, VellMan_DefendingTrack},
                                     {VellMan_C_GuardingTrackKey, VellMan_GuardingTrack}};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, SlotsVellMan::Info().ul_Words};

} // namespace

void VellManDecisions_Register() { AI_RegisterCompiledList(&g_list); }
