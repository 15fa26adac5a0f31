// The game window, its message pump and its timers, over SDL2.
//
// The window layer speaks in window messages, as the game's window procedure
// expects: SDL's window, focus, keyboard and mouse events are turned into the
// few messages below and handed to the procedure given at creation. Every SDL
// event is first offered to the registered event hooks (the input layer reads
// its devices through one), whatever happens to it afterwards.
//
// Window timers fire only from PumpMessages, each at most once per pump, never
// from another thread: a main thread stuck in a frame stops every timer.
//
// Video starts on the first CreateWindow. Without a display (no DISPLAY and no
// WAYLAND_DISPLAY) and without SDL_VIDEODRIVER, the offscreen driver is chosen,
// so the same program runs headless. On a desktop driver, message boxes become
// SDL dialogs. Main thread only.
#pragma once

#include <cstdint>

union SDL_Event;
struct SDL_Window;

namespace plat {

struct Window;

// Messages and their parameters.
constexpr unsigned WM_CREATE = 0x0001;
constexpr unsigned WM_DESTROY = 0x0002;
constexpr unsigned WM_PAINT = 0x000F;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_QUIT = 0x0012;        // the process was asked to end (a signal)
constexpr unsigned WM_ACTIVATEAPP = 0x001C; // wParam 1 activated, 0 deactivated
constexpr unsigned WM_GETMINMAXINFO = 0x0024; // lParam: MinMaxInfo *
constexpr unsigned WM_KEYUP = 0x0101;       // wParam: virtual key
constexpr unsigned WM_SYSCOMMAND = 0x0112;  // wParam: SC_CLOSE for a close request of the desktop
constexpr unsigned WM_TIMER = 0x0113;       // wParam: timer id
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr uintptr_t SC_CLOSE = 0xF060;

struct MinMaxInfo {
    int minTrackWidth;
    int minTrackHeight;
};

using WindowProc = intptr_t (*)(Window *window, unsigned message, uintptr_t wParam, intptr_t lParam);
using TimerProc = void (*)(Window *window, unsigned message, uintptr_t id, uint32_t time);
using EventHook = void (*)(const SDL_Event &event);

enum class WindowStyle { Borderless, Captioned };

// Creates a hidden window whose client area is width x height at (0, 0); sends
// WM_CREATE, then WM_GETMINMAXINFO to learn the minimum size. Null on failure.
Window *CreateWindow(const char *title, WindowStyle style, int width, int height, WindowProc proc);
void ShowWindow(Window *window);
// Sends WM_DESTROY, then destroys the window and its timers.
void DestroyWindow(Window *window);
intptr_t DefWindowProc(Window *window, unsigned message, uintptr_t wParam, intptr_t lParam);
SDL_Window *SdlWindowOf(Window *window);
// The OpenGL context attributes the renderer's device needs (a 4.5
// compatibility context, double-buffered, no window depth); every window is
// made with them.
void PrepareOpenGLAttributes();
// Where the window's client area sits on the screen.
void GetWindowPosition(SDL_Window *window, int &x, int &y);
// Gives the window the style of a display mode: borderless (full screen) or
// with a caption. GetWindowStyle answers the style last given (at creation
// or here), also on drivers that draw no borders (offscreen); a window made
// elsewhere answers the style SDL reports.
void SetWindowStyle(SDL_Window *window, WindowStyle style);
WindowStyle GetWindowStyle(SDL_Window *window);

// Handles every waiting event and due timer; never blocks.
void PumpMessages();
// Hands a key event of the input script to the windows as the pump hands a
// real one (its key-up as WM_KEYUP), without the event hooks: the script
// feeds the input layer itself. A scripted event names no window, so it goes
// to the first.
void DeliverScriptedKey(const SDL_Event &event);

// Starts or restarts the timer id of the window; KillTimer stops it.
void SetTimer(Window *window, uintptr_t id, uint32_t periodMs, TimerProc proc);
void KillTimer(Window *window, uintptr_t id);

void AddEventHook(EventHook hook);
void RemoveEventHook(EventHook hook);

void HideCursor();

// True once video runs on a real desktop (not offscreen or dummy).
bool HasDesktop();

} // namespace plat
