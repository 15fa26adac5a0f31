// The rewind manager on a test world with a recorder of its own: the start
// track, the lock-out that drains the history, the budget procedures, the
// playback's stick-shaped speed and its end, and the effect messages.
#include "CombatMgrLayout.h"
#include "GameInterfaceManagerLayout.h"
#include "GlobalStateLayout.h"
#include "VCR_ManagerLayout.h"
#include "VantorLayout.h"
#include "ai/AIcompiled.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIobjflags.h"
#include "engine/time_recorder.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "sound/sound_interface.h"
#include "support/script_world.h"
#include "graphics/effects/effect_screen.h"
#include "support/world_effects.h"

namespace {

using S = SlotsVCR_Manager;
// Keys under which SetUp binds the fight and HUD objects, so the manager's scripts can reach them
// by key.
constexpr uint32_t kCombatKey = 0x08002717, kHudKey = 0x0e00027f;
constexpr uint32_t kRewindButtonBit = 1u << 4;
// Object flag that the tests find cleared while a rewind runs and set again once it has ended.
constexpr int32_t kIdleFlag = 0x4000;

// The manager runs against a recorder owned by the fixture and installed as the global one. That
// recorder holds no entries, so its state does not follow a real playback: Start puts it into
// PlayingBack after an accepted call, and the tests set Idle by hand where they want it stopped.
// Frame then runs whichever tracks the manager has at that moment.
class RewindManager : public ScriptWorld {
protected:
    void SetUp() override {
        ScriptWorld::SetUp();
        state = ModelObject<SlotsGlobalState>(AIModel_C_Key_GlobalState);
        // The start track is the manager's sole track at first. A test that needs the lock-out or
        // message track must run one Frame before it uses them.
        manager = ModelObject<SlotsVCR_Manager>(AIModel_C_Key_RewindManager, {VCR_Manager_StartTrack});
        hero = ModelObject<SlotsVantor>(AIModel_C_Key_Hero);
        hud = NativeObject({});
        // Created without a key; the loop below binds it, so a failed binding is reported as a
        // full key table.
        combat = ModelObject<SlotsCombatMgr>(0);
        for (auto [key, object] : {std::pair{kCombatKey, combat}, std::pair{kHudKey, hud}})
            if (!AIModel_BindKey(key, AIModel_Ref(object))) ADD_FAILURE() << "the key table is full";
        // The bound function objects are kept because the tests compare them by pointer with the
        // entries of apst_TrackFunction: 2 is the playback, 4 the lock-out, 0 the messages.
        playback = BindFunction(VCR_Manager_C_PlaybackTrackKey, VCR_Manager_PlaybackTrack);
        lockOut = BindFunction(VCR_Manager_C_LockOutTrackKey, VCR_Manager_LockOutTrack);
        messages = BindFunction(VCR_Manager_C_MessageTrackKey, VCR_Manager_MessageTrack);
        // A full budget makes a drain visible, since draining leaves 0.
        recorder.ll_Budget = REC_C_MaxBudget;
        g_pTimeRecorder = &recorder;
        AIModel_ResetStubs();
    }
    void TearDown() override {
        // The recorder is a member of the fixture, so the global pointer has to be cleared before
        // the fixture is destroyed or it would dangle.
        g_pTimeRecorder = nullptr;
        // The button mask is global state; a button still held here would reach the next test.
        INO_ButtonMask = {0, 0};
        ScriptWorld::TearDown();
    }
    AI_tdst_Instance *M() const { return AI_InstanceOf(manager); }
    // A rewind asked as the hero asks it, the recorder then playing back
    // (it has no entries of its own to play).
    int32_t Start(float time = 0.0f, int32_t stick = 1, int32_t reset = 0) {
        // -1 is neither answer of the call, so a call that fails to write its result shows up.
        int32_t out = -1;
        VCR_Manager_fn_StartRewind(manager, &out, time, stick, reset);
        // A refused start leaves the recorder's state as it was.
        if (out == 1) recorder.i_State = REC_C_PlayingBack;
        return out;
    }
    // An integer parameter of the newest rewind effect (a screen effect), -1 without one.
    static int32_t EffectInt(int32_t number) { return NewestScreenEffectInt(number); }
    // Its speed (float parameter 26000).
    static float EffectSpeed() { return AI_EvalFunc_GFXEffectFloatGet_C(nullptr, NewestScreenEffectKey(), 26000); }
    // Frames with button 4 held for the seconds.
    void Hold(float seconds) {
        // The small tolerance keeps rounding in the summed steps from adding a frame: 1 second at
        // a step of 0.05 gives 20 frames, not 21.
        for (float t = 0.0f; t < seconds - 1e-4f; t += RealStep) {
            // The mask is written again before each frame. A held button has its bit in both
            // words; the release test leaves it in the second word alone.
            INO_ButtonMask = {kRewindButtonBit, kRewindButtonBit};
            Frame();
        }
    }

    OBJ_tdst_GameObject *state = nullptr, *manager = nullptr, *hero = nullptr, *hud = nullptr, *combat = nullptr;
    AI_tdst_Function *playback = nullptr, *lockOut = nullptr, *messages = nullptr;
    CTimeRecorder recorder;
};

// Two managers run the same start track in one frame, the one bound to the manager's key and
// another without a key. Both install their tracks, but the second also leaves a trace, hence the
// count rises by exactly one.
TEST_F(RewindManager, theStartTrackMarksTheManagerPresentAndHandsOverToItsTracks) {
    OBJ_tdst_GameObject *other = ModelObject<SlotsVCR_Manager>(0, {VCR_Manager_StartTrack});
    const uint32_t before = AIModel_gul_TraceCount;
    Frame();
    EXPECT_EQ(SlotsGlobalState::mi_RewindPresent(AI_InstanceOf(state)), 1);
    EXPECT_EQ(M()->apst_TrackFunction[4], lockOut);
    EXPECT_EQ(M()->apst_TrackFunction[0], messages);
    EXPECT_EQ(AIModel_gul_TraceCount, before + 1) << "only the start on another object is traced";
    EXPECT_EQ(AI_InstanceOf(other)->apst_TrackFunction[4], lockOut) << "which runs all the same";
}

// The speed moves towards a target frame by frame instead of jumping to it, so each part holds the
// button for some seconds and then checks a range or a near value. The parts build on each other:
// each starts from the speed the last one reached.
TEST_F(RewindManager, theSpeedRampsThenFollowsTheStick) {
    RealStep = 0.05f;
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(M()->apst_TrackFunction[2], playback);
    // The start call itself writes this first speed to the recorder; no frame has run yet.
    EXPECT_FLOAT_EQ(recorder.f_PlaybackSpeed, 0.01f);
    EXPECT_FALSE(AI_EvalFunc_OBJFlagsTest_C(manager, kIdleFlag)) << "flag 0x4000 cleared while rewinding";

    // Released stick: towards 0.7 during the first second, then down towards 0.5.
    Hold(1.0f);
    // After 20 frames the speed has climbed from 0.01 towards 0.7 without reaching it, so both
    // bounds are strict.
    const float ramped = S::mf_RewindSpeed(M());
    EXPECT_GT(ramped, 0.5f);
    EXPECT_LT(ramped, 0.7f);
    EXPECT_FLOAT_EQ(recorder.f_PlaybackSpeed, ramped);
    EXPECT_FLOAT_EQ(EffectSpeed(), ramped) << "the effect follows the speed";
    // Past the first second the target drops to 0.5, and two more seconds bring the speed within
    // 0.01 of it.
    Hold(2.0f);
    EXPECT_NEAR(S::mf_RewindSpeed(M()), 0.5f, 0.01f);

    // Full deflection approaches 2.0; the stick is clamped to length 1.
    SetStick(0, 0, {0.0f, -1.5f, 0.0f});
    // The stick is given length 1.5, so the limit of 2.0 also checks the clamp. Four seconds leave
    // time for the slow approach.
    Hold(4.0f);
    EXPECT_NEAR(S::mf_RewindSpeed(M()), 2.0f, 0.02f);
    // Inside the dead zone the speed settles to 0.5 again.
    SetStick(0, 0, {0.2f, 0.0f, 0.0f});
    // A deflection of 0.2 counts as none, so the speed falls from about 2.0 back to the released
    // value.
    Hold(2.0f);
    EXPECT_NEAR(S::mf_RewindSpeed(M()), 0.5f, 0.01f);
}

TEST_F(RewindManager, aStartDuringPlaybackIsRefusedAndChangesNothing) {
    // These arguments all differ from those of the second call, so a field overwritten by the
    // refused start would be noticed.
    ASSERT_EQ(Start(3.0f, 0, 1), 1);
    // An accepted start would put the speed back to 0.01; 1.25 shows that it was left alone.
    S::mf_RewindSpeed(M()) = 1.25f;
    const int effects = WorldEffectCount(Effect_C_AutoList, 26);
    EXPECT_EQ(Start(0.0f, 1, 0), 0);
    EXPECT_FLOAT_EQ(S::mf_RewindTime(M()), 3.0f);
    EXPECT_EQ(S::mi_StickControl(M()), 0);
    EXPECT_EQ(S::mi_ResetHistoryAtEnd(M()), 1);
    EXPECT_FLOAT_EQ(S::mf_RewindSpeed(M()), 1.25f);
    EXPECT_EQ(WorldEffectCount(Effect_C_AutoList, 26), effects) << "no second effect";

    int32_t out = -1;
    // A null manager is a valid argument here: the procedure still writes its answer, replacing
    // the -1.
    VCR_Manager_fn_StartRewind(nullptr, &out, 0.0f, 1, 0);
    EXPECT_EQ(out, 0) << "a level without a manager rewinds nothing";
}

// A time of 0 stands for the default of 10 seconds, 4 is stored as it is, and 11 is stored too but
// traced as invalid. The trace is a warning and does not stop the start.
TEST_F(RewindManager, theRewindTimeIsStoredAndAnOverlongOneTraced) {
    struct Case {
        float asked, stored;
        uint32_t traces;
    } cases[] = {{0.0f, 10.0f, 0}, {4.0f, 4.0f, 0}, {11.0f, 11.0f, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        // The previous case left the recorder playing back, and a start would then be refused.
        // Setting Idle is enough, although no frame has run to clear the old playback track.
        recorder.i_State = REC_C_Idle;
        const uint32_t traces = AIModel_gul_TraceCount;
        ASSERT_EQ(Start(c.asked), 1) << "the call goes on";
        EXPECT_FLOAT_EQ(S::mf_RewindTime(M()), c.stored);
        EXPECT_EQ(AIModel_gul_TraceCount - traces, c.traces);
    }
    // The overlong case comes last, so its text is still the latest trace here.
    EXPECT_STREQ(AIModel_LastTrace(), "VCR_Manager : Invalid rewind time.");
}

// The two cases differ in the history reset. Without it the recorder is left with its end
// requested; with it the recorder is idle after the same frame.
TEST_F(RewindManager, releasingTheButtonEndsThePlayback) {
    struct Case {
        int32_t reset;
        int32_t stateAfter; // the history reset idles a recorder without entries
    } cases[] = {{0, REC_C_EndRequested}, {1, REC_C_Idle}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reset);
        recorder.i_State = REC_C_Idle;
        AIModel_ResetStubs();
        ASSERT_EQ(Start(0.0f, 1, c.reset), 1);
        const int32_t effect = S::mi_RewindEffect(M());
        ASSERT_NE(effect, -1);
        // Parameter 26100 is 1 while the effect runs and becomes 2 when it is told to end.
        EXPECT_EQ(EffectInt(26100), 1);
        EXPECT_EQ(EffectInt(26101), 0);
        // Playback must survive while the button is down, otherwise the end checked below could
        // have come before the release.
        Hold(0.3f);
        ASSERT_EQ(recorder.i_State, REC_C_PlayingBack);
        // Set to a value other than the expected 0, so the check after the release proves that the
        // end of the rewind writes it.
        SlotsGameInterfaceManager::mi_GaugeMode(AI_InstanceOf(hud)) = 1;
        INO_ButtonMask = {0, kRewindButtonBit};
        Frame();
        EXPECT_EQ(recorder.i_State, c.stateAfter);
        // EffectInt looks up the newest screen effect, not the manager's key, so it can still read
        // the ended effect although the manager already holds -1.
        EXPECT_EQ(EffectInt(26100), 2) << "the effect ends";
        EXPECT_EQ(S::mi_RewindEffect(M()), -1);
        EXPECT_EQ(S::mi_RewindDone(M()), 1);
        EXPECT_FLOAT_EQ(S::mf_LastRewindEnd(M()), GameTime);
        EXPECT_FLOAT_EQ(S::mf_LastRewindEndCopy(M()), GameTime);
        EXPECT_EQ(SlotsGameInterfaceManager::mi_GaugeMode(AI_InstanceOf(hud)), 0) << "the HUD's gauge shows the rewind";
        EXPECT_TRUE(AI_EvalFunc_OBJFlagsTest_C(manager, kIdleFlag));
        EXPECT_EQ(M()->apst_TrackFunction[2], nullptr) << "the track is cleared";
    }
}

TEST_F(RewindManager, withoutStickControlThePlaybackLastsUntilTheRecorderStops) {
    RealStep = 0.05f;
    ASSERT_EQ(Start(0.0f, 0, 0), 1);
    // A full push would drive the speed to 2.0 if it were read; the speed still settles at 0.5
    // after 60 frames, which make 3 seconds.
    SetStick(0, 0, {0.0f, -1.0f, 0.0f});
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(M()->apst_TrackFunction[2], playback) << "no button needed";
    EXPECT_NEAR(S::mf_RewindSpeed(M()), 0.5f, 0.01f) << "the stick is not read";
    // Without stick control the recorder's own stop ends the rewind, and the next frame clears the
    // track and marks it done.
    recorder.i_State = REC_C_Idle;
    Frame();
    EXPECT_EQ(M()->apst_TrackFunction[2], nullptr);
    EXPECT_EQ(S::mi_RewindDone(M()), 1);
}

TEST_F(RewindManager, theLockOutDrainsTheHistoryUntilItRunsOut) {
    // Installs the lock-out track; without this frame nothing would count the time down.
    Frame(); // the start track
    RealStep = 0.5f;
    VCR_Manager_fn_SetNegativeTimeAvailable(manager, 20.0f);
    float elapsed = 0.0f;
    // Steps of 0.5 are exact in floating point, so the loop runs 39 frames and leaves 0.5 of the
    // 20 seconds.
    while (elapsed < 19.5f) {
        // The budget is refilled before each frame; otherwise the 0 from the first drain would
        // satisfy the check in all later frames.
        recorder.ll_Budget = REC_C_MaxBudget; // recorded meanwhile
        Frame();
        elapsed += RealStep;
        ASSERT_EQ(recorder.ll_Budget, 0) << "drained at " << elapsed;
    }
    recorder.ll_Budget = REC_C_MaxBudget;
    // The fortieth frame brings the time to 0 and no longer drains, so the refilled budget stays.
    Frame();
    EXPECT_FLOAT_EQ(S::mf_LockOutTime(M()), 0.0f);
    EXPECT_EQ(recorder.ll_Budget, REC_C_MaxBudget) << "the lock-out is over";
}

// Draining takes the larger of the running and the asked lock-out, and empties the budget just
// when the time grows: 1.0 asked during 3.0 changes neither, 2.5 asked during 1.0 does both. The
// hero's value and the sound level are reset in all three cases.
TEST_F(RewindManager, theBudgetProceduresKeepTheLongerLockOut) {
    struct Case {
        const char *what;
        float before, asked, after;
        bool drained;
    } cases[] = {{"shorter", 3.0f, 1.0f, 3.0f, false},
                 {"zero", 0.0f, 0.0f, 0.0f, false},
                 {"longer", 1.0f, 2.5f, 2.5f, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AIModel_ResetStubs();
        recorder.ll_Budget = REC_C_MaxBudget;
        // The hero's value and the sound level start away from 1.0, so their reset is visible.
        SlotsVantor::f_TimePowerValue3320(AI_InstanceOf(hero)) = 0.5f;
        SNDITF_SetGlobalLevelTarget(0.25f, 0.0f);
        S::mf_LockOutTime(M()) = c.before;
        VCR_Manager_fn_DrainRewindBudget(manager, c.asked);
        EXPECT_FLOAT_EQ(S::mf_LockOutTime(M()), c.after);
        EXPECT_EQ(recorder.ll_Budget == 0, c.drained);
        EXPECT_EQ(SlotsVantor::f_TimePowerValue3320(AI_InstanceOf(hero)), 1.0f) << "the hero's blend reset";
        float level = 0.0f, seconds = 0.0f;
        SNDITF_GetGlobalLevelMove(&level, &seconds);
        EXPECT_EQ(level, 1.0f) << "the sound level faded back in";
        EXPECT_EQ(seconds, 0.5f);
    }

    // Setting the time may shorten it; a negative time is traced and stored.
    S::mf_LockOutTime(M()) = 3.0f;
    // Unlike the drain, this procedure overwrites the time, so 3.0 becomes 0.5.
    VCR_Manager_fn_SetNegativeTimeAvailable(manager, 0.5f);
    EXPECT_FLOAT_EQ(S::mf_LockOutTime(M()), 0.5f);
    const uint32_t traces = AIModel_gul_TraceCount;
    VCR_Manager_fn_SetNegativeTimeAvailable(manager, -1.0f);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
    EXPECT_STREQ(AIModel_LastTrace(), "AI VCR Error: NO Negative time available");
    EXPECT_FLOAT_EQ(S::mf_LockOutTime(M()), -1.0f);
}

// The answer is 1 while more than a short rest of lock-out remains, or whenever the fight state is
// set. A rest of 0.3 still counts and 0.2 does not, but with fight state 2 even 0.2 answers 1.
TEST_F(RewindManager, isRewindAvailableAnswersTheLockOutOrTheFight) {
    struct Case {
        float lockOut;
        int32_t combat, answer;
    } cases[] = {{0.3f, 0, 1}, {0.3f, 2, 1}, {0.2f, 0, 0}, {0.2f, 2, 1}, {0.0f, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lockOut << " " << c.combat);
        S::mf_LockOutTime(M()) = c.lockOut;
        SlotsCombatMgr::mi_FightState(AI_InstanceOf(combat)) = c.combat;
        int32_t out = -1;
        VCR_Manager_fn_bIsRewindAvailable(manager, &out);
        EXPECT_EQ(out, c.answer);
    }
}

TEST_F(RewindManager, messagesCreateAndEndTheEffect) {
    OBJ_tdst_GameObject *source = NativeObject({});
    // Bound before the manager looks for it; the last check of this test expects this object as
    // the effect's parameter.
    ASSERT_TRUE(AIModel_BindKey(0x2e004d9d, AIModel_Ref(source)));
    Frame(); // the start track
    ASSERT_EQ(M()->apst_TrackFunction[0], messages);
    // Message 150 creates the effect, and 151 and 3 each end it.
    Inject(manager, 150);
    Frame();
    const int32_t effect = S::mi_RewindEffect(M());
    EXPECT_GE(effect, 1024);
    EXPECT_EQ(EffectInt(26100), 1);
    // Reads the second object parameter of a screen effect. Null stands for a missing effect as
    // well as an empty parameter, so the existence of the effect is checked first.
    const auto source1 = [](int32_t key) {
        const SpecialEffect *e = WorldEffect(key);
        return e ? static_cast<const ScreenEffect *>(e->p_Data)->apst_Objects[1] : nullptr;
    };
    EXPECT_EQ(source1(effect), nullptr) << "a message's effect has no object parameter";

    for (int32_t end : {151, 3}) {
        SCOPED_TRACE(end);
        // Each round asks for the effect again, because the end message of the round before has
        // cleared the manager's key.
        Inject(manager, 150);
        Frame();
        Inject(manager, end);
        Frame();
        EXPECT_EQ(S::mi_RewindEffect(M()), -1);
        EXPECT_EQ(EffectInt(26100), 2);
    }
    const int32_t last = NewestScreenEffectKey();
    // Clearing the old effect's command lets the check below notice if the stray 151 were still to
    // reach it.
    WorldScreenCommandClear(last);
    Inject(manager, 151);
    Inject(manager, 42);
    Frame();
    EXPECT_EQ(WorldScreenCommand(last), 0) << "no effect to end, other messages dropped";
    // One frame takes both messages off the queue, including the unknown 42.
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(manager), 0);

    // The direct call fills in the object parameter, which the effect made by message 150 left
    // empty.
    VCR_Manager_fn_SetupRewindEffect(manager);
    EXPECT_EQ(source1(S::mi_RewindEffect(M())), source) << "object parameter 26301: the effect's source";
}

} // namespace
