// Bones; see ANIbones.h.
#include "engine/animation/ANIbones.h"

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORskeleton.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/ANIplay.h"
#include "engine/animation/GRPgroup.h"
#include "engine/modifiers/MDFobject.h"
#include "engine/modifiers/MDFstruct.h"
#include "graphics/effects/particle_state.h"
#include "graphics/graphic_object.h"

namespace {

// Either bit hides a bone, so hiding sets both and showing must clear both.
constexpr uint32_t kHidden = OBJ_C_ControlFlag_InitHidden | OBJ_C_ControlFlag_ForceInvisible;

bool ShowsGeometry(const OBJ_tdst_GameObject *bone) {
    const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(bone);
    if (!visual || !visual->pst_GraphicObject || (visual->ul_VisualFlags & 0x40)) return false;
    int type = GRO_GetType(visual->pst_GraphicObject);
    return type == 1 || type == 8;
}

void SkeletonFlag(ANI_tdst_Anim *anim) {
    // The bit is cleared first and worked out again, so it also drops when the last bone showing
    // geometry is gone.
    anim->uc_SkeletonFlags &= ~0x01;
    for (uint32_t i = 0, n = GRP_SlotCount(anim->pst_Skeleton); i < n; ++i)
        if (OBJ_tdst_GameObject *bone = GRP_GetObject(anim->pst_Skeleton, i); bone && ShowsGeometry(bone))
            anim->uc_SkeletonFlags |= 0x01;
}

// The bone takes the template's additional entries as vector entries into the
// owner's additional matrices (a skinned template's bones are the owner's),
// or loses its own when the template has none. A template of plain matrices
// stands for the owner's matrices of the same positions.
void TakeAddEntries(OBJ_tdst_GameObject *owner, OBJ_tdst_GameObject *bone, const OBJ_tdst_GameObject *model) {
    constexpr uint32_t kEntries = OBJ_C_IdentityFlag_AdditionalMatrix | OBJ_C_IdentityFlag_AddMatArePointer;
    const OBJ_tdst_AddMatrices *from = (model->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix) && model->pst_Base
                                           ? model->pst_Base->pst_AddMatrices
                                           : nullptr;
    if (!from || from->l_Count <= 0 || !from->p_Entries) {
        // Flags are changed only when the bone has entries, which spares an identity change for
        // the plain bones.
        if (bone->ul_IdentityFlags & kEntries)
            OBJ_ChangeIdentityFlags(bone, bone->ul_IdentityFlags & ~kEntries, 0xFFFFFFFFu);
        return;
    }
    const auto *refs = (model->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer)
                           ? static_cast<const OBJ_tdst_AddMatrixRef *>(from->p_Entries)
                           : nullptr;
    OBJ_SetAddMatrixCount(bone, from->l_Count, 1);
    auto *entries = static_cast<OBJ_tdst_AddMatrixRef *>(bone->pst_Base->pst_AddMatrices->p_Entries);
    // Only the index is taken; the owner and matrix words belong to the template's own owner and
    // are filled in by the link below. A template with references 4 and 7 gives 4 and 7, while one
    // with three plain matrices gives 0, 1 and 2.
    for (int32_t e = 0; e < from->l_Count; ++e) entries[e].ul_Index = refs ? refs[e].ul_Index : uint32_t(e);
    ANI_LinkBoneMatrices(bone, owner);
}

// The position in the bone's group of the object whose graphic object the
// bone shows, or -1 (also when it shows none).
int32_t ShownGroupPosition(const OBJ_tdst_GameObject *bone, const GRP_tdst_Group *group) {
    // Compares graphic object pointers, and the first match wins when several group members show
    // the same one.
    const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(bone);
    if (!group || !visual || !visual->pst_GraphicObject) return -1;
    for (uint32_t i = 0, n = GRP_SlotCount(group); i < n; ++i) {
        const OBJ_tdst_GameObject *member = GRP_GetObject(group, i);
        const OBJ_tdst_Visual *shown = member ? OBJ_pst_GetVisual(member) : nullptr;
        if (shown && shown->pst_GraphicObject == visual->pst_GraphicObject) return int32_t(i);
    }
    return -1;
}

// A swap by channel is kept in the bone's entry of both shapes of the record
// (table B, the visual index), so that applying either shape again shows it.
void WriteVisualIndex(ANI_tdst_Anim *anim, uint32_t position, int index) {
    // The index is stored in one byte, so -3 becomes 253 and -2 becomes 254. Shapes are counted
    // and may be shared, in which case other records with the same shape see the change too.
    if (position >= uint32_t(ANI_C_MaxBones)) return;
    for (ANI_tdst_Shape *shape : {anim->pst_CurrentShape, anim->pst_DefaultShape})
        if (shape) shape->auc_TableB[position] = uint8_t(index);
}

} // namespace

bool ANI_BoneShown(const OBJ_tdst_GameObject *bone) {
    return !(bone->ul_ControlFlags & kHidden) && OBJ_pst_GetVisual(bone);
}

uint8_t ANI_FindSkeletonEntryIndex(OBJ_tdst_GameObject *object, uint8_t channel) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (!anim || !anim->pst_CurrentShape) return 0xFF;
    // An entry that matches the channel but has no bone is passed over and the search goes on, so
    // the first match with a bone wins. 0xFF is reserved for "none".
    for (uint32_t i = 0, n = ANI_PoseBoneCount(anim); i < n; ++i)
        if (anim->pst_CurrentShape->auc_TableA[i] == channel && ANI_Bone(anim, i)) return uint8_t(i);
    return 0xFF;
}

OBJ_tdst_GameObject *ANI_FindSkeletonEntry(OBJ_tdst_GameObject *object, uint8_t channel) {
    uint8_t i = ANI_FindSkeletonEntryIndex(object, channel);
    return i == 0xFF ? nullptr : ANI_Bone(ANI_ObjectAnim(object), i);
}

void ANI_SetShape(OBJ_tdst_GameObject *object, ANI_tdst_Shape *shape) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (!anim) return;
    if (!shape) shape = anim->pst_DefaultShape;
    // Setting the shape that is already current does nothing, not even a new application to the
    // bones. No use is taken, so the caller must keep a shape other than the default alive while
    // it is current.
    if (!shape || shape == anim->pst_CurrentShape) return;
    anim->pst_CurrentShape = shape;
    ANI_ApplyShapeToBones(object);
}

void ANI_UpdateSkeletonFlag(OBJ_tdst_GameObject *object) {
    if (ANI_tdst_Anim *anim = ANI_ObjectAnim(object)) SkeletonFlag(anim);
}

void ANI_FreeListedVisual(OBJ_tdst_Visual *visual) {
    ParticleState_Destroy(visual->pst_ParticleData);
    LIGHT_ReleasePage(visual->pst_ColourBlock);
    GEO_VertexDataRelease(visual->pst_VertexData);
    Mem_Free(visual->pul_Table);
    Mem_Free(visual);
}

void ANI_ApplyBoneVisuals(ANI_tdst_Anim *anim) {
    for (uint32_t i = 0; i < anim->ul_NbBoneVisuals; ++i) {
        auto *listed = static_cast<OBJ_tdst_Visual *>(anim->ppst_BoneVisuals[i]);
        if (!listed) continue;
        OBJ_tdst_GameObject *bone = ANI_Bone(anim, i);
        OBJ_tdst_Visual *visual = bone ? OBJ_pst_GetVisual(bone) : nullptr;
        // List position i belongs to bone i. The settings are taken only if the bone still shows
        // the graphic object they were listed for.
        if (visual && visual->pst_GraphicObject == listed->pst_GraphicObject) {
            // The next line overwrites the whole visual. The saved copy puts back the bone's own
            // references and buffers, so the listed ones stay with the listed visual and are freed
            // with it.
            OBJ_tdst_Visual kept = *visual;
            *visual = *listed;
            visual->pst_GraphicObject = kept.pst_GraphicObject;
            visual->pst_Material = kept.pst_Material;
            visual->ap_Lighting[0] = kept.ap_Lighting[0];
            visual->ap_Lighting[1] = kept.ap_Lighting[1];
            visual->pst_VertexData = kept.pst_VertexData;
            visual->pst_ColourBlock = kept.pst_ColourBlock;
            visual->pst_RefObject = kept.pst_RefObject;
            visual->pst_RefObject2 = kept.pst_RefObject2;
            visual->pst_ParticleData = kept.pst_ParticleData;
            // The listed table moves to the bone.
            Mem_Free(kept.pul_Table);
            // Without this, freeing the listed visual below would free the table the bone now
            // uses.
            listed->pul_Table = nullptr;
        }
        ANI_FreeListedVisual(listed);
    }
    Mem_Free(anim->ppst_BoneVisuals);
    // With the list gone and the count at 0, a second call has nothing to consume and ANI_Free
    // nothing left to free.
    anim->ppst_BoneVisuals = nullptr;
    anim->ul_NbBoneVisuals = 0;
    SkeletonFlag(anim);
}

void ANI_SetBoneVisual(OBJ_tdst_GameObject *object, uint32_t position, int index, int byChannel) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    // From here on position is a slot in the skeleton and no longer a channel; it is 0xFF when no
    // bone has that channel.
    if (byChannel) position = ANI_FindSkeletonEntryIndex(object, uint8_t(position));
    OBJ_tdst_GameObject *bone = ANI_Bone(anim, position);
    if (!bone || index == -1) return;
    GRP_tdst_Group *group = GRP_ObjGetGroup(bone);
    if (index == -3) {
        bone->ul_ControlFlags |= kHidden;
    } else if (index == -2) {
        // The display list never takes a bone (its skeleton draws it): showing is clearing the bits.
        bone->ul_ControlFlags &= ~kHidden;
        // Replaces -2 with a real group position so that the shapes record which visual is shown:
        // if the bone shows the graphic object of member 2, table B gets 2. Without a match, index
        // stays -2.
        if (const int32_t shown = ShownGroupPosition(bone, group); shown >= 0) index = shown;
    } else if (group && ANI_BoneTakeVisual(object, bone, GRP_GetObject(group, uint32_t(index)))) {
        OBJ_ComputeBV(bone, 0, OBJ_C_BV_Current);
    }
    // A change by position is not recorded in the shapes, so it lasts only on the bone itself.
    if (byChannel) WriteVisualIndex(anim, position, index);
}

bool ANI_BoneTakeVisual(OBJ_tdst_GameObject *owner, OBJ_tdst_GameObject *bone, OBJ_tdst_GameObject *model) {
    // A bone offered as its own template counts as no template, which avoids copying its visual
    // onto itself.
    const OBJ_tdst_Visual *from = model && model != bone ? OBJ_pst_GetVisual(model) : nullptr;
    if (!from) return false;
    TakeAddEntries(owner, bone, model);
    // A bone without a visual is given one first, so that the copy has a destination; the pointer
    // is fetched only after this.
    if (!(bone->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu))
        OBJ_ChangeIdentityFlags(bone, bone->ul_IdentityFlags | OBJ_C_IdentityFlag_Visu, 0xFFFFFFFFu);
    OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(bone);
    if (!visual) return false;
    // The copy releases the bone's graphic object and material and clears its
    // lighting; the bone's reference objects stay where the template has none.
    OBJ_tdst_GameObject *const refObject = visual->pst_RefObject, *const refObject2 = visual->pst_RefObject2;
    Visual_Copy(from, visual);
    if (!visual->pst_RefObject) visual->pst_RefObject = refObject;
    if (!visual->pst_RefObject2) visual->pst_RefObject2 = refObject2;
    // A model without modifiers leaves the bone's chain as it is. The extended part has to exist
    // before the chain is duplicated into the bone.
    if (MDF_GetChain(model)) {
        if (!bone->pst_Extended)
            OBJ_ChangeIdentityFlags(bone, bone->ul_IdentityFlags | OBJ_C_IdentityFlag_ExtendedObject, 0xFFFFFFFFu);
        MDF_DuplicateChain(bone, model);
    }
    bone->ul_ControlFlags &= ~kHidden;
    return true;
}
