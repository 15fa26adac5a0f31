// The window procedure and the main window, compiled against stand-ins of the
// menus, the input manager, the movies and the graphics kit; the platform
// window is the real one (offscreen).
#include "app/window.h"

#include "app/game_settings.h"
#include "app/input/input_manager_pc.h"
#include "app/main_loop.h"
#include "app/video.h"
#include "graphics/display.h"
#include "graphics/display_links.h"
#include "menus/menus.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string> g_calls;
bool g_inMenu = false, g_showingBox = false, g_textEntry = false;
const char *g_boxName = "";
DisplayData g_display{};
// Only the address counts: CreateContext hands it out as the device handle and DestroyContext
// checks that the same one comes back.
int g_device;
void Call(const std::string &name) { g_calls.push_back(name); }
} // namespace

// Stand-ins.
int32_t APP_gi_Quit = 0;
int32_t APP_gi_Pause = 0;
int32_t APP_gi_LoopRunning = 0;
// Stays null in these tests; a call to either settings method below would still show up in the log
// as an extra entry.
GameSettingsMgr *g_pGameSettings = nullptr;
void GameSettingsMgr::ReadCaps2() { Call("ReadCaps2"); }
void GameSettingsMgr::CreateShadowTargets() { Call("CreateShadowTargets"); }
InputManagerPC *g_pInputManager = nullptr;
InputManagerPC::InputManagerPC() {}
InputManagerPC::~InputManagerPC() {}
void InputManagerPC::ForwardKey(unsigned key) { Call("ForwardKey " + std::to_string(key)); }
bool InputManagerPC::IsTextEntry() const { return g_textEntry; }
void InputManagerPC::Reset(bool) { Call("InputManagerPC::Reset"); }
void VIDEO_Suspend() { Call("VIDEO_Suspend"); }
void VIDEO_Resume() { Call("VIDEO_Resume"); }
PCMenuManager *g_pPCMenuManager = nullptr;
PCMenuManager::~PCMenuManager() = default;
bool PCMenuManager::IsInMenu() const { return g_inMenu; }
bool PCMenuManager::IsShowingMessageBox() const { return g_showingBox; }
const char *PCMenuManager::GetMessageBoxName() const { return g_boxName; }
DisplayData *GFX_gpst_CurrentDisplay = nullptr;
GFX_tdst_AppLinks GFX_gst_AppLinks = {};
DisplayData *Display_Create() { Call("Display_Create"); return &g_display; }
int Display_SetDefaultCallbacks(DisplayData *display) {
    Call("Display_SetDefaultCallbacks");
    // The lambda captures nothing and reaches g_device directly, because that variable lives at
    // namespace scope.
    display->st_Driver.CreateContext = [](DisplayData *) -> intptr_t {
        Call("CreateContext");
        return reinterpret_cast<intptr_t>(&g_device);
    };
    display->st_Driver.DestroyContext = [](intptr_t device) {
        // A wrong handle is logged under a different name, so the mismatch surfaces when the test
        // compares the log, with no assertion needed here.
        Call(device == reinterpret_cast<intptr_t>(&g_device) ? "DestroyContext" : "DestroyContext ?");
    };
    return 1;
}
int Display_Reset(DisplayData *, void *window) {
    // A null window gets the "?" entry, which breaks the expected creation sequence.
    Call(window ? "Display_Reset" : "Display_Reset ?");
    return 0;
}
int Display_DetachWindow(DisplayData *) {
    Call("Display_DetachWindow");
    return 1;
}
void Display_Destroy(DisplayData *) { Call("Display_Destroy"); }

namespace {

class WindowProc : public ::testing::Test {
protected:
    // Also called by hand at the top of each table row, so it has to restore whatever a row can
    // change: the log, the menu and text switches, and the three APP_gi_ flags.
    void SetUp() override {
        g_calls.clear();
        g_inMenu = g_showingBox = g_textEntry = false;
        g_boxName = "";
        g_pPCMenuManager = nullptr;
        // Every test gets its own fixture object, so the pointer must be set again to the current
        // m_input.
        g_pInputManager = &m_input;
        APP_gi_Quit = APP_gi_Pause = APP_gi_LoopRunning = 0;
    }
    // Calls the procedure directly with a null window and returns its result, so no window has to
    // exist for the message tests.
    intptr_t Send(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0) {
        return APP_WindowProc(nullptr, message, wParam, lParam);
    }
    InputManagerPC m_input;
    PCMenuManager m_menus;
};

TEST_F(WindowProc, shouldPauseOnDeactivationAndLiftItOnActivationByTheMenuRule) {
    struct Case {
        const char *name;
        bool menus, inMenu, box;
        const char *boxName;
        int pauseAfter;
    } cases[] = {
        {"no menu manager", false, false, false, "", 0},
        {"no page up", true, false, false, "", 0},
        {"save confirmed", true, true, true, "SaveSucceded", 0},
        {"another box", true, true, true, "QuitGame", 1},
        {"a page without box", true, true, false, "SaveSucceded", 1},
    };
    for (const Case &c : cases) {
        // Without this, the pause flag and the log of the previous row would leak into the next
        // one.
        SetUp();
        g_pPCMenuManager = c.menus ? &m_menus : nullptr;
        g_inMenu = c.inMenu;
        g_showingBox = c.box;
        g_boxName = c.boxName;
        // wParam 0 means the application loses activation, 1 that it regains it. The "another box"
        // row goes 0, 1, 1: the pause set here stays, because a page is up and its box is not
        // "SaveSucceded".
        Send(plat::WM_ACTIVATEAPP, 0);
        EXPECT_EQ(APP_gi_Pause, 1) << c.name;
        Send(plat::WM_ACTIVATEAPP, 1);
        EXPECT_EQ(APP_gi_Pause, c.pauseAfter) << c.name;
        // The same three calls are expected in every row, so video resumes and input is reset even
        // where the pause remains.
        EXPECT_EQ(g_calls, (std::vector<std::string>{"VIDEO_Suspend", "VIDEO_Resume", "InputManagerPC::Reset"})) << c.name;
    }
}

// Text entry blocks only the system command: SC_CLOSE while typing gives result 0 and quit 0,
// whereas WM_CLOSE in the same state gives 1 and 1.
TEST_F(WindowProc, shouldRefuseCloseRequestsOutsideTheLoopAndDuringTextEntry) {
    struct Case {
        const char *name;
        unsigned message;
        uintptr_t wParam;
        bool loopRunning, textEntry;
        intptr_t result;
        int quit;
    } cases[] = {
        {"desktop close during start-up", plat::WM_SYSCOMMAND, plat::SC_CLOSE, false, false, 0, 0},
        {"desktop close while running", plat::WM_SYSCOMMAND, plat::SC_CLOSE, true, false, 1, 1},
        {"desktop close while typing", plat::WM_SYSCOMMAND, plat::SC_CLOSE, true, true, 0, 0},
        {"close during shutdown", plat::WM_CLOSE, 0, false, false, 0, 0},
        {"close while typing", plat::WM_CLOSE, 0, true, true, 1, 1},
        {"quit signal while running", plat::WM_QUIT, 0, true, false, 1, 1},
        {"other system command", plat::WM_SYSCOMMAND, 0xF020, true, false, 0, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        APP_gi_LoopRunning = c.loopRunning;
        g_textEntry = c.textEntry;
        EXPECT_EQ(Send(c.message, c.wParam), c.result) << c.name;
        EXPECT_EQ(APP_gi_Quit, c.quit) << c.name;
    }
}

TEST_F(WindowProc, shouldForwardReleasedKeysAndKeepTheMinimumSize) {
    Send(plat::WM_KEYUP, 'A');
    // 'A' is 65 in ASCII, hence the number in the log entry.
    EXPECT_EQ(g_calls, std::vector<std::string>{"ForwardKey 65"});
    // Starts at zero so that the 100s checked below can only have been written by the procedure,
    // through the pointer passed in lParam.
    plat::MinMaxInfo limits{0, 0};
    EXPECT_EQ(Send(plat::WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&limits)), 0);
    EXPECT_EQ(limits.minTrackWidth, 100);
    EXPECT_EQ(limits.minTrackHeight, 100);
}

TEST_F(WindowProc, shouldCreateTheWindowWithItsDisplayAndReleaseTheDisplayOnDestruction) {
    APP_CreateMainWindow();
    ASSERT_NE(APP_gpo_MainWindow, nullptr);
    EXPECT_EQ(APP_gpo_MainWindow2, APP_gpo_MainWindow);
    EXPECT_EQ(APP_gpo_RenderWindow, APP_gpo_MainWindow);
    EXPECT_EQ(APP_gpst_Display, &g_display);
    EXPECT_EQ(GFX_gpst_CurrentDisplay, &g_display);
    // The value CreateContext returned must be kept in the display, since destruction has to pass
    // it back.
    EXPECT_EQ(g_display.p_DriverData, reinterpret_cast<intptr_t>(&g_device));
    EXPECT_TRUE(APP_gb_DisplayCreated);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Display_Create", "Display_SetDefaultCallbacks", "CreateContext",
                                                 "Display_Reset"}));
    // Drops the creation entries so the teardown order is compared on its own.
    g_calls.clear();
    APP_DestroyMainWindow();
    // The window is detached first, the context goes next and the display last; the plain
    // "DestroyContext" entry also proves that the handle matched.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Display_DetachWindow", "DestroyContext", "Display_Destroy"}));
    EXPECT_EQ(APP_gpst_Display, nullptr);
    EXPECT_EQ(APP_gpo_MainWindow, nullptr);
    APP_DestroyMainWindow(); // nothing left to destroy
}

} // namespace
