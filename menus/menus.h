// What the application shell calls in the menu library, the PC menu manager
// and the in-game menu manager, and what the in-game menus tell the front end.
#pragma once

#include "menus/frontend/MENU_GameMessages.h"
#include "menus/frontend/PCMenuManager.h"
#include "menus/ingame/CGameMenuManager.h"

#include <cstdint>

// The front end's side of the in-game pages and messages: an overlay page was
// asked to open (its handle), a base page's kind from its title, a message
// was shown (id, title, the number of answer texts).
// Name map: FE_NotifyPageOpened = MENU_OpenOverlayPage, FE_RegisterPageHandle = MENU_SetOverlayPageKindFromText.
void MENU_OpenOverlayPage(int page);
void MENU_SetOverlayPageKindFromText(const char *title, int page);
void MENU_OnOverlayMessage(uint16_t id, const char *title, int answers);

// Menu events from the input devices: a key event carries a special key in key
// (character 0) or a printable character in character (key 0); a mouse event
// carries the click kind (1 first button, 2 second) or, for a move, the buttons
// held (bit 0 first, bit 1 second), and a position word with x in the low and y
// in the high 16 bits, in the 640 x 480 menu space.
struct MNU_tdst_KeyEvent {
    uint32_t key;
    uint32_t character;
};
struct MNU_tdst_MouseEvent {
    uint32_t kind;
    uint32_t position;
};

// The application's calls into the page stack of the menu system
// (g_pMenuSystem); they do nothing while there is none.
void MNU_PageStack_Update(float frameDelta);
void MNU_PageStack_Render();
uint32_t MNU_PageStack_GetPageCount();
void MNU_PageStack_OnKeyDown(const MNU_tdst_KeyEvent &event);
void MNU_PageStack_OnKeyUp(const MNU_tdst_KeyEvent &event);
void MNU_PageStack_OnMouseDown(const MNU_tdst_MouseEvent &event);
void MNU_PageStack_OnMouseUp(const MNU_tdst_MouseEvent &event);
void MNU_PageStack_OnDoubleClick(const MNU_tdst_MouseEvent &event);
void MNU_PageStack_OnMouseMove(const MNU_tdst_MouseEvent &event);
void MNU_PageStack_SetCursor(uint32_t position);
uint32_t MNU_PageStack_GetCursor();
