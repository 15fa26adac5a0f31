// Banks of samples the device plays, loaded through the renderer on a
// loopback device: their buffers are made and filled over several frames of
// the bank loader's polls.
#include "sound/library/SNDbank.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDoptions.h"
#include "sound/library/SNDproject.h"
#include "sound/sound_interface.h"
#include "sound/tool/RDstatic.h"

#include "sound/snd_data_fixture.h"
#include "support/temp_folder.h"

#include <cstring>
#include <functional>

namespace {

using namespace datakit;
using snd_test::Pattern;

class BankRendererTest : public snd_test::SoundDataTest {
protected:
    void SetUp() override {
        SoundDataTest::SetUp();
        SND_fn_vSetSoftDirectory(m_Folder.Path().c_str());
        SND_fn_vInitOptions();
        SND_SetRendererOps(nullptr); // the renderer's own
        std::unique_ptr<plat::audio::Device> device;
        ASSERT_EQ(plat::audio::Device::Open(&device, true, 44100), plat::audio::DS_OK);
        SND_tdstOutputFormat format{1, 16, 2, 44100};
        ASSERT_EQ(RDSound3D::Adopt(&m_Renderer, &format, std::move(device)), 0);
        ProjectFile project;
        project.m_Kind = "BANK";
        PutProject(project);
        ASSERT_EQ(SND_fn_bLoadProjectSnd("gamesnd"), 1);
    }
    void TearDown() override {
        SoundDataTest::TearDown(); // the project's records go back to the renderer first
        RDSound3D::Stop(&m_Renderer);
    }
    // Two device samples of 100,000 bytes with `pairs` buffer pairs each, in one resident sub-block.
    void PutBank(const std::string &name, int32_t pairs) {
        BankFile bank;
        for (int32_t i = 0; i < 2; ++i) {
            StoredSample sample;
            sample.m_Id = 10 + i;
            sample.m_Offset = uint32_t(i) * 100000;
            sample.m_AttackBytes = 100000;
            sample.m_AttackSamples = 50000;
            sample.m_BufferPairs = pairs;
            bank.m_Resources.push_back(BuildSampleRecord(sample));
        }
        bank.m_SubBlocks = {{0, Pattern(200000, 5)}};
        Put(name + ".sb0", BuildBank(bank));
    }
    static int32_t FramesUntil(const std::function<bool()> &done) {
        for (int32_t frame = 1; frame <= 1000; ++frame) {
            SND_fn_vUpdateBankLoading();
            if (done()) return frame;
        }
        return -1;
    }
    TempFolder m_Folder;
    RDSound3D *m_Renderer = nullptr;
};

TEST_F(BankRendererTest, DeviceSamplesGetTheirBuffersFilledOverSeveralFrames) {
    PutBank("plain", 0);
    PutBank("paired", 2);
    SND_tdstBank *plain = SND_fn_hLoadBankSnd("plain");
    int32_t plainFrames = FramesUntil([&] { return plain->l_Status == SND_C_BankLoaded; });
    ASSERT_GT(plainFrames, 0);
    SND_tdstBank *paired = SND_fn_hLoadBankSnd("paired");
    int32_t pairedFrames = FramesUntil([&] { return paired->l_Status == SND_C_BankLoaded; });
    ASSERT_GT(pairedFrames, 0);
    // Four pairs, each of two write steps of at most 66,688 bytes and the steps around them.
    EXPECT_GE(pairedFrames - plainFrames, 8);
    Bytes data = Pattern(200000, 5);
    for (int32_t i = 0; i < 2; ++i) {
        SND_tdstSampleRecord &sample = paired->p_Resources[i].st_Sample;
        EXPECT_EQ(sample.l_Loaded, 1);
        ASSERT_EQ(sample.l_BufferPairCount, 2);
        for (int32_t p = 0; p < 2; ++p) {
            RD_tdstBufferPair *pair = static_cast<RD_tdstBufferPair **>(sample.p_BufferPairs)[p];
            ASSERT_NE(pair, nullptr);
            void *first, *second;
            uint32_t firstBytes, secondBytes;
            ASSERT_EQ(pair->st_Attack.p_Buffer->Lock(0, 100000, &first, &firstBytes, &second, &secondBytes),
                      plat::audio::DS_OK);
            EXPECT_EQ(std::memcmp(first, data.data() + i * 100000, 100000), 0);
        }
    }
    EXPECT_EQ(plain->p_Resources[0].st_Sample.l_BufferPairCount, 0);
}

} // namespace
