// The animation record of an animated object (identity 0x2) and its players:
// creation, duplication, reset and release, skeletons taken, borrowed and
// returned.
#pragma once

#include "engine/animation/ANIstruct.h"

struct WOR_tdst_World;

ANI_tdst_Anim *ANI_Create();
// A zeroed player with eight channels for an object with identity
// 0x10000000, else one.
ACT_tdst_ActionPlayer *ACT_CreatePlayer(const OBJ_tdst_GameObject *object);
// Zeroes the partial player: one channel, action 0xFFFF, item 255.
void ACT_InitPartialPlayer(ACT_tdst_ActionPlayer *player);
// Frees a player's channels (releasing their lists with release) and the record.
void ACT_FreePlayer(ACT_tdst_ActionPlayer *player, int release);
