// The renderer's thread on the default output (OpenAL Soft's null driver in
// tests): its start and stop against the game thread's locks and voices.
// Run under ThreadSanitizer.
#include "sound/library/SNDgroups.h"
#include "sound/library/SNDthread.h"
#include "sound/library/SNDtool.h"
#include "sound/tool/RDrenderer.h"
#include "sound/tool/SNDdeferred.h"
#include "sound/tool/SNDmanager.h"

#include "sound/snd_renderer_fixture.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// OpenAL Soft is not built for ThreadSanitizer: its mixer thread and the
// calls into it synchronise through atomics the sanitizer cannot see.
extern "C" const char *__tsan_default_suppressions() { return "called_from_lib:libopenal.so.1\n"; }

namespace {

using namespace std::chrono_literals;
using snd_test::RendererTest;

const SND_tdstOutputFormat kFormat{1, 16, 2, 44100};
const SND_tdstInitStruct kStart{nullptr, nullptr, nullptr};

// Waits up to two seconds for a condition.
template <class Condition> bool Eventually(Condition condition) {
    for (auto end = std::chrono::steady_clock::now() + 2s; std::chrono::steady_clock::now() < end;) {
        if (condition()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return condition();
}

// An input that counts its pulls and gives silence.
class CountingNode : public SoundNode {
public:
    CountingNode() { m_stFormat = kFormat; }
    int32_t Connect(SoundNode *) override { return -1; }
    int32_t Reconnect(SoundNode *, int32_t) override { return 0; }
    int32_t Disconnect(int32_t) override { return 0; }
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *) override { return 0; }
    int32_t GetData(const SND_tdstRequest *, uint32_t *frames, void *) override {
        ++m_Pulls;
        *frames = 0;
        return SND_C_DataEnded;
    }
    std::atomic<uint64_t> m_Pulls{0};
};

std::atomic<int> g_DeferredRuns{0};
void CountRun(int32_t) { ++g_DeferredRuns; }

class RendererThreadTest : public RendererTest {
protected:
    RendererThreadTest() { m_MakeRenderer = false; }
};

// A voice whose sound ended is freed by the manager when asked about it
// (is playing or update answers 0), so its player must not stop it again.
// The voice thread keeps to that, and plays a sound short enough (10 ms) for
// one tick to mix it whole: every fourth voice is left to end.
TEST_F(RendererThreadTest, StartsAndStopsWhileAnotherThreadPlaysVoices) {
    // A software sample, filled by a renderer of the test's own that ends before the loop.
    MakeRenderer();
    datakit::StoredSample stored;
    stored.m_Id = 1;
    stored.m_SoftwareMixed = 1;
    stored.m_Encoding = 1;
    stored.m_AttackSamples = 441;
    stored.m_AttackBytes = 882;
    auto *sample = reinterpret_cast<SoundResource *>(Sample(stored, ToneBytes(441, kRate, 441)));
    RDSound3D::Stop(&m_Renderer);

    std::atomic<bool> done{false};
    std::atomic<int> played{0}, ended{0};
    // Held by the game thread to end the manager, and by the voice thread
    // while a voice plays out: the renderer's tick waits for the sound lock
    // after its mix, so that voice is waited for without it.
    std::mutex lifetime;
    std::thread voices([&] {
        SoundPlayParams params = snd_test::FlatParams();
        while (!done) {
            if (played % 4 == 3) {
                std::lock_guard alive(lifetime);
                SND_tdhToolVoice voice = SND_fn_hPlayTool(sample, &params, 0);
                if (voice == SND_C_NoToolVoice) continue;
                ++played;
                if (Eventually([&] { return !SND_gst_ToolVoiceOps.p_fn_IsPlaying(voice); })) ++ended;
                else SND_gst_ToolVoiceOps.p_fn_Stop(voice);
                continue;
            }
            // One sound-lock scope per voice: the manager (and its voices) cannot end inside it.
            SND_tdstSoundLock lock;
            SND_tdhToolVoice voice = SND_fn_hPlayTool(sample, &params, 0);
            if (voice == SND_C_NoToolVoice) continue;
            ++played;
            std::this_thread::sleep_for(1ms);
            params.r_Volume = -6 * SND_C_One;
            if (SND_gst_ToolVoiceOps.p_fn_Update(voice, &params)) SND_gst_ToolVoiceOps.p_fn_Stop(voice);
        }
    });
    for (int round = 0; round < 100; ++round) {
        {
            SND_tdstSoundLock lock;
            ASSERT_EQ(SND_fn_bInitTool(&kStart), 1);
            ASSERT_NE(SND_fn_pGetManagerRendererSnd(), nullptr);
        }
        // Every other round stops at once, before the thread's first tick.
        if (round % 2) std::this_thread::sleep_for(15ms);
        std::lock_guard alive(lifetime);
        SND_tdstSoundLock lock;
        SND_fn_vDesInitTool();
        ASSERT_EQ(RD_fn_pGetCurrentRenderer(), nullptr);
    }
    done = true;
    voices.join();
    EXPECT_GT(played.load(), 0);
    EXPECT_GT(ended.load(), 0);
    EXPECT_EQ(SND_fn_lGetDeferredCallCountSnd(), 0);
}

TEST_F(RendererThreadTest, AStopWhileTheTickWaitsForTheToolLockReturnsAndTheTickTouchesNothingAfter) {
    CountingNode input;
    RDSound3D *renderer = nullptr;
    ASSERT_EQ(RDSound3D::Create(&renderer, &kFormat, &kStart), 0);
    {
        SND_tdstToolLock hold(__LINE__);
        ASSERT_EQ(renderer->Connect(&input), 0);
    }
    // The null driver's cursor moves in real time: the tick pulls once the play cursor comes round.
    ASSERT_TRUE(Eventually([&] { return input.m_Pulls > 0; }));
    SND_tdstToolLock hold(__LINE__);
    std::this_thread::sleep_for(30ms); // a tick or more now waits for the lock
    const uint64_t pulls = input.m_Pulls;
    RDSound3D::Stop(&renderer);
    EXPECT_EQ(renderer, nullptr);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(input.m_Pulls.load(), pulls);
}

TEST_F(RendererThreadTest, NoDeferredCallRunsAfterTheStop) {
    g_DeferredRuns = 0;
    RDSound3D *renderer = nullptr;
    ASSERT_EQ(RDSound3D::Create(&renderer, &kFormat, &kStart), 0);
    SND_fn_vEnqueueDeferredCallSnd(CountRun, 0);
    ASSERT_TRUE(Eventually([] { return g_DeferredRuns == 1; })); // the tick runs them
    {
        SND_tdstSoundLock lock; // the tick cannot run the calls queued now
        SND_tdstToolLock hold(__LINE__);
        for (int i = 0; i < 5; ++i) SND_fn_vEnqueueDeferredCallSnd(CountRun, i);
        std::this_thread::sleep_for(30ms);
        RDSound3D::Stop(&renderer);
        EXPECT_EQ(SND_fn_lGetDeferredCallCountSnd(), 0);
    }
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(g_DeferredRuns.load(), 1);
}

} // namespace
