// The render-state cache.
//
// Every kit draw is preceded by one word of material flags, an alpha
// reference and a texture, and by the display's draw flags. PCRenderState
// (one global, g_PCRenderState) turns them into the device's render,
// texture-stage and sampler states of texture stage 0, sending only the groups
// of states whose inputs changed since the last draw; the stage-0 texture and
// its two operations go at every draw. It also owns the texture-factor
// colour, the fog switch, the depth biases and the set-up of a second,
// environment-mapped texture layer. Draws that set device states directly
// (screen quads, letterbox, post-processing) and every Flip call Invalidate,
// so the next Apply sends everything again. Main thread only.
#pragma once

#include <cstdint>

namespace d3d {
class Device;
}
struct PCNamedTexture;

// Material flags (the PC meaning of each bit of the layer's word).
enum : uint32_t {
    PCMAT_WrapU = 0x1,
    PCMAT_WrapV = 0x2,
    PCMAT_Filtered = 0x4,
    PCMAT_Glow = 0x8,
    PCMAT_AlphaTest = 0x10,
    PCMAT_AlphaWrite = 0x20,
    PCMAT_NoColourWrite = 0x40,
    PCMAT_Inverted = 0x80,
    PCMAT_NoDepthWrite = 0x200,
    PCMAT_FactorAlpha = 0x400,
    PCMAT_BlendVariant = 0x1000,
    PCMAT_ColourArgMask = 0xE000,
    PCMAT_BlendMask = 0xF0000,
    PCMAT_TexGenMask = 0xF00000,
};
constexpr uint32_t PCMAT_BlendShift = 16, PCMAT_ColourArgShift = 13, PCMAT_TexGenShift = 20;
constexpr uint32_t PCMAT_TexGenEnvironment = 2;

// Draw flags (the display's ul_RenderFlags).
enum : uint32_t {
    PCDRAW_NoCulling = 0x800,
    PCDRAW_CullCounterClockwise = 0x2000,
    PCDRAW_Fog = 0x4000,
    PCDRAW_DepthTest = 0x1000000,
};

// State groups.
enum : uint32_t {
    PCRS_Sampler = 0x1,
    PCRS_ColourWrite = 0x2,
    PCRS_AlphaTest = 0x4,
    PCRS_DepthWrite = 0x10,
    PCRS_Blend = 0x20,
    PCRS_Fog = 0x200,
    PCRS_Factor = 0x400,
    PCRS_DepthBias = 0x800,
};

class PCRenderState {
public:
    // Tests: told of every device call the cache makes. kind is "render",
    // "stage", "sampler" (a = stage, b = state, c = value) or "texture" (a =
    // stage, b = texture number, c = 1 for a named texture).
    using Trace = void (*)(const char *kind, uint32_t a, uint32_t b, uint32_t c);

    void SetDevice(d3d::Device *device) { m_device = device; }
    void SetMaterial(uint32_t flags, uint32_t alphaReference, int32_t texture);
    void SetTextureObject(const PCNamedTexture *texture);
    void Apply(uint32_t drawFlags);
    void Invalidate();
    void SetFogEnable(bool on);
    void SetDepthBias(float slope, float bias);
    void CopyMaterial(const PCRenderState &other);
    // The texture-factor colour (red in the low byte) as another draw had it.
    void SetFactor(uint32_t factor) {
        m_factor = factor;
        m_dirty |= PCRS_Factor;
    }
    // The layer's texture with its second texture on stage 1, generated as an environment map.
    void BeginEnvLayer(int32_t texture, uint32_t flags, uint32_t alphaReference, int32_t envTexture);
    void EndEnvLayer();
    // Off while another pass (the water pass) sets the states itself.
    void SetEnabled(bool enabled) { m_enabled = enabled; }

    uint32_t ColourOrMask() const { return m_colourOr; }
    uint32_t Flags() const { return m_flags; }
    int32_t Texture() const { return m_texture; }
    uint32_t AlphaReference() const { return m_alphaReference; }
    uint32_t Dirty() const { return m_dirty; }
    uint32_t FactorColour() const { return m_factor; }
    bool FogOn() const { return m_fogOn; }
    void SetTrace(Trace trace) { m_trace = trace; }

private:
    void RenderState(uint32_t state, uint32_t value);
    void StageState(uint32_t stage, uint32_t state, uint32_t value);
    void SamplerState(uint32_t state, uint32_t value);
    void SendBlend();

    uint32_t m_lastDrawFlags = 0xFFFFFFFFu;
    uint32_t m_factor = 0;
    uint32_t m_alphaReference = 0;
    int32_t m_texture = 0;
    const PCNamedTexture *m_textureObject = nullptr;
    uint32_t m_flags = 0;
    uint32_t m_colourOr = 0;
    d3d::Device *m_device = nullptr;
    uint32_t m_dirty = 0xFFFFFFFFu;
    bool m_enabled = true;
    bool m_fogOn = false;
    bool m_fogAllowed = true; // blend mode 0 of the first material allows fog
    float m_slopeBias = 0.0f;
    float m_depthBias = 0.0f;
    Trace m_trace = nullptr;
};

extern PCRenderState g_PCRenderState;
