// The soldier's registered actions, its attack pick, the sector of a
// direction, the approach kinds it supports and the small getters.
#include "logic/combat/VellManChoice.h"

#include <algorithm>
#include <cmath>

#include "GlobalLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AImaths.h"
#include "logic/combat/ActorModel.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/VellManDefence.h"
#include "logic/combat/VellManPlacement.h"
#include "logic/combat/VellManPredicates.h"
#include "logic/combat/VellManSupport.h"
#include "logic/combat/VellManTime.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/Global.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

// Packs kind into bits 24 to 31, priority into bits 16 to 23 and the action number into the low
// 16. ChoiceWord(0x02, 8, 24) is 0x02080018. Number() takes the action back out, and
// GetInterruptLevel compares the priorities, so the three must agree on this layout.
constexpr int32_t ChoiceWord(int32_t kind, int32_t priority, int32_t action) {
    return int32_t((uint32_t(kind) << 24) | (uint32_t(priority) << 16) | uint32_t(action));
}

// The registered actions in table order, around the attack and combo actions the soldier names. The evasion's
// block in place (16) stands among the standing actions, replaceable as they are: the evasion answers it by its
// registered word, which an unregistered number would leave at -1.
constexpr int32_t kBasic[] = {ChoiceWord(0x08, 0, 0), ChoiceWord(0x08, 2, 1), ChoiceWord(0x08, 2, 3), ChoiceWord(0x08, 2, 16)};
// Kind and priority matter beyond the lookup: a proposed action with a higher priority than the
// current one shortens the wait in GetInterruptLevel. Action 94 at 8 therefore outranks the side
// moves at 2.
constexpr int32_t kMoves[] = {ChoiceWord(0x04, 8, 94), ChoiceWord(0x02, 2, 18), ChoiceWord(0x02, 2, 19), ChoiceWord(0x02, 2, 20),
                              ChoiceWord(0x02, 2, 21), ChoiceWord(0x08, 4, 30), ChoiceWord(0x04, 4, 58), ChoiceWord(0x04, 4, 59),
                              ChoiceWord(0x04, 4, 60)};
constexpr int32_t kReactions[] = {
    ChoiceWord(0x02, 8, 24),  ChoiceWord(0x02, 8, 23),  ChoiceWord(0x02, 8, 27),  ChoiceWord(0x02, 8, 28), ChoiceWord(0x02, 8, 126),
    ChoiceWord(0x02, 4, 25),  ChoiceWord(0x02, 4, 120), ChoiceWord(0x02, 4, 121), ChoiceWord(0x02, 4, 122), ChoiceWord(0x02, 4, 46),
    ChoiceWord(0x08, 8, 84),  ChoiceWord(0x08, 8, 96),  ChoiceWord(0x02, 8, 87),  ChoiceWord(0x08, 8, 88), ChoiceWord(0x02, 8, 89),
    ChoiceWord(0x02, 8, 124), ChoiceWord(0x02, 8, 125), ChoiceWord(0x02, 8, 95),  ChoiceWord(0x02, 8, 74), ChoiceWord(0x02, 8, 76),
    ChoiceWord(0x04, 8, 43),  ChoiceWord(0x04, 8, 91),  ChoiceWord(0x04, 8, 97),  ChoiceWord(0x04, 8, 42), ChoiceWord(0x04, 8, 44),
    ChoiceWord(0x04, 8, 41),  ChoiceWord(0x04, 8, 90),  ChoiceWord(0x08, 8, 63),  ChoiceWord(0x04, 8, 39), ChoiceWord(0x02, 4, 50),
    ChoiceWord(0x02, 4, 51),  ChoiceWord(0x02, 2, 78),  ChoiceWord(0x02, 2, 79),  ChoiceWord(0x02, 2, 81), ChoiceWord(0x08, 0, 80),
    ChoiceWord(0x08, 4, 7),   ChoiceWord(0x08, 4, 4),   ChoiceWord(0x08, 4, 128), ChoiceWord(0x02, 8, 130), ChoiceWord(0x04, 4, 34),
    ChoiceWord(0x02, 4, 113), ChoiceWord(0x02, 4, 114)};
constexpr int32_t kAttackClass = 0x08, kComboClass = 0x04, kComboPriority = 4;

// Sizes of the soldier's two action lists. Their empty entries differ: -1 in the attack list, 0 in
// the combo list.
constexpr int32_t kAttackEntries = 3, kComboEntries = 10;
constexpr float kSteadyFor = 15.0f, kFirstVariation = 10.0f;
// kAhead is the cosine of 45 degrees and is compared with a dot product. kSide is compared with
// the cross product of the same unit vectors, so it acts as a bound on a sine and not as an angle.
constexpr float kAhead = 0.707107f, kSide = 0.785398f;
constexpr int32_t kChoiceGuardStance = 2, kAltGuardStance = 16, kRecovery = 39, kRecoveryPending = 0x2000;

enum { kChoiceKeyCombat, kChoiceKeyGlobal };
// Shared by the functions of this file; each one that reads an object from it, directly or through
// ChoiceInCombat, refreshes it first.
RefCache<2> g_choiceRefs({{{'(', AIModel_C_Key_CombatManager}, {'(', AIModel_C_Key_Global}}});

// Gives the full registered word, with kind and priority, not the bare number. The -1 it starts
// from remains if the lookup writes nothing, and callers treat it as no action.
int32_t ChoiceRegistered(OBJ_tdst_GameObject *soldier, int32_t action) {
    int32_t word = -1;
    CombatActor::fni_GetRegisteredAction(soldier, &word, action);
    return word;
}

// One of its three attack actions (idle, which the library also allows, is none); in the alternate stance
// numbers above 149 are taken 150 lower.
bool IsAttack(int32_t action) {
    // Expects a bare number, so callers mask a word with 0xffff first. In the alternate stance 155
    // is looked up as 5; 149 and below are looked up as they are.
    const int32_t n = S::mi_AltStance(Self()) && action > 149 ? action - CombatActor::C_AltStanceOffset : action;
    for (int32_t i = 0; i < kAttackEntries; ++i)
        if (S::ai_AllowedActions(Self(), i) != -1 && S::ai_AllowedActions(Self(), i) == n) return true;
    return false;
}

// Vulnerability is asked only when the combat manager is missing or its music is off; either
// answer is enough to count as in combat.
bool ChoiceInCombat(OBJ_tdst_GameObject *soldier) {
    g_choiceRefs.Refresh();
    int32_t music = 0, vulnerable = 0;
    if (OBJ_tdst_GameObject *combat = g_choiceRefs.Object(kChoiceKeyCombat)) CombatMgr_fn_bIsMusicOn(combat, &music);
    if (!music) Enemy_fn_IsVulnerable(soldier, &vulnerable);
    return music || vulnerable;
}

// The horizontal part of v, normalised.
MATH_tdst_Vector ChoiceFlat(const MATH_tdst_Vector &v) {
    MATH_tdst_Vector flat{v.x, v.y, 0.0f};
    AI_EvalFunc_MATHVecHorizNormalize_C(&flat);
    return flat;
}

} // namespace

// Fills the table that ChoiceRegistered reads, so it has to run before any of the choosing
// functions can answer with something other than -1. The fixed tables are registered around the
// soldier's own attacks and combos, and that order is kept.
void VellMan_fn_RegisterActions(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    for (int32_t word : kBasic) CombatActor::fn_RegisterAction(soldier, word);
    for (int32_t i = 0; i < kAttackEntries; ++i)
        if (const int32_t action = S::ai_AllowedActions(self, i); action != -1)
            CombatActor::fn_RegisterAction(soldier, ChoiceWord(kAttackClass, 0, action));
    for (int32_t word : kMoves) CombatActor::fn_RegisterAction(soldier, word);
    // Emptied before the loop adds to it, so registering a second time does not pile new combos on
    // top of the old ones.
    CombatActor::VellEnemy_fn_ClearComboTable(soldier);
    for (int32_t i = 0; i < kComboEntries; ++i)
        if (const int32_t action = S::ai_ListedActions(self, i); action != 0) {
            CombatActor::VellEnemy_fn_AddCombo(soldier, action);
            CombatActor::fn_RegisterAction(soldier, ChoiceWord(kComboClass, kComboPriority, action));
        }
    for (int32_t word : kReactions) CombatActor::fn_RegisterAction(soldier, word);
}

// Keeps the current attack for a while and only now and then moves to another. Outside combat the
// answer is the registered word of action 0. The time slot it writes lies in the future by a
// random amount, which spreads the moments at which soldiers change attack.
void VellMan_fn_ChooseAttack(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (!ChoiceInCombat(soldier)) {
        *out = ChoiceRegistered(soldier, 0);
        return;
    }
    const int32_t current = S::mi_RequestedAction(self) & 0xffff;
    const float now = AI_EvalFunc_TIMEGet_C();
    int32_t chosen = current;
    // Coming from something other than an attack: the first entry is the default, and the others
    // get a chance only if a first draw succeeds. The stamp may lie up to 10 s ahead: at time 100
    // with a draw of 6 it is 106, so the next change can come only after 121.
    if (!IsAttack(current)) {
        chosen = S::ai_AllowedActions(self, 0);
        if (AI_EvalFunc_MATHRandInt_C(0, 4) == 1)
            for (int32_t i = 1; i < kAttackEntries; ++i) {
                const int32_t entry = S::ai_AllowedActions(self, i);
                if (entry != -1 && AI_EvalFunc_MATHRandInt_C(0, 3) == 1) {
                    chosen = entry;
                    break;
                }
            }
        S::mf_NextAttackPick(self) = now + AI_EvalFunc_MATHRandFloat_C(0.0f, kFirstVariation);
    } else if (now - S::mf_NextAttackPick(self) > kSteadyFor) {
        // Starts at entry 1, so this loop does not lead back to entry 0. If no entry is drawn the
        // current attack stays, but the stamp is renewed either way, which delays the next attempt
        // by 15 to 30 s.
        for (int32_t i = 1; i < kAttackEntries; ++i) {
            const int32_t entry = S::ai_AllowedActions(self, i);
            if (entry != -1 && entry != current && AI_EvalFunc_MATHRandInt_C(0, 2) != 0) {
                chosen = entry;
                break;
            }
        }
        S::mf_NextAttackPick(self) = now + AI_EvalFunc_MATHRandFloat_C(0.0f, kSteadyFor);
    }
    *out = ChoiceRegistered(soldier, chosen);
}

// Sorts a direction against a reference, ignoring height: 3 is ahead, 4 behind, 1 and 2 the sides.
// With reference (1, 0), direction (0.8, 0.6) has d = 0.8 and z = 0.6 and gives 3. Direction (-1,
// 0) gives 4, or 2 when sideOnly is set, since z is 0. With sideOnly the result is only ever 1, 2
// or 3.
void VellMan_fn_ClassifyDirection(OBJ_tdst_GameObject *soldier, int32_t *out, const MATH_tdst_Vector *reference,
                                  const MATH_tdst_Vector *direction, int32_t sideOnly) {
    S::Procedure scope(soldier);
    const MATH_tdst_Vector a = ChoiceFlat(*reference), b = ChoiceFlat(*direction);
    const float d = a.x * b.x + a.y * b.y, z = a.x * b.y - a.y * b.x;
    if (d >= kAhead && z >= -kSide && z <= kSide)
        *out = 3;
    else if (sideOnly)
        *out = z < 0.0f ? 1 : 2;
    else if (d < -kAhead)
        *out = std::fabs(z) <= kSide ? 4 : 0;
    else if (d <= kAhead)
        *out = z > kSide ? 1 : 2;
    else
        *out = 0;
}

// Answers with the kind the soldier will really use, or 0 for none. Kinds 2 and 3 stand in for
// each other when their own flag is off, provided kind 1 is supported; the other kinds have no
// substitute. A kind not listed gives 0 without a message.
void VellMan_fn_GetSupportedOrderKind(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t kind) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const bool plain = S::mi_ApproachKind1(self) != 0;
    int32_t answer = 0;
    switch (kind) {
    case 1: answer = plain ? 1 : 0; break;
    case 2: answer = S::mi_ApproachKind2(self) ? 2 : plain ? 3 : 0; break;
    case 3: answer = S::mi_ApproachKind3(self) ? 3 : plain ? 2 : 0; break;
    case 4: answer = S::mi_ApproachKind4(self) ? 4 : 0; break;
    case 5: answer = S::mi_ApproachKind5(self) ? 5 : 0; break;
    case 7: answer = S::mi_ApproachKind7(self) ? 7 : 0; break;
    case 10: answer = S::mi_ApproachKind10(self) ? 10 : 0; break;
    default: break;
    }
    if (answer == 0 && kind >= 1 && kind <= 3) AIModel_Trace("Error: No other acceptable behavior");
    *out = answer;
}

// The message does not stop the choice: a word is still returned when the gauge base is not above
// 0. Directions other than 1 and 2 fall to action 60.
void VellMan_fn_GetBlockAction(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t direction) {
    S::Procedure scope(soldier);
    if (!(S::mf_GaugeBase(Self()) > 0.0f))
        AIModel_Trace("AI Error: Shouldn't select a Block Direction when the actor CANNOT Block");
    *out = ChoiceRegistered(soldier, direction == 1 ? 59 : direction == 2 ? 58 : 60);
}

// The sign of the dot product decides between the two knock-down actions; exactly perpendicular, a
// product of 0, counts as 124.
void VellMan_fn_GetTurnHitAction(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    const MATH_tdst_Vector sight = S::mv_Facing(Self()), from = S::mv_FromTarget(Self());
    const float d = sight.x * from.x + sight.y * from.y + sight.z * from.z;
    *out = ChoiceRegistered(soldier, d >= 0.0f ? 124 : 125);
}

// These numbers all stand in the fixed tables above, so once VellMan_fn_RegisterActions has run
// the lookups have a word to find; before that they give -1.
void VellMan_fn_GetRegisteredAction4(OBJ_tdst_GameObject *soldier, int32_t *out) { *out = ChoiceRegistered(soldier, 4); }
void VellMan_fn_GetRegisteredAction7(OBJ_tdst_GameObject *soldier, int32_t *out) { *out = ChoiceRegistered(soldier, 7); }
void VellMan_fn_GetRegisteredAction30(OBJ_tdst_GameObject *soldier, int32_t *out) { *out = ChoiceRegistered(soldier, 30); }
void VellMan_fn_GetRegisteredAction41(OBJ_tdst_GameObject *soldier, int32_t *out) { *out = ChoiceRegistered(soldier, 41); }
void VellMan_fn_GetRegisteredAction50(OBJ_tdst_GameObject *soldier, int32_t *out) { *out = ChoiceRegistered(soldier, 50); }
void VellMan_fn_GetRegisteredAction51(OBJ_tdst_GameObject *soldier, int32_t *out) { *out = ChoiceRegistered(soldier, 51); }
void VellMan_fn_GetRegisteredAction94(OBJ_tdst_GameObject *soldier, int32_t *out) { *out = ChoiceRegistered(soldier, 94); }

// Gives a plain number, not a registered word. GuardMask passes it on as the mask with which
// SelectCombo is asked for a guard combo.
void VellMan_fn_GetGuardStanceAction(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_AltStance(Self()) ? kAltGuardStance : kChoiceGuardStance;
}

void VellMan_fn_GetKeepAction(OBJ_tdst_GameObject *, int32_t *out, int32_t action) { *out = action; }

// The answer is -1 unless bit 0x2000 of the behaviour flags is set. Asking has a side effect: on
// the pending path VellEnemy_fn_ClearVar28 is called, so this is not a query to repeat freely.
void VellMan_fn_GetRecoverAction(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = -1;
    if (!(S::mi_BehaviourFlags(Self()) & kRecoveryPending)) return;
    *out = ChoiceRegistered(soldier, kRecovery);
    CombatActor::VellEnemy_fn_ClearVar28(soldier);
}

void VellMan_fn_FilterByGlobalMask(OBJ_tdst_GameObject *, int32_t *out, int32_t value) {
    g_choiceRefs.Refresh();
    OBJ_tdst_GameObject *global = g_choiceRefs.Object(kChoiceKeyGlobal);
    // A missing global object counts as closed. While closed, 3, 4 and 5 become 0 and other values
    // pass through, so 4 gives 0 but 6 stays 6.
    const bool open = global && (SlotsGlobal::mi_FlagMask(AI_InstanceOf(global)) & 1);
    *out = !open && value >= 3 && value <= 5 ? 0 : value;
}

namespace {

// kContinuation is the top bit of an action word, above the kinds registered here, so it can be
// added to a word without changing its number or priority.
constexpr int32_t kNoAction = -1, kContinuation = int32_t(0x80000000u);
constexpr int32_t kSideTest = 1, kRecoveryBits = 0x2000 | 0x4000, kKeepBits = 0x40000 | kRecoveryBits;
constexpr int32_t kBlocked = 0x20, kWeightsSpawned = 0x10000000, kStrafeOnNetwork = 0x1000000;
// These limits are compared with dot or cross products of directions: kSideAngle with a cross
// product, the other three with the facing dot product, mostly by its absolute value.
constexpr float kSideAngle = 0.523599f, kNarrow = 0.825467f, kWide = 0.912734f, kDiagonal = 0.738201f;
constexpr float kForcedPause = 0.5f, kSideWeight = 0.75f, kBumpedFor = 1.0f;
constexpr int32_t kChoiceBack = 19, kLeft = 20, kRight = 21, kBlockInPlace = 16;
// Decision codes passed from VellMan_fn_ReactToTargetState to the switch in
// VellMan_fn_GetBestAction and kept in the soldier's decision slot. They are not action numbers,
// although some values coincide with some.
enum : int32_t { kNothing = 0, kGuardCombo = 50, kMaskCombo = 51, kChoiceBlock = 70, kEvade = 90, kPickAttack = 210 };

int32_t Number(int32_t word) { return word & 0xffff; }

// The alternate stance's numbers above 149 stand 150 lower.
int32_t StanceNumber(int32_t action) {
    // Takes a whole word, unlike IsAttack. In the alternate stance action 171 comes out as 21, so
    // comparisons with the ordinary move numbers work in both stances.
    const int32_t n = Number(action);
    return S::mi_AltStance(Self()) && n > 149 ? n - CombatActor::C_AltStanceOffset : n;
}

bool ChoiceFinished(OBJ_tdst_GameObject *soldier) { return AI_EvalFunc_ACTActionFinished_C(soldier) != 0; }

// This and the two variants below start the answer at 0, so a test that writes nothing counts as
// no.
bool ChoiceAsk(void (*test)(OBJ_tdst_GameObject *, int32_t *), OBJ_tdst_GameObject *soldier) {
    int32_t out = 0;
    test(soldier, &out);
    return out != 0;
}

bool AskAbout(void (*test)(OBJ_tdst_GameObject *, int32_t *, int32_t), OBJ_tdst_GameObject *soldier,
              int32_t action) {
    int32_t out = 0;
    test(soldier, &out, action);
    return out != 0;
}

bool AskDraw(void (*test)(OBJ_tdst_GameObject *, int32_t *, float), OBJ_tdst_GameObject *soldier, float draw) {
    int32_t out = 0;
    test(soldier, &out, draw);
    return out != 0;
}

// A hurt reaction or one of the actions never cut short.
bool Uncuttable(OBJ_tdst_GameObject *soldier, int32_t action) {
    return AskAbout(CombatActor::VellEnemy_fn_bIsAction23to28, soldier, Number(action)) ||
           AskAbout(CombatActor::fni_IsOneOfFiveActions, soldier, Number(action));
}

// The height comes from the soldier's reference height slot, not from the target's own position.
MATH_tdst_Vector TargetPosition() {
    return {S::mf_TargetPosX(Self()), S::mf_TargetPosY(Self()), S::mf_ReferenceHeight(Self())};
}

MATH_tdst_Vector ChoiceUnit(const MATH_tdst_Vector &from, const MATH_tdst_Vector &to) {
    MATH_tdst_Vector d{to.x - from.x, to.y - from.y, to.z - from.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Two equal points give the zero vector instead of a division by zero; a dot product with it
    // is then 0.
    if (length > 0.0f) d = {d.x / length, d.y / length, d.z / length};
    return d;
}

bool ChoiceCanBlock(OBJ_tdst_GameObject *soldier) {
    int32_t out = 0;
    Enemy_fn_CanBlock(soldier, &out, 0);
    return out != 0;
}

int32_t ChoiceCombo(OBJ_tdst_GameObject *soldier, int32_t mask) {
    int32_t word = kNoAction;
    // Stays at -1 if the selection finds nothing, which the callers pass on as no action.
    VellEnemy_fn_SelectCombo(soldier, &word, S::mi_RequestedAction(Self()), 0, mask);
    return word;
}

int32_t GuardMask(OBJ_tdst_GameObject *soldier) {
    int32_t mask = 0;
    VellMan_fn_GetGuardStanceAction(soldier, &mask);
    return mask;
}

int32_t PickAttack(OBJ_tdst_GameObject *soldier) {
    int32_t word = kNoAction;
    VellMan_fn_ChooseAttack(soldier, &word);
    return word;
}

// The evasion's last steps, by the free moves: a step back, else by the layout's distance band.
struct Evasion {
    OBJ_tdst_GameObject *soldier;
    bool back = true, left = true, right = true;

    int32_t Reg(int32_t n) const { return ChoiceRegistered(soldier, n); }
    int32_t Back() const { return back ? Reg(kChoiceBack) : Sides(); } // step 7
    int32_t Sides() const {                                      // step 8
        // Only a soldier that can block, or has its engagement switched off, weighs its side
        // preference, and only beyond 0.75 either way. Otherwise it steps back if it can.
        if (S::mi_EngageOff(Self()) != 0 || ChoiceCanBlock(soldier)) {
            const float w = S::mf_SidePreference(Self());
            if (w < -kSideWeight && right) return Reg(kRight);
            if (w > kSideWeight && left) return Reg(kLeft);
            return Band();
        }
        return back ? Reg(kChoiceBack) : Band();
    }
    int32_t Band() const { // step 9
        const float g = S::mf_DistanceClass(Self()), d = S::mf_LayoutDistance(Self());
        // A distance class of exactly -1 is a case of its own. For the rest, a higher class means
        // giving ground sooner: at layout distance 1, class 0.4 retreats (1 > 0.75) while class
        // 0.25 picks an attack (1 is not above 1.25). Classes below 0.2 are reported and answered
        // with an attack.
        if (g == -1.0f) return d <= 1.25f ? PickAttack(soldier) : Retreat();
        if (g >= 0.35f) return d > 0.75f ? Retreat() : Pick();
        if (g >= 0.2f) return d > 1.25f ? Retreat() : Pick();
        AIModel_Trace("AI Error");
        return PickAttack(soldier);
    }
    int32_t Retreat() const { return back ? Reg(kChoiceBack) : PickAttack(soldier); } // step 10
    int32_t Pick() const {                                                        // step 11
        // A picked side move is accepted only if that side is free. If it is closed, or nothing
        // was picked, a second pick is made and returned without this test.
        const int32_t pick = PickAttack(soldier), n = Number(pick);
        if (n == kChoiceBack) return Retreat();
        if ((n == kLeft && left) || (n == kRight && right) || (pick != kNoAction && n != kLeft && n != kRight))
            return pick;
        return PickAttack(soldier);
    }
};

// Step 6 of the evasion: the move by the current action and where the soldier stands around its target.
int32_t EvadeByStanding(const Evasion &e, int32_t current) {
    OBJ_tdst_GameObject *soldier = e.soldier;
    const float v = S::mf_FacingDot(Self()), u = S::mv_FacingCross(Self()).z;
    const MATH_tdst_Vector target = TargetPosition();
    const MATH_tdst_Vector p = ChoiceUnit(target, S::mv_Position(Self())), l = ChoiceUnit(target, S::mv_LayoutPoint(Self()));
    // Positive when the soldier stands on the same side of its target as its layout point,
    // negative when it stands on the opposite side.
    const float k = VectorOps::Dot(l, p);
    // Each of these falls back to e.Back() when its move is not possible, so the cases below can
    // name the move they want without testing the flags.
    auto left = [&] { return e.left ? e.Reg(kLeft) : e.Back(); };
    auto right = [&] { return e.right ? e.Reg(kRight) : e.Back(); };
    auto inPlace = [&] { return ChoiceCanBlock(soldier) ? e.Reg(kBlockInPlace) : e.Back(); };
    // Without a block, only a soldier already moving sideways goes through the cases below; the
    // others step back.
    if (current != kLeft && current != kRight && !ChoiceCanBlock(soldier)) return e.Back();
    switch (current) {
    // Already stepping back: it turns into a side move while |v| is below 0.825, and blocks in
    // place when more directly lined up. With u = -0.6, a v of 0.8 gives the right move and a v of
    // 0.9 the block.
    case kChoiceBack:
        if (u < 0.0f) return std::fabs(v) < kNarrow ? right() : inPlace();
        if (u > 0.0f) return std::fabs(v) < kNarrow ? left() : inPlace();
        return e.Sides();
    // Already moving right: it goes on that way unless it is on the layout point's side of the
    // target, where it may stop to block or turn left.
    case kRight:
        if (k >= 0.0f && std::fabs(v) > kWide) return inPlace();
        if (k >= 0.0f && u > 0.0f) return left();
        return right();
    case kLeft:
        if (k < 0.0f) return left();
        if (std::fabs(v) > kWide) return inPlace();
        return u >= 0.0f ? left() : right();
    default: break;
    }
    // f tells whether the left branch is tried. With u = 0 and |v| up to 0.738 it is true, and the
    // choice goes to Sides; with u = 0, a larger |v| and k negative it is false, and the soldier
    // goes right.
    bool f = u >= 0.0f;
    if (std::fabs(v) > kDiagonal) {
        if (k < 0.0f) {
            f = u > 0.0f;
        } else {
            if (!ChoiceCanBlock(soldier)) return e.Back();
            if (v > kNarrow) return e.Reg(kBlockInPlace);
            f = u >= 0.0f;
        }
    }
    if (f) return u > 0.0f ? left() : e.Sides();
    return right();
}

} // namespace

// Turns the target's current behaviour into a decision code. Besides the answer it stores that
// behaviour in the soldier's slot. Without a target it answers with the attack pick before
// touching that slot.
void VellMan_fn_ReactToTargetState(OBJ_tdst_GameObject *soldier, int32_t *out, float draw) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    g_choiceRefs.Refresh();
    if (!AIModel_ResolveRef(S::mo_Target(self))) {
        *out = kPickAttack;
        return;
    }
    int32_t behaviour = 0;
    ActorModel_fn_Dispatch(g_choiceRefs.Object(kChoiceKeyCombat), &behaviour, S::mo_Target(self));
    S::mi_TargetBehaviour(self) = behaviour;
    const MATH_tdst_Vector target = TargetPosition(), own = S::mv_Position(self);
    const float dx = target.x - own.x, dy = target.y - own.y;
    const float distance = std::sqrt(dx * dx + dy * dy), height = target.z - own.z;
    // These are lambdas so that each test runs only if the ones before it said no; evasion is
    // asked before attack or combo. The draw comes from the caller, so the attack and combo tests
    // share one random number.
    auto evade = [&] { return ChoiceAsk(Enemy_fn_bShouldEvade, soldier); };
    auto attack = [&] {
        int32_t can = 0;
        Enemy_fn_bCanAttackNow(soldier, &can, distance, height, draw);
        return can != 0;
    };
    auto combo = [&] {
        int32_t can = 0;
        Enemy_fn_bCanComboNow(soldier, &can, distance, height, draw);
        return can != 0;
    };
    switch (behaviour) {
    case 0:
    case 20:
    case 70:
    case 110: *out = evade() ? kEvade : attack() ? kGuardCombo : kPickAttack; break;
    case 50: {
        // True when the soldier may attack, its attack timer is off, and its facing and the
        // target's sight point against each other (negative dot product).
        const bool faces = S::mi_MayAttack(self) != 0 && S::mi_AttackTimerEnabled(self) == 0 &&
                           VectorOps::Dot(S::mv_Facing(self), S::mv_TargetSight(self)) < 0.0f;
        // With bit 0x8000 in the current item word, the block comes ahead of evasion; otherwise
        // evasion is tried first and the block second.
        if (AI_EvalFunc_ACTItemWordTest_C(soldier, 0x8000) && faces)
            *out = kChoiceBlock;
        else
            *out = evade() ? kEvade : faces ? kChoiceBlock : attack() ? kGuardCombo : kPickAttack;
        break;
    }
    case 156:
    case 190:
    case 211: *out = evade() ? kEvade : kPickAttack; break;
    case 220:
    case 230: *out = evade() ? kEvade : combo() ? kMaskCombo : kPickAttack; break;
    // GetBestAction has no case for this code, so its default branch answers with an evasion.
    default: *out = kNothing;
    }
}

// Closes the moves that are blocked, then takes the first rule that applies: the only move left, a
// move toward a pending destination, a forced evasion, and last the choice by where the soldier
// stands. If all three moves are closed it still runs on, and the helpers end in an attack pick.
void VellMan_fn_ChooseEvasion(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    Evasion e{soldier};
    const MATH_tdst_Vector sight = S::mv_Facing(self);
    if (S::mi_BehaviourFlags(self) & kSideTest) {
        const MATH_tdst_Vector c = S::mv_ContactPoint(self);
        // The cross product of the sight with the reversed contact vector; it closes exactly one
        // move. With sight (1, 0) and contact (0, 1), z is -1 and the right move closes; a z
        // within 0.5236 of zero closes the back move.
        const float z = sight.x * -c.y - sight.y * -c.x;
        (z < -kSideAngle ? e.right : z > kSideAngle ? e.left : e.back) = false;
    }
    if (S::mi_RightCell(self) & kBlocked) e.right = false;
    if (S::mi_LeftCell(self) & kBlocked) e.left = false;
    if ((S::mi_StrafeFlagsB(self) & kBlocked) && !S::mi_Strafing(self)) e.back = false;
    // Returns early only when exactly one move is open. With two or three open, the rules below
    // choose between them.
    if (!e.right) {
        if (!e.left && e.back) {
            *out = e.Reg(kChoiceBack);
            return;
        }
        if (!e.back && e.left) {
            *out = e.Reg(kLeft);
            return;
        }
    } else if (!e.back && !e.left) {
        *out = e.Reg(kRight);
        return;
    }
    if (S::mi_DestinationPending(self)) {
        const AI_tdst_Message &destination = S::mm_Destination(self);
        const MATH_tdst_Vector own = S::mv_Position(self);
        const MATH_tdst_Vector toward{destination.af_Vector1[0] - own.x, destination.af_Vector1[1] - own.y,
                                      destination.af_Vector1[2] - own.z};
        int32_t sector = 0;
        // Called with sideOnly set, so only sectors 1, 2 and 3 can come back, each matching one
        // move. If that move is closed, the destination is passed over and the later rules decide.
        VellMan_fn_ClassifyDirection(soldier, &sector, &sight, &toward, 1);
        if ((sector == 3 && e.back) || (sector == 1 && e.left) || (sector == 2 && e.right)) {
            *out = e.Reg(sector == 3 ? kChoiceBack : sector == 1 ? kLeft : kRight);
            return;
        }
    }
    if (int32_t mode = S::mi_ForcedEvasion(self); mode != 0) {
        const float now = AI_EvalFunc_TIMEGet_C();
        // A forced move is repeated at most every half second. With the stamp at 10.0, a call at
        // 10.25 gets the Sides choice; a call at 10.5 takes the forced move and stamps 10.5. The
        // mode itself is not cleared here.
        if (now - S::mf_ForcedEvasionTime(self) < kForcedPause) {
            *out = e.Sides();
            return;
        }
        S::mf_ForcedEvasionTime(self) = now;
        if (mode == 4) {
            // Mode 4 is reported and then treated as mode 1, the right move.
            AIModel_Trace("AI Error: No Move Back Available");
            mode = 1;
        }
        switch (mode) {
        case 2: *out = e.left ? e.Reg(kLeft) : e.Back(); return;
        case 1: *out = e.right ? e.Reg(kRight) : e.Back(); return;
        case 3: *out = e.Back(); return;
        default: *out = e.Sides(); return;
        }
    }
    *out = EvadeByStanding(e, Number(S::mi_RequestedAction(self)));
}

// An action that must not be cut short and has not finished is returned unchanged. Otherwise the
// first matching rule wins: recovery, then action 7, then action 4, then the strafe moves, and
// only then a decision about the target. The order is therefore the priority of the reactions.
void VellMan_fn_GetBestAction(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const bool debug = S::mi_DebugChoice(self) != 0;
    if (debug) AIModel_Trace("VellMan - Get Best Action");
    // One draw serves all the tests of this call, so they judge the same number instead of each
    // rolling its own.
    const float draw = AI_EvalFunc_MATHRandFloat_C(0.0f, 99.0f);
    const int32_t current = S::mi_RequestedAction(self);
    *out = current;
    if (ChoiceFinished(soldier) || !Uncuttable(soldier, current)) {
        if (S::mi_BehaviourFlags(self) & kRecoveryBits) {
            VellMan_fn_GetRecoverAction(soldier, out);
        } else if (AskDraw(Enemy_fn_IsFreeToAct, soldier, draw)) {
            *out = ChoiceRegistered(soldier, 7);
        } else if (AskDraw(Enemy_fn_bWantsSpecialReaction, soldier, draw)) {
            *out = ChoiceRegistered(soldier, 4);
        } else if (S::mi_Strafing(self)) {
            *out = ChoiceRegistered(soldier, S::mi_ForcedMoveTo20(self) ? kLeft : S::mi_ForcedMoveTo21(self) ? kRight : kChoiceBack);
        } else {
            int32_t decision = kNothing;
            VellMan_fn_ReactToTargetState(soldier, &decision, draw);
            S::mi_DecisionCode(self) = decision;
            switch (decision) {
            case kGuardCombo: *out = ChoiceCombo(soldier, GuardMask(soldier)); break;
            case kMaskCombo: *out = ChoiceCombo(soldier, 1); break;
            case kChoiceBlock: *out = ChoiceRegistered(soldier, 30); break;
            case kEvade: {
                VellMan_fn_ChooseEvasion(soldier, out);
                // Stays 0 when the chosen evasion is not an allowed action, so the evasion then
                // stands. If it is allowed and an attack is possible now, a guard combo replaces
                // it.
                int32_t now = 0;
                if (AskAbout(CombatActor::VellEnemy_fn_bIsActionAllowed, soldier, Number(*out)))
                    Enemy_fn_bCanAttackNow(soldier, &now, S::mf_Reach(self), S::mf_Closeness(self), 100.0f);
                if (now) *out = ChoiceCombo(soldier, GuardMask(soldier));
                break;
            }
            case kPickAttack: VellMan_fn_ChooseAttack(soldier, out); break;
            default: VellMan_fn_ChooseEvasion(soldier, out);
            }
        }
        // Only reported: the caller still receives -1.
        if (*out == kNoAction) AIModel_Trace("AI Error: Undefine Action needed");
    }
    if (debug) AIModel_Trace("VellMan - Get Best Action");
}

// Chooses while the soldier is approaching or waiting, as a chain of early returns whose order is
// their priority. The current word is written first, so each return before a choice keeps the
// current action.
void VellMan_fn_ChooseAction(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t current) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const float draw = AI_EvalFunc_MATHRandFloat_C(0.0f, 100.0f);
    *out = current;
    if (Global::fn_IsPaused()) return;
    // Stands before the tests that keep the action, so a current action in that list comes out as
    // -1 even when one of those tests returns right after.
    if (AskAbout(CombatActor::fni_IsActionInList, soldier, Number(current))) *out = kNoAction;
    if ((Uncuttable(soldier, current) && !ChoiceFinished(soldier)) || (S::mi_BehaviourFlags(self) & kKeepBits) ||
        S::mi_Scripted(self) != 0)
        return;
    const bool hasTarget = AIModel_ResolveRef(S::mo_Target(self)) != nullptr;
    if ((S::mi_ActorFlags(self) & kWeightsSpawned) && !hasTarget) {
        VellMan_fn_ChooseAttack(soldier, out);
        return;
    }
    if (AskDraw(Enemy_fn_IsFreeToAct, soldier, draw)) {
        *out = ChoiceRegistered(soldier, 7);
        return;
    }
    if (AskDraw(Enemy_fn_bWantsSpecialReaction, soldier, draw)) {
        *out = ChoiceRegistered(soldier, 4);
        return;
    }
    if (AskDraw(Enemy_fn_bTimedReaction, soldier, draw)) {
        *out = ChoiceRegistered(soldier, 50);
        return;
    }
    // The best position is asked for only once the reactions above have declined; if the soldier
    // should move there, it does so by action 94, the appearing action.
    MATH_tdst_Vector best{};
    Enemy_fn_GetBestTargetPosition(soldier, AIModel_ResolveRef(S::mo_ZoneReference(self)), &best);
    int32_t move = 0;
    Enemy_fn_ShouldMoveToPoint(soldier, &move, &best, draw);
    if (move) {
        *out = ChoiceRegistered(soldier, 94);
        return;
    }
    // For one second after a bump, and while vulnerable, the soldier takes an attack pick and
    // skips the range and approach rules below.
    const bool bumped = AI_EvalFunc_TIMEGet_C() - S::mf_BumpTime(self) < kBumpedFor;
    if (bumped || ChoiceAsk(Enemy_fn_IsVulnerable, soldier)) {
        VellMan_fn_ChooseAttack(soldier, out);
        return;
    }
    if (!ChoiceAsk(Enemy_fn_IsInRange, soldier) || ChoiceAsk(Enemy_fn_bShouldCloseIn, soldier) || !hasTarget) {
        // Without a target the approach choice is the answer too.
        VellMan_fn_ChooseApproachAction(soldier, out);
        return;
    }
    // The decision does not steer the result here: the call stores its code and the target's
    // behaviour. The action comes from the approach choice, with an attack pick if that gives -1.
    int32_t decision = kNothing;
    VellMan_fn_ReactToTargetState(soldier, &decision, draw);
    S::mi_DecisionCode(self) = decision;
    VellMan_fn_ChooseApproachAction(soldier, out);
    if (*out == kNoAction) VellMan_fn_ChooseAttack(soldier, out);
}

// Picks between action 3, action 1, action 19 and an attack according to the first path point. It
// makes its own random draw, separate from that of a caller such as VellMan_fn_ChooseAction.
void VellMan_fn_ChooseApproachAction(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    const float draw = AI_EvalFunc_MATHRandFloat_C(0.0f, 100.0f);
    float near = 1.5f, far = 0.25f;
    const MATH_tdst_Vector point = S::av_PathPoints(self, 0);
    int32_t move = 0;
    Enemy_fn_ShouldMoveToPoint(soldier, &move, &point, draw);
    if (move) {
        *out = ChoiceRegistered(soldier, 94);
        return;
    }
    if (ChoiceAsk(Enemy_fn_IsInRange, soldier)) {
        VellMan_fn_ChooseAttack(soldier, out);
        return;
    }
    if (S::mi_NoStrafe(self) && (S::mi_ActorFlags(self) & kStrafeOnNetwork)) {
        *out = ChoiceRegistered(soldier, 3);
        return;
    }
    if (!ChoiceAsk(Enemy_fn_bMayApproach, soldier)) {
        VellMan_fn_ChooseAttack(soldier, out);
        return;
    }
    if (!AIModel_ResolveRef(S::mo_Target(self))) {
        *out = ChoiceRegistered(soldier, 1);
        return;
    }
    const MATH_tdst_Vector target = TargetPosition();
    // When the path leads straight to the target, far rises to 2.5, so action 3 is chosen only
    // beyond that distance, whatever is playing.
    if (AIModel_VecEqual(&target, &point)) {
        near = 2.0f;
        far = 2.5f;
    }
    const MATH_tdst_Vector own = S::mv_Position(self);
    const float d = std::sqrt((point.x - own.x) * (point.x - own.x) + (point.y - own.y) * (point.y - own.y));
    const int32_t frames = AI_EvalFunc_ANIPlayerFrameCountGet_C(soldier, 0);
    // The guard avoids dividing by an empty frame count; the ratio is then 0, which never passes
    // the half-way test.
    const float ratio = frames > 0 ? AI_EvalFunc_ANIPlayerFrameGet_C(soldier, 0) / float(frames) : 0.0f;
    // Action 3 starts beyond 2.5 but, once past half its frames, goes on down to near. At distance
    // 2 toward an ordinary point, a soldier in the second half of action 3 continues with it,
    // while another gets action 19. A missing registration stays -1 in the branch below, since
    // OR-ing a bit into -1 changes nothing.
    if ((d > far && d > 2.5f) || (d > far && d > near && Number(S::mi_RequestedAction(self)) == 3 && ratio > 0.5f))
        *out = ChoiceRegistered(soldier, 3);
    else
        *out = ChoiceRegistered(soldier, kChoiceBack) | kContinuation;
}

// Says how urgently the proposed action may replace the current one: 20 is hold, 5 soon, 2 now, so
// a lower number is more urgent. The tests start from hold and mostly lower the level; the vetoes
// at the end can raise it to hold again.
void VellMan_fn_GetInterruptLevel(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t proposed) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    g_choiceRefs.Refresh();
    constexpr int32_t kHold = 20, kSoon = 5, kNow = 2, kOrderBehaviour = 80;
    const int32_t current = S::mi_RequestedAction(self), behaviour = S::mi_BehaviourNumber(self);
    const int32_t flags = S::mi_BehaviourFlags(self), options = S::mi_InterruptOptions(self);
    // Reads the low four bits of the priority field. 0x02080018 gives 8, and a word of -1 gives
    // 15, above every priority registered here.
    auto nibble = [](int32_t word) { return (word >> 16) & 0xf; };
    if (behaviour == kOrderBehaviour || Global::fn_IsPaused()) {
        *out = kHold;
        return;
    }
    int32_t level = (options & 1) && AI_EvalFunc_COLReportExists_C(soldier, 128) ? kSoon : kHold;
    if ((options & 2) && AI_EvalFunc_COLReportExists_C(soldier, 64)) level = std::min(level, kSoon);
    if (options & 4) AIModel_Trace("VellMan - Interrupt on option 4");
    if ((AI_EvalFunc_TIMEGet_C() - S::mf_LandingTime(self) > 0.02f || (flags & (1 << 23))) && behaviour != 13 &&
        behaviour != 14 && (flags & 0xf00))
        level = kNow;
    const int32_t actionClass = S::mi_WaveComboByte(self);
    // Accepts the class either as a bare byte or in the top byte of a full word. It equals kind
    // 0x02 of the registration tables, and it counts only once the action has finished.
    if (current != kNoAction && (actionClass == 0x02 || (actionClass >> 24) == 0x02) && ChoiceFinished(soldier) &&
        level > kSoon)
        level = kSoon;
    const bool proposedAttack = IsAttack(proposed & 0xffff);
    if (AI_EvalFunc_ACTItemWordTest_C(soldier, 0x2000) && proposed != current &&
        (proposedAttack || behaviour == kOrderBehaviour))
        level = kSoon;
    // A higher priority is enough by itself: action 25 at priority 4 against action 24 at priority
    // 8 lowers hold to soon. Equal priorities change nothing.
    if (nibble(current) < nibble(proposed) && level > kSoon) level = kSoon;
    if (S::mi_MoveOptions(self) & 1) {
        const bool far = S::mf_SecondDistanceClass(self) == 9999.0f || S::mf_DistanceClass(self) == 9999.0f;
        if (S::mi_Stance(self) == 32 && far && AI_EvalFunc_ACTItemWordTest_C(soldier, 1) &&
            nibble(current) < nibble(proposed) && Number(current) != Number(proposed) && level > kSoon)
            level = kSoon;
    } else if (proposedAttack && ChoiceAsk(Enemy_fn_IsInRange, soldier)) {
        // Starts at 1, so a missing combat manager counts as available and does not force the
        // level down.
        int32_t available = 1;
        if (OBJ_tdst_GameObject *combat = g_choiceRefs.Object(kChoiceKeyCombat)) CombatActor_fn_bIsAvailable(combat, &available);
        if (!available) level = kNow;
    }
    const int32_t n = StanceNumber(current);
    // Each move looks at the cell it heads into: actions 1, 3 and 19 at the back flags unless the
    // soldier is strafing, 20 at the left cell and 21 at the right one. A blocked cell gives soon
    // even if nothing above allowed an interruption.
    const bool cellBlocked = ((n == 1 || n == 3 || n == kChoiceBack) && (S::mi_StrafeFlagsB(self) & kBlocked) &&
                              !S::mi_Strafing(self)) ||
                             (n == kLeft && (S::mi_LeftCell(self) & kBlocked)) ||
                             (n == kRight && (S::mi_RightCell(self) & kBlocked));
    if (cellBlocked)
        level = kSoon;
    else if (level == kHold) {
        *out = kHold;
        return;
    }
    const int32_t playing = AI_EvalFunc_ACTCurrentActionGet_C(soldier);
    // Placed last because these vetoes override everything before them, a blocked cell included:
    // certain behaviour flags, an unfinished 25 or 120, or an unfinished action 5 playing that was
    // not the one requested.
    if ((flags & 0x38000) || ((n == 25 || n == 120) && !ChoiceFinished(soldier)) ||
        (playing == 5 && playing != Number(current) && !ChoiceFinished(soldier)))
        level = kHold;
    *out = level;
}
