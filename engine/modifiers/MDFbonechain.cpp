// The bone-chain modifier; see MDFbonechain.h.
#include "engine/modifiers/MDFbonechain.h"

#include <cstring>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/animation/GRPgroup.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFnoise.h"
#include "engine/modifiers/MDFtypehelp.h"
#include "engine/recorder_playback.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

namespace {


// Simulates a chain of objects hanging from an anchor by position-based (Verlet) integration:
// velocity is not stored but is the gap between a point's matrix translation and its previous
// position. ResolvePoints turns group indices into object and matrix pointers, which the rest of
// the code works through. Apply then cancels the owner's movement, sums the accelerations,
// integrates, alternates the floor clamp with the length solve, and finally rebuilds the
// rotations. Weights and impulses added between two Applies take effect in the next one that
// simulates.
MDF_tdst_BoneChainData *BoneChainData(MDF_tdst_Modifier *modifier) {
    return static_cast<MDF_tdst_BoneChainData *>(modifier->p_Data);
}

MATH_tdst_Vector &ChainPointPosition(MDF_tdst_BoneChainData *data, uint32_t i) { return data->apst_PointMatrix[i]->T; }

// The points walked in order, up to the first without a matrix.
uint32_t Walkable(const MDF_tdst_BoneChainData *data) {
    // The walk stops at the first gap, so with matrices at 0, 1 and 3 the result is 2 and point 3
    // is left out. Each link needs its predecessor, so the chain cannot skip a point.
    uint32_t n = 0;
    while (n < data->ul_NbPoints && n < MDF_C_BoneChainMaxPoints && data->apst_PointMatrix[n]) ++n;
    return n;
}

// A null point must be turned away here, because unresolved slots hold null and would match it.
// With duplicates the lowest index wins.
int ChainPointOf(const MDF_tdst_BoneChainData *data, const OBJ_tdst_GameObject *point) {
    for (uint32_t i = 0; point && i < data->ul_NbPoints && i < MDF_C_BoneChainMaxPoints; ++i)
        if (data->apst_PointObject[i] == point) return int(i);
    return -1;
}


} // namespace

void MDF_BoneChain_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source) {
    auto *data = static_cast<MDF_tdst_BoneChainData *>(Mem_AllocZeroed(sizeof(MDF_tdst_BoneChainData)));
    modifier->p_Data = data;
    modifier->ul_Flags = MDF_C_Flag_ApplyAtDraw;
    if (source) {
        // The whole struct is copied, resolved pointers included, so the point slots still refer
        // to the source's points until ResolvePoints fills them again. Owner and anchor are
        // replaced below.
        std::memcpy(data, source, sizeof *data);
    } else {
        data->l_AnchorIndex = -1;
        for (uint32_t i = 0; i < MDF_C_BoneChainMaxPoints; ++i) data->al_PointIndex[i] = i;
        MDF_BoneChain_ResolvePoints(modifier);
    }
    data->pst_Owner = data->pst_Anchor = owner;
    // Starting from the current position makes the first Apply see only movement that happens
    // after creation.
    data->st_LastOwnerPos = owner->pst_Matrices->T;
}

uint32_t MDF_BoneChain_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    MDF_tdst_BoneChainData *data = BoneChainData(modifier);
    LOA_ReadULong(cursor, LOA_C_NotInStream);
    const uint32_t version = LOA_ReadULong(cursor, 0);
    // Set before the version test, so that a version 0 payload, which ends right after its version
    // number, still leaves a valid owner and anchor.
    data->pst_Owner = data->pst_Anchor = modifier->pst_GO;
    if (version == 0) return MDF_Consumed(cursor, start);
    data->f_SegmentLength = LOA_ReadFloat(cursor, 0);
    // Version 1 stores only the z component of gravity; later versions store the whole vector. The
    // reads must keep this order, since each one moves the cursor.
    if (version == 1)
        data->st_Gravity = {0, 0, LOA_ReadFloat(cursor, 0)};
    else
        LOA_ReadVector(cursor, &data->st_Gravity, 0);
    data->f_StoredC = LOA_ReadFloat(cursor, 0);
    data->f_FloorZ = LOA_ReadFloat(cursor, 0);
    data->f_StoredB = LOA_ReadFloat(cursor, 0);
    data->f_StoredA = LOA_ReadFloat(cursor, 0);
    data->ul_Flags = LOA_ReadULong(cursor, 0);
    data->ul_NbPoints = LOA_ReadULong(cursor, 0);
    data->l_AnchorIndex = int32_t(LOA_ReadULong(cursor, 0));
    // All the index slots are in the stream whatever the point count, so the loop runs over the
    // full array.
    for (uint32_t &index : data->al_PointIndex) index = LOA_ReadULong(cursor, 0);
    // The per-point arrays hold 50: a larger count would be walked before the first reset.
    if (data->ul_NbPoints > MDF_C_BoneChainMaxPoints) MDF_RefusePayload(cursor, "bone chain of more than 50 points");
    return MDF_Consumed(cursor, start);
}

// Returns the chain to rest. Weights, pending impulses and the plane spring are dropped and must
// be set again afterwards; previous positions are reset later by Integrate, through the flag that
// ResolvePoints raises.
void MDF_BoneChain_Reinit(MDF_tdst_Modifier *modifier) {
    MDF_tdst_BoneChainData *data = BoneChainData(modifier);
    if (data->ul_NbPoints > MDF_C_BoneChainMaxPoints) data->ul_NbPoints = MDF_C_BoneChainMaxPoints;
    std::memset(data->ast_Accel, 0, sizeof data->ast_Accel);
    std::memset(data->ast_ConstantAccel, 0, sizeof data->ast_ConstantAccel);
    std::memset(data->ast_StepAccel, 0, sizeof data->ast_StepAccel);
    MDF_BoneChain_ResolvePoints(modifier);
    data->st_LastOwnerPos = data->pst_Owner->pst_Matrices->T;
    data->b_Playback = 0;
    data->ul_Flags &= ~MDF_C_BoneChain_PlaneSpring;
}

void MDF_BoneChain_ResolvePoints(MDF_tdst_Modifier *modifier) {
    MDF_tdst_BoneChainData *data = BoneChainData(modifier);
    // Raised even when there is no group, so the next Integrate starts the points without
    // velocity.
    data->ul_Flags |= MDF_C_BoneChain_ResetVelocities;
    GRP_tdst_Group *group = MDF_GetGroup(modifier);
    if (!group) return;
    for (uint32_t i = 0; i < data->ul_NbPoints && i < MDF_C_BoneChainMaxPoints; ++i) {
        OBJ_tdst_GameObject *o = GRP_GetObject(group, data->al_PointIndex[i]);
        data->apst_PointObject[i] = o;
        data->apst_PointMatrix[i] = o ? o->pst_Matrices : nullptr;
    }
    // An index of -1, or one that finds no object, leaves the present anchor in place.
    if (data->l_AnchorIndex != -1)
        if (OBJ_tdst_GameObject *anchor = GRP_GetObject(group, uint32_t(data->l_AnchorIndex))) data->pst_Anchor = anchor;
}

void MDF_BoneChain_Apply(MDF_tdst_Modifier *modifier, void *) {
    MDF_tdst_BoneChainData *data = BoneChainData(modifier);
    float dt = MDF_FrameStep();
    const uint32_t n = Walkable(data);
    if (REC_IsPlayingBack()) {
        data->b_Playback = 1;
        // While a recording plays, nothing is simulated; previous positions follow the points so
        // that the velocity on resuming comes from the last recorded movement.
        for (uint32_t i = 0; i < n; ++i) data->ast_PrevPos[i] = ChainPointPosition(data, i);
        return;
    }
    MATH_tdst_Vector saved[MDF_C_BoneChainMaxPoints];
    if (data->b_Playback) {
        dt *= REC_PlaybackSpeed();
        for (uint32_t i = 0; i < n; ++i) saved[i] = ChainPointPosition(data, i);
    }
    // The owner's matrix must be up to date before CancelOwnerMotion compares its translation with
    // the last one.
    MDF_RecomputeGlobal(data->pst_Owner);
    MDF_BoneChain_CancelOwnerMotion(data);
    if (data->pst_Anchor != data->pst_Owner) MDF_RecomputeGlobal(data->pst_Anchor);
    MDF_BoneChain_AccumulateForces(data);
    MDF_BoneChain_Integrate(data, dt);
    // Correcting one link disturbs its neighbour, so the solve is repeated to converge. The
    // lengths come after the floor in each pass and so have the last word.
    for (int pass = 0; pass < 5; ++pass) {
        for (uint32_t i = 0; i < n; ++i)
            if (ChainPointPosition(data, i).z < data->f_FloorZ) ChainPointPosition(data, i).z = data->f_FloorZ;
        MDF_BoneChain_SolveLengths(data);
    }
    MDF_BoneChain_OrientObjects(data);
    data->st_LastOwnerPos = data->pst_Owner->pst_Matrices->T;
    if (data->b_Playback) {
        data->b_Playback = 0;
        for (uint32_t i = 0; i < n; ++i) {
            data->ast_PrevPos[i] = ChainPointPosition(data, i);
            ChainPointPosition(data, i) = saved[i];
        }
    }
}

// Shifts the points back by the owner's translation since the last step: an owner going from x 10
// to 12 moves each point by -2. Previous positions stay untouched. The negated test also returns
// on a NaN length.
void MDF_BoneChain_CancelOwnerMotion(MDF_tdst_BoneChainData *data) {
    MATH_tdst_Vector d;
    Vec3_Sub(&d, &data->pst_Owner->pst_Matrices->T, &data->st_LastOwnerPos);
    if (!(Vec3_Length(&d) > 0.0f)) return;
    for (uint32_t i = 0, n = Walkable(data); i < n; ++i) Vec3_SubInPlace(&ChainPointPosition(data, i), &d);
}

void MDF_BoneChain_AccumulateForces(MDF_tdst_BoneChainData *data) {
    for (uint32_t i = 0; i < data->ul_NbPoints && i < MDF_C_BoneChainMaxPoints; ++i) {
        Vec3_Add(&data->ast_Accel[i], &data->ast_ConstantAccel[i], &data->st_Gravity);
        Vec3_AddInPlace(&data->ast_Accel[i], &data->ast_StepAccel[i]);
        // Cleared once summed, so an impulse acts for a single step, while the constant part
        // stays.
        data->ast_StepAccel[i] = {0, 0, 0};
    }
    // Runs after the sum, so the step acceleration it writes is used by the next Apply, whereas
    // its damping already counts in this one.
    if (data->ul_Flags & MDF_C_BoneChain_PlaneSpring) MDF_BoneChain_PlaneSpring(data);
}

void MDF_BoneChain_PlaneSpring(MDF_tdst_BoneChainData *data) {
    const MATH_tdst_Vector &normal = data->st_PlaneNormal;
    for (uint32_t i = 0, n = Walkable(data); i < n; ++i) {
        const MATH_tdst_Vector &p = ChainPointPosition(data, i);
        MATH_tdst_Vector v, toOwner;
        Vec3_Sub(&v, &p, &data->ast_PrevPos[i]);
        // With a unit normal this removes half of the velocity across the plane; rewriting the
        // previous position is what stores the damped velocity.
        Vec3_AddScaled(&v, &v, &normal, -0.5f * Vec3_Dot(&normal, &v));
        Vec3_Sub(&data->ast_PrevPos[i], &p, &v);
        Vec3_Sub(&toOwner, &p, &data->pst_Owner->pst_Matrices->T);
        const float t = Vec3_Dot(&normal, &toOwner);
        // The spring is ten times stiffer beyond 7 units from the plane through the owner: t = 5
        // gives -50 along the normal, t = 8 gives -800.
        const float k = (t > 7.0f || t < -7.0f) ? 100.0f : 10.0f;
        Vec3_AddScaled(&data->ast_StepAccel[i], &data->ast_ConstantAccel[i], &normal, -k * t);
    }
}

// Computes next = 2p - previous + a·dt². With p = 10, previous = 9, a = -10 and dt = 0.1 the
// result is 20 - 9 - 0.1 = 10.9. The reset flag is cleared only after the loop, so that it reaches
// every walked point.
void MDF_BoneChain_Integrate(MDF_tdst_BoneChainData *data, float dt) {
    for (uint32_t i = 0, n = Walkable(data); i < n; ++i) {
        MATH_tdst_Vector &p = ChainPointPosition(data, i);
        if (data->ul_Flags & MDF_C_BoneChain_ResetVelocities) data->ast_PrevPos[i] = p;
        MATH_tdst_Vector next;
        Vec3_ScaledCopy(&next, &p, 2.0f);
        Vec3_SubInPlace(&next, &data->ast_PrevPos[i]);
        Vec3_AddScaled(&next, &next, &data->ast_Accel[i], dt * dt);
        data->ast_PrevPos[i] = p;
        p = next;
    }
    data->ul_Flags &= ~MDF_C_BoneChain_ResetVelocities;
}

void MDF_BoneChain_SolveLengths(MDF_tdst_BoneChainData *data) {
    MATH_tdst_Vector p = data->pst_Anchor->pst_Matrices->T;
    for (uint32_t i = 0, n = Walkable(data); i < n; ++i) {
        MATH_tdst_Vector &q = ChainPointPosition(data, i);
        MATH_tdst_Vector d, u;
        Vec3_Sub(&d, &p, &q);
        const float length = Vec3_Length(&d);
        Vec3_NormalizeOrZero(&u, &d);
        // Positive when the link is too long, and u points towards the predecessor. For a length
        // of 12 and a segment of 10, e is 2: both ends move 1 closer, but the first point takes
        // the full 2 because the anchor is never moved.
        const float e = length - data->f_SegmentLength;
        if (i == 0) {
            Vec3_AddScaled(&q, &q, &u, e);
        } else {
            Vec3_AddScaled(&q, &q, &u, e * 0.5f);
            Vec3_AddScaled(&ChainPointPosition(data, i - 1), &ChainPointPosition(data, i - 1), &u, -e * 0.5f);
        }
        p = q;
    }
}

// Aims one axis along each link: y towards the predecessor with YUpChain, otherwise z away from
// it. The predecessor's x row fixes the remaining twist, so r must advance to the matrix just
// written. For z = (0,0,-1) and rx = (1,0,0), y is (0,-1,0) and x comes out as (1,0,0) again.
void MDF_BoneChain_OrientObjects(MDF_tdst_BoneChainData *data) {
    const MATH_tdst_Matrix *r = data->pst_Anchor->pst_Matrices;
    MATH_tdst_Vector p = r->T;
    for (uint32_t i = 0, n = Walkable(data); i < n; ++i) {
        MATH_tdst_Matrix *m = data->apst_PointMatrix[i];
        const MATH_tdst_Vector q = m->T, rx = Matrix_GetRow(r, 0);
        MATH_tdst_Vector x, y, z, d;
        if (data->ul_Flags & MDF_C_BoneChain_YUpChain) {
            Vec3_Sub(&d, &p, &q);
            Vec3_NormalizeOrZero(&y, &d);
            Vec3_Cross(&d, &rx, &y);
            Vec3_NormalizeOrZero(&z, &d);
        } else {
            Vec3_Sub(&d, &q, &p);
            Vec3_NormalizeOrZero(&z, &d);
            Vec3_Cross(&d, &z, &rx);
            Vec3_NormalizeOrZero(&y, &d);
        }
        Vec3_Cross(&x, &y, &z);
        MDF_SetRows(m, &x, &y, &z);
        // The solver writes global matrices, so the local one has to be derived again from each
        // result.
        OBJ_HierarchyComputeLocal(data->apst_PointObject[i]);
        r = m;
        p = q;
    }
}

// Weights add up as downward z acceleration and last until ClearWeights or Reinit. A point outside
// the chain is ignored.
void MDF_BoneChain_AddWeight(MDF_tdst_BoneChainData *data, OBJ_tdst_GameObject *point, float weight) {
    if (int i = ChainPointOf(data, point); i >= 0) data->ast_ConstantAccel[i].z -= weight;
}

// Dividing by the step makes the impulse a velocity change: 3 at a step of 1/60 becomes an
// acceleration of 180, which Integrate turns into 180/3600 = 0.05 of movement, or 3 × 1/60.
void MDF_BoneChain_AddImpulse(MDF_tdst_BoneChainData *data, OBJ_tdst_GameObject *point,
                              const MATH_tdst_Vector *impulse) {
    // The impulse is spread over the coming step; a still frame counts as a sixtieth.
    if (int i = ChainPointOf(data, point); i >= 0)
        Vec3_AddScaled(&data->ast_StepAccel[i], &data->ast_StepAccel[i], impulse, 1.0f / MDF_FrameStep());
}

void MDF_BoneChain_AddWeightAndImpulse(MDF_tdst_BoneChainData *data, OBJ_tdst_GameObject *point,
                                       const MATH_tdst_Vector *impulse, float weight) {
    MDF_BoneChain_AddWeight(data, point, weight);
    MDF_BoneChain_AddImpulse(data, point, impulse);
}

// Impulses still waiting for the next step are kept.
void MDF_BoneChain_ClearWeights(MDF_tdst_BoneChainData *data) {
    for (uint32_t i = 0; i < data->ul_NbPoints && i < MDF_C_BoneChainMaxPoints; ++i)
        data->ast_ConstantAccel[i] = {0, 0, 0};
}
