// Display modes and the video block of the game settings: which modes the
// hardware offers, how a video record is made valid, and how it reaches the
// renderer. The renderer takes a record only once its device exists; before
// that a record is only checked against the modes and stored.
#include "app/game_settings.h"

#include "app/app_state.h"
#include "base/log.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/texture_mgr.h"

#include <algorithm>
#include <tuple>

// Corrects a requested video record to what the hardware can show and carries it into the stored
// block, m_current.video. The mode lists and m_caps decide what is allowed, so both must be filled
// before a record is validated. Validation edits the caller's record in place; ApplyVideoSettings
// then compares it with the stored block and rebuilds only the targets or display mode that
// differ.
GameSettingsMgr *g_pGameSettings = nullptr;

namespace {

PCRender *RendererWithDevice() {
    PCRender *render = PCRender::GetInstance();
    return render && render->HasDevice() ? render : nullptr;
}

bool SameMode(const GameVideoRecord &a, const GameVideoRecord &b) {
    return a.width == b.width && a.height == b.height && a.depth == b.depth && a.fullScreen == b.fullScreen;
}

} // namespace

bool GameSettingsMgr::HasRenderDevice() { return RendererWithDevice() != nullptr; }

// Effects without a case of their own need no capability bit. Water needs both low bits, which
// kCapsAlwaysSet contains.
bool GameSettingsMgr::IsOptionSupported(uint32_t kind) const {
    switch (kind) {
    case VIDEO_ColourDiffusion: return (m_caps & kCapColourDiffusion) != 0;
    case VIDEO_HaloOcclusion: return (m_caps & kCapHaloOcclusion) != 0;
    case VIDEO_Water: return (m_caps & 3) == 3;
    case VIDEO_Fog: return (m_caps & kCapPixelFog) != 0;
    case VIDEO_VSyncOff: return (m_caps & kCapDisableVSync) != 0;
    default: return kind < VIDEO_FlagCount;
    }
}

// A windowed mode passes at any size once its depth is 16 or 32; full screen must also be in the
// size list of that depth.
bool GameSettingsMgr::IsModeAvailable(const GameVideoRecord &mode) const {
    if (mode.depth != 16 && mode.depth != 32) return false;
    if (!mode.fullScreen) return true;
    const auto &list = m_modes[mode.depth == 16 ? 0 : 1].resolutions;
    return std::find(list.begin(), list.end(), std::pair(mode.width, mode.height)) != list.end();
}

void GameSettingsMgr::CreateShadowTargets() {
    PCRender *render = RendererWithDevice();
    if (!render) return;
    g_PCTextureMgr.CreateShadowTextures();
    // Making the shadow targets leaves the last one bound: back to the back buffer.
    render->RestoreRenderTarget();
    render->SetViewport(nullptr, false);
}

// fullScreen is kept, so an unlisted full-screen 1024 x 768 at 16 bits becomes full-screen 800 x
// 600 at 32. If that is not listed either, error 1001 is set and the record keeps the fallback
// values.
void GameSettingsMgr::FindAvailableDisplayMode(GameVideoRecord &mode) const {
    if (IsModeAvailable(mode)) return;
    // The one fallback: 640 x 480 is never a listed size (hwini::kAcceptedSizes),
    // and a windowed mode takes 800 x 600 first.
    mode.width = 800;
    mode.height = 600;
    mode.depth = 32;
    if (IsModeAvailable(mode)) return;
    APP_SetErrorCode(1001);
    LOG_Printf("[Fatal] GameSettingsMgr::FindAvailableDisplayMode() - Unable to find a display mode\n");
}

uint32_t GameSettingsMgr::GetResolutionCount(uint32_t depthIndex) const {
    return depthIndex < 2 ? uint32_t(m_modes[depthIndex].resolutions.size()) : 0;
}

bool GameSettingsMgr::GetResolution(uint32_t index, uint32_t depthIndex, int32_t &width, int32_t &height) const {
    width = height = 0;
    // The count is 0 for a depth index above 1, so this test also guards the m_modes access below.
    if (index >= GetResolutionCount(depthIndex)) return false;
    std::tie(width, height) = m_modes[depthIndex].resolutions[index];
    return true;
}

bool GameSettingsMgr::IsTextureFormatSupported(uint32_t code) const {
    const auto &list = CurrentDepthModes().textureFormats;
    return std::find(list.begin(), list.end(), code) != list.end();
}

// The capability words are facts of the machine, read once at start-up: a
// reset of the video values keeps them.
void GameSettingsMgr::ResetVideo() { m_current.video = GameVideoRecord(); }

void GameSettingsMgr::ResetVideoToDefaults(GameVideoRecord &out) const {
    out = GameVideoRecord();
    out.flags[VIDEO_VSyncOff] = 0;
    ValidateVideoSettings(out);
}

void GameSettingsMgr::ApplyEffectsLevel(GameVideoRecord &record) {
    static const int32_t byLevel[3][7] = {{0, 1, 0, 0, 0, 0, 0}, {1, 1, 0, 1, 0, 1, 0}, {1, 1, 1, 1, 1, 1, 1}};
    if (record.specialEffects >= 0 && record.specialEffects <= 2)
        std::copy(std::begin(byLevel[record.specialEffects]), std::end(byLevel[record.specialEffects]), record.flags);
}

// The order matters: the level table may switch on effects the hardware lacks, so the capability
// filter comes after it, and the depth test needs the mode already settled. A flag stays on only
// if it is exactly 1; a fog flag of 2 becomes 0. At level 2 and 16 bits the table sets colour
// diffusion and the last line clears it.
void GameSettingsMgr::ValidateVideoSettings(GameVideoRecord &record) const {
    FindAvailableDisplayMode(record);
    ApplyEffectsLevel(record);
    for (int k = 0; k < VIDEO_FlagCount; ++k)
        record.flags[k] = record.flags[k] == 1 && IsOptionSupported(uint32_t(k)) ? 1 : 0;
    if (record.depth != 32) record.flags[VIDEO_ColourDiffusion] = 0;
}

// Returns 1 when the display mode was applied, but also when there is no device and nothing was
// stored. The record must not be the stored block itself, or the comparisons below would find no
// change.
int GameSettingsMgr::ApplyVideoSettings(GameVideoRecord &record) {
    PCRender *render = RendererWithDevice();
    if (!render) return 1;
    ValidateVideoSettings(record);
    GameVideoRecord &stored = m_current.video;
    render->SetGamma(float(record.gamma) / 100.0f);
    stored.gamma = record.gamma;

    int32_t oldShadows = stored.shadows;
    stored.filtering = record.filtering;
    stored.specialEffects = record.specialEffects;
    stored.thirdLevel = record.thirdLevel;
    stored.shadows = record.shadows;
    // Level 0 has no targets: going from 0 to 2 only creates, from 2 to 0 only releases, and from
    // 1 to 2 does both, the release first.
    if (record.shadows != oldShadows) {
        if (oldShadows != 0) g_PCTextureMgr.ReleaseShadowTextures();
        if (record.shadows != 0) CreateShadowTargets();
    }

    bool waterChanged = stored.flags[VIDEO_Water] != record.flags[VIDEO_Water];
    bool resetRequired = stored.flags[VIDEO_VSyncOff] != record.flags[VIDEO_VSyncOff];
    std::copy(std::begin(record.flags), std::end(record.flags), stored.flags);
    if (waterChanged) {
        if (record.flags[VIDEO_Water]) render->CreateWaterTarget();
        else render->ReleaseWaterTarget();
    }

    // A changed VSync flag applies the display mode again even when the mode is the same.
    if ((!SameMode(record, stored) && IsModeAvailable(record)) || resetRequired) {
        stored.width = record.width;
        stored.height = record.height;
        stored.depth = record.depth;
        stored.fullScreen = record.fullScreen;
        render->ApplyDisplayMode();
        return 1;
    }
    return 0;
}

// The stored gamma stays as it was, so a preview leaves nothing to save.
void GameSettingsMgr::PreviewGamma(int32_t percent) const {
    if (PCRender *render = RendererWithDevice()) render->SetGamma(float(percent) / 100.0f);
}
