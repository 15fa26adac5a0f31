// The start-up sequence (StartupSequence), the game's first script: it lays
// out the five message-box layouts of the in-game menu manager (message
// slots 0-4, owned by the menu overlay object), lowers a black curtain,
// waits for the front end's start-up results (profiles, options), plays the
// intro movies and requests the title map. It carries its own copies of the
// page-item procedures (against its block) and the options procedures that
// apply the options word of GlobalState. Procedures take the object first.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Function keys of the model's tracks. The last four replace one another on
// the current track.
constexpr uint32_t StartupSequence_C_LayoutsKey = 0x0b015ce1;
constexpr uint32_t StartupSequence_C_CurtainKey = 0x0b015ce2;
constexpr uint32_t StartupSequence_C_WaitResultKey = 0x0b015cec;
constexpr uint32_t StartupSequence_C_ResultBranchKey = 0x0b018ddd;
constexpr uint32_t StartupSequence_C_ProfilesKey = 0x0b015cef;
constexpr uint32_t StartupSequence_C_MoviesKey = 0x0b015cf0;
constexpr uint32_t StartupSequence_C_IdleKey = 0xb2001d18;

// The title map the sequence ends on, as requested and checkpoint map.
constexpr uint32_t StartupSequence_C_TitleMap = 0x0e00016c;
// The intro movies A to E the sequence requests by name.
extern const char *const StartupSequence_gasz_Movies[5];

// The options word applied whole: volumes, game options, the controller
// option, the tutorials and the language.
void Menus_fn_ApplyOptionsWord(OBJ_tdst_GameObject *startup);
// The language of the options word; when it is set the text slots are
// written again from the model's text reference.
void Menus_fn_UnpackLanguage(OBJ_tdst_GameObject *startup);

int StartupSequence_LayoutsTrack();
int StartupSequence_CurtainTrack();
int StartupSequence_WaitResultTrack();
int StartupSequence_ResultBranchTrack();
int StartupSequence_ProfilesTrack();
int StartupSequence_MoviesTrack();
int StartupSequence_IdleTrack();
void StartupSequence_RegisterTracks();
