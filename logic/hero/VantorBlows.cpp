// The hero's reaction to an enemy's blow: a counter inside the counter
// window, a block, a broken guard, a stagger, a knock-down, a fall off a
// beam or a hold, or death; and the two ways a blow is applied.
#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/ActorModel.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorHits.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/hero/VantorSwords.h"
#include "logic/hero/VantorZones.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

constexpr int32_t kEventId = 2, kWeaponOnCode = 213;
constexpr int32_t kBlockButton = 5;
// HurtOnBeam passes 346 both as the hit action and as the death action; ApplyMeleeHit recognises
// it in the second role to choose the landing and pose pair 429 and 430.
constexpr int32_t kBeamBlow = 346, kDeathBlow = 402, kRecoveringBlow = 425;
// kRestart is the top bit of an action number, so a number carrying it is negative as an int32_t
// and must be masked before it is compared with a plain one.
constexpr uint32_t kHoldingSwitch = 0x40000000, kRestart = 0x80000000u;
constexpr int32_t kCounterWindow = 0x400, kBlowsBeamLines = 0x80400, kBeamEdge = 1024, kLineSet = 0;
constexpr float kQuarter = 0.785398f, kThreeQuarters = 2.356194f;

// The enumerators index the key list below, so both must keep the same order; R_BlowsCount stays
// last because it sizes the list.
enum BlowsRef { R_BlowsCombatManager, R_BlowsGlobal, R_CounterSound, R_GuardSound, R_HitSound, R_CombatTrack, R_GrabTrack,
           R_KnockBackTrack, R_KnockedDownTrack, R_HangTrack, R_BlowsCount };
RefCache<R_BlowsCount> g_blowsRefs(std::array<AIModel_tdst_Key, R_BlowsCount>{{{'(', AIModel_C_Key_CombatManager},
                                                                 {'(', AIModel_C_Key_Global},
                                                                 {'/', 0xf00300ec},
                                                                 {'/', 0xf00300eb},
                                                                 {'/', 0xf003010a},
                                                                 {'\'', 0x057ccb4d},
                                                                 {'\'', 0x0a000529},
                                                                 {'\'', Vantor_RowKey(401)},
                                                                 {'\'', 0x330008d9},
                                                                 {'\'', 0xbb000019}}});

int32_t Restart(int32_t action) { return int32_t(uint32_t(action) | kRestart); }
// The public functions that lead here call g_blowsRefs.Refresh() at their start; a new caller has
// to do the same before it uses a reference.
void Track2(int ref) { AI_EvalFunc_AITrackChange_C(2, g_blowsRefs.Function(ref)); }
// These are the strengths HitAction turns into 417, 418 and 419, the actions ApplyMeleeHit treats
// as a knock-down.
bool Heavy(int32_t strength) { return strength >= 3 && strength <= 5; }

bool BlockHeld(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    int32_t value = 0;
    Vantor_fn_iJoyButtonValue(hero, &value, S::mi_PadIndex(self), kBlockButton);
    return value != 0;
}

void SoftRumble(float duration) {
    Rumble(0, duration, 0.0f, 0.0f);
    Rumble(1, duration, 140.0f, 140.0f);
}

// The action that shows where a blow came from: heavy blows knock down,
// otherwise the side by the angle (the front by the swing's direction).
int32_t HitAction(const Hurt_tdst_Word &w, float a) {
    // Strength is tested before the angle, so the action of a heavy blow stays right even when the
    // caller then turns the hero towards the attacker.
    if (w.i_Strength == 3) return 417;
    if (w.i_Strength == 4) return 418;
    if (w.i_Strength == 5) return 419;
    // The swing's direction counts only within 45 degrees of the front. With a = 0.5 and direction
    // 2 the result is 411; a = 1.2 gives 411 and a = -1.2 gives 413 whatever the direction; a =
    // 3.0 gives 415. A limit value itself belongs to the sector further from the front.
    if (std::fabs(a) < kQuarter) return w.i_Direction == 1 ? 413 : w.i_Direction == 2 ? 411 : 409;
    if (a >= kQuarter && a < kThreeQuarters) return 411;
    if (a <= -kQuarter && a > -kThreeQuarters) return 413;
    return 415;
}

// The action of a counter or a blocked blow by the swing's direction; -1 (traced) for an unknown one.
int32_t ByDirection(int32_t direction, int32_t one, int32_t two, int32_t rest, const char *trace) {
    // Callers test for a negative result before they add the restart bit, so after an unknown
    // direction the current action is left as it is.
    if (direction == 1) return one;
    if (direction == 2) return two;
    if (direction >= 3 && direction <= 6) return rest;
    AIModel_Trace(trace);
    return -1;
}

// Returns true when the counter has taken over the blow, and the caller then stops without
// applying damage. All the tests come before the first write, so after a false the block and hit
// paths find the hero's state unchanged.
bool Counter(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, uint32_t attacker, int32_t kind, int32_t direction) {
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(hero);
    // A blow of kind 2 cannot be countered at all, and one of kind 3 not during actions 582 and
    // 583.
    if (((action == 582 || action == 583) && kind == 3) || kind == 2) return false;
    if (!AI_EvalFunc_ACTNextItemTest_C(hero, kCounterWindow)) return false;
    // Only the present combat target can be countered. The resolved objects are compared, not the
    // reference words.
    if (!attacker || AIModel_ResolveRef(attacker) != AIModel_ResolveRef(S::mo_CombatTarget(self))) return false;
    Vantor_fn_ClearHistory(hero);
    S::i_CombatValue1108(self) = 0;
    S::mo_CombatTarget(self) = attacker;
    int32_t accepted = 0;
    ActorModel_fn_Dispatch3(g_blowsRefs.Object(R_BlowsCombatManager), &accepted, attacker, C_ActorInteraction_Counter,
                            int32_t(AIModel_Ref(hero)));
    AI_EvalFunc_SNDCall_C(hero, 2, g_blowsRefs.Value(R_CounterSound));
    if (OBJ_tdst_GameObject *sword = AIModel_ResolveRef(S::mo_Sword(self)); sword && g_blowsRefs.Object(R_BlowsGlobal)) {
        // The particles start 0.7 along the sword's first axis from its position and are given the
        // direction opposite to the hero's sight.
        const MATH_tdst_Vector at = Plus(Position(sword), FirstAxis(sword), 0.7f);
        const MATH_tdst_Vector back = Plus({0, 0, 0}, Sight(hero), -1.0f);
        Global::fn_GenerateFootStepParticles(g_blowsRefs.Object(R_BlowsGlobal), 1, 64, &at, &back);
    }
    constexpr const char *kTrace = "Vantor -> fn_ProcessMeeleeWeaponHits : Invalid attack direction in counter";
    // The action was read on entry, before any new one is set. Actions 580 and 581 lead to
    // behaviour 1124 on the present track; any other action leads to 1143 and changes track 2.
    if (action == 580 || action == 581) {
        const int32_t counter = ByDirection(direction, 587, 585, 584, kTrace);
        if (counter >= 0) AI_EvalFunc_ACTActionSetEx_C(hero, Restart(counter), 586, 16, 2);
        SoftRumble(0.15f);
        S::mi_BhvId(self) = 1124;
    } else {
        const int32_t counter = ByDirection(direction, 591, 589, 588, kTrace);
        if (counter >= 0) AI_EvalFunc_ACTActionSetEx_C(hero, Restart(counter), 590, 16, 0);
        SoftRumble(0.15f);
        S::mi_BhvId(self) = 1143;
        Track2(R_GrabTrack);
    }
    return true;
}

// Tells the combat target that the hold begun by a counter is over. It reads both the current
// action and mo_CombatTarget, so it must run before the new blow replaces either. Action 591 is
// the one Counter sets for direction 1, and it has its own cancel message.
void EndGrab(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    int32_t accepted = 0;
    const int32_t kind = AI_EvalFunc_ACTCurrentActionGet_C(hero) == 591 ? C_ActorInteraction_RetrieveStanding_Cancel
                                                                         : C_ActorInteraction_Retrieve_Cancel;
    ActorModel_fn_Dispatch3(g_blowsRefs.Object(R_BlowsCombatManager), &accepted, S::mo_CombatTarget(self), kind,
                            int32_t(AIModel_Ref(hero)));
}

} // namespace

void Vantor_fn_DropPendingWeaponEvents(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    // Walking from the last message to the first keeps the remaining indices valid while messages
    // are taken out: with matches at 1 and 2 of three, 2 goes first and 1 still names the same
    // message.
    for (int32_t i = AI_EvalFunc_MSGCount_C(hero) - 1; i >= 0; --i) {
        const AI_tdst_Message *m = AI_EvalFunc_MSGGet_C(hero, i);
        if (m->i_Id == kEventId && m->i_Int1 == kWeaponOnCode) AI_EvalFunc_MSGTakeAt_C(hero, i);
    }
}

// Decides by behaviour class and id what a blow does. Classes other than 10, 16, 18 and 19 are
// settled first and can neither counter nor block. For those four the order is counter, then the
// special ids of class 18, then block, then a plain hit; each stage that takes the blow returns.
void Vantor_fn_ProcessMeeleeWeaponHits(OBJ_tdst_GameObject *hero, const AI_tdst_Message *message) {
    S::Procedure scope(hero);
    g_blowsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    // Queued weapon events are removed before the weapons go off, so none of them is left to be
    // handled afterwards.
    Vantor_fn_DropPendingWeaponEvents(hero);
    WeaponsOff(hero);

    const uint32_t attackerRef = message->st_Sender.ul_Word;
    OBJ_tdst_GameObject *attacker = AIModel_ResolveRef(attackerRef);
    const MATH_tdst_Vector sight = Sight(hero);
    // The direction runs from the hero to the attacker. When the sender does not resolve, the
    // sight stands in for it, the angle becomes 0 and the blow counts as frontal.
    const MATH_tdst_Vector h = attacker ? FlatDirection(Position(hero), Position(attacker), sight) : sight;
    const float a = AI_EvalFunc_MATHVecAngle_C(&sight, &h, &C_Up);
    int32_t kind = 0;
    ActorModel_fn_Dispatch5(g_blowsRefs.Object(R_BlowsCombatManager), &kind, attackerRef);
    const Hurt_tdst_Word w = Hurt_WordUnpack(message->i_Int1);
    const float damage = message->f_Float1;
    const int32_t hit = HitAction(w, a);
    const bool blockAtOnce = S::mi_CurrentAction(self) == 619;

    const MATH_tdst_Vector none{0.0f, 0.0f, 0.0f};
    Vantor_fn_SetTargetOffset(hero, &none);
    Vantor_fn_SnapSword(hero, S::mb_WeaponDrawn(self) ? 1 : 0, 3);

    // The class and id are kept as they were when the blow arrived; the later tests use these
    // copies although the branches write the fields.
    const int32_t bhvClass = S::mi_BhvClass(self), id = S::mi_BhvId(self);
    if (bhvClass != 10 && bhvClass != 16 && bhvClass != 18 && bhvClass != 19) {
        if (bhvClass == 9) {
            Vantor_fn_ReleaseFromColumn(hero, 396);
            S::mf_HurtFallTime(self) = AI_EvalFunc_TIMEGet_C();
            // Pushes him away from the attacker. The hit below passes C_NoAction, which makes
            // ApplyMeleeHit return before it rewrites the speed, so this push survives.
            const MATH_tdst_Vector away = Plus({0, 0, 0}, h, -3.0f);
            AI_EvalFunc_DYNSpeedSet_C(hero, &away);
            Vantor_fn_ApplyMeleeHit(hero, damage, C_NoAction, kDeathBlow);
            S::mi_DeathCause(self) = 0;
            if (S::mi_Health(self) <= 0) {
                S::mi_BhvId(self) = 2101;
                AI_EvalFunc_ACTActionSetEx_C(hero, 399, 73, 16, 4);
            }
        } else if (bhvClass == 7 || bhvClass == 8 || S::mb_NoHurtReaction(self) || S::mb_HurtFalling(self) ||
                   S::mi_CurrentAction(self) == S::mi_GuardAction(self)) {
            S::mi_DeathCause(self) = 0;
            Vantor_fn_HurtAndFall(hero, damage);
        } else if (bhvClass == 15) {
            S::mi_DeathCause(self) = 0;
            Vantor_fn_HurtOnBeam(hero, a, damage);
        } else {
            if (Heavy(w.i_Strength)) Face(hero, h);
            Vantor_fn_ApplyMeleeHit(hero, damage, Restart(hit), kDeathBlow);
        }
        return;
    }

    if (Counter(hero, self, attackerRef, kind, w.i_Direction)) return;

    // Ids 1801 and 1802, the stagger, are left out here because they may still block below.
    // ApplyMeleeHit sets 1803 for a knock-down and 1805 for action 425: a blow at 1803 that is not
    // countered gives 425 and id 1805, and from there a held block button with the sword shown
    // guards the next one.
    if (bhvClass == 18 && id != 1801 && id != 1802) {
        const bool guarded = id == 1806 || (id == 1805 && S::mb_SwordShown(self) && BlockHeld(hero, self));
        // A guarded blow costs no health, since ApplyMeleeHit is not called.
        if (guarded) {
            Vantor_fn_PlayRandomReaction(hero, 3, 0.5f);
            SoftRumble(0.1f);
            S::mf_KnockStrafeBlend(self) = 0.0f;
            AI_EvalFunc_ACTActionSetEx_C(hero, Restart(423), 424, 16, 0);
        } else if (id == 1803 || id == 1804 || id == 1805) {
            Vantor_fn_ApplyMeleeHit(hero, damage, Restart(kRecoveringBlow), kDeathBlow);
        } else {
            Vantor_fn_ApplyMeleeHit(hero, damage, Restart(hit), kDeathBlow);
        }
        return;
    }

    // There are three ways to block: an id that blocks by itself, a stagger with the sword drawn
    // and shown and the button held, or action 619 with the button held. Id 1120 is set by a
    // successful block, so further blows are blocked while it lasts.
    const bool blocking = id == 1103 || id == 1107 || id == 1120 ||
                          (S::mb_WeaponDrawn(self) && (id == 1801 || id == 1802) && S::mb_SwordShown(self) &&
                           BlockHeld(hero, self)) ||
                          (blockAtOnce && BlockHeld(hero, self));
    if (blocking) {
        // Type 0 is stopped by the block, type 1 breaks the guard without damage, and type 2 goes
        // through it and hurts as if there were no block.
        switch (w.i_BlockType) {
        case 0: {
            S::mi_BhvClass(self) = 10;
            S::mi_BhvId(self) = 1120;
            int32_t blocked = -1;
            // Uses the same sectors as HitAction. In front, direction 1 gives 448, 2 gives 447, 3
            // gives 446 and 4 to 6 give 445; a = -1.0 gives 448 and a = 3.0 gives 449 for any
            // direction.
            if (std::fabs(a) < kQuarter)
                blocked = ByDirection(w.i_Direction, 448, 447, w.i_Direction == 3 ? 446 : 445,
                                      "Vantor -> fn_ProcessMeeleeWeaponHits : Invalid attack direction in block");
            else if (a >= kQuarter && a < kThreeQuarters)
                blocked = 447;
            else if (a <= -kQuarter && a > -kThreeQuarters)
                blocked = 448;
            else
                blocked = 449;
            if (blocked >= 0) AI_EvalFunc_ACTActionSet_C(hero, Restart(blocked));
            Vantor_fn_PlayRandomReaction(hero, 3, 0.5f);
            SoftRumble(0.1f);
            S::mo_CombatTarget(self) = attackerRef;
            Track2(R_CombatTrack);
            break;
        }
        case 1:
            S::mo_CombatTarget(self) = attackerRef;
            Face(hero, h);
            SoftRumble(0.15f);
            AI_EvalFunc_SNDCall_C(hero, 2, g_blowsRefs.Value(R_GuardSound));
            S::i_CombatValue1108(self) = 0;
            S::mi_BhvClass(self) = 10;
            // Id 1121 is not among the blocking ids above, so a broken guard does not by itself
            // stop the next blow.
            S::mi_BhvId(self) = 1121;
            Vantor_fn_PlayRandomReaction(hero, 3, 0.5f);
            AI_EvalFunc_ACTActionSet_C(hero, 444);
            Track2(R_CombatTrack);
            break;
        case 2:
            S::i_CombatValue1108(self) = 0;
            if (Heavy(w.i_Strength)) {
                S::mo_CombatTarget(self) = attackerRef;
                Face(hero, h);
            }
            Vantor_fn_ApplyMeleeHit(hero, damage, Restart(hit), kDeathBlow);
            break;
        default: AIModel_Trace("Vantor : Invalid block type"); break;
        }
        return;
    }

    if (id == 1142) Track2(R_CombatTrack);
    if (id >= 1143 && id <= 1145) {
        // Must come before the heavy case below, which overwrites the target that has to receive
        // the cancel message.
        EndGrab(hero, self);
        Track2(R_CombatTrack);
    }
    AI_EvalFunc_SNDCall_C(hero, 2, g_blowsRefs.Value(R_HitSound));
    if (id == 1601 || id == 1602) {
        AI_EvalFunc_DYNFlagsSetMask_C(hero, int32_t(kHoldingSwitch), 0);
        Track2(R_CombatTrack);
    }
    S::i_CombatValue1108(self) = 0;
    if (Heavy(w.i_Strength)) {
        S::mo_CombatTarget(self) = attackerRef;
        Face(hero, h);
    }
    Vantor_fn_ApplyMeleeHit(hero, damage, Restart(hit), kDeathBlow);
}

// Takes the damage, then enters death or a reaction. C_NoAction as hitAction means damage only: a
// surviving hero keeps his action, class and speed, and the caller decides what follows.
void Vantor_fn_ApplyMeleeHit(OBJ_tdst_GameObject *hero, float damage, int32_t hitAction, int32_t deathAction) {
    S::Procedure scope(hero);
    g_blowsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    TakeHit(hero, self, damage, hitAction);
    // Removes the restart bit for the comparisons: 0x800001A1 becomes 417. The unmasked value is
    // still the one set as the action.
    const int32_t plain = hitAction & 0x7FFFFFFF;
    if (S::mi_Health(self) <= 0) {
        S::mi_DeathCause(self) = 0;
        // Knock-downs, action 425 and the beam blow die through 426 with the hit action passed
        // along; other deaths use the caller's deathAction and pass no hit action.
        if (deathAction == kBeamBlow || (plain >= 417 && plain <= 419) || plain == kRecoveringBlow) {
            S::mi_DeathLandAction(self) = 429;
            S::mi_DeathPoseAction(self) = 430;
            Vantor_fn_EnterDeathState(hero, 426, plain, 16, 2, 4.0f, 0);
            Vantor_fn_StartModeBlend(hero, 0, 5.0f, 0.0f);
        } else {
            S::mi_DeathLandAction(self) = 427;
            S::mi_DeathPoseAction(self) = 428;
            Vantor_fn_EnterDeathState(hero, deathAction, C_NoAction, 0, 0, 4.0f, 0);
        }
        return;
    }
    if (hitAction == C_NoAction) return;
    // Maps damage from 5 to 20 onto 0 to 1: 5 or less gives 0, 12.5 gives 0.5, and 20 or more
    // gives 1.
    S::mf_HitStrength(self) = (std::fmin(std::fmax(damage, 5.0f), 20.0f) - 5.0f) / 15.0f;
    AI_EvalFunc_ACTActionSet_C(hero, hitAction);
    S::mi_BhvClass(self) = 18;
    S::mi_MoveClass(self) = 2;
    MATH_tdst_Vector speed = Speed(hero);
    // Only the vertical part of the speed is removed; the horizontal motion carries on into the
    // reaction.
    speed.z = 0.0f;
    AI_EvalFunc_DYNSpeedSet_C(hero, &speed);
    if (plain >= 417 && plain <= 419) {
        // A target that the caller set just before a heavy blow does not outlive the knock-down.
        S::mo_CombatTarget(self) = 0;
        S::mo_ActionObject(self) = 0;
        S::mi_BhvId(self) = 1803;
        Vantor_fn_StartModeBlend(hero, 0, 5.0f, 0.0f);
        Vantor_fn_PlayRandomReaction(hero, 3, 1.5f);
        Track2(R_KnockedDownTrack);
    } else if (plain == kRecoveringBlow) {
        Vantor_fn_PlayRandomReaction(hero, 3, 0.7f);
        S::mi_BhvId(self) = 1805;
    } else {
        Vantor_fn_PlayRandomReaction(hero, 3, 0.5f);
        S::mi_BhvId(self) = 1801;
        Track2(R_KnockBackTrack);
    }
}

void Vantor_fn_HurtOnBeam(OBJ_tdst_GameObject *hero, float angle, float damage) {
    S::Procedure scope(hero);
    g_blowsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    // If he survives, this call leaves class 18 and id 1801 behind, as for a light blow; the end
    // of this function replaces them with the hang's, so it has to run first.
    Vantor_fn_ApplyMeleeHit(hero, damage, kBeamBlow, kBeamBlow);
    if (S::mi_Health(self) < 1) {
        S::mi_BhvId(self) = 2101;
        AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, int32_t(kHoldingSwitch));
        // On death he is lifted by 0.1 and turned a quarter turn about the vertical before action
        // 399 starts.
        const MATH_tdst_Vector up = Plus(Position(hero), C_Up, 0.1f);
        AI_EvalFunc_OBJPosSet_C(hero, &up);
        MATH_tdst_Vector axis = C_Up, turned;
        const MATH_tdst_Vector sight = Sight(hero);
        AI_EvalFunc_MATHVecRotate_C(&sight, &axis, 1.570796f, &turned);
        AI_EvalFunc_OBJRotationSet_C(hero, &turned, &C_Up);
        AI_EvalFunc_ACTActionSetEx_C(hero, 399, kBeamBlow, 16, 4);
        return;
    }
    const MATH_tdst_Vector at = Position(hero), sight = Sight(hero);
    // This test gathers the lines near the hero into the set that the next call searches, so the
    // order matters. Finding none is only traced: the hang then uses his own position and sight
    // and counts as an edge.
    if (AI_EvalFunc_COLLineEvtTest_C(hero, kLineSet, &at, 1.0f) == 0) AIModel_Trace("No edge detected while beam walking !");
    const int32_t line = AI_EvalFunc_COLLineEvtNearestGet_C(kLineSet, &at, 1, kBlowsBeamLines);
    MATH_tdst_Vector target = at, along = sight;
    bool edge = true;
    if (line >= 0) {
        // Orients the line by the sight before its ends are read, so that the direction from end 0
        // to end 1 agrees with the way he looks.
        AI_EvalFunc_COLLineEvtOrientSet_C(kLineSet, line, &sight);
        const MATH_tdst_Vector a = End(kLineSet, line, 0), b = End(kLineSet, line, 1);
        // The whole flag word is compared, not one bit: a line flagged exactly 0x400 is an edge,
        // while one flagged 0x80400 is not.
        edge = Flags(kLineSet, line) == uint32_t(kBeamEdge);
        // The inset keeps the hanging point away from the ends of the line.
        AI_EvalFunc_MATHSegClosestPointInset_C(&at, &a, &b, 0.7f, &target);
        along = FlatDirection(a, b, sight);
    }
    // The body zones go off (the collision-element flags are the zones' active mask).
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0, 0x13);
    Vantor_fn_SetHangActions(hero, edge ? 4 : 8);
    AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, int32_t(kHoldingSwitch));
    Vantor_fn_SnapSword(hero, 0, 3);
    Vantor_fn_StartModeBlend(hero, 0, 5.0f, 0.0f);
    const MATH_tdst_Vector raised{0.0f, 0.3f, 0.0f};
    Vantor_fn_StoreReferenceVectors(hero, &raised, 0.2f);
    Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    // The hang entry's action: 0x8E, one more when the blow came from the right, 0x20 more off a plain edge.
    const int32_t action = 0x8E + (angle <= 0.0f ? 1 : 0) + (edge ? 0 : 0x20);
    // For example, angle 0.6 on an edge gives action 0x8E, and angle -0.6 on another line gives
    // 0x8E + 1 + 0x20 = 0xAF.
    Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &target, &along, &C_Up, 0.1f, action, 0, g_blowsRefs.Value(R_HangTrack),
                                             C_NoAction);
    Vantor_fn_StartOrientToTarget(hero, 1, 1);
    S::mf_HangStartTime(self) = AI_EvalFunc_TIMEGet_C();
    S::mi_ShimmyDir(self) = 0;
    S::mb_HangReady(self) = 0;
    // Class 7 also decides the next blow: while he hangs, ProcessMeeleeWeaponHits sends him to
    // HurtAndFall.
    S::mi_BhvClass(self) = 7;
    S::mi_BhvId(self) = 1073;
}
