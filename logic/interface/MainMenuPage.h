// The title map's front page (MainMenuPage): resets the script state for a
// new game, holds the level table (126 entries: name, map, entry), builds
// the title screen's pages through the menus model's page procedures (the
// page object owns them, so the front end's commands come to it), sets the
// title scene (fixed camera, menu music, fade-in) and answers the commands
// (message id 50: kind, parameter): new game, load a saved game, start a
// level-table entry, play an intro movie, the option messages. Track 0 runs
// the message track, track 3 the load list or the load wait. Procedures take
// the page object first.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t MainMenuPage_C_StartUp1Key = 0x0b0044d9;
constexpr uint32_t MainMenuPage_C_StartUp2Key = 0x0b0044da;
constexpr uint32_t MainMenuPage_C_StartKey = 0x0b0044dc;
constexpr uint32_t MainMenuPage_C_FadeInKey = 0x0b004509;
constexpr uint32_t MainMenuPage_C_MessageTrackKey = 0x0b0044d6;
constexpr uint32_t MainMenuPage_C_IdleKey = 0x0b0044e2;
constexpr uint32_t MainMenuPage_C_LoadListKey = 0x0b004f85;
constexpr uint32_t MainMenuPage_C_StorageWatchKey = 0x0b00b398;
constexpr uint32_t MainMenuPage_C_LoadWaitKey = 0x0b004f87;
constexpr uint32_t MainMenuPage_C_ShutdownKey = 0x0b0044db;

// The level table's size and the map a new game starts in (its last entry).
constexpr int32_t MainMenuPage_C_Levels = 126;
constexpr uint32_t MainMenuPage_C_NewGameMap = 0x0b00a848;
// The map the button sequence leads to, and its entry.
constexpr uint32_t MainMenuPage_C_SequenceMap = 0x310424b6;
constexpr int32_t MainMenuPage_C_SequenceEntry = 0x31042501;
// Global-state words a new game keeps across the world instance's reset.
constexpr int32_t MainMenuPage_C_KeptWords[18] = {63, 2, 74, 60, 0, 68, 76, 56, 65, 70, 73, 1, 3, 44, 54, 47, 38, 39};

// Eight presses of the sequence's buttons while button 10 is held change to
// the sequence map; a gap of more than 1.5 s starts it again. Watches only
// while no overlay message shows and the camera's cinematic value is 0.
void MainMenuPage_fn_WatchButtonSequence(OBJ_tdst_GameObject *page);
// Entry n's list element (an item, kept in the level table) with its text
// element linked; out the text element.
void MainMenuPage_fn_CreateElementPair(OBJ_tdst_GameObject *page, int32_t *element, int32_t n);
// Row 0-2 of the save rows display (effect 82) shown with the picture.
void MainMenuPage_fn_ShowSaveRow(OBJ_tdst_GameObject *page, int32_t row, int32_t picture);
// The load-map pages of entries first.. first + count - 1, 30 a page in two
// columns of 15, each entry named by the level table and sending kind 1001
// with its number; out the first page's handle.
void MainMenuPage_fn_BuildLoadMapPage(OBJ_tdst_GameObject *page, int32_t *firstPage, int32_t count, int32_t first,
                                      float top, float rowStep);

int MainMenuPage_StartUp1();
int MainMenuPage_StartUp2();
int MainMenuPage_StartTrack();
int MainMenuPage_FadeInTrack();
int MainMenuPage_MessageTrack();
int MainMenuPage_IdleTrack();
int MainMenuPage_LoadListTrack();
int MainMenuPage_StorageWatchTrack();
int MainMenuPage_LoadWaitTrack();
int MainMenuPage_Shutdown();
void MainMenuPage_RegisterTracks();
