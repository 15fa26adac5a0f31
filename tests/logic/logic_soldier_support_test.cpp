// The soldier's support procedures: the horizontal distance, the answers to
// the dispatchers (combat mode, life, aim, defence, slowed), the appearance
// effect's glow and column, the return to the layout place, the side step or
// the chooser's action, the stun when the proximity runs out, the guard
// zone, the death effects and the starts of its special actions.
#include <gtest/gtest.h>

#include "CombatMgrLayout.h"
#include "GlobalLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/VellManChoice.h"
#include "logic/combat/VellManSupport.h"
#include "logic/combat/VellManTime.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/EnemyUtilities.h"
#include "logic/shared/ModelStubs.h"
#include "support/blades_modifiers.h"
#include "support/effect_holder.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;

// The soldier starts out ready to fight, and each test then changes the one or two fields it is
// about. Questions to the soldier go through Ask, and calls into the companion model are watched
// through Stub.
class SoldierSupport : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        // The zone comes first because Fresh stores references to it as the soldier's zone and as
        // its spawner.
        zone = Zoned({0.0f, 0.0f, 2.0f}, {});
        Fresh();
        // Times expected below are sums with this clock, such as 100.5 for a lead of 0.5.
        GameTime = 100.0f;
    }
    // A soldier at height 2 with the hero as its target 1 away (inside its reach of 3, so it can block), its zone
    // band [1, 3], its actions registered, present, with weapons and a group.
    void Fresh() {
        // A new soldier is made on every call, so a test that loops can call this again and carry
        // nothing over from the case before.
        soldier = Soldier({20.0f, 10.0f, 2.0f});
        vars = Vars(soldier);
        VM::mi_PresenceState(vars) = 2;
        VM::mi_Life(vars) = 5;
        VM::mo_Target(vars) = AIModel_Ref(hero);
        VM::mv_Position(vars) = {20.0f, 10.0f, 2.0f};
        VM::mo_ZoneReference(vars) = AIModel_Ref(zone);
        // Both limits are offsets from the zone's height of 2: 2 - 1 = 1 and 2 + 1 = 3.
        VM::mf_HeightBelow(vars) = -1.0f;
        VM::mf_HeightAbove(vars) = 1.0f;
        VM::mf_AttackReach(vars) = 3.0f;
        VM::mf_TargetDistance(vars) = 1.0f;
        VM::mi_WeaponsAttached(vars) = 1;
        VM::mo_Spawner(vars) = AIModel_Ref(zone);
        VellMan_fn_RegisterActions(soldier);
    }
    // The answer starts at -1, a value no test here expects. A procedure that writes nothing then
    // fails instead of passing for a 0.
    int32_t Ask(void (*test)(OBJ_tdst_GameObject *, int32_t *)) const {
        int32_t out = -1;
        test(soldier, &out);
        return out;
    }
    // The result of the lookup is dereferenced at once, so the name must be that of a registered
    // stub.
    static AIModel_tdst_Stub &Stub(const char *name) { return *AIModel_FindStub(name); }
    OBJ_tdst_GameObject *soldier = nullptr, *zone = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

// The result is 3 x 3 + 4 x 4 = 25. If the height difference of 7 counted, it would be 74.
TEST_F(SoldierSupport, TheHorizontalSquaredDistanceIgnoresTheHeights) {
    const MATH_tdst_Vector a{0.0f, 0.0f, 5.0f}, b{3.0f, 4.0f, -2.0f};
    float out = -1.0f;
    Enemy_fn_DistanceSquared2D(soldier, &out, &a, &b);
    EXPECT_FLOAT_EQ(out, 25.0f);
    // The state word is read back by its index, as word 9 of the zone's variables.
    Enemy_fn_SetStateWord(zone, 7);
    EXPECT_EQ(AIModel_UnlaidWords::i32(Vars(zone), 9), 7);
}

// A soldier without group, weapons or presence answers 64 before its base is looked at. Base 256
// then becomes 2 unless the soldier is slowed, behaviour kind 80 gives 512, and otherwise the base
// itself is returned.
TEST_F(SoldierSupport, TheCombatModeByGroupWeaponsPresenceBaseSlowAndKind) {
    struct Case {
        const char *what;
        bool group;
        int32_t weapons, presence, base, slowed, kind, want;
    } const cases[] = {
        {"no group, whatever the base", false, 1, 2, 256, 0, 0, 64},
        {"no weapons", true, 0, 2, 256, 0, 0, 64},
        {"not present", true, 1, 0, 256, 0, 0, 64},
        {"base 256 unslowed", true, 1, 2, 256, 0, 0, 2},
        {"base 256 slowed", true, 1, 2, 256, 1, 0, 256},
        {"kind 80", true, 1, 2, 16, 0, 80, 512},
        {"base 512 in kind 80", true, 1, 2, 512, 0, 80, 512},
        {"the base otherwise", true, 1, 2, 128, 0, 0, 128},
    };
    for (const Case &c : cases) {
        // Having a group means having a spawner reference; 0 takes the soldier out of it.
        VM::mo_Spawner(vars) = c.group ? AIModel_Ref(zone) : 0;
        VM::mi_WeaponsAttached(vars) = c.weapons;
        VM::mi_PresenceState(vars) = c.presence;
        VM::mi_CombatModeBase(vars) = c.base;
        VM::mi_Slowed(vars) = c.slowed;
        VM::mi_BehaviourKind(vars) = c.kind;
        EXPECT_EQ(Ask(Enemy_fn_GetCombatMode), c.want) << c.what;
    }
}

TEST_F(SoldierSupport, TheDispatchersReadItsLifeDefenceSlowAndAim) {
    // The values all differ, so a getter that reads a neighbouring field is caught. The total is
    // life plus reserve points: 7 + 3 = 10.
    VM::mi_Life(vars) = 7;
    VM::mi_ReservePoints(vars) = 3;
    VM::mi_DefenceState(vars) = 4;
    VM::mi_Slowed(vars) = 1;
    VM::mi_DispatchValue4(vars) = 9;
    EXPECT_EQ(Ask(Enemy_fn_GetLife), 7);
    EXPECT_EQ(Ask(Enemy_fn_GetLifeTotal), 10);
    EXPECT_EQ(Ask(Enemy_fn_GetDefenceState), 4);
    EXPECT_EQ(Ask(Enemy_fn_GetSlowed), 1);
    EXPECT_EQ(Ask(Enemy_fn_GetDispatchValue4), 9);

    MATH_tdst_Vector aim{};
    Enemy_fn_GetAimPosition(soldier, &aim);
    EXPECT_FLOAT_EQ(aim.x, 20.0f) << "without entry 30: where it stands";
    // The chest is 1.4 above the soldier's own height of 2, so an aim of 3.4 can only come from
    // the entry and not from the fallback tested before.
    OBJ_tdst_GameObject *chest = NativeObject({});
    Place(chest, {20.0f, 10.0f, 3.4f});
    VM::mo_SkeletonEntry30(vars) = AIModel_Ref(chest);
    Enemy_fn_GetAimPosition(soldier, &aim);
    EXPECT_FLOAT_EQ(aim.z, 3.4f);

    // Fresh made the hero the target, so the reference has to be cleared to test the case without
    // one.
    VM::mo_Target(vars) = 0;
    EXPECT_EQ(Ask(Enemy_fn_IsTargetAlive), 0) << "no target";
    OBJ_tdst_GameObject *other = Enemy({25.0f, 10.0f, 2.0f});
    VM::mo_Target(vars) = AIModel_Ref(other);
    // The life that counts is the one in the target's own variables; the soldier's is 7
    // throughout.
    VM::mi_Life(Vars(other)) = 3;
    EXPECT_EQ(Ask(Enemy_fn_IsTargetAlive), 1) << "a target with life";
    VM::mi_Life(Vars(other)) = 0;
    EXPECT_EQ(Ask(Enemy_fn_IsTargetAlive), 0) << "a target without life";
}

// The column's rise and three values of the owner's key are functions of the time since the effect
// began. With a duration of 3 the effect is still active at 3.9 s and over at 4.0 s.
TEST_F(SoldierSupport, TheAppearanceGlowRisesHoldsAndFadesAndTheColumnStandsFromOneToTheEnd) {
    OBJ_tdst_GameObject *owner = NativeObject({}), *column = NativeObject({}), *effect = NativeObject({});
    GiveBlades(owner, {0});
    VM::mo_AppearSource(vars) = AIModel_Ref(owner);
    VM::mo_AppearModifierOwner(vars) = AIModel_Ref(owner);
    VM::mo_AppearColumn(vars) = AIModel_Ref(column);
    VM::mo_EffectObject(vars) = AIModel_Ref(effect);
    VM::mf_AppearDuration(vars) = 3.0f;
    struct Case {
        // The rise is added to a base height of 1: at 0.625 s it is 0.5 and the column stands at
        // 1.5, and from 1.0 s on it stays at 2. The other three are the expected values 0, 1 and
        // 10 of the key.
        float t, rise, p0, p1, p10;
        int32_t active;
    } const cases[] = {
        {0.1f, 0.0f, 2.0f, 0.0f, 0.2f, 1},
        {0.625f, 0.5f, 4.0f, 0.5f, 0.5f, 1},
        {1.0f, 1.0f, 2.0f, 1.0f, 0.5f, 1},
        {3.25f, 1.0f, 0.5f, 1.0f, 0.25f, 1},
        {3.9f, 1.0f, 0.5f, 1.0f, 0.25f, 1}, // past the fade nothing more is set
        {4.0f, 1.0f, 0.5f, 1.0f, 0.25f, 0},
    };
    VM::mi_EffectActive(vars) = 1;
    VM::mf_EffectTime(vars) = 100.0f;
    for (const Case &c : cases) {
        // The start is stamped as 100, so the clock is that plus the sample's offset.
        GameTime = 100.0f + c.t;
        Enemy_fn_UpdateAppearEffect(soldier);
        MATH_tdst_Vector at{};
        AI_EvalFunc_OBJPosGet_C(column, &at);
        EXPECT_NEAR(at.z, 2.0f - 1.0f + c.rise, 1e-4f) << c.t;
        for (auto [number, want] : {std::pair{0, c.p0}, {1, c.p1}, {10, c.p10}}) {
            EXPECT_NEAR(BladesValue(owner, 0, number), want, 1e-4f) << c.t << " value " << number;
        }
        EXPECT_EQ(VM::mi_EffectActive(vars), c.active) << c.t;
        AI_EvalFunc_OBJPosGet_C(effect, &at);
        EXPECT_FLOAT_EQ(at.x, 20.0f) << "the effect object follows the soldier";
    }
    // A call long after the end must leave the effect inactive and not start it again.
    GameTime = 110.0f;
    Enemy_fn_UpdateAppearEffect(soldier);
    EXPECT_EQ(VM::mi_EffectActive(vars), 0) << "the effect has ended";
}

// A busy attack timer, a missing row or a zero place refuses at once. After that the soldier
// returns if asked to, or if it does not face the target enough to block: 0.8 is too little and
// 0.9 is enough. A soldier that could block returns only when its place lies beyond the target.
TEST_F(SoldierSupport, ReturningToTheLayoutOnlyFromTheFarSideOfTheTargetWhenItCouldBlock) {
    struct Case {
        const char *what;
        MATH_tdst_Vector place;
        int32_t row, noReturn, timer;
        float facing;
        int32_t want;
    } const cases[] = {
        {"the attack timer busy", {30.0f, 10.0f, 2.0f}, 0, 0, 1, 0.9f, 0},
        {"no layout row", {30.0f, 10.0f, 2.0f}, -1, 0, 0, 0.9f, 0},
        {"no layout place", {0.0f, 0.0f, 0.0f}, 0, 0, 0, 0.9f, 0},
        {"asked to return", {21.0f, 10.0f, 2.0f}, 0, 1, 0, 0.9f, 1},
        {"not facing enough to block", {21.0f, 10.0f, 2.0f}, 0, 0, 0, 0.8f, 1},
        {"the place on its own side", {21.0f, 10.0f, 2.0f}, 0, 0, 0, 0.9f, 0},
        {"the place on the far side", {10.0f, 10.0f, 2.0f}, 0, 0, 0, 0.9f, 1},
    };
    for (const Case &c : cases) {
        Fresh();
        // On the x axis the soldier stands at 20 and its target at 15. A place at 21 is therefore
        // on the soldier's own side, and one at 10 is past the target.
        VM::mf_TargetPosX(vars) = 15.0f;
        VM::mf_TargetPosY(vars) = 10.0f;
        VM::mf_ReferenceHeight(vars) = 2.0f;
        VM::mv_LayoutPosition(vars) = c.place;
        VM::mi_LayoutRow(vars) = c.row;
        VM::mi_NoLayoutReturn(vars) = c.noReturn;
        VM::mi_AttackTimerOn(vars) = c.timer;
        VM::mf_FacingDot(vars) = c.facing;
        EXPECT_EQ(Ask(Enemy_fn_ShouldReturnToLayout), c.want) << c.what;
    }
}

// A step costs 1 of the budget, 3 - 1 = 2, counts towards the limit of 2 and plays action 46. When
// a condition fails the answer is still 1, because the block is ended and the chooser acts
// instead.
TEST_F(SoldierSupport, ASideStepBesideTheTargetOrTheBlocksEndAndTheChoosersAction) {
    VM::mi_SpecialFlags(vars) = 0x20000;
    VM::mi_SideStepLimit(vars) = 2;
    VM::mf_SideStepParam(vars) = 1.5f;
    VM::mf_StepBudget(vars) = 3.0f;
    VM::mf_StepCost(vars) = 1.0f;
    EXPECT_EQ(Ask(Enemy_fn_SideStepOrAct), 1);
    EXPECT_EQ(Stub("VellEnemy_fn_PlaceBeside").ul_Calls, 1u);
    EXPECT_FLOAT_EQ(Stub("VellEnemy_fn_PlaceBeside").f_LastFloat, 1.5f);
    EXPECT_EQ(VM::mi_SideSteps(vars), 1);
    EXPECT_FLOAT_EQ(VM::mf_StepBudget(vars), 2.0f);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 46);

    // Each row spoils one condition after the loop has restored them all. The row called pending
    // hits does it with an entry in the time-factor stack.
    struct Case {
        const char *what;
        void (*set)(AI_tdst_Instance *);
    } const refusals[] = {
        {"the limit reached", [](AI_tdst_Instance *v) { VM::mi_SideSteps(v) = 2; }},
        {"no side-step flag", [](AI_tdst_Instance *v) { VM::mi_SpecialFlags(v) = 0; }},
        {"pending hits", [](AI_tdst_Instance *v) { VM::mi_SlowCount(v) = 1; }},
        {"a special state", [](AI_tdst_Instance *v) { VM::mi_SpecialState(v) = 1; }},
    };
    for (const Case &c : refusals) {
        VM::mi_SideSteps(vars) = 0;
        VM::mi_SpecialFlags(vars) = 0x20000;
        VM::mi_SlowCount(vars) = 0;
        VM::mi_SpecialState(vars) = 0;
        VM::mi_Blocking(vars) = 1;
        VM::mf_StepBudget(vars) = 3.0f;
        // This has to follow the assignments above, which would otherwise undo the refusal.
        c.set(vars);
        AI_EvalFunc_ACTActionSet_C(soldier, 0);
        // The stub's count keeps growing through the test, so it is compared with its value just
        // before the call.
        const uint32_t steps = Stub("VellEnemy_fn_PlaceBeside").ul_Calls;
        EXPECT_EQ(Ask(Enemy_fn_SideStepOrAct), 1) << c.what;
        EXPECT_EQ(Stub("VellEnemy_fn_PlaceBeside").ul_Calls, steps) << c.what;
        EXPECT_EQ(VM::mi_Blocking(vars), 0) << c.what << ": the block ends";
        EXPECT_FLOAT_EQ(VM::mf_StepBudget(vars), 3.0f) << c.what << ": no step taken";
    }
}

// The far stun slows the soldier with an endless entry (its length less the lead is still 1e8) below the tail.
TEST_F(SoldierSupport, TheProximityRunsOutIntoAFarStun) {
    // The proximity goes from 0.15 to 0.05 and then would reach -0.05, which is held at 0. The
    // stun comes with the call that reaches 0 and not before.
    FrameStep = 0.1f;
    VM::mf_Proximity(vars) = 0.15f;
    Enemy_fn_UpdateProximityStun(soldier);
    EXPECT_NEAR(VM::mf_Proximity(vars), 0.05f, 1e-6f);
    EXPECT_EQ(VM::mi_Slowed(vars), 0) << "not stunned yet";
    EXPECT_EQ(VM::mi_SlowCount(vars), 0);
    Enemy_fn_UpdateProximityStun(soldier);
    EXPECT_FLOAT_EQ(VM::mf_Proximity(vars), 0.0f) << "not below 0";
    EXPECT_EQ(VM::mi_Slowed(vars), 1);
    ASSERT_EQ(VM::mi_SlowCount(vars), 3) << "the idle entry, the stun and its tail";
    // Exact equality holds because neighbouring floats near 1e8 are 8 apart, so taking 0.2 s off
    // changes nothing.
    EXPECT_EQ(VM::mf_SlowDuration(vars, 1), VellMan_C_EndlessSlow);
    EXPECT_FLOAT_EQ(VM::mf_SlowFactor(vars, 1), 0.1f);
    // The stack and the slowed flag are cleared while the proximity stays at 0. A further call
    // must then do nothing: the stun belongs to the moment of running out, not to being at 0.
    Enemy_fn_ClearTimeFactor(soldier);
    VM::mi_Slowed(vars) = 0;
    Enemy_fn_UpdateProximityStun(soldier);
    EXPECT_EQ(VM::mi_Slowed(vars) + VM::mi_SlowCount(vars), 0) << "once";
}

TEST_F(SoldierSupport, TheGuardZoneSlowsTheSoldierWhileTheHeroIsNearInAFight) {
    VM::mi_GuardUsesEffect(vars) = 1;
    // The hero is 2 away from the soldier, near enough for the zone, so the two refusals that
    // follow come from the missing fight and from the defence state.
    Place(hero, {22.0f, 10.0f, 2.0f});
    Enemy_fn_CheckGuardZone(soldier);
    EXPECT_EQ(VM::mi_Slowed(vars), 0) << "no fight";
    SlotsCombatMgr::mi_FightState(Vars(combatManager)) = 1;
    VM::mi_DefenceState(vars) = 4;
    Enemy_fn_CheckGuardZone(soldier);
    EXPECT_EQ(VM::mi_Slowed(vars), 0) << "defence state 4 keeps it from slowing";
    VM::mi_DefenceState(vars) = 0;
    Enemy_fn_CheckGuardZone(soldier);
    EXPECT_EQ(VM::mi_Slowed(vars), 1);
    EXPECT_EQ(VM::mi_SlowCount(vars), 3) << "the idle entry and the guard's two";
    // At 60 away the hero is outside the zone. The call that notices this clears the flag and also
    // replaces the guard's entries with the idle one, or the soldier would stay slow.
    Place(hero, {80.0f, 10.0f, 2.0f});
    Enemy_fn_CheckGuardZone(soldier);
    EXPECT_EQ(VM::mi_Slowed(vars), 0) << "the hero left";
    EXPECT_EQ(VM::mi_SlowCount(vars), 1) << "stopped and idle";
}

// Two slow entries are pushed first; the single remaining one at factor 1 shows that they were
// dropped and not merely covered.
TEST_F(SoldierSupport, StopAndIdleLeavesOnlyTheIdleEntry) {
    Enemy_fn_PushTimeFactor(soldier, 5.0f, 0.2f);
    Enemy_fn_PushTimeFactor(soldier, 5.0f, 0.3f);
    Enemy_fn_StopAndIdle(soldier);
    ASSERT_EQ(VM::mi_SlowCount(vars), 1);
    EXPECT_FLOAT_EQ(VM::mf_SlowDuration(vars, 0), 0.1f);
    EXPECT_FLOAT_EQ(VM::mf_SlowFactor(vars, 0), 1.0f);
}

// The effect starts only with a dissolve value above 0 and the bone effect on; the two rows after
// the first each lack one of them. Life and reserve points go to 0 in every case.
TEST_F(SoldierSupport, DeathEffectsDissolveTheBonesOnlyForADissolvingDeath) {
    OBJ_tdst_GameObject *pelvis = NativeObject({});
    VM::mo_Pelvis(vars) = AIModel_Ref(pelvis);
    MDF_tdst_EffectDissolve &effect = GiveObjectEffect(pelvis)->st_Dissolve;
    struct Case {
        float dissolve;
        int32_t bones;
        bool started;
    } const cases[] = {{0.5f, 1, true}, {0.0f, 1, false}, {0.5f, 0, false}};
    for (const Case &c : cases) {
        // The first case sets both fields, so they are cleared for the cases that must leave them
        // alone.
        effect.ul_State = 0;
        effect.ul_Flags = 0;
        VM::mf_DissolveDeath(vars) = c.dissolve;
        VM::mi_BoneEffect(vars) = c.bones;
        VM::mi_Life(vars) = 4;
        VM::mi_ReservePoints(vars) = 2;
        Enemy_fn_StartDeathEffects(soldier);
        // Flag 2 is the effect's no-placement bit; action 0 requests the dissolve.
        EXPECT_EQ(effect.ul_Flags, c.started ? MDF_C_Effect_NoPlacement : 0u) << c.dissolve << " " << c.bones;
        EXPECT_EQ(effect.ul_State, c.started ? 1u : 0u) << c.dissolve << " " << c.bones;
        EXPECT_EQ(VM::mi_Life(vars), 0);
        EXPECT_EQ(VM::mi_ReservePoints(vars), 0);
    }
}

TEST_F(SoldierSupport, FlagsAndTheSpecialStarts) {
    // The lowest bit stands for unrelated flags, which setting and clearing must preserve: 0x1
    // becomes 0x40001 and then 0x1 again.
    VM::mi_CombatFlags(vars) = 0x1;
    Enemy_fn_SetCombatFlag40000(soldier);
    EXPECT_EQ(VM::mi_CombatFlags(vars), 0x40001);
    Enemy_fn_ClearCombatFlag40000(soldier);
    EXPECT_EQ(VM::mi_CombatFlags(vars), 0x1);
    // Both bits of 0x48000 are set here along with 0x4000 and 0x1. Removing the two leaves 0x4001.
    VM::mi_CombatFlags(vars) = 0x4C001;
    Enemy_fn_ClearCombatFlags48000(soldier);
    EXPECT_EQ(VM::mi_CombatFlags(vars), 0x4001);

    VM::mi_CombatFlags(vars) = 0;
    Enemy_fn_StartSpecial84(soldier);
    EXPECT_EQ(VM::mi_CombatFlags(vars), 0x40000);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 84);

    // The dissolve needs the permission and a dissolve value above 0. When it starts it sets both
    // bits, 0x48000, where the special action 84 sets only 0x40000; when refused it changes
    // neither action nor flags.
    struct Case {
        int32_t can;
        float dissolve;
        bool starts;
    } const cases[] = {{1, 0.5f, true}, {0, 0.5f, false}, {1, 0.0f, false}};
    for (const Case &c : cases) {
        AI_EvalFunc_ACTActionSet_C(soldier, 0);
        VM::mi_CombatFlags(vars) = 0;
        VM::mi_CanDissolve(vars) = c.can;
        VM::mf_DissolveDeath(vars) = c.dissolve;
        Enemy_fn_StartDissolve(soldier);
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), c.starts ? 96 : 0) << c.can << " " << c.dissolve;
        EXPECT_EQ(VM::mi_CombatFlags(vars), c.starts ? 0x48000 : 0);
    }
}

// Of the kinds tried, 10 and 90 give way and 0 and 13 do not. A refusal must leave the action and
// the block as they were.
TEST_F(SoldierSupport, AnInterruptibleBehaviourGivesWayTo128AndEndsItsBlock) {
    struct Case {
        int32_t kind;
        bool interrupts;
    } const cases[] = {{10, true}, {90, true}, {0, false}, {13, false}};
    for (const Case &c : cases) {
        AI_EvalFunc_ACTActionSet_C(soldier, 0);
        VM::mi_BehaviourKind(vars) = c.kind;
        VM::mi_Blocking(vars) = 1;
        VM::mf_BlockLead(vars) = 0.5f;
        EXPECT_EQ(Ask(Enemy_fn_TryInterrupt), c.interrupts ? 1 : 0) << c.kind;
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), c.interrupts ? 128 : 0) << c.kind;
        EXPECT_EQ(VM::mi_Blocking(vars), c.interrupts ? 0 : 1) << c.kind;
        // The timer is set to the clock plus the lead, 100 + 0.5, and is checked only where the
        // block really ended.
        if (c.interrupts) {
            EXPECT_FLOAT_EQ(VM::mf_BlockTimer(vars), 100.5f) << "the block timer runs for its lead";
        }
    }
}

TEST_F(SoldierSupport, EngagingTheTargetIsRefusedWhileItIgnoresMessages) {
    // Everything else stays as Fresh set it, with a living soldier close to its target, so this
    // flag is the only change.
    VM::mi_IgnoreMessages(vars) = 1;
    EXPECT_EQ(Ask(Enemy_fn_CanEngageTarget), 0);
}

} // namespace
