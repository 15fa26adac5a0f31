// The wake modifier; see MDFwake.h.
#include "engine/modifiers/MDFwake.h"

#include <cmath>
#include <cstring>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"
#include "engine/animation/GRPgroup.h"
#include "engine/collision/DYNstruct.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFwater.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

MATH_tdst_Vector Position(const OBJ_tdst_GameObject *o) {
    return o->pst_Matrices ? o->pst_Matrices->T : MATH_tdst_Vector{0, 0, 0};
}

const DYN_tdst_Rotation *RigidBody(const OBJ_tdst_GameObject *o) {
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !o->pst_Base || !o->pst_Base->pst_Dynamics) return nullptr;
    return o->pst_Base->pst_Dynamics->pst_Rotation;
}

// Both flags are required, not either one, and the skeleton must have at least one slot.
// MDF_Wake_Unapply asks this once and sizes the arrays by the answer.
bool ThreePoints(const OBJ_tdst_GameObject *o) {
    constexpr uint32_t kAnimatedWithDynamics = OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_Dyna;
    if ((o->ul_IdentityFlags & kAnimatedWithDynamics) != kAnimatedWithDynamics) return false;
    const ANI_tdst_Anim *anim = ANI_ObjectAnim(o);
    return anim && GRP_SlotCount(anim->pst_Skeleton) >= 1;
}

// Strength of one moving point: the distance moved, plus a splash of factor
// `splash` when the move is mostly vertical.
float Strength(const MATH_tdst_Vector &d, float strength, float splash) {
    float s = Vec3_Length(&d) * strength;
    // The move counts as vertical when z is more than twice x and more than twice y. With d =
    // (0.1, 0, 0.5), strength 1.8 and splash 5, the length gives 0.92 and the splash adds 4.5,
    // about 5.4 in all, which MDF_Water_AddRipples clamps to 1. No move gives 0, since the compare
    // is strict.
    if (2.0f * std::fabs(d.x) < std::fabs(d.z) && 2.0f * std::fabs(d.y) < std::fabs(d.z))
        s += std::fabs(d.z) * strength * splash;
    return s;
}

} // namespace

void MDF_Wake_Create(OBJ_tdst_GameObject *, MDF_tdst_Modifier *modifier, void *source) {
    auto *w = static_cast<MDF_tdst_WakeData *>(Mem_AllocZeroed(sizeof(MDF_tdst_WakeData)));
    modifier->p_Data = w;
    if (source) {
        std::memcpy(w, source, sizeof *w);
    } else {
        w->f_Strength = 1.0f;
        w->f_RandomAmplitude = 1.0f;
    }
    // The copy from source brought its array pointers along. They are dropped so that two records
    // never free the same arrays; the new one makes its own at its first Unapply.
    w->b_Ready = 0;
    w->ul_NbPoints = 0;
    w->dst_Points = nullptr;
    w->df_Strengths = nullptr;
    w->f_RandomTimer = 0.0f;
    modifier->ul_Flags |= MDF_C_Flag_ApplyAtDraw;
}

void MDF_Wake_Destroy(MDF_tdst_Modifier *modifier) {
    auto *w = static_cast<MDF_tdst_WakeData *>(modifier->p_Data);
    if (!w) return;
    Mem_Free(w->dst_Points);
    Mem_Free(w->df_Strengths);
    Mem_Free(w);
    modifier->p_Data = nullptr;
}

// Fills the record Create made, so Create must have run. Values that are not kept are still read,
// because each read moves the cursor to the next field.
uint32_t MDF_Wake_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor) {
    const uint8_t *start = cursor->pc_Pos;
    auto *w = static_cast<MDF_tdst_WakeData *>(modifier->p_Data);
    const uint32_t version = LOA_ReadULong(cursor, 0);
    LOA_ReadULong(cursor, 0);
    if (version >= 2) {
        w->b_RandomMode = LOA_ReadULong(cursor, 0);
        w->f_RandomAmplitude = LOA_ReadFloat(cursor, 0);
        w->f_RandomPeriod = LOA_ReadFloat(cursor, 0);
        for (OBJ_tdst_GameObject *&keyed : w->apst_Keyed) {
            LOA_ReadFloat(cursor, 0);
            LOA_ReadFloat(cursor, 0);
            const uint32_t key = LOA_ReadULong(cursor, 0);
            keyed = nullptr;
            // A key from a failed read is not queued. The queue gets the address of the field
            // inside the record.
            if (!cursor->b_Failed && key != 0 && key != BIG_C_NoKey) OBJ_QueueObjectRef(key, &keyed);
        }
        LOA_ReadFloat(cursor, 0);
    }
    // Replaces Create's default of 1 for every version of the stored form.
    w->f_Strength = 1.8f;
    return MDF_Consumed(cursor, start);
}

// Runs its body once: the choice between one and three points is made here and kept, even if the
// owner's flags change later. Apply does nothing until b_Ready is set.
void MDF_Wake_Unapply(MDF_tdst_Modifier *modifier, void *) {
    auto *w = static_cast<MDF_tdst_WakeData *>(modifier->p_Data);
    if (w->b_Ready) return;
    w->ul_NbPoints = ThreePoints(modifier->pst_GO) ? 3 : 1;
    w->dst_Points = static_cast<MATH_tdst_Vector *>(Mem_AllocZeroed(w->ul_NbPoints * uint32_t(sizeof(MATH_tdst_Vector))));
    w->df_Strengths = static_cast<float *>(Mem_AllocZeroed(w->ul_NbPoints * uint32_t(sizeof(float))));
    w->b_Ready = 1;
}

MATH_tdst_Vector MDF_Wake_ContactPoint(const OBJ_tdst_GameObject *owner) {
    const DYN_tdst_Rotation *body = RigidBody(owner);
    const MATH_tdst_Matrix *m = owner->pst_Matrices;
    if (!body || !m) return Position(owner);
    const float a[3] = {std::fabs(m->Iz), std::fabs(m->Jz), std::fabs(m->Kz)};
    // The axis with the largest world z wins, and K wins ties. An unrotated body has a = {0, 0,
    // 1}, so axis is 2.
    int axis = a[0] > a[1] ? 0 : 1;
    if (a[2] >= a[axis]) axis = 2;
    const MATH_tdst_Matrix &inertia = body->st_Inertia;
    const float I[3] = {inertia.Ix, inertia.Jy, inertia.Kz};
    // For a uniform box this sum is mass times the squared edge along the axis, divided by 6. With
    // moments 10, 10 and 4, axis 2 and inverse mass 1/6, sum is 16, term 4 and e 1, a quarter of
    // the box's edge of 4.
    const float sum = I[(axis + 1) % 3] + I[(axis + 2) % 3] - I[axis];
    const float inverseMass = owner->pst_Base->pst_Dynamics->f_InvMass;
    const float term = 1.5f * inverseMass * sum;
    // A negative term (inconsistent inertia) gives no distance rather than NaN.
    const float e = term > 0.0f ? 0.5f * std::sqrt(term) : 0.0f;
    // The sign tells whether the local axis points up or down in the world, so that the offset e
    // always leads downwards.
    const float third = axis == 0 ? m->Iz : axis == 1 ? m->Jz : m->Kz;
    MATH_tdst_Vector local = body->st_CentreOfMass;
    float *component = axis == 0 ? &local.x : axis == 1 ? &local.y : &local.z;
    *component += third >= 0.0f ? -e : e;
    MATH_tdst_Vector world;
    Matrix_TransformVertex(&world, m, &local);
    return world;
}

void MDF_Wake_Apply(MDF_tdst_Modifier *modifier, void *) {
    auto *w = static_cast<MDF_tdst_WakeData *>(modifier->p_Data);
    if (!w->b_Ready) return;
    OBJ_tdst_GameObject *owner = modifier->pst_GO;
    const MATH_tdst_Vector P = Position(owner);
    MATH_tdst_Vector *points = w->dst_Points;
    float *strengths = w->df_Strengths;
    if (w->ul_NbPoints == 3) {
        MATH_tdst_Vector d;
        Vec3_Sub(&d, &points[0], &P);
        strengths[0] = Vec3_Length(&d) * w->f_Strength;
        // The splash here is at least 50, which the water clamps to full strength. The 0.0001
        // threshold keeps tiny vertical jitter from setting it off.
        if (2.0f * std::fabs(d.x) < std::fabs(d.z) && 2.0f * std::fabs(d.y) < std::fabs(d.z) && std::fabs(d.z) > 0.0001f)
            strengths[0] += (std::fabs(d.z) * w->f_Strength + 1.0f) * 50.0f;
        points[0] = P;
        // Only points[0] carries a position over to the next frame; the other two are rebuilt
        // around it and share its strength.
        points[1] = {P.x - 0.05f, P.y - 0.05f, P.z};
        points[2] = {P.x + 0.05f, P.y - 0.05f, P.z};
        strengths[1] = strengths[2] = strengths[0];
    } else if (w->b_RandomMode) {
        w->f_RandomTimer += TIM_gf_FrameDelta;
        if (!(w->f_RandomTimer > w->f_RandomPeriod)) return;
        // Subtracting the period keeps the remainder: with a period of 0.5 and a timer of 0.51,
        // 0.01 counts towards the next disturbance.
        w->f_RandomTimer -= w->f_RandomPeriod;
        strengths[0] = Math_RandomFloat(-w->f_RandomAmplitude, w->f_RandomAmplitude);
        points[0] = P;
    } else {
        const MATH_tdst_Vector contact = MDF_Wake_ContactPoint(owner);
        MATH_tdst_Vector d;
        Vec3_Sub(&d, &points[0], &contact);
        strengths[0] = Strength(d, w->f_Strength, 5.0f);
        points[0] = contact;
    }
    // The call changes the strengths, so each branch that gets here has just written all of them.
    MDF_Water_AddRipples(owner, points, strengths, w->ul_NbPoints);
}
