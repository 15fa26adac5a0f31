// One step of the companion's walk along her planned path, from the last
// point down to point 0: the arrival, the re-plan towards her goal, and at
// each point reached the crossing between two cells marked for it (bit pairs
// 0x2 / 0x4 on the two points), which the ladder test takes, before the next
// point.
#include "ai/AIinterp.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/companion/Talise.h"
#include "logic/companion/TaliseEntry.h"
#include "logic/companion/TaliseShared.h"

using namespace Talise;

namespace {

constexpr int32_t kReplansOnRefusal = C_Run, kJumpA = 0x2, kJumpB = 0x4, kBlockedReport = 128;
constexpr float kReached = 1.0f, kReachedLast = 0.5f;
constexpr int32_t kPoints = 99; // the path array's room

void FollowPathStop(AI_tdst_Instance *self) {
    S::mi_MoveFlags(self) |= C_Arrived;
    S::mi_PathIndex(self) = -1;
    S::mi_NoPath(self) = 0;
}

void Replan(OBJ_tdst_GameObject *companion, OBJ_tdst_GameObject *goal) {
    const MATH_tdst_Vector at = Position(goal);
    int32_t ignored = 0;
    Talise_fn_PlanPathTo(companion, &ignored, &at);
}

int32_t CellOf(const MATH_tdst_Vector &point) {
    return AI_EvalFunc_GRIDCountGet_C() > 0 && AI_EvalFunc_GRIDPosIsOnGrid_C(&point) ? AI_EvalFunc_GRIDCellGet_C(&point)
                                                                                   : 0;
}

} // namespace

void Talise_fn_FollowPath(OBJ_tdst_GameObject *companion, int32_t replan) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    if (S::mi_NoPath(self)) return;
    const int32_t k = S::mi_PathIndex(self);
    if (k < 0 || k >= kPoints) {
        S::mi_MoveFlags(self) |= C_Arrived;
        return;
    }
    const MATH_tdst_Vector point = S::mv_PathPoints(self, k);
    const MATH_tdst_Vector p{S::mv_LastPosition(self).x, S::mv_LastPosition(self).y, point.z};
    OBJ_tdst_GameObject *followed = AIModel_ResolveRef(S::mo_Goal(self));
    if (!followed || Distance(p, S::mv_PathPoints(self, 0)) < S::mf_ArrivalDistance(self)) {
        FollowPathStop(self);
        return;
    }
    const bool due = replan && AI_EvalFunc_AIEvery5Frames_C(companion) && AI_EvalFunc_AIEvery11Frames_C(companion);
    if (due || AI_EvalFunc_COLReportExists_C(companion, kBlockedReport)) {
        Replan(companion, followed);
        return;
    }
    if (Distance(p, point) >= (k == 0 ? kReachedLast : kReached)) return;
    if (k > 1) {
        const int32_t here = CellOf(point), before = CellOf(S::mv_PathPoints(self, k - 1));
        const bool jump = ((here & kJumpA) && (before & kJumpB)) || ((here & kJumpB) && (before & kJumpA));
        S::mi_PathCrossing(self) = jump;
        if (jump) {
            int32_t started = 0;
            Talise_fn_TryUseLadder(companion, &started);
            if (!started && (S::mi_MoveFlags(self) & kReplansOnRefusal)) {
                Replan(companion, followed);
                return;
            }
        }
    }
    if (k - 1 < 0) {
        FollowPathStop(self);
        return;
    }
    S::mi_PathIndex(self) = k - 1;
    S::mv_Waypoint(self) = S::mv_PathPoints(self, k - 1);
}
