// The dynamics record and pass: defaults, forces, limits, the move and its
// stop point and constraint, the turn along the speed, the rotation with its
// snap, and the pass in real world frames.
#include <cmath>

#include "col_fixture.h"
#include "engine/WORld/WORframe.h"
#include "engine/allocator_counts.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/collision/collision.h"
#include "engine/collision/DYNpass.h"
#include "engine/collision/DYNrecord.h"
#include "engine/collision/DYNrotation.h"
#include "engine/collision/DYNspeed.h"
#include "engine/frame_time.h"
#include "sdk/MATHs/MATHcurve.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

// Tests the dynamics of a game object, from the defaults of its record up to whole world frames.
// Body makes an object whose record points at the translation of the object's own matrix, so a
// test sets a speed, steps the record and reads the result from that matrix. Some tests call a
// single stage such as DYN_ApplyForces, others one body's DYN_ObjectStep, others DYN_WorldPass or
// WOR_OneFrame. They share the globals TIM_gf_FrameDelta and TIM_gf_ScriptTimeFactor, which the
// fixture sets before each test; a step length has to be in place before the step that uses it.
constexpr uint32_t kBodyFlags = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Dyna;

struct Dynamics : WorldFixture {
    // Set after the base fixture, so a test that leaves both globals alone steps by 1/60 s at
    // factor 1, whatever an earlier test left in them.
    void SetUp() override {
        WorldFixture::SetUp();
        TIM_gf_FrameDelta = 1.0f / 60.0f;
        TIM_gf_ScriptTimeFactor = 1.0f;
    }
    // One test leaves the factor at 0.5; putting it back keeps that from reaching tests outside
    // this fixture.
    void TearDown() override {
        TIM_gf_ScriptTimeFactor = 1.0f;
        WorldFixture::TearDown();
    }
    // With the default mass of 1, momentum and speed have the same numbers. Both limits start at
    // DYN_C_NoLimit, so a speed is clamped only where a test sets a limit. The address of the
    // matrix translation is handed over as the position, which is why stepping the record moves
    // the object.
    OBJ_tdst_GameObject *Body(uint32_t dynFlags = DYN_C_DefaultFlags, float mass = 1.0f, uint32_t identity = 0) {
        OBJ_tdst_GameObject *o = Add(OBJ_GameObject_Create(kBodyFlags | identity));
        DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(o);
        DYN_Init(dyn, dynFlags, mass, DYN_C_NoLimit, DYN_C_NoLimit, &MATH_gst_ZeroVector, &o->pst_Matrices[0].T);
        return o;
    }
    static DYN_tdst_Dynamics *Dyn(OBJ_tdst_GameObject *o) { return AI_EvalFunc_DYNGet_C(o); }
    static MATH_tdst_Vector Position(OBJ_tdst_GameObject *o) { return o->pst_Matrices[0].T; }
    // The record stores momentum, so speeds go through the accessors, which account for the mass.
    static void SetSpeed(OBJ_tdst_GameObject *o, MATH_tdst_Vector v) { AI_DYNSpeedVectorSet(Dyn(o), &v); }
    static MATH_tdst_Vector Speed(OBJ_tdst_GameObject *o) {
        MATH_tdst_Vector v;
        AI_DYNSpeedVectorGet(Dyn(o), &v);
        return v;
    }
};

void ExpectNear(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b, float eps, const char *what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

// Uses the object as created, without Body, so that the checks see the record's own defaults and
// not values given to DYN_Init.
TEST_F(Dynamics, aNewRecordMovesOnlyByItsSetMomentumUnlimited) {
    OBJ_tdst_GameObject *o = Add(OBJ_GameObject_Create(kBodyFlags));
    DYN_tdst_Dynamics *dyn = Dyn(o);
    ASSERT_NE(dyn, nullptr);
    EXPECT_EQ(dyn->ul_DynFlags, 0x80000041u);
    EXPECT_EQ(dyn->f_InvMass, 1.0f);
    EXPECT_EQ(dyn->f_SpeedLimit, DYN_C_NoLimit);
    EXPECT_EQ(dyn->pst_Position, &o->pst_Matrices[0].T);
    DYN_ObjectStep(o);
    ExpectNear(Position(o), {0, 0, 0}, 0, "no force source: no move");
    SetSpeed(o, {1e6f, 0, 0});
    // 1e6 x 0.5 = 5e5 in a single move; a limit switched on by default would show here as a
    // shorter one.
    TIM_gf_FrameDelta = 0.5f;
    DYN_ObjectStep(o);
    ExpectNear(Position(o), {5e5f, 0, 0}, 0, "unlimited");
    // The momentum stays set, so only the cleared active bit can hold the body in place.
    dyn->ul_DynFlags &= ~DYN_C_Active;
    DYN_ObjectStep(o);
    ExpectNear(Position(o), {5e5f, 0, 0}, 0, "inactive");
}

TEST_F(Dynamics, setFlagsMakesAndFreesTheSubRecords) {
    OBJ_tdst_GameObject *o = Body();
    DYN_tdst_Dynamics *dyn = Dyn(o);
    uint32_t all = DYN_C_Active | DYN_C_ApplyForce | DYN_C_HasForces | DYN_C_HasRotation | DYN_C_HasBounce |
                   DYN_C_HasConstraint;
    DYN_SetFlags(dyn, all, dyn->ul_DynFlags);
    // Asserted, not just expected, because the checks below read through these pointers.
    ASSERT_TRUE(dyn->pst_Forces && dyn->pst_Rotation && dyn->pst_Bounce && dyn->pst_Constraint);
    // DYN_C_ApplyForce was asked for above and yet reads back clear: the caller's value for that
    // bit is replaced.
    EXPECT_EQ(dyn->ul_DynFlags & (DYN_C_NoForces | DYN_C_ApplyForce), 0u) << "new forces clear 0x2; 0x1 computed";
    EXPECT_EQ(dyn->pst_Forces->st_Friction.x, 1.0f);
    EXPECT_EQ(dyn->pst_Bounce->f_Bounce, 0.0f);
    EXPECT_EQ(dyn->pst_Bounce->f_Slide, 1.0f);
    EXPECT_EQ(dyn->pst_Bounce->f_SlopeLimit, 1.0f);
    EXPECT_EQ(dyn->pst_Bounce->f_SlopeLimit2, 1.0f);
    EXPECT_EQ(dyn->pst_Rotation->f_Limit, DYN_C_NoLimit);
    EXPECT_EQ(dyn->pst_Constraint->uc_Type, DYN_C_ConstraintNone);
    AllocatorCounts withAll = DefaultAllocatorCounts();
    DYN_SetFlags(dyn, DYN_C_Active, dyn->ul_DynFlags);
    EXPECT_TRUE(!dyn->pst_Forces && !dyn->pst_Rotation && !dyn->pst_Bounce && !dyn->pst_Constraint);
    // DYN_C_NoForces comes back without being asked for, now that the forces record is gone.
    EXPECT_EQ(dyn->ul_DynFlags, DYN_C_Active | DYN_C_NoForces);
    // The count covers blocks still held: it falls by exactly 4, one block for each sub-record.
    EXPECT_EQ(DefaultAllocatorCounts().allocs + 4, withAll.allocs);
    DYN_Reinit(o);
    EXPECT_EQ(dyn->ul_DynFlags, DYN_C_DefaultFlags);
}

TEST_F(Dynamics, frictionIsIntegratedInClosedForm) {
    OBJ_tdst_GameObject *o = Body(DYN_C_Active | DYN_C_HasForces, 2.0f);
    DYN_tdst_Dynamics *dyn = Dyn(o);
    dyn->st_Momentum = {3, -1, 2};
    DYN_ApplyForces(dyn, 0.1f, dyn->ul_DynFlags);
    // A new forces record has friction k = 1, so k dt / m = 1 x 0.1 / 2 = 0.05 and each component
    // shrinks to about 0.95123 of itself. A plain Euler step would give 0.95, which the tolerance
    // of 1e-6 rejects.
    const float shrink = std::exp(-0.05f);
    ExpectNear(dyn->st_Momentum, {3 * shrink, -shrink, 2 * shrink}, 1e-6f, "exp(-k dt / m)");
    // With a force the momentum tends to F / w.
    dyn->pst_Forces->st_ForceB = {1, 0, 0};
    dyn->st_Momentum = {0, 0, 0};
    // w = k / m = 0.5, so F / w = 2. After 100 s the remaining gap is exp(-50) of the first one;
    // an Euler step of that length would overshoot to 100.
    DYN_ApplyForces(dyn, 100.0f, dyn->ul_DynFlags);
    ExpectNear(dyn->st_Momentum, {2, 0, 0}, 1e-5f, "terminal momentum");
    ExpectNear(dyn->st_Force, {1, 0, 0}, 0, "the total force is kept");
}

// Each row is a speed before and after the clamp. In the first, gravity along z splits (10, 0,
// -30) into 10 across it and 30 along it, cut to 5 and 20. With equal limits the whole length
// counts: (3, 0, -4) has length 5, so a limit of 5 leaves it and 2.5 halves it. In the last row
// there is no gravity to split by, so the vertical limit of 20 plays no part.
TEST_F(Dynamics, speedLimits) {
    struct {
        const char *name;
        float horizontal, vertical;
        bool forces;
        MATH_tdst_Vector speed, expected;
    } cases[] = {
        {"two limits split by gravity", 5, 20, true, {10, 0, -30}, {5, 0, -20}},
        {"within both", 50, 50, true, {10, 0, -30}, {10, 0, -30}},
        {"equal limits clamp the whole speed", 5, 5, true, {3, 0, -4}, {3, 0, -4}},
        {"equal limits, too fast", 2.5f, 2.5f, true, {3, 0, -4}, {1.5f, 0, -2}},
        {"no gravity: one clamp of the whole speed", 2.5f, 20, false, {3, 0, -4}, {1.5f, 0, -2}},
    };
    for (const auto &c : cases) {
        OBJ_tdst_GameObject *o = Body(c.forces ? DYN_C_Active | DYN_C_HasForces : DYN_C_Active, 2.0f);
        DYN_tdst_Dynamics *dyn = Dyn(o);
        // Gravity lives in the forces record, which only the rows with DYN_C_HasForces have.
        if (c.forces) dyn->pst_Forces->st_Gravity = {0, 0, -9.81f};
        dyn->f_SpeedLimit = c.horizontal;
        dyn->f_GravitySpeedLimit = c.vertical;
        // Mass 2 makes momentum and speed differ, so limits compared with the bare momentum would
        // give wrong results.
        SetSpeed(o, c.speed);
        DYN_ApplySpeedLimits(dyn);
        ExpectNear(Speed(o), c.expected, 1e-5f, c.name);
    }
}

// The first step covers 10 x 0.01 = 0.1 and stays short of the point. The second would carry the
// body on by 1 to x = 1.1, past 0.5. The last comparison is exact, since the body must be put on
// the stop point itself.
TEST_F(Dynamics, aPassedStopPointEndsTheMoveOnIt) {
    OBJ_tdst_GameObject *o = Body(DYN_C_Active | DYN_C_StopPoint);
    Dyn(o)->st_StopPoint = {0.5f, 0, 0};
    SetSpeed(o, {10, 0, 0});
    TIM_gf_FrameDelta = 0.01f;
    DYN_ObjectStep(o);
    ExpectNear(Position(o), {0.1f, 0, 0}, 1e-6f, "not reached yet");
    TIM_gf_FrameDelta = 0.1f;
    DYN_ObjectStep(o);
    ExpectNear(Position(o), {0.5f, 0, 0}, 0, "passed: on the stop point");
}

TEST_F(Dynamics, aSegmentConstraintHoldsTheBody) {
    OBJ_tdst_GameObject *o = Body(DYN_C_Active | DYN_C_HasConstraint);
    const MATH_tdst_Vector a = {0, 0, 0}, b = {10, 0, 0};
    DYN_ConstraintSet(Dyn(o)->pst_Constraint, DYN_C_ConstraintSegment, &a, &b, &b, 0);
    // The y part points off the segment, so each step has to take it out of the position and out
    // of the speed.
    SetSpeed(o, {1, 1, 0});
    TIM_gf_FrameDelta = 1.0f;
    for (float x : {1.0f, 2.0f, 3.0f}) {
        DYN_ObjectStep(o);
        ExpectNear(Position(o), {x, 0, 0}, 1e-6f, "on the segment");
        ExpectNear(Speed(o), {1, 0, 0}, 1e-6f, "speed along it");
    }
    // From x = 3 a speed of 20 would reach 23, beyond the end at 10.
    SetSpeed(o, {20, 0, 0});
    DYN_ObjectStep(o);
    ExpectNear(Position(o), {10, 0, 0}, 1e-5f, "held at its end");
}

TEST_F(Dynamics, aCurveConstraintKeepsTheBodyOnItsArc) {
    OBJ_tdst_GameObject *o = Body(DYN_C_Active | DYN_C_HasConstraint);
    DYN_tdst_Constraint *c = Dyn(o)->pst_Constraint;
    const MATH_tdst_Vector a = {-10, 0, 0}, b = {0, 10, 0}, corner = {0, 0, 0};
    DYN_ConstraintSet(c, DYN_C_ConstraintCurve, &a, &b, &corner, 2.0f);
    MoveTo(o, -1.5f, 0.2f, 0);
    SetSpeed(o, {1, 1, 0});
    TIM_gf_FrameDelta = 0.1f;
    for (int step = 0; step < 5; ++step) {
        DYN_ObjectStep(o);
        MATH_tdst_Vector p = Position(o), again, tangent;
        // The curve function gives a point on the curve for the position passed in. A body already
        // on the arc gets its own position back, so the check needs no formula for the arc.
        Math_CurveThroughPoints(&again, &tangent, &p, &a, &b, &corner, 2.0f);
        ExpectNear(again, p, 1e-4f, "on the arc");
        // The direction must have unit length, or the cross product below would not measure the
        // part of the speed across the arc.
        EXPECT_NEAR(Vec3_Length(&c->st_Direction), 1.0f, 1e-5);
        MATH_tdst_Vector v = Speed(o), across;
        // The cross product vanishes for either sense of travel, so this checks the line of the
        // motion, not its sign.
        Vec3_Cross(&across, &v, &c->st_Direction);
        EXPECT_NEAR(Vec3_Length(&across), 0.0f, 1e-5) << "the speed follows the arc";
    }
}

// Friction is given per local axis while the momentum is in world axes. After the quarter turn
// local y lies along world x, and with k = 1 and mass 1 that part decays to exp(-0.1), about
// 0.905. Local x, along world y, has friction 0 and keeps its momentum.
TEST_F(Dynamics, perAxisFrictionActsInTheBodysFrame) {
    OBJ_tdst_GameObject *o = Body(DYN_C_Active | DYN_C_HasForces | DYN_C_AxisFriction);
    DYN_tdst_Dynamics *dyn = Dyn(o);
    Matrix_SetRotationZ(&o->pst_Matrices[0], 1.5707964f, true); // local y is world -x
    dyn->pst_Forces->st_Friction = {0, 1, 0};
    dyn->st_Momentum = {1, 1, 0};
    DYN_ApplyForces(dyn, 0.1f, dyn->ul_DynFlags);
    ExpectNear(dyn->st_Momentum, {std::exp(-0.1f), 1, 0}, 1e-6f, "only world x, the local y, decays");
    // A force along the free local axis is integrated plainly.
    dyn->pst_Forces->st_ForceB = {0, 2, 0};
    // Friction 0 means w = 0, where F / w has no value, so this axis needs the plain sum: 1 + 2 x
    // 0.5 = 2.
    DYN_ApplyForces(dyn, 0.5f, dyn->ul_DynFlags);
    EXPECT_NEAR(dyn->st_Momentum.y, 2.0f, 1e-6);
}

// The calls build on each other: the sight starts as (0, -1, 0), the slow speed leaves it there,
// the second call brings it to (1, 0, 0), and the smoothed third call starts from that.
TEST_F(Dynamics, turnsAlongItsMotionWithOrWithoutSmoothing) {
    OBJ_tdst_GameObject *o = Body(DYN_C_Active | DYN_C_OrientAlongSpeed);
    SetSpeed(o, {0, 0.005f, 0});
    DYN_OrientAlongSpeed(o, Dyn(o), Dyn(o)->ul_DynFlags, 0.1f);
    MATH_tdst_Vector sight;
    OBJ_GetSight(o, &sight);
    ExpectNear(sight, {0, -1, 0}, 1e-6f, "below 0.01 nothing turns");
    SetSpeed(o, {3, 0, 0});
    DYN_OrientAlongSpeed(o, Dyn(o), Dyn(o)->ul_DynFlags, 0.1f);
    OBJ_GetSight(o, &sight);
    ExpectNear(sight, {1, 0, 0}, 1e-6f, "straight along");
    // Rate -10 for smoothing 1: s' = m + (s - m) exp(-10 dt).
    COL_gf_ResponseRate1 = -10.0f;
    SetSpeed(o, {0, 2, 0});
    // The smoothing index sits in the bits from DYN_C_SmoothingShift up. The flags are passed as
    // an argument, so those in the record can stay as they are.
    uint32_t smooth = DYN_C_Active | DYN_C_OrientAlongSpeed | (1u << DYN_C_SmoothingShift);
    DYN_OrientAlongSpeed(o, Dyn(o), smooth, 0.1f);
    OBJ_GetSight(o, &sight);
    // Rate -10 over 0.1 s gives exp(-1), about 0.368. From s = (1, 0, 0) towards m = (0, 1, 0)
    // that is (0.368, 0.632, 0), normalised to about (0.503, 0.864, 0).
    float e = std::exp(-1.0f);
    MATH_tdst_Vector expected = {e, 1 - e, 0};
    Vec3_Normalize(&expected, &expected);
    ExpectNear(sight, expected, 1e-5f, "smoothed");
    EXPECT_NEAR(o->pst_Matrices[0].Kz, 1.0f, 1e-6) << "up kept";
}

// Two equal spheres mirrored about the origin put the centre of mass there and cancel the products
// of inertia. The matrix is then diagonal and its inverse holds the plain reciprocals. The y and z
// entries match because both axes stand at right angles to the line through the centres.
TEST_F(Dynamics, inertiaOfTwoSpheres) {
    DYN_tdst_Rotation rotation;
    DYN_RotationInit(&rotation);
    const MATH_tdst_Vector centres[2] = {{1, 0, 0}, {-1, 0, 0}};
    const float radii[2] = {1, 1};
    DYN_ComputeInertiaFromSpheres(&rotation, 3.0f, centres, radii, 2);
    EXPECT_FLOAT_EQ(rotation.st_Inertia.Ix, 8);
    EXPECT_FLOAT_EQ(rotation.st_Inertia.Jy, 20);
    EXPECT_FLOAT_EQ(rotation.st_Inertia.Kz, 20);
    EXPECT_EQ(rotation.st_Inertia.Iy, 0);
    EXPECT_FLOAT_EQ(rotation.st_InvInertia.Ix, 1.0f / 8);
    EXPECT_FLOAT_EQ(rotation.st_InvInertia.Kz, 1.0f / 20);
    ExpectNear(rotation.st_CentreOfMass, {0, 0, 0}, 0, "centre of mass");
}

TEST_F(Dynamics, worldInverseInertiaAndSmallRotation) {
    DYN_tdst_Rotation rotation;
    DYN_RotationInit(&rotation);
    rotation.st_InvInertia.Ix = 1;
    rotation.st_InvInertia.Jy = 0.5f;
    rotation.st_InvInertia.Kz = 0.25f;
    // Writing the entries does not touch lType, so the rotation bit is added by hand.
    rotation.st_InvInertia.lType |= MATH_Ci_Rotation;
    MATH_tdst_Matrix turned, w;
    Matrix_SetRotationZ(&turned, 1.5707964f, true); // the object's first axis is world y
    // The inverse inertia (1, 0.5, 0.25) is in the object's axes. World x now runs along the
    // object's second axis, so l = (1, 0, 0) gives 0.5. World y runs along its first and gives 1.
    // The z axis is shared: 2 x 0.25 = 0.5.
    DYN_WorldInvInertia(&w, &rotation, &turned);
    struct {
        MATH_tdst_Vector l, omega;
    } cases[] = {{{1, 0, 0}, {0.5f, 0, 0}}, {{0, 1, 0}, {0, 1, 0}}, {{0, 0, 2}, {0, 0, 0.5f}}};
    for (const auto &c : cases) {
        MATH_tdst_Vector omega;
        Matrix_TransformVector(&omega, &w, &c.l);
        ExpectNear(omega, c.omega, 1e-6f, "R I^-1 R^T");
    }
    MATH_tdst_Matrix small;
    const MATH_tdst_Vector spin = {0, 0, 2};
    // A first-order turn: (0, 0, 2) x (1, 0, 0) scaled by 0.01 adds 0.02 in y and leaves x at 1.
    // An exact rotation would give x = 0.9998, which the tolerance of 1e-7 tells apart.
    DYN_SmallRotation(&small, &spin, 0.01f);
    MATH_tdst_Vector x = {1, 0, 0}, turnedX;
    Matrix_TransformVector(&turnedX, &small, &x);
    ExpectNear(turnedX, {1, 0.02f, 0}, 1e-7f, "x + w x x");
}

TEST_F(Dynamics, aTumblingCrateSnapsLevelAndStops) {
    OBJ_tdst_GameObject *o = Body(DYN_C_Active | DYN_C_HasRotation | DYN_C_HasBounce);
    DYN_tdst_Dynamics *dyn = Dyn(o);
    DYN_tdst_Rotation *rotation = dyn->pst_Rotation;
    rotation->ul_Flags = DYN_C_RotationSnap;
    rotation->st_CentreOfMass = {0, 0, 0.5f};
    // Turning about x: the crate tumbles while the snap is off.
    rotation->st_Rotation = {0.3f, 0, 0};
    rotation->ul_Flags = 0;
    DYN_ObjectStep(o);
    // Kx and Ky are the horizontal part of the body's third axis; its length is the sine of the
    // tilt from the vertical.
    float tilt = std::asin(std::hypot(o->pst_Matrices[0].Kx, o->pst_Matrices[0].Ky));
    EXPECT_NEAR(tilt, 0.3f / 60.0f, 1e-5) << "one step of 0.3 rad/s";
    MATH_tdst_Vector com;
    // Turning about the centre of mass shifts the object's origin, so the step has to move the
    // position as well to keep this point at (0, 0, 0.5).
    Matrix_TransformVertex(&com, &o->pst_Matrices[0], &rotation->st_CentreOfMass);
    ExpectNear(com, {0, 0, 0.5f}, 1e-6f, "the centre of mass stays");
    // With the snap: the turn per step (0.3 x dt x 1 / m = 0.005) exceeds the tilt.
    rotation->ul_Flags = DYN_C_RotationSnap;
    // Without a speed here, the check that the snap stops the motion would prove nothing.
    SetSpeed(o, {1, 0, 0});
    DYN_ObjectStep(o);
    // Compared exactly: the axis must be set level, not merely turned closer to it.
    ExpectNear(Matrix_GetRow(&o->pst_Matrices[0], 2), {0, 0, 1}, 0, "snapped level");
    ExpectNear(rotation->st_Rotation, {0, 0, 0}, 0, "stops turning");
    ExpectNear(Speed(o), {0, 0, 0}, 0, "stops moving");
    EXPECT_EQ(dyn->pst_Bounce->f_Slide, 0.0f) << "stops sliding";
    EXPECT_EQ(rotation->ul_Flags & DYN_C_RotationSnap, 0u) << "once";
    MATH_tdst_Matrix settled = o->pst_Matrices[0];
    // With speed and rotation at zero a further step may not drift, so the matrix must match byte
    // for byte.
    DYN_ObjectStep(o);
    EXPECT_EQ(std::memcmp(&settled, &o->pst_Matrices[0], sizeof settled), 0);
}

TEST_F(Dynamics, speedSettersAndApproach) {
    OBJ_tdst_GameObject *o = Body(DYN_C_Active | DYN_C_HasForces, 2.0f);
    DYN_tdst_Dynamics *dyn = Dyn(o);
    dyn->pst_Forces->st_Gravity = {0, 0, -9.81f};
    SetSpeed(o, {1, 2, -5});
    const MATH_tdst_Vector v = {4, 0, 3};
    // Gravity runs along z, so only (0, 0, -5) of the old speed (1, 2, -5) is kept: (4, 0, 3) +
    // (0, 0, -5) = (4, 0, -2).
    DYN_SetSpeedKeepGravityPart(dyn, &v);
    ExpectNear(Speed(o), {4, 0, -2}, 1e-5f, "v plus the old part along gravity");
    DYN_SetSpeedDropGravityPart(dyn, &v);
    ExpectNear(Speed(o), {4, 0, 0}, 1e-5f, "v without its part along gravity");
    dyn->ul_DynFlags |= DYN_C_NoGravity;
    DYN_SetSpeedDropGravityPart(dyn, &v);
    ExpectNear(Speed(o), v, 0, "gravity not applied: the speed is v");

    // Starts at -1 so that a write by the failing call would show.
    float k = -1;
    MATH_tdst_Vector f = {9, 9, 9};
    const MATH_tdst_Vector target = {4, 0, 0};
    // The body already moves at the target speed, so there is no gap to close and the call has to
    // refuse.
    SetSpeed(o, {4, 0, 0});
    EXPECT_EQ(DYN_SetApproach(dyn, &k, &f, &target, 1.0f), 0) << "no finite answer";
    EXPECT_EQ(k, -1);
    EXPECT_EQ(dyn->pst_Forces->st_Friction.x, 1.0f) << "previous values kept";
    SetSpeed(o, {0, 0, 0});
    EXPECT_EQ(DYN_SetApproach(dyn, &k, &f, &target, 1.0f), 1);
    // ln 11 is about 2.398; times the mass of 2 this gives k = 4.796, and F = 4 x 4.796 x 0.5 =
    // 9.592. Both also go into the forces record, where half the length of the force reads as
    // 4.796.
    float expectedK = -std::log(1.0f / 11.0f) * 2.0f;
    EXPECT_NEAR(k, expectedK, 1e-5);
    ExpectNear(f, {4 * expectedK * 0.5f, 0, 0}, 1e-4f, "F");
    EXPECT_EQ(dyn->pst_Forces->st_Friction.x, k);
    EXPECT_NEAR(DYN_ForceBLengthOver(dyn, 2.0f), f.x / 2, 1e-5);
}

TEST_F(Dynamics, aBodyFallsInWorldFramesAsTheClosedFormSays) {
    OBJ_tdst_GameObject *o = Body(DYN_C_Active | DYN_C_HasForces, 3.0f);
    DYN_tdst_Dynamics *dyn = Dyn(o);
    dyn->pst_Forces->st_Gravity = {0, 0, -9.81f};
    // A new forces record has friction 1, which would bend the free fall away from the parabola.
    dyn->pst_Forces->st_Friction = {0, 0, 0};
    MoveTo(o, 0, 0, 100);
    SetSpeed(o, {2, 0, 0});
    const float dt = 1.0f / 60.0f;
    for (int frame = 1; frame <= 120; ++frame) {
        TIM_gf_FrameDelta = dt;
        WOR_OneFrame(world);
        EXPECT_EQ(TIM_gf_FrameDelta, dt);
        float t = frame * dt;
        // At frame 120, t = 2, x = 4 and z = 100 - 19.62 = 80.38; the mass of 3 plays no part.
        // Updating the speed first and then moving by it would end about g t dt / 2 = 0.16 lower,
        // far outside 2e-3, a tolerance that leaves room for rounding over 120 steps.
        ExpectNear(Position(o), {2 * t, 0, 100 - 9.81f * t * t / 2}, 2e-3f, "closed form");
    }
    ExpectNear(Speed(o), {2, 0, -9.81f * 2}, 1e-3f, "speed after two seconds");
}

TEST_F(Dynamics, fatherStepsFirstAndTheFrameTimeIsRestored) {
    // Made before its father, so the order of creation does not already put the father first. It
    // gets no speed of its own: its move to 0.05 can only come from him.
    OBJ_tdst_GameObject *child = Body(DYN_C_DefaultFlags, 1.0f, OBJ_C_IdentityFlag_Hierarchy);
    OBJ_tdst_GameObject *father = Body();
    child->pst_Base->pst_Hierarchy->pst_Father = father;
    SetSpeed(father, {1, 0, 0});
    OBJ_tdst_GameObject *slowed = Body(DYN_C_DefaultFlags | DYN_C_IgnoreTimeFactor);
    OBJ_tdst_GameObject *frozen = Body(DYN_C_DefaultFlags | DYN_C_Frozen);
    OBJ_tdst_GameObject *plain = Body();
    for (auto *o : {slowed, frozen, plain}) SetSpeed(o, {1, 0, 0});
    TIM_gf_ScriptTimeFactor = 0.5f;
    TIM_gf_FrameDelta = 0.5f * 0.1f; // the frame clock scales the step by the factor
    DYN_WorldPass(world);
    // The body that ignores the factor steps by 0.05 / 0.5 = 0.1; the global must be back at 0.05
    // after that, or later bodies would move too far.
    EXPECT_EQ(TIM_gf_FrameDelta, 0.05f);
    EXPECT_NEAR(Position(child).x, 0.05f, 1e-6) << "the child saw its father's move";
    EXPECT_NEAR(Position(father).x, 0.05f, 1e-6);
    EXPECT_NEAR(Position(slowed).x, 0.1f, 1e-6) << "moves as at factor 1";
    EXPECT_NEAR(Position(plain).x, 0.05f, 1e-6);
    EXPECT_EQ(Position(frozen).x, 0.0f);
    EXPECT_EQ(world->ul_DynCounter, 1u);
    // Two passes of 0.05 give 0.1. A father stepped once for himself and again for his child would
    // stand at 0.2.
    DYN_WorldPass(world);
    EXPECT_NEAR(Position(father).x, 0.1f, 1e-6) << "stepped once per frame";
    EXPECT_NEAR(Position(child).x, 0.1f, 1e-6);
}

TEST_F(Dynamics, identityChangesKeepTheDynamicsListAndAClosedWorldGivesAllBack) {
    // Taken before the second world exists, so the last check covers the world, the object and its
    // dynamics records.
    AllocatorCounts start = DefaultAllocatorCounts();
    WOR_tdst_World *second = WOR_World_Create("second", 8, true);
    WOR_tdst_World *current = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = second;
    OBJ_tdst_GameObject *o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    WOR_World_AddObject(second, o);
    WOR_AddObjectToLists(second, o);
    EXPECT_EQ(PairTable_FindEntry(&second->st_DynamicsList, Mem_PtrToWord(o)), nullptr);
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Dyna, 0xFFFFFFFF);
    EXPECT_NE(PairTable_FindEntry(&second->st_DynamicsList, Mem_PtrToWord(o)), nullptr);
    // Adds sub-records, so that dropping the Dyna flag below has to free them along with the
    // record.
    DYN_SetFlags(Dyn(o), DYN_C_Active | DYN_C_HasForces | DYN_C_HasRotation, Dyn(o)->ul_DynFlags);
    WOR_ActivateObjects(second);
    TIM_gf_FrameDelta = 0.1f;
    WOR_OneFrame(second);
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Dyna, 0xFFFFFFFF);
    EXPECT_EQ(PairTable_FindEntry(&second->st_DynamicsList, Mem_PtrToWord(o)), nullptr);
    // Gives the object a record again, so that destroying the world has to free one still in use.
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Dyna, 0xFFFFFFFF);
    WOR_World_Destroy(second);
    WOR_gpst_CurrentWorld = current;
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

} // namespace
