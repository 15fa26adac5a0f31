// Clears, render targets, row order, StretchRect, the front-buffer capture and
// the depth convention of the device layer.
#include "d3d_fixture.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

namespace d3dtest {

namespace {

bool AllPixels(const std::vector<Color> &pixels, Color expected) {
    return std::all_of(pixels.begin(), pixels.end(), [&](Color c) { return ColorNear(c, expected, 0); });
}

} // namespace

TEST_F(DeviceTest, ClearToRedReadsBackRed) {
    ASSERT_EQ(m_device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFFFF0000, 1.0f, 0), OK);
    EXPECT_TRUE(AllPixels(ReadBack(), 0xFFFF0000));
}

// A clear covers the viewport, or the given rectangles within it, and ignores write masks.
TEST_F(DeviceTest, ClearCoversViewportAndRectsOnly) {
    m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    m_device->SetRenderState(RS_COLORWRITEENABLE, COLORWRITE_ALPHA);
    Viewport vp = {8, 16, 32, 16, 0.0f, 1.0f};
    ASSERT_EQ(m_device->SetViewport(&vp), OK);
    Rect rects[2] = {{0, 0, 12, 64}, {30, 20, 34, 24}};
    m_device->Clear(2, rects, CLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    std::vector<Color> p = ReadBack();
    EXPECT_TRUE(ColorNear(p[20 * kSize + 9], 0xFF00FF00, 0));  // inside rect 0 and the viewport
    EXPECT_TRUE(ColorNear(p[20 * kSize + 4], 0xFF000000, 0));  // rect 0 outside the viewport
    EXPECT_TRUE(ColorNear(p[10 * kSize + 9], 0xFF000000, 0));  // above the viewport
    EXPECT_TRUE(ColorNear(p[22 * kSize + 31], 0xFF00FF00, 0)); // rect 1
    EXPECT_TRUE(ColorNear(p[22 * kSize + 20], 0xFF000000, 0)); // viewport outside both rects
    EXPECT_EQ(m_device->SetViewport(nullptr), ERR_INVALIDCALL);
    Viewport outside = {40, 0, 32, 16, 0.0f, 1.0f};
    EXPECT_EQ(m_device->SetViewport(&outside), ERR_INVALIDCALL);
}

// Row 0 of a render-target texture is its top row: drawn there, copied with
// StretchRect or sampled at v = 0, it stays on top of the back buffer.
TEST_F(DeviceTest, RenderTargetTopRowStaysOnTop) {
    Texture *rt = nullptr;
    ASSERT_EQ(m_device->CreateTexture(kSize, kSize, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &rt), OK);
    Surface *level = nullptr, *back = nullptr;
    rt->GetSurfaceLevel(0, &level);
    m_device->GetBackBuffer(0, 0, 0, &back);
    ASSERT_EQ(m_device->SetRenderTarget(0, level), OK);
    m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    DrawRect(0, 0, kSize, 1, 0xFFFF0000);
    std::vector<Color> inTarget = ReadBack(level);
    EXPECT_TRUE(ColorNear(inTarget[0], 0xFFFF0000, 0));
    EXPECT_TRUE(ColorNear(inTarget[kSize], 0xFF0000FF, 0));

    ASSERT_EQ(m_device->SetRenderTarget(0, back), OK);
    m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(m_device->StretchRect(level, nullptr, back, nullptr, TEXF_NONE), OK);
    std::vector<Color> copied = ReadBack();
    for (uint32_t x = 0; x < kSize; ++x) EXPECT_TRUE(ColorNear(copied[x], 0xFFFF0000, 0)) << x;
    EXPECT_TRUE(ColorNear(copied[kSize], 0xFF0000FF, 0));
    EXPECT_TRUE(ColorNear(copied[(kSize - 1) * kSize], 0xFF0000FF, 0));

    // A part of the source into a part of the destination: rows keep their order.
    Rect from = {0, 0, 8, 2}, to = {0, 32, 8, 34};
    ASSERT_EQ(m_device->StretchRect(level, &from, back, &to, TEXF_NONE), OK);
    copied = ReadBack();
    EXPECT_TRUE(ColorNear(copied[32 * kSize], 0xFFFF0000, 0));
    EXPECT_TRUE(ColorNear(copied[33 * kSize], 0xFF0000FF, 0));

    m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    m_device->SetTexture(0, rt);
    m_device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    DrawRect(0, 0, kSize, kSize, 0xFFFFFFFF);
    std::vector<Color> sampled = ReadBack();
    EXPECT_TRUE(ColorNear(sampled[5], 0xFFFF0000, 0));
    EXPECT_TRUE(ColorNear(sampled[kSize + 5], 0xFF0000FF, 0));
    m_device->SetTexture(0, nullptr);
    level->Release();
    back->Release();
    rt->Release();
}

// StretchRect refuses what Direct3D refuses: the same surface, a rectangle
// outside the image, a managed texture as destination.
TEST_F(DeviceTest, StretchRectRejectsBadArguments) {
    Surface *back = nullptr, *target = nullptr;
    m_device->GetBackBuffer(0, 0, 0, &back);
    ASSERT_EQ(m_device->CreateRenderTarget(16, 16, FMT_A8R8G8B8, MULTISAMPLE_NONE, 0, false, &target), OK);
    Texture *managed = nullptr;
    m_device->CreateTexture(16, 16, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &managed);
    Surface *level = nullptr;
    managed->GetSurfaceLevel(0, &level);
    Rect outside = {0, 0, 17, 16}, empty = {4, 4, 4, 8};
    EXPECT_EQ(m_device->StretchRect(back, nullptr, back, nullptr, TEXF_NONE), ERR_INVALIDCALL);
    EXPECT_EQ(m_device->StretchRect(back, nullptr, target, &outside, TEXF_NONE), ERR_INVALIDCALL);
    EXPECT_EQ(m_device->StretchRect(back, &empty, target, nullptr, TEXF_NONE), ERR_INVALIDCALL);
    EXPECT_EQ(m_device->StretchRect(back, nullptr, level, nullptr, TEXF_NONE), ERR_INVALIDCALL);
    EXPECT_EQ(m_device->StretchRect(back, nullptr, target, nullptr, TEXF_LINEAR), OK);
    level->Release();
    managed->Release();
    target->Release();
    back->Release();
}

// The front buffer is the last presented frame, whatever the back buffer holds since.
TEST_F(DeviceTest, FrontBufferHoldsLastPresentedFrame) {
    Surface *screen = nullptr;
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(kSize, kSize, FMT_A8R8G8B8, POOL_SYSTEMMEM, &screen), OK);
    EXPECT_EQ(m_device->GetFrontBufferData(0, screen), ERR_INVALIDCALL); // nothing presented yet
    m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), OK);
    m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    ASSERT_EQ(m_device->GetFrontBufferData(0, screen), OK);
    LockedRect locked;
    ASSERT_EQ(screen->LockRect(&locked, nullptr, LOCK_READONLY), OK);
    const Color *pixels = static_cast<const Color *>(locked.bits);
    EXPECT_TRUE(ColorNear(pixels[0], 0xFFFF0000, 0));
    EXPECT_TRUE(ColorNear(pixels[kSize * kSize - 1], 0xFFFF0000, 0));
    screen->UnlockRect();
    screen->Release();
    EXPECT_TRUE(ColorNear(PixelAt(3, 3), 0xFF0000FF, 0));
}

// Where the window system refuses a gamma ramp (headless), Present applies it
// to what reaches the window; the front buffer keeps the uncorrected frame.
TEST_F(DeviceTest, GammaRampAppliedAtPresentWhenWindowRefuses) {
    GammaRamp identity;
    m_device->GetGammaRamp(0, &identity);
    if (SDL_SetWindowGammaRamp(m_window, identity.red, identity.green, identity.blue) == 0)
        GTEST_SKIP() << "the window system applies gamma itself";
    GammaRamp inverted;
    for (int i = 0; i < 256; ++i) inverted.red[i] = inverted.green[i] = inverted.blue[i] = uint16_t((255 - i) * 257);
    ASSERT_EQ(m_device->SetGammaRamp(0, 0, &inverted), OK);
    m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF204080, 1.0f, 0);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), OK);
    uint8_t window[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, window);
    EXPECT_TRUE(ColorNear(0xFF000000u | window[2] << 16 | window[1] << 8 | window[0], 0xFFDFBF7F, 1));
    Surface *screen = nullptr;
    m_device->CreateOffscreenPlainSurface(kSize, kSize, FMT_A8R8G8B8, POOL_SYSTEMMEM, &screen);
    ASSERT_EQ(m_device->GetFrontBufferData(0, screen), OK);
    LockedRect locked;
    screen->LockRect(&locked, nullptr, LOCK_READONLY);
    EXPECT_TRUE(ColorNear(static_cast<const Color *>(locked.bits)[0], 0xFF204080, 0));
    screen->UnlockRect();
    screen->Release();
    m_device->SetGammaRamp(0, 0, &identity);
}

// Clip z runs from 0 to w: z below 0 is clipped, z = w lands at depth 1.0.
TEST_F(DeviceTest, DepthRangeIsZeroToW) {
    struct Vertex {
        float x, y, z;
        Color c;
    };
    auto quad = [&](float z, Color c) {
        Vertex v[4] = {{-1, 1, z, c}, {1, 1, z, c}, {-1, -1, z, c}, {1, -1, z, c}};
        m_device->SetFVF(FVF_XYZ | FVF_DIFFUSE);
        return m_device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
    };
    m_device->SetRenderState(RS_ZENABLE, 1);
    m_device->SetRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    m_device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    m_device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(quad(-0.01f, 0xFFFF0000), OK);
    EXPECT_TRUE(ColorNear(PixelAt(32, 32), 0xFF000000, 0)) << "z < 0 must be clipped";
    ASSERT_EQ(quad(1.0f, 0xFF00FF00), OK);
    EXPECT_TRUE(ColorNear(PixelAt(32, 32), 0xFF00FF00, 0)) << "z = w is at the far plane";
    m_device->SetRenderState(RS_ZFUNC, CMP_LESS);
    ASSERT_EQ(quad(0.5f, 0xFF0000FF), OK);
    ASSERT_EQ(quad(0.5f, 0xFFFFFFFF), OK); // same depth, LESS fails
    EXPECT_TRUE(ColorNear(PixelAt(32, 32), 0xFF0000FF, 0));
    // The viewport's depth range maps z: with [0.5, 1] z = 0 lands behind 0.5 - a bit.
    Viewport vp = {0, 0, kSize, kSize, 0.5f, 1.0f};
    m_device->SetViewport(&vp);
    ASSERT_EQ(quad(0.0f, 0xFFFF00FF), OK);
    EXPECT_TRUE(ColorNear(PixelAt(32, 32), 0xFF0000FF, 0));
}

// Direct3D culls by the winding seen on screen: counter-clockwise by default.
// The same holds inside a render-target texture, drawn with y flipped.
TEST_F(DeviceTest, CullingFollowsScreenWinding) {
    Texture *rt = nullptr;
    ASSERT_EQ(m_device->CreateTexture(kSize, kSize, 1, USAGE_RENDERTARGET, FMT_X8R8G8B8, POOL_DEFAULT, &rt), OK);
    Surface *level = nullptr, *back = nullptr;
    rt->GetSurfaceLevel(0, &level);
    m_device->GetBackBuffer(0, 0, 0, &back);
    // Clockwise on screen (y down): (0,0) -> (63,0) -> (0,63).
    TlVertex cw[3] = {{0, 0, 0, 1, 0xFFFF0000, 0, 0, 0}, {64, 0, 0, 1, 0xFFFF0000, 0, 0, 0}, {0, 64, 0, 1, 0xFFFF0000, 0, 0, 0}};
    TlVertex ccw[3] = {cw[0], cw[2], cw[1]};
    m_device->SetFVF(kTlFvf);
    m_device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    for (Surface *target : {back, level}) {
        m_device->SetRenderTarget(0, target);
        struct Case { uint32_t cull; bool cwDrawn, ccwDrawn; } cases[] = {
            {CULL_CCW, true, false}, {CULL_CW, false, true}, {CULL_NONE, true, true}};
        for (const Case &c : cases) {
            m_device->SetRenderState(RS_CULLMODE, c.cull);
            for (int which = 0; which < 2; ++which) {
                m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
                m_device->DrawPrimitiveUP(PT_TRIANGLELIST, 1, which == 0 ? cw : ccw, sizeof(TlVertex));
                bool drawn = ColorNear(ReadBack(target)[2 * kSize + 2], 0xFFFF0000, 0);
                EXPECT_EQ(drawn, which == 0 ? c.cwDrawn : c.ccwDrawn) << "cull " << c.cull << " winding " << which;
            }
        }
    }
    m_device->SetRenderTarget(0, back);
    level->Release();
    back->Release();
    rt->Release();
}

} // namespace d3dtest
