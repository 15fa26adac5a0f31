// The main loop and the order of work inside one frame.
//
// APP_MainLoop turns until the quit flag or an error code is set: it applies a
// pending world start, then runs APP_OneFrame. A frame pumps the window
// messages, updates the clock, applies a world reset request, builds the
// button mask, steps the menus and the engine (the engine only while not
// paused; a full-screen movie on the main thread replaces both), renders,
// records, updates the sound and the textures, checks the portals and the
// sound banks and flushes deferred destroys. Pausing enters at the start of a
// frame and leaves at its end, each at most once a frame. Main thread only.
#pragma once

#include <cstdint>

struct DisplayData;
class CGameMenuManager;
namespace plat { struct Window; }

using APP_EngineFrameCallback = void (*)(CGameMenuManager *menus);
using APP_RenderCallback = void (*)(plat::Window *window, DisplayData *display);
using APP_InputHookCallback = void (*)();

extern int32_t APP_gi_Quit;
extern int32_t APP_gi_Pause;
extern uint8_t APP_guc_PauseApplied;
extern int32_t APP_gi_RecorderStoppedByPause;
extern int32_t APP_gi_LoopRunning;
extern APP_EngineFrameCallback APP_gpfn_EngineFrame;
extern APP_RenderCallback APP_gpfn_Render;
extern APP_InputHookCallback APP_gpfn_InputHook;
extern bool APP_gb_ForceDisplayAttach; // the next APP_AttachDisplayWorld attaches again

void APP_MainLoop();
void APP_OneFrame();
void APP_RenderFrame(plat::Window *window, DisplayData *display);
void APP_AttachDisplayWorld(DisplayData *display);
void APP_InputHook();
