// The node bases, the pitch node, the mixer and the grouped sample loops
// against per-sample references.
#include "sound/tool/SNDchainnodes.h"
#include "sound/tool/SNDkernels.h"
#include "sound/tool/SNDmixer.h"

#include "sound/snd_graph_fixture.h"
#include "sound/snd_reports.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

using snd_graph::GraphSource;
using snd_graph::Pcm;

// The reference for saturating 16-bit arithmetic: 40000 becomes 32767 instead of wrapping to
// -25536.
int16_t MixRefSaturate(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }

// Draws from the full 16-bit range, so that sums and differences often overflow. The generator is
// passed by reference and moves on, which makes two successive buffers differ.
std::vector<int16_t> MixRandomSamples(std::mt19937 &random, size_t count) {
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::vector<int16_t> v(count);
    for (auto &s : v) s = int16_t(any(random));
    return v;
}

// Lengths with every tail of 0 to 3 samples past whole groups of four.
const uint32_t kMixLengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 62, 63};

TEST(SoundMixKernels, GroupedLoopsEqualThePerSampleRules) {
    std::mt19937 random(7);
    for (uint32_t n : kMixLengths) {
        auto a = MixRandomSamples(random, n), b = MixRandomSamples(random, n);
        // The saturating add works in place on its first argument, so it gets a copy and a stays
        // intact for the expectations below.
        auto sum = a;
        SND_fn_vAddSaturate16(sum.data(), b.data(), n);
        // Every count of sources, first setting the accumulator, then adding
        // to it: a + (a + b + a + b) + b... checked against per-sample sums.
        const int16_t *sources[] = {a.data(), b.data(), a.data(), b.data(), a.data()};
        // The second call starts at sources + 1 and so reads up to sources[count]; the five
        // pointers serve counts of up to four.
        for (uint32_t count = 1; count <= SND_C_SumSources; ++count) {
            // The filler shows whether the first call really sets the accumulator: adding to it
            // would leave each sum 0x5555 (21845) too high.
            std::vector<int32_t> acc(n, 0x5555);
            SND_fn_vSum16To32(acc.data(), sources, count, n, false);
            SND_fn_vSum16To32(acc.data(), sources + 1, count, n, true);
            std::vector<int16_t> clamped(n);
            SND_fn_vClamp32To16(clamped.data(), acc.data(), n);
            for (uint32_t i = 0; i < n; ++i) {
                int32_t expected = 0;
                // For a count of 2 this is (a + b) from the first call and (b + a) from the
                // second. The total stays in 32 bits and is clamped once, at the end.
                for (uint32_t k = 0; k < count; ++k) expected += sources[k][i] + sources[k + 1][i];
                ASSERT_EQ(acc[i], expected) << n << " " << count << " " << i;
                ASSERT_EQ(clamped[i], MixRefSaturate(expected));
            }
        }
        for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(sum[i], MixRefSaturate(a[i] + b[i])) << n << " " << i;
    }
}

// The resampler's interpolating rule: whole groups (4 mono samples, 2 stereo
// frames) use a + 2((d x 8f) >> 16) saturated, the rest the plain formula.
std::vector<int16_t> MixRefInterpolate(const std::vector<int16_t> &in, int channels, uint64_t position, uint32_t step,
                                       uint32_t frames, bool nearest) {
    std::vector<int16_t> out(size_t(frames) * channels);
    // Nearest mode works on 2 frames at a time for mono and stereo alike. With 13 mono frames,
    // interpolation has 12 grouped frames and 1 left over.
    uint32_t perGroup = nearest ? 2 : 4 / channels, grouped = frames / perGroup * perGroup;
    for (uint32_t k = 0; k < frames; ++k, position += step) {
        // Positions count 4096ths of an input frame: the high bits pick the frame and the low 12
        // bits are the fraction. A step of 4096 copies at the same rate.
        size_t i = position >> 12;
        int32_t f = int32_t(position & 4095);
        for (int c = 0; c < channels; ++c) {
            int32_t a = in[i * channels + c], b = in[(i + 1) * channels + c];
            int16_t v;
            // The frames left over interpolate even in nearest mode. The rules also round
            // differently: with a = 0, b = 3 and f = 2048 this one gives 6144 >> 12 = 1, while the
            // grouped one gives 2 x (49152 >> 16) = 0.
            if (k >= grouped) v = int16_t(a + (((b - a) * f) >> 12));
            else if (nearest) v = in[((position + 2048) >> 12) * channels + c];
            else v = MixRefSaturate(a + 2 * ((int32_t(MixRefSaturate(b - a)) * 8 * f) >> 16));
            out[size_t(k) * channels + c] = v;
        }
    }
    return out;
}

TEST(SoundMixKernels, ResamplerKernelsEqualTheirRulesOverRandomBuffers) {
    std::mt19937 random(11);
    // Steps from 100 to 20000 run from about 0.02 to 4.9 input frames an output frame, so both
    // raising and lowering the rate are covered.
    std::uniform_int_distribution<uint32_t> steps(100, 20000), fractions(0, 4095);
    for (int channels : {1, 2})
        for (bool nearest : {false, true})
            for (uint32_t n : kMixLengths) {
                uint32_t step = steps(random);
                uint64_t start = fractions(random);
                // The last frame reads one input frame past its own index, and nearest mode may
                // round up to it. The 3 extra frames cover that and keep the buffer non-empty when
                // n is 0.
                auto in = MixRandomSamples(random, ((start + uint64_t(step) * n) / 4096 + 3) * channels);
                std::vector<int16_t> out(size_t(n) * channels);
                uint64_t end =
                    SND_fn_ullResampleInterpolate(in.data(), channels, start, step, out.data(), n, nearest);
                // The returned position keeps its fraction. A caller that goes on from it in the
                // next block drops no part of a step.
                EXPECT_EQ(end, start + uint64_t(step) * n);
                ASSERT_EQ(out, MixRefInterpolate(in, channels, start, step, n, nearest)) << channels << " " << n;
            }
    // Twice and four times the rate: quarter-phase outputs of d = b - a saturated.
    for (int channels : {1, 2})
        for (uint32_t step : {2048u, 1024u})
            for (uint32_t n : kMixLengths) {
                // Either step moves at most half an input frame per output frame, so n + 3 input
                // frames are more than enough, including the neighbour b.
                auto in = MixRandomSamples(random, (n + 3) * channels);
                std::vector<int16_t> out(size_t(n) * channels);
                SND_fn_ullResampleFast(in.data(), channels, 0, step, out.data(), n);
                for (uint32_t k = 0; k < n; ++k)
                    for (int c = 0; c < channels; ++c) {
                        uint64_t p = uint64_t(k) * step;
                        int32_t a = in[(p >> 12) * channels + c], b = in[((p >> 12) + 1) * channels + c];
                        // The fraction only takes quarters here, so q is 0 to 3; a step of 2048
                        // uses just 0 and 2. The difference is held to 16 bits first: from -32768
                        // to 32767 it is 32767, not 65535.
                        int32_t d = MixRefSaturate(b - a), q = int32_t(p & 4095) / 1024;
                        // Three quarters is the sum of two shifts, each rounded down by itself.
                        // For d = 3 that is 0 + 1 = 1, where (3 x 3) >> 2 would give 2.
                        int32_t add[4] = {0, d >> 2, d >> 1, (d >> 2) + (d >> 1)};
                        ASSERT_EQ(out[k * channels + c], MixRefSaturate(a + add[q])) << step << " " << k;
                    }
            }
}

TEST(SoundMixKernels, GainLoopsEqualTheirRulesIncludingTheMonoTail) {
    std::mt19937 random(5);
    // A gain of 16384 leaves a sample as it is, since the product is shifted down by 14 in all;
    // the largest gain is just under 2.0.
    std::uniform_int_distribution<int32_t> gains(0, 32767);
    for (uint32_t n : kMixLengths) {
        int32_t left = gains(random), right = gains(random);
        auto mono = MixRandomSamples(random, n), stereo = MixRandomSamples(random, 2 * n);
        std::vector<int16_t> fromMono(2 * n), fromStereo(2 * n);
        SND_fn_vGainMonoToStereo(fromMono.data(), mono.data(), n, left, right);
        SND_fn_vGainStereo(fromStereo.data(), stereo.data(), n, left, right);
        uint32_t grouped = n / 4 * 4;
        for (uint32_t i = 0; i < n; ++i) {
            int32_t s = mono[i];
            // The grouped rule clears the two lowest bits, so its results are multiples of 4. Loud
            // products are not clipped in either rule: the cast keeps the low 16 bits.
            int16_t l = i < grouped ? int16_t(((s * left) >> 16) << 2) : int16_t((s * left) >> 14);
            int16_t r = i < grouped ? int16_t(((s * right) >> 16) << 2) : int16_t((s * right) >> 14);
            ASSERT_EQ(fromMono[2 * i], l) << n << " " << i;
            ASSERT_EQ(fromMono[2 * i + 1], r);
            // The stereo loop has no separate tail rule: frames past the last whole group follow
            // the grouped rule as well.
            ASSERT_EQ(fromStereo[2 * i], int16_t(((stereo[2 * i] * left) >> 16) << 2));
            ASSERT_EQ(fromStereo[2 * i + 1], int16_t(((stereo[2 * i + 1] * right) >> 16) << 2));
        }
    }
    // The two rules part in the low bits, which golden PCM depends on.
    int16_t in[5] = {-3, -3, -3, -3, -3}, out[10];
    SND_fn_vGainMonoToStereo(out, in, 5, 16383, 16383);
    // -3 x 16383 is -49149; shifted by 16 it rounds down to -1, and << 2 makes -4.
    EXPECT_EQ(out[0], -4); // ((-3 x 16383) >> 16) << 2
    // out[8] is the left side of the fifth sample, the first past the group of four.
    EXPECT_EQ(out[8], -3); // (-3 x 16383) >> 14
}

// Holds the one mixer of a test. MakeMixer must come before Pull, and a test that makes several
// mixers has to release each before the next call overwrites the pointer.
class SoundMixerTest : public ::testing::Test {
protected:
    SoundMixer *MakeMixer(uint16_t channels = 1) {
        SND_tdstOutputFormat format = Pcm(channels, 44100);
        EXPECT_EQ(SND_fn_lCreateMixer(&format, &m_pMixer), 0);
        return m_pMixer;
    }
    std::vector<int16_t> Pull(uint32_t frames, int32_t &code, uint32_t &got) {
        // The filler marks frames the mixer did not write, so a test that expects zeros past a
        // short input proves that they were stored. The whole buffer is returned, not just the
        // frames counted in got.
        std::vector<int16_t> out(size_t(frames) * m_pMixer->m_lChannels, 0x5555);
        SND_tdstRequest request{frames, out.data()};
        code = m_pMixer->GetData(&request, &got, nullptr);
        return out;
    }
    // Also runs after tests that released their mixers themselves. The release sets the pointer to
    // null, so no node is released twice.
    void TearDown() override { SND_fn_vReleaseNode(m_pMixer); }
    SoundMixer *m_pMixer = nullptr;
};

TEST_F(SoundMixerTest, SumsSaturateInSixteenBitsAndClipOnceInThirtyTwo) {
    MakeMixer();
    const int16_t v30000 = 30000, v10000 = 10000, vMinus20000 = -20000;
    GraphSource a(1, 44100), b(1, 44100), c(1, 44100);
    a.constant = &v30000;
    b.constant = &v10000;
    c.constant = &vMinus20000;
    int32_t code;
    uint32_t got;
    m_pMixer->Connect(&a);
    m_pMixer->Connect(&b);
    // The routine is chosen again whenever the number of inputs changes: two use the 16-bit mix, a
    // third moves to the 32-bit one and its removal brings the first back.
    EXPECT_EQ(m_pMixer->m_pRoutine, &SoundMixer::Mix16);
    auto out = Pull(16, code, got);
    EXPECT_EQ(got, 16u);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[15], 32767);
    int32_t third = m_pMixer->Connect(&c);
    EXPECT_EQ(m_pMixer->m_pRoutine, &SoundMixer::Mix32);
    out = Pull(16, code, got);
    // 30000 + 10000 - 20000 is summed in 32 bits before the clamp. Saturating after the second
    // input would give 32767 - 20000 = 12767.
    EXPECT_EQ(out[0], 20000);
    EXPECT_EQ(out[13], 20000);
    EXPECT_EQ(m_pMixer->Disconnect(third), 1);
    EXPECT_EQ(m_pMixer->m_pRoutine, &SoundMixer::Mix16);
    // The number is no longer in use, so a second removal answers 0 and leaves the count of inputs
    // alone.
    EXPECT_EQ(m_pMixer->Disconnect(third), 0);
    EXPECT_EQ(m_pMixer->m_lCount, 2);
}

TEST_F(SoundMixerTest, ShortInputsLeaveZerosOrAddNothingPastTheirFrames) {
    struct Case {
        int inputs, shortAt;
        int16_t expectedBefore, expectedAfter;
    };
    // One input of 1000 giving 100 of 256 frames; the others give 256 frames
    // of 7. Past four inputs the 32-bit mix sums them in sets, so the short one
    // also sits at the end of a set and alone in the last one.
    const Case cases[] = {{1, 0, 1000, 0},   {2, 0, 1007, 7},   {3, 0, 1014, 14}, {3, 2, 1014, 14},
                          {6, 3, 1035, 35},  {6, 5, 1035, 35},  {5, 4, 1028, 28}, {9, 8, 1056, 56}};
    // In the row {6, 3} the first 100 frames are 1000 + 5 x 7 = 1035, and the rest are the other
    // five inputs alone, 35.
    for (const Case &c : cases) {
        MakeMixer();
        const int16_t seven = 7;
        // The mixer is given plain pointers. Holding the sources by unique_ptr keeps their
        // addresses fixed while the vector grows.
        std::vector<std::unique_ptr<GraphSource>> sources;
        for (int k = 0; k < c.inputs; ++k) {
            sources.push_back(std::make_unique<GraphSource>(1, 44100));
            if (k == c.shortAt) {
                sources.back()->samples.assign(100, 1000);
                sources.back()->script = {{SND_C_Data, 100}};
            } else {
                sources.back()->constant = &seven;
            }
            m_pMixer->Connect(sources.back().get());
        }
        int32_t code;
        uint32_t got;
        auto out = Pull(256, code, got);
        EXPECT_EQ(code, SND_C_Data);
        // A single short input shortens the answer itself. With more inputs the full 256 frames
        // are reported, because the others filled them.
        EXPECT_EQ(got, c.inputs == 1 ? 100u : 256u);
        EXPECT_EQ(out[99], c.expectedBefore) << c.inputs << " " << c.shortAt;
        for (int i = 100; i < 256; ++i) ASSERT_EQ(out[i], c.expectedAfter) << c.inputs << " " << c.shortAt << " " << i;
        // Released inside the loop, while the sources it is connected to still exist.
        SND_fn_vReleaseNode(m_pMixer);
    }
}

TEST_F(SoundMixerTest, WithoutInputsItAnswersPausedAndAChannelMismatchFails) {
    MakeMixer(2);
    int32_t code;
    // Starts at 9 so that the 0 expected below must have been written by the mixer.
    uint32_t got = 9;
    Pull(64, code, got);
    EXPECT_EQ(code, SND_C_DataPaused);
    EXPECT_EQ(got, 0u);
    GraphSource mono(1, 44100), stereo(2, 44100), otherRate(2, 22050);
    EXPECT_EQ(m_pMixer->Connect(&mono), -1);
    EXPECT_EQ(m_pMixer->Connect(&otherRate), -1);
    // The two refused inputs used up no number: the first accepted one is 1.
    EXPECT_EQ(m_pMixer->Connect(&stereo), 1);
    // A refused replacement leaves the stereo input connected under its number, which the format
    // change below relies on.
    EXPECT_EQ(m_pMixer->Reconnect(&mono, 1), 0);
    SND_tdstOutputFormat monoFormat = Pcm(1, 44100);
    m_pMixer->SetFormat(&monoFormat); // the connected stereo input no longer fits
    Pull(64, code, got);
    EXPECT_EQ(code, SND_C_DataError);
    // The ended state is answered before the formats are compared: the same mismatch now gives the
    // ended code instead of the error.
    m_pMixer->m_lState = SND_C_NodeEnded;
    Pull(64, code, got);
    EXPECT_EQ(code, SND_C_DataEnded);
}

// Status after one input's code, from a prior status: the pull status table.
TEST(SoundMixStatus, EachCodeMovesTheStatusAsTheTableSays) {
    struct Case {
        int32_t status, code, expected;
        bool used;
    };
    // The same code can act differently by prior status: code 2 moves status 1 to 2 but leaves 0
    // alone. Codes 3, 7 and 8 are the ones whose frames are not used, -1 overrides status 4, and
    // 9, which is in no other row, changes nothing.
    const Case cases[] = {
        {1, 0, 0, true},   {5, 0, 5, true},   {-1, 1, -1, true}, {2, 1, 0, true},  {1, 2, 2, true},
        {0, 2, 0, true},   {1, 3, 0, false},  {5, 3, 0, false},  {1, 4, 4, true},  {2, 4, 4, true},
        {0, 4, 0, true},   {0, 5, 5, true},   {1, 6, 6, true},   {0, 6, 0, true},  {2, 7, 4, false},
        {0, 7, 0, false},  {0, 8, 5, false},  {4, -1, -1, true}, {6, 9, 6, true},
    };
    for (const Case &c : cases) {
        SND_tdstMixStatus next = SND_fn_stMixStatus(c.status, c.code);
        EXPECT_EQ(next.l_Status, c.expected) << c.status << " " << c.code;
        EXPECT_EQ(next.b_FramesUsed, c.used) << c.status << " " << c.code;
    }
}

TEST_F(SoundMixerTest, PairsOfInputCodesGiveTheTablesStatus) {
    struct Case {
        int32_t first, second, expected;
    };
    // Several pairs appear in both orders, such as {0, 5} and {5, 0}, to show that the order of
    // the inputs does not change the result.
    const Case cases[] = {{0, 5, 5}, {5, 0, 5}, {2, 2, 2}, {2, 0, 0}, {4, 2, 4}, {2, 4, 4}, {6, 0, 0},
                          {0, 6, 0}, {-1, 0, -1}, {3, 3, 0}, {7, 2, 4}, {8, 0, 5}, {6, 6, 6}, {1, 1, 0}};
    for (const Case &c : cases) {
        MakeMixer();
        GraphSource a(1, 44100), b(1, 44100);
        const int16_t one = 1;
        a.constant = b.constant = &one;
        // The script hands over all 8 requested frames with the code, so one pull meets each code
        // exactly once.
        a.script = {{c.first, 8}};
        b.script = {{c.second, 8}};
        m_pMixer->Connect(&a);
        m_pMixer->Connect(&b);
        int32_t code;
        uint32_t got;
        Pull(8, code, got);
        EXPECT_EQ(code, c.expected) << c.first << " " << c.second;
        SND_fn_vReleaseNode(m_pMixer);
    }
}

TEST(SoundPitchNode, RatioStepAndFastPathFollowTheRates) {
    snd_test::Reports reports;
    SND_tdstOutputFormat out = Pcm(2, 44100);
    SoundResampler *node = nullptr;
    ASSERT_EQ(SND_fn_lCreateMasterResampler(&out, &node), 0);
    GraphSource half(2, 22050), odd(2, 32000), mono(1, 22050);
    EXPECT_EQ(node->Connect(&mono), -1); // channels must match
    EXPECT_EQ(node->Connect(&half), 0);
    EXPECT_EQ(node->Connect(&odd), -1);   // one input only
    // 22050 / 44100 is 0.5, which is 0x8000 in 16.16 and a step of 2048 in 4096ths of a frame, one
    // of the steps the fast kernel takes.
    EXPECT_EQ(node->m_rRatio, 0x8000);
    EXPECT_EQ(node->m_lFastPath, 1);
    EXPECT_EQ(node->m_lStep, 2048);
    // The answer is the resulting setting, not whether it changed. At 32000 Hz the ratio is about
    // 0.726, so the same call answers 0.
    EXPECT_EQ(node->SetFastPath(1), 1);
    EXPECT_EQ(node->Reconnect(&odd, 0), 1);
    EXPECT_EQ(node->m_lFastPath, 0);
    EXPECT_EQ(node->SetFastPath(1), 0);
    EXPECT_EQ(node->m_pInput, &odd);
    EXPECT_EQ(node->Disconnect(1), 0);
    EXPECT_EQ(node->Disconnect(0), 1);
    SND_fn_vReleaseNode(node);
    EXPECT_EQ(node, nullptr);

    // Only the 8-bit samples are wrong here. The failed creation must leave the node pointer null.
    SND_tdstOutputFormat bad{1, 8, 2, 44100};
    EXPECT_EQ(SND_fn_lCreateMasterResampler(&bad, &node), -1);
    EXPECT_EQ(node, nullptr);
}

TEST(SoundPitchNode, DynamicPitchOutOfRangeIsReportedAndPlaysAtOne) {
    snd_test::Reports reports;
    SND_tdstOutputFormat out = Pcm(1, 44100);
    SoundResampler *node = nullptr;
    ASSERT_EQ(SND_fn_lCreateMasterResampler(&out, &node), 0);
    GraphSource same(1, 44100);
    ASSERT_EQ(node->Connect(&same), 0);
    struct Case {
        SND_tdstReal pitch;
        int32_t step, changed;
        bool reported;
    };
    // The rows build on each other: changed tells whether the step differs from the one before.
    // The refused pitches 128.0 and 0.008 fall back to the step 4096 already in use, so they
    // answer 0.
    const Case cases[] = {{128 * 65536, 4096, 0, true}, {524, 4096, 0, true} /* 0.008 */,
                          {32768, 2048, 1, false},      {2 * 65536, 8192, 1, false}};
    for (const Case &c : cases) {
        // Drops the report of the row before, which would otherwise count for an accepted pitch.
        reports.Clear();
        EXPECT_EQ(node->SetDynamicPitch(c.pitch), c.changed);
        EXPECT_EQ(node->m_lStep, c.step);
        EXPECT_EQ(reports.Has(29, "Dynamic Pitch is too high or too low."), c.reported) << c.pitch;
    }
    EXPECT_EQ(node->m_lFastPath, 0); // a step other than 1.0 turned it off
    SND_fn_vReleaseNode(node);
}

TEST(SoundNodeBase, BaseOperationsAnswerTheirNeutralValues) {
    GraphSource node(2, 44100);
    EXPECT_EQ(node.GetPositionBytes(), SND_C_PositionUnknown);
    EXPECT_EQ(node.GetPosition(), SND_C_PositionUnknown);
    EXPECT_EQ(node.Unnamed(), 0);
    uint32_t count = 0;
    SND_tdstRequest request{4, nullptr};
    EXPECT_EQ(node.GetBytes(&request, &count, nullptr), SND_C_DataError);
    // Each format spoils one field: the tag, the sample size, then the channel count.
    SND_tdstOutputFormat bad[] = {{0, 16, 2, 44100}, {1, 8, 2, 44100}, {1, 16, 3, 44100}};
    for (auto &format : bad) EXPECT_EQ(node.SetFormat(&format), 0);
    // Pause answers the state before the call, hence running first and paused the second time.
    EXPECT_EQ(node.Pause(), SND_C_NodeRunning);
    EXPECT_EQ(node.Pause(), SND_C_NodePaused);
    node.Resume();
    EXPECT_EQ(node.m_lState, SND_C_NodeRunning);
    node.m_lState = SND_C_NodeEnded;
    EXPECT_EQ(node.HasEnded(), 1);
    // Resume leaves the paused state only. An ended node stays ended until Reset.
    node.Resume();
    EXPECT_EQ(node.m_lState, SND_C_NodeEnded);
    node.Reset();
    EXPECT_EQ(node.m_lState, SND_C_NodeRunning);
}

} // namespace
