// A renderer over a loopback device at 44.1 kHz (16-bit stereo), its options
// file in a temporary folder and its library timer on an injected clock; the
// tick's work is done by the test between renders of 10 ms.
#pragma once

#include "sound/library/SNDres.h"
#include "sound/tool/RDrenderer.h"

#include "support/temp_folder.h"
#include "tools/datakit/sound_writer.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace snd_test {

class RendererTest : public ::testing::Test {
protected:
    static constexpr uint32_t kRate = 44100;
    void SetUp() override;
    void TearDown() override;
    // Writes VOSK.INI before the renderer is made (SetUp makes it unless told not to).
    void WriteOptions(const std::string &text);
    void MakeRenderer();
    // The renderer lets go of the test's sample records (before it ends).
    void ReleaseRecords();
    // A sample record filled by the renderer from its stored record and bytes (kept for the test).
    SND_tdstSampleRecord *Sample(const datakit::StoredSample &stored, std::vector<uint8_t> bytes);
    // The samples of a 16-bit mono tone as bytes.
    static std::vector<uint8_t> ToneBytes(double hz, uint32_t rate, uint32_t frames, double amplitude = 0.5);
    std::vector<int16_t> Render(uint32_t frames);
    // One tick: the attack-to-loop check, then 10 ms rendered.
    std::vector<int16_t> Tick();
    // Advances the injected clock.
    static void Advance(double seconds);

    bool m_MakeRenderer = true;
    TempFolder m_Folder;
    RDSound3D *m_Renderer = nullptr;
    std::deque<SoundResource> m_Records;
    std::deque<std::vector<uint8_t>> m_Bytes, m_Stored;
};

// Plain parameters of an unpositioned sound at full level.
SoundPlayParams FlatParams();

} // namespace snd_test
