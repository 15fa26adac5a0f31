// Not built: the option messages to the game, the save and load result steps and the menu sounds, until the menu messages, front-end pages and sounds are built. Option messages answer 0, result steps answer 1 (done) and menu sounds play nothing (-1).
#include "menus/menus.h"

int MENU_PlaySound(int) { return -1; }

int MENU_SaveResult(int) { return 1; }
int MENU_LoadResult() { return 1; }

int MENU_SendOptionMsg2000(int) { return 0; }
int MENU_SendOptionMsg2001(int) { return 0; }
int MENU_SendOptionMsg2002(int) { return 0; }
int MENU_SendOptionMsg2006(int) { return 0; }
