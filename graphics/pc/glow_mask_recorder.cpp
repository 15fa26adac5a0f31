// The glow-mask recorder (see glow_mask_recorder.h).
#include "graphics/pc/glow_mask_recorder.h"

#include "graphics/display.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_stream.h"
#include "platform/d3d/device.h"

#include <cstdlib>

PCGlowMaskRecorder g_PCGlowMaskRecorder;

namespace {

constexpr uint32_t kElementStride = 36;

} // namespace

// Makes only the slots, all null; Record allocates an entry the first time a slot is used.
PCGlowMaskRecorder::PCGlowMaskRecorder() : m_entries(kInitialCapacity) {}

PCGlowMaskRecorder::~PCGlowMaskRecorder() { Discard(); }

// Frees the vertex copies but leaves the entries in their slots for reuse; clearing the pointer
// and the count keeps a copy from being freed twice.
void PCGlowMaskRecorder::Discard() {
    for (uint32_t i = 0; i < m_count; ++i) {
        std::free(m_entries[i]->vertices);
        m_entries[i]->vertices = nullptr;
    }
    m_count = 0;
}

size_t PCGlowMaskRecorder::Allocated() const {
    size_t n = 0;
    for (const auto &entry : m_entries) n += entry != nullptr;
    return n;
}

void PCGlowMaskRecorder::Record(PCElementIndices *indices, void *vertices, uint32_t triangles) {
    // A draw that arrives during a replay is not recorded, as it would lengthen the list being
    // walked, but its block was handed over and must still be freed.
    if (m_replaying) {
        std::free(vertices);
        return;
    }
    // The capacity doubles when full, 125 to 250 to 500; only the pointers move, the entries stay
    // where they are.
    if (m_count == m_capacity) {
        m_capacity *= 2;
        m_entries.resize(m_capacity);
    }
    std::unique_ptr<Entry> &slot = m_entries[m_count];
    if (!slot) slot = std::make_unique<Entry>();
    Entry &entry = *slot;
    entry.indices = indices;
    entry.vertices = vertices;
    entry.triangles = triangles;
    // The states are copied because the globals may have changed for other draws by the time of
    // the replay.
    entry.shader = g_PCShaderState;
    entry.render = g_PCRenderState;
    entry.stream.CopyDrawMode(g_PCStream);
    ++m_count;
}

void PCGlowMaskRecorder::Replay() {
    static PCShaderState savedShader;
    static PCRenderState savedRender;
    savedShader = g_PCShaderState;
    savedRender = g_PCRenderState;

    // Done even with no entries, so a frame without glowing draws does not keep old alpha.
    g_PCRender.Fill(kFillAlpha, 0, 1.0f, 0.0f);
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    const uint32_t drawFlags = display ? display->ul_RenderFlags : 0;
    m_replaying = true;
    for (uint32_t i = 0; i < m_count; ++i) {
        Entry &entry = *m_entries[i];
        g_PCShaderState.CopyFrom(entry.shader);
        // Alpha only, never blended.
        const uint32_t flags = (entry.render.Flags() & ~PCMAT_BlendMask) | PCMAT_NoColourWrite;
        g_PCRenderState.SetMaterial(flags, entry.render.AlphaReference(), entry.render.Texture());
        g_PCRenderState.SetFactor(entry.render.FactorColour());
        if (entry.indices) {
            g_PCStream.CopyDrawMode(entry.stream);
            g_PCStream.Reapply();
            entry.indices->FlushAndDraw(drawFlags);
        } else {
            g_PCStream.SetDrawMode(kDrawModeElement, nullptr, nullptr);
            g_PCShaderState.Flush();
            g_PCRenderState.Apply(drawFlags);
            if (entry.vertices && g_PCShaderState.CanDraw() && m_device)
                m_device->DrawPrimitiveUP(d3d::PT_TRIANGLELIST, entry.triangles, entry.vertices, kElementStride);
            // Freed whether or not the draw took place, since the recorder owns the copy and
            // nothing uses this entry again before Record refills it.
            std::free(entry.vertices);
            entry.vertices = nullptr;
        }
    }
    // The streams bound before the replay may belong to objects freed since
    // (a world change): they are not bound again; every draw binds its own.
    if (m_count) g_PCStream.ResetStreams();
    m_count = 0;
    m_replaying = false;

    // Puts back the shader state, material and factor colour that the loop overwrote, so later
    // draws start from what was set before the replay.
    g_PCShaderState.CopyFrom(savedShader);
    g_PCRenderState.CopyMaterial(savedRender);
    g_PCRenderState.SetFactor(savedRender.FactorColour());
}
