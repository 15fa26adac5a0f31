// The voice chain's nodes: resampler, gain, fade, silence and output nodes,
// and the chain that builds them.
#include "sound/library/SNDmicro.h"
#include "sound/tool/SNDchain.h"

#include "sound/snd_graph_fixture.h"
#include "sound/snd_reports.h"

#include <gtest/gtest.h>

namespace {

using snd_graph::GraphSource;
using snd_graph::Pcm;

// A resampler from `in` Hz to `out` Hz over `source`.
SoundResampler *ChainResampler(GraphSource &source, uint32_t out) {
    // The output format borrows the source's channel count, so the node changes the rate alone.
    // The caller owns the node it gets back and gives it up with SND_fn_vReleaseNode.
    SND_tdstOutputFormat format = Pcm(source.m_stFormat.uw_Channels, out);
    SoundResampler *node = nullptr;
    EXPECT_EQ(SND_fn_lCreateMasterResampler(&format, &node), 0);
    EXPECT_EQ(node->Connect(&source), 0);
    return node;
}


// Interleaved samples climb by 37 from -1000 and wrap below 1000: sample 1 is -963, sample 54 is
// 998, sample 55 is -965. Neighbours always differ, so a frame taken from the wrong index shows up
// in a comparison.
std::vector<int16_t> ChainRamp(uint32_t frames, uint32_t channels) {
    std::vector<int16_t> v(size_t(frames) * channels);
    for (size_t i = 0; i < v.size(); ++i) v[i] = int16_t((i * 37) % 2000 - 1000);
    return v;
}

TEST(SoundResamplerNode, UnitStepPassesAndFastStepsCopyOrDouble) {
    int32_t code;
    uint32_t got;
    GraphSource same(2, 44100);
    same.samples = ChainRamp(64, 2);
    SoundResampler *node = ChainResampler(same, 44100);
    EXPECT_EQ(snd_graph::PullFrames(node, 64, 2, code, got), same.samples);
    EXPECT_EQ(node->m_lPrime, 1);
    SND_fn_vReleaseNode(node);

    GraphSource twice(1, 88200); // step 8192: every second frame
    twice.samples = ChainRamp(200, 1);
    node = ChainResampler(twice, 44100);
    // The step is the source rate over the output rate with 4096 as one: 88200 / 44100 x 4096 =
    // 8192.
    ASSERT_EQ(node->m_lStep, 8192);
    auto out = snd_graph::PullFrames(node, 50, 1, code, got);
    ASSERT_EQ(got, 50u);
    for (uint32_t k = 0; k < 50; ++k) EXPECT_EQ(out[k], twice.samples[2 * k]);
    SND_fn_vReleaseNode(node);

    GraphSource half(1, 22050); // step 2048: each frame, then the midpoint to the next
    half.samples = ChainRamp(100, 1);
    node = ChainResampler(half, 44100);
    out = snd_graph::PullFrames(node, 40, 1, code, got);
    ASSERT_EQ(got, 40u);
    // Twenty source frames give forty outputs, but the last midpoint also reads frame 20, so the
    // source must hold one frame more than it seems to need.
    for (uint32_t i = 0; i < 20; ++i) {
        int32_t a = half.samples[i], b = half.samples[i + 1];
        EXPECT_EQ(out[2 * i], a);
        // The shift rounds the half difference down: for -1000 and -963 it is 37 >> 1 = 18, which
        // gives -982. The comparison is exact, so an implementation that rounds to nearest would
        // fail here.
        EXPECT_EQ(out[2 * i + 1], a + ((b - a) >> 1));
    }
    SND_fn_vReleaseNode(node);
}

// Two nodes read the same data, one in a single pull of 477 frames and one in twelve pulls. At
// half step an odd size stops between a source frame and its midpoint, so the fraction and the
// neighbouring source frames must survive from one pull to the next.
TEST(SoundResamplerNode, HistoryKeepsTheOutputContinuousAcrossPullSizes) {
    const uint32_t sizes[] = {1, 2, 3, 7, 64, 5, 100, 33, 256, 1, 1, 4};
    uint32_t total = 0;
    for (uint32_t s : sizes) total += s;
    GraphSource whole(2, 22050), pieces(2, 22050);
    // The 477 output frames use up about 239 source frames, so 2000 keep the end of the data out
    // of this test.
    whole.samples = pieces.samples = ChainRamp(2000, 2);
    SoundResampler *one = ChainResampler(whole, 44100), *many = ChainResampler(pieces, 44100);
    int32_t code;
    uint32_t got;
    auto expected = snd_graph::PullFrames(one, total, 2, code, got);
    std::vector<int16_t> joined;
    for (uint32_t s : sizes) {
        auto part = snd_graph::PullFrames(many, s, 2, code, got);
        EXPECT_EQ(got, s);
        joined.insert(joined.end(), part.begin(), part.end());
    }
    EXPECT_EQ(joined, expected);
    SND_fn_vReleaseNode(one);
    SND_fn_vReleaseNode(many);
}

TEST(SoundResamplerNode, AShortLastPullGivesThePartsFrameCount) {
    GraphSource source(1, 32000);
    source.samples = ChainRamp(300, 1);
    // The first answer allows more frames than the pull needs. The second ends the data after 20
    // frames, too few for 100 outputs at this rate.
    source.script = {{SND_C_Data, 1000}, {SND_C_DataLast, 20}};
    SoundResampler *node = ChainResampler(source, 44100);
    int32_t step = node->m_lStep;
    int32_t code;
    uint32_t got;
    snd_graph::PullFrames(node, 100, 1, code, got);
    EXPECT_EQ(code, SND_C_Data);
    // The fraction has to be read between the two pulls, because the frame count of the second
    // depends on where the first one stopped.
    uint32_t fraction = node->m_ulFraction;
    snd_graph::PullFrames(node, 100, 1, code, got);
    EXPECT_EQ(code, SND_C_DataLast);
    // The 20 frames in 4096ths, less the fraction already used, are divided by the step, and one
    // output is held back. With a step of 2972 and a fraction of 0 that is 81920 / 2972 = 27, less
    // 1, so 26 frames.
    int64_t expected = (int64_t(20) * 4096 - fraction) / step - 1;
    EXPECT_EQ(got, uint32_t(expected));
    // A high pitch at a high ratio: the source count passes 2^31 / step x n in 64 bits.
    GraphSource fast(1, 44100 * 16);
    const int16_t zero = 0;
    fast.constant = &zero;
    SoundResampler *high = ChainResampler(fast, 44100);
    // Pitch is 16.16, so this is a factor of 100. With the 16 to 1 rate ratio, 4 output frames
    // need about 6400 source frames; the check below accepts anything above 6336 to leave room for
    // rounding.
    high->SetDynamicPitch(100 * 65536);
    snd_graph::PullFrames(high, 4, 1, code, got);
    EXPECT_GT(fast.asked.back(), 4u * 16 * 99);
    SND_fn_vReleaseNode(node);
    SND_fn_vReleaseNode(high);
}

TEST(SoundResamplerNode, APausedSourceThatFillsThePullGivesNoMoreFramesThanAsked) {
    // Upsampling needs about half the frames asked; a source that hands them all but answers "paused" takes the
    // short path, whose count from the source's frames would pass what was asked.
    for (int32_t answer : {SND_C_DataPaused, SND_C_DataEnded, SND_C_DataNotReady}) {
        SCOPED_TRACE(answer);
        GraphSource source(2, 22050);
        source.samples = ChainRamp(300, 2);
        source.script = {{answer, 1000}};
        SoundResampler *node = ChainResampler(source, 44100);
        // Ten stereo frames take 20 samples; the 8 behind them are guards. GetData is called
        // directly on this buffer so that a write past the request changes a 0x3333.
        std::vector<int16_t> buffer(2 * 10 + 8, 0x3333);
        SND_tdstRequest request{10, buffer.data()};
        uint32_t got = 0;
        // The source's answer must come through the resampler unchanged, even though the frames it
        // handed over were enough for the whole pull.
        EXPECT_EQ(node->GetData(&request, &got, nullptr), answer);
        EXPECT_LE(got, 10u);
        for (size_t i = 2 * 10; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0x3333) << "written past the pull at " << i;
        SND_fn_vReleaseNode(node);
    }
}

TEST(SoundGainNodeTest, MonoBecomesStereoThroughTheGains) {
    GraphSource mono(1, 44100);
    const int16_t thousand = 1000;
    mono.constant = &thousand;
    auto *gain = new SoundGainNode;
    SND_tdstOutputFormat stereo = Pcm(2, 44100);
    // The two calls report success differently: SetFormat gives 1, Connect gives 0.
    ASSERT_EQ(gain->SetFormat(&stereo), 1);
    ASSERT_EQ(gain->Connect(&mono), 0);
    // Gains are 16.16, so 32768 is one half and 1000 becomes 500 on both sides. The node's own
    // copy has 14 fraction bits, which makes the same half 8192.
    gain->SetGains(32768, 32768);
    int32_t code;
    uint32_t got;
    for (uint32_t frames : {8u, 7u}) { // grouped samples and the tail
        auto out = snd_graph::PullFrames(gain, frames, 2, code, got);
        ASSERT_EQ(got, frames);
        for (int16_t s : out) EXPECT_EQ(s, 500);
    }
    EXPECT_EQ(gain->m_lLeftQ14, 8192);
    gain->SetGains(65536, 65536);
    auto out = snd_graph::PullFrames(gain, 5, 2, code, got);
    for (int16_t s : out) EXPECT_EQ(s, 1000); // plain duplication
    gain->SetVolume(-6 * 65536);
    SND_tdstReal left, right;
    gain->GetEffectiveGains(&left, &right);
    // The gains were left at 1.0, so the effective gain is the volume's amplitude alone.
    EXPECT_EQ(left, SND_fn_rDbToAmplitudeSnd(-6 * 65536));
    mono.script = {{SND_C_DataLast, 3}};
    snd_graph::PullFrames(gain, 5, 2, code, got);
    EXPECT_EQ(code, SND_C_DataLast);
    // The pull that carries the last data already ends the node; no further empty pull is needed.
    EXPECT_EQ(gain->m_lState, SND_C_NodeEnded);
    SND_fn_vReleaseNode(gain);
}

// A pull of 4410 frames is a tenth of a second. The first pull still passes the starting level, so
// the target comes with pull 11, not pull 10. The level is read from the volumes the fade hands to
// its source, not from the samples.
TEST(SoundFadeNodeTest, AOneSecondFadeReachesItsTargetAtTheEleventhPull) {
    SND_tdstOutputFormat format = Pcm(1, 44100);
    SoundFadeNode *fade = SoundFadeNode::Create(&format);
    ASSERT_NE(fade, nullptr);
    GraphSource source(1, 44100);
    const int16_t zero = 0;
    source.constant = &zero;
    ASSERT_EQ(fade->Connect(&source), 0);
    // Duration, start and target are all 16.16: one second, from 0 dB to -10 dB.
    fade->StartFade(65536, 0, -10 * 65536);
    int32_t code;
    uint32_t got;
    for (int pull = 1; pull <= 11; ++pull) {
        snd_graph::PullFrames(fade, 4410, 1, code, got);
        if (pull < 11) {
            EXPECT_GT(source.volumes.back(), -10 * 65536) << pull;
            EXPECT_EQ(fade->m_lFading, 1);
        }
    }
    EXPECT_EQ(source.volumes.front(), 0);
    EXPECT_EQ(source.volumes.back(), -10 * 65536);
    EXPECT_EQ(fade->m_lFading, 0);
    fade->SetVolume(-65536); // the offset adds to the level
    snd_graph::PullFrames(fade, 10, 1, code, got);
    // The finished fade keeps its -10 dB, and the -1 dB set above is added to it.
    EXPECT_EQ(source.volumes.back(), -11 * 65536);
    SND_fn_vReleaseNode(fade);
    SND_tdstOutputFormat bad{1, 8, 1, 44100};
    // Create refuses an unsuitable format by returning null, so callers must check its result.
    EXPECT_EQ(SoundFadeNode::Create(&bad), nullptr);
}

TEST(SoundSilenceNodeTest, OneSecondInQuarterSecondPulls) {
    SND_tdstOutputFormat format = Pcm(2, 44100);
    // A length of zero frames gives no node.
    EXPECT_EQ(SoundSilenceNode::Create(&format, 0, 44100), nullptr);
    SoundSilenceNode *silence = SoundSilenceNode::Create(&format, 44100, 44100);
    ASSERT_NE(silence, nullptr);
    const int32_t codes[] = {3, 3, 8, 3, 7};
    // Four pulls of 11025 use up all 44100 frames, yet the fourth still answers like the first.
    // The end shows in the fifth pull, which brings no frames.
    const uint32_t frames[] = {11025, 11025, 11025, 11025, 0};
    for (int i = 0; i < 5; ++i) {
        int32_t code;
        uint32_t got;
        snd_graph::PullFrames(silence, 11025, 2, code, got);
        EXPECT_EQ(code, codes[i]) << i;
        EXPECT_EQ(got, frames[i]) << i;
    }
    EXPECT_EQ(silence->GetPosition(), SND_C_PositionEnded);
    silence->Reset();
    // Positions are 16.16 seconds, so 0x8000 is half a second. After Reset the node takes a new
    // position instead of reporting the ended one.
    silence->SetPosition(0x8000);
    EXPECT_EQ(silence->GetPosition(), 0x8000);
    SND_fn_vReleaseNode(silence);
}

// The callbacks append their codes here in the order they fire, so one comparison checks both
// which events came and their sequence.
struct ChainOutputLog {
    std::vector<int> events;
};

TEST(SoundOutputNodeTest, PositionWaitsForTheLatencyAndTheSwitchIsHeardAfterIt) {
    SoundOutputNode output;
    SND_tdstOutputFormat format = Pcm(1, 1000);
    ASSERT_EQ(output.SetFormat(&format), 1);
    output.m_rLatency = 0x8000; // 0.5 s: 500 frames
    GraphSource source(1, 1000);
    source.samples = ChainRamp(1000, 1);
    ASSERT_EQ(output.Connect(&source), 0);
    ChainOutputLog log;
    // The lambdas capture nothing and reach the log through the context pointer given to
    // SetCallback. Each stores the code it is registered for and ignores its second argument.
    auto end = [](void *c, int32_t) { static_cast<ChainOutputLog *>(c)->events.push_back(SND_C_OutputEndOfData); };
    auto heard = [](void *c, int32_t) { static_cast<ChainOutputLog *>(c)->events.push_back(SND_C_OutputSwitchHeard); };
    output.SetCallback(SND_C_OutputEndOfData, end, &log);
    output.SetCallback(SND_C_OutputSwitchHeard, heard, &log);
    int32_t code;
    uint32_t got;
    snd_graph::PullFrames(&output, 300, 1, code, got);
    // With 300 frames pulled and a latency of 500, the position stays at 0 instead of going
    // negative.
    EXPECT_EQ(output.GetPosition(), 0);
    snd_graph::PullFrames(&output, 300, 1, code, got); // 600 frames pulled: 100 heard
    EXPECT_EQ(output.GetPosition(), SND_tdstReal((100 << 16) / 1000));
    snd_graph::PullFrames(&output, 400, 1, code, got); // the source's last frames
    EXPECT_EQ(code, SND_C_DataLast);
    // The end of data is reported at once, with the pull that brings the last frames, while the
    // switch waits until those frames have passed the latency.
    EXPECT_EQ(log.events, std::vector<int>{SND_C_OutputEndOfData});
    EXPECT_EQ(output.m_lSwitching, 1);
    snd_graph::PullFrames(&output, 50, 1, code, got);
    EXPECT_EQ(code, SND_C_DataNotReady); // ended while switching
    EXPECT_EQ(log.events.size(), 1u);    // 450 of the 500 latency frames
    // The count includes the pull that carried the last data: 400 + 50 = 450 is still short of
    // 500, and 60 more make 510. Frames asked for after the end count too, so the reader must keep
    // pulling for the switch to be reported.
    snd_graph::PullFrames(&output, 60, 1, code, got);
    EXPECT_EQ(log.events, (std::vector<int>{SND_C_OutputEndOfData, SND_C_OutputSwitchHeard}));
    EXPECT_EQ(output.m_lState, SND_C_NodeEnded);

    SoundOutputNode direct;
    direct.m_lNoLatency = 1;
    direct.SetFormat(&format);
    EXPECT_EQ(direct.GetPosition(), SND_C_PositionUnknown);
}

TEST(SoundChainTest, RebuildKeepsTheDecoderAndReplacesTheResamplerOnAChannelChange) {
    snd_test::Reports reports;
    SoundChain *chain = SoundChain::Create();
    ASSERT_NE(chain, nullptr);
    SND_tdstOutputFormat mono = Pcm(1, 22050), stereo = Pcm(2, 22050), out = Pcm(2, 44100);
    SND_tdstOutputFormat bytes{SND_C_FormatByteStream, 16, 1, 22050};
    // A byte stream format is refused with 0 for this decoder, and the same chain can still be
    // initialised afterwards.
    EXPECT_EQ(chain->Init(&bytes, &out, SND_C_DecoderPcm, nullptr), 0);
    ASSERT_EQ(chain->Init(&mono, &out, SND_C_DecoderPcm, nullptr), 1);
    // The fade node is the chain's output end, the one a reader pulls from.
    EXPECT_EQ(chain->GetOutputNode(), chain->m_pFade);
    EXPECT_EQ(chain->m_pResampler->m_lStep, 2048);
    // Marks in words the rebuild does not touch tell a kept node from a new one.
    static_cast<TPcm *>(chain->m_pDecoder)->m_stRequest.ul_Count = 4242;
    chain->m_pResampler->m_lWord0 = 77;
    // With the same formats and decoder kind, both marked nodes must stay.
    ASSERT_EQ(chain->Rebuild(&mono, &out, SND_C_DecoderPcm, nullptr), 1);
    EXPECT_EQ(static_cast<TPcm *>(chain->m_pDecoder)->m_stRequest.ul_Count, 4242u);
    EXPECT_EQ(chain->m_pResampler->m_lWord0, 77);
    ASSERT_EQ(chain->Rebuild(&stereo, &out, SND_C_DecoderPcm, nullptr), 1);
    EXPECT_EQ(static_cast<TPcm *>(chain->m_pDecoder)->m_stRequest.ul_Count, 4242u);
    // The mark is gone, so this is a new resampler, while the decoder above kept its 4242.
    EXPECT_EQ(chain->m_pResampler->m_lWord0, 0);
    ASSERT_EQ(chain->Rebuild(&stereo, &out, SND_C_DecoderIma, nullptr), 1);
    EXPECT_NE(dynamic_cast<TImaAdpcm *>(chain->m_pDecoder), nullptr);
    // About 0.4 s (26214 / 65536) of 22050 Hz stereo 16-bit sound, at the 4 to 1 ratio of IMA
    // ADPCM, plus one. Integer division fixes the order: 8819 frames, 35276 bytes, 8819 after the
    // ratio, 8820 in all.
    EXPECT_EQ(chain->GetReadSize(), 22050u * 26214 / 65536 * 2 * 2 / 4 + 1);
    chain->Pause();
    EXPECT_EQ(chain->m_pGain->m_lState, SND_C_NodePaused);
    chain->Resume();
    EXPECT_EQ(chain->m_pDecoder->m_lState, SND_C_NodeRunning);
    delete chain;
}

TEST(SoundChainTest, PanModesGiveTheTableAndCoefficientGains) {
    SoundChain *chain = SoundChain::Create();
    SND_tdstOutputFormat mono = Pcm(1, 44100), out = Pcm(2, 44100);
    ASSERT_EQ(chain->Init(&mono, &out, SND_C_DecoderPcm, nullptr), 1);
    SND_tdstPrivateParams params{};
    params.r_Pitch = 65536;
    params.r_Volume = -3 * 65536;
    params.uc_Pan = 20;
    params.l_Type = 0;
    chain->SetParams(&params);
    SND_tdstReal leftDb, rightDb, left, right;
    // For type 0 the expected gains come from the pan table in dB and are then converted to
    // amplitudes, the path the chain must match exactly.
    SND_fn_vVolPanToVolLR(params.r_Volume, 20, 1, &leftDb, &rightDb);
    chain->GetGains(&left, &right);
    EXPECT_EQ(left, SND_fn_rDbToAmplitudeSnd(leftDb));
    EXPECT_EQ(right, SND_fn_rDbToAmplitudeSnd(rightDb));
    EXPECT_GT(left, right); // panned left

    params.l_Type = 2;
    params.l_Angle = 90;
    chain->SetParams(&params);
    EXPECT_EQ(chain->m_lAngle, 90);
    chain->GetGains(&left, &right);
    SND_tdstReal level = SND_fn_rDbToAmplitudeSnd(params.r_Volume);
    // The coefficient is cut to 16.16 before it is multiplied by the level. Multiplying first
    // could round differently and break the exact comparison.
    EXPECT_EQ(left, SND_fn_rMulRealRealSnd(SND_tdstReal(SND_fn_fGetSurroundLtCoef(90) * 65536.0f), level));
    EXPECT_EQ(right, SND_fn_rMulRealRealSnd(SND_tdstReal(SND_fn_fGetSurroundRtCoef(90) * 65536.0f), level));

    params.l_Type = 1;
    chain->SetParams(&params);
    chain->GetGains(&left, &right);
    // Type 1 gives zero on both sides although the volume is still -3 dB.
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);

    chain->SetVolumeFade(65536, 0, -6 * 65536);
    SND_tdstFadeState state;
    chain->GetFadeState(&state);
    // One second at 44100 Hz; nothing has been pulled, so the whole fade remains.
    EXPECT_EQ(state.l_FramesRemaining, 44100);
    EXPECT_EQ(state.r_Target, -6 * 65536);
    EXPECT_EQ(state.l_Fading, 1);
    EXPECT_EQ(chain->GetPosition(), SND_C_PositionUnknown); // no reader connected yet
    delete chain;
}

} // namespace
