// The renderer's result check, buffer wrapper and listener reverb.
#include "sound/library/SNDtool.h"
#include "sound/tool/RDresult.h"
#include "sound/tool/RDstatic.h"
#include "sound/tool/RDvoices.h"

#include "sound/snd_renderer_fixture.h"
#include "sound/snd_reports.h"
#include "support/audio_measure.h"

#include <cmath>
#include <cstring>

namespace {

using namespace plat::audio;
using snd_test::RendererTest;

// Checks the exact report texts of failed device calls, then follows a reverb change from project
// record to audible tail. Effect builds the records, and ReverbTest hands over two of them (ids 5
// and 6) and lets the first transition run out. EnableReverb comes before SetReverbEffect in the
// tests, since that switch decides whether a new effect is blended over several frames or stored
// at once. A blend needs both Advance, which moves the clock, and CommitFrame, which acts on the
// time passed.
TEST(RendererResultCheck, SuccessPassesAndEveryFailureNamesItsCall) {
    snd_test::Reports reports;
    EXPECT_EQ(RD_fn_bCheckResult(DS_OK, "a()"), 1);
    EXPECT_EQ(RD_fn_bCheckResult(DS_NO_VIRTUALIZATION, "b()"), 1);
    EXPECT_TRUE(reports.m_List.empty());
    // Codes without a text of their own get their signed decimal value appended: 0x80001234 is
    // -2147483648 + 4660 = -2147478988. DSERR_GENERIC has the same wording as its own text, so it
    // carries no number.
    struct Case {
        Result result;
        const char *message;
    } cases[] = {
        {1, "Direct Sound : Undetermined error (1)"}, // a success code all the same
        {DSERR_GENERIC, "Direct Sound : Undetermined error"},
        {DSERR_BUFFERLOST, "Direct Sound : Buffer lost and must be restored"},
        {DSERR_NOINTERFACE, "Direct Sound : The requested COM interface is not available. "},
        {int32_t(0x80001234), "Direct Sound : Undetermined error (-2147478988)"},
    };
    for (const Case &c : cases) {
        // Emptied on every pass, so that Has can only match the report of the current case.
        reports.Clear();
        EXPECT_EQ(RD_fn_bCheckResult(c.result, "x->Call(1, 2)"), 0);
        EXPECT_TRUE(reports.Has(8, std::string(c.message) + "\non calling\nx->Call(1, 2)")) << c.message;
    }
}

TEST_F(RendererTest, AFailedLockReportsTheLockCall) {
    snd_test::Reports reports;
    std::unique_ptr<Buffer> made;
    ASSERT_EQ(m_Renderer->GetDevice()->CreateBuffer({1, kRate, 16}, 1000, false, &made), DS_OK);
    RD_tdstBuffer buffer{};
    ASSERT_EQ(buffer.Init(std::move(made), 0, 0), 1);
    std::vector<uint8_t> bytes(2000);
    RD_tdstBufferWrite *write = RD_fn_pStartBufferWrite(&buffer, bytes.data(), 2000); // more than the buffer
    // The poll answers 1 for a write that failed; a write that goes well answers 2 while bytes
    // remain and 3 at its end.
    EXPECT_EQ(RD_fn_lPollBufferWrite(write), 1);
    EXPECT_TRUE(reports.Has(8, "Direct Sound : Invalid parameters passed to object\non calling\n"
                               "m_lpDSBuffer8->Lock(0, m_dwNbBytes, &m_lpvPtr1, &m_dwBytes1, &m_lpvPtr2, &m_dwBytes2, 0)"));
    buffer.Release();
}

// A project effect record (236 bytes) with its decay time and room.
std::vector<uint8_t> Effect(int32_t id, float decay, int32_t room) {
    // The vector starts zeroed, so every offset not written below reads as 0.
    std::vector<uint8_t> record(236);
    // The argument's type sets how many bytes are written, so each value must be exactly 4 bytes
    // wide: 1.0 instead of 1.0f would write 8 and spill into the next field.
    auto put = [&](uint32_t offset, auto value) { std::memcpy(record.data() + offset, &value, sizeof value); };
    put(0, id);
    put(128, room);
    put(132, int32_t(-100));
    put(136, int32_t(0));
    put(140, 0.0f);
    put(144, decay);
    put(148, 0.83f);
    put(152, 1.0f);
    put(156, int32_t(-2602));
    put(160, 0.007f);
    put(176, int32_t(200));
    put(180, 0.011f);
    put(196, 7.5f);
    put(200, 1.0f);
    put(204, 0.25f);
    put(212, 0.25f);
    put(220, 5000.0f);
    put(224, 250.0f);
    put(228, -5.0f);
    put(232, uint32_t(0x3F));
    return record;
}

class ReverbTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        std::vector<uint8_t> effects = Effect(5, 1.5f, 0);
        std::vector<uint8_t> other = Effect(6, 4.0f, -1000);
        // The table is one block with the records back to back, 472 bytes for the count of 2
        // passed below.
        effects.insert(effects.end(), other.begin(), other.end());
        SND_fn_vSetReverbEffectsTool(effects.data(), 2);
        // The start's move to the disabled preset ends.
        FinishTransition();
    }
    // Frames of 0.1 s until the transition ends; the number of frames it took.
    int FinishTransition() {
        int frames = 0;
        // The limit of 100 frames, 10 s on the clock, keeps a transition that never ends from
        // hanging the test.
        for (; m_Renderer->m_lTransitionRunning && frames < 100; ++frames) {
            // The commit comes before the clock moves, because the first commit only starts the
            // transition's clock.
            m_Renderer->CommitFrame();
            Advance(0.1);
        }
        return frames;
    }
};

// Compares bytes, not values: 0.0 and -0.0 count as different, so an expected block has to come
// out of the same arithmetic as the renderer's.
bool Same(const ReverbProperties &a, const ReverbProperties &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(ReverbTest, SwitchingTheEffectOffReachesTheDisabledPresetInTenStepsWhenOn) {
    ASSERT_EQ(m_Renderer->IsReverbAvailable(), 1);
    ASSERT_EQ(m_Renderer->EnableReverb(1), 1);
    EXPECT_EQ(m_Renderer->EnableReverb(1), 1); // already on
    m_Renderer->SetReverbEffect(5);
    FinishTransition();
    ReverbProperties hall;
    // The expected block is converted from the same record, so the test does not repeat the
    // conversion's rules.
    RD_fn_vReverbFromEffect(SND_fn_pGetReverbEffectTool(5), &hall);
    ASSERT_TRUE(Same(m_Renderer->m_lCurrentReverb, hall));

    m_Renderer->SetReverbEffect(0);
    m_Renderer->CommitFrame(); // the transition starts its clock
    for (int step = 1; step <= 10; ++step) {
        // Each pass adds 0.04 + 0.061 = 0.101 s, so pass k ends at 0.101 * k s, just beyond k
        // tenths. The commit in the middle of pass 10 falls at 0.949 s, still short of the tenth
        // step.
        Advance(0.04);
        m_Renderer->CommitFrame(); // not yet
        ReverbProperties expected;
        RD_fn_vInterpolateReverb(hall, m_Renderer->m_ReverbDisabledPreset, step / 10.0f, &expected);
        EXPECT_FALSE(Same(m_Renderer->m_lTransitingReverb, expected)) << step;
        Advance(0.061);
        m_Renderer->CommitFrame();
        EXPECT_TRUE(Same(m_Renderer->m_lTransitingReverb, expected)) << step;
        EXPECT_TRUE(Same(m_Renderer->m_lCurrentReverb, hall)); // every step from the block at the start
        EXPECT_EQ(m_Renderer->m_lTransitionRunning, 1);
    }
    // The tenth step already shows the disabled preset, yet the transition still counts as
    // running. It takes one more interval to end it and make the preset the current block.
    Advance(0.11);
    m_Renderer->CommitFrame();
    EXPECT_EQ(m_Renderer->m_lTransitionRunning, 0);
    EXPECT_TRUE(Same(m_Renderer->m_lCurrentReverb, m_Renderer->m_ReverbDisabledPreset));
}

TEST_F(ReverbTest, WithTheReverbOffOnlyTheStoredBlockChanges) {
    ASSERT_EQ(m_Renderer->EnableReverb(1), 1);
    EXPECT_EQ(m_Renderer->EnableReverb(0), 0); // switched off: 0, which the callers ignore
    EXPECT_EQ(m_Renderer->EnableReverb(0), 1); // already off
    m_Renderer->SetReverbEffect(6);
    EXPECT_EQ(m_Renderer->m_lTransitionRunning, 0);
    ReverbProperties block;
    RD_fn_vReverbFromEffect(SND_fn_pGetReverbEffectTool(6), &block);
    EXPECT_TRUE(Same(m_Renderer->m_lCurrentReverb, block));
    // Effect writes no 26 into the record; the conversion sets the environment itself.
    EXPECT_EQ(block.ul_Environment, 26u);
    EXPECT_EQ(block.f_DecayTime, 4.0f);
    EXPECT_EQ(block.l_Room, -1000);

    snd_test::Reports reports;
    m_Renderer->SetReverbEffect(77);
    // An unknown id is reported, and the block of effect 6 stays in place.
    EXPECT_TRUE(reports.Has(8, "Invalid reverb effect Id."));
    EXPECT_TRUE(Same(m_Renderer->m_lCurrentReverb, block));
}

TEST(ReverbInterpolation, FieldsMoveGeometricallyLinearlyOrAreCapped) {
    ReverbProperties a{}, b{};
    a.f_DecayTime = 1.0f;
    b.f_DecayTime = 4.0f;
    a.l_Room = -10000;
    b.l_Room = 0;
    a.f_EnvironmentSize = 0.0f; // no logarithm of 0: linear
    b.f_EnvironmentSize = 10.0f;
    a.f_DecayHFRatio = -1.0f;
    b.f_DecayHFRatio = 1.0f;
    a.f_ReflectionsDelay = 0.3f;
    b.f_ReflectionsDelay = 0.5f;
    a.v_ReverbPan = {3, 0, 4}; // scaled to length 1 first
    b.v_ReverbPan = {0, 0, 1};
    a.ul_Flags = 0x3F;
    b.ul_Flags = 0x21;
    ReverbProperties out;
    RD_fn_vInterpolateReverb(a, b, 0.5f, &out);
    // Geometric: the square root of 1 * 4 is 2, where a linear blend would give 2.5.
    EXPECT_NEAR(out.f_DecayTime, 2.0f, 1e-5);
    EXPECT_EQ(out.l_Room, -5000);
    EXPECT_NEAR(out.f_EnvironmentSize, 5.0f, 1e-5);
    // A ratio with a negative end has no logarithm either, so it is blended linearly: halfway from
    // -1 to 1 is 0.
    EXPECT_NEAR(out.f_DecayHFRatio, 0.0f, 1e-5);
    EXPECT_FALSE(std::isnan(out.f_DecayHFRatio));
    // Capped: any blend between 0.3 and 0.5 would lie above 0.3, which is the most this field may
    // get.
    EXPECT_EQ(out.f_ReflectionsDelay, 0.3f);
    // {3, 0, 4} becomes {0.6, 0, 0.8}; halfway to {0, 0, 1} that is {0.3, 0, 0.9}, which is not
    // scaled to length 1 again.
    EXPECT_NEAR(out.v_ReverbPan.x, 0.3f, 1e-5);
    EXPECT_NEAR(out.v_ReverbPan.z, 0.9f, 1e-5);
    EXPECT_EQ(out.ul_Flags, 0x21u);
    EXPECT_EQ(out.ul_Environment, 26u);
    // At either end the result is that block byte for byte: even the environment of 0 and the
    // unscaled pan {3, 0, 4} survive, although a blend in between changes both.
    RD_fn_vInterpolateReverb(a, b, 1.0f, &out);
    EXPECT_TRUE(Same(out, b));
    RD_fn_vInterpolateReverb(a, b, 0.0f, &out);
    EXPECT_TRUE(Same(out, a));
}

TEST_F(ReverbTest, AnEffectOfOneAndAHalfSecondsLeavesSuchATailOnTheDevice) {
    ASSERT_EQ(m_Renderer->EnableReverb(1), 1);
    m_Renderer->SetReverbEffect(5);
    // The blend must be over before the burst starts, or the tail would decay at some mixture of
    // two presets.
    FinishTransition();
    // A 50 ms burst on a 3D sample that sends to the reverb, at the listener.
    datakit::StoredSample stored;
    stored.m_Id = 1;
    stored.m_Reverb = 1;
    stored.m_AttackBytes = kRate / 20 * 2;
    stored.m_AttackSamples = kRate / 20;
    SND_tdstSampleRecord *burst = Sample(stored, ToneBytes(1000, kRate, kRate / 20, 0.8));
    SND_tdstListener listener{{0, 0, 0}, {0, 0, 0}, {0, 0, SND_C_One}, {SND_C_One, 0, 0}};
    m_Renderer->ActivateListener(&listener);
    SoundPlayParams params = snd_test::FlatParams();
    // Without SND_C_ParamNot3D the voice is placed in space, so the position below counts.
    params.ul_Flags = 0;
    params.ar_Position[2] = SND_C_One;
    ASSERT_NE(RD_gst_DirectVoiceOps.p_fn_Start(reinterpret_cast<SoundResource *>(burst), &params, 0), -1);
    m_Renderer->CommitFrame();
    std::vector<int16_t> heard = Render(kRate * 3);
    // The factor 2 skips both channels of each interleaved frame.
    std::vector<int16_t> tail(heard.begin() + kRate / 10 * 2, heard.end()); // from 100 ms: the burst is over
    // 1.5 s is the decay time given to effect 5: the time the tail takes to fall by 60 dB.
    EXPECT_NEAR(audio_test::Rt60(tail, 0, kRate), 1.5, 0.3);
}

} // namespace
