// The dynamics pass; see DYNpass.h.
#include "engine/collision/DYNpass.h"

#include <cmath>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJhierarchy.h"
#include "engine/WORld/WORworld.h"
#include "engine/animation/ANIobject.h"
#include "engine/collision/COLobject.h"
#include "engine/collision/DYNrotation.h"
#include "engine/collision/DYNspeed.h"
#include "engine/collision/collision.h"
#include "engine/frame_time.h"
#include "engine/world.h"

namespace {

// Limits both loops of ProcessFathersFirst, the climb and the number of rounds, so that a ring of
// fathers cannot hang the frame.
constexpr int kMaxDynamicsClimb = 256; // a longer chain of fathers is a loop from bad data
// Extended-record flag: the children of this object copy their matrix into their zone set each frame.
constexpr uint16_t kExtFlagChildrenCopyZones = 0x20;

// The flag and the father pointer are both required; code that follows a true result uses the
// father without checking it again.
bool IsChild(const OBJ_tdst_GameObject *object) {
    return (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) && OBJ_GetHierarchyFather(object);
}

// The mark is set first and whatever the outcome, so an object that is frozen or has no dynamics
// also counts as done. Without that, ProcessFathersFirst would pick the same object again in each
// round.
void Process(OBJ_tdst_GameObject *object, uint32_t counter) {
    OBJ_ChangeStatusFlags(object, counter, OBJ_C_StatusFlag_DynDone);
    DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(object);
    if ((object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && dyn && !(dyn->ul_DynFlags & DYN_C_Frozen))
        DYN_ObjectStep(object);
}

// Fathers first: the topmost father not yet stepped this frame goes, then the
// next one down, until the object itself has gone.
void ProcessFathersFirst(OBJ_tdst_GameObject *object, uint32_t counter) {
    for (int rounds = 0; rounds < kMaxDynamicsClimb && !OBJ_TestStatusFlags(object, counter, OBJ_C_StatusFlag_DynDone); ++rounds) {
        OBJ_tdst_GameObject *top = object;
        for (int steps = 0; steps < kMaxDynamicsClimb && IsChild(top); ++steps) {
            OBJ_tdst_GameObject *father = OBJ_GetHierarchyFather(top);
            if (OBJ_TestStatusFlags(father, counter, OBJ_C_StatusFlag_DynDone)) break;
            top = father;
        }
        Process(top, counter);
    }
}

bool FatherCopiesZones(const OBJ_tdst_GameObject *object) {
    if (!IsChild(object)) return false;
    const OBJ_tdst_GameObject *father = OBJ_GetHierarchyFather(object);
    return father->pst_Extended && (father->pst_Extended->uw_Flags & kExtFlagChildrenCopyZones);
}

MATH_tdst_Vector Speed(const DYN_tdst_Dynamics *dyn) {
    MATH_tdst_Vector v;
    AI_DYNSpeedVectorGet(dyn, &v);
    return v;
}

// h scaled to the length when it is longer; true when it was.
bool ClampLength(MATH_tdst_Vector *h, float length) {
    // Written as a negation so that a length that is not a number leaves the vector alone.
    if (!(Vec3_Length(h) > length)) return false;
    Vec3_SetLength(h, h, length);
    return true;
}

} // namespace

void DYN_WorldPass(WOR_tdst_World *world) {
    if (!world || !world->b_Full) return;
    // DYN_ObjectStep changes the global frame time for objects that ignore the time factor.
    // Setting it back from this copy before each object, and once after the walk, keeps one
    // object's change or rounding from reaching the next.
    const float dt0 = TIM_gf_FrameDelta;
    const uint32_t counter = world->ul_DynCounter;
    WOR_ForEachListed(&world->st_DynamicsList, [&](OBJ_tdst_GameObject *object) {
        // This test applies to the listed object alone. A father that is not active this frame can
        // still be stepped through an active child, because Process looks just at the dynamics
        // flag and the frozen flag.
        if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) ||
            !(object->ul_ControlFlags & OBJ_C_ControlFlag_ActiveThisFrame))
            return;
        TIM_gf_FrameDelta = dt0;
        // The copy comes before the call that steps this object, as it is the old place from which
        // COL_SegmentCrossesZone sweeps; taken after the move, it would leave nothing to sweep.
        if ((ENG_gi_FullResortRequest && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ZoneSets)) || FatherCopiesZones(object))
            COL_ZoneSetCopyMatrix(object);
        ProcessFathersFirst(object, counter);
    });
    TIM_gf_FrameDelta = dt0;
    // Done marks are set and tested together with this counter, so it may rise only after the
    // whole walk; raised earlier, it would separate objects of one pass.
    ++world->ul_DynCounter;
}

// The order is fixed: forces change the momentum, limits cut it, the position moves by the result,
// and orientation and rotation follow. A child works on its global matrix in between, refreshed
// from the father at the start and turned back into a local one at the end.
void DYN_ObjectStep(OBJ_tdst_GameObject *object) {
    DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(object);
    if (!dyn || !(dyn->ul_DynFlags & DYN_C_Active)) return;
    const float factor = TIM_gf_ScriptTimeFactor;
    // Dividing takes the script factor out of the frame time: 0.01 at factor 0.5 becomes 0.02. A
    // factor of zero is left out because it cannot be divided by.
    const bool rescaled = (dyn->ul_DynFlags & DYN_C_IgnoreTimeFactor) && factor != 0.0f;
    if (rescaled) TIM_gf_FrameDelta /= factor;
    const float dt = TIM_gf_FrameDelta;
    const bool child = IsChild(object);
    if (child) OBJ_HierarchyUpdateGlobal(object);

    // Read before the forces act, since DYN_MovePosition averages it with the speed after them.
    const MATH_tdst_Vector v0 = Speed(dyn);
    const uint32_t flags = dyn->ul_DynFlags;
    const bool forcesB = (flags & DYN_C_MomentumFromForceB) && dyn->pst_Forces;
    constexpr uint32_t kNoForce = DYN_C_NoGravity | DYN_C_NoForceB | DYN_C_NoForceC;
    bool copied = false;
    if (!(flags & DYN_C_NoForces)) {
        if (forcesB) {
            // Here the momentum is replaced, not added to, so the earlier speed has no bearing on
            // this frame; copied therefore switches off the averaging, and the speed limits are
            // skipped too.
            dyn->st_Momentum = dyn->pst_Forces->st_ForceB;
            copied = true;
        } else if ((flags & kNoForce) != kNoForce) {
            DYN_ApplyForces(dyn, dt, flags);
        }
    }
    if (!forcesB) DYN_ApplySpeedLimits(dyn);
    DYN_MovePosition(object, dyn, dt, flags, (flags & DYN_C_NoSpeedAverage) || copied ? nullptr : &v0);
    if (flags & DYN_C_OrientAlongSpeed) DYN_OrientAlongSpeed(object, dyn, flags, dt);
    if ((flags & DYN_C_HasRotation) && dyn->pst_Rotation) {
        // Integrate first, then clamp, so the step that turns the object uses the limited
        // rotation.
        DYN_RotationIntegrate(dyn->pst_Rotation, dt);
        DYN_RotationClamp(dyn->pst_Rotation);
        DYN_RotationStep(object, dyn, dt);
    }
    if (child) OBJ_HierarchyComputeLocal(object);
    if (rescaled && (dyn->ul_DynFlags & DYN_C_IgnoreTimeFactor)) TIM_gf_FrameDelta *= factor;
}

void DYN_ApplyForces(DYN_tdst_Dynamics *dyn, float dt, uint32_t flags) {
    DYN_tdst_Forces *forces = dyn->pst_Forces;
    if (!(flags & DYN_C_HasForces) || !forces) {
        // Without a forces record the stored force can still act, as a plain step of force times
        // dt.
        if (flags & DYN_C_ApplyForce) Vec3_AddScaled(&dyn->st_Momentum, &dyn->st_Momentum, &dyn->st_Force, dt);
        return;
    }
    MATH_tdst_Vector f = {0.0f, 0.0f, 0.0f};
    if (!(flags & DYN_C_NoForceC)) Vec3_AddInPlace(&f, &forces->st_ForceC);
    if (!(flags & DYN_C_NoForceB)) Vec3_AddInPlace(&f, &forces->st_ForceB);
    // Gravity is an acceleration, and dividing by the inverse mass makes it a force: inverse mass
    // 0.5 means mass 2, so -9.81 becomes -19.62. f_InvMass must not be zero here.
    if (!(flags & DYN_C_NoGravity)) Vec3_AddScaled(&f, &f, &forces->st_Gravity, 1.0f / dyn->f_InvMass);
    // Stored before the friction branch because DYN_ApplyAnisotropicFriction receives just the
    // record and dt, not f.
    dyn->st_Force = f;
    const MATH_tdst_Vector &k = forces->st_Friction;
    if (flags & DYN_C_AxisFriction) {
        if (std::fabs(k.x) > 0.0001f || std::fabs(k.y) > 0.0001f || std::fabs(k.z) > 0.0001f) {
            DYN_ApplyAnisotropicFriction(dyn, dt);
            return;
        }
    } else if (std::fabs(k.x) >= 0.0001f) {
        // Exact solution of dp/dt = F - w p over dt, stable for long frames.
        float w = k.x * dyn->f_InvMass, e = std::exp(-w * dt);
        MATH_tdst_Vector E, diff;
        Vec3_ScaledCopy(&E, &f, 1.0f / w);
        Vec3_Sub(&diff, &E, &dyn->st_Momentum);
        Vec3_AddScaled(&dyn->st_Momentum, &E, &diff, -e);
        return;
    }
    Vec3_AddScaled(&dyn->st_Momentum, &dyn->st_Momentum, &f, dt);
}

void DYN_ApplySpeedLimits(DYN_tdst_Dynamics *dyn) {
    MATH_tdst_Vector v = Speed(dyn), g;
    // Without a usable gravity the split is undefined: one clamp of the whole speed.
    if (dyn->f_SpeedLimit == dyn->f_GravitySpeedLimit || !DYN_GravityDirection(dyn, &g)) {
        if (Vec3_Length(&v) > dyn->f_SpeedLimit) AI_DYNSpeedNormSet(dyn, dyn->f_SpeedLimit);
        return;
    }
    // Splits the speed into a part along gravity and a part across it, each with its own limit.
    // Speed (3, 4, -30) with g = (0, 0, -1) gives along = 30 and h = (3, 4, 0); limits of 2.5
    // across and 20 along turn it into (1.5, 2, -20). Rising is limited like falling, since the
    // absolute value is compared.
    float along = Vec3_Dot(&v, &g);
    MATH_tdst_Vector u, h;
    Vec3_ScaledCopy(&u, &g, along);
    Vec3_Sub(&h, &v, &u);
    bool changed = ClampLength(&h, dyn->f_SpeedLimit);
    if (std::fabs(along) > dyn->f_GravitySpeedLimit) {
        Vec3_ScaledCopy(&u, &g, along > 0.0f ? dyn->f_GravitySpeedLimit : -dyn->f_GravitySpeedLimit);
        changed = true;
    }
    if (!changed) return;
    Vec3_Add(&v, &h, &u);
    AI_DYNSpeedVectorSet(dyn, &v);
}

void DYN_MovePosition(OBJ_tdst_GameObject *object, DYN_tdst_Dynamics *dyn, float dt, uint32_t flags,
                      const MATH_tdst_Vector *oldSpeed) {
    MATH_tdst_Vector v = Speed(dyn), d;
    if (oldSpeed) {
        // The mean of the old and new speed is exact for constant acceleration: from 0 to 10 over
        // 0.1 it moves 0.5, not 1.
        Vec3_AddInPlace(&v, oldSpeed);
        Vec3_Scale(&v, 0.5f);
    }
    // In this mode the speed is taken as the whole displacement of the frame, so dt is not
    // applied.
    if ((flags & DYN_C_MomentumFromForceB) && dyn->pst_Forces)
        d = v;
    else
        Vec3_ScaledCopy(&d, &v, dt);
    MATH_tdst_Vector *position = dyn->pst_Position;
    if ((flags & DYN_C_HasConstraint) && dyn->pst_Constraint) {
        const MATH_tdst_Vector &dir = dyn->pst_Constraint->st_Direction;
        // Keeps just the part of the move along the constraint: (3, 4, 0) with direction (1, 0, 0)
        // leaves (3, 0, 0). The direction must have length 1 for that to hold, and one near zero
        // leaves the move whole.
        if (std::fabs(dir.x) > 0.0001f || std::fabs(dir.y) > 0.0001f || std::fabs(dir.z) > 0.0001f)
            Vec3_ScaledCopy(&d, &dir, Vec3_Dot(&d, &dir));
        Vec3_AddInPlace(position, &d);
        DYN_ApplyConstraint(dyn);
    } else {
        MATH_tdst_Vector old = *position, toStop;
        Vec3_AddInPlace(position, &d);
        if (flags & DYN_C_StopPoint) {
            Vec3_Sub(&toStop, &dyn->st_StopPoint, position);
            // A negative product means the stop point now lies behind. From 0 with a move of 3 and
            // a stop at 2, toStop is -1 and the product -3, so the position becomes 2 and d is cut
            // to 2, which keeps the animation move below in step.
            if (Vec3_Dot(&toStop, &d) < 0.0f) {
                Vec3_Sub(&d, &dyn->st_StopPoint, &old);
                *position = dyn->st_StopPoint;
            }
        }
    }
    if (IsChild(object)) {
        // Into the father's frame: the rotation of the inverse of its matrix.
        const MATH_tdst_Matrix *father = OBJ_GetHierarchyFather(object)->pst_Matrices;
        MATH_tdst_Vector i = Matrix_GetRow(father, 0), j = Matrix_GetRow(father, 1), k = Matrix_GetRow(father, 2);
        d = {Vec3_Dot(&d, &i), Vec3_Dot(&d, &j), Vec3_Dot(&d, &k)};
    }
    if ((object->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) && object->pst_Base && object->pst_Base->pst_Visual) {
        OBJ_MoveExtraAndPose(object, &d, 3);
    }
}

void DYN_OrientAlongSpeed(OBJ_tdst_GameObject *object, DYN_tdst_Dynamics *dyn, uint32_t flags, float dt) {
    const MATH_tdst_Vector &p = dyn->st_Momentum;
    // Below this momentum the direction means little, so the object keeps its present orientation.
    if (std::fabs(p.x) < 0.01f && std::fabs(p.y) < 0.01f && std::fabs(p.z) < 0.01f) return;
    MATH_tdst_Vector sight = p;
    int smoothing = int((flags & DYN_C_SmoothingMask) >> DYN_C_SmoothingShift);
    if (smoothing) {
        // The smoothing field selects the rate, 1 to 3 for entries 0 to 2; a larger value would
        // read past the array.
        const float rates[3] = {COL_gf_ResponseRate1, COL_gf_ResponseRate2, COL_gf_ResponseRateOther};
        MATH_tdst_Vector m, s, diff;
        Vec3_Normalize(&m, &p);
        OBJ_GetSight(object, &s);
        Vec3_Sub(&diff, &s, &m);
        // The difference from the wanted direction is multiplied by the exponential, so at 0.5 the
        // sight goes halfway. Two half frames multiply to the same factor as one whole frame,
        // which makes the turn independent of the frame rate; it closes in only for negative
        // rates.
        Vec3_AddScaled(&sight, &m, &diff, std::exp(rates[smoothing - 1] * dt));
    }
    if (!(flags & DYN_C_Bank)) {
        OBJ_SetSight(object, &sight);
        return;
    }
    MATH_tdst_Vector up = {0.0f, 0.0f, 1.0f};
    if (DYN_GravityDirection(dyn, &up)) Vec3_Scale(&up, -1.0f);
    // A sight parallel to up spans no plane with it to bank in, so the zero vector is passed
    // instead.
    if (Vec3_IsParallel(&sight, &up)) sight = {0.0f, 0.0f, 0.0f};
    OBJ_SetSightAndBanking(object, &sight, &up);
}
