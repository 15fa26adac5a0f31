// Optional parts of a dynamics record: the rotation of a spinning body (its
// inertia from sphere zones and the snap that lays it flat when it comes to
// rest), the constraint that holds a body on a segment or a curve, per-axis
// friction in the body's frame, and the speed setters of the script built-ins.
// Missing sub-records make these do nothing. Main thread only.
#pragma once

#include "engine/collision/DYNstruct.h"

struct OBJ_tdst_GameObject;

// The rotation sub-record of a spinning body (flag DYN_C_HasRotation); null otherwise.
inline DYN_tdst_Rotation *DYN_RotationOf(const DYN_tdst_Dynamics *dyn) {
    return dyn && (dyn->ul_DynFlags & DYN_C_HasRotation) ? dyn->pst_Rotation : nullptr;
}

// From the object's active sphere zones; nothing without zones or a rotation sub-record.
void DYN_ComputeInertia(OBJ_tdst_GameObject *object);
// The same from a list of spheres (centres in the object's frame).
void DYN_ComputeInertiaFromSpheres(DYN_tdst_Rotation *rotation, float mass, const MATH_tdst_Vector *centres,
                                   const float *radii, int count);
// R I^-1 R^T with R the object's rotation.
void DYN_WorldInvInertia(MATH_tdst_Matrix *out, const DYN_tdst_Rotation *rotation, const MATH_tdst_Matrix *matrix);
// Identity plus the cross-product matrix of a x s: the first-order rotation by that angle vector.
void DYN_SmallRotation(MATH_tdst_Matrix *out, const MATH_tdst_Vector *a, float s);
// Rotation vector += dt x acceleration, acceleration reset.
void DYN_RotationIntegrate(DYN_tdst_Rotation *rotation, float dt);
void DYN_RotationClamp(DYN_tdst_Rotation *rotation);
void DYN_RotationStep(OBJ_tdst_GameObject *object, DYN_tdst_Dynamics *dyn, float dt);
// 1 when a nearly vertical axis was made exactly vertical.
int DYN_SnapLevel(OBJ_tdst_GameObject *object, MATH_tdst_Matrix *matrix, DYN_tdst_Rotation *rotation,
                  float invMass);

void DYN_ApplyConstraint(DYN_tdst_Dynamics *dyn);
void DYN_ConstraintSegment(DYN_tdst_Dynamics *dyn);
void DYN_ConstraintCurve(DYN_tdst_Dynamics *dyn);
void DYN_ApplyAnisotropicFriction(DYN_tdst_Dynamics *dyn, float dt);

void DYN_SetSpeedKeepGravityPart(DYN_tdst_Dynamics *dyn, const MATH_tdst_Vector *speed);
void DYN_SetSpeedDropGravityPart(DYN_tdst_Dynamics *dyn, const MATH_tdst_Vector *speed);
float DYN_ForceBLengthOver(const DYN_tdst_Dynamics *dyn, float x);
// Friction and force that bring the speed to the target in about time x. 1 when
// they went into the forces sub-record; without a finite answer nothing changes.
int DYN_SetApproach(DYN_tdst_Dynamics *dyn, float *friction, MATH_tdst_Vector *force,
                    const MATH_tdst_Vector *target, float x);
