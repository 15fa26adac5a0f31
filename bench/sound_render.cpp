// bench_sound_render: the renderer's tick path on a loopback device, 10 ms of
// audio a step: the attack-to-loop check and the streaming tick pulling 32
// software voices of 16-bit stereo through the mixer and the master
// resampler into the streaming buffer, which the device then plays. The peer
// is OpenAL Soft itself mixing the same 32 voices as looping static buffers
// on a loopback device of its own, 10 ms a step.
#include "support/ratio.h"
#include "support/sound_source.h"

#include "platform/audio/audio_device.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDoptions.h"
#include "sound/library/SNDthread.h"
#include "sound/library/SNDtool.h"
#include "sound/tool/RDrenderer.h"
#include "sound/tool/SNDchainnodes.h"
#include "sound/tool/SNDmixer.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kVoices = 32;
// A step is 441 frames, and a voice of 8192 frames repeats after about 186 ms, or between 18 and
// 19 steps.
constexpr uint32_t kRate = 44100, kStep = kRate / 100, kVoiceFrames = 8192;

// The options file the renderer reads and writes lies here for the run.
const std::filesystem::path g_folder = std::filesystem::temp_directory_path() / "vantor_bench_sound_render";
std::vector<std::vector<int16_t>> g_voices;
// The mixer is handed plain pointers to these nodes, so they have to outlive it.
std::vector<std::unique_ptr<bench::LoopSource>> g_sources;
RDSound3D *g_renderer = nullptr;
SoundResampler *g_master = nullptr;
SoundMixer *g_mixer = nullptr;
std::unique_ptr<plat::audio::Device> g_peerDevice;
std::vector<std::unique_ptr<plat::audio::Buffer>> g_peerBuffers;

// Builds both sides from the same samples: first the renderer's chain, then the peer's buffers. It
// returns false at the first checked step that fails, and main then ends with 1 without measuring.
bool Prepare() {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> sample(-3000, 3000);
    for (int v = 0; v < kVoices; ++v) {
        std::vector<int16_t> frames(kVoiceFrames * 2);
        for (auto &s : frames) s = int16_t(sample(random));
        // g_voices keeps its own copy of the frames, because the peer's buffers are filled from it
        // further down.
        g_voices.push_back(frames);
        g_sources.push_back(std::make_unique<bench::LoopSource>(frames, 2, kRate));
    }
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    SND_fn_vInitToolState();
    std::filesystem::create_directories(g_folder);
    SND_fn_vSetSoftDirectory((g_folder.string() + "/").c_str());
    SND_fn_vInitOptions();
    const SND_tdstOutputFormat format{SND_C_FormatPcm, 16, 2, kRate};
    std::unique_ptr<plat::audio::Device> device;
    // The tests run from left to right and stop at the first failure, so the device is moved into
    // the renderer only once it has opened.
    if (plat::audio::Device::Open(&device, true, kRate) != plat::audio::DS_OK ||
        RDSound3D::Adopt(&g_renderer, &format, std::move(device)) != 0 ||
        SND_fn_lCreateMasterResampler(&format, &g_master) != 0 || SND_fn_lCreateMixer(&format, &g_mixer) != 0)
        return false;
    // The chain is wired from the sources up: voices into the mixer, mixer into the resampler,
    // resampler into the renderer. Data is pulled the other way, starting from the renderer's
    // tick.
    for (auto &source : g_sources) g_mixer->Connect(source.get());
    if (g_master->Connect(g_mixer) == -1 || g_renderer->Connect(g_master) == -1) return false;
    if (plat::audio::Device::Open(&g_peerDevice, true, kRate) != plat::audio::DS_OK) return false;
    for (const auto &frames : g_voices) {
        std::unique_ptr<plat::audio::Buffer> buffer;
        const uint32_t bytes = uint32_t(frames.size() * 2);
        if (g_peerDevice->CreateBuffer({2, kRate, 16}, bytes, false, &buffer) != plat::audio::DS_OK) return false;
        void *first, *second;
        uint32_t firstBytes, secondBytes;
        buffer->Lock(0, bytes, &first, &firstBytes, &second, &secondBytes);
        // The lock begins at offset 0 and covers the whole buffer, 32768 bytes, so nothing wraps
        // round the end and the first part is the one to fill.
        std::memcpy(first, frames.data(), firstBytes);
        buffer->Unlock();
        buffer->Play(plat::audio::DSBPLAY_LOOPING);
        // The list keeps the buffer alive; left to the local pointer, it would be destroyed at the
        // end of this pass while still meant to play.
        g_peerBuffers.push_back(std::move(buffer));
    }
    return true;
}

void Renderer(benchmark::State &state) {
    std::vector<int16_t> out(kStep * 2);
    for (auto _ : state) {
        // The device plays 10 ms first, which makes room in the streaming buffer for the tick
        // below to refill.
        g_renderer->GetDevice()->Render(out.data(), kStep);
        g_renderer->CheckAttackToLoop();
        g_renderer->StreamTick();
        benchmark::DoNotOptimize(out.data());
    }
    // Items are voice frames, 441 x 32 = 14112 a step, and the peer counts the same.
    state.SetItemsProcessed(int64_t(state.iterations()) * kStep * kVoices);
}

void OpenAlMixing(benchmark::State &state) {
    std::vector<int16_t> out(kStep * 2);
    for (auto _ : state) {
        // Render does the whole of the peer's work: its looping buffers were filled and started in
        // Prepare, so no refill is needed.
        g_peerDevice->Render(out.data(), kStep);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kStep * kVoices);
}

} // namespace

int main(int argc, char **argv) {
    if (!Prepare()) return 1;
    bench::RunFastestPair(argc, argv, "renderer vs openal mixing", {"renderer", Renderer}, {"openal mixing", OpenAlMixing},
                          9, 0.1);
    // Teardown runs from the output back to the sources: the renderer lets go of the resampler and
    // stops, then the nodes are released, and the sources go after the mixer that was given their
    // addresses.
    g_renderer->Disconnect(0);
    RDSound3D::Stop(&g_renderer);
    SND_fn_vReleaseNode(g_master);
    SND_fn_vReleaseNode(g_mixer);
    g_sources.clear();
    // The buffers go before the device that created them.
    g_peerBuffers.clear();
    g_peerDevice.reset();
    SND_fn_vFreeToolState();
    SND_fn_vDesInitThreadSnd();
    std::filesystem::remove_all(g_folder);
    return 0;
}
