// Not built: the option messages to the game and the menu sounds, until the menu messages and sounds are built. Option messages answer 0 and menu sounds play nothing (-1).
#include "menus/menus.h"

int MENU_PlaySound(int) { return -1; }

int MENU_SendOptionMsg2000(int) { return 0; }
int MENU_SendOptionMsg2001(int) { return 0; }
int MENU_SendOptionMsg2002(int) { return 0; }
int MENU_SendOptionMsg2006(int) { return 0; }
