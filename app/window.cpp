/*
 * Creates the main window and its display, then turns window messages into changes of the pause
 * and quit flags. Creation runs from settings to window to display, and the window is shown last.
 * After that the messages work through shared globals: activation changes APP_gi_Pause, a close
 * request raises APP_gi_Quit, and WM_DESTROY tears down the display that APP_CreateDisplay stored
 * in APP_gpst_Display.
 */
#include "app/window.h"

#include "app/game_settings.h"
#include "app/input/input_manager_pc.h"
#include "app/main_loop.h"
#include "app/video.h"
#include "graphics/display.h"
#include "graphics/display_links.h"
#include "menus/menus.h"
#include "platform/window.h"

#include <cstring>

plat::Window *APP_gpo_MainWindow = nullptr;
plat::Window *APP_gpo_MainWindow2 = nullptr;
plat::Window *APP_gpo_RenderWindow = nullptr;
DisplayData *APP_gpst_Display = nullptr;
bool APP_gb_DisplayCreated = false;

namespace {

constexpr int kMinimumClientSize = 100;

// The pause is lifted on activation unless a menu page is up, except the
// message box that confirms a save.
bool LiftPauseOnActivation() {
    PCMenuManager *menus = g_pPCMenuManager;
    // No menu manager counts as no menu, so the pause is lifted. With a page up, the box's name
    // must match the text below exactly.
    if (!menus || !menus->IsInMenu()) return true;
    return menus->IsShowingMessageBox() && std::strcmp(menus->GetMessageBoxName(), "SaveSucceded") == 0;
}

// Raises the quit flag and leaves destroying the window to APP_DestroyMainWindow. The result is 1
// when the request was taken and 0 when the loop is not running.
intptr_t CloseRequest() {
    if (!APP_gi_LoopRunning) return 0;
    APP_gi_Quit = 1;
    return 1;
}

// The live settings, or the defaults before any are read.
const GameSettingsMgr *LiveSettings() {
    static const GameSettingsMgr defaults;
    return g_pGameSettings ? g_pGameSettings : &defaults;
}

void GetResolution(int32_t *width, int32_t *height) {
    *width = LiveSettings()->GetWidth();
    *height = LiveSettings()->GetHeight();
}

} // namespace

void APP_CreateMainWindow() {
    const GameSettingsMgr *settings = LiveSettings();
    plat::WindowStyle style = settings->IsFullScreen() ? plat::WindowStyle::Borderless : plat::WindowStyle::Captioned;
    plat::Window *window =
        plat::CreateWindow("Vantor of Quellar", style, settings->GetWidth(), settings->GetHeight(), APP_WindowProc);
    APP_gpo_MainWindow = window;
    APP_gpo_MainWindow2 = window;
    APP_CreateDisplay();
    plat::ShowWindow(window);
}

void APP_CreateDisplay() {
    APP_gpo_RenderWindow = APP_gpo_MainWindow;
    // Set before Display_Create, so that the link is already in place if the graphics code asks
    // for the resolution while it builds the display.
    GFX_gst_AppLinks.pfnv_GetResolution = GetResolution;
    DisplayData *display = Display_Create();
    GFX_gpst_CurrentDisplay = display;
    APP_gpst_Display = display;
    if (!display) return; // the graphics kit reports its own failure
    Display_SetDefaultCallbacks(display);
    // The context is kept in the display because WM_DESTROY has to hand it back to the same
    // driver.
    display->p_DriverData = display->st_Driver.CreateContext(display);
    Display_Reset(display, APP_gpo_MainWindow);
    // The second capability word depends on the back buffer's format, known
    // only now that the device exists: read it again and make the shadow
    // targets it allows.
    if (g_pGameSettings) {
        g_pGameSettings->ReadCaps2();
        g_pGameSettings->CreateShadowTargets();
    }
    // Reached only with a display: after a failed creation the flag keeps its value and
    // APP_gpst_Display is null.
    APP_gb_DisplayCreated = true;
}

void APP_DestroyMainWindow() {
    if (!APP_gpo_MainWindow) return;
    plat::DestroyWindow(APP_gpo_MainWindow);
    APP_gpo_MainWindow = nullptr;
    APP_gpo_MainWindow2 = nullptr;
    APP_gpo_RenderWindow = nullptr;
}

intptr_t APP_WindowProc(plat::Window *window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case plat::WM_CREATE:
        APP_gpo_MainWindow = window;
        return plat::DefWindowProc(window, message, wParam, lParam);
    case plat::WM_DESTROY:
        // The driver and its context are reached through the display, so Display_Destroy comes
        // last. Clearing the pointer makes a second WM_DESTROY do nothing.
        if (DisplayData *display = APP_gpst_Display) {
            Display_DetachWindow(display);
            display->st_Driver.DestroyContext(display->p_DriverData);
            Display_Destroy(display);
            APP_gpst_Display = nullptr;
            APP_gb_DisplayCreated = false;
        }
        return 0;
    case plat::WM_PAINT: return 0;
    case plat::WM_ACTIVATEAPP:
        if (wParam) {
            // With a menu page up, the pause set on deactivation stays, yet video resumes and
            // input is reset all the same.
            if (LiftPauseOnActivation()) APP_gi_Pause = 0;
            VIDEO_Resume();
            if (g_pInputManager) g_pInputManager->Reset(false);
        } else {
            APP_gi_Pause = 1;
            VIDEO_Suspend();
        }
        return plat::DefWindowProc(window, message, wParam, lParam);
    case plat::WM_GETMINMAXINFO: {
        auto *limits = reinterpret_cast<plat::MinMaxInfo *>(lParam);
        limits->minTrackWidth = kMinimumClientSize;
        limits->minTrackHeight = kMinimumClientSize;
        return 0;
    }
    case plat::WM_KEYUP:
        if (g_pInputManager) g_pInputManager->ForwardKey(uint32_t(wParam));
        return plat::DefWindowProc(window, message, wParam, lParam);
    case plat::WM_SYSCOMMAND:
        if (wParam != plat::SC_CLOSE) return plat::DefWindowProc(window, message, wParam, lParam);
        // A close during text entry is swallowed here and leaves APP_gi_Quit as it was.
        if (g_pInputManager && g_pInputManager->IsTextEntry()) return 0;
        return CloseRequest();
    case plat::WM_CLOSE:
    case plat::WM_QUIT: return CloseRequest();
    case plat::WM_MOUSEMOVE: plat::HideCursor(); return 0;
    default: return plat::DefWindowProc(window, message, wParam, lParam);
    }
}

void APP_PumpMessages() { plat::PumpMessages(); }
