// The soldier's defence and engagement: the block and its end, helping a
// defence, the defence request, the vulnerable window, the push and the
// defence options, the block, strike, engage and chase tests with the zone
// band they share, and the side a touching object gives.
#include <gtest/gtest.h>

#include <vector>

#include "GlobalLayout.h"
#include "SpawnerLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/combat/VellManChoice.h"
#include "logic/combat/VellManDefence.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;

// Fixture for the defence and engagement queries of one soldier. SetUp builds the arena and a zone
// reference, then Fresh makes a soldier whose slots meet the common conditions, and a test case
// changes only the slot it is about. Ask and CanBlock call the function under test and hand back
// its out value. A case that needs a group calls Group after Fresh, since the spawner is written
// into the current soldier's slots. The tests write slots directly, so a result comes from the
// stated numbers and not from frames of play.
class SoldierDefence : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        // Made once and before Fresh, which stores a reference to it in each new soldier. Its
        // height of 2 is the centre of the band: 2 - 1 = 1 below and 2 + 1 = 3 above.
        zone = Zoned({0.0f, 0.0f, 2.0f}, {});
        Fresh();
    }
    // A soldier at height 2 facing the hero, its target 1 away and inside its reach of 3, its zone band
    // [1, 3] round a reference at height 2, its actions registered, among them its combos (action, flag word).
    struct Combo {
        int32_t action, flags;
    };
    // Replaces soldier and vars with a new soldier, so a pointer or slot reference taken before
    // the call still belongs to the old one. State kept elsewhere, such as the hero's cell or the
    // global object's counts, is not reset here.
    void Fresh(const std::vector<Combo> &combos = {}) {
        soldier = Soldier({20.0f, 10.0f, 2.0f});
        vars = Vars(soldier);
        VM::mi_PresenceState(vars) = 2;
        VM::mi_Life(vars) = 5;
        VM::mo_Target(vars) = AIModel_Ref(hero);
        VM::mv_Position(vars) = {20.0f, 10.0f, 2.0f};
        VM::mo_ZoneReference(vars) = AIModel_Ref(zone);
        VM::mf_HeightBelow(vars) = -1.0f;
        VM::mf_HeightAbove(vars) = 1.0f;
        VM::mf_AttackReach(vars) = 3.0f;
        VM::mf_TargetDistance(vars) = 1.0f;
        // The listed actions go in before the registration below, so that the combos are among the
        // actions it registers. With no combos the list is left as Soldier made it.
        for (size_t i = 0; i < combos.size(); ++i) {
            VM::ai_ListedActions(vars, int32_t(i)) = combos[i].action;
            VM::ai_ListedActionValue(vars, int32_t(i)) = combos[i].flags;
        }
        VellMan_fn_RegisterActions(soldier);
    }
    // The out value starts at -1, an answer no caller expects, so a test function that returns
    // without writing it fails even where 0 is wanted.
    int32_t Ask(void (*test)(OBJ_tdst_GameObject *, int32_t *)) const {
        int32_t out = -1;
        test(soldier, &out);
        return out;
    }
    int32_t CanBlock(int32_t margin) const {
        int32_t out = -1;
        Enemy_fn_CanBlock(soldier, &out, margin);
        return out;
    }
    // Its spawner as its group, active (state word 9 set) or not.
    void Group(bool active) {
        // The reference is stored for an idle group as well, so Group(false) tests a soldier with
        // a group that is not active, which differs from one that has none.
        group = Spawner({Template()}, {{0.0f, 0.0f, 0.0f}}, 1);
        VM::mo_Spawner(vars) = AIModel_Ref(group);
        AIModel_UnlaidWords::i32(Vars(group), 9) = active;
    }
    // soldier and vars always belong together and change with each Fresh; zone lasts for the whole
    // test, and group is the spawner made last.
    OBJ_tdst_GameObject *soldier = nullptr, *zone = nullptr, *group = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

// The windows of the set flags add up and the end is excluded: 0x400 with 0x2000 gives 13 s, so
// 12.9 s after the hit is vulnerable and 13.0 s is not. With all four flags, 0x3c00, 25.9 s still
// counts. Flags without a reaction, or a reaction without flags, give 0 even at the moment of the
// hit.
TEST_F(SoldierDefence, AHitReactionIsVulnerableForTheSumOfItsFlagsWindows) {
    struct Case {
        int32_t reaction, flags;
        float ago;
        int32_t want;
    } const cases[] = {
        {1, 0x400 | 0x2000, 12.9f, 1}, {1, 0x400 | 0x2000, 13.0f, 0}, {1, 0x800, 4.9f, 1},
        {1, 0x1000, 8.1f, 0},          {1, 0x3c00, 25.9f, 1},         {1, 0, 0.0f, 0},
        {0, 0x3c00, 0.0f, 0},
    };
    // Thirty steps of 1 s move the clock on first, so that the oldest hit, 25.9 s back, does not
    // need a time before the clock's start.
    RealStep = 1.0f;
    for (int i = 0; i < 30; ++i) Frame();
    // One soldier serves all cases because each writes the reaction, the flags and the hit time
    // anew.
    for (const Case &c : cases) {
        VM::mi_HitReaction(vars) = c.reaction;
        VM::mi_HitFlags(vars) = c.flags;
        VM::mf_HitTime(vars) = AI_EvalFunc_TIMEGet_C() - c.ago;
        EXPECT_EQ(Ask(Enemy_fn_IsVulnerable), c.want) << "reaction " << c.reaction << " flags " << c.flags << " "
                                                      << c.ago << " s ago";
    }
}

// Without the margin the limit is the reach itself, 3.0 included. With it the limit drops to 3 -
// 0.5 = 2.5, also included, so 2.5 passes and 2.51 does not. Kinds 11 and 90 get the shorter limit
// even when the caller passes margin 0. The zone band includes both its bounds, 1 and 3.
TEST_F(SoldierDefence, TheBlockTestWithItsMarginAndTheZoneBandsBounds) {
    struct Case {
        const char *what;
        float distance;
        int32_t margin, kind;
        float height;
        int32_t want;
    } const cases[] = {
        {"inside the reach", 2.0f, 0, 0, 2.0f, 1},
        {"at the reach", 3.0f, 0, 0, 2.0f, 1},
        {"past the reach", 3.01f, 0, 0, 2.0f, 0},
        {"margin: within the last half unit", 2.9f, 1, 0, 2.0f, 0},
        {"margin: at the reach", 3.0f, 1, 0, 2.0f, 0},
        {"margin: just inside the last half unit", 2.51f, 1, 0, 2.0f, 0},
        {"margin: at reach less a half", 2.5f, 1, 0, 2.0f, 1},
        {"kind 11 takes the margin", 2.9f, 0, 11, 2.0f, 0},
        {"kind 90 takes the margin", 2.9f, 0, 90, 2.0f, 0},
        {"the band's lower bound", 1.0f, 0, 0, 1.0f, 1},
        {"the band's upper bound", 1.0f, 0, 0, 3.0f, 1},
        {"below the band", 1.0f, 0, 0, 0.99f, 0},
        {"above the band", 1.0f, 0, 0, 3.01f, 0},
    };
    for (const Case &c : cases) {
        Fresh();
        VM::mf_TargetDistance(vars) = c.distance;
        VM::mi_BehaviourKind(vars) = c.kind;
        // Only the position slot changes; the object stays at height 2. The heights 0.99 and 3.01
        // are refused because the band is measured from the slot.
        VM::mv_Position(vars).z = c.height;
        EXPECT_EQ(CanBlock(c.margin), c.want) << c.what;
    }
    // Each entry takes one condition away from a soldier that could otherwise block at distance 1,
    // so a 0 can be put down to that condition alone. Layout rows 1 and -1 both refuse, which
    // leaves row 0 as the one that passes here.
    struct Refusal {
        const char *what;
        void (*arrange)(AI_tdst_Instance *);
    } const refusals[] = {
        {"no target", [](AI_tdst_Instance *v) { VM::mo_Target(v) = 0; }},
        {"an event hold", [](AI_tdst_Instance *v) { VM::mi_EventHold(v) = 1; }},
        {"a back layout row", [](AI_tdst_Instance *v) { VM::mi_LayoutRow(v) = 1; }},
        {"no layout row", [](AI_tdst_Instance *v) { VM::mi_LayoutRow(v) = -1; }},
        {"no zone reference", [](AI_tdst_Instance *v) { VM::mo_ZoneReference(v) = 0; }},
    };
    for (const Refusal &r : refusals) {
        Fresh();
        r.arrange(vars);
        EXPECT_EQ(CanBlock(0), 0) << r.what;
    }
    // The combat manager takes the hero for in attack mode on a cell with both bits 0x18, or 16.
    struct Mode {
        uint8_t cell;
        int32_t want;
    } const modes[] = {{0, 1}, {0x18, 0}, {16, 0}, {0x08, 1}, {0x10 | 0x20, 1}};
    // The value 16 is refused as a whole cell value, not as a bit: 0x10 | 0x20 holds the same bit
    // and is allowed. The pair 0x18 needs both bits, so 0x08 alone is allowed too.
    for (const Mode &m : modes) {
        Fresh();
        TargetOnCell(hero, m.cell);
        EXPECT_EQ(CanBlock(0), m.want) << "the hero on a cell of " << int(m.cell);
    }
}

// The limit is reach plus extra, 3 + 1 = 4, included: 4.0 strikes and 4.01 does not. The hold back
// value refuses only above 2, and a dissolve value of 1 lifts that refusal even at 5.
TEST_F(SoldierDefence, StrikingFromItsPlaceAddsTheExtraReachAndHoldsBackAboveTwo) {
    struct Case {
        const char *what;
        void (*arrange)(AI_tdst_Instance *);
        int32_t want;
    } const cases[] = {
        {"within reach and extra", [](AI_tdst_Instance *v) { VM::mf_TargetDistance(v) = 4.0f; }, 1},
        {"past reach and extra", [](AI_tdst_Instance *v) { VM::mf_TargetDistance(v) = 4.01f; }, 0},
        {"not enabled", [](AI_tdst_Instance *v) { VM::mi_CanStrikeFromPlace(v) = 0; }, 0},
        {"held back by a height gap above 2", [](AI_tdst_Instance *v) { VM::mf_HoldBackValue(v) = 2.01f; }, 0},
        {"a gap of 2", [](AI_tdst_Instance *v) { VM::mf_HoldBackValue(v) = 2.0f; }, 1},
        {"a dissolving death is not held back", [](AI_tdst_Instance *v) {
             VM::mf_HoldBackValue(v) = 5.0f;
             VM::mf_DissolveDeath(v) = 1.0f;
         }, 1},
        {"a layout row", [](AI_tdst_Instance *v) { VM::mi_LayoutRow(v) = 1; }, 0},
        {"out of the band", [](AI_tdst_Instance *v) { VM::mv_Position(v).z = 5.0f; }, 0},
    };
    for (const auto &c : cases) {
        Fresh();
        // Set before arrange runs, so that a case can switch the ability off again.
        VM::mi_CanStrikeFromPlace(vars) = 1;
        VM::mf_ReachExtra(vars) = 1.0f;
        c.arrange(vars);
        EXPECT_EQ(Ask(Enemy_fn_IsInStrikePosition), c.want) << c.what;
    }
}

// An active group stands in for nearness: with an engage distance of 1 the hero is too far, and an
// idle group does not change that. The row is the caller's argument here, and -1 is accepted as
// well as 0, unlike in the block test, which reads the soldier's own row and refuses -1.
TEST_F(SoldierDefence, EngagingNeedsTheTargetNearOrAnActiveGroupAndNoBackRow) {
    struct Case {
        const char *what;
        float engageDistance;
        int32_t group, row;
        void (*arrange)(AI_tdst_Instance *);
        int32_t want;
    } const cases[] = {
        {"near", 100.0f, -1, 0, [](AI_tdst_Instance *) {}, 1},
        {"without a layout row", 100.0f, -1, -1, [](AI_tdst_Instance *) {}, 1},
        {"a back row", 100.0f, -1, 1, [](AI_tdst_Instance *) {}, 0},
        {"far, alone", 1.0f, -1, 0, [](AI_tdst_Instance *) {}, 0},
        {"far, its group idle", 1.0f, 0, 0, [](AI_tdst_Instance *) {}, 0},
        {"far, its group active", 1.0f, 1, 0, [](AI_tdst_Instance *) {}, 1},
        {"dead", 100.0f, -1, 0, [](AI_tdst_Instance *v) { VM::mi_IgnoreMessages(v) = 1; }, 0},
        {"a hit reaction", 100.0f, -1, 0, [](AI_tdst_Instance *v) { VM::mi_HitReaction(v) = 1; }, 0},
        {"an event hold", 100.0f, -1, 0, [](AI_tdst_Instance *v) { VM::mi_EventHold(v) = 1; }, 0},
        {"held back", 100.0f, -1, 0, [](AI_tdst_Instance *v) { VM::mf_HoldBackValue(v) = 3.0f; }, 0},
        {"no zone reference", 100.0f, -1, 0, [](AI_tdst_Instance *v) { VM::mo_ZoneReference(v) = 0; }, 0},
    };
    for (const Case &c : cases) {
        Fresh();
        VM::mf_EngageDistance(vars) = c.engageDistance;
        // In the table -1 means no group at all, 0 an idle one and 1 an active one.
        if (c.group >= 0) Group(c.group != 0);
        c.arrange(vars);
        int32_t out = -1;
        Enemy_fn_CanEngage(soldier, &out, AIModel_Ref(hero), c.row);
        EXPECT_EQ(out, c.want) << c.what;
    }
    // The pause count is kept on the global object, which Fresh does not reset, so this check
    // comes after the cases that expect an engagement.
    Fresh();
    VM::mf_EngageDistance(vars) = 100.0f;
    SlotsGlobal::mi_CinematicCount(Vars(global)) = 1;
    int32_t out = -1;
    Enemy_fn_CanEngage(soldier, &out, AIModel_Ref(hero), 0);
    EXPECT_EQ(out, 0) << "fights paused";
}

// The target's stored place is (22, 10) and the soldier's (20, 10), a distance of 2. A radius of 2
// includes it and 1.99 does not. Sight is bit 0x1000 of the combat flags, read as kept here
// without a ray. A layout row of -1 refuses the chase, though engaging accepts it.
TEST_F(SoldierDefence, ChasingNeedsSightOfTheTargetWithinTheEngageRadius) {
    struct Case {
        const char *what;
        void (*arrange)(AI_tdst_Instance *);
        int32_t want;
    } const cases[] = {
        {"seen, near", [](AI_tdst_Instance *) {}, 1},
        {"not seen", [](AI_tdst_Instance *v) { VM::mi_CombatFlags(v) = 0; }, 0},
        {"beyond the radius", [](AI_tdst_Instance *v) { VM::mf_EngageRadius(v) = 1.99f; }, 0},
        {"a layout row", [](AI_tdst_Instance *v) { VM::mi_LayoutRow(v) = -1; }, 0},
        {"a hit reaction", [](AI_tdst_Instance *v) { VM::mi_HitReaction(v) = 1; }, 0},
        {"out of the band", [](AI_tdst_Instance *v) { VM::mv_Position(v).z = 0.0f; }, 0},
    };
    for (const auto &c : cases) {
        Fresh();
        VM::mi_CombatFlags(vars) = 0x1000;
        VM::mf_TargetPosX(vars) = 22.0f;
        VM::mf_TargetPosY(vars) = 10.0f;
        VM::mf_ReferenceHeight(vars) = 2.0f;
        VM::mf_EngageRadius(vars) = 2.0f;
        c.arrange(vars);
        EXPECT_EQ(Ask(Enemy_fn_MayChase), c.want) << c.what;
    }
    // The target is now at least 20 away along x, so the 1 comes from the active group. The sight
    // bit is set again because Fresh made a new soldier.
    Fresh();
    VM::mi_CombatFlags(vars) = 0x1000;
    VM::mf_TargetPosX(vars) = 40.0f;
    Group(true);
    EXPECT_EQ(Ask(Enemy_fn_MayChase), 1) << "far, with an active group";
}

// The push is the unit direction scaled by a length, so y shows the length directly. Alone, with
// an idle group or free of the group (state bit 0x2), it is the engage radius of 4, or 2 during a
// light reaction. Bound to an active group it is 100, and during a light reaction the hit flags
// decide: 0x80 gives 100, 0x40 gives 2 and 0x400 gives 0.
TEST_F(SoldierDefence, ThePushAndTheDefenceOptionsFollowTheGroup) {
    struct Case {
        const char *what;
        int32_t group, freeOfGroup, reaction, flags;
        MATH_tdst_Vector push;
    } const cases[] = {
        {"alone", -1, 0, 0, 0, {0.0f, 4.0f, 0.0f}},
        {"alone, a light reaction", -1, 0, 1, 0, {0.0f, 2.0f, 0.0f}},
        {"an idle group", 0, 0, 0, 0, {0.0f, 4.0f, 0.0f}},
        {"free of an active group", 1, 0x2, 0, 0, {0.0f, 4.0f, 0.0f}},
        {"an active group", 1, 0, 0, 0, {0.0f, 100.0f, 0.0f}},
        {"an active group, a light reaction pushed hard", 1, 0, 1, 0x80, {0.0f, 100.0f, 0.0f}},
        {"an active group, a light reaction pushed near", 1, 0, 1, 0x40, {0.0f, 2.0f, 0.0f}},
        {"an active group, a light reaction unpushed", 1, 0, 1, 0x400, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case &c : cases) {
        Fresh();
        if (c.group >= 0) Group(c.group != 0);
        VM::mv_PushDirection(vars) = {0.0f, 1.0f, 0.0f};
        VM::mf_EngageRadius(vars) = 4.0f;
        VM::mi_StateBits(vars) = c.freeOfGroup;
        VM::mi_HitReaction(vars) = c.reaction;
        VM::mi_HitFlags(vars) = c.flags;
        // Starts at -1 in each component, so that even the zero push has to be written to pass.
        MATH_tdst_Vector push{-1.0f, -1.0f, -1.0f};
        Enemy_fn_GetPushVector(soldier, &push);
        EXPECT_FLOAT_EQ(push.x, c.push.x) << c.what;
        EXPECT_FLOAT_EQ(push.y, c.push.y) << c.what;
        EXPECT_FLOAT_EQ(push.z, c.push.z) << c.what;
    }

    // Bit 0x800 comes with each of these answers. Dissolving adds 0x4 when alone or with an idle
    // group. Bound to an active group the soldier loses bit 0x1, so mask 0x13 becomes 0x12, and
    // when he is also dissolving 0x2 goes as well, leaving 0x800 alone.
    struct Options {
        const char *what;
        int32_t group, mask, freeOfGroup;
        float dissolve;
        int32_t want;
    } const options[] = {
        {"alone", -1, 0x3, 0, 1.0f, 0x3 | 0x4 | 0x800},
        {"an idle group", 0, 0x3, 0, 1.0f, 0x3 | 0x4 | 0x800},
        {"an active group, dissolving, bound to it", 1, 0x3, 0, 1.0f, 0x800},
        {"an active group, free of it", 1, 0x3, 0x2, 0.0f, 0x3 | 0x800},
        {"an active group, bound to it", 1, 0x13, 0, 0.0f, 0x12 | 0x800},
    };
    for (const Options &o : options) {
        Fresh();
        if (o.group >= 0) Group(o.group != 0);
        VM::mi_DefenceMask(vars) = o.mask;
        VM::mi_StateBits(vars) = o.freeOfGroup;
        VM::mf_DissolveDeath(vars) = o.dissolve;
        EXPECT_EQ(Ask(Enemy_fn_GetDefenceOptions), o.want) << o.what;
    }
}

TEST_F(SoldierDefence, ABlockPlaysTheSideActionAndAnEndRunsItsTimer) {
    RealStep = 1.0f;
    for (int i = 0; i < 10; ++i) Frame();
    // No frame runs after this, so the timer values below can be compared with this one reading of
    // the clock.
    const float now = AI_EvalFunc_TIMEGet_C();
    struct Case {
        int32_t side, action;
    } const cases[] = {{1, 59}, {2, 58}, {0, 60}};
    for (const Case &c : cases) {
        Fresh();
        VM::mf_GaugeBase(vars) = 1.0f; // it has the block ability
        VM::mi_BlockSide(vars) = c.side;
        // The count and the hits start above zero to tell the two apart: a block adds one to the
        // count, 2 to 3, but sets the hits from 4 back to 0. The lead dates the timer back, to now
        // - 0.25, while the block's start stays at now.
        VM::mi_BlockCount(vars) = 2;
        VM::mi_BlockHits(vars) = 4;
        VM::mf_BlockLead(vars) = 0.25f;
        Enemy_fn_Block(soldier);
        EXPECT_EQ(VM::mi_Blocking(vars), 1);
        EXPECT_EQ(VM::mi_BlockCount(vars), 3);
        EXPECT_EQ(VM::mi_BlockHits(vars), 0);
        EXPECT_FLOAT_EQ(VM::mf_BlockTimer(vars), now - 0.25f);
        EXPECT_FLOAT_EQ(VM::mf_BlockStart(vars), now);
        EXPECT_EQ(VM::mi_ActionFlags(vars), 0x4000000);
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), c.action) << "side " << c.side;
    }

    // Goes on with the soldier of the last case, side 0, which is why action 60 is expected. The
    // missing target is traced as an error but does not stop the block.
    ResetTraces();
    VM::mo_Target(vars) = 0;
    Enemy_fn_Block(soldier);
    EXPECT_EQ(Traces("AI Error: No Target Available To Block. Why?"), 1);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 60) << "a block without target still plays";

    // The soldier is still blocking from the call above, so the stagger has a block to end. Its
    // duration puts the block timer ahead of the clock, at now + 1.5, where a block puts it
    // behind.
    VM::mi_SideSteps(vars) = 3;
    Enemy_fn_StartStagger(soldier, 1.5f);
    EXPECT_EQ(VM::mi_Blocking(vars), 0);
    EXPECT_EQ(VM::mi_BlockHits(vars), 0);
    EXPECT_EQ(VM::mi_SideSteps(vars), 0);
    EXPECT_FLOAT_EQ(VM::mf_BlockTimer(vars), now + 1.5f);

    VM::mi_BlockHits(vars) = 2;
    Enemy_fn_ClearBlockHits(soldier);
    EXPECT_EQ(VM::mi_BlockHits(vars), 0);
}

// A combo fits when its flag word holds every bit of the situation, so 0x3 finds nothing although
// 0x1 and 0x2 each have a combo. The last combo used is passed over at first; with situation 0x1
// only 65 fits, so it is chosen again after all.
TEST_F(SoldierDefence, HelpingADefencePlaysTheComboChosenForTheSituation) {
    constexpr int32_t kNone = -1;
    struct Case {
        const char *what;
        int32_t situation, lastCombo, action;
    } const cases[] = {
        {"the combo of the first situation bit", 0x1, -1, 65},
        {"the combo of the second", 0x2, -1, 66},
        {"the combo of the third", 0x4, -1, 67},
        {"no combo holds both bits", 0x3, -1, kNone},
        {"no combo holds the bit", 0x8, -1, kNone},
        {"the last combo used comes back only by the fallback", 0x1, 65, 65},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fresh({{65, 0x1}, {66, 0x2}, {67, 0x4}});
        VM::mi_LastCombo(vars) = c.lastCombo;
        VM::mi_Helping(vars) = 0;
        // Starts from action 0, so that in the cases without a combo a current action of 0 shows
        // that nothing was played.
        AI_EvalFunc_ACTActionSet_C(soldier, 0);
        ResetTraces();
        Enemy_fn_HelpDefence(soldier, c.situation);
        if (c.action == kNone) {
            EXPECT_EQ(Traces("Action was not registered as a valid action"), 1);
            EXPECT_EQ(Traces("AI Anim Error: Actor cannot be of any help for this defense"), 1);
            EXPECT_EQ(VM::mi_Helping(vars), 0) << "no action: mi_Helping untouched";
            EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 0);
            continue;
        }
        // The registered word is looked up rather than written out, since its top byte must match
        // the action flags. The assertion comes first because a lookup left at -1 would otherwise
        // yield 255 as flags. The shift is done unsigned: 0x81000000 gives 129, where a signed
        // shift would carry the sign down and give a negative number.
        int32_t registered = kNone;
        CombatActor::fni_GetRegisteredAction(soldier, &registered, c.action);
        ASSERT_NE(registered, kNone);
        EXPECT_EQ(Traces("AI Anim Error: Actor cannot be of any help for this defense"), 0);
        EXPECT_EQ(VM::mi_Helping(vars), 1);
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), c.action);
        EXPECT_EQ(VM::mi_ActionFlags(vars), int32_t(uint32_t(registered) >> 24));
        EXPECT_EQ(Ask(Enemy_fn_IsHelping), 1);
    }
}

// Defence is allowed only while wanted and not suspended. The order of the cases matters: clearing
// follows suspending on the same soldier, so it has to take the suspended mark from 1 back to 0 as
// well as the wanted one.
TEST_F(SoldierDefence, TheDefenceRequestStates) {
    struct Case {
        void (*set)(OBJ_tdst_GameObject *);
        int32_t wanted, suspended, allowed;
    } const cases[] = {
        {Enemy_fn_AllowDefence, 1, 0, 1}, {Enemy_fn_SuspendDefence, 1, 1, 0}, {Enemy_fn_ClearDefence, 0, 0, 0}};
    for (const Case &c : cases) {
        // Set again for each case, so that the 0 expected below shows that the request itself ends
        // the helping.
        VM::mi_Helping(vars) = 1;
        c.set(soldier);
        EXPECT_EQ(VM::mi_DefenceWanted(vars), c.wanted);
        EXPECT_EQ(VM::mi_DefenceSuspended(vars), c.suspended);
        EXPECT_EQ(VM::mi_Helping(vars), 0);
        EXPECT_EQ(Ask(Enemy_fn_IsDefenceAllowed), c.allowed);
    }
}

// Both bounds belong to the band, so 1.0 and 3.0 trace nothing while 0.9 and 3.1 trace once each.
// The traces are reset per case because the count would otherwise carry over.
TEST_F(SoldierDefence, TheZoneCheckTracesOnlyOutsideTheBand) {
    struct Case {
        float height;
        int traces;
    } const cases[] = {{2.0f, 0}, {1.0f, 0}, {3.0f, 0}, {0.9f, 1}, {3.1f, 1}};
    for (const Case &c : cases) {
        ResetTraces();
        VM::mv_Position(vars).z = c.height;
        Enemy_fn_CheckAllowedZone(soldier);
        EXPECT_EQ(Traces("Actor is outside of allowed zone"), c.traces) << c.height;
    }
}

TEST_F(SoldierDefence, TheSightRayRunsOnANewCellOrAfterASecondAndAHalf) {
    RealStep = 1.0f;
    for (int i = 0; i < 10; ++i) Frame();
    const float now = AI_EvalFunc_TIMEGet_C();
    MATH_tdst_Vector heroAt{};
    AI_EvalFunc_OBJPosGet_C(hero, &heroAt);
    // The soldier stands 3 away along x with the look point 1.2 above the hero, leaving room
    // between them for the wall placed later.
    VM::mv_LookPoint(vars) = {heroAt.x, heroAt.y, heroAt.z + 1.2f};
    VM::mv_Position(vars) = {heroAt.x + 3.0f, heroAt.y, heroAt.z + 0.7f};
    Place(soldier, VM::mv_Position(vars));
    VM::mi_CombatFlags(vars) = 0;
    // One second old is under the 1.5 s limit, so the cleared sight bit is returned as it is and
    // the check time does not move.
    VM::mf_SightCheckTime(vars) = now - 1.0f;
    EXPECT_EQ(Ask(Enemy_fn_CanSeeTarget), 0) << "within 1.5 s: the kept answer";
    EXPECT_FLOAT_EQ(VM::mf_SightCheckTime(vars), now - 1.0f);
    // Differs from the previous cell, which forces a ray although the last check is only 1 s old.
    // The way is still free, so the answer turns to 1 and the check time becomes now.
    VM::mv_TargetCell(vars) = {1.0f, 0.0f, 0.0f};
    EXPECT_EQ(Ask(Enemy_fn_CanSeeTarget), 1) << "the target changed cell: a ray";
    EXPECT_FLOAT_EQ(VM::mf_SightCheckTime(vars), now);
    // Making the two cells equal rules out the cell change, so the next ray can only come from the
    // age of the check, 1.6 s.
    VM::mv_PreviousTargetCell(vars) = VM::mv_TargetCell(vars);
    VM::mf_SightCheckTime(vars) = now - 1.6f;
    Block({heroAt.x + 1.0f, heroAt.y - 2.0f, heroAt.z - 1.0f}, {heroAt.x + 1.5f, heroAt.y + 2.0f, heroAt.z + 4.0f});
    EXPECT_EQ(Ask(Enemy_fn_CanSeeTarget), 0) << "after 1.5 s: a ray, blocked by a wall";
    // The wall still stands, so a ray would give 0; the 1 can only be the sight bit set here by
    // hand. A look point at the origin counts as none.
    VM::mi_CombatFlags(vars) = 0x1000;
    VM::mv_LookPoint(vars) = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(Ask(Enemy_fn_CanSeeTarget), 1) << "no look point: the kept answer";
}

// The objects touching the soldier are its detection list's; the first that
// passes the filter (design word 0 with bit 2) and has a detection zone 2
// tagged 2 or 1 gives 16 or 8.
TEST_F(SoldierDefence, TheTouchingSideIsTheFirstFilteredToucherWithASideTag) {
    // Three equal zones, so that index 2 exists and can carry the tag. A toucher without zone 2
    // gets only the first of them.
    const std::vector<ZoneSpec> zones{{2, {0, 0, 0, 0.1f}}, {2, {0, 0, 0, 0.1f}}, {2, {0, 0, 0, 0.1f}}};
    // A toucher with the tag on its zone 2 (none: no zone 2), passing the filter or not.
    auto toucher = [&](int32_t tag, bool filtered, bool zone2 = true) {
        OBJ_tdst_GameObject *o = Zoned({20.0f, 10.5f, 2.0f}, zone2 ? zones : std::vector<ZoneSpec>{zones[0]});
        if (zone2) AI_EvalFunc_COLZoneTagSet_C(o, 2, tag);
        auto *design = static_cast<OBJ_tdst_DesignStruct *>(Mem_AllocZeroed(sizeof(OBJ_tdst_DesignStruct)));
        // The refused toucher has bit 0x1 rather than an empty word, which shows that the filter
        // looks for bit 0x2 and not for just any value.
        design->aul_Words[0] = filtered ? 0x2u : 0x1u;
        o->pst_Extended->pst_Design = design;
        o->ul_IdentityFlags |= OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_DesignStruct;
        return o;
    };
    OBJ_tdst_Collision *collision = soldier->pst_Extended->pst_Collision;
    ASSERT_NE(collision, nullptr);
    // A soldier may come without a detection list, so one is made with room for the full number of
    // entries before the cases write into it.
    if (!collision->pst_Detection) {
        collision->pst_Detection =
            static_cast<OBJ_tdst_DetectionList *>(Mem_AllocZeroed(sizeof(OBJ_tdst_DetectionList)));
        collision->pst_Detection->pul_Entries =
            static_cast<uint32_t *>(Mem_AllocZeroed(OBJ_C_DetectionEntries * sizeof(uint32_t)));
    }
    OBJ_tdst_DetectionList &touching = *collision->pst_Detection;
    struct Case {
        std::vector<OBJ_tdst_GameObject *> list;
        int32_t want;
        const char *what;
    } const cases[] = {
        {{}, 0, "nothing touches"},
        {{toucher(2, true)}, 16, "tag 2"},
        {{toucher(1, true)}, 8, "tag 1"},
        {{toucher(4, true)}, 0, "another tag"},
        {{toucher(2, false), toucher(1, true)}, 8, "the filter skips the first"},
        {{toucher(0, true, false), toucher(2, true)}, 16, "no zone 2: skipped"},
        {{toucher(1, true), toucher(2, true)}, 8, "the first decides"},
    };
    for (const Case &c : cases) {
        // The count alone says how many entries are valid; references from an earlier case may
        // remain beyond it. The order of the list is kept, as the first toucher that qualifies
        // decides: tags 1 then 2 give 8, not 16.
        touching.ul_Count = uint32_t(c.list.size());
        for (size_t i = 0; i < c.list.size(); ++i) touching.pul_Entries[i] = AIModel_Ref(c.list[i]);
        EXPECT_EQ(Ask(Enemy_fn_GetTouchingSide), c.want) << c.what;
    }
    touching.ul_Count = 0;
}

} // namespace
