// Not built: world effect lists, their scratch geometry and the shared text object. The lists are always empty and nothing is drawn or freed.
#include "graphics/effects.h"

void Effect_FreeScratchGeometry() {}
void TextObj_FreeShared() {}
void WOR_ResetEffectRoomMasks(WOR_tdst_World *) {}
void Effect_DrawWorldList(WOR_tdst_World *, int) {}
bool Effect_WorldListEmpty(WOR_tdst_World *, int) { return true; }
