// The sound manager over a renderer on a loopback device: set-up, manager
// voices, transition sources, the renderer mode, and samples played through
// the whole library (in software through the mixer and the master
// resampler, on the device as hardware voices).
#include "sound/library/SNDgroups.h"
#include "sound/library/SNDtool.h"
#include "sound/tool/SNDdeferred.h"
#include "sound/tool/SNDmanager.h"
#include "sound/tool/SNDmanvoice.h"
#include "sound/tool/SNDmixer.h"
#include "sound/tool/SNDtransition.h"

#include "sound/snd_renderer_fixture.h"
#include "sound/snd_reports.h"
#include "support/audio_measure.h"
#include "tools/datakit/sound_codec_writer.h"

#include <cstring>

namespace {

using snd_test::FlatParams;
using snd_test::RendererTest;

// Plays synthetic samples through the sound library and checks both the audio that comes out and
// the manager's bookkeeping. Software samples hold values computed from id and frame, so what Mix
// pulls from the renderer's input can be compared frame for frame; hardware samples are tones,
// measured in what Render returns. The fixture makes the renderer first and then starts the tool
// on it with this zero-filled record. Mix also runs the deferred calls, so transition
// notifications arrive while a test pulls audio.
SND_tdstInitStruct g_StartRecord{}; // the library start record (no window)

class ManagerTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // Read after the base set-up has run, so a derived fixture has to clear the flag before
        // calling this SetUp.
        if (m_StartTool) StartTool();
    }
    void TearDown() override {
        ReleaseRecords();
        SND_fn_vDesInitTool(); // the manager takes its renderer with it
        // The renderer went with the manager, so the old pointer is stale; the base tear-down gets
        // whatever is current now, which is null after a normal stop.
        m_Renderer = RD_fn_pGetCurrentRenderer();
        RendererTest::TearDown();
    }
    // A failed ASSERT leaves only this function, not the test that called it, so m_Manager can
    // still be null when the caller goes on.
    void StartTool() {
        ASSERT_EQ(SND_fn_bInitTool(&g_StartRecord), 1);
        m_Manager = SND_fn_pstGetSoundManagerSnd();
        ASSERT_NE(m_Manager, nullptr);
    }
    // A 16-bit mono sample mixed in software, held in memory: frames of values from `first`, or of the given bytes.
    SoundResource *Software(int32_t id, uint32_t frames, uint32_t loopStart = 0, bool looping = false,
                            std::vector<uint8_t> bytes = {}, int32_t encoding = 1) {
        datakit::StoredSample stored;
        stored.m_Id = id;
        stored.m_SoftwareMixed = 1;
        stored.m_Encoding = encoding;
        stored.m_Looping = looping;
        // A looping sample is cut at loopStart: the attack plays once, then the loop part repeats.
        // With frames kRate / 2 and loopStart kRate / 5 the attack lasts 0.2 s and the loop 0.3 s.
        // A loopStart of 0 leaves no attack at all.
        stored.m_AttackSamples = looping ? loopStart : frames;
        // Two bytes a frame holds for 16-bit PCM only; a caller that passes encoded bytes must
        // correct the length in the returned resource.
        stored.m_AttackBytes = stored.m_AttackSamples * 2;
        stored.m_LoopSamples = looping ? frames - loopStart : 0;
        stored.m_LoopBytes = stored.m_LoopSamples * 2;
        if (bytes.empty()) {
            for (uint32_t f = 0; f < frames; ++f) {
                int16_t value = Value(id, f);
                bytes.push_back(uint8_t(value & 0xFF));
                // Low byte first. The cast to unsigned keeps the sign out of the shift: -2 is
                // 0xFFFE and is stored as FE FF.
                bytes.push_back(uint8_t(uint16_t(value) >> 8));
            }
        }
        return reinterpret_cast<SoundResource *>(Sample(stored, bytes));
    }
    SoundResource *Hardware(int32_t id, double hz, uint32_t frames) {
        datakit::StoredSample stored;
        stored.m_Id = id;
        stored.m_3D = 0;
        stored.m_AttackSamples = frames;
        stored.m_AttackBytes = frames * 2;
        return reinterpret_cast<SoundResource *>(Sample(stored, ToneBytes(hz, kRate, frames)));
    }
    // The remainder lies in 0 to 30000, so values stay within -15000 and 15000. Id 0x11 starts at
    // -4666 and goes on with 3253. Neighbouring frames differ by 7919 or by -22082, so a lost,
    // repeated or shifted frame shows up in a comparison, and the id term sets samples apart from
    // each other.
    static int16_t Value(int32_t id, uint32_t frame) {
        return int16_t(int32_t((frame * 7919u + uint32_t(id) * 104729u) % 30001u) - 15000);
    }
    // The left channel of the software mix: the master resampler pulled in chunks of 1024 bytes.
    std::vector<int16_t> Mix(uint32_t frames) {
        // Frames left from the previous call come first. If they already cover the request,
        // nothing is pulled and no deferred call runs.
        std::vector<int16_t> left = std::move(m_Carry);
        // 256 stereo frames of two 16-bit values, 1024 bytes.
        std::vector<int16_t> chunk(512);
        while (left.size() < frames) {
            SND_tdstRequest request{256, chunk.data()};
            uint32_t got = 0;
            int32_t code = m_Renderer->m_pInput->GetData(&request, &got, m_Renderer);
            // With these codes only the first `got` frames count. The buffer is reused from pull
            // to pull, so without the fill the tail would repeat the previous chunk.
            if (code == 1 || code == 2 || code == 4 || code == 6) std::fill(chunk.begin() + got * 2, chunk.end(), 0);
            for (uint32_t f = 0; f < 256; ++f) left.push_back(chunk[f * 2]);
            // Run after each chunk, as the frame update would between pulls, so that callbacks
            // queued while mixing have been made when Mix returns.
            SND_fn_vRunDeferredCallsSnd();
        }
        // Mix(300) with nothing carried pulls 512 frames and keeps 212. Carried frames were mixed
        // before any pause or stop that follows, so a test that expects silence right afterwards
        // has to ask for a multiple of 256.
        m_Carry.assign(left.begin() + frames, left.end()); // pulled already: the next call's first frames
        left.resize(frames);
        return left;
    }
    std::vector<int16_t> m_Carry;
    SND_tdstSoundManager *m_Manager = nullptr;
    bool m_StartTool = true;
};

TEST_F(ManagerTest, TheManagerSitsOnTheRendererWithTheMixerBelowTheMasterResampler) {
    EXPECT_EQ(m_Renderer->m_pInput, reinterpret_cast<SoundNode *>(m_Manager->p_MasterResampler));
    EXPECT_EQ(m_Manager->l_RendererConnection, 0);
    EXPECT_EQ(m_Manager->st_Format.ul_Rate, kRate);
    EXPECT_EQ(m_Manager->st_Hardware.ul_Budget, 20u);
    EXPECT_EQ(SND_fn_bProjectLoadedTool(), 1);
    SND_fn_vProjectUnloadedTool();
    SND_fn_vDesInitTool();
    EXPECT_EQ(SND_fn_pGetManagerRendererSnd(), nullptr); // the renderer goes with the manager
    // The pointer is stale from here; TearDown asks for the current renderer again.
    m_Renderer = nullptr;
    // Without a renderer the manager makes one on the default output (the null driver here), thread and all.
    ASSERT_EQ(SND_fn_bInitTool(&g_StartRecord), 1);
    RDSound3D *made = SND_fn_pGetManagerRendererSnd();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(RD_fn_pGetCurrentRenderer(), made);
    EXPECT_EQ(made->Running().load(), 1);
    EXPECT_EQ(made->GetStreamingBuffer()->Size(), 69632u);
    // TearDown stops the tool once more after this, so a stop with nothing running has to be
    // accepted.
    SND_fn_vDesInitTool();
    EXPECT_EQ(RD_fn_pGetCurrentRenderer(), nullptr);
}

class NoVoicesTest : public ManagerTest {
protected:
    // The order matters: both flags are cleared before the base set-up, and the options are
    // written before the renderer is made. The tool is left for the test to start, so m_Manager is
    // null until then.
    void SetUp() override {
        m_StartTool = false;
        m_MakeRenderer = false;
        ManagerTest::SetUp();
        WriteOptions("[Sound Manager Options]\r\nNB_AUDIBLE_VOICES=0\r\n");
        MakeRenderer();
    }
};

TEST_F(NoVoicesTest, ZeroAudibleVoicesAreReportedAndGiveABudgetOfZero) {
    // The collector has to exist before the tool starts, because the message comes during the
    // start.
    snd_test::Reports reports;
    StartTool();
    EXPECT_TRUE(reports.Has(8, "Number of voices is set to \"0\" in your .ini file!"));
    EXPECT_EQ(m_Manager->st_Hardware.ul_Budget, 0u);
}

TEST_F(ManagerTest, TheRendererModeGivesTheConversionType) {
    EXPECT_EQ(SND_fn_lGetConversionTypeSnd(), 0);
    EXPECT_EQ(SND_fn_lSetRendererModeTool(3), 1);
    EXPECT_EQ(m_Renderer->GetMode(), 3);
    EXPECT_EQ(SND_fn_lGetEffectiveRendererModeSnd(), 3);
    EXPECT_EQ(SND_fn_lGetConversionTypeSnd(), 2);
    // The call returns 1 even so: the requested mode becomes 2, while the effective mode, which
    // the conversion type follows, stays 3.
    EXPECT_EQ(SND_fn_lSetRendererModeTool(2), 1); // refused by the renderer: mode 3 stays
    EXPECT_EQ(SND_fn_lGetRequestedRendererModeSnd(), 2);
    EXPECT_EQ(SND_fn_lGetConversionTypeSnd(), 2);
    EXPECT_EQ(SND_fn_lSetRendererModeTool(1), 1);
    EXPECT_EQ(SND_fn_lGetConversionTypeSnd(), 0);
    EXPECT_EQ(SND_fn_bRecordRendererModeSnd(5), 0);
    EXPECT_EQ(SND_fn_lGetEffectiveRendererModeSnd(), 1);
}

TEST_F(ManagerTest, ALoopingSoftwareSamplePlaysThroughTheMixerAndStops) {
    SoundResource *sample = Software(0x11, kRate / 2, kRate / 5, true);
    SoundPlayParams params = FlatParams();
    SND_tdhToolVoice voice = SND_fn_hPlayTool(sample, &params, 0);
    ASSERT_NE(voice, SND_C_NoToolVoice);
    EXPECT_EQ(voice->l_SourceKind, SND_C_StreamVoice);
    EXPECT_NE(voice->l_Key, -1);
    std::vector<int16_t> heard = Mix(256 * 172); // whole chunks: nothing carried into the pause below
    std::vector<int16_t> expected;
    // The whole sample once, then the part from kRate / 5 over and over, cut to the length heard.
    for (uint32_t f = 0; f < kRate / 2; ++f) expected.push_back(Value(0x11, f));
    while (expected.size() < heard.size())
        for (uint32_t f = kRate / 5; f < kRate / 2 && expected.size() < heard.size(); ++f) expected.push_back(Value(0x11, f));
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(SND_gst_ToolVoiceOps.p_fn_IsPlaying(voice), 1);
    SND_gst_ToolVoiceOps.p_fn_Pause(voice);
    EXPECT_EQ(Mix(2048), std::vector<int16_t>(2048, 0));
    SND_gst_ToolVoiceOps.p_fn_Resume(voice);
    // Stopped straight from the resumed state, with no mixing in between: the manager and the
    // mixer must drop the voice at once, not at the next pull.
    SND_gst_ToolVoiceOps.p_fn_Stop(voice);
    EXPECT_EQ(m_Manager->l_Count, 0);
    EXPECT_EQ(m_Manager->p_Mixer->m_lCount, 0);
    EXPECT_EQ(Mix(2048), std::vector<int16_t>(2048, 0));
}

TEST_F(ManagerTest, AnImaAdpcmSampleIsDecodedOnItsWayThroughTheMix) {
    std::vector<int16_t> tone = audio_test::Sine(1000, kRate, kRate / 2, 0.5);
    datakit::Bytes ima = datakit::BuildImaResource(tone, 1);
    SoundResource *sample = Software(0x12, kRate / 2, 0, false, ima, 3);
    // Software counted two bytes a frame, but the encoded data is shorter; the real size keeps the
    // decoder inside the block.
    sample->st_Sample.st_Part.ul_Length = uint32_t(ima.size());
    SoundPlayParams params = FlatParams();
    SND_tdhToolVoice voice = SND_fn_hPlayTool(sample, &params, 0);
    ASSERT_NE(voice, SND_C_NoToolVoice);
    EXPECT_EQ(voice->l_SourceKind, SND_C_MemorySource);
    std::vector<int16_t> left = Mix(kRate / 4), stereo;
    // The measuring functions take interleaved stereo, so the left channel is doubled.
    for (int16_t value : left) stereo.insert(stereo.end(), {value, value});
    EXPECT_NEAR(audio_test::ToneFrequency(stereo, 0, 0, kRate / 4, kRate), 1000.0, 5.0);
    // A sine of amplitude 0.5 has an RMS of 0.5 / 1.4142 = 0.3536, which makes the expected level
    // 0 dB.
    EXPECT_NEAR(audio_test::Decibels(audio_test::Rms(stereo, 0, 0, kRate / 4) / 0.3536), 0.0, 0.5);
    // A quarter second of the sample is left and half a second is pulled, so the end falls inside
    // this call.
    Mix(kRate / 2); // it ends by itself
    EXPECT_EQ(SND_gst_ToolVoiceOps.p_fn_IsPlaying(voice), 0);
    EXPECT_EQ(m_Manager->l_Count, 0);
}

TEST_F(ManagerTest, AHardwareSampleIsHeardOnTheDeviceFromTheNextFrame) {
    SoundResource *sample = Hardware(0x21, 1000, kRate);
    SoundPlayParams params = FlatParams();
    SND_tdhToolVoice voice = SND_fn_hPlayTool(sample, &params, 0);
    ASSERT_NE(voice, SND_C_NoToolVoice);
    EXPECT_EQ(voice->l_Software, 0);
    // Playing alone is not heard: the voice waits for the commit below.
    EXPECT_LT(audio_test::Rms(Render(4410), 0, 0, 4410), 1e-4);
    SND_fn_vSynchroTool(); // the frame update commits
    // Thrown away, to keep the start of the voice out of the measurement.
    Render(441);
    std::vector<int16_t> heard = Render(8820);
    EXPECT_NEAR(audio_test::ToneFrequency(heard, 0, 0, 8820, kRate), 1000.0, 10.0);
    EXPECT_NEAR(audio_test::Decibels(audio_test::Rms(heard, 0, 0, 8820) / 0.3536), 0.0, 0.5);
    // The position is in seconds with 16 fraction bits: 441 + 8820 = 9261 frames have been
    // rendered, 0.21 s at 44100 Hz.
    EXPECT_NEAR(SND_gst_ToolVoiceOps.p_fn_GetPosition(voice) / 65536.0, 0.21, 0.02);
    SND_gst_ToolVoiceOps.p_fn_Stop(voice);
    EXPECT_EQ(m_Manager->l_Count, 0);
    // The first 441 frames after the stop are skipped; the 3969 that remain must be silent.
    EXPECT_LT(audio_test::Rms(Render(4410), 0, 441, 3969), 1e-4);
}

TEST_F(ManagerTest, ATransitionRefusesHardwareSamplesWithTwoMessages) {
    snd_test::Reports reports;
    // The messages split the id into halves: 0x30005 is resource 5 of group 3.
    SoundResource *hardware = Hardware(0x30005, 1000, 4410);
    SoundResource *software = Software(0x22, 4410);
    SoundPlayParams params = FlatParams();
    EXPECT_EQ(SND_fn_hTransitionPlayTool(hardware, nullptr, &params, 0, 7), SND_C_NoToolVoice);
    EXPECT_TRUE(reports.Has(32, "Theme only support resource part using tool software mixing, hardware resources "
                                "are not supported.(resource 5 from the group 3)"));
    // The second text has a space before the bracket, which tells a refused next resource from a
    // refused first one.
    EXPECT_EQ(SND_fn_hTransitionPlayTool(software, hardware, &params, 0, 7), SND_C_NoToolVoice);
    EXPECT_TRUE(reports.Has(32, "Theme only support resource part using tool software mixing, hardware resources "
                                "are not supported. (resource 5 from the group 3)"));
    EXPECT_EQ(m_Manager->l_Count, 0);
    SND_tdhToolVoice voice = SND_fn_hTransitionPlayTool(software, nullptr, &params, 0, 7);
    ASSERT_NE(voice, SND_C_NoToolVoice);
    reports.Clear();
    // A refused next resource leaves the voice alive, so it still has to be stopped.
    EXPECT_EQ(SND_fn_bTransitionSetNextTool(voice, hardware), 0);
    EXPECT_EQ(reports.Codes(), std::vector<int32_t>{32});
    SND_fn_vTransitionStopTool(voice);
}

// The notifications are plain function pointers, so the lambdas cannot capture and count in
// globals instead. These outlive a test and are zeroed at its start.
int g_PartNeeded = 0, g_PartSwitched = 0, g_Context = 0;

TEST_F(ManagerTest, ATransitionPlaysOneResourceAfterTheOtherWithoutAGapAndNotifiesOnce) {
    g_PartNeeded = g_PartSwitched = 0;
    SND_fn_vSetTransitionNotificationsTool([](int32_t context) { g_PartNeeded++, g_Context = context; },
                                           [](int32_t) { g_PartSwitched++; });
    // 0.75 s each: the near end comes half a second (the read-ahead) before the end.
    SoundResource *a = Software(0x31, kRate * 3 / 4), *b = Software(0x32, kRate * 3 / 4);
    SoundPlayParams params = FlatParams();
    SND_tdhToolVoice voice = SND_fn_hTransitionPlayTool(a, b, &params, 0, 42);
    ASSERT_NE(voice, SND_C_NoToolVoice);
    // A's near end comes at 0.25 s and the switch at 0.75 s; B's near end would come at 1.0 s, so
    // stopping at 0.9 s sees one of each.
    std::vector<int16_t> heard = Mix(kRate * 9 / 10), expected; // past the switch, before B's near end
    EXPECT_EQ(g_PartNeeded, 1); // once for the switch, run from the deferred queue
    EXPECT_EQ(g_Context, 42);
    EXPECT_EQ(g_PartSwitched, 1);
    // 0.9 s and 0.6 s make 1.5 s, exactly the two samples end to end.
    std::vector<int16_t> rest = Mix(kRate * 6 / 10);
    heard.insert(heard.end(), rest.begin(), rest.end());
    for (int32_t id : {0x31, 0x32})
        for (uint32_t f = 0; f < kRate * 3 / 4; ++f) expected.push_back(Value(id, f));
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(g_PartNeeded, 2); // B's own near end asks for the part after it
    SND_fn_vTransitionStopTool(voice);
    // Removed so that transitions in later tests do not reach these counters.
    SND_fn_vSetTransitionNotificationsTool(nullptr, nullptr);
}

TEST_F(ManagerTest, ANextResourceSetTwiceWhileSwitchingIsQueuedBehindTheFirst) {
    SoundResource *a = Software(0x41, kRate / 4), *b = Software(0x42, 5600), *c = Software(0x43, 5600);
    SoundPlayParams params = FlatParams();
    SND_tdhToolVoice voice = SND_fn_hTransitionPlayTool(a, nullptr, &params, 0, 1);
    ASSERT_NE(voice, SND_C_NoToolVoice);
    auto *source = static_cast<SoundTransitionSource *>(voice->p_Source);
    std::vector<int16_t> heard;
    // Small pulls stop close to the moment the switch begins; the bound of one second turns a
    // switch that never comes into a failed assertion instead of an endless loop.
    while (!source->m_lSwitching && heard.size() < kRate) {
        std::vector<int16_t> piece = Mix(256);
        heard.insert(heard.end(), piece.begin(), piece.end());
    }
    ASSERT_EQ(source->m_lSwitching, 1);
    EXPECT_EQ(SND_fn_bTransitionSetNextTool(voice, b), 1);
    // The next slot is already taken by b, so c goes to the queue and does not replace it.
    EXPECT_EQ(SND_fn_bTransitionSetNextTool(voice, c), 1);
    EXPECT_EQ(source->m_pNextResource, b);
    EXPECT_EQ(source->m_pQueuedResource, c);
    // What is left of a, b and c: 11200 is twice 5600. The subtraction is unsigned, so the frames
    // heard so far must not exceed the total.
    std::vector<int16_t> rest = Mix(kRate / 4 + 11200 - uint32_t(heard.size()));
    heard.insert(heard.end(), rest.begin(), rest.end());
    std::vector<int16_t> expected;
    for (uint32_t f = 0; f < kRate / 4; ++f) expected.push_back(Value(0x41, f));
    for (int32_t id : {0x42, 0x43})
        for (uint32_t f = 0; f < 5600; ++f) expected.push_back(Value(id, f));
    ASSERT_EQ(heard.size(), expected.size());
    // Looking for the first difference names one frame on failure, where comparing the vectors
    // would print them whole.
    size_t first = 0;
    while (first < heard.size() && heard[first] == expected[first]) ++first;
    EXPECT_EQ(first, heard.size()) << "first difference at frame " << first << " of " << heard.size();
    SND_fn_vTransitionStopTool(voice);
}

TEST_F(ManagerTest, AFadeOfTwoSecondsCallsTheEndFunctionAfterTwoSecondsAndEmptiesTheSource) {
    // With the loop starting at 0 the sample never ends by itself, so only the fade can empty the
    // source.
    SoundResource *a = Software(0x51, kRate * 3, 0, true);
    SoundPlayParams params = FlatParams();
    SND_tdhToolVoice voice = SND_fn_hTransitionPlayTool(a, nullptr, &params, 0, 1);
    ASSERT_NE(voice, SND_C_NoToolVoice);
    auto *source = static_cast<SoundTransitionSource *>(voice->p_Source);
    int ended = 0;
    // The duration is 16.16 seconds. The source keeps the address of `ended` until the fade is
    // over, so the variable has to outlive it.
    source->SetVolumeFade(2 * SND_C_One, 0, SND_C_SilenceDb, [](void *count) { ++*static_cast<int *>(count); }, &ended);
    Mix(kRate * 19 / 10);
    EXPECT_EQ(ended, 0);
    // 1.9 s and 0.2 s bring the total to 2.1 s, just past the end of the fade.
    Mix(kRate * 2 / 10);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(source->m_pCurrent, nullptr);
    EXPECT_EQ(source->m_pCurrentResource, nullptr);
    // The voice itself is still there and gives silence; it needs its own stop.
    EXPECT_EQ(Mix(1024), std::vector<int16_t>(1024, 0));
    SND_fn_vTransitionStopTool(voice);
}

} // namespace
