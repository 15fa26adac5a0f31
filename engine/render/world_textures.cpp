// The textures a world's objects use, for the renderer's world texture
// set-up; see object_draw.h.
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIplay.h"
#include "engine/animation/ANIstruct.h"
#include "engine/animation/GRPgroup.h"
#include "engine/modifiers/MDFrender.h"
#include "engine/modifiers/MDFshadow.h"
#include "engine/render/object_draw.h"
#include "graphics/graphic_object.h"
#include "graphics/textures/lightmap.h"

namespace {

// Builds one byte per texture and lets every source of textures mark its own in that same array:
// the visuals of the world's objects, the bones of their skeletons, modifier chains, shadows and
// light-map pages. Marks only accumulate, so a texture shared by several sources needs no special
// care.
void MarkVisual(GraphicObject *graphic, void *material, uint8_t *used) {
    if (!graphic) return;
    const GraphicObjectType *row = graphic->pst_Type;
    // A type without a marking function is skipped. A missing material also skips the object,
    // except for the last type number, whose function is called with null.
    if (row->pfn_MarkTextures && (row->l_Type == GRO_C_TypeCount - 1 || material))
        row->pfn_MarkTextures(graphic, used, static_cast<GraphicObject *>(material));
}

bool HasModifiers(const OBJ_tdst_GameObject *object) {
    return object->pst_Extended && object->pst_Extended->pst_Modifiers;
}

} // namespace

uint8_t *Display_CollectWorldTextures(DisplayData *, int count, WOR_tdst_World *world) {
    // Zeroed memory makes every texture unused until something marks it.
    auto *used = static_cast<uint8_t *>(Mem_AllocZeroed(uint32_t(count)));
    WOR_ForEachObject(world, [used](OBJ_tdst_GameObject *object) {
        const uint32_t visual = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu;
        // Compared with the full mask because both bits are required; a plain non-zero test would
        // accept either one.
        if ((object->ul_IdentityFlags & visual) == visual)
            if (OBJ_tdst_Visual *v = OBJ_pst_GetVisual(object))
                MarkVisual(static_cast<GraphicObject *>(v->pst_GraphicObject), v->pst_Material, used);
        if (const ANI_tdst_Anim *anim = ANI_ObjectAnim(object); anim && anim->pst_Skeleton)
            for (uint32_t i = 0; i < GRP_SlotCount(anim->pst_Skeleton); ++i) {
                OBJ_tdst_GameObject *bone = ANI_Bone(anim, i);
                // A slot may hold no bone, so the visual is asked only of one that is there.
                const OBJ_tdst_Visual *v = bone ? OBJ_pst_GetVisual(bone) : nullptr;
                if (!v || !v->pst_Material) continue;
                MarkVisual(static_cast<GraphicObject *>(v->pst_GraphicObject), v->pst_Material, used);
                if (HasModifiers(bone)) MDF_MarkUsedTexturesAll(MDF_GetChain(bone), used);
            }
        if (HasModifiers(object)) MDF_MarkUsedTexturesAll(MDF_GetChain(object), used);
    });
    // Called once, outside the walk, as it takes no object.
    MDF_Shadow_MarkUsedTexturesAll(used);
    LIGHT_MarkPageTextures(used);
    return used;
}
