// Follower modifiers; see MDFfollower.h.
#include "engine/modifiers/MDFfollower.h"

#include <algorithm>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/animation/GRPgroup.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFnoise.h"
#include "engine/modifiers/MDFtypehelp.h"
#include "engine/recorder_playback.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/MATHs/MATHquat.h"

namespace {

// The cast is unchecked: T must be the record type that the modifier's own Create allocated.
template <class T> T *FollowerData(MDF_tdst_Modifier *modifier) { return static_cast<T *>(modifier->p_Data); }

// A zeroed record, or a copy; every follower is applied at draw.
template <class T> T *NewData(MDF_tdst_Modifier *modifier, const void *source) {
    modifier->ul_Flags |= MDF_C_Flag_ApplyAtDraw;
    return MDF_NewData<T>(modifier, source, T{});
}

// The rest offset is the owner's translation in its father's space. Without a hierarchy or a
// father the stored offset is left as it was.
void TakeRestOffset(MDF_tdst_DangleData *data, const OBJ_tdst_GameObject *owner) {
    if (const OBJ_tdst_Hierarchy *h = OBJ_pst_GetHierarchy(owner); h && OBJ_GetHierarchyFather(owner))
        data->st_RestOffset = h->st_LocalMatrix.T;
}

float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

} // namespace

// --- type 19 ---

void MDF_Dangle_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source) {
    // A copy keeps the source's settings and its running state, rest offset and ul_Started
    // included, until Reinit takes the offset again and clears the flag.
    auto *data = NewData<MDF_tdst_DangleData>(modifier, source);
    if (source) return;
    data->f_Stiffness = 10.0f;
    data->f_Damping = 0.1f;
    data->f_WindFactor = 5.0f;
    data->st_BoxMin = {-2.0f, 0, 0};
    data->st_BoxMax = {2.0f, 2.0f, 2.0f};
    data->st_Gravity = {0, 0, -10.0f};
    TakeRestOffset(data, owner);
}

uint32_t MDF_Dangle_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    auto *data = FollowerData<MDF_tdst_DangleData>(modifier);
    LOA_ReadULong(cursor, LOA_C_NotInStream);
    const uint32_t version = LOA_ReadULong(cursor, 0);
    // Version 0 has no further fields, so the record keeps the values it had. Only version 2
    // stores the wind factor; after other versions it stays at what Create set, 5.0 for a new
    // record.
    if (version != 0) {
        data->f_Stiffness = LOA_ReadFloat(cursor, 0);
        data->f_Damping = LOA_ReadFloat(cursor, 0);
        LOA_ReadVector(cursor, &data->st_BoxMin, 0);
        LOA_ReadVector(cursor, &data->st_BoxMax, 0);
        LOA_ReadVector(cursor, &data->st_Gravity, 0);
    }
    if (version == 2) data->f_WindFactor = LOA_ReadFloat(cursor, 0);
    return MDF_Consumed(cursor, start);
}

void MDF_Dangle_Reinit(MDF_tdst_Modifier *modifier) {
    auto *data = FollowerData<MDF_tdst_DangleData>(modifier);
    TakeRestOffset(data, modifier->pst_GO);
    // Makes the next Apply start from the owner's position at that time, with no motion carried
    // over from before.
    data->ul_Started = 0;
}

// One step of a damped spring in world space: the rest place is found under the father, the forces
// give an acceleration, and the new position is clamped in the father's space and written to both
// of the owner's matrices. Velocity is not stored; it comes from the difference between the last
// two positions.
void MDF_Dangle_Apply(MDF_tdst_Modifier *modifier, void *) {
    auto *data = FollowerData<MDF_tdst_DangleData>(modifier);
    OBJ_tdst_GameObject *owner = modifier->pst_GO;
    OBJ_tdst_GameObject *father = OBJ_GetHierarchyFather(owner);
    if ((modifier->ul_Flags & MDF_C_Flag_OwnerDisabled) || !father) return;
    const float t = MDF_FrameStep();
    const bool reversed = REC_IsPlayingBack();
    const MATH_tdst_Matrix *a = father->pst_Matrices;
    if (!data->ul_Started) {
        // With previous and current equal, the first step sees no motion of the owner.
        data->st_LastRest = data->st_Previous = data->st_Current = owner->pst_Matrices->T;
        data->ul_Started = 1;
    }
    MATH_tdst_Vector rest, r, v, l, accel = data->st_Gravity, motion;
    Matrix_TransformVertex(&rest, a, &data->st_RestOffset);
    // While playback runs, both differences are taken the other way round, later minus earlier
    // becoming earlier minus later. The wind below changes sign too, but gravity and the spring do
    // not.
    if (reversed) {
        Vec3_Sub(&r, &data->st_LastRest, &rest);
        Vec3_Sub(&motion, &data->st_Previous, &data->st_Current);
    } else {
        Vec3_Sub(&r, &rest, &data->st_LastRest);
        Vec3_Sub(&motion, &data->st_Current, &data->st_Previous);
    }
    // Velocity relative to the rest place: if father and owner both moved by 1, v is zero and
    // nothing is damped. The step t divides here, so it must not be zero.
    Vec3_Sub(&v, &motion, &r);
    Vec3_Scale(&v, 1.0f / t);
    Vec3_Sub(&l, &data->st_Current, &rest);
    const float n = Vec3_Length(&l);
    // The pull acts along the line to the rest place and grows with the distance n; damping counts
    // only the velocity along that line. With stiffness 10, damping 0.1, n = 0.5 and an outward
    // speed of 2, the pull back is 0.1 * 2 + 10 * 0.5 = 5.2.
    if (n > 0.0f) {
        Vec3_Scale(&l, 1.0f / n);
        Vec3_AddScaled(&accel, &accel, &l, -(data->f_Damping * Vec3_Dot(&v, &l) + data->f_Stiffness * n));
    } else {
        // Exactly at rest there is no direction to divide out. A zero l also removes the carried
        // motion below, leaving only gravity and wind.
        l = {0, 0, 0};
    }
    MATH_tdst_Vector wind;
    if (MDF_WindOn(MDF_WindObject(owner), &wind)) Vec3_AddScaled(&accel, &accel, &wind, reversed ? -data->f_WindFactor : data->f_WindFactor);
    MATH_tdst_Vector p;
    // Carries on only the part of the last motion that lies along l, then adds the acceleration
    // times t squared. Sideways motion is dropped.
    Vec3_AddScaled(&p, &data->st_Current, &l, Vec3_Dot(&motion, &l));
    Vec3_AddScaled(&p, &p, &accel, t * t);
    MATH_tdst_Vector local;
    Matrix_InvTransformVertex(&local, a, &p);
    // The box is measured from the father's origin, not from the rest offset. std::clamp needs its
    // low bound not above its high one, so the high bound is raised when the box is inverted: min
    // 1 and max 0 pin the coordinate at 1.
    local = {std::clamp(local.x, data->st_BoxMin.x, std::max(data->st_BoxMin.x, data->st_BoxMax.x)),
             std::clamp(local.y, data->st_BoxMin.y, std::max(data->st_BoxMin.y, data->st_BoxMax.y)),
             std::clamp(local.z, data->st_BoxMin.z, std::max(data->st_BoxMin.z, data->st_BoxMax.z))};
    Matrix_TransformVertex(&p, a, &local);
    owner->pst_Matrices->T = p;
    OBJ_pst_GetHierarchy(owner)->st_LocalMatrix.T = local;
    // Previous has to take the old current before that is overwritten. The clamped position is
    // what gets stored, so the next step's motion includes no movement beyond the box.
    data->st_Previous = data->st_Current;
    data->st_LastRest = rest;
    data->st_Current = p;
}

// --- type 13 ---

void MDF_MotionTilt_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *source) {
    auto *data = NewData<MDF_tdst_MotionTiltData>(modifier, source);
    if (!source) MDF_MotionTilt_Reinit(modifier);
    // Drops the father that Reinit has just found, or the one copied from the source, while
    // st_Rest stays. Apply does nothing until a later Reinit finds the father again.
    data->pst_Father = nullptr;
}

uint32_t MDF_MotionTilt_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    auto *data = FollowerData<MDF_tdst_MotionTiltData>(modifier);
    LOA_ReadULong(cursor, LOA_C_NotInStream);
    LOA_ReadULong(cursor, 0);
    for (float &rate : data->af_Rate) rate = LOA_ReadFloat(cursor, 0);
    LOA_ReadULong(cursor, 0);
    data->pst_Father = nullptr;
    return MDF_Consumed(cursor, start);
}

void MDF_MotionTilt_Reinit(MDF_tdst_Modifier *modifier) {
    auto *data = FollowerData<MDF_tdst_MotionTiltData>(modifier);
    OBJ_tdst_GameObject *owner = modifier->pst_GO;
    data->pst_Father = OBJ_GetHierarchyFather(owner);
    // The rest direction is the third row of the local matrix, thus in the father's space, where
    // Apply blends with it.
    if (data->pst_Father) data->st_Rest = Matrix_GetRow(&OBJ_pst_GetHierarchy(owner)->st_LocalMatrix, 2);
}

void MDF_MotionTilt_Apply(MDF_tdst_Modifier *modifier, void *) {
    auto *data = FollowerData<MDF_tdst_MotionTiltData>(modifier);
    OBJ_tdst_GameObject *owner = modifier->pst_GO;
    OBJ_tdst_Hierarchy *h = OBJ_pst_GetHierarchy(owner);
    if (!data->pst_Father || !h) return;
    const float t = TIM_gf_FrameDelta;
    // The matrix must be saved before MDF_RecomputeGlobal replaces it: the difference between the
    // old and new positions is the motion that tilts the axis.
    const MATH_tdst_Matrix old = *owner->pst_Matrices;
    MDF_RecomputeGlobal(owner);
    MATH_tdst_Vector s, world, oldK = Matrix_GetRow(&old, 2);
    // Old minus new position points against the motion. If the owner moved by 0.2 along x with its
    // axis at (0, 0, 1), the sum is (-0.2, 0, 1), which leans backwards.
    Vec3_Sub(&world, &old.T, &owner->pst_Matrices->T);
    Vec3_AddInPlace(&world, &oldK);
    Vec3_NormalizeOrZero(&world, &world);
    Matrix_InvTransformVector(&s, data->pst_Father->pst_Matrices, &world);
    const float *sk = &s.x, *rest = &data->st_Rest.x;
    float vk[3];
    for (int k = 0; k < 3; ++k) {
        // Each component has its own rate back to rest. A rate of 5 at t = 0.02 gives c = 0.1, so
        // 90% tilted and 10% rest; the clamp stops a long frame from overshooting the rest
        // direction.
        const float c = Clamp01(data->af_Rate[k] * t);
        vk[k] = (1.0f - c) * sk[k] + c * rest[k];
    }
    MATH_tdst_Vector v{vk[0], vk[1], vk[2]}, i = Matrix_GetRow(&h->st_LocalMatrix, 0), j;
    Vec3_NormalizeOrZero(&v, &v);
    // Two cross products rebuild a right-angled frame around the new third axis, keeping the first
    // axis as near as possible to its old direction.
    Vec3_Cross(&j, &v, &i);
    Vec3_NormalizeOrZero(&j, &j);
    Vec3_Cross(&i, &j, &v);
    Vec3_NormalizeOrZero(&i, &i);
    MDF_SetRows(&h->st_LocalMatrix, &i, &j, &v);
}

// --- type 14 ---

void MDF_FollowChain_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *source) {
    NewData<MDF_tdst_FollowChainData>(modifier, source);
    if (!source) MDF_FollowChain_Reinit(modifier);
}

uint32_t MDF_FollowChain_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    auto *data = FollowerData<MDF_tdst_FollowChainData>(modifier);
    LOA_ReadULong(cursor, LOA_C_NotInStream);
    data->ul_NbObjects = LOA_ReadULong(cursor, 0);
    data->f_TurnRate = LOA_ReadFloat(cursor, 0);
    data->f_Elasticity = LOA_ReadFloat(cursor, 0);
    data->f_TurnRateStep = LOA_ReadFloat(cursor, 0);
    // All 20 numbers are in the payload whatever the count says, so all are read to keep the
    // cursor in step.
    for (uint32_t &number : data->aul_Number) number = LOA_ReadULong(cursor, 0);
    // The record holds 20 objects: a larger count would run past its arrays.
    if (data->ul_NbObjects > MDF_C_FollowChainMaxObjects) MDF_RefusePayload(cursor, "follow chain of more than 20 objects");
    return MDF_Consumed(cursor, start);
}

// pst_First doubles as the ready mark: it is set only once every object has been found, so a
// missing object, a missing group or fewer than two objects leaves the chain idle. The rest
// lengths are the distances at the time of the call, so the objects should stand in their rest
// pose.
void MDF_FollowChain_Reinit(MDF_tdst_Modifier *modifier) {
    auto *data = FollowerData<MDF_tdst_FollowChainData>(modifier);
    data->pst_First = nullptr;
    GRP_tdst_Group *group = MDF_GetGroup(modifier);
    const uint32_t n = std::min(data->ul_NbObjects, MDF_C_FollowChainMaxObjects);
    if (n < 2 || !group) return;
    for (uint32_t i = 0; i < n; ++i) {
        OBJ_tdst_GameObject *o = GRP_GetObject(group, data->aul_Number[i]);
        if (!o) return;
        data->apst_Object[i] = o;
        OBJ_HierarchyComputeLocal(o);
    }
    data->pst_First = data->apst_Object[0];
    for (uint32_t i = 1; i < n; ++i)
        data->af_RestLength[i] = Vec3_Distance(&data->apst_Object[i - 1]->pst_Matrices->T, &data->apst_Object[i]->pst_Matrices->T);
}

// Walks from the first object outwards, and the order matters: each object is placed from its
// predecessor's matrix, which this same pass has already moved.
void MDF_FollowChain_Apply(MDF_tdst_Modifier *modifier, void *) {
    auto *data = FollowerData<MDF_tdst_FollowChainData>(modifier);
    if (!data->pst_First) return;
    const float t = TIM_gf_FrameDelta;
    MDF_RecomputeGlobal(data->pst_First);
    float w = 0.0f;
    for (uint32_t i = 1; i < data->ul_NbObjects && i < MDF_C_FollowChainMaxObjects; ++i) {
        OBJ_tdst_GameObject *c = data->apst_Object[i - 1], *n = data->apst_Object[i];
        const MATH_tdst_Matrix *cm = c->pst_Matrices;
        MATH_tdst_Matrix *nm = n->pst_Matrices;
        MATH_tdst_Vector nSight = Matrix_GetRow(nm, 1), cSight = Matrix_GetRow(cm, 1), sight, link, reference, direction;
        Vec3_Scale(&nSight, -1.0f);
        Vec3_Scale(&cSight, -1.0f);
        Vec3_Slerp(&nSight, &cSight, t * data->f_TurnRate, &sight);
        Vec3_Sub(&link, &nm->T, &cm->T);
        const float len = Vec3_Length(&link);
        // The direction a link should straighten to is that of the link before it. The first link
        // has none, so the third row of the first object's matrix serves instead.
        if (i == 1)
            reference = Matrix_GetRow(cm, 2);
        else
            Vec3_Sub(&reference, &cm->T, &data->apst_Object[i - 2]->pst_Matrices->T);
        Vec3_SetLength(&reference, &reference, data->af_RestLength[i]);
        Vec3_Slerp(&link, &reference, (w + data->f_TurnRate) * t, &direction);
        // Each further link turns at a rate changed by one step, never below zero. With rate 4 and
        // step -1.5 the links use 4, 2.5 and 1, and the rest use 0.
        w += data->f_TurnRateStep;
        if (w + data->f_TurnRate < 0.0f) w = -data->f_TurnRate;
        // Blends from the rest length towards the present length: rest 2, present 3, elasticity 10
        // and t = 0.02 give a = 0.2 and a length of 2.2. Zero elasticity makes the link rigid.
        const float a = Clamp01(t * data->f_Elasticity);
        const float length = (1.0f - a) * data->af_RestLength[i] + a * len;
        OBJ_SetSightAndBanking(n, &sight, &direction);
        Vec3_NormalizeOrZero(&direction, &direction);
        Vec3_AddScaled(&nm->T, &cm->T, &direction, length);
        // The object was placed in world space, so its local matrix is derived again from the
        // father's inverse; otherwise a later recompute from the local matrix would undo the move.
        if (OBJ_tdst_GameObject *father = OBJ_GetHierarchyFather(n)) {
            MATH_tdst_Matrix inverse;
            Matrix_Invert(&inverse, father->pst_Matrices);
            MATH_tdst_Matrix *local = &OBJ_pst_GetHierarchy(n)->st_LocalMatrix;
            Matrix_Mul(local, nm, &inverse);
            Matrix_Orthonormalize(local);
        }
    }
}
