// The renderer base and RDSound3D's construction, formats, connection and
// options-file settings.
#include "sound/tool/RDrenderer.h"

#include "sound/library/SNDoptions.h"
#include "sound/library/SNDplatform.h"
#include "sound/tool/RDresult.h"
#include "sound/tool/RDvoices.h"
#include "sound/tool/SNDmanager.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Not an owning pointer: the destructor clears it when it names the dying renderer.
RDSound3D *g_pCurrentRenderer = nullptr;

constexpr uint32_t kDefaultCacheSize = 2097152;
constexpr int32_t kDefaultAudibleVoices = 20;
// In 1/65536 s: 0.4 * 65536 = 26214.4, cut to 26214.
constexpr SND_tdstReal kBufferDuration = 26214; // 0.4 s

// An integer key of the options file; when absent, the default is written there and used.
int32_t OptionOrDefault(const char *section, const char *key, int32_t fallback) {
    char value[32];
    // A key that is present but holds no number gives 0, not the fallback.
    if (SND_fn_bGetOptions(section, key, value, sizeof value)) return int32_t(std::strtol(value, nullptr, 10));
    std::snprintf(value, sizeof value, "%d", int(fallback));
    SND_fn_vSetOptions(section, key, value);
    return fallback;
}

} // namespace

RDSound3D *RD_fn_pGetCurrentRenderer() { return g_pCurrentRenderer; }
void RD_fn_vSetCurrentRenderer(RDSound3D *renderer) { g_pCurrentRenderer = renderer; }

// The base.

RDRenderer::~RDRenderer() = default;
int32_t RDRenderer::SetMode(int32_t) { return 0; }
int32_t RDRenderer::IsModeSupported(int32_t) { return 0; }
int32_t RDRenderer::GetMode() { return 1; }
SND_tdstReal RDRenderer::GetLatency() { return 0; }
// Goes through the virtual GetLatency, so a renderer that overrides only the latency changes both
// answers.
SND_tdstReal RDRenderer::GetBufferDuration() { return GetLatency(); }
void RDRenderer::SetAudibleVoices(int32_t) {}
void RDRenderer::CommitFrame() {}

int32_t RDRenderer::SetFormat(const SND_tdstOutputFormat *format) {
    // A refused format leaves the previous one in force.
    if (!SND_fn_bIsPcmFormatValid(format)) return 0;
    m_stFormat = *format;
    return 1;
}

// RDSound3D.

RDSound3D::RDSound3D() {
    m_stCache.l_Enabled = 1;
    // Constructing a renderer can write to the options file, because a missing key is stored with
    // its default.
    m_stCache.ul_Capacity = uint32_t(OptionOrDefault("Renderer DS3D Options", "DS3D_CACHE_SIZE", kDefaultCacheSize));
    // The values are positional and must follow the field order of ReverbProperties.
    m_ReverbDisabledPreset = {0,     100.0f, 0.0f,   -10000, -10000, -10000, 0.1f,   0.1f,  0.1f,
                              -10000, 0.0f,  {0, 0, 0}, -10000, 0.0f,  {0, 0, 0}, 0.075f, 0.0f,  0.04f,
                              0.0f,  -30.0f, 4000.0f, 250.0f, 0.0f,   0x3F};
}

RDSound3D::~RDSound3D() {
    // Voices and cached pairs hold device buffers, so they go before CloseDevice releases the
    // device.
    RD_fn_vFreeVoicesAndCache(this);
    CloseDevice();
    SND_fn_vFreeSnd(m_pMixRing);
    // Both global pointers are cleared only if they still name this renderer, so one that has
    // already taken over stays registered.
    if (g_pCurrentRenderer == this) g_pCurrentRenderer = nullptr;
    if (SND_fn_pGetManagerRendererSnd() == this) SND_fn_vSetManagerRendererSnd(nullptr);
}

int32_t RDSound3D::SetFormat(const SND_tdstOutputFormat *format) {
    if (!RDRenderer::SetFormat(format)) return 0;
    // For example 2 channels of 16 bits at 48000 Hz give 2 * 2 * 48000 = 192000. GetLatency
    // divides by this.
    m_fBytesPerSecond = float(format->uw_Channels) * float(format->uw_Bits / 8) * float(format->ul_Rate);
    return 1;
}

int32_t RDSound3D::Connect(SoundNode *input) {
    // There is one input at most, and its connection number is 0, so -1 is the failure answer. The
    // format is compared with m_stFormat, so SetFormat has to come first.
    if (m_lInputCount) return -1;
    SND_tdstOutputFormat format;
    input->ReadFormat(&format);
    if (!IsInputFormatAccepted(&format)) return -1;
    m_pInput = input;
    m_lInputCount = 1;
    return 0;
}

int32_t RDSound3D::Reconnect(SoundNode *input, int32_t connection) {
    // Saved first because Disconnect clears m_pInput.
    SoundNode *previous = m_pInput;
    if (!Disconnect(connection)) return 0;
    // Compared with -1 because a successful Connect answers 0.
    if (Connect(input) != -1) return 1;
    // The new input was refused, so the old one is put back and the caller gets 0.
    if (previous) Connect(previous);
    return 0;
}

int32_t RDSound3D::Disconnect(int32_t connection) {
    if (!m_lInputCount || connection != 0) return 0;
    m_pInput = nullptr;
    m_lInputCount = 0;
    return 1;
}

int32_t RDSound3D::IsInputFormatAccepted(const SND_tdstOutputFormat *format) {
    // All four fields must match exactly, as nothing here converts between formats.
    return format->ul_Tag == m_stFormat.ul_Tag && format->uw_Bits == m_stFormat.uw_Bits &&
           format->uw_Channels == m_stFormat.uw_Channels && format->ul_Rate == m_stFormat.ul_Rate;
}

int32_t RDSound3D::SetMode(int32_t mode) {
    // IsModeSupported repeats this test, so change the two together.
    if (mode != 1 && mode != 3) return 0;
    m_lMode = mode;
    return 1;
}

int32_t RDSound3D::IsModeSupported(int32_t mode) { return mode == 1 || mode == 3; }
int32_t RDSound3D::GetMode() { return m_lMode; }

int32_t RDSound3D::GetVoiceCaps(const uint32_t **pools, int32_t *count) {
    // Kept in a member because the caller receives its address: it is valid while the renderer
    // lives and is overwritten by the next call.
    m_ulVoicePool = uint32_t(GetAudibleVoices());
    *pools = &m_ulVoicePool;
    *count = 1;
    return 1;
}

SND_tdstReal RDSound3D::GetLatency() {
    // Still 0 until SetFormat succeeds, so this avoids a division by zero.
    if (m_fBytesPerSecond <= 0) return 0;
    // Bytes to 1/65536 s: 19200 bytes at 192000 bytes per second are 0.1 s, about 6553.
    return SND_tdstReal(double(m_ulLatencyBytes) * 65536.0 / double(m_fBytesPerSecond));
}

SND_tdstReal RDSound3D::GetBufferDuration() { return kBufferDuration; }
SND_tdstReal RDSound3D::GetSourceBufferDuration() { return kBufferDuration; }

int32_t RDSound3D::GetAudibleVoices() {
    // Read from the options at every call, so a count stored by SetAudibleVoices shows at the next
    // one.
    return OptionOrDefault("Sound Manager Options", "NB_AUDIBLE_VOICES", kDefaultAudibleVoices);
}

void RDSound3D::SetAudibleVoices(int32_t count) {
    // Sixteen bytes are enough: a 32-bit integer needs at most 11 characters and the terminator.
    char value[16];
    std::snprintf(value, sizeof value, "%d", int(count));
    SND_fn_vSetOptions("Sound Manager Options", "NB_AUDIBLE_VOICES", value);
}

int32_t RDSound3D::OnProjectLoaded() { return 1; }
void RDSound3D::OnProjectUnloaded() {}
// The block is ignored and the answer is still 1.
int32_t RDSound3D::SetEnvironmentBlock(const void *, int32_t) { return 1; }
