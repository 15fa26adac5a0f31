// Static buffers: the stepped buffer write, the attack and loop buffers a
// sample gets, and the preparation jobs.
#include "sound/tool/RDstatic.h"
#include "sound/tool/RDvoices.h"

#include "sound/snd_renderer_fixture.h"
#include "sound/snd_reports.h"

#include <cstring>

namespace {

using namespace plat::audio;
using snd_test::RendererTest;

// Writes known bytes into static device buffers and reads them back: by a write polled by hand, by
// buffer pairs made from a record, and by a preparation job that fills a resource's own pairs.
// Bytes supplies the pattern; its i / 251 term keeps it from repeating every 256 bytes, so a piece
// copied to the wrong offset is noticed. Looping turns attack and loop sizes into a record, and
// Contents reads a buffer back for comparison. Pairs a test makes directly it also destroys, while
// preallocated ones stay with their resource.
std::vector<uint8_t> Bytes(uint32_t size) {
    std::vector<uint8_t> bytes(size);
    for (uint32_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 13 + i / 251);
    return bytes;
}

std::vector<uint8_t> Contents(RD_tdstBuffer &buffer) {
    void *first, *second;
    uint32_t firstBytes, secondBytes;
    // A lock from offset 0 over the full size does not wrap, so the first piece is the whole
    // buffer and the second is ignored.
    EXPECT_EQ(buffer.p_Buffer->Lock(0, buffer.p_Buffer->Size(), &first, &firstBytes, &second, &secondBytes), DS_OK);
    auto *bytes = static_cast<uint8_t *>(first);
    return {bytes, bytes + firstBytes};
}

TEST_F(RendererTest, ALargeBufferIsWrittenInStepsOfAtMost66688Bytes) {
    std::unique_ptr<Buffer> made;
    ASSERT_EQ(m_Renderer->GetDevice()->CreateBuffer({1, kRate, 16}, 100000, false, &made), DS_OK);
    RD_tdstBuffer buffer{};
    ASSERT_EQ(buffer.Init(std::move(made), 0, 0), 1);
    std::vector<uint8_t> data = Bytes(100000);
    RD_tdstBufferWrite *write = RD_fn_pStartBufferWrite(&buffer, data.data(), 100000);
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(RD_fn_lPollBufferWrite(write), 2);
    // The handle may be read here because the poll answered 2, which means the write goes on.
    EXPECT_EQ(write->ul_Copied1, 66688u);
    EXPECT_EQ(write->l_State, 1);
    EXPECT_EQ(RD_fn_lPollBufferWrite(write), 3); // the other 33,312 and the unlock: the handle is gone
    EXPECT_EQ(Contents(buffer), data);
    buffer.Release();

    snd_test::Reports reports;
    // A null handle answers 0, a value apart from the 1, 2 and 3 of a real write, and is reported.
    EXPECT_EQ(RD_fn_lPollBufferWrite(nullptr), 0);
    EXPECT_TRUE(reports.Has(8, "Invalid async DirectSound buffer write data handle."));
    EXPECT_EQ(m_Renderer->PollResourcePreparation(nullptr), 0);
}

class StaticBufferTest : public RendererTest {
protected:
    SND_tdstSampleRecord *Looping(uint16_t channels, uint32_t rate, uint32_t attack, uint32_t loop, int32_t is3D = 1) {
        datakit::StoredSample stored;
        stored.m_Id = int32_t(m_Records.size() + 1);
        stored.m_3D = is3D;
        stored.m_Channels = channels;
        stored.m_Rate = rate;
        stored.m_BytesPerSecond = rate * 2 * channels;
        // A loop of 0 bytes makes a sample that plays once.
        stored.m_Looping = loop ? 1 : 0;
        stored.m_AttackBytes = attack;
        // Bytes to frames: 40,000 bytes of 16-bit stereo are 10,000 frames.
        stored.m_AttackSamples = attack / 2 / channels;
        stored.m_LoopBytes = loop;
        stored.m_LoopSamples = loop / 2 / channels;
        return Sample(stored, Bytes(attack + loop));
    }
};

TEST_F(StaticBufferTest, TheAttackBufferHoldsTheAttackAndUpToAFifthOfASecondOfTheLoop) {
    struct Case {
        uint32_t attack, loop, attackBuffer;
    } cases[] = {
        {8000, 40000, 8000 + 8820}, // 22,050 Hz mono: 44,100 bytes a second
        {8000, 4000, 12000},        // a loop shorter than 0.2 s: the whole of it
    };
    for (const Case &c : cases) {
        SND_tdstSampleRecord *sample = Looping(1, 22050, c.attack, c.loop);
        RD_tdstBufferPair *pair = RD_fn_pMakeBufferPair(m_Renderer, sample, 0);
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->st_Attack.p_Buffer->Size(), c.attackBuffer);
        EXPECT_EQ(pair->st_Loop.p_Buffer->Size(), c.loop);
        // The size counts the sample's bytes once: 48,000 in the first case, although the two
        // buffers together hold 56,820.
        EXPECT_EQ(pair->ul_Size, c.attack + c.loop);
        EXPECT_EQ(pair->l_Preallocated, 0);
        std::vector<uint8_t> data = Bytes(c.attack + c.loop);
        EXPECT_EQ(Contents(pair->st_Attack), std::vector<uint8_t>(data.begin(), data.begin() + c.attackBuffer));
        // The loop buffer starts at the end of the attack, so the loop's first bytes are in both
        // buffers.
        EXPECT_EQ(Contents(pair->st_Loop), std::vector<uint8_t>(data.begin() + c.attack, data.end()));
        EXPECT_EQ(pair->st_Attack.l_3D, 1);
        RD_fn_vDestroyBufferPair(pair);
    }
    // Not looping: one buffer with the whole sample.
    SND_tdstSampleRecord *once = Looping(1, 22050, 30000, 0);
    // The last argument comes back as the pair's l_Preallocated.
    RD_tdstBufferPair *pair = RD_fn_pMakeBufferPair(m_Renderer, once, 1);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->st_Attack.p_Buffer->Size(), 30000u);
    EXPECT_EQ(pair->st_Loop.p_Buffer, nullptr);
    EXPECT_EQ(pair->l_Preallocated, 1);
    RD_fn_vDestroyBufferPair(pair);
}

TEST_F(StaticBufferTest, AStereoSampleFlaggedThreeDimensionalGetsATwoDimensionalBufferWithPan) {
    SND_tdstSampleRecord *stereo = Looping(2, 44100, 40000, 0, 1);
    RD_tdstBufferPair *pair = RD_fn_pMakeBufferPair(m_Renderer, stereo, 0);
    ASSERT_NE(pair, nullptr);
    // Two channels outweigh the record's 3D flag.
    EXPECT_EQ(pair->st_Attack.l_3D, 0);
    // Pan works only on a buffer without 3D control, so this call succeeding confirms the choice.
    EXPECT_EQ(pair->st_Attack.SetPan(-602), DS_OK);
    RD_fn_vDestroyBufferPair(pair);
}

TEST_F(StaticBufferTest, APreparationMakesThePreallocatedPairsOverSeveralPolls) {
    datakit::StoredSample stored;
    stored.m_Id = 3;
    stored.m_AttackBytes = 200000;
    stored.m_AttackSamples = 100000;
    stored.m_BufferPairs = 2;
    datakit::Bytes record = datakit::BuildSampleRecord(stored);
    std::vector<uint8_t> data = Bytes(200000);
    SoundResource &resource = m_Records.emplace_back();
    std::memset(&resource, 0, sizeof resource);
    resource.st_Sample.st_Part.p_Data = data.data();
    RD_tdstPreparation *job = m_Renderer->StartResourcePreparation(record.data(), &resource.st_Sample);
    ASSERT_NE(job, nullptr);
    // Starts at 1 to count the last poll, the one that does not answer 2 and so ends the loop.
    int polls = 1;
    while (m_Renderer->PollResourcePreparation(job) == 2) ++polls;
    // One pair takes three steps, since two cover only 133,376 bytes. Two pairs take six, and the
    // job needs at least one poll beyond the copying.
    EXPECT_GT(polls, 6); // 200,000 bytes a pair, at most 66,688 a step
    SND_tdstSampleRecord &sample = resource.st_Sample;
    ASSERT_EQ(sample.l_BufferPairCount, 2);
    auto **pairs = static_cast<RD_tdstBufferPair **>(sample.p_BufferPairs);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(pairs[i], nullptr);
        EXPECT_EQ(pairs[i]->l_Preallocated, 1);
        EXPECT_EQ(Contents(pairs[i]->st_Attack), data);
    }
    EXPECT_EQ(sample.p_HardwareData, data.data());
    EXPECT_EQ(sample.ul_AttackSamples, 100000u); // bytes >> channels for a device sample
    // The test marks the resource as loaded by hand before it starts a voice on it.
    resource.st_Header.l_Loaded = 1;
    // A voice takes a preallocated pair before anything else.
    SoundPlayParams params = snd_test::FlatParams();
    int32_t voice = RD_gst_DirectVoiceOps.p_fn_Start(&resource, &params, 0);
    ASSERT_NE(voice, -1);
    EXPECT_EQ(RD_fn_pGetVoice(voice)->p_Pair, pairs[0]);
    RD_gst_DirectVoiceOps.p_fn_Stop(voice);
    // Stopping the voice frees the pair for the next one without destroying it.
    EXPECT_EQ(pairs[0]->l_InUse, 0);
    EXPECT_EQ(m_Renderer->m_stCache.p_Head, nullptr); // a preallocated pair stays with its resource
}

} // namespace
