// The hurting volume (IO_HurtVolume): while active it has the actor manager
// hurt every managed actor inside it, at most once a period. Its hurt
// message (IO_HurtVolume_fn_BuildHurtMessage, declared with the enemies'
// procedures in logic/combat/Enemy.h) carries the kind, the damage and the
// volume's position, or for kind 2 the centre of the grid cell under the
// actor. On and off come by its selectors, or 110/111 and codes 206/207.
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t IO_HurtVolume_C_MessageRow = AIModel_RowKey(780);
constexpr uint32_t IO_HurtVolume_C_HurtRow = AIModel_RowKey(781);
constexpr uint32_t IO_HurtVolume_C_InitRow = AIModel_RowKey(782);
constexpr uint32_t IO_HurtVolume_C_StartRow = AIModel_RowKey(783);
constexpr uint32_t IO_HurtVolume_C_SaveRow = AIModel_RowKey(784);

// 16 while active, else 0.
void IO_HurtVolume_fn_SaveState(OBJ_tdst_GameObject *volume);
void IO_HurtVolume_fn_LoadState(OBJ_tdst_GameObject *volume);

int IO_HurtVolume_MessageTrack();
int IO_HurtVolume_HurtTrack();
int IO_HurtVolume_InitTrack();
int IO_HurtVolume_StartTrack();
int IO_HurtVolume_SaveRow();
void IO_HurtVolume_RegisterTracks();
