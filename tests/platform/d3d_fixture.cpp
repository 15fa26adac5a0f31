// Device test fixture (see d3d_fixture.h); the programs that use it link in
// tests/support/gl_test_environment.cpp.
#include "d3d_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace d3dtest {

// Gives each test its own device on a hidden window and implements the helpers that draw and read
// back. SetUp turns lighting, culling and depth testing off, so a quad reaches the target whatever
// its winding or z. ReadBack copies the target to a system-memory surface, since that one can be
// locked. The order in SetUp counts: attributes before the window, and the window before the
// device that is made on it.
void DeviceTest::SetUp() {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    m_d3d = Direct3D::Create();
    ASSERT_NE(m_d3d, nullptr);
    PrepareWindowAttributes();
    m_window = SDL_CreateWindow("d3d test", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(m_window, nullptr) << SDL_GetError();
    m_params.backBufferWidth = kSize;
    m_params.backBufferHeight = kSize;
    ASSERT_EQ(m_d3d->CreateDevice(0, DEVTYPE_HAL, m_window, 0, &m_params, &m_device), OK);
    ASSERT_EQ(m_device->SetRenderState(RS_LIGHTING, 0), OK);
    ASSERT_EQ(m_device->SetRenderState(RS_CULLMODE, CULL_NONE), OK);
    ASSERT_EQ(m_device->SetRenderState(RS_ZENABLE, 0), OK);
}

// Also runs when an ASSERT cut SetUp short, hence the null checks. The device goes before the
// window it draws to.
void DeviceTest::TearDown() {
    if (m_device) m_device->Release();
    if (m_d3d) m_d3d->Release();
    if (m_window) SDL_DestroyWindow(m_window);
}

std::vector<Color> DeviceTest::ReadBack(Surface *surface) {
    Surface *target = surface;
    // GetBackBuffer adds a reference, which is released at the end; a caller's own surface is not.
    if (target == nullptr) {
        EXPECT_EQ(m_device->GetBackBuffer(0, 0, 0, &target), OK);
    }
    SurfaceDesc desc;
    target->GetDesc(&desc);
    Surface *copy = nullptr;
    EXPECT_EQ(m_device->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, POOL_SYSTEMMEM, &copy), OK);
    EXPECT_EQ(m_device->GetRenderTargetData(target, copy), OK);
    LockedRect locked;
    EXPECT_EQ(copy->LockRect(&locked, nullptr, LOCK_READONLY), OK);
    std::vector<Color> pixels(size_t(desc.width) * desc.height);
    // Goes row by row because the pitch may exceed the width, and takes 4 bytes per pixel, so the
    // surface must have a 32-bit format.
    for (uint32_t y = 0; y < desc.height; ++y)
        std::memcpy(&pixels[y * desc.width], static_cast<uint8_t *>(locked.bits) + y * locked.pitch, desc.width * 4);
    copy->UnlockRect();
    copy->Release();
    if (surface == nullptr) target->Release();
    return pixels;
}

void DeviceTest::DrawRect(float x0, float y0, float x1, float y1, Color diffuse, Color specular, float z, float u0,
                          float v0, float u1, float v1) {
    TlVertex quad[4] = {
        {x0 - 0.5f, y0 - 0.5f, z, 1.0f, diffuse, specular, u0, v0},
        {x1 - 0.5f, y0 - 0.5f, z, 1.0f, diffuse, specular, u1, v0},
        {x0 - 0.5f, y1 - 0.5f, z, 1.0f, diffuse, specular, u0, v1},
        {x1 - 0.5f, y1 - 0.5f, z, 1.0f, diffuse, specular, u1, v1},
    };
    ASSERT_EQ(m_device->SetFVF(kTlFvf), OK);
    ASSERT_EQ(m_device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(TlVertex)), OK);
}

Texture *DeviceTest::MakeTexture(Format format, uint32_t width, uint32_t height, const void *bytes, size_t size) {
    Texture *texture = nullptr;
    EXPECT_EQ(m_device->CreateTexture(width, height, 1, 0, format, POOL_MANAGED, &texture), OK);
    if (texture == nullptr) return nullptr;
    LockedRect locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), OK);
    // Copied in one go, so the rows in bytes must already be spaced by the locked pitch.
    std::memcpy(locked.bits, bytes, size);
    EXPECT_EQ(texture->UnlockRect(0), OK);
    return texture;
}

} // namespace d3dtest
