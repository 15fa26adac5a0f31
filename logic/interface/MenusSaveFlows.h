// The save-point, save and quit message-box flows of the in-game interface
// model (Menus, object 0x0e0001f6). A save point opens the save-point box
// for its id (a x 10 + b): ids below 100 and 244 have two buttons (save, do
// not save) and fade out first, the others a third that replays the vision
// movie of the id. Saving opens the front end's save page, whose command 20
// writes the save; the result track waits for the result box to be closed.
// Not saving asks for a confirmation. Every path ends in the message track's
// fade and resume (box states -5, -6). The answers are the front end's:
// 0 none yet, 1 to 3 the button, 0x10000 no box, 0x20000 another box.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t Menus_C_SaveListTrackKey = 0x0b00b896;
constexpr uint32_t Menus_C_SaveListFillTrackKey = 0x0b004f81;
constexpr uint32_t Menus_C_SaveListWatchTrackKey = 0x0b00b3a9;

// Pauses and starts the save-point box's sequence for the id a x 10 + b;
// refused (traced) while an overlay message shows.
void SaveGameMessageBox_fn_Open(OBJ_tdst_GameObject *menus, int32_t a, int32_t b);
// Shows the save-point box; its message id becomes the box state.
void SaveGameMessageBox_fn_Show(OBJ_tdst_GameObject *menus);
// Polls the save-point box on screen.
void fn_SaveGameProcess(OBJ_tdst_GameObject *menus);
// Poll the confirmation boxes for leaving without saving and for quitting.
void fn_ConfirmNoSaveMBProcess(OBJ_tdst_GameObject *menus);
void fn_ConfirmQuitMBProcess(OBJ_tdst_GameObject *menus);
// The fade around the boxes: the type-25 effect of key 14 made anew.
void Menus_fn_BoxFade(OBJ_tdst_GameObject *menus, float fadeIn, float fadeOut, float hold);
// The save result track (polls the save status), and the console save
// list's tracks: reset the input and wait for the storage, fill the rows
// and open the save page, then watch for the storage to go.
int Menus_SaveResultTrack();
int Menus_SaveListTrack();
int Menus_SaveListFillTrack();
int Menus_SaveListWatchTrack();
