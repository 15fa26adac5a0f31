// The per-frame sweep of the hero's switched-on weapons: a blade striking a
// steep wall rebounds; otherwise every object along the blade (at most ten a
// swing, each once) gets one hurt message with the blow's packed fields, and
// the hit's sound, sparks and rumble play, or the recoil when it was parried.
#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorModel.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorHits.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorSwords.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/objects/Breakable.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

// These limits must agree with the hit list in VantorWeapons.cpp, which clears ten slots and
// numbers the weapons 0 to 2 in the same way.
constexpr int32_t kSword = 0, kSecond = 1, kFeet = 2, kWeapons = 3, kMostHits = 10;
constexpr int32_t kCombatClass = 10, kZoneTag = 2, kTargetTags = 0x43, kActionNoRecover = 128;
constexpr int32_t kSecondWeaponZones = 160, kBladeZones = 672, kSparksSurface = 64;
// kWallReach2 is a squared distance, so 16 means 4 units. The other two are cosines: 0.707107 is
// 45 degrees, 0.5 is 60 degrees.
constexpr float kWallReach2 = 16.0f, kSteepWall = 0.707107f, kAheadCos = 0.5f;

// Each name is an index into the key table below, and R_WeaponHitsCount gives its size, so it must
// stay last.
enum WeaponHitsRef {
    R_WeaponHitsCombatManager,
    R_WeaponHitsGlobal,
    R_WeaponHitsHud,
    R_Breakable,
    R_Crate,
    R_FootCarrier,
    R_PowerBurst,
    R_HitSound,
    R_FeetSound,
    R_BreakSound,
    R_PowerSound,
    R_WeaponHitsCount
};
// The keys are matched to WeaponHitsRef by position alone. Adding or moving a name means making
// the same change here, or the lookups after it fetch the wrong object.
RefCache<R_WeaponHitsCount> g_weaponHitsRefs(std::array<AIModel_tdst_Key, R_WeaponHitsCount>{{{'(', AIModel_C_Key_CombatManager},
                                                                 {'(', AIModel_C_Key_Global},
                                                                 {'(', 0x0e00027f},
                                                                 {'*', 0x32002a41},
                                                                 {'*', 0x0800146e},
                                                                 {'(', 0x33000a12},
                                                                 {'(', 0x33000b95},
                                                                 {'/', 0xf0030024},
                                                                 {'/', 0xf0030040},
                                                                 {'/', 0xf006007f},
                                                                 {'/', 0xf0030005}}});

// A null object or a model that does not resolve counts as no match, so callers need no check of
// their own.
bool WeaponHitsIsModel(OBJ_tdst_GameObject *object, int ref) {
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_weaponHitsRefs.Value(ref));
    return object && model && AI_EvalFunc_AIModelIs_C(object, model);
}

// Starts at 0, so a breakable that reports nothing gives way to a sword of kind 0 or higher.
int32_t Resistance(OBJ_tdst_GameObject *breakable) {
    int32_t resistance = 0;
    Breakable_fn_iGetResistance(breakable, &resistance);
    return resistance;
}

bool WeaponHitsInClass(AI_tdst_Instance *self, std::initializer_list<int32_t> classes) {
    for (int32_t c : classes)
        if (S::mi_BhvClass(self) == c) return true;
    return false;
}

void Sparks(const MATH_tdst_Vector &at, const MATH_tdst_Vector &direction, int32_t surface) {
    if (OBJ_tdst_GameObject *global = g_weaponHitsRefs.Object(R_WeaponHitsGlobal))
        Global::fn_GenerateFootStepParticles(global, 1, surface, &at, &direction);
}

// Where weapon n strikes: along its object's first axis.
MATH_tdst_Vector StrikingPoint(AI_tdst_Instance *self, OBJ_tdst_GameObject *hero, int32_t n) {
    OBJ_tdst_GameObject *object = n == kSword    ? AIModel_ResolveRef(S::mo_Sword(self))
                                  : n == kSecond ? AIModel_ResolveRef(S::mo_SecondWeapon(self))
                                                 : g_weaponHitsRefs.Object(R_FootCarrier);
    // With no weapon object to measure from, the sparks appear at the hero's position.
    if (!object) return Position(hero);
    return Plus(Position(object), FirstAxis(object), n == kSword ? 0.7f : n == kSecond ? 0.5f : 0.3f);
}

// Weapon n's blade struck a wall: the blow stops.
void Rebound(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, int32_t n, const MATH_tdst_Vector &hit,
             const MATH_tdst_Vector &normal, int32_t surface) {
    // The weapon is switched off here, so later frames skip it until it is activated again. The
    // trails go off for all three weapons (-1), but the activation only for weapon n.
    Vantor_fn_ClearHistory(hero);
    Vantor_fn_SetWeaponModifiers(hero, -1, 0);
    Vantor_fn_SetWeaponActivation(hero, n, 0);
    AI_EvalFunc_ACTActionSet_C(hero, S::mt_RecoilActions(self, n));
    Rumble(1, 0.1f, 180.0f, 180.0f);
    S::mb_NoRecoverAction(self) = 0;
    if (n == kSecond || n == kFeet) S::mi_PendingAttack(self) = -1;
    S::mi_BhvId(self) = 1139;
    AI_EvalFunc_SNDCall_C(hero, 2, g_weaponHitsRefs.Value(R_BreakSound));
    // A surface of -1 means none was reported, and no sparks are made then. The direction handed
    // over is the wall normal reversed.
    if (surface != -1) Sparks(hit, Plus({0, 0, 0}, normal, -1.0f), surface);
}

// The wall check of weapon n; true when the blade rebounded.
bool StrikesWall(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, int32_t n) {
    // A swing that has already hit something no longer rebounds, since the hit count stays above 0
    // until the history is cleared.
    if (S::mi_HitCount(self) != 0 || S::mi_BhvClass(self) != kCombatClass || !S::mt_WeaponActive(self, n)) return false;
    if (OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_CombatTarget(self))) {
        const MATH_tdst_Vector d = Minus(Position(target), Position(hero));
        // With a combat target within 4 units the walls are ignored, so fighting close to one does
        // not break off the swing. At offsets 3 and 2 the sum is 13, and the check ends here.
        if (Vec3_Dot(&d, &d) <= kWallReach2) return false;
    }
    OBJ_tdst_GameObject *blade = AIModel_ResolveRef(S::mt_WeaponCob(self, n));
    if (!blade) return false;
    const MATH_tdst_Vector axis = FirstAxis(blade), sight = Sight(hero);
    MATH_tdst_Vector start = Plus(Position(blade), axis, S::mt_BladeRay(self, 0, n));
    MATH_tdst_Vector reach = Plus({0, 0, 0}, axis, S::mt_BladeRay(self, 1, n));
    // When the ray would run against the hero's sight it is cast from its other end. A ray from 0
    // to -2 along the sight becomes one from -2 by +2: the same stretch, but entered from the
    // hero's side.
    if (Vec3_Dot(&sight, &reach) < 0.0f) {
        start = Plus(start, reach);
        reach = Plus({0, 0, 0}, reach, -1.0f);
    }
    // The cast sees what the blade may strike; the hero's own flags come back at once.
    const int32_t zones = AI_EvalFunc_COLZoneFlagsGet_C(hero);
    AI_EvalFunc_COLZoneFlagsSetMask_C(hero, n == kSecond ? kSecondWeaponZones : kBladeZones, 0);
    OBJ_tdst_GameObject *struck = WorldRayObject(hero, start, reach);
    // Setting the saved bits and clearing all the others restores the flags exactly. It has to
    // come before the returns below, or the hero would keep the widened zones.
    AI_EvalFunc_COLZoneFlagsSetMask_C(hero, zones, ~zones);
    if (!struck) return false;
    // A breakable the sword can overcome is no wall; it is left to the sweep that follows. With
    // resistance 1, kind 1 passes through here while kind 0 may rebound.
    if (n == kSword && WeaponHitsIsModel(struck, R_Breakable) && Resistance(struck) <= S::mi_SwordKind(self)) return false;
    MATH_tdst_Vector hit, normal;
    AI_EvalFunc_COLRayHitPointGet_C(hero, &hit);
    AI_EvalFunc_COLRayHitNormalGet_C(hero, &normal);
    MATH_tdst_Vector flat{normal.x, normal.y, 0.0f};
    // A normal pointing straight up or down has no horizontal part to normalize, so a fixed
    // direction stands in. The dot product below is then 0, which counts as not steep.
    if (flat.x == 0.0f && flat.y == 0.0f)
        flat = {1.0f, 0.0f, 0.0f};
    else
        AI_EvalFunc_MATHVecHorizNormalize_C(&flat);
    // The dot product is the horizontal share of the normal. For (0.6, 0, 0.8) it is 0.6, not
    // steep, so a hit 0.3 from the hero's height is ignored. The same slope hit 1.2 away in height
    // still rebounds, because both conditions must hold to let the blade pass.
    if (Vec3_Dot(&normal, &flat) <= kSteepWall && std::fabs(hit.z - Position(hero).z) <= 0.5f) return false;
    Rebound(hero, self, n, hit, normal, AI_EvalFunc_COLReportSurfaceByteGet_C(hero, 0xffff));
    return true;
}

// The hurt message weapon n sends.
AI_tdst_Message BlowMessage(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, int32_t n) {
    AI_tdst_Message m{};
    m.st_Sender = Ref32::Of(hero);
    const MATH_tdst_Vector at = Position(hero), sight = Sight(hero);
    m.af_Vector1[0] = at.x, m.af_Vector1[1] = at.y, m.af_Vector1[2] = at.z;
    m.af_Vector2[0] = sight.x, m.af_Vector2[1] = sight.y, m.af_Vector2[2] = sight.z;
    const int32_t kind = S::mi_SwordKind(self);
    const bool charged = S::mi_Vell(self) > 1;
    // Only the sword takes its damage from the table, by attack step and sword kind. The feet deal
    // a fixed 20 and the second weapon sends 0.
    m.f_Float1 = n == kSword ? float(S::mt_SwordDamage(self, S::mi_AttackStep(self), kind)) : n == kFeet ? 20.0f : 0.0f;
    const int32_t item = AI_EvalFunc_ACTNextItemGet_C(hero);
    Hurt_tdst_Word word;
    word.i_Type = n == kSecond && charged ? 6 : 4;
    word.i_SubCode = 1;
    // The current action item packs two fields: bits 0 to 2 are the strength and bits 5 to 7 the
    // direction. Item 71 (binary 1000111) gives strength 7 and direction 2.
    word.i_Strength = item & 7;
    word.i_Direction = item >> 5 & 7;
    word.i_BlockType = n == kSword ? (kind > 1 ? 1 : 0) : n == kSecond ? (charged ? 2 : 0) : 0;
    m.i_Int1 = Hurt_WordPack(word);
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(hero);
    // The low part marks actions 523 and 524, the rest the weapon. Sword kind 2 in action 524
    // gives 2 + 32 = 34, the feet in another action give 80.
    m.i_Int2 = (action == 523 ? 1 : action == 524 ? 2 : 0) + (n == kSword ? kind * 16 : n == kSecond ? 64 : 80);
    m.i_Id = 1;
    return m;
}

bool Ahead(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *object) {
    const MATH_tdst_Vector sight = Sight(hero);
    const MATH_tdst_Vector to = FlatDirection(Position(hero), Position(object), sight);
    // With unit vectors this accepts objects less than 60 degrees to either side of the sight.
    return Vec3_Dot(&sight, &to) > kAheadCos;
}

// The list is shared by the three weapons and lasts across frames until the history is cleared,
// which is what limits an object to one hit a swing.
bool AlreadyHit(AI_tdst_Instance *self, OBJ_tdst_GameObject *object) {
    for (int32_t i = 0; i < S::mi_HitCount(self) && i < kMostHits; ++i)
        if (AIModel_ResolveRef(S::mt_HitList(self, i)) == object) return true;
    return false;
}

// Next goes on to the following object, StopWeapon drops the rest of this weapon's objects but
// lets the later weapons be swept, and StopAll ends the check for this frame.
enum class Outcome { Next, StopWeapon, StopAll };

// One struck object of weapon n.
Outcome Strike(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, int32_t n, OBJ_tdst_GameObject *object,
               AI_tdst_Message message) {
    OBJ_tdst_GameObject *manager = g_weaponHitsRefs.Object(R_WeaponHitsCombatManager);
    const uint32_t ref = AIModel_Ref(object);
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(hero);
    // Recorded before the outcome is known, so an object that ends the sweep at once is still not
    // tried again this swing. The caller has checked that the count is below ten, which keeps the
    // index within the list.
    S::mt_HitList(self, S::mi_HitCount(self)) = ref;
    S::mi_HitCount(self) += 1;
    int32_t kind = 0;
    ActorModel_fn_Dispatch5(manager, &kind, ref);
    // The second weapon stops at an actor of kind 3 without sending it a hurt message.
    if (kind == 3 && n == kSecond) return Outcome::StopWeapon;
    if (kind != 2 && (action == 506 || action == 507)) S::mb_AttackJump(self) = 1;
    const bool first = S::mi_HitCount(self) == 1;
    // The count was raised just above, so 1 means the first hit. The value goes up by one on a
    // first hit whose action has the flag, and a second object hit in the same swing sets it back
    // to 0.
    S::mb_NoRecoverAction(self) =
        first && AI_EvalFunc_ACTActionFlagTest_C(hero, kActionNoRecover) ? S::mb_NoRecoverAction(self) + 1 : 0;
    // Asked before the hurt is delivered, because the blow may change the answer; the second
    // weapon's branch below compares the two.
    int32_t strikes = 0;
    ActorModel_fn_Dispatch3(manager, &strikes, ref, C_ActorInteraction_Frozen_Status, int32_t(AIModel_Ref(hero)));
    // The message is this call's own copy, so the added 256 does not carry over to the next
    // object. Sword kind 2 in action 506 sends 32 + 256 = 288.
    if (n == kSword && strikes && (action == 500 || action == 502 || action == 503 || action == 506))
        message.i_Int2 += 256;
    int32_t result = 0;
    ActorModel_fn_DeliverHurt(manager, &result, ref, &message);
    const Hurt_tdst_Word word = Hurt_WordUnpack(message.i_Int1);
    // Full strength (7, the highest the three bits hold) with result 1 is either counted, in class
    // 23, or announced to the global actor.
    if (word.i_Strength == 7 && result == 1) {
        S::mf_TargetLostTime(self) = AI_EvalFunc_TIMEGet_C();
        if (S::mi_BhvClass(self) == 23)
            S::mi_PowerHits(self) += 1;
        else
            Vantor_fn_NotifyGlobalActor(hero, 344, nullptr);
    }
    int32_t state = 0;
    ActorModel_fn_Dispatch2(manager, &state, ref);
    const MATH_tdst_Vector back = Plus({0, 0, 0}, Sight(hero), -1.0f);
    // The blow was stopped, either by the result or by the state read after delivery, so a result
    // of 1 can still end up here.
    if (result == 2 || result == 3 || result == 4 || state == 512 || state == 128) {
        AI_EvalFunc_SNDCall_C(hero, 2, g_weaponHitsRefs.Value(n == kFeet ? R_FeetSound : R_HitSound));
        Sparks(StrikingPoint(self, hero, n), back, kSparksSurface);
        // Result 3 gets the sound and sparks but no recoil: the weapon stays on and the sweep
        // continues.
        if (result == 3) return Outcome::Next;
        Rumble(0, 0.1f, 40.0f, 40.0f);
        Rumble(1, 0.1f, 140.0f, 140.0f);
        S::mb_ParryRecoil(self) = 0;
        if (result == 4) {
            S::mf_BlockAttackTime(self) = -1.0f;
            S::mb_ParryRecoil(self) = 1;
        }
        S::mb_NoRecoverAction(self) = 0;
        // Clearing the history also forgets the object just recorded, so the next swing can strike
        // it again.
        Vantor_fn_ClearHistory(hero);
        Vantor_fn_SetWeaponModifiers(hero, -1, 0);
        Vantor_fn_SetWeaponActivation(hero, n, 0);
        Vantor_fn_SnapSword(hero, 1, 3);
        // In class 9 the hero is released from the column instead of being moved to the combat
        // class with a recoil.
        if (S::mi_BhvClass(self) == 9) {
            Vantor_fn_ReleaseFromColumn(hero, -2);
        } else {
            S::mi_BhvClass(self) = kCombatClass;
            S::mi_BhvId(self) = 1139;
            // These actions recoil through a state of their own, 593 or 594; the others use the
            // weapon's recoil action.
            if (action == 481 || action == 506 || action == 523)
                Vantor_fn_ResetState(hero, 593);
            else if (action == 482 || action == 507 || action == 524)
                Vantor_fn_ResetState(hero, 594);
            else
                AI_EvalFunc_ACTActionSet_C(hero, S::mt_RecoilActions(self, n));
        }
        return Outcome::StopAll;
    }
    const bool breakable = WeaponHitsIsModel(object, R_Breakable);
    if (breakable || result != 3)
        AI_EvalFunc_SNDCall_C(hero, 2, g_weaponHitsRefs.Value(breakable ? R_BreakSound : R_FeetSound));
    Rumble(1, 0.1f, 140.0f, 140.0f);
    OBJ_tdst_GameObject *bone = AI_EvalFunc_FindEntry_C(object, 3);
    // Without the bone the effect is placed 1.2 above the object's position.
    const MATH_tdst_Vector q = bone ? Position(bone) : Plus(Position(object), C_Up, 1.2f);
    // The first answer was 0 and the same question is put again after the hurt, so the charge is
    // spent only when the answer changed over this blow.
    if (n == kSecond && S::mi_Vell(self) > 1 && !strikes) {
        int32_t accepts = 0;
        ActorModel_fn_Dispatch3(manager, &accepts, ref, C_ActorInteraction_Frozen_Status, int32_t(AIModel_Ref(hero)));
        if (accepts) {
            // The test for more than 1 keeps this from going below zero: 3 becomes 1, which no
            // longer counts as charged.
            S::mi_Vell(self) -= 2;
            GameInterfaceManager_fn_PlayHUDEvent(g_weaponHitsRefs.Object(R_WeaponHitsHud), 7);
            if (OBJ_tdst_GameObject *burst = g_weaponHitsRefs.Object(R_PowerBurst))
                if (OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(burst, &q, hero)) AI_EvalFunc_OBJWorldReset_C(copy);
            Vantor_fn_SetGlow(hero, 1, 0.8f);
            Vantor_fn_NotifyGlobalActor(hero, 343, nullptr);
            AI_EvalFunc_SNDCall_C(hero, 2, g_weaponHitsRefs.Value(R_PowerSound));
        }
    }
    return Outcome::Next;
}

} // namespace

void Vantor_fn_CheckForWeaponCollision(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    // The references are refreshed once here, before the helpers above read them.
    g_weaponHitsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    for (int32_t n = 0; n < kWeapons; ++n) {
        // The wall check comes before the weapon's own sweep, so a rebounding blade hurts nothing
        // this frame, and the weapons after it are not looked at either.
        if (StrikesWall(hero, self, n)) return;
        if (!S::mt_WeaponActive(self, n)) continue;
        OBJ_tdst_GameObject *blade = AIModel_ResolveRef(S::mt_WeaponCob(self, n));
        if (!blade) continue;
        const MATH_tdst_Vector a{0.0f, 0.0f, S::mt_BladeSegment(self, 0, n)},
            b{0.0f, 0.0f, S::mt_BladeSegment(self, 1, n)};
        uint32_t found[kMostHits] = {};
        const int32_t count = AI_EvalFunc_COLObjectsOnSegment_C(blade, found, kMostHits, kMostHits, &a, &b, 2, 3, 0, 1);
        if (count <= 0) continue;
        // Built once per weapon, so the objects found in this pass start from the same damage and
        // packed fields, even if a strike changes the hero's values in between.
        const AI_tdst_Message message = BlowMessage(hero, self, n);
        for (int32_t i = 0; i < count; ++i) {
            OBJ_tdst_GameObject *object = AIModel_ResolveRef(found[i]);
            if (!object || object == hero) continue;
            const int32_t tag = AI_EvalFunc_COLZoneTagGet_C(object, kZoneTag);
            // The -1 needs its own test: it has all bits set and would pass the mask. A tag of 4
            // shares no bit with 0x43 and is skipped.
            if (tag == -1 || !(tag & kTargetTags)) continue;
            const bool breakable = WeaponHitsIsModel(object, R_Breakable);
            // The second weapon passes through breakables and crates; the objects after them in
            // the list are still tried.
            if (n == kSecond && (breakable || WeaponHitsIsModel(object, R_Crate))) continue;
            if (AlreadyHit(self, object)) continue;
            // A breakable too strong for the sword ends its sweep, so the objects after it in the
            // list are not struck. Resistance 2 stops a sword of kind 1.
            if (n == kSword && breakable && Resistance(object) > S::mi_SwordKind(self)) break;
            if (S::mi_HitCount(self) >= kMostHits) break;
            // In classes 5, 7, 8 and 9 the blade may also strike objects beside or behind the
            // hero.
            if (!WeaponHitsInClass(self, {5, 7, 8, 9}) && !Ahead(hero, object)) continue;
            const Outcome outcome = Strike(hero, self, n, object, message);
            if (outcome == Outcome::StopAll) return;
            if (outcome == Outcome::StopWeapon) break;
        }
    }
}
