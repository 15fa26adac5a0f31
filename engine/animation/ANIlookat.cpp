// Bones turned towards a point; see ANIlookat.h.
#include "engine/animation/ANIlookat.h"

#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ACTstruct.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/ANIbones.h"
#include "engine/animation/ANIplay.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHvector.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kLookAtPi = 3.14159265f;
constexpr float kDegree = kLookAtPi / 180.0f;
constexpr uint8_t kRelaxFrames = 5;
constexpr float kRelaxFactor = 0.4f;

// Steps by whole turns until the angle is in range: 3.5 becomes 3.5 - 6.283 = -2.783. Exactly pi
// or -pi stays as it is.
float Wrap(float a) {
    while (a > kLookAtPi) a -= 2.0f * kLookAtPi;
    while (a < -kLookAtPi) a += 2.0f * kLookAtPi;
    return a;
}

// A bone looks along its y axis.
MATH_tdst_Vector Sight(const OBJ_tdst_GameObject *bone) {
    return {bone->pst_Matrices->Jx, bone->pst_Matrices->Jy, bone->pst_Matrices->Jz};
}

// Radians. The yaws are half-ranges applied to both sides, yaw0 for channel 0 and yaw1 for channel
// 1; the pitch range binds channel 0 alone.
struct Limits {
    float yaw0, yaw1, pitchMin, pitchMax;
};

Limits LimitsOf(int type, bool unlimited) {
    if (unlimited) return {kLookAtPi, kLookAtPi, -kLookAtPi, kLookAtPi};
    // The raise shifts the whole pitch range: type 1 gives 30 - 45 = -15 to 30 + 25 = 55 degrees.
    // A type outside 0-3 gets no raise and the narrow yaws.
    static const float kRaise[4] = {0.0f, 30.0f * kDegree, 35.0f * kDegree, 0.37088245f};
    const float e = type >= 0 && type < 4 ? kRaise[type] : 0.0f;
    const bool wide = type == 0;
    return {(wide ? 120.0f : 90.0f) * kDegree, (wide ? 60.0f : 45.0f) * kDegree, e - 45.0f * kDegree,
            e + 25.0f * kDegree};
}

// The caller must have checked that there is a current action. An item index past the end counts
// as not allowed, and is tested before the item is read.
bool LookAtAllowed(const ANI_tdst_Anim *anim) {
    const ACT_tdst_Action *action = anim->pst_CurrentAction;
    return anim->uc_CurrentItem < action->uc_NbItems &&
           (action->dst_Items[anim->uc_CurrentItem].uc_ItemFlags & ACT_C_ItemFlag_LookAt);
}

// Turns a bone's global matrix: yaw about the world's up axis, pitch about its own x.
void Turn(OBJ_tdst_GameObject *bone, float yaw, float pitch) {
    constexpr float kSmallest = 0.00001f;
    // Put back after the rotations, so the bone turns about its own position whatever they do to
    // the translation.
    const MATH_tdst_Vector t = bone->pst_Matrices->T;
    if (std::fabs(yaw) >= kSmallest) Matrix_RotateZ(bone->pst_Matrices, yaw);
    if (std::fabs(pitch) >= kSmallest) Matrix_RotateX(bone->pst_Matrices, pitch);
    bone->pst_Matrices->T = t;
}

// The bone's local matrix from its new global, its local translation kept.
void KeepLocal(OBJ_tdst_GameObject *bone) {
    OBJ_tdst_Hierarchy *h = OBJ_pst_GetHierarchy(bone);
    if (!h || !h->pst_Father) return;
    const MATH_tdst_Vector t = h->st_LocalMatrix.T;
    // The father's global must be current before the local matrix is computed against it. A bone
    // without a father keeps its local matrix as it is.
    OBJ_HierarchyUpdateGlobal(h->pst_Father);
    OBJ_HierarchyComputeLocal(bone);
    h->st_LocalMatrix.T = t;
}

} // namespace

float OBJ_YawBetween(const MATH_tdst_Vector *from, const MATH_tdst_Vector *to) {
    // A vertical or zero direction has no heading, so it asks for no turn.
    if ((from->x == 0.0f && from->y == 0.0f) || (to->x == 0.0f && to->y == 0.0f)) return 0.0f;
    return Wrap(std::atan2(to->y, to->x) - std::atan2(from->y, from->x));
}

float OBJ_PitchBetween(const MATH_tdst_Vector *from, const MATH_tdst_Vector *to) {
    const float a = std::atan2(from->z, std::hypot(from->x, from->y));
    const float b = std::atan2(to->z, std::hypot(to->x, to->y));
    const float d = Wrap(b - a);
    // Two pitches can differ by up to pi; the excess over a quarter turn is folded back, so 120
    // degrees gives 60 and -120 gives -60.
    if (d > kLookAtPi / 2) return kLookAtPi - d;
    if (d < -kLookAtPi / 2) return -kLookAtPi - d;
    return d;
}

// Measures both bones' sights and the target direction against the sight of bone 0, moves each
// angle by factor towards its aim, clamps it, then applies only the differences to the global
// matrices and rebuilds the locals from them.
void OBJ_LookAt(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *target, float factor, int limitType, int fallback,
                int unlimited, int copyYaw, int zeroYaw) {
    ANI_tdst_Anim *anim = ANI_ObjectAnim(object);
    if (!anim || !anim->pst_CurrentAction || !anim->pst_ActionKit) return;
    OBJ_tdst_GameObject *first = ANI_Bone(anim, 0);
    OBJ_tdst_GameObject *b0 = ANI_FindSkeletonEntry(object, 0), *b1 = ANI_FindSkeletonEntry(object, 1);
    if (!first || !b0 || !b1) return;

    bool relaxing = false;
    if (LookAtAllowed(anim)) {
        anim->uc_LookAtCounter = 0;
    } else {
        // Counts up from the last allowed frame and stops at 6, so the byte cannot wrap. Counts 1
        // to 5 relax; from 6 on the bones are left alone.
        anim->uc_LookAtCounter = uint8_t(std::min(anim->uc_LookAtCounter + 1, kRelaxFrames + 1));
        if (anim->uc_LookAtCounter > kRelaxFrames) return;
        relaxing = true;
        // Replaces the caller's factor: a channel 0 yaw of 50 degrees goes to 50 + 0.4 * (0 - 50)
        // = 30.
        factor = kRelaxFactor;
    }
    const Limits lim = LimitsOf(limitType, unlimited);
    // Read before any bone is turned, since the skeleton's bone 0 sets the zero of the angles
    // below.
    const MATH_tdst_Vector rest = Sight(first);
    MATH_tdst_Vector dir = rest;
    if (!relaxing && (target->x != 0.0f || target->y != 0.0f || target->z != 0.0f))
        Vec3_Sub(&dir, target, &b0->pst_Matrices->T);

    const MATH_tdst_Vector sight0 = Sight(b0), sight1 = Sight(b1);
    const float yaw0 = OBJ_YawBetween(&rest, &sight0), pitch0 = OBJ_PitchBetween(&rest, &sight0);
    float aimYaw0 = OBJ_YawBetween(&rest, &dir), aimPitch0 = OBJ_PitchBetween(&rest, &dir);
    bool fellBack = false;
    // The 10 degree margin leaves a band that is clamped instead: for type 0, targets between 120
    // and 130 degrees hold the limit, and those beyond 130 look ahead.
    if (fallback && std::fabs(aimYaw0) > lim.yaw0 + 10.0f * kDegree) {
        dir = rest;
        aimYaw0 = aimPitch0 = 0.0f;
        fellBack = true;
    } else if (!fallback && ((std::fabs(yaw0 - lim.yaw0) < 0.001f && aimYaw0 < -lim.yaw0) ||
                             (std::fabs(yaw0 + lim.yaw0) < 0.001f && aimYaw0 > lim.yaw0))) {
        // Pinned at one limit with the target past the other: no swing across.
        return;
    }
    // From 10 degrees towards 60 with factor 0.5 gives 35. The clamp is on the result, so a bone
    // that starts outside its limits is brought to the nearest one.
    const float newYaw0 = std::clamp(yaw0 + factor * (aimYaw0 - yaw0), -lim.yaw0, lim.yaw0);
    const float newPitch0 = std::clamp(pitch0 + factor * (aimPitch0 - pitch0), lim.pitchMin, lim.pitchMax);

    const float yaw1 = OBJ_YawBetween(&rest, &sight1);
    // copyYaw wins when zeroYaw is set too. With neither, a channel 0 aim of 60 degrees gives this
    // bone 20; the unclamped aim is used.
    float aimYaw1;
    if (relaxing || fellBack)
        aimYaw1 = yaw1 + OBJ_YawBetween(&sight1, &dir);
    else
        aimYaw1 = copyYaw ? aimYaw0 : zeroYaw ? 0.0f : aimYaw0 / 3.0f;
    const float newYaw1 = std::clamp(yaw1 + factor * (aimYaw1 - yaw1), -lim.yaw1, lim.yaw1);
    // Measured from this bone's own sight and not clamped, unlike the pitch of channel 0.
    const float pitchTurn1 = factor * OBJ_PitchBetween(&sight1, &dir);

    // The matrices already hold the current angles, so only the change is applied. Both bones were
    // measured before this first turn.
    Turn(b0, newYaw0 - yaw0, newPitch0 - pitch0);
    Turn(b1, newYaw1 - yaw1, pitchTurn1);
    // Channel 0 goes first: if the other bone hangs below it, the refresh of the father's global
    // there needs this new local matrix.
    KeepLocal(b0);
    KeepLocal(b1);
}
