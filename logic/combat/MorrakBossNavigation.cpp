// The double's way to a close attack when the straight way is not free: a
// grid path (point 0 at the destination end) shortened first by merging runs
// of one step direction, then by string pulling along 1 m wide corridors;
// walked from the highest point down with the walking action while the
// procedures only turn the double; every eleventh AI frame a check that the
// target has not left the path's end and that the last leg is still free.
//
// The grid search runs from the double to the target whatever the
// destination, and a search that finds nothing is repeated every frame with
// the destination pulled 1.5 m short of the target: only the straight-way
// test sees the new destination. A negative grid result is not a point
// count: the track reports it as no path (10000/100000), which stops the
// behaviour machine.
#include <algorithm>
#include <cmath>

#include "Morrak_BossLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "logic/combat/MorrakBoss.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/EnemyUtilities.h"
#include "logic/shared/VectorOps.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

using B = SlotsMorrak_Boss;

// kNavPoints is the capacity of the path table, and both the grid search and the simplifier are
// held to it.
constexpr int32_t kNavPoints = 50, kNavMoving = 32, kNavWalk = 6, kNavSpecialCell = 32, kNavCellMark = 2;
// Negative answers of PlanPath, kept apart from point counts, which start at 1.
constexpr int32_t kNavNoPath = -100, kNavThere = -1;
// Bits of mi_PathFlags. PlanPath sets the first two and FollowPathPoint the third; the track tests
// them to choose how to walk.
constexpr int32_t kNavStraight = 1, kNavOnSpecialCell = 2, kNavTurnFirst = 4;
constexpr int32_t kNavResultMoved = 10001, kNavTargetLeft = 100001, kNavLegBlocked = 100002;
constexpr int32_t kNavDone = 10002, kNavFinished = 100003, kNavNoPathId = 10000, kNavNoPathCode = 100000;
constexpr int32_t kNavStopped = 7; // the phase of a track that reported no path
// kNavPassed is larger than any real squared distance on the path, so the first measurement to a
// new point always counts as coming closer.
constexpr float kNavPassed = 1.0e9f, kNavShort = 1.5f, kNavHalfWidth = 0.5f, kNavRayHeight = 0.25f;
// The first two are squared: 16 is 4 m and 4 is 2 m. kNavNear is a plain distance.
constexpr float kNavLastLegSq = 16.0f, kNavEndMovedSq = 4.0f, kNavNear = 0.5f;

MATH_tdst_Vector &NavPoint(AI_tdst_Instance *self, int32_t i) { return B::av_PathPoints(self, i); }

// The result is squared, so the limits it is compared with must be squared as well.
float NavDistanceSq(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    float d = 0.0f;
    Enemy_fn_DistanceSquared2D(nullptr, &d, &a, &b);
    return d;
}

// Moves the marked points to the front in their order; the marks are cleared. The number kept.
int32_t NavCompact(AI_tdst_Instance *self, int32_t n, bool (&marks)[kNavPoints]) {
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!marks[i]) continue;
        marks[i] = false;
        NavPoint(self, k++) = NavPoint(self, i);
    }
    return k;
}

} // namespace

void Morrak_Boss_fn_GetDestination(OBJ_tdst_GameObject *boss, MATH_tdst_Vector *out) {
    B::Procedure scope(boss);
    *out = B::mv_TargetPosition(Self());
}

// Tests a corridor by two rays, each 0.5 m to one side of the line, the second one shot backwards
// from the far end. A hit on the ignored object does not block; anything else on either ray does.
void Morrak_Boss_fn_IsWayFree(OBJ_tdst_GameObject *boss, int32_t *out, const MATH_tdst_Vector *from,
                              const MATH_tdst_Vector *to, uint32_t ignored) {
    B::Procedure scope(boss);
    const MATH_tdst_Vector along = VectorOps::Sub(*to, *from), up{0.0f, 0.0f, 1.0f};
    MATH_tdst_Vector normal{};
    // The cross product with the up vector gives the sideways direction, which is scaled to half
    // the corridor width.
    Vec3_Cross(&normal, &along, &up);
    const MATH_tdst_Vector s = VectorOps::Scale(VectorOps::Unit(normal), kNavHalfWidth);
    OBJ_tdst_GameObject *allowed = AIModel_ResolveRef(ignored);
    const auto blocked = [&](const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
        OBJ_tdst_GameObject *hit = nullptr;
        Enemy_fn_RayHitObject(boss, &hit, &a, &b, kNavRayHeight);
        return hit && hit != allowed;
    };
    *out = !blocked(VectorOps::Add(*from, s), VectorOps::Add(*to, s)) &&
           !blocked(VectorOps::Sub(*to, s), VectorOps::Sub(*from, s));
}

// Classes a step so that runs can be compared: 1 for equal x, 0 for equal y, and 2 to 5 for the
// four diagonals. From (0,0) to (1,1) gives 3. Steps along an axis share one number both ways.
void Morrak_Boss_fn_StepDirection(OBJ_tdst_GameObject *boss, int32_t *out, int32_t i, int32_t j) {
    B::Procedure scope(boss);
    const MATH_tdst_Vector a = NavPoint(Self(), i), b = NavPoint(Self(), j);
    if (std::fabs(a.x - b.x) < MATH_gf_Epsilon)
        *out = 1;
    else if (std::fabs(a.y - b.y) < MATH_gf_Epsilon)
        *out = 0;
    else if (a.x < b.x)
        *out = a.y < b.y ? 3 : 2;
    else
        *out = a.y < b.y ? 5 : 4;
}

// Halves the range between start and count, which is itself excluded, and answers the last free
// index found or -1. With start 0 and count 5 it tests 2, then 4 if 2 was free or 1 if it was
// blocked. It assumes that what is visible thins out with the index, so not every point is tested.
void Morrak_Boss_fn_FarthestVisible(OBJ_tdst_GameObject *boss, int32_t *out, int32_t start, int32_t count,
                                    uint32_t ignored) {
    B::Procedure scope(boss);
    AI_tdst_Instance *self = Self();
    int32_t lo = start, hi = count, best = -1;
    for (;;) {
        const int32_t m = (lo + hi) / 2;
        // The midpoint falling on the start or reaching the upper end means that nothing is left
        // to test.
        if (m == start || m >= hi) break;
        int32_t free = 0;
        Morrak_Boss_fn_IsWayFree(boss, &free, &NavPoint(self, start), &NavPoint(self, m), ignored);
        if (free) {
            best = m;
            lo = m + 1;
        } else {
            if (m == start + 1 || m - lo <= 0) break;
            hi = m;
        }
    }
    *out = best;
}

// Works in two passes over the same table: first only the points where the step direction changes
// are kept, then those that can be reached in a straight corridor from the one before. Answers the
// number of points left.
void Morrak_Boss_fn_SimplifyPath(OBJ_tdst_GameObject *boss, int32_t *out, int32_t n, uint32_t ignored) {
    B::Procedure scope(boss);
    AI_tdst_Instance *self = Self();
    // The marks array has 50 entries, so the count is cut to that before it is used as an index.
    n = std::min(n, kNavPoints);
    bool marks[kNavPoints] = {};
    const auto step = [&](int32_t i, int32_t j) {
        int32_t direction = 0;
        Morrak_Boss_fn_StepDirection(boss, &direction, i, j);
        return direction;
    };
    for (int32_t i = 0; i < n - 1;) {
        const int32_t direction = step(i, i + 1);
        marks[i] = true;
        int32_t next = -1;
        for (int32_t j = i + 2; j <= n - 1; ++j) {
            // The run ends at the corner j - 1, which becomes the start of the next run. For steps
            // along x, x, y the points 0 and 2 are kept.
            if (step(j - 1, j) != direction) {
                next = j - 1;
                break;
            }
            marks[j - 1] = false;
        }
        // The last run reaches the end of the table, and its final point stays unmarked. That is
        // the end where the double stands, so it need not be walked to.
        if (next < 0) break;
        i = next;
    }
    const int32_t k = NavCompact(self, n, marks);
    // With fewer than three points the second pass is skipped.
    if (k < 3) {
        *out = k;
        return;
    }
    for (int32_t l = 0; l < k;) {
        int32_t f = -1;
        Morrak_Boss_fn_FarthestVisible(boss, &f, l, k, ignored);
        if (f > l) {
            marks[f] = true;
            l = f;
        } else {
            // With nothing visible, as at the last index, the start moves on by one, which
            // guarantees that the loop ends.
            ++l;
        }
    }
    // Point 0 is the destination end and must survive, since the path is walked down to it.
    marks[0] = true;
    *out = NavCompact(self, k, marks);
}

void Morrak_Boss_fn_ClearPath(OBJ_tdst_GameObject *boss) {
    B::Procedure scope(boss);
    for (int32_t i = 0; i < kNavPoints; ++i) NavPoint(Self(), i) = {};
}

// Takes off exactly what MarkCell adds. The two must be called in pairs around a search, with the
// position unchanged between them, or the cell keeps a wrong value. Without a grid both do
// nothing.
void Morrak_Boss_fn_UnmarkCell(OBJ_tdst_GameObject *boss) {
    B::Procedure scope(boss);
    if (AI_EvalFunc_GRIDCountGet_C() > 0) AI_EvalFunc_GRIDCellAdd_C(&B::mv_Position(Self()), -kNavCellMark);
}

void Morrak_Boss_fn_MarkCell(OBJ_tdst_GameObject *boss) {
    B::Procedure scope(boss);
    if (AI_EvalFunc_GRIDCountGet_C() > 0) AI_EvalFunc_GRIDCellAdd_C(&B::mv_Position(Self()), kNavCellMark);
}

// Tries the straight corridor first and searches the grid only when it is blocked. Answers a
// number of points, or a negative value when there is no path to walk.
void Morrak_Boss_fn_PlanPath(OBJ_tdst_GameObject *boss, int32_t *out, const MATH_tdst_Vector *destination) {
    B::Procedure scope(boss);
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector m = B::mv_Position(self), t = B::mv_TargetPosition(self);
    int32_t &flags = B::mi_PathFlags(self);
    flags = 0;
    uint32_t ignored = 0;
    if (AI_EvalFunc_MATHVecNear_C(destination, &t, kNavNear)) {
        // Only when the destination lies within 0.5 m of the target may the target be hit by the
        // rays without blocking. For a destination pulled short of it the target counts as an
        // obstacle.
        ignored = B::mo_Target(self);
        if (ignored && AI_EvalFunc_GRIDCountGet_C() > 0 && AI_EvalFunc_GRIDCellGet_C(destination) == kNavSpecialCell)
            flags |= kNavOnSpecialCell;
    }
    int32_t free = 0;
    Morrak_Boss_fn_IsWayFree(boss, &free, &m, destination, ignored);
    if (free) {
        // A free straight way is a path of one point, and the flag tells the track to walk it as
        // the last leg.
        NavPoint(self, 0) = *destination;
        flags |= kNavStraight;
        *out = 1;
        return;
    }
    AI_EvalFunc_GRIDPathOption1Set_C(0);
    AI_EvalFunc_GRIDPathOption2Set_C(0);
    Morrak_Boss_fn_ClearPath(boss);
    // The double's own mark is lifted so that the search does not meet it in the starting cell,
    // and is put back right after.
    Morrak_Boss_fn_UnmarkCell(boss);
    // The search writes raw words, three for each of the 50 points, straight into the path table.
    uint32_t *path = B::Word(self, Morrak_BossLayout::av_PathPoints, 3 * kNavPoints);
    const int32_t n = AI_EvalFunc_GRIDPathFind_C(boss, path, &m, &t, 0, 2, 30.0f, kNavPoints, kNavPoints);
    Morrak_Boss_fn_MarkCell(boss);
    if (n == 0) {
        *out = kNavNoPath;
    } else if (n == 1) {
        *out = kNavThere;
    } else if (n > 1) {
        Morrak_Boss_fn_SimplifyPath(boss, out, n, ignored);
    } else {
        AIModel_Trace("AI Error: GRID_ShortWay returned a NEGATIVE value!!!   WTF!");
        *out = n;
    }
}

void Morrak_Boss_fn_StartPath(OBJ_tdst_GameObject *boss) {
    B::Procedure scope(boss);
    AI_tdst_Instance *self = Self();
    AI_EvalFunc_ACTActionSet_C(boss, kNavWalk);
    int32_t snapped = 0;
    // The point is copied before the call, and mi_PathIndex must already hold the highest index.
    const MATH_tdst_Vector point = NavPoint(self, B::mi_PathIndex(self));
    Morrak_Boss_fn_SnapTowardsPoint(boss, &snapped, &point);
}

void Morrak_Boss_fn_CheckPathEnd(OBJ_tdst_GameObject *boss) {
    B::Procedure scope(boss);
    AI_tdst_Instance *self = Self();
    // Point 0 is where the target stood when the path was planned. Once the target is more than 2
    // m from it, the path is reported as outdated.
    if (NavDistanceSq(B::mv_TargetPosition(self), NavPoint(self, 0)) > kNavEndMovedSq)
        Morrak_Boss_fn_PostResult(boss, kNavResultMoved, kNavTargetLeft);
}

void Morrak_Boss_fn_CheckLeg(OBJ_tdst_GameObject *boss) {
    B::Procedure scope(boss);
    AI_tdst_Instance *self = Self();
    int32_t free = 0;
    // Tests from the present positions, not from the stored path, and lets the target itself be
    // hit.
    Morrak_Boss_fn_IsWayFree(boss, &free, &B::mv_Position(self), &B::mv_TargetPosition(self), B::mo_Target(self));
    if (!free) Morrak_Boss_fn_PostResult(boss, kNavResultMoved, kNavLegBlocked);
}

// Detects a passed point by the distance growing again, not by a radius. Squared distances of 4, 1
// and 0.3 are stored in turn; a following 0.5 is larger than 0.3, so the next lower point is
// taken. Answers 1 once point 0 is passed.
void Morrak_Boss_fn_FollowPathPoint(OBJ_tdst_GameObject *boss, int32_t *out) {
    B::Procedure scope(boss);
    AI_tdst_Instance *self = Self();
    // Clears what PlanPath left here, so later runs of the track choose by the index and
    // mi_LegToCheck unless the turn flag is set again below.
    B::mi_PathFlags(self) = 0;
    if (B::mi_LegToCheck(self) && AI_EvalFunc_AIEvery11Frames_C(boss)) Morrak_Boss_fn_CheckPathEnd(boss);
    int32_t &index = B::mi_PathIndex(self);
    const float d = NavDistanceSq(B::mv_Position(self), NavPoint(self, std::clamp(index, 0, kNavPoints - 1)));
    *out = 0;
    // An equal distance still counts as not passed, so a double standing still keeps its point.
    if (!(d > B::mf_PointDistance(self))) {
        B::mf_PointDistance(self) = d;
        return;
    }
    B::mf_PointDistance(self) = kNavPassed;
    if (index > 0) {
        --index;
        B::mi_PathFlags(self) |= kNavTurnFirst;
    } else {
        *out = 1;
    }
}

// Walks straight at the moving target instead of a stored point, correcting the heading on each
// call. The range is squared: the 16 passed by the track means arriving within 4 m.
void Morrak_Boss_fn_FollowLastLeg(OBJ_tdst_GameObject *boss, int32_t *out, float range) {
    B::Procedure scope(boss);
    AI_tdst_Instance *self = Self();
    if (AI_EvalFunc_AIEvery11Frames_C(boss)) Morrak_Boss_fn_CheckLeg(boss);
    const MATH_tdst_Vector target = B::mv_TargetPosition(self);
    if (NavDistanceSq(B::mv_Position(self), target) < range) {
        *out = 1;
        return;
    }
    int32_t snapped = 0;
    Morrak_Boss_fn_SnapTowardsPoint(boss, &snapped, &target);
    *out = 0;
}

// The phases run from entry (1) through destination (2), planning (3), walking (4) and facing (5)
// to the report (6). A failed search stays in 3, and a negative grid result ends in 7, where
// nothing more happens.
int Morrak_Boss_NavToAttackTrack() {
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    int32_t &phase = B::mi_ActionPhase(self);
    switch (phase) {
    case 1:
        fn_SetAlertFlag(me);
        B::mi_Activity(self) = kNavMoving;
        phase = 2;
        break;
    case 2:
        Morrak_Boss_fn_GetDestination(me, &B::mv_Destination(self));
        phase = 3;
        break;
    case 3: {
        int32_t r = 0;
        const MATH_tdst_Vector destination = B::mv_Destination(self);
        Morrak_Boss_fn_PlanPath(me, &r, &destination);
        B::mi_PathResult(self) = r;
        // The new destination lies on the line to the target, 1.5 m before it: at 10 m the double
        // aims for 8.5 m. The phase stays 3, so planning is repeated on the next run.
        if (r == kNavNoPath) {
            const MATH_tdst_Vector m = B::mv_Position(self), t = B::mv_TargetPosition(self);
            const MATH_tdst_Vector toward = VectorOps::Sub(t, m);
            B::mv_Destination(self) =
                VectorOps::Add(m, VectorOps::Scale(VectorOps::Unit(toward), VectorOps::Length(toward) - kNavShort));
        } else if (r == kNavThere) {
            phase = 5;
        } else if (r < 0) {
            Morrak_Boss_fn_PostResult(me, kNavNoPathId, kNavNoPathCode);
            phase = kNavStopped;
        } else {
            phase = 4;
            // Walking starts at the highest index: three points give 2, then 1, then 0. The index
            // is set before StartPath, which reads it to choose the first heading.
            B::mi_PathIndex(self) = std::min(r, kNavPoints) - 1;
            B::mi_LegToCheck(self) = 1;
            Morrak_Boss_fn_StartPath(me);
        }
        break;
    }
    case 4: {
        int32_t arrived = 0;
        const int32_t flags = B::mi_PathFlags(self);
        // Turning goes first: after a point was passed, no further point is tested until the snap
        // towards the new one has succeeded.
        if (flags & kNavTurnFirst) {
            int32_t snapped = 0;
            const MATH_tdst_Vector point = NavPoint(self, B::mi_PathIndex(self));
            Morrak_Boss_fn_SnapTowardsPoint(me, &snapped, &point);
            if (snapped) B::mi_PathFlags(self) = 0;
        } else if (flags & kNavOnSpecialCell) {
            Morrak_Boss_fn_FollowPathPoint(me, &arrived);
        } else if ((flags & kNavStraight) || (B::mi_LegToCheck(self) && B::mi_PathIndex(self) == 0)) {
            Morrak_Boss_fn_FollowLastLeg(me, &arrived, kNavLastLegSq);
        } else {
            Morrak_Boss_fn_FollowPathPoint(me, &arrived);
        }
        if (arrived) {
            // Stops the checks of the path's end, since the walk is over.
            B::mi_LegToCheck(self) = 0;
            phase = 5;
        }
        break;
    }
    case 5: {
        const MATH_tdst_Vector target = B::mv_TargetPosition(self), own = VectorOps::PositionOf(me);
        Enemy_fn_FacePoint(me, AIModel_Ref(me), &target, &own);
        phase = 6;
        break;
    }
    // The phase does not change, so the result is posted on each run until something else stops
    // the track.
    case 6: Morrak_Boss_fn_PostResult(me, kNavDone, kNavFinished); break;
    default: break;
    }
    return AIModel_C_TrackDone;
}
