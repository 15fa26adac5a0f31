// The animation record; see ANIanim.h.
#include "engine/animation/ANIanim.h"

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIplayer.h"

ANI_tdst_Anim *ANI_ObjectAnim(const OBJ_tdst_GameObject *object) {
    return object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) && object->pst_Base
               ? static_cast<ANI_tdst_Anim *>(object->pst_Base->pst_Visual)
               : nullptr;
}

ANI_tdst_Anim *ANI_Create() {
    auto *anim = static_cast<ANI_tdst_Anim *>(Mem_AllocZeroed(sizeof(ANI_tdst_Anim)));
    anim->uw_CurrentAction = 0xFFFF;
    anim->uc_CurrentItem = 255;
    anim->uw_Target = 0xFFFF;
    for (uint32_t &key : anim->aul_FileKeys) key = 0xFFFFFFFF;
    return anim;
}

ACT_tdst_ActionPlayer *ACT_CreatePlayer(const OBJ_tdst_GameObject *object) {
    auto *player = static_cast<ACT_tdst_ActionPlayer *>(Mem_AllocZeroed(sizeof(ACT_tdst_ActionPlayer)));
    ANI_PlayerAllocChannels(&player->st_Player,
                            object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_EightChannels) ? 1 : 0);
    return player;
}

void ACT_InitPartialPlayer(ACT_tdst_ActionPlayer *player) {
    *player = {};
    ANI_PlayerAllocChannels(&player->st_Player, 0);
    player->uw_Action = 0xFFFF;
    player->uc_Item = 255;
}

void ACT_FreePlayer(ACT_tdst_ActionPlayer *player, int release) {
    if (!player) return;
    ANI_PlayerFreeChannels(&player->st_Player, release);
    Mem_Free(player);
}
