// What the kit, the world render and world close and reset do with a world's
// three effect lists, reached through the engine's link.
#include "graphics/effects.h"
#include "graphics/effects/effect.h"
#include "graphics/graphic_object.h"

void WOR_ResetEffectRoomMasks(WOR_tdst_World *world) {
    for (int list = Effect_C_AutoList; list <= Effect_C_HighList; ++list)
        Effect_ResetType16Cache(Effect_WorldList(world, list));
}

void Effect_DrawWorldList(WOR_tdst_World *world, int mode) { Effect_RenderList(Effect_WorldList(world, mode), mode); }

bool Effect_WorldListEmpty(WOR_tdst_World *world, int mode) {
    SpecialEffect **list = Effect_WorldList(world, mode);
    return !list || !*list;
}

void GFX_DestroyWorldEffects(WOR_tdst_World *world, int mode) {
    for (int list = Effect_C_AutoList; list <= Effect_C_HighList; ++list)
        Effect_DestroyList(Effect_WorldList(world, list), mode);
}
