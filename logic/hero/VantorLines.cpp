// The hero's event-line queries: the auto-orientation scan, the hang point
// ahead of a jump, the line below, the line that continues a corner, the
// ledge under reach, the corner point of two lines and the owner of the line
// at the jump target. Each fills one event-line set (at most 10 lines, only
// segments taken) and walks it once; none switches the hero's behaviour.
// The marker objects are moved to the points considered, for the level
// designers' debug view only.
#include "logic/hero/VantorLines.h"

#include <array>
#include <cmath>

#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

using namespace Vantor;

namespace {

constexpr int32_t kLinesSegment = 1;
// Tested as any shared bit, so one matching flag is enough.
constexpr uint32_t kLinesGrabLines = 0x4ff40f, kLinesTwoSided = 0x4c1400, kAnyAngleJump = 0x81000;
// kUprightLine is compared with the whole flag word, while the other three are bit masks. Both
// bits of kNoLedge also lie in kLedgeLines, so such a line can be picked as the nearest ledge and
// then refused.
constexpr uint32_t kUprightLine = 0x10, kLedgeLines = 0x9040f, kNoLedge = 0x5, kLowCatch = 0x3003;
constexpr float kPi = 3.14159265f, kLinesHalfPi = 1.5707964f;
// 60 degrees, the widest angle between the sight and the reversed line vector for lines without a
// kAnyAngleJump bit.
constexpr float kMaxFacing = 1.047198f;
constexpr uint32_t kMarkerA = 0xbb0000d9, kMarkerB = 0xbb0000da, kJumpMarker = 0xbb0000dd;

// The order here gives the row numbers LinesMark takes: 0 and 1 for the points and ends
// considered, 2 for the jump target.
RefCache<3> g_markers(std::array<AIModel_tdst_Key, 3>{{{'(', kMarkerA}, {'(', kMarkerB}, {'(', kJumpMarker}}});

void LinesMark(int row, const MATH_tdst_Vector &at) {
    g_markers.Refresh();
    if (OBJ_tdst_GameObject *marker = g_markers.Object(row)) AI_EvalFunc_OBJPosSet_C(marker, &at);
}

bool IsSegment(int32_t set, int32_t i) { return AI_EvalFunc_COLLineEvtTypeGet_C(set, i) == kLinesSegment; }
MATH_tdst_Vector Closest(int32_t set, int32_t i, const MATH_tdst_Vector &to) {
    MATH_tdst_Vector c;
    AI_EvalFunc_COLLineEvtClosestPointGet_C(set, i, &to, &c);
    return c;
}
// The line's vector turned against the sight when the line may be taken from either side.
MATH_tdst_Vector FacingVector(int32_t set, int32_t i, const MATH_tdst_Vector &sight) {
    // A one-sided line keeps its vector even when it points along the sight, so callers still have
    // to test the direction themselves.
    MATH_tdst_Vector v = LineVector(set, i);
    if ((Flags(set, i) & kLinesTwoSided) && VectorOps::Dot(v, sight) > 0.0f) v = VectorOps::Scale(v, -1.0f);
    return v;
}

// The owner models whose lines a jump takes only from close by (within 2.75 m
// up, -0.5 to 0.7 m ahead): level data the hero's files do not name, so the
// rule stands over an empty list.
constexpr std::array<uint32_t, 0> kCloseJumpModels{};

bool CloseJumpOnly(OBJ_tdst_GameObject *owner) {
    for (uint32_t key : kCloseJumpModels) {
        const auto *model = Mem_WordTo<AI_tdst_Model>(AIModel_ResolveKey('*', key));
        if (owner && model && AI_EvalFunc_AIModelIs_C(owner, model)) return true;
    }
    return false;
}

// The kind of hang a line of the flags gives.
int32_t HangTypeOf(uint32_t flags) {
    // The order is a priority for lines with several flags: 0x1400 holds both 0x400 and 0x1000 and
    // gives 4, not 16.
    if (flags & 0x3c00c) return 2;
    if (flags & 0x400) return 4;
    if (flags & 0x80000) return 8;
    if (flags & 0x1000) return 16;
    return 1;
}

// The jump's point on a line: the hero's position brought along the line's
// vector onto the plane of the line facing it, then straight up or down
// onto the line's own vertical plane, then onto the segment 0.5 inside its
// ends; false when the planes give no point.
bool JumpPointOnLine(const MATH_tdst_Vector &hero, const MATH_tdst_Vector &e0, const MATH_tdst_Vector &e1,
                     const MATH_tdst_Vector &v, MATH_tdst_Vector *out) {
    const float vv = VectorOps::Dot(v, v);
    if (vv == 0.0f) return false;
    // Dividing by vv makes the step right for a vector of any length. With the hero at (0,0,0), e0
    // (-1,-2,3), e1 (1,-2,3) and v (0,1,0), the factor is -2 and p1 is (0,-2,0).
    const MATH_tdst_Vector p1 = Plus(hero, v, VectorOps::Dot(Minus(e0, hero), v) / vv);
    MATH_tdst_Vector along = Minus(e1, e0), normal;
    AI_EvalFunc_MATHVecCross_C(&along, &v, &normal);
    // The normal stands on both the line and its vector. Without a z part their plane is vertical,
    // as for an upright line with a level vector, and the division below would have no answer.
    if (AI_EvalFunc_MATHFloatIsZero_C(normal.z)) return false;
    // In the example above the normal is (0,0,2), so z rises by 6 / 2 = 3 and p2 is (0,-2,3). The
    // sign of the normal cancels out, so the order of the line's ends does not matter.
    const MATH_tdst_Vector p2{p1.x, p1.y, p1.z + VectorOps::Dot(Minus(e0, p1), normal) / normal.z};
    AI_EvalFunc_MATHSegClosestPointInset_C(&p2, &e0, &e1, 0.5f, out);
    return true;
}

} // namespace

void fn_vScanForNearbyAutoOrientObject(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out,
                                       const MATH_tdst_Vector *direction, float halfWidth, float range, float cone,
                                       int32_t filter) {
    S::Procedure scope(hero);
    // A wrong length is only traced; the scan goes on with the direction as given.
    if (std::fabs(std::sqrt(VectorOps::Dot(*direction, *direction)) - 1.0f) > 0.0001f)
        AIModel_Trace("Vantor->fn_vScanForNearbyAutoOrientObject : v_ScanDirection is not normalized.");
    // Ahead is negative local y, so the box runs from the hero out to the range, 5 below him to 2
    // above.
    const MATH_tdst_Vector low{-halfWidth, -range, -5.0f}, high{halfWidth, 0.0f, 2.0f};
    const MATH_tdst_Vector position = Position(hero);
    float bestAngle = kPi;
    MATH_tdst_Vector best{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_COLLineEvtTestBoxLocal_C(hero, 0, &low, &high);
    for (int32_t i = 0; i < AI_EvalFunc_COLLineEvtCountGet_C(0); ++i) {
        const uint32_t flags = Flags(0, i);
        if (!IsSegment(0, i) || !(flags & uint32_t(filter))) continue;
        const MATH_tdst_Vector c = Closest(0, i, position);
        LinesMark(0, c);
        if (flags == kUprightLine) {
            // A column counts only where it rises 2 m above the nearest point.
            AI_EvalFunc_COLLineEvtOrientSet_C(0, i, &C_Up);
            // End 1 is the upper end only because the line was turned upwards just before. With
            // the nearest point at z 1.0 and the top at 2.5, the rise is 1.5 and the column is
            // skipped.
            if (End(0, i, 1).z - c.z < 2.0f) continue;
        }
        MATH_tdst_Vector to = Minus(c, position);
        // Height counts in this distance: a point 3 ahead and 4 below is 5 away and drops out at a
        // range of 5.
        if (std::sqrt(VectorOps::Dot(to, to)) >= range) continue;
        const float angle = AI_EvalFunc_MATHVecAngleAbs_C(&to, direction);
        if (angle < bestAngle && angle < cone) {
            bestAngle = angle;
            // Flattened only after the angle was taken, since the angle is meant on the full
            // direction and this call overwrites it.
            AI_EvalFunc_MATHVecHorizNormalize_C(&to);
            best = to;
        }
    }
    *out = best;
}

// The line vector and hang type are stored only along with an accepted point. When none is found
// they keep their earlier values, so test the returned point against the no-position marker before
// using them.
void Vantor_fn_vFindJumpHangPoint(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, float nearest, float farthest,
                                  float lowest, float highest) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector position = Position(hero), sight = Sight(hero);
    MATH_tdst_Vector best = C_NoPositionVector;
    float bestAngle = 2.0f * kPi;
    const MATH_tdst_Vector low{-0.3f, -farthest, lowest}, high{0.3f, -nearest, highest};
    AI_EvalFunc_COLLineEvtTestBoxLocal_C(hero, 0, &low, &high);
    for (int32_t i = 0; i < AI_EvalFunc_COLLineEvtCountGet_C(0); ++i) {
        const uint32_t flags = Flags(0, i);
        if (!IsSegment(0, i) || !(flags & kLinesGrabLines)) continue;
        const MATH_tdst_Vector v = FacingVector(0, i, sight);
        const MATH_tdst_Vector back = VectorOps::Scale(v, -1.0f);
        // Zero when the hero looks straight against the line's vector.
        const float facing = AI_EvalFunc_MATHVecAngleAbs_C(&sight, &back);
        MATH_tdst_Vector t;
        // The point is computed only once the facing has passed, and t holds a value only when
        // JumpPointOnLine returned true.
        if (!((flags & kAnyAngleJump) || facing < kMaxFacing) || !JumpPointOnLine(position, End(0, i, 0), End(0, i, 1), v, &t))
            continue;
        LinesMark(2, t);
        // The box chose the line, not the point computed on it, so the heights are checked again
        // on t.
        if (t.z < position.z + lowest || t.z > position.z + highest) continue;
        MATH_tdst_Vector e = VectorOps::Flat(Minus(t, position));
        float d = std::sqrt(VectorOps::Dot(e, e));
        // A point straight above or below has no level direction. It gets an angle of 1 radian,
        // which counts as ahead but ranks behind points closer to the sight.
        const float angle = AI_EvalFunc_MATHVecIsNull_C(&e) ? 1.0f : AI_EvalFunc_MATHVecAngleAbs_C(&sight, &e);
        // Points behind the hero get a negative distance, so a negative nearest lets them in: at
        // -0.5 a point 0.3 behind passes.
        if (angle > kLinesHalfPi) d = -d;
        if (CloseJumpOnly(AI_EvalFunc_COLLineEvtOwnerGet_C(0, i)) && t.z <= position.z + 2.75f &&
            (d < -0.5f || d > 0.7f))
            continue;
        // The smallest angle to the sight wins, not the shortest distance; on a tie the earlier
        // line stays.
        if (d < nearest || d > farthest || !(angle < bestAngle)) continue;
        bestAngle = angle;
        best = t;
        S::mv_JumpLineVector(self) = v;
        S::mi_HangType(self) = HangTypeOf(flags);
    }
    // Written on failure too, so an old target does not survive a search that found nothing.
    S::mv_JumpTarget(self) = best;
    *out = best;
}

void Vantor_fn_iFindLineBelow(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    const MATH_tdst_Vector position = Position(hero), sight = Sight(hero);
    // The ray starts 0.1 behind the hero, as ahead is negative local y, and reaches 9 down.
    const MATH_tdst_Vector localStep{0.0f, 0.1f, 0.0f}, drop{0.0f, 0.0f, -9.0f};
    MATH_tdst_Vector step, side;
    AI_EvalFunc_MATHVecTransform_C(hero, &localStep, &step);
    AI_EvalFunc_OBJAxisGetB_C(hero, &side);
    float dropLimit = 9.0f;
    if (LocalRayHits(hero, Plus(position, step), drop)) {
        MATH_tdst_Vector hit;
        AI_EvalFunc_COLRayHitPointGet_C(hero, &hit);
        // Lines under the ground are left out, with 0.1 to spare. With the hero at z 10 and ground
        // at 6 the limit is 4.1: a line at 5.95 passes, one at 5.8 does not.
        dropLimit = position.z - hit.z + 0.1f;
    }
    const MATH_tdst_Vector low{-0.1f, -0.7f, -9.5f}, high{0.1f, 0.5f, 0.5f};
    AI_EvalFunc_COLLineEvtTestBoxLocal_C(hero, 0, &low, &high);
    const MATH_tdst_Vector back = VectorOps::Scale(sight, -1.0f);
    MATH_tdst_Vector best = C_NoPositionVector;
    bool found = false;
    int32_t result = 0;
    for (int32_t i = 0; i < AI_EvalFunc_COLLineEvtCountGet_C(0); ++i) {
        if (!IsSegment(0, i)) continue;
        const uint32_t flags = Flags(0, i);
        const MATH_tdst_Vector e0 = End(0, i, 0), e1 = End(0, i, 1);
        MATH_tdst_Vector p;
        Vantor_fn_vLinePlaneCrossing(hero, &p, &position, &side, &e0, &e1);
        if (AIModel_VecEqual(&p, &C_NoPositionVector)) continue;
        // Takes points from just under 0.5 above the hero down to the drop limit, and of these the
        // highest; at equal height the first one found stays.
        if (!(p.z < position.z + 0.5f) || position.z - p.z > dropLimit || (found && !(p.z > best.z))) continue;
        // A two-sided line stands in with the reversed sight, so the test below passes for it; a
        // one-sided line must really face the hero.
        const MATH_tdst_Vector facing = (flags & kLinesTwoSided) ? back : LineVector(0, i);
        if (!(VectorOps::Dot(back, facing) > 0.0f)) continue;
        const MATH_tdst_Vector to = Minus(p, position);
        MATH_tdst_Vector local;
        AI_EvalFunc_MATHVecToLocal_C(hero, &to, &local);
        LinesMark(2, local);
        // Ahead is negative, so kLowCatch lines may lie up to 0.7 in front and the others only
        // 0.3. A point at local y -0.5 needs one of those flags.
        const float lower = (flags & kLowCatch) ? -0.7f : -0.3f;
        if (local.y < lower || local.y > 0.3f) continue;
        best = p;
        found = true;
        result = int32_t(flags);
    }
    if (found) LinesMark(2, best);
    // The same field that the hang point search fills, so whichever search ran last decides the
    // target.
    S::mv_JumpTarget(self) = best;
    *out = result;
}

// Runs no line test of its own: the caller must have filled the set, and the returned index is
// good only until that set is filled again.
void Vantor_fn_iGetCornerLine(OBJ_tdst_GameObject *hero, int32_t *out, int32_t set, int32_t line) {
    S::Procedure scope(hero);
    *out = -1;
    // End 1 is taken as the corner, so the line must already be turned to finish there.
    const MATH_tdst_Vector corner = End(set, line, 1);
    uint32_t indices[10];
    const int32_t count = AI_EvalFunc_COLLineEvtClosestFind_C(set, &corner, 0.2f, kLinesSegment, int32_t(kLinesGrabLines),
                                                              indices, 10);
    // The search can return the line itself, so a single hit means that nothing continues it.
    if (count < 2) return;
    const MATH_tdst_Vector d = VectorOps::Flat(Minus(End(set, line, 0), corner));
    const MATH_tdst_Vector back = VectorOps::Scale(Sight(hero), -1.0f);
    MATH_tdst_Vector up = C_Up;
    float bestCost = 2.0f * kPi;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t l = int32_t(indices[k]);
        if (l == line) continue;
        // Must come before the ends are read: w has to lead away from the corner for its angle to
        // mean the turn.
        AI_EvalFunc_COLLineEvtChainOrient_C(set, l, line);
        const MATH_tdst_Vector a = End(set, l, 0), b = End(set, l, 1);
        const MATH_tdst_Vector w = VectorOps::Flat(Minus(b, a));
        LinesMark(0, a);
        LinesMark(1, b);
        const float a1 = AI_EvalFunc_MATHVecAngle_C(&d, &w, &up);
        const float a2 = AI_EvalFunc_MATHVecAngle_C(&d, &back, &up);
        // The turn the same way as the hero's back costs its angle, the other way round the rest of the circle.
        const float cost = (a1 < 0.0f) == (a2 < 0.0f) ? std::fabs(a1) : 2.0f * kPi - std::fabs(a1);
        if (cost < bestCost) {
            bestCost = cost;
            *out = l;
        }
    }
}

void Vantor_fn_vGetLedgeHangTarget(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, float reach) {
    S::Procedure scope(hero);
    *out = {0.0f, 0.0f, 0.0f};
    const MATH_tdst_Vector position = Position(hero), sight = Sight(hero);
    MATH_tdst_Vector ahead = VectorOps::Flat(sight);
    AI_EvalFunc_MATHVecHorizNormalize_C(&ahead);
    // Starting 5 below with a height of 9, the upright rectangle covers from 5 under the hero to 4
    // above him.
    const MATH_tdst_Vector origin = Plus(position, {0.0f, 0.0f, -5.0f});
    const MATH_tdst_Vector along = VectorOps::Scale(ahead, reach), height{0.0f, 0.0f, 9.0f};
    AI_EvalFunc_COLLineEvtTestRect_C(hero, 0, &origin, &along, &height);
    const int32_t i = AI_EvalFunc_COLLineEvtNearestGet_C(0, &position, kLinesSegment, int32_t(kLedgeLines));
    // Only the nearest line is judged. If it has a kNoLedge flag the result stays zero, even when
    // a usable ledge lies farther off.
    if (i < 0 || (Flags(0, i) & kNoLedge)) return;
    const MATH_tdst_Vector v = FacingVector(0, i, sight);
    // The line's vector points towards the hero here, so the target lies on his side of the ledge
    // and 2 below it. A nearest point (0,-1,3) with vector (0,1,0) gives (0,-0.7,1).
    if (VectorOps::Dot(v, sight) < 0.0f) *out = Plus(Plus(Closest(0, i, position), v, 0.3f), {0.0f, 0.0f, -2.0f});
}

void Vantor_fn_vGetCornerPoint(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, const MATH_tdst_Vector *a0,
                               const MATH_tdst_Vector *a1, const MATH_tdst_Vector *b0, const MATH_tdst_Vector *b1,
                               const MATH_tdst_Vector *point, const MATH_tdst_Vector *side, float offset) {
    S::Procedure scope(hero);
    MATH_tdst_Vector u = VectorOps::Flat(Minus(*a1, *a0)), w = VectorOps::Flat(Minus(*b1, *b0));
    const float angle = AI_EvalFunc_MATHVecAngleAbs_C(&u, &w);
    // Lines running the same way or opposite ways meet nowhere: the end of line A stands for the corner.
    if (angle < VectorOps::kOneDegree || angle > kPi - VectorOps::kOneDegree) {
        *out = *a1;
        return;
    }
    MATH_tdst_Vector up = C_Up, normal, crossing = *point;
    // The level direction of line B turned by a quarter circle is the normal of the upright plane
    // through B. Line A's direction, started at the given point, is cut with that plane.
    AI_EvalFunc_MATHVecRotate_C(&w, &up, kLinesHalfPi, &normal);
    AI_EvalFunc_MATHLinePlaneIntersect_C(point, b0, &normal, &u, &crossing);
    // Unit length is needed from here on, so that the offset below is a true distance.
    AI_EvalFunc_MATHVecNormalize_C(&u, &u);
    // The side B runs to decides the sign: with offset 0.5, u (1,0,0) and a crossing at x 2, the
    // point moves to 1.5 when B runs towards the side vector, else to 2.5.
    crossing = Plus(crossing, u, VectorOps::Dot(w, *side) > 0.0f ? -offset : offset);
    // The work above used level directions, so the point is brought back onto line A itself, slope
    // included.
    AI_EvalFunc_MATHPointToLineVec_C(&crossing, a0, a1, out);
}

// Needs mv_JumpTarget set by an earlier search, and refills set 0, so line indices kept from that
// search no longer apply.
void Vantor_fn_oGetLineOwnerAtJumpTarget(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject **owner) {
    S::Procedure scope(hero);
    *owner = nullptr;
    const MATH_tdst_Vector target = S::mv_JumpTarget(Self());
    AI_EvalFunc_COLLineEvtTest_C(hero, 0, &target, 0.2f);
    const int32_t i = AI_EvalFunc_COLLineEvtNearestGet_C(0, &target, kLinesSegment, int32_t(kLinesGrabLines));
    if (i < 0) return;
    const MATH_tdst_Vector c = Closest(0, i, target);
    // Each axis is checked by itself, so a point off by 0.09 on all three still passes, though it
    // is about 0.16 away.
    if (std::fabs(c.x - target.x) <= 0.1f && std::fabs(c.y - target.y) <= 0.1f && std::fabs(c.z - target.z) <= 0.1f)
        *owner = AI_EvalFunc_COLLineEvtOwnerGet_C(0, i);
}
