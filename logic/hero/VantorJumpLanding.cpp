// The landing search of a running jump: event lines ahead that cross the
// hero's vertical plane are edges he could catch (their face turned to him)
// or edges he stands at. The markers show the points tried, the best edge
// and the best standing edge in the debug view only.
#include <cmath>

#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorMovement.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"

using namespace Vantor;

namespace {

// Turns the collision lines around the hero into one landing point for the jump, left in
// mv_JumpLandPos. Both behaviours run the same walk, which keeps the nearest catchable edge with
// its point and the distance of the nearest standing edge, and each then decides by its own rule
// between the edge and a point straight ahead. Every kTwoSided bit, kBar among them, is also in
// kGrabLines, so the first filter lets those lines through.
constexpr uint32_t kGrabLines = 0x4ff40f, kTwoSided = 0x4c1400, kBar = 0x1000;
constexpr int32_t kSegment = 1;
constexpr float kNoEdge = 100.0f, kStandingReach = 2.0f, kStepHeight = 0.5f, kColumnDepth = 1.5f;

// A distance still at 100 means that no edge was found. The height of e1 is what later points are
// measured against, so it starts at the negated C_NoPosition.
struct Search {
    MATH_tdst_Vector position, sight;
    float b1 = kNoEdge, b2 = kNoEdge; // nearest catchable and standing edges
    MATH_tdst_Vector e1{0.0f, 0.0f, -C_NoPosition};
};

// Nothing within 1.5 m under the point half a metre past the edge.
bool NoGroundPast(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &point, const MATH_tdst_Vector &v) {
    // The ray starts half a metre above the edge: with a level v and an edge at height 10 it runs
    // from 10.5 down to 9.
    const MATH_tdst_Vector start = Plus(Plus(point, v, 0.5f), {0.0f, 0.0f, 0.5f}), down{0.0f, 0.0f, -1.5f};
    return !WorldRayHits(hero, start, down);
}

// Walks the lines ahead; alt applies the second version's rules.
Search Walk(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, bool alt) {
    static RefCache<3> markers(std::array<AIModel_tdst_Key, 3>{{{'(', 0xbb0000dd}, {'(', 0xbb0000d9}, {'(', 0xbb0000da}}});
    markers.Refresh();
    auto mark = [](OBJ_tdst_GameObject *marker, const MATH_tdst_Vector &at) {
        if (marker) AI_EvalFunc_OBJPosSet_C(marker, &at);
    };
    Search s;
    s.position = Position(hero);
    AI_EvalFunc_OBJSightGet_C(hero, &s.sight);
    MATH_tdst_Vector side;
    AI_EvalFunc_OBJAxisGetB_C(hero, &side);
    const MATH_tdst_Vector offset{0.0f, 0.0f, 3.2f};
    const float reach = S::mf_LongJumpReach(self), least = S::mf_LongJumpMinDist(self);
    AI_EvalFunc_COLLineEvtTestAxes_C(hero, 0, &offset, reach, -6.4f);
    for (int32_t i = 0; i < AI_EvalFunc_COLLineEvtCountGet_C(0); ++i) {
        const uint32_t flags = uint32_t(AI_EvalFunc_COLLineEvtFlagsGet_C(0, i));
        if (AI_EvalFunc_COLLineEvtTypeGet_C(0, i) != kSegment || !(flags & kGrabLines)) continue;
        MATH_tdst_Vector a, b, point, v;
        AI_EvalFunc_COLLineEvtPointGet_C(0, i, 0, &a);
        AI_EvalFunc_COLLineEvtPointGet_C(0, i, 1, &b);
        // The side axis is the plane's normal, so the plane runs through the hero along his view.
        // A null point means the line doesn't cross it.
        AI_EvalFunc_MATHSegPlaneIntersect_C(&s.position, &side, &a, &b, &point);
        if (AI_EvalFunc_MATHVecIsNull_C(&point)) continue;
        mark(markers.Object(0), point);
        AI_EvalFunc_COLLineEvtUpGet_C(0, i, &v);
        const bool along = v.x * s.sight.x + v.y * s.sight.y + v.z * s.sight.z > 0.0f;
        const bool twoSided = flags & kTwoSided;
        const bool catchable = twoSided || !along;
        // Turned round so that v points against the view, as it does for the one-sided catchable
        // lines; the column and ground tests go by it.
        if (twoSided && along) v = {-v.x, -v.y, -v.z};
        // With the best edge at height 5, a point at 3.9 is dropped, while one at 4.2 may still
        // win by being nearer.
        if ((catchable || alt) && point.z < s.e1.z - 1.0f) continue;
        const float d = std::hypot(point.x - s.position.x, point.y - s.position.y);
        const float rise = point.z - s.position.z;
        if (catchable) {
            // The bar exception needs that flag alone: a bar 2 m up passes at a distance of 3 but
            // not at 6.
            if (alt && !(rise < kStepHeight || (flags == kBar && 0.5f < d && d < 5.0f))) continue;
            int32_t free = 0;
            // A line no nearer than the best one skips the test and leaves free at 0, which
            // rejects it below.
            if (d < s.b1) Vantor_fn_bFrontColumnFree(hero, &free, &point, &v, kColumnDepth);
            if (free && (alt || NoGroundPast(hero, point, v))) {
                s.b1 = d;
                s.e1 = point;
                mark(markers.Object(1), point);
            }
        } else if (alt ? least < d && d < s.b2 : d < s.b2 && rise < kStepHeight && NoGroundPast(hero, point, v)) {
            // The second version asks only for a distance above the least one, the first for a low
            // edge with a drop beyond it.
            s.b2 = d;
            mark(markers.Object(2), point);
        }
    }
    return s;
}

} // namespace

int Vantor_bhv_FindJumpLanding() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    S::mv_JumpLandPos(self) = C_NoPositionVector;
    const Search s = Walk(hero, self, false);
    // Without a standing edge nearer than 2 the result stays C_NoPositionVector, even if a
    // catchable edge was found.
    if (s.b2 < kStandingReach)
        S::mv_JumpLandPos(self) =
            s.b1 < S::mf_LongJumpReach(self) ? s.e1 : Plus(s.position, s.sight, S::mf_LongJumpMaxDist(self));
    return AIModel_C_TrackDone;
}

int Vantor_bhv_FindJumpLandingAlt() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    S::mv_JumpLandPos(self) = Plus(Position(hero), {0.0f, 0.0f, -100.0f});
    const Search s = Walk(hero, self, true);
    S::mv_JumpLandPos(self) = s.b2 <= S::mf_LongJumpMinDist(self) || s.b1 >= S::mf_LongJumpReach(self)
                                  ? Plus(s.position, s.sight, S::mf_LongJumpMaxDist(self))
                                  : s.e1;
    return AIModel_C_TrackDone;
}
