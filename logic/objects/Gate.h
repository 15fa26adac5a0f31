// The opening gate (IO_Gate): shut, its collision object solid, until a
// start (110, or code 206) reaches its message track; it then opens once its
// current action is back to 0, and its collision object lets actors through.
// An optional footprint marks the grid under its bounding box. The open flag
// survives saving under its owner key.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t Gate_C_MessageKey = 0x3200258a;
constexpr uint32_t Gate_C_InitKey = 0x3200258b;
constexpr uint32_t Gate_C_FootprintKey = 0x3200258c;
constexpr uint32_t Gate_C_OpeningKey = 0x3200258d;
constexpr uint32_t Gate_C_SaveKey = 0x3200289a;

int Gate_InitTrack();
int Gate_FootprintTrack();
int Gate_MessageTrack();
int Gate_OpeningTrack();
int Gate_SaveTrack();
void Gate_fn_SaveState(OBJ_tdst_GameObject *gate);
// A saved flag other than 0 or 1 is refused (logged); the gate stays shut.
void Gate_fn_LoadState(OBJ_tdst_GameObject *gate);
void Gate_RegisterTracks();
