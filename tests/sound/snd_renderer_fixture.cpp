/*
 * Sets up a renderer that a test drives by hand: the loopback device gives sound when Render asks
 * it for frames, and the library's timer moves with Advance. SetUp prepares the library state, the
 * folder and the options before it makes the renderer. TearDown lets go of the sample records
 * while the renderer still exists, then stops it and frees the state.
 */
#include "sound/snd_renderer_fixture.h"

#include "sound/library/SNDerror.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDoptions.h"
#include "sound/library/SNDthread.h"
#include "sound/library/SNDtool.h"

#include "support/audio_measure.h"

#include <cstring>
#include <fstream>

namespace snd_test {

namespace {

// Microseconds, as the source is registered with 1000000 ticks a second. It outlives a single
// test, so SetUp sets it back to 0.
uint64_t g_Ticks = 0;

} // namespace

SoundPlayParams FlatParams() {
    SoundPlayParams params{};
    params.r_Pitch = SND_C_One;
    params.uc_Pan = 64;
    params.ul_Flags = SND_C_ParamNot3D;
    params.st_RollOff = {SND_C_One / 2, -1, -1, -1};
    return params;
}

void RendererTest::SetUp() {
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    SND_fn_vInitToolState();
    SND_fn_vSetSoftDirectory(m_Folder.Path().c_str());
    SND_fn_vInitOptions();
    g_Ticks = 0;
    SND_SetTickSource([] { return g_Ticks; }, 1000000);
    if (m_MakeRenderer) MakeRenderer();
}

void RendererTest::MakeRenderer() {
    std::unique_ptr<plat::audio::Device> device;
    ASSERT_EQ(plat::audio::Device::Open(&device, true, kRate), plat::audio::DS_OK);
    SND_tdstOutputFormat format{1, 16, 2, kRate};
    ASSERT_EQ(RDSound3D::Adopt(&m_Renderer, &format, std::move(device)), 0);
}

void RendererTest::ReleaseRecords() {
    for (SoundResource &record : m_Records)
        if (m_Renderer && record.st_Header.l_Kind == TYPE_SAMPLE) m_Renderer->ReleaseResource(&record.st_Sample, 0);
}

void RendererTest::TearDown() {
    ReleaseRecords();
    RDSound3D::Stop(&m_Renderer);
    SND_SetTickSource(nullptr, 0);
    SND_fn_vFreeToolState();
    SND_fn_vDesInitThreadSnd();
}

void RendererTest::WriteOptions(const std::string &text) {
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the options are read again.
    std::ofstream(m_Folder / "VOSK.INI") << text;
    SND_fn_vInitOptions();
}

SND_tdstSampleRecord *RendererTest::Sample(const datakit::StoredSample &stored, std::vector<uint8_t> bytes) {
    // Deques keep these buffers and the record in place when later samples are added, so the
    // pointers handed to the renderer stay good.
    m_Stored.push_back(datakit::BuildSampleRecord(stored));
    m_Bytes.push_back(std::move(bytes));
    SoundResource &record = m_Records.emplace_back();
    std::memset(&record, 0, sizeof record);
    EXPECT_EQ(m_Renderer->FillResourceInfo(m_Stored.back().data(), &record.st_Sample, m_Bytes.back().data()), 1);
    record.st_Header.l_Loaded = 1;
    return &record.st_Sample;
}

std::vector<uint8_t> RendererTest::ToneBytes(double hz, uint32_t rate, uint32_t frames, double amplitude) {
    std::vector<int16_t> samples = audio_test::Sine(hz, rate, frames, amplitude);
    auto *bytes = reinterpret_cast<const uint8_t *>(samples.data());
    return {bytes, bytes + samples.size() * 2};
}

std::vector<int16_t> RendererTest::Render(uint32_t frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    EXPECT_EQ(m_Renderer->GetDevice()->Render(out.data(), frames), plat::audio::DS_OK);
    return out;
}

std::vector<int16_t> RendererTest::Tick() {
    // Renders 44100 / 100 = 441 frames but leaves the injected clock alone; a test that needs time
    // to pass calls Advance itself.
    m_Renderer->CheckAttackToLoop();
    return Render(kRate / 100);
}

void RendererTest::Advance(double seconds) { g_Ticks += uint64_t(seconds * 1000000.0); }

} // namespace snd_test
