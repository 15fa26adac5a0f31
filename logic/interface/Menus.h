// The in-game interface model (Menus, object 0x0e0001f6): takes the front
// end's and the page items' commands (message id 50: kind, parameter),
// freezes and resumes the game around the pause menu and the message boxes,
// fades the pause overlay, plays the interface's samples and state voices,
// and keeps the options word of GlobalState in step with the option pages.
// Procedures take the menus object first; track 3 is the model's working
// track (pause fades, sound page, text sequence), track 2 its per-frame
// interface track.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Function keys of the model's tracks.
constexpr uint32_t Menus_C_MessageTrackKey = 0x08000f2b;
constexpr uint32_t Menus_C_FrameTrackKey = 0x0e000144;          // with the pause button
constexpr uint32_t Menus_C_FrameTrackNoPauseKey = 0x0b004309;   // without it
constexpr uint32_t Menus_C_SoundPageTrackKey = 0x0b017311;
constexpr uint32_t Menus_C_TextSequenceTrackKey = 0x0b00a6e5;
constexpr uint32_t Menus_C_PauseFadeInTrackKey = 0x0b01d62a;
constexpr uint32_t Menus_C_PauseFadeOutTrackKey = 0x0b01d628;
constexpr uint32_t Menus_C_StatePageFadeInTrackKey = 0x0b01d62c;
constexpr uint32_t Menus_C_SaveResultTrackKey = 0x0b004f83;
// Construction: the pages and message layouts, then the items' actions and
// the effects (ending on the interface tracks); the shutdown removes them.
constexpr uint32_t Menus_C_StartUpTrackKey = 0x0b00432b;
constexpr uint32_t Menus_C_StartUpActionsTrackKey = 0x0e000142;
constexpr uint32_t Menus_C_ShutdownTrackKey = 0x0b004306;

// The menu overlay object: it owns the message-box layouts.
constexpr uint32_t Menus_C_OverlayObjectKey = 0x0b0044f7;

// The front end's and the page items' command message.
constexpr int32_t Menus_C_CommandMessage = 50;
// Interface off (the per-frame track without the pause button) and on.
constexpr int32_t Menus_C_InterfaceOffMessage = 111, Menus_C_InterfaceOnMessage = 110;

// Pause and resume: time factor 1.0 and a time pause, world 0's objects
// disabled, the HUD deactivated, the rewind recording paused, sound groups 1
// and 2 paused; resume undoes each.
void Interface_fn_PauseGame(OBJ_tdst_GameObject *menus);
void Interface_fn_ResumeGame(OBJ_tdst_GameObject *menus);
// Pauses and starts the overlay fade-in, which opens the pause page.
void Interface_fn_OpenPauseMenu(OBJ_tdst_GameObject *menus);
// Closes the pause page and starts the fade-out, which resumes the game.
void Interface_fn_ClosePauseMenu(OBJ_tdst_GameObject *menus);
// Leaves the pause before a map change: only the time pause is released.
void Interface_fn_AbortPause(OBJ_tdst_GameObject *menus);
// Chooses and plays the voice that comments the game's state.
void Interface_fn_PlayStateVoice(OBJ_tdst_GameObject *menus);
// The handle of a playing interface voice (sample voice, else state voice), or -1.
void Interface_fn_GetPlayingVoice(OBJ_tdst_GameObject *menus, int32_t *out);
void Interface_fn_StopMusicSample(OBJ_tdst_GameObject *menus);
void Interface_fn_LowerSampleVoice(OBJ_tdst_GameObject *menus);
// Shows or hides the pause overlay; instant 0 moves its opacity a sixth a frame.
void Menus_fn_UpdatePauseOverlay(OBJ_tdst_GameObject *menus, int32_t instant);
void Menus_fn_UpdateInputSetting(OBJ_tdst_GameObject *menus);
// The game-over state page: opens it now when the pause menu is open, else
// pauses and fades it in.
void Menus_fn_OpenStatePage(OBJ_tdst_GameObject *menus);

// The options word (GlobalState's mi_OptionsWord): packing rebuilds bits
// from the settings, unpacking applies them.
void Menus_fn_PackOptionsWord(OBJ_tdst_GameObject *menus);
void Menus_fn_PackLanguage(OBJ_tdst_GameObject *menus);
void Menus_fn_PackControllerOption(OBJ_tdst_GameObject *menus);
void Menus_fn_PackOption200(OBJ_tdst_GameObject *menus, int32_t *out);
void Menus_fn_PackVolumes(OBJ_tdst_GameObject *menus);
void Menus_fn_PackAllOptions(OBJ_tdst_GameObject *menus);
void Menus_fn_StoreOptionsForSave(OBJ_tdst_GameObject *menus);
void Menus_fn_UnpackGameOptions(OBJ_tdst_GameObject *menus);
void Menus_fn_UnpackControllerOption(OBJ_tdst_GameObject *menus);
void Menus_fn_UnpackTutorials(OBJ_tdst_GameObject *menus);
void Menus_fn_UnpackVolumes(OBJ_tdst_GameObject *menus);
void Menus_fn_UnpackOptionsWord(OBJ_tdst_GameObject *menus);
// Group volume by level 0..9 (below 1 -96 dB, above 8 0 dB); ok 1 inside 0..9.
void Menus_fn_SetGroupVolumeLevel(OBJ_tdst_GameObject *menus, int32_t group, int32_t level, int32_t *ok);
void Menus_fn_GetGroupVolumeLevel(OBJ_tdst_GameObject *menus, int32_t group, int32_t *level);
// Drawing of the option rows.
void Menus_fn_ShowGameOptions(OBJ_tdst_GameObject *menus);
void Menus_fn_ShowControllerOption(OBJ_tdst_GameObject *menus);
void Menus_fn_ShowTutorialToggle(OBJ_tdst_GameObject *menus);
void Menus_fn_ShowLanguage(OBJ_tdst_GameObject *menus);
void Menus_fn_ShowVolumeGauges(OBJ_tdst_GameObject *menus);
void Menus_fn_ShowExtraOptionFlags(OBJ_tdst_GameObject *menus);
// Text slots 0..6 from the text reference of the slot strings.
void Menus_fn_RefreshTextSlots(OBJ_tdst_GameObject *menus);
// A page-wide reaction of the action and the select sound, fired by the
// accept button; the pair's two fire by the message layouts' two conditions.
void Menus_fn_CreatePageItem(OBJ_tdst_GameObject *menus, int32_t *element, int32_t owner, int32_t action, int32_t page);
void Menus_fn_CreatePageItemPair(OBJ_tdst_GameObject *menus, int32_t *element, int32_t owner, int32_t action1,
                                 int32_t action2, int32_t page);

int Menus_MessageTrack();
int Menus_FrameTrack();
int Menus_FrameTrackNoPause();
int Menus_SoundPageTrack();
int Menus_TextSequenceTrack();
int Menus_PauseFadeInTrack();
// The fade-then-page track's own name (its words: mi_FadeEffectKey, mi_PageIndex).
inline constexpr auto &FadePage_OpenWhenFaded = Menus_PauseFadeInTrack;
int Menus_PauseFadeOutTrack();
int Menus_StatePageFadeInTrack();
int Menus_StartUpTrack();
int Menus_StartUpActionsTrack();
int Menus_ShutdownTrack();
void Menus_RegisterTracks();
