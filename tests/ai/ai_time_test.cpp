/*
 * Checks the script clock, its pauses, the time factors and the wait built-in against a clock the
 * tests set by hand. The fixture points the engine's time links at its own fields, so moving time
 * is a plain assignment and nothing depends on real time. Pauses are counted and shift the clock
 * and the play time start together. The wait test uses frame steps instead, running one instance
 * several times to see where its track goes on.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ai/AIrun.h"
#include "ai/AItables.h"
#include "ai/AItime.h"
#include "engine/world_change.h"
#include "script_fixture.h"

namespace {

using datakit::NodeListBuilder;


class ScriptClock : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        ENG_gst_AppLinks.pf_GameTime = &m_seconds;
        ENG_gst_AppLinks.pull_GameTime = &m_microseconds;
        ENG_gst_AppLinks.pull_PlayTimeStart = &m_playStart;
        ENG_gst_AppLinks.pull_PlayTimeStop = &m_playStop;
    }
    // Sets both forms of the same moment. The 0.5 makes the cast round to nearest: a product just
    // below 4900000 still gives 4900000.
    void At(double seconds) {
        m_seconds = float(seconds);
        m_microseconds = uint64_t(seconds * 1e6 + 0.5);
    }
    float m_seconds = 0.0f;
    uint64_t m_microseconds = 0;
    uint64_t m_playStart = 0;
    // All bits set means the play time is not stopped; a pause replaces it with the time of the
    // pause and the last resume puts it back.
    uint64_t m_playStop = ~uint64_t(0);
};

// Paused at 10 s and resumed for good at 13 s, so 3 s are lost: the clock reads 13 - 3 = 10 and
// the play time start moves from 0 to 3000000.
TEST_F(ScriptClock, aPauseIsNotCountedByTheClockNorThePlayTime) {
    At(10.0);
    EXPECT_EQ(AI_EvalFunc_TIMEPause_C(), 1);
    EXPECT_EQ(m_playStop, 10000000u) << "play time stands still while paused";
    At(11.0);
    EXPECT_EQ(AI_EvalFunc_TIMEPause_C(), 2);
    At(13.0);
    EXPECT_EQ(AI_EvalFunc_TIMEResume_C(), 1) << "two pauses need two resumes";
    // Still the first pause: the nested one at 11 s must not overwrite it, or only 2 s would be
    // taken off.
    EXPECT_EQ(AI_gull_PausedAt, 10000000u);
    EXPECT_EQ(AI_EvalFunc_TIMEResume_C(), 0);
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEGet_C(), 10.0f);
    EXPECT_EQ(AI_GetClockMicroseconds(), 10000000u);
    EXPECT_EQ(m_playStart, 3000000u) << "the play time does not count the 3 s";
    EXPECT_EQ(m_playStop, ~uint64_t(0));
    EXPECT_EQ(AI_gull_PausedAt, ~uint64_t(0));
    EXPECT_EQ(AI_gf_PausedAt, -1.0f);
    EXPECT_EQ(AI_EvalFunc_TIMEResume_C(), 0) << "a stray resume leaves the count at 0";
    EXPECT_EQ(AI_EvalFunc_TIMEPause_C(), 1);
    // The stored time is the raw game time, 13 s, although the script clock reads 10 s here.
    EXPECT_EQ(AI_gull_PausedAt, 13000000u) << "the next pause remembers its time";
}

// The delay tests include their limit: 2 + 3 passes at exactly 5.0 and fails at 4.9. The low word
// case lies past 32 bits: 4295000000 - 4294967296 leaves 32704.
TEST_F(ScriptClock, builtInsReadTheClockTheFactorsAndTheElapsedTime) {
    struct Case {
        const char *name;
        double now;
        NodeListBuilder list;
        int32_t expected;
    } cases[] = {
        {"7108 (2, 3) at 5.0", 5.0, NodeListBuilder().Int(2).Int(3).Call(7108), 1},
        {"7108 (2, 3) at 4.9", 4.9, NodeListBuilder().Int(2).Int(3).Call(7108), 0},
        {"7102 (1.5, 2) at 3.5", 3.5, NodeListBuilder().Float(1.5f).Float(2.0f).Call(7102), 1},
        {"7102 (1.5, 2) at 3.4", 3.4, NodeListBuilder().Float(1.5f).Float(2.0f).Call(7102), 0},
        {"7099 running", 1.0, NodeListBuilder().Call(7099), 0},
        {"7107 low word", 4295.0, NodeListBuilder().Call(7107), int32_t(uint32_t(4295000000ull))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        At(c.now);
        Run(c.list);
        EXPECT_EQ(StackInt(), c.expected);
    }
    EXPECT_EQ(StackRow(), int16_t(AI_IdToRow(39)));
    At(2.0);
    // Results stack in call order, so the factor is at depth 2 and the clock at depth 1. The clock
    // still reads 2.0, not scaled by the factor of 0.5.
    Run(NodeListBuilder().Float(0.5f).Call(7104).Call(7109).Call(7101));
    EXPECT_FLOAT_EQ(TIM_gf_ScriptTimeFactor, 0.5f);
    EXPECT_FLOAT_EQ(StackFloat(2), 0.5f);
    EXPECT_FLOAT_EQ(StackFloat(1), 2.0f);
    // Pause gives a count of 1, the paused test then gives 1, and resume brings the count back to
    // 0.
    Run(NodeListBuilder().Call(7105).Call(7099).Call(7106));
    EXPECT_EQ(StackInt(3), 1);
    EXPECT_EQ(StackInt(2), 1);
    EXPECT_EQ(StackInt(1), 0);
}

// 0.2 * 0.5 = 0.1 with a current object; without one the step is returned as it is.
TEST_F(ScriptClock, frameStepIsScaledByTheObjectsOwnFactor) {
    FrameStep = 0.2f;
    OBJ_tdst_GameObject *object = ScriptObject(Instance());
    object->pst_Extended->f_TimeFactor = 0.5f;
    AI_gpst_CurrentGameObject = object;
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEGetDt_C(), 0.1f);
    AI_gpst_CurrentGameObject = nullptr;
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEGetDt_C(), 0.2f);
}

TEST_F(ScriptClock, waitParksTheTrackUntilItsTimeHasPassed) {
    FrameStep = 0.25f;
    NodeListBuilder list;
    list.Var(kInt, 0).Int(1).Keyword(2200);
    list.Float(0.5f).Call(7100);
    list.Var(kInt, 4).Int(2).Keyword(2200);
    AI_tdst_Instance *instance = Instance({Function(list)});
    // Takes a byte offset into the variable buffer, not a variable index.
    auto word = [&](uint32_t at) {
        int32_t value;
        std::memcpy(&value, instance->pc_VarsBuffer + at, 4);
        return value;
    };
    AI_RunInstance(instance);
    EXPECT_EQ(word(0), 1);
    EXPECT_EQ(word(4), 0) << "the nodes after the wait do not run in its frame";
    EXPECT_FLOAT_EQ(instance->af_TrackTimer[0], 0.5f);
    AI_RunInstance(instance);
    EXPECT_EQ(word(4), 0);
    // Cleared so that a restart would show: running the list from its first node would write 1
    // here again.
    std::memset(instance->pc_VarsBuffer, 0, 4);
    // Two further steps of 0.25 s make up the 0.5 s; the frame that met the wait does not count
    // towards it.
    AI_RunInstance(instance);
    EXPECT_EQ(word(4), 2) << "half a second of frames has passed";
    EXPECT_EQ(word(0), 0) << "the track went on after the wait, not from its start";
}

} // namespace
