// A save point (SavePoint): a level script starts it; when its trigger
// message arrives it re-arms its checkpoint sector, drains the rewind
// budget, waits three frames and for the factory's checkpoint commit to be
// idle, then opens the interface's save-point box for its id (10 x tens +
// units), marks itself done (state 9, object flag 0x4000) and stops.
// Procedures take the save point first.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t SavePoint_C_StartKey = 0x3201001d;
constexpr uint32_t SavePoint_C_SetUpKey = 0x3201001c;
constexpr uint32_t SavePoint_C_TriggerTrackKey = 0x32010018;
constexpr uint32_t SavePoint_C_SequenceKey = 0x3201001f;
constexpr int32_t SavePoint_C_Done = 9, SavePoint_C_DoneFlag = 0x4000;

// State 1: the sequence may run (no context switch).
void SavePoint_fn_Start(OBJ_tdst_GameObject *savePoint);
void SavePoint_fn_IsDone(OBJ_tdst_GameObject *savePoint, int32_t *out);
// The sequence's steps: the sector re-armed; the save-point box opened.
void SavePoint_fn_BeginSave(OBJ_tdst_GameObject *savePoint);
void SavePoint_fn_RequestSave(OBJ_tdst_GameObject *savePoint);

int SavePoint_Start();
int SavePoint_SetUp();
int SavePoint_TriggerTrack();
int SavePoint_Sequence();
void SavePoint_RegisterTracks();
