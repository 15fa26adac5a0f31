// State setters and draws. Setters only record Direct3D values and mark what
// they affect; draws (render thread only) let the backend send the changes and
// then issue one OpenGL draw.
#include "platform/d3d/device.h"

#include "platform/d3d/gl_api.h"
#include "platform/d3d/gl_backend.h"
#include "platform/driver_allocations.h"

#include <cstring>

namespace d3d {

namespace {

// The default covers triangle lists. Unknown types do not get this far, because the draws stop
// when VertexCount returns 0.
GLenum GlPrimitive(PrimitiveType type) {
    switch (type) {
    case PT_POINTLIST: return GL_POINTS;
    case PT_LINELIST: return GL_LINES;
    case PT_LINESTRIP: return GL_LINE_STRIP;
    case PT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case PT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// Vertices (or indices) a primitive count covers; 0 for an unknown type.
uint32_t VertexCount(PrimitiveType type, uint32_t primitives) {
    // Separate primitives multiply and connected ones share vertices: 4 triangles need 12 vertices
    // as a list but 6 as a strip or fan, and 4 lines need 8 as a list but 5 as a strip.
    switch (type) {
    case PT_POINTLIST: return primitives;
    case PT_LINELIST: return primitives * 2;
    case PT_LINESTRIP: return primitives + 1;
    case PT_TRIANGLELIST: return primitives * 3;
    case PT_TRIANGLESTRIP:
    case PT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
    }
}

// The driver compiles a state's shaders at its first draw and keeps some of
// what that allocates in its own globals, out of the leak checker's sight once
// it is unloaded at exit: not ours to free.
template <class Draw> void DriverDraw(Draw draw) {
    // Nothing reads this object; it matters only that it lives until draw() returns. It needs a
    // name, since an unnamed temporary would be gone before the call.
    [[maybe_unused]] plat::DriverAllocations compiling;
    draw();
}

} // namespace

Result Device::SetRenderState(RenderState state, uint32_t value) {
    if (state >= RS_COUNT) return ERR_INVALIDCALL;
    // Setting the current value again costs nothing: no change is reported, so the backend has
    // nothing to send for it.
    if (m_gl->rs[state] == value) return OK;
    // RenderStateChanged gets the state number and not the value, so the new value has to be in
    // the table before the call.
    m_gl->rs[state] = value;
    m_gl->RenderStateChanged(state);
    return OK;
}

Result Device::GetRenderState(RenderState state, uint32_t *value) const {
    if (state >= RS_COUNT || value == nullptr) return ERR_INVALIDCALL;
    *value = m_gl->rs[state];
    return OK;
}

Result Device::SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
    if (stage >= kMaxStages || state >= TSS_COUNT) return ERR_INVALIDCALL;
    if (m_gl->tss[stage][state] == value) return OK;
    m_gl->tss[stage][state] = value;
    // Only the state is passed on, not the stage, so the backend is told what kind of setting
    // changed but not where.
    m_gl->StageStateChanged(state);
    return OK;
}

Result Device::GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t *value) const {
    if (stage >= kMaxStages || state >= TSS_COUNT || value == nullptr) return ERR_INVALIDCALL;
    *value = m_gl->tss[stage][state];
    return OK;
}

Result Device::SetSamplerState(uint32_t sampler, SamplerState state, uint32_t value) {
    if (sampler >= kMaxStages || state >= SAMP_COUNT) return ERR_INVALIDCALL;
    if (m_gl->ss[sampler][state] == value) return OK;
    m_gl->ss[sampler][state] = value;
    // Each sampler has its own dirty bit, counted up from DIRTY_SAMPLER0: sampler 2 shifts it left
    // by two. The bits for all kMaxStages samplers must therefore stay consecutive.
    m_gl->Invalidate(DIRTY_SAMPLER0 << sampler);
    return OK;
}

Result Device::GetSamplerState(uint32_t sampler, SamplerState state, uint32_t *value) const {
    if (sampler >= kMaxStages || state >= SAMP_COUNT || value == nullptr) return ERR_INVALIDCALL;
    *value = m_gl->ss[sampler][state];
    return OK;
}

Result Device::SetTexture(uint32_t stage, Texture *texture) {
    if (stage >= kMaxStages) return ERR_INVALIDCALL;
    // The slot is a reference, so Rebind replaces the pointer in the backend's own array. Swapping
    // one texture for another leaves the program key alone; only going to or from null marks it.
    Texture *&slot = m_gl->textures[stage];
    if (slot == texture) return OK;
    // Stages read a missing texture as white: the generated program changes.
    if ((slot == nullptr) != (texture == nullptr)) m_gl->Invalidate(DIRTY_KEY);
    Rebind(slot, texture);
    return OK;
}

Result Device::SetStreamSource(uint32_t stream, VertexBuffer *buffer, uint32_t offset, uint32_t stride) {
    if (stream >= kMaxStreams) return ERR_INVALIDCALL;
    GlBackend::Stream &s = m_gl->streams[stream];
    // All three values must match to skip the work, because the same buffer at another offset or
    // stride still changes the vertex input.
    if (s.buffer == buffer && s.offset == offset && s.stride == stride) return OK;
    Rebind(s.buffer, buffer);
    s.offset = offset;
    s.stride = stride;
    m_gl->Invalidate(DIRTY_INPUT);
    return OK;
}

// No dirty bit is needed: DrawIndexedPrimitive reads this pointer and binds the buffer itself on
// each draw.
Result Device::SetIndices(IndexBuffer *buffer) {
    Rebind(m_gl->indices, buffer);
    return OK;
}

Result Device::SetVertexDeclaration(VertexDeclaration *decl) {
    if (m_gl->decl == decl) return OK;
    Rebind(m_gl->decl, decl);
    // The declaration affects both the vertex input setup and the choice of program, so both are
    // marked.
    m_gl->Invalidate(DIRTY_INPUT | DIRTY_KEY);
    return OK;
}

Result Device::SetVertexShader(VertexShader *shader) {
    // Vertex and pixel shaders share one C++ class here, so the compiler cannot catch a mix-up and
    // the kind number has to. Null is accepted and clears the shader.
    if (shader != nullptr && shader->kind() != uint32_t(1)) return ERR_INVALIDCALL;
    if (m_gl->vs == shader) return OK;
    Rebind(m_gl->vs, shader);
    m_gl->Invalidate(DIRTY_INPUT | DIRTY_KEY);
    return OK;
}

Result Device::SetPixelShader(PixelShader *shader) {
    if (shader != nullptr && shader->kind() != uint32_t(2)) return ERR_INVALIDCALL;
    if (m_gl->ps == shader) return OK;
    Rebind(m_gl->ps, shader);
    // Unlike a vertex shader, a pixel shader has no bearing on vertex input, so only the program
    // key is marked.
    m_gl->Invalidate(DIRTY_KEY);
    return OK;
}

Result Device::SetVertexShaderConstantF(uint32_t start, const float *data, uint32_t count) {
    // Testing start first keeps the subtraction from wrapping, and subtracting avoids a start +
    // count sum that could overflow. With start equal to the limit, only a count of 0 passes.
    if (data == nullptr || start > kVertexConstants || count > kVertexConstants - start) return ERR_INVALIDCALL;
    // A constant is four floats, so a count of 3 copies 48 bytes.
    std::memcpy(m_gl->vc[start], data, size_t(count) * 4 * sizeof(float));
    // The new values are not compared with the old, so every accepted call raises the version,
    // even one that changes nothing.
    ++m_gl->vcVersion;
    return OK;
}

Result Device::SetPixelShaderConstantF(uint32_t start, const float *data, uint32_t count) {
    if (data == nullptr || start > kPixelConstants || count > kPixelConstants - start) return ERR_INVALIDCALL;
    std::memcpy(m_gl->pc[start], data, size_t(count) * 4 * sizeof(float));
    ++m_gl->pcVersion;
    return OK;
}

Result Device::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    uint32_t n = VertexCount(type, primitiveCount);
    // The cheap checks come before Prepare, so a rejected draw does not send any state.
    if (n == 0 || !Ready()) return ERR_INVALIDCALL;
    if (!m_gl->Prepare()) return ERR_INVALIDCALL;
    DriverDraw([&] { glDrawArrays(GlPrimitive(type), GLint(startVertex), GLsizei(n)); });
    return OK;
}

// The two unnamed arguments, Direct3D's minimum index and vertex count, are not used.
Result Device::DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t, uint32_t, uint32_t startIndex,
                                    uint32_t primitiveCount) {
    uint32_t n = VertexCount(type, primitiveCount);
    IndexBuffer *ib = m_gl->indices;
    if (n == 0 || ib == nullptr || !Ready()) return ERR_INVALIDCALL;
    uint32_t size = ib->format() == FMT_INDEX32 ? 4 : 2;
    // The range is worked out in 64 bits so that a large startIndex cannot wrap past the check.
    // Two listed triangles from index 6 with 16-bit indices need (6 + 6) * 2 = 24 bytes.
    if (uint64_t(startIndex + uint64_t(n)) * size > ib->size()) return ERR_INVALIDCALL;
    if (!m_gl->Prepare()) return ERR_INVALIDCALL;
    // OpenGL keeps this binding in the current vertex array object, so it must come after Prepare,
    // which may change that object.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->PrepareForDraw(GL_ELEMENT_ARRAY_BUFFER));
    DriverDraw([&] {
        // With an index buffer bound, the pointer argument is a byte offset: index 6 of a 16-bit
        // buffer becomes 12. OpenGL adds baseVertex to each index it fetches.
        glDrawElementsBaseVertex(GlPrimitive(type), GLsizei(n), size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void *>(uintptr_t(startIndex) * size), baseVertex);
    });
    return OK;
}

Result Device::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void *data, uint32_t stride) {
    uint32_t n = VertexCount(type, primitiveCount);
    if (n == 0 || data == nullptr || stride == 0 || !Ready()) return ERR_INVALIDCALL;
    // OpenGL copies the data before returning, so the caller may reuse its memory at once. Two
    // listed triangles with a 20-byte stride upload 6 * 20 = 120 bytes.
    glNamedBufferData(m_userBuffer, GLsizeiptr(size_t(n) * stride), data, GL_STREAM_DRAW);
    // As in Direct3D, a user-pointer draw leaves stream 0 unset.
    Rebind(m_gl->streams[0].buffer, static_cast<VertexBuffer *>(nullptr));
    m_gl->streams[0].offset = m_gl->streams[0].stride = 0;
    // The user buffer and its stride are handed over for this draw only and are not recorded as
    // stream 0. The draw starts at vertex 0 because the buffer holds nothing but this call's
    // vertices.
    if (!m_gl->Prepare(m_userBuffer, stride)) return ERR_INVALIDCALL;
    DriverDraw([&] { glDrawArrays(GlPrimitive(type), 0, GLsizei(n)); });
    return OK;
}

} // namespace d3d
