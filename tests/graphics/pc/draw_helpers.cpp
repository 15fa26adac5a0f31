/*
 * Builds the small scenes that the renderer tests draw, and starts and stops a complete display
 * for those that need one. Quads go through the renderer's shared dynamic buffer: vertices are
 * reserved and written, the draw mode is set, the shader state is flushed and the draw is issued.
 * The helpers change the global renderer, stream and shader state and don't restore it, so a test
 * sets its transforms and pixel shader before each kind of draw.
 */
#include "draw_helpers.h"

#include "graphics/depth_list.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "platform/window.h"
#include "sdk/MATHs/MATHtables.h"

#include <vector>
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "graphics/pc/pixel_shaders.h"
#include "graphics/pc/texture_mgr.h"
#include "platform/d3d/device.h"

namespace rendertest {

intptr_t PlainWindowProc(plat::Window *window, unsigned message, uintptr_t w, intptr_t l) {
    return plat::DefWindowProc(window, message, w, l);
}

d3d::D3DXMATRIX Translation(float x, float y, float z) {
    d3d::D3DXMATRIX m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

void UseClipSpace() {
    d3d::D3DXMATRIX identity{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    g_PCShaderState.SetWorldMatrix(identity);
    g_PCShaderState.SetProjection(identity);
    g_PixelShaders.Select(PCPS_DiffuseColour);
}

bool LoadTexels(int number, const uint32_t texels[4]) {
    // The file info takes a pointer to writable pixels, so the texels are copied; the copy lives
    // only as long as this call.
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
    // All six vertices have texture coordinates 0, 0, so a textured quad shows a single texel of
    // its texture.
    for (int i = 0; i < 6; ++i) v[i] = {corners[i][0], corners[i][1], z, 0, 0, 1, colour, 0, 0};
    g_PCStream.SetDrawMode(6, buffer, nullptr);
    g_PCShaderState.Flush();
    g_PCRender.DrawDynamic(d3d::PT_TRIANGLELIST, 2);
}

void DrawTexturedQuad(int32_t n) {
    UseClipSpace();
    // Has to follow UseClipSpace, which selects the plain vertex colour shader. Grey 0x80 doubled
    // is 256/255, about 1, which is why the texel comes out unchanged.
    g_PixelShaders.Select(PCPS_Modulate2x);
    g_PCTextureMgr.BindTexture(0, n);
    g_PCRender.Device()->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0, 1.0f, 0);
    DrawElementQuad(-1, -1, 1, 1, 0xFF808080u);
}

void DisplayDrawTest::SetUp() {
    RendererTest::SetUp();
    Settings().width = 96;
    Settings().height = 72;
    MATH_InitModule();
    GFX_InitTypeTable();
    GEO_Register();
    MAT_Register();
    TEX_List_Init();
    DepthList_Init();
    m_display = Display_Create();
    Display_SetDefaultCallbacks(m_display);
    // 0.75 is 72 / 96, the height as a fraction of the width.
    m_display->st_Viewport = {0, 1.0f, 0.75f, 0};
    m_window2 = plat::CreateWindow("display draw test", plat::WindowStyle::Borderless, 96, 72, PlainWindowProc);
    // A failure here leaves only SetUp, and TearDown still runs; that is why it tests the device
    // and the window before closing them.
    ASSERT_TRUE(m_window2 && PCGraphics_Init(m_window2, m_display) == 0);
    GFX_gpst_CurrentDisplay = m_display;
    DisplayCamera &camera = m_display->st_Camera;
    camera.f_FieldOfView = 1.0f;
    camera.f_Near = 0.5f;
    camera.f_Far = 100.0f;
    camera.f_AspectFactor = 1.0f;
    camera.f_VpW = camera.f_VpH = 1.0f;
    PCGraphics_SetCamera(&camera);
    MatrixStack_Reset(&m_display->st_MatrixStack, nullptr);
}

void DisplayDrawTest::TearDown() {
    // Objects go first, while the display and device still exist. The list is then cleared, so a
    // derived fixture that has already released and cleared it causes no second release.
    for (GraphicObject *object : m_owned) GRO_Release(object);
    m_owned.clear();
    if (g_PCRender.Device()) PCGraphics_Close(m_display);
    if (m_window2) plat::DestroyWindow(m_window2);
    m_window2 = nullptr;
    Display_Destroy(m_display);
    m_display = nullptr;
    GFX_gpst_CurrentDisplay = nullptr;
    DepthList_Init();
    TEX_List_Close();
    GFX_InitTypeTable();
    RendererTest::TearDown();
}

} // namespace rendertest
