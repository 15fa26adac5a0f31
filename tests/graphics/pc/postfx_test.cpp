// Post-processing on a real device opened through PCGraphics_Init: the
// manager's slots, enabled bits, quad, blur and device reset, each effect on
// a fixed test frame, and the glow-mask recorder.
#include "draw_helpers.h"
#include "support/render_fixture.h"

#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/pc/glow_mask_recorder.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_render_state.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pixel_shaders.h"
#include "graphics/pc/postfx_effects.h"
#include "graphics/pc/postfx_mgr.h"
#include "platform/d3d/device.h"
#include "platform/window.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace rendertest {
namespace {

// One bit per video option of the effects. An effect needs its option here as well as its enabled
// bit in the manager before it draws.
constexpr uint32_t kAllEffectOptions = (1u << PCOPT_Pinch) | (1u << PCOPT_SmartBlur) | (1u << PCOPT_Glow) |
                                       (1u << PCOPT_MotionSmooth) | (1u << PCOPT_MotionBlur);
// The whole texture for each of the four coordinate sets, given as left, top, right, bottom.
constexpr float kWholeUV[4][4] = {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}};

// Opens the renderer through PCGraphics_Init on a window of its own, with a display and camera the
// test can change. Call Open() first in a test: the manager has no targets or effects to work on
// before it.
class PostFXTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        Settings().caps |= PCCAPS_ColorDiffusion;
        m_display = Display_Create();
        ASSERT_NE(m_display, nullptr);
        Display_SetDefaultCallbacks(m_display);
        m_display->st_Viewport = {0, 1.0f, 0.75f, 0};
        SetCameraYaw(0.0f);
    }
    // The order matters: the effect switches are put back while the manager still stands, the
    // device is closed while its window and display exist, and only then are those destroyed. The
    // current-display pointer is cleared because it may point at the display just freed.
    void TearDown() override {
        // Every slot back to its state at start for the next test.
        for (uint32_t n = 0; n < kPostFXEffects; ++n) g_PostFXMgr.SetEffectEnabled(n, false);
        g_PostFXMgr.SetEffectEnabled(PostFX_SoftFocus, true);
        // A test whose Open() failed may have no device, and then there is nothing to close.
        if (g_PCRender.Device()) PCGraphics_Close(m_display);
        if (m_window2) plat::DestroyWindow(m_window2);
        Display_Destroy(m_display);
        GFX_gpst_CurrentDisplay = nullptr;
        RendererTest::TearDown();
    }
    // Answers false when the window or the start fails, so tests wrap it in ASSERT_TRUE. The size
    // goes into the settings before the start, which is when the back buffer is made.
    bool Open(uint32_t width = 64, uint32_t height = 64) {
        Settings().width = width;
        Settings().height = height;
        m_window2 = plat::CreateWindow("post-processing test", plat::WindowStyle::Borderless, int(width),
                                       int(height), PlainWindowProc);
        if (!m_window2 || PCGraphics_Init(m_window2, m_display) != 0) return false;
        // Effects are switched per test; the glow's bit cannot be cleared.
        g_PostFXMgr.SetEffectEnabled(PostFX_SoftFocus, false);
        return true;
    }
    // The world-to-camera matrix: a turn of `yaw` radians about the vertical axis.
    void SetCameraYaw(float yaw) {
        MATH_tdst_Matrix &m = m_display->st_Camera.st_InverseMatrix;
        std::memset(&m, 0, sizeof m);
        // Yaw 0 gives the identity. The z parts of the three rows, (-sin, 0, cos), are the
        // camera's forward axis in the world, and the camera blur keeps exactly these as its
        // reference; at 0.5 they are (-0.479, 0, 0.878).
        m.Ix = std::cos(yaw), m.Iz = -std::sin(yaw);
        m.Jy = 1.0f;
        m.Kx = std::sin(yaw), m.Kz = std::cos(yaw);
        m.lType = MATH_Ci_Rotation;
        m.w = 1.0f;
    }
    // The fixed test frame: a blue ground of alpha 0, a red bar on the left
    // and a white square of alpha 255 (the glow's mask) in the middle.
    void DrawTestFrame(uint32_t ground = 0x00204080u) {
        d3d::Device *device = g_PCRender.Device();
        device->Clear(0, nullptr, d3d::CLEAR_TARGET, ground, 1.0f, 0);
        // Right and bottom edges are exclusive: the square covers pixels 20 to 43 and contains the
        // probe at (32, 32). The bar covers columns 0 to 7 over the full height.
        const d3d::Rect bar{0, 0, 8, int32_t(Settings().height)}, square{20, 20, 44, 44};
        device->Clear(1, &bar, d3d::CLEAR_TARGET, 0x00FF0000u, 1.0f, 0);
        device->Clear(1, &square, d3d::CLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    }
    static uint32_t Rgb(uint32_t pixel) { return pixel & 0xFFFFFFu; }

    DisplayData *m_display = nullptr;
    plat::Window *m_window2 = nullptr;
};

// Checks which slots hold an effect, that two of them hold the right type, and the switches after
// a start. Glow and soft focus are both on after every start, even when soft focus was switched
// off before.
TEST_F(PostFXTest, shouldFillSlotsAndSwitchOnGlowAndSoftFocusAtInit) {
    ASSERT_TRUE(Open());
    EXPECT_TRUE(g_PostFXMgr.IsReady());
    struct Slot {
        uint32_t number;
        bool filled;
    };
    const Slot slots[] = {{0, true},   {1, true},   {2, true},   {3, false},  {4, true},  {5, true},  {11, false},
                          {13, false}, {14, false}, {16, false}, {17, true},  {19, false}, {20, false}, {21, true},
                          {22, true},  {23, true},  {24, true}};
    // Empty slots matter as much as filled ones, as callers may pass any number: the table asks
    // for a null pointer in those.
    for (const Slot &slot : slots) EXPECT_EQ(g_PostFXMgr.Effect(slot.number) != nullptr, slot.filled) << slot.number;
    EXPECT_NE(dynamic_cast<PostFXTrail *>(g_PostFXMgr.Effect(1)), nullptr);
    EXPECT_NE(dynamic_cast<PostFXGlow *>(g_PostFXMgr.Effect(21)), nullptr);
    EXPECT_EQ(PostFX_IsEffectEnabled(21), 1);
    // Closes and starts again on the same window. Open() had switched the soft focus off, so only
    // a fresh start can have switched it on.
    PCGraphics_Close(m_display);
    g_PostFXMgr.SetEffectEnabled(PostFX_SoftFocus, false);
    ASSERT_EQ(PCGraphics_Init(m_window2, m_display), 0);
    EXPECT_EQ(PostFX_IsEffectEnabled(22), 1) << "every start switches the soft focus on";
}

// The enabled bits of four effects are on but their video options are off, so Render must copy and
// draw nothing. It must still leave the back buffer as the render target.
TEST_F(PostFXTest, shouldDrawNothingWithEveryVideoOptionOffYetRestoreTheTarget) {
    ASSERT_TRUE(Open());
    for (uint32_t n : {1u, 4u, 17u, 22u}) PostFX_SetEffectEnabled(n, 1);
    PostFX_SetEffectParam(17, 9, 255.0f);
    DrawTestFrame();
    const golden::Frame before = ReadBack();
    const uint32_t copies = g_PostFXMgr.BackBufferCopies();
    d3d::Device *device = g_PCRender.Device();
    // Moves the target away first, so Render has something to put back.
    device->SetRenderTarget(0, g_PostFXMgr.WorkSurface(PostFXMgr::WorkB));
    g_PostFXMgr.Render();
    EXPECT_EQ(g_PostFXMgr.BackBufferCopies(), copies) << "no trail copy, no effect copy";
    // A clear paints whichever target is bound. PixelAt reads the back buffer, so green there
    // shows that the work surface is no longer the target.
    device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    EXPECT_EQ(PixelAt(2, 2), 0xFF00FF00u) << "the back buffer is the target again";
    DrawTestFrame();
    EXPECT_EQ(ReadBack().pixels, before.pixels);
}

// A quad from 0 to x1 must colour pixels 0 to x1 - 1 and no more. An error in the half-pixel
// offset or in the scaling to the back buffer would lose or add a row or column.
TEST_F(PostFXTest, shouldCoverExactlyTheQuadsPixelsOnA640By480BackBuffer) {
    ASSERT_TRUE(Open(640, 480));
    d3d::Device *device = g_PCRender.Device();
    // The last pixel inside on each axis, one less than the quad's far edge: 319 and 239 for a
    // quad of 320 x 240.
    struct Case {
        float x1, y1;
        uint32_t insideX, insideY;
    };
    for (const Case &c : {Case{640, 480, 639, 479}, Case{320, 240, 319, 239}}) {
        device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        g_PostFXMgr.BeginEffect(true);
        g_PixelShaders.Select(PCPS_DiffuseColour);
        g_PostFXMgr.DrawQuad(0, 0, c.x1, c.y1, 0xFFFFFFFFu, kWholeUV);
        golden::Frame frame = ReadBack();
        auto at = [&](uint32_t x, uint32_t y) { return Rgb(frame.pixels[y * frame.width + x]); };
        EXPECT_EQ(at(0, 0), 0xFFFFFFu) << c.x1;
        EXPECT_EQ(at(c.insideX, c.insideY), 0xFFFFFFu) << c.x1;
        EXPECT_EQ(at(c.insideX, 0), 0xFFFFFFu) << c.x1;
        // Only the smaller quad has pixels beyond its edge. With x1 at 640, column 640 would be
        // the first pixel of the next row.
        if (c.x1 < 640) {
            EXPECT_EQ(at(c.insideX + 1, 0), 0u);
            EXPECT_EQ(at(0, c.insideY + 1), 0u);
        }
    }
    EXPECT_EQ(g_PCRenderState.Dirty(), 0xFFFFFFFFu) << "the quad invalidates the render-state cache";
}

// Two rules of switching: the glow ignores being switched off, and the camera blur takes the
// current forward axis as its reference at every switch, on or off. A stale reference would
// otherwise blur the first frame by an old turn.
TEST_F(PostFXTest, shouldKeepGlowOnAndRenewCameraBlurReferenceWhenSwitched) {
    ASSERT_TRUE(Open());
    PostFX_SetEffectEnabled(21, 0);
    EXPECT_EQ(PostFX_IsEffectEnabled(21), 1);
    auto *blur = dynamic_cast<PostFXCameraBlur *>(g_PostFXMgr.Effect(PostFX_CameraBlur));
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->Reference()[1], 1.0f) << "(0, 1, 0) at construction";
    // The switch finds the camera through the current display, so this must be set before it.
    GFX_gpst_CurrentDisplay = m_display;
    SetCameraYaw(0.5f);
    for (int on : {1, 0}) {
        blur->SetParam(1, 0.0f); // reset by hand, then the switch must renew it
        // Each round has its own angle, so a reference left from the other round cannot pass: on
        // expects (-0.247, 0.969) and off expects (-0.682, 0.732).
        SetCameraYaw(on ? 0.25f : 0.75f);
        PostFX_SetEffectEnabled(4, on);
        EXPECT_EQ(PostFX_IsEffectEnabled(4), on);
        EXPECT_FLOAT_EQ(blur->Reference()[0], -std::sin(on ? 0.25f : 0.75f)) << on;
        EXPECT_FLOAT_EQ(blur->Reference()[2], std::cos(on ? 0.25f : 0.75f)) << on;
    }
}

// Bad numbers must be harmless: a filled slot without parameters, an empty slot and a number past
// the end all read 0, also after a write. The log tells the empty slot from the missing number.
TEST_F(PostFXTest, shouldAnswerZeroFromEmptyNoneAndOutOfRangeSlots) {
    ASSERT_TRUE(Open());
    // Slots 5 and 24 hold an effect, but one that ignores every parameter.
    for (uint32_t n : {5u, 24u}) {
        for (uint32_t parameter : {0u, 7u, 99u}) {
            PostFX_SetEffectParam(n, parameter, 3.5f);
            EXPECT_EQ(PostFX_GetEffectValue(n, parameter), 0.0f) << n << " " << parameter;
        }
    }
    // 3, 11 and 20 are empty slots; 25 and 0xFFFFFFFF are past the last one. The largest number
    // would show a range check that overflows or treats it as negative.
    for (uint32_t n : {3u, 11u, 20u, 25u, 0xFFFFFFFFu}) {
        PostFX_SetEffectParam(n, 0, 1.0f);
        PostFX_EnableAndSetParam(n, 1, 0, 1.0f);
        EXPECT_EQ(PostFX_GetEffectValue(n, 0), 0.0f) << n;
    }
    PostFX_SetEffectEnabled(25, 1);
    EXPECT_EQ(PostFX_IsEffectEnabled(25), 0);
    EXPECT_NE(LogText().find("post-processing slot 3 is empty"), std::string::npos);
    EXPECT_NE(LogText().find("PostFXMgr::SetEffectEnabled(): no post-processing effect 25"), std::string::npos);
    EXPECT_NE(LogText().find("PostFX_GetEffectValue(): no post-processing effect 25"), std::string::npos);
}

// Releasing the device objects must not lose the enabled bits or parameters, nor destroy the
// effects themselves: the glow pointer taken here is used again after the release and after the
// full reset.
TEST_F(PostFXTest, shouldKeepBitsAndParametersAcrossDeviceResetAndGiveGlowItsTexturesBack) {
    ASSERT_TRUE(Open());
    auto *glow = dynamic_cast<PostFXGlow *>(g_PostFXMgr.Effect(PostFX_Glow));
    ASSERT_NE(glow, nullptr);
    PostFX_EnableAndSetParam(1, 1, 0, 0.25f);
    PostFX_SetEffectParam(17, 6, 0.75f);
    // A whole number, because this glow parameter drops its fraction and could not give back
    // something like 77.5.
    PostFX_SetEffectParam(21, 5, 77.0f);
    // Between release and restore the manager must report not ready and hold neither work textures
    // nor glow levels. Direct3D refuses a reset while such default-pool textures exist.
    g_PostFXMgr.ReleaseDevice();
    EXPECT_FALSE(g_PostFXMgr.IsReady());
    EXPECT_EQ(glow->Level(0), nullptr);
    EXPECT_EQ(g_PostFXMgr.WorkTexture(PostFXMgr::WorkA), nullptr);
    g_PostFXMgr.Restore();
    EXPECT_TRUE(g_PostFXMgr.IsReady());
    for (uint32_t k = 0; k < PostFXGlow::kLevels; ++k) EXPECT_NE(glow->Level(k), nullptr) << k;
    EXPECT_EQ(PostFX_IsEffectEnabled(1), 1);
    EXPECT_FLOAT_EQ(PostFX_GetEffectValue(1, 0), 0.25f);
    EXPECT_FLOAT_EQ(PostFX_GetEffectValue(17, 6), 0.75f);
    EXPECT_FLOAT_EQ(PostFX_GetEffectValue(21, 5), 77.0f);

    // The whole device reset runs the same two steps.
    g_PCRender.ResetDevice();
    EXPECT_TRUE(g_PostFXMgr.IsReady());
    EXPECT_NE(glow->Level(5), nullptr);
    EXPECT_FLOAT_EQ(PostFX_GetEffectValue(1, 0), 0.25f);
}

// Starts the manager with a null device, so that its render targets cannot be made. It must then
// stay not ready, and both DrawQuad and Render must leave the picture alone.
TEST_F(PostFXTest, shouldStayNotReadyAndDrawNothingWhenTargetsCannotBeMade) {
    ASSERT_TRUE(Open());
    g_PostFXMgr.Destroy();
    g_PostFXMgr.Init(nullptr, m_display);
    EXPECT_FALSE(g_PostFXMgr.IsReady());
    EXPECT_NE(LogText().find("PostFXMgr::CreateTargets(): cannot create a 512 x 512 render target"),
              std::string::npos);
    d3d::Device *device = g_PCRender.Device();
    device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    g_PixelShaders.Select(PCPS_DiffuseColour);
    // A white quad over the black frame: if the call drew anything, the centre would not read 0
    // below.
    g_PostFXMgr.DrawQuad(0, 0, 64, 64, 0xFFFFFFFFu, kWholeUV);
    g_PostFXMgr.Render();
    EXPECT_EQ(Rgb(PixelAt(32, 32)), 0u);
    // The failed manager is destroyed and started again with the real device, which shows that a
    // failure does not last and leaves a working manager for the teardown.
    g_PostFXMgr.Destroy();
    g_PostFXMgr.Init(device, m_display);
    EXPECT_TRUE(g_PostFXMgr.IsReady());
}

// Needs no device, as it reads only constant tables. The weights are compared as bit patterns
// because EXPECT_FLOAT_EQ accepts a few neighbouring floats.
TEST(PostFXKernels, shouldHoldTheStoredWeightsBitForBit) {
    for (const PostFXTap *kernel : {PostFX_KernelDiagonal}) {
        // Just below one third, whose nearest float is 0x3EAAAAAB. Three of these add up to
        // slightly less than 1.
        for (int t = 0; t < 3; ++t) EXPECT_EQ(std::bit_cast<uint32_t>(kernel[t].weight), 0x3EAAAA9Fu) << t;
    }
    for (const PostFXTap *kernel : {PostFX_KernelHorizontal, PostFX_KernelVertical})
        for (int t = 0; t < 3; ++t) EXPECT_EQ(std::bit_cast<uint32_t>(kernel[t].weight), 0x3EAB0001u) << t;
    // The du, dv pairs of the first two taps, in the same kernel order as the array below:
    // diagonal, horizontal, vertical.
    const float shifts[3][2][2] = {{{-1, -1}, {1, 0}}, {{-1, 0}, {0, 0}}, {{0, -1}, {0, 0}}};
    const PostFXTap *kernels[3] = {PostFX_KernelDiagonal, PostFX_KernelHorizontal, PostFX_KernelVertical};
    for (int k = 0; k < 3; ++k)
        for (int t = 0; t < 2; ++t) {
            EXPECT_EQ(kernels[k][t].du, shifts[k][t][0]) << k << t;
            EXPECT_EQ(kernels[k][t].dv, shifts[k][t][1]) << k << t;
        }
}

// The effects on the fixed test frame, each with its video option.
class PostFXEffectTest : public PostFXTest {
protected:
    // The options are set before the start, so that the effects already have them when the manager
    // is made.
    bool OpenWithOptions() {
        Settings().options = kAllEffectOptions;
        return Open();
    }
    // Leaves one effect able to draw. The glow's enabled bit cannot be cleared, so the glow is
    // kept out through its video option instead. Call it after OpenWithOptions(), which sets all
    // the options again.
    void RunOnly(uint32_t number) {
        for (uint32_t n = 0; n < kPostFXEffects; ++n)
            if (n != PostFX_Glow) g_PostFXMgr.SetEffectEnabled(n, n == number);
        if (number != PostFX_Glow) Settings().options &= ~(1u << PCOPT_Glow);
    }
};

// The trail blends the previous frame over the new one, so the first Render has nothing to blend
// and only keeps a copy. The second shows the blend at the alpha set by parameter 0.
TEST_F(PostFXEffectTest, shouldSkipTheTrailsFirstFrameThenBlendAtItsAlpha) {
    ASSERT_TRUE(OpenWithOptions());
    RunOnly(PostFX_Trail);
    PostFX_SetEffectParam(1, 0, 0.5f);
    EXPECT_FLOAT_EQ(PostFX_GetEffectValue(1, 0), 0.5f);
    DrawTestFrame(0x00000000u);
    const uint32_t first = PixelAt(32, 32);
    g_PostFXMgr.Render();
    EXPECT_EQ(PixelAt(32, 32), first) << "the first frame has nothing to blend";
    EXPECT_EQ(Rgb(PixelAt(60, 4)), 0u);
    // The next frame: the previous one laid over it at alpha 0x7F.
    d3d::Device *device = g_PCRender.Device();
    device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    g_PostFXMgr.Render();
    // Alpha 0.5 becomes 127 of 255. White over blue gives red and green 127 and blue 255; the
    // black ground over blue leaves blue at 128.
    EXPECT_TRUE(ColorNear(PixelAt(32, 32) | 0xFF000000u, 0xFF7F7FFFu, 3)) << std::hex << PixelAt(32, 32);
    EXPECT_TRUE(ColorNear(PixelAt(60, 4) | 0xFF000000u, 0xFF000080u, 3)) << std::hex << PixelAt(60, 4);
    EXPECT_TRUE(golden::MatchesGolden("postfx_trail_second_frame", ReadBack()));
}

// The blur follows the change between the stored forward axis and the present one. With no turn,
// and with a quarter turn, no blur passes run, but the back buffer is still copied and drawn back,
// so the frame must look unchanged.
TEST_F(PostFXEffectTest, shouldBlurAlongTheTurnAndDrawTheCopyBackWhenTheCameraHasNotTurned) {
    ASSERT_TRUE(OpenWithOptions());
    RunOnly(PostFX_CameraBlur);
    GFX_gpst_CurrentDisplay = m_display;
    PostFX_SetEffectEnabled(4, 1); // reference: the straight-ahead view
    DrawTestFrame();
    const golden::Frame still = ReadBack();
    uint32_t copies = g_PostFXMgr.BackBufferCopies();
    g_PostFXMgr.Render();
    // The copy is made even without a turn, so the counter shows that the effect ran and did not
    // simply skip the frame.
    EXPECT_EQ(g_PostFXMgr.BackBufferCopies(), copies + 1);
    golden::Frame drawnBack = ReadBack();
    for (size_t i = 0; i < still.pixels.size(); ++i)
        ASSERT_TRUE(ColorNear(drawnBack.pixels[i] | 0xFF000000u, still.pixels[i] | 0xFF000000u, 2)) << i;

    SetCameraYaw(0.5f);
    DrawTestFrame();
    g_PostFXMgr.Render();
    EXPECT_TRUE(golden::MatchesGolden("postfx_camera_blur_turn", ReadBack()));
    auto *blur = dynamic_cast<PostFXCameraBlur *>(g_PostFXMgr.Effect(PostFX_CameraBlur));
    // Rendering renews the reference, so each frame is blurred by the turn since the last one and
    // not since the switch.
    EXPECT_FLOAT_EQ(blur->Reference()[0], -std::sin(0.5f)) << "this frame's forward axis";

    // A quarter turn puts the old forward axis beside the camera: no passes, the copy drawn back.
    SetCameraYaw(0.5f + float(M_PI / 2));
    DrawTestFrame();
    g_PostFXMgr.Render();
    // The centre of the square and the middle of the red bar both keep their colours. A horizontal
    // blur would have mixed the ground into the narrow bar.
    EXPECT_TRUE(ColorNear(PixelAt(32, 32), still.pixels[32 * 64 + 32], 2));
    EXPECT_TRUE(ColorNear(PixelAt(4, 32) | 0xFF000000u, 0xFFFF0000u, 2));
}

// While the letterbox has a height, the camera blur makes no copy, changes no pixel and keeps its
// old reference, although the camera has turned by 0.3.
TEST_F(PostFXEffectTest, shouldNeitherBlurNorRenewTheReferenceWhileTheLetterboxShows) {
    ASSERT_TRUE(OpenWithOptions());
    RunOnly(PostFX_CameraBlur);
    GFX_gpst_CurrentDisplay = m_display;
    PostFX_SetEffectEnabled(4, 1);
    m_display->f_LetterboxHeight = 0.1f;
    SetCameraYaw(0.3f);
    DrawTestFrame();
    const golden::Frame before = ReadBack();
    const uint32_t copies = g_PostFXMgr.BackBufferCopies();
    g_PostFXMgr.Render();
    EXPECT_EQ(g_PostFXMgr.BackBufferCopies(), copies);
    EXPECT_EQ(ReadBack().pixels, before.pixels);
    auto *blur = dynamic_cast<PostFXCameraBlur *>(g_PostFXMgr.Effect(PostFX_CameraBlur));
    // Still the forward axis of yaw 0, taken at the switch, and not (-0.296, 0, 0.955) from the
    // present camera.
    EXPECT_EQ(blur->Reference()[0], 0.0f);
    EXPECT_EQ(blur->Reference()[2], 1.0f);
}

// Draws the distortion grid filled, then with parameter 10 as wireframe, each against a stored
// picture.
TEST_F(PostFXEffectTest, shouldWarpTheGridAndDrawItsEdgesInWireframe) {
    ASSERT_TRUE(OpenWithOptions());
    RunOnly(PostFX_Distortion);
    for (auto [parameter, value] : {std::pair{0u, 8.0f}, {5u, 0.5f}, {6u, 0.5f}, {7u, 1.0f}, {9u, 255.0f}})
        PostFX_SetEffectParam(17, parameter, value);
    DrawTestFrame();
    g_PostFXMgr.Render();
    EXPECT_TRUE(golden::MatchesGolden("postfx_distortion_grid", ReadBack()));

    PostFX_SetEffectParam(17, 10, 1.0f);
    EXPECT_EQ(PostFX_GetEffectValue(17, 10), 1.0f);
    DrawTestFrame();
    g_PostFXMgr.Render();
    EXPECT_TRUE(golden::MatchesGolden("postfx_distortion_wireframe", ReadBack()));
    uint32_t fill = 0;
    // The wireframe mode is device state and would turn every later draw into lines, so the effect
    // must set the fill mode back to solid.
    g_PCRender.Device()->GetRenderState(d3d::RS_FILLMODE, &fill);
    EXPECT_EQ(fill, uint32_t(d3d::FILL_SOLID));
}

TEST_F(PostFXEffectTest, shouldDrawNoGridWithoutExponentOrAlphaOrWithAHugeGridClamped) {
    ASSERT_TRUE(OpenWithOptions());
    RunOnly(PostFX_Distortion);
    struct Case {
        float grid, exponent, alpha;
        bool draws;
    };
    // Each of the first three rows spoils one value: exponent 0, alpha below 1, grid size 0. The
    // last asks for an enormous grid, which must still draw.
    for (const Case &c : {Case{8, 0.0f, 255.0f, false}, Case{8, 0.5f, 0.9f, false}, Case{0, 0.5f, 255.0f, false},
                          Case{1e9f, 0.5f, 255.0f, true}}) {
        PostFX_SetEffectParam(17, 0, c.grid);
        PostFX_SetEffectParam(17, 5, c.exponent);
        PostFX_SetEffectParam(17, 9, c.alpha);
        const uint32_t copies = g_PostFXMgr.BackBufferCopies();
        DrawTestFrame();
        g_PostFXMgr.Render();
        // Drawing starts with a copy of the back buffer, so the counter tells whether the effect
        // drew without comparing pixels.
        EXPECT_EQ(g_PostFXMgr.BackBufferCopies(), copies + (c.draws ? 1 : 0)) << c.grid << " " << c.exponent;
        // The limit on the grid applies while drawing; the stored parameter must still read 1e9.
        EXPECT_FLOAT_EQ(PostFX_GetEffectValue(17, 0), c.grid) << "stored as given";
    }
}

// The alpha channel is the glow's mask. Normally only the white square, with alpha 255, spreads
// light; with parameter 0 off the mask is ignored and the ground adds to itself as well.
TEST_F(PostFXEffectTest, shouldGlowTheMaskedSquareOrTheWholePictureWithParameterZeroOff) {
    ASSERT_TRUE(OpenWithOptions());
    RunOnly(PostFX_Glow);
    DrawTestFrame();
    g_PostFXMgr.Render();
    golden::Frame masked = ReadBack();
    EXPECT_TRUE(golden::MatchesGolden("postfx_glow_masked_square", masked));
    // Pixel (60, 4) is a corner of the ground, beyond the reach of the square's glow.
    EXPECT_EQ(Rgb(masked.pixels[4 * 64 + 60]), 0x204080u) << "far from the square nothing is added";

    PostFX_SetEffectParam(21, 0, 0.0f);
    EXPECT_EQ(PostFX_GetEffectValue(21, 0), 0.0f);
    DrawTestFrame();
    g_PostFXMgr.Render();
    golden::Frame whole = ReadBack();
    EXPECT_TRUE(golden::MatchesGolden("postfx_glow_whole_picture", whole));
    EXPECT_NE(Rgb(whole.pixels[4 * 64 + 60]), 0x204080u) << "the ground glows too";
}

// The spread is written through parameter 8 and read through 7. Writing 7 does nothing and reading
// 8 gives 0, so the two numbers cannot be swapped.
TEST_F(PostFXEffectTest, shouldSetTheGlowSpreadThroughEightAndReadItThroughSeven) {
    ASSERT_TRUE(OpenWithOptions());
    const float spread = PostFX_GetEffectValue(21, 7);
    PostFX_SetEffectParam(21, 7, 9.0f);
    EXPECT_EQ(PostFX_GetEffectValue(21, 7), spread);
    PostFX_SetEffectParam(21, 8, 4.0f);
    EXPECT_NEAR(PostFX_GetEffectValue(21, 7), 4.0f, 1e-5f);
    EXPECT_EQ(PostFX_GetEffectValue(21, 8), 0.0f);
    struct Case {
        uint32_t parameter;
        float set, read;
    };
    // Parameter 0 is a switch that turns on at 0.5: 0.49 reads 0 and 0.5 reads 1. Parameters 4, 5
    // and 6 drop the fraction without rounding, so 3.7 reads 3 and 200.9 reads 200.
    for (const Case &c : {Case{0, 0.49f, 0.0f}, Case{0, 0.5f, 1.0f}, Case{4, 3.7f, 3.0f}, Case{5, 200.9f, 200.0f},
                          Case{6, 0.2f, 0.0f}}) {
        PostFX_SetEffectParam(21, c.parameter, c.set);
        EXPECT_EQ(PostFX_GetEffectValue(21, c.parameter), c.read) << c.parameter << " " << c.set;
    }
}

TEST_F(PostFXEffectTest, shouldLayASoftenedCopyOverTheFrame) {
    ASSERT_TRUE(OpenWithOptions());
    RunOnly(PostFX_SoftFocus);
    DrawTestFrame();
    g_PostFXMgr.Render();
    EXPECT_TRUE(golden::MatchesGolden("postfx_soft_focus", ReadBack()));
}

// A replay with no entries must still wipe the alpha channel, or the opaque frame would count as
// glowing everywhere. The ground and the square both end at alpha 0 with their colours kept.
TEST_F(PostFXTest, shouldClearTheMaskAtReplayWhenNothingGlowed) {
    ASSERT_TRUE(Open());
    DrawTestFrame(0xFF204080u);
    g_PCGlowMaskRecorder.Replay();
    golden::Frame frame = ReadBack();
    EXPECT_EQ(frame.pixels[2 * 64 + 60], 0x00204080u) << "alpha 0, colour kept";
    EXPECT_EQ(frame.pixels[32 * 64 + 32], 0x00FFFFFFu);
}

// Room grows in steps past the first 125 entries, so 130 entries give a capacity of 250. A replay
// empties the list but keeps the 130 entries, and the next Record uses one of them again.
TEST_F(PostFXTest, shouldGrowPast125EntriesAndKeepThemForReuse) {
    ASSERT_TRUE(Open());
    PCGlowMaskRecorder recorder;
    recorder.Init(g_PCRender.Device());
    // The allocated block is handed over to the recorder: the test keeps no pointer and frees
    // nothing.
    for (uint32_t i = 0; i < 130; ++i) recorder.Record(nullptr, std::malloc(108), 0);
    EXPECT_EQ(recorder.Count(), 130u);
    EXPECT_EQ(recorder.Capacity(), 250u);
    recorder.Replay();
    EXPECT_EQ(recorder.Count(), 0u);
    EXPECT_EQ(recorder.Allocated(), 130u) << "entries kept";
    recorder.Record(nullptr, std::malloc(108), 0);
    EXPECT_EQ(recorder.Allocated(), 130u);
    EXPECT_EQ(recorder.Capacity(), 250u);
}

// An entry that no replay used must be gone after the flip. Otherwise it would be drawn into the
// next frame's mask with geometry from a frame that is over.
TEST_F(PostFXTest, shouldDropEntriesNoReplayTookAtTheEndOfTheFrame) {
    ASSERT_TRUE(Open());
    g_PCGlowMaskRecorder.Record(nullptr, std::malloc(108), 1);
    EXPECT_EQ(g_PCGlowMaskRecorder.Count(), 1u);
    PCGraphics_Flip();
    EXPECT_EQ(g_PCGlowMaskRecorder.Count(), 0u) << "an entry lives for one frame";
}

// The same triangle is drawn twice, first with an ordinary material and then with a glowing one;
// only the second may be recorded. The replay must write the triangle's alpha into the frame and
// leave the colour alone.
TEST_F(PostFXTest, shouldRecordGlowingElementsAndReplayTheirAlphaOnly) {
    Settings().options = 1u << PCOPT_Glow;
    ASSERT_TRUE(Open());
    GFX_gpst_CurrentDisplay = m_display;
    UseClipSpace();
    m_display->pst_WorkBuffer->ul_Color = 0xFF808080u;
    m_display->pst_WorkBuffer->pul_DrawColors = nullptr;
    m_display->ul_RenderFlags = PCDRAW_NoCulling;
    m_display->ul_DrawFlags = 0;
    // A triangle over the left half of the screen, in clip space.
    const MATH_tdst_Vector positions[3] = {{-1, -1, 0.5f}, {0, -1, 0.5f}, {-1, 3, 0.5f}};
    GeometryTriangle triangles[1] = {{{0, 1, 2}, {0, 1, 2}, 0}};
    GeometryElement element{1, 0, triangles, nullptr, nullptr};
    DrawTestFrame(0xFF204080u);
    PCGraphics_SetRenderFlags(-1, 0, 0xFF000000u);
    PCGraphics_DrawElement(&element, positions, nullptr, 3);
    EXPECT_EQ(g_PCGlowMaskRecorder.Count(), 0u) << "not a glowing material";
    PCGraphics_SetRenderFlags(-1, PCMAT_Glow, 0xFF000000u);
    PCGraphics_DrawElement(&element, positions, nullptr, 3);
    EXPECT_EQ(g_PCGlowMaskRecorder.Count(), 1u);
    // Paints over both draws, so the triangle can reach the picture only through the replay, and
    // makes alpha 255 everywhere, so the cleared alpha outside the triangle is visible.
    DrawTestFrame(0xFF204080u);
    PCGraphics_RenderOptionalPasses();
    EXPECT_EQ(g_PCGlowMaskRecorder.Count(), 0u);
    golden::Frame frame = ReadBack();
    // Pixel (10, 40) lies inside the triangle and (50, 40) in the right half, outside it.
    EXPECT_EQ(frame.pixels[40 * 64 + 10] >> 24, 0xFFu) << "the triangle's alpha";
    EXPECT_EQ(frame.pixels[40 * 64 + 10] & 0xFFFFFFu, 0x204080u) << "colour not written";
    EXPECT_EQ(frame.pixels[40 * 64 + 50] >> 24, 0u) << "alpha cleared elsewhere";
}

} // namespace
} // namespace rendertest
