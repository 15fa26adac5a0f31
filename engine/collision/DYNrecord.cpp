// Dynamics records; see DYNrecord.h.
#include "engine/collision/DYNrecord.h"

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "sdk/MATHs/MATHtables.h"

namespace {
// Makes, defaults and frees a dynamics record and its four optional sub-records. DYN_Create
// allocates a record and hands it to DYN_Init, which sends its flags through DYN_SetFlags. That
// function compares the new flag word with the old one and makes or frees the sub-records that
// changed. DYN_Init reads the record's current flags as the old word, so the memory must be zeroed
// before the first call.
template <class T> T *NewZeroedRecord() { return static_cast<T *>(OBJ_AllocZeroed(sizeof(T))); }

// A sub-record made when its flag comes and freed when it goes.
template <class T, class Make> void Follow(T *&record, uint32_t bit, uint32_t flags, uint32_t oldFlags, Make make) {
    // A sub-record that is already there is kept, so it is neither leaked nor reset.
    if ((flags & bit) && !(oldFlags & bit) && !record) record = make();
    if (!(flags & bit) && (oldFlags & bit)) {
        // The pointer must not outlive the block: DYN_Free and a later return of the flag both
        // look at it.
        Mem_Free(record);
        record = nullptr;
    }
}
} // namespace

DYN_tdst_Dynamics *DYN_Alloc() { return NewZeroedRecord<DYN_tdst_Dynamics>(); }

void DYN_Init(DYN_tdst_Dynamics *dyn, uint32_t flags, float mass, float speedLimit, float gravitySpeedLimit,
              const MATH_tdst_Vector *speed, MATH_tdst_Vector *position) {
    // The mass must not be zero. Mass 2 with speed 3 stores an inverse mass of 0.5 and a momentum
    // of 6.
    dyn->f_InvMass = 1.0f / mass;
    Vec3_ScaledCopy(&dyn->st_Momentum, speed, mass);
    dyn->pst_Position = position;
    dyn->f_SpeedLimit = speedLimit;
    dyn->f_GravitySpeedLimit = gravitySpeedLimit;
    DYN_SetFlags(dyn, flags, dyn->ul_DynFlags);
    // Contacts belong to earlier steps, so both bits are dropped even when the caller passes them.
    dyn->ul_DynFlags &= ~(DYN_C_OnGround | DYN_C_WallContact);
}

void DYN_SetFlags(DYN_tdst_Dynamics *dyn, uint32_t flags, uint32_t oldFlags) {
    // NoForces is derived, whatever the caller passed: 0x5 becomes 0x4, and 0x40 becomes 0x41.
    if (flags & (DYN_C_ApplyForce | DYN_C_HasForces | DYN_C_ForceSource))
        flags &= ~DYN_C_NoForces;
    else
        flags |= DYN_C_NoForces;
    // Must be worked out before Follow fills pst_Forces, or the null test would fail.
    bool newForces = (flags & DYN_C_HasForces) && !(oldFlags & DYN_C_HasForces) && !dyn->pst_Forces;
    Follow(dyn->pst_Forces, DYN_C_HasForces, flags, oldFlags, [] {
        auto *forces = NewZeroedRecord<DYN_tdst_Forces>();
        const MATH_tdst_Vector friction = {1.0f, 0.0f, 0.0f};
        DYN_ForcesInit(forces, &MATH_gst_ZeroVector, &MATH_gst_ZeroVector, &MATH_gst_ZeroVector, &friction);
        return forces;
    });
    if (newForces) flags &= ~DYN_C_ApplyForce;
    Follow(dyn->pst_Rotation, DYN_C_HasRotation, flags, oldFlags, [] {
        DYN_tdst_Rotation *rotation = DYN_RotationAlloc();
        DYN_RotationInit(rotation);
        return rotation;
    });
    Follow(dyn->pst_Bounce, DYN_C_HasBounce, flags, oldFlags, [] {
        DYN_tdst_Bounce *bounce = DYN_CreateFactors();
        DYN_InitFactors(bounce);
        return bounce;
    });
    Follow(dyn->pst_Constraint, DYN_C_HasConstraint, flags, oldFlags, [] { return DYN_ConstraintAlloc(); });
    // The old state comes from oldFlags, not from this field, so callers must pass the word that
    // matches the sub-records held.
    dyn->ul_DynFlags = flags;
}

void DYN_Free(DYN_tdst_Dynamics *dyn) {
    if (!dyn) return;
    // Sub-records go first because their pointers are read from the record.
    Mem_Free(dyn->pst_Forces);
    Mem_Free(dyn->pst_Rotation);
    Mem_Free(dyn->pst_Bounce);
    Mem_Free(dyn->pst_Constraint);
    Mem_Free(dyn);
}

DYN_tdst_Dynamics *DYN_Create(OBJ_tdst_GameObject *object) {
    DYN_tdst_Dynamics *dyn = DYN_Alloc();
    // The position points into the object's first matrix, so that matrix must stay in place while
    // the record uses it. Attaching the record to the object is left to the caller.
    DYN_Init(dyn, DYN_C_DefaultFlags, 1.0f, DYN_C_NoLimit, DYN_C_NoLimit, &MATH_gst_ZeroVector,
             &object->pst_Matrices[0].T);
    return dyn;
}

void DYN_Reinit(OBJ_tdst_GameObject *object) {
    DYN_tdst_Dynamics *dyn = object->pst_Base ? object->pst_Base->pst_Dynamics : nullptr;
    if (!dyn) return;
    // The default flags hold no sub-record bits, so sub-records whose flags were set are freed
    // here.
    DYN_Init(dyn, DYN_C_DefaultFlags, 1.0f, DYN_C_NoLimit, DYN_C_NoLimit, &MATH_gst_ZeroVector,
             &object->pst_Matrices[0].T);
}

void DYN_ForcesInit(DYN_tdst_Forces *forces, const MATH_tdst_Vector *gravity, const MATH_tdst_Vector *forceB,
                    const MATH_tdst_Vector *forceC, const MATH_tdst_Vector *friction) {
    forces->st_Gravity = *gravity;
    forces->st_ForceB = *forceB;
    forces->st_ForceC = *forceC;
    forces->st_Friction = *friction;
}

DYN_tdst_Bounce *DYN_CreateFactors() { return NewZeroedRecord<DYN_tdst_Bounce>(); }

void DYN_InitFactors(DYN_tdst_Bounce *bounce) {
    bounce->f_Bounce = 0.0f;
    bounce->f_Slide = bounce->f_SlopeLimit = bounce->f_SlopeLimit2 = 1.0f;
}

DYN_tdst_Rotation *DYN_RotationAlloc() { return NewZeroedRecord<DYN_tdst_Rotation>(); }

void DYN_RotationInit(DYN_tdst_Rotation *rotation) {
    rotation->ul_Flags = 0;
    rotation->st_Rotation = MATH_gst_ZeroVector;
    rotation->st_RotationAcc = MATH_gst_ZeroVector;
    rotation->f_Limit = DYN_C_NoLimit;
    // With identity inertia the rotation vector acts directly as the angular velocity until
    // DYN_ComputeInertia runs.
    Matrix_SetIdentity(&rotation->st_Inertia);
    Matrix_SetIdentity(&rotation->st_InvInertia);
}

DYN_tdst_Constraint *DYN_ConstraintAlloc() {
    DYN_tdst_Constraint *constraint = NewZeroedRecord<DYN_tdst_Constraint>();
    DYN_ConstraintInit(constraint);
    return constraint;
}

void DYN_ConstraintInit(DYN_tdst_Constraint *constraint) { *constraint = {}; }

void DYN_ConstraintSet(DYN_tdst_Constraint *constraint, uint8_t type, const MATH_tdst_Vector *a,
                       const MATH_tdst_Vector *b, const MATH_tdst_Vector *c, float param) {
    // st_Direction is not set here; the segment and curve steps compute it before it is used.
    constraint->uc_Type = type;
    constraint->st_A = *a;
    constraint->st_B = *b;
    constraint->st_C = *c;
    constraint->f_Param = param;
}
