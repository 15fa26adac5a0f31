// Vertex streams and draw modes. PCStream (one global, g_PCStream) holds the
// twelve vertex declarations of the renderer and binds the vertex buffers of a
// draw for one of twelve draw modes, setting the shader key's input bits to
// match (see pc_shader_state.h). Main thread only.
#pragma once

#include <cstdint>

namespace d3d {
class Device;
class VertexDeclaration;
} // namespace d3d
class PCVertexBufferBase;

constexpr uint32_t kDrawModeCount = 12;
constexpr uint32_t kDrawModeNone = 12;
// The modes the renderer's drawers bind by name.
constexpr uint32_t kDrawModeLightData = 1, kDrawModeStatic = 2, kDrawModeSkinned = 3, kDrawModeElement = 6,
                   kDrawModeSprite = 7, kDrawModeScreenColour = 8, kDrawModeScreenTextured = 9,
                   kDrawModeFourTextures = 10, kDrawModePoints = 11;

class PCStream {
public:
    // Creates the twelve declarations; a failed one is logged and left empty.
    void Init(d3d::Device *device);
    void Release();
    // Binds the buffers of `mode`; modes 0, 1, 4, 5 need both, 2 and 3 the
    // first. False, nothing changed, for a mode above 11 or a missing buffer.
    bool SetDrawMode(uint32_t mode, PCVertexBufferBase *b0, PCVertexBufferBase *b1);
    // A geometry's device buffer drawn in the mode of its vertex format, the
    // visual's light-data object as stream 1 (see the .cpp). False when no
    // declaration reads the buffer: its elements must not be drawn.
    bool SetGeometryDrawMode(int32_t format, PCVertexBufferBase *vertices, PCVertexBufferBase *lightData);
    void Reapply();
    void CopyDrawMode(const PCStream &other);
    void ResetStreams();

    uint32_t Mode() const { return m_mode; }
    PCVertexBufferBase *Stream0() const { return m_stream0; }
    PCVertexBufferBase *Stream1() const { return m_stream1; }
    d3d::VertexDeclaration *Declaration(uint32_t mode) const { return mode < kDrawModeCount ? m_decls[mode] : nullptr; }

private:
    void Bind(uint32_t mode, PCVertexBufferBase *b0, PCVertexBufferBase *b1);

    d3d::Device *m_device = nullptr;
    d3d::VertexDeclaration *m_default = nullptr; // the declaration of mode 7
    d3d::VertexDeclaration *m_decls[kDrawModeCount] = {};
    uint32_t m_mode = kDrawModeNone;
    PCVertexBufferBase *m_stream0 = nullptr;
    PCVertexBufferBase *m_stream1 = nullptr;
};

extern PCStream g_PCStream;
