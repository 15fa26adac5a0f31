#include "graphics/effects.h"

void Effect_FreeScratchGeometry() {}
void TextObj_FreeShared() {}
void WOR_ResetEffectRoomMasks(WOR_tdst_World *) {}
void Effect_DrawWorldList(WOR_tdst_World *, int) {}
bool Effect_WorldListEmpty(WOR_tdst_World *, int) { return true; }
