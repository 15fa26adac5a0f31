// Dynamics built-ins of the main record: the flag word, speed, mass, speed
// limits, stop point and ground probe, the speed target and the ballistic
// jump. See AIdynamics.h.
#include <cmath>

#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIdynfields.h"
#include "ai/builtins/AIevaluator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/collision/DYNrecord.h"
#include "engine/collision/DYNrotation.h"

namespace {

using Vec = MATH_tdst_Vector;
using Object = OBJ_tdst_GameObject;

// Shared entry point to the object's dynamics record. The result can be null, so each user tests
// it before touching a field.
DYN_tdst_Dynamics *Dyn(Object *object) { return AI_EvalFunc_DYNGet_C(object); }

// Every flag but the turn smoothing goes through DYN_SetFlags, which makes and
// frees the sub-records the flags name.
void ChangeFlags(DYN_tdst_Dynamics *dyn, uint32_t flags) { DYN_SetFlags(dyn, flags, dyn->ul_DynFlags); }

// These constants hold pointers to accessor instantiations, each bound to one field of the record.
// Being constexpr, they can serve directly as template arguments of MakeEvaluator further down.
constexpr auto SpeedLimitGet = AI_DYNFloatGet<&AI_EvalFunc_DYNGet_C, &DYN_tdst_Dynamics::f_SpeedLimit>;
constexpr auto GravityLimitGet = AI_DYNFloatGet<&AI_EvalFunc_DYNGet_C, &DYN_tdst_Dynamics::f_GravitySpeedLimit>;
constexpr auto GravityLimitSet = AI_DYNFloatSet<&AI_EvalFunc_DYNGet_C, &DYN_tdst_Dynamics::f_GravitySpeedLimit>;
constexpr auto ProbeLengthGet = AI_DYNFloatGet<&AI_EvalFunc_DYNGet_C, &DYN_tdst_Dynamics::f_ProbeLength>;
// Despite its name this writes a real field of the record, f_CollisionParam.
constexpr auto SpareSet = AI_DYNFloatSet<&AI_EvalFunc_DYNGet_C, &DYN_tdst_Dynamics::f_CollisionParam>;
constexpr auto StopPointSet = AI_DYNVectorSet<&AI_EvalFunc_DYNGet_C, &DYN_tdst_Dynamics::st_StopPoint>;

// Writes one number into both limits, f_SpeedLimit through the public setter and
// f_GravitySpeedLimit through the bound accessor.
void LimitsSet(Object *object, float limit) {
    AI_EvalFunc_DYNParam2Set_C(object, limit);
    GravityLimitSet(object, limit);
}

// The bits are returned in place, not shifted down, so the result can be handed back to
// SmoothingSet unchanged.
int32_t SmoothingGet(Object *object) {
    DYN_tdst_Dynamics *dyn = Dyn(object);
    return dyn ? int32_t(dyn->ul_DynFlags & DYN_C_SmoothingMask) : 0;
}

// Bits of value outside the mask are dropped, so no other flag can change here. That is what
// allows the direct write, with no sub-record to make or free.
void SmoothingSet(Object *object, int32_t value) {
    if (DYN_tdst_Dynamics *dyn = Dyn(object))
        dyn->ul_DynFlags = (dyn->ul_DynFlags & ~DYN_C_SmoothingMask) | (uint32_t(value) & DYN_C_SmoothingMask);
}

// The record stores the inverse, so the mass is recovered by division: a stored 0.25 gives 4.
// Without a record the answer is 0.
float MassGet(Object *object) {
    DYN_tdst_Dynamics *dyn = Dyn(object);
    return dyn ? 1.0f / dyn->f_InvMass : 0.0f;
}

void SpeedSetNoGravity(Object *object, const Vec *speed) {
    if (DYN_tdst_Dynamics *dyn = Dyn(object)) DYN_SetSpeedDropGravityPart(dyn, speed);
}

// Turns the speed along the object's sight direction and keeps its length.
void SpeedToSight(Object *object) {
    DYN_tdst_Dynamics *dyn = Dyn(object);
    if (!dyn) return;
    Vec speed, sight;
    AI_DYNSpeedVectorGet(dyn, &speed);
    OBJ_GetSight(object, &sight);
    // Dividing by the sight's own length means it need not be a unit vector. A speed of (3, 4, 0)
    // has length 5, so a sight of (0, 0, 2) is scaled by 2.5 to (0, 0, 5).
    Vec3_Scale(&sight, Vec3_Length(&speed) / Vec3_Length(&sight));
    AI_DYNSpeedVectorSet(dyn, &sight);
}

// The forces sub-record's friction and ForceB bring the speed to the target in
// about the time; without a finite answer DYN_SetApproach keeps them.
int32_t Approach(Object *object, const Vec *target, float time) {
    DYN_tdst_Dynamics *dyn = Dyn(object);
    // Both the flag and the pointer are required, as the approach works through the forces
    // sub-record.
    if (!dyn || !(dyn->ul_DynFlags & DYN_C_HasForces) || !dyn->pst_Forces) return 0;
    float friction;
    Vec force;
    // The two locals only receive output and are not read afterwards. The 1 returned below
    // therefore means the forces were there, not that a finite answer was found.
    DYN_SetApproach(dyn, &friction, &force, target, time);
    return 1;
}

// The launch speed that covers the part of d across the up direction u in the
// flight time and rises at the upward speed.
Vec LaunchSpeed(const Vec &d, const Vec &u, float flightTime, float upSpeed) {
    // Shortcut for an up direction within 0.0001 of +z, where the part across it is simply x and
    // y. The height difference d.z is not used, since upSpeed already accounts for it. With d (10,
    // 0, 5), a time of 2 and upSpeed 9 the result is (5, 0, 9).
    if (std::fabs(u.x) < 0.0001f && std::fabs(u.y) < 0.0001f && std::fabs(u.z - 1.0f) < 0.0001f)
        return {d.x / flightTime, d.y / flightTime, upSpeed};
    Vec across, speed;
    // Removes from d its projection on u, which is right only while u has unit length. With u (1,
    // 0, 0), d (4, 6, 0), a time of 2 and upSpeed 3, the rest is (0, 6, 0) and the final speed (3,
    // 3, 0).
    Vec3_AddScaled(&across, &d, &u, -Vec3_Dot(&d, &u));
    Vec3_ScaledCopy(&speed, &across, 1.0f / flightTime);
    Vec3_AddScaled(&speed, &speed, &u, upSpeed);
    return speed;
}

} // namespace

int32_t AI_EvalFunc_DYNFlagsGet_C(Object *object) {
    DYN_tdst_Dynamics *dyn = Dyn(object);
    return dyn ? int32_t(dyn->ul_DynFlags) : 0;
}

// Returns the new flag word, or -1 for a null object and 0 for an object without a dynamics
// record.
int32_t AI_EvalFunc_DYNFlagsSetMask_C(Object *object, int32_t setMask, int32_t clearMask) {
    if (!object) return -1;
    DYN_tdst_Dynamics *dyn = Dyn(object);
    if (!dyn) return 0;
    // Clearing comes before setting, so setMask wins where the masks overlap: flags 0x05 with
    // setMask 0x02 and clearMask 0x04 give 0x03.
    uint32_t flags = uint32_t(setMask) | (dyn->ul_DynFlags & ~uint32_t(clearMask));
    ChangeFlags(dyn, flags);
    // Has to follow the flag change, so that it works on the record with its new flags and
    // sub-records.
    DYN_ComputeInertia(object);
    return int32_t(flags);
}

int32_t AI_EvalFunc_DYNHighFlagSet_C(Object *object) {
    DYN_tdst_Dynamics *dyn = Dyn(object);
    if (!dyn) return 0;
    // ChangeFlags takes the complete new word, not a difference, so the old flags are passed along
    // with the added bit.
    ChangeFlags(dyn, dyn->ul_DynFlags | DYN_C_Active);
    return 1;
}

// Answers 1 even without a record, unlike DYNHighFlagSet, which answers 0 in that case.
int32_t AI_EvalFunc_DYNHighFlagClear_C(Object *object) {
    if (DYN_tdst_Dynamics *dyn = Dyn(object)) ChangeFlags(dyn, dyn->ul_DynFlags & ~DYN_C_Active);
    return 1;
}

int32_t AI_EvalFunc_DYNSpeedSet_C(Object *object, const Vec *speed) {
    DYN_tdst_Dynamics *dyn = Dyn(object);
    if (!dyn) return 0;
    AI_DYNSpeedVectorSet(dyn, speed);
    return 1;
}

// Writes the output on both paths; the norm getter relies on this because it passes in an
// uninitialised vector.
void AI_EvalFunc_DYNSpeedGet_C(Object *object, Vec *out) {
    DYN_tdst_Dynamics *dyn = Dyn(object);
    if (dyn)
        AI_DYNSpeedVectorGet(dyn, out);
    else
        *out = MATH_gst_ZeroVector;
}

// Without a record the getter supplies the zero vector, so the norm comes out as 0.
float AI_EvalFunc_DYNSpeedNormGet_C(Object *object) {
    Vec speed;
    AI_EvalFunc_DYNSpeedGet_C(object, &speed);
    return Vec3_Length(&speed);
}

void AI_EvalFunc_DYNSpeedNormSet_C(Object *object, float length) {
    if (DYN_tdst_Dynamics *dyn = Dyn(object)) AI_DYNSpeedNormSet(dyn, length);
}

int32_t AI_EvalFunc_DYNMassSet_C(Object *object, float mass) {
    DYN_tdst_Dynamics *dyn = Dyn(object);
    // The check is made on the inverse, because that is what gets stored. Mass 2 gives 0.5 and
    // passes; 0 gives infinity and -2 gives -0.5, and both are refused, as is a mass so large that
    // its inverse is no longer a normal float.
    float inverse = 1.0f / mass;
    // A mass of 0, below 0 or without a usable inverse would make every later
    // speed infinite or undefined.
    if (!dyn || !(inverse > 0.0f && std::isnormal(inverse))) return 0;
    dyn->f_InvMass = inverse;
    return 1;
}

// Changes f_SpeedLimit alone; the gravity limit keeps its value unless LimitsSet is used.
void AI_EvalFunc_DYNParam2Set_C(Object *object, float speedLimit) {
    AI_DYNFloatSet<&AI_EvalFunc_DYNGet_C, &DYN_tdst_Dynamics::f_SpeedLimit>(object, speedLimit);
}

// The value set here is the probe length, read back through ProbeLengthGet.
void AI_EvalFunc_DYNParamSet_C(Object *object, float probeLength) {
    AI_DYNFloatSet<&AI_EvalFunc_DYNGet_C, &DYN_tdst_Dynamics::f_ProbeLength>(object, probeLength);
}

void AI_EvalFunc_DYNVectorSet_C(Object *object, const Vec *probeDirection) {
    AI_DYNVectorSet<&AI_EvalFunc_DYNGet_C, &DYN_tdst_Dynamics::st_ProbeDir>(object, probeDirection);
}

void AI_EvalFunc_DYNVectorGet_C(Object *object, Vec *out) {
    AI_DYNVectorGet<&AI_EvalFunc_DYNGet_C, &DYN_tdst_Dynamics::st_ProbeDir>(object, out);
}

// Launches the object on a parabola to target under gravity alone. With gravity (0, 0, -10), start
// at the origin, target (10, 0, 0) and apexHeight 5, both drops are 5, the flight lasts 2 and the
// launch speed is (5, 0, 10).
void AI_EvalFunc_DYNJumpTo_C(Object *object, const Vec *target, float apexHeight) {
    DYN_tdst_Dynamics *dyn = Dyn(object);
    // Gravity must not be null, because its length is a divisor and its direction defines up and
    // down.
    if (!dyn || !dyn->pst_Forces || Vec3_IsNull(&dyn->pst_Forces->st_Gravity)) return;
    DYN_tdst_Forces *forces = dyn->pst_Forces;
    float g = Vec3_Length(&forces->st_Gravity);
    Vec down, up, d, apex, fromApex;
    Vec3_ScaledCopy(&down, &forces->st_Gravity, 1.0f / g);
    Vec3_Neg(&up, &down);
    const Vec start = *dyn->pst_Position;
    Vec3_Sub(&d, target, &start);
    // A negative height counts as 0, which puts the apex level with the higher end.
    float h = apexHeight < 0.0f ? 0.0f : apexHeight;
    // The apex stands above the higher of the two ends.
    Vec3_AddScaled(&apex, Vec3_Dot(&up, &d) > 0.0f ? target : &start, &up, h);
    // Drops from the apex, kept from rounding below 0.
    Vec3_Sub(&fromApex, &start, &apex);
    float dropToStart = std::fmax(Vec3_Dot(&fromApex, &down), 0.0f);
    Vec3_Sub(&fromApex, target, &apex);
    float dropToTarget = std::fmax(Vec3_Dot(&fromApex, &down), 0.0f);
    // Falling a drop takes sqrt(2 * drop / g), and rising it takes just as long, so the flight is
    // the rise from the start plus the fall to the target, with the common factor taken out.
    float flightTime = (std::sqrt(dropToStart) + std::sqrt(dropToTarget)) * std::sqrt(2.0f / g);
    // The time is 0 when both ends are level and no extra height is asked for. The negated test
    // also catches NaN, and leaving here keeps forces, limits and speed unchanged.
    if (!(flightTime > 0.0f)) return;
    // The flight time assumes that only gravity acts, so ForceB and friction are zeroed before the
    // launch.
    forces->st_ForceB = MATH_gst_ZeroVector;
    forces->st_Friction = MATH_gst_ZeroVector;
    // Lifts both limits so that they do not cut the computed speed. Neither they nor the cleared
    // forces are restored here after the jump.
    dyn->f_SpeedLimit = dyn->f_GravitySpeedLimit = DYN_C_NoLimit;
    // The upward part, sqrt(2 * g * dropToStart), is the speed that gravity uses up exactly at the
    // apex.
    Vec speed = LaunchSpeed(d, up, flightTime, std::sqrt(2.0f * dropToStart * g));
    AI_DYNSpeedVectorSet(dyn, &speed);
}

AI_tdst_Node *AI_EvalFunc_DYNApproach(AI_tdst_Node *node) {
    return MakeEvaluator<&Approach, AI_ArgCalledObject, AI_ArgVector, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNSpeedSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_DYNSpeedSet_C, AI_ArgCalledObject, AI_ArgVector>(node);
}
// The vector form supplies the out pointer itself, so the script passes only the object.
AI_tdst_Node *AI_EvalFunc_DYNSpeedGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_DYNSpeedGet_C, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNFlagsSetMask(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_DYNFlagsSetMask_C, AI_ArgCalledObject, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNHighFlagSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_DYNHighFlagSet_C, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNHighFlagClear(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_DYNHighFlagClear_C, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNSpeedNormGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_DYNSpeedNormGet_C, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNSpeedNormSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_DYNSpeedNormSet_C, AI_ArgCalledObject, AI_ArgFloat>(node);
}
// No address operator here, since SpeedLimitGet is already a function pointer.
AI_tdst_Node *AI_EvalFunc_DYNSpeedLimitGet(AI_tdst_Node *node) {
    return MakeEvaluator<SpeedLimitGet, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNLimitsSet(AI_tdst_Node *node) {
    return MakeEvaluator<&LimitsSet, AI_ArgCalledObject, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNSmoothingGet(AI_tdst_Node *node) {
    return MakeEvaluator<&SmoothingGet, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNSmoothingSet(AI_tdst_Node *node) {
    return MakeEvaluator<&SmoothingSet, AI_ArgCalledObject, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNMassSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_DYNMassSet_C, AI_ArgCalledObject, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNMassGet(AI_tdst_Node *node) { return MakeEvaluator<&MassGet, AI_ArgCalledObject>(node); }
AI_tdst_Node *AI_EvalFunc_DYNJumpTo(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_DYNJumpTo_C, AI_ArgCalledObject, AI_ArgVector, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNParam2Set(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_DYNParam2Set_C, AI_ArgCalledObject, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNGravityLimitGet(AI_tdst_Node *node) {
    return MakeEvaluator<GravityLimitGet, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNGravityLimitSet(AI_tdst_Node *node) {
    return MakeEvaluator<GravityLimitSet, AI_ArgCalledObject, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNSpeedSetNoGravity(AI_tdst_Node *node) {
    return MakeEvaluator<&SpeedSetNoGravity, AI_ArgCalledObject, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNSpareSet(AI_tdst_Node *node) {
    return MakeEvaluator<SpareSet, AI_ArgCalledObject, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNStopPointSet(AI_tdst_Node *node) {
    return MakeEvaluator<StopPointSet, AI_ArgCalledObject, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNSpeedToSight(AI_tdst_Node *node) {
    return MakeEvaluator<&SpeedToSight, AI_ArgCalledObject>(node);
}
// Together with DYNParamGet this exposes the probe length; DYNVectorSet and DYNVectorGet do the
// same for the probe direction.
AI_tdst_Node *AI_EvalFunc_DYNParamSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_DYNParamSet_C, AI_ArgCalledObject, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNVectorSet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_DYNVectorSet_C, AI_ArgCalledObject, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNParamGet(AI_tdst_Node *node) {
    return MakeEvaluator<ProbeLengthGet, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNVectorGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_DYNVectorGet_C, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_DYNFlagsGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_DYNFlagsGet_C, AI_ArgCalledObject>(node);
}
