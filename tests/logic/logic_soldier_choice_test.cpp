// The soldier's action choice: its registered-action table, the attack it
// picks and how long it keeps it, the sector of a direction, the approach
// kinds it supports and the hero's order built from them, and the getters.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CombatMgrLayout.h"
#include "GlobalLayout.h"
#include "VellManLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/animation/ANIstruct.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/CombatOrder.h"
#include "logic/combat/VellManChoice.h"
#include "logic/hero/VantorActorMessage.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;

constexpr int32_t W(int32_t kind, int32_t priority, int32_t action) {
    return int32_t((uint32_t(kind) << 24) | (uint32_t(priority) << 16) | uint32_t(action));
}

class SoldierChoice : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        soldier = Enemy({0.0f, 5.0f, 0.0f});
        vars = Vars(soldier);
        const int32_t attacks[3] = {10, -1, 12};
        for (int i = 0; i < 3; ++i) VM::ai_AllowedActions(vars, i) = attacks[i];
        VM::ai_ListedActions(vars, 0) = 60 + 100; // a combo action
        VM::ai_ListedActions(vars, 4) = 170;
        VellMan_fn_RegisterActions(soldier);
        VM::mv_Position(vars) = {0.0f, 5.0f, 0.0f};
        InRange(false);
    }
    // In range: no path left; out of it: on its way to its path's first point (5 from the origin).
    void InRange(bool in) { VM::mi_PathIndex(vars) = in ? -1 : 0; }
    std::vector<int32_t> Table() const {
        std::vector<int32_t> table;
        for (int32_t i = 0; i < VM::mi_RegisteredCount(vars); ++i) table.push_back(VM::ai_RegisteredActions(vars, i));
        return table;
    }
    int32_t Attack() {
        int32_t out = 0;
        VellMan_fn_ChooseAttack(soldier, &out);
        return out;
    }
    static AIModel_tdst_Stub &Stub(const char *name) { return *AIModel_FindStub(name); }
    // Vulnerable: a hit reaction began now with every flag's vulnerability (26 s).
    void Vulnerable() {
        VM::mi_HitReaction(vars) = 1;
        VM::mi_HitFlags(vars) = 0x400 | 0x800 | 0x1000 | 0x2000;
        VM::mf_HitTime(vars) = AI_EvalFunc_TIMEGet_C();
    }
    // Its attack start towards a point wanted (enabled, present, the hero its target and left alone for
    // 10 s, a join limit above every draw), or nothing of it.
    void StartsAttack(bool starts) {
        VM::mi_StartAttackEnabled(vars) = starts;
        VM::mi_PresenceState(vars) = starts ? 2 : 0;
        VM::mo_Target(vars) = starts ? AIModel_Ref(hero) : 0;
        VM::mf_JoinLimit(vars) = 1000.0f;
        AI_tdst_Instance *m = Vars(combatManager);
        SlotsCombatMgr::mt_Targets(m, 0) = AIModel_Ref(hero);
        SlotsCombatMgr::mt_LastAttacked(m, 0) = AI_EvalFunc_TIMEGet_C() - 10.0f;
        // The hero side lets a teleport at him start: on ground, not attacked for 20 s, his first hit 20 s old.
        World->l_NbReports = 0;
        if (starts) OnGround(hero, 0);
        SlotsCombatMgr::mf_EventStampB(m) = AI_EvalFunc_TIMEGet_C() - 20.0f;
        SlotsCombatMgr::mf_FirstHitTime(m) = AI_EvalFunc_TIMEGet_C() - 20.0f;
    }
    // Free to act: reacting, with the free bit of the combat flags (its behaviour kind not 13).
    void FreeToAct(bool free) {
        VM::mi_ReactEnabled(vars) = free;
        VM::mi_CombatFlags(vars) = free ? 0x800000 : 0;
    }
    // Ready to attack the hero from up to 10: its attack permission, the first combo reaching 10, the
    // layout's turn, a level above every draw, a reach of 20 and any height.
    void AttackReady(bool ready) {
        VM::mi_AttackPermission(vars) = ready;
        VM::af_ComboDistance(vars, 0) = 10.0f;
        VM::mf_LevelValue(vars) = 101.0f;
        VM::mf_AttackReach(vars) = 20.0f;
        VM::mf_ValueLow(vars) = -100.0f;
        VM::mf_ValueHigh(vars) = 100.0f;
        AI_tdst_Instance *m = Vars(combatManager);
        SlotsCombatMgr::mt_Targets(m, 0) = AIModel_Ref(hero);
        SlotsCombatMgr::mt_Attackers(m, 0, 0, 0) = AIModel_Ref(soldier);
        SlotsCombatMgr::mt_SlotFlag(m, 0, 0, 0) = 1;
        SlotsCombatMgr::mt_MayAttack(m, 0) = 1;
    }
    // Its return to its layout place wanted (its attack timer idle, a layout row and place, facing too little to
    // block), or no layout row.
    void ReturnsToLayout(bool returns) {
        VM::mi_LayoutRow(vars) = returns ? 0 : -1;
        if (!returns) return;
        VM::mi_PresenceState(vars) = 2;
        VM::mi_AttackTimerOn(vars) = 0;
        VM::mv_LayoutPosition(vars) = {1.0f, 1.0f, 0.0f};
        VM::mf_FacingDot(vars) = 0.0f;
    }
    // A usable strike slot (the global mask's bit 1 and the first combo's slot bit), or none; the attack test must
    // also hold.
    void StrikeSlot(bool usable) {
        int32_t &mask = SlotsGlobal::mi_FlagMask(Vars(global));
        mask = usable ? mask | 2 : mask & ~2;
        VM::ai_ListedActionValue(vars, 0) = usable ? 1 : 0;
    }
    // Its timed reaction due (its delay passed, its level above every draw), or not.
    void TimedReaction(bool due) {
        VM::mf_TimedTestTime(vars) = AI_EvalFunc_TIMEGet_C() - 10.0f;
        VM::mf_TimedTestDelay(vars) = 1.0f;
        VM::mf_TimedTestLevel(vars) = due ? 1000.0f : -1000.0f;
    }
    // Its special reaction wanted: reacting, with the reaction bit of the combat flags and a hit reaction.
    void WantsSpecialReaction(bool wants) {
        VM::mi_ReactEnabled(vars) = wants;
        VM::mi_HitReaction(vars) = wants;
        VM::mi_CombatFlags(vars) = wants ? VM::mi_CombatFlags(vars) | 0x400000 : VM::mi_CombatFlags(vars) & ~0x400000;
    }
    void SetFinished(bool finished) {
        uint16_t &mode = ANI_ActionPlayer(ANI_ObjectAnim(soldier))->uw_Mode;
        mode = finished ? uint16_t(mode | ACT_C_Mode_Finished) : uint16_t(mode & ~ACT_C_Mode_Finished);
    }
    // The current action as the library sets it.
    void Playing(int32_t action, bool finished = false) {
        AI_EvalFunc_ACTActionSet_C(soldier, action);
        VM::mi_RequestedAction(vars) = Registered(action);
        SetFinished(finished);
    }
    int32_t Registered(int32_t action) {
        for (int32_t i = 0; i < VM::mi_RegisteredCount(vars); ++i)
            if ((VM::ai_RegisteredActions(vars, i) & 0xffff) == (action & 0xffff)) return VM::ai_RegisteredActions(vars, i);
        return action;
    }
    int32_t Best() {
        int32_t out = 0;
        VellMan_fn_GetBestAction(soldier, &out);
        return out;
    }
    int32_t Evasion() {
        int32_t out = 0;
        VellMan_fn_ChooseEvasion(soldier, &out);
        return out;
    }
    int32_t React() {
        int32_t out = -7;
        VellMan_fn_ReactToTargetState(soldier, &out, 50.0f);
        return out;
    }
    OBJ_tdst_GameObject *soldier = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

TEST_F(SoldierChoice, TheRegisteredActionsFollowTheTablesOrder) {
    const std::vector<int32_t> expected = {
        W(8, 0, 0),    W(8, 2, 1),    W(8, 2, 3),    W(8, 2, 16),   W(8, 0, 10),   W(8, 0, 12),   W(4, 8, 94),   W(2, 2, 18),
        W(2, 2, 19),   W(2, 2, 20),   W(2, 2, 21),   W(8, 4, 30),   W(4, 4, 58),   W(4, 4, 59),   W(4, 4, 60),
        W(4, 4, 160),  W(4, 4, 170),  W(2, 8, 24),   W(2, 8, 23),   W(2, 8, 27),   W(2, 8, 28),   W(2, 8, 126),
        W(2, 4, 25),   W(2, 4, 120),  W(2, 4, 121),  W(2, 4, 122),  W(2, 4, 46),   W(8, 8, 84),   W(8, 8, 96),
        W(2, 8, 87),   W(8, 8, 88),   W(2, 8, 89),   W(2, 8, 124),  W(2, 8, 125),  W(2, 8, 95),   W(2, 8, 74),
        W(2, 8, 76),   W(4, 8, 43),   W(4, 8, 91),   W(4, 8, 97),   W(4, 8, 42),   W(4, 8, 44),   W(4, 8, 41),
        W(4, 8, 90),   W(8, 8, 63),   W(4, 8, 39),   W(2, 4, 50),   W(2, 4, 51),   W(2, 2, 78),   W(2, 2, 79),
        W(2, 2, 81),   W(8, 0, 80),   W(8, 4, 7),    W(8, 4, 4),    W(8, 4, 128),  W(2, 8, 130),  W(4, 4, 34),
        W(2, 4, 113),  W(2, 4, 114)};
    EXPECT_EQ(Table(), expected);
    // The attack history starts with the two combo actions set, in their order, and counts them for the combo
    // choice; a second registration empties it first.
    VellMan_fn_RegisterActions(soldier);
    const int32_t history[11] = {160, 170, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    for (int32_t i = 0; i < 11; ++i) {
        EXPECT_EQ(VM::ai_AttackHistory(vars, 0, i), history[i]) << "entry " << i;
        EXPECT_EQ(VM::ai_AttackHistory(vars, 1, i), 0) << "entry " << i;
    }
    EXPECT_EQ(VM::mi_ComboCount(vars), 2);
}

// Squarely facing its target, on its layout point's side and able to block, the soldier evades by blocking in
// place: the registered word of 16, a standing action the decisions may replace.
TEST_F(SoldierChoice, TheEvasionsBlockInPlaceIsARegisteredAction) {
    Place(hero, {0.0f, 3.0f, 0.0f});
    VM::mo_Target(vars) = AIModel_Ref(hero);
    VM::mf_TargetPosX(vars) = 0.0f;
    VM::mf_TargetPosY(vars) = 3.0f;
    VM::mf_AttackReach(vars) = 5.0f;
    VM::mf_TargetDistance(vars) = 2.0f;
    VM::mi_LayoutRow(vars) = 0;
    OBJ_tdst_GameObject *zone = Enemy({2.0f, 5.0f, 0.0f}); // its height band's reference
    enemies.pop_back();
    VM::mo_ZoneReference(vars) = AIModel_Ref(zone);
    VM::mf_HeightBelow(vars) = -1.0f;
    VM::mf_HeightAbove(vars) = 1.0f;
    VM::mv_LayoutPoint(vars) = {0.0f, 5.5f, 0.0f};
    VM::mf_FacingDot(vars) = 0.95f;
    Playing(0);
    ResetTraces();
    EXPECT_EQ(Evasion(), W(8, 2, 16));
    EXPECT_EQ(Traces("Action was not registered as a valid action"), 0);
}

TEST_F(SoldierChoice, TheGettersAnswerTheirRegisteredWords) {
    struct Case {
        void (*getter)(OBJ_tdst_GameObject *, int32_t *);
        int32_t word;
    } const cases[] = {{VellMan_fn_GetRegisteredAction4, W(8, 4, 4)},   {VellMan_fn_GetRegisteredAction7, W(8, 4, 7)},
                       {VellMan_fn_GetRegisteredAction30, W(8, 4, 30)}, {VellMan_fn_GetRegisteredAction41, W(4, 8, 41)},
                       {VellMan_fn_GetRegisteredAction50, W(2, 4, 50)}, {VellMan_fn_GetRegisteredAction51, W(2, 4, 51)},
                       {VellMan_fn_GetRegisteredAction94, W(4, 8, 94)}};
    for (const Case &k : cases) {
        int32_t out = 0;
        k.getter(soldier, &out);
        EXPECT_EQ(out, k.word) << (k.word & 0xffff);
    }

    int32_t out = 0;
    VellMan_fn_GetGuardStanceAction(soldier, &out);
    EXPECT_EQ(out, 2);
    VM::mi_AltStance(vars) = 1;
    VellMan_fn_GetGuardStanceAction(soldier, &out);
    EXPECT_EQ(out, 16);
    VM::mi_AltStance(vars) = 0;
    VellMan_fn_GetKeepAction(soldier, &out, 1234);
    EXPECT_EQ(out, 1234);

    VellMan_fn_GetRecoverAction(soldier, &out);
    EXPECT_EQ(out, -1) << "no recovery pending";
    VM::mi_BehaviourFlags(vars) = 0x2000;
    VellMan_fn_GetRecoverAction(soldier, &out);
    EXPECT_EQ(out, W(4, 8, 39));

    struct Block {
        int32_t direction, action;
    } const blocks[] = {{1, 59}, {2, 58}, {0, 60}, {3, 60}};
    VM::mf_GaugeBase(vars) = 1.0f;
    ResetTraces();
    for (const Block &k : blocks) {
        VellMan_fn_GetBlockAction(soldier, &out, k.direction);
        EXPECT_EQ(out & 0xffff, k.action) << k.direction;
    }
    EXPECT_EQ(Traces("CANNOT Block"), 0);
    VM::mf_GaugeBase(vars) = 0.0f;
    VellMan_fn_GetBlockAction(soldier, &out, 1);
    EXPECT_EQ(out & 0xffff, 59) << "still answered";
    EXPECT_EQ(Traces("AI Error: Shouldn't select a Block Direction when the actor CANNOT Block"), 1);

    VM::mv_Facing(vars) = {0.0f, -1.0f, 0.0f};
    VM::mv_FromTarget(vars) = {0.0f, 1.0f, 0.0f};
    VellMan_fn_GetTurnHitAction(soldier, &out);
    EXPECT_EQ(out & 0xffff, 125) << "hit from behind";
    VM::mv_FromTarget(vars) = {0.0f, -1.0f, 0.0f};
    VellMan_fn_GetTurnHitAction(soldier, &out);
    EXPECT_EQ(out & 0xffff, 124);

    for (int32_t v : {2, 3, 4, 5, 6}) {
        VellMan_fn_FilterByGlobalMask(soldier, &out, v);
        EXPECT_EQ(out, v >= 3 && v <= 5 ? 0 : v) << v;
    }
    SlotsGlobal::mi_FlagMask(Vars(global)) = 1;
    VellMan_fn_FilterByGlobalMask(soldier, &out, 4);
    EXPECT_EQ(out, 4) << "the mask's bit 0 lets them through";
}

TEST_F(SoldierChoice, TheAttackIsIdleOutOfCombatAndVariesNoSoonerThanItsRePickTime) {
    EXPECT_EQ(Attack(), W(8, 0, 0)) << "no combat music and not vulnerable";
    Vulnerable();

    // Not attacking yet: an attack entry is taken and the re-pick time set within 10 s.
    for (int i = 0; i < 20; ++i) {
        VM::mi_RequestedAction(vars) = 0;
        const int32_t word = Attack();
        EXPECT_TRUE((word & 0xffff) == 10 || (word & 0xffff) == 12) << (word & 0xffff);
        const float ahead = VM::mf_NextAttackPick(vars) - AI_EvalFunc_TIMEGet_C();
        EXPECT_GE(ahead, 0.0f);
        EXPECT_LE(ahead, 10.0f);
    }

    // Attacking: kept until 15 s past the re-pick time, then varied to the other entry or kept.
    VM::mi_RequestedAction(vars) = 10;
    const float stamp = AI_EvalFunc_TIMEGet_C();
    VM::mf_NextAttackPick(vars) = stamp;
    RealStep = 1.0f;
    for (int i = 0; i < 15; ++i) Frame();
    ASSERT_LE(AI_EvalFunc_TIMEGet_C() - stamp, 15.0f + 1e-3f);
    Vulnerable(); // hit again: still in combat for the re-picks
    EXPECT_EQ(Attack() & 0xffff, 10);
    EXPECT_FLOAT_EQ(VM::mf_NextAttackPick(vars), stamp) << "no re-pick yet";
    bool varied = false;
    for (int i = 0; i < 20 && !varied; ++i) {
        Frame();
        VM::mf_NextAttackPick(vars) = AI_EvalFunc_TIMEGet_C() - 16.0f;
        const int32_t action = Attack() & 0xffff;
        EXPECT_TRUE(action == 10 || action == 12);
        EXPECT_GT(VM::mf_NextAttackPick(vars), AI_EvalFunc_TIMEGet_C() - 1e-3f);
        EXPECT_LE(VM::mf_NextAttackPick(vars), AI_EvalFunc_TIMEGet_C() + 15.0f);
        varied = action == 12;
    }
    EXPECT_TRUE(varied) << "the other entry comes up once re-picks are due";
}

TEST_F(SoldierChoice, TheSectorOfADirection) {
    const MATH_tdst_Vector ahead{1.0f, 0.0f, 0.0f};
    struct Case {
        MATH_tdst_Vector direction;
        int32_t sector, sideOnly;
    } const cases[] = {
        {{1.0f, 0.1f, 5.0f}, 3, 3},   // ahead, the height ignored
        {{0.0f, 1.0f, 0.0f}, 1, 2},   // left
        {{0.0f, -1.0f, 0.0f}, 2, 1},  // right
        {{-1.0f, 0.0f, 0.0f}, 4, 2},  // behind
        {{-1.0f, -0.1f, 0.0f}, 4, 1}, // behind, a little right
        {{0.6f, 0.8f, 0.0f}, 1, 2},   // between ahead and left
        {{-0.6f, 0.8f, 0.0f}, 1, 2},
        {{-0.6f, -0.8f, 0.0f}, 2, 1},
    };
    for (const Case &k : cases) {
        int32_t sector = -1, side = -1;
        VellMan_fn_ClassifyDirection(soldier, &sector, &ahead, &k.direction, 0);
        VellMan_fn_ClassifyDirection(soldier, &side, &ahead, &k.direction, 1);
        EXPECT_EQ(sector, k.sector) << k.direction.x << "," << k.direction.y;
        EXPECT_EQ(side, k.sideOnly) << k.direction.x << "," << k.direction.y;
    }
    // The side-only flag never answers 0 or 4, all round.
    for (int degrees = 0; degrees < 360; degrees += 5) {
        const float a = float(degrees) * 3.14159265f / 180.0f;
        const MATH_tdst_Vector d{std::cos(a), std::sin(a), 0.0f};
        int32_t side = -1;
        VellMan_fn_ClassifyDirection(soldier, &side, &ahead, &d, 1);
        EXPECT_TRUE(side >= 1 && side <= 3) << degrees;
    }
}

TEST_F(SoldierChoice, TheSupportedApproachKindsAndTheHerosOrderForThem) {
    struct Switches {
        int32_t k1, k2, k3;
    };
    struct Case {
        Switches on;
        int32_t requested, answer;
    } const cases[] = {
        {{0, 1, 0}, 2, 2}, {{1, 0, 0}, 2, 3}, {{0, 0, 0}, 2, 0}, {{1, 0, 0}, 1, 1}, {{0, 1, 1}, 1, 0},
        {{0, 0, 1}, 3, 3}, {{1, 0, 0}, 3, 2}, {{0, 1, 0}, 3, 0}, {{1, 1, 1}, 6, 0},
    };
    int32_t out = -1;
    for (const Case &k : cases) {
        VM::mi_ApproachKind1(vars) = k.on.k1;
        VM::mi_ApproachKind2(vars) = k.on.k2;
        VM::mi_ApproachKind3(vars) = k.on.k3;
        ResetTraces();
        VellMan_fn_GetSupportedOrderKind(soldier, &out, k.requested);
        EXPECT_EQ(out, k.answer) << k.requested << " with " << k.on.k1 << k.on.k2 << k.on.k3;
        EXPECT_EQ(Traces("Error: No other acceptable behavior"), k.answer == 0 && k.requested <= 3);
    }
    struct Extra {
        int32_t kind, &(*flag)(const AI_tdst_Instance *);
    } const extras[] = {{4, VM::mi_ApproachKind4}, {5, VM::mi_ApproachKind5}, {7, VM::mi_ApproachKind7},
                        {10, VM::mi_ApproachKind10}};
    for (const Extra &k : extras) {
        VellMan_fn_GetSupportedOrderKind(soldier, &out, k.kind);
        EXPECT_EQ(out, 0) << k.kind;
        k.flag(vars) = 1;
        VellMan_fn_GetSupportedOrderKind(soldier, &out, k.kind);
        EXPECT_EQ(out, k.kind);
    }

    // The hero's order: kind 2 about the target; an unsupported kind leaves the message empty.
    VM::mi_ApproachKind1(vars) = 0;
    VM::mi_ApproachKind2(vars) = 1;
    VM::mo_Target(vars) = AIModel_Ref(hero);
    AI_tdst_Message message{};
    message.i_Id = 77;
    ActorModel_fn_BuildActorMessage(soldier, &message, 2);
    EXPECT_EQ(message.i_Id, CombatOrder_C_Id);
    EXPECT_EQ(message.i_Int1, 2);
    EXPECT_EQ(message.st_Second.ul_Word, AIModel_Ref(hero));
    EXPECT_FLOAT_EQ(message.f_Float1, AI_EvalFunc_TIMEGet_C());
    ResetTraces();
    VM::mo_Target(vars) = 0;
    Vantor_fn_BuildActorMessage(soldier, &message, 2);
    EXPECT_EQ(Traces("Invalid Target Actor"), 1);
    ResetTraces();
    Vantor_fn_BuildActorMessage(soldier, &message, 1);
    EXPECT_EQ(message.i_Id, 0) << "emptied";
    EXPECT_EQ(Traces("\nError\n"), 1) << "no kind the soldier takes";
    EXPECT_EQ(Traces("Error: Invalid Message"), 1) << "and so no order";

    // Kind 1 leads to the next node of the soldier's network; with no node to go to the message stays
    // empty and is traced as no combat order.
    MakeNetwork();
    SetLinkFlags(0, 1);
    VM::mi_ApproachKind1(vars) = 1;
    VM::mo_WeaponOwner(vars) = AIModel_Ref(soldier);
    VM::mo_ZoneReference(vars) = AIModel_Ref(nodes[0]);
    ResetTraces();
    Vantor_fn_BuildActorMessage(soldier, &message, 1);
    EXPECT_EQ(message.i_Id, CombatOrder_C_Id);
    EXPECT_EQ(message.i_Int1, 1);
    EXPECT_EQ(Traces("Error: Invalid Message"), 0);
    VM::mo_ZoneReference(vars) = AIModel_Ref(nodes[3]);
    Vantor_fn_BuildActorMessage(soldier, &message, 1);
    EXPECT_EQ(message.i_Id, 0);
    EXPECT_EQ(Traces("Error: Invalid Message"), 1);
}

TEST_F(SoldierChoice, TheReactionFollowsTheTargetsBehaviourCode) {
    EXPECT_EQ(React(), 210) << "no target";
    VM::mo_Target(vars) = AIModel_Ref(hero);
    // The hero's behaviour code as the combat manager's dispatcher reads it.
    struct Case {
        int32_t behaviour, evade, attack, combo, code;
    } const cases[] = {
        {0, 1, 0, 0, 90},   {0, 0, 1, 0, 50},   {0, 0, 0, 1, 210},  {70, 0, 1, 0, 50},  {110, 0, 0, 0, 210},
        {20, 0, 1, 0, 50},  {190, 1, 1, 1, 90}, {190, 0, 1, 1, 210}, {156, 0, 1, 0, 210}, {211, 0, 1, 1, 210},
        {220, 0, 1, 1, 51}, {230, 0, 1, 1, 51}, {230, 0, 1, 0, 210}, {230, 1, 0, 1, 90}, {50, 0, 1, 0, 50},
        {50, 1, 1, 0, 90},  {50, 0, 0, 0, 210}, {60, 1, 1, 1, 0},
    };
    OBJ_tdst_GameObject *other = Enemy({3.0f, 0.0f, 0.0f}); // a target answering what no hero state does
    for (const Case &k : cases) {
        if (k.behaviour == 60) {
            SlotsVellMan::mi_Slowed(Vars(other)) = k.behaviour;
            VM::mo_Target(vars) = AIModel_Ref(other);
        } else {
            HeroAnswers(k.behaviour);
            VM::mo_Target(vars) = AIModel_Ref(hero);
        }
        ReturnsToLayout(k.evade);
        AttackReady(k.attack);
        StrikeSlot(k.combo);
        EXPECT_EQ(React(), k.code) << k.behaviour << " " << k.evade << k.attack << k.combo;
    }
    // Behaviour 50 facing the attacker: a block; the soldier must be ready, its timer off and face him.
    VM::mo_Target(vars) = AIModel_Ref(hero);
    HeroAnswers(50);
    ReturnsToLayout(true);
    VM::mi_MayAttack(vars) = 1;
    VM::mv_Facing(vars) = {0.0f, -1.0f, 0.0f};
    VM::mv_TargetSight(vars) = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(React(), 90) << "evading comes first";
    ReturnsToLayout(false);
    EXPECT_EQ(React(), 70);
    VM::mi_AttackTimerEnabled(vars) = 1;
    EXPECT_EQ(React(), 50);
    VM::mi_AttackTimerEnabled(vars) = 0;
    VM::mv_TargetSight(vars) = {0.0f, -1.0f, 0.0f};
    EXPECT_EQ(React(), 50) << "both looking the same way";
    EXPECT_EQ(VM::mi_TargetBehaviour(vars), 50);
    // The distance and height handed to the tests: horizontal, from the stored target position.
    VM::mf_TargetPosX(vars) = 3.0f;
    VM::mf_TargetPosY(vars) = 9.0f;
    VM::mv_Position(vars) = {0.0f, 5.0f, 1.0f};
    AttackReady(true);
    VM::af_ComboDistance(vars, 0) = 5.0f;
    EXPECT_EQ(React(), 50) << "a combo reaching 5";
    VM::af_ComboDistance(vars, 0) = 4.99f;
    EXPECT_EQ(React(), 210) << "no combo reaching 5";
}

TEST_F(SoldierChoice, TheEvasionTakesTheOnlyFreeCellAndFallsThroughToAnAttack) {
    struct Case {
        int32_t back, left, right, answer;
    } const cases[] = {{0x20, 0x20, 0, 21}, {0, 0x20, 0x20, 19}, {0x20, 0, 0x20, 20}};
    for (const Case &k : cases) {
        VM::mi_StrafeFlagsB(vars) = k.back;
        VM::mi_LeftCell(vars) = k.left;
        VM::mi_RightCell(vars) = k.right;
        // A block test would ask the combat manager about the target's attack mode: the free cell decides
        // alone, so the target's mode changes nothing.
        VM::mo_Target(vars) = AIModel_Ref(hero);
        VM::mf_AttackReach(vars) = 5.0f;
        for (uint8_t cell : {uint8_t(0), uint8_t(0x18)}) {
            TargetOnCell(hero, cell);
            EXPECT_EQ(Evasion() & 0xffff, k.answer) << "the hero's cell " << int(cell);
        }
        VM::mo_Target(vars) = 0;
    }
    // A forced move keeps the step back open.
    VM::mi_StrafeFlagsB(vars) = 0x20;
    VM::mi_LeftCell(vars) = VM::mi_RightCell(vars) = 0x20;
    VM::mi_Strafing(vars) = 1;
    EXPECT_EQ(Evasion() & 0xffff, 19);
    VM::mi_Strafing(vars) = 0;

    // All three blocked, no target: an attack (the idle word out of combat), by the layout band.
    VM::mf_DistanceClass(vars) = -1.0f;
    VM::mf_LayoutDistance(vars) = 1.0f;
    ResetTraces();
    EXPECT_EQ(Evasion(), W(8, 0, 0));
    Vulnerable();
    const int32_t picked = Evasion() & 0xffff;
    EXPECT_TRUE(picked == 10 || picked == 12) << picked;
    VM::mf_DistanceClass(vars) = 0.0f;
    Evasion();
    EXPECT_EQ(Traces("AI Error"), 1) << "the band below 0.2 is traced";

    // All free: a pending destination to the soldier's left (its sight -y, the left +x) gives the left step.
    VM::mi_StrafeFlagsB(vars) = VM::mi_LeftCell(vars) = VM::mi_RightCell(vars) = 0;
    VM::mv_Facing(vars) = {0.0f, -1.0f, 0.0f};
    VM::mv_Position(vars) = {0.0f, 5.0f, 0.0f};
    VM::mi_DestinationPending(vars) = 1;
    AI_tdst_Message &destination = VM::mm_Destination(vars);
    destination.af_Vector1[0] = 4.0f;
    destination.af_Vector1[1] = 5.0f;
    int32_t sector = 0;
    const MATH_tdst_Vector sight{0.0f, -1.0f, 0.0f}, toward{4.0f, 0.0f, 0.0f};
    VellMan_fn_ClassifyDirection(soldier, &sector, &sight, &toward, 1);
    EXPECT_EQ(Evasion() & 0xffff, sector == 1 ? 20 : 21);
    destination.af_Vector1[0] = 0.0f;
    destination.af_Vector1[1] = 1.0f;
    EXPECT_EQ(Evasion() & 0xffff, 19) << "ahead: the step along the sight";
    VM::mi_DestinationPending(vars) = 0;

    // A forced evasion mode, once per half second.
    ResetTraces();
    VM::mi_ForcedEvasion(vars) = 4;
    VM::mf_ForcedEvasionTime(vars) = -10.0f;
    EXPECT_EQ(Evasion() & 0xffff, 21) << "mode 4 acts as mode 1";
    EXPECT_EQ(Traces("AI Error: No Move Back Available"), 1);
    VM::mi_ForcedEvasion(vars) = 2;
    VM::mi_EngageOff(vars) = 1;
    VM::mf_SidePreference(vars) = -1.0f;
    EXPECT_EQ(Evasion() & 0xffff, 21) << "within half a second: the side preference";
    VM::mf_ForcedEvasionTime(vars) = -10.0f;
    EXPECT_EQ(Evasion() & 0xffff, 20);
}

TEST_F(SoldierChoice, TheBestActionKeepsWhatMustNotBeCutShort) {
    Playing(25);
    EXPECT_EQ(Best(), Registered(25)) << "25 still playing is kept";
    SetFinished(true);
    FreeToAct(true);
    EXPECT_EQ(Best(), W(8, 4, 7)) << "finished: a choice";
    Playing(24);
    EXPECT_EQ(Best(), Registered(24)) << "a hurt reaction playing";
    Playing(30);
    EXPECT_EQ(Best(), W(8, 4, 7)) << "a block may be replaced";
    // In the alternate stance 175 stands for 25.
    VM::mi_AltStance(vars) = 1;
    VM::mi_RequestedAction(vars) = 175;
    SetFinished(false);
    EXPECT_EQ(Best(), 175);
    VM::mi_AltStance(vars) = 0;
    EXPECT_EQ(Best(), W(8, 4, 7)) << "out of it 175 is an ordinary action";
    FreeToAct(false);

    Playing(0, true);
    struct Case {
        int32_t flags, special, strafing, to20, to21, answer;
    } const cases[] = {
        {0x2000, 1, 1, 0, 0, W(4, 8, 39)}, {0, 1, 1, 0, 0, W(8, 4, 4)},  {0, 0, 1, 1, 1, W(2, 2, 20)},
        {0, 0, 1, 0, 1, W(2, 2, 21)},      {0, 0, 1, 0, 0, W(2, 2, 19)},
    };
    for (const Case &k : cases) {
        VM::mi_BehaviourFlags(vars) = k.flags;
        WantsSpecialReaction(k.special);
        VM::mi_Strafing(vars) = k.strafing;
        VM::mi_ForcedMoveTo20(vars) = k.to20;
        VM::mi_ForcedMoveTo21(vars) = k.to21;
        EXPECT_EQ(Best(), k.answer) << k.flags << k.special << k.strafing << k.to20 << k.to21;
    }
    ResetTraces();
    VM::mi_BehaviourFlags(vars) = 0x4000;
    EXPECT_EQ(Best(), -1) << "a recovery not yet due";
    EXPECT_EQ(Traces("AI Error: Undefine Action needed"), 1);
    VM::mi_BehaviourFlags(vars) = 0;
    VM::mi_Strafing(vars) = 0;
    WantsSpecialReaction(false);

    // By the decision: no target picks an attack (idle out of combat) and stores 210.
    EXPECT_EQ(Best(), W(8, 0, 0));
    EXPECT_EQ(VM::mi_DecisionCode(vars), 210);
    VM::mo_Target(vars) = AIModel_Ref(hero);
    HeroAnswers(50);
    VM::mi_MayAttack(vars) = 1;
    VM::mv_Facing(vars) = {0.0f, -1.0f, 0.0f};
    VM::mv_TargetSight(vars) = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(Best(), W(8, 4, 30)) << "the block";
    EXPECT_EQ(VM::mi_DecisionCode(vars), 70);
}

TEST_F(SoldierChoice, TheInterruptLevelOfAProposal) {
    Playing(0, false);
    auto level = [&](int32_t proposed) {
        int32_t out = 0;
        VellMan_fn_GetInterruptLevel(soldier, &out, proposed);
        return out;
    };
    const int32_t idle = W(8, 0, 0);
    EXPECT_EQ(level(idle), 20) << "nothing lets it in";
    EXPECT_EQ(level(W(2, 2, 19)), 5) << "a higher priority nibble";
    EXPECT_EQ(level(W(8, 0, 10)), 20) << "an attack out of range";
    VM::mi_BehaviourFlags(vars) = 0x100;
    EXPECT_EQ(level(idle), 20) << "a hit bit right after a landing";
    VM::mf_LandingTime(vars) = -1.0f;
    EXPECT_EQ(level(idle), 2) << "a hit bit and no behaviour 13 or 14";
    VM::mi_BehaviourNumber(vars) = 13;
    EXPECT_EQ(level(idle), 20);
    VM::mi_BehaviourNumber(vars) = 80;
    EXPECT_EQ(level(W(2, 2, 19)), 20) << "an order behaviour holds";
    VM::mi_BehaviourNumber(vars) = 0;
    VM::mi_BehaviourFlags(vars) = 0;

    Playing(19, false);
    VM::mi_StrafeFlagsB(vars) = 0x20;
    EXPECT_EQ(level(W(2, 2, 20)), 5) << "the cell behind a step back is blocked";
    VM::mi_Strafing(vars) = 1;
    EXPECT_EQ(level(W(2, 2, 20)), 20) << "unless it is forced";
    VM::mi_Strafing(vars) = 0;
    VM::mi_BehaviourFlags(vars) = 0x8000;
    EXPECT_EQ(level(W(2, 2, 20)), 20) << "bits 0x38000 hold";
    VM::mi_BehaviourFlags(vars) = 0;
    VM::mi_StrafeFlagsB(vars) = 0;

    Playing(20, false);
    VM::mi_LeftCell(vars) = 0x20;
    EXPECT_EQ(level(W(2, 2, 19)), 5);
    VM::mi_LeftCell(vars) = 0;
    Playing(21, false);
    VM::mi_RightCell(vars) = 0x20;
    EXPECT_EQ(level(W(2, 2, 19)), 5);
    VM::mi_RightCell(vars) = 0;

    // A higher priority nibble lets the proposal in soon, unless 25 is still playing.
    Playing(3, false);
    EXPECT_EQ(level(W(8, 4, 30)), 5);
    Playing(25, false);
    VM::mi_BehaviourFlags(vars) = 0x100;
    EXPECT_EQ(level(W(2, 8, 24)), 20) << "25 not yet finished";
    SetFinished(true);
    EXPECT_EQ(level(W(2, 8, 24)), 2);
    VM::mi_BehaviourFlags(vars) = 0;

    // An attack in range while the combat manager is busy: at once.
    Playing(0, false);
    InRange(true);
    SlotsCombatMgr::mi_FrameFlag(Vars(combatManager)) = 1;
    EXPECT_EQ(level(W(8, 0, 10)), 2);
    SlotsCombatMgr::mi_FrameFlag(Vars(combatManager)) = 0;
    EXPECT_EQ(level(W(8, 0, 10)), 20);

    SlotsGlobal::mi_CinematicCount(Vars(global)) = 1;
    int32_t paused = 0;
    VM::mi_BehaviourFlags(vars) = 0x100;
    VellMan_fn_GetInterruptLevel(soldier, &paused, W(2, 2, 19));
    EXPECT_EQ(paused, 20) << "the pause counter holds everything";
}

TEST_F(SoldierChoice, TheApproachChoiceByPlaceRangeAndDistance) {
    auto approach = [&] {
        int32_t out = 0;
        VellMan_fn_ChooseApproachAction(soldier, &out);
        return out;
    };
    StartsAttack(true);
    EXPECT_EQ(approach(), W(4, 8, 94));
    StartsAttack(false);
    InRange(true);
    EXPECT_EQ(approach(), W(8, 0, 0)) << "in range: the attack pick (idle out of combat)";
    InRange(false);
    VM::mi_NoStrafe(vars) = 1;
    VM::mi_ActorFlags(vars) = 0x1000000;
    EXPECT_EQ(approach(), W(8, 2, 3)) << "a link without strafing";
    VM::mi_NoStrafe(vars) = 0;
    EXPECT_EQ(approach(), W(8, 0, 0)) << "not present, its attack timer counts busy: the attack pick";
    VM::mi_PresenceState(vars) = 2;
    EXPECT_EQ(approach(), W(8, 2, 1)) << "no target";
    VM::mo_Target(vars) = AIModel_Ref(hero);
    VM::mv_Position(vars) = {0.0f, 5.0f, 0.0f};
    VM::av_PathPoints(vars, 0) = {0.0f, 8.0f, 0.0f};
    EXPECT_EQ(approach(), W(8, 2, 3)) << "3 from its place";
    VM::av_PathPoints(vars, 0) = {0.0f, 6.0f, 0.0f};
    EXPECT_EQ(approach(), int32_t(uint32_t(W(2, 2, 19)) | 0x80000000u)) << "near: the step back, continued";
    // At the target's own place the near and far bounds widen to 2 and 2.5.
    VM::av_PathPoints(vars, 0) = {0.0f, 7.0f, 0.0f};
    VM::mf_TargetPosX(vars) = 0.0f;
    VM::mf_TargetPosY(vars) = 7.0f;
    VM::mf_ReferenceHeight(vars) = 0.0f;
    EXPECT_EQ(approach(), int32_t(uint32_t(W(2, 2, 19)) | 0x80000000u));
}

TEST_F(SoldierChoice, TheApproachBehavioursChoiceKeepsWhatMustStay) {
    auto choose = [&](int32_t current) {
        int32_t out = 0;
        VellMan_fn_ChooseAction(soldier, &out, current);
        return out;
    };
    VM::mf_BumpTime(vars) = -10.0f; // not bumped lately
    SlotsGlobal::mi_CinematicCount(Vars(global)) = 1;
    EXPECT_EQ(choose(W(2, 4, 25)), W(2, 4, 25)) << "paused";
    SlotsGlobal::mi_CinematicCount(Vars(global)) = 0;
    Playing(25, false);
    EXPECT_EQ(choose(W(2, 4, 25)), W(2, 4, 25)) << "25 still playing";
    Playing(160, false);
    VM::mi_BehaviourFlags(vars) = 0x40000;
    EXPECT_EQ(choose(W(4, 4, 160)), -1) << "a combo word becomes -1 and stays while held";
    VM::mi_BehaviourFlags(vars) = 0;
    SetFinished(true);

    FreeToAct(true);
    EXPECT_EQ(choose(W(8, 0, 0)), W(8, 4, 7)) << "free to act";
    FreeToAct(false);
    WantsSpecialReaction(true);
    EXPECT_EQ(choose(W(8, 0, 0)), W(8, 4, 4)) << "its special reaction";
    WantsSpecialReaction(false);
    StartsAttack(true);
    EXPECT_EQ(choose(W(8, 0, 0)), W(4, 8, 94)) << "its attack start";
    StartsAttack(false);
    TimedReaction(true);
    EXPECT_EQ(choose(W(8, 0, 0)), W(2, 4, 50)) << "its timed reaction";
    TimedReaction(false);
    VM::mi_ActorFlags(vars) = 0x10000000;
    EXPECT_EQ(choose(W(8, 0, 0)), W(8, 0, 0)) << "weights spawned and no target: the attack pick";
    VM::mi_ActorFlags(vars) = 0;
    VM::mi_PresenceState(vars) = 2; // its attack timer idle: it may leave its place
    EXPECT_EQ(choose(W(8, 0, 0)), W(8, 2, 1)) << "out of range: the approach, no target";
    VM::mo_Target(vars) = AIModel_Ref(hero);
    InRange(true);
    EXPECT_EQ(choose(W(8, 0, 0)), W(8, 0, 0)) << "in range: the approach answers the attack pick";
    EXPECT_EQ(VM::mi_DecisionCode(vars), 210) << "the decision is stored";
    // Able to strike its target from where it stands (within its reach, in its zone band), it closes in: the
    // approach choice answers with no new decision.
    VM::mi_DecisionCode(vars) = 0;
    VM::mi_CanStrikeFromPlace(vars) = 1;
    VM::mf_AttackReach(vars) = 3.0f;
    VM::mf_TargetDistance(vars) = 1.0f;
    VM::mo_ZoneReference(vars) = AIModel_Ref(PlacedObject(0, {0.0f, 0.0f, 0.0f}));
    VM::mf_HeightBelow(vars) = -1.0f;
    VM::mf_HeightAbove(vars) = 1.0f;
    EXPECT_EQ(choose(W(8, 0, 0)), W(8, 0, 0)) << "closing in";
    EXPECT_EQ(VM::mi_DecisionCode(vars), 0);
    VM::mi_CanStrikeFromPlace(vars) = 0;
    choose(W(8, 0, 0));
    EXPECT_EQ(VM::mi_DecisionCode(vars), 210) << "unable to: the decision again";
    VM::mf_BumpTime(vars) = AI_EvalFunc_TIMEGet_C();
    InRange(false);
    EXPECT_EQ(choose(W(8, 0, 0)), W(8, 0, 0)) << "bumped: the attack pick";
}

} // namespace
