// The soldier's appearing: the glow its arrival starts, its vanishing with a
// flash against a target, the wait that grows with its distance, its return
// once the combat manager is free, the fight's stamps a soldier joining
// beside the hero leaves, its layout place when the return ends, and the
// pelvis glow's phases.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CombatMgrLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ACTkit.h"
#include "engine/animation/ANIstruct.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/VellManAppear.h"
#include "logic/hero/VantorCombat.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/ModelStubs.h"
#include "support/blades_modifiers.h"
#include "support/combat_arena.h"
#include "tests/engine/action_kits.h"

namespace {

using VM = SlotsVellMan;
using CM = SlotsCombatMgr;

// Number of the skeleton entry that SetUp looks up as the pelvis. The key beside it is the one
// blades modifier given to that object, so every glow check reads and switches this pair.
constexpr int32_t kPelvisEntry = 5, kGlowKey = 8;

// Fixture with a hero at the centre of a flat arena and one soldier 3 units along x from him.
// Tests write the presence state, times and target straight into the soldier's variables, put its
// animation on a chosen action and item with Play, then call Run or Glows once per simulated
// frame. This lets each state be entered without playing through the earlier ones.
class SoldierAppear : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        MakeGrid();
        // The block's top face lies at z = 0, which is the ground height the return test expects.
        Block({0, 0, -1}, {64, 64, 0});
        Place(hero, centre);
        MakeRings();
        int32_t added = 0;
        CombatMgr_fn_bAddActor(combatManager, &added, 2, hero);
        soldier = Soldier({centre.x + 3.0f, centre.y, 0.0f});
        vars = Vars(soldier);
        // The soldier's own position variable is set to the same point as its placement, since the
        // tests read the two separately.
        VM::mv_Position(vars) = {centre.x + 3.0f, centre.y, 0.0f};
        // Action 94 arrives in three items, every other action in one; each item lasts 1 s.
        std::vector<int> items(kActions, 1);
        items[94] = 3;
        // The soldier's existing kit is freed before its pointer is overwritten; otherwise nothing
        // would refer to it any more. The new kit has as many actions as the vector has entries,
        // so 94 and 98 must both stay below kActions.
        ACT_FreeActionKit(&ANI_ObjectAnim(soldier)->pst_ActionKit, 0);
        ANI_ObjectAnim(soldier)->pst_ActionKit = RootLineKit(items.data(), uint16_t(items.size()));
        GiveSkeleton(soldier, {2, kPelvisEntry, 30});
        // The pelvis is an object of its own, found through the skeleton, so GiveSkeleton has to
        // run first. The soldier then refers to it by the AIModel_Ref value stored in mo_Pelvis,
        // not by pointer.
        pelvis = AI_EvalFunc_FindEntry_C(soldier, kPelvisEntry);
        GiveBlades(pelvis, {kGlowKey});
        VM::mo_Pelvis(vars) = AIModel_Ref(pelvis);
        VM::mi_WeaponsAttached(vars) = 1;
    }
    // VellMan_AppearTrack takes no argument, so the scope makes the soldier the current object for
    // the length of the call. One call is one step: a test that expects two state changes must run
    // it twice.
    void Run() {
        ContextScope scope(soldier);
        VellMan_AppearTrack();
    }
    // Puts the soldier in the given item of an action that is still playing. The finished bit is
    // cleared last, so a test that wants an ended action must call Finish(true) after Play.
    void Play(int32_t action, int item = 0) {
        CombatActor::fn_SetAction(soldier, action);
        ANI_ObjectAnim(soldier)->uc_CurrentItem = uint8_t(item);
        Finish(false);
    }
    // Changes only the finished bit and keeps the other mode bits of the action player.
    void Finish(bool finished) {
        uint16_t &mode = ANI_ActionPlayer(ANI_ObjectAnim(soldier))->uw_Mode;
        mode = finished ? uint16_t(mode | ACT_C_Mode_Finished) : uint16_t(mode & ~ACT_C_Mode_Finished);
    }
    bool Hidden() const { return (soldier->ul_ControlFlags & OBJ_C_ControlFlag_ForceInvisible) != 0; }
    float Glow(int32_t number) const { return BladesValue(pelvis, kGlowKey, number); }
    // Advances the clock first and then updates the glow once, so passing 0 runs an update within
    // the current frame.
    void Glows(float seconds) {
        GameTime += seconds;
        Enemy_fn_UpdateAppearGlow(soldier);
    }
    uint32_t Calls(const char *stub) const { return AIModel_FindStub(stub)->ul_Calls; }

    const MATH_tdst_Vector centre{32.5f, 32.5f, 0.0f};
    OBJ_tdst_GameObject *soldier = nullptr, *pelvis = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

TEST_F(SoldierAppear, TheWaitBeforeComingBackGrowsWithTheDistanceUpToThreeQuartersOfASecond) {
    // The expected waits fit 0.05 s per unit beyond the first 0.5, capped at 0.75 s. At 8.0 that
    // gives 7.5 * 0.05 = 0.375, and at 15.5 it gives 15 * 0.05 = 0.75, exactly where the cap
    // begins; 40.0 stays there.
    struct Case {
        float distance, wait;
    } const cases[] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {8.0f, 0.375f}, {15.5f, 0.75f}, {40.0f, 0.75f}};
    for (const Case &c : cases) {
        VM::mi_PresenceState(vars) = 8;
        VM::mf_AppearDelay(vars) = 0.0f;
        VM::mf_Distance(vars) = c.distance;
        Play(94, 2);
        Run();
        EXPECT_NEAR(VM::mf_AppearDelay(vars), c.wait, 1e-6f) << "at " << c.distance;
        EXPECT_EQ(VM::mi_PresenceState(vars), 10);
        EXPECT_EQ(VM::mf_AppearGlowTime(vars), GameTime) << "the wait starts now";
    }
}

TEST_F(SoldierAppear, TheArrivalStartsTheGlowAndVanishesWithAFlashOnlyAgainstATarget) {
    for (const bool target : {true, false}) {
        AIModel_ResetStubs();
        VM::mo_Target(vars) = target ? AIModel_Ref(hero) : 0u;
        VM::mi_PresenceState(vars) = 2;
        // A leftover non-zero delay, so the zero expected below proves that the arrival clears it.
        VM::mf_AppearDelay(vars) = 3.0f;
        Play(94, 1);
        Run();
        EXPECT_EQ(VM::mi_AppearGlowPhase(vars), 1);
        EXPECT_EQ(VM::mi_PresenceState(vars), 6);
        EXPECT_EQ(VM::mf_AppearDelay(vars), 0.0f);
        EXPECT_FLOAT_EQ(VM::mf_AppearRiseTime(vars), 1.0f) << "item 1 of action 94 lasts 1 s";

        // The first step took the state from 2 to 6 during item 1. Moving on to item 2 is what
        // lets the second step hide the soldier, switch the glow off and reach 8.
        GameTime += 0.5f;
        Play(94, 2);
        Run();
        EXPECT_TRUE(Hidden());
        EXPECT_EQ(VM::mf_VanishTime(vars), GameTime);
        EXPECT_EQ(BladesOn(pelvis, kGlowKey), 0);
        EXPECT_EQ(VM::mi_PresenceState(vars), 8);
    }
}

TEST_F(SoldierAppear, AnArrivalFirstSeenInItsVanishingItemRisesAtOnce) {
    VM::mi_PresenceState(vars) = 2;
    // Item 1 is skipped, as when a long frame jumps over it. The state still goes to 6 and not
    // straight to 8, and the rise time is a tiny positive value instead of an item's length.
    Play(94, 2);
    Run();
    EXPECT_EQ(VM::mi_PresenceState(vars), 6);
    EXPECT_FLOAT_EQ(VM::mf_AppearRiseTime(vars), 0.0001f);
    VM::mi_AppearGlowEnabled(vars) = 1;
    Glows(0.0f);
    EXPECT_EQ(VM::mi_AppearGlowPhase(vars), 2) << "started and rising in the same frame";
    // 0.017 s is far more than the 0.0001 s rise, so a single ordinary frame completes it.
    Glows(0.017f);
    EXPECT_EQ(VM::mi_AppearGlowPhase(vars), 3) << "held one frame later";
}

TEST_F(SoldierAppear, ItComesBackBesideItsTargetOnTheGroundOnceTheWaitIsOverAndTheManagerIsFree) {
    VM::mo_Target(vars) = AIModel_Ref(hero);
    VM::mi_PresenceState(vars) = 10;
    VM::mf_AppearGlowTime(vars) = GameTime;
    VM::mf_AppearDelay(vars) = 0.3f;
    VM::mf_AttackReach(vars) = 2.0f;
    VM::mf_ReachExtra(vars) = 1.0f;
    // The test starts directly in state 10, past the step that hides the soldier, so it is hidden
    // by hand. Without this the later check that it is visible would prove nothing.
    AI_EvalFunc_OBJHiddenSet_C(soldier, 1);
    // Vanished in the air far from the hero, with a path point farther still.
    const MATH_tdst_Vector vanished{centre.x + 12.0f, centre.y, 4.0f};
    Place(soldier, vanished);
    VM::mv_Position(vars) = vanished;
    VM::mi_PathIndex(vars) = 0;
    VM::av_PathPoints(vars, 0) = {centre.x + 20.0f, centre.y, 0.0f};
    Play(94, 2);
    GameTime += 0.2f;
    Run();
    EXPECT_EQ(VM::mi_PresenceState(vars), 10) << "still waiting";
    // The 0.3 s wait has now run out, leaving the manager's frame flag as the only thing holding
    // the soldier back. The clock does not move again before the last Run, so clearing that flag
    // alone brings the return.
    GameTime += 0.1f;
    CM::mi_FrameFlag(Vars(combatManager)) = 1;
    Run();
    EXPECT_EQ(VM::mi_PresenceState(vars), 10) << "the manager is busy";
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(soldier, &at);
    EXPECT_FLOAT_EQ(at.x, vanished.x) << "not moved before it comes back";
    CM::mi_FrameFlag(Vars(combatManager)) = 0;
    Run();
    EXPECT_EQ(VM::mi_PresenceState(vars), 12);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 98);
    EXPECT_FALSE(Hidden());
    EXPECT_EQ(VM::mi_AppearGlowPhase(vars), 4);
    EXPECT_FLOAT_EQ(VM::mf_AppearFadeTime(vars), 1.0f) << "action 98 lasts 1 s";
    AI_EvalFunc_OBJPosGet_C(soldier, &at);
    const float beside = std::hypot(at.x - centre.x, at.y - centre.y);
    EXPECT_GT(beside, 0.0f) << "not on the hero";
    EXPECT_LE(beside, 2.0f) << "beside the hero: " << at.x << ", " << at.y;
    EXPECT_NEAR(at.z, 0.0f, 1e-4f) << "on the ground";
    EXPECT_FLOAT_EQ(VM::mv_Position(vars).x, at.x) << "its placement stored where it stands";
    // mi_JoinGroupOnAppear is not set in this test, so the placement question must never be asked.
    EXPECT_EQ(Calls("Vantor_fn_bMayPlaceBeside"), 0u) << "not asked to join its group";
}

// Joining its group beside the hero stamps the combat manager's event times, so the next teleport at him waits.
TEST_F(SoldierAppear, ASoldierJoiningBesideTheHeroHoldsBackTheNextTeleportAttack) {
    OBJ_tdst_GameObject *group = Enemy({0.0f, 0.0f, 0.0f}); // its word 9 stands for the group's state
    AIModel_UnlaidWords::i32(Vars(group), 9) = 1;
    VM::mo_Group(vars) = AIModel_Ref(group);
    VM::mi_JoinGroupOnAppear(vars) = 1;
    OnGround(hero, 0);
    GameTime = 100.0f;
    const float longAgo = 70.0f;
    AI_tdst_Instance *manager = Vars(combatManager);
    auto teleportAllowed = [&] {
        // Starts at -1, so an answer that was never written matches neither the 0 nor the 1
        // expected below.
        int32_t out = -1;
        Vantor_fn_bAcceptsAttack(combatManager, &out, AIModel_Ref(hero), AIModel_Ref(soldier));
        return out;
    };
    // The stub's answer decides whether the soldier may join. When refused it still returns and
    // reaches state 12, but the stamps stay at 70 and the teleport stays allowed. When accepted
    // both stamps become the current time and the teleport is denied.
    for (const int32_t accepted : {0, 1}) {
        // Resetting on each pass keeps the call count at one per pass; the answer is set only
        // afterwards.
        AIModel_ResetStubs();
        AIModel_FindStub("Vantor_fn_bMayPlaceBeside")->i_Answer = accepted;
        CM::mf_EventStampA(manager) = CM::mf_EventStampB(manager) = CM::mf_FirstHitTime(manager) = longAgo;
        ASSERT_EQ(teleportAllowed(), 1) << "the fight's stamps are old";
        VM::mo_Target(vars) = AIModel_Ref(hero);
        VM::mi_PresenceState(vars) = 10;
        VM::mf_AppearGlowTime(vars) = GameTime;
        VM::mf_AppearDelay(vars) = 0.0f;
        Play(94, 2);
        Run();
        ASSERT_EQ(VM::mi_PresenceState(vars), 12) << "back";
        EXPECT_EQ(Calls("Vantor_fn_bMayPlaceBeside"), 1u);
        const float stamped = accepted ? AI_EvalFunc_TIMEGet_C() : longAgo;
        EXPECT_EQ(CM::mf_EventStampA(manager), stamped) << accepted;
        EXPECT_EQ(CM::mf_EventStampB(manager), stamped) << accepted;
        EXPECT_EQ(teleportAllowed(), 1 - accepted) << accepted;
    }
}

TEST_F(SoldierAppear, WhenTheReturnEndsItTakesItsLayoutPlaceOnlyAgainstATarget) {
    for (const bool target : {true, false}) {
        VM::mo_Target(vars) = target ? AIModel_Ref(hero) : 0u;
        // A zero place and row -1 mark the layout as untouched, so the pass without a target can
        // show that nothing was written, even after the first pass filled them.
        VM::mv_LayoutPosition(vars) = {};
        VM::mi_LayoutRow(vars) = -1;
        VM::mi_PresenceState(vars) = 12;
        VM::mi_BehaviourDone(vars) = 0;
        Play(98);
        Finish(true);
        Run();
        EXPECT_EQ(VM::mi_PresenceState(vars), 2);
        EXPECT_EQ(VM::mi_BehaviourDone(vars), 1);
        const MATH_tdst_Vector place = VM::mv_LayoutPosition(vars), at = VM::mv_Position(vars);
        if (!target) {
            EXPECT_EQ(place.x + place.y + place.z, 0.0f) << "no target: no layout place";
            EXPECT_EQ(VM::mi_LayoutRow(vars), -1);
            continue;
        }
        EXPECT_NE(place.x + place.y, 0.0f);
        EXPECT_EQ(VM::mi_LayoutRow(vars), 0);
        const float distance = std::hypot(place.x - at.x, place.y - at.y, place.z - at.z);
        // The stored value has the length of the line from the soldier to its layout place, and
        // its sign follows that of mf_LayoutOffset. That is why size and sign are checked
        // separately.
        EXPECT_NEAR(std::fabs(VM::mf_LayoutSignedDistance(vars)), distance, 1e-4f);
        EXPECT_EQ(VM::mf_LayoutSignedDistance(vars) < 0.0f, VM::mf_LayoutOffset(vars) < 0.0f);
    }
}

TEST_F(SoldierAppear, CaughtComingBackItArrivesAnew) {
    // State 6 belongs to the arrival, yet the action that has ended is the return, 98. The step
    // recovers from this mismatch by going back to state 2 and playing action 94 again.
    VM::mi_PresenceState(vars) = 6;
    Play(98);
    Finish(true);
    Run();
    EXPECT_EQ(VM::mi_PresenceState(vars), 2);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), 94);
}

TEST_F(SoldierAppear, TheGlowRisesHoldsRestartsFadesAndGoesOff) {
    VM::mi_AppearGlowEnabled(vars) = 1;
    VM::mi_AppearGlowPhase(vars) = 1;
    VM::mf_AppearRiseTime(vars) = 0.5f;
    VM::mf_AppearFadeTime(vars) = 1.0f;
    Glows(0.0f);
    EXPECT_EQ(BladesOn(pelvis, kGlowKey), 1);
    EXPECT_EQ(VM::mi_AppearGlowPhase(vars), 2);
    EXPECT_FLOAT_EQ(Glow(0), 5.0f);
    EXPECT_FLOAT_EQ(Glow(10), 0.5f);
    Glows(0.25f);
    EXPECT_EQ(VM::mi_AppearGlowPhase(vars), 2);
    // The two quarter seconds add up to exactly the 0.5 s rise time, so reaching the limit is
    // enough to enter the hold phase.
    Glows(0.25f);
    EXPECT_EQ(VM::mi_AppearGlowPhase(vars), 3);
    VM::mi_AppearGlowPhase(vars) = 4;
    // The fade is timed from this update, not from when phase 4 was set, so the 0.125 s passed
    // here does not count towards it.
    Glows(0.125f);
    EXPECT_EQ(VM::mi_AppearGlowPhase(vars), 5);
    EXPECT_FLOAT_EQ(Glow(10), 1.0f);
    // Half of the 1 s fade is over, so value 0 is 5 * 0.5 = 2.5. After 0.875 s an eighth remains:
    // value 0 is 5 * 0.125 = 0.625, and value 10, now below a fifth, is 0.125 / 0.2 = 0.625 as
    // well.
    Glows(0.5f);
    EXPECT_FLOAT_EQ(Glow(0), 2.5f);
    EXPECT_FLOAT_EQ(Glow(10), 1.0f) << "the intensity follows only below a fifth";
    Glows(0.375f);
    EXPECT_FLOAT_EQ(Glow(0), 0.625f);
    EXPECT_FLOAT_EQ(Glow(10), 0.625f);
    Glows(0.25f);
    EXPECT_EQ(VM::mi_AppearGlowPhase(vars), 7) << "faded out and off in the same frame";
    EXPECT_EQ(Glow(10), 0.0f);
    EXPECT_EQ(BladesOn(pelvis, kGlowKey), 0);
}

TEST_F(SoldierAppear, TheGlowWaitsForItsSwitchAndAPelvisAndEndsOnRequest) {
    VM::mi_AppearGlowPhase(vars) = 1;
    Glows(0.0f);
    EXPECT_EQ(VM::mi_AppearGlowPhase(vars), 1) << "not enabled";
    VM::mi_AppearGlowEnabled(vars) = 1;
    // With the reference cleared the update reports the invalid pelvis once and leaves the phase
    // at 1, so the glow can still start when the pelvis is back.
    VM::mo_Pelvis(vars) = 0;
    ResetTraces();
    Glows(0.0f);
    EXPECT_EQ(VM::mi_AppearGlowPhase(vars), 1);
    EXPECT_EQ(Traces("Graphic object (Pelvis) is invalid"), 1);
    VM::mo_Pelvis(vars) = AIModel_Ref(pelvis);
    Glows(0.0f);
    // Ending on request goes straight to phase 7 with the blades off; the clock has not moved, so
    // no fade is played.
    Enemy_fn_EndAppearGlow(soldier);
    EXPECT_EQ(VM::mi_AppearGlowPhase(vars), 7);
    EXPECT_EQ(BladesOn(pelvis, kGlowKey), 0);
    EXPECT_EQ(Glow(10), 0.0f);
}

} // namespace
