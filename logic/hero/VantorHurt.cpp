// The hero's hurt, trap and cinematic messages: whether a message is taken
// in the hero's state, the damage, the hurt or death action, the push and
// facing, the behaviour he goes to, and how cinematics (which nest) take the
// controls and give them back. Melee blows go on to the blow handling.
#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/camera/CameraRequests.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorHits.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorSaveValues.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorSwords.h"
#include "logic/hero/VantorZones.h"
#include "logic/objects/SwingPole.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

constexpr int32_t kHurtId = 1, kLevelTrap = 1, kMeleeSubCode = 1;
constexpr int32_t kAbsorbClass = 1, kDeadClass = 21, kPowerClass = 23, kCarryClass = 25, kCinematicClass = 17;
constexpr int32_t kHurtHangClass = 7, kLineClass = 8, kPoleClass = 9;
constexpr int32_t kTimeOutTrap = 12, kFallTrap = 2, kDeathFall = 405;
constexpr float kDeathFallDamage = 2000.0f;
// The hero's collision-element flags are his zones' active mask, as the
// hang's: 0x13 is the body zones 0, 1 and 4. His cobs' own flags stay.
constexpr int32_t kBodyZones = 0x13, kTrapZoneFlags = 0x208;
constexpr uint32_t kHoldingSwitch = 0x40000000;
constexpr int32_t kBarHold = 4096;
constexpr uint32_t kHurtSwingPoleModel = 0x33000f88, kSecondWeaponFx = 0x2e010f40;

enum HurtRef {
    R_Camera,
    R_CombatManager,
    R_LeverTrack,
    R_CombatTrack,
    R_KnockedDownTrack,
    R_HurtRecoverTrack,
    R_DeathTrack,
    R_CinematicTrack,
    R_TimeOutVoice,
    R_TrapSound,
    R_HurtSwingPole,
    R_HurtSecondWeaponFx,
    R_HurtCount
};
// Listed in the order of HurtRef, whose values index this table; a reference added to one must go
// to the same place in the other.
RefCache<R_HurtCount> g_hurtRefs(std::array<AIModel_tdst_Key, R_HurtCount>{{{'(', AIModel_C_Key_Camera},
                                                                 {'(', AIModel_C_Key_CombatManager},
                                                                 {'\'', 0x330009f6},
                                                                 {'\'', 0x057ccb4d},
                                                                 {'\'', 0x330008d9},
                                                                 {'\'', 0x33000c23},
                                                                 {'\'', 0xbb000017},
                                                                 {'\'', Vantor_C_CinematicTrackKey},
                                                                 {'/', 0xf00f0010},
                                                                 {'/', 0xf00f0011},
                                                                 {'*', kHurtSwingPoleModel},
                                                                 {'(', kSecondWeaponFx}}});

bool InClass(AI_tdst_Instance *self, std::initializer_list<int32_t> classes) {
    for (int32_t c : classes)
        if (S::mi_BhvClass(self) == c) return true;
    return false;
}

void HurtTrack2(int ref) { AI_EvalFunc_AITrackChange_C(2, g_hurtRefs.Function(ref)); }

void HurtStill(OBJ_tdst_GameObject *hero) {
    const MATH_tdst_Vector none{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNSpeedSet_C(hero, &none);
}

MATH_tdst_Vector Vec(const float (&v)[3]) { return {v[0], v[1], v[2]}; }

// The carried object is put down or dropped as the carrying behaviour demands.
void ReleaseCarried(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    // Must run while the class is still 25: after a class change it returns here and the object is
    // not released.
    if (S::mi_BhvClass(self) != kCarryClass) return;
    if (S::mi_BhvId(self) == 2501 || S::mi_BhvId(self) == 2502) Vantor_fn_ResetLinkedObject(hero);
    if (S::mi_BhvId(self) == 2503) Vantor_fn_DropLinkedObject(hero);
}

// The fighting behaviours' way out of a grab or a walling run into combat.
void LeaveCombatMove(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    // Read once, so all the tests below see the behaviour he was in. In the trap path
    // Vantor_fn_ApplyTrapHit follows and moves track 2 on from the combat track set here.
    const int32_t id = S::mi_BhvId(self);
    if (id == 1142) HurtTrack2(R_CombatTrack);
    if (id >= 1143 && id <= 1145) {
        int32_t accepted = 0;
        const int32_t kind = AI_EvalFunc_ACTCurrentActionGet_C(hero) == 591 ? C_ActorInteraction_RetrieveStanding_Cancel
                                                                             : C_ActorInteraction_Retrieve_Cancel;
        ActorModel_fn_Dispatch3(g_hurtRefs.Object(R_CombatManager), &accepted, S::mo_CombatTarget(self), kind,
                                int32_t(AIModel_Ref(hero)));
        HurtTrack2(R_CombatTrack);
    }
    if (id == 1601 || id == 1602) {
        AI_EvalFunc_DYNFlagsSetMask_C(hero, int32_t(kHoldingSwitch), 0);
        HurtTrack2(R_CombatTrack);
    }
}

// Either vector may be zero, which leaves that part alone (Face ignores a zero push), so a trap
// can turn the hero without moving him.
void PlaceAndFace(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &place, const MATH_tdst_Vector &push) {
    if (!AI_EvalFunc_MATHVecIsNull_C(&place)) AI_EvalFunc_OBJPosSet_C(hero, &place);
    Face(hero, push);
}

// What a trap type does to the hero: hurt action, death action, cause,
// death actions, push and place; false when the trap is refused.
struct TrapHit {
    int32_t hurt = 0, death = 0;
    // The push is the direction the hero is turned to face. Only on a pole does it also give a
    // speed, three times as long and the opposite way.
    MATH_tdst_Vector push{0.0f, 0.0f, 0.0f}, place{0.0f, 0.0f, 0.0f};
};

void DeathActions(AI_tdst_Instance *self, int32_t land, int32_t pose) {
    S::mi_DeathLandAction(self) = land;
    S::mi_DeathPoseAction(self) = pose;
}

// Besides filling the hit, this writes the death cause and the landing and pose actions into the
// instance, whether or not the hero survives. It must run before TakeHit, which reads the pose.
bool ChooseTrapHit(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, AI_tdst_Message &m, int32_t type,
                   TrapHit &hit) {
    const MATH_tdst_Vector first = Vec(m.af_Vector1), second = Vec(m.af_Vector2), at = Position(hero);
    auto set = [&](int32_t hurt, int32_t death, int32_t cause) {
        hit.hurt = hurt;
        hit.death = death;
        if (cause >= 0) S::mi_DeathCause(self) = cause;
        DeathActions(self, 397, 398);
    };
    switch (type) {
    case 2: {
        set(385, 387, 2);
        // Clearing this lets the trap reach the ordinary hurt branch of
        // Vantor_fn_bProcessTrapMessages; a hero still marked as hurt-falling would be sent to
        // Vantor_fn_HurtAndFall instead.
        S::mb_HurtFalling(self) = 0;
        OBJ_tdst_GameObject *sender = AIModel_ResolveRef(m.st_Sender.ul_Word);
        S::mt_OrientPositions(self, 0) = sender ? Position(sender) : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
        // Damage of exactly 2000 marks the deadly fall: action 405 replaces 387, 406 and 407
        // replace 397 and 398, and the message's first vector replaces the sender's position. At
        // 1999 none of this happens.
        if (m.f_Float1 == kDeathFallDamage) {
            Camera_fn_RequestSpecialView(g_hurtRefs.Object(R_Camera), 9);
            hit.death = kDeathFall;
            DeathActions(self, 406, 407);
            S::mt_OrientPositions(self, 0) = first;
        }
        break;
    }
    case 3:
        set(391, 393, 3);
        // 3 faces him against the second vector and 1 along it; another value turns him from his
        // own position toward the first vector, taken as a point. If the two share x and y, the
        // zero fallback leaves his facing alone.
        hit.push = m.i_Int2 == 3   ? Plus({0, 0, 0}, second, -1.0f)
                   : m.i_Int2 == 1 ? second
                                   : FlatDirection(at, first, {0.0f, 0.0f, 0.0f});
        break;
    case 4:
        set(391, 393, 3);
        hit.push = second;
        break;
    case 5:
        if (m.i_Int2 == 1) {
            set(388, 390, 2);
            // Without the object, place and push stay zero: the hurt and death actions still
            // apply, but he is neither moved, turned nor attached.
            if (OBJ_tdst_GameObject *o = AIModel_ResolveRef(m.st_Second.ul_Word)) {
                const MATH_tdst_Vector sight = Sight(o), origin = Position(o);
                MATH_tdst_Vector p = at;
                AI_EvalFunc_MATHLinePlaneIntersect_C(&at, &origin, &sight, &sight, &p);
                // The place is half a unit along the object's sight from the intersection and one
                // unit below its origin, so an origin at height 5 puts him at 4.
                p.x += 0.5f * sight.x;
                p.y += 0.5f * sight.y;
                p.z = origin.z - 1.0f;
                hit.place = p;
                const MATH_tdst_Vector own = Sight(hero);
                // Picks the end of the sight axis he already faces more closely, which keeps the
                // turn to a quarter circle at most.
                hit.push = Vec3_Dot(&sight, &own) > 0.0f ? sight : Plus({0, 0, 0}, sight, -1.0f);
                AI_EvalFunc_OBJHierarchyAttach_C(hero, o);
            }
        } else if (m.i_Int2 == 3) {
            set(391, 393, 2);
            hit.push = second;
        } else if (m.i_Int2 == 2) {
            set(409, 393, 2);
        } else {
            // Refused before set has run, so the stored cause and death actions keep their values.
            return false;
        }
        break;
    case 6:
    case 11: {
        set(391, 393, type == 6 ? 2 : 3);
        const MATH_tdst_Vector h = FlatDirection(first, at, {0.0f, 0.0f, 0.0f});
        if (type == 11) {
            // Type 11 uses the outward direction itself as its vector, so the angle below is zero
            // and the turn gets its smallest size. This writes to the caller's copy of the
            // message.
            m.af_Vector2[0] = h.x, m.af_Vector2[1] = h.y, m.af_Vector2[2] = h.z;
        }
        const MATH_tdst_Vector v = Vec(m.af_Vector2);
        const float a = AI_EvalFunc_MATHVecAngle_C(&v, &h, &C_Up);
        // Keeps the sign and holds the size between 45 and 135 degrees, in radians: 0.2 becomes
        // 0.785398, -3.0 becomes -2.356194 and 1.0 stays.
        const float turn = std::copysign(std::fmin(std::fmax(std::fabs(a), 0.785398f), 2.356194f), a);
        MATH_tdst_Vector axis = C_Up, turned;
        AI_EvalFunc_MATHVecRotate_C(&v, &axis, turn, &turned);
        const int32_t action = S::mi_CurrentAction(self);
        // In classes 7 and 8 the push stays zero and he is not turned, except during actions 202
        // to 205, the range the trap handler also lets through on a line.
        if (!InClass(self, {kHurtHangClass, kLineClass}) || (action >= 202 && action <= 205))
            hit.push = Plus({0, 0, 0}, turned, -1.0f);
        break;
    }
    case 7:
        // The stored cause is left as it was, here and in type 13; type 13 leaves the landing and
        // pose actions too.
        hit.hurt = 409;
        hit.death = 403;
        DeathActions(self, 397, 398);
        break;
    case 8:
        set(394, 395, 2);
        hit.push = second;
        break;
    case 13:
        // 419 lies in the range 417 to 419, which Vantor_fn_ApplyTrapHit answers with the
        // knocked-down behaviour.
        hit.hurt = hit.death = 419;
        break;
    default: AIModel_Trace("Vantor->fn_bProcessTrapMessages() : Unhandled trap type"); break;
    }
    return true;
}

// Trap 12: the time-out death, with the rewind still open for the recorded time.
void TimeOutDeath(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, const AI_tdst_Message &m) {
    S::mb_HurtFalling(self) = 0;
    S::mb_TimeDeath(self) = 1;
    if (!S::mb_NoTrapVoice(self)) {
        AI_EvalFunc_SNDVoiceStop_C();
        AI_EvalFunc_SNDCall_C(hero, 2, g_hurtRefs.Value(R_TimeOutVoice));
    }
    // The time factor and the slow-motion words are reset together, so the death runs at normal
    // speed and no elapsed slow motion is carried over.
    AI_EvalFunc_TIMEFactorSet_C(1.0f);
    S::mb_SlowMotion(self) = 0;
    S::mb_PowerArmed(self) = 0;
    S::mf_SlowMotionElapsed(self) = 0.0f;
    S::mf_TimeFactor(self) = 1.0f;
    S::mf_DeathStartTime(self) = AI_EvalFunc_TIMEGet_C();
    // This wait stands only for a hero already in the dead class; for another,
    // Vantor_fn_EnterDeathState below stores 0.3. The recorder is asked for its amount before it
    // is stopped.
    S::mf_DeathWaitTime(self) = 10.0f * AI_EvalFunc_RECAvailableGet_C();
    if (AI_EvalFunc_RECIsRecording_C()) AI_EvalFunc_RECStop_C();
    if (S::mi_BhvClass(self) != kDeadClass) {
        Vantor_fn_EnterDeathState(hero, 59, C_NoAction, 0, 0, 0.3f, 1);
        // Written after the call, which itself sets 2102.
        S::mi_BhvId(self) = 2101;
        S::mi_DeathCause(self) = 1;
        DeathActions(self, 64, 65);
    }
    if (m.i_Int2 != 0) Camera_fn_RequestSpecialView10(g_hurtRefs.Object(R_Camera));
}

// The equipment word a cinematic applies: bit 0 hides the second weapon,
// bit 1 the sword (each shown when clear).
void ShowWeapons(AI_tdst_Instance *self, int32_t word) {
    // Word 2, for example, shows the second weapon with its effect object and hides the sword. The
    // instance flags record the opposite of hidden, so they become 1 and 0.
    const int32_t hideSecond = word & 1, hideSword = word >> 1 & 1;
    AI_EvalFunc_OBJHiddenSet_C(AIModel_ResolveRef(S::mo_SecondWeapon(self)), hideSecond);
    AI_EvalFunc_OBJHiddenSet_C(g_hurtRefs.Object(R_HurtSecondWeaponFx), hideSecond);
    S::mb_SecondWeapon(self) = !hideSecond;
    AI_EvalFunc_OBJHiddenSet_C(AIModel_ResolveRef(S::mo_Sword(self)), hideSword);
    S::mb_SwordShown(self) = !hideSword;
}

void StartCinematic(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, const AI_tdst_Message &m) {
    // While this is 0, Vantor_fn_bProcessHurtMessages returns at once, so he takes no hurt through
    // it during the cinematic.
    S::mb_ControlsEnabled(self) = 0;
    WeaponsOff(hero);
    Vantor_fn_ResetInputState(hero);
    // The short form stops here: the depth is not raised, and his zones, gravity and equipment
    // stay as they are.
    if (m.i_Int2 == 1) {
        Vantor_fn_EndTimePower(hero, 1);
        return;
    }
    // Does nothing outside class 23, just as ReleaseCarried does nothing outside class 25, so both
    // must come before the class is set to 17.
    Vantor_fn_EndTimePower(hero, 0);
    Vantor_SetupZde(hero, 0);
    // Counts full starts: two starts give 2, the first end leaves 1 and is not taken, and the
    // second reaches 0 and goes on to the hand-back.
    S::mi_CinematicDepth(self) += 1;
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0, kBodyZones);
    const MATH_tdst_Vector none{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNSpeedSet_C(hero, &none);
    // Without gravity nothing pulls him down while his body zones are off; EndCinematic sets it
    // back to -25.
    AI_EvalFunc_DYNGravitySet_C(hero, &none);
    ReleaseCarried(hero, self);
    // The bits combine: 0x4A equips the first weapon object (0x40), hides the sword (0x2), shows
    // the second weapon (bit 0 clear) and snaps the sword (0x8).
    const int32_t word = S::mi_StartCinematicEquip(self);
    if (word & 0x40) Vantor_fn_EquipSword(hero, AIModel_ResolveRef(S::mt_WeaponObjects(self, 0)), 0);
    ShowWeapons(self, word);
    if (word & 0x8) Vantor_fn_SnapSword(hero, 0, 3);
    S::mb_MoveToActive(self) = 0;
    S::mb_MoveToDone(self) = 0;
    if (AI_EvalFunc_ACTCurrentActionGet_C(hero) >= 0) AI_EvalFunc_ACTActionSet_C(hero, 1);
    Vantor_fn_StartModeBlend(hero, 0, -1.0f, 0.0f);
    S::mi_BhvClass(self) = kCinematicClass;
    S::mi_BhvId(self) = 1700;
    HurtTrack2(R_CinematicTrack);
}

// 1 when the cinematic's end was taken (the last of the nested ones).
int32_t EndCinematic(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, const AI_tdst_Message &m) {
    // The guard keeps the depth from going below 0, so an end without a counted start still passes
    // as the last one.
    if (S::mi_CinematicDepth(self) > 0) S::mi_CinematicDepth(self) -= 1;
    if (S::mi_CinematicDepth(self) > 0) return 0;
    if (S::mb_WeaponDrawn(self)) S::mf_IdleStartTime(self) = AI_EvalFunc_TIMEGet_C();
    // The idle sequence starts over even when one of the early returns below skips the rest.
    S::mi_IdleStep(self) = 0;
    S::mi_IdleRepeat(self) = 0;
    S::b_IdleLowHealthChecked(self) = 0;
    S::mf_IdleDelay(self) = 10.0f;
    // Bit 1 is tested before the controls come back and bit 0 after. Values 2 and 3 leave the
    // controls as they were; 1 turns them on but leaves equipment, zones, gravity and behaviour
    // untouched.
    if (m.i_Int2 & 2) return 1;
    S::mb_ControlsEnabled(self) = 1;
    if (m.i_Int2 & 1) return 1;
    Vantor_fn_CopyTargetList(hero, AIModel_ResolveRef(S::mo_TargetListSource(self)), 0);
    S::mo_TargetListSource(self) = 0;
    const int32_t word = S::mi_EndCinematicEquip(self);
    ShowWeapons(self, word);
    // The tank bits act in turn and later ones win: 0x24 sets 3 of 4 and then fills to 4, while
    // 0xA4 ends at 0 with the maximum still 4.
    if (word & 0x4) {
        S::mi_RewindTanks(self) = 3;
        S::mi_MaxRewindTanks(self) = 4;
    }
    if (word & 0x10) S::mi_Health(self) = S::mi_MaxHealth(self);
    if (word & 0x20) {
        S::mi_RewindTanks(self) = S::mi_MaxRewindTanks(self);
        S::mi_Vell(self) = S::mi_MaxVell(self);
    }
    if (word & 0x80) {
        S::mi_RewindTanks(self) = 0;
        S::mi_Vell(self) = 0;
    }
    // Swaps the mask arguments StartCinematic used, which gives the body zones back before gravity
    // returns and he moves again.
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, kBodyZones, 0);
    const MATH_tdst_Vector gravity{0.0f, 0.0f, -25.0f};
    AI_EvalFunc_DYNGravitySet_C(hero, &gravity);
    Vantor_fn_StartModeBlend(hero, 1, 1.0f, 0.0f);
    // The exit word serves once: it picks the state here and is then cleared, so the next
    // cinematic ends in movement unless the word is set again.
    if (S::i_CinematicExit2288(self) == 2)
        Vantor_fn_ResetState(hero, 450);
    else
        Vantor_fn_TransitionToMovement(hero, -1, C_NoAction, 0, 0);
    S::i_CinematicExit2288(self) = 0;
    return 1;
}

} // namespace

// Result 1 means the message was taken, which includes being swallowed without effect; 0 means it
// was not handled.
void Vantor_fn_bProcessHurtMessages(OBJ_tdst_GameObject *hero, int32_t *result, const AI_tdst_Message *message) {
    S::Procedure scope(hero);
    g_hurtRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *result = 0;
    const int32_t action = S::mi_CurrentAction(self);
    AI_tdst_Function *lever = g_hurtRefs.Function(R_LeverTrack);
    if (action == 382 || action == 383 || !S::mb_ControlsEnabled(self) || (lever && AI_EvalFunc_AITrackIs_C(2, lever)))
        return;
    if (message->i_Id != kHurtId) AIModel_Trace("Vantor->ProcessHurtMessages : Message ID is not Hurt type.");
    const Hurt_tdst_Word word = Hurt_WordUnpack(message->i_Int1);
    // Traps go before the class test below because a dead hero can still take a time-out or a
    // deadly fall. A refused trap falls through: classes 1, 21 and 23 swallow it, otherwise it
    // ends at the trace with result 0.
    if (word.i_Type == kLevelTrap) {
        int32_t applied = 0;
        Vantor_fn_bProcessTrapMessages(hero, &applied, message);
        if (applied) {
            Vantor_fn_LeaveAction222(hero);
            Vantor_fn_SetGlow(hero, 0, 0.5f);
            *result = 1;
            return;
        }
    }
    if (InClass(self, {kAbsorbClass, kDeadClass, kPowerClass})) {
        *result = 1;
        return;
    }
    // Only types 4 and 6 with sub-code 1 go to the blow handling. Type 5, or another sub-code,
    // leaves the result at 0 without a trace.
    if ((word.i_Type == 4 || word.i_Type == 6) && word.i_SubCode == kMeleeSubCode) {
        // Done before the blow handling, since the release depends on the carrying class and id
        // still being in place.
        ReleaseCarried(hero, self);
        Vantor_fn_ProcessMeeleeWeaponHits(hero, message);
        Vantor_fn_LeaveAction222(hero);
        Vantor_fn_SetGlow(hero, 0, 0.5f);
        Vantor_fn_NotifyGlobalActor(hero, 338, AIModel_ResolveRef(message->st_Sender.ul_Word));
        *result = 1;
        return;
    }
    if (word.i_Type != 4 && word.i_Type != 5 && word.i_Type != 6)
        AIModel_Trace("Vantor->fn_bProcessHurtMessages : Invalid or untreated hurt type.");
}

void Vantor_fn_bProcessTrapMessages(OBJ_tdst_GameObject *hero, int32_t *result, const AI_tdst_Message *message) {
    S::Procedure scope(hero);
    g_hurtRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *result = 0;
    // A copy, because trap type 11 rewrites the second vector and the caller's message is const.
    AI_tdst_Message m = *message;
    const int32_t type = Hurt_WordUnpack(m.i_Int1).i_SubCode;
    const float damage = m.f_Float1;
    if (S::mi_BhvClass(self) == kDeadClass) {
        const int32_t action = S::mi_CurrentAction(self);
        // TimeOutDeath sets mb_TimeDeath, so while it stays set a dead hero does not take the
        // time-out again.
        const bool timeOut = type == kTimeOutTrap && !S::mb_TimeDeath(self);
        // Actions 405 to 407 belong to the deadly fall: during 406 a repeat is refused, during 387
        // it replaces the death that is playing.
        const bool deadlyFall =
            type == kFallTrap && damage == kDeathFallDamage && (action < 405 || action > 407);
        if (!timeOut && !deadlyFall) return;
    }
    if (InClass(self, {kAbsorbClass, kPowerClass})) return;

    // The zone work comes before the trap is chosen, so it also happens when ChooseTrapHit refuses
    // the trap.
    Vantor_fn_ResetStandingZde(hero);
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, kBodyZones, 0);
    if (type != 10) AI_EvalFunc_COLZoneFlagsSetMask_C(hero, 0, kTrapZoneFlags);

    // Handled ahead of ChooseTrapHit, which has no case for it: no damage is subtracted and the
    // death is entered directly.
    if (type == kTimeOutTrap) {
        TimeOutDeath(hero, self, m);
        *result = 1;
        return;
    }
    TrapHit hit;
    if (!ChooseTrapHit(hero, self, m, type, hit)) return;
    WeaponsOff(hero);
    AI_EvalFunc_SNDCall_C(hero, 2, g_hurtRefs.Value(R_TrapSound));

    // Bit 31 goes along to the action call, while TakeHit and Vantor_fn_ApplyTrapHit mask it off
    // before comparing: 391 travels as 0x80000187 and still compares as 391.
    const int32_t hurt = int32_t(uint32_t(hit.hurt) | 0x80000000u);
    int32_t died = 0;
    const int32_t action = S::mi_CurrentAction(self);
    // Tested first, so these classes react even with mb_NoHurtReaction or mb_HurtFalling set; only
    // the third branch looks at those.
    if (InClass(self, {10, 16, 18, 19})) {
        LeaveCombatMove(hero, self);
        PlaceAndFace(hero, hit.place, hit.push);
        Vantor_fn_ApplyTrapHit(hero, &died, damage, hurt, hit.death);
    } else if (S::mi_BhvClass(self) == kHurtHangClass) {
        Vantor_fn_HurtAndFall(hero, damage);
    } else if (((action >= 202 && action <= 205) || S::mi_BhvClass(self) != kLineClass) &&
               !S::mb_NoHurtReaction(self) && !S::mb_HurtFalling(self) && action != S::mi_GuardAction(self)) {
        // On a line this is reached only during actions 202 to 205. A hero in his guard action,
        // already hurt-falling or with reactions off goes to the last branch instead.
        PlaceAndFace(hero, hit.place, hit.push);
        if (S::mi_BhvClass(self) == kPoleClass) {
            S::mf_HurtFallTime(self) = AI_EvalFunc_TIMEGet_C();
            // He leaves the pole backwards from the way he was turned: a push of (1, 0, 0) gives
            // the speed (-3, 0, 0).
            const MATH_tdst_Vector away = Plus({0, 0, 0}, hit.push, -3.0f);
            AI_EvalFunc_DYNSpeedSet_C(hero, &away);
            Vantor_fn_SetBehaviour(hero, 396, 0, 0, C_NoAction, 0, 0, 0);
            // Passing no hurt action lets a survivor keep the fall 396 just started; a fatal hit
            // still plays the death action.
            Vantor_fn_ApplyTrapHit(hero, &died, damage, C_NoAction, hit.death);
        } else {
            // The deadly fall keeps its speed; the other hits start from rest.
            if (hit.death != kDeathFall) HurtStill(hero);
            Vantor_fn_ApplyTrapHit(hero, &died, damage, hurt, hit.death);
        }
    } else {
        Vantor_fn_HurtAndFall(hero, damage);
    }
    *result = 1;
}

void Vantor_fn_ApplyTrapHit(OBJ_tdst_GameObject *hero, int32_t *died, float damage, int32_t hurtAction,
                            int32_t deathAction) {
    S::Procedure scope(hero);
    g_hurtRefs.Refresh();
    AI_tdst_Instance *self = Self();
    // The damage comes first, since the hit points left decide between hurt and death. An
    // invulnerable hero keeps his points and so gets the hurt reaction.
    TakeHit(hero, self, damage, hurtAction);
    *died = 0;
    if (S::mi_Health(self) > 0) {
        if (hurtAction == C_NoAction) return;
        Vantor_fn_PlayRandomReaction(hero, 3, 0.7f);
        Vantor_fn_NotifyGlobalActor(hero, 340, nullptr);
        AI_EvalFunc_ACTActionSet_C(hero, hurtAction);
        const int32_t plain = hurtAction & 0x7FFFFFFF;
        if (plain >= 417 && plain <= 419) {
            S::mo_CombatTarget(self) = 0;
            S::mo_ActionObject(self) = 0;
            S::mi_BhvClass(self) = 18;
            S::mi_BhvId(self) = 1803;
            Vantor_fn_StartModeBlend(hero, 0, 5.0f, 0.0f);
            HurtTrack2(R_KnockedDownTrack);
        } else {
            AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, int32_t(kHoldingSwitch));
            S::mi_MoveClass(self) = 2;
            S::mi_BhvClass(self) = 19;
            S::mi_BhvId(self) = 1900;
            HurtTrack2(R_HurtRecoverTrack);
        }
        return;
    }
    // Force is on only for action 405, so a deadly fall restarts the death of a hero already in
    // class 21, while other hits leave that death running.
    Vantor_fn_EnterDeathState(hero, deathAction, C_NoAction, 0, 0, 4.0f, deathAction == kDeathFall);
    *died = 1;
}

// The shared entry to the dead class. A caller that wants an id other than 2102 writes it after
// this call, and the landing and pose actions are the caller's to store.
void Vantor_fn_EnterDeathState(OBJ_tdst_GameObject *hero, int32_t action, int32_t transition, int32_t value1,
                               int32_t value2, float wait, int32_t force) {
    S::Procedure scope(hero);
    g_hurtRefs.Refresh();
    AI_tdst_Instance *self = Self();
    if (!force && S::mi_BhvClass(self) == kDeadClass) return;
    Vantor_fn_ResetBlendState(hero, 0);
    CombatManager_fn_SetFlag(g_hurtRefs.Object(R_CombatManager));
    Vantor_fn_PlayRandomReactionTimed(hero, 8, 0, 1.0f);
    Vantor_fn_PlayRandomReaction(hero, 4, 1.0f);
    WeaponsOff(hero);
    Vantor_fn_StartModeBlend(hero, 0, 5.0f, 0.0f);
    S::mi_BhvClass(self) = kDeadClass;
    S::mi_BhvId(self) = 2102;
    // Without an action the current one keeps playing; the values reach the engine only together
    // with a transition.
    if (action != C_NoAction) {
        if (transition == C_NoAction)
            AI_EvalFunc_ACTActionSet_C(hero, action);
        else
            AI_EvalFunc_ACTActionSetEx_C(hero, action, transition, value1, value2);
    }
    // A time-out death arrives with hit points left, so they are zeroed here rather than relying
    // on the damage.
    S::mi_Health(self) = 0;
    S::mb_Invulnerable(self) = 0;
    S::mf_DeathWaitTime(self) = wait;
    S::mf_DeathStartTime(self) = AI_EvalFunc_TIMEGet_C();
    AI_EvalFunc_SNDVoiceStop_C();
    Vantor_fn_NotifyGlobalActor(hero, 331, nullptr);
    HurtTrack2(R_DeathTrack);
}

void Vantor_fn_bProcessCinematicMessages(OBJ_tdst_GameObject *hero, int32_t *result, const AI_tdst_Message *message) {
    S::Procedure scope(hero);
    g_hurtRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *result = 0;
    switch (message->i_Int1) {
    case 5: *result = 1; break;
    case 1:
        Vantor_fn_WriteSaveValues(hero);
        *result = 1;
        break;
    case 2:
        StartCinematic(hero, self, *message);
        *result = 1;
        break;
    // The end of an inner cinematic reports 0, whereas a start always reports 1.
    case 3: *result = EndCinematic(hero, self, *message); break;
    default: break;
    }
}

int Vantor_trk_CinematicHold() {
    // The track has no hero argument and works on the current object; it clears the speed again
    // each time it runs.
    HurtStill(AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

// Deals its damage itself instead of through TakeHit, so no hurt particles are emitted and the
// fall starts from the hang offset.
void Vantor_fn_KnockOffHold(OBJ_tdst_GameObject *hero, float damage) {
    S::Procedure scope(hero);
    g_hurtRefs.Refresh();
    AI_tdst_Instance *self = Self();
    // Later traps now miss the ordinary hurt branch until this is cleared, as trap type 2 does.
    S::mb_HurtFalling(self) = 1;
    Vantor_fn_SnapSword(hero, 0, 3);
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    Vantor_fn_StoreReferenceVectors(hero, &zero, 0.2f);
    // He is moved only for a real grab point, and not with hand flags of exactly 4096. A grab at
    // (10, 4, 7), a hero height of 6 and a sight of (1, 0, 0) put him at (9.5, 4, 6), half a unit
    // back from the hold.
    if (S::i_HandFlags(self) != kBarHold && !AI_EvalFunc_MATHVecNear_C(&S::v_JumpGrabPoint(self), &C_NoPositionVector, 0.0f)) {
        const MATH_tdst_Vector grab = S::v_JumpGrabPoint(self);
        const MATH_tdst_Vector at = Plus({grab.x, grab.y, Position(hero).z}, Sight(hero), -0.5f);
        AI_EvalFunc_OBJPosSet_C(hero, &at);
    }
    OBJ_tdst_GameObject *pole = AIModel_ResolveRef(S::o_LinkedObject(self));
    const auto *swingPole = Mem_WordTo<AI_tdst_Model>(g_hurtRefs.Value(R_HurtSwingPole));
    if (pole && swingPole && AI_EvalFunc_AIModelIs_C(pole, swingPole)) {
        // The pole is told before the link is cleared; a linked object of another model keeps its
        // link here.
        SwingPole_fn_StartSwing(pole);
        S::o_LinkedObject(self) = 0;
    }
    S::f_HangReleaseTime(self) = AI_EvalFunc_TIMEGet_C();
    S::f_HurtTime(self) = AI_EvalFunc_TIMEGet_C();
    S::v_TargetSight(self) = zero;
    // Rounds as TakeHit does: 20 points less 7.5 leave 13. A nonzero i_HealValue3248 skips the
    // loss.
    if (!S::i_HealValue3248(self))
        S::i_Health(self) = int32_t(std::lround(std::fmax(float(S::i_Health(self)) - damage, 0.0f)));
    Rumble(2, 0.2f, 60.0f, 40.0f);
    AI_EvalFunc_OBJHierarchyDetach_C(hero);
    // 19 is the body-zone mask 0x13.
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 19, 0);
    Vantor_fn_StartHandBlend(hero, 0, 5.0f);
    Vantor_fn_StartModeBlend(hero, 0, 5.0f, 0.0f);
    WeaponsOff(hero);
    // Tested after the detach and the hand blend, so he lets go of the hold whether he lives or
    // dies.
    if (S::i_Health(self) <= 0) {
        S::mi_DeathLandAction(self) = 64;
        S::mi_DeathPoseAction(self) = 65;
        VantorAI_EnterState21(hero, 59, 396, 16, 2, 4.0f, 0);
        // Written after the call, so 2101 stands whatever id the call leaves.
        S::i_BehaviourState(self) = 2101;
        return;
    }
    S::b_FallStarted(self) = 1;
    // Taken after the move and the detach, so the fall height counts from where he actually lets
    // go.
    const MATH_tdst_Vector start = Plus(Position(hero), S::v_HangOffset(self));
    S::v_BehaviourStartPos(self) = start;
    S::f_FallStartZ(self) = start.z;
    Vantor_fn_SetBehaviour(hero, 396, 0, 0, -2, 0, 0, 1);
    // Comes after the behaviour change, so the fall starts from rest whatever speed he had.
    HurtStill(hero);
    S::b_PoleGrabArmed(self) = 0;
}
