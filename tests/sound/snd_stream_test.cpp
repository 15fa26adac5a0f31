// The renderer's device start and its streaming tick, on a loopback device:
// the test renders between ticks and does the tick's streaming by hand.
#include "sound/library/SNDgroups.h"
#include "sound/library/SNDthread.h"
#include "sound/sound_interface.h"
#include "sound/tool/RDrenderer.h"

#include "platform/msgbox.h"

#include "sound/snd_renderer_fixture.h"
#include "sound/snd_reports.h"
#include "support/audio_measure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using snd_test::RendererTest;

// The lag line goes to the debugger output, which writes only when asked to.
const bool g_DebugOutputOn = setenv("VANTOR_DEBUG_OUTPUT", "1", 1) == 0;

// The message boxes shown, as the box sink gives them.
std::vector<std::string> &Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
}

constexpr uint32_t kBytesPerSecond = 44100 * 4;
constexpr int32_t kLeadFloor = int32_t(kBytesPerSecond * 0.075f);

// Both channels of frame n of an endless looped sequence.
int16_t Sequence(uint64_t frame) { return int16_t(int32_t((frame % 5003) * 13 % 20000) - 10000); }

// The renderer's input: the looped sequence, or a fixed answer over a chunk of 0x55 bytes.
class SequenceNode : public SoundNode {
public:
    SequenceNode() { m_stFormat = {1, 16, 2, 44100}; }
    int32_t Connect(SoundNode *) override { return -1; }
    int32_t Reconnect(SoundNode *, int32_t) override { return 0; }
    int32_t Disconnect(int32_t) override { return 0; }
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *) override { return 0; }
    int32_t GetData(const SND_tdstRequest *request, uint32_t *frames, void *) override {
        auto *out = static_cast<int16_t *>(request->p_Buffer);
        if (m_lFixedResult >= 0) {
            std::memset(out, 0x55, request->ul_Count * 4);
            *frames = m_ulFixedFrames;
            return m_lFixedResult;
        }
        for (uint32_t f = 0; f < request->ul_Count; ++f) out[f * 2] = out[f * 2 + 1] = Sequence(m_ullFrame++);
        *frames = request->ul_Count;
        return SND_C_Data;
    }
    uint64_t m_ullFrame = 0;
    int32_t m_lFixedResult = -1;
    uint32_t m_ulFixedFrames = 0;
};

class StreamTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        ASSERT_EQ(m_Renderer->Connect(&m_Input), 0);
    }
    void TearDown() override {
        m_Renderer->Disconnect(0);
        RendererTest::TearDown();
    }
    // Renders, then ticks; the left channel of what was heard is kept.
    int32_t Step(uint32_t frames) {
        std::vector<int16_t> out = Render(frames);
        for (uint32_t f = 0; f < frames; ++f) m_Heard.push_back(out[f * 2]);
        return m_Renderer->StreamTick();
    }
    // The first chunk is written once the play cursor comes round towards the ring's start.
    void StartStreaming() {
        for (int guard = 0; guard < 100 && m_Renderer->m_ulWrittenPosition == 0; ++guard) ASSERT_EQ(Step(441), 1);
        ASSERT_NE(m_Renderer->m_ulWrittenPosition, 0u);
    }
    uint32_t WriteCursor() {
        uint32_t play = 0, write = 0;
        m_Renderer->GetStreamingBuffer()->GetCurrentPosition(&play, &write);
        return write;
    }
    uint32_t Ring() { return m_Renderer->GetStreamingBuffer()->Size(); }
    SequenceNode m_Input;
    std::vector<int16_t> m_Heard;
};

TEST_F(StreamTest, ATickWhoseCursorDidNotMoveWritesNothing) {
    StartStreaming();
    const uint32_t written = m_Renderer->m_ulWrittenPosition;
    const uint64_t pulled = m_Input.m_ullFrame;
    EXPECT_EQ(m_Renderer->StreamTick(), 0);
    EXPECT_EQ(m_Renderer->m_ulWrittenPosition, written);
    EXPECT_EQ(m_Input.m_ullFrame, pulled);
}

TEST_F(StreamTest, FiveSecondsInUnevenStepsPlayTheInputWithoutAGap) {
    std::mt19937 random(1234);
    std::uniform_int_distribution<uint32_t> milliseconds(5, 30);
    m_Renderer->StreamTick();
    testing::internal::CaptureStderr();
    while (m_Heard.size() < 5 * 44100) Step(milliseconds(random) * 441 / 10);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Lag in RDSound3D"), std::string::npos);
    size_t start = 0;
    // Before the mix the ring's cleared bytes play (the device dithers them by a step or two); the
    // first chunk goes where the play cursor comes round to, less than a ring later.
    while (start < m_Heard.size() && std::abs(m_Heard[start]) < 100) ++start;
    ASSERT_LT(start, size_t(44100 * 4 / 10));
    size_t mismatches = 0, zeroRun = 0, longestZeroRun = 0;
    for (size_t i = start; i < m_Heard.size(); ++i) {
        if (std::abs(m_Heard[i] - Sequence(i - start)) > 2) ++mismatches;
        zeroRun = std::abs(m_Heard[i]) <= 2 ? zeroRun + 1 : 0;
        longestZeroRun = std::max(longestZeroRun, zeroRun);
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_LE(longestZeroRun, 44u); // under 1 ms
    // The latency is what was mixed ahead of the play cursor: at least the lead floor, at most the ring.
    EXPECT_GE(m_Renderer->GetLatency(), 75 * 65536 / 1000 - 1);
    EXPECT_LE(m_Renderer->GetLatency(), m_Renderer->GetBufferDuration());
}

// A stall of 200 ms (the driver moves on, the tick does not run) is seen at
// the next tick, also when the cursor wrapped around the ring meanwhile.
TEST_F(StreamTest, AStallPrintsTheLagLineOnceAndRestartsAtTheDriversChunk) {
    StartStreaming();
    for (bool acrossTheEnd : {false, true}) {
        SCOPED_TRACE(acrossTheEnd ? "across the ring's end" : "inside the ring");
        // A cursor jump (the device's first queue, the last stall) made the lead large; it shrinks back to
        // 75 ms within 1000 ticks.
        for (int i = 0; i < 1100; ++i) Step(441);
        ASSERT_EQ(m_Renderer->m_lLead, kLeadFloor);
        // Ticks until the write cursor sits where 200 ms more pass the ring's end, or do not.
        for (int guard = 0; guard < 1000; ++guard) {
            uint32_t cursor = WriteCursor();
            bool nearEnd = cursor > Ring() - kBytesPerSecond / 10;
            bool early = cursor < Ring() / 4;
            if (acrossTheEnd ? nearEnd : early) break;
            Step(441);
        }
        const uint32_t before = WriteCursor();
        Render(44100 / 5);
        const uint32_t write = WriteCursor();
        EXPECT_EQ(write < before, acrossTheEnd);
        testing::internal::CaptureStderr();
        ASSERT_EQ(m_Renderer->StreamTick(), 1);
        std::string printed = testing::internal::GetCapturedStderr();
        size_t line = printed.find("Lag in RDSound3D tool buffer Driver:");
        ASSERT_NE(line, std::string::npos);
        EXPECT_EQ(printed.find("Lag in RDSound3D", line + 1), std::string::npos);
        const uint32_t restart = write - write % 1024;
        EXPECT_EQ(m_Renderer->m_ulMixPosition, m_Renderer->m_ulWritePosition);
        EXPECT_GE(int32_t((m_Renderer->m_ulWrittenPosition + Ring() - restart) % Ring()), kLeadFloor);
        // The next ticks go on without lag.
        testing::internal::CaptureStderr();
        for (int i = 0; i < 20; ++i) Step(441);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST_F(StreamTest, AChunkKeepsWhatTheInputWroteOnlyForSomeAnswers) {
    struct Case {
        int32_t result;
        bool zeroedTail;
    };
    for (Case c : {Case{SND_C_DataPaused, true}, Case{SND_C_DataEnded, true}, Case{SND_C_DataLast, true},
                   Case{SND_C_DataNotReady, true}, Case{SND_C_DataSilence, false}, Case{SND_C_DataNearEnd, false}}) {
        SCOPED_TRACE(c.result);
        m_Input.m_lFixedResult = c.result;
        m_Input.m_ulFixedFrames = 100; // of 256 frames of 16-bit stereo
        const uint8_t *chunk = m_Renderer->m_pMixRing + m_Renderer->m_ulMixPosition;
        m_Renderer->MixChunks(1);
        for (int i : {0, 399}) EXPECT_EQ(chunk[i], 0x55);
        for (int i : {400, 700, 1023}) EXPECT_EQ(chunk[i], c.zeroedTail ? 0 : 0x55);
    }
}

TEST_F(StreamTest, TheLeadNeverFallsUnderTheFloorAndShrinksAtMostOncePerThousandTicks) {
    m_Renderer->StreamTick();
    std::vector<size_t> shrinks;
    int32_t lead = 0;
    for (size_t tick = 0; tick < 3500; ++tick) {
        // A jerky driver first (50 ms steps), then a steady 10 ms.
        Step(tick < 40 ? 2205 : 441);
        ASSERT_GE(m_Renderer->m_lLead, kLeadFloor);
        if (m_Renderer->m_lLead < lead) shrinks.push_back(tick);
        lead = m_Renderer->m_lLead;
    }
    ASSERT_FALSE(shrinks.empty()); // the lead grew for the jerky part and came back
    for (size_t i = 1; i < shrinks.size(); ++i) EXPECT_GE(shrinks[i] - shrinks[i - 1], 1000u);
}

TEST_F(StreamTest, OnlyConnectionZeroDisconnectsAndOnlyOnce) {
    EXPECT_EQ(m_Renderer->Disconnect(1), 0);
    EXPECT_EQ(m_Renderer->Disconnect(0), 1);
    EXPECT_EQ(m_Renderer->Disconnect(0), 0);
    EXPECT_EQ(m_Renderer->Connect(&m_Input), 0);
    EXPECT_EQ(m_Renderer->Connect(&m_Input), -1); // one input at a time
}

class DeviceStartTest : public RendererTest {
protected:
    DeviceStartTest() { m_MakeRenderer = false; }
};

TEST_F(DeviceStartTest, TheStreamingBufferHoldsWholeChunksOfFourTenthsOfASecond) {
    struct Case {
        SND_tdstOutputFormat format;
        uint32_t bytes; // 0: the creation fails
    };
    const SND_tdstInitStruct start{nullptr, nullptr, nullptr};
    snd_test::Reports reports;
    for (Case c : {Case{{1, 16, 2, 44100}, 69632}, Case{{1, 16, 1, 22050}, 17408}, Case{{1, 8, 2, 44100}, 0},
                   Case{{1, 16, 3, 44100}, 0}, Case{{0, 16, 2, 44100}, 0}}) {
        SCOPED_TRACE(testing::Message() << c.format.uw_Bits << " bits, " << c.format.uw_Channels << " channels, tag "
                                        << c.format.ul_Tag << ", " << c.format.ul_Rate << " Hz");
        RDSound3D *made = nullptr;
        ASSERT_EQ(RDSound3D::Create(&made, &c.format, &start), c.bytes ? 0 : -1);
        if (!c.bytes) {
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(RD_fn_pGetCurrentRenderer(), nullptr);
            continue;
        }
        EXPECT_EQ(RD_fn_pGetCurrentRenderer(), made);
        EXPECT_EQ(made->GetStreamingBuffer()->Size(), c.bytes);
        EXPECT_EQ(SNDITF_GetOutputDevice(), made->GetDevice()); // the movie player's device
        uint32_t status = 0;
        made->GetStreamingBuffer()->GetStatus(&status);
        EXPECT_EQ(status, plat::audio::DSBSTATUS_PLAYING | plat::audio::DSBSTATUS_LOOPING);
        EXPECT_TRUE(reports.m_List.empty()); // every device call of the start succeeded
        RDSound3D::Stop(&made);
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(RD_fn_pGetCurrentRenderer(), nullptr);
        EXPECT_EQ(SNDITF_GetOutputDevice(), nullptr);
    }
}

TEST_F(DeviceStartTest, ADeviceThatDoesNotOpenIsRetriedWhileThePromptAnswersRetry) {
    std::vector<std::string> &boxes = Boxes();
    boxes.clear();
    plat::SetMessageBoxSink([](const char *line) { Boxes().push_back(line); });
    setenv("VANTOR_MSGBOX_ANSWERS", "retry,cancel", 1);
    auto *renderer = new RDSound3D;
    const SND_tdstOutputFormat format{1, 16, 2, 1}; // no device renders at 1 Hz
    ASSERT_EQ(renderer->SetFormat(&format), 1);
    EXPECT_EQ(renderer->Start(&format, nullptr, true), -1);
    unsetenv("VANTOR_MSGBOX_ANSWERS");
    plat::SetMessageBoxSink(nullptr);
    EXPECT_EQ(renderer->GetDevice(), nullptr);
    RDSound3D::Stop(&renderer);
    std::vector<std::string> answers;
    for (const std::string &line : boxes)
        if (line.rfind("answer: ", 0) == 0) answers.push_back(line);
    EXPECT_EQ(answers, (std::vector<std::string>{"answer: retry", "answer: cancel"}));
}

} // namespace
