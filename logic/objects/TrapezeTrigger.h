// The trapeze trigger (IO_TrapezeTrigger): an object an actor hangs from.
// The moment the hero or the companion is attached to it as its child it
// fires once: a sound, maybe a rewind drain and the hero's controls taken,
// up to four event tracks, level events to up to ten targets and the
// broadcast of its event number. Message 119 fires it without a rider, with
// the companion named in the messages and no broadcast. A stop on a fired
// trigger plays its reset tracks, tells the targets of kind 2 (207) and
// makes it usable again. The level data runs the initialisation on track 2
// (it becomes the trigger track and puts the message track on track 0).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t IO_TrapezeTrigger_C_InitKey = 0x080015a9;
constexpr uint32_t IO_TrapezeTrigger_C_MessageKey = 0x080015a8;
constexpr uint32_t IO_TrapezeTrigger_C_TriggerKey = 0x080015aa;
constexpr uint32_t IO_TrapezeTrigger_C_DeactivationKey = 0x3200115c;

// Kept flag (bit 0), fired (bit 1) and state (bits 16 up) with the position, under the owner key.
void IO_TrapezeTrigger_fn_SaveState(OBJ_tdst_GameObject *trigger);
void IO_TrapezeTrigger_fn_LoadState(OBJ_tdst_GameObject *trigger);

int IO_TrapezeTrigger_InitTrack();
int IO_TrapezeTrigger_MessageTrack();
int IO_TrapezeTrigger_TriggerTrack();
int IO_TrapezeTrigger_DeactivationTrack();
void IO_TrapezeTrigger_RegisterTracks();
