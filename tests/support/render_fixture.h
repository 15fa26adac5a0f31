// A PC renderer on a hidden window for drawing tests: the renderer's links
// answer the settings the test chooses, the log goes to a temporary folder the
// test can read, and the managers a display driver would start (streams,
// shader state, vertex and pixel shaders) are started on the new device.
#pragma once

#include "graphics/pc/pc_links.h"
#include "support/color_near.h"
#include "support/golden_image.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

struct SDL_Window;

namespace rendertest {

// The capability word of a machine with both shader models, full-screen gamma
// and vertex-shader fog, as the launcher writes it for the OpenGL adapter.
constexpr uint32_t kDefaultCaps =
    PCCAPS_PixelShader11 | PCCAPS_VertexShader11 | PCCAPS_FullscreenGamma | PCCAPS_ForceVSFog;

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // What the links answer; change before StartRenderer or between calls.
    static PCRenderSettings &Settings();
    static int32_t LastErrorCode();
    // Creates the device with Settings() and starts the managers; false on failure.
    bool StartRenderer();
    void StopRenderer();

    // The back buffer as D3DCOLOR words, rows top first.
    golden::Frame ReadBack();
    uint32_t PixelAt(uint32_t x, uint32_t y);
    // "QOR.LOG" so far, line ends as "\n".
    std::string LogText() const;

    LogCapture m_log; // pointed at for the test's life; its folder is also the current one
    SDL_Window *m_window = nullptr;
};

using testsupport::ColorNear;

} // namespace rendertest
