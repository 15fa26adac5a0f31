/*
 * Translates SDL events into window messages and runs window timers from the same pump. The first
 * window created starts video and the last one destroyed stops it. PumpMessages handles the
 * waiting events first, showing each to the hooks before translating it, and then fires the due
 * timers. Windows, timers and hooks live in file-wide lists without locks, and callbacks may
 * change them in the middle of a pump, so the pump works on copies where it calls out.
 */
#include "platform/window.h"

#include "platform/driver_allocations.h"
#include "platform/msgbox.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat {

struct Window {
    SDL_Window *sdl;
    WindowProc proc;
};

namespace {

// Window and id together identify a timer. due is a time in SDL ticks, in milliseconds; the first
// pump at or after it fires the timer.
struct Timer {
    Window *window;
    uintptr_t id;
    uint32_t period;
    uint64_t due;
    TimerProc proc;
};

// In order of creation; the front one receives scripted keys.
std::vector<Window *> g_windows;
std::vector<Timer> g_timers;
std::vector<EventHook> g_hooks;
bool g_videoUp = false;
bool g_desktop = false;

// The virtual key of a released key: the keys text entry uses and the function keys.
uintptr_t VirtualKeyOf(SDL_Keycode key) {
    // SDL's letter codes are lower-case ASCII and virtual keys are upper-case: SDLK_c, 99, becomes
    // 'C', 67.
    if (key >= SDLK_a && key <= SDLK_z) return uintptr_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return uintptr_t('0' + (key - SDLK_0));
    // The function keys are consecutive in both numberings, so F5 gives 0x74.
    if (key >= SDLK_F1 && key <= SDLK_F12) return uintptr_t(0x70 + (key - SDLK_F1));
    static const struct {
        SDL_Keycode key;
        uintptr_t vk;
    } table[] = {
        {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},      {SDLK_RETURN, 13},   {SDLK_ESCAPE, 27}, {SDLK_SPACE, 32},
        {SDLK_PAGEUP, 33},   {SDLK_PAGEDOWN, 34}, {SDLK_END, 35},     {SDLK_HOME, 36},   {SDLK_LEFT, 37},
        {SDLK_UP, 38},       {SDLK_RIGHT, 39},   {SDLK_DOWN, 40},     {SDLK_INSERT, 45}, {SDLK_DELETE, 46},
        {SDLK_LSHIFT, 16},   {SDLK_RSHIFT, 16},  {SDLK_LCTRL, 17},    {SDLK_RCTRL, 17},  {SDLK_LALT, 18},
        {SDLK_RALT, 18},     {SDLK_PAUSE, 19},   {SDLK_PRINTSCREEN, 44},
    };
    for (const auto &row : table)
        if (row.key == key) return row.vk;
    // Other keys give 0, and their WM_KEYUP is still sent with that value.
    return 0;
}

Window *WindowOf(uint32_t windowId) {
    // SDL answers null for an id it no longer knows. No listed window has a null sdl, so the
    // search then finds nothing and Send drops the message.
    SDL_Window *sdl = SDL_GetWindowFromID(windowId);
    for (Window *window : g_windows)
        if (window->sdl == sdl) return window;
    return nullptr;
}

void Send(Window *window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (window) window->proc(window, message, wParam, lParam);
}

void SendKeyUp(Window *window, const SDL_Event &event) {
    Send(window, WM_KEYUP, VirtualKeyOf(event.key.keysym.sym), 0);
}

int DesktopDialog(const char *text, const char *caption, unsigned type) {
    static const struct {
        unsigned set;
        int count;
        int ids[3];
        const char *names[3];
    } sets[] = {
        {MB_OK, 1, {IDOK}, {"OK"}},
        {MB_OKCANCEL, 2, {IDOK, IDCANCEL}, {"OK", "Cancel"}},
        {MB_ABORTRETRYIGNORE, 3, {IDABORT, IDRETRY, IDIGNORE}, {"Abort", "Retry", "Ignore"}},
        {MB_YESNOCANCEL, 3, {IDYES, IDNO, IDCANCEL}, {"Yes", "No", "Cancel"}},
        {MB_YESNO, 2, {IDYES, IDNO}, {"Yes", "No"}},
        {MB_RETRYCANCEL, 2, {IDRETRY, IDCANCEL}, {"Retry", "Cancel"}},
    };
    // The button ids are the message-box answers themselves, so the id SDL reports can be returned
    // directly. A button set not in the table falls back to the single OK button.
    unsigned set = type & MB_BUTTONS_MASK;
    const auto *row = &sets[0];
    for (const auto &candidate : sets)
        if (candidate.set == set) row = &candidate;
    SDL_MessageBoxButtonData buttons[3];
    // When the index lies beyond the row's buttons, as with a second default on a lone OK, no
    // button is tied to the return key.
    int defaultIndex = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    for (int i = 0; i < row->count; ++i)
        buttons[i] = {Uint32(i == defaultIndex ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0), row->ids[i],
                      row->names[i]};
    Uint32 flags = (type & MB_ICON_MASK) == MB_ICONERROR     ? SDL_MESSAGEBOX_ERROR
                   : (type & MB_ICON_MASK) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                                             : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData data{flags, nullptr, caption, text, row->count, buttons, nullptr};
    int answer = 0;
    return SDL_ShowMessageBox(&data, &answer) == 0 ? answer : 0;
}

bool StartVideo() {
    if (g_videoUp) return true;
    const char *forced = std::getenv("SDL_VIDEODRIVER");
    bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    // An SDL_VIDEODRIVER that is set but empty counts as no choice. The hint has to come before
    // SDL_InitSubSystem, which picks the driver.
    if (!(forced && *forced) && !display) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Closing the window is a request to the game, never an automatic quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    [[maybe_unused]] DriverAllocations loading;
#ifdef VANTOR_SANITIZE
    PinGlDriver();
#endif
    // g_videoUp stays false on failure, so the next CreateWindow tries again.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    // Asks which driver is really running, since SDL may have made the choice itself.
    const char *driver = SDL_GetCurrentVideoDriver();
    g_desktop = driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    if (g_desktop) SetMessageBoxDialog(DesktopDialog);
    g_videoUp = true;
    return true;
}

// Video stops with the last window, so that its drivers release what they hold.
void StopVideo() {
    if (!g_videoUp) return;
    // Undoes the registration from StartVideo, so later message boxes no longer come to
    // DesktopDialog.
    SetMessageBoxDialog(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    g_videoUp = false;
    g_desktop = false;
}

// A window ready for OpenGL when the driver offers it, else a plain one.
SDL_Window *CreateSdlWindow(const char *title, int width, int height, Uint32 flags) {
    [[maybe_unused]] DriverAllocations loading;
    PrepareOpenGLAttributes(); // some drivers fix the context's configuration with the window
    SDL_Window *sdl = SDL_CreateWindow(title, 0, 0, width, height, flags | SDL_WINDOW_OPENGL);
    return sdl ? sdl : SDL_CreateWindow(title, 0, 0, width, height, flags);
}

// The style a window was given, kept with it (offset by one: no data is null).
constexpr const char *kStyleData = "vantor.style";
void RememberStyle(SDL_Window *window, WindowStyle style) {
    SDL_SetWindowData(window, kStyleData, reinterpret_cast<void *>(uintptr_t(style) + 1));
}

} // namespace

void PrepareOpenGLAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The device's targets, the back buffer included, are textures with their own depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

Window *CreateWindow(const char *title, WindowStyle style, int width, int height, WindowProc proc) {
    if (!proc || !StartVideo()) return nullptr;
    // The window stays hidden until ShowWindow, leaving time to set its minimum size first.
    Uint32 flags = SDL_WINDOW_HIDDEN | (style == WindowStyle::Borderless ? SDL_WINDOW_BORDERLESS : 0);
    SDL_Window *sdl = CreateSdlWindow(title, width, height, flags);
    if (!sdl) return nullptr;
    RememberStyle(sdl, style);
    Window *window = new Window{sdl, proc};
    // Listed before WM_CREATE is sent, so that events arriving while the procedure handles it
    // already find their window.
    g_windows.push_back(window);
    Send(window, WM_CREATE, 0, 0);
    // Zeros mean no minimum; a procedure that ignores the message leaves SDL's setting untouched.
    MinMaxInfo limits{0, 0};
    Send(window, WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&limits));
    if (limits.minTrackWidth > 0 || limits.minTrackHeight > 0)
        SDL_SetWindowMinimumSize(sdl, limits.minTrackWidth, limits.minTrackHeight);
    return window;
}

void ShowWindow(Window *window) {
    if (!window) return;
    SDL_ShowWindow(window->sdl);
    // Sent directly, so the first paint does not wait for an expose event from the pump.
    Send(window, WM_PAINT, 0, 0);
}

void DestroyWindow(Window *window) {
    if (!window) return;
    // The procedure still sees a complete window here. Timers are removed afterwards, which also
    // catches any it starts while handling the message.
    Send(window, WM_DESTROY, 0, 0);
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(), [window](const Timer &t) { return t.window == window; }),
                   g_timers.end());
    g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), window), g_windows.end());
    SDL_DestroyWindow(window->sdl);
    delete window;
    // Comes last, because the SDL window has to be destroyed before its video subsystem shuts
    // down.
    if (g_windows.empty()) StopVideo();
}

intptr_t DefWindowProc(Window *, unsigned, uintptr_t, intptr_t) { return 0; }

SDL_Window *SdlWindowOf(Window *window) { return window ? window->sdl : nullptr; }

void GetWindowPosition(SDL_Window *window, int &x, int &y) {
    x = y = 0;
    if (window) SDL_GetWindowPosition(window, &x, &y);
}

void SetWindowStyle(SDL_Window *window, WindowStyle style) {
    if (!window) return;
    RememberStyle(window, style);
    SDL_SetWindowBordered(window, style == WindowStyle::Captioned ? SDL_TRUE : SDL_FALSE);
}

WindowStyle GetWindowStyle(SDL_Window *window) {
    // Captioned, 1, is kept as 2 and read back as 1. Null means that no style was remembered, and
    // SDL's border flag decides below; a null window answers Captioned.
    if (void *kept = window ? SDL_GetWindowData(window, kStyleData) : nullptr)
        return WindowStyle(reinterpret_cast<uintptr_t>(kept) - 1);
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS) ? WindowStyle::Borderless
                                                                          : WindowStyle::Captioned;
}

void DeliverScriptedKey(const SDL_Event &event) {
    // A key-down is ignored because the pump has no message for it either.
    if (event.type == SDL_KEYUP && !g_windows.empty()) SendKeyUp(g_windows.front(), event);
}

void PumpMessages() {
    if (!g_videoUp) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Hooks may add or remove hooks, so the loop runs over a copy; a change takes effect from
        // the next event.
        for (EventHook hook : std::vector<EventHook>(g_hooks)) hook(event);
        switch (event.type) {
        case SDL_WINDOWEVENT: {
            Window *window = WindowOf(event.window.windowID);
            switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED: Send(window, WM_ACTIVATEAPP, 1, 0); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: Send(window, WM_ACTIVATEAPP, 0, 0); break;
            // Only passes the request on: the window stays open until DestroyWindow is called.
            case SDL_WINDOWEVENT_CLOSE: Send(window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
            case SDL_WINDOWEVENT_EXPOSED: Send(window, WM_PAINT, 0, 0); break;
            default: break;
            }
            break;
        }
        case SDL_KEYUP: SendKeyUp(WindowOf(event.key.windowID), event); break;
        case SDL_MOUSEMOTION: Send(WindowOf(event.motion.windowID), WM_MOUSEMOVE, 0, 0); break;
        case SDL_QUIT:
            // The copy keeps the loop valid when a procedure destroys its own window and so
            // shortens g_windows.
            for (Window *window : std::vector<Window *>(g_windows)) Send(window, WM_QUIT, 0, 0);
            break;
        default: break;
        }
    }
    uint64_t now = SDL_GetTicks64();
    // An index is used because a procedure may add timers and make the vector reallocate.
    for (size_t i = 0; i < g_timers.size(); ++i) {
        if (now < g_timers[i].due) continue;
        // Counted from now, so missed periods are not made up: with period 100 and due 1000, a
        // pump at 1350 fires once and sets 1450. It is set before the call, so a procedure that
        // restarts its own timer keeps the new time.
        g_timers[i].due = now + g_timers[i].period;
        Timer timer = g_timers[i]; // the procedure may set or kill timers
        // The time is cut to 32 bits and wraps after about 49.7 days; due itself stays 64-bit.
        timer.proc(timer.window, WM_TIMER, timer.id, uint32_t(now));
    }
}

void SetTimer(Window *window, uintptr_t id, uint32_t periodMs, TimerProc proc) {
    if (!window || !proc) return;
    uint64_t due = SDL_GetTicks64() + periodMs;
    // An existing timer is replaced in place, with a full new period before it fires, so window
    // and id stay unique.
    for (Timer &timer : g_timers)
        if (timer.window == window && timer.id == id) {
            timer = {window, id, periodMs, due, proc};
            return;
        }
    g_timers.push_back({window, id, periodMs, due, proc});
}

void KillTimer(Window *window, uintptr_t id) {
    // Killing a timer that does not exist changes nothing.
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(),
                                  [window, id](const Timer &t) { return t.window == window && t.id == id; }),
                   g_timers.end());
}

void AddEventHook(EventHook hook) {
    // A hook is listed once however often it is added, so it sees an event once and one removal is
    // enough.
    if (hook && std::find(g_hooks.begin(), g_hooks.end(), hook) == g_hooks.end()) g_hooks.push_back(hook);
}

void RemoveEventHook(EventHook hook) { g_hooks.erase(std::remove(g_hooks.begin(), g_hooks.end(), hook), g_hooks.end()); }

void HideCursor() {
    // Has no effect before video starts, so it belongs after the first CreateWindow.
    if (g_videoUp) SDL_ShowCursor(SDL_DISABLE);
}

bool HasDesktop() { return g_desktop; }

} // namespace plat
