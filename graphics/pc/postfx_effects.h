// The post-processing effects of PostFXMgr's slots (postfx_mgr.h): none, the
// motion trail (1), the camera blur (4), the grid distortion (17), the glow
// (21) and the soft focus (22). Each works on the manager's work targets and
// draws through its quad and blur. Only the glow holds device objects of its
// own (a six-level pyramid and its blur partners), released and made again
// around a device reset. Main thread only.
#pragma once

#include "graphics/pc/postfx_mgr.h"

// Accepts every parameter, answers 0, draws nothing.
class PostFXNone final : public PostFXEffect {
public:
    using PostFXEffect::PostFXEffect;
    void Render() override {}
    void Restore() override {}
    void Release() override {}
};

// Lays the previous frame (work texture C) over the new one at its alpha.
class PostFXTrail final : public PostFXEffect {
public:
    using PostFXEffect::PostFXEffect;
    void SetParam(uint32_t number, float value) override;
    float GetValue(uint32_t number) override;
    void Render() override;
    void Restore() override {}
    void Release() override {}
    // The first frame after switching on has no previous frame to blend.
    void Skip() { m_skip = 1; }

private:
    uint32_t m_skip = 1;
    float m_alpha = 0.0f;
    uint32_t m_colour = 0;
};

// Smears the frame along the direction in which the view turned since the last frame.
class PostFXCameraBlur final : public PostFXEffect {
public:
    using PostFXEffect::PostFXEffect;
    void SetParam(uint32_t number, float value) override;
    void Render() override;
    void Restore() override {}
    void Release() override {}
    const float *Reference() const { return m_reference; }

private:
    void TakeReference();

    float m_reference[3] = {0.0f, 1.0f, 0.0f};
};

// Warps the frame through a grid of strips bulging out of (or into) a centre.
class PostFXDistortion final : public PostFXEffect {
public:
    // Rows hold 2 (G + 1) vertices, all drawn from one reservation: the grid size is clamped to bound it.
    static constexpr float kMaxGrid = 256.0f;

    using PostFXEffect::PostFXEffect;
    void SetParam(uint32_t number, float value) override;
    float GetValue(uint32_t number) override;
    void Render() override;
    void Restore() override {}
    void Release() override {}

private:
    float m_grid = 20.0f, m_uShift = 0.0f, m_vShift = 0.0f, m_centreX = 0.0f, m_centreY = 0.0f;
    float m_exponent = 0.5f, m_radius = 0.5f, m_scale = 1.0f;
    uint8_t m_flag = 0;
    float m_alpha = 0.0f;
    uint8_t m_wireframe = 0;
};

// Downsamples the pixels marked in the back buffer's alpha, blurs them over
// six levels and adds them back.
class PostFXGlow final : public PostFXEffect {
public:
    static constexpr uint32_t kLevels = 6;

    explicit PostFXGlow(PostFXMgr *manager);
    ~PostFXGlow() override;
    void SetParam(uint32_t number, float value) override;
    float GetValue(uint32_t number) override;
    void Render() override;
    void Restore() override;
    void Release() override;
    d3d::Texture *Level(uint32_t k) const { return k < kLevels ? m_levels[k] : nullptr; }

private:
    bool m_on = true;
    uint8_t m_level = 6; // stored and read back only
    bool m_blur = true;
    uint8_t m_intensity = 128;
    float m_spread = 0.03125f;
    d3d::Texture *m_levels[kLevels] = {};
    d3d::Surface *m_levelSurfaces[kLevels] = {};
    d3d::Texture *m_blurs[kLevels] = {};
    d3d::Surface *m_blurSurfaces[kLevels] = {};
};

// Lays a blurred quarter-size copy over the frame.
class PostFXSoftFocus final : public PostFXEffect {
public:
    using PostFXEffect::PostFXEffect;
    void Render() override;
    void Restore() override {}
    void Release() override {}
};
