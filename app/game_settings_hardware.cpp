// Reading "Hardware.INI" into the game settings: the display modes of the
// 16-bit and 32-bit adapter formats and the two capability words. The file is
// written outside the game (by the launcher); a missing file or key reads as
// empty or 0, which leaves only windowed modes and the always-set capabilities.
#include "app/game_settings.h"

#include "app/app_state.h"
#include "app/hardware_ini_formats.h"
#include "graphics/pc/pc_render.h"
#include "platform/d3d/d3d_types.h"
#include "platform/ini.h"

#include <cstring>
#include <string>

namespace {

// Turns the INI text into mode lists, format lists and capability bits. The sizes come first,
// since they decide which format sections are read; the format lists come next, since the palette
// bit and ReadCaps2 search them. ReadCaps2 also depends on the renderer's back buffer format.
constexpr uint32_t kValueSize = 2048;

// Capability keys in reading order, each with the bit its lowest value bit sets.
constexpr struct {
    const char *key;
    uint32_t bit;
} kCapsKeys[] = {
    {"NonPow2Textures", 11}, {"PureDevice", 16},  {"WFog", 17},          {"ZFog", 18},
    {"PixelFog", 15},        {"FogRange", 19},    {"VertexFog", 20},     {"ZBias", 21},
    {"SquareOnlyTextures", 22}, {"CanStretchRect", 13}, {"AlphaPalette", 12},
    {"FullscreenGamma", 24}, {"AllowDisableVSync", 25}, {"ColorDiffusion", 28}, {"ForceVSFog", 27},
    {"InvertFogRange", 26},
};

std::string IniPath() { return std::string(APP_GetWorkingDirectory()) + "\\Hardware.INI"; }

std::string ReadValue(const char *section, const char *key, const std::string &path) {
    char value[kValueSize];
    plat::GetPrivateProfileString(section, key, "", value, sizeof value, path.c_str());
    return value;
}

// Searches the text for each known name, so the list follows the table's order, holds a code once
// however often the text repeats it, and ignores unknown names.
template <size_t N>
void AppendFound(const std::string &text, const hwini::Format (&formats)[N], std::vector<uint32_t> &list) {
    for (const hwini::Format &format : formats)
        if (text.find(format.name) != std::string::npos) list.push_back(format.code);
}

bool ListHas(const std::vector<uint32_t> &list, uint32_t code) {
    for (uint32_t entry : list)
        if (entry == code) return true;
    return false;
}

uint32_t CapsBit(const char *key, const std::string &path) {
    return uint32_t(plat::GetPrivateProfileInt("CAPS", key, 0, path.c_str())) & 1;
}

} // namespace

// The lists are appended to, not cleared, so a second call would double the resolutions. m_caps is
// replaced whole, which drops what SetCaps wrote; the halo occlusion bit has no key here and can
// come only from there.
void GameSettingsMgr::ReadHardwareIni() {
    std::string path = IniPath();
    hwini::Sizes sizes[2];
    hwini::UsableModes(ReadValue("VIDEO", "Resolutions", path), ReadValue("VIDEO", "AdapterFormats", path), sizes);
    for (int depth = 0; depth < 2; ++depth)
        m_modes[depth].resolutions.insert(m_modes[depth].resolutions.end(), sizes[depth].begin(), sizes[depth].end());

    for (int depth = 0; depth < 2; ++depth) {
        GameDisplayModes &modes = m_modes[depth];
        if (modes.resolutions.empty()) continue;
        const char *section = hwini::kAdapterFormats[depth].name;
        AppendFound(ReadValue(section, "TextureFormats", path), hwini::kTextureFormats, modes.textureFormats);
        AppendFound(ReadValue(section, "RenderTargets", path), hwini::kRenderTargets, modes.renderTargets);
        AppendFound(ReadValue(section, "BufferDepths", path), hwini::kDepthFormats, modes.depthFormats);
    }

    uint32_t caps = 0;
    for (const auto &entry : kCapsKeys) caps |= CapsBit(entry.key, path) << entry.bit;
    if (plat::GetPrivateProfileInt("CAPS", "StreamsCount", 1, path.c_str()) > 1) caps |= 1u << 14;
    // Looks at the depth of the stored video record at this moment, 32 bits unless a record was
    // loaded before.
    if (ListHas(CurrentDepthModes().textureFormats, d3d::FMT_P8)) caps |= kCapPalette;
    int64_t quotient = (int64_t(plat::GetPrivateProfileInt("CAPS", "MaxVertexShaderConst", 0, path.c_str())) - 42) / 3;
    // Six bits from bit 3 up. A value of 96 gives (96 - 42) / 3 = 18, stored as 0x90. The cap at
    // 63 matters from 234 on, where the quotient 64 would be masked to 0.
    caps |= (uint32_t(quotient >= 64 ? 63 : quotient) & 63) << 3;
    m_caps = caps | kCapsAlwaysSet;
    ReadCaps2();
}

void GameSettingsMgr::ReadCaps2() {
    // Cleared first, so without a renderer, or with another back buffer format, the word stays 0.
    // Otherwise bit 0 tells whether R5G6B5 is a listed render target, and bits 1 and 2 come from
    // the two keys.
    m_caps2 = 0;
    PCRender *render = PCRender::GetInstance();
    uint32_t format = render ? render->GetBackBufferFormat() : 0;
    if (format != d3d::FMT_R5G6B5 && format != d3d::FMT_A8R8G8B8) return;
    std::string path = IniPath();
    const GameDisplayModes &modes = m_modes[format == d3d::FMT_R5G6B5 ? 0 : 1];
    if (ListHas(modes.renderTargets, d3d::FMT_R5G6B5)) m_caps2 |= 1;
    m_caps2 |= CapsBit("ShadowScaling", path) << 1;
    m_caps2 |= CapsBit("ZEnableFix", path) << 2;
}
