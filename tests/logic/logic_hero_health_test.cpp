// The hero's hit points and power reserve: healing from a source, slow
// regeneration, power clouds, the stats commands, and the queries other
// models make of him.
#include <cstdint>
#include <initializer_list>

#include "CameraLayout.h"
#include "CombatMgrLayout.h"
#include "GameInterfaceManagerLayout.h"
#include "GlobalStateLayout.h"
#include "IOListManagerLayout.h"
#include "IO_PowerOrbLayout.h"
#include "ai/AItime.h"
#include "engine/world_change.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/CombatManager.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorShared.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "sound/sound_interface.h"
#include "support/hero_test_world.h"
#include "support/hud_parts.h"
#include "support/world_effects.h"

namespace {

using HH = SlotsVantor;

// Builds the bit set that HudParts_Restarted is compared with, bit n for part n: {4, 5, 24} gives
// 0x1000030. The 1 is widened before the shift so that part numbers from 32 up would also fit.
uint64_t Parts(std::initializer_list<int> parts) {
    uint64_t set = 0;
    for (int part : parts) set |= uint64_t(1) << part;
    return set;
}
using GSH = SlotsGlobalState;

constexpr uint32_t kHealthHudKey = 0x0e00027f, kPowerEndSoundKey = 0xf00e0009;

// Tests here mostly write the hero's variables directly, call one function and read the variables
// back. The HUD object records which of its parts were restarted, and source is a power orb that
// serves as heal source, body point or message argument as a test needs.
class HeroHealth : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        hud = NativeObject({});
        BindObjectKey(kHealthHudKey, hud);
        HudParts_Attach(hud);
        AIModel_BindKey(kPowerEndSoundKey, 0x5150);
        source = ModelObject<SlotsIO_PowerOrb>(0);
    }
    // Binds the key's well-known row, or the key alone where it has none.
    static void BindObjectKey(uint32_t key, OBJ_tdst_GameObject *object) {
        if (!AIModel_BindWellKnown(key, object)) AIModel_BindKey(key, Ref32::Of(object).ul_Word);
    }
    // The answer starts at -99, a value no test expects, so a query that leaves it unwritten
    // fails.
    int32_t Ask(void (*query)(OBJ_tdst_GameObject *, int32_t *)) const {
        int32_t out = -99;
        query(hero, &out);
        return out;
    }
    // The second action player plays the action (-1: an unremarkable one, 2).
    void SecondPlays(int32_t action) const {
        // The ordinary call comes first because it would overwrite a number written before it. It
        // also wipes the action of the previous case, so -1 really means nothing special is
        // playing. Numbers such as 437 lie beyond the kit and are therefore written straight into
        // the partial animation.
        AI_EvalFunc_ACTPlayerActionSet_C(hero, 2);
        if (action >= 0) ANI_ObjectAnim(hero)->pst_Partial->uw_Action = uint16_t(action); // the kit stops at 7
    }
    OBJ_tdst_GameObject *hud = nullptr, *source = nullptr;
};

// The linked source is a power orb of the kind holding the amount.
struct HealCase {
    const char *what;
    int32_t noSource, health, kind;
    float amount;
    int32_t wantHealth, wantEmpty;
    float wantLeft;
};

// A limited orb gives at most 30. With 70 in it health goes from 50 to 80 and 40 stay; with 10 it
// goes to 60, the orb is at 0 and the answer is 1. The amount drawn is rounded to a whole number
// of points, a half going to the even neighbour: 10.5 heals 10 and 11.5 heals 12, and the orb ends
// at 0 either way.
TEST_F(HeroHealth, HealDrawsFromTheLinkedSourceOrGainsThirtyWithout) {
    const HealCase cases[] = {
        {"source with 10 left runs dry", 0, 50, 0, 10.0f, 60, 1, 0.0f},
        {"source with plenty", 0, 50, 0, 70.0f, 80, 0, 40.0f},
        {"full health still draws", 0, 100, 0, 35.0f, 100, 0, 5.0f},
        {"no source", 1, 50, 0, 70.0f, 80, 0, 70.0f},
        {"half a point rounds to even (down)", 0, 50, 0, 10.5f, 60, 1, 0.0f},
        {"half a point rounds to even (up)", 0, 50, 0, 11.5f, 62, 1, 0.0f},
        {"an unlimited orb gives thirty and is not drained", 0, 50, 1, -1.0f, 80, 0, -1.0f},
    };
    AI_tdst_Instance *orb = AI_InstanceOf(source);
    for (const HealCase &c : cases) {
        SCOPED_TRACE(c.what);
        HH::i_HealthMax(Vars()) = 100;
        HH::i_Health(Vars()) = c.health;
        // Seeded with 7 so that the heal can be seen setting it to 0 in every case, including
        // those that draw nothing from the orb.
        HH::i_HealValue3248(Vars()) = 7;
        HH::b_HealNoSource(Vars()) = c.noSource;
        HH::o_LinkedObject(Vars()) = Mem_PtrToWord(source);
        SlotsIO_PowerOrb::mi_Kind(orb) = c.kind;
        SlotsIO_PowerOrb::mf_Amount(orb) = c.amount;
        int32_t empty = -1;
        Vantor_fn_Heal(hero, &empty);
        EXPECT_EQ(HH::i_Health(Vars()), c.wantHealth);
        EXPECT_EQ(empty, c.wantEmpty);
        EXPECT_EQ(HH::i_HealValue3248(Vars()), 0);
        EXPECT_FLOAT_EQ(SlotsIO_PowerOrb::mf_Amount(orb), c.wantLeft);
    }
}

// The hero is meant to use a source but none is linked. The heal must answer 1, as for a dry
// source, so that a drinking loop stops instead of running on without gain.
TEST_F(HeroHealth, HealWithoutALinkedObjectGainsNothingAndEndsTheLoop) {
    HH::i_HealthMax(Vars()) = 100;
    HH::i_Health(Vars()) = 40;
    HH::b_HealNoSource(Vars()) = 0;
    HH::o_LinkedObject(Vars()) = 0;
    int32_t empty = -1;
    Vantor_fn_Heal(hero, &empty);
    EXPECT_EQ(HH::i_Health(Vars()), 40);
    EXPECT_EQ(empty, 1);
    EXPECT_STREQ(AIModel_LastTrace(), "Vantor->fn_Heal : no linked source.");
}

TEST_F(HeroHealth, RegenerationAddsAPointASecondWhileTheSwitchIsOn) {
    HH::i_HealthMax(Vars()) = 100;
    HH::i_Health(Vars()) = 90;
    const float now = AI_EvalFunc_TIMEGet_C();
    // Two seconds have passed since the last point. With the switch off neither the health nor
    // this time may change, so the time spent switched off is not lost from the count.
    HH::f_RegenTime(Vars()) = now - 2.0f;
    GSH::mi_RegenSwitch(AI_InstanceOf(globalState)) = 0;
    Vantor_fn_Regenerate(hero);
    EXPECT_EQ(HH::i_Health(Vars()), 90) << "switch off";
    EXPECT_EQ(HH::f_RegenTime(Vars()), now - 2.0f);

    // Although two seconds are due, one call adds one point and moves the time to now, not one
    // second on. The second call therefore finds no time elapsed and health stays at 91.
    GSH::mi_RegenSwitch(AI_InstanceOf(globalState)) = 1;
    Vantor_fn_Regenerate(hero);
    EXPECT_EQ(HH::i_Health(Vars()), 91);
    EXPECT_EQ(HH::f_RegenTime(Vars()), now);
    Vantor_fn_Regenerate(hero);
    EXPECT_EQ(HH::i_Health(Vars()), 91) << "less than a second since the last point";

    HH::i_Health(Vars()) = 100;
    // Exactly one second is enough to count. Health is already at its maximum, so only the time
    // moves, and no point is saved up for later.
    HH::f_RegenTime(Vars()) = now - 1.0f;
    Vantor_fn_Regenerate(hero);
    EXPECT_EQ(HH::i_Health(Vars()), 100) << "never above the maximum";
    EXPECT_EQ(HH::f_RegenTime(Vars()), now) << "the second is still counted";
}

// The first numbers are the state before one cloud is taken, the want values the state after it. A
// case also names the HUD parts that must restart, so a missing or an extra event fails even when
// the numbers are right.
struct CloudCase {
    const char *what;
    int32_t tanks, tanksMax, units, unitsMax, count;
    int32_t wantTanks, wantUnits, wantUnitsMax, wantCount;
    // The HUD parts the events restart (the HUD's copies all 0): a tank
    // (event 4) segments 4.., a counted cloud (5) part 24, a unit (8) and an
    // upgrade (6) tanks 26.., an odd unit count the half tank 25; the
    // upgrade, when last, leaves the tanks' pulse bit set.
    uint64_t parts;
    bool pulse;
};

// A cloud fills a tank first and a unit only when the tanks are full. It is counted while half the
// units maximum, rounded down, is below the tanks maximum. The sixteenth counted cloud raises the
// units maximum by 2, fills the units and sets the count to 0.
TEST_F(HeroHealth, PowerCloudsFillTanksThenUnitsAndCountTowardMoreUnits) {
    // In the capped case 5 / 2 = 2 is below 3 tanks, so the cloud counts as the sixteenth; 5 + 2 =
    // 7 would exceed twice the tanks, and the maximum stops at 6. A count of 40 shows that the
    // limit is tested as sixteen or more, not as equal to sixteen. With 4 tanks of 3 nothing is
    // filled, not even a unit, but the cloud is still counted.
    const CloudCase cases[] = {
        {"a tank, then counted", 1, 3, 0, 4, 0, 2, 0, 4, 1, Parts({4, 5, 24}), false},
        {"tanks full: a unit, no counting at 6/2 = 3 tanks", 3, 3, 5, 6, 0, 3, 6, 6, 0, Parts({26, 27, 28}), false},
        {"the sixteenth counted cloud", 3, 3, 4, 4, 15, 3, 6, 6, 0, Parts({26, 27, 28}), true},
        {"units max capped at twice the tanks", 3, 3, 5, 5, 15, 3, 6, 6, 0, Parts({25, 26, 27, 28}), true},
        {"tanks above the maximum: no event, still counted", 4, 3, 0, 4, 0, 4, 0, 4, 1, Parts({24}), false},
        {"a corrupt count past 16 still upgrades", 3, 3, 0, 2, 40, 3, 4, 4, 0, Parts({25, 26, 27}), true},
    };
    for (const CloudCase &c : cases) {
        SCOPED_TRACE(c.what);
        AIModel_ResetStubs();
        HH::i_PowerTanks(Vars()) = c.tanks;
        HH::i_PowerTanksMax(Vars()) = c.tanksMax;
        HH::i_PowerUnits(Vars()) = c.units;
        HH::i_PowerUnitsMax(Vars()) = c.unitsMax;
        HH::i_PowerCloudCount(Vars()) = c.count;
        Vantor_fn_AddPowerCloud(hero);
        EXPECT_EQ(HH::i_PowerTanks(Vars()), c.wantTanks);
        EXPECT_EQ(HH::i_PowerUnits(Vars()), c.wantUnits);
        EXPECT_EQ(HH::i_PowerUnitsMax(Vars()), c.wantUnitsMax);
        EXPECT_EQ(HH::i_PowerCloudCount(Vars()), c.wantCount);
        EXPECT_EQ(HudParts_Restarted(), c.parts);
        EXPECT_EQ((AI_EvalFunc_GFXAnimatorFlagsGet_C(hud, HudParts_C_EffectKey, 26) & 0x10000) != 0, c.pulse);
        // Restart marks and the pulse bit outlast a case, so both are cleared here; otherwise the
        // next case would see parts it did not touch.
        HudParts_ClearRestarts();
        AI_EvalFunc_GFXAnimatorFlagsSetMask_C(hud, HudParts_C_EffectKey, 26, 0, 0x10000);
    }
}

// Unlike the table above, this test carries the state from one cloud to the next. Tanks and units
// start full, so for fifteen clouds nothing but the count may change.
TEST_F(HeroHealth, SixteenCloudsWithFullTanksRaiseTheUnitsOnce) {
    HH::i_PowerTanks(Vars()) = HH::i_PowerTanksMax(Vars()) = 3;
    HH::i_PowerUnits(Vars()) = HH::i_PowerUnitsMax(Vars()) = 4;
    HH::i_PowerCloudCount(Vars()) = 0;
    for (int i = 1; i <= 15; ++i) {
        Vantor_fn_AddPowerCloud(hero);
        EXPECT_TRUE(HudParts_WasRestarted(24)) << "each cloud counted on the HUD, cloud " << i;
        EXPECT_FALSE(HudParts_WasRestarted(28));
        HudParts_ClearRestarts();
    }
    EXPECT_EQ(HH::i_PowerUnitsMax(Vars()), 4);
    EXPECT_EQ(HH::i_PowerCloudCount(Vars()), 15);
    // The sixteenth cloud takes the units maximum from 4 to 6 and fills the units to match. The
    // count returns to 0, and the HUD shows the upgrade instead of one more counted cloud.
    Vantor_fn_AddPowerCloud(hero);
    EXPECT_EQ(HH::i_PowerUnitsMax(Vars()), 6);
    EXPECT_EQ(HH::i_PowerUnits(Vars()), 6);
    EXPECT_EQ(HH::i_PowerCloudCount(Vars()), 0);
    EXPECT_FALSE(HudParts_WasRestarted(24)) << "the sixteenth cloud is not counted";
    EXPECT_TRUE(HudParts_WasRestarted(28)) << "the upgrade flashes the third tank";
    Vantor_fn_AddPowerCloud(hero);
    EXPECT_EQ(HH::i_PowerCloudCount(Vars()), 0) << "6 / 2 = 3 tanks: counting has stopped";
}

// unlocked is the second attack's flag, which the power commands depend on. wantDone is 1 when the
// command changed something it is responsible for and 0 when it was refused or unknown.
struct StatsCase {
    int32_t command, unlocked;
    int32_t wantDone, wantHealth, wantHealthMax, wantTanks, wantTanksMax, wantUnits, wantUnitsMax;
};

// Command 0 fills the health and 1 the tanks and units, each up to its present maximum. Command 2
// sets health and its maximum to 250; 3 sets tanks to 10 and units to 20 with their maximums.
// Command 4 does both, and without the unlock it still answers 1 because the health part is
// applied. Commands 1 and 3 are refused without the unlock, and 5 and -1 are unknown.
TEST_F(HeroHealth, StatsCommandsAnswerWhetherTheyActed) {
    // From 40/100 health, 1/3 tanks, 2/6 units, 7 clouds counted.
    const StatsCase cases[] = {
        {0, 0, 1, 100, 100, 1, 3, 2, 6},    {1, 1, 1, 40, 100, 3, 3, 6, 6},     {1, 0, 0, 40, 100, 1, 3, 2, 6},
        {2, 0, 1, 250, 250, 1, 3, 2, 6},    {3, 1, 1, 40, 100, 10, 10, 20, 20}, {3, 0, 0, 40, 100, 1, 3, 2, 6},
        {4, 1, 1, 250, 250, 10, 10, 20, 20}, {4, 0, 1, 250, 250, 1, 3, 2, 6},   {5, 1, 0, 40, 100, 1, 3, 2, 6},
        {-1, 1, 0, 40, 100, 1, 3, 2, 6},
    };
    for (const StatsCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " unlocked " << c.unlocked);
        HH::i_Health(Vars()) = 40;
        HH::i_HealthMax(Vars()) = 100;
        HH::i_PowerTanks(Vars()) = 1;
        HH::i_PowerTanksMax(Vars()) = 3;
        HH::i_PowerUnits(Vars()) = 2;
        HH::i_PowerUnitsMax(Vars()) = 6;
        HH::i_PowerCloudCount(Vars()) = 7;
        HH::i_PowerValue2220(Vars()) = 9;
        HH::b_SecondAttackUnlocked(Vars()) = c.unlocked;
        int32_t done = -1;
        Vantor_fn_bApplyStatsCommand(hero, &done, c.command);
        EXPECT_EQ(done, c.wantDone);
        EXPECT_EQ(HH::i_Health(Vars()), c.wantHealth);
        EXPECT_EQ(HH::i_HealthMax(Vars()), c.wantHealthMax);
        EXPECT_EQ(HH::i_PowerTanks(Vars()), c.wantTanks);
        EXPECT_EQ(HH::i_PowerTanksMax(Vars()), c.wantTanksMax);
        EXPECT_EQ(HH::i_PowerUnits(Vars()), c.wantUnits);
        EXPECT_EQ(HH::i_PowerUnitsMax(Vars()), c.wantUnitsMax);
        // A tanks maximum of 10 is wanted only where the power boost applies, command 3 or 4 with
        // the unlock. The boost also clears the cloud count and i_PowerValue2220; in every other
        // case the seeded 7 and 9 must survive.
        const bool boosted = c.wantTanksMax == 10;
        EXPECT_EQ(HH::i_PowerCloudCount(Vars()), boosted ? 0 : 7);
        EXPECT_EQ(HH::i_PowerValue2220(Vars()), boosted ? 0 : 9);
    }
}

// mode, action and stance describe the hero's main state and second the action on his second
// player. The four last numbers are the answers of four separate queries, so one case shows which
// of them a state affects and which it leaves alone.
struct StateQueryCase {
    const char *what;
    int32_t mode, action, health, stance, second;
    int32_t hittable, available, swordReady, notIn89;
};

// In the air both the hittable and the available query answer 0. Dying, action 59 or no health
// stops only the first, and actions 523 and 524 only the second. The sword counts as ready with
// the stance set in mode 3 or 10, unless action 243 plays or the second player is sheathing or
// drawing.
TEST_F(HeroHealth, StateQueriesForOtherModels) {
    const StateQueryCase cases[] = {
        {"on the ground in movement", 3, 1, 50, 0, -1, 1, 1, 0, 1},
        {"in movement with the sword ready", 3, 1, 50, 1, -1, 1, 1, 1, 1},
        {"in combat with the sword ready", 10, 1, 50, 1, -1, 1, 1, 1, 1},
        {"sheathing on the second player", 10, 1, 50, 1, 437, 1, 1, 0, 1},
        {"drawing on the second player", 10, 1, 50, 1, 438, 1, 1, 0, 1},
        {"action 243", 10, 243, 50, 1, -1, 1, 1, 0, 1},
        {"stance in another mode", 5, 1, 50, 1, -1, 1, 1, 0, 1},
        {"in the air", 4, 1, 50, 1, -1, 0, 0, 0, 1},
        {"dying", 21, 1, 50, 0, -1, 0, 1, 0, 1},
        {"falling action 59", 3, 59, 50, 0, -1, 0, 1, 0, 1},
        {"no hit points left", 3, 1, 0, 0, -1, 0, 1, 0, 1},
        {"action 523", 3, 523, 50, 0, -1, 1, 0, 0, 1},
        {"action 524", 3, 524, 50, 0, -1, 1, 0, 0, 1},
        {"action 89", 3, 89, 50, 0, -1, 1, 1, 0, 0},
    };
    for (const StateQueryCase &c : cases) {
        SCOPED_TRACE(c.what);
        HH::i_BehaviourMode(Vars()) = c.mode;
        HH::i_CurrentAction(Vars()) = c.action;
        HH::i_Health(Vars()) = c.health;
        HH::b_CombatStance(Vars()) = c.stance;
        SecondPlays(c.second);
        EXPECT_EQ(Ask(Vantor_fn_bIsHittable), c.hittable);
        EXPECT_EQ(Ask(Vantor_fn_bIsAvailable), c.available);
        EXPECT_EQ(Ask(Vantor_fn_bIsSwordReady), c.swordReady);
        EXPECT_EQ(Ask(Vantor_fn_bNotInAction89), c.notIn89);
        EXPECT_EQ(Ask(Vantor_fn_iGetHealth), c.health);
    }
}

// codeA and codeB come from two queries over the same state. They share many values but differ in
// their rules, so every case checks both.
struct StateCodeCase {
    int32_t state, mode, action, second;
    int32_t codeA, codeB;
};

// Code A takes the state's own code if there is one and otherwise goes by the action: 481, 482,
// 524, or 99 and 100 on the second player give 50, and 523 gives 131. State 1126 has a code only
// for B, so with action 523 A answers 131 and B still 50. In mode 9 code B is 20 even for state
// 1101, which otherwise gives 50.
TEST_F(HeroHealth, StateCodesByStateThenByAction) {
    const StateCodeCase cases[] = {
        // Listed states, each row of the table once.
        {1101, 3, 1, -1, 50, 50},   {1136, 3, 1, -1, 50, 50},   {1808, 3, 1, -1, 50, 50},
        {1128, 3, 1, -1, 50, 110},  {1129, 3, 1, -1, 50, 110},  {1132, 3, 1, -1, 50, 0},
        {1126, 3, 1, -1, 0, 50},    {1103, 3, 1, -1, 70, 70},   {1107, 3, 1, -1, 70, 70},
        {1120, 3, 1, -1, 70, 70},   {1106, 3, 1, -1, 0, 0},     {1110, 3, 1, -1, 110, 110},
        {1111, 3, 1, -1, 110, 110}, {1112, 3, 1, -1, 110, 0},   {1131, 3, 1, -1, 110, 0},
        {1124, 3, 1, -1, 190, 190}, {1125, 3, 1, -1, 0, 190},   {1140, 3, 1, -1, 156, 156},
        {1143, 3, 1, -1, 0, 211},   {1144, 3, 1, -1, 0, 211},   {1145, 3, 1, -1, 0, 211},
        {1603, 3, 1, -1, 0, 211},   {1803, 3, 1, -1, 220, 220}, {1804, 3, 1, -1, 220, 220},
        {1805, 3, 1, -1, 220, 220}, {1807, 3, 1, -1, 220, 220}, {1806, 3, 1, -1, 230, 230},
        // Code A's rule for other states, and an unlisted code A state that still follows it.
        {1031, 3, 481, -1, 50, 0},  {1031, 3, 482, -1, 50, 0},  {1031, 3, 524, -1, 50, 0},
        {1031, 3, 1, 99, 50, 0},    {1031, 3, 1, 100, 50, 0},   {1031, 3, 523, -1, 131, 0},
        {1031, 3, 1, -1, 0, 0},     {1126, 3, 523, -1, 131, 50}, {1106, 3, 481, -1, 50, 0},
        // Code B answers 20 in mode 9 before any state test.
        {1101, 9, 1, -1, 50, 20},   {1031, 9, 1, -1, 0, 20},
    };
    for (const StateCodeCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " mode " << c.mode << " action " << c.action
                                        << " second " << c.second);
        HH::i_BehaviourState(Vars()) = c.state;
        HH::i_BehaviourMode(Vars()) = c.mode;
        HH::i_CurrentAction(Vars()) = c.action;
        SecondPlays(c.second);
        EXPECT_EQ(Ask(Vantor_fn_iGetStateCodeA), c.codeA);
        EXPECT_EQ(Ask(Vantor_fn_iGetStateCodeB), c.codeB);
    }
}

TEST_F(HeroHealth, StoredValuesAndTheBodyPoint) {
    HH::i_Var1788(Vars()) = 17;
    HH::i_Var3608(Vars()) = -36;
    HH::v_CameraHint(Vars()) = {1.0f, -2.0f, 3.0f};
    EXPECT_EQ(Ask(Vantor_fn_GetVar1788), 17);
    // A negative value is used so that the sign must survive the way through the query.
    EXPECT_EQ(Ask(Vantor_fn_GetVar3608), -36);
    MATH_tdst_Vector v{};
    Vantor_fn_GetCameraHint(hero, &v);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, -2.0f);
    EXPECT_EQ(v.z, 3.0f);

    const MATH_tdst_Vector at{4.0f, 5.0f, 6.5f};
    AI_EvalFunc_OBJPosSet_C(source, &at);
    // The heal source stands in as the body point, since the query needs only an object with a
    // position.
    HH::o_BodyPoint3228(Vars()) = Mem_PtrToWord(source);
    Vantor_fn_GetBodyPointPos(hero, &v);
    EXPECT_EQ(v.x, 4.0f);
    EXPECT_EQ(v.y, 5.0f);
    EXPECT_EQ(v.z, 6.5f);

    HH::o_BodyPoint3228(Vars()) = 0;
    // Filled with 9 so that the zeros read below must have been written by the call, not left over
    // from before.
    v = {9.0f, 9.0f, 9.0f};
    Vantor_fn_GetBodyPointPos(hero, &v);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_STREQ(AIModel_LastTrace(), "Vantor->fn_GetBodyPointPos : no body point.");
}

TEST_F(HeroHealth, GlobalFlagsTraceShowsTheLowThreeBits) {
    GSH::mi_ProgressBits(AI_InstanceOf(globalState)) = 0x5d; // bits 0, 2 set, bit 1 clear, higher bits ignored
    Vantor_fn_TraceGlobalFlags(hero);
    EXPECT_STREQ(AIModel_LastTrace(), "Vantor->GlobalFlags : 1 0 1");
}

TEST_F(HeroHealth, NotifyGlobalActorSendsALevelEventToSlotOne) {
    // Slot 1 is emptied first, so the call has no receiver and must return without sending or
    // failing.
    AI_EvalFunc_AIGlobalSet_C(nullptr, 1);
    Vantor_fn_NotifyGlobalActor(hero, 330, source); // nobody in slot 1: nothing happens

    OBJ_tdst_GameObject *actor = NativeObject({});
    // With an actor in the slot the event number travels in i_Int1 of a message with id 2, the
    // object passed in goes along as the second reference, and the hero is the sender. The
    // remaining fields checked must be 0.
    AI_EvalFunc_AIGlobalSet_C(actor, 1);
    Vantor_fn_NotifyGlobalActor(hero, 333, source);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(actor), 1);
    const AI_tdst_Message *message = AI_EvalFunc_MSGGetLast_C(actor);
    EXPECT_EQ(message->i_Id, 2);
    EXPECT_EQ(message->i_Int1, 333);
    EXPECT_EQ(message->i_Int2, 0);
    EXPECT_EQ(message->st_Second.As<OBJ_tdst_GameObject>(), source);
    EXPECT_EQ(message->st_Sender.As<OBJ_tdst_GameObject>(), hero);
    EXPECT_EQ(message->f_Float1, 0.0f);
    EXPECT_EQ(message->af_Vector1[0], 0.0f);
    // The slot is emptied again so that it does not keep pointing at an actor of this test's
    // world.
    AI_EvalFunc_AIGlobalSet_C(nullptr, 1);
}

// Each variable is first given a value the reset must replace. The sound level alone depends on
// keepLevels, so the loop runs the same scene twice and only the last checks of the pass differ.
TEST_F(HeroHealth, TimePowerResetEndsTheEffectOnceAndRestoresTheSoundUnlessKept) {
    OBJ_tdst_GameObject *manager = ModelObject<SlotsCombatMgr>(0x08002717);
    AI_tdst_Instance *managerVars = AI_InstanceOf(manager);
    for (int32_t keepLevels : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "keep levels " << keepLevels);
        AIModel_ResetStubs();
        // A target of 0.25 reached in 0 seconds can be told apart from the reset's own move, which
        // goes to 1.0 over 0.5 seconds. With keepLevels both numbers must still be the ones set
        // here.
        SNDITF_SetGlobalLevelTarget(0.25f, 0.0f);
        AI_EvalFunc_TIMEFactorSet_C(0.4f);
        HH::i_TimePowerValue3272(Vars()) = 3;
        HH::f_TimePowerValue3320(Vars()) = 0.4f;
        HH::i_TimePowerValue3276(Vars()) = 4;
        HH::i_TimePowerValue1912(Vars()) = 5;
        const int32_t effect = AI_EvalFunc_GFXEffectCreateAuto_C(nullptr, 26);
        // The checks further down read the command left for this effect, so the test stops here if
        // no handle in the expected range came back.
        ASSERT_GE(effect, 1024);
        HH::h_TimePowerEffect(Vars()) = effect;
        SlotsGameInterfaceManager::mi_GaugeMode(AI_InstanceOf(hud)) = 1;
        SlotsCombatMgr::mo_Owner(managerVars) = 0;
        SlotsCombatMgr::mi_OwnerFlag(managerVars) = 1;
        Vantor_fn_ResetTimePower(hero, keepLevels);
        EXPECT_EQ(HH::i_TimePowerValue3272(Vars()), 0);
        EXPECT_EQ(HH::f_TimePowerValue3320(Vars()), 1.0f);
        EXPECT_EQ(HH::i_TimePowerValue3276(Vars()), 0);
        EXPECT_EQ(HH::i_TimePowerValue1912(Vars()), 0);
        EXPECT_EQ(AI_EvalFunc_TIMEFactorGet_C(), 1.0f);
        EXPECT_EQ(SlotsGameInterfaceManager::mi_GaugeMode(AI_InstanceOf(hud)), 0) << "the HUD's gauge shows the rewind again";
        EXPECT_EQ(AIModel_ResolveRef(SlotsCombatMgr::mo_Owner(managerVars)), hero)
            << "the hero owns the combat manager again";
        EXPECT_EQ(SlotsCombatMgr::mi_OwnerFlag(managerVars), 0);
        EXPECT_EQ(WorldScreenCommand(effect), 2) << "the effect ends";
        // The handle is set to -1 once the effect has been told to end. That is what keeps a later
        // reset from ending it again.
        EXPECT_EQ(HH::h_TimePowerEffect(Vars()), -1);
        float target = 0.0f, seconds = 0.0f;
        SNDITF_GetGlobalLevelMove(&target, &seconds);
        EXPECT_EQ(target, keepLevels ? 0.25f : 1.0f);
        EXPECT_EQ(seconds, keepLevels ? 0.0f : 0.5f);

        // The command is wiped before the second reset, so a 2 found afterwards could only come
        // from that call. It must stay 0, because the hero no longer holds the effect's handle.
        WorldScreenCommandClear(effect);
        Vantor_fn_ResetTimePower(hero, 1);
        EXPECT_EQ(WorldScreenCommand(effect), 0) << "ended once";
    }
}

TEST_F(HeroHealth, CameraHintTellsTheCameraWhetherOneIsSet) {
    const MATH_tdst_Vector hints[] = {{0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 0.0f}, {-0.5f, 0.0f, 0.0f}};
    // No object with the camera model stands under the key yet. The hint must still be stored with
    // the hero, although there is no camera flag to set.
    Vantor_fn_SetCameraHint(hero, &hints[0]);
    MATH_tdst_Vector stored{};
    Vantor_fn_GetCameraHint(hero, &stored);
    EXPECT_EQ(stored.z, 2.0f) << "a camera without the camera model's block is not asked";
    OBJ_tdst_GameObject *mainCamera = ModelObject<SlotsCamera>(0);
    BindObjectKey(kCameraKey, mainCamera);
    // References already resolved are kept until this counter changes. Without the step the hero
    // could go on using what he found under the key before mainCamera was bound.
    ++ENG_gul_ReferenceGeneration; // the hero resolves the camera key again
    // A hint counts as set when it is not the zero vector: {0, 0, 2} and {-0.5, 0, 0} switch the
    // camera's flag on, and the zero hint between them switches it off. The zero comes in the
    // middle so that both directions of the change are seen.
    const int32_t wantActive[] = {1, 0, 1};
    for (int i = 0; i < 3; ++i) {
        Vantor_fn_SetCameraHint(hero, &hints[i]);
        EXPECT_EQ(SlotsCamera::UseHeroReference(AI_InstanceOf(mainCamera)), wantActive[i]) << "hint " << i;
        MATH_tdst_Vector back{};
        Vantor_fn_GetCameraHint(hero, &back);
        EXPECT_EQ(back.x, hints[i].x);
        EXPECT_EQ(back.z, hints[i].z);
    }
}

// The source is a power orb of the kind (1 the open one) that lists itself,
// beside a listed object of another list right ahead.
struct DrinkAheadCase {
    const char *what;
    int32_t inWater;
    MATH_tdst_Vector sourceAt;
    int32_t sourceKind;
    int32_t want;
};

// Water answers 1 by itself; otherwise an orb of kind 1 must lie within reach and inside the
// height band, in whatever direction. The rows place the lower edge of the band between 0.4 and
// 0.6 m below the feet and the upper edge between 1.9 and 2.1 m above them.
TEST_F(HeroHealth, DrinkingInWaterOrAtAnOpenSourceWithinTheReachAndTheHeightBand) {
    OBJ_tdst_GameObject *registry = ModelObject<SlotsIOListManager>(AIModel_C_Key_IOListManager);
    OBJ_tdst_GameObject *decoy = NativeObject({});
    const MATH_tdst_Vector decoyAt{0.0f, 1.0f, 0.0f};
    AI_EvalFunc_OBJPosSet_C(decoy, &decoyAt);
    // The decoy sits in list 10, 1 m ahead and nearer than the orb in most cases. If the query
    // looked at that list or skipped the kind test, the closed source case could answer 1.
    IOListManager::fn_RegisterObject(registry, 10, AIModel_Ref(decoy));
    OBJ_tdst_GameObject *orb = ListedPowerOrb(1, {0.0f, 2.0f, 0.0f});
    const DrinkAheadCase cases[] = {
        {"open source 2 m ahead", 0, {0.0f, 2.0f, 0.0f}, 1, 1},
        {"closed source", 0, {0.0f, 2.0f, 0.0f}, 0, 0},
        {"source 3.5 m ahead is out of reach", 0, {0.0f, 3.5f, 0.0f}, 1, 0},
        {"source 2 m behind", 0, {0.0f, -2.0f, 0.0f}, 1, 1},
        {"source beside", 0, {2.0f, 0.0f, 0.0f}, 1, 1},
        {"source 1.9 m above", 0, {0.0f, 1.0f, 1.9f}, 1, 1},
        {"source 2.1 m above the band", 0, {0.0f, 1.0f, 2.1f}, 1, 0},
        {"source 0.4 m below", 0, {0.0f, 1.0f, -0.4f}, 1, 1},
        {"source 0.6 m below the band", 0, {0.0f, 1.0f, -0.6f}, 1, 0},
        {"in water, whatever the sources", 1, {0.0f, 3.5f, 0.0f}, 0, 1},
    };
    // All cases share one orb, so its place and kind and the water flag are written anew each
    // time. The water case comes last, with a closed orb out of reach, so that only the flag can
    // give the 1.
    for (const DrinkAheadCase &c : cases) {
        SCOPED_TRACE(c.what);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        AI_EvalFunc_OBJPosSet_C(orb, &c.sourceAt);
        SlotsIO_PowerOrb::mi_Kind(AI_InstanceOf(orb)) = c.sourceKind;
        HH::b_InWater(Vars()) = c.inWater;
        EXPECT_EQ(Ask(Vantor_fn_bCanDrinkAhead), c.want);
    }
    // The last case left the flag at 1, and water would answer before the object list is looked
    // at. It has to be cleared for the missing list to matter.
    HH::b_InWater(Vars()) = 0;
    AIModel_BindWellKnown(AIModel_C_Key_IOListManager, nullptr);
    EXPECT_EQ(Ask(Vantor_fn_bCanDrinkAhead), 0) << "no object list";
}

// The counter query returns i_Health itself, and the state kind query returns mi_DeathCause
// unchanged.
TEST_F(HeroHealth, CounterGameOverKindAndStartMode) {
    HH::i_Health(Vars()) = 37;
    EXPECT_EQ(Ask(Vantor_fn_iGetCounter), 37) << "the word the hittable test reads";
    HH::i_Health(Vars()) = 0;
    EXPECT_EQ(Ask(Vantor_fn_iGetCounter), 0);
    HH::mi_DeathCause(Vars()) = 2;
    EXPECT_EQ(Ask(Vantor_fn_iGetStateKind), 2);

    HH::mi_StartMode(Vars()) = 0;
    // Modes 1 to 10 are stored as given. Anything outside becomes 10, not the nearer end of the
    // range, so 0 and -3 give 10 just as 11 does.
    const struct {
        int32_t mode, stored;
    } modes[] = {{1, 1}, {10, 10}, {0, 10}, {11, 10}, {-3, 10}, {4, 4}};
    for (const auto &m : modes) {
        Vantor_fn_SetStartMode(hero, m.mode);
        EXPECT_EQ(HH::mi_StartMode(Vars()), m.stored) << "mode " << m.mode;
    }
}

TEST_F(HeroHealth, CombatManagerStampsAndActorReport) {
    OBJ_tdst_GameObject *manager = ModelObject<SlotsCombatMgr>(0);
    AI_tdst_Instance *vars = AI_InstanceOf(manager);
    // A frame is run first so that the clock is above 0; otherwise a stamp that was never written
    // could equal the current time.
    Frame();
    const float now = AI_EvalFunc_TIMEGet_C();
    ASSERT_GT(now, 0.0f);
    CombatMgr_fn_StampEventTimes(manager);
    EXPECT_EQ(SlotsCombatMgr::mf_EventStampA(vars), now);
    EXPECT_EQ(SlotsCombatMgr::mf_EventStampB(vars), now);

    SlotsCombatMgr::mi_ActorReport(vars) = 5;
    AI_EvalFunc_AIGlobalSet_C(hero, 0);
    int32_t out = -1;
    // The answer is 0 whether or not the report is accepted, so it cannot tell the two apart. The
    // stored report does: it stays at 5 while the hero is not a target.
    CombatMgr_fn_SetActorReport(manager, &out, 1, 9); // the hero is not among the manager's targets
    EXPECT_EQ(out, 0);
    EXPECT_EQ(SlotsCombatMgr::mi_ActorReport(vars), 5);
    // Once the hero from global slot 0 stands among the targets, the same call stores 9. Nothing
    // else has changed between the two calls.
    SlotsCombatMgr::mt_Targets(vars, 1) = AIModel_Ref(hero);
    out = -1;
    CombatMgr_fn_SetActorReport(manager, &out, 1, 9);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(SlotsCombatMgr::mi_ActorReport(vars), 9);
}

// An object whose variable block is too small for the combat manager's slots must not be written
// to, as that would reach past its end. The report call still has to fill in its answer, 0, and
// the stamp call must also accept a null object.
TEST_F(HeroHealth, CombatManagerWithATooSmallBlockIsLeftAlone) {
    OBJ_tdst_GameObject *small = NativeObject({}, WordModel(16));
    AI_EvalFunc_AIGlobalSet_C(hero, 0);
    int32_t out = -1;
    CombatMgr_fn_SetActorReport(small, &out, 1, 9);
    CombatMgr_fn_StampEventTimes(small);
    CombatMgr_fn_StampEventTimes(nullptr);
    EXPECT_EQ(out, 0);
    // The block is read as plain words because it has no slots of its own; they must all still be
    // 0 after the calls.
    const int32_t *words = reinterpret_cast<const int32_t *>(AI_InstanceOf(small)->pc_VarsBuffer);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(words[i], 0) << "word " << i;
}

} // namespace
