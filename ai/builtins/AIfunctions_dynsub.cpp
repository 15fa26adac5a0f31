// Dynamics built-ins of the sub-records: forces (gravity, the two forces and
// friction), rotation, surface response and constraint, the upright-position
// query and the rigid-body tests and steps. None creates a sub-record: their
// flags do (10003).
// See AIdynamics.h.
#include <cmath>

#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIdynfields.h"
#include "ai/builtins/AIevaluator.h"
#include "engine/collision/DYNrecord.h"
#include "engine/collision/DYNrotation.h"
#include "engine/collision/DYNspeed.h"

namespace {

using Vec = MATH_tdst_Vector;
using Object = OBJ_tdst_GameObject;
using Dynamics = DYN_tdst_Dynamics;

// Radians: pi/2 and pi, the two sizes of turn that UprightTurn can choose.
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kHalfTurn = 3.1415927f;

// The forces sub-record, whatever flag 0x4 says.
DYN_tdst_Forces *ForcesRecord(Object *object) {
    Dynamics *dyn = AI_EvalFunc_DYNGet_C(object);
    return dyn ? dyn->pst_Forces : nullptr;
}
// The forces sub-record while flag 0x4 says the record has one.
DYN_tdst_Forces *Forces(Object *object) {
    Dynamics *dyn = AI_EvalFunc_DYNGet_C(object);
    return dyn && (dyn->ul_DynFlags & DYN_C_HasForces) ? dyn->pst_Forces : nullptr;
}
// Null when the object has no dynamics or the dynamics hold no rotation record. The pointer alone
// decides here; no flag is consulted, unlike Forces.
DYN_tdst_Rotation *Rotation(Object *object) {
    Dynamics *dyn = AI_EvalFunc_DYNGet_C(object);
    return dyn ? dyn->pst_Rotation : nullptr;
}
DYN_tdst_Bounce *Bounce(Object *object) {
    Dynamics *dyn = AI_EvalFunc_DYNGet_C(object);
    return dyn ? dyn->pst_Bounce : nullptr;
}
DYN_tdst_Constraint *Constraint(Object *object) {
    Dynamics *dyn = AI_EvalFunc_DYNGet_C(object);
    return dyn ? dyn->pst_Constraint : nullptr;
}

// Goes through ForcesRecord, so this vector can be written while flag 0x4 is clear. The ForceC
// pair and the gravity accessors go through Forces and depend on the flag.
constexpr auto ForceBSet = AI_DYNVectorSet<&ForcesRecord, &DYN_tdst_Forces::st_ForceB>;
constexpr auto ForceCSet = AI_DYNVectorSet<&Forces, &DYN_tdst_Forces::st_ForceC>;
constexpr auto ForceCGet = AI_DYNVectorGet<&Forces, &DYN_tdst_Forces::st_ForceC>;
constexpr auto RotationAccSet = AI_DYNVectorSet<&Rotation, &DYN_tdst_Rotation::st_RotationAcc>;
constexpr auto RotationLimitSet = AI_DYNFloatSet<&Rotation, &DYN_tdst_Rotation::f_Limit>;
constexpr auto ConstraintDirGet = AI_DYNVectorGet<&Constraint, &DYN_tdst_Constraint::st_Direction>;
constexpr auto SlideGet = AI_DYNFloatGet<&Bounce, &DYN_tdst_Bounce::f_Slide>;
constexpr auto BounceGet = AI_DYNFloatGet<&Bounce, &DYN_tdst_Bounce::f_Bounce>;
constexpr auto BounceSet = AI_DYNFloatSet<&Bounce, &DYN_tdst_Bounce::f_Bounce>;
constexpr auto SlopeLimitGet = AI_DYNFloatGet<&Bounce, &DYN_tdst_Bounce::f_SlopeLimit>;
constexpr auto SlopeLimitSet = AI_DYNFloatSet<&Bounce, &DYN_tdst_Bounce::f_SlopeLimit>;
constexpr auto SlopeLimit2Get = AI_DYNFloatGet<&Bounce, &DYN_tdst_Bounce::f_SlopeLimit2>;
constexpr auto SlopeLimit2Set = AI_DYNFloatSet<&Bounce, &DYN_tdst_Bounce::f_SlopeLimit2>;
constexpr auto SurfaceSpareSet = AI_DYNFloatSet<&Bounce, &DYN_tdst_Bounce::f_Spare>;

// Only the x component counts as the friction value here. Without a flagged forces record the
// answer is 0, which a caller cannot tell from a stored friction of 0.
float FrictionGet(Object *object) {
    DYN_tdst_Forces *forces = Forces(object);
    return forces ? forces->st_Friction.x : 0.0f;
}

// Friction := |ForceB| / top speed, so that ForceB alone ends at that speed.
// A quotient without a finite value (a top speed of 0) changes nothing.
int32_t TopSpeedSet(Object *object, float topSpeed) {
    Dynamics *dyn = AI_EvalFunc_DYNGet_C(object);
    // A non-null result also proves that dyn is non-null, so the uses of dyn below need no check
    // of their own.
    if (!Forces(object)) return 0;
    // With a ForceB of length 20 and a top speed of 5 the friction becomes 4. The value is fixed
    // at this moment: a later change of ForceB does not recompute it.
    float friction = DYN_ForceBLengthOver(dyn, topSpeed);
    if (!std::isfinite(friction)) return 0;
    dyn->pst_Forces->st_Friction.x = friction;
    return 1;
}

void ConstraintSegment(Object *object, const Vec *a, const Vec *b) {
    // A segment has two points, so the third point and the parameter of the shared setter are
    // filled with zeros. Without a constraint record the call does nothing.
    if (DYN_tdst_Constraint *c = Constraint(object))
        DYN_ConstraintSet(c, DYN_C_ConstraintSegment, a, b, &MATH_gst_ZeroVector, 0.0f);
}

void ConstraintCurve(Object *object, const Vec *a, const Vec *b, const Vec *c, float param) {
    if (DYN_tdst_Constraint *constraint = Constraint(object))
        DYN_ConstraintSet(constraint, DYN_C_ConstraintCurve, a, b, c, param);
}

// Acts on the called object after the called pair went back to the current pair.
DYN_tdst_Rotation *ContextRotation() {
    // The reset has to come first, because the next line reads the called object that the reset
    // puts back.
    AI_ResetCalledPair();
    return Rotation(AI_gpst_CalledGameObject);
}

// The turn that sets the object upright: axis (local) and angle; false when it
// stands upright already.
bool UprightTurn(const MATH_tdst_Matrix &m, Vec *axis, float *angle) {
    // The z components of the three local axes tell how far each one points along the world
    // vertical; the largest magnitude marks the axis nearest to it.
    float xz = std::fabs(m.Iz), yz = std::fabs(m.Jz), zz = std::fabs(m.Kz);
    static constexpr Vec kX = {1.0f, 0.0f, 0.0f}, kY = {0.0f, 1.0f, 0.0f};
    float side = yz < xz ? xz : yz;
    // The comparison is strict, so a tie between K and a side axis counts as K. With Iz = 0.9, Jz
    // = 0.1 and Kz = 0.4 the side value is 0.9 and the turn is +quarter about Y; with Iz = -0.9 it
    // is -quarter. When Iz and Jz tie, the X axis is used.
    if (zz < side) {
        if (yz < xz) {
            *axis = kY;
            *angle = m.Iz >= 0.0f ? kQuarterTurn : -kQuarterTurn;
        } else {
            *axis = kX;
            *angle = m.Jz >= 0.0f ? -kQuarterTurn : kQuarterTurn;
        }
        return true;
    }
    // K is nearest to the vertical here. Pointing up counts as upright even with some tilt left,
    // for example Kz = 0.8 with Iz = 0.6, and then axis and angle stay unwritten, so callers may
    // read them only after a true result. Pointing down takes a half turn.
    if (m.Kz >= 0.0f) return false;
    *axis = kX;
    *angle = kHalfTurn;
    return true;
}

// The rigid body is the rotation sub-record; it moves while its rotation
// vector or the object's speed is not zero.
constexpr float kStill = 0.0001f;
// The object must have a rotation record, as it is dereferenced without a check; both callers test
// for it first. The comparisons are strict, so a length equal to its limit still counts as not
// moving.
bool BodyMoves(Object *object, float turnLimit, float speedLimit) {
    Vec speed;
    AI_DYNSpeedVectorGet(AI_EvalFunc_DYNGet_C(object), &speed);
    return Vec3_Length(&Rotation(object)->st_Rotation) > turnLimit || Vec3_Length(&speed) > speedLimit;
}

} // namespace

void AI_EvalFunc_DYNGravitySet_C(Object *object, const Vec *gravity) {
    AI_DYNVectorSet<&Forces, &DYN_tdst_Forces::st_Gravity>(object, gravity);
}

void AI_EvalFunc_DYNGravityGet_C(Object *object, Vec *out) {
    AI_DYNVectorGet<&Forces, &DYN_tdst_Forces::st_Gravity>(object, out);
}

// Changes x alone and leaves y and z of the friction vector as they were. Returns 1 when written
// and 0 when there is no flagged forces record.
int32_t AI_EvalFunc_DYNForcesVec2XSet_C(Object *object, float friction) {
    DYN_tdst_Forces *forces = Forces(object);
    if (!forces) return 0;
    forces->st_Friction.x = friction;
    return 1;
}

// Replaces all three components, including the x that FrictionGet reads and TopSpeedSet derives,
// so the last of these setters to run decides the friction.
int32_t AI_EvalFunc_DYNForcesVec2Set_C(Object *object, const Vec *friction) {
    DYN_tdst_Forces *forces = Forces(object);
    if (!forces) return 0;
    forces->st_Friction = *friction;
    return 1;
}

void AI_EvalFunc_DYNForcesVec2Get_C(Object *object, Vec *out) {
    AI_DYNVectorGet<&Forces, &DYN_tdst_Forces::st_Friction>(object, out);
}

// Bits are cleared first and set afterwards, so a bit present in both masks ends up set. Flags 0x6
// with set mask 0x1 and clear mask 0x3 give 0x4 and then 0x5.
void AI_EvalFunc_DYNExtFlagsSetMask_C(Object *object, int32_t setMask, int32_t clearMask) {
    if (DYN_tdst_Rotation *rotation = Rotation(object))
        rotation->ul_Flags = uint32_t(setMask) | (rotation->ul_Flags & ~uint32_t(clearMask));
}

// The object parameter is ignored: the record comes from ContextRotation, and the called pair
// stays reset after the call.
void AI_EvalFunc_DYNExtVecSet_C(Object *, const Vec *rotation) {
    if (DYN_tdst_Rotation *r = ContextRotation()) r->st_Rotation = *rotation;
}

// Also ignores its object and resets the called pair. The output is written in either case, with
// the zero vector standing for a missing record.
void AI_EvalFunc_DYNExtVec2Get_C(Object *, Vec *out) {
    DYN_tdst_Rotation *r = ContextRotation();
    *out = r ? r->st_RotationAcc : MATH_gst_ZeroVector;
}

// Reads the object it is given, unlike the setter of the same vector above, which goes through
// ContextRotation.
void AI_EvalFunc_DYNExtVecGet_C(Object *object, Vec *out) {
    AI_DYNVectorGet<&Rotation, &DYN_tdst_Rotation::st_Rotation>(object, out);
}

// The point is in the object's local frame, like the centre of mass it is measured from, while the
// force is used as given, in the frame the matrix leads to.
void AI_EvalFunc_DYNExtForceApply_C(Object *object, const Vec *point, const Vec *force) {
    DYN_tdst_Rotation *rotation = Rotation(object);
    if (!rotation) return;
    Vec arm, turn;
    Vec3_Sub(&arm, point, &rotation->st_CentreOfMass);
    // The arm must be brought into the force's frame before the cross product. It is an offset and
    // not a position, hence the vector transform and not the vertex one.
    Matrix_TransformVector(&arm, OBJ_pst_GetAbsoluteMatrix(object), &arm);
    // An arm of (1, 0, 0) with a force of (0, 0, 2) gives (0, -2, 0). A force along the arm, or
    // one applied at the centre of mass itself, gives no turn.
    Vec3_Cross(&turn, &arm, force);
    // The product is added straight to the rotation vector, with no scaling by mass or time step,
    // so repeated calls add up.
    Vec3_AddInPlace(&rotation->st_Rotation, &turn);
}

void AI_EvalFunc_DYNSubParamSet_C(Object *object, float slide) {
    AI_DYNFloatSet<&Bounce, &DYN_tdst_Bounce::f_Slide>(object, slide);
}

// Answers where the object's origin would lie after DYNBodySnapUpright, without moving the object.
void AI_EvalFunc_DYNUprightPositionGet_C(Object *object, Vec *out) {
    if (!object) {
        *out = MATH_gst_ZeroVector;
        return;
    }
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(object);
    *out = m->T;
    DYN_tdst_Rotation *rotation = Rotation(object);
    Vec axis;
    float angle;
    // The output already holds the current position, which is the right answer when there is no
    // rotation record or no turn is needed.
    if (!rotation || !UprightTurn(*m, &axis, &angle)) return;
    // The turn about the centre of mass moves the origin to its translation.
    MATH_tdst_Matrix turn;
    Matrix_SetIdentity(&turn);
    Matrix_RotationAroundPoint(&turn, &rotation->st_CentreOfMass, &axis, angle, nullptr, true);
    // The turn is made in local space, so its translation is a local point that the object's
    // matrix takes to the world. With the centre of mass at (0, 0, 1), a half turn about X carries
    // the local origin to (0, 0, 2).
    Matrix_TransformVertex(out, m, &turn.T);
}

// An object that is null or has no rotation record is reported as not unstable. The tests must
// keep this order, since BodyMoves dereferences the record.
int32_t AI_EvalFunc_DYNBodyUnstable_C(Object *object, float turnLimit, float speedLimit) {
    return object && Rotation(object) && BodyMoves(object, turnLimit, speedLimit) ? 1 : 0;
}

// A missing object or record counts as at rest, so a script waiting for rest does not wait on it
// forever. For such an object both this test and DYNBodyUnstable have a fixed answer: 1 here, 0
// there.
int32_t AI_EvalFunc_DYNBodyAtRest_C(Object *object) {
    return !object || !Rotation(object) || !BodyMoves(object, kStill, kStill) ? 1 : 0;
}

int32_t AI_EvalFunc_DYNBodySettle_C(Object *object) {
    Dynamics *dyn = AI_EvalFunc_DYNGet_C(object);
    DYN_tdst_Rotation *rotation = Rotation(object);
    // The record test comes first because it also proves dyn non-null for the flag test. Off the
    // ground nothing changes and the result is 0.
    if (!rotation || !(dyn->ul_DynFlags & DYN_C_OnGround)) return 0;
    // On the ground the body stops turning: what is left of its spin is dropped.
    dyn->ul_DynFlags |= DYN_C_Active;
    rotation->st_Rotation = MATH_gst_ZeroVector;
    rotation->st_RotationAcc = MATH_gst_ZeroVector;
    // Reports that the body was on the ground and handled, even if its spin was zero beforehand.
    return 1;
}

void AI_EvalFunc_DYNBodySnapUpright_C(Object *object) {
    DYN_tdst_Rotation *rotation = Rotation(object);
    if (!rotation) return;
    // This points at the object's own matrix, so the assignment at the end changes the object
    // directly.
    MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(object);
    Vec axis;
    float angle;
    if (!UprightTurn(*m, &axis, &angle)) return;
    // The product goes into a separate matrix because m is still being read as an operand while it
    // is formed.
    MATH_tdst_Matrix turn, turned;
    Matrix_SetIdentity(&turn);
    Matrix_RotationAroundPoint(&turn, &rotation->st_CentreOfMass, &axis, angle, nullptr, true);
    Matrix_SetIdentity(&turned);
    // The turn is expressed in local axes, so it is applied before the object's matrix; the other
    // order would turn about the world axes. Since only quarter and half turns occur, a slight
    // tilt survives the snap.
    Matrix_Mul(&turned, &turn, m);
    *m = turned;
}

// The argument types after the function follow its parameters in order; a change to a C signature
// has to be matched in its evaluator.
AI_tdst_Node *AI_EvalFunc_DYNGravitySet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_DYNGravitySet_C, AI_ArgCalledObject, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNForceBSet(AI_tdst_Node *node) {
    return MakeEvaluator<ForceBSet, AI_ArgCalledObject, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNForceCSet(AI_tdst_Node *node) {
    return MakeEvaluator<ForceCSet, AI_ArgCalledObject, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNTopSpeedSet(AI_tdst_Node *node) {
    return MakeEvaluator<&TopSpeedSet, AI_ArgCalledObject, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNForcesVec2XSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_DYNForcesVec2XSet_C, AI_ArgCalledObject, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNConstraintSegment(AI_tdst_Node *node) {
    return MakeEvaluator<&ConstraintSegment, AI_ArgCalledObject, AI_ArgVector, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNConstraintCurve(AI_tdst_Node *node) {
    return MakeEvaluator<&ConstraintCurve, AI_ArgCalledObject, AI_ArgVector, AI_ArgVector, AI_ArgVector,
                         AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNForcesVec2Set(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_DYNForcesVec2Set_C, AI_ArgCalledObject, AI_ArgVector>(node);
}
// The vector form suits functions that return nothing and deliver their result through a final
// output pointer, which is therefore not in the argument list.
AI_tdst_Node *AI_EvalFunc_DYNForcesVec2Get(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_DYNForcesVec2Get_C, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNFrictionGet(AI_tdst_Node *node) {
    return MakeEvaluator<&FrictionGet, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNRotationAccSet(AI_tdst_Node *node) {
    return MakeEvaluator<RotationAccSet, AI_ArgCalledObject, AI_ArgVector>(node);
}

// 10026, 10027 and 10030 work on the current object whatever the call names.
AI_tdst_Node *AI_EvalFunc_DYNExtVec2Get(AI_tdst_Node *node) {
    // Needs no initial value, as the C function writes its output on both paths.
    Vec acceleration;
    AI_EvalFunc_DYNExtVec2Get_C(AI_gpst_CalledGameObject, &acceleration);
    AI_PushResult(acceleration);
    return node + 1;
}
AI_tdst_Node *AI_EvalFunc_DYNExtVecSet(AI_tdst_Node *node) {
    // The argument is taken and copied before the C function resets the called pair.
    Vec rotation = *AI_ArgVector::Take();
    AI_EvalFunc_DYNExtVecSet_C(AI_gpst_CalledGameObject, &rotation);
    return node + 1;
}
AI_tdst_Node *AI_EvalFunc_DYNRotationLimitGet(AI_tdst_Node *node) {
    // Reads the current object's limit, whereas DYNRotationLimitSet below writes the called
    // object's, so the two can address different objects. Without a record the limit reads as 0.
    DYN_tdst_Rotation *rotation = ContextRotation();
    AI_PushFloat(rotation ? rotation->f_Limit : 0.0f);
    return node + 1;
}

AI_tdst_Node *AI_EvalFunc_DYNExtVecGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_DYNExtVecGet_C, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNRotationLimitSet(AI_tdst_Node *node) {
    return MakeEvaluator<RotationLimitSet, AI_ArgCalledObject, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNSubParamSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_DYNSubParamSet_C, AI_ArgCalledObject, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNSlideGet(AI_tdst_Node *node) { return MakeEvaluator<SlideGet, AI_ArgCalledObject>(node); }
AI_tdst_Node *AI_EvalFunc_DYNBounceSet(AI_tdst_Node *node) {
    return MakeEvaluator<BounceSet, AI_ArgCalledObject, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNBounceGet(AI_tdst_Node *node) {
    return MakeEvaluator<BounceGet, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNSlopeLimit2Set(AI_tdst_Node *node) {
    return MakeEvaluator<SlopeLimit2Set, AI_ArgCalledObject, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNSlopeLimit2Get(AI_tdst_Node *node) {
    return MakeEvaluator<SlopeLimit2Get, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNSlopeLimitSet(AI_tdst_Node *node) {
    return MakeEvaluator<SlopeLimitSet, AI_ArgCalledObject, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNSlopeLimitGet(AI_tdst_Node *node) {
    return MakeEvaluator<SlopeLimitGet, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNConstraintDirGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<ConstraintDirGet, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNSurfaceSpareSet(AI_tdst_Node *node) {
    return MakeEvaluator<SurfaceSpareSet, AI_ArgCalledObject, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNForceCGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<ForceCGet, AI_ArgCalledObject>(node);
}
// The first vector is the local point and the second the force; both have the same type, so
// swapping them would compile unnoticed.
AI_tdst_Node *AI_EvalFunc_DYNExtForceApply(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_DYNExtForceApply_C, AI_ArgCalledObject, AI_ArgVector, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNGravityGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_DYNGravityGet_C, AI_ArgCalledObject>(node);
}
// The set mask comes first and the clear mask second.
AI_tdst_Node *AI_EvalFunc_DYNExtFlagsSetMask(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_DYNExtFlagsSetMask_C, AI_ArgCalledObject, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNUprightPositionGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_DYNUprightPositionGet_C, AI_ArgCalledObject>(node);
}
