// The set-up sequence (IO_SetupSequence): stages a small scene of up to 15
// slots, each an object that plays an action (kind 1), plays its event
// tracks (kind 2) or has its script started by a message (kind 3), with
// sounds, an effect copy and five particle emitters. It shows its initial
// arrangement, starts once when told (110 or level event 206), waits for the
// slots that must be waited for, then applies its end arrangement and
// remembers that it completed: a completed set-up is restored straight into
// its end arrangement, without sounds or messages.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t Setup_C_InitKey = 0x320028a6;
constexpr uint32_t Setup_C_StartUpKey = 0x320028a7;
constexpr uint32_t Setup_C_WaitKey = 0x320028a8;
constexpr uint32_t Setup_C_MessageKey = 0x320028aa;
constexpr uint32_t Setup_C_SaveKey = 0x320028ac;
constexpr uint32_t Setup_C_RewindKey = 0x3204b0fa;

// Sends the target a cleared message {id, int1} from the set-up, at once
// when the delay is 0, else after it; nothing when the id is 0.
void Setup_fn_SendMessage(OBJ_tdst_GameObject *setup, OBJ_tdst_GameObject *target, int32_t id, int32_t int1,
                          float delay);
// The saved integer is the done flag; a save while the wait track runs and
// the set-up saves while running stores 1. A saved value other than 0 or 1
// is refused (logged) and the set-up counts as not done.
void Setup_fn_SaveState(OBJ_tdst_GameObject *setup);
void Setup_fn_LoadState(OBJ_tdst_GameObject *setup);
void Setup_fn_ApplyInitial(OBJ_tdst_GameObject *setup, int32_t restoring);
// The end arrangement; restoring leaves out sounds, messages and the kind-3 starts.
void Setup_fn_Finish(OBJ_tdst_GameObject *setup, int32_t restoring);
// Every slot with an object counts as finished and the sequence finishes.
void Setup_fn_Stop(OBJ_tdst_GameObject *setup);
// The start: the active slots play, the inactive kind-3 slots get their
// start message, the start sounds play, the effect copy is made and the
// emitters take their running switch.
void Setup_fn_Activate(OBJ_tdst_GameObject *setup);
// The one-shot start: once, and only while not done, the set-up activates
// and its wait track goes on track 2.
void fn_StartOnce(OBJ_tdst_GameObject *setup);

int Setup_InitTrack();
int Setup_StartUpTrack();
int Setup_WaitTrack();
int Setup_MessageTrack();
int Setup_SaveTrack();
int Setup_RewindTrack();
void Setup_RegisterTracks();
