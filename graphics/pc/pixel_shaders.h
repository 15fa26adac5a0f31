// The eleven numbered pixel-shader slots. Drawing code asks only for slot n
// (PCPixelShaderSet::Select); which implementation stands behind it is decided
// when the device is created or reset: small ps.1.1 shaders when the hardware
// has pixel shader 1.1 (capability bit 0x1), else texture-stage sets for the
// slots that can be expressed so, and nothing for the others. One global set,
// g_PixelShaders. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

namespace d3d {
class Device;
class Shader;
} // namespace d3d

constexpr uint32_t kPixelShaderSlots = 11;

// Slots the renderer's passes ask for.
enum : uint32_t {
    PCPS_Modulate2x = 0,
    PCPS_Modulate2xShader = 1,
    PCPS_FourTaps = 2,
    PCPS_DiffuseColour = 3,
    PCPS_DiffuseAlpha = 4,
    PCPS_TextureColour = 5,
    PCPS_EnvironmentBlend = 6,
    PCPS_Water = 7,
    PCPS_ConstantColour = 8,
    PCPS_GlowComposite = 9,
};

class PCPixelShader {
public:
    virtual ~PCPixelShader() = default;
    // Makes this shader current on the device.
    virtual int32_t Set() = 0;
};

class PCProgrammablePixelShader final : public PCPixelShader {
public:
    // Assembles `length` bytes of `text` (its terminating zero counted) and creates the shader.
    PCProgrammablePixelShader(const char *text, uint32_t length);
    ~PCProgrammablePixelShader() override;
    int32_t Set() override;
    bool IsValid() const { return m_shader != nullptr; }

private:
    d3d::Shader *m_shader = nullptr;
};

// Texture-stage states standing in for a shader: no pixel shader, stage states set.
class PCFixedPixelShader final : public PCPixelShader {
public:
    struct StageState {
        uint32_t stage, state, value;
    };
    // `states` ends with an entry of stage 0xFF; stage 0xFE sets the texture factor.
    explicit PCFixedPixelShader(const StageState *states) : m_states(states) {}
    int32_t Set() override;

private:
    const StageState *m_states;
};

class PCPixelShaderSet {
public:
    ~PCPixelShaderSet() { ReleaseAll(); }
    void Init(d3d::Device *device);
    int32_t Select(uint32_t slot);
    void ReleaseAll();
    PCPixelShader *Slot(uint32_t slot) const { return slot < kPixelShaderSlots ? m_slots[slot].get() : nullptr; }

private:
    d3d::Device *m_device = nullptr;
    std::unique_ptr<PCPixelShader> m_slots[kPixelShaderSlots];
};

extern PCPixelShaderSet g_PixelShaders;
