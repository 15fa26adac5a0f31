// Rotation, constraints, per-axis friction and speed setters; see DYNrotation.h.
#include "engine/collision/DYNrotation.h"

#include <cmath>
#include <cstddef>

#include "engine/OBJects/OBJstruct.h"
#include "engine/collision/COLevent.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLobject.h"
#include "engine/collision/COLreportquery.h"
#include "engine/collision/DYNspeed.h"
#include "engine/frame_time.h"
#include "sdk/MATHs/MATHcurve.h"

namespace {

// Spins, constrains and brakes bodies by editing their dynamics record and object matrix in place.
// For spin, the inertia comes from sphere zones, DYN_RotationIntegrate gathers acceleration into
// the rotation vector, DYN_RotationClamp bounds it and DYN_RotationStep turns the matrix by it;
// each uses what the one before left. Constraints, axis friction and the speed setters rewrite the
// momentum. The record's position is the matrix translation itself, so a constraint that writes it
// moves the object.
constexpr int kMaxSphereZones = 16;
constexpr uint32_t kReportGround = 0x40;

// The vector in the frame whose axes are the matrix's rows, and back.
MATH_tdst_Vector VectorToLocal(const MATH_tdst_Matrix *m, const MATH_tdst_Vector &v) {
    // Dot products with the rows undo VectorToWorld only while the rows are orthonormal.
    MATH_tdst_Vector i = Matrix_GetRow(m, 0), j = Matrix_GetRow(m, 1), k = Matrix_GetRow(m, 2);
    return {Vec3_Dot(&v, &i), Vec3_Dot(&v, &j), Vec3_Dot(&v, &k)};
}
MATH_tdst_Vector VectorToWorld(const MATH_tdst_Matrix *m, const MATH_tdst_Vector &v) {
    MATH_tdst_Vector out = {0.0f, 0.0f, 0.0f};
    for (int r = 0; r < 3; ++r) {
        MATH_tdst_Vector row = Matrix_GetRow(m, r);
        Vec3_AddScaled(&out, &out, &row, (&v.x)[r]);
    }
    return out;
}

void SetSpeed(DYN_tdst_Dynamics *dyn, const MATH_tdst_Vector &v) { AI_DYNSpeedVectorSet(dyn, &v); }

// The gravity direction the speed setters use: only with forces that apply gravity.
bool SetterGravity(const DYN_tdst_Dynamics *dyn, MATH_tdst_Vector *g) {
    if (!(dyn->ul_DynFlags & DYN_C_HasForces) || (dyn->ul_DynFlags & DYN_C_NoGravity) || !dyn->pst_Forces) return false;
    const MATH_tdst_Vector &gravity = dyn->pst_Forces->st_Gravity;
    // Written as a negated test so that a NaN gravity also counts as none. The output is left
    // unwritten when the result is false.
    if (!(std::fabs(gravity.x) > 0.0001f || std::fabs(gravity.y) > 0.0001f || std::fabs(gravity.z) > 0.0001f))
        return false;
    Vec3_Normalize(g, &gravity);
    return true;
}

// The record's position is the translation of its object's global matrix.
const MATH_tdst_Matrix *OwnerMatrix(const DYN_tdst_Dynamics *dyn) {
    // Steps back from the member to the matrix around it. This holds only while pst_Position
    // points at the T of a matrix, as DYN_Create sets it.
    return reinterpret_cast<const MATH_tdst_Matrix *>(reinterpret_cast<const char *>(dyn->pst_Position) -
                                                      offsetof(MATH_tdst_Matrix, T));
}

void MakeDiagonal(MATH_tdst_Matrix *m, const MATH_tdst_Vector &d) {
    Matrix_SetIdentity(m);
    m->Ix = d.x;
    m->Jy = d.y;
    m->Kz = d.z;
    m->lType |= MATH_Ci_Rotation;
}

} // namespace

void DYN_ComputeInertiaFromSpheres(DYN_tdst_Rotation *rotation, float mass, const MATH_tdst_Vector *centres,
                                   const float *radii, int count) {
    // With no spheres the earlier inertia and centre of mass stay as they were.
    if (!rotation || count <= 0) return;
    MATH_tdst_Vector sum = {0.0f, 0.0f, 0.0f}, lo = centres[0], hi = centres[0];
    for (int s = 0; s < count; ++s) {
        Vec3_AddInPlace(&sum, &centres[s]);
        for (int a = 0; a < 3; ++a) {
            float c = (&centres[s].x)[a];
            (&lo.x)[a] = std::fmin((&lo.x)[a], c - radii[s]);
            (&hi.x)[a] = std::fmax((&hi.x)[a], c + radii[s]);
        }
    }
    // The centre is the plain mean of the sphere centres; radii carry no weight.
    Vec3_ScaledCopy(&rotation->st_CentreOfMass, &sum, 1.0f / float(count));
    float X = hi.x - lo.x, Y = hi.y - lo.y, Z = hi.z - lo.z;
    // The inertia is built from the box around all spheres. One sphere of radius 1 gives sides of
    // 2 and a diagonal of 8, 8, 8; mass 3 scales that by 1, and the inverse holds 1/8.
    MATH_tdst_Vector diagonal = {Y * Y + Z * Z, X * X + Z * Z, X * X + Y * Y};
    Vec3_Scale(&diagonal, mass / 3.0f);
    MakeDiagonal(&rotation->st_Inertia, diagonal);
    Matrix_Invert33(&rotation->st_InvInertia, &rotation->st_Inertia);
    rotation->st_InvInertia.lType |= MATH_Ci_Rotation;
}

void DYN_ComputeInertia(OBJ_tdst_GameObject *object) {
    DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(object);
    if (!dyn || !dyn->pst_Rotation) return;
    MATH_tdst_Vector centres[kMaxSphereZones];
    float radii[kMaxSphereZones];
    // The arrays hold 16 zones, and the same limit is passed on so that they cannot overflow.
    int count = COL_GatherSphereZones(object, centres, radii, kMaxSphereZones);
    DYN_ComputeInertiaFromSpheres(dyn->pst_Rotation, 1.0f / dyn->f_InvMass, centres, radii, count);
}

void DYN_WorldInvInertia(MATH_tdst_Matrix *out, const DYN_tdst_Rotation *rotation, const MATH_tdst_Matrix *matrix) {
    // Rows are the object's axes: a world vector goes to the object's frame
    // (R^T), through I^-1, and back to the world (R).
    MATH_tdst_Matrix toLocal, partial;
    Matrix_SetIdentity(&toLocal);
    Matrix_Transpose33(&toLocal, matrix);
    toLocal.lType = matrix->lType;
    Matrix_SetIdentity(&partial);
    Matrix_Mul33(&partial, &toLocal, &rotation->st_InvInertia, true);
    // The matrix is read again in the next product, so out must not be the same object as matrix.
    Matrix_SetIdentity(out);
    Matrix_Mul33(out, &partial, matrix, true);
    out->lType = MATH_Ci_Rotation;
}

void DYN_SmallRotation(MATH_tdst_Matrix *out, const MATH_tdst_Vector *a, float s) {
    MATH_tdst_Vector w;
    // For w = (0, 0, 0.1) the X row becomes (1, 0.1, 0), whose length is about 1.005. The result
    // is therefore not a pure rotation, and DYN_RotationStep orthonormalises after using it.
    Vec3_ScaledCopy(&w, a, s);
    Matrix_SetIdentity(out);
    // Row convention: v' = v + w x v.
    out->Iy = w.z;
    out->Iz = -w.y;
    out->Jx = -w.z;
    out->Jz = w.x;
    out->Kx = w.y;
    out->Ky = -w.x;
    out->lType = MATH_Ci_Rotation;
}

void DYN_RotationIntegrate(DYN_tdst_Rotation *rotation, float dt) {
    Vec3_AddScaled(&rotation->st_Rotation, &rotation->st_Rotation, &rotation->st_RotationAcc, dt);
    // Acceleration lasts for one step, so whatever causes it must add it again before the next.
    rotation->st_RotationAcc = {0.0f, 0.0f, 0.0f};
}

void DYN_RotationClamp(DYN_tdst_Rotation *rotation) {
    // Only the length is cut; the axis of the spin is kept.
    if (Vec3_Length(&rotation->st_Rotation) > rotation->f_Limit)
        Vec3_SetLength(&rotation->st_Rotation, &rotation->st_Rotation, rotation->f_Limit);
}

int DYN_SnapLevel(OBJ_tdst_GameObject *object, MATH_tdst_Matrix *matrix, DYN_tdst_Rotation *rotation,
                  float invMass) {
    // Roughly the angle the body turns this frame, taken from the global frame time. An axis
    // closer to vertical than this is snapped.
    float a = Vec3_Length(&rotation->st_Rotation) * TIM_gf_FrameDelta * invMass;
    // Indexed by row, so the axis just made vertical is the one each routine preserves.
    static void (*const keep[3])(MATH_tdst_Matrix *, bool) = {Matrix_OrthonormalizeKeepX, Matrix_OrthonormalizeKeepY,
                                                              Matrix_OrthonormalizeKeepZ};
    for (int r = 0; r < 3; ++r) {
        MATH_tdst_Vector row = Matrix_GetRow(matrix, r);
        float horizontal = std::sqrt(row.x * row.x + row.y * row.y);
        // For a unit row the horizontal length is the sine of its angle from the vertical. Spin 2,
        // inverse mass 1 and a frame of 0.02 give a = 0.04, so a row with horizontal length 0.03
        // snaps. The minimum keeps rounding above 1 from turning asin into NaN.
        if (!(std::fabs(std::asin(std::fmin(horizontal, 1.0f))) < a)) continue;
        // Keeps the side the axis already points to, so the body is not flipped over.
        MATH_tdst_Vector vertical = {0.0f, 0.0f, row.z < 0.0f ? -1.0f : 1.0f};
        Matrix_SetRow(matrix, r, &vertical);
        keep[r](matrix, false);
        if (rotation->ul_Flags & DYN_C_RotationSnapStops) COL_EventLinesReorient(object, matrix, &rotation->st_CentreOfMass);
        return 1;
    }
    return 0;
}

void DYN_RotationStep(OBJ_tdst_GameObject *object, DYN_tdst_Dynamics *dyn, float dt) {
    DYN_tdst_Rotation *rotation = dyn->pst_Rotation;
    // A body without spin leaves here, so it is not snapped either.
    if (!rotation || Vec3_IsNull(&rotation->st_Rotation)) return;
    MATH_tdst_Matrix *m = object->pst_Matrices, inv;
    DYN_WorldInvInertia(&inv, rotation, m);
    MATH_tdst_Vector omega;
    Matrix_TransformVector(&omega, &inv, &rotation->st_Rotation);
    if ((rotation->ul_Flags & DYN_C_RotationSnap) && DYN_SnapLevel(object, m, rotation, dyn->f_InvMass)) {
        // The snap works once; the flag must be set again for another.
        rotation->ul_Flags &= ~DYN_C_RotationSnap;
        rotation->st_Rotation = {0.0f, 0.0f, 0.0f};
        dyn->st_Momentum = {0.0f, 0.0f, 0.0f};
        if (dyn->pst_Bounce) dyn->pst_Bounce->f_Slide = 0.0f;
        // The body is put to sleep only when a ground report exists. Otherwise it stays active and
        // can go on falling.
        if ((rotation->ul_Flags & DYN_C_RotationSnapStops) && COL_ReportExists(object, WOR_gpst_CurrentWorld, kReportGround))
            dyn->ul_DynFlags &= ~DYN_C_Active;
        // The matrix has changed and omega belongs to the old attitude, so no turn may follow.
        return;
    }
    // Turn about the centre of mass, which stays where it was.
    MATH_tdst_Vector before, after;
    Matrix_TransformVertex(&before, m, &rotation->st_CentreOfMass);
    MATH_tdst_Matrix small, turned;
    DYN_SmallRotation(&small, &omega, dt);
    turned = *m;
    // The small turn is the right factor, so with row vectors it acts after the object's own
    // rotation, about world axes as omega requires.
    Matrix_Mul33(&turned, m, &small, true);
    // Without this the stretch of the first-order rotation would build up from step to step.
    Matrix_Orthonormalize(&turned);
    Matrix_CopyRotation(m, &turned);
    Matrix_TransformVertex(&after, m, &rotation->st_CentreOfMass);
    MATH_tdst_Vector shift;
    // A centre of mass at (1, 0, 0) that turns to about (0.995, 0.0995, 0) gives a shift of
    // (0.005, -0.0995, 0), which puts it back.
    Vec3_Sub(&shift, &before, &after);
    Vec3_AddInPlace(&m->T, &shift);
}

void DYN_ConstraintSegment(DYN_tdst_Dynamics *dyn) {
    DYN_tdst_Constraint *c = dyn->pst_Constraint;
    // A copy is needed because the call below writes its result over the live position.
    MATH_tdst_Vector p = *dyn->pst_Position, ab;
    Vec3_ClosestPointOnSegment(dyn->pst_Position, &p, &c->st_A, &c->st_B);
    Vec3_Sub(&ab, &c->st_B, &c->st_A);
    // Recomputed on each call, so A and B may move between steps. They must differ for a direction
    // to exist.
    Vec3_Normalize(&c->st_Direction, &ab);
}

void DYN_ConstraintCurve(DYN_tdst_Dynamics *dyn) {
    DYN_tdst_Constraint *c = dyn->pst_Constraint;
    MATH_tdst_Vector p = *dyn->pst_Position, tangent;
    Math_CurveThroughPoints(dyn->pst_Position, &tangent, &p, &c->st_A, &c->st_B, &c->st_C, c->f_Param);
    Vec3_Normalize(&c->st_Direction, &tangent);
}

void DYN_ApplyConstraint(DYN_tdst_Dynamics *dyn) {
    DYN_tdst_Constraint *c = dyn->pst_Constraint;
    if (!c || c->uc_Type == DYN_C_ConstraintNone) return;
    // Any type other than none and segment is treated as a curve.
    if (c->uc_Type == DYN_C_ConstraintSegment)
        DYN_ConstraintSegment(dyn);
    else
        DYN_ConstraintCurve(dyn);
    MATH_tdst_Vector v;
    AI_DYNSpeedVectorGet(dyn, &v);
    if (std::fabs(v.x) < 0.0001f && std::fabs(v.y) < 0.0001f && std::fabs(v.z) < 0.0001f) return;
    // Runs after the position step, which has just refreshed st_Direction. Only the part along it
    // survives: speed (3, 4, 0) on direction (1, 0, 0) becomes (3, 0, 0).
    Vec3_ScaledCopy(&v, &c->st_Direction, Vec3_Dot(&v, &c->st_Direction));
    SetSpeed(dyn, v);
}

void DYN_ApplyAnisotropicFriction(DYN_tdst_Dynamics *dyn, float dt) {
    const MATH_tdst_Matrix *m = OwnerMatrix(dyn);
    MATH_tdst_Vector f = VectorToLocal(m, dyn->st_Force), p = VectorToLocal(m, dyn->st_Momentum);
    // The forces sub-record must exist; it is not tested here.
    const MATH_tdst_Vector &k = dyn->pst_Forces->st_Friction;
    for (int i = 0; i < 3; ++i) {
        float ki = (&k.x)[i], fi = (&f.x)[i], &pi = (&p.x)[i];
        // Without friction the closed form would divide by zero, so the force is simply added over
        // the step.
        if (std::fabs(ki) < 1e-7f) {
            pi += dt * fi;
            continue;
        }
        float w = ki * dyn->f_InvMass;
        // Exact solution of p' = f - w p, which stays stable for long steps. With w = 2, f = 4, p
        // = 0 and dt = 0.5 the momentum becomes 2 - 2/e, about 1.26, on its way to f/w = 2.
        pi = fi / w - std::exp(-w * dt) * (fi / w - pi);
    }
    dyn->st_Momentum = VectorToWorld(m, p);
}

void DYN_SetSpeedKeepGravityPart(DYN_tdst_Dynamics *dyn, const MATH_tdst_Vector *speed) {
    MATH_tdst_Vector g, v = *speed, current;
    if (SetterGravity(dyn, &g)) {
        AI_DYNSpeedVectorGet(dyn, &current);
        // Adds the current fall to the requested speed. With gravity down, a current speed of (1,
        // 0, -5) and a request of (2, 0, 0) give (2, 0, -5).
        Vec3_AddScaled(&v, &v, &g, Vec3_Dot(&current, &g));
    }
    SetSpeed(dyn, v);
}

void DYN_SetSpeedDropGravityPart(DYN_tdst_Dynamics *dyn, const MATH_tdst_Vector *speed) {
    MATH_tdst_Vector g, v = *speed;
    // Strips the gravity part from the request, and the body's present fall is lost as well: (2,
    // 0, -3) becomes (2, 0, 0).
    if (SetterGravity(dyn, &g)) Vec3_AddScaled(&v, &v, &g, -Vec3_Dot(speed, &g));
    SetSpeed(dyn, v);
}

float DYN_ForceBLengthOver(const DYN_tdst_Dynamics *dyn, float x) {
    return dyn->pst_Forces ? Vec3_Length(&dyn->pst_Forces->st_ForceB) / x : 0.0f;
}

int DYN_SetApproach(DYN_tdst_Dynamics *dyn, float *friction, MATH_tdst_Vector *force, const MATH_tdst_Vector *target,
                    float x) {
    MATH_tdst_Vector s, f;
    AI_DYNSpeedVectorGet(dyn, &s);
    float d = Vec3_Length(target), e = Vec3_Length(&s);
    // Solves the friction decay so that a gap of d/11 is left after time x. From rest with d = 10,
    // x = 1 and mass 1, k is ln 11, about 2.4, and the force about 24, which levels off at speed
    // 10.
    float k = -std::log(std::fabs(d / (e - d)) / 11.0f) * (1.0f / dyn->f_InvMass) / x;
    Vec3_Normalize(&f, target);
    Vec3_Scale(&f, d * k * dyn->f_InvMass);
    // A null target, a speed already as long as the target or a zero x can make k infinite; the
    // outputs are then left alone.
    if (!std::isfinite(k) || !std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.z)) return 0;
    *friction = k;
    *force = f;
    // The caller's friction and force are already filled here, so this 0 only means that no
    // sub-record took them.
    if (!dyn->pst_Forces) return 0;
    dyn->pst_Forces->st_Friction.x = k;
    dyn->pst_Forces->st_ForceB = f;
    return 1;
}
