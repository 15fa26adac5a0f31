// Hardware voices on the renderer: parameters on device buffers, the frame
// commit, pause, the attack-to-loop switch, 3D distance, the buffer cache and
// instance-limited resources, measured on the loopback device.
#include "sound/library/SNDmicro.h"
#include "sound/tool/RDvoices.h"

#include "sound/snd_renderer_fixture.h"
#include "sound/snd_reports.h"
#include "support/audio_measure.h"

#include <algorithm>

namespace {

using audio_test::Decibels;
using audio_test::Rms;
using snd_test::FlatParams;
using snd_test::RendererTest;

// Converts to fixed point with 16 fractional bits: Real(5) is 327680.
constexpr SND_tdstReal Real(double value) { return SND_tdstReal(value * 65536.0); }

// Runs the voices on the rendered output: a test starts a voice, commits a frame, renders some
// frames and measures what was heard. The helpers build the samples and take the levels.
class DeviceVoiceTest : public RendererTest {
protected:
    // A one-second mono tone played by the device (not looping unless loop bytes are given).
    SND_tdstSampleRecord *Tone(int32_t id, double hz, bool is3D = false, uint32_t attackFrames = kRate,
                               uint32_t loopFrames = 0, uint16_t channels = 1) {
        datakit::StoredSample stored;
        stored.m_Id = id;
        stored.m_3D = is3D;
        stored.m_Channels = channels;
        stored.m_BytesPerSecond = kRate * 2 * channels;
        stored.m_Looping = loopFrames ? 1 : 0;
        // Sizes are kept both in frames and in bytes, at two bytes per channel: 13200 mono frames
        // are 26400 bytes.
        stored.m_AttackSamples = attackFrames;
        stored.m_AttackBytes = attackFrames * 2 * channels;
        stored.m_LoopSamples = loopFrames;
        stored.m_LoopBytes = loopFrames * 2 * channels;
        // One unbroken tone covers attack and loop, so its phase runs on across the border between
        // them.
        std::vector<uint8_t> bytes = ToneBytes(hz, kRate, attackFrames + loopFrames);
        if (channels == 2) {
            std::vector<uint8_t> stereo;
            // Copies each 16-bit sample, two bytes at a time, to the left and the right channel.
            for (size_t i = 0; i < bytes.size(); i += 2) stereo.insert(stereo.end(), {bytes[i], bytes[i + 1], bytes[i], bytes[i + 1]});
            bytes = stereo;
        }
        return Sample(stored, bytes);
    }
    static SoundResource *Resource(SND_tdstSampleRecord *record) { return reinterpret_cast<SoundResource *>(record); }
    // Uses the direct operations, which start a voice without a resource's own voice list. The
    // result is -1 on failure, and the voice stays silent until the next commit.
    int32_t Start(SND_tdstSampleRecord *record, const SoundPlayParams &params) {
        return RD_gst_DirectVoiceOps.p_fn_Start(Resource(record), &params, 0);
    }
    // Left and right levels over 0.1 s after 20 ms.
    std::pair<double, double> Levels() {
        // At 44100 frames a second these are 20 ms to let a change settle and then 100 ms to
        // measure. Each call therefore moves the voices on by 0.12 seconds, which the position
        // checks count on.
        Render(882);
        std::vector<int16_t> heard = Render(4410);
        return {Rms(heard, 0, 0, 4410), Rms(heard, 1, 0, 4410)};
    }
};

TEST_F(DeviceVoiceTest, PitchSetsTheFrequencyAndOutOfRangeIsReportedButKept) {
    snd_test::Reports reports;
    SND_tdstSampleRecord *tone = Tone(1, 1000);
    SoundPlayParams params = FlatParams();
    int32_t voice = Start(tone, params);
    ASSERT_NE(voice, -1);
    m_Renderer->CommitFrame();
    Render(2048);
    EXPECT_NEAR(audio_test::ToneFrequency(Render(8820), 0, 0, 8820, kRate), 1000.0, 10.0);
    EXPECT_TRUE(reports.m_List.empty());
    // Three times 44100 is the 132300 named in the report. The update still answers 1, and the
    // tone measured afterwards is at 3000 Hz, so the value was passed on unclamped.
    params.r_Pitch = 3 * SND_C_One;
    ASSERT_EQ(RD_gst_DirectVoiceOps.p_fn_Update(voice, &params), 1);
    EXPECT_TRUE(reports.Has(29, "frequency: 132300 out of range for Direct Sound"));
    Render(2048);
    // Playing three times as fast uses up 3 x 6458 frames after the 10868 rendered before, about
    // 30200 in all, so the measurement ends inside the 44100 frames of the tone.
    EXPECT_NEAR(audio_test::ToneFrequency(Render(4410), 0, 0, 4410, kRate), 3000.0, 30.0);
}

TEST_F(DeviceVoiceTest, PanBytesFollowThePanTableAndTheBalanceLaw) {
    // The pan byte runs from 0 to 128 with the centre at 64, and the result is in hundredths of a
    // dB. 32 is half of 64, so -6.02 dB; 124 is 4 from the right end, a sixteenth of 64, so 24.08
    // dB. The two ends give the full 100 dB.
    EXPECT_EQ(RD_fn_lPanOf(0), -10000);
    EXPECT_EQ(RD_fn_lPanOf(32), -602);
    EXPECT_EQ(RD_fn_lPanOf(64), 0);
    EXPECT_EQ(RD_fn_lPanOf(124), 2408);
    EXPECT_EQ(RD_fn_lPanOf(128), 10000);
    SND_tdstSampleRecord *tone = Tone(1, 1000);
    SoundPlayParams params = FlatParams();
    int32_t voice = Start(tone, params);
    m_Renderer->CommitFrame();
    auto centre = Levels();
    ASSERT_GT(centre.first, 0.1);
    params.uc_Pan = 32;
    // The pan of a sound without a position is heard without a commit, unlike the 3D position.
    RD_gst_DirectVoiceOps.p_fn_Update(voice, &params);
    auto panned = Levels();
    // Balance law: panning to the left lowers the right channel by 6.02 dB and leaves the left one
    // as it was.
    EXPECT_NEAR(Decibels(panned.first / centre.first), 0.0, 0.5);
    EXPECT_NEAR(Decibels(panned.second / centre.second), -6.02, 0.5);
}

TEST_F(DeviceVoiceTest, AStereoSampleWithAPositionTakesTheStereoConversion) {
    SND_tdstListener listener{{0, 0, 0}, {0, 0, 0}, {0, 0, SND_C_One}, {SND_C_One, 0, 0}};
    SND_tdhMicrophone microphone = SND_fn_hCreateRendererMicroSnd(&listener);
    SoundPlayParams params = FlatParams();
    // Clears the flags of the flat parameters, so that the position counts.
    params.ul_Flags = 0;
    params.ar_Position[0] = Real(5); // to the right
    params.l_MicrophoneCount = 1;
    params.ast_Microphones[0] = {microphone, SND_C_One};
    SND_tdstPrivateParams converted{};
    // The library's own conversion gives the expected values; the test compares the two paths
    // instead of repeating the arithmetic.
    SND_fn_vSndParToPrivSndPar(&params, &converted, 0);
    // Guards the checks below: with a centred result, a pan that was dropped and one that was kept
    // would look the same.
    ASSERT_NE(converted.uc_Pan, 64);
    SND_tdstSampleRecord *stereo = Tone(1, 1000, false, kRate, 0, 2);
    SoundPlayParams ready = RD_fn_stPreprocessParams(stereo, params);
    EXPECT_EQ(ready.uc_Pan, 64); // not pan-allowed
    EXPECT_EQ(ready.r_Volume, converted.r_Volume);
    EXPECT_EQ(ready.r_Pitch, converted.r_Pitch);
    // The same sample and parameters with the pan allowed: the converted pan is now taken over as
    // well.
    stereo->l_PanAllowed = 1;
    EXPECT_EQ(RD_fn_stPreprocessParams(stereo, params).uc_Pan, converted.uc_Pan);
    // A mono sample keeps its own parameters: the device positions it.
    SND_tdstSampleRecord *mono = Tone(2, 1000, true);
    EXPECT_EQ(RD_fn_stPreprocessParams(mono, params).uc_Pan, params.uc_Pan);
    // The volume offset adds down to -96 dB, not below.
    mono->r_Volume = Real(-10);
    // -90 and -10 make -100 dB, which is held at -96; -20 and -10 make -30 and pass unchanged.
    params.r_Volume = Real(-90);
    EXPECT_EQ(RD_fn_stPreprocessParams(mono, params).r_Volume, SND_C_SilenceDb);
    params.r_Volume = Real(-20);
    EXPECT_EQ(RD_fn_stPreprocessParams(mono, params).r_Volume, Real(-30));
    SND_fn_vDeleteRendererMicroSnd(microphone);
}

TEST_F(DeviceVoiceTest, AVoiceSoundsFromTheNextCommitAndPausingBeforeItOnlySetsTheFlag) {
    SND_tdstSampleRecord *tone = Tone(1, 1000);
    int32_t voice = Start(tone, FlatParams());
    ASSERT_NE(voice, -1);
    EXPECT_EQ(RD_fn_pGetVoice(voice)->l_State, RD_C_VoiceReady);
    EXPECT_LT(Levels().first, 1e-4);
    // The voice counts as playing from its start, although nothing is heard before the commit;
    // otherwise a poll in between would take it for finished.
    EXPECT_EQ(RD_gst_DirectVoiceOps.p_fn_IsPlaying(voice), 1);
    // The voice is still waiting for its commit, so there is nothing to stop in the device. The
    // flag makes the commit pass it over, and it stays ready until it is resumed and committed
    // again.
    RD_gst_DirectVoiceOps.p_fn_Pause(voice);
    m_Renderer->CommitFrame();
    EXPECT_EQ(RD_fn_pGetVoice(voice)->l_State, RD_C_VoiceReady);
    EXPECT_EQ(RD_fn_pGetVoice(voice)->l_Paused, 1);
    EXPECT_LT(Levels().first, 1e-4);
    RD_gst_DirectVoiceOps.p_fn_Resume(voice);
    m_Renderer->CommitFrame();
    EXPECT_EQ(RD_fn_pGetVoice(voice)->l_State, RD_C_VoicePlaying);
    EXPECT_GT(Levels().first, 0.1);
    // Paused while playing: silent, the position kept; resumed: sounding again from there.
    RD_gst_DirectVoiceOps.p_fn_Pause(voice);
    SND_tdstReal kept = RD_gst_DirectVoiceOps.p_fn_GetPosition(voice);
    // The one measurement since the voice began to sound took 882 + 4410 = 5292 frames, or 0.12
    // seconds.
    EXPECT_NEAR(kept / 65536.0, 0.12, 0.02);
    EXPECT_LT(Levels().first, 1e-4);
    // Another 0.12 seconds were rendered during the pause and must not show in the position.
    EXPECT_EQ(RD_gst_DirectVoiceOps.p_fn_GetPosition(voice), kept);
    RD_gst_DirectVoiceOps.p_fn_Resume(voice);
    // No commit is needed to resume a voice that was already playing.
    EXPECT_GT(Levels().first, 0.1);
    // A one-shot ends by itself and is released by the next poll.
    Render(kRate);
    // This poll is what releases the finished voice, so it must come before the two checks that
    // look for it.
    EXPECT_EQ(RD_gst_DirectVoiceOps.p_fn_IsPlaying(voice), 0);
    EXPECT_EQ(RD_fn_pGetVoice(voice), nullptr);
    EXPECT_EQ(m_Renderer->m_lVoiceCount, 0);
}

TEST_F(DeviceVoiceTest, TheLoopBufferStartsWhereTheAttackCursorLeftIt) {
    SND_tdstSampleRecord *sample = Tone(1, 441, false, 13200, 22000);
    int32_t voice = Start(sample, FlatParams());
    m_Renderer->CommitFrame();
    RD_tdstVoice *record = RD_fn_pGetVoice(voice);
    // The sample has loop bytes, so its pair holds a second buffer beside the one for the attack.
    ASSERT_NE(record->p_Pair->st_Loop.p_Buffer, nullptr);
    // Puts the cursor 300 bytes past the attack, as if the check came late. The loop must then
    // start 300 bytes in, or those bytes would be heard twice.
    record->p_Pair->st_Attack.SetCurrentPosition(sample->ul_AttackBytes + 300);
    // Called directly and with no rendering in between, so the cursors can be compared exactly.
    m_Renderer->CheckAttackToLoop();
    EXPECT_EQ(record->l_LoopOnly, 1);
    EXPECT_EQ(record->l_State, RD_C_VoicePlaying);
    uint32_t play = 0;
    record->p_Pair->st_Loop.GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 300u);
    uint32_t status = 0;
    record->p_Pair->st_Attack.GetStatus(&status);
    EXPECT_EQ(status & plat::audio::DSBSTATUS_PLAYING, 0u);
}

TEST_F(DeviceVoiceTest, AnAttackAndLoopSampleSwitchesToItsLoopWithoutAGap) {
    // 441 Hz: a period of 100 frames, so the attack and the loop hold whole periods.
    SND_tdstSampleRecord *sample = Tone(1, 441, false, 13200, 22000);
    int32_t voice = Start(sample, FlatParams());
    m_Renderer->CommitFrame();
    std::vector<double> levels;
    // 150 ticks of 10 ms. The attack lasts 13200 / 44100, about 0.3 seconds, so the switch falls
    // near tick 30, and the loop of about 0.5 seconds comes round twice in the rest.
    for (int tick = 0; tick < 150; ++tick) levels.push_back(Rms(Tick(), 0, 0, kRate / 100));
    EXPECT_EQ(RD_fn_pGetVoice(voice)->l_LoopOnly, 1);
    // Each window is compared with both neighbours, so a gap or a doubled stretch shows as a jump
    // at its place. Window 0, where the voice begins, is left out.
    for (size_t i = 2; i + 1 < levels.size(); ++i) {
        EXPECT_NEAR(Decibels(levels[i] / levels[i - 1]), 0.0, 1.0) << "window " << i;
        EXPECT_NEAR(Decibels(levels[i] / levels[i + 1]), 0.0, 1.0) << "window " << i;
    }
    EXPECT_EQ(RD_gst_DirectVoiceOps.p_fn_IsPlaying(voice), 1); // the loop goes on
    SND_tdstReal position = RD_gst_DirectVoiceOps.p_fn_GetPosition(voice);
    EXPECT_GT(position, Real(0.3)); // attack included once looping
    // Stop releases the voice at once, without waiting for a poll.
    RD_gst_DirectVoiceOps.p_fn_Stop(voice);
    EXPECT_EQ(RD_fn_pGetVoice(voice), nullptr);
}

TEST_F(DeviceVoiceTest, AThreeDimensionalVoiceAtTwiceItsSaturationDistanceIsSixDecibelsDown) {
    SND_tdstListener listener{{0, 0, 0}, {0, 0, 0}, {0, 0, SND_C_One}, {SND_C_One, 0, 0}};
    m_Renderer->ActivateListener(&listener);
    SND_tdstSampleRecord *tone = Tone(1, 1000, true);
    SoundPlayParams params = FlatParams();
    params.ul_Flags = SND_C_ParamOwnRollOff;
    // Sets the saturation distance to 2 and disables the other three with the raw word -1, so that
    // plain distance attenuation is measured.
    params.st_RollOff = {Real(2), -1, -1, -1};
    params.ar_Position[2] = Real(2);
    int32_t voice = Start(tone, params);
    m_Renderer->CommitFrame();
    double near = Levels().first;
    ASSERT_GT(near, 0.05);
    params.ar_Position[2] = Real(4);
    RD_gst_DirectVoiceOps.p_fn_Update(voice, &params);
    // The update alone leaves the level as it was: 3D changes are gathered and take effect
    // together at the commit.
    EXPECT_NEAR(Decibels(Levels().first / near), 0.0, 0.2); // deferred until the commit
    m_Renderer->CommitFrame();
    // Beyond the saturation distance the level falls as 2 / distance, so at 4 it is halved: -6.02
    // dB.
    EXPECT_NEAR(Decibels(Levels().first / near), -6.02, 0.5);
    // Without a position a 3D buffer plays unpositioned and says it wants one on updates.
    snd_test::Reports reports;
    params.ul_Flags |= SND_C_ParamNot3D;
    RD_gst_DirectVoiceOps.p_fn_Update(voice, &params);
    EXPECT_TRUE(reports.Has(29, "\nSetParam : No position specified for a 3D buffer.  Position requested for 3D buffers.\n)"));
}

class CacheTest : public DeviceVoiceTest {
protected:
    // The cache size is read when the renderer is made. The fixture is told not to make one, so
    // that the options can be written first.
    void SetUp() override {
        m_MakeRenderer = false;
        DeviceVoiceTest::SetUp();
        WriteOptions("[Renderer DS3D Options]\r\nDS3D_CACHE_SIZE=100000\r\n");
        MakeRenderer();
    }
    // Plays a voice of the sample to its end and lets the renderer take its pair back.
    RD_tdstBufferPair *PlayOnce(SND_tdstSampleRecord *sample) {
        int32_t voice = Start(sample, FlatParams());
        EXPECT_NE(voice, -1);
        // The pair must be fetched before the stop, because the voice record is gone afterwards.
        RD_tdstBufferPair *pair = RD_fn_pGetVoice(voice)->p_Pair;
        m_Renderer->CommitFrame();
        RD_gst_DirectVoiceOps.p_fn_Stop(voice);
        // The tests compare this pointer as an address and do not read through it, since a pair
        // that was not cached is no longer there.
        return pair;
    }
    bool Cached(const SND_tdstSampleRecord *sample) const {
        for (RD_tdstBufferPair *pair = m_Renderer->m_stCache.p_Head; pair; pair = pair->p_Next)
            if (pair->p_Resource == sample) return true;
        return false;
    }
};

TEST_F(CacheTest, SmallPairsAreCachedAndReusedTheOldestEvictedFirstAndLargeOnesDestroyed) {
    EXPECT_EQ(m_Renderer->m_stCache.ul_Capacity, 100000u);
    // Two bytes per frame: the large sample takes 60000 bytes and each of the others 30000, so
    // three of them fit into 100000 and a fourth does not.
    SND_tdstSampleRecord *large = Tone(1, 1000, false, 30000), *b = Tone(2, 1000, false, 15000),
                         *c = Tone(3, 1000, false, 15000), *d = Tone(4, 1000, false, 15000),
                         *e = Tone(5, 1000, false, 15000);
    PlayOnce(large); // 60,000 bytes: more than half the cache
    EXPECT_FALSE(Cached(large));
    EXPECT_EQ(m_Renderer->m_stCache.ul_Used, 0u);
    RD_tdstBufferPair *first = PlayOnce(b);
    EXPECT_TRUE(Cached(b));
    // The pair leaves the cache while it plays and comes back at the stop. It is still the oldest
    // later on, because c and d are put in after it.
    EXPECT_EQ(PlayOnce(b), first); // the next voice of the resource takes it back
    PlayOnce(c);
    PlayOnce(d);
    EXPECT_EQ(m_Renderer->m_stCache.ul_Used, 90000u);
    // 90000 + 30000 would pass the 100000 bytes. Removing b alone makes room, and the total is
    // 90000 again.
    PlayOnce(e); // no room: the oldest (b) goes
    EXPECT_FALSE(Cached(b));
    EXPECT_TRUE(Cached(c));
    EXPECT_TRUE(Cached(d));
    EXPECT_TRUE(Cached(e));
    EXPECT_EQ(m_Renderer->m_stCache.p_Head->p_Resource, e); // newest first
    EXPECT_EQ(m_Renderer->m_stCache.ul_Used, 90000u);
}

TEST_F(DeviceVoiceTest, TheOptionsFileGetsItsDefaultsWrittenBack) {
    // Two megabytes, 2 x 1024 x 1024.
    EXPECT_EQ(m_Renderer->m_stCache.ul_Capacity, 2097152u);
    EXPECT_EQ(m_Renderer->GetAudibleVoices(), 20);
    char value[32];
    // Reads the options back, to show that a default was stored and not just used.
    ASSERT_EQ(SND_fn_bGetOptions("Renderer DS3D Options", "DS3D_CACHE_SIZE", value, sizeof value), 1);
    EXPECT_STREQ(value, "2097152");
    ASSERT_EQ(SND_fn_bGetOptions("Sound Manager Options", "NB_AUDIBLE_VOICES", value, sizeof value), 1);
    EXPECT_STREQ(value, "20");
    m_Renderer->SetAudibleVoices(7);
    const uint32_t *pools = nullptr;
    int32_t count = 0;
    m_Renderer->GetVoiceCaps(&pools, &count);
    EXPECT_EQ(count, 1);
    // The changed number of audible voices is what the single pool reports.
    EXPECT_EQ(pools[0], 7u);
}

TEST_F(DeviceVoiceTest, AnInstanceLimitedResourcePlaysThroughItsOwnVoiceList) {
    datakit::StoredSample stored;
    stored.m_Id = 9;
    stored.m_3D = 0;
    stored.m_AttackSamples = kRate / 2;
    // Half a second of mono tone: kRate / 2 frames of two bytes are kRate bytes.
    stored.m_AttackBytes = kRate;
    stored.m_InstanceLimit = 1;
    SND_tdstSampleRecord *limited = Sample(stored, ToneBytes(1000, kRate, kRate / 2));
    // The instance limit gives the sample a voice list of its own, with the limit as its budget.
    auto *list = static_cast<SND_tdstHwVoiceList *>(limited->p_VoiceList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ul_Budget, 1u);
    SoundPlayParams params = FlatParams();
    // Goes through the manager's operations, which keep the voice list; the direct ones used by
    // Start are not meant here.
    int32_t first = RD_gst_ManagerVoiceOps.p_fn_Start(Resource(limited), &params, 0);
    ASSERT_NE(first, -1);
    EXPECT_EQ(list->l_Count, 1);
    m_Renderer->CommitFrame();
    EXPECT_GT(Levels().first, 0.1);
    EXPECT_EQ(RD_gst_ManagerVoiceOps.p_fn_IsPlaying(first), 1);
    // A second instance takes the one place: the first one no longer sounds.
    int32_t second = RD_gst_ManagerVoiceOps.p_fn_Start(Resource(limited), &params, 0);
    ASSERT_NE(second, -1);
    // The device never holds more than the one voice: the second instance takes over the place and
    // the first handle stays behind without a voice.
    EXPECT_EQ(m_Renderer->m_lVoiceCount, 1);
    EXPECT_EQ(RD_gst_ManagerVoiceOps.p_fn_IsPlaying(first), 0);
    RD_gst_ManagerVoiceOps.p_fn_Stop(second);
    // Stopping the second leaves both the list and the renderer empty, so the displaced first
    // instance has left nothing behind.
    EXPECT_EQ(list->l_Count, 0);
    EXPECT_EQ(m_Renderer->m_lVoiceCount, 0);
}

} // namespace
