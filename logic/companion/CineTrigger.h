// The cinematic trigger (model CineTrigger): a placed object that turns a
// level message into a short camera sequence. Armed (state 0) it waits for
// its start message and delay, locks the hero and freezes the world when
// asked, then forces its target zone on the camera or starts its scripted
// path, or first shows the target from a placed camera; running (state 1) it
// waits for its end message (a path's end notice among them), optionally
// plays an end view or a timed hand-back, then gives the camera and the hero
// back and counts down its plays, saved under its owner key. Tracks run on
// the trigger; procedures take the trigger first.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t CineTrigger_C_InitKey = 0x030040c2, CineTrigger_C_MainKey = 0x030040c9;
constexpr uint32_t CineTrigger_C_MessageTrackKey = 0x320024ff, CineTrigger_C_SaveKey = 0x3200475e;
constexpr uint32_t CineTrigger_C_LoadKey = 0x3200666a, CineTrigger_C_RunKey = 0x55000113;

// Tracks (each returns 1000).
// An armed trigger (plays left, a target, a mode and an end kind of 0 or 1)
// gets a fresh message list, stamps its delay clock and goes to its main
// track; any other ends its track (a bad mode or end kind with a trace).
int CineTrigger_Init();
// States 0 (armed) and 1 (running).
int CineTrigger_MainTrack();
// States 2 to 7: pre-delay, hand-back, placed view, start after a special view, end view, wait for a kind-8 view.
int CineTrigger_RunTrack();
// Save requests while idle.
int CineTrigger_MessageTrack();
int CineTrigger_Save();
int CineTrigger_Load();

// Takes pending messages from the end until one is the start or end message
// of the key (accepted 1, its sender and values kept) or none is left.
void CineTrigger_fn_WaitMessage(OBJ_tdst_GameObject *trigger, int32_t *accepted, int32_t key);
// 1 once more than the delay has passed since the delay clock (word 9).
void CineTrigger_fn_IsDelayOver(OBJ_tdst_GameObject *trigger, int32_t *over, float delay);
// Every AI and animated object of world 0 out of the lists but the trigger,
// its target, the camera manager, the camera, its kept objects and the companion.
void CineTrigger_fn_FreezeWorld(OBJ_tdst_GameObject *trigger);
void CineTrigger_fn_ThawWorld(OBJ_tdst_GameObject *trigger);
// The plays left under the owner key (key -1: nothing).
void CineTrigger_fn_SaveState(OBJ_tdst_GameObject *trigger);
void CineTrigger_fn_LoadState(OBJ_tdst_GameObject *trigger);

// The model's rows of the compiled-function table.
void CineTrigger_RegisterTracks();
