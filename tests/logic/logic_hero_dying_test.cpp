// The hero's dying track on a world with a time recorder of its own: the
// drain of the recorded time by power, tanks and button 1, the rewind asked
// with button 4, the two deaths (in the air and on the ground) with their
// lying and final poses, and the final step's pause once the time is gone.
#include "GlobalLayout.h"
#include "VCR_ManagerLayout.h"
#include "ai/builtins/AIactions.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "engine/time_recorder.h"
#include "logic/hero/VantorAir.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/hero_test_world.h"

namespace hero_dying_test {

using HV = SlotsVantor;
constexpr uint32_t kDyingKey = 0xbb000017;
// Both are in seconds: kStep is the frame time in which the drain cases are counted, and kBudget
// is what Recorded() gives for a full recorder.
constexpr float kStep = 0.02f, kBudget = 9.0f;

class HeroDying : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        RealStep = kStep;
        GameTime = 10.0f; // every button's last press (at 0) long past
        WidenActionKit(640);
        for (int action = 0; action < 640; ++action) SetItemWord(action, 0);
        rewind = ModelObject<SlotsVCR_Manager>(AIModel_C_Key_RewindManager);
        dying = BindFunction(kDyingKey, Vantor_trk_Dying);
        recorder.ll_Budget = REC_C_MaxBudget;
        g_pTimeRecorder = &recorder;
        Floor();
        AIModel_ResetStubs();
    }
    void TearDown() override {
        // The recorder is a member of the fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed. The button mask is global too and would stay held for
        // the next test.
        g_pTimeRecorder = nullptr;
        INO_ButtonMask = {0, 0};
        HeroTestWorld::TearDown();
    }
    // The hero dying in the stage with the action, the power owned or not, with the tanks.
    void Dying(int32_t stage, int32_t action, bool power = false, int32_t tanks = 0) {
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        AI_EvalFunc_ACTActionSet_C(hero, action);
        // The action is kept twice, in the engine and in the hero's variables. Both get the same
        // number, whatever the previous case left there.
        HV::i_CurrentAction(Vars()) = action;
        HV::i_BehaviourMode(Vars()) = 21;
        HV::i_BehaviourState(Vars()) = stage;
        HV::b_SecondAttackUnlocked(Vars()) = power;
        HV::i_PowerTanks(Vars()) = tanks;
        // The track goes straight into slot 2, so the next Frame() runs it without any other logic
        // having to choose it. A null slot later means that the track has ended.
        Vars()->apst_TrackFunction[2] = dying;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    void GroundContact() {
        // Takes the next row of the world's table and counts it; a test sets l_NbReports back to 0
        // to withdraw the contact.
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = hero;
        row.st_Normal = {0.0f, 0.0f, 1.0f};
        row.ul_Flags = 64;
    }
    void PressRewind() { SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), 4, 0) = GameTime; }
    float Recorded() const { return recorder.BudgetFraction() * kBudget; }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }
    int32_t Stage() const { return HV::i_BehaviourState(Vars()); }

    OBJ_tdst_GameObject *rewind = nullptr;
    AI_tdst_Function *dying = nullptr;
    CTimeRecorder recorder;
};

TEST_F(HeroDying, theRecordedTimeDrainsByPowerTanksAndButtonOne) {
    const struct {
        const char *what;
        bool power;
        int32_t tanks;
        bool fastButton;
        float drained; // frame times
    } cases[] = {
        {"without the power", false, 4, false, 10.0f},
        {"without tanks", true, 0, false, 10.0f},
        {"with both", true, 2, false, 1.0f},
        {"with both and button 1 held", true, 2, true, 10.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        recorder.ll_Budget = REC_C_MaxBudget;
        Dying(2101, 59, c.power, c.tanks); // falling, not yet down
        INO_ButtonMask = c.fastButton ? INO_tdst_ButtonMask{1u << 1, 1u << 1} : INO_tdst_ButtonMask{0, 0};
        Frame();
        // After one frame of 0.02 s, ten frame times leave 9.0 - 0.2 = 8.8 s and one leaves 9.0 -
        // 0.02 = 8.98 s. The slow drain needs the power and a tank together, and holding button 1
        // cancels it.
        EXPECT_NEAR(Recorded(), kBudget - c.drained * kStep, 1e-3f);
        EXPECT_EQ(Stage(), 2101);
    }
    INO_ButtonMask = {0, 0};
    recorder.ll_Budget = REC_C_MaxBudget;
    // A ground contact takes actions 59 and 400 on to a landing pose, but action 346 keeps its
    // number and the full 9 s here, because the pass ends before either step.
    Dying(2101, 346);
    GroundContact();
    Frame();
    EXPECT_FLOAT_EQ(Recorded(), kBudget) << "the fatal blow's first ten frames end the pass at once";
    EXPECT_EQ(Action(), 346);
    World->l_NbReports = 0;
}

TEST_F(HeroDying, buttonFourAsksForARewindOnlyWithThePowerAndATank) {
    const struct {
        const char *what;
        bool power;
        int32_t tanks;
        float pressedAgo;
        int32_t tanksAfter;
    } cases[] = {
        {"with both", true, 2, 0.0f, 1},
        {"pressed 0.3 s ago", true, 2, 0.3f, 1},
        {"pressed 0.4 s ago", true, 2, 0.4f, 2},
        {"without the power", false, 2, 0.0f, 2},
        {"without tanks", true, 0, 0.0f, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        recorder.ll_Budget = REC_C_MaxBudget;
        recorder.i_State = REC_C_Idle;
        for (int32_t stage : {2101, 2102, 2103}) {
            SCOPED_TRACE(stage);
            // Dying() gives back the tank that the previous stage spent, so each of the three
            // stages answers a press of its own.
            Dying(stage, 346, c.power, c.tanks);
            // The window closes between 0.3 and 0.4 s: at GameTime 10.0 a press at 9.7 still
            // counts, one at 9.6 does not.
            SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), 4, 0) = GameTime - c.pressedAgo;
            const float before = Recorded();
            Frame();
            EXPECT_EQ(HV::i_PowerTanks(Vars()), c.tanksAfter);
            if (c.tanksAfter != c.tanks) {
                EXPECT_FLOAT_EQ(Recorded(), before) << "a rewind ends the pass before the drain";
            }
        }
    }
}

// One hero goes through the whole chain: the contact takes stage 2101 to 2102, the finished
// landing leads to 2103 and the empty recorder to 2104. For a start in action 59 the poses on the
// way are 62, 64 and 65.
TEST_F(HeroDying, aHeroKilledInTheAirLiesAndEndsInTheControlledPoses) {
    const struct {
        const char *what;
        int32_t action;
        uint16_t nextItem;
        int32_t landing, lying, final;
    } cases[] = {{"in the air", 59, 0, 62, 64, 65}, {"on the ground", 400, 4096, 63, 429, 430}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        recorder.ll_Budget = REC_C_MaxBudget;
        Dying(2101, c.action);
        SetNextItemWord(c.action, c.nextItem);
        GroundContact();
        Frame();
        EXPECT_EQ(Action(), c.landing);
        EXPECT_EQ(Stage(), 2102);
        World->l_NbReports = 0;
        SetActionFinished(true);
        HV::i_CurrentAction(Vars()) = c.landing;
        Frame();
        EXPECT_EQ(Stage(), 2103);
        EXPECT_EQ(Action(), c.lying);
        // The lying pose is left unfinished, so it is the empty recorder that moves stage 2103 on
        // to 2104, not the end of an animation.
        SetActionFinished(false);
        recorder.ll_Budget = 0;
        Frame();
        EXPECT_EQ(Stage(), 2104);
        EXPECT_EQ(Action(), c.final);
        EXPECT_FLOAT_EQ(HV::f_DeathDelay(Vars()), 2.0f);
    }
}

TEST_F(HeroDying, withNoRecordedTimeTheFinalPoseFollowsAfterThePause) {
    const struct {
        int32_t stage;
        float pause;
    } cases[] = {{2101, 1.0f}, {2103, 2.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stage);
        Dying(c.stage, 400);
        recorder.ll_Budget = 0;
        HV::i_DeathEndAction(Vars()) = 430;
        Frame();
        ASSERT_EQ(Stage(), 2104);
        EXPECT_EQ(Action(), 430);
        const float start = HV::f_DeathEndTime(Vars());
        SlotsGlobal::mf_DeathFadeStart(AI_InstanceOf(global)) = -1.0f; // no restart running
        // Half a step of slack absorbs float rounding. For a pause of 1.0 s the loop goes on while
        // the next frame would end less than 0.99 s after the start, so its last frame ends at
        // about 0.98 s with the track still in place.
        while (GameTime + kStep - start < c.pause - kStep / 2) { // frames that end before the pause
            Frame();
            ASSERT_EQ(Vars()->apst_TrackFunction[2], dying) << "still waiting at " << GameTime - start;
        }
        // Two frames are allowed for the end, at about 1.00 and 1.02 s, so a time that rounds to
        // just under the pause does not fail the test.
        for (int frame = 0; frame < 2 && Vars()->apst_TrackFunction[2]; ++frame) Frame();
        EXPECT_EQ(Vars()->apst_TrackFunction[2], nullptr) << "the track cleared itself";
        EXPECT_GE(SlotsGlobal::mf_DeathFadeStart(AI_InstanceOf(global)), 0.0f) << "the restart started";
    }
}

} // namespace hero_dying_test
