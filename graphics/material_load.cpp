// The file loaders of single and multi-materials, with the conversions of
// older versions; see material.h.
#include "base/log.h"
#include "base/memory/allocator.h"
#include "graphics/color.h"
#include "graphics/material.h"
#include "graphics/textures/texture_list.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

namespace {

// Reads materials and multi-materials from a load cursor and brings layers of older versions to
// the current flag layout. Material_Load takes the fixed words in stream order, then follows the
// layer chain, in which each record begins by telling whether another one follows. Reads are
// checked through the cursor's failure flag before a result is handed out. Textures are taken at
// once, while the sub-materials of a multi-material are only queued by key.
constexpr uint32_t kNoKey = 0xFFFFFFFF;
constexpr uint32_t kVersion1Length = 64; // a version-1 file this long has the reserved word
constexpr float kAlphaRefWiden = 1.0119047f; // 252 to 254

void Skip(LOA_tdst_Cursor *cursor, int words) {
    for (int i = 0; i < words; ++i) LOA_ReadULong(cursor, LOA_C_NotInStream);
}

void Refuse(const char *kind, const char *why) {
    LOG_Printf("%s %08X refused: %s\n", kind, LOA_GetCurrentRefKey(), why);
}

// Adds the texture only when the key is not listed yet, and takes one use either way, so two
// layers with the same key share an index and hold two uses.
int16_t TakeTexture(uint32_t key) {
    const TEX_tdst_Texture *known = TEX_List_FindByKey(key);
    const int16_t index = known ? known->w_Index : TEX_List_AddTexture(key, false);
    TEX_List_IncRef(index);
    return index;
}

uint32_t ConvertLayerFlags(uint32_t flags, uint32_t *anim, uint32_t version, uint32_t materialFlags) {
    if (version <= 4) {
        uint32_t blend = (flags >> MAT_C_Layer_BlendModeShift) & 0xF;
        // Modes above 2 move down by one: 3 becomes 2 and 15 becomes 14, while 0 to 2 stay.
        if (blend > 2) flags = (flags & ~(0xFu << MAT_C_Layer_BlendModeShift)) | (--blend << MAT_C_Layer_BlendModeShift);
        uint32_t mode = (flags >> 12) & 0xF;
        // Of the old four-bit mode, 9 becomes 7 and the others keep their low three bits.
        if (mode == 9) mode = 7;
        flags = (flags & ~0xF000u) | ((mode & 7) << MAT_C_Layer_ColorModeShift);
    }
    if (version <= 5) {
        const uint32_t reference = uint32_t(float((flags >> 22) & 0xFC) * kAlphaRefWiden);
        *anim = (*anim & 0x00FFFFFF) | (reference << MAT_C_Anim_AlphaRefShift);
    }
    if (materialFlags & MAT_C_NoDepthWrite) flags |= MAT_C_Layer_NoDepthWrite;
    return flags;
}

// One layer record; null (the texture untouched) when the file ends in it.
MaterialLayer *ReadLayer(LOA_tdst_Cursor *cursor, uint32_t version, uint32_t materialFlags, bool *more) {
    *more = LOA_ReadUShort(cursor, 0) != 0;
    const uint16_t params = LOA_ReadUShort(cursor, 0);
    const uint32_t flags = LOA_ReadULong(cursor, 0);
    const uint32_t u = LOA_ReadULong(cursor, 0), v = LOA_ReadULong(cursor, 0);
    uint32_t anim = version >= 3 ? LOA_ReadULong(cursor, 0) & ~MAT_C_Anim_FrameMask : 0;
    const uint32_t key = LOA_ReadULong(cursor, 0);
    // Tested before the allocation and the texture, so a cut-off record leaves nothing to undo.
    if (cursor->b_Failed) return nullptr;
    auto *layer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
    layer->uw_Params = params;
    layer->ul_Flags = ConvertLayerFlags(flags, &anim, version, materialFlags);
    layer->ul_UWord = u;
    layer->ul_VWord = v;
    layer->ul_Anim = anim;
    layer->w_Texture = TakeTexture(key);
    return layer;
}

} // namespace

GraphicObject *Material_Load(const GraphicObject *, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *, uint32_t version) {
    Material *material = Material_Create(GRO_C_TypeMaterial);
    Skip(cursor, 2);
    material->ul_Diffuse = LOA_ReadULong(cursor, 0);
    if (version <= 3) material->ul_Diffuse = Color_Lerp(0, material->ul_Diffuse, 0.5f);
    Skip(cursor, 2);
    material->ul_Flags = LOA_ReadULong(cursor, 0);
    // The word is read even when it is replaced, to keep the cursor in step; ReadLayer needs the
    // final value.
    if (version <= 1) material->ul_Flags = MAT_C_OldFlags;
    bool more = LOA_ReadULong(cursor, 0) != 0;
    LOA_ReadULong(cursor, 0); // render flags: computed below
    if (version >= 2 || (version == 1 && GFX_gul_LastFileSize == kVersion1Length)) Skip(cursor, 1);
    MaterialLayer **tail = &material->pst_FirstLayer;
    while (more && !cursor->b_Failed) {
        *tail = ReadLayer(cursor, version, material->ul_Flags, &more);
        // A failed read returns null and ends the loop through the cursor's flag.
        if (*tail) tail = &(*tail)->pst_Next;
    }
    if (cursor->b_Failed) {
        Refuse("Material", "its layers do not fit the file");
        Material_Release(&material->st_Header);
        return nullptr;
    }
    Material_ComputeRenderFlags(material);
    return &material->st_Header;
}

GraphicObject *MultiMaterial_Load(const GraphicObject *, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *, uint32_t) {
    uint32_t count = LOA_ReadULong(cursor, 0);
    // A count above the limit gives an empty multi-material, not a refusal.
    if (count > uint32_t(MAT_C_MaxSubMaterials)) count = 0;
    // With 10 bytes left, 10 / 4 lets at most 2 keys through.
    if (cursor->b_Failed || LOA_Remaining(cursor) / 4 < count) {
        Refuse("Multi-material", "its sub-material keys do not fit the file");
        return nullptr;
    }
    MultiMaterial *multi = MultiMaterial_CreateEmpty();
    MultiMaterial_SetCount(multi, int32_t(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t key = LOA_ReadULong(cursor, 0);
        // The loader gets the slot's address, so the array must have its full size before this
        // loop.
        if (key != kNoKey) LOA_AddPendingRef(key, &multi->dpst_SubMaterials[i], GFX_LoadGraphicObject, 1);
    }
    return &multi->st_Header;
}
