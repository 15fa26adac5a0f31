// Collision responses of the frame's reports; see COLresponse.h.
#include "engine/collision/COLresponse.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <utility>
#include <vector>

#include "base/memory/allocator.h"

#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLreportindex.h"
#include "engine/collision/DYNpass.h"
#include "engine/collision/DYNrotation.h"
#include "engine/collision/DYNspeed.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

// Rows with one of these flags keep their place in the sort: they neither look for a better row
// nor are taken as one.
constexpr uint32_t kSortSkip = COL_C_ReportRejected | COL_C_ReportProbe | COL_C_ReportMaterialMatch |
                               COL_C_ReportDuplicate;
// The rejected bit is left out here, so a rejected later row still supersedes an earlier one,
// though kResponseApplySkip keeps it from being applied itself.
constexpr uint32_t kLaterSkip = COL_C_ReportProbe | COL_C_ReportNoPenetration | COL_C_ReportMaterialMatch |
                                COL_C_ReportDuplicate | COL_C_ReportNoSlide;
constexpr uint32_t kResponseApplySkip = COL_C_ReportRejected | kLaterSkip;
constexpr uint32_t kKinds[] = {COL_C_ReportWall, COL_C_ReportCeiling, COL_C_ReportGround};
// A row must beat the current best by more than this to change places, so nearly equal rows stay
// in the order they were written.
constexpr float kSortMargin = 0.001f;
constexpr float kStopped = 1e-7f;
constexpr float kBounceAtLeast = 0.01f;

// Negative when the object runs against the normal, and lower the more directly it does so. It
// reads the speed as it is now, so the result changes once a response has been applied.
float SpeedAlong(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *normal) {
    MATH_tdst_Vector speed;
    AI_DYNSpeedVectorGet(AI_EvalFunc_DYNGet_C(object), &speed);
    return Vec3_Dot(&speed, normal);
}

// The order of the two objects does not matter: a row (X, Y) and a row (Y, X) are the same pair.
bool SamePair(const COL_tdst_Report &r, const COL_tdst_Report &q) {
    return (q.pst_A == r.pst_A && q.pst_B == r.pst_B) || (q.pst_A == r.pst_B && q.pst_B == r.pst_A);
}

bool SameKind(uint32_t a, uint32_t b) {
    for (uint32_t kind : kKinds)
        if ((a & kind) && (b & kind)) return true;
    return false;
}

// A later row of the same pair and kind is the one applied.
bool Superseded(const COL_tdst_Report *rows, int index, int count) {
    const COL_tdst_Report &r = rows[index];
    // Only rows further down are looked at. With wall rows of one pair at 4 and 7, row 4 finds row
    // 7 and is dropped, while row 7 finds nothing and is applied.
    for (int j = index + 1; j < count; ++j) {
        const COL_tdst_Report &q = rows[j];
        if (!(q.ul_Flags & kLaterSkip) && SamePair(r, q) && SameKind(r.ul_Flags, q.ul_Flags)) return true;
    }
    return false;
}

bool TwoBody(const DYN_tdst_Dynamics *dyn) { return dyn && (dyn->ul_DynFlags & DYN_C_TwoBody); }

// Where the point lies from the body's centre of mass; zero without a rotation sub-record.
MATH_tdst_Vector Lever(OBJ_tdst_GameObject *object, const DYN_tdst_Dynamics *dyn, const MATH_tdst_Vector *point) {
    MATH_tdst_Vector centre, lever{};
    if (!dyn || !(dyn->ul_DynFlags & DYN_C_HasRotation) || !dyn->pst_Rotation) return lever;
    // The centre of mass is kept in the body's own frame, so it goes through the object's matrix
    // before it can be subtracted from the world point.
    Matrix_TransformVertex(&centre, &object->pst_Matrices[0], &dyn->pst_Rotation->st_CentreOfMass);
    Vec3_Sub(&lever, point, &centre);
    return lever;
}

// ((I^-1 (r x n)) x r) . n, the body's turning share of the impulse.
float TurningShare(OBJ_tdst_GameObject *object, const DYN_tdst_Rotation *rotation, const MATH_tdst_Vector &r,
                   const MATH_tdst_Vector *n) {
    MATH_tdst_Matrix invInertia;
    // The inverse inertia is needed in world axes, because the lever and the normal are world
    // vectors.
    DYN_WorldInvInertia(&invInertia, rotation, &object->pst_Matrices[0]);
    MATH_tdst_Vector rn, turned, back;
    Vec3_Cross(&rn, &r, n);
    Matrix_TransformVectorNoScale(&turned, &invInertia, &rn);
    Vec3_Cross(&back, &turned, &r);
    return Vec3_Dot(&back, n);
}

// The speed along n that the body's rotation gives to the contact point: (w x r) . n. It is zero
// for a body without rotation.
float PointSpeedAlong(const DYN_tdst_Rotation *rotation, const MATH_tdst_Vector &r, const MATH_tdst_Vector *n) {
    if (!rotation) return 0.0f;
    MATH_tdst_Vector v;
    Vec3_Cross(&v, &rotation->st_Rotation, &r);
    return Vec3_Dot(&v, n);
}

} // namespace

void COL_SortReportsBySpeed(WOR_tdst_World *world, int firstReport) {
    COL_tdst_Report *rows = world->dst_Reports;
    const int count = world->l_NbReports;
    // This also covers a frame without new reports, where firstReport equals the row count.
    if (firstReport < 0 || firstReport >= count) return;
    // The next row of the same first object, by position. A swap below stays
    // among one object's rows, so the positions each object's rows hold never
    // change: each row is compared with its own object's rows only.
    static std::vector<int, MemAllocator<int>> order, next;
    // The two vectors are static, so their storage is reused from call to call. That relies on the
    // main-thread rule of the header.
    order.resize(size_t(count - firstReport));
    std::iota(order.begin(), order.end(), firstReport);
    // Brings each object's rows together, in ascending row number within an object, so the links
    // built below only point forward. std::less is used because plain < gives no guaranteed order
    // for unrelated pointers.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (rows[a].pst_A != rows[b].pst_A) return std::less<const OBJ_tdst_GameObject *>()(rows[a].pst_A, rows[b].pst_A);
        return a < b;
    });
    // -1 ends a chain. For first objects X, Y, X, X, Y in rows 0 to 4 the links become 2, 4, 3,
    // -1, -1.
    next.assign(size_t(count), -1);
    for (size_t k = 0; k + 1 < order.size(); ++k)
        if (rows[order[k]].pst_A == rows[order[k + 1]].pst_A) next[size_t(order[k])] = order[k + 1];
    // A selection sort along each object's chain: every position takes the most opposing row still
    // ahead of it, with at most one swap per position.
    for (int i = firstReport; i < count; ++i) {
        COL_tdst_Report &r = rows[i];
        if ((r.ul_Flags & kSortSkip) || !AI_EvalFunc_DYNGet_C(r.pst_A)) continue;
        // With an own value of -2.0 the limit is -2.001: a row at -2.0005 stays where it is, a row
        // at -3.0 becomes the candidate and lowers the limit to -3.001.
        float best = SpeedAlong(r.pst_A, &r.st_Normal) - kSortMargin;
        int candidate = -1;
        for (int j = next[size_t(i)]; j >= 0; j = next[size_t(j)]) {
            const COL_tdst_Report &q = rows[j];
            if (q.ul_Flags & kSortSkip) continue;
            const float key = SpeedAlong(q.pst_A, &q.st_Normal);
            if (key < best) {
                candidate = j;
                best = key - kSortMargin;
            }
        }
        // The swap waits until the chain has been scanned. r refers to the table row itself, so
        // swapping earlier would change the row being compared.
        if (candidate >= 0) std::swap(r, rows[candidate]);
    }
    // Told once, after the last swap, with the first row that may have moved; rows before
    // firstReport were not touched.
    COL_ReportRowsRewritten(world, firstReport);
}

void COL_ApplyReportResponses(WOR_tdst_World *world, int firstReport) {
    if (!world || !world->dst_Reports || firstReport < 0) return;
    // The sort must come first: each response below starts from the speed the previous one stored,
    // so the most opposing surface has to act before the others.
    COL_SortReportsBySpeed(world, firstReport);
    const COL_tdst_Report *rows = world->dst_Reports;
    for (int i = firstReport; i < world->l_NbReports; ++i) {
        const COL_tdst_Report &r = rows[i];
        if ((r.ul_Flags & kResponseApplySkip) || Superseded(rows, i, world->l_NbReports)) continue;
        DYN_tdst_Dynamics *dynA = AI_EvalFunc_DYNGet_C(r.pst_A);
        // Without dynamics on A the row has no effect at all, not even on a B that could be
        // pushed.
        if (!dynA) continue;
        const bool wall = r.ul_Flags & COL_C_ReportWall;
        DYN_tdst_Dynamics *dynB = r.pst_B ? AI_EvalFunc_DYNGet_C(r.pst_B) : nullptr;
        // Only B's flag is asked here. When A does not take part in two-body responses, B still
        // gets its share of the impulse and A goes on to the single response below.
        if (wall && TwoBody(dynB)) {
            dynB->ul_DynFlags |= DYN_C_Active;
            COL_ApplyTwoBodyResponse(r.pst_A, r.pst_B, &r.st_Normal, &r.st_Point);
            // A already has its new speed from the impulse; a single response on top would change
            // it a second time for the same contact.
            if (TwoBody(dynA)) {
                dynA->ul_DynFlags |= DYN_C_Active;
                continue;
            }
        }
        COL_ApplySingleResponse(r.pst_A, r.pst_B, &r.st_Normal, wall);
    }
}

void COL_ApplySingleResponse(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *, const MATH_tdst_Vector *normal,
                             bool wall) {
    DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(a);
    if (!dyn) return;
    MATH_tdst_Vector n = *normal;
    if (wall) {
        // A wall acts only sideways: a normal of (0.8, 0, 0.6) becomes (1, 0, 0), so leaning walls
        // do not lift or press down the body.
        n.z = 0.0f;
        Vec3_NormalizeIfNotNull(&n);
    }
    MATH_tdst_Vector speed;
    COL_SurfaceResponseSpeed(dyn, &speed, &n);
    AI_DYNSpeedVectorSet(dyn, &speed);
    // The limits work on the stored speed, so they come after it has been set.
    DYN_ApplySpeedLimits(dyn);
}

// pst_Bounce is read without a test here; COL_SurfaceResponseSpeed checks the flag and the pointer
// before it calls.
void COL_ResponseNormal(const DYN_tdst_Dynamics *dyn, MATH_tdst_Vector *out, const MATH_tdst_Vector *normal) {
    // A missing forces sub-record counts as no gravity: up is (0, 0, 1).
    MATH_tdst_Vector up = MATH_gst_BaseVectorK;
    if ((dyn->ul_DynFlags & DYN_C_HasForces) && dyn->pst_Forces && !Vec3_IsNull(&dyn->pst_Forces->st_Gravity)) {
        Vec3_Neg(&up, &dyn->pst_Forces->st_Gravity);
        Vec3_NormalizeIfNotNull(&up);
    }
    const float b = Vec3_Dot(normal, &up), c = dyn->pst_Bounce->f_SlopeLimit;
    // The bend is spread over the range from low to c, which is (1 - c) / 2 wide. With c = 0.8,
    // low is 0.7, and a normal with b = 0.75 is moved halfway towards up.
    const float low = (3.0f * c - 1.0f) * 0.5f;
    // The order of the cases keeps the division below from zero: with c = 1, low is 1 too, and any
    // b falls into one of the first two cases.
    if (b >= c) {
        *out = up;
    } else if (b < low) {
        *out = *normal;
    } else {
        MATH_tdst_Vector towardsUp;
        Vec3_Sub(&towardsUp, &up, normal);
        Vec3_AddScaled(out, normal, &towardsUp, (b - low) / (c - low));
    }
}

void COL_TangentialPart(MATH_tdst_Vector *out, const MATH_tdst_Vector *speed, const MATH_tdst_Vector *normal,
                        float slide) {
    // For speed (3, 0, -4), normal (0, 0, 1) and slide 0.5, removing the normal part gives (3, 0,
    // 0) and scaling gives (1.5, 0, 0).
    Vec3_AddScaled(out, speed, normal, -Vec3_Dot(speed, normal));
    Vec3_Scale(out, slide);
}

void COL_NormalPart(MATH_tdst_Vector *out, const MATH_tdst_Vector *speed, const MATH_tdst_Vector *normal,
                    float bounce) {
    // The minus sign turns an approaching speed around: (3, 0, -4) against (0, 0, 1) with bounce
    // 0.5 gives (0, 0, 2).
    Vec3_ScaledCopy(out, normal, -Vec3_Dot(speed, normal) * bounce);
}

void COL_SurfaceResponseSpeed(const DYN_tdst_Dynamics *dyn, MATH_tdst_Vector *speed, const MATH_tdst_Vector *normal) {
    MATH_tdst_Vector v, n = *normal;
    AI_DYNSpeedVectorGet(dyn, &v);
    // Both stay 0 without the sub-record, so an approaching body loses its whole speed; that is
    // how it stops.
    float bounce = 0.0f, slide = 0.0f;
    if ((dyn->ul_DynFlags & DYN_C_HasBounce) && dyn->pst_Bounce) {
        bounce = dyn->pst_Bounce->f_Bounce;
        slide = dyn->pst_Bounce->f_Slide;
        COL_ResponseNormal(dyn, &n, normal);
    }
    // A speed this small on all three axes counts as rest and is set to exactly zero.
    if (std::fabs(v.x) <= kStopped && std::fabs(v.y) <= kStopped && std::fabs(v.z) <= kStopped) {
        *speed = MATH_gst_ZeroVector;
        return;
    }
    // Already leaving or moving along the surface, so nothing is taken away. This also keeps a
    // later report from undoing what an earlier one of the same object has turned around.
    if (Vec3_Dot(&v, &n) >= 0.0f) {
        *speed = v;
        return;
    }
    MATH_tdst_Vector p;
    COL_TangentialPart(speed, &v, &n, slide);
    COL_NormalPart(&p, &v, &n, bounce);
    // A very small bounce is dropped and only the slide part stays: with bounce 0.5, an approach
    // at 0.01 would give 0.005 and adds nothing.
    if (Vec3_Length(&p) > kBounceAtLeast) Vec3_AddInPlace(speed, &p);
}

void COL_ApplyTwoBodyResponse(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b, const MATH_tdst_Vector *normal,
                              const MATH_tdst_Vector *point) {
    MATH_tdst_Vector n{normal->x, normal->y, 0.0f}, speedA, speedB;
    Vec3_NormalizeIfNotNull(&n);
    COL_TwoBodyImpulse(a, b, &n, point, &speedA, &speedB);
    const std::pair<OBJ_tdst_GameObject *, const MATH_tdst_Vector *> bodies[] = {{a, &speedA}, {b, &speedB}};
    for (const auto &[object, speed] : bodies) {
        DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(object);
        // COL_TwoBodyImpulse works out a speed for both bodies, but only one that takes part in
        // two-body responses has it stored.
        if (!TwoBody(dyn)) continue;
        AI_DYNSpeedVectorSet(dyn, speed);
        DYN_ApplySpeedLimits(dyn);
    }
}

void COL_TwoBodyImpulse(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b, const MATH_tdst_Vector *n,
                        const MATH_tdst_Vector *point, MATH_tdst_Vector *speedA, MATH_tdst_Vector *speedB) {
    DYN_tdst_Dynamics *dynA = AI_EvalFunc_DYNGet_C(a), *dynB = AI_EvalFunc_DYNGet_C(b);
    *speedA = *speedB = MATH_gst_ZeroVector;
    // A body without dynamics keeps speed zero here and gets inverse mass 0 below, so it acts as
    // an immovable one.
    if (dynA) AI_DYNSpeedVectorGet(dynA, speedA);
    if (dynB) AI_DYNSpeedVectorGet(dynB, speedB);
    const DYN_tdst_Rotation *rotA = DYN_RotationOf(dynA), *rotB = DYN_RotationOf(dynB);
    const MATH_tdst_Vector rA = Lever(a, dynA, point);
    MATH_tdst_Vector rB = Lever(b, dynB, point);
    rB.z = 0.0f;
    // The relative speed of the two contact points along n, turning included. It is negative while
    // they close in on each other.
    const float u = Vec3_Dot(speedA, n) - Vec3_Dot(speedB, n) + PointSpeedAlong(rotA, rA, n) -
                    PointSpeedAlong(rotB, rB, n);
    // The points are separating or at rest to each other. The outputs already hold the present
    // speeds, so the caller stores them unchanged.
    if (u >= 0.0f) return;
    const float invMassA = dynA ? dynA->f_InvMass : 0.0f, invMassB = dynB ? dynB->f_InvMass : 0.0f;
    // How much the relative normal speed changes per unit of impulse. With inverse masses 1 and 1,
    // no rotation and u = -4, J is 2 and the impulse 2: A gains 2 along n, B loses 2, and the
    // closing speed is gone.
    float J = invMassA + invMassB;
    if (rotA) J += TurningShare(a, rotA, rA, n);
    if (rotB) J += TurningShare(b, rotB, rB, n);
    // J is 0 when neither body can be moved. The test avoids the division, and the zero inverse
    // masses then leave both speeds as they were.
    const float j = J != 0.0f ? -u / J : -u;
    MATH_tdst_Vector P, turn;
    Vec3_ScaledCopy(&P, n, j);
    Vec3_AddScaled(speedA, speedA, &P, invMassA);
    Vec3_AddScaled(speedB, speedB, &P, -invMassB);
    // Rotation is changed directly in the sub-record, while the speeds are only handed back for
    // the caller to store. B gets the opposite sign because the impulse acts on it the other way.
    if (rotA) {
        Vec3_Cross(&turn, &rA, &P);
        Vec3_AddInPlace(&dynA->pst_Rotation->st_Rotation, &turn);
    }
    if (rotB) {
        Vec3_Cross(&turn, &rB, &P);
        Vec3_SubInPlace(&dynB->pst_Rotation->st_Rotation, &turn);
    }
}
