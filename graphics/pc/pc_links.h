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
constexpr uint32_t PCCAPS_StreamsCount = 1u << 14; // more than one vertex stream
constexpr uint32_t PCCAPS_PixelFog = 1u << 15;
constexpr uint32_t PCCAPS_PureDevice = 1u << 16;
constexpr uint32_t PCCAPS_OcclusionQueries = 1u << 23;
constexpr uint32_t PCCAPS_FullscreenGamma = 1u << 24;
constexpr uint32_t PCCAPS_InvertFogRange = 1u << 26;
constexpr uint32_t PCCAPS_ForceVSFog = 1u << 27;
constexpr uint32_t PCCAPS_ColorDiffusion = 1u << 28;
constexpr uint32_t PCCAPS_ZBias = 1u << 21;

// Bits of the second (shadow) capability word.
constexpr uint32_t PCCAPS2_R5G6B5Targets = 0x1;
constexpr uint32_t PCCAPS2_ShadowScaling = 0x2;
constexpr uint32_t PCCAPS2_ZEnableFix = 0x4;

// The on/off video options of the game settings, numbered as the settings number them.
enum : uint32_t {
    PCOPT_Pinch = 0,
    PCOPT_SmartBlur = 1,
    PCOPT_Glow = 2,
    PCOPT_MotionSmooth = 3,
    PCOPT_MotionBlur = 4,
    PCOPT_LightData = 5,
    PCOPT_Occlusion = 6,
    PCOPT_Water = 7,
    PCOPT_Fog = 8,
    PCOPT_FullTextureDetail = 10,
};

struct PCRenderSettings {
    uint32_t width = 640, height = 480;
    int32_t bitDepth = 32; // 16 or 32
    bool fullScreen = false;
    bool vsyncOff = false;  // video option 9
    bool water = false;     // video option 7
    float gamma = 0.0f;     // 0..1
    uint32_t caps = 0;      // the hardware capability word
    uint32_t caps2 = 0;     // the shadow capability word (PCCAPS2_ bits)
    uint32_t options = 0;   // bit n: video option n is on (PCOPT_ numbers)
    int32_t textureFilter = 0; // 0 point, 1 linear, 2 linear with linear mips
    int32_t shadowLevel = 0;   // 0 off, 1 small, 2 or more large shadow textures
};

inline bool PCRender_Option(const PCRenderSettings &settings, uint32_t option) {
    return (settings.options >> option) & 1u;
}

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
