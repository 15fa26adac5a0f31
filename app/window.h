// The main window "Vantor of Quellar", its display and its window procedure.
//
// The window is created once by start-up at the size of the game settings
// (borderless for full screen, captioned otherwise) and destroyed by shutdown;
// its destruction releases the display. The procedure turns activation into
// pause and resume, refuses close requests while the main loop is not running
// or text is being typed, forwards released keys to text entry, keeps the
// window at least 100 x 100 and hides the cursor over it. Main thread only.
#pragma once

#include <cstdint>

struct DisplayData;
namespace plat { struct Window; }

extern plat::Window *APP_gpo_MainWindow;   // the main window
extern plat::Window *APP_gpo_MainWindow2;  // always the same handle as APP_gpo_MainWindow
extern plat::Window *APP_gpo_RenderWindow; // the window handed to the render callback
extern DisplayData *APP_gpst_Display;
extern bool APP_gb_DisplayCreated;

void APP_CreateMainWindow();
void APP_CreateDisplay();
void APP_DestroyMainWindow();
intptr_t APP_WindowProc(plat::Window *window, unsigned message, uintptr_t wParam, intptr_t lParam);
// Handles every waiting window message and due timer; never blocks.
void APP_PumpMessages();
