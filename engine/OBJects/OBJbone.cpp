// Objects attached at skeleton entries; see OBJbone.h.
#include "engine/OBJects/OBJbone.h"

#include <algorithm>
#include <cstring>

#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIbones.h"
#include "engine/animation/GRPgroup.h"

namespace {

// Lets AddToBoneGroup append an object once only, so attaching it again does not use up another
// slot.
bool Holds(const GRP_tdst_Group *group, const OBJ_tdst_GameObject *object) {
    for (uint32_t i = 0, n = GRP_SlotCount(group); i < n; ++i)
        if (GRP_GetObject(group, i) == object) return true;
    return false;
}

// False when the bone could not take a group.
bool AddToBoneGroup(OBJ_tdst_GameObject *bone, OBJ_tdst_GameObject *other) {
    GRP_tdst_Group *group = GRP_ObjGetGroup(bone);
    if (!group) {
        group = GRP_Create();
        GRP_ObjAttachGroup(bone, group);
        // Reading the group back is how a refused attachment is noticed. The new group then
        // belongs to nobody and is freed here.
        if (GRP_ObjGetGroup(bone) != group) {
            GRP_Free(group);
            return false;
        }
    }
    if (!Holds(group, other)) GRP_AddObject(group, other);
    return true;
}

// The model's volume, as much of it as the bone's record holds (the large
// box only when both have one).
void FitVolume(OBJ_tdst_GameObject *bone, const OBJ_tdst_GameObject *model) {
    if (!bone->pst_BV || !model->pst_BV) return;
    // The smaller of the two sizes bounds the copy: an 18-float model on a 12-float bone copies
    // 12, so neither block is overrun.
    const int floats = std::min(OBJ_BVFloats(bone->ul_IdentityFlags), OBJ_BVFloats(model->ul_IdentityFlags));
    std::memcpy(bone->pst_BV, model->pst_BV, size_t(floats) * sizeof(float));
}

} // namespace

OBJ_tdst_GameObject *OBJ_AttachBoneObject(OBJ_tdst_GameObject *object, int entry, OBJ_tdst_GameObject *other,
                                          int fitVolume) {
    // The range is checked before the entry is narrowed to 8 bits; otherwise 256 would wrap round
    // to entry 0.
    if (!object || entry < 0 || entry > 0xFE) return nullptr;
    OBJ_tdst_GameObject *bone = ANI_FindSkeletonEntry(object, uint8_t(entry));
    if (!bone) return nullptr;
    // The bone is still returned, so the caller knows the entry exists, but it is neither grouped
    // nor fitted.
    if (other && (other == bone || (other->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone))) return bone;
    if (other && !AddToBoneGroup(bone, other)) return bone;
    // Without an object to attach, slot 0 of the group serves as the model, and an empty slot
    // leaves the bone as it was.
    OBJ_tdst_GameObject *model = other ? other : GRP_GetObject(GRP_ObjGetGroup(bone), 0);
    if (!model) return bone;
    ANI_BoneTakeVisual(object, bone, model);
    if (fitVolume) FitVolume(bone, model);
    ANI_UpdateSkeletonFlag(object);
    return bone;
}
