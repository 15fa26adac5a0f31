/*
 * Answers yes-or-no and small-number questions about the hero for the hint code. Most answers are
 * read afresh from the hero's words and leave nothing behind. The combat pair instead stores its
 * result in manager words, so later calls in the frame reuse it, and compares it with the previous
 * frame's copy to notice a combat starting. Those two, and the part of the sword test that clears
 * a word, need the manager, because they switch to its context before touching its block.
 */
#include "logic/managers/HintConditions.h"

#include "HintManagerLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgrWords.h"
#include "logic/hero/VantorPad.h"
#include "logic/managers/HintShared.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "sdk/MATHs/MATHvector.h"

namespace hint_conditions {

using HMS = SlotsHintManager;
using HVL = VantorLayout;

int32_t Mode() { return Hint_HeroWord(HVL::mi_BhvClass); }
int32_t State() { return Hint_HeroWord(HVL::mi_BhvId); }
// Without a hero the answer is -1, which matches none of the action numbers tested below.
int32_t Action() {
    OBJ_tdst_GameObject *hero = Hint_Object(Hint_Object_Hero);
    return hero ? AI_EvalFunc_ACTCurrentActionGet_C(hero) : -1;
}
// Both ends of the state range count, so a single state is tested by giving it twice: (4, 1042,
// 1042) holds in state 1042 alone, while (16, 1601, 1603) holds in 1601, 1602 and 1603.
bool ModeState(int32_t mode, int32_t first, int32_t last) {
    const int32_t state = State();
    return Mode() == mode && state >= first && state <= last;
}

constexpr int32_t kListKey = 10, kListFlags = 38;
constexpr float kListDistance = 3.0f, kBandBelow = 0.3f, kBandAbove = 0.7f;

} // namespace hint_conditions

// The generated procedure leaves its manager parameter unnamed and unused, so these conditions
// also work with a null manager. The namespace is opened inside the body, which lets the
// expressions use the short helper names without spreading them over the file.
#define HINT_CONDITION(name, expression)                                                                               \
    void name(OBJ_tdst_GameObject *, int32_t *out) {                                                                   \
        using namespace hint_conditions;                                                                               \
        *out = (expression);                                                                                           \
    }

HINT_CONDITION(fni_IsMainActorInMode4State1042, ModeState(4, 1042, 1042))
HINT_CONDITION(fni_GetMainActorActionState, ModeState(5, 1052, 1052) ? 1 : ModeState(5, 1056, 1056) ? 2 : 0)
HINT_CONDITION(fni_IsMainActorInMode9State1091, ModeState(9, 1091, 1091))
HINT_CONDITION(fni_IsMainActorInMode9State1092, ModeState(9, 1092, 1092))
HINT_CONDITION(fni_IsMainActorInMode9State1093, ModeState(9, 1093, 1093))
HINT_CONDITION(fni_IsMainActorInMode16States1601To1603, ModeState(16, 1601, 1603))
HINT_CONDITION(fni_IsMainActorInMode18States1803To1806, ModeState(18, 1803, 1806))
HINT_CONDITION(fni_IsMainActorInMode25State2501, ModeState(25, 2501, 2501))
HINT_CONDITION(fni_IsMainActorInState1501, State() == 1501)
HINT_CONDITION(fni_IsMainActorInMode8, Mode() == 8)
HINT_CONDITION(fni_IsMainActorInAction42, Action() == 42)
HINT_CONDITION(fni_IsMainActorInAction382Or383, Action() == 382 || Action() == 383)
HINT_CONDITION(fni_IsMainActorHealthFullOrNone,
               !(Hint_HeroWord(HVL::mi_Health) > 0 && Hint_HeroWord(HVL::mi_Health) < Hint_HeroWord(HVL::mi_MaxHealth)))
HINT_CONDITION(fni_GetMainActorSlot555, Hint_HeroWord(HVL::mi_TankProgress))
HINT_CONDITION(fni_GetMainActorPowerUnits, Hint_HeroWord(HVL::mi_Vell))
HINT_CONDITION(fni_GetMainActorPowerSlots, Hint_HeroWord(HVL::mi_MaxRewindTanks))
HINT_CONDITION(fni_GetMainActorPowerCharges, Hint_HeroWord(HVL::mi_RewindTanks))
HINT_CONDITION(fni_IsMainActorPowerFull, Hint_HeroWord(HVL::mi_RewindTanks) == Hint_HeroWord(HVL::mi_MaxRewindTanks) &&
                                             Hint_HeroWord(HVL::mi_Vell) == 2 * Hint_HeroWord(HVL::mi_MaxRewindTanks))

#undef HINT_CONDITION

int32_t Hint_Condition(void (*condition)(OBJ_tdst_GameObject *, int32_t *)) {
    // Starting from 0 gives a definite answer even where a condition returns without finding its
    // objects.
    int32_t out = 0;
    condition(Hint_Object(Hint_Object_Manager), &out);
    return out;
}

void fni_GetMainActorEngageState(OBJ_tdst_GameObject *, int32_t *out) {
    using namespace hint_conditions;
    *out = 0;
    if (Mode() != 7 || State() == 1071) return;
    int32_t control = 0;
    // With no hero the control flag stays 0, and the answer then rests on the shimmy word alone.
    if (OBJ_tdst_GameObject *hero = Hint_Object(Hint_Object_Hero)) Vantor_fn_bTestControlMode(hero, &control, 2);
    *out = control ? 3 : Hint_HeroWord(HVL::mi_ShimmyDir) != 0 ? 2 : 1;
}

void fni_IsMainActorSwordDrawn(OBJ_tdst_GameObject *manager, int32_t *out) {
    using namespace hint_conditions;
    *out = Hint_HeroWord(HVL::mb_WeaponDrawn) != 0;
    // A drawn sword is answered without the manager. Past this point the sword is away, and the
    // write needs the manager's context, so a null manager ends the call with the answer 0.
    if (*out || !manager) return;
    HMS::Procedure scope(manager);
    if (HMS::mi_CombatSeen(Self()) == 1) HMS::mi_CombatSeen(Self()) = 0;
}

void fni_IsListObjectNearMainActor(OBJ_tdst_GameObject *, int32_t *out) {
    using namespace hint_conditions;
    *out = 0;
    OBJ_tdst_GameObject *hero = Hint_Object(Hint_Object_Hero);
    OBJ_tdst_GameObject *registry = Hint_Object(Hint_Object_Registry);
    if (!hero || !registry) return;
    MATH_tdst_Vector position{}, sight{};
    AI_EvalFunc_OBJPosGet_C(hero, &position);
    AI_EvalFunc_OBJSightGet_C(hero, &sight);
    uint32_t found = 0;
    // The height band follows the hero's position: at a height of 2.0 it runs from 1.7 to 2.7.
    IOListManager::IOList_fn_FindObject(registry, &found, kListFlags, kListKey, &position, &sight, kListDistance, 0.0f,
                                        position.z - kBandBelow, position.z + kBandAbove);
    *out = found != 0;
}

void fni_IsMainActorInCombat(OBJ_tdst_GameObject *manager, int32_t *out) {
    using namespace hint_conditions;
    *out = 0;
    if (!manager) return;
    HMS::Procedure scope(manager);
    AI_tdst_Instance *self = Self();
    // A value other than the mark was worked out earlier in the frame. Returning here also keeps
    // the counters below from being advanced twice in one frame.
    if (HMS::mi_InCombat(self) != Hint_C_None) {
        *out = HMS::mi_InCombat(self);
        return;
    }
    OBJ_tdst_GameObject *combat = Hint_Object(Hint_Object_CombatManager);
    int32_t engaged = 0;
    // The combat object is tested once, here: engaged can become non-zero only through this call,
    // so the word 75 read below has a valid object.
    if (combat) CombatManager_fn_bIsActorEngaged(combat, &engaged, AIModel_Ref(AI_EvalFunc_AIGlobalGet_C(0)));
    if (!engaged) {
        HMS::mi_InCombat(self) = 0;
    } else {
        int32_t word75 = 0;
        CombatMgr_fn_iGetSlot75(combat, &word75);
        if (word75 != 0) HMS::mi_InCombat(self) = HMS::mi_CombatSeen(self) = 1;
    }
    if (HMS::mi_InCombat(self) == 1) {
        // The previous frame's copy not being 1 means combat has just begun. Clearing the edge
        // words along with the counters lets a hit already present on this first frame count as 1.
        if (HMS::mi_InCombatLast(self) != 1) HMS::mi_HitEdges(self) = HMS::mi_GuardEdges(self) = HMS::mi_HitEdge(self) =
                                                HMS::mi_GuardEdge(self) = 0;
        // Rising edges are counted, not frames: a hit word that reads 0, 2, 3, 0, 1 over five
        // frames adds 2 to the counter.
        const int32_t hit = Hint_HeroWord(HVL::mi_HitCount) > 0 ? 1 : 0;
        if (hit && !HMS::mi_HitEdge(self)) ++HMS::mi_HitEdges(self);
        HMS::mi_HitEdge(self) = hit;
        const int32_t state = State();
        // Both states give the same flag, so passing straight from 1120 to 1121 stays one guard.
        const int32_t guard = state == 1120 || state == 1121 ? 1 : 0;
        if (guard && !HMS::mi_GuardEdge(self)) ++HMS::mi_GuardEdges(self);
        HMS::mi_GuardEdge(self) = guard;
    }
    *out = HMS::mi_InCombat(self);
}

void fni_IsSwordCombatActive(OBJ_tdst_GameObject *manager, int32_t *out) {
    using namespace hint_conditions;
    *out = 0;
    if (!manager) return;
    HMS::Procedure scope(manager);
    AI_tdst_Instance *self = Self();
    if (HMS::mi_SwordCombat(self) == Hint_C_None) {
        int32_t combat = 0, sword = 0;
        // The order matters: the combat test may set the combat-seen word, and the sword test then
        // clears it if the sword is away. Swapped, the word would stay set for a hero fighting
        // without his sword.
        fni_IsMainActorInCombat(manager, &combat);
        fni_IsMainActorSwordDrawn(manager, &sword);
        // A combat answer still at the -1 mark is non-zero, so together with a drawn sword it
        // gives 1 here.
        HMS::mi_SwordCombat(self) = combat && sword ? 1 : 0;
    }
    // A start time of -1 stands for no sword combat. The clock is taken when the previous frame's
    // copy was not 1, so a fight that goes on keeps its first start time and its mark is not put
    // back to 5.
    if (HMS::mi_SwordCombat(self) != 1) {
        HMS::mf_SwordCombatStart(self) = -1.0f;
    } else if (HMS::mi_SwordCombatLast(self) != 1) {
        HMS::mf_SwordCombatStart(self) = AI_EvalFunc_TIMEGet_C();
        HMS::mf_SwordCombatMark(self) = 5.0f;
    }
    *out = HMS::mi_SwordCombat(self);
}
