// Dynamics built-ins: speed, mass, flags, limits, stop point and ground
// probe of an object's dynamics record, the speed target and the ballistic
// jump, and the forces, rotation, surface-response and constraint
// sub-records with the upright-position query.
//
// Each evaluator works on the called object and gives the called pair back to
// the current pair; 10026, 10027 and 10030 work on the current object. The C
// twins take the object first; vector results go through an output given
// last. An object without dynamics, or a record without the sub-record asked
// for, gives 0 or the zero vector and changes nothing.
//
// These built-ins read and write the dynamics record through
// AI_EvalFunc_DYNGet_C and never create a sub-record (their flags do, through
// built-in 10003); a setter that would store a value without a finite result
// (a mass of 0 or below, a top speed of 0, a jump without flight time, a speed
// target without a finite friction) leaves the record as it was.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"
#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// The main record. Integer results are 1 when the work was done, else 0.
int32_t AI_EvalFunc_DYNFlagsGet_C(OBJ_tdst_GameObject *object);
// The flag word computed from the masks (before the flags that follow the
// force sources are adjusted); -1 without an object.
int32_t AI_EvalFunc_DYNFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask);
int32_t AI_EvalFunc_DYNHighFlagSet_C(OBJ_tdst_GameObject *object);
// 1 whatever the object: it is left unmoved, as asked.
int32_t AI_EvalFunc_DYNHighFlagClear_C(OBJ_tdst_GameObject *object);
int32_t AI_EvalFunc_DYNSpeedSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *speed);
void AI_EvalFunc_DYNSpeedGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
float AI_EvalFunc_DYNSpeedNormGet_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_DYNSpeedNormSet_C(OBJ_tdst_GameObject *object, float length);
// The momentum stays, so the speed changes; a mass without a finite positive
// inverse changes nothing.
int32_t AI_EvalFunc_DYNMassSet_C(OBJ_tdst_GameObject *object, float mass);
void AI_EvalFunc_DYNParam2Set_C(OBJ_tdst_GameObject *object, float speedLimit);
void AI_EvalFunc_DYNParamSet_C(OBJ_tdst_GameObject *object, float probeLength);
void AI_EvalFunc_DYNVectorSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *probeDirection);
void AI_EvalFunc_DYNVectorGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
// The launch speed of a ballistic jump to the target through an apex that
// many units above the higher end (a negative height counts as 0). Needs a
// forces sub-record with a gravity; a jump without flight time does nothing.
void AI_EvalFunc_DYNJumpTo_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *target, float apexHeight);

// The forces sub-record: acted on only with flag 0x4.
void AI_EvalFunc_DYNGravitySet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *gravity);
void AI_EvalFunc_DYNGravityGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
int32_t AI_EvalFunc_DYNForcesVec2XSet_C(OBJ_tdst_GameObject *object, float friction);
int32_t AI_EvalFunc_DYNForcesVec2Set_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *friction);
void AI_EvalFunc_DYNForcesVec2Get_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);

// The rotation sub-record.
void AI_EvalFunc_DYNExtFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask);
// These two give the called pair back to the current pair first and then act
// on the called object of the context, not on their argument: compiled
// callers pass the object the context already names.
void AI_EvalFunc_DYNExtVecSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *rotation);
void AI_EvalFunc_DYNExtVec2Get_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
void AI_EvalFunc_DYNExtVecGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
// Rotation vector += (world-turned point - centre of mass) x force.
void AI_EvalFunc_DYNExtForceApply_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *point,
                                    const MATH_tdst_Vector *force);

// The surface-response sub-record's slide factor.
void AI_EvalFunc_DYNSubParamSet_C(OBJ_tdst_GameObject *object, float slide);

// Name map: AI_EvalFunc_DYNBodyUprightPosGet_C = AI_EvalFunc_DYNUprightPositionGet_C.
// Where the object's origin would be after turning it upright about its
// centre of mass; its position without a rotation sub-record.
void AI_EvalFunc_DYNUprightPositionGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);

// The rigid body (the rotation sub-record) of a box that tips and falls.
// Support test: 1 while the body moves off its support, its rotation vector
// longer than turnLimit or its speed faster than speedLimit; 0 without a body.
int32_t AI_EvalFunc_DYNBodyUnstable_C(OBJ_tdst_GameObject *object, float turnLimit, float speedLimit);
// 1 without a body, or while neither turning nor moving (within 0.0001).
int32_t AI_EvalFunc_DYNBodyAtRest_C(OBJ_tdst_GameObject *object);
// One step of a body on the ground: marks the record active and stops the
// body's turning; 0 without a body or without ground contact.
int32_t AI_EvalFunc_DYNBodySettle_C(OBJ_tdst_GameObject *object);
// Turns the object upright about its centre of mass by the turn the upright
// position query describes; nothing without a body.
void AI_EvalFunc_DYNBodySnapUpright_C(OBJ_tdst_GameObject *object);

// The evaluators, by ID.
AI_tdst_Node *AI_EvalFunc_DYNApproach(AI_tdst_Node *node);         // 10000
AI_tdst_Node *AI_EvalFunc_DYNSpeedSet(AI_tdst_Node *node);         // 10001
AI_tdst_Node *AI_EvalFunc_DYNSpeedGet(AI_tdst_Node *node);         // 10002
AI_tdst_Node *AI_EvalFunc_DYNFlagsSetMask(AI_tdst_Node *node);     // 10003
AI_tdst_Node *AI_EvalFunc_DYNHighFlagSet(AI_tdst_Node *node);      // 10004
AI_tdst_Node *AI_EvalFunc_DYNHighFlagClear(AI_tdst_Node *node);    // 10005
AI_tdst_Node *AI_EvalFunc_DYNSpeedNormGet(AI_tdst_Node *node);     // 10011
AI_tdst_Node *AI_EvalFunc_DYNSpeedNormSet(AI_tdst_Node *node);     // 10012
AI_tdst_Node *AI_EvalFunc_DYNSpeedLimitGet(AI_tdst_Node *node);    // 10013, 10039
AI_tdst_Node *AI_EvalFunc_DYNLimitsSet(AI_tdst_Node *node);        // 10014
AI_tdst_Node *AI_EvalFunc_DYNSmoothingGet(AI_tdst_Node *node);     // 10015
AI_tdst_Node *AI_EvalFunc_DYNSmoothingSet(AI_tdst_Node *node);     // 10016
AI_tdst_Node *AI_EvalFunc_DYNMassSet(AI_tdst_Node *node);          // 10022
AI_tdst_Node *AI_EvalFunc_DYNMassGet(AI_tdst_Node *node);          // 10023
AI_tdst_Node *AI_EvalFunc_DYNJumpTo(AI_tdst_Node *node);           // 10024
AI_tdst_Node *AI_EvalFunc_DYNParam2Set(AI_tdst_Node *node);        // 10040
AI_tdst_Node *AI_EvalFunc_DYNGravityLimitGet(AI_tdst_Node *node);  // 10041
AI_tdst_Node *AI_EvalFunc_DYNGravityLimitSet(AI_tdst_Node *node);  // 10042
AI_tdst_Node *AI_EvalFunc_DYNSpeedSetNoGravity(AI_tdst_Node *node); // 10043
AI_tdst_Node *AI_EvalFunc_DYNSpareSet(AI_tdst_Node *node);         // 10047
AI_tdst_Node *AI_EvalFunc_DYNStopPointSet(AI_tdst_Node *node);     // 10048
AI_tdst_Node *AI_EvalFunc_DYNSpeedToSight(AI_tdst_Node *node);     // 10049
AI_tdst_Node *AI_EvalFunc_DYNParamSet(AI_tdst_Node *node);         // 10051
AI_tdst_Node *AI_EvalFunc_DYNVectorSet(AI_tdst_Node *node);        // 10052
AI_tdst_Node *AI_EvalFunc_DYNParamGet(AI_tdst_Node *node);         // 10053
AI_tdst_Node *AI_EvalFunc_DYNVectorGet(AI_tdst_Node *node);        // 10054
AI_tdst_Node *AI_EvalFunc_DYNFlagsGet(AI_tdst_Node *node);         // 10055

AI_tdst_Node *AI_EvalFunc_DYNGravitySet(AI_tdst_Node *node);       // 10006
AI_tdst_Node *AI_EvalFunc_DYNForceBSet(AI_tdst_Node *node);        // 10007
AI_tdst_Node *AI_EvalFunc_DYNForceCSet(AI_tdst_Node *node);        // 10008
AI_tdst_Node *AI_EvalFunc_DYNTopSpeedSet(AI_tdst_Node *node);      // 10009
AI_tdst_Node *AI_EvalFunc_DYNForcesVec2XSet(AI_tdst_Node *node);   // 10010
AI_tdst_Node *AI_EvalFunc_DYNConstraintSegment(AI_tdst_Node *node); // 10017
AI_tdst_Node *AI_EvalFunc_DYNConstraintCurve(AI_tdst_Node *node);  // 10018
AI_tdst_Node *AI_EvalFunc_DYNForcesVec2Set(AI_tdst_Node *node);    // 10019
AI_tdst_Node *AI_EvalFunc_DYNForcesVec2Get(AI_tdst_Node *node);    // 10020
AI_tdst_Node *AI_EvalFunc_DYNFrictionGet(AI_tdst_Node *node);      // 10021
AI_tdst_Node *AI_EvalFunc_DYNRotationAccSet(AI_tdst_Node *node);   // 10025
AI_tdst_Node *AI_EvalFunc_DYNExtVec2Get(AI_tdst_Node *node);       // 10026
AI_tdst_Node *AI_EvalFunc_DYNExtVecSet(AI_tdst_Node *node);        // 10027
AI_tdst_Node *AI_EvalFunc_DYNExtVecGet(AI_tdst_Node *node);        // 10028
AI_tdst_Node *AI_EvalFunc_DYNRotationLimitSet(AI_tdst_Node *node); // 10029
AI_tdst_Node *AI_EvalFunc_DYNRotationLimitGet(AI_tdst_Node *node); // 10030
AI_tdst_Node *AI_EvalFunc_DYNSubParamSet(AI_tdst_Node *node);      // 10031
AI_tdst_Node *AI_EvalFunc_DYNSlideGet(AI_tdst_Node *node);         // 10032
AI_tdst_Node *AI_EvalFunc_DYNBounceSet(AI_tdst_Node *node);        // 10033
AI_tdst_Node *AI_EvalFunc_DYNBounceGet(AI_tdst_Node *node);        // 10034
AI_tdst_Node *AI_EvalFunc_DYNSlopeLimit2Set(AI_tdst_Node *node);   // 10035
AI_tdst_Node *AI_EvalFunc_DYNSlopeLimit2Get(AI_tdst_Node *node);   // 10036
AI_tdst_Node *AI_EvalFunc_DYNSlopeLimitSet(AI_tdst_Node *node);    // 10037
AI_tdst_Node *AI_EvalFunc_DYNSlopeLimitGet(AI_tdst_Node *node);    // 10038
AI_tdst_Node *AI_EvalFunc_DYNConstraintDirGet(AI_tdst_Node *node); // 10045
AI_tdst_Node *AI_EvalFunc_DYNSurfaceSpareSet(AI_tdst_Node *node);  // 10046
AI_tdst_Node *AI_EvalFunc_DYNForceCGet(AI_tdst_Node *node);        // 10050
AI_tdst_Node *AI_EvalFunc_DYNExtForceApply(AI_tdst_Node *node);    // 10056
AI_tdst_Node *AI_EvalFunc_DYNGravityGet(AI_tdst_Node *node);       // 10057
AI_tdst_Node *AI_EvalFunc_DYNExtFlagsSetMask(AI_tdst_Node *node);  // 10058
AI_tdst_Node *AI_EvalFunc_DYNUprightPositionGet(AI_tdst_Node *node); // 11189
