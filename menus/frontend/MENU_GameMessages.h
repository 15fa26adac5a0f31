// The front end's messages to the game and its menu sounds. Every message is
// a script message with id 50 (menu code in its first integer, parameter in
// its second, the target in its second object) posted to the object that owns
// the in-game menu manager's current page; that owner is remembered for later
// sends and sounds, and forgotten when the in-game menus remove its objects.
// Without a target nothing is sent (the send answers 0); a menu sound then
// plays on no object. Sends answer 1 when the message was posted.
#pragma once

#include <cstdint>

constexpr int32_t MENU_C_MessageId = 50;
constexpr int32_t MENU_C_NewGameKey = 0x0B0044C9;
constexpr int32_t MENU_C_FrontEndMapKey = 0x0E00016C;

// The game texts the overlay titles and messages are compared with, and the
// save-point names.
constexpr int32_t MENU_C_OverlayTexts = 0x0B00411F;
constexpr int32_t MENU_C_MainMenuTexts = 0x0B0041D2;
constexpr int32_t MENU_C_SavePointNames = 0x0B004F7D;

int MENU_SendNewGameMsg();
int MENU_SendSpecialLoadMsg(int map);
int MENU_SendCreditsMsg();
int MENU_SendQuitMsg();
int MENU_SendRetryMsg();
int MENU_SendLoadGameMsg(int save);
// save -1: a new save.
int MENU_SendSaveGameMsg(int save);
int MENU_SendSaveClosedMsg();
// The game-option messages: 2000 and 2001 (flag), 2002 (level), 2006 (flag).
int MENU_SendOptionMsg2000(int flag);
int MENU_SendOptionMsg2001(int flag);
int MENU_SendOptionMsg2002(int level);
int MENU_SendOptionMsg2006(int flag);

// The handle of the last overlay page that asked for a front-end page (-1 none).
extern int MENU_gi_LastOverlayPage;

// The in-game menus removed the objects of an owner (0: all of them).
void MENU_ForgetTarget(int32_t owner);

// The answer to the shown overlay message: kept as the result value and
// handed to the in-game menu manager's current page.
void MENU_SetFrontEndAnswer(int value);

// Name map: FE_OnLoadResult = MENU_LoadResult, FE_OnSaveResult = MENU_SaveResult.
// The outcome of a load or save the scripts asked for, polled until it
// answers 1: the failure (or success) box is shown first and answered.
int MENU_LoadResult();
int MENU_SaveResult(bool success);

// The menu sounds: 0 hover, 1 click, 2 quit confirmed, 3 quit asked, 4 save
// succeeded, 5 spare. Answers the play handle, 0 with sound off, or the
// voice still playing when a voice would talk over another.
int MENU_PlaySound(int sound);
// A script played a voice: menu voices wait for it.
void MENU_SetLastVoiceHandle(int handle);
int MENU_GetLastVoiceHandle();
