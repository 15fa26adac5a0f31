// Time-recorder built-ins run as node lists against a recorder on a test
// clock, with the fixture's script object registered.
#include <gtest/gtest.h>

#include "ai/AItime.h"
#include "ai/builtins/AIrecorder.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/time_recorder.h"
#include "engine/world_change.h"
#include "collision_script_fixture.h"

namespace {

// Both clocks count microseconds: a frame of 16666 is 0.016666 s, so 60 frames make 999960, just
// under one second. The time is not set back between tests, so expectations on it have to be
// relative to the current value.
uint64_t g_now = 1000000;
int64_t g_frame = 16666;

// The built-ins find the recorder and the clock through globals, so the fixture points those at
// its own recorder and test variables and puts the saved links back afterwards. Self is entered in
// the recorder with its flags already set.
class RecorderBuiltins : public CollisionScript {
protected:
    void SetUp() override {
        CollisionScript::SetUp();
        saved = ENG_gst_AppLinks;
        ENG_gst_AppLinks.pull_GameTime = &g_now;
        ENG_gst_AppLinks.pll_FrameDelta = &g_frame;
        g_pTimeRecorder = &recorder;
        Self->pst_Extended->uw_Flags = 0x0100;
        recorder.AddObject(Self);
    }
    void TearDown() override {
        // Entries go while the recorder is still the registered one and before the base fixture
        // tears down, so no entry is left pointing at a fixture object.
        recorder.RemoveAllEntries();
        g_pTimeRecorder = nullptr;
        ENG_gst_AppLinks = saved;
        CollisionScript::TearDown();
    }
    // Time moves before each step, so every step sees a fresh frame. Durations round up to whole
    // frames: 2 s takes 121 steps, because 120 frames reach just 1.99992 s.
    void Record(float seconds) {
        for (float t = 0; t < seconds; t += float(g_frame) * 1e-6f) {
            g_now += uint64_t(g_frame);
            recorder.RecordStep();
        }
    }
    // For a list that must leave exactly one float. With an empty stack it answers -1 rather than
    // popping, so a built-in that pushes nothing fails the test without a read below the stack.
    float FloatOn(const std::function<void(Builder &)> &build) {
        On(Self, build, false);
        EXPECT_EQ(AI_gi_StackLevel, 1);
        return AI_gi_StackLevel ? StackFloat() : -1.0f;
    }
    ENG_tdst_AppLinks saved{};
    CTimeRecorder recorder;
};

TEST_F(RecorderBuiltins, budgetStatesAndSpeed) {
    recorder.StartRecording();
    Record(10.0f);
    EXPECT_FLOAT_EQ(FloatOn([](Builder &l) { l.Call(15757); }), 1.0f) << "9 s or more: the whole budget";
    EXPECT_FLOAT_EQ(AI_EvalFunc_RECAvailableGet_C(), 1.0f);

    // The argument is in seconds and the budget in microseconds. The full budget is 9 s, so
    // 9000000 - 2500000 leaves the 6500000 checked below.
    On(Self, [](Builder &l) { l.Float(2.5f).Call(15791); }, false);
    EXPECT_EQ(AI_gi_StackLevel, 0) << "15791 pushes nothing";
    EXPECT_EQ(recorder.ll_Budget, 6500000);
    EXPECT_EQ(recorder.i_ForceSlot, 1) << "spending while recording closes the slot";
    // 100 s is far more than the 6.5 s left. The call still answers 1 and the budget stops at 0
    // instead of going negative.
    EXPECT_EQ(AI_EvalFunc_RECConsume_C(100.0f), 1);
    EXPECT_EQ(recorder.ll_Budget, 0) << "never below 0";

    On(Self, [](Builder &l) { l.Float(0.5f).Call(15756); }, false);
    EXPECT_FLOAT_EQ(recorder.f_PlaybackSpeed, 0.5f);
    EXPECT_FLOAT_EQ(FloatOn([](Builder &l) { l.Call(15755); }), 0.5f);

    // The order of the rows matters, since each call starts from the state the row before it left:
    // recording is paused, resumed, stopped to idle and started again.
    const struct {
        int id;
        int32_t state;
    } transitions[] = {{15787, REC_C_Paused}, {15788, REC_C_Recording}, {15785, REC_C_Idle}, {15786, REC_C_Recording}};
    for (const auto &t : transitions) {
        On(Self, [&](Builder &l) { l.Call(t.id); }, false);
        EXPECT_EQ(recorder.i_State, t.state) << t.id;
        EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Call(15793); }, false), t.state == REC_C_Recording ? 1 : 0);
    }
}

TEST_F(RecorderBuiltins, finishOutsidePlaybackChangesNothingAndBothPlayingIdsAgree) {
    for (int32_t state : {REC_C_Idle, REC_C_Recording, REC_C_Paused, REC_C_PlayingBack, REC_C_EndRequested,
                          REC_C_LastFrame}) {
        SCOPED_TRACE(state);
        // The state is written directly, so each one can be tried without recording or playing
        // anything first.
        recorder.i_State = state;
        const int32_t a = IntOn(Self, [](Builder &l) { l.Call(15753); }, false);
        const int32_t b = IntOn(Self, [](Builder &l) { l.Call(15794); }, false);
        EXPECT_EQ(a, b);
        // This relies on the order of the state values: from PlayingBack up to LastFrame, with
        // EndRequested between them, counts as playing.
        EXPECT_EQ(a, state >= REC_C_PlayingBack && state <= REC_C_LastFrame ? 1 : 0);
        EXPECT_EQ(IntOn(Self, [](Builder &l) { l.Call(15795); }, false), state == REC_C_LastFrame ? 1 : 0);
        // The finish request comes last because it may change the state that the queries above
        // depend on. Of the six states PlayingBack alone moves on.
        On(Self, [](Builder &l) { l.Call(15752); }, false);
        EXPECT_EQ(recorder.i_State, state == REC_C_PlayingBack ? REC_C_EndRequested : state);
    }
    recorder.i_State = REC_C_Idle;
}

TEST_F(RecorderBuiltins, extendedFlagTestAndTheCalledObjectsEntry) {
    OBJ_tdst_GameObject *bare = OBJ_GameObject_Create(0);
    Self->pst_Extended->uw_Flags = 0x0300;
    const struct {
        OBJ_tdst_GameObject *object;
        // Every bit of the mask has to be set. With flags 0x0300, mask 0x0100 passes, but 0x0500
        // leaves just 0x0100 in common and fails. Mask 0 asks for nothing and passes even for the
        // bare object.
        int32_t mask, want;
    } cases[] = {{Self, 0, 1}, {bare, 0, 1}, {Self, 0x0300, 1}, {Self, 0x0100, 1}, {Self, 0x0500, 0}, {bare, 0x0100, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(IntOn(c.object, [&](Builder &l) { l.Int(c.mask).Call(15789); }), c.want) << std::hex << c.mask;
        EXPECT_EQ(AI_EvalFunc_OBJExtFlagsTest_C(c.object, uint32_t(c.mask)), c.want);
    }
    On(Self, [](Builder &l) { l.Call(15754); });
    EXPECT_EQ(recorder.FindEntry(Self)->i_ForceKey, 1);
    // Neither call may create an entry for the bare object or touch the one belonging to Self, so
    // the count stays at 1.
    On(bare, [](Builder &l) { l.Call(15754); });
    On(bare, [](Builder &l) { l.Call(15792); });
    EXPECT_EQ(recorder.ul_NbEntries, 1u) << "an object without entry: nothing";
    On(Self, [](Builder &l) { l.Call(15792); });
    EXPECT_EQ(recorder.FindEntry(Self), nullptr);
    OBJ_GameObject_Remove(bare);
}

TEST_F(RecorderBuiltins, playbackStartsWithBudgetOnlyAndHistoryClears) {
    On(Self, [](Builder &l) { l.Call(15750); }, false);
    EXPECT_EQ(recorder.i_State, REC_C_Idle) << "no budget yet";
    recorder.StartRecording();
    Record(2.0f);
    On(Self, [](Builder &l) { l.Call(15750); }, false);
    EXPECT_EQ(recorder.i_State, REC_C_PlayingBack);
    // Forced back to recording, so that the next calls act on a recorder that still holds the
    // budget from the two seconds above.
    recorder.i_State = REC_C_Recording;
    On(Self, [](Builder &l) { l.Call(15751); }, false);
    EXPECT_EQ(recorder.ll_Budget, 0);
    On(Self, [](Builder &l) { l.Call(15790); }, false);
    EXPECT_EQ(recorder.i_ForceSlot, 1);
    // The new slot starts 1000 microseconds after the present clock value, not at it.
    EXPECT_EQ(recorder.ll_SlotStart, int64_t(g_now) + 1000);
}

TEST_F(RecorderBuiltins, theEndOfAScriptTimePauseMovesThePlaybackClock) {
    for (bool playing : {false, true}) {
        recorder.i_State = playing ? REC_C_PlayingBack : REC_C_Recording;
        recorder.ll_SlotStart = 700000;
        AI_EvalFunc_TIMEPause_C();
        // The clock jumps without a recorder step, as it does in a pause. In playback the slot
        // start has to follow by the same amount, 700000 + 500000 = 1200000; while recording it
        // stays at 700000.
        g_now += 500000;
        AI_EvalFunc_TIMEResume_C();
        EXPECT_EQ(recorder.ll_SlotStart, playing ? 1200000 : 700000) << playing;
    }
    recorder.i_State = REC_C_Idle;
}

// An excluded object keeps living while the others rewind: its script runs
// in the playback frame, the recorded objects play their tracks back.
TEST_F(RecorderBuiltins, excludedObjectsRunTheirScriptDuringPlayback) {
    // The script's one action is to set the playback speed to 0.25, which leaves a visible trace
    // on the recorder once it has run.
    Builder list;
    list.Float(0.25f).Call(15756);
    OBJ_tdst_GameObject *excluded = ScriptObject(Instance({Function(list)}));
    // The flag has to be set before the object is added, and the entry's own flags are checked
    // straight after.
    excluded->pst_Extended->uw_Flags = REC_C_RecordFlag_Excluded;
    excluded->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
    recorder.AddObject(excluded);
    ASSERT_EQ(recorder.FindEntry(excluded)->l_Flags, REC_C_Excluded);
    recorder.StartRecording();
    for (int i = 0; i < 60; ++i) {
        // Each frame records a different x, from 0 to 59. Self stands at 59 when playback starts,
        // so any smaller value after one step shows that an older position was restored.
        Self->pst_Matrices->T.x = float(i);
        g_now += uint64_t(g_frame);
        recorder.RecordStep();
    }
    recorder.StartPlayback();
    ASSERT_TRUE(recorder.IsPlayingBack());
    recorder.PlaybackStep();
    EXPECT_FLOAT_EQ(recorder.f_PlaybackSpeed, 0.25f) << "the excluded object's script ran";
    EXPECT_LT(Self->pst_Matrices->T.x, 59.0f) << "the recorded object went back";
    recorder.RemoveObject(excluded);
}

} // namespace
