// The dynamics record of a game object (identity flag 0x4) and its optional
// sub-records.
//
// Speed is never stored: speed = f_InvMass x st_Momentum, and writing a speed
// v stores v / f_InvMass. The flag word switches sub-records and behaviours on;
// DYN_SetFlags makes and frees the sub-records as their flags come and go. The
// records come from the default allocator and belong to the object's base
// record. Engine thread only.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHmatrix.h"

// ul_DynFlags.
constexpr uint32_t DYN_C_NoForces = 0x1;
constexpr uint32_t DYN_C_ApplyForce = 0x2;
constexpr uint32_t DYN_C_HasForces = 0x4;
constexpr uint32_t DYN_C_ForceSource = 0x8;
constexpr uint32_t DYN_C_Created = 0x40;
constexpr uint32_t DYN_C_OrientAlongSpeed = 0x200;
constexpr uint32_t DYN_C_SmoothingMask = 0xC00;
constexpr int DYN_C_SmoothingShift = 10;
constexpr uint32_t DYN_C_AxisFriction = 0x1000;
constexpr uint32_t DYN_C_Bank = 0x2000;
constexpr uint32_t DYN_C_StopPoint = 0x4000;
constexpr uint32_t DYN_C_HasRotation = 0x10000;
constexpr uint32_t DYN_C_HasBounce = 0x20000;
constexpr uint32_t DYN_C_NoGravity = 0x40000;
constexpr uint32_t DYN_C_NoForceB = 0x80000;
constexpr uint32_t DYN_C_NoForceC = 0x100000;
constexpr uint32_t DYN_C_HasConstraint = 0x200000;
constexpr uint32_t DYN_C_OnGround = 0x400000;
constexpr uint32_t DYN_C_WallContact = 0x800000;
constexpr uint32_t DYN_C_TwoBody = 0x2000000;
constexpr uint32_t DYN_C_IgnoreTimeFactor = 0x4000000;
constexpr uint32_t DYN_C_NoSpeedAverage = 0x8000000;
constexpr uint32_t DYN_C_MomentumFromForceB = 0x10000000;
constexpr uint32_t DYN_C_Frozen = 0x20000000;
constexpr uint32_t DYN_C_GroundProbe = 0x40000000;
constexpr uint32_t DYN_C_Active = 0x80000000;

constexpr uint32_t DYN_C_DefaultFlags = DYN_C_Active | DYN_C_Created | DYN_C_NoForces;
constexpr float DYN_C_NoLimit = 3.402822e38f;

struct DYN_tdst_Forces {
    MATH_tdst_Vector st_Gravity; // an acceleration: multiplied by the mass when applied
    MATH_tdst_Vector st_ForceB;
    MATH_tdst_Vector st_ForceC;
    MATH_tdst_Vector st_Friction; // x the coefficient; all three per axis with DYN_C_AxisFriction
    uint32_t ul_Word;
};

// Rotation flags.
constexpr uint32_t DYN_C_RotationSnap = 0x01;
constexpr uint32_t DYN_C_RotationSnapStops = 0x02;

struct DYN_tdst_Rotation {
    uint32_t ul_Flags;
    MATH_tdst_Vector st_Rotation;     // what impulses change; the step makes it an angular velocity
    MATH_tdst_Vector st_RotationAcc;  // added over one step, then reset
    float f_Limit;                    // of the rotation vector's length
    MATH_tdst_Matrix st_Inertia;      // rotation part used
    MATH_tdst_Matrix st_InvInertia;
    MATH_tdst_Vector st_CentreOfMass; // in the object's frame
};

// The factors used when the object meets a surface.
struct DYN_tdst_Bounce {
    float f_Bounce;
    float f_Slide;
    float f_SlopeLimit;
    float f_SlopeLimit2;
    float f_Spare; // set by scripts, read by nothing
};

constexpr uint8_t DYN_C_ConstraintNone = 0, DYN_C_ConstraintSegment = 1, DYN_C_ConstraintCurve = 2;

struct DYN_tdst_Constraint {
    MATH_tdst_Vector st_A, st_B, st_C;
    float f_Param; // used by the curve
    MATH_tdst_Vector st_Direction;
    uint8_t uc_Type;
};

struct DYN_tdst_Dynamics {
    uint32_t ul_DynFlags;
    MATH_tdst_Vector *pst_Position; // the object's translation
    MATH_tdst_Vector st_Momentum;
    MATH_tdst_Vector st_Force; // total force of the last step
    float f_InvMass;
    DYN_tdst_Forces *pst_Forces;
    float f_SpeedLimit;
    DYN_tdst_Rotation *pst_Rotation;
    DYN_tdst_Bounce *pst_Bounce;
    float f_GravitySpeedLimit;
    DYN_tdst_Constraint *pst_Constraint;
    float f_CollisionParam;
    MATH_tdst_Vector st_StopPoint;
    float f_ProbeLength;
    MATH_tdst_Vector st_ProbeDir;
};
