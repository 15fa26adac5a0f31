// The post-processing manager's screen quad (see pc_later_managers.h): four
// pre-transformed vertices with four texture-coordinate sets in the manager's
// own dynamic buffer, drawn through the shared quad index buffer.
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_colour.h"
#include "graphics/pc/pc_later_managers.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_render_state.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "platform/d3d/device.h"

namespace {

constexpr uint32_t kDrawModeFourTextures = 10;

struct QuadVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float uv[4][2];
};
static_assert(sizeof(QuadVertex) == 52);

// Made by the first DrawQuad and kept until ReleaseQuad.
PCDynVertexBuffer *g_quadBuffer = nullptr;

} // namespace

void PostFXMgr::DrawQuad(float x0, float y0, float x1, float y1, uint32_t colour, const float uv[4][4]) {
    if (!g_PCRender.HasDevice()) return;
    if (!g_quadBuffer) g_quadBuffer = g_BufferMgr.GetDynamicVertexBuffer(4, sizeof(QuadVertex), PCFVF_ScreenFourTextures);
    PCIndexBuffer *indices = g_BufferMgr.GetQuadIndexBuffer(1);
    // Space for one quad is reserved on each call, and the vertices are filled in even if the draw
    // is then refused below.
    auto *v = reinterpret_cast<QuadVertex *>(g_quadBuffer->Reserve(4));
    // Texels map to pixels half a pixel up and left.
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    // Indices into uv[s] = (u0, v0, u1, v1) for the corners in turn. Corner 2 reads entries 2 and
    // 3, so it gets (u1, v1).
    const int us[4] = {0, 2, 2, 0}, vs[4] = {1, 1, 3, 3};
    for (int i = 0; i < 4; ++i) {
        v[i].x = corners[i][0] - 0.5f;
        v[i].y = corners[i][1] - 0.5f;
        v[i].z = 0.0f;
        v[i].rhw = 1.0f;
        v[i].colour = PC_ABGRToARGB(colour);
        for (int s = 0; s < 4; ++s) v[i].uv[s][0] = uv[s][us[i]], v[i].uv[s][1] = uv[s][vs[i]];
    }
    g_PCStream.SetDrawMode(kDrawModeFourTextures, g_quadBuffer, nullptr);
    g_PCShaderState.Flush();
    // Tested only after the flush, when the shader state for this draw mode is known.
    if (indices && g_PCShaderState.CanDraw()) {
        indices->Upload();
        d3d::Device *device = g_PCRender.Device();
        device->SetIndices(indices->DeviceBuffer());
        // Start is the base vertex, so indices 0 to 3 reach the vertices just reserved.
        device->DrawIndexedPrimitive(d3d::PT_TRIANGLELIST, int32_t(g_quadBuffer->Start()), 0, 4, 0, 2);
    }
    g_PCRenderState.Invalidate();
}

// Nulling the pointer makes the next DrawQuad ask for a new buffer, so drawing can go on after a
// release.
void PostFXMgr::ReleaseQuad() {
    if (g_quadBuffer) g_quadBuffer->Release();
    g_quadBuffer = nullptr;
}
