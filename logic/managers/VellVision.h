// A vision spot (VellVision). Up to three spawners announce themselves
// (VellVision_fn_AddSpawner) and report their progress (message 2/555, the
// first float); as the combined progress passes 0.15, 0.2, 0.4, 0.6, 0.8
// and 1.0 the main track spawns one more stage object at the vision. Once
// complete and the hero walks in, the vision sends him in (2/241, 19),
// notifies the level's listeners, stops the rewind recorder, plays the
// second set of scripted paths, the vision movie, asks for a save, plays
// the first set of paths and hands back; it can be entered again. Its
// progress and flags are saved under the owner key. Procedures take the
// vision first.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

constexpr uint32_t VellVision_C_InitKey = 0x32002672, VellVision_C_ResetKey = 0x32002671;
constexpr uint32_t VellVision_C_MessageTrackKey = 0x32002670, VellVision_C_MainTrackKey = 0x32002673;
constexpr uint32_t VellVision_C_SaveKey = 0x32050167, VellVision_C_PutAwayKey = 0x320029cb;
// The sender model whose 110 re-arms the sector and goes to the save step.
constexpr uint32_t VellVision_C_RearmSenderModelKey = 0x320036c9;
constexpr uint32_t VellVision_C_CompleteSound = 0xf00500f5;
// Stage templates: stages 1 to 6, then stage 6's two extra objects.
constexpr uint32_t VellVision_C_StageTemplates[8] = {0x2e004bd3, 0x2e004bd4, 0x2e005667, 0x2e004bda,
                                                     0x2e00566d, 0x2e0124ae, 0x2e0056c3, 0x2e0124b5};
// Stage states (slot 29): waits at 1, 21, 4, 7, 10, 13; 17 when the six are out.
constexpr int32_t VellVision_C_StagesDone = 17;
// Vision states (slot 41).
constexpr int32_t VellVision_C_Waiting = 5, VellVision_C_Entered = 6, VellVision_C_PathsB = 7,
                  VellVision_C_Movie = 14, VellVision_C_AfterMovie = 15, VellVision_C_Save = 9,
                  VellVision_C_PathsA = 8, VellVision_C_HandBack = 13;
// Saved integer bits.
constexpr uint32_t VellVision_C_SavedComplete = 0x80000000u, VellVision_C_SavedStarted = 0x40000000u,
                   VellVision_C_SavedMovie = 0x20000000u, VellVision_C_SavedFirstVisit = 0x10000000u;
constexpr int32_t VellVision_C_OnePathFirst = 4, VellVision_C_FirstVisitDone = 0x10000000;

// A spawner announces itself: one more expected. The spawner's start calls
// it by its other name, the raise of its progress listener's word 9.
void VellVision_fn_AddSpawner(OBJ_tdst_GameObject *vision);
inline constexpr auto &FlagCounter_fn_Increment = VellVision_fn_AddSpawner;
void VellVision_fn_SaveState(OBJ_tdst_GameObject *vision);
void VellVision_fn_LoadState(OBJ_tdst_GameObject *vision);
// Every set spawner entry at 1.0 or more, once all are registered: as many
// entries set as expected, or all three.
void VellVision_fni_AllSpawnersDone(OBJ_tdst_GameObject *vision, int32_t *out);
// The set entries' progress summed over the expected count (0 when none is expected).
void VellVision_fnf_GetAverageProgress(OBJ_tdst_GameObject *vision, float *out);
// The spawner's entry; a new one takes the first empty entry; -1 when none
// is free. No spawner is traced and answers the first free entry, left empty.
void VellVision_fni_GetSpawnerIndex(OBJ_tdst_GameObject *vision, int32_t *out, OBJ_tdst_GameObject *spawner);
// Each makes its stage object(s) at the position when its word is empty.
void VellVision_fn_SpawnStage1(OBJ_tdst_GameObject *vision, const MATH_tdst_Vector *position);
void VellVision_fn_SpawnStage2(OBJ_tdst_GameObject *vision, const MATH_tdst_Vector *position);
void VellVision_fn_SpawnStage3(OBJ_tdst_GameObject *vision, const MATH_tdst_Vector *position);
void VellVision_fn_SpawnStage4(OBJ_tdst_GameObject *vision, const MATH_tdst_Vector *position);
void VellVision_fn_SpawnStage5(OBJ_tdst_GameObject *vision, const MATH_tdst_Vector *position);
void VellVision_fn_SpawnStage6(OBJ_tdst_GameObject *vision, const MATH_tdst_Vector *position);
// Grows stage 1's type-23 modifier over its first 1.5 s.
void VellVision_fn_AnimateStage1(OBJ_tdst_GameObject *vision);
// Destroys the stage objects and clears their words.
void VellVision_fn_DestroyStages(OBJ_tdst_GameObject *vision);
// One step of each path of a set; 1 when every set path is done.
void VellVision_fni_RunPathsA(OBJ_tdst_GameObject *vision, int32_t *out);
void VellVision_fni_RunPathsB(OBJ_tdst_GameObject *vision, int32_t *out);
// The hero meets the vision's volume and may enter a vision.
void VellVision_fni_IsHeroInside(OBJ_tdst_GameObject *vision, int32_t *out);
// Vision movie 10 x tens + units (none for tens 0); marks the movie played.
void VellVision_fn_PlayMovie(OBJ_tdst_GameObject *vision);
void VellVision_fni_IsMovieNotPlayed(OBJ_tdst_GameObject *vision, int32_t *out);
// Re-arms the linked sector (word 47).
void VellVision_fn_RearmSector(OBJ_tdst_GameObject *vision);
// With 0: the menus' save box for save point 10 x tens + units; anything else does nothing.
void VellVision_fn_RequestSave(OBJ_tdst_GameObject *vision, int32_t request);

int VellVision_Init();
int VellVision_Reset();
int VellVision_MessageTrack();
int VellVision_MainTrack();
int VellVision_Save();
int VellVision_PutAway();
void VellVision_RegisterTracks();
