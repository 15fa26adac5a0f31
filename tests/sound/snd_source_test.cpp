// Software sources: the sample and silence part sources and the stream voice,
// pulled through their output nodes at 44.1 kHz stereo.
#include "sound/library/SNDmicro.h"
#include "sound/library/SNDthread.h"
#include "sound/tool/SNDreader.h"
#include "sound/tool/SNDsource.h"

#include "sound/snd_graph_fixture.h"
#include "sound/snd_reports.h"
#include "support/snd_memory_disk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>

namespace {

// Builds sample and silence resources by hand, makes part sources or stream voices from them, and
// compares the PCM pulled out of their output nodes with the data put in. Sample fills its frames
// from Value, so a dropped, repeated or shifted frame shows up as a mismatch. Data and output
// share one rate, so at pitch 1.0 and volume 0 the left channel must equal the data frame for
// frame. SetUp has to bring up the thread and tool state before a source is made, and the tests
// release their sources and voices before TearDown takes that state down.
constexpr uint32_t kRate = 44100;
const SND_tdstOutputFormat kStereo = snd_graph::Pcm(2, kRate);

// A value for every frame that no other frame near it has.
int16_t Value(uint32_t frame) { return int16_t(int32_t((frame * 7919u) % 30001u) - 15000); }

// Pitch and volume are fixed point with SND_C_One as 1.0, the volume in dB. With the defaults a
// sample comes through unchanged, which the exact comparisons below rely on.
SoundPlayParams Plain(SND_tdstReal pitch = SND_C_One, SND_tdstReal volume = 0) {
    SoundPlayParams params{};
    params.r_Pitch = pitch;
    params.r_Volume = volume;
    params.uc_Pan = 64;
    params.ul_Flags = SND_C_ParamNot3D;
    return params;
}

class SoundSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        SND_fn_vInitThreadSnd();
        QuitCriticalSectionTool();
        SND_fn_vQuitCriticalSectionThreadSnd();
        SND_fn_vInitToolState();
        SND_fn_vSetMaxStreamsTool(4);
        snd_test::InstallMemoryDisks(&m_Disks);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: disks, tool state, then the thread state.
        snd_test::RemoveMemoryDisks();
        SND_fn_vFreeToolState();
        SND_fn_vDesInitThreadSnd();
    }
    // A 16-bit mono PCM sample of `frames` frames whose loop starts at `loopStart` (none: not looping).
    SoundResource &Sample(int32_t id, uint32_t frames, uint32_t loopStart, bool streamed = false) {
        m_Data.emplace_back(frames);
        std::vector<int16_t> &data = m_Data.back();
        for (uint32_t i = 0; i < frames; ++i) data[i] = Value(i);
        m_Resources.emplace_back();
        SoundResource &resource = m_Resources.back();
        std::memset(&resource, 0, sizeof resource);
        // st_Sample, st_Header and st_Silence are views of one record, so tests may set a field
        // through whichever view has it.
        SND_tdstSampleRecord &s = resource.st_Sample;
        s.l_Id = id;
        s.l_Kind = TYPE_SAMPLE;
        s.l_Loaded = 1;
        // Set whatever loopStart is: with a loopStart of 0 the whole sample is the loop.
        s.l_Looping = 1;
        s.l_SoftwareMixed = 1;
        // Two bytes a frame, as the data is 16-bit mono: a loop start at frame 13,230 is byte
        // 26,460.
        s.ul_AttackBytes = loopStart * 2;
        s.ul_AttackSamples = loopStart;
        s.ul_SampleRate = kRate;
        s.uw_Bits = 16;
        s.uw_Channels = 1;
        s.l_Encoding = SND_C_DecoderPcm;
        s.st_Part.ul_ReadAhead = kRate * 2;
        // The first length is in bytes, the second in frames.
        s.st_Part.ul_Length = frames * 2;
        s.st_Part.ul_SecondLength = frames;
        // The flag decides where the bytes must be: in a file on the memory disk when streamed,
        // otherwise in memory behind p_Data.
        s.st_Part.l_Streamed = streamed;
        if (streamed) {
            // The id goes into the name in decimal, so sample 0x21 reads s33.bin.
            std::string name = "s" + std::to_string(id) + ".bin";
            std::strcpy(s.st_Part.sz_FileName, name.c_str());
            auto *bytes = reinterpret_cast<const uint8_t *>(data.data());
            m_Disks.m_Disks["sound/sound"][name].assign(bytes, bytes + frames * 2);
        } else {
            s.st_Part.p_Data = reinterpret_cast<uint8_t *>(data.data());
        }
        return resource;
    }
    // The left channel of `frames` frames pulled in chunks of 1024 bytes.
    static std::vector<int16_t> PullLeft(SoundNode *node, uint32_t frames) {
        std::vector<int16_t> left;
        // Whole chunks of 256 frames are pulled and the surplus is cut off below, so the node can
        // stand further on than the result shows: 132,300 frames take 517 full chunks, or 132,352
        // frames.
        while (left.size() < frames) {
            int32_t code;
            uint32_t got;
            std::vector<int16_t> chunk = snd_graph::PullFrames(node, 256, 2, code, got);
            // An ended source gives no frames, so the caller gets a shorter vector instead of an
            // endless loop.
            if (got == 0) break;
            for (uint32_t f = 0; f < got; ++f) left.push_back(chunk[f * 2]);
        }
        if (left.size() > frames) left.resize(frames);
        return left;
    }

    snd_test::MemoryDisks m_Disks;
    std::deque<std::vector<int16_t>> m_Data;
    // A deque, because adding an element leaves references to the others valid: Sample returns one
    // into this container, and some tests hold two at once.
    std::deque<SoundResource> m_Resources;
};

TEST_F(SoundSourceTest, AStreamVoicePlaysTheAttackOnceThenTheLoopWithoutASeam) {
    // 13,230 frames of attack and 22,050 frames of loop.
    constexpr uint32_t kAttack = kRate * 3 / 10, kLoop = kRate / 2;
    SoundResource &sample = Sample(0x11, kAttack + kLoop, kAttack);
    SoundPlayParams params = Plain();
    SoundStreamVoice *voice = nullptr;
    ASSERT_EQ(SoundStreamVoice::Create(&sample.st_Sample.st_Part, &kStereo, &sample, &params, &voice), 0);
    EXPECT_EQ(voice->m_stAttack.ul_Length, kAttack * 2);
    EXPECT_EQ(voice->m_stLoop.ul_Length, kLoop * 2);
    // 0.3 * 65536 is 19,660.8, cut to a whole number.
    EXPECT_EQ(voice->m_rAttackDuration, 19660); // 0.3 s
    std::vector<int16_t> heard = PullLeft(voice->GetOutputNode(), kRate * 3);
    ASSERT_EQ(heard.size(), kRate * 3);
    std::vector<int16_t> expected;
    for (uint32_t f = 0; f < kAttack; ++f) expected.push_back(Value(f));
    // After the attack 119,070 frames remain: five loops of 22,050 and then 8,820 frames of a
    // sixth.
    while (expected.size() < heard.size())
        for (uint32_t f = 0; f < kLoop && expected.size() < heard.size(); ++f) expected.push_back(Value(kAttack + f));
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(voice->m_lLooping, 1);
    EXPECT_EQ(voice->HasEnded(), 0);
    // 3 s played: 2.7 s of loops is five loops and 0.2 s, heard at 0.3 + 0.2 s.
    EXPECT_NEAR(voice->GetPosition() / 65536.0, 0.5, 0.01);
    delete voice;
}

TEST_F(SoundSourceTest, ALoopStartOfZeroStartsOnTheLoopPartWithoutAnAttackOffset) {
    SoundResource &sample = Sample(0x12, kRate / 2, 0);
    SoundPlayParams params = Plain();
    SoundStreamVoice *voice = nullptr;
    ASSERT_EQ(SoundStreamVoice::Create(&sample.st_Sample.st_Part, &kStereo, &sample, &params, &voice), 0);
    // With no attack part there is nothing to add to the position, which then counts from the
    // loop's start.
    EXPECT_EQ(voice->m_rAttackDuration, 0);
    std::vector<int16_t> heard = PullLeft(voice->GetOutputNode(), kRate / 5);
    for (uint32_t f = 0; f < heard.size(); ++f) ASSERT_EQ(heard[f], Value(f)) << f;
    // The 8,820 frames asked for take 35 chunks, 8,960 frames, so the position is about 0.203 s.
    EXPECT_NEAR(voice->GetPosition() / 65536.0, 0.2, 0.01);
    PullLeft(voice->GetOutputNode(), kRate / 2); // once round the loop
    // Another 87 chunks add 22,272 frames; less one loop of 22,050 that leaves 9,182 frames, or
    // 0.208 s, still within the tolerance.
    EXPECT_NEAR(voice->GetPosition() / 65536.0, 0.2, 0.01);
    delete voice;
}

TEST_F(SoundSourceTest, AStreamedSampleIsClampedToPitchOneAndAnInMemoryOneKeepsItsPitch) {
    snd_test::Reports reports;
    SoundPlayParams fast = Plain(SND_C_One * 3 / 2);
    for (bool streamed : {true, false}) {
        SoundResource &sample = Sample(streamed ? 0x21 : 0x22, kRate, kRate / 4, streamed);
        reports.Clear();
        SoundPartSource *source = nullptr;
        ASSERT_EQ(SND_fn_lCreatePartSourceSnd(&source, &sample.st_Sample.st_Part, &kStereo, &sample, &fast), 0);
        // The cast holds because Sample makes resources of kind TYPE_SAMPLE.
        auto *part = static_cast<SamplePartSource *>(source);
        // A step of 4096 is a ratio of 1.0, as sample and output run at the same rate; 1.5 * 4096
        // is 6144.
        EXPECT_EQ(part->m_pChain->m_pResampler->m_lStep, streamed ? 4096 : 6144);
        EXPECT_EQ(reports.Has(29, "Pitch factor cannot be greater than 1.0 for streamed resource 0x21.\n"
                                  "Pitch ratio will be clamp to 1.0)"),
                  streamed);
        SND_fn_vReleaseNode(source);

        // The stream voice clamps first, with its own words; its part source then sees 1.0.
        reports.Clear();
        SoundStreamVoice *voice = nullptr;
        ASSERT_EQ(SoundStreamVoice::Create(&sample.st_Sample.st_Part, &kStereo, &sample, &fast, &voice), 0);
        // The clamp goes into the voice's own parameters. The shared `fast` has to keep 1.5, since
        // the second pass still needs it.
        EXPECT_EQ(voice->m_stParams.r_Pitch, streamed ? SND_C_One : fast.r_Pitch);
        EXPECT_EQ(static_cast<SamplePartSource *>(voice->m_pPartSource)->m_pChain->m_pResampler->m_lStep,
                  streamed ? 4096 : 6144);
        std::vector<int32_t> codes = reports.Codes();
        // One report in total: the part source inside the voice receives the pitch already clamped
        // and has nothing to say.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 29), streamed ? 1 : 0);
        // This text says "resources" where the part source says "resource", which tells the two
        // reporters apart.
        EXPECT_EQ(reports.Has(29, "Pitch factor cannot be greater than 1.0 for streamed resources 0x21.\n"
                                  "Pitch ratio will be clamp to 1.0)"),
                  streamed);
        if (streamed) {
            // Played at 1.0: the streamed bytes come through frame for frame.
            std::vector<int16_t> heard = PullLeft(voice->GetOutputNode(), 2048);
            ASSERT_GE(heard.size(), 2048u);
            for (uint32_t f = 0; f < 2048; ++f) ASSERT_EQ(heard[f], Value(f)) << f;
        }
        delete voice;
    }
}

TEST_F(SoundSourceTest, TheResourceLevelAddsToTheParametersDownToSilence) {
    SoundResource &sample = Sample(0x31, kRate, 0);
    // The levels are added in dB: -6 and -6 give -12, while -90 and -10 give -100, which must come
    // out as SND_C_SilenceDb.
    struct Case {
        SND_tdstReal resource, params, heard;
    } cases[] = {
        {-90 * SND_C_One, -10 * SND_C_One, SND_C_SilenceDb},
        {-6 * SND_C_One, -6 * SND_C_One, -12 * SND_C_One},
        {0, 0, 0},
    };
    for (const Case &c : cases) {
        sample.st_Header.r_Volume = c.resource;
        SoundPlayParams params = Plain(SND_C_One, c.params);
        SoundPartSource *source = nullptr;
        ASSERT_EQ(SND_fn_lCreatePartSourceSnd(&source, &sample.st_Sample.st_Part, &kStereo, &sample, &params), 0);
        SND_tdstReal left, right, expectedLeft, expectedRight;
        source->GetGains(&left, &right);
        // GetGains gives amplitudes, so the expected level is split by pan in dB first and each
        // side converted afterwards.
        SND_fn_vVolPanToVolLR(c.heard, 64, 1, &expectedLeft, &expectedRight);
        EXPECT_EQ(left, SND_fn_rDbToAmplitudeSnd(expectedLeft)) << c.resource;
        EXPECT_EQ(right, SND_fn_rDbToAmplitudeSnd(expectedRight)) << c.resource;
        SND_fn_vReleaseNode(source);
    }
}

// Records the track commands a stream voice passes on.
class TrackSpy : public SilencePartSource {
public:
    void SetTrackVolume(SND_tdstReal level, SND_tdstReal, int32_t, int32_t, int32_t) override { volumes.push_back(level); }
    void SetTrackFade(SND_tdstReal level, SND_tdstReal, int32_t, int32_t, int32_t) override { fades.push_back(level); }
    std::vector<SND_tdstReal> volumes, fades;
};

TEST_F(SoundSourceTest, OnlyAMultiTrackStreamVoicePassesTrackCommandsOn) {
    SoundResource &sample = Sample(0x41, kRate, kRate / 4);
    SoundPlayParams params = Plain();
    SoundStreamVoice *voice = nullptr;
    ASSERT_EQ(SoundStreamVoice::Create(&sample.st_Sample.st_Part, &kStereo, &sample, &params, &voice), 0);
    // The real part source is deleted here because the spy takes its place in the voice; from then
    // on the test deletes only the voice.
    delete voice->m_pPartSource;
    auto *spy = new TrackSpy;
    voice->m_pPartSource = spy;
    voice->SetTrackVolume(-SND_C_One, 0, 0, 1, 7);
    voice->SetTrackFade(-SND_C_One, 0, 0, 1, 7);
    EXPECT_TRUE(spy->volumes.empty());
    EXPECT_TRUE(spy->fades.empty());
    // Only the kind is filled in, which is enough for the two calls below. The voice keeps a
    // pointer to this local, so it is deleted while the local still exists.
    SoundResource multiTrack;
    std::memset(&multiTrack, 0, sizeof multiTrack);
    multiTrack.st_Header.l_Kind = TYPE_MULTITRACK;
    // Changing the resource of a living voice is enough to open the way, so the kind is looked at
    // on each call and not fixed at creation.
    voice->m_pResource = &multiTrack;
    voice->SetTrackVolume(-2 * SND_C_One, 0, 0, 1, 7);
    voice->SetTrackFade(-3 * SND_C_One, 0, 0, 1, 7);
    // Exactly one entry: the call made while the voice had a plain sample was dropped, not kept
    // for later.
    EXPECT_EQ(spy->volumes, std::vector<SND_tdstReal>{-2 * SND_C_One});
    EXPECT_EQ(spy->fades, std::vector<SND_tdstReal>{-3 * SND_C_One});
    delete voice;
}

TEST_F(SoundSourceTest, SwitchingToAStreamedPartUsesTheReaderPreparedForIt) {
    SoundResource &first = Sample(0x51, kRate / 10, 0);
    SoundResource &next = Sample(0x52, kRate / 10, 0, true);
    SoundPlayParams params = Plain();
    SoundPartSource *source = nullptr;
    ASSERT_EQ(SND_fn_lCreatePartSourceSnd(&source, &first.st_Sample.st_Part, &kStereo, &first, &params), 0);
    auto *part = static_cast<SamplePartSource *>(source);
    SoundLeafNode *memory = part->m_pReader;
    // Memory and file need different reader types, so the streaming reader is built beside the
    // current one, which stays in use until the switch.
    ASSERT_EQ(part->PrepareNext(&next.st_Sample.st_Part, &next), 1);
    SoundLeafNode *pending = part->m_pPendingReader;
    ASSERT_NE(dynamic_cast<SStream *>(pending), nullptr);
    EXPECT_EQ(part->m_pReader, memory);
    ASSERT_EQ(part->SwitchTo(&next.st_Sample.st_Part, &next), 1);
    // The switch takes over the very reader that was prepared and clears the pending pointer, so
    // that one reader is not held in two places.
    EXPECT_EQ(part->m_pReader, pending);
    EXPECT_EQ(part->m_pPendingReader, nullptr);
    EXPECT_EQ(part->m_pResource, &next);
    // The same reader type for the part after that: prepared in place, no pending reader.
    ASSERT_EQ(part->PrepareNext(&next.st_Sample.st_Part, &next), 1);
    EXPECT_EQ(part->m_pPendingReader, nullptr);
    SND_fn_vReleaseNode(source);
}

TEST_F(SoundSourceTest, ASilencePartSourceLastsItsDurationAndPausesAsANode) {
    SoundResource silence;
    std::memset(&silence, 0, sizeof silence);
    silence.st_Silence.l_Kind = TYPE_SILENCE;
    silence.st_Silence.r_Duration = SND_C_One / 10;
    SoundPlayParams params = Plain();
    SoundPartSource *source = nullptr;
    // Silence has no data, so the part is null and the resource's duration alone decides the
    // length.
    ASSERT_EQ(SND_fn_lCreatePartSourceSnd(&source, nullptr, &kStereo, &silence, &params), 0);
    EXPECT_EQ(source->PrepareNext(nullptr, nullptr), 1);
    source->Pause();
    EXPECT_EQ(source->GetOutputNode()->m_lState, SND_C_NodePaused);
    source->Resume();
    std::vector<int16_t> heard = PullLeft(source->GetOutputNode(), kRate);
    // A tenth of a second is 4,410 frames. The pull asks for a full second and stops at the first
    // empty chunk, so the count may be off by up to one chunk of 256.
    EXPECT_NEAR(double(heard.size()), kRate / 10.0, 256.0);
    EXPECT_EQ(source->GetPosition(), SND_C_PositionEnded);
    EXPECT_EQ(source->HasEnded(), 1);
    source->Resume(); // an ended node stays ended
    EXPECT_EQ(source->GetOutputNode()->m_lState, SND_C_NodeEnded);
    SND_fn_vReleaseNode(source);

    // Unknown kinds and an empty silence make no source.
    silence.st_Silence.r_Duration = 0;
    // `source` was released above and serves only as the out argument in these calls.
    EXPECT_EQ(SND_fn_lCreatePartSourceSnd(&source, nullptr, &kStereo, &silence, &params), -1);
    silence.st_Header.l_Kind = TYPE_RANDOM;
    EXPECT_EQ(SND_fn_lCreatePartSourceSnd(&source, nullptr, &kStereo, &silence, &params), -1);
    silence.st_Header.l_Kind = TYPE_MULTITRACK;
    EXPECT_EQ(SND_fn_lCreatePartSourceSnd(&source, nullptr, &kStereo, &silence, &params), -1);
}

} // namespace
