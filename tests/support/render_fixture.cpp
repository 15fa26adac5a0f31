// Renderer test fixture (see render_fixture.h); the programs that use it link
// in gl_test_environment.cpp.
#include "support/render_fixture.h"

#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_render_state.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "graphics/pc/pixel_shaders.h"
#include "graphics/pc/vertex_shader_mgr.h"
#include "platform/d3d/device.h"
#include "sdk/MATHs/MATHtables.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace rendertest {

namespace {

// The renderer's links are plain functions without a fixture pointer, so what they read and write
// is kept at file scope.
PCRenderSettings g_settings;
int32_t g_errorCode = 0;
std::string g_folderPath;

void ReadSettings(PCRenderSettings &out) { out = g_settings; }
void WriteCaps(uint32_t caps) { g_settings.caps = caps; }
void SetErrorCode(int32_t code) { g_errorCode = code; }
// The pointer stays good only until g_folderPath is next assigned, which SetUp does for each test.
const char *CurrentFolder() { return g_folderPath.c_str(); }
void NoScreenSize(uint32_t, uint32_t) {}
void NoVideoQuad() {}

} // namespace

PCRenderSettings &RendererTest::Settings() { return g_settings; }
int32_t RendererTest::LastErrorCode() { return g_errorCode; }

// Prepares the links and a hidden window but no device; a test that draws calls StartRenderer
// itself, after any change to Settings. A failed ASSERT leaves SetUp at once.
void RendererTest::SetUp() {
    g_settings = PCRenderSettings{};
    g_settings.width = 64;
    g_settings.height = 64;
    g_settings.caps = kDefaultCaps;
    g_errorCode = 0;
    MATH_InitModule(); // the lights' fast cosine
    g_folderPath = m_log.Folder().Path();
    PCRender_gst_Links = {ReadSettings, WriteCaps, SetErrorCode, CurrentFolder, NoScreenSize, NoVideoQuad};
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // SDL takes the OpenGL attributes when it creates the window, so they must be set before that.
    d3d::PrepareWindowAttributes();
    m_window = SDL_CreateWindow("renderer test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(m_window, nullptr) << SDL_GetError();
}

void RendererTest::TearDown() {
    // The device draws into the window, so it goes first.
    StopRenderer();
    if (m_window) SDL_DestroyWindow(m_window);
    m_window = nullptr;
}

// Creates the device, then gives it to the objects that draw with it. The assigned fresh states
// keep one test's cached state from reaching the next. False means that no device was created and
// the other objects were not touched.
bool RendererTest::StartRenderer() {
    g_PCRender = PCRender(); // as at program start: no mode applied yet
    if (g_PCRender.Create(m_window, nullptr) != 0) return false;
    d3d::Device *device = g_PCRender.Device();
    g_PCStream.Init(device);
    g_PCShaderState = PCShaderState();
    g_PCShaderState.SetDevice(device);
    g_VertexShaderMgr.Init(device);
    g_PixelShaders.Init(device);
    g_PixelShaders.Select(PCPS_Modulate2x);
    g_PCRenderState = PCRenderState();
    g_PCRenderState.SetDevice(device);
    return true;
}

void RendererTest::StopRenderer() {
    // Without a device there is nothing to undo, so TearDown can call this for a test that never
    // started the renderer.
    if (!g_PCRender.Device()) return;
    // Shaders and stream are released and the states drop their device pointer while the device
    // still exists.
    g_PixelShaders.ReleaseAll();
    g_VertexShaderMgr.Release();
    g_PCStream.Release();
    g_PCShaderState.SetDevice(nullptr);
    g_PCRenderState.SetDevice(nullptr);
    g_PCRender.Release();
    g_BufferMgr.Destroy();
}

// Copies the back buffer into a system-memory surface, which the processor can lock and read. The
// frame stays empty when there is no device or the back buffer or lock is refused.
golden::Frame RendererTest::ReadBack() {
    golden::Frame frame;
    d3d::Device *device = g_PCRender.Device();
    d3d::Surface *target = nullptr;
    if (!device || device->GetBackBuffer(0, 0, 0, &target) != d3d::OK) return frame;
    d3d::SurfaceDesc desc;
    target->GetDesc(&desc);
    d3d::Surface *copy = nullptr;
    EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.width, desc.height, d3d::FMT_A8R8G8B8, d3d::POOL_SYSTEMMEM,
                                                  &copy),
              d3d::OK);
    EXPECT_EQ(device->GetRenderTargetData(target, copy), d3d::OK);
    d3d::LockedRect locked;
    if (copy && copy->LockRect(&locked, nullptr, d3d::LOCK_READONLY) == d3d::OK) {
        frame.width = desc.width;
        frame.height = desc.height;
        frame.pixels.resize(size_t(desc.width) * desc.height);
        // Rows are copied one at a time because the pitch may be larger than the pixels: a
        // 64-pixel row is 256 bytes, whatever the distance to the next.
        for (uint32_t y = 0; y < desc.height; ++y)
            std::memcpy(&frame.pixels[y * desc.width], static_cast<uint8_t *>(locked.bits) + y * locked.pitch,
                        desc.width * 4);
        copy->UnlockRect();
    }
    if (copy) copy->Release();
    // GetBackBuffer added a reference, which is given back here.
    target->Release();
    return frame;
}

// Reads the whole frame back for one pixel, as 0xAARRGGBB. In a frame 64 wide, (3, 2) is index 2 *
// 64 + 3 = 131. A failed read gives 0, the same as transparent black, and the coordinates must lie
// inside the frame.
uint32_t RendererTest::PixelAt(uint32_t x, uint32_t y) {
    golden::Frame frame = ReadBack();
    return frame.pixels.empty() ? 0 : frame.pixels[y * frame.width + x];
}

std::string RendererTest::LogText() const { return m_log.Text(); }

} // namespace rendertest
