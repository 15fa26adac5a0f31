// The save-point, save and quit message-box flows of the in-game interface
// model (not built yet: the stub table records the calls).
#pragma once

struct OBJ_tdst_GameObject;

// Shows the save-point box; its message id becomes the box state.
void SaveGameMessageBox_fn_Show(OBJ_tdst_GameObject *menus);
// Polls the save-point box on screen.
void fn_SaveGameProcess(OBJ_tdst_GameObject *menus);
// Poll the confirmation boxes for leaving without saving and for quitting.
void fn_ConfirmNoSaveMBProcess(OBJ_tdst_GameObject *menus);
void fn_ConfirmQuitMBProcess(OBJ_tdst_GameObject *menus);
// The save result track (polls the save status).
int Menus_SaveResultTrack();
