// The device's own draws (the shared dynamic buffer, full-target fills) and
// screenshots (see pc_render.h).
#include "graphics/pc/buffers.h"
#include "graphics/pc/d3d_error.h"
#include "graphics/pc/pc_colour.h"
#include "graphics/pc/pc_links.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_render_state.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "graphics/pc/pixel_shaders.h"
#include "platform/d3d/d3dx_texture.h"
#include "platform/d3d/device.h"
#include "platform/display_modes.h"
#include "platform/files.h"
#include "platform/window.h"

#include <cstdio>

namespace {

constexpr uint32_t kDrawNoCulling = 0x800;
constexpr uint32_t kMaterialAlphaOnly = 0x60;
constexpr uint32_t kScreenshotSlots = 1000;

// Positions are already in pixels, with rhw 1, so no transform applies. The size is checked
// because it is passed as the vertex stride beside PCFVF_ScreenColour: four floats and a colour
// make 20 bytes.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
};
static_assert(sizeof(ScreenVertex) == 20);


} // namespace

// COUNT is in primitives, not vertices. The caller fills the shared buffer and sets up the shaders
// first; after a failed reset, or when the shader state cannot draw, nothing happens.
void PCRender::DrawDynamic(d3d::PrimitiveType type, uint32_t count) {
    if (!HasDevice() || !m_pDynVB || !g_PCShaderState.CanDraw()) return;
    if (m_pDynVB->Pending() && m_pDynVB->IsDirty()) m_pDynVB->Upload();
    m_pDevice->SetStreamSource(0, m_pDynVB->DeviceBuffer(), 0, m_pDynVB->Stride());
    m_pDevice->DrawPrimitive(type, m_pDynVB->Start(), count);
}

// Clear writes all colour channels at once, so it serves only when colour and alpha are both asked
// for; one alone is drawn as a full-target quad. Flags 0x7 are done by Clear alone, while 0x3
// clears depth and stencil and then draws the colour quad.
void PCRender::Fill(uint32_t flags, uint32_t colour, float depth, float stencil) {
    if (!HasDevice()) return;
    uint32_t clear = 0;
    if ((flags & (kFillColour | kFillAlpha)) == (kFillColour | kFillAlpha)) clear |= d3d::CLEAR_TARGET;
    if (flags & kFillDepth) clear |= d3d::CLEAR_ZBUFFER | d3d::CLEAR_STENCIL;
    if (clear) m_pDevice->Clear(0, nullptr, clear, PC_ABGRToARGB(colour), depth, uint32_t(stencil));

    float constant[4];
    switch (flags & (kFillColour | kFillAlpha)) {
    case kFillColour:
        // The shader constant is read as (red, green, blue): red is the word's low byte.
        g_PCRenderState.SetMaterial(0, 0, -1);
        constant[0] = PC_ColourChannel(colour, 0), constant[1] = PC_ColourChannel(colour, 1),
        constant[2] = PC_ColourChannel(colour, 2);
        constant[3] = 0.0f;
        break;
    case kFillAlpha:
        g_PCRenderState.SetMaterial(kMaterialAlphaOnly, 0, -1);
        constant[0] = 0.0f, constant[1] = 1.0f, constant[2] = 0.0f, constant[3] = PC_ColourChannel(colour, 3);
        break;
    default: return;
    }
    m_pDevice->SetPixelShaderConstantF(7, constant, 1);
    if (!m_pQuadVB) m_pQuadVB = g_BufferMgr.GetDynamicVertexBuffer(4, sizeof(ScreenVertex), PCFVF_ScreenColour);
    PCDynVertexBuffer *vertices = m_pQuadVB;
    PCIndexBuffer *quads = g_BufferMgr.GetQuadIndexBuffer(1);
    auto width = float(m_PresentParams.backBufferWidth), height = float(m_PresentParams.backBufferHeight);
    auto *quad = reinterpret_cast<ScreenVertex *>(vertices->Reserve(4));
    // Corners run clockwise from the top left. The vertex colour stays 0 because the fill colour
    // travels in pixel shader constant 7.
    quad[0] = {0.0f, 0.0f, 0.0f, 1.0f, 0};
    quad[1] = {width, 0.0f, 0.0f, 1.0f, 0};
    quad[2] = {width, height, 0.0f, 1.0f, 0};
    quad[3] = {0.0f, height, 0.0f, 1.0f, 0};
    g_PixelShaders.Select(PCPS_ConstantColour);
    g_PCStream.SetDrawMode(kDrawModeScreenColour, vertices, nullptr);
    g_PCShaderState.Flush();
    g_PCRenderState.Apply(kDrawNoCulling);
    if (quads && g_PCShaderState.CanDraw()) {
        quads->Upload();
        m_pDevice->SetIndices(quads->DeviceBuffer());
        // The index range 0 to 3 is relative to the base vertex, so Start makes it reach the four
        // vertices just reserved. Two triangles cover the target.
        m_pDevice->DrawIndexedPrimitive(d3d::PT_TRIANGLELIST, int32_t(vertices->Start()), 0, 4, 0, 2);
    }
    // Put back even when the quad was not drawn, so the constant-colour shader does not stay
    // selected for later draws.
    g_PixelShaders.Select(PCPS_Modulate2x);
}

void PCRender::SaveBackBufferToFile() {
    if (!HasDevice()) return;
    const char *function = "PCRender::SaveBackBufferToFile";
    plat::DisplayInfo display = plat::QueryDisplay();
    uint32_t width = m_PresentParams.backBufferWidth, height = m_PresentParams.backBufferHeight;
    // In windowed mode GetFrontBufferData copies the whole desktop, so the surface needs the
    // desktop's size. The back buffer's size is the fallback when the display cannot be queried.
    if (display.available) {
        width = uint32_t(display.desktop.width);
        height = uint32_t(display.desktop.height);
    }
    d3d::Surface *surface = nullptr;
    d3d::Result result =
        m_pDevice->CreateOffscreenPlainSurface(width, height, d3d::FMT_A8R8G8B8, d3d::POOL_SYSTEMMEM, &surface);
    if (result != d3d::OK) {
        D3DError(function, "CreateOffscreenPlainSurface", result);
        return;
    }
    result = m_pDevice->GetFrontBufferData(0, surface);
    if (result != d3d::OK) {
        D3DError(function, "GetFrontBufferData", result);
    } else {
        int x = 0, y = 0;
        if (m_PresentParams.windowed) plat::GetWindowPosition(m_window, x, y);
        // In a window only its part of the desktop is saved: at (100, 50) with a 640 x 480 back
        // buffer the rectangle is 100, 50, 740, 530. Right and bottom are cut at the surface's
        // edge.
        d3d::Rect client{x, y, x + int32_t(m_PresentParams.backBufferWidth),
                         y + int32_t(m_PresentParams.backBufferHeight)};
        client.right = client.right < int32_t(width) ? client.right : int32_t(width);
        client.bottom = client.bottom < int32_t(height) ? client.bottom : int32_t(height);
        // Takes the first free number from 0000 to 0999; when all the names exist, nothing is
        // saved.
        for (uint32_t i = 0; i < kScreenshotSlots; ++i) {
            char name[1024];
            std::snprintf(name, sizeof name, "%s\\Screenshot%04u.BMP", PCRender_gst_Links.GetCurrentFolder(), i);
            if (plat::FileExists(name)) continue;
            d3d::D3DXSaveSurfaceToFile(name, d3d::D3DXIFF_BMP, surface, nullptr, &client);
            break;
        }
    }
    surface->Release();
}

void PCRender_Screenshot() { g_PCRender.SaveBackBufferToFile(); }
uint32_t PCRender_GetBackBufferWidth() { return g_PCRender.PresentParams().backBufferWidth; }
uint32_t PCRender_GetBackBufferHeight() { return g_PCRender.PresentParams().backBufferHeight; }
