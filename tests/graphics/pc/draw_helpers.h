// Small scenes the renderer tests draw through the renderer's own paths, and
// the fixture of the tests that draw through the kit's display.
#pragma once

#include "graphics/material.h"
#include "platform/d3d/d3dx_math.h"
#include "support/render_fixture.h"

#include <cstdint>
#include <vector>

struct DisplayData;
struct GraphicObject;
namespace plat {
struct Window;
}

namespace rendertest {

// Vertex of the shared element buffer (format 0x152, draw mode 6).
struct ElementVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour; // D3DCOLOR
    float u, v;
};

// Draw mode 3's vertex: position, normal, blend indices (palette offsets),
// weights, one coordinate set.
struct SkinVertex {
    float x, y, z, nx, ny, nz;
    int16_t indices[4];
    float weights[3];
    float u, v;
};
static_assert(sizeof(SkinVertex) == 52);

// A 2 x 2 texture of 32-bit texels (kit order: red in the low byte), rows
// top first, as device texture `number`; false when the driver refuses it.
bool LoadTexels(int number, const uint32_t texels[4]);
// The same of one colour.
bool LoadSolidTexture(int number, uint32_t abgr);

// Layer colour mode 3: the geometry's own vertex colours.
constexpr uint32_t kColourModeGeometry = 3u << MAT_C_Layer_ColorModeShift;

// A window procedure that leaves every message to the default one.
intptr_t PlainWindowProc(plat::Window *window, unsigned message, uintptr_t w, intptr_t l);
// A translation (row vectors: the offset is the last row).
d3d::D3DXMATRIX Translation(float x, float y, float z);

// Identity transforms, no lighting, pixel shader 3 (the vertex colour): the
// positions are clip positions.
void UseClipSpace();
// Two triangles through the shared dynamic buffer and DrawDynamic.
void DrawElementQuad(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.5f);
// A cleared target covered by one quad that shows device texture n's texels
// unchanged (grey vertices, modulate twice).
void DrawTexturedQuad(int32_t n);

// A kit display of 96 x 72 on a window of its own, started through the PC
// entry points, its camera at the origin (field of view 1, near 0.5, far 100);
// the graphic objects in m_owned are released at the end.
class DisplayDrawTest : public RendererTest {
protected:
    void SetUp() override;
    void TearDown() override;

    DisplayData *m_display = nullptr;
    plat::Window *m_window2 = nullptr;
    std::vector<GraphicObject *> m_owned;
};

} // namespace rendertest
