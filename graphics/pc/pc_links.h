// What the PC renderer needs from the application above it: the game
// settings' video mode, options and capability word, the error code left for
// the launcher, the game folder, and the input manager's and movie player's
// reset hooks. The renderer sits below the application, so the application
// fills PCRender_gst_Links at start (tests fill it with their own values).
// Until then the links answer a 640 x 480 window with no capabilities.
#pragma once

#include <cstdint>

// Capability bits of the game settings that the renderer reads or writes.
constexpr uint32_t PCCAPS_PixelShader11 = 0x1;
constexpr uint32_t PCCAPS_VertexShader11 = 0x2;
constexpr uint32_t PCCAPS_PureDevice = 1u << 16;
constexpr uint32_t PCCAPS_OcclusionQueries = 1u << 23;
constexpr uint32_t PCCAPS_FullscreenGamma = 1u << 24;
constexpr uint32_t PCCAPS_InvertFogRange = 1u << 26;
constexpr uint32_t PCCAPS_ForceVSFog = 1u << 27;

struct PCRenderSettings {
    uint32_t width = 640, height = 480;
    int32_t bitDepth = 32; // 16 or 32
    bool fullScreen = false;
    bool vsyncOff = false;  // video option 9
    bool water = false;     // video option 7
    float gamma = 0.0f;     // 0..1
    uint32_t caps = 0;      // the hardware capability word
};

struct PCRenderLinks {
    void (*ReadSettings)(PCRenderSettings &out);
    void (*WriteCaps)(uint32_t caps);               // the capability word after the occlusion probe
    void (*SetErrorCode)(int32_t code);             // "QORError.DAT" for the launcher
    const char *(*GetCurrentFolder)();              // the game folder, no trailing separator
    void (*NotifyScreenSize)(uint32_t width, uint32_t height); // the mouse's screen range
    void (*RestoreVideoQuad)();                     // the movie quad after a device reset
};

extern PCRenderLinks PCRender_gst_Links;

// The live settings through the link.
PCRenderSettings PCRender_ReadSettings();
