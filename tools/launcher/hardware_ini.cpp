// The launcher writes "Hardware.INI" into the game folder when it is missing,
// from the modes the SDL video driver lists and the formats and caps of the
// Direct3D adapter over OpenGL. The common sizes up to the desktop size follow
// the monitor's own modes, for windowed play (a headless driver gets only
// those; offscreen: 640 x 480, 800 x 600, 1024 x 768 at 32 bits); without
// OpenGL only the modes are written. Delete the file to have it written anew.
// Without it a full-screen profile finds no mode and the game ends with code
// 1001.

#include "tools/launcher/hardware_ini.h"

#include "app/hardware_ini_formats.h"
#include "platform/d3d/device.h"
#include "platform/display_modes.h"
#include "platform/files.h"
#include "platform/ini.h"

#include <cstdio>

namespace {

using hwini::kAdapterFormats;
using hwini::kDepthFormats;
using hwini::kRenderTargets;
using hwini::kTextureFormats;

// The sizes a headless display is given, up to its desktop size.
constexpr int kCommonSizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 960},  {1280, 1024},
                                   {1440, 1152}, {1600, 1200}, {1920, 1080}, {2048, 1536}};
// A desktop size for a driver that reports none.
constexpr plat::DisplayMode kFallbackDesktop = {1024, 768, 32};

int DepthOf(int bitsPerPixel) { return bitsPerPixel == 16 ? 16 : bitsPerPixel == 24 || bitsPerPixel == 32 ? 32 : 0; }

void AddMode(std::vector<HardwareMode> &modes, int width, int height, int depth) {
    if (depth == 0 || width <= 0 || height <= 0) return;
    for (const HardwareMode &mode : modes)
        if (mode.width == width && mode.height == height && mode.depth == depth) return;
    modes.push_back({width, height, depth});
}

} // namespace

std::vector<HardwareMode> HardwareModesOf(const plat::DisplayInfo &display) {
    std::vector<HardwareMode> modes;
    if (display.available && !display.headless)
        for (const plat::DisplayMode &mode : display.modes) AddMode(modes, mode.width, mode.height, DepthOf(mode.bitsPerPixel));
    // A window may take any size up to the desktop's, whatever full-screen
    // modes the monitor has.
    plat::DisplayMode desktop = display.available ? display.desktop : kFallbackDesktop;
    int depth = DepthOf(desktop.bitsPerPixel) ? DepthOf(desktop.bitsPerPixel) : 32;
    for (const auto &size : kCommonSizes)
        if (size[0] <= desktop.width && size[1] <= desktop.height) AddMode(modes, size[0], size[1], depth);
    AddMode(modes, desktop.width, desktop.height, depth);
    return modes;
}

namespace {

template <size_t N>
std::vector<std::string> Usable(d3d::Direct3D &adapter, const hwini::Format &adapterFormat, uint32_t usage,
                                const hwini::Format (&formats)[N]) {
    std::vector<std::string> names;
    for (const hwini::Format &format : formats)
        if (adapter.CheckDeviceFormat(0, d3d::DEVTYPE_HAL, adapterFormat.code, usage, d3d::RTYPE_TEXTURE, format.code) ==
            d3d::OK)
            names.push_back(format.name);
    return names;
}

// The capability switches as the Direct3D adapter over OpenGL has them. Keys
// that name workarounds for particular drivers (fog range inversion, depth
// enable) are 0: this adapter needs none. "ShadowScaling" is 1: the adapter
// samples a projected texture where the standard half-scale bias puts it,
// which the shadow receivers use only with that switch (without it they read
// a tenth of the shadow texture, stretched ten times). "ForceVSFog" is 1:
// the adapter's table fog works from pixel depth, which with the renderer's
// default range of 0 to 1 fogs nearly everything, while every generated vertex
// shader writes its own fog factor.
std::vector<std::pair<std::string, int>> CapsOf(const d3d::Caps &caps, bool palette) {
    bool vertexFog = caps.rasterCaps & d3d::PRASTERCAPS_FOGVERTEX;
    bool tableFog = caps.rasterCaps & d3d::PRASTERCAPS_FOGTABLE;
    return {
        {"NonPow2Textures", !(caps.textureCaps & d3d::PTEXTURECAPS_POW2)},
        {"StreamsCount", int(caps.maxStreams)},
        {"PureDevice", 0},
        {"WFog", 0},
        {"ZFog", tableFog},
        {"PixelFog", tableFog},
        {"FogRange", 0},
        {"VertexFog", vertexFog},
        {"ZBias", (caps.rasterCaps & d3d::PRASTERCAPS_DEPTHBIAS) != 0},
        {"SquareOnlyTextures", 0},
        {"CanStretchRect", 1},
        {"AlphaPalette", palette},
        {"MaxVertexShaderConst", int(caps.maxVertexShaderConst)},
        {"FullscreenGamma", 1},
        {"AllowDisableVSync", 1},
        {"ColorDiffusion", caps.pixelShaderVersion >= 0xFFFF0101u && caps.numSimultaneousRTs >= 1},
        {"ForceVSFog", 1},
        {"InvertFogRange", 0},
        {"ShadowScaling", 1},
        {"ZEnableFix", 0},
    };
}

std::string Joined(const std::vector<std::string> &names) {
    std::string text;
    for (const std::string &name : names) text += (text.empty() ? "" : ",") + name;
    return text;
}

} // namespace

HardwareFacts ProbeHardware() {
    HardwareFacts facts;
    facts.modes = HardwareModesOf(plat::QueryDisplay());
    d3d::Direct3D *adapter = d3d::Direct3D::Create();
    if (!adapter) return facts;
    facts.adapterKnown = true;
    for (int depth = 0; depth < 2; ++depth) {
        facts.textureFormats[depth] = Usable(*adapter, kAdapterFormats[depth], 0, kTextureFormats);
        facts.renderTargets[depth] = Usable(*adapter, kAdapterFormats[depth], d3d::USAGE_RENDERTARGET, kRenderTargets);
        facts.bufferDepths[depth] = Usable(*adapter, kAdapterFormats[depth], d3d::USAGE_DEPTHSTENCIL, kDepthFormats);
    }
    d3d::Caps caps{};
    adapter->GetDeviceCaps(0, d3d::DEVTYPE_HAL, &caps);
    bool palette = adapter->CheckDeviceFormat(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8, 0, d3d::RTYPE_TEXTURE,
                                              d3d::FMT_P8) == d3d::OK;
    facts.caps = CapsOf(caps, palette);
    adapter->Release();
    return facts;
}

bool WriteHardwareIni(const std::string &path, const HardwareFacts &facts) {
    plat::DeleteFile(path.c_str());
    const char *file = path.c_str();
    std::string resolutions;
    bool depthUsed[2] = {false, false};
    for (const HardwareMode &mode : facts.modes) {
        char triple[48];
        std::snprintf(triple, sizeof triple, "%s%d,%d,%d", resolutions.empty() ? "" : ",", mode.width, mode.height,
                      mode.depth);
        resolutions += triple;
        depthUsed[mode.depth == 16 ? 0 : 1] = true;
    }
    std::vector<std::string> adapters;
    for (int depth = 0; depth < 2; ++depth)
        if (depthUsed[depth]) adapters.push_back(kAdapterFormats[depth].name);
    bool ok = plat::WritePrivateProfileString("VIDEO", "Resolutions", resolutions.c_str(), file) &&
              plat::WritePrivateProfileString("VIDEO", "AdapterFormats", Joined(adapters).c_str(), file);
    if (!facts.adapterKnown) return ok;
    for (int depth = 0; depth < 2 && ok; ++depth) {
        if (!depthUsed[depth]) continue;
        const char *section = kAdapterFormats[depth].name;
        ok = plat::WritePrivateProfileString(section, "TextureFormats", Joined(facts.textureFormats[depth]).c_str(), file) &&
             plat::WritePrivateProfileString(section, "RenderTargets", Joined(facts.renderTargets[depth]).c_str(), file) &&
             plat::WritePrivateProfileString(section, "BufferDepths", Joined(facts.bufferDepths[depth]).c_str(), file);
    }
    for (const auto &[key, value] : facts.caps)
        ok = ok && plat::WritePrivateProfileString("CAPS", key.c_str(), std::to_string(value).c_str(), file);
    return ok;
}

bool ListsUsableMode(const std::string &path) {
    char resolutions[2048], adapters[2048];
    plat::GetPrivateProfileString("VIDEO", "Resolutions", "", resolutions, sizeof resolutions, path.c_str());
    plat::GetPrivateProfileString("VIDEO", "AdapterFormats", "", adapters, sizeof adapters, path.c_str());
    hwini::Sizes modes[2];
    hwini::UsableModes(resolutions, adapters, modes);
    return !modes[0].empty() || !modes[1].empty();
}

void EnsureHardwareIni(const std::string &gameDir) {
    std::string path = plat::ResolveGamePath((gameDir + "/Hardware.INI").c_str());
    if (plat::FileExists(path.c_str())) {
        if (ListsUsableMode(path)) return;
        std::fprintf(stderr, "vantor-launcher: %s lists no display mode the game can use: writing it again\n",
                     path.c_str());
    }
    HardwareFacts facts = ProbeHardware();
    if (!WriteHardwareIni(path, facts)) {
        std::fprintf(stderr, "vantor-launcher: cannot write %s\n", path.c_str());
        return;
    }
    std::fprintf(stderr, "vantor-launcher: wrote %s (%zu display modes%s)\n", path.c_str(), facts.modes.size(),
                 facts.adapterKnown ? "" : ", no OpenGL: no formats or caps");
}
