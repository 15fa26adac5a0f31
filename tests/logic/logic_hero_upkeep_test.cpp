// The hero's frame upkeep: the frame's records, the endless fall's restart,
// the action-button latch, the highlight fade and the idle reactions.
#include "GlobalLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjflags.h"
#include "logic/hero/VantorControl.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorIdle.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/hero_test_world.h"
#include "support/material_rig.h"
#include "support/world_effects.h"

namespace {

using HV = SlotsVantor;
// The action button is bit 5 of the button mask, the value 32.
constexpr uint32_t kUpkeepActionBit = 1u << 5, kUpkeepHighlightKey = 0x13006dd8;

// The track function takes no arguments and has no object to keep a count in, so the count is
// global and SetUp clears it for each test.
int g_upkeepDeathRuns = 0;
int UpkeepDeathTrackForTest() {
    ++g_upkeepDeathRuns;
    return AIModel_C_TrackDone;
}

// Puts the upkeep on the hero's track 3, so every Frame() in these tests runs it once and the
// results are read from the hero's variables.
class HeroUpkeep : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        g_upkeepDeathRuns = 0;
        WidenActionKit(400);
        Vars()->apst_TrackFunction[3] = NativeFunction(Vantor_bhv_FrameUpkeep);
        Vars()->apst_TrackNode[3] = AI_NativePosition();
        highlight = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
        GiveLayeredMaterial(highlight, 1, 1, false);
        AIModel_BindKey(kUpkeepHighlightKey, AIModel_Ref(highlight));
        Vantor_fn_InitReactionTables(hero);
        // Reset last, so that nothing the set-up itself did to the stubs is left for a test to
        // see.
        AIModel_ResetStubs();
    }
    void TearDown() override {
        // The button mask is global and outlives the fixture; a button left down would reach the
        // next test.
        INO_ButtonMask = {0, 0};
        HeroTestWorld::TearDown();
    }
    OBJ_tdst_GameObject *highlight = nullptr;
};

TEST_F(HeroUpkeep, theFrameIsRecordedForTheBehaviours) {
    // The object plays action 3 while the hero's record still says 2, so one frame must move 2 to
    // the previous action and take 3 as the current one.
    AI_EvalFunc_ACTActionSet_C(hero, 3);
    HV::i_CurrentAction(Vars()) = 2;
    HV::f_StickAmount(Vars()) = 0.7f;
    HV::v_PadVector2472(Vars()) = {0.1f, 0.2f, 0.0f};
    HV::i_Var388(Vars()) = 5;
    PlaceHero({1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f});
    Frame();
    EXPECT_EQ(HV::i_CurrentAction(Vars()), 3);
    EXPECT_EQ(HV::i_PrevAction(Vars()), 2);
    EXPECT_FLOAT_EQ(HV::i_PadValue3664(Vars()), 0.7f);
    EXPECT_FLOAT_EQ(HV::v_PadVector1284(Vars()).y, 0.2f);
    EXPECT_FLOAT_EQ(HV::v_LastPos(Vars()).z, 3.0f);
    EXPECT_EQ(HV::i_Var388(Vars()), 0);

    // The hero is hung on an object at height 5, first without flag 1, where the support position
    // has to stay 0.
    OBJ_tdst_GameObject *lift = PlacedObject(
        OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy | OBJ_C_IdentityFlag_ExtendedObject, {0.0f, 0.0f, 5.0f});
    AI_EvalFunc_OBJHierarchyAttach_C(hero, lift);
    Frame();
    EXPECT_FLOAT_EQ(HV::v_SupportPos(Vars()).z, 0.0f) << "a father without flag 1 is no moving support";
    AI_EvalFunc_OBJFlagsSetMask_C(lift, 1, 0);
    // Two frames are needed: the first records the support's position, the second passes that on
    // as the previous one. The lift stands still, so both read 5.
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(HV::v_SupportPos(Vars()).z, 5.0f);
    EXPECT_FLOAT_EQ(HV::v_SupportPosPrev(Vars()).z, 5.0f);
}

TEST_F(HeroUpkeep, fifteenSecondsOfFallingRestartOnce) {
    BindFunction(LevelFlow_C_DeathTrackKey, UpkeepDeathTrackForTest);
    // Action 59 counts as falling whatever the hero's height, so the time of the last ground
    // contact stops following the clock.
    AI_EvalFunc_ACTActionSet_C(hero, 59);
    Frame();
    const float start = HV::f_LastGroundedTime(Vars());
    int frames = 0;
    // A negative fade start means no restart yet. The limit of 300 frames ends the loop if none
    // ever comes.
    while (SlotsGlobal::mf_DeathFadeStart(AI_InstanceOf(global)) < 0.0f && frames < 300) {
        Frame();
        ++frames;
    }
    EXPECT_NEAR(AI_EvalFunc_TIMEGet_C() - start, 15.0f, RealStep * 1.5f) << "even above ground";
    ASSERT_NE(RestartFade(), nullptr);
    // The running fade is marked and must still bear the mark four frames later; a restart begun
    // anew would have replaced it.
    RestartFadeMark();
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_GT(g_upkeepDeathRuns, 0) << "the restart runs";
    EXPECT_TRUE(RestartFadeMarked()) << "and is not started again each frame";
    AI_EvalFunc_ACTActionSet_C(hero, 1);
    Frame();
    EXPECT_FLOAT_EQ(HV::f_LastGroundedTime(Vars()), AI_EvalFunc_TIMEGet_C()) << "on the ground the clock follows";
}

TEST_F(HeroUpkeep, theActionButtonLatchNeedsANewPress) {
    // The latch carries over from row to row. A press sets it and holding keeps it; once cleared
    // while held it stays 0 through the next held frame. Only the release and the new press in the
    // sixth row set it again, and a release clears it.
    const struct {
        uint32_t now, before;
        bool clearFirst;
        int32_t latch;
    } steps[] = {{kUpkeepActionBit, 0, false, 1},          {kUpkeepActionBit, kUpkeepActionBit, false, 1},
                 {kUpkeepActionBit, kUpkeepActionBit, true, 0},  {kUpkeepActionBit, kUpkeepActionBit, false, 0},
                 {0, kUpkeepActionBit, false, 0},          {kUpkeepActionBit, 0, false, 1},
                 {0, kUpkeepActionBit, false, 0}};
    int i = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(i++);
        if (s.clearFirst) HV::b_ActionButtonLatch(Vars()) = 0; // a walling exit cleared it
        INO_ButtonMask = {s.now, s.before};
        Frame();
        EXPECT_EQ(HV::b_ActionButtonLatch(Vars()), s.latch);
    }
}

TEST_F(HeroUpkeep, aHighlightWithoutDurationStaysOnAndATimedOneFades) {
    // A duration of -1 never runs out, so after 100 frames the state is still 2, fully lit.
    Vantor_fn_SetHighlight(hero, 1, -1.0f);
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_EQ(HV::i_HighlightState(Vars()), 2);
    EXPECT_EQ(HV::i_HighlightValue(Vars()), 255);
    // The layer's alpha is rounded down to a multiple of 8: 31 * 8 = 248.
    EXPECT_EQ(TestLayerAlpha(highlight, 0, 0), 248) << "255 in steps of 8";
    EXPECT_EQ(TestLayerActive(highlight, 0, 0), 1);

    // Switched off first, so the timed highlight climbs from 0 and not from the 255 reached above.
    Vantor_fn_HighlightOff(hero);
    Vantor_fn_SetHighlight(hero, 1, 1.0f);
    // In the recorded states 1 is rising, 2 full, 3 falling and 0 off.
    std::vector<int32_t> states;
    for (int i = 0; i < 16; ++i) {
        Frame();
        states.push_back(HV::i_HighlightState(Vars()));
    }
    // 500 a second in steps of 0.1 s: 50, ... 255 after six frames; the
    // duration ends it at 1 s; the fall takes six frames more.
    EXPECT_EQ(states, (std::vector<int32_t>{1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 0, 0}));
    EXPECT_EQ(TestLayerActive(highlight, 0, 0), 0);
}

TEST_F(HeroUpkeep, aReactionWaitsItsTimeOrItsActionThenTheTimedOnePlays) {
    HV::i_TimedReactionRow(Vars()) = 0;
    HV::f_ReactionTime(Vars()) = AI_EvalFunc_TIMEGet_C();
    // The wait is 0.35 seconds: three frames make 0.3 and are too short, the fourth makes 0.4 and
    // ends it.
    HV::f_ReactionValue(Vars()) = 0.35f;
    HV::f_TimedReactionValue(Vars()) = 0.0f;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FLOAT_EQ(HV::f_TimedReactionValue(Vars()), 0.0f) << "0.3 s: still waiting";
    Frame();
    EXPECT_FLOAT_EQ(HV::f_ReactionValue(Vars()), 0.0f);
    // When the reaction plays, its next wait is chosen anew between 1 and 5 seconds, so only the
    // range can be checked.
    const float rearmed = HV::f_TimedReactionValue(Vars());
    EXPECT_GE(rearmed, 1.0f);
    EXPECT_LE(rearmed, 5.0f);

    HV::f_ReactionValue(Vars()) = -1.0f; // until the reaction object's action ends
    AI_EvalFunc_ACTActionSet_C(reaction, 2);
    const float before = HV::f_ReactionTime(Vars());
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FLOAT_EQ(HV::f_ReactionValue(Vars()), -1.0f);
    // Marks the action as finished directly, so the test need not play it out; the next frame has
    // to end the wait and take a new reaction time.
    ANI_ActionPlayer(ANI_ObjectAnim(reaction))->uw_Mode |= ACT_C_Mode_Finished;
    Frame();
    EXPECT_FLOAT_EQ(HV::f_ReactionValue(Vars()), 0.0f);
    EXPECT_GT(HV::f_ReactionTime(Vars()), before);

    HV::i_BehaviourMode(Vars()) = 17;
    // Half a frame's wait would be over after the first frame, so a value unchanged after three
    // shows that mode 17 holds the reactions back.
    HV::f_ReactionValue(Vars()) = 0.05f;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FLOAT_EQ(HV::f_ReactionValue(Vars()), 0.05f) << "mode 17 plays no reactions";
}

} // namespace
