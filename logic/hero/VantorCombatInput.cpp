// What the player's buttons and stick make the hero do in combat: combo
// blows, blows turned to another enemy, second-weapon blows and grabs,
// dodges, jumps, and the counter-attack out of the block. The actions are
// chosen from the target's distance, its side and the state the combat
// manager reports for it.
#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "logic/combat/ActorManager.h"
#include "logic/combat/ActorModel.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/hero/VantorHits.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwitching.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

// Button numbers as the pad procedures take them. The two attack buttons, 2 and 3, lead to
// different blow tables in DirectedBlow.
constexpr int32_t kCombatInputJumpButton = 0, kSwordButton = 2, kSecondButton = 3, kCombatInputBlockButton = 5;
constexpr int32_t kEnemies = 1, kForwardTap = 1, kCompanionSlot = 1, kCompanionWarning = 337;
// TargetState answers are compared with these. The walling test is a ceiling, not a mask: states 0
// to 63 pass, so a stunned (1) or grabbable (2) target passes and a frozen one (256) does not.
constexpr int32_t kStunned = 1, kGrabbable = 2, kFrozen = 256, kWallingStates = 63;
constexpr int32_t kComboLength = 6, kMaxPresses = 10;
constexpr uint32_t kCombatInputRestart = 0x80000000u;
// Angles are in radians: the quarter mark is 45 degrees, three quarters 135 degrees. SideOf, the
// dodges and the behind test of the block attack share them, so changing one moves all those
// borders together.
constexpr float kCombatInputQuarter = 0.785398f, kCombatInputThreeQuarters = 2.356194f, kHalfPi = 1.570796f, kPi = 3.141593f;
constexpr float kCone = 1.047198f, kNearRange = 3.0f, kFarRange = 6.0f, kTapAge = 0.3f;
// Looking for an object to strike: height band and distance filters, the list
// of struck objects.
constexpr int32_t kObjectFilters = 38, kObjectList = 10;
// The band is laid around the hero's own height: at height 10.0 an object is looked for between
// 9.7 and 10.7.
constexpr float kObjectReach = 3.0f, kObjectBelow = 0.3f, kObjectAbove = 0.7f;

// The order must match the key list of the cache below, since each name is the index of its key.
enum CombatInputRef { R_ActorManager, R_CombatInputCombatManager, R_Registry, R_CombatInputGrabTrack, R_Flyer, R_CombatInputCount };
// Each public procedure calls Refresh on this cache before a helper reads it; a new entry point
// that uses these helpers has to do the same.
RefCache<R_CombatInputCount> g_combatInputRefs(std::array<AIModel_tdst_Key, R_CombatInputCount>{{{'(', AIModel_C_Key_ActorManager},
                                                                {'(', AIModel_C_Key_CombatManager},
                                                                {'(', AIModel_C_Key_IOListManager},
                                                                {'\'', 0x0a000529},
                                                                {'*', 0x33000908}}});

// Where a target stands from the hero's sight.
enum Side { Front, Left, Right, Back };
using Row = std::array<int32_t, 4>;

// Sets the top bit on an action number, for example 569 becomes 0x80000239. The work is done
// unsigned because the bit is the sign bit of int32_t. The result is negative, so it must not be
// compared with a plain action number.
int32_t CombatInputRestart(int32_t action) { return int32_t(uint32_t(action) | kCombatInputRestart); }

// Asks whether the button went down within the given number of seconds, so a press made slightly
// early still counts. Held asks for the button's present value instead.
bool CombatInputPressed(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, int32_t button, float within) {
    int32_t out = 0;
    Vantor_fn_bButtonPressedWithin(hero, &out, S::mi_PadIndex(self), button, within);
    return out != 0;
}

bool Held(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, int32_t button) {
    int32_t out = 0;
    Vantor_fn_iJoyButtonValue(hero, &out, S::mi_PadIndex(self), button);
    return out != 0;
}

bool Flag(OBJ_tdst_GameObject *hero, int32_t mask) { return AI_EvalFunc_ACTActionFlagTest_C(hero, mask) != 0; }

// Asks the combat manager by message. The state starts at 0, so a request that writes no answer
// reads as state 0, which matches none of the special states.
int32_t TargetState(OBJ_tdst_GameObject *target) {
    int32_t state = 0;
    ActorModel_fn_Dispatch2(g_combatInputRefs.Object(R_CombatInputCombatManager), &state, AIModel_Ref(target));
    return state;
}

// Refusal is the default: the flag starts at 0 and only an answer from the combat manager can
// raise it. The target goes first, the asking hero last.
bool Accepts(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *target, int32_t interaction) {
    int32_t accepted = 0;
    ActorModel_fn_Dispatch3(g_combatInputRefs.Object(R_CombatInputCombatManager), &accepted, AIModel_Ref(target), interaction,
                            int32_t(AIModel_Ref(hero)));
    return accepted != 0;
}

// Both must hold: the state must be exactly 2 and the retrieve request must be accepted. The state
// is tested first, so targets in other states are never sent the request.
bool Grabbable(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *target) {
    return TargetState(target) == kGrabbable && Accepts(hero, target, C_ActorInteraction_Retrieve_Request);
}

MATH_tdst_Vector CombatInputTurned(const MATH_tdst_Vector &v, float angle) {
    MATH_tdst_Vector up = C_Up, out;
    AI_EvalFunc_MATHVecRotate_C(&v, &up, angle, &out);
    return out;
}

// Height is left out, so a target 2 m ahead and 5 m up counts as 2 m away. SwordBlow measures in
// three dimensions instead.
float FlatDistance(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b) {
    const MATH_tdst_Vector d = Minus(Position(b), Position(a));
    return std::hypot(d.x, d.y);
}

// The stick's direction for a turned blow: the angle of a tap within 0.3 s,
// else that of a stick pushed past the dead zone.
bool StickDirection(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, float *angle) {
    int32_t tapped = 0;
    Vantor_fn_bStickTappedRecently(hero, &tapped, kTapAge, C_AnyButtonKind);
    if (tapped) {
        *angle = S::mf_StickTapAngle(self);
        return true;
    }
    if (S::mf_StickRawMagnitude(self) > C_StickDeadZone) {
        *angle = S::mf_StickAngle(self);
        return true;
    }
    return false;
}

// Gives null when the manager finds nobody. The direction need not be the hero's sight: callers
// turn it by the stick to search elsewhere.
OBJ_tdst_GameObject *BestActor(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &direction, float cone, float range,
                               int32_t kind) {
    OBJ_tdst_GameObject *best = nullptr;
    Actor_Manager_fno_GetBestActorForMultiTarget(g_combatInputRefs.Object(R_ActorManager), &best, kEnemies, hero, nullptr,
                                                 &direction, cone, range, kind);
    return best;
}

// The borders belong to the outer sides: exactly 45 degrees is already Left, exactly 135 degrees
// already Back. For example 1.0 gives Left, -1.0 Right, and 2.5 or -2.5 Back.
Side SideOf(float a) {
    if (std::fabs(a) < kCombatInputQuarter) return Front;
    if (a >= kCombatInputQuarter && a < kCombatInputThreeQuarters) return Left;
    if (a <= -kCombatInputQuarter && a > -kCombatInputThreeQuarters) return Right;
    return Back;
}

// Attack step by side: front 0, left 2, right 1, back 2. bChooseDirectedAttack stores it before
// the blow is chosen.
constexpr std::array<int32_t, 4> kSideStep{0, 2, 1, 2};
// The turn is counted from the direction to the target, not from the hero's sight, so left carries
// a negative quarter turn and right a positive one.
constexpr std::array<float, 4> kSideTurn{0.0f, -kHalfPi, kHalfPi, kPi};

// The hero turned towards the target, then by the side's turn.
void FaceSide(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &towards, Side side) {
    Face(hero, CombatInputTurned(towards, kSideTurn[side]));
}

// Callers set the grab action first, because this ends by handing track 2 to the grab track. Id
// 1143 replaces a blow's id, so callers return at once and do not set theirs.
void Grab(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, const MATH_tdst_Vector &towards, Side side) {
    FaceSide(hero, towards, side);
    S::mi_BhvId(self) = 1143;
    AI_EvalFunc_AITrackChange_C(2, g_combatInputRefs.Function(R_CombatInputGrabTrack));
}

// The direction is horizontal; the hero's sight is handed over as the third argument of
// FlatDirection.
MATH_tdst_Vector Towards(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *target) {
    return FlatDirection(Position(hero), Position(target), Sight(hero));
}

// A blow turned to the side's enemy: the action, the turn of the quadrant table
// and id 1136.
void TurnedBlow(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, int32_t action, float turn) {
    AI_EvalFunc_ACTActionSet_C(hero, action);
    S::mf_AttackTurn(self) = turn;
    S::mi_BhvId(self) = 1136;
}

// The blow of kind z at the enemy on the side at horizontal distance d.
void DirectedBlow(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, OBJ_tdst_GameObject *target, int32_t z, Side side,
                  float d, const MATH_tdst_Vector &towards) {
    const float turn = kSideTurn[side];
    // Takes the side's entry and sets the top bit on it. The frozen row just below is read
    // directly and goes without that bit.
    auto pick = [&](const Row &row) { return CombatInputRestart(row[side]); };
    switch (z) {
    case 1:
        // The order matters: frozen comes first, then a target that accepts the frozen request,
        // then stunned, and the ordinary rows last.
        if (TargetState(target) == kFrozen) return TurnedBlow(hero, self, Row{565, 567, 568, 566}[side], turn);
        if (Accepts(hero, target, C_ActorInteraction_Frozen_Status))
            return TurnedBlow(hero, self, pick(d < 2.5f ? Row{557, 559, 560, 558} : Row{561, 563, 564, 562}), turn);
        if (TargetState(target) == kStunned)
            return TurnedBlow(hero, self, pick(d < 3.0f ? Row{546, 544, 545, 546} : Row{547, 549, 550, 548}), turn);
        // An enemy on the left at 3.0 m misses the first row, falls under 4.5 and takes entry 1 of
        // the second: action 537 with a turn of minus a quarter circle. Below 2.5 m, front and
        // back share action 536 and differ only in the turn.
        return TurnedBlow(hero, self,
                          pick(d < 2.5f   ? Row{536, 534, 535, 536}
                               : d < 4.5f ? Row{597, 537, 538, 539}
                                          : Row{540, 542, 543, 541}),
                          turn);
    case 3:
        // A grabbable enemy behind at 3.0 m gets action 612 from the middle row. Grab sets its own
        // id, so this path must return before TurnedBlow.
        if (Grabbable(hero, target)) {
            AI_EvalFunc_ACTActionSet_C(hero, pick(d < 2.0f   ? Row{605, 608, 609, 607}
                                                  : d < 4.0f ? Row{610, 613, 614, 612}
                                                             : Row{615, 617, 618, 616}));
            return Grab(hero, self, towards, side);
        }
        return TurnedBlow(hero, self, pick(d < 3.0f ? Row{569, 571, 572, 570} : Row{573, 575, 576, 574}), turn);
    // Maps the side to the quarter number of the walling attack: front 1, back 2, left 3, right 4.
    case 4: FaceSide(hero, towards, side); return Vantor_fn_StartWallingAttack(hero, Row{1, 3, 4, 2}[side]);
    // The front blow takes a half turn here instead of the table's 0, so front and back share the
    // same turn; left and right keep theirs.
    case 5: return TurnedBlow(hero, self, pick(Row{551, 553, 554, 552}), side == Front ? kPi : turn);
    default:
        if (Grabbable(hero, target)) {
            // Back has one action of its own. The other sides share 435 and differ in the second
            // number, which is why the row's last entry, 0, is never read.
            if (side == Back)
                AI_EvalFunc_ACTActionSet_C(hero, CombatInputRestart(434));
            else
                AI_EvalFunc_ACTActionSetEx_C(hero, CombatInputRestart(435), uint16_t(Row{431, 432, 433, 0}[side]), 80, 10);
            return Grab(hero, self, towards, side);
        }
        // Front, left and right share action 555 without a turn; only an enemy behind gets 556
        // with a half turn.
        return TurnedBlow(hero, self, pick(Row{555, 555, 555, 556}), side == Back ? kPi : 0.0f);
    }
}

// Step 9 without a target: an object to strike in front takes the blow (the
// combo jumps ahead); with none, a companion standing close beside the swing
// is warned.
void StrikeAround(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    uint32_t found = 0;
    const MATH_tdst_Vector at = Position(hero), sight = Sight(hero);
    // A non-zero i_Var388 skips the search, as does a missing registry; found then stays 0 and the
    // companion test follows.
    if (!S::i_Var388(self))
        if (OBJ_tdst_GameObject *registry = g_combatInputRefs.Object(R_Registry))
            IOListManager::IOList_fn_FindObject(registry, &found, kObjectFilters, kObjectList, &at, &sight,
                                                kObjectReach, 0.0f, at.z - kObjectBelow, at.z + kObjectAbove);
    if (found) {
        S::mo_ActionObject(self) = found;
        S::mf_ActionObjectTime(self) = AI_EvalFunc_TIMEGet_C();
        // Step 3 goes to 5 and every other step to 2, so two blows in a row at an object do not
        // repeat the same combo entry.
        S::mi_PendingAttack(self) = S::mi_PendingAttack(self) == 3 ? 5 : 2;
        return;
    }
    OBJ_tdst_GameObject *companion = AI_EvalFunc_AIGlobalGet_C(kCompanionSlot);
    if (!companion) return;
    const MATH_tdst_Vector offset = Minus(Position(companion), at);
    const float flat = std::hypot(offset.x, offset.y);
    // The lower limit also keeps the division below away from zero when the companion stands at
    // the hero's very spot.
    if (flat < 0.1f || flat > 3.0f || std::fabs(offset.z) >= 1.5f) return;
    // 0.173648 is the cosine of 80 degrees, so the warning covers 80 degrees to either side of the
    // sight. With the sight along x, a companion at offset (0.5, 2.0) gives 0.5 / 2.06 = 0.24 and
    // is warned.
    if ((offset.x * sight.x + offset.y * sight.y) / flat > 0.173648f)
        Vantor_fn_NotifyGlobalActor(hero, kCompanionWarning, nullptr);
}

// Started ends the input pass with result 1 and Refused ends it with result 0; Continue lets the
// later steps look at the buttons. Refused does not mean nothing happened: a dodge returns it
// after setting its action and id.
enum class Outcome { Started, Refused, Continue };

// Step 6: the jump button's dodges, jumps and walling attacks.
Outcome Jump(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, float stick, float x) {
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_WeaponToggleTime(self), 0.5f) || !CombatInputPressed(hero, self, kCombatInputJumpButton, 0.2f))
        return Outcome::Continue;
    S::mb_LockOn(self) = 0;
    S::i_CombatValue1108(self) = 0.0f;
    // Without a stick direction there is nothing to dodge towards, so the jump on the spot is
    // chosen before any angle is read.
    if (stick <= C_StickDeadZone) {
        S::mi_BhvId(self) = 1113;
        Vantor_fn_SetBehaviour(hero, 479, 1, 0, C_NoAction, 0, 0, 0);
        Vantor_fn_StartModeBlend(hero, 0, 5.0f, 0.0f);
        return Outcome::Started;
    }
    int32_t started = 0;
    // Tried before the dodges, so a possible wall attack wins over them whatever the stick's
    // angle.
    Vantor_fn_bTryWallAttack(hero, &started);
    if (started) return Outcome::Started;
    const float s = S::mf_StickAngle(self);
    auto dodge = [&](int32_t id, int32_t action) {
        S::mi_BhvId(self) = id;
        AI_EvalFunc_ACTActionSet_C(hero, action);
        return Outcome::Refused;
    };
    // Ahead, the walling attack replaces the forward dodge when the current target qualifies.
    // Step, turn and jump mark are cleared first so nothing of an earlier blow carries over into
    // it.
    if (x < kCombatInputQuarter) {
        int32_t ahead = 0;
        Vantor_fn_bWallingTargetAhead(hero, &ahead);
        if (!ahead) return dodge(1131, 460);
        S::mi_AttackStep(self) = 0;
        S::mf_AttackTurn(self) = 0.0f;
        S::mb_AttackJump(self) = 0;
        Vantor_fn_StartWallingAttack(hero, 1);
        return Outcome::Started;
    }
    // The side dodges are tested before the backward one, so a stick angle of 1.0 with x at 2.5
    // still dodges to the side. A press with x between the two borders and a stick angle of 0, or
    // beyond 135 degrees, matches nothing and continues.
    if (s > 0.0f && s < kCombatInputThreeQuarters) return dodge(1111, 474);
    if (s > -kCombatInputThreeQuarters && s < 0.0f) return dodge(1110, 469);
    if (x >= kCombatInputThreeQuarters) {
        dodge(1112, 466);
        Vantor_fn_StartModeBlend(hero, 0, 5.0f, 0.0f);
        return Outcome::Refused;
    }
    return Outcome::Continue;
}

// Step 8: the second weapon's blow or grab. A target 6 m or more away plays
// no action, yet the press counts as a blow started: the caller's reaction
// and the combo blow's id follow it as they follow a blow.
Outcome SecondWeapon(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    if (!S::mb_SecondWeapon(self) || !CombatInputPressed(hero, self, kSecondButton, 0.2f)) return Outcome::Continue;
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_CombatTarget(self));
    if (!target) {
        AI_EvalFunc_ACTActionSet_C(hero, CombatInputRestart(569));
    } else if (const float d = FlatDistance(hero, target); d < kFarRange) {
        // SwordBlow adds one before it reads the combo, so -1 makes the next sword blow start at
        // entry 0.
        S::mi_PendingAttack(self) = -1;
        if (Grabbable(hero, target)) {
            const int32_t pick = AI_EvalFunc_MATHRandInt_C(0, 2); // 0 or 1
            // Under 2 m the action is 605 or 606, under 4 m 610 or 611, and from there up to 6 m
            // always 615.
            AI_EvalFunc_ACTActionSet_C(hero, CombatInputRestart(d < 2.0f ? 605 + pick : d < 4.0f ? 610 + pick : 615));
            Grab(hero, self, Towards(hero, target), Front);
            return Outcome::Started;
        }
        AI_EvalFunc_ACTActionSet_C(hero, CombatInputRestart(d < 3.0f ? 569 : 573));
    }
    S::mi_BhvId(self) = 1101;
    return Outcome::Started;
}

// Step 9: the sword button's next combo blow, or the blow the target's state
// asks for.
void SwordBlow(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    // Held by reference on purpose: StrikeAround changes the same variable, and the combo action
    // read afterwards must see the new step. The step wraps from 5 to 0.
    int32_t &pending = S::mi_PendingAttack(self);
    if (++pending >= kComboLength) pending = 0;
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_CombatTarget(self));
    if (target) {
        const MATH_tdst_Vector gap = Minus(Position(target), Position(hero));
        // Full distance including height, so a target well above the hero counts as far even when
        // it is horizontally close.
        const float d = std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z);
        int32_t doubleTap = 0;
        Vantor_fn_bStickDoubleTapped(hero, &doubleTap, kTapAge, kTapAge, kForwardTap);
        const auto *flyer = Mem_WordTo<AI_tdst_Model>(g_combatInputRefs.Value(R_Flyer));
        if (TargetState(target) == kFrozen) {
            AI_EvalFunc_ACTActionSet_C(hero, 565);
        } else if (Accepts(hero, target, C_ActorInteraction_Frozen_Status)) {
            AI_EvalFunc_ACTActionSet_C(hero, d < 2.5f ? 557 : 561);
        } else if (TargetState(target) == kStunned || doubleTap) {
            S::i_CombatValue624(self) = 0;
            AI_EvalFunc_ACTActionSet_C(hero, d < 3.0f ? 604 : 547);
        } else if ((flyer && AI_EvalFunc_AIModelIs_C(target, flyer)) || d <= 3.0f) {
            AI_EvalFunc_ACTActionSet_C(hero, CombatInputRestart(S::mt_ComboActions(self, pending)));
        } else {
            AI_EvalFunc_ACTActionSet_C(hero, 597);
            // The next press adds one first, so the combo goes on with entry 1 after this approach
            // blow.
            pending = 0;
        }
    } else {
        StrikeAround(hero, self);
        AI_EvalFunc_ACTActionSet_C(hero, CombatInputRestart(S::mt_ComboActions(self, pending)));
    }
    S::mi_AttackStep(self) = 0;
    S::mi_BhvId(self) = 1101;
}

} // namespace

void Vantor_fn_bChooseDirectedAttack(OBJ_tdst_GameObject *hero, int32_t *result) {
    S::Procedure scope(hero);
    g_combatInputRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *result = 0;
    float n = 0.0f;
    // No direction means no turned blow; the result stays 0 and the caller goes on to its other
    // steps.
    if (!StickDirection(hero, self, &n)) return;

    const bool close = S::mi_BhvId(self) == 1804;
    int32_t z = 0;
    float range = kFarRange;
    // The sword is asked first, then the second weapon, then jump: when several were pressed
    // within 0.3 s, the first in this order decides the kind.
    if (CombatInputPressed(hero, self, kSwordButton, kTapAge)) {
        z = close ? 5 : 1;
    } else if (S::mb_SecondWeapon(self) && CombatInputPressed(hero, self, kSecondButton, kTapAge)) {
        z = close ? 6 : 3;
    } else if (CombatInputPressed(hero, self, kCombatInputJumpButton, kTapAge)) {
        z = 4;
        range = kNearRange;
    }
    if (close) range = kNearRange;
    // While the id is 1804 only the two attack buttons count, so a jump press ends here.
    if (z == 0 || (close && z != 5 && z != 6)) return;

    const MATH_tdst_Vector sight = Sight(hero);
    // The stick angle counts the other way round from the vector angles, hence the minus.
    OBJ_tdst_GameObject *best = BestActor(hero, CombatInputTurned(sight, -n), kCone, range, z);
    // The current target is left to the ordinary combo; this procedure only switches to another
    // enemy.
    if (!best || best == AIModel_ResolveRef(S::mo_CombatTarget(self))) return;

    const float d = FlatDistance(hero, best);
    const MATH_tdst_Vector towards = Towards(hero, best);
    // The side is measured from the sight to the enemy found, not from the stick: with the stick
    // 40 degrees to the left, an enemy at 60 degrees left is Left.
    const Side side = SideOf(AI_EvalFunc_MATHVecAngle_C(&sight, &towards, &C_Up));
    S::mo_CombatTarget(self) = AIModel_Ref(best);
    S::mi_AttackStep(self) = kSideStep[side];
    DirectedBlow(hero, self, best, z, side, d, towards);
    *result = 1;
}

void Vantor_fn_bProcessCombatInput(OBJ_tdst_GameObject *hero, int32_t *result, float stick, float targetAngle) {
    S::Procedure scope(hero);
    g_combatInputRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *result = 0;
    const float now = AI_EvalFunc_TIMEGet_C();
    // Both are read before anything changes, so the side-dodge and action 598 tests further down
    // judge the state at entry.
    const int32_t a0 = AI_EvalFunc_ACTCurrentActionGet_C(hero), id = S::mi_BhvId(self);
    const bool blocking = id == 1103 || id == 1107;

    S::mf_CombatInputTime(self) = now;
    if (!blocking && Held(hero, self, kSwordButton)) {
        // Counts passes with the button held, not separate presses, up to 10.
        if (S::mi_AttackPresses(self) < kMaxPresses) ++S::mi_AttackPresses(self);
        if (id != 1120) {
            S::mb_LockOn(self) = 0;
            S::i_CombatValue1108(self) = 0.0f;
        }
    }
    // A value of -1.0 stands for no time yet. It is stamped once the action lets input through,
    // while without the combat hold the stamp follows every pass.
    if (!S::mb_CombatHold(self) || (S::f_AttackPauseTime(self) == -1.0f && (!Flag(hero, 1) || Flag(hero, 2))))
        S::f_AttackPauseTime(self) = now;
    const bool late = Flag(hero, 0x20) && Flag(hero, 0x80) && AI_EvalFunc_TIMEElapsed_C(S::mf_EvadeTime(self), 0.65f);
    // Flag 1 without flag 2 closes the action to new input unless the late evade condition holds.
    // The counting and stamps above still run in such a pass.
    if (Flag(hero, 1) && !Flag(hero, 2) && !late) return;

    if (!blocking) {
        int32_t turned = 0;
        // Comes before jump and combo, so a press aimed at another enemy is not used up as a plain
        // combo blow.
        Vantor_fn_bChooseDirectedAttack(hero, &turned);
        if (turned) {
            Vantor_fn_ClearHistory(hero);
            S::i_CombatValue300(self) = -1;
            S::mf_AttackPressWindow(self) = 0.3f;
            *result = 1;
            return;
        }
    }
    if (!Flag(hero, 0x40)) S::mb_NoRecoverAction(self) = 0;

    const Outcome jumped = Jump(hero, self, stick, targetAngle);
    if (jumped != Outcome::Continue) {
        *result = jumped == Outcome::Started;
        return;
    }

    if (CombatInputPressed(hero, self, kSwordButton, 0.5f)) {
        // A sword press up to 0.5 s old during or after a side dodge becomes that side's own blow:
        // id 1110 gives action 472, id 1111 gives 477. This must precede the combo step, which
        // would take the same press.
        const bool left = a0 == 470 || a0 == 471 || id == 1110, right = a0 == 475 || a0 == 476 || id == 1111;
        if (left || right) {
            Vantor_fn_ClearHistory(hero);
            S::mi_BhvId(self) = left ? 1128 : 1129;
            S::mi_AttackStep(self) = 0;
            AI_EvalFunc_ACTActionSet_C(hero, left ? 472 : 477);
            *result = 1;
            return;
        }
    }

    const Outcome second = SecondWeapon(hero, self);
    if (second != Outcome::Continue) {
        *result = second == Outcome::Started;
        return;
    }

    // The time a press stays good is a variable; a turned blow above sets it to 0.3 s.
    if (CombatInputPressed(hero, self, kSwordButton, S::mf_AttackPressWindow(self))) {
        SwordBlow(hero, self);
        *result = 1;
        return;
    }
    // Holding the button after action 598 has run out only raises the value to 1.0; the result
    // stays 0 because no blow starts.
    if (AI_EvalFunc_ACTActionFinished_C(hero) && a0 == 598 && Held(hero, self, kSwordButton)) {
        S::mb_LockOn(self) = 0;
        S::i_CombatValue1108(self) = 1.0f;
    }
}

void Vantor_fn_bTryBlockAttack(OBJ_tdst_GameObject *hero, int32_t *result) {
    S::Procedure scope(hero);
    g_combatInputRefs.Refresh();
    AI_tdst_Instance *self = Self();
    *result = 0;
    const int32_t id = S::mi_BhvId(self);
    // During a parry recoil, holding block and an attack button renews the stamp in each pass, so
    // the 0.5 s test below keeps failing. A button held through the recoil therefore does not
    // strike. Letting go of block ends the recoil.
    if (id == 1139 && S::mb_ParryRecoil(self)) {
        if (Held(hero, self, kCombatInputBlockButton)) {
            if (Held(hero, self, kSwordButton) || Held(hero, self, kSecondButton))
                S::mf_BlockAttackTime(self) = AI_EvalFunc_TIMEGet_C();
        } else {
            S::mb_ParryRecoil(self) = 0;
        }
    }
    if (!AI_EvalFunc_TIMEElapsed_C(S::mf_BlockAttackTime(self), 0.5f)) return;
    // Passes within 0.2 s of the evade time, or at any time under id 1103 or 1107.
    if (AI_EvalFunc_TIMEElapsed_C(S::mf_EvadeTime(self), 0.2f) && id != 1103 && id != 1107) return;
    if (!CombatInputPressed(hero, self, kCombatInputBlockButton, 0.2f) && !Held(hero, self, kCombatInputBlockButton)) return;
    const bool sword = CombatInputPressed(hero, self, kSwordButton, 0.2f);
    // The sword wins when both buttons were pressed; only the second weapon's blow sets the latch.
    if (!sword) {
        if (!S::mb_SecondWeapon(self) || !CombatInputPressed(hero, self, kSecondButton, 0.2f)) return;
        S::mi_Button3Latch(self) = 1;
    }

    float n = 0.0f;
    if (!StickDirection(hero, self, &n)) n = 0.0f;
    const MATH_tdst_Vector sight = Sight(hero);
    bool behind = false;
    // An enemy is optional: with none found the old target stays and the front version of the blow
    // is played.
    if (OBJ_tdst_GameObject *best = BestActor(hero, CombatInputTurned(sight, -n), kCone, kFarRange, 1)) {
        S::mo_CombatTarget(self) = AIModel_Ref(best);
        const MATH_tdst_Vector towards = Towards(hero, best);
        behind = std::fabs(AI_EvalFunc_MATHVecAngle_C(&sight, &towards, &C_Up)) > kCombatInputThreeQuarters;
    }
    AI_EvalFunc_ACTActionSet_C(hero, sword ? (behind ? 581 : 580) : (behind ? 583 : 582));
    S::mi_BhvId(self) = 1124;
    *result = 1;
}

void Vantor_fn_bWallingTargetAhead(OBJ_tdst_GameObject *hero, int32_t *result) {
    S::Procedure scope(hero);
    g_combatInputRefs.Refresh();
    AI_tdst_Instance *self = Self();
    // Three conditions: somebody is found, his state is at most 63, and he is already the combat
    // target. The null test comes first, so TargetState is never asked about nobody.
    OBJ_tdst_GameObject *best = BestActor(hero, Sight(hero), kCombatInputQuarter, kNearRange, 4);
    *result = best && TargetState(best) <= kWallingStates && best == AIModel_ResolveRef(S::mo_CombatTarget(self));
}
