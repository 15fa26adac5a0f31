// Object-facing animation services; see ANIobject.h.
#include "engine/animation/ANIobject.h"

#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/animation/ANIplay.h"
#include "engine/animation/GRPgroup.h"
#include "engine/events/EVEdata.h"

// A null record ends up as a null transition player, so it gives false before its activity bits
// are read.
bool ANI_HasPose(const ANI_tdst_Anim *anim) {
    const ACT_tdst_ActionPlayer *transition = anim ? ANI_TransitionPlayer(anim) : nullptr;
    return transition && (anim->uc_Activity & ANI_C_Active_Transition) &&
           !(transition->uc_TransitionFlags & ACT_C_TransitionFlag_DuringBlend);
}

void OBJ_MoveExtraAndPose(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *move, int flags) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (!anim) return;
    if (flags & 1)
        if (MATH_tdst_Matrix *extra = OBJ_GetExtraMatrix(object)) Vec3_AddInPlace(&extra->T, move);
    // The two flag bits act independently, and 3 moves both matrices. ANI_HasPose also proves that
    // the transition player exists, so it is used without a null test.
    if ((flags & 2) && ANI_HasPose(anim)) Vec3_AddInPlace(&ANI_TransitionPlayer(anim)->st_PoseMatrix.T, move);
}

unsigned char *ANI_StraddleByte(ANI_tdst_Anim *anim) { return anim ? &anim->uc_Straddle : nullptr; }

void ANI_ClearCachedValues(ANI_tdst_Anim *anim) {
    // Only a reference marked as given by a script is dropped; any other stays. The recompute flag
    // goes on together with the null pointer, marking that the reference must be found again.
    if (!anim || !(anim->st_RefBlock.ul_Flags & OBJ_C_RefFlag_ByScript)) return;
    anim->pst_RefObject = nullptr;
    anim->st_RefBlock.ul_Flags |= OBJ_C_RefFlag_Recompute;
}

namespace {

// The extra matrix and, with a pose, the transition player's matrix turned by m.
void TurnReferences(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, const MATH_tdst_Matrix *m) {
    // Each product goes through this temporary because its target is also one of its factors. The
    // turn is the right-hand factor, an order that ANI_ReparentExtraMatrix relies on when it
    // composes.
    MATH_tdst_Matrix turned;
    if (MATH_tdst_Matrix *extra = OBJ_GetExtraMatrix(object)) {
        Matrix_Mul(&turned, extra, m);
        *extra = turned;
    }
    if (ANI_HasPose(anim)) {
        MATH_tdst_Matrix *pose = &ANI_TransitionPlayer(anim)->st_PoseMatrix;
        Matrix_Mul(&turned, pose, m);
        *pose = turned;
    }
}

// The result is built in a local copy rather than over the father's stored matrix.
MATH_tdst_Matrix FatherGlobal(OBJ_tdst_GameObject *father) {
    MATH_tdst_Matrix global = *father->pst_Matrices;
    OBJ_HierarchyComputeGlobal(father, &global, 1);
    return global;
}

} // namespace

void ANI_AlignToHierarchy(OBJ_tdst_GameObject *object) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    OBJ_tdst_GameObject *father = OBJ_GetHierarchyFather(object);
    if (!anim || !father || !ANI_ActionPlayer(anim)) return;
    const MATH_tdst_Matrix fatherGlobal = FatherGlobal(father);
    TurnReferences(object, anim, &fatherGlobal);
}

// Reads the current father from the hierarchy, so it must run before the link is changed. An
// object without a father is left alone, even when newFather is given.
void ANI_ReparentExtraMatrix(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *newFather) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    OBJ_tdst_GameObject *father = OBJ_GetHierarchyFather(object);
    if (!anim || !father || father == newFather || !ANI_ActionPlayer(anim)) return;
    // Out of the old father's frame, into the new one's (into the world without one).
    const MATH_tdst_Matrix oldGlobal = FatherGlobal(father);
    MATH_tdst_Matrix t;
    Matrix_Invert(&t, &oldGlobal);
    if (newFather) {
        const MATH_tdst_Matrix newGlobal = FatherGlobal(newFather);
        MATH_tdst_Matrix composed;
        // The inverse of the old comes first, then the new. With plain translations, a reference
        // at x = 12, an old father at 10 and a new one at 4 give 12 - 10 + 4 = 6.
        Matrix_Mul(&composed, &t, &newGlobal);
        t = composed;
    }
    TurnReferences(object, anim, &t);
}

void ANI_LinkTrackLists(OBJ_tdst_GameObject *object) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (!anim) return;
    // With a kit, the lists of all its actions are linked, not just those playing, and the players
    // are not visited. Null actions and empty list slots are skipped; a list shared by several
    // items is passed once for each use.
    if (const ACT_tdst_ActionKit *kit = anim->pst_ActionKit) {
        for (uint16_t a = 0; a < kit->uw_NbActions; ++a) {
            const ACT_tdst_Action *action = kit->dpst_Actions[a];
            for (uint8_t i = 0; action && i < action->uc_NbItems; ++i)
                for (EVE_tdst_ListTracks *list : action->dst_Items[i].apst_Lists)
                    if (list) EVE_LinkListTracks(list);
        }
        return;
    }
    // Without a kit the lists are reachable only through the players' channels. A player may be
    // absent or have no channels yet, and a channel may have no list.
    for (ACT_tdst_ActionPlayer *player : anim->apst_Players) {
        if (!player || !player->st_Player.pst_Channels) continue;
        for (int i = 0, n = ANI_ChannelCount(&player->st_Player); i < n; ++i)
            if (EVE_tdst_ListTracks *list = player->st_Player.pst_Channels[i].st_Data.pst_ListTracks)
                EVE_LinkListTracks(list);
    }
}
