// The soldier's registered actions, its attack pick, the sector of a
// direction, the approach kinds it supports and the small getters.
#include "logic/combat/VellManChoice.h"

#include <cmath>

#include "GlobalLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AImaths.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/Enemy.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

constexpr int32_t Word(int32_t kind, int32_t priority, int32_t action) {
    return int32_t((uint32_t(kind) << 24) | (uint32_t(priority) << 16) | uint32_t(action));
}

// The registered actions in table order, around the attack and combo actions the soldier names.
constexpr int32_t kBasic[] = {Word(0x08, 0, 0), Word(0x08, 2, 1), Word(0x08, 2, 3)};
constexpr int32_t kMoves[] = {Word(0x04, 8, 94), Word(0x02, 2, 18), Word(0x02, 2, 19), Word(0x02, 2, 20),
                              Word(0x02, 2, 21), Word(0x08, 4, 30), Word(0x04, 4, 58), Word(0x04, 4, 59),
                              Word(0x04, 4, 60)};
constexpr int32_t kReactions[] = {
    Word(0x02, 8, 24),  Word(0x02, 8, 23),  Word(0x02, 8, 27),  Word(0x02, 8, 28), Word(0x02, 8, 126),
    Word(0x02, 4, 25),  Word(0x02, 4, 120), Word(0x02, 4, 121), Word(0x02, 4, 122), Word(0x02, 4, 46),
    Word(0x08, 8, 84),  Word(0x08, 8, 96),  Word(0x02, 8, 87),  Word(0x08, 8, 88), Word(0x02, 8, 89),
    Word(0x02, 8, 124), Word(0x02, 8, 125), Word(0x02, 8, 95),  Word(0x02, 8, 74), Word(0x02, 8, 76),
    Word(0x04, 8, 43),  Word(0x04, 8, 91),  Word(0x04, 8, 97),  Word(0x04, 8, 42), Word(0x04, 8, 44),
    Word(0x04, 8, 41),  Word(0x04, 8, 90),  Word(0x08, 8, 63),  Word(0x04, 8, 39), Word(0x02, 4, 50),
    Word(0x02, 4, 51),  Word(0x02, 2, 78),  Word(0x02, 2, 79),  Word(0x02, 2, 81), Word(0x08, 0, 80),
    Word(0x08, 4, 7),   Word(0x08, 4, 4),   Word(0x08, 4, 128), Word(0x02, 8, 130), Word(0x04, 4, 34),
    Word(0x02, 4, 113), Word(0x02, 4, 114)};
constexpr int32_t kAttackClass = 0x08, kComboClass = 0x04, kComboPriority = 4;

constexpr int32_t kAttackEntries = 3, kComboEntries = 10;
constexpr float kSteadyFor = 15.0f, kFirstVariation = 10.0f;
constexpr float kAhead = 0.707107f, kSide = 0.785398f;
constexpr int32_t kGuardStance = 2, kAltGuardStance = 16, kRecovery = 39, kRecoveryPending = 0x2000;

enum { kKeyCombat, kKeyGlobal };
RefCache<2> g_refs({{{'(', AIModel_C_Key_CombatManager}, {'(', AIModel_C_Key_Global}}});

AI_tdst_Instance *Self() { return AI_gpst_CurrentInstance; }

int32_t Registered(OBJ_tdst_GameObject *soldier, int32_t action) {
    int32_t word = -1;
    CombatActor::fni_GetRegisteredAction(soldier, &word, action);
    return word;
}

// One of its three attack actions (idle, which the library also allows, is none); in the alternate stance
// numbers above 149 are taken 150 lower.
bool IsAttack(int32_t action) {
    const int32_t n = S::mi_AltStance(Self()) && action > 149 ? action - CombatActor::C_AltStanceOffset : action;
    for (int32_t i = 0; i < kAttackEntries; ++i)
        if (S::ai_AllowedActions(Self(), i) != -1 && S::ai_AllowedActions(Self(), i) == n) return true;
    return false;
}

bool InCombat(OBJ_tdst_GameObject *soldier) {
    g_refs.Refresh();
    int32_t music = 0, vulnerable = 0;
    if (OBJ_tdst_GameObject *combat = g_refs.Object(kKeyCombat)) CombatMgr_fn_bIsMusicOn(combat, &music);
    if (!music) Enemy_fn_IsVulnerable(soldier, &vulnerable);
    return music || vulnerable;
}

// The horizontal part of v, normalised.
MATH_tdst_Vector Flat(const MATH_tdst_Vector &v) {
    MATH_tdst_Vector flat{v.x, v.y, 0.0f};
    AI_EvalFunc_MATHVecHorizNormalize_C(&flat);
    return flat;
}

} // namespace

void VellMan_fn_RegisterActions(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    for (int32_t word : kBasic) CombatActor::fn_RegisterAction(soldier, word);
    for (int32_t i = 0; i < kAttackEntries; ++i)
        if (const int32_t action = S::ai_AllowedActions(self, i); action != -1)
            CombatActor::fn_RegisterAction(soldier, Word(kAttackClass, 0, action));
    for (int32_t word : kMoves) CombatActor::fn_RegisterAction(soldier, word);
    VellEnemy_fn_ClearComboTable(soldier);
    for (int32_t i = 0; i < kComboEntries; ++i)
        if (const int32_t action = S::ai_ListedActions(self, i); action != 0) {
            VellEnemy_fn_AddCombo(soldier, action);
            CombatActor::fn_RegisterAction(soldier, Word(kComboClass, kComboPriority, action));
        }
    for (int32_t word : kReactions) CombatActor::fn_RegisterAction(soldier, word);
}

void VellMan_fn_ChooseAttack(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (!InCombat(soldier)) {
        *out = Registered(soldier, 0);
        return;
    }
    const int32_t current = S::mi_RequestedAction(self) & 0xffff;
    const float now = AI_EvalFunc_TIMEGet_C();
    int32_t chosen = current;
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
        for (int32_t i = 1; i < kAttackEntries; ++i) {
            const int32_t entry = S::ai_AllowedActions(self, i);
            if (entry != -1 && entry != current && AI_EvalFunc_MATHRandInt_C(0, 2) != 0) {
                chosen = entry;
                break;
            }
        }
        S::mf_NextAttackPick(self) = now + AI_EvalFunc_MATHRandFloat_C(0.0f, kSteadyFor);
    }
    *out = Registered(soldier, chosen);
}

void VellMan_fn_ClassifyDirection(OBJ_tdst_GameObject *soldier, int32_t *out, const MATH_tdst_Vector *reference,
                                  const MATH_tdst_Vector *direction, int32_t sideOnly) {
    S::Procedure scope(soldier);
    const MATH_tdst_Vector a = Flat(*reference), b = Flat(*direction);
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
    if (answer == 0 && kind >= 1 && kind <= 3) AIModel_Trace("AI Error: Approach kind not supported by the actor");
    *out = answer;
}

void VellMan_fn_GetBlockAction(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t direction) {
    S::Procedure scope(soldier);
    if (!(S::mf_GaugeBase(Self()) > 0.0f))
        AIModel_Trace("AI Error: Shouldn't select a Block Direction when the actor CANNOT Block");
    *out = Registered(soldier, direction == 1 ? 59 : direction == 2 ? 58 : 60);
}

void VellMan_fn_GetTurnHitAction(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    const MATH_tdst_Vector sight = S::mv_Facing(Self()), from = S::mv_FromTarget(Self());
    const float d = sight.x * from.x + sight.y * from.y + sight.z * from.z;
    *out = Registered(soldier, d >= 0.0f ? 124 : 125);
}

void VellMan_fn_GetRegisteredAction4(OBJ_tdst_GameObject *soldier, int32_t *out) { *out = Registered(soldier, 4); }
void VellMan_fn_GetRegisteredAction7(OBJ_tdst_GameObject *soldier, int32_t *out) { *out = Registered(soldier, 7); }
void VellMan_fn_GetRegisteredAction30(OBJ_tdst_GameObject *soldier, int32_t *out) { *out = Registered(soldier, 30); }
void VellMan_fn_GetRegisteredAction41(OBJ_tdst_GameObject *soldier, int32_t *out) { *out = Registered(soldier, 41); }
void VellMan_fn_GetRegisteredAction50(OBJ_tdst_GameObject *soldier, int32_t *out) { *out = Registered(soldier, 50); }
void VellMan_fn_GetRegisteredAction51(OBJ_tdst_GameObject *soldier, int32_t *out) { *out = Registered(soldier, 51); }
void VellMan_fn_GetRegisteredAction94(OBJ_tdst_GameObject *soldier, int32_t *out) { *out = Registered(soldier, 94); }

void VellMan_fn_GetGuardStanceAction(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = S::mi_AltStance(Self()) ? kAltGuardStance : kGuardStance;
}

void VellMan_fn_GetKeepAction(OBJ_tdst_GameObject *, int32_t *out, int32_t action) { *out = action; }

void VellMan_fn_GetRecoverAction(OBJ_tdst_GameObject *soldier, int32_t *out) {
    S::Procedure scope(soldier);
    *out = -1;
    if (!(S::mi_BehaviourFlags(Self()) & kRecoveryPending)) return;
    *out = Registered(soldier, kRecovery);
    CombatActor::VellEnemy_fn_ClearVar28(soldier);
}

void VellMan_fn_FilterByGlobalMask(OBJ_tdst_GameObject *, int32_t *out, int32_t value) {
    g_refs.Refresh();
    OBJ_tdst_GameObject *global = g_refs.Object(kKeyGlobal);
    const bool open = global && (SlotsGlobal::mi_FlagMask(AI_InstanceOf(global)) & 1);
    *out = !open && value >= 3 && value <= 5 ? 0 : value;
}
