/*
 * Keeps an enemy's combat orders moving, turns its weapon and body contacts into hits, and serves
 * the combat manager's attack slots and stamps. An order enters through fn_PostCombatOrder, waits
 * in am_Orders, is picked by fn_UpdateTargetMessage, and becomes current in fn_StoreTargetMessage,
 * which also switches the AI track. Contacts found by fn_ScanTargets pass to fn_TakeTarget, which
 * shares the taken-target list with it, so an entry stays passed over until fn_ClearCombatSlots
 * empties that list. Enemy procedures read their state through S and manager procedures through M,
 * so the object passed first must match the layout its procedure opens.
 */
#include "logic/combat/VellManSupport.h"
#include "logic/combat/VellManVisuals.h"
#include "logic/combat/VellManPlacement.h"
#include "logic/shared/CombatOrders.h"

#include <cmath>

#include "CombatActorLayout.h"
#include "CombatMgrLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/collision/COLbv.h"
#include "ai/builtins/AIsound.h"
#include "ai/builtins/AImaths.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/VellManHurt.h"
#include "logic/combat/VellManFrame.h"
#include "logic/hero/VantorActorMessage.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatDecisions.h"
#include "logic/shared/WellKnown.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

namespace CombatActor {

namespace {

using S = SlotsCombatActor;
using M = SlotsCombatMgr;
using Msg = AI_tdst_Message;

constexpr int32_t kWeapons = 3, kTargets = 2, kTimers = 4, kAllies = 20, kBodies = 24;
constexpr int32_t kShortList = 5, kLongList = 20, kRunsAi = 0x40000, kLayoutSlots = 5;
constexpr float kOrderLife = 10.0f, kBodyRange = 9999.0f, kWord1543 = 7.0f;
constexpr uint32_t kBodyModel = 0x0800146e;
// The result of OBJ_Destroy_C that counts as success; fn_HideOrDestroyWeapons stops its loop on
// any other value.
constexpr int32_t kDestroyed = 1000;
// The object filter that lets every object through (any identity bit).
constexpr int32_t kAnyObject = -1;

// These enumerators are positions in the table of g_combatOrdersRefs below, and kKeys gives its
// size. Adding or moving one means making the same change in the table, or lookups return the
// wrong reference.
enum {
    kKeyTrack1,
    kKeyTrack2,
    kKeyTrack3,
    kKeyBody,
    kCombatOrdersKeyCombat,
    kSoundBlocked,
    kKeys
};
RefCache<kKeys> g_combatOrdersRefs({{{'\'', C_OrderTrackKind1},
                         {'\'', C_OrderTrackKind2},
                         {'\'', C_OrderTrackKind3},
                         {'*', kBodyModel},
                         {'(', AIModel_C_Key_CombatManager},
                         {'/', 0xf0030040}}});
// fn_ClearCombatSlots and fn_ClearHitList repeat the first two sizes as the literals 10 and 5, so
// a change here has to be made there too.
constexpr int32_t kTakenTargets = 10, kHitList = 5, kHitAction = 92, kSoundGroup = 2;
// kNotHittable is a mask of two bits, 0x40 and 0x04; either one in the manager's status makes
// fn_ScanTargets skip the object.
constexpr int32_t kScanZone = 3, kScanned = 25, kNotHittable = 0x44;
// The cosine of about 20 degrees, compared with the dot product of the actor's sight and the unit
// direction to an object.
constexpr float kNarrowFront = 0.9396929f;

// Any kind other than 1 or 2 yields the third track, so callers check for the range 1 to 3 before
// asking.
AI_tdst_Function *OrderTrack(int32_t kind) {
    g_combatOrdersRefs.Refresh();
    return kind == 1 ? g_combatOrdersRefs.Function(kKeyTrack1) : kind == 2 ? g_combatOrdersRefs.Function(kKeyTrack2)
                                                                : g_combatOrdersRefs.Function(kKeyTrack3);
}

// A zero id is what marks a message as empty. Orders are dropped by clearing the id alone, so the
// other words keep their old values and mean nothing by themselves.
bool Waiting(const Msg &m) { return m.i_Id != 0; }

// These three refer to the message inside the instance, not to a copy, and work on Self(), so they
// may be used only while the enemy's Procedure scope is open.
Msg &Next() { return S::mm_NextOrder(Self()); }
Msg &Current() { return S::mm_CurrentOrder(Self()); }
Msg &Previous() { return S::mm_PreviousOrder(Self()); }

OBJ_tdst_GameObject *CombatOrdersWeapon(int32_t i) { return AIModel_ResolveRef(S::mo_Weapons(Self(), i)); }

// The index of the actor (codes resolved) among the manager's two targets, or -1 after the trace.
int32_t TargetIndex(uint32_t actor) {
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(actor);
    // The test of object matters: an actor that does not resolve is null, as an empty target entry
    // may be, and would otherwise match that entry instead of giving -1.
    for (int32_t i = 0; object && i < kTargets; ++i)
        if (AIModel_ResolveRef(M::mt_Targets(Self(), i)) == object) return i;
    AIModel_Trace("Invalid actor. Not found in MAtrixLayout");
    return -1;
}

} // namespace

// Offers the order to fn_ReplaceCombatOrder first, then puts it in the first empty slot. The two
// traces do not stop it: with five orders held, one of them of kind 2, the new order still
// overwrites a replaceable one and the count stays 5.
void fn_PostCombatOrder(OBJ_tdst_GameObject *actor, const Msg *order) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    if (order->i_Id != C_CombatOrderId) AIModel_Trace("Invalid use of the Combat Order message");
    if (S::mi_OrderCount(self) >= C_PendingOrders) AIModel_Trace("No more place for message");
    int32_t replaced = 0;
    fn_ReplaceCombatOrder(actor, &replaced, order);
    if (replaced) return;
    // A full queue loses the order; the count keeps to the orders held, so the queue reads empty again once they go.
    // An empty message (an order its builder could not make) holds no slot, so it is not counted either.
    if (!Waiting(*order)) return;
    for (int32_t slot = 0; slot < C_PendingOrders; ++slot) {
        Msg &pending = S::am_Orders(self, slot);
        if (Waiting(pending)) continue;
        pending = *order;
        ++S::mi_OrderCount(self);
        // Set only when a free slot was filled; an order that replaced a pending one returned
        // earlier and leaves the flag as it was.
        S::mi_OrderQueued(self) = 1;
        return;
    }
}

// Slots are walked in order, and the first one of the same id with a kind from 1 to 5 decides.
// With kinds 3, 1 the new order overwrites slot 0; with kinds 1, 3 the walk ends at slot 0 and
// nothing is replaced, so the caller queues the order in a free slot. The count is left alone,
// since the number held does not change.
void fn_ReplaceCombatOrder(OBJ_tdst_GameObject *actor, int32_t *out, const Msg *order) {
    S::Procedure scope(actor);
    *out = 0;
    if (S::mi_OrderCount(Self()) == 0) return;
    for (int32_t slot = 0; slot < C_PendingOrders; ++slot) {
        Msg &pending = S::am_Orders(Self(), slot);
        if (pending.i_Id != order->i_Id) continue;
        if (pending.i_Int1 == 1) return;
        if (pending.i_Int1 >= 2 && pending.i_Int1 <= 5) {
            pending = *order;
            *out = 1;
            return;
        }
    }
}

// Puts the kind's function on track 4 and clears track 2, the one fn_StartOrderTrack later fills
// with the same function. The kind is read from the message passed in, not from the current order.
void fn_ApplyCombatOrder(OBJ_tdst_GameObject *actor, const Msg *order) {
    S::Procedure scope(actor);
    if (order->i_Id != C_CombatOrderId) AIModel_Trace("Invalid Message");
    const int32_t kind = order->i_Int1;
    if (kind >= 1 && kind <= 3) {
        AI_EvalFunc_AITrackChange_C(4, OrderTrack(kind));
        AI_EvalFunc_AITrackClear_C(2);
    } else {
        AIModel_Trace("AI Error: Unknown Transition Behavior to used");
    }
    // Recorded for an unknown kind as well, so mi_OrderKind can hold a value outside 1 to 3
    // although no track was changed.
    S::mi_OrderKind(Self()) = kind;
}

// Works from the current order, so fn_StoreTargetMessage must have promoted one first; a kind
// outside 1 to 3 changes nothing and is not traced.
void fn_StartOrderTrack(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    const int32_t kind = Current().i_Int1;
    if (kind >= 1 && kind <= 3) AI_EvalFunc_AITrackChange_C(2, OrderTrack(kind));
}

void fni_HasCurrentOrder(OBJ_tdst_GameObject *actor, int32_t *out) {
    S::Procedure scope(actor);
    *out = Waiting(Current());
}

void fni_IsNextOrderWaiting(OBJ_tdst_GameObject *actor, int32_t *out) {
    S::Procedure scope(actor);
    *out = Waiting(Next());
}

void fn_GetNextOrderWaiting(OBJ_tdst_GameObject *actor, int32_t *out) { fni_IsNextOrderWaiting(actor, out); }

// Moves current to previous, then next to current, in that order so that the old current order is
// not lost. While a current order is held, a waiting next order is needed to displace it.
// mi_OrderReplaced tells afterwards whether this call made the change.
void fn_StoreTargetMessage(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    S::mi_OrderReplaced(self) = 0;
    const int32_t kind = Next().i_Int1;
    if ((!Waiting(Current()) || Waiting(Next())) && kind >= 1 && kind <= 3) {
        Previous() = Current();
        Current() = Next();
        // Kind 1 leaves mo_OrderTarget as it was; kinds 2 and 3 take it from the order's second
        // word. A target that does not resolve is traced, yet the order is still applied.
        if (kind != 1) {
            S::mo_OrderTarget(self) = Current().st_Second.ul_Word;
            if (!AIModel_ResolveRef(S::mo_OrderTarget(self))) AIModel_Trace("AI Error: Combat order without a target");
        }
        S::mi_OrderReplaced(self) = 1;
    }
    if (S::mi_OrderReplaced(self) != 1) return;
    fn_ApplyCombatOrder(actor, &Current());
    // Emptied once its contents are in the current order, so that the same order is not promoted
    // again while that one is held.
    Next().i_Id = 0;
}

// Has two sources. With an empty queue or a refresh, the order is built straight into the next
// slot, unless a current order exists and no refresh was asked. Otherwise the queue is searched
// and one order at most leaves it.
void fn_UpdateTargetMessage(OBJ_tdst_GameObject *actor, int32_t refresh, int32_t byKind) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    if (S::mi_OrderCount(self) == 0 || refresh) {
        if (!(Waiting(Current()) && refresh == 0)) Vantor_fn_BuildActorMessage(actor, &Next(), 1);
        return;
    }
    int32_t floor = 0;
    // With byKind set, the search starts from the kind of the next order, or else of the current
    // one, so lower kinds stay queued: with a current kind 3 and no next order, a pending kind 2
    // is not chosen.
    if (byKind) floor = Waiting(Next()) ? Next().i_Int1 : Waiting(Current()) ? Current().i_Int1 : 0;
    Msg *choice = nullptr;
    for (int32_t slot = 0; slot < C_PendingOrders; ++slot) {
        Msg &pending = S::am_Orders(self, slot);
        if (!Waiting(pending)) continue;
        // Old orders are dropped during this search, not by a timer of their own. An order stamped
        // 100 goes at 110.5 but is still kept at exactly 110. The count falls together with the
        // cleared id, as the empty-queue test relies on it.
        if (S::mi_OrdersExpire(self) && AI_EvalFunc_TIMEGet_C() - pending.f_Float1 > kOrderLife) {
            pending.i_Id = 0;
            --S::mi_OrderCount(self);
        } else if (pending.i_Int1 >= floor) {
            // The floor rises to each choice and equal kinds pass, so the highest kind wins and
            // the later slot wins a tie: kinds 2, 3, 1, 3 give the fourth slot.
            choice = &pending;
            floor = pending.i_Int1;
        }
    }
    if (!choice) return;
    // An order of the current kind goes straight into the current slot, bypassing the next slot
    // and fn_ApplyCombatOrder, so the track is not changed again. The target vectors are
    // recomputed only if the target word differs from the previous order's.
    if (choice->i_Int1 == Current().i_Int1) {
        Previous() = Current();
        Current() = *choice;
        if (Current().st_Second.ul_Word != Previous().st_Second.ul_Word) {
            VellEnemy_fn_UpdateTargetVectors(actor, AIModel_ResolveRef(Current().st_Second.ul_Word));
            MATH_tdst_Vector best{};
            Enemy_fn_GetBestTargetPosition(actor, AIModel_ResolveRef(S::mo_ZoneReference(self)), &best);
        }
    } else {
        Next() = *choice;
    }
    // choice points into the queue, so its slot may be emptied only after the order has been
    // copied out.
    choice->i_Id = 0;
    --S::mi_OrderCount(self);
}

// The manager's count, the taken list and the engagement all happen before permission is checked,
// so a refused target is still recorded and engaged; it just gets no blow, sound or reaction from
// here.
void fn_TakeTarget(OBJ_tdst_GameObject *actor, OBJ_tdst_GameObject *target) {
    S::Procedure scope(actor);
    if (!target) return;
    g_combatOrdersRefs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *combat = g_combatOrdersRefs.Object(kCombatOrdersKeyCombat);
    if (combat) CombatManager_fn_CountAttacker(combat, target);
    // A locked target needs no permission. Otherwise the manager decides by target and side, and
    // without a manager the answer stays 0.
    int32_t may = 1;
    if (S::mi_TargetLocked(self) == 0) {
        int32_t side = 0;
        Enemy_fn_GetDispatchValue4(actor, &side);
        may = 0;
        if (combat) ActorModel_fn_Dispatch4(combat, &may, AIModel_Ref(target), side);
    }
    // Two passes, so that a target already listed does not take a second entry. Free means a
    // stored 0: a reference that no longer resolves keeps its place until fn_ClearCombatSlots.
    bool recorded = false;
    for (int32_t i = 0; i < kTakenTargets && !recorded; ++i) {
        uint32_t &entry = S::mo_TakenTargets(self, i);
        if (AIModel_ResolveRef(entry) == target) recorded = true;
    }
    for (int32_t i = 0; i < kTakenTargets && !recorded; ++i) {
        uint32_t &entry = S::mo_TakenTargets(self, i);
        if (entry != 0) continue;
        entry = AIModel_Ref(target);
        recorded = true;
    }
    if (!recorded) AIModel_Trace("ZDE history is out of bound. Need to use a bigger array");
    VellEnemy_fn_EngageTarget(actor, target);
    if (!may) return;
    int32_t reaction = 0;
    if (combat) ActorModel_fn_Dispatch(combat, &reaction, AIModel_Ref(target));
    S::mi_HitReaction(self) = reaction;
    const int32_t item = AI_EvalFunc_ACTItemWordGet_C(actor);
    // The guard holds for these three reactions only when bits 10 and 11 of the actor's item word
    // are both clear; either bit lets the blow through.
    const bool guarded = (reaction == 70 || reaction == 230 || reaction == 512) && !(item & 0xc00);
    if (AI_EvalFunc_ACTCurrentActionGet_C(actor) != kHitAction && guarded) {
        // The level is bits 7 to 9 of the item word: 0x180 gives 3. Bits 10 and 11, tested above,
        // lie outside the mask.
        const int32_t level = (item >> 7) & 7;
        VellMan_fn_SendAttackFromAction(actor, AIModel_Ref(target));
        // The hit sounds by level are the soldier's voices by kind: levels 0, 2 and 3 their own, every other
        // level (1 and 4 to 7, which the list of levels leaves out) the voice of any other kind.
        Enemy_fn_PlayVoice(actor, target, level);
        // The hit flags and the glow are switched off before the action changes, so the
        // interrupted blow leaves no weapon marked as hitting during the rebound.
        VellEnemy_fn_ResetWeaponFlags(actor);
        fn_SetWeaponsState(actor, 0);
        fn_EmitAttackTrail(actor);
        fn_SetAction(actor, kHitAction);
        fn_UpdateActionTimer(actor);
        return;
    }
    // A target out of guard, or a blow its guard cannot stop, takes the blow as well: its own hurt handling
    // decides what the blow does to it; only a guard the blow meets makes the actor rebound.
    if (!guarded) VellMan_fn_SendAttackFromAction(actor, AIModel_Ref(target));
    // Reached for an unguarded target, and also for a guarded one met while action 92 is already
    // running; the latter is sent no blow.
    AI_EvalFunc_SNDCall_C(actor, kSoundGroup, g_combatOrdersRefs.Value(kSoundBlocked));
    // The preset -1 means no listed action, and then the current action goes on. Only the low 16
    // bits of the requested action are looked up, so 0x2005c is searched as 92.
    int32_t count = -1;
    fni_GetListedActionCount(actor, &count, S::mi_RequestedAction(self) & 0xffff);
    if (count == -1) return;
    VellEnemy_fn_ResetWeaponFlags(actor);
    fn_SetAction(actor, count);
}

// Each object met passes the filters in turn: weapon owner, direction, taken list, zone tag, then
// the manager's status. out becomes 1 as soon as the sweep met something, even if every object was
// filtered out.
void fn_ScanTargets(OBJ_tdst_GameObject *actor, int32_t *out, OBJ_tdst_GameObject *reference, int32_t zone) {
    S::Procedure scope(actor);
    if (!reference) return;
    g_combatOrdersRefs.Refresh();
    AI_tdst_Instance *self = Self();
    MATH_tdst_Vector from{}, to{};
    AI_EvalFunc_COLZoneBoxMinGet_C(reference, kScanZone, &from);
    AI_EvalFunc_COLZoneBoxMaxGet_C(reference, kScanZone, &to);
    AIModel_LocalArray met(kScanned);
    if (!met.Elements()) return;
    // The corners are the reference's own coordinates: the segment is swept with the reference.
    const int32_t found = AI_EvalFunc_COLObjectsOnSegment_C(reference, met.Elements(), kScanned, kScanned, &from, &to,
                                                            zone, kAnyObject, 0, 0);
    if (found <= 0) return;
    MATH_tdst_Vector facing{};
    AI_EvalFunc_OBJSightGet_C(actor, &facing);
    // With either 0x30 bit set only a narrow cone counts, otherwise the whole front half. For a
    // sight of unit length, an object 45 degrees aside gives about 0.71: it passes the limit 0 and
    // fails 0.94. The direction includes height, so an object far above or below fails sooner.
    const float ahead = AI_EvalFunc_ACTItemFlagsGet_C(actor) & 0x30 ? kNarrowFront : 0.0f;
    const MATH_tdst_Vector here = VectorOps::PositionOf(actor);
    for (int32_t i = 0; i < found; ++i) {
        OBJ_tdst_GameObject *object = AIModel_ResolveRef(met.Elements()[i]);
        if (!object || object == AIModel_ResolveRef(S::mo_WeaponOwner(self))) continue;
        const MATH_tdst_Vector there = VectorOps::PositionOf(object);
        MATH_tdst_Vector toward{there.x - here.x, there.y - here.y, there.z - here.z};
        AI_EvalFunc_MATHVecNormalize_C(&toward, &toward);
        if (facing.x * toward.x + facing.y * toward.y + facing.z * toward.z <= ahead) continue;
        bool taken = false;
        for (int32_t t = 0; t < kTakenTargets; ++t) taken |= AIModel_ResolveRef(S::mo_TakenTargets(self, t)) == object;
        if (taken) continue;
        const int32_t tag = AI_EvalFunc_COLZoneTagGet_C(object, zone);
        if (tag == 4 || tag == 8) continue;
        // A body is hit at once and entered here in neither the taken list nor the hit list.
        if (tag == 64) {
            Enemy_fn_HitBody(actor, object, S::mi_BodyHitDamage(self), kBodyRange);
            continue;
        }
        // Stays 0 without a manager, so the object then counts as hittable.
        int32_t status = 0;
        if (OBJ_tdst_GameObject *combat = g_combatOrdersRefs.Object(kCombatOrdersKeyCombat))
            ActorModel_fn_Dispatch2(combat, &status, AIModel_Ref(object));
        if (status & kNotHittable) continue;
        // The object is listed before fn_TakeTarget runs. A sixth one finds no room and is traced,
        // but is taken all the same.
        bool listed = false;
        for (int32_t h = 0; h < kHitList && !listed; ++h) {
            uint32_t &entry = S::mo_HitList(self, h);
            if (entry != 0) continue;
            entry = AIModel_Ref(object);
            listed = true;
        }
        if (!listed) AIModel_Trace("Array our of bound");
        fn_TakeTarget(actor, object);
    }
    // The hit list lasts for one scan; emptying it gives the next scan its five free entries. The
    // taken list is kept on purpose-free terms of its own and is not touched here.
    fn_ClearHitList(actor);
    *out = 1;
}

void fn_ClearCombatSlots(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    for (int32_t i = 0; i < 10; ++i) S::mo_TakenTargets(Self(), i) = 0;
}

void fn_ClearHitList(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    for (int32_t i = 0; i < 5; ++i) S::mo_HitList(Self(), i) = 0;
}

// The three tests match the weapon slots by position. Slots 0 and 1 read flags of the action, slot
// 2 a flag of the next item. A slot without a weapon keeps its old value.
void fn_UpdateWeaponHitFlags(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    const bool active[kWeapons] = {AI_EvalFunc_ACTActionFlagTest_C(actor, 128) != 0,
                                   AI_EvalFunc_ACTActionFlagTest_C(actor, 64) != 0,
                                   AI_EvalFunc_ACTNextItemTest_C(actor, 4096) != 0};
    for (int32_t i = 0; i < kWeapons; ++i)
        if (CombatOrdersWeapon(i)) S::mi_WeaponHitActive(Self(), i) = active[i];
}

void VellEnemy_fn_ResetWeaponFlags(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    for (int32_t i = 0; i < kWeapons; ++i)
        if (CombatOrdersWeapon(i)) S::mi_WeaponHitActive(Self(), i) = 0;
}

void fn_SetWeaponsState(OBJ_tdst_GameObject *actor, int32_t on) {
    S::Procedure scope(actor);
    if (!S::mi_WeaponModifiers(Self()) || !S::mi_WeaponsAttached(Self())) return;
    for (int32_t i = 0; i < kWeapons; ++i)
        if (CombatOrdersWeapon(i)) Enemy_fn_SetWeaponGlowMode(actor, i, on ? 1 : 2);
}

void fn_EmitAttackTrail(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    OBJ_tdst_GameObject *generator = AIModel_ResolveRef(S::mo_TrailGenerator(Self()));
    if (!generator) return;
    MATH_tdst_Vector at = VectorOps::PositionOf(actor), sight{};
    AI_EvalFunc_OBJSightGet_C(actor, &sight);
    // One sight vector ahead and 1 up: an actor at (2, 3, 0) with sight (1, 0, 0) emits at (3, 3,
    // 1). The axes passed below are the world's, so the effect does not turn with the actor.
    at = {at.x + sight.x, at.y + sight.y, at.z + sight.z + 1.0f};
    const MATH_tdst_Vector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    AI_EvalFunc_GFXParticleAddInstance_C(generator, &at, &x, &y, &z, nullptr);
}

void fn_HideOrDestroyWeapons(OBJ_tdst_GameObject *actor, int32_t destroy) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    if (!S::mi_WeaponsAttached(self)) return;
    for (int32_t i = 0; i < kWeapons; ++i) {
        OBJ_tdst_GameObject *weapon = CombatOrdersWeapon(i);
        if (!weapon) continue;
        if (destroy) {
            AIModel_Trace("Destroy Weapon");
            AI_EvalFunc_OBJHierarchyDetach_C(weapon);
            // Stopping here leaves this weapon's reference and mi_WeaponsAttached set, so a later
            // call passes the slots already emptied and tries this one again.
            if (OBJ_Destroy_C(weapon) != kDestroyed) return;
            S::mo_Weapons(self, i) = 0;
        } else {
            AIModel_Trace("Hide Weapon");
            // A hidden weapon keeps its slot, so VellEnemy_fn_AttachWeapons finds the slot
            // occupied and makes no second copy.
            AI_EvalFunc_OBJHiddenSet_C(weapon, 1);
        }
        S::mi_WeaponHitActive(self, i) = 0;
    }
    if (destroy) S::mi_WeaponsAttached(self) = 0;
}

// For each slot, duplicates the template at its shape channel and stores the copy's reference
// last, once it is fully set up. A slot that lacks a template or channel, or already holds a
// weapon, is skipped without stopping the others. mi_WeaponsAttached is set even if no slot gets a
// weapon.
void VellEnemy_fn_AttachWeapons(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    S::mi_WeaponsAttached(self) = 1;
    for (int32_t i = 0; i < kWeapons; ++i) {
        OBJ_tdst_GameObject *model = AIModel_ResolveRef(S::mo_WeaponTemplates(self, i));
        if (!model) {
            AIModel_Trace("There is no weapon assocaiated to the Left");
            continue;
        }
        if (CombatOrdersWeapon(i)) {
            AIModel_Trace("ERROR: Already a weapon int it's hand.");
            continue;
        }
        OBJ_tdst_GameObject *channel = AI_EvalFunc_FindEntry_C(actor, S::ai_WeaponChannels(self, i));
        if (!channel) {
            AIModel_Trace("Shape Channel is not set");
            continue;
        }
        const MATH_tdst_Vector at = VectorOps::PositionOf(channel);
        OBJ_tdst_GameObject *weapon = AI_EvalFunc_OBJDuplicate_C(model, &at, actor);
        if (!weapon) continue;
        AI_EvalFunc_OBJPosSet_C(weapon, &at);
        AI_EvalFunc_OBJLinkedRecordCopy_C(weapon, actor);
        // Copied before the attachment, so the weapon already has the channel's placement when it
        // becomes its child.
        AI_EvalFunc_OBJMatrixCopy_C(weapon, channel);
        AI_EvalFunc_OBJHierarchyAttach_C(weapon, channel);
        AI_EvalFunc_COLCobFlagsSetMask_C(weapon, 0, 8);
        AI_EvalFunc_OBJHiddenSet_C(weapon, 0);
        if (S::mi_WeaponModifiers(self)) AI_EvalFunc_MDFDisable_C(weapon, 9, -1, 1);
        S::mo_Weapons(self, i) = AIModel_Ref(weapon);
    }
}

void fn_HitBodies(OBJ_tdst_GameObject *actor, int32_t *out, OBJ_tdst_GameObject *reference) {
    S::Procedure scope(actor);
    g_combatOrdersRefs.Refresh();
    // One element more than the limit lets an overflow show: 25 found is above 24 and is traced.
    // That extra body is still handled by the loop, unlike the extra ally in fn_FindAllies. out
    // reports any overlap, whether or not a body of the model was among them.
    AIModel_LocalArray overlaps(kBodies + 1);
    const int32_t found = overlaps.Elements()
                              ? AI_EvalFunc_COLBVOverlapList_C(reference, overlaps.Elements(), kBodies + 1, 0,
                                                                COL_C_CollectOtherZoneMeetsBV, kAnyObject, 0, 0)
                              : 0;
    if (found <= 0) {
        *out = 0;
        return;
    }
    if (found > kBodies) AIModel_Trace("AI Error: Too many body collision for the AI");
    const auto *body = Mem_WordTo<AI_tdst_Model>(g_combatOrdersRefs.Value(kKeyBody));
    for (int32_t i = 0; i < found && i < kBodies + 1; ++i) {
        OBJ_tdst_GameObject *object = AIModel_ResolveRef(overlaps.Elements()[i]);
        if (object && body && AI_EvalFunc_AIModelIs_C(object, body))
            Enemy_fn_HitBody(actor, object, S::mi_BodyHitDamage(Self()), kBodyRange);
    }
    *out = 1;
}

// Rebuilds the list from nothing at each call. References that do not resolve are skipped and the
// count is the write index, so the entries from 0 to mi_AllyCount - 1 have no gaps. The extra
// array element only reveals an overflow; at most 20 results are read.
void fn_FindAllies(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < kAllies; ++i) S::mo_Allies(self, i) = 0;
    S::mi_AllyCount(self) = 0;
    S::mi_AllyAtPosition(self) = 0;
    AIModel_LocalArray overlaps(kAllies + 1);
    if (!overlaps.Elements()) return;
    const int32_t mode = S::mi_AllyOverlapMode(self) == 1 ? 2 : 1;
    const int32_t found = AI_EvalFunc_COLBVOverlapListMax_C(actor, overlaps.Elements(), kAllies + 1, mode, kAnyObject, 0, 0);
    if (found > kAllies) AIModel_Trace("Communication Stack is too small for the current number of allied");
    const MATH_tdst_Vector here = VectorOps::PositionOf(actor);
    for (int32_t i = 0; i < found && i < kAllies; ++i) {
        OBJ_tdst_GameObject *ally = AIModel_ResolveRef(overlaps.Elements()[i]);
        if (!ally) continue;
        S::mo_Allies(self, S::mi_AllyCount(self)++) = AIModel_Ref(ally);
        const MATH_tdst_Vector there = VectorOps::PositionOf(ally);
        if (AIModel_VecEqual(&here, &there)) S::mi_AllyAtPosition(self) = 1;
    }
}

void fni_GetWeaponChannelIndex(OBJ_tdst_GameObject *actor, int32_t *out, int32_t channel) {
    S::Procedure scope(actor);
    for (int32_t i = 0; i < kWeapons; ++i)
        if (S::ai_WeaponChannels(Self(), i) == channel) {
            *out = i;
            return;
        }
    AIModel_Trace("AI Error: Enemy is trying to use a invalid Weapon channel");
    *out = -1;
}

void fn_SetWord1543(OBJ_tdst_GameObject *actor) {
    S::Procedure scope(actor);
    S::mf_Word1543(Self()) = kWord1543;
}

void fn_SetAttackTimers(OBJ_tdst_GameObject *manager, uint32_t actor, float time) {
    M::Procedure scope(manager);
    const int32_t index = TargetIndex(actor);
    if (index < 0) return;
    // With a window of 3, a time of 5 and the clock at 100 the stamp is 102, and 102 plus the
    // window is 105, five from now. A time shorter than the window gives a stamp in the past.
    const float stamp = time - M::mf_AttackWindow(Self()) + AI_EvalFunc_TIMEGet_C();
    for (int32_t k = 0; k < kTimers; ++k) M::mt_AttackStamps(Self(), index, k) = stamp;
}

uint32_t fn_GetLayoutTarget(uint32_t actor) {
    OBJ_tdst_GameObject *attacker = AIModel_ResolveRef(actor);
    AI_tdst_Instance *attackerVars = attacker ? AI_InstanceOf(attacker) : nullptr;
    // Reads the attacker's own block rather than Self(), so it works under the manager's scope
    // too. The Fits test must come first, because an actor with another layout has no mo_Target to
    // read.
    return attackerVars && S::Fits(attackerVars) ? S::mo_Target(attackerVars) : 0;
}

// Only the holder of the winning slot gets 1. Any other caller leaves with 0 and the priorities
// untouched, so asking out of turn does not disturb the order.
void fn_TakeLayoutSlot(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor, int32_t) {
    M::Procedure scope(manager);
    *out = 0;
    OBJ_tdst_GameObject *attacker = AIModel_ResolveRef(actor);
    const uint32_t target = fn_GetLayoutTarget(actor);
    int32_t index = -1;
    Vantor_fn_iFindTarget(manager, &index, target);
    if (index < 0) {
        AIModel_Trace("Invalid actor. Not found in MAtrixLayout");
        return;
    }
    AI_tdst_Instance *self = Self();
    if (!M::mt_MayAttack(self, index)) return;
    auto active = [&](int32_t slot) {
        OBJ_tdst_GameObject *holder = AIModel_ResolveRef(M::mt_Attackers(self, slot, 0, index));
        return holder && (AI_EvalFunc_OBJControlFlagsGet_C(holder) & kRunsAi);
    };
    int32_t best = -1;
    // The comparison is strict, so of two slots with equal priority the lower index wins.
    for (int32_t slot = 0; slot < kLayoutSlots; ++slot)
        if (active(slot) && M::mt_SlotFlag(self, slot, 0, index) &&
            (best < 0 || M::mt_AttackCount(self, slot, 0, index) > M::mt_AttackCount(self, best, 0, index)))
            best = slot;
    if (best < 0 || AIModel_ResolveRef(M::mt_Attackers(self, best, 0, index)) != attacker) return;
    // The winner starts again from 0; every other active slot but the blocked marker's moves up.
    for (int32_t slot = 0; slot < kLayoutSlots; ++slot) {
        int32_t &priority = M::mt_AttackCount(self, slot, 0, index);
        const bool rises = slot != best && active(slot) &&
                           M::mt_Attackers(self, slot, 0, index) != M::mo_BlockedSlotMarker(self);
        // With priorities 7, 4, 9 all active and slot 2 winning, a step of 4 gives 11, 8, 0.
        // Inactive slots and the blocked marker's fall to 0 along with the winner, so they gain
        // nothing by waiting.
        priority = rises ? priority + AI_EvalFunc_MATHRandInt_C(3, 5) : 0;
    }
    *out = 1;
}

void fn_FindNearestListedActor(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, OBJ_tdst_GameObject *reference,
                               int32_t listKind, float range) {
    M::Procedure scope(manager);
    *out = nullptr;
    if (!reference) {
        AIModel_Trace("Invalid Actor");
        return;
    }
    if (listKind != 1 && listKind != 2) return;
    const MATH_tdst_Vector from = VectorOps::PositionOf(reference);
    float best = 999999.875f;
    const int32_t count = listKind == 1 ? kShortList : kLongList;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t stored = listKind == 1 ? M::mt_ActorList5(Self(), i) : M::mt_Actors(Self(), i);
        OBJ_tdst_GameObject *candidate = AIModel_ResolveRef(stored);
        if (!candidate || !(AI_EvalFunc_OBJControlFlagsGet_C(candidate) & kRunsAi)) continue;
        const MATH_tdst_Vector p = VectorOps::PositionOf(candidate);
        const float d = std::sqrt((p.x - from.x) * (p.x - from.x) + (p.y - from.y) * (p.y - from.y) +
                                  (p.z - from.z) * (p.z - from.z));
        // A distance equal to the range is accepted, and the first of two equally near actors is
        // kept. The starting value of best is a ceiling as well: a larger range finds nothing
        // beyond it.
        if (d > range || d >= best) continue;
        best = d;
        *out = candidate;
    }
}

} // namespace CombatActor
