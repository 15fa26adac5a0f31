// A device on a hidden 64 x 64 window for the device layer's tests, with
// helpers to read pixels back and to draw pre-transformed quads.
#pragma once

#include "platform/d3d/device.h"
#include "support/color_near.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace d3dtest {

using namespace d3d;

constexpr uint32_t kSize = 64;

// Pre-transformed vertex: position, 1/w, diffuse, specular, one texture coordinate.
struct TlVertex {
    float x, y, z, rhw;
    Color diffuse, specular;
    float u, v;
};
constexpr uint32_t kTlFvf = FVF_XYZRHW | FVF_DIFFUSE | FVF_SPECULAR | 0x100;

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Every pixel of a colour surface (the back buffer by default) as D3DCOLOR words.
    std::vector<Color> ReadBack(Surface *surface = nullptr);
    Color PixelAt(uint32_t x, uint32_t y) { return ReadBack()[y * kSize + x]; }
    // A rectangle of pixels [x0, x1) x [y0, y1) through DrawPrimitiveUP, corners at -0.5.
    void DrawRect(float x0, float y0, float x1, float y1, Color diffuse, Color specular = 0xFF000000, float z = 0.0f,
                  float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f);
    // A managed texture of one level filled from `words` (32 or 16 bits per pixel, or DXT blocks).
    Texture *MakeTexture(Format format, uint32_t width, uint32_t height, const void *bytes, size_t size);

    Direct3D *m_d3d = nullptr;
    SDL_Window *m_window = nullptr;
    Device *m_device = nullptr;
    PresentParameters m_params{};
};

using testsupport::ColorNear;

} // namespace d3dtest
