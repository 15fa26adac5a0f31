#include "draw_helpers.h"

#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/textures/texture_file.h"

#include <vector>
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "graphics/pc/pixel_shaders.h"

namespace rendertest {

void UseClipSpace() {
    d3d::D3DXMATRIX identity{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    g_PCShaderState.SetWorldMatrix(identity);
    g_PCShaderState.SetProjection(identity);
    g_PixelShaders.Select(PCPS_DiffuseColour);
}

bool LoadTexels(int number, const uint32_t texels[4]) {
    std::vector<uint32_t> copy(texels, texels + 4);
    TEX_tdst_FileInfo info{};
    info.uw_Width = info.uw_Height = 2;
    info.uc_Format = 16;
    info.uc_TargetBpp = 32;
    info.p_Pixels = copy.data();
    return PCGraphics_LoadTexture(nullptr, nullptr, &info, number) == 0;
}

bool LoadSolidTexture(int number, uint32_t abgr) {
    const uint32_t texels[4] = {abgr, abgr, abgr, abgr};
    return LoadTexels(number, texels);
}

void DrawElementQuad(float x0, float y0, float x1, float y1, uint32_t colour, float z) {
    PCDynVertexBuffer *buffer = g_PCRender.DynamicBuffer();
    auto *v = reinterpret_cast<ElementVertex *>(buffer->Reserve(6));
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 6; ++i) v[i] = {corners[i][0], corners[i][1], z, 0, 0, 1, colour, 0, 0};
    g_PCStream.SetDrawMode(6, buffer, nullptr);
    g_PCShaderState.Flush();
    g_PCRender.DrawDynamic(d3d::PT_TRIANGLELIST, 2);
}

} // namespace rendertest
