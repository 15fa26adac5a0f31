// Skeleton set-up; see WORskeleton.h.
#include "engine/WORld/WORskeleton.h"

#include "base/log.h"
#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORload.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ACTkit.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/ANIbones.h"
#include "engine/animation/ANIbones.h"
#include "engine/animation/ANIobject.h"
#include "engine/animation/ANIplay.h"
#include "engine/animation/ANIplayer.h"
#include "engine/animation/GRPgroup.h"
#include "engine/events/EVEdata.h"
#include "engine/events/EVEload.h"
#include "engine/modifiers/MDFobject.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

#include <cstring>

namespace {

// Both zero and BIG_C_NoKey stand for no reference, and nothing is queued for them.
bool IsKey(uint32_t key) { return key != 0 && key != BIG_C_NoKey; }

// A failed read gives null without calling the parser. Parsers with a typed result are wrapped in
// captureless lambdas, which convert to this plain function pointer.
void *ReadSkeletonPart(uint32_t position, void *(*parse)(const void *, uint32_t)) {
    uint32_t length = 0;
    void *data = BIG_ReadFileAtPos(position, &length, 1);
    return data ? parse(data, length) : nullptr;
}

} // namespace

ANI_tdst_Shape *ANI_ParseShape(const void *data, uint32_t length) {
    LOA_tdst_Cursor cursor = LOA_Cursor(data, length);
    uint32_t n = LOA_ReadUChar(&cursor, 0);
    // The count is limited before the size check, so entries past the limit are neither required
    // nor read.
    if (n > ANI_C_MaxBones) n = ANI_C_MaxBones;
    // Each entry is three bytes: 20 entries need 60 bytes after the count. Checking the total here
    // means the loop cannot run off the data halfway through.
    if (cursor.b_Failed || LOA_Remaining(&cursor) < 3 * n) {
        LOG_Printf("ANI: shape file refused: %u entries do not fit its %u bytes\n", n, length);
        return nullptr;
    }
    auto *shape = static_cast<ANI_tdst_Shape *>(Mem_AllocZeroed(sizeof(ANI_tdst_Shape)));
    // Bones the file does not name keep 0xFF, which ANI_ApplyShapeToBones reads as -1 from table
    // B.
    std::memset(shape->auc_TableA, 0xFF, sizeof shape->auc_TableA);
    std::memset(shape->auc_TableB, 0xFF, sizeof shape->auc_TableB);
    // This is the number of entries in the file, including those skipped below for a bad bone
    // number.
    shape->uw_NbEntries = uint16_t(n);
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t bone = LOA_ReadUChar(&cursor, 0), a = LOA_ReadUChar(&cursor, 0), b = LOA_ReadUChar(&cursor, 0);
        // The bone number is the index into both tables, so it must be checked before the writes.
        // If a bone appears twice, the later entry wins.
        if (bone >= ANI_C_MaxBones) {
            LOG_Printf("ANI: shape entry %u names bone %u, past the %d a skeleton has: skipped\n", i, bone,
                       ANI_C_MaxBones);
            continue;
        }
        shape->auc_TableA[bone] = a;
        shape->auc_TableB[bone] = b;
    }
    return shape;
}

void *ANI_ReadShape(uint32_t position) {
    return ReadSkeletonPart(position, [](const void *d, uint32_t l) -> void * { return ANI_ParseShape(d, l); });
}

PtrTable *GRP_ParseObjectList(const void *data, uint32_t length) {
    // The second word of an entry is absent from a stream. A list of 24 bytes therefore holds 6
    // entries when streaming and 3 otherwise.
    const uint32_t entry = LOA_IsStreaming() ? 4 : 8;
    if (length % entry) {
        LOG_Printf("GRP: group object list refused: %u bytes are not whole %u-byte entries\n", length, entry);
        return nullptr;
    }
    LOA_tdst_Cursor cursor = LOA_Cursor(data, length);
    // Room for every entry up front: the queued slots must not move before they are resolved.
    PtrTable *table = GRP_NewObjectTable(length);
    for (uint32_t i = 0, n = length / entry; i < n; ++i) {
        uint32_t key = LOA_ReadULong(&cursor, 0);
        LOA_ReadULong(&cursor, LOA_C_NotInStream);
        // The slot is found one step back from the pointer that PtrTable_Add returns.
        PtrTable_tdst_Pair *slot = PtrTable_Add(table, 0, 0) - 1;
        // The loader gets the address of the slot and fills it when the references are resolved.
        // An entry without a key still takes its slot, so the positions in the list stay those of
        // the file.
        if (IsKey(key)) LOA_AddPendingRefWord(key, &slot->ul_Key, OBJ_ul_GameObjectCallback, LOA_C_Required);
    }
    return table;
}

void *GRP_ReadObjectList(uint32_t position) {
    return ReadSkeletonPart(position, [](const void *d, uint32_t l) -> void * { return GRP_ParseObjectList(d, l); });
}

GRP_tdst_Group *GRP_ParseGroup(const void *data, uint32_t length) {
    LOA_tdst_Cursor cursor = LOA_Cursor(data, length);
    uint32_t list = LOA_ReadULong(&cursor, 0), word = LOA_ReadULong(&cursor, 0);
    // One test after both reads is enough, as it refuses the file if either word was missing,
    // before anything is allocated.
    if (cursor.b_Failed) {
        LOG_Printf("GRP: group file refused: %u bytes\n", length);
        return nullptr;
    }
    auto *group = static_cast<GRP_tdst_Group *>(Mem_AllocZeroed(sizeof(GRP_tdst_Group)));
    group->ul_Word = word;
    // The address of the group's own field is queued, so the group must stay allocated until the
    // references are resolved.
    if (IsKey(list)) LOA_AddPendingRef(list, &group->pst_Objects, GRP_ReadObjectList, LOA_C_Required);
    return group;
}

void *GRP_LoadGroup(uint32_t position) {
    return ReadSkeletonPart(position, [](const void *d, uint32_t l) -> void * { return GRP_ParseGroup(d, l); });
}

// Enters the group's objects, then those of the groups found directly among them. The search goes
// one level deep: a group inside such a nested group is entered as an object, but its members are
// not.
void GRP_AddObjectsToWorld(GRP_tdst_Group *group, WOR_tdst_World *world) {
    auto enter = [world](GRP_tdst_Group *g) {
        for (uint32_t i = 0, n = GRP_SlotCount(g); i < n; ++i) {
            OBJ_tdst_GameObject *object = GRP_GetObject(g, i);
            // Objects already in the world are passed over, so they are not entered twice, and
            // their Bone flag is left as it was.
            if (!object || PairTable_FindEntry(&world->st_AllWorldObjects, Mem_PtrToWord(object))) continue;
            // The flag is set before the object enters, so the entry code already sees it as a
            // bone.
            object->ul_IdentityFlags |= OBJ_C_IdentityFlag_Bone;
            OBJ_EnterWorld(world, object, 1, 1);
        }
    };
    enter(group);
    for (uint32_t i = 0, n = GRP_SlotCount(group); i < n; ++i) {
        OBJ_tdst_GameObject *object = GRP_GetObject(group, i);
        if (object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Group) && object->pst_Extended)
            enter(static_cast<GRP_tdst_Group *>(object->pst_Extended->pst_Group));
    }
}

void ANI_ApplyShapeToBones(OBJ_tdst_GameObject *object) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    // Without a skeleton or a current shape there is nothing to apply, so OBJ_SetupSkeleton must
    // set both before it calls this.
    if (!anim || !anim->pst_Skeleton || !anim->pst_CurrentShape) return;
    for (uint32_t i = 0, n = ANI_PoseBoneCount(anim); i < n; ++i)
        ANI_SetBoneVisual(object, i, int8_t(anim->pst_CurrentShape->auc_TableB[i]), 0);
    ANI_UpdateSkeletonFlag(object);
}

// Queues the files, resolves them in one go, then builds in order: bones, shape, tracks, matrices,
// and last the visuals, which need both the shape and the skeleton. Each part is optional, and a
// missing one leaves its pointers null or its step out.
void OBJ_SetupSkeleton(uint32_t trackListKey, uint32_t shapeKey, uint32_t skeletonKey, OBJ_tdst_GameObject *object,
                       WOR_tdst_World *world) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (!anim) return;
    anim->uc_StartBits &= ~ANI_C_Start_SetUp;
    anim->uc_Activity = 0;
    anim->pst_SkeletonModel = anim->pst_Skeleton = nullptr;
    anim->pst_CurrentShape = nullptr;
    ANI_tdst_Shape *shape = nullptr;
    GRP_tdst_Group *skeleton = nullptr;
    EVE_tdst_ListTracks *list = nullptr;
    // The loader writes through the addresses of these locals, so the references have to be
    // resolved before this function returns.
    if (IsKey(shapeKey)) LOA_AddPendingRef(shapeKey, &shape, ANI_ReadShape, LOA_C_Required);
    if (IsKey(skeletonKey)) LOA_AddPendingRef(skeletonKey, &skeleton, GRP_LoadGroup, LOA_C_Required);
    // An object that has an action kit ignores its track list key.
    const bool tracks = IsKey(trackListKey) && !anim->pst_ActionKit;
    if (tracks) LOA_AddPendingRef(trackListKey, &list, EVE_LoadListTracks, LOA_C_Required);
    // The three pointers are usable only after this call. The group's object list and its members
    // must be in place too, as the code below walks the slots at once.
    LOA_Resolve();

    if (skeleton) {
        // The loaded group stays as the model, and the object plays on its own copy of the list.
        GRP_tdst_Group *bones = GRP_Create();
        GRP_AddObjectsToWorld(skeleton, world);
        // A missing bone gets a placeholder entry, so bone numbers match the model. For slots A,
        // empty, C the copy must keep C as bone 2; without the placeholder it would become bone 1.
        for (uint32_t i = 0, n = GRP_SlotCount(skeleton); i < n; ++i)
            if (OBJ_tdst_GameObject *bone = GRP_GetObject(skeleton, i))
                GRP_AddObject(bones, bone);
            else
                PtrTable_Add(bones->pst_Objects, 1, 0);
        ANI_NotifySkeletonModifiers(object, bones);
        ++bones->l_NbUsers;
        ++skeleton->l_NbUsers;
        anim->pst_SkeletonModel = skeleton;
        anim->pst_Skeleton = bones;
    }
    if (shape) {
        // The new user is counted before the old default shape is released, so a shape that is
        // both does not drop to zero users in between.
        ++shape->uw_NbUsers;
        ACT_ReleaseShared(&anim->pst_DefaultShape);
        anim->pst_DefaultShape = anim->pst_CurrentShape = shape;
    }
    if (list) {
        EVE_LinkListTracks(list);
        // The old player of slot 0 goes before its replacement is stored, as the assignment below
        // overwrites the only pointer used here.
        ACT_FreePlayer(anim->apst_Players[0], 1);
        anim->apst_Players[0] = ACT_CreatePlayer(object);
        ANI_ChannelSetList(&anim->apst_Players[0]->st_Player.pst_Channels[0], list);
        anim->uc_Activity = ANI_C_Active_Action;
    }
    if (skeleton) {
        const int32_t count = int32_t(GRP_SlotCount(skeleton));
        // An object that loads a skeleton must have its base data by now.
        OBJ_tdst_AddMatrices *add = object->pst_Base->pst_AddMatrices;
        // Matrices are kept when the object already has enough of them. With 12 bones, a set of 8
        // is replaced and all 12 become identity, while a set of 16 is left with its values.
        if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix) || !add || add->l_Count < count) {
            OBJ_SetAddMatrixCount(object, count, 0);
            for (int32_t i = 0; i < count; ++i) Matrix_SetIdentity(ANI_AddMatrix(object, i));
        }
        // Attached only now, when there is an additional matrix for every slot of the skeleton.
        ANI_AttachSkeleton(anim->pst_Skeleton, object);
    }
    if (shape) ANI_ApplyShapeToBones(object);
    if (skeleton) ANI_ApplyBoneVisuals(anim);
}

void OBJ_SetupSkeletonOnce(OBJ_tdst_GameObject *object) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (!anim || (anim->uc_StartBits & ANI_C_Start_SetUp)) return;
    // The keys are stored as track list, shape, skeleton. The current world is preferred, and the
    // object's own world serves when there is none.
    OBJ_SetupSkeleton(anim->aul_FileKeys[0], anim->aul_FileKeys[1], anim->aul_FileKeys[2], object,
                      WOR_gpst_CurrentWorld ? WOR_gpst_CurrentWorld : object->pst_World);
    // Set after the call, because OBJ_SetupSkeleton clears the bit at its start. It is set even if
    // a file failed to load, so the set-up is not tried again on the next call.
    anim->uc_StartBits |= ANI_C_Start_SetUp;
}

void OBJ_LinkBorrowedMatrices(OBJ_tdst_GameObject *object) {
    // Both flags are needed: the object has additional matrices, and its entries refer to matrices
    // of other objects instead of holding their own.
    const uint32_t borrowed = OBJ_C_IdentityFlag_AdditionalMatrix | OBJ_C_IdentityFlag_AddMatArePointer;
    if ((object->ul_IdentityFlags & borrowed) != borrowed || !object->pst_Base || !object->pst_Base->pst_AddMatrices)
        return;
    OBJ_tdst_AddMatrices *add = object->pst_Base->pst_AddMatrices;
    auto *entries = static_cast<OBJ_tdst_AddMatrixRef *>(add->p_Entries);
    for (int32_t e = 0; entries && e < add->l_Count; ++e) {
        OBJ_tdst_AddMatrixRef &entry = entries[e];
        // Cleared first, so an entry whose owner is missing or unsuitable ends as 0 and not with
        // an old address.
        entry.ul_Matrix = 0;
        auto *source = Mem_WordTo<OBJ_tdst_GameObject>(entry.ul_Owner);
        if (!source) continue;
        // An index of BIG_C_NoKey selects the owner's main matrix. Any other index selects one of
        // its additional matrices, but only if the owner holds them itself; an owner that borrows
        // too leaves the entry at 0.
        if (entry.ul_Index == BIG_C_NoKey)
            entry.ul_Matrix = Mem_PtrToWord(source->pst_Matrices);
        else if ((source->ul_IdentityFlags & borrowed) == OBJ_C_IdentityFlag_AdditionalMatrix)
            entry.ul_Matrix = Mem_PtrToWord(ANI_AddMatrix(source, int32_t(entry.ul_Index)));
    }
}

// The group goes to the object itself as well as to each bone; empty slots are passed over.
void ANI_NotifySkeletonModifiers(OBJ_tdst_GameObject *object, GRP_tdst_Group *skeleton) {
    MDF_SetChainGroup(object, skeleton);
    for (uint32_t i = 0, n = GRP_SlotCount(skeleton); i < n; ++i)
        if (OBJ_tdst_GameObject *bone = GRP_GetObject(skeleton, i)) MDF_SetChainGroup(bone, skeleton);
}
