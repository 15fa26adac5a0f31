// The deferred call queue from the renderer's side and the game's side at
// once: one thread enqueues under the tool lock while another runs and cancels.
// Run under ThreadSanitizer.
#include "sound/library/SNDthread.h"
#include "sound/tool/SNDdeferred.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

std::atomic<int32_t> g_TsanRuns{0};
void CountRun(int32_t) { ++g_TsanRuns; }

TEST(SoundDeferredThreads, EnqueueRunAndCancelShareTheQueue) {
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    constexpr int kCalls = 5000;
    std::thread tick([] {
        for (int i = 0; i < kCalls; ++i) {
            SND_tdstToolLock tool(__LINE__);
            SND_fn_vEnqueueDeferredCallSnd(CountRun, i % 2);
        }
    });
    std::thread game([] {
        for (int i = 0; i < kCalls / 10; ++i) {
            SND_fn_vRunDeferredCallsSnd();
            SND_tdstSoundLock sound;
            SND_tdstToolLock tool(__LINE__);
            SND_fn_vCancelDeferredCallsSnd(1);
        }
    });
    tick.join();
    game.join();
    int32_t left = SND_fn_lGetDeferredCallCountSnd();
    SND_fn_vCancelDeferredCallsSnd(1);
    int32_t odd = left - SND_fn_lGetDeferredCallCountSnd();
    SND_fn_vRunDeferredCallsSnd();
    EXPECT_EQ(SND_fn_lGetDeferredCallCountSnd(), 0);
    EXPECT_GE(g_TsanRuns.load(), kCalls / 2); // every even call ran; odd ones ran or were cancelled
    EXPECT_LE(g_TsanRuns.load() + odd, kCalls);
    SND_fn_vDesInitThreadSnd();
}

} // namespace
