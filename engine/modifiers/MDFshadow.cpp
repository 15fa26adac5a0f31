// The shadow modifier (see MDFshadow.h).
#include "engine/modifiers/MDFshadow.h"

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "graphics/pc/shadow_mgr.h"
#include "graphics/textures/texture_list.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

// Keeps shadow records on one linked list from creation to destruction and walks it for the
// frame's marking and for texture use. A record goes from MDF_Shadow_Create, which links it and
// asks the shadow manager for a state, through MDF_Shadow_Load, which fills in the stored values,
// to MDF_Shadow_Destroy, which gives everything back. Between these calls an l_Texture other than
// -1 stands for one reference that the record has to release.
MDF_tdst_ShadowData *MDF_gpst_ShadowList = nullptr;

namespace {

constexpr uint32_t kControlRegistered = 0x1, kControlNotDrawn = 0x4;

// The values go by position, so a field added to or moved in MDF_tdst_ShadowData must be matched
// here.
const MDF_tdst_ShadowData kDefaults = {MDF_C_Shadow_DefaultFlags,
                                       BIG_C_NoKey,
                                       1.0f,
                                       1.0f,
                                       -1,
                                       nullptr,
                                       nullptr,
                                       2.0f,
                                       0,
                                       0,
                                       {0.0f, 0.0f, 0.0f},
                                       1.0f,
                                       0,
                                       0};

void Unlink(MDF_tdst_ShadowData *data) {
    // Walking the links rather than the records lets the head be replaced like any other link; a
    // record that is not listed changes nothing.
    for (MDF_tdst_ShadowData **link = &MDF_gpst_ShadowList; *link; link = &(*link)->pst_Next) {
        if (*link != data) continue;
        *link = data->pst_Next;
        return;
    }
}

} // namespace

void MDF_Shadow_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source) {
    auto *data = static_cast<MDF_tdst_ShadowData *>(Mem_AllocZeroed(sizeof(MDF_tdst_ShadowData)));
    modifier->p_Data = data;
    *data = source ? *static_cast<const MDF_tdst_ShadowData *>(source) : kDefaults;
    // A copied record releases the texture on its own later, so it needs a reference of its own.
    if (source && data->l_Texture != -1) TEX_List_IncRef(int16_t(data->l_Texture));
    // Copying the source brought its owner and its list link along, so both are set after the
    // copy.
    data->pst_Owner = owner;
    data->pst_Next = MDF_gpst_ShadowList;
    MDF_gpst_ShadowList = data;
    g_ShadowMgr.CreateShadow(owner, &data->ul_Colour);
}

uint32_t MDF_Shadow_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    const uint32_t layout = LOA_IsStreaming() ? MDF_C_Shadow_StreamedPayloadBytes : MDF_C_Shadow_PayloadBytes;
    // Checked once for the whole layout, before any field is changed.
    if (LOA_Remaining(cursor) < layout) {
        MDF_RefusePayload(cursor, "shadow payload shorter than its layout");
        return MDF_Consumed(cursor, start);
    }
    auto *data = static_cast<MDF_tdst_ShadowData *>(modifier->p_Data);
    // The fields marked as not in the stream make up the difference between the layouts: three
    // words and three bytes, 15 in all, and 68 - 15 = 53.
    LOA_ReadULong(cursor, LOA_C_NotInStream);
    data->ul_Flags = LOA_ReadULong(cursor, 0) & ~MDF_C_Shadow_ClearedAtLoad;
    data->ul_TextureKey = LOA_ReadULong(cursor, 0);
    data->f_Param1 = LOA_ReadFloat(cursor, 0);
    data->f_Param2 = LOA_ReadFloat(cursor, 0);
    LOA_ReadULong(cursor, 0); // the stored texture number means nothing here
    LOA_ReadULong(cursor, LOA_C_NotInStream);
    LOA_ReadULong(cursor, LOA_C_NotInStream);
    data->f_Param3 = LOA_ReadFloat(cursor, 0);
    data->ul_Colour = LOA_ReadULong(cursor, 0);
    data->ul_Param4 = LOA_ReadULong(cursor, 0);
    LOA_ReadVector(cursor, &data->st_Param, 0);
    data->f_Param5 = LOA_ReadFloat(cursor, 0);
    data->ul_Param6 = LOA_ReadULong(cursor, 0);
    data->uc_Param7 = LOA_ReadUChar(cursor, 0);
    LOA_ReadData(cursor, nullptr, 3, LOA_C_NotInStream);
    // A copied or already loaded record may hold a texture; its reference goes back before the new
    // one is stored.
    if (data->l_Texture != -1) TEX_List_Release(int16_t(data->l_Texture));
    data->l_Texture = -1;
    if (data->ul_TextureKey != 0 && data->ul_TextureKey != BIG_C_NoKey) {
        const int16_t index = TEX_List_AddTexture(data->ul_TextureKey, false);
        // The index is kept only when the reference was taken, so Destroy never releases one that
        // was not.
        if (index >= 0 && TEX_List_IncRef(index)) data->l_Texture = index;
    }
    return MDF_Consumed(cursor, start);
}

void MDF_Shadow_Destroy(MDF_tdst_Modifier *modifier) {
    auto *data = static_cast<MDF_tdst_ShadowData *>(modifier->p_Data);
    // p_Data is cleared at the end, so a second call stops here.
    if (!data) return;
    if (data->l_Texture != -1) TEX_List_Release(int16_t(data->l_Texture));
    Unlink(data);
    // The state goes before the record is freed, because CreateShadow was given the address of the
    // colour inside it.
    g_ShadowMgr.FreeShadow(data->pst_Owner);
    Mem_Free(data);
    modifier->p_Data = nullptr;
}

void MDF_Shadow_StepAll() {
    for (MDF_tdst_ShadowData *data = MDF_gpst_ShadowList; data; data = data->pst_Next) {
        const OBJ_tdst_GameObject *owner = data->pst_Owner;
        if (!owner || !(owner->ul_ControlFlags & kControlRegistered) || (owner->ul_ControlFlags & kControlNotDrawn) ||
            !(data->ul_Flags & MDF_C_Shadow_Cast))
            continue;
        g_ShadowMgr.MarkForClear(data->pst_Owner);
    }
}

void MDF_Shadow_MarkUsedTexturesAll(uint8_t *usedTextures) {
    // Entries are only set, so marks made by others stay; the array needs room for every index in
    // use.
    for (const MDF_tdst_ShadowData *data = MDF_gpst_ShadowList; data; data = data->pst_Next)
        if (data->l_Texture != -1) usedTextures[data->l_Texture] = 1;
}
