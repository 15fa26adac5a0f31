// The glow's mask. PCGlowMaskRecorder (one global, g_PCGlowMaskRecorder)
// records, while the world is drawn, every draw of a material that writes
// alpha (the glowing ones) with the shader, render and stream states it was
// drawn with; before post-processing it clears the back buffer's alpha and
// draws them all again, alpha only, so the alpha channel marks what glows
// (PostFXGlow, postfx_effects.h). Entries are kept for reuse from frame to
// frame; the vertex copies (C heap, 36 bytes a vertex) are the recorder's and
// freed at replay. Main thread only.
#pragma once

#include "graphics/pc/pc_render_state.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace d3d {
class Device;
}
class PCElementIndices;

class PCGlowMaskRecorder {
public:
    static constexpr uint32_t kInitialCapacity = 125;

    PCGlowMaskRecorder();
    ~PCGlowMaskRecorder();
    PCGlowMaskRecorder(const PCGlowMaskRecorder &) = delete;
    PCGlowMaskRecorder &operator=(const PCGlowMaskRecorder &) = delete;

    void Init(d3d::Device *device) { m_device = device; }
    // One draw: an element index list, or a triangle list of `triangles` in
    // `vertices` (a malloc block the recorder takes over).
    void Record(PCElementIndices *indices, void *vertices, uint32_t triangles);
    void Replay();
    // Drops the entries no replay took this frame (draws after the world's
    // replay, or frames without a world): their index lists may be gone by the next one.
    void Discard();
    // Entries of the frame, the array's capacity and the entries ever allocated.
    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    size_t Allocated() const;

private:
    struct Entry {
        PCShaderState shader;
        PCRenderState render;
        PCStream stream;
        PCElementIndices *indices = nullptr;
        void *vertices = nullptr;
        uint32_t triangles = 0;
    };

    d3d::Device *m_device = nullptr;
    std::vector<std::unique_ptr<Entry>> m_entries;
    bool m_replaying = false;
    uint32_t m_count = 0;
    uint32_t m_capacity = kInitialCapacity;
};

extern PCGlowMaskRecorder g_PCGlowMaskRecorder;
