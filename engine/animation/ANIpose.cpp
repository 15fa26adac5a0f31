// Poses into skeletons; see ANIpose.h.
#include "engine/animation/ANIpose.h"

#include "base/memory/address32.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ACTpartial.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/ANIplay.h"
#include "engine/animation/ANIplayer.h"
#include "engine/animation/ANIstep.h"
#include "engine/animation/GRPgroup.h"
#include "engine/frame_time.h"
#include "engine/events/EVEplayer.h"
#include "engine/events/EVErun.h"
#include "engine/modifiers/MDFik.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/recorder_playback.h"
#include "engine/script_links.h"

namespace {

// Brings the listed objects' skeletons to their final pose for the frame: players are blended into
// the bones' matrices, hooks run, and each bone is then placed relative to its owner and in the
// world. The world pass clears a Posed mark on every object first and poses each one once, taking
// an owner before whatever hangs from its bones. Blending works by keeping the current pose,
// playing another player over it and mixing the two. The frame time passes through the global
// animation state, which the entry points that change it put back.
bool HangsFromBone(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *father = OBJ_GetHierarchyFather(object);
    return (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) && father &&
           (father->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone);
}

// An object without animation counts as posed, since there is nothing to wait for.
bool Posed(OBJ_tdst_GameObject *object) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    return !anim || (anim->uc_StartBits & ANI_C_Start_Posed);
}

// Climbs past the bones to the object that owns them and poses it, recursing first if that owner
// itself hangs from a bone. The guard and the depth limit end the walk should the hierarchy loop.
void ANI_PoseOwnerFirst(OBJ_tdst_GameObject *object, int depth) {
    OBJ_tdst_GameObject *owner = OBJ_GetHierarchyFather(object);
    for (int guard = 0; owner && (owner->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) && guard < 256; ++guard)
        owner = OBJ_GetHierarchyFather(owner);
    if (!owner || owner == object || Posed(owner) || depth > 16) return;
    if (HangsFromBone(owner)) ANI_PoseOwnerFirst(owner, depth + 1);
    ANI_ApplyPose(owner);
    // The owner's bones have just moved, so the object's global matrix must follow before its own
    // pose is built on it.
    OBJ_HierarchyUpdateGlobal(object);
}

} // namespace

// Factor 0 gives the kept pose back and factor 1 leaves the bones as they are now. A null mask
// covers all bones.
void ANI_MixPose(const ANI_tdst_Anim *anim, const MATH_tdst_Matrix *from, float factor, const uint32_t *mask) {
    for (uint32_t i = 0, n = ANI_PoseBoneCount(anim); i < n; ++i) {
        // One bit per bone, 32 to a word: bone 37 is bit 5 of word 1.
        if (mask && !(mask[i >> 5] >> (i & 31) & 1)) continue;
        if (OBJ_tdst_GameObject *bone = ANI_Bone(anim, i)) {
            MATH_tdst_Matrix *m = ANI_PoseMatrix(bone);
            MATH_tdst_Matrix kept = from[i];
            ANI_MixMatrix(&kept, m, factor);
            *m = kept;
        }
    }
}

// The array is indexed by skeleton slot and needs room for ANI_PoseBoneCount entries. Holes leave
// their entry unwritten, which is harmless as long as it is read back with the same skeleton,
// where the same holes are skipped.
void ANI_KeepPose(const ANI_tdst_Anim *anim, MATH_tdst_Matrix *to) {
    for (uint32_t i = 0, n = ANI_PoseBoneCount(anim); i < n; ++i)
        if (OBJ_tdst_GameObject *bone = ANI_Bone(anim, i)) to[i] = *ANI_PoseMatrix(bone);
}

void ANI_RestorePose(const ANI_tdst_Anim *anim, const MATH_tdst_Matrix *from) {
    for (uint32_t i = 0, n = ANI_PoseBoneCount(anim); i < n; ++i)
        if (OBJ_tdst_GameObject *bone = ANI_Bone(anim, i)) *ANI_PoseMatrix(bone) = from[i];
}

void ANI_BlendPlayers(OBJ_tdst_GameObject *object) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (!anim || !anim->pst_Skeleton) return;
    // One buffer serves every mix in turn, so a kept pose must be used up before the next
    // ANI_KeepPose. Being static, it also rules out running this function on two threads.
    static MATH_tdst_Matrix kept[ANI_C_MaxBones];
    ACT_tdst_ActionPlayer *partial = (anim->uc_Activity & ANI_C_Active_Partial) ? anim->pst_Partial : nullptr;
    bool first = true;
    for (int slot = 0; slot < ANI_C_PlayerSlots; ++slot) {
        ACT_tdst_ActionPlayer *player = anim->apst_Players[slot];
        if (!(anim->uc_Activity & (1u << slot)) || !player ||
            (player->uc_TransitionFlags & ACT_C_TransitionFlag_DuringBlend))
            continue;
        // The first active player is not played here; the bones are taken to hold its pose
        // already. Each later one is played over them and mixed: a blend weight of 0.25 leaves
        // three quarters of the later slot's pose.
        if (!first) {
            ANI_KeepPose(anim, kept);
            float left;
            ANI_PlayerPlay(object, anim, player, ANI_gst_State.f_FrameTime, &left, 1);
            // The older pose fades out as the blend weight rises.
            ANI_MixPose(anim, kept, 1.0f - player->f_BlendWeight, nullptr);
        }
        first = false;
    }
    if (partial && !REC_IsPlayingBack()) {
        float weight = partial->f_Envelope;
        ANI_KeepPose(anim, kept);
        ACT_PlayerStep(object, anim, ANI_gst_State.f_FrameTime);
        if (weight > 0.0f && weight < 1.0f) ANI_MixPose(anim, kept, 1.0f - weight, partial->aul_BoneMask);
    }
}

// Recomputes the reference matrices from the object's current placement, so that root motion
// continues from there. Bit 1 of which selects the action player, whose reference is the object's
// extra matrix, and bit 2 the transition player, which stores its own.
void ANI_RefreshPose(OBJ_tdst_GameObject *object, int which) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (!anim) return;
    // A refresh can happen in the middle of a play, so both the state and the mode are restored to
    // what that play had.
    const ANI_tdst_State saved = ANI_gst_State;
    const int savedMode = EVE_gi_PoseRefresh;
    EVE_gi_PoseRefresh = 1;
    if ((which & 1) && ANI_ActionPlayer(anim)) {
        MATH_tdst_Matrix reference;
        ANI_PlayerComputePose(object, ANI_ActionPlayer(anim), &reference);
        if (MATH_tdst_Matrix *extra = OBJ_GetExtraMatrix(object)) *extra = reference;
    }
    if ((which & 2) && ANI_TransitionPlayer(anim)) {
        MATH_tdst_Matrix reference;
        ANI_PlayerComputePose(object, ANI_TransitionPlayer(anim), &reference);
        ANI_TransitionPlayer(anim)->st_PoseMatrix = reference;
    }
    EVE_gi_PoseRefresh = savedMode;
    ANI_gst_State = saved;
}

namespace {

// The position of father in the owner's skeleton, looked for from near
// downwards first (a bone's father usually stands just before it), then from
// the end down to near; n when absent.
uint32_t FatherIndex(const ANI_tdst_Anim *anim, const OBJ_tdst_GameObject *father, uint32_t near) {
    const uint32_t n = anim ? GRP_SlotCount(anim->pst_Skeleton) : 0;
    if (!n) return 0;
    // From near 3 in six slots the order is 3, 2, 1, 0, 5, 4.
    uint32_t i = near < n ? near : near % n;
    for (uint32_t k = 0; k < n; ++k, i = i ? i - 1 : n - 1)
        if (ANI_Bone(anim, i) == father) return i;
    return n;
}

} // namespace

// Computes the bone's matrix relative to the owner into out, then the global one as out times the
// owner's matrix. A bone under another bone uses that father's entry in the owner's matrices, so
// the father must have been placed first.
void OBJ_PlaceBone(OBJ_tdst_GameObject *bone, OBJ_tdst_GameObject *owner, MATH_tdst_Matrix *out, int write,
                   uint32_t near) {
    const ANI_tdst_Anim *anim = ANI_ObjectAnim(owner);
    OBJ_tdst_Hierarchy *h = OBJ_pst_GetHierarchy(bone);
    OBJ_tdst_GameObject *father = OBJ_GetHierarchyFather(bone);
    if (father == owner && h) {
        *out = h->st_LocalMatrix;
    } else if (father && (father->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) && h) {
        MATH_tdst_Matrix *fatherRelative = ANI_AddMatrix(owner, int32_t(FatherIndex(anim, father, near)));
        if (fatherRelative)
            Matrix_Mul(out, &h->st_LocalMatrix, fatherRelative);
        else
            *out = h->st_LocalMatrix;
    } else {
        // With no usable father link, the relative matrix is recovered from the bone's global one
        // by removing the owner's.
        MATH_tdst_Matrix inverse;
        Matrix_Invert(&inverse, owner->pst_Matrices);
        Matrix_Mul(out, bone->pst_Matrices, &inverse);
    }
    if (!write || (bone->ul_ControlFlags & OBJ_C_ControlFlag_KeepBoneMatrix)) return;
    // Straight into the bone's matrix unless it is one of the factors: a copy
    // of a product just written would wait for its stores to complete.
    MATH_tdst_Matrix *global = bone->pst_Matrices;
    if (global != out && global != owner->pst_Matrices) return Matrix_Mul(global, out, owner->pst_Matrices);
    MATH_tdst_Matrix product;
    Matrix_Mul(&product, out, owner->pst_Matrices);
    *global = product;
}

// The object must have an animation, as its pointer is not tested; the skeleton may be null. The
// snapshot is taken before the script callback, so it holds the bones as they were before the
// script ran.
void ANI_RunPoseHooks(OBJ_tdst_GameObject *object) {
    constexpr int kCallbackPose = 3;
    MDF_ChainIK_SnapshotSkeleton(object, ANI_ObjectAnim(object)->pst_Skeleton);
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_AI) ENG_gst_ScriptLinks.pfni_RunCallback(object, kCallbackPose);
}

void ANI_ApplyPose(OBJ_tdst_GameObject *object) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (!anim) return;
    // Marked before the work starts, so that a request for this object's pose arriving meanwhile
    // does not begin it again.
    anim->uc_StartBits |= ANI_C_Start_Posed;
    ACT_tdst_ActionPlayer *ap = ANI_ActionPlayer(anim);
    if (!(anim->uc_StartBits & ANI_C_Start_FirstFrame) && ap) ANI_StepObjectAtZero(object);
    if ((anim->uc_Activity & ANI_C_Active_Transition) && ANI_TransitionPlayer(anim) &&
        !(ANI_TransitionPlayer(anim)->uc_TransitionFlags & ACT_C_TransitionFlag_DuringBlend))
        ANI_BlendPlayers(object);
    // Nonzero pose flags skip the hooks for this one pose; they are cleared right after.
    if (!anim->uc_PoseFlags) ANI_RunPoseHooks(object);
    anim->uc_PoseFlags = 0;
    if (!anim->pst_Skeleton) return;
    // Only bones with a matrix of the owner's: a borrowed skeleton may have more.
    int32_t matrices = object->pst_Base && object->pst_Base->pst_AddMatrices ? object->pst_Base->pst_AddMatrices->l_Count : 0;
    for (uint32_t i = 0, n = GRP_SlotCount(anim->pst_Skeleton); i < n && int32_t(i) < matrices; ++i) {
        OBJ_tdst_GameObject *bone = ANI_Bone(anim, i);
        MATH_tdst_Matrix *out = ANI_AddMatrix(object, int32_t(i));
        // Modifiers run before the placement, which reads whatever matrices they leave in the
        // bone.
        if (bone && MDF_GetChain(bone)) {
            MDF_ApplyMasked(bone, MDF_C_Flag_WorldPass | MDF_C_Flag_ApplyAtDraw);
            MDF_UnapplyFlagged(bone);
        }
        // Slots go upwards so that a father standing before its child is already placed, and the
        // search for it begins at the slot just before.
        if (bone && out) OBJ_PlaceBone(bone, object, out, 1, i ? i - 1 : 0);
    }
}

void ANI_WorldPosePass(WOR_tdst_World *world) {
    // Players blended here play the world's frame.
    const float savedTime = ANI_gst_State.f_FrameTime;
    ANI_gst_State.f_FrameTime = TIM_gf_FrameDelta;
    // A full pass of its own: posing one object may pose an owner further down the list, and
    // clearing marks along the way would make that owner pose twice.
    WOR_ForEachListed(&world->st_AnimationList, [](OBJ_tdst_GameObject *o) {
        if (ANI_tdst_Anim *anim = ANI_ObjectAnim(o)) anim->uc_StartBits &= ~ANI_C_Start_Posed;
    });
    WOR_ForEachListed(&world->st_AnimationList, [](OBJ_tdst_GameObject *o) {
        // An owner already posed on behalf of an earlier object is skipped here.
        if ((o->ul_ControlFlags & 0x4) || Posed(o)) return;
        if (HangsFromBone(o)) ANI_PoseOwnerFirst(o, 0);
        ANI_ApplyPose(o);
    });
    ANI_gst_State.f_FrameTime = savedTime;
}
