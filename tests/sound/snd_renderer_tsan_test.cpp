// Sample preparation on the game thread (under the sound lock only) while
// the device renders on another thread: the audio layer's lock covers buffer
// creation, Lock and Unlock. Run under ThreadSanitizer.
#include "sound/library/SNDthread.h"
#include "sound/tool/RDstatic.h"

#include "sound/snd_renderer_fixture.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using snd_test::RendererTest;

TEST_F(RendererTest, ASampleIsPreparedWhileTheDeviceRenders) {
    datakit::StoredSample stored;
    stored.m_Id = 4;
    stored.m_AttackBytes = 150000;
    stored.m_AttackSamples = 75000;
    stored.m_BufferPairs = 3;
    datakit::Bytes record = datakit::BuildSampleRecord(stored);
    std::vector<uint8_t> data = ToneBytes(1000, kRate, 75000);
    std::atomic<bool> done{false};
    plat::audio::Device *device = m_Renderer->GetDevice();
    std::thread tick([&] {
        std::vector<int16_t> out(441 * 2);
        while (!done) device->Render(out.data(), 441);
    });
    for (int round = 0; round < 3; ++round) {
        SoundResource resource;
        std::memset(&resource, 0, sizeof resource);
        resource.st_Sample.st_Part.p_Data = data.data();
        int32_t status;
        {
            SND_tdstSoundLock lock;
            RD_tdstPreparation *job = m_Renderer->StartResourcePreparation(record.data(), &resource.st_Sample);
            ASSERT_NE(job, nullptr);
            while ((status = m_Renderer->PollResourcePreparation(job)) == 2) {}
        }
        EXPECT_EQ(status, 3);
        EXPECT_EQ(resource.st_Sample.l_BufferPairCount, 3);
        m_Renderer->ReleaseResource(&resource.st_Sample, 0);
    }
    done = true;
    tick.join();
}

} // namespace
