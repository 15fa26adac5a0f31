// The PC display driver's entry points on a real device opened through
// PCGraphics_Init: clears, rectangles, rotated quads, letterbox bars,
// elements, sprites, strip pairs, camera fitting, lights, render targets,
// requests and capability queries.
#include "draw_helpers.h"
#include "support/render_fixture.h"

#include "base/memory/allocator.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/layer.h"
#include "graphics/material.h"
#include "graphics/light.h"
#include "graphics/vertex_lighting.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_render_state.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pixel_shaders.h"
#include "graphics/pc/texture_mgr.h"
#include "graphics/textures/texture_file.h"
#include "platform/d3d/d3dx_image.h"
#include "platform/d3d/device.h"
#include "platform/window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace rendertest {
namespace {

// The device is opened by each test through Open and not by SetUp, so a test can change the
// settings first. TearDown closes whatever is still open.
class DriverTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        m_display = Display_Create();
        ASSERT_NE(m_display, nullptr);
        Display_SetDefaultCallbacks(m_display);
        // In order: flags, field of view, height-to-width ratio and aspect mode, as the camera
        // test fills them. No flags, 0.75 and mode 0 are the plain starting point.
        m_display->st_Viewport = {0, 1.0f, 0.75f, 0};
        std::memset(&m_identity, 0, sizeof m_identity);
        m_identity.Ix = m_identity.Jy = m_identity.Kz = m_identity.w = 1.0f;
        // The display keeps a pointer to the fixture's own matrix. The matrix therefore has to
        // live until TearDown has destroyed the display.
        m_display->pst_CurrentMatrix = &m_identity;
    }
    void TearDown() override {
        // There may be no device left here: a test can fail before opening one, or close it itself
        // as the shadow test does. The window goes only after the driver has let go of it.
        if (g_PCRender.Device()) PCGraphics_Close(m_display);
        if (m_window2) plat::DestroyWindow(m_window2);
        Display_Destroy(m_display);
        GFX_gpst_CurrentDisplay = nullptr;
        RendererTest::TearDown();
    }
    bool Open() {
        m_window2 = plat::CreateWindow("driver test", plat::WindowStyle::Borderless, int(Settings().width),
                                       int(Settings().height), PlainWindowProc);
        return m_window2 && PCGraphics_Init(m_window2, m_display) == 0;
    }
    // Identity transforms: positions are clip positions; the fixed texture stages.
    void ClipSpace() {
        // Call it after Open. The selected stage doubles texel times vertex colour, so 0x80 is the
        // neutral vertex colour (0x80 x 2 is about 1.0) and anything above it saturates.
        UseClipSpace();
        g_PixelShaders.Select(PCPS_Modulate2x);
    }
    // Draws take their colour from here: with pul_DrawColors null, ul_Color is the flat colour of
    // the whole element or sprite list.
    DisplayWorkBuffer &Work() { return *m_display->pst_WorkBuffer; }

    DisplayData *m_display = nullptr;
    plat::Window *m_window2 = nullptr;
    MATH_tdst_Matrix m_identity;
};

TEST_F(DriverTest, shouldOpenDeviceAndCloseItForAnotherOpen) {
    ASSERT_TRUE(Open());
    EXPECT_EQ(GFX_gpst_CurrentDisplay, m_display);
    EXPECT_NE(LogText().find("Device successfully created"), std::string::npos);
    // The texture slots come and go with the device: slot 499 is filled after opening, and slot 0
    // is empty again after PCGraphics_Close.
    EXPECT_EQ(g_PCTextureMgr.Texture(499) != nullptr, true);
    PCGraphics_Close(m_display);
    EXPECT_EQ(g_PCRender.Device(), nullptr);
    EXPECT_EQ(g_PCTextureMgr.Texture(0), nullptr);
    // The second open reuses the same window and display, so closing must leave both usable. The
    // clear and the exact pixel check then show that the new device really draws.
    ASSERT_EQ(PCGraphics_Init(m_window2, m_display), 0);
    PCGraphics_Clear(3, 0xFF00FF00u);
    EXPECT_TRUE(ColorNear(PixelAt(5, 5), 0xFF00FF00u, 0));
}

TEST_F(DriverTest, shouldClearColourOnlyWithFlagZero) {
    ASSERT_TRUE(Open());
    // Colours are given with red in the low byte and read back with red in the high one, so
    // 0xFF0000FF comes back as 0xFFFF0000.
    PCGraphics_Clear(3, 0xFF0000FFu);
    EXPECT_TRUE(ColorNear(PixelAt(10, 10), 0xFFFF0000u, 0)) << "opaque red";
    // Mask 3 contains bit 0 and mask 2 does not. Were colour cleared here too, the pixel would
    // turn white.
    PCGraphics_Clear(2, 0xFFFFFFFFu);
    EXPECT_TRUE(ColorNear(PixelAt(10, 10), 0xFFFF0000u, 0)) << "depth and stencil only";
}

TEST_F(DriverTest, shouldCoverEveryPixelExactlyOnceWithFullScreenRect) {
    ASSERT_TRUE(Open());
    PCGraphics_Clear(3, 0xFF000000u);
    PCGraphics_DrawRect(0, 0, 1, 1, 0xFF101010u, 4); // additive: a pixel drawn twice shows 0x20
    golden::Frame frame = ReadBack();
    // With no tolerance both mistakes show: a pixel the quad misses stays 0x00, and one covered
    // twice, for example along the seam of two triangles, reads 0x20.
    for (uint32_t pixel : frame.pixels) ASSERT_TRUE(ColorNear(pixel | 0xFF000000u, 0xFF101010u, 0));
    EXPECT_EQ(g_PCRenderState.Dirty(), 0xFFFFFFFFu) << "states sent again after a screen quad";
}

TEST_F(DriverTest, shouldOffsetRectanglesByHalfPixelAndRotatedQuadsNot) {
    ASSERT_TRUE(Open());
    const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    std::vector<uint8_t> file;
    // The pitch of 8 is two pixels of 4 bytes. The picture is all white, so the quads below show
    // their vertex colours alone.
    ASSERT_TRUE(d3d::EncodeBmp(d3d::FMT_A8R8G8B8, white, 8, 2, 2, file));
    PCNamedTexture *texture = g_PCTextureMgr.CreateTextureFromMemory("white", file.data(), uint32_t(file.size()), 1);
    ASSERT_NE(texture, nullptr);

    PCGraphics_Clear(3, 0xFF000000u);
    // The position is in pixels but the size is a share of the 64-pixel screen: 0.25 x 64 = 16.
    // Moved back by half a pixel, the rectangle covers columns 10 to 25, so 26 stays black.
    PCGraphics_DrawRect(10.25f, 0.0f, 0.25f, 0.25f, 0xFFFFFFFFu, 0); // x 9.75 .. 25.75
    EXPECT_EQ(PixelAt(10, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(PixelAt(26, 5) & 0xFFFFFF, 0u);

    PCGraphics_Clear(3, 0xFF000000u);
    // Halved colours doubled back by the texture stage: the colour as given.
    PCGraphics_DrawRotatedQuad(10.25f, 0.0f, 26.25f, 16.0f, 0, 0, 1, 1, 0xFF4080C0u, 0xFF4080C0u, 0xFF4080C0u,
                               0xFF4080C0u, 0.0f, 0, texture);
    // Without the half-pixel shift the quad spans 10.25 to 26.25, so column 10 is missed and 26 is
    // covered, the reverse of the rectangle above.
    EXPECT_EQ(PixelAt(10, 5) & 0xFFFFFF, 0u);
    EXPECT_TRUE(ColorNear(PixelAt(26, 5) | 0xFF000000u, 0xFFC08040u));

    // A quarter turn stands a flat bar upright about its centre.
    PCGraphics_Clear(3, 0xFF000000u);
    // The bar is 40 x 4 pixels around (32, 32). Turned by a quarter it spans columns 30 to 34 and
    // rows 12 to 52, so (32, 14) is hit and (14, 32) is not. An ignored angle would swap the two
    // results.
    PCGraphics_DrawRotatedQuad(12, 30, 52, 34, 0, 0, 1, 1, 0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFF808080u,
                               float(M_PI / 2), 0, texture);
    EXPECT_NE(PixelAt(32, 14) & 0xFFFFFF, 0u);
    EXPECT_EQ(PixelAt(14, 32) & 0xFFFFFF, 0u);
    g_PCTextureMgr.ReleaseTexture(texture);
}

TEST_F(DriverTest, shouldDrawTwoLetterboxBarsOfTheHeightShare) {
    ASSERT_TRUE(Open());
    // A share of 0.1 of 64 rows is 6.4, so rows 0 to 5 and 58 to 63 are black, while 7 and 56 are
    // clear. The rows at the very edge, 6 and 57, are not tested. A share of 0 must leave the
    // picture white.
    for (float height : {0.1f, 0.0f}) {
        SCOPED_TRACE(height);
        PCGraphics_Clear(3, 0xFFFFFFFFu);
        m_display->f_LetterboxHeight = height;
        // The states are applied first so that the full dirty mask checked below can be put down
        // to the letterbox call. It is expected for a height of 0 as well.
        g_PCRenderState.Apply(0);
        PCGraphics_DrawLetterbox(m_display);
        EXPECT_EQ(g_PCRenderState.Dirty(), 0xFFFFFFFFu);
        uint32_t bar = height > 0 ? 0xFF000000u : 0xFFFFFFFFu;
        for (uint32_t row : {0u, 5u, 58u, 63u}) EXPECT_EQ(PixelAt(32, row), bar) << row;
        for (uint32_t row : {7u, 32u, 56u}) EXPECT_EQ(PixelAt(32, row), 0xFFFFFFFFu) << row;
    }
}

TEST_F(DriverTest, shouldShowTexelUnchangedThroughElementWithNeutralVertexColour) {
    ASSERT_TRUE(Open());
    // The texture is one solid colour, so the texture coordinates used below cannot influence the
    // result.
    ASSERT_TRUE(LoadSolidTexture(7, 0xFF3060A0u)); // bytes A0 60 30 FF
    ClipSpace();
    PCGraphics_Clear(3, 0xFF000000u);
    PCGraphics_SetRenderFlags(7, 0, 0);
    Work().ul_Color = 0xFF808080u;
    Work().pul_DrawColors = nullptr;
    m_display->ul_RenderFlags = PCDRAW_NoCulling;
    m_display->ul_DrawFlags = 0;
    // One oversized triangle whose corners reach clip 3 covers the whole -1 to 1 square, so there
    // is no inner edge that could cross the tested pixel.
    const MATH_tdst_Vector positions[3] = {{-1, -1, 0.5f}, {3, -1, 0.5f}, {-1, 3, 0.5f}};
    const GEO_tdst_UV uvs[3] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}};
    // The element counts one triangle, so the second entry lies past the end of what is drawn.
    GeometryTriangle triangles[2] = {{{0, 1, 2}, {0, 1, 2}, 0}, {{0, 0, 0}, {0, 0, 0}, 0xFFFFFFFFu}};
    GeometryElement element{1, 0, triangles, nullptr, nullptr};
    PCGraphics_DrawElement(&element, positions, uvs, 3);
    EXPECT_TRUE(ColorNear(PixelAt(32, 32) | 0xFF000000u, 0xFFA06030u)) << "texel 0xFFA06030 as given";
}

TEST_F(DriverTest, shouldPaintTwoLayerMaterialModulatedThenAdded) {
    ASSERT_TRUE(Open());
    // The material and the geometry below point their headers into this table, so it has to be
    // filled before Layer_DrawElement gets them.
    GFX_InitTypeTable();
    // Texture 0 mid grey, texture 1 dark blue (kit order: red in the low byte).
    ASSERT_TRUE(LoadSolidTexture(0, 0xFF808080u));
    ASSERT_TRUE(LoadSolidTexture(1, 0xFF400000u));
    ClipSpace();
    PCGraphics_Clear(3, 0xFF000000u);
    const uint32_t colourMode3 = 3u << MAT_C_Layer_ColorModeShift; // the geometry's colours
    // Declared before the first layer because that one links to it through its last field. Blend
    // mode 4 is the adding one, while the first layer has mode 0 and replaces the black
    // background.
    MaterialLayer second{1, 0, colourMode3 | (4u << MAT_C_Layer_BlendModeShift), 0, 0, 0, 0, 0, 0, nullptr};
    MaterialLayer first{0, 0, colourMode3, 0, 0, 0, 0, 0, 0, &second};
    Material material{};
    material.st_Header.pst_Type = &GFX_gast_TypeTable[GRO_C_TypeMaterial];
    material.ul_Diffuse = 0xFFFFFFFFu;
    material.pst_FirstLayer = &first;
    MATH_tdst_Vector positions[3] = {{-1, -1, 0.5f}, {3, -1, 0.5f}, {-1, 3, 0.5f}};
    GEO_tdst_UV uvs[3] = {};
    uint32_t colours[3] = {0xFF204080u, 0xFF204080u, 0xFF204080u}; // doubled by the stage: 0x40, 0x80, 0xFF
    GeometryTriangle triangles[2] = {{{0, 1, 2}, {0, 1, 2}, 0}, {{0, 0, 0}, {0, 0, 0}, 0xFFFFFFFFu}};
    GeometryElement element{1, 0, triangles, nullptr, nullptr};
    Geometry geometry{};
    geometry.st_Header.pst_Type = &GFX_gast_TypeTable[GRO_C_TypeGeometry];
    geometry.l_NbPoints = 3;
    geometry.dst_Point = positions;
    geometry.l_NbUVs = 3;
    geometry.dst_UV = uvs;
    // The display holds plain pointers to these local arrays, so they must stay alive until the
    // draw below is done.
    m_display->pst_Vertices = positions;
    m_display->pul_GeometryColors = colours;
    m_display->ul_RenderFlags = 0x1 | PCDRAW_NoCulling;
    m_display->ul_DrawFlags = 0;
    Layer_DrawElement(&geometry, &material.st_Header, &element);
    // Layer 0: grey x colour x 2 = (0x80, 0x40, 0x20) in red, green, blue; layer 1 adds its blue
    // texel 0x40 x the colour's blue 0x20 x 2 = 0x10.
    uint32_t pixel = PixelAt(32, 32) | 0xFF000000u;
    // Blue ends at 0x20 + 0x10 = 0x30. If the second layer replaced the first, red and green would
    // be 0 instead of 0x80 and 0x40. The tolerance of 3 takes up the rounding of two passes.
    EXPECT_TRUE(ColorNear(pixel, 0xFF804030u, 3)) << std::hex << pixel;
    GFX_InitTypeTable();
}

TEST_F(DriverTest, shouldSkipStripsWithCornerCoordinatesAndDrawThemOtherwise) {
    ASSERT_TRUE(Open());
    ClipSpace();
    // Texture -1 draws with the vertex colour alone. Full green doubled by the stage saturates at
    // full green, so the expected pixel is unchanged.
    PCGraphics_SetRenderFlags(-1, 0, 0);
    Work().ul_Color = 0xFF00FF00u;
    Work().pul_DrawColors = nullptr;
    m_display->ul_RenderFlags = PCDRAW_NoCulling;
    const MATH_tdst_Vector positions[4] = {{-1, -1, 0.5f}, {1, -1, 0.5f}, {-1, 1, 0.5f}, {1, 1, 0.5f}};
    const GEO_tdst_UV uvs[4] = {};
    GeometryStripPair pairs[4] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    GeometryStrip strip{4, pairs};
    GeometryStripData strips{GEO_C_StripsPresent, 1, &strip, pairs, {}};
    // The element has no triangles, so whatever reaches the screen comes from the strip, whose
    // four corners fill the clip square.
    GeometryElement element{0, 0, nullptr, &strips, nullptr};
    // The same strip is drawn twice, and only the draw flag differs. With the flag the strip is
    // left out and a line goes to the log, and without it the centre turns green.
    for (uint32_t flags : {uint32_t(GFX_C_DrawFlag_FixedCornerUV), 0u}) {
        PCGraphics_Clear(3, 0xFF000000u);
        m_display->ul_DrawFlags = flags;
        PCGraphics_DrawElement(&element, positions, uvs, 4);
        EXPECT_EQ(PixelAt(32, 32) & 0xFFFFFF, flags ? 0u : 0x00FF00u) << flags;
    }
    EXPECT_NE(LogText().find("strips with corner texture coordinates"), std::string::npos);
}

TEST_F(DriverTest, shouldDrawSpriteQuadsAroundTheirCentresInBatches) {
    ASSERT_TRUE(Open());
    ClipSpace();
    PCGraphics_Clear(3, 0xFF000000u);
    PCGraphics_SetRenderFlags(-1, 0, 0);
    Work().ul_Color = 0xFF00FF00u;
    Work().pul_DrawColors = nullptr;
    // 16385 sprites: all of size 0 but the last, which the second batch draws.
    std::vector<MATH_tdst_Vector> positions(2, MATH_tdst_Vector{0, 0, 0.5f});
    positions[1] = {0.5f, 0.0f, 0.5f};
    // A word of 0 is a sprite of size 0 around vertex 0, which draws nothing. One more than
    // kMaxQuads forces a second batch, and the only visible sprite is in it.
    std::vector<uint32_t> sprites(kMaxQuads + 1, 0);
    float size = 0.25f;
    std::memcpy(&sprites.back(), &size, sizeof size);
    // One word holds both values: the upper 16 bits of the float size and the centre's vertex
    // index in the lower 16. 0.25 is 0x3E800000, whose lower half is empty, so nothing is lost and
    // the word becomes 0x3E800001.
    sprites.back() = (sprites.back() & 0xFFFF0000u) | 1; // centre vertex 1
    GeometrySpriteList list{uint32_t(sprites.size()), 0, sprites.data(), 1.0f, 1.0f};
    PCGraphics_DrawSprites(&list, positions.data(), 2);
    // Centre at clip x 0.5 (pixel 48), half size 0.25 (8 pixels) each way.
    EXPECT_EQ(PixelAt(48, 32) & 0xFFFFFF, 0x00FF00u);
    // The sprite spans columns 40 to 56 and rows 24 to 40. (42, 27) lies near its corner, which
    // shows a full square, and column 58 is just outside.
    EXPECT_EQ(PixelAt(42, 27) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(PixelAt(58, 32) & 0xFFFFFF, 0u);
    // The centre of vertex 0, where the sprites of size 0 sit, must stay black.
    EXPECT_EQ(PixelAt(32, 32) & 0xFFFFFF, 0u);
}

TEST_F(DriverTest, shouldWriteStripPairsRisingByOne) {
    ASSERT_TRUE(Open());
    std::vector<MATH_tdst_Vector> positions(20);
    // Each point's x is its own index, so the x values read back from the buffer name the points
    // that were written.
    for (size_t i = 0; i < positions.size(); ++i) positions[i] = {float(i), 0, 0};
    GeometryStripPair starts[2] = {{2, 0}, {10, 0}};
    // The strip is 6 vertices long but has only its two starting pairs. Vertex i takes start i % 2
    // plus i / 2, so starts 2 and 10 give 2, 10, 3, 11, 4, 12.
    GeometryStrip strip{6, starts};
    GeometryStripData strips{GEO_C_StripsPresent, 1, &strip, starts, {}};
    PCGraphics_DrawStripPairs(&strips, positions.data());
    PCDynVertexBuffer *buffer = g_PCRender.DynamicBuffer();
    // Start() counts vertices, not bytes, so it is added after the cast to ElementVertex.
    auto *v = reinterpret_cast<const ElementVertex *>(buffer->Data()) + buffer->Start();
    const float expected[6] = {2, 10, 3, 11, 4, 12};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i].x, expected[i]) << i;
}

TEST_F(DriverTest, shouldFitViewportAndProjectionToFlagsAndAspectModes) {
    Settings().width = 64;
    Settings().height = 48;
    ASSERT_TRUE(Open());
    // By default the width leads: ratio 0.5 gives 64 x 0.5 = 32 rows, centred at (48 - 32) / 2 =
    // 8. Ratio 1 would need 64 rows where 48 exist, so the shrinking and height-driven cases
    // narrow the width to 48, centred at (64 - 48) / 2 = 8. Growing fills the screen instead.
    struct Case {
        uint32_t flags;
        int32_t mode;
        float ratio;
        float vp[4];
        uint32_t x, y, w, h;
    } cases[] = {
        {0, 0, 0.75f, {0, 0, 1, 1}, 0, 0, 64, 48},
        {0, 0, 0.5f, {0, 0, 1, 1}, 0, 8, 64, 32},
        {VP_C_Flag_ShrinkToFit, 0, 1.0f, {0, 0, 1, 1}, 8, 0, 48, 48},
        {VP_C_Flag_HeightDriven, 0, 1.0f, {0, 0, 1, 1}, 8, 0, 48, 48},
        {VP_C_Flag_HeightDriven | VP_C_Flag_GrowToFit, 0, 1.0f, {0, 0, 1, 1}, 0, 0, 64, 48},
        {0, 3, 0.5f, {0, 0, 1, 1}, 0, 0, 64, 48}, // modes 1..6 take the video mode's own ratio
        {0, 0, 0.75f, {0.5f, 0.5f, 0.5f, 0.5f}, 32, 24, 32, 24},
        {0, 0, 0.75f, {0.3f, 0.3f, 0, 0.2f}, 0, 0, 64, 48}, // width 0: the whole rectangle
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " mode " << c.mode << " ratio " << c.ratio);
        m_display->st_Viewport = {c.flags, 1.0f, c.ratio, c.mode};
        // A new camera for each case, because PCGraphics_SetCamera writes back into it: the pixel
        // origin, and a replaced rectangle when the width is 0.
        DisplayCamera camera{};
        camera.f_FieldOfView = 1.0f;
        camera.f_Near = 0.5f, camera.f_Far = 100.0f;
        camera.f_AspectFactor = 1.0f;
        camera.f_VpX = c.vp[0], camera.f_VpY = c.vp[1], camera.f_VpW = c.vp[2], camera.f_VpH = c.vp[3];
        PCGraphics_SetCamera(&camera);
        const d3d::Viewport &viewport = g_PCRender.GetViewport();
        EXPECT_EQ(viewport.x, c.x);
        EXPECT_EQ(viewport.y, c.y);
        EXPECT_EQ(viewport.width, c.w);
        EXPECT_EQ(viewport.height, c.h);
        EXPECT_EQ(camera.l_VpPixelX, int32_t(c.x));
        EXPECT_EQ(camera.l_VpPixelY, int32_t(c.y));
        if (c.vp[2] == 0) {
            EXPECT_EQ(camera.f_VpX, 0.0f);
            EXPECT_EQ(camera.f_VpW, 1.0f);
            EXPECT_EQ(camera.f_VpH, 1.0f);
        }
        // The scale is the cotangent of half the field of view of 1.0. With a mode set, the ratio
        // given by the case is ignored and the screen's own 48 / 64 = 0.75 counts.
        float s = 1.0f / std::tan(0.5f), r = c.mode ? 0.75f : c.ratio;
        bool height = c.flags & VP_C_Flag_HeightDriven;
        // The leading axis gets the plain scale and the other is corrected by the ratio: across by
        // s x r when the height leads, down by s / r when the width does.
        EXPECT_FLOAT_EQ(g_PCShaderState.Register(21)[0], height ? s * r : s);
        EXPECT_FLOAT_EQ(g_PCShaderState.Register(22)[1], height ? -s : -s / r);
        // The depth scale is (far + near) / (far - near), here 100.5 / 99.5. The 1 in register 24
        // makes w follow the view depth, which gives the perspective divide.
        EXPECT_FLOAT_EQ(g_PCShaderState.Register(23)[2], 100.5f / 99.5f);
        EXPECT_FLOAT_EQ(g_PCShaderState.Register(23)[3], -0.05f);
        EXPECT_FLOAT_EQ(g_PCShaderState.Register(24)[2], 1.0f);
    }
}

TEST_F(DriverTest, shouldIgnoreFifthLightOfAFrame) {
    ASSERT_TRUE(Open());
    g_PCShaderState.SetLighting(true, 0xFF202020u);
    Light light{};
    light.ul_Color = 0xFFFFFFFFu;
    light.f_Near = 1.0f, light.f_Far = 10.0f, light.f_Inner = light.f_Outer = 0.5f;
    Light_gst_Lighting = LightingState{};
    Light_gst_Lighting.pst_Light = &light;
    // The light itself is white, so finding 0xC0 / 255 in the register below shows that the colour
    // comes from the lighting state and not from the light.
    Light_gst_Lighting.ul_Color = 0xFF4080C0u;
    Light_gst_Lighting.st_Axis = {0, 0, 1};
    // The types are added out of order on purpose: the key must hold them in order of arrival,
    // type 1 in slot 0 and type 2 in slot 3.
    for (uint32_t type : {1u, 3u, 4u, 2u}) PCGraphics_AddLight(type);
    // The light's colour as applied, red in the low byte: c28 of slot 0.
    EXPECT_FLOAT_EQ(g_PCShaderState.Register(28)[0], float(0xC0) / 255.0f);
    EXPECT_EQ(g_PCShaderState.LightCount(), 4);
    // The key is remembered before the fifth light, because an unchanged count alone would not
    // show that a slot had been overwritten.
    uint32_t key = g_PCShaderState.Key();
    PCGraphics_AddLight(3u);
    EXPECT_EQ(g_PCShaderState.LightCount(), 4);
    EXPECT_EQ(g_PCShaderState.Key(), key);
    EXPECT_EQ(PCKey_LightType(key, 0), 1u);
    EXPECT_EQ(PCKey_LightType(key, 3), 2u);
    // Switching the lighting off and on empties the slots, so the next light lands in slot 0 again
    // instead of being refused as a fifth.
    g_PCShaderState.SetLighting(false, 0);
    g_PCShaderState.SetLighting(true, 0);
    PCGraphics_AddLight(4u);
    EXPECT_EQ(PCKey_LightType(g_PCShaderState.Key(), 0), 4u);
}

TEST_F(DriverTest, shouldDrawIntoShadowInnerSquareOnlyWithShadowsOn) {
    for (int32_t level : {1, 0}) {
        SCOPED_TRACE(level);
        // Both settings are written before Open, and each pass opens its own device, so no shadow
        // target of the first pass remains in the second.
        Settings().caps2 = PCCAPS2_R5G6B5Targets;
        Settings().shadowLevel = level;
        ASSERT_TRUE(Open());
        d3d::Viewport before = g_PCRender.GetViewport();
        PCGraphics_SetRenderTarget(3, 1);
        d3d::Viewport now;
        g_PCRender.Device()->GetViewport(&now);
        // With shadows on, the viewport starts at 1 and is 126 wide, covering pixels 1 to 126 and
        // leaving out the outermost row and column. With shadows off, the call must leave the
        // screen's viewport in place.
        if (level) {
            EXPECT_EQ(now.x, 1u);
            EXPECT_EQ(now.y, 1u);
            EXPECT_EQ(now.width, 126u);
            EXPECT_EQ(now.height, 126u);
            // The renderer's own record still holds the screen's viewport, while the device's has
            // changed. Target -1 below brings the device back to it.
            EXPECT_EQ(g_PCRender.GetViewport().width, before.width) << "not remembered";
        } else {
            EXPECT_EQ(now.width, before.width);
        }
        PCGraphics_SetRenderTarget(-1, 0);
        g_PCRender.Device()->GetViewport(&now);
        EXPECT_EQ(now.width, before.width);
        PCGraphics_Close(m_display);
        plat::DestroyWindow(m_window2);
        // The window is gone already, and the null keeps TearDown from destroying it a second
        // time.
        m_window2 = nullptr;
    }
}

TEST_F(DriverTest, shouldWarnOnEveryRequestItDoesNotCarryOut) {
    ASSERT_TRUE(Open());
    EXPECT_EQ(PCGraphics_Request(31, 5), 0);
    // Carried out or accepted without a word: fog, the procedural and ripple
    // pictures (uploaded), the palette refresh, the middle-effects marks and 35.
    // Every other id warns, the kit's ids the driver does not carry out among them.
    const uint32_t kQuiet[] = {1, 12, 22, 31, 32, 35, 37};
    const uint32_t kWarned[] = {6, 11, 18, 19, 20, 23, 27, 34, 36, 38, 0};
    // This is a regular expression matched against the child's error output, so brackets and
    // parentheses are escaped. The two marks standing side by side demand that the quiet ids write
    // nothing between them.
    std::string expected = "\\[quiet\\]\\[warned\\]";
    for (uint32_t id : kWarned) {
        char line[96];
        std::snprintf(line, sizeof line,
                      "\nWARNING: PCGraphics_Request\\(\\): Unsupported request id \\(0x%08x\\)\n", id);
        expected += line;
    }
    expected += "\\[end\\]";
    // The debugger output is looked up once per process: a fresh process (the
    // threadsafe style starts one) sees it switched on.
    setenv("VANTOR_DEBUG_OUTPUT", "1", 1);
    // Runs in the child process and has to end it itself. Exit code 1 means that some request did
    // not return 0, which is expected even of the ids that warn.
    auto sendAll = [&] {
        const uint32_t pixels[4] = {};
        const intptr_t refresh[2] = {reinterpret_cast<intptr_t>(pixels), 300};
        DRV_tdst_RipplePicture picture{const_cast<uint32_t *>(pixels), 300};
        std::fputs("[quiet]", stderr);
        for (uint32_t id : kQuiet) {
            // Ids 12 and 37 take their argument as a pointer, so they get real structures that
            // name texture 300. The other ids get 0.
            const intptr_t argument = id == 12   ? reinterpret_cast<intptr_t>(refresh)
                                      : id == 37 ? reinterpret_cast<intptr_t>(&picture)
                                                 : 0;
            if (PCGraphics_Request(id, argument) != 0) std::exit(1);
        }
        std::fputs("[warned]", stderr);
        for (uint32_t id : kWarned)
            if (PCGraphics_Request(id, 0) != 0) std::exit(1);
        std::fputs("[end]", stderr);
        std::exit(0);
    };
    // The child inherits the variable set above, so the call has to stay between setting and
    // unsetting it. Unsetting keeps it from later tests.
    EXPECT_EXIT(sendAll(), testing::ExitedWithCode(0), expected);
    unsetenv("VANTOR_DEBUG_OUTPUT");
    // A palette refresh of a slot never loaded, and a picture for a texture
    // the kit's list does not hold, are refused with a line.
    PCGraphics_Request(22, 40);
    // These requests are sent from this process and not the child, because LogText reads the log
    // written here.
    EXPECT_NE(LogText().find("palette 40 to refresh was never loaded"), std::string::npos);
    const uint32_t pixels[4] = {};
    DRV_tdst_RipplePicture picture{const_cast<uint32_t *>(pixels), 300};
    PCGraphics_Request(DRV_C_Request_RipplePicture, reinterpret_cast<intptr_t>(&picture));
    EXPECT_NE(LogText().find("texture 300 to refresh is not in the texture list"), std::string::npos);
}

TEST_F(DriverTest, shouldAnswerCapsFromVideoOptions) {
    // The option is a bit number, shifted into a mask below. Only query 21 also depends on the
    // colour diffusion capability.
    struct Case {
        uint32_t query, option;
        bool needsDiffusion;
    } cases[] = {{1, PCOPT_MotionBlur, false}, {4, PCOPT_MotionSmooth, false}, {17, PCOPT_Pinch, false},
                 {21, PCOPT_Glow, true},       {22, PCOPT_SmartBlur, false}};
    for (const Case &c : cases) {
        Settings().caps = PCCAPS_ColorDiffusion;
        Settings().options = 0;
        // The capability alone is not enough: with the option off the answer is 0. With the option
        // on it is 1, and once the capability is taken away only query 21 falls back to 0.
        EXPECT_EQ(PCGraphics_GetCaps(c.query), 0) << c.query;
        Settings().options = 1u << c.option;
        EXPECT_EQ(PCGraphics_GetCaps(c.query), 1) << c.query;
        Settings().caps = 0;
        EXPECT_EQ(PCGraphics_GetCaps(c.query), c.needsDiffusion ? 0 : 1) << c.query;
    }
    // With bits 0 to 10 of the options set and the capability present, the queries below still
    // answer 0, so they are tied to none of these switches.
    Settings().options = 0x7FF;
    Settings().caps = PCCAPS_ColorDiffusion;
    for (uint32_t query : {0u, 2u, 3u, 5u, 20u, 23u}) EXPECT_EQ(PCGraphics_GetCaps(query), 0) << query;
}

} // namespace
} // namespace rendertest
