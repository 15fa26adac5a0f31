// The two script operations of the responses that act from an object's
// reports: tipping a box over an edge and levelling a rolling body's axis.
#include <algorithm>
#include <cmath>

#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLevent.h"
#include "engine/collision/COLreportquery.h"
#include "engine/collision/COLresponse.h"
#include "engine/collision/COLtrianglecontact.h"
#include "engine/collision/DYNrotation.h"
#include "engine/collision/DYNspeed.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

constexpr int kTipQuery = 0;
constexpr float kSlabHalf = 0.2f;
constexpr float kNearEdge = 0.05f; // squared
constexpr float kAlongEdge = 0.98f;

// The matrix row most aligned with the vertical (ties go to the later row).
int MostVerticalRow(const MATH_tdst_Matrix *m) {
    const float z[3] = {std::fabs(m->Iz), std::fabs(m->Jz), std::fabs(m->Kz)};
    int best = 0;
    for (int row = 1; row < 3; ++row)
        if (z[row] >= z[best]) best = row;
    return best;
}

// Each diagonal moment of a box sums the squares of the other two sides, so a - b + c leaves twice
// the share of one side. With invMass 1 and moments 5, 2 and 3 the result is 0.5 * sqrt(9) = 1.5.
// The clamp keeps a negative sum out of the square root.
float HalfSize(float invMass, float a, float b, float c) {
    return 0.5f * std::sqrt(std::max(0.0f, 1.5f * invMass * (a - b + c)));
}

} // namespace

// Finds an event line near the reported contact and drives the body along that line's up vector. A
// return of 0 leaves speed and rotation untouched.
int COL_TipOverEdge(OBJ_tdst_GameObject *object, float push, float torque) {
    DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(object);
    DYN_tdst_Rotation *rotation = DYN_RotationOf(dyn);
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    if (!rotation || !world) return 0;
    const MATH_tdst_Matrix &inertia = rotation->st_Inertia, *m = &object->pst_Matrices[0];
    const float d0 = inertia.Ix, d1 = inertia.Jy, d2 = inertia.Kz, w = dyn->f_InvMass;
    const float h[3] = {HalfSize(w, d2, d0, d1), HalfSize(w, d2, d1, d0), HalfSize(w, d0, d2, d1)};
    const MATH_tdst_Vector &c = rotation->st_CentreOfMass;
    // x and y reach from -h - c to h - c, z from c - h to c + h.
    const float lo[3] = {-h[0] - c.x, -h[1] - c.y, c.z - h[2]}, hi[3] = {h[0] - c.x, h[1] - c.y, c.z + h[2]};
    float qLo[3] = {lo[0], lo[1], lo[2]}, qHi[3] = {hi[0], hi[1], hi[2]};
    const int down = MostVerticalRow(m);
    const float rowZ = Matrix_GetRow(m, down).z;
    // An axis pointing up has its low side underneath, one pointing down its high side. The query
    // box keeps its full reach on the other two axes but becomes a slab here: a face at -1 is
    // searched from -1.2 to -0.8.
    const float face = rowZ >= 0.0f ? lo[down] : hi[down];
    qLo[down] = face - kSlabHalf;
    qHi[down] = face + kSlabHalf;

    int32_t kind = COL_C_ReportGround;
    if (!COL_ReportExists(object, world, kind)) kind = COL_C_ReportWall;
    if (!COL_ReportExists(object, world, kind)) return 0;
    MATH_tdst_Vector D, centre, F, H;
    COL_AverageReportPoint(object, world, kind, &D);
    Matrix_TransformVertex(&centre, m, &c);
    Vec3_Sub(&F, &centre, &D);
    Vec3_NormalizeIfNotNull(&F);
    H = {F.x, F.y, 0.0f};
    // A centre straight above the contact leaves H null; its dot product with up is then 0 and no
    // line is accepted.
    Vec3_NormalizeIfNotNull(&H);

    const MATH_tdst_Vector boxMin{qLo[0], qLo[1], qLo[2]}, boxMax{qHi[0], qHi[1], qHi[2]};
    if (!COL_EventLineQueryBoxLocal(kTipQuery, object, &boxMin, &boxMax)) return 0;
    bool found = false;
    for (int k = 0, n = COL_EventLineQueryHitCount(kTipQuery); k < n && !found; ++k) {
        MATH_tdst_Vector closest, up;
        // A line in world space has a null owner and so passes the first test.
        if (COL_EventLineHitOwner(kTipQuery, k) == object || !COL_EventLineHitClosestPoint(kTipQuery, k, &D, &closest) ||
            !COL_EventLineHitUpVector(kTipQuery, k, &up))
            continue;
        MATH_tdst_Vector gap;
        Vec3_Sub(&gap, &closest, &D);
        // The limit is squared, so the line must pass within about 0.22 of the contact. For unit
        // vectors 0.98 allows about 11 degrees.
        if (Vec3_SquaredLength(&gap) < kNearEdge && Vec3_Dot(&H, &up) >= kAlongEdge) {
            F = up;
            found = true;
        }
    }
    if (!found) return 0;
    MATH_tdst_Vector gravity{}, turn, speed;
    // Without forces gravity stays zero, turn is null and only the push acts.
    if ((dyn->ul_DynFlags & DYN_C_HasForces) && dyn->pst_Forces) gravity = dyn->pst_Forces->st_Gravity;
    // F (1, 0, 0) and gravity (0, 0, -9.8) give the axis (0, 1, 0); once normalized, torque alone
    // sets the strength.
    Vec3_Cross(&turn, &F, &gravity);
    Vec3_NormalizeIfNotNull(&turn);
    Vec3_AddScaled(&rotation->st_RotationAcc, &rotation->st_RotationAcc, &turn, torque);
    AI_DYNSpeedVectorGet(dyn, &speed);
    Vec3_AddScaled(&speed, &speed, &F, push);
    AI_DYNSpeedVectorSet(dyn, &speed);
    return 1;
}

int COL_AlignRollAxis(OBJ_tdst_GameObject *object) {
    DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(object);
    DYN_tdst_Rotation *rotation = DYN_RotationOf(dyn);
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    if (!rotation || !world || !COL_ReportExists(object, world, COL_C_ReportGround)) return 0;
    const float length = Vec3_Length(&rotation->st_Rotation);
    if (!(length > 0.0f)) return 0;
    rotation->ul_Flags |= DYN_C_RotationSnap;
    const MATH_tdst_Vector R = Matrix_GetRow(&object->pst_Matrices[0], MostVerticalRow(&object->pst_Matrices[0]));
    MATH_tdst_Vector axis;
    // The axis is horizontal and square to R: (0, 0.6, 0.8) gives (1, 0, 0). An exactly vertical R
    // gives a null axis, which stops the rotation.
    Vec3_Cross(&axis, &R, &MATH_gst_BaseVectorK);
    Vec3_NormalizeIfNotNull(&axis);
    // Flipping R flips the cross product, so the negated length gives R and -R the same rotation.
    Vec3_ScaledCopy(&rotation->st_Rotation, &axis, R.z < 0.0f ? -length : length);
    return 1;
}
