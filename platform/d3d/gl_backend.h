// The device's pipeline state and its translation to OpenGL (render thread).
//
// The backend keeps Direct3D's state as set (render, texture-stage and
// sampler states, bindings, constants) and a word of dirty groups. Before a
// draw, Prepare sends to OpenGL only the groups that changed, chooses the
// generated program for the current state, uploads resource changes made
// since the last draw (from any thread) and points the vertex attributes at
// the bound streams. The device owns the references of bound objects; the
// backend only holds their pointers.
#pragma once

#include "platform/d3d/d3d_types.h"
#include "platform/d3d/program.h"
#include "platform/d3d/resource.h"

#include <cstdint>

namespace d3d {

enum DirtyGroup : uint32_t {
    DIRTY_TARGETS = 0x1,
    DIRTY_VIEWPORT = 0x2,
    DIRTY_BLEND = 0x4,
    DIRTY_DEPTH = 0x8,
    DIRTY_STENCIL = 0x10,
    DIRTY_RASTER = 0x20,
    DIRTY_COLORMASK = 0x40,
    DIRTY_KEY = 0x80,
    DIRTY_INPUT = 0x100,
    DIRTY_SCISSOR = 0x200,
    DIRTY_SAMPLER0 = 0x10000, // one bit per stage
    DIRTY_ALL = 0xFFFFFFFFu,
};

class GlBackend {
public:
    GlBackend(bool clipControl, uint32_t depthBits);
    ~GlBackend();
    GlBackend(const GlBackend &) = delete;
    GlBackend &operator=(const GlBackend &) = delete;

    // Direct3D state, as set.
    uint32_t rs[RS_COUNT];
    uint32_t tss[kMaxStages][TSS_COUNT];
    uint32_t ss[kMaxStages][SAMP_COUNT];
    Texture *textures[kMaxStages] = {};
    struct Stream {
        VertexBuffer *buffer;
        uint32_t offset, stride;
    } streams[kMaxStreams] = {};
    IndexBuffer *indices = nullptr;
    VertexDeclaration *decl = nullptr;
    Shader *vs = nullptr;
    Shader *ps = nullptr;
    float vc[kVertexConstants][4];
    float pc[kPixelConstants][4];
    Viewport viewport{};
    Rect scissor{};
    Surface *target = nullptr;
    Surface *depth = nullptr;

    uint32_t dirty = DIRTY_ALL;
    uint64_t uniformVersion = 1, vcVersion = 1, pcVersion = 1;

    // Direct3D's initial values of every state (bindings are the device's).
    void SetDefaults(bool depthEnabled);
    // Marks what a changed state affects.
    void RenderStateChanged(RenderState state);
    void StageStateChanged(TextureStageState state);

    // Makes OpenGL ready to draw; false when the draw cannot happen. A user
    // pointer draw gives the GL buffer that holds its vertices as stream 0.
    bool Prepare(uint32_t userStream0 = 0, uint32_t userStride = 0);
    // Binds the target framebuffer with its attachments and viewport (clears, draws).
    bool BindTargets();
    // Draws and copies that touched framebuffer bindings, masks or scissor call this after.
    void Invalidate(uint32_t groups) { dirty |= groups; }
    uint32_t framebuffer() const { return m_fbo; }
    uint32_t readFramebuffer() const { return m_readFbo; }
    uint32_t drawFramebuffer() const { return m_drawFbo; }
    void ForgetShader(uint32_t serial) { m_programs.Forget(serial); m_program = nullptr; dirty |= DIRTY_KEY; }
    // After the device drew with its own program and textures (gamma pass).
    void ForgetGlBindings();
    // Attaches a colour surface to a framebuffer (copies, read-backs).
    static bool AttachColor(uint32_t fbo, Surface *surface);

private:
    void ApplyBlend();
    void ApplyDepth();
    void ApplyStencil();
    void ApplyRaster();
    void ApplySampler(uint32_t stage);
    ProgramKey BuildKey() const;
    void UploadUniforms(Program &program);
    bool SetupInputs(uint32_t userStream0, uint32_t userStride);

    bool m_clipControl;
    float m_depthUnits;
    uint32_t m_fbo = 0, m_readFbo = 0, m_drawFbo = 0;
    uint32_t m_attachedColor = 0, m_attachedLevel = 0, m_attachedDepth = 0;
    uint32_t m_samplers[kMaxStages] = {};
    uint32_t m_boundTextures[kMaxStages] = {};
    uint32_t m_streamNames[kMaxStreams] = {};
    uint32_t m_enabledAttribs = 0;
    uint32_t m_usedProgram = 0;
    ProgramCache m_programs;
    Program *m_program = nullptr;
};

} // namespace d3d
