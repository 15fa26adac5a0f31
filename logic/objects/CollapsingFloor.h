// The collapsing floor (CollapsingFloor): one object driving up to 25 groups
// of up to 10 floor pieces. An armed group waits for the hero (or the
// companion) to step on one of its pieces (it tells him 700), shakes for
// its time while someone stands on it, then falls: each piece accelerates
// down to the ground its ray found at start-up (128 below when the ray
// missed) and may spin; landed groups may hide. Message 110 triggers every
// armed group. The grid is marked over each group (134) and again where it
// lands (128). Which groups fell is saved; a reload puts them straight at
// their landing places. The level data runs the initialisation once on
// track 2 (it puts the message track on track 0 and becomes the group track
// once started) and the resynchronisation where it wants.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t CollapsingFloor_C_InitKey = 0x080013e7;
constexpr uint32_t CollapsingFloor_C_MessageKey = 0x080013e8;
constexpr uint32_t CollapsingFloor_C_GroupKey = 0x080013e9;
constexpr uint32_t CollapsingFloor_C_ResyncKey = 0x32003475;
constexpr uint32_t CollapsingFloor_C_SaveKey = 0x320017a0;
constexpr uint32_t CollapsingFloor_C_SaveKeyB = 0x32034337;

// One bit per group (the first the highest), set when the group was triggered.
void CollapsingFloor_fn_SaveState(OBJ_tdst_GameObject *floor);
void CollapsingFloor_fn_LoadState(OBJ_tdst_GameObject *floor);
// The piece at its initial position raised by its wobble at this time.
void CollapsingFloor_fn_WobblePiece(OBJ_tdst_GameObject *floor, int32_t group, int32_t piece);
// Object flag 8 on (on not 0) or off on every piece of the group.
void CollapsingFloor_fn_SetGroupFlag8(OBJ_tdst_GameObject *floor, int32_t group, int32_t on);

int CollapsingFloor_InitTrack();
int CollapsingFloor_MessageTrack();
int CollapsingFloor_GroupTrack();
int CollapsingFloor_ResyncTrack();
int CollapsingFloor_SaveTrack();
void CollapsingFloor_RegisterTracks();
