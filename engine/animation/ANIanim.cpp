// The animation record; see ANIanim.h.
#include "engine/animation/ANIanim.h"

#include "base/log.h"
#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJduplicate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORdisplay.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ACTkit.h"
#include "engine/animation/ANIbones.h"
#include "engine/OBJects/OBJreset.h"
#include "engine/animation/ANIplayer.h"
#include "engine/animation/ANIstep.h"
#include "engine/animation/GRPgroup.h"
#include "engine/events/EVErun.h"
#include "engine/WORld/WORskeleton.h"
#include "engine/DynamicLoading/cLoader.h"
#include "engine/render/object_lights.h"
#include "graphics/light.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

#include <cstring>

namespace {

// Empty slots are skipped, and the slot count is read once before the loop. The visitor is a plain
// function pointer, so a lambda passed here can't capture; whatever it needs has to come in
// through the second argument.
void ForEachBone(GRP_tdst_Group *group, void (*visit)(OBJ_tdst_GameObject *bone, OBJ_tdst_GameObject *object),
                 OBJ_tdst_GameObject *object) {
    for (uint32_t i = 0, n = GRP_SlotCount(group); i < n; ++i)
        if (OBJ_tdst_GameObject *bone = GRP_GetObject(group, i)) visit(bone, object);
}

// The flag decides, not the pointer: a bone whose base already has a hierarchy block still yields
// null until its flag is set. ANI_AttachSkeleton therefore sets the flag before it asks again.
OBJ_tdst_Hierarchy *Hierarchy(OBJ_tdst_GameObject *object) {
    return (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) ? OBJ_pst_GetHierarchy(object) : nullptr;
}

void Retain(GRP_tdst_Group *group) {
    if (group) ++group->l_NbUsers;
}

void Retain(ANI_tdst_Shape *shape) {
    if (shape) ++shape->uw_NbUsers;
}

// A player of its own for a copy: the source's channels and lists, cleared
// action and counters.
ACT_tdst_ActionPlayer *CopyPlayer(const OBJ_tdst_GameObject *object, const ACT_tdst_ActionPlayer *source) {
    // The number of channels follows the identity flags of the object that receives the copy, not
    // those of the source.
    ACT_tdst_ActionPlayer *player = ACT_CreatePlayer(object);
    ANI_PlayerCopy(&player->st_Player, &source->st_Player);
    player->uw_Mode = source->uw_Mode & ACT_C_Mode_RootMask;
    // The zeroed record would otherwise name action 0, which is a valid index; 0xFFFF and 255
    // stand for no action and no item.
    player->uw_Action = 0xFFFF;
    player->uc_Item = 255;
    return player;
}

void TakeSkeletonCopy(WOR_tdst_World *world, OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim,
                      GRP_tdst_Group *model) {
    // Both group pointers are overwritten without a release, so the caller must have released or
    // cleared them first. The record then holds one use of the template and one of its own copy,
    // the two that ReleaseSkeletons gives back.
    anim->pst_SkeletonModel = model;
    anim->pst_Skeleton = GRP_Create();
    ANI_DuplicateSkeleton(world, model, anim->pst_Skeleton);
    Retain(anim->pst_SkeletonModel);
    Retain(anim->pst_Skeleton);
    // Has to follow the duplication: copies whose father lies outside the template come out of it
    // with a null father, and this call hangs them from the object.
    ANI_AttachSkeleton(anim->pst_Skeleton, object);
}

OBJ_tdst_GameObject *FirstObject(const GRP_tdst_Group *group) {
    for (uint32_t i = 0, n = GRP_SlotCount(group); i < n; ++i)
        if (OBJ_tdst_GameObject *object = GRP_GetObject(group, i)) return object;
    return nullptr;
}

// The own skeleton removes its bones with its last use. A skeleton set up
// from a loaded one holds the template's own bones, which other objects set
// up from the same template hold too: while the template has other users the
// own skeleton lets go of its bones without removing them, and the template's
// last use removes them.
void ReleaseSkeletons(ANI_tdst_Anim *anim, int checkpoint) {
    // A borrowed skeleton sits in pst_Skeleton without a counted use, so while one is borrowed it
    // is the saved skeleton that must be released.
    GRP_tdst_Group *own = anim->pst_SavedSkeleton ? anim->pst_SavedSkeleton : anim->pst_Skeleton;
    GRP_tdst_Group *model = anim->pst_SkeletonModel;
    // Sharing is recognised by the first filled slot: two different groups that start with the
    // same object are taken to hold the same bones. A skeleton made by ANI_DuplicateSkeleton
    // starts with a copy, so it does not count as shared.
    const bool shared = own && model && own != model && FirstObject(own) && FirstObject(own) == FirstObject(model);
    if (!shared) {
        GRP_Release(own, checkpoint);
        return GRP_Release(model, checkpoint);
    }
    // With 3 users on the template, its count drops to 2 and the bones stay. Only the own group
    // record is freed here, once its count reaches 0.
    if (model->l_NbUsers > 1) {
        if (--own->l_NbUsers <= 0) GRP_Free(own);
        --model->l_NbUsers;
        return;
    }
    GRP_Release(own, checkpoint);
    // The template's slots name the same objects as the own group, which has just been released,
    // so its group is freed without releasing the bones a second time.
    GRP_Free(model);
}

} // namespace

ANI_tdst_Anim *ANI_Create() {
    auto *anim = static_cast<ANI_tdst_Anim *>(Mem_AllocZeroed(sizeof(ANI_tdst_Anim)));
    // Zero is a usable action index, so the fields that must mean "none" are set by hand after the
    // zeroed allocation.
    anim->uw_CurrentAction = 0xFFFF;
    anim->uc_CurrentItem = 255;
    anim->uw_Target = 0xFFFF;
    anim->st_Pending.uw_Action = ACT_C_NoAction;
    for (uint32_t &key : anim->aul_FileKeys) key = 0xFFFFFFFF;
    return anim;
}

// A null object is accepted and gives a player with one channel.
ACT_tdst_ActionPlayer *ACT_CreatePlayer(const OBJ_tdst_GameObject *object) {
    auto *player = static_cast<ACT_tdst_ActionPlayer *>(Mem_AllocZeroed(sizeof(ACT_tdst_ActionPlayer)));
    ANI_PlayerAllocChannels(&player->st_Player,
                            object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_EightChannels) ? 1 : 0);
    return player;
}

// The record is wiped before its channels are allocated, and channels it already had are not
// freed. Call it on fresh memory or after the old channels were released, or they leak.
void ACT_InitPartialPlayer(ACT_tdst_ActionPlayer *player) {
    *player = {};
    ANI_PlayerAllocChannels(&player->st_Player, 0);
    player->uw_Action = 0xFFFF;
    player->uc_Item = 255;
}

void ACT_FreePlayer(ACT_tdst_ActionPlayer *player, int release) {
    // Null is accepted; ANI_Free relies on this when it passes player slots that were never
    // filled.
    if (!player) return;
    ANI_PlayerFreeChannels(&player->st_Player, release);
    Mem_Free(player);
}

void ANI_SetPartialPlayer(ANI_tdst_Anim *anim, int present) {
    if (!anim) return;
    // Asking for a player that is already there changes nothing, so one that is playing keeps its
    // state.
    if (present && !anim->pst_Partial) {
        anim->pst_Partial = static_cast<ACT_tdst_ActionPlayer *>(Mem_AllocZeroed(sizeof(ACT_tdst_ActionPlayer)));
        ACT_InitPartialPlayer(anim->pst_Partial);
    } else if (!present && anim->pst_Partial) {
        // The ownership rule of ANI_Free applies here too: the lists are released with the player
        // only when the record has no kit.
        ACT_FreePlayer(anim->pst_Partial, !anim->pst_ActionKit);
        anim->pst_Partial = nullptr;
        // The activity bit must not outlast the player it stands for.
        anim->uc_Activity &= ~ANI_C_Active_Partial;
    }
}

// Works on the players in the slots; the partial player is kept apart and keeps its single
// channel. A new channel array is built first, channel 0 is moved into it, and only then is the
// old array freed.
void OBJ_SetPlayerChannels(ANI_tdst_Anim *anim, int eight, int release) {
    if (!anim) return;
    for (ACT_tdst_ActionPlayer *player : anim->apst_Players) {
        if (!player || !player->st_Player.pst_Channels) continue;
        ANI_tdst_Player *p = &player->st_Player;
        // Compares two truth values: a player with 8 channels and eight = 1 is left alone, while
        // one with 1 channel and eight = 1 is rebuilt.
        if ((ANI_ChannelCount(p) == 8) == (eight != 0)) continue;
        ANI_tdst_Player resized{};
        ANI_PlayerAllocChannels(&resized, eight);
        // Channel 0 keeps its list and run states; dropped channels let theirs go.
        ANI_tdst_Channel &first = resized.pst_Channels[0];
        // The next assignment overwrites the whole channel, so the flags set by the new allocation
        // are saved first. The Eight bit then comes from the new array and the other old flags are
        // kept.
        uint16_t flags = first.uw_Flags;
        first = p->pst_Channels[0];
        first.uw_Flags = uint16_t((first.uw_Flags & ~ANI_C_ChannelFlag_Eight) | flags);
        // The list now belongs to the new channel 0. Without this clearing, freeing the old
        // channels with release set would also let go of the list still in use.
        p->pst_Channels[0].st_Data = {};
        ANI_PlayerFreeChannels(p, release);
        // Must come after the old channels are freed, since that call works through this same
        // player and would otherwise free the new array.
        p->pst_Channels = resized.pst_Channels;
        ANI_PlayerReset(p);
        ANI_PlayerSyncRates(p);
    }
}

// Null is accepted. The record itself goes last, because each stage before it still reads its
// fields. With checkpoint set, the loader is called between the stages.
void ANI_Free(ANI_tdst_Anim *anim, int checkpoint) {
    if (!anim) return;
    auto step = [checkpoint] {
        if (checkpoint) ENG_LoaderCheckpoint("ANI_Free");
    };
    step();
    // With a kit the actions own the lists the players play.
    const int release = anim->pst_ActionKit ? 0 : 1;
    // The release choice is made before this call, which receives the address of the kit pointer
    // and can change it.
    ACT_FreeActionKit(&anim->pst_ActionKit, checkpoint);
    for (ACT_tdst_ActionPlayer *&player : anim->apst_Players) {
        ACT_FreePlayer(player, release);
        player = nullptr;
    }
    step();
    ACT_FreePlayer(anim->pst_Partial, release);
    ReleaseSkeletons(anim, checkpoint);
    step();
    // Only the default shape holds a counted use; pst_CurrentShape is a plain pointer and is not
    // released.
    ACT_ReleaseShared(&anim->pst_DefaultShape);
    // Visuals still listed here were not consumed by ANI_ApplyBoneVisuals, which empties the list
    // and sets the count to 0. Entries may be null.
    for (uint32_t i = 0; i < anim->ul_NbBoneVisuals; ++i)
        if (auto *visual = static_cast<OBJ_tdst_Visual *>(anim->ppst_BoneVisuals[i])) ANI_FreeListedVisual(visual);
    Mem_Free(anim->ppst_BoneVisuals);
    Light_FreeFading(anim->pst_Fading);
    Handle_Release(anim->pst_FogHandle);
    Mem_Free(anim);
    step();
}

// Can be run again on a skeleton that is already attached: bones that have a father keep it and
// their local matrix, while the flags and matrix links are refreshed. For bones A and B where B's
// father is A, A hangs from the object and B stays under A.
void ANI_AttachSkeleton(GRP_tdst_Group *skeleton, OBJ_tdst_GameObject *object) {
    // Exceeding the limit is only logged; the bones beyond it are attached like the others.
    if (const uint32_t n = GRP_SlotCount(skeleton); n > uint32_t(ANI_C_MaxBones))
        LOG_Printf("ANI: skeleton of %u bones: only the first %d are posed\n", n, ANI_C_MaxBones);
    ForEachBone(skeleton, [](OBJ_tdst_GameObject *bone, OBJ_tdst_GameObject *owner) {
        if (!Hierarchy(bone)) {
            // Returns from the lambda, so this skips one bone and not the rest of the skeleton.
            if (!bone->pst_Base) return;
            if (!bone->pst_Base->pst_Hierarchy) bone->pst_Base->pst_Hierarchy = OBJ_NewHierarchy();
            bone->ul_IdentityFlags |= OBJ_C_IdentityFlag_Hierarchy;
        }
        OBJ_tdst_Hierarchy *h = Hierarchy(bone);
        // A bone without a father becomes a root under the owner and starts from its initial
        // matrix, or from identity when it has none. Bones with a father are not moved, which is
        // why ANI_BorrowSkeleton also calls Refather.
        if (!h->pst_Father) {
            h->pst_Father = h->pst_InitialFather = owner;
            MATH_tdst_Matrix init;
            if (MATH_tdst_Matrix *m = OBJ_GetInitMatrix(bone))
                init = *m;
            else
                Matrix_SetIdentity(&init);
            h->st_LocalMatrix = init;
        }
        bone->ul_IdentityFlags |= OBJ_C_IdentityFlag_Bone;
        if (bone->pst_World) WOR_RemoveObjectFromDisplay(bone, bone->pst_World);
        ANI_LinkBoneMatrices(bone, owner);
    }, object);
}

void ANI_LinkBoneMatrices(OBJ_tdst_GameObject *bone, OBJ_tdst_GameObject *owner) {
    const uint32_t borrowed = OBJ_C_IdentityFlag_AdditionalMatrix | OBJ_C_IdentityFlag_AddMatArePointer;
    // Both flags are needed: with the additional matrix flag alone, p_Entries holds matrices, and
    // writing references over them would destroy them.
    if ((bone->ul_IdentityFlags & borrowed) != borrowed || !bone->pst_Base || !bone->pst_Base->pst_AddMatrices) return;
    OBJ_tdst_AddMatrices *add = bone->pst_Base->pst_AddMatrices;
    auto *entries = static_cast<OBJ_tdst_AddMatrixRef *>(add->p_Entries);
    for (int32_t e = 0; entries && e < add->l_Count; ++e) {
        entries[e].ul_Owner = Mem_PtrToWord(owner);
        // Stores an address into the owner's matrix array, so that array must exist before
        // linking, and linking must be repeated if it is allocated again. An index outside the
        // owner's range yields a null matrix.
        entries[e].ul_Matrix = Mem_PtrToWord(ANI_AddMatrix(owner, int32_t(entries[e].ul_Index)));
    }
}

// The group must come in empty, because slot i of the template and slot i of the group are treated
// as a pair from here on.
void ANI_DuplicateSkeleton(WOR_tdst_World *world, GRP_tdst_Group *model, GRP_tdst_Group *group) {
    group->ul_Word = model->ul_Word;
    const uint32_t n = GRP_SlotCount(model);
    for (uint32_t i = 0; i < n; ++i) {
        OBJ_tdst_GameObject *bone = GRP_GetObject(model, i);
        if (!bone) {
            // Keeps the positions of the copies those of the template.
            PtrTable_Add(group->pst_Objects, 1, 0);
            continue;
        }
        OBJ_tdst_GameObject *copy = OBJ_GameObject_Duplicate(world, bone, 1, 0, nullptr);
        copy->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Generated;
        GRP_AddObject(group, copy);
    }
    // Fathers need a second pass because a bone may come before its father: with the child in slot
    // 0 and the father in slot 3, the father's copy does not exist yet when slot 0 is copied.
    for (uint32_t i = 0; i < n; ++i) {
        OBJ_tdst_GameObject *bone = GRP_GetObject(model, i), *copy = GRP_GetObject(group, i);
        OBJ_tdst_Hierarchy *h = bone ? Hierarchy(bone) : nullptr, *ch = copy ? Hierarchy(copy) : nullptr;
        if (!h || !h->pst_Father || !ch) continue;
        // Fathers 1 and 2 are object reference codes, not addresses.
        OBJ_tdst_GameObject *father = nullptr;
        if (!OBJ_IsObjectAddress(h->pst_Father)) {
            father = h->pst_Father;
        } else {
            // The father's slot in the template gives the copy in the same slot of the group. A
            // father outside the template is not found and leaves null, which ANI_AttachSkeleton
            // later replaces with the owner.
            for (uint32_t k = 0; k < n; ++k)
                if (GRP_GetObject(model, k) == h->pst_Father) father = GRP_GetObject(group, k);
        }
        ch->pst_Father = ch->pst_InitialFather = father;
    }
}

// Climbs the fathers to the first object that is not a bone; an object that is no bone returns
// itself. The argument must not be null.
OBJ_tdst_GameObject *ANI_GetBoneRoot(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *current = object;
    // The limit of 256 steps ends the walk even if the fathers form a loop; the object reached by
    // then is returned.
    for (int guard = 0; guard < 256 && (current->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone); ++guard) {
        OBJ_tdst_Hierarchy *h = current->pst_Base ? Hierarchy(current) : nullptr;
        // A broken chain, or a father that is a reference code, gives back the object asked about
        // and not the last bone reached.
        if (!h || !OBJ_IsObjectAddress(h->pst_Father)) return object;
        current = h->pst_Father;
    }
    return current;
}

namespace {

// Bones of the group whose current father is from are moved to to.
void Refather(GRP_tdst_Group *skeleton, OBJ_tdst_GameObject *from, OBJ_tdst_GameObject *to) {
    for (uint32_t i = 0, n = GRP_SlotCount(skeleton); i < n; ++i) {
        OBJ_tdst_GameObject *bone = GRP_GetObject(skeleton, i);
        OBJ_tdst_Hierarchy *h = bone ? Hierarchy(bone) : nullptr;
        // Bones under other bones keep their father, and pst_InitialFather is left as it was.
        if (h && h->pst_Father == from) h->pst_Father = to;
    }
}

} // namespace

// Both records then point at the same group, and no use is counted for the borrower. The lender
// must therefore keep its skeleton while it is lent.
void ANI_BorrowSkeleton(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object), *source = ANI_ObjectAnim(other);
    if (!anim || !source || !anim->pst_Skeleton || !source->pst_Skeleton) return;
    // Borrowing again before returning must not overwrite the saved pointer, or the object's own
    // skeleton would be lost.
    if (!anim->pst_SavedSkeleton) anim->pst_SavedSkeleton = anim->pst_Skeleton;
    anim->pst_Skeleton = source->pst_Skeleton;
    ANI_AttachSkeleton(anim->pst_Skeleton, object);
    // Attaching leaves existing fathers alone, so the bones hanging directly from the lender are
    // moved over here.
    Refather(anim->pst_Skeleton, other, object);
}

// The other object must be the lender, since it is in its skeleton that the bones are hung back.
// Nothing happens when no skeleton was saved.
void ANI_ReturnSkeleton(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object), *source = ANI_ObjectAnim(other);
    if (!anim || !source || !anim->pst_SavedSkeleton || !source->pst_Skeleton) return;
    anim->pst_Skeleton = anim->pst_SavedSkeleton;
    anim->pst_SavedSkeleton = nullptr;
    Refather(source->pst_Skeleton, object, other);
}

void ANI_Duplicate(WOR_tdst_World *world, OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object), *from = ANI_ObjectAnim(source);
    if (!anim || !from) return;
    if (from->pst_ActionKit) ACT_ActionRestoreInit(from->pst_ActionKit, 0);
    // The structure copy below replaces the whole record, so the partial player is carried across
    // it. Players, skeletons and shapes already in the target are overwritten without a release;
    // the target is expected to be fresh.
    ACT_tdst_ActionPlayer *partial = anim->pst_Partial;
    *anim = *from;
    anim->pst_Partial = partial;
    // The pointers just copied belong to the source. They are cleared from here on so that no
    // player, skeleton, fading light or visual list has two owners.
    for (ACT_tdst_ActionPlayer *&player : anim->apst_Players) player = nullptr;
    anim->pst_RefObject = nullptr;
    anim->pst_FogLight = nullptr;
    anim->pst_FogHandle = nullptr;
    anim->pst_Fading = nullptr;
    // Clearing the transition bit before the slot loop also keeps that loop from copying a player
    // on account of a running transition.
    anim->uc_Activity &= ~(ANI_C_Active_Transition | ANI_C_Active_Partial);
    anim->uw_CurrentAction = 0xFFFF;
    anim->uc_CurrentItem = 255;
    anim->pst_CurrentAction = nullptr;
    anim->pst_Skeleton = anim->pst_SavedSkeleton = anim->pst_SkeletonModel = nullptr;
    anim->ppst_BoneVisuals = nullptr;
    anim->ul_NbBoneVisuals = 0;
    // No record is shared with the source: the further slots get players of their own too.
    for (int slot = 0; slot < ANI_C_PlayerSlots; ++slot)
        if ((anim->uc_Activity & (1u << slot)) && from->apst_Players[slot])
            anim->apst_Players[slot] = CopyPlayer(object, from->apst_Players[slot]);
    // The new skeleton is copied from the template, not from the source's current bones. A source
    // without a template leaves the copy without a skeleton.
    if (from->pst_SkeletonModel) TakeSkeletonCopy(world, object, anim, from->pst_SkeletonModel);
    Retain(anim->pst_DefaultShape);
}

void ANI_Reset(OBJ_tdst_GameObject *object) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (!anim) return;
    anim->uw_CurrentAction = anim->uw_Target = 0xFFFF;
    anim->uc_CurrentItem = 0;
    anim->uc_Repeat = 0;
    anim->uc_Activity &= ANI_C_Active_Action;
    if (ACT_tdst_ActionPlayer *player = ANI_ActionPlayer(anim); player && (anim->uc_Activity & ANI_C_Active_Action)) {
        // The track runs are reset per channel before the player itself is reset.
        for (int i = 0, n = ANI_ChannelCount(&player->st_Player); i < n; ++i)
            EVE_ResetTracksRun(&player->st_Player.pst_Channels[i].st_Data);
        ANI_PlayerReset(&player->st_Player);
    }
    anim->st_Pending.uw_Action = ACT_C_NoAction;
    if (anim->pst_ActionKit) ACT_ActionRestoreInit(anim->pst_ActionKit, 0);
    if (anim->pst_SavedSkeleton) {
        anim->pst_Skeleton = anim->pst_SavedSkeleton;
        anim->pst_SavedSkeleton = nullptr;
    }
    // The shape is set and applied directly because ANI_SetShape does nothing when the default
    // shape is already current, and the bones could then keep visuals that were changed since.
    anim->pst_CurrentShape = anim->pst_DefaultShape;
    ANI_ApplyShapeToBones(object);
    if (anim->st_RefBlock.ul_Flags & OBJ_C_RefFlag_ByScript) {
        anim->st_RefBlock.ul_Flags = (anim->st_RefBlock.ul_Flags & ~OBJ_C_RefFlag_ByScript) | OBJ_C_RefFlag_Recompute;
        anim->pst_RefObject = nullptr;
    }
}

// Refuses an object that has a visual, because the animation record is stored in
// pst_Base->pst_Visual. The source needs both a skeleton and its template.
void ANI_CopyPose(WOR_tdst_World *world, OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source, int n) {
    ANI_tdst_Anim *from = ANI_ObjectAnim(source);
    if (!from || !from->pst_Skeleton || !from->pst_SkeletonModel || !world ||
        (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu))
        return;
    if (!object->pst_Base) {
        object->pst_Base = static_cast<OBJ_tdst_Base *>(OBJ_AllocZeroed(sizeof(OBJ_tdst_Base)));
        object->ul_IdentityFlags |= OBJ_C_IdentityFlag_BaseObject;
    }
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (anim) {
        // The old skeletons and default shape are let go and cleared here because TakeSkeletonCopy
        // overwrites those pointers. Existing players stay and slot 0 is reused below.
        ReleaseSkeletons(anim, 0);
        ACT_ReleaseShared(&anim->pst_DefaultShape);
        anim->pst_Skeleton = anim->pst_SavedSkeleton = anim->pst_SkeletonModel = nullptr;
        anim->pst_DefaultShape = anim->pst_CurrentShape = nullptr;
    } else {
        anim = ANI_Create();
        object->pst_Base->pst_Visual = anim;
        object->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    }
    const int32_t bones = int32_t(GRP_SlotCount(from->pst_SkeletonModel));
    // One matrix per template slot, empty ones included, so that slot numbers serve as matrix
    // indices. They must exist before TakeSkeletonCopy, which links skinned bones to their
    // addresses.
    OBJ_SetAddMatrixCount(object, bones, 0);
    for (int32_t i = 0; i < bones; ++i) Matrix_SetIdentity(ANI_AddMatrix(object, i));
    TakeSkeletonCopy(world, object, anim, from->pst_SkeletonModel);
    anim->pst_DefaultShape = from->pst_DefaultShape;
    anim->pst_CurrentShape = from->pst_CurrentShape;
    Retain(anim->pst_DefaultShape);
    ANI_ApplyShapeToBones(object);
    const ACT_tdst_ActionKit *kit = from->pst_ActionKit;
    // An n of -1 or out of range ends here, with the skeleton and shapes already in place.
    if (n == -1 || !kit || n < 0 || n >= kit->uw_NbActions) return;
    const ACT_tdst_Action *action = (kit->dpst_SavedInit ? kit->dpst_SavedInit : kit->dpst_Actions)[n];
    if (!action || !action->uc_NbItems || !action->dst_Items[0].apst_Lists[0]) return;
    // The first pose of the action, held: played once at rate 60 for no time, then rate 0.
    ACT_tdst_ActionPlayer *&ap = anim->apst_Players[0];
    if (!ap) ap = ACT_CreatePlayer(object);
    ANI_PlayerLoadChannels(&ap->st_Player, action->dst_Items[0].apst_Lists, 1, 0, 0);
    // The lists come from the source's action, so this player takes a use of its own on them.
    ANI_PlayerRetain(&ap->st_Player);
    anim->uc_Activity |= ANI_C_Active_Action;
    const MATH_tdst_Matrix placement = *object->pst_Matrices;
    OBJ_SetExtraMatrix(object, &placement);
    // The step of length 0 poses the bones while the rate is still the loaded one; the rate is set
    // to 0 only afterwards to hold that pose.
    ANI_Step(object, anim, 0.0f, nullptr);
    ANI_PlayerSetRate(&ap->st_Player, 0.0f);
}
