// Readers pulled on one thread (the renderer's tick, under the tool lock)
// while another opens and destroys stream readers, which changes the
// streaming register. Run under ThreadSanitizer.
#include "sound/library/SNDthread.h"
#include "sound/library/SNDtool.h"
#include "sound/tool/SNDreader.h"

#include "support/snd_memory_disk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// The tick thread pulls two long-lived readers under the tool lock while this thread creates and
// releases a third, 300 times over. Both sides take the tool lock, which is what keeps the pulls
// and the register changes apart.
TEST(SoundReaderThreads, TickPullsWhileTheGameOpensAndDestroysReaders) {
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    SND_fn_vInitToolState();
    // Far above the two streams alive at once, so the limit does not refuse a Create here.
    SND_fn_vSetMaxStreamsTool(1000);
    snd_test::MemoryDisks disks;
    disks.m_Disks["sound/sound"] = {{"loop.bin", std::vector<uint8_t>(4096, 9)}};
    snd_test::InstallMemoryDisks(&disks);
    SND_tdstSampleRecord record{};
    record.l_Id = 7;
    record.l_Kind = TYPE_SAMPLE;
    auto *resource = reinterpret_cast<SND_tdstResourceHeader *>(&record);
    SoundPartDesc streamed{};
    streamed.l_Streamed = 1;
    std::strcpy(streamed.sz_FileName, "loop.bin");
    streamed.ul_ReadAhead = 1024;
    streamed.ul_Length = 4096;
    std::vector<uint8_t> data(4096, 3);
    SoundPartDesc memory{};
    memory.p_Data = data.data();
    memory.ul_Length = 4096;

    SStream *pulled = nullptr;
    SMemory *inMemory = nullptr;
    ASSERT_EQ(SStream::Create(&streamed, resource, &pulled), 0);
    ASSERT_EQ(SMemory::Create(&memory, resource, &inMemory), 0);
    std::atomic<bool> done{false};
    std::thread tick([&] {
        uint8_t buffer[256];
        while (!done) {
            SND_tdstToolLock lock(__LINE__);
            for (SoundNode *reader : {static_cast<SoundNode *>(pulled), static_cast<SoundNode *>(inMemory)}) {
                // Both parts hold 4096 bytes, so the in-memory one gives its last data on the
                // sixteenth pull of 256 and then starts again from 0.
                SND_tdstRequest request{sizeof buffer, buffer};
                uint32_t got = 0;
                if (reader->GetBytes(&request, &got, nullptr) == SND_C_DataLast) {
                    // A part ends inside the pull: the next one is opened here.
                    if (reader == pulled) pulled->Open(&streamed);
                    else inMemory->SetPosByte(0);
                }
            }
        }
    });
    for (int i = 0; i < 300; ++i) {
        // The sound lock is taken before the tool lock, and both are held until the new reader is
        // released, so no pull runs between its creation and its end.
        SND_tdstSoundLock sound;
        SND_tdstToolLock tool(__LINE__);
        SStream *other = nullptr;
        if (SStream::Create(&streamed, resource, &other) == 0) SND_fn_vReleaseNode(other);
    }
    done = true;
    tick.join();
    // The tick thread has to be joined by now, since these releases take no lock.
    SND_fn_vReleaseNode(pulled);
    SND_fn_vReleaseNode(inMemory);
    EXPECT_EQ(SND_fn_lGetStreamingCountSnd(), 0);
    snd_test::RemoveMemoryDisks();
    SND_fn_vFreeToolState();
    SND_fn_vDesInitThreadSnd();
}

} // namespace
