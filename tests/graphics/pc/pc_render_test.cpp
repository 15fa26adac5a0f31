// The Direct3D device of the renderer: creation and mode changes, the device
// log, the hardware check, gamma, fills, the device reset and screenshots.
#include "draw_helpers.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/d3d_error.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "platform/d3d/d3dx_image.h"
#include "platform/d3d/device.h"
#include "platform/window.h"
#include "support/render_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rendertest {
namespace {

// Names of the device-reset steps in the order they ran. It is global because the renderer takes a
// plain function as its trace hook, which cannot carry a pointer to the test.
std::vector<std::string> g_trace;
void Trace(const char *step) { g_trace.push_back(step); }

class PCRenderTest : public RendererTest {
protected:
    // The renderer is a global that outlives each test, so both hooks are taken off here. The
    // adapter source is a local of one test body and is already destroyed by now, so its pointer
    // must not stay in the renderer. The base teardown comes last, when nothing can call back into
    // a test.
    void TearDown() override {
        g_PCRender.SetResetTrace(nullptr);
        g_PCRender.SetAdapterSource(nullptr);
        RendererTest::TearDown();
    }
    // A full reset reports "buffers" twice, once while releasing and once while restoring, so half
    // the count is the number of resets: four entries mean two resets. If the reset came to report
    // that step a different number of times, the divisor would have to follow.
    size_t Resets() const { return std::count(g_trace.begin(), g_trace.end(), std::string("buffers")) / 2; }
    // The hook goes in after the start and the list is emptied first, so Resets() counts from zero
    // and sees neither the device creation nor names left by an earlier test.
    void StartTraced() {
        ASSERT_TRUE(StartRenderer());
        g_trace.clear();
        g_PCRender.SetResetTrace(Trace);
    }
};

// The requested depth of 16 bits is ignored at creation and only honoured by the next mode change.
// The test then follows the back-buffer format through 16 and 32 bits while counting resets.
TEST_F(PCRenderTest, firstCreationIs32BitsAndModeChangesPickTheFormatOfTheDepth) {
    Settings().bitDepth = 16;
    StartTraced();
    EXPECT_EQ(g_PCRender.GetBackBufferFormat(), uint32_t(d3d::FMT_A8R8G8B8));
    EXPECT_NE(LogText().find("  Current mode           : 64x64 [D3DFMT_A8R8G8B8] (windowed)\n"), std::string::npos);

    // The settings are the same as at the start, yet this call must reset: the device still has
    // its 32-bit format and the 16 bits asked for have not been applied.
    EXPECT_EQ(g_PCRender.ApplyDisplayMode(), 0);
    EXPECT_EQ(Resets(), 1u);
    EXPECT_EQ(g_PCRender.GetBackBufferFormat(), uint32_t(d3d::FMT_R5G6B5));
    EXPECT_TRUE(g_PCRender.HasDevice());
    EXPECT_NE(LogText().find("\nDevice reset succeeded\n\n"), std::string::npos);

    EXPECT_EQ(g_PCRender.ApplyDisplayMode(), 0); // nothing changed: no reset
    EXPECT_EQ(Resets(), 1u);

    // Depth and width change together and must cost one reset, not two, so the count goes from 1
    // to 2. Height stays at 64, and the viewport has to follow the new width.
    Settings().bitDepth = 32;
    Settings().width = 96;
    g_PCRender.ApplyDisplayMode();
    EXPECT_EQ(Resets(), 2u);
    EXPECT_EQ(g_PCRender.GetBackBufferFormat(), uint32_t(d3d::FMT_A8R8G8B8));
    EXPECT_EQ(PCRender_GetBackBufferWidth(), 96u);
    EXPECT_EQ(PCRender_GetBackBufferHeight(), 64u);
    EXPECT_EQ(g_PCRender.GetViewport().width, 96u);
}

// The presentation interval follows the vsync setting only in full screen. The windowed half
// changes nothing but vsync and expects no reset; the full-screen half expects one for each
// change.
TEST_F(PCRenderTest, vsyncAloneResetsOnlyInFullScreen) {
    StartTraced();
    g_PCRender.ApplyDisplayMode(); // a first change resets when no depth was applied yet
    // Whether or not the call above caused a reset, the counts below start from zero.
    g_trace.clear();
    EXPECT_EQ(g_PCRender.PresentParams().presentationInterval, uint32_t(d3d::PRESENT_INTERVAL_DEFAULT));
    Settings().vsyncOff = true;
    g_PCRender.ApplyDisplayMode();
    EXPECT_EQ(Resets(), 0u) << "a window keeps the default interval";

    // This reset comes from leaving the window, so it only sets up the full-screen state with
    // interval ONE. The change after it touches vsync alone and is the one that shows vsync
    // causing a reset.
    Settings().fullScreen = true;
    Settings().vsyncOff = false;
    g_PCRender.ApplyDisplayMode();
    EXPECT_EQ(Resets(), 1u);
    EXPECT_EQ(g_PCRender.PresentParams().presentationInterval, uint32_t(d3d::PRESENT_INTERVAL_ONE));
    Settings().vsyncOff = true;
    g_PCRender.ApplyDisplayMode();
    EXPECT_EQ(Resets(), 2u);
    EXPECT_EQ(g_PCRender.PresentParams().presentationInterval, uint32_t(d3d::PRESENT_INTERVAL_IMMEDIATE));
    EXPECT_FALSE(g_PCRender.PresentParams().windowed);
}

// Full screen is borderless, a window has a caption: a mode change gives the
// window its mode's style, not only its creation.
TEST_F(PCRenderTest, aModeChangeGivesTheWindowTheStyleOfItsMode) {
    StartTraced();
    ASSERT_EQ(plat::GetWindowStyle(m_window), plat::WindowStyle::Captioned) << "made as a window";
    // The rows separate the causes: the first enters full screen, the second changes only the
    // width and must keep the borderless style, and the last two change only the mode, once in
    // each direction.
    struct Step {
        bool fullScreen;
        uint32_t width;
        plat::WindowStyle style;
    } steps[] = {
        {true, 64, plat::WindowStyle::Borderless},
        {true, 96, plat::WindowStyle::Borderless},
        {false, 96, plat::WindowStyle::Captioned},
        {true, 96, plat::WindowStyle::Borderless},
    };
    // Every row differs from the one before in mode or width, so the count must rise by exactly
    // one per row, reaching 4 at the end. A style change that triggered a second reset would show
    // here.
    size_t resets = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << step.fullScreen << " " << step.width);
        Settings().fullScreen = step.fullScreen;
        Settings().width = step.width;
        g_PCRender.ApplyDisplayMode();
        EXPECT_EQ(Resets(), ++resets);
        EXPECT_EQ(plat::GetWindowStyle(m_window), step.style);
    }
}

// The expected text is built from the same adapter and caps queries that a log would need, so the
// test holds on whatever hardware runs it. It is searched for as one string, which checks the
// order of the lines and that nothing stands between them.
TEST_F(PCRenderTest, logsTheDeviceBlockFromTheAdapter) {
    ASSERT_TRUE(StartRenderer());
    // A separate Direct3D object, used only for the queries of this test and released below once
    // the expected text is complete.
    d3d::Direct3D *d3d = d3d::Direct3D::Create();
    ASSERT_NE(d3d, nullptr);
    d3d::AdapterIdentifier id{};
    d3d->GetAdapterIdentifier(0, 0, &id);
    d3d::Caps caps{};
    g_PCRender.Device()->GetDeviceCaps(&caps);
    char line[1200];
    std::string expected = "Device successfully created\n\n  Device information\n"
                           "  --------------------------------------------------\n";
    // Each 32-bit version word holds two 16-bit parts, the first in the upper half. A high word of
    // 0x001E000F therefore prints as 30.15, and the low word supplies the last two groups, padded
    // to four digits.
    std::snprintf(line, sizeof line, "  Device   : %s\n  Driver   : %s version %u.%02u.%04u.%04u\n", id.description,
                  id.driver, id.driverVersionHigh >> 16, id.driverVersionHigh & 0xFFFF, id.driverVersionLow >> 16,
                  id.driverVersionLow & 0xFFFF);
    expected += line;
    std::snprintf(line, sizeof line, "  Vendor ID: 0x%x\n  Device ID: 0x%x\n\n", id.vendorId, id.deviceId);
    expected += line;
    expected += "  Device capabilities\n  --------------------------------------------------\n"
                "  Current mode           : 64x64 [D3DFMT_A8R8G8B8] (windowed)\n";
    // The limits come from the caps, but both shader versions are fixed text: the log is expected
    // to read 1.1 here.
    std::snprintf(line, sizeof line,
                  "  Max texture size       : %ux%u\n  MaxSimultaneousTextures: %u\n  MaxTextureBlendStages  : %u\n"
                  "  MaxPrimitiveCount      : %u\n  MaxVertexIndex         : %u\n  MaxStreams             : %u\n"
                  "  MaxStreamStride        : %u\n  VertexShaderVersion    : 1.1\n  MaxVertexShaderConst   : %u\n"
                  "  PixelShaderVersion     : 1.1\n\n",
                  caps.maxTextureWidth, caps.maxTextureHeight, caps.maxSimultaneousTextures,
                  caps.maxTextureBlendStages, caps.maxPrimitiveCount, caps.maxVertexIndex, caps.maxStreams,
                  caps.maxStreamStride, caps.maxVertexShaderConst);
    expected += line;
    expected += "  Texture formats\n  --------------------------------------------------\n";
    for (d3d::Format format : {d3d::FMT_A8R8G8B8, d3d::FMT_X8R8G8B8, d3d::FMT_R5G6B5, d3d::FMT_A1R5G5B5,
                               d3d::FMT_X1R5G5B5, d3d::FMT_P8, d3d::FMT_DXT1, d3d::FMT_DXT3, d3d::FMT_DXT5}) {
        // The adapter format is X8R8G8B8 although the back buffer has alpha, because a display
        // mode carries no alpha channel. The answer for each format is asked from the driver, so
        // Yes and No may differ between machines.
        bool ok = d3d->CheckDeviceFormat(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8, 0, d3d::RTYPE_TEXTURE, format) ==
                  d3d::OK;
        // The field is 15 wide, the length of D3DFMT_A8R8G8B8, so the colons line up. A short name
        // such as D3DFMT_P8 is followed by six spaces.
        std::snprintf(line, sizeof line, "  %-15s: %s\n", D3DFMT_Name(format), ok ? "Yes" : "No");
        expected += line;
    }
    expected += "\n";
    d3d->Release();
    std::string log = LogText();
    EXPECT_NE(log.find(expected), std::string::npos) << log << "\nexpected:\n" << expected;
    // One answer is checked as a literal, so the test cannot pass on a log and an expectation that
    // both say No for every format.
    EXPECT_NE(log.find("  D3DFMT_A8R8G8B8: Yes\n"), std::string::npos);
}

// A made-up adapter list behind the interface that CheckCaps reads. The index is the position in
// the list, and the first index past the end answers false, so an empty list has not even an
// adapter 0.
class Adapters final : public PCAdapterSource {
public:
    std::vector<std::pair<uint32_t, uint32_t>> list; // vendor, device
    bool GetIdentifier(uint32_t adapter, d3d::AdapterIdentifier &id) override {
        if (adapter >= list.size()) return false;
        // Clears the fields the list does not supply, so nothing from a previous adapter stays in
        // the caller's structure.
        id = {};
        id.vendorId = list[adapter].first;
        id.deviceId = list[adapter].second;
        return true;
    }
};

// CheckCaps decides the occlusion-query bit from the vendor and device ids of one chosen adapter.
// The test feeds it made-up adapters and compares the whole caps word, so a change to any other
// bit fails as well.
TEST_F(PCRenderTest, occlusionBitFollowsTheChosenAdapter) {
    ASSERT_TRUE(StartRenderer());
    // The ids sit on both sides of each boundary. For vendor 0x10DE the bit is off at 0x24F and on
    // from 0x250; for 0x1002 it is off at both ends of 0x4242 to 0x496F, 0x5148 to 0x516D and
    // 0x5941 to 0x5964, and on just outside them.
    const struct {
        std::vector<std::pair<uint32_t, uint32_t>> adapters;
        bool on;
    } cases[] = {
        {{{0, 0}}, true},
        {{{0x10DE, 0x24F}}, false},
        {{{0x10DE, 0x250}}, true},
        {{{0x1002, 0x5940}}, true},
        {{{0x1002, 0x5941}}, false},
        {{{0x1002, 0x5964}}, false},
        {{{0x1002, 0x5965}}, true},
        {{{0x1002, 0x5147}}, true},
        {{{0x1002, 0x5148}}, false},
        {{{0x1002, 0x516D}}, false},
        {{{0x1002, 0x516E}}, true},
        {{{0x1002, 0x4241}}, true},
        {{{0x1002, 0x4242}}, false},
        {{{0x1002, 0x496F}}, false},
        {{{0x1002, 0x4970}}, true},
        {{{0x102B, 0x0001}}, true},
        {{{0x8086, 0x5941}, {0x1002, 0x5941}}, false}, // the listed vendor second: its device id counts
        {{{0x8086, 0x0100}, {0x10DE, 0x0300}}, true},
        {{{0x1234, 0x0100}, {0x5678, 0x0100}}, true}, // none listed: adapter 0
    };
    Adapters adapters;
    g_PCRender.SetAdapterSource(&adapters);
    for (const auto &c : cases) {
        adapters.list = c.adapters;
        // The bit goes in as the opposite of the expected result: set where it should be cleared,
        // absent where it should be set. A CheckCaps that left the caps alone would fail.
        Settings().caps = kDefaultCaps | (c.on ? 0 : PCCAPS_OcclusionQueries);
        EXPECT_TRUE(g_PCRender.CheckCaps());
        EXPECT_EQ(Settings().caps, kDefaultCaps | (c.on ? PCCAPS_OcclusionQueries : 0))
            << std::hex << c.adapters.back().first << " " << c.adapters.back().second;
    }
    adapters.list.clear();
    EXPECT_FALSE(g_PCRender.CheckCaps()) << "no identifier at all";
}

// Level 1.0 must give the ramp trunc(exp(0.5) * i * 255), capped at 65535, in all three channels.
// A level of 1.5 must be clamped to 1.0 and so give the same ramp.
TEST_F(PCRenderTest, gammaRampIsExponentialOfTheClampedLevel) {
    ASSERT_TRUE(StartRenderer());
    d3d::GammaRamp ramp, clamped;
    g_PCRender.SetGamma(1.0f);
    g_PCRender.Device()->GetGammaRamp(0, &ramp);
    g_PCRender.SetGamma(1.5f);
    g_PCRender.Device()->GetGammaRamp(0, &clamped);
    EXPECT_FLOAT_EQ(g_PCRender.Gamma(), 1.0f);
    for (uint32_t i = 0; i < 256; ++i) {
        // The cap comes before the conversion to 16 bits, which would otherwise wrap: entry 160
        // computes to 67267 and would turn into 1731. Entries from 156 upward are all at the cap.
        double expected = std::min(std::trunc(std::exp(0.5) * i * 255.0), 65535.0);
        EXPECT_EQ(ramp.red[i], uint16_t(expected)) << i;
        EXPECT_EQ(clamped.red[i], ramp.red[i]) << i;
        EXPECT_EQ(clamped.green[i], ramp.red[i]) << i;
        EXPECT_EQ(clamped.blue[i], ramp.red[i]) << i;
    }
    // Fixed numbers check the formula itself: 1.64872 * 100 * 255 is 42042.39, truncated to 42042.
    EXPECT_EQ(ramp.red[100], 42042);
    EXPECT_EQ(ramp.red[160], 65535);

    // With the capability gone, SetGamma must touch neither the device ramp nor the stored level,
    // so both still show the earlier 1.0 and not the 0.0 passed in.
    Settings().caps &= ~PCCAPS_FullscreenGamma;
    g_PCRender.SetGamma(0.0f);
    g_PCRender.Device()->GetGammaRamp(0, &clamped);
    EXPECT_EQ(clamped.red[100], 42042) << "without the capability nothing is set";
    EXPECT_FLOAT_EQ(g_PCRender.Gamma(), 1.0f);
}

// The first argument of Fill is a bit mask of what to clear. 7 writes the colour as well as depth,
// while 2 must leave the colour alone and still store the new depth, which the two quads then
// probe.
TEST_F(PCRenderTest, fillClearsColourDepthAndStencilTogether) {
    ASSERT_TRUE(StartRenderer());
    d3d::Device *device = g_PCRender.Device();
    g_PCRender.Fill(7, 0xFF2010F0u, 1.0f, 3.0f); // red 0xF0 in the low byte
    EXPECT_TRUE(ColorNear(PixelAt(10, 10), 0xFFF01020u, 0));
    g_PCRender.Fill(2, 0xFF00FF00u, 0.25f, 0.0f);
    EXPECT_TRUE(ColorNear(PixelAt(10, 10), 0xFFF01020u, 0)) << "depth and stencil only";

    // Depth 0.25 stops a quad at 0.5 and not one at 0.2.
    device->SetRenderState(d3d::RS_ZENABLE, 1);
    device->SetRenderState(d3d::RS_ZWRITEENABLE, 1);
    UseClipSpace();
    // This quad fails the depth test, so it changes neither colour nor depth and the next quad
    // still meets 0.25. Its colour 0xFF0000FF reads back unchanged as blue: unlike in Fill, red is
    // not in the low byte.
    DrawElementQuad(-1, -1, 1, 1, 0xFF0000FFu, 0.5f);
    EXPECT_TRUE(ColorNear(PixelAt(10, 10), 0xFFF01020u, 0));
    DrawElementQuad(-1, -1, 1, 1, 0xFF0000FFu, 0.2f);
    EXPECT_TRUE(ColorNear(PixelAt(10, 10), 0xFF0000FFu, 0));
}

// Mask 1 clears the colour alone, here over a black ground. The bytes come out in reverse order
// within the colour: 0x4080C0 must read back as 0xC08040.
TEST_F(PCRenderTest, colourFillQuadTakesRedFromTheLowByte) {
    ASSERT_TRUE(StartRenderer());
    g_PCRender.Fill(7, 0xFF000000u, 1.0f, 0.0f);
    g_PCRender.Fill(1, 0xFF4080C0u, 1.0f, 0.0f); // red 0xC0, green 0x80, blue 0x40
    golden::Frame frame = ReadBack();
    // The four corner pixels and the centre of the 64 x 64 target. A quad half a pixel out of
    // place would leave a border row or column black. Alpha is forced to 255 on the frame's side,
    // so it is not compared.
    for (uint32_t at : {0u, 63u, 64u * 63u, 64u * 64u - 1u, 64u * 32u + 32u})
        EXPECT_TRUE(ColorNear(frame.pixels[at] | 0xFF000000u, 0xFFC08040u, 1)) << at;
}

// Draws one triangle before and after a forced reset. The trace must list the steps in a fixed
// order, and the two pictures must match exactly, which needs the vertex and index data to survive
// the loss of the device's own copies.
TEST_F(PCRenderTest, resetReleasesAndRestoresInOrderAndKeepsThePicture) {
    ASSERT_TRUE(StartRenderer());
    PCVertexBuffer *still = g_BufferMgr.CreateVertexBuffer(3, sizeof(ElementVertex), PCFVF_Element);
    auto *v = reinterpret_cast<ElementVertex *>(still->Data());
    v[0] = {-0.8f, -0.8f, 0.5f, 0, 0, 1, 0xFFFF8000u, 0, 0};
    v[1] = {0.8f, -0.8f, 0.5f, 0, 0, 1, 0xFF00FF80u, 0, 0};
    v[2] = {0.0f, 0.8f, 0.5f, 0, 0, 1, 0xFF8000FFu, 0, 0};
    // The vertices were written straight through Data(), so the buffer has to be told that its
    // contents changed.
    still->MarkDirty();
    const uint16_t indices[3] = {0, 1, 2};
    PCElementIndices element;
    element.Create(1, indices);
    // Clip space and the draw mode are set on every call, so the second picture does not lean on
    // state that was set before the reset.
    auto draw = [&] {
        g_PCRender.Fill(7, 0xFF202020u, 1.0f, 0.0f);
        UseClipSpace();
        g_PCStream.SetDrawMode(6, still, nullptr);
        EXPECT_TRUE(element.FlushAndDraw(0));
        return ReadBack();
    };
    golden::Frame before = draw();

    g_trace.clear();
    g_PCRender.SetResetTrace(Trace);
    g_PCRender.ResetDevice();
    // The first eight names are the release half, from "buffers" to the first "textures", and the
    // other ten are the restore half. Buffers and post-processing go first and come back last.
    // Shader constants and shadows appear only while restoring.
    const std::vector<std::string> order = {
        "buffers", "post-processing", "vertex declarations", "vertex shaders", "pixel shaders", "water pass",
        "occlusion queries", "textures", "vertex declarations", "vertex shaders", "pixel shaders", "textures",
        "shader constants", "water pass", "occlusion queries", "shadows", "buffers", "post-processing"};
    EXPECT_EQ(g_trace, order);
    ASSERT_TRUE(g_PCRender.HasDevice());

    golden::Frame after = draw();
    // The centre pixel must differ from the grey ground, or two empty pictures would pass the
    // comparison below.
    EXPECT_NE(before.pixels[32 * 64 + 32], 0xFF202020u) << "the triangle was drawn";
    EXPECT_EQ(before.pixels, after.pixels);
    element.Release();
    still->Release();
}

// The name a screenshot is expected to have: the number is padded to four digits, so 2 gives
// Screenshot0002.BMP.
std::string ScreenshotPath(const TempFolder &folder, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "Screenshot%04d.BMP", i);
    return folder / name;
}

// Names 0 and 1 are occupied, so the picture must go to number 2. It has to show the red frame
// that was presented, not the green one drawn into the back buffer afterwards.
TEST_F(PCRenderTest, screenshotTakesTheNextFreeNameAndTheLastPresentedFrame) {
    Settings().caps &= ~PCCAPS_FullscreenGamma; // the presented picture unchanged by a ramp
    ASSERT_TRUE(StartRenderer());
    for (int i : {0, 1}) std::ofstream(ScreenshotPath(m_log.Folder(), i)) << "taken";
    g_PCRender.Fill(7, 0xFF0000FFu, 1.0f, 0.0f); // red
    d3d::Device *device = g_PCRender.Device();
    // Present is not allowed inside a scene, so the open scene is closed around it and a new one
    // begun for the drawing that follows.
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    device->BeginScene();
    g_PCRender.Fill(7, 0xFF00FF00u, 1.0f, 0.0f); // green, never presented
    PCRender_Screenshot();

    std::ifstream in(ScreenshotPath(m_log.Folder(), 2), std::ios::binary);
    ASSERT_TRUE(in.good());
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    d3d::DecodedImage image;
    std::string error;
    ASSERT_TRUE(d3d::DecodeImage(bytes.data(), bytes.size(), image, error)) << error;
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 64u);
    // Four bytes per pixel in the order blue, green, red, alpha, so index 2 is red. Row 32, column
    // 32 begins at byte 8320.
    const uint8_t *centre = &image.bgra[(32 * 64 + 32) * 4];
    EXPECT_EQ(centre[2], 0xFF);
    EXPECT_EQ(centre[1], 0x00);
    EXPECT_EQ(centre[0], 0x00);
    EXPECT_FALSE(std::filesystem::exists(ScreenshotPath(m_log.Folder(), 3)));
}

// Fills all 1000 names from 0000 to 0999. A screenshot must then neither overwrite one of them nor
// make up another name.
TEST_F(PCRenderTest, screenshotWritesNothingWhenEveryNameIsTaken) {
    ASSERT_TRUE(StartRenderer());
    for (int i = 0; i < 1000; ++i) std::ofstream(ScreenshotPath(m_log.Folder(), i)) << "taken";
    d3d::Device *device = g_PCRender.Device();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    device->BeginScene();
    PCRender_Screenshot();
    size_t files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(m_log.Folder().Path())) {
        std::ifstream in(entry.path());
        // Only the first word is read, which is enough: an untouched file gives "taken", while a
        // bitmap file begins with the letters BM.
        std::string text;
        in >> text;
        if (entry.path().filename() != "QOR.LOG") {
            EXPECT_EQ(text, "taken") << entry.path();
        }
        // Counts the log as well, so 1000 screenshots and QOR.LOG make the 1001 expected below.
        ++files;
    }
    EXPECT_EQ(files, 1001u);
}

} // namespace
} // namespace rendertest
