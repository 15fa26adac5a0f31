// What the kit's close and the world render call in the special effects and
// their three per-world lists (graphics/effects/effect.h).
#pragma once

struct WOR_tdst_World;

void Effect_FreeScratchGeometry();
// Name map: WOR_ClearEffectOwnerLinks = WOR_ResetEffectRoomMasks.
// Resets the room masks of the world's three effect lists.
void WOR_ResetEffectRoomMasks(WOR_tdst_World *world);
// Draws one of the world's effect lists: 0 the auto list (low, mode 0), 1 the
// keyed list (middle, the overlay pass, mode 1), 2 the high list (mode 2).
void Effect_DrawWorldList(WOR_tdst_World *world, int mode);
bool Effect_WorldListEmpty(WOR_tdst_World *world, int mode);
