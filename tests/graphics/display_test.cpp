// The display's life and frame against the recording driver; the world
// texture set-up is recorded in the same log.
#include <gtest/gtest.h>

#include "engine/WORld/WORstruct.h"
#include "graphics/display.h"
#include "graphics/display_links.h"
#include "graphics/textures.h"
#include "tests/support/recording_driver.h"

using Log = std::vector<std::string>;

namespace {
// Display_LoadWorldTextures is a free function with no link to the fixture, so it reaches the log
// through this pointer. It is null outside a DisplayFixture test, and attaching a world there
// would dereference it.
RecordingDriver *g_driver = nullptr;
} // namespace

// This stands outside the unnamed namespace to have external linkage, so that the display code's
// call links to this recorder.
void Display_LoadWorldTextures(DisplayData *, WOR_tdst_World *) { g_driver->log.push_back("LoadWorldTextures"); }

namespace {

int g_window;

// The driver is a member and the display is destroyed in the destructor's body, so calls made
// during destruction still find a live recorder and a valid g_driver. Install has to come after
// Display_Create, as it writes into the display.
struct DisplayFixture : testing::Test {
    RecordingDriver driver;
    DisplayData *display = Display_Create();
    WOR_tdst_World world{};

    DisplayFixture() {
        g_driver = &driver;
        driver.Install(display);
        // A lambda without captures converts to the plain function pointer. The width 800 is what
        // the pixel scale 255 / 800 is later checked against.
        GFX_gst_AppLinks.pfnv_GetResolution = [](int32_t *width, int32_t *height) {
            *width = 800;
            *height = 600;
        };
    }
    ~DisplayFixture() override {
        Display_Destroy(display);
        GFX_gst_AppLinks = {};
        g_driver = nullptr;
    }
};

TEST_F(DisplayFixture, shouldBeMadeWithTheDocumentedDefaults) {
    EXPECT_EQ(display->ul_RenderMask, 0x0D22557Fu);
    EXPECT_EQ(display->ul_RenderFlags, 0x0D22557Fu);
    EXPECT_EQ(display->st_Viewport.l_AspectMode, 2);
    EXPECT_EQ(display->st_Viewport.f_Zoom, 1.0f);
    EXPECT_EQ(display->st_Lights.l_Capacity, 100);
    EXPECT_EQ(display->st_MatrixStack.uw_Capacity, 16);
    ASSERT_NE(display->pst_WorkBuffer, nullptr);
    // The work buffer points into itself, so a plain copy of it would still refer to the colours
    // of the original.
    EXPECT_EQ(display->pst_WorkBuffer->pul_ColorSource, display->pst_WorkBuffer->aul_Colors);
    EXPECT_EQ(display->pst_World, nullptr);
    EXPECT_EQ(display->ul_FrameCounter, 0u);
}

TEST_F(DisplayFixture, shouldFrameWithoutAWorldAsClearFogCameraFlip) {
    // Set by hand so that the check for 0 proves a reset and not merely the starting value.
    display->uc_ObjectPassStarted = 1;
    Display_BeginFrame(display);
    Display_EndFrame(display);
    EXPECT_EQ(driver.log, (Log{"Clear(3, 0)", "Request(1)", "SetCamera", "Flip"}));
    EXPECT_EQ(display->ul_FrameCounter, 1u);
    EXPECT_EQ(display->uc_ObjectPassStarted, 0) << "the object pass starts afresh every frame";
    EXPECT_EQ(display->st_MatrixStack.uw_Depth, 0);
    EXPECT_EQ(GFX_gpst_CurrentDisplay, display);
}

TEST_F(DisplayFixture, shouldClearDepthOnlyOnceWhenTheStateAsksForIt) {
    // The request lasts for one frame: the first BeginFrame clears with 2 and zeroes the state, so
    // the second is back to 3.
    display->ul_State = GFX_C_State_ClearDepthOnly;
    Display_BeginFrame(display);
    Display_BeginFrame(display);
    EXPECT_EQ(driver.Calls("Clear"), (Log{"Clear(2, 0)", "Clear(3, 0)"}));
    EXPECT_EQ(display->ul_State, 0u);
}

TEST_F(DisplayFixture, shouldEmptyTheLightListAndResetTheStackToTheCameraAtFrameBegin) {
    OBJ_tdst_GameObject *light = nullptr;
    // A null light is enough, as the test looks at the count alone. With the push after it, both
    // the list and the stack are off their starting values before the frame begins.
    LightList_Add(&display->st_Lights, light);
    MatrixStack_Push(&display->st_MatrixStack, &display->st_Camera.st_Matrix);
    Display_BeginFrame(display);
    EXPECT_EQ(display->st_Lights.l_Count, 0);
    EXPECT_EQ(display->st_MatrixStack.uw_Depth, 0);
    const MATH_tdst_Matrix &base = display->st_MatrixStack.ast_Matrices[0];
    // The base comes from the inverse camera matrix, which takes world positions into camera
    // space.
    EXPECT_FLOAT_EQ(base.T.y, display->st_Camera.st_InverseMatrix.T.y);
    EXPECT_FLOAT_EQ(base.T.z, display->st_Camera.st_InverseMatrix.T.z);
}

TEST_F(DisplayFixture, shouldStartUpThroughResetWithInitAndTheTextureReservation) {
    // No window is attached yet, so Reset goes through the full start-up before it reaches Reopen.
    EXPECT_EQ(Display_Reset(display, &g_window), 0);
    EXPECT_EQ(driver.log, (Log{"Init", "ReserveTextures(500, 150)", "Reopen"}));
    EXPECT_EQ(display->h_Window, &g_window);
    EXPECT_EQ(display->l_Width, 800);
    EXPECT_FLOAT_EQ(display->f_PixelScale, 255.0f / 800.0f);
}

TEST_F(DisplayFixture, shouldLeaveAResetDisplayWithoutAWorldWhenTheDriverDoesNotReopen) {
    Display_Reset(display, &g_window);
    Display_AttachWorld(display, &world);
    driver.Clear();
    EXPECT_EQ(Display_Reset(display, &g_window), 0);
    // Reopen answered 0 here, so the world ends up detached and its textures are not loaded; the
    // next test has it answer 1 and keeps the world.
    EXPECT_EQ(display->pst_World, nullptr);
    EXPECT_EQ(driver.log, (Log{"Reopen"})) << "a reset keeps the device: no Close, no Init";
}

TEST_F(DisplayFixture, shouldReattachTheWorldWhenTheDriverReopens) {
    Display_Reset(display, &g_window);
    Display_AttachWorld(display, &world);
    driver.reopenResult = 1;
    driver.Clear();
    EXPECT_EQ(Display_Reset(display, &g_window), 1);
    EXPECT_EQ(display->pst_World, &world);
    EXPECT_EQ(driver.log, (Log{"Reopen", "LoadWorldTextures"}));
}

TEST_F(DisplayFixture, shouldDetachAndSetUpTexturesAgainWhenTheAttachedWorldIsAttached) {
    EXPECT_EQ(Display_AttachWorld(display, &world), 1);
    EXPECT_EQ(Display_AttachWorld(display, &world), 1);
    EXPECT_EQ(driver.log, (Log{"LoadWorldTextures", "LoadWorldTextures"}));
    EXPECT_EQ(display->pst_World, &world);
    EXPECT_EQ(Display_DetachWorld(display), 1);
    EXPECT_EQ(display->pst_World, nullptr);
    // A null display is refused with 0, while a null world counts as success. A result of 1
    // therefore does not mean that a world is present.
    EXPECT_EQ(Display_AttachWorld(nullptr, &world), 0);
    EXPECT_EQ(Display_AttachWorld(display, nullptr), 1);
    EXPECT_EQ(driver.log.size(), 2u) << "no set-up without a world";
}

TEST_F(DisplayFixture, shouldReturnTheDriversFailureAndCloseOnDetach) {
    driver.initResult = -5;
    EXPECT_EQ(Display_AttachWindow(display, &g_window), -5);
    Display_AttachWorld(display, &world);
    driver.Clear();
    // Init failed earlier, yet detaching still closes the driver and lets go of the world as well
    // as the window.
    EXPECT_EQ(Display_DetachWindow(display), 0);
    EXPECT_EQ(driver.log, (Log{"Close"}));
    EXPECT_EQ(display->h_Window, nullptr);
    EXPECT_EQ(display->pst_World, nullptr);
}

TEST_F(DisplayFixture, shouldReattachingAWindowCloseTheOldDevice) {
    Display_AttachWindow(display, &g_window);
    driver.Clear();
    // The handle is the same as before; the old device is closed all the same, before Init runs
    // again.
    Display_AttachWindow(display, &g_window);
    EXPECT_EQ(driver.log, (Log{"Close", "Init", "ReserveTextures(500, 150)"}));
}

TEST(DisplayDefaults, shouldFillEverySlotAndAnswerZeroFromTheEmptyOnes) {
    DisplayData *display = Display_Create();
    EXPECT_EQ(Display_SetDefaultCallbacks(display), 1);
    // Reads the driver table as an array of pointers, which works only while DisplayDriver holds
    // nothing but function pointers. A slot added without a default then fails with its index.
    const auto *slots = reinterpret_cast<void *const *>(&display->st_Driver);
    for (size_t i = 0; i < sizeof(DisplayDriver) / sizeof(void *); ++i) EXPECT_NE(slots[i], nullptr) << "slot " << i;
    EXPECT_EQ(display->st_Driver.CreateContext(display), 0);
    EXPECT_EQ(display->st_Driver.Reopen(nullptr, display), 0);
    EXPECT_EQ(display->st_Driver.LoadSecondaryTexture(display, nullptr, nullptr, 3), 0);
    EXPECT_EQ(reinterpret_cast<void *>(display->st_Driver.SetMatrixAlt),
              reinterpret_cast<void *>(display->st_Driver.SetMatrix));
    Display_Destroy(display);
    EXPECT_EQ(GFX_gpst_CurrentDisplay, nullptr);
    // Null is accepted, so a caller need not check before destroying.
    Display_Destroy(nullptr);
}

} // namespace
