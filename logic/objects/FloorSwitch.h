// The floor switch: a plate set into the floor that goes down while the
// hero, the companion or another object stands on it, telling up to five
// targets (id 2: 206 pressed, 250 released, 207 reset, 251 all answered;
// +4 the object that pressed it) and the registry's listeners. It stays
// down until a target asks for a reset (207), then rises. Its level data
// puts the initialisation on track 2: it puts the message track on track 0
// and hands its own track to the plate track (an active plate) or clears
// it. Procedures take the plate first.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t FloorSwitch_C_InitKey = 0x08001389;
constexpr uint32_t FloorSwitch_C_MessageKey = 0x08001388;
constexpr uint32_t FloorSwitch_C_PlateKey = 0x080013cd;
constexpr uint32_t FloorSwitch_C_DeactivationKey = 0x640006e1;
constexpr uint32_t FloorSwitch_C_SaveRowKey = 0x320476d0;

// Answers, occupants (4 bits each, held to 15), reset request and disabled flag.
void FloorSwitch_fn_SaveState(OBJ_tdst_GameObject *plate);
// A plate saved with something on it comes back down, without a new press.
void FloorSwitch_fn_LoadState(OBJ_tdst_GameObject *plate);

int FloorSwitch_InitTrack();
int FloorSwitch_MessageTrack();
int FloorSwitch_PlateTrack();
int FloorSwitch_DeactivationTrack();
int FloorSwitch_SaveRow();
void FloorSwitch_RegisterTracks();
