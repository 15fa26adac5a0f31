// The two sound locks from two threads as the game and the renderer's tick
// take them: one thread the sound lock then the tool lock, the other the tool
// lock only. Run under ThreadSanitizer.
#include "sound/library/SNDthread.h"
#include "sound/library/SNDtool.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(SoundLocksThreads, GameAndTickShareTheToolLock) {
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    SND_fn_vInitToolState();
    SND_tdstMttChannelSource source{"Music", 1};
    SND_fn_vSetMttChannelListTool(&source, 1);
    SND_tdstMttChannel *channel = SND_fn_pstFindMttChannelTool(1);
    int shared = 0;
    std::thread game([&] {
        for (int i = 0; i < 20000; ++i) {
            SND_tdstSoundLock sound;
            SND_tdstToolLock tool(__LINE__);
            ++shared;
            SND_fn_vSetMttChannelValueTool(i, i % 8, 1);
        }
    });
    std::thread tick([&] {
        for (int i = 0; i < 20000; ++i) {
            SND_tdstToolLock tool(__LINE__);
            ++shared;
            if (channel->l_ValueCount) (void)channel->p_Values[channel->l_ValueCount - 1];
        }
    });
    game.join();
    tick.join();
    EXPECT_EQ(shared, 40000);
    EXPECT_EQ(channel->l_ValueCount, 8);
    SND_fn_vFreeToolState();
    SND_fn_vDesInitThreadSnd();
}

} // namespace
