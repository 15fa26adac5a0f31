// The rings of slots around the combat manager's two layout targets. Slot i
// of a ring of n covers the sector starting at the ring's phase + i x 2 pi / n
// (counter-clockwise from +x); its marker stands in the middle of the
// sector at the base distance plus a quarter of the length, pulled onto
// walkable grid cells. Each slot's two probe rays are cast on one frame of
// the manager's 16-frame cycle each, so the probes of both rings spread over
// the cycle. Angles are worked in double precision so that an actor on a
// sector's start edge gets that sector.
#include "logic/combat/MatrixLayout.h"

#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgrWords.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

namespace {

using namespace CombatMgrWords;

constexpr double kTwoPi = 6.283185307179586;
constexpr int32_t kMostSlots = 4;
// The probes start kCentreHeight above the target's origin. Markers of blocked slots are raised by
// kBlockedHeight above that before they are snapped to the grid.
constexpr float kCentreHeight = 1.0f, kBlockedHeight = 3.0f, kDropHeight = 2.0f, kWallGap = 2.0f;
// Seconds measured against a slot's stamp. The order matters: a fighter's hold ends at 5 in
// PlaceActor, well before BuildSlots clears any occupant at 10.
constexpr float kBlockHold = 1.0f, kFighterHold = 5.0f, kFreeAfter = 10.0f;
constexpr int32_t kTargetZoneFlag = 32, kSpecialBits = 0x18, kSpecialCell = 16, kUnreachableCell = 32;
constexpr float kFirstStep = 1.415f, kStep = 0.5f, kFarthestStep = 4.0f, kShortestOffGrid = 2.25f;
constexpr float kMatrixLayoutNearest = 1.25f;
constexpr float kInfinite = 2147483648.0f;

MATH_tdst_Vector MatrixLayoutUp(MATH_tdst_Vector a, float h) { return {a.x, a.y, a.z + h}; }
MATH_tdst_Vector MatrixLayoutTurned(double angle) {
    const double a = std::fmod(angle, kTwoPi);
    return {float(std::cos(a)), float(std::sin(a)), 0.0f};
}
// The horizontal unit vector from a to b, the null vector when b is above a.
MATH_tdst_Vector MatrixLayoutTowards(MATH_tdst_Vector a, MATH_tdst_Vector b) {
    const float dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
    return length > 0.0f ? MATH_tdst_Vector{dx / length, dy / length, 0.0f} : MATH_tdst_Vector{};
}

// True when both bits 8 and 16 are set, as in 24 or 25, or when the value is exactly 16. Neither 8
// nor 17 qualifies.
bool Special(int32_t cell) { return (cell & kSpecialBits) == kSpecialBits || cell == kSpecialCell; }
// Compares whole cell values, not bits, so an additional bit on a walkable cell makes it
// unwalkable.
bool Walkable(int32_t cell) { return cell == 0 || cell == 8 || cell == 14; }

float &Stamp(int32_t target, int32_t slot) { return SlotsCombatMgr::mt_SlotStamp(Self(), slot, 0, target); }
bool Older(float stamp, float seconds) { return AI_EvalFunc_TIMEElapsed_C(stamp, seconds) != 0; }

// Occupant and stamp are written together because each hold time is counted from the moment the
// occupant was set. Blocking a slot uses the same path, with the blocking marker as occupant, and
// so replaces a fighter holding it.
void MatrixLayoutHold(int32_t target, int32_t slot, uint32_t occupant) {
    Occupant(target, slot) = occupant;
    Stamp(target, slot) = AI_EvalFunc_TIMEGet_C();
}

// Whether the object is a fighter holding a slot of the target's ring.
bool HoldsSlot(int32_t target, uint32_t object) {
    // The blocking marker is stored as an occupant too, so without this test it would pass for a
    // fighter.
    if (object == SlotsCombatMgr::mo_BlockedSlotMarker(Self())) return false;
    for (int32_t slot = 0; slot < BuiltSlots(target); ++slot)
        if (Occupant(target, slot) == object) return true;
    return false;
}

// Casts the probe when its frame of the cycle has come; the results stay in the manager's words.
void MatrixLayoutProbe(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *target, int32_t m, int32_t i, int32_t ray,
           MATH_tdst_Vector from, MATH_tdst_Vector reach) {
    int32_t due = -1;
    CombatMgr_fn_iGetSlotDebugId(manager, &due, m, i, ray);
    // Off its frame the probe leaves the previous hit, point and normal in place, and ProbedMarker
    // goes on working with them.
    if (SlotsCombatMgr::mi_FrameCycle(Self()) != due) return;
    OBJ_tdst_GameObject *hit = AI_EvalFunc_COLRayCast_C(target, &from, &reach, -1, 0, 0, 1);
    // The probes look for walls and ground: a fighter of the ring on the way is neither, else one walking
    // into his slot would block it with his own body and be sent to the next.
    if (hit && HoldsSlot(m, AIModel_Ref(hit))) hit = nullptr;
    // A miss clears the hit word but not the stored point, so the last ground point can still be
    // read after the ground is lost.
    SlotsCombatMgr::mt_RayHit(Self(), ray, i, m) = hit ? AIModel_Ref(hit) : 0;
    if (!hit) return;
    AI_EvalFunc_COLRayHitPointGet_C(target, &SlotsCombatMgr::mt_RayPoint(Self(), ray, i, m));
    AI_EvalFunc_COLRayHitNormalGet_C(target, &SlotsCombatMgr::mt_RaySecond(Self(), ray, i, m));
}

// Where the probes put the slot's marker, blocking the slot when they find no room.
MATH_tdst_Vector ProbedMarker(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *target, int32_t m, int32_t i,
                              MATH_tdst_Vector centre, MATH_tdst_Vector middle, MATH_tdst_Vector edge, float radius,
                              MATH_tdst_Vector marker) {
    const uint32_t blocking = SlotsCombatMgr::mo_BlockedSlotMarker(Self());
    const MATH_tdst_Vector mid = VectorOps::Add(centre, VectorOps::Scale(middle, radius));
    MatrixLayoutProbe(manager, target, m, i, 0, centre, VectorOps::Scale(middle, radius));
    // The downward ray starts at the middle of the slot and is tried just while no wall is stored.
    // Behind a wall the ground result is therefore an old one, which is why the wall is judged
    // first below.
    if (!SlotsCombatMgr::mt_RayHit(Self(), 0, i, m)) MatrixLayoutProbe(manager, target, m, i, 1, mid, {0.0f, 0.0f, -kDropHeight});
    const bool wall = SlotsCombatMgr::mt_RayHit(Self(), 0, i, m) != 0, ground = SlotsCombatMgr::mt_RayHit(Self(), 1, i, m) != 0;
    const MATH_tdst_Vector wallPoint = SlotsCombatMgr::mt_RayPoint(Self(), 0, i, m);
    const MATH_tdst_Vector groundPoint = SlotsCombatMgr::mt_RayPoint(Self(), 1, i, m);
    const uint32_t occupant = Occupant(m, i);
    const float stamp = Stamp(m, i);
    if (wall) {
        // The ray ran one unit above the target's origin, so the hit is lowered by the same amount
        // to bring the marker back to that level.
        const MATH_tdst_Vector lowered = MatrixLayoutUp(wallPoint, -kCentreHeight);
        // The distance includes that one-unit drop. A wall 1.5 away gives about 1.80 and blocks
        // the slot; one 2 away gives about 2.24 and leaves room.
        if (VectorOps::Distance(centre, lowered) < kWallGap) {
            MatrixLayoutHold(m, i, blocking);
            marker = MatrixLayoutUp(mid, kBlockedHeight);
        } else if (!(occupant == blocking && !Older(stamp, kBlockHold))) {
            marker = VectorOps::Add(lowered, VectorOps::Scale(middle, -1.0f));
        }
    } else if (ground) {
        marker = groundPoint;
    } else if (occupant == blocking) {
        if (Older(stamp, kBlockHold)) {
            // With neither wall nor ground the block is renewed after each second, which holds off
            // the ten-second release in BuildSlots until ground is found again.
            Stamp(m, i) = AI_EvalFunc_TIMEGet_C();
            marker = groundPoint;
        }
    } else if (Older(stamp, kFighterHold)) {
        MatrixLayoutHold(m, i, blocking);
        marker = MatrixLayoutUp(groundPoint, kDropHeight);
    }
    // Comes last so that it overrides whatever the branches above chose: a blocked slot's marker
    // is raised over the sector's start edge instead of its middle.
    if (Occupant(m, i) == blocking) marker = MatrixLayoutUp(VectorOps::Add(centre, VectorOps::Scale(edge, radius)), kBlockedHeight);
    return marker;
}

} // namespace

float MatrixLayout_AdvancePhase(int32_t index) {
    float &phase = SlotsCombatMgr::mt_Phase(Self(), 0, index);
    // The speed is in turns per second. At 0.25 with a frame of 0.04 seconds the ring turns 0.01
    // of a circle, about 0.063 radians. The remainder keeps the phase within one turn so that it
    // does not lose precision as it grows.
    const double turned = double(SlotsCombatMgr::mt_AngularSpeed(Self(), 0, index)) * kTwoPi * AI_EvalFunc_TIMEGetDt_C() + phase;
    phase = float(std::fmod(turned, kTwoPi));
    return phase;
}

// Returns the target's index, or -1 when the target does not resolve or the array is full. A
// target already listed gets its index back and its ring is not rebuilt; a new one takes the first
// zero entry and gets a ring from the manager's default values.
void MatrixLayout_fn_AddTarget(OBJ_tdst_GameObject *manager, uint32_t target, int32_t *index) {
    SlotsCombatMgr::Procedure scope(manager);
    *index = -1;
    if (!AIModel_ResolveRef(target)) {
        AIModel_Trace("Invalid Actor");
        return;
    }
    *index = TargetIndex(target);
    if (*index >= 0) return;
    for (int32_t i = 0; i < kTargets && *index < 0; ++i)
        if (SlotsCombatMgr::mt_Targets(Self(), i) == 0) {
            SlotsCombatMgr::mt_Targets(Self(), i) = target;
            *index = i;
        }
    if (*index < 0) {
        AIModel_Trace("No more place in array");
        return;
    }
    const float phase = MatrixLayout_AdvancePhase(*index);
    MatrixLayout_fn_BuildSlots(manager, *index, 0, SlotsCombatMgr::mt_RingCapacity(Self(), 0), SlotsCombatMgr::mt_BaseDistance(Self(), 0),
                               SlotsCombatMgr::mt_LayoutLength(Self(), 0), phase);
}

void MatrixLayout_fn_BuildSlots(OBJ_tdst_GameObject *manager, int32_t m, int32_t a, int32_t n, float b, float c,
                                float x) {
    SlotsCombatMgr::Procedure scope(manager);
    if (m < 0 || m >= kTargets || a != 0) {
        AIModel_Trace("MatrixLayout: Invalid Layout index");
        return;
    }
    // The per-slot words are indexed up to this limit, so a larger request is cut to 4 and the cut
    // count is what gets stored.
    if (n > kMostSlots) {
        AIModel_Trace("AI Error: Too many slots in the layout");
        n = kMostSlots;
    }
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(SlotsCombatMgr::mt_Targets(Self(), m));
    if (target && n > 0) {
        const MATH_tdst_Vector centre = MatrixLayoutUp(PositionOf(target), kCentreHeight);
        // Flag 32 is off while the probes are cast from the target's centre, and the saved flags
        // go back after the loop. A return added in between would leave the target changed.
        const int32_t zoneFlags = AI_EvalFunc_COLZoneFlagsGet_C(target);
        AI_EvalFunc_COLZoneFlagsSetMask_C(target, 0, kTargetZoneFlag);
        const double sector = kTwoPi / n;
        // The markers' distance: a base of 2 and a length of 2 give 2.5. With four slots each
        // sector is about 1.571 radians.
        const float radius = b + 0.25f * c;
        const uint32_t blocking = SlotsCombatMgr::mo_BlockedSlotMarker(Self());
        const bool special = Special(SlotsCombatMgr::mi_TargetCellValue(Self(), m));
        for (int32_t i = 0; i < n; ++i) {
            const MATH_tdst_Vector edge = MatrixLayoutTurned(x + i * sector), middle = MatrixLayoutTurned(x + (i + 0.5) * sector);
            const MATH_tdst_Vector mid = VectorOps::Add(centre, VectorOps::Scale(middle, radius));
            // Stored as a direction of length 1, not as a position.
            SlotsCombatMgr::mt_SlotEdge(Self(), i, a, m) = edge;
            OBJ_tdst_GameObject *markerObject = AIModel_ResolveRef(SlotsCombatMgr::mt_Markers(Self(), i, m));
            // Starts from the marker's present position, which ProbedMarker returns unchanged when
            // it finds no reason to move it.
            MATH_tdst_Vector marker = PositionOf(markerObject);
            if (special) {
                // On a special cell every slot is to be blocked, but an occupant stamped within
                // the last second is not replaced here. The snap below can still block the slot at
                // once if it fails.
                if (Occupant(m, i) == blocking || Older(Stamp(m, i), kBlockHold)) MatrixLayoutHold(m, i, blocking);
                marker = MatrixLayoutUp(mid, kBlockedHeight);
            } else {
                marker = ProbedMarker(manager, target, m, i, centre, middle, edge, radius, marker);
            }
            int32_t snapped = 0;
            MatrixLayout_fn_SnapMarker(manager, &centre, &marker, &snapped);
            // A marker with no usable grid cell blocks its slot whoever holds it, and the stamp
            // starts again on each build for which this lasts.
            if (!snapped) {
                MatrixLayoutHold(m, i, blocking);
                marker = MatrixLayoutUp(mid, kBlockedHeight);
            } else if (Older(Stamp(m, i), kFreeAfter)) {
                Occupant(m, i) = 0;
            }
            if (markerObject) AI_EvalFunc_OBJPosSet_C(markerObject, &marker);
        }
        AI_EvalFunc_COLZoneFlagsSet_C(target, zoneFlags);
    }
    if (c <= 0.0f) AIModel_Trace("Invalid Segment length");
    // Stored even when the target does not resolve or the length is not positive, so later queries
    // see the values of the last call that had a valid index.
    SlotsCombatMgr::mt_BaseDist(Self(), a, m) = b;
    SlotsCombatMgr::mt_LayoutLen(Self(), a, m) = c;
    SlotsCombatMgr::mt_RingSlotCount(Self(), a, m) = n;
}

void MatrixLayout_fn_SnapMarker(OBJ_tdst_GameObject *manager, const MATH_tdst_Vector *centre,
                                MATH_tdst_Vector *marker, int32_t *ok) {
    SlotsCombatMgr::Procedure scope(manager);
    *ok = 0;
    // The full distance, height included, while the walk below is horizontal. A marker 2.5 out and
    // 3 up gives about 3.9, and the snapped point ends at the centre's height.
    const float d = VectorOps::Distance(*centre, *marker);
    // ok is still 0 on these returns and marker is untouched. Without a grid, BuildSlots therefore
    // blocks every slot of the ring.
    if (AI_EvalFunc_GRIDCountGet_C() <= 0 || !AI_EvalFunc_GRIDPosIsOnGrid_C(centre) || d == 0.0f) return;
    if ((AI_EvalFunc_GRIDCellGet_C(centre) & kSpecialBits) == kSpecialBits) return;
    const MATH_tdst_Vector direction = MatrixLayoutTowards(*centre, *marker);
    float s = kFirstStep;
    bool walked = false;
    // Samples the line at 1.415, 1.915, 2.415 and so on, ending past the marker, at an obstacle,
    // or at the first sample of 4 or more, which is 4.415. A marker nearer than 1.415 is not
    // sampled at all.
    while (d >= kFirstStep && s <= d) {
        const MATH_tdst_Vector point = VectorOps::Add(*centre, VectorOps::Scale(direction, s));
        if (!AI_EvalFunc_GRIDPosIsOnGrid_C(&point)) {
            // Leaving the grid is accepted from the 2.415 sample on, after walkable ground; at
            // 1.415 or 1.915 the snap fails.
            if (walked && s >= kShortestOffGrid) break;
            return;
        }
        if (!Walkable(AI_EvalFunc_GRIDCellGet_C(&point))) {
            // An unwalkable cell ends the walk if an earlier sample was walkable. If it is the
            // first sample there is no room next to the target and the snap fails.
            if (walked) break;
            return;
        }
        walked = true;
        if (s >= kFarthestStep) break;
        s += kStep;
    }
    // Steps back half a unit from where the walk ended. With d = 3, an obstacle at 2.415 gives
    // 1.915, while a clear line runs on to s = 3.415 and gives 2.5.
    const float final = s < d ? std::fmax(s - kStep, kMatrixLayoutNearest) : d - kStep;
    *marker = VectorOps::Add(*centre, VectorOps::Scale(direction, final));
    *ok = AI_EvalFunc_GRIDCellGet_C(marker) != kUnreachableCell;
}

// Reports 0 when some slot is free or already held by the actor. Blocked slots count as taken,
// since their occupant is not zero. A bad index or layout, or a ring without slots, reports 1.
void LayoutMatrix_IsFull(OBJ_tdst_GameObject *manager, int32_t index, int32_t layout, uint32_t actor, int32_t *out) {
    SlotsCombatMgr::Procedure scope(manager);
    *out = 1;
    // An actor that does not resolve is traced but does not stop the search.
    if (!AIModel_ResolveRef(actor)) AIModel_Trace("LayoutMatrix_IsFull: Invalid Actor");
    if (index < 0 || index >= kTargets) {
        AIModel_Trace("Invalid Actor index");
        return;
    }
    if (layout != 0) {
        AIModel_Trace("Invalid Layout index");
        return;
    }
    if (SlotsCombatMgr::mt_RingSlotCount(Self(), 0, index) > kMostSlots) AIModel_Trace("AI Error: Too many slots in the layout");
    for (int32_t slot = 0; slot < BuiltSlots(index); ++slot) {
        const uint32_t occupant = Occupant(index, slot);
        if (occupant == 0 || occupant == actor) {
            *out = 0;
            return;
        }
    }
}

// Gives 0, the one layout in use, when the ring has room for the actor, and -1 when it is full,
// was never given a length or the index is out of range.
void GetBestLayoutFromActor(OBJ_tdst_GameObject *manager, int32_t index, uint32_t actor, int32_t *out) {
    SlotsCombatMgr::Procedure scope(manager);
    *out = -1;
    if (!AIModel_ResolveRef(actor)) AIModel_Trace("GetBestLayoutFromActor: Invalid Actor");
    if (index < 0 || index >= kTargets || SlotsCombatMgr::mt_LayoutLen(Self(), 0, index) == 0.0f) return;
    int32_t full = 1;
    LayoutMatrix_IsFull(manager, index, 0, actor, &full);
    if (!full) *out = 0;
}

void MatrixLayout_fn_CountOthers(OBJ_tdst_GameObject *manager, uint32_t target, uint32_t actor, int32_t *out) {
    SlotsCombatMgr::Procedure scope(manager);
    *out = 0;
    const int32_t index = TargetIndex(target);
    if (index < 0) return;
    const uint32_t blocking = SlotsCombatMgr::mo_BlockedSlotMarker(Self());
    for (int32_t slot = 0; slot < BuiltSlots(index); ++slot) {
        const uint32_t occupant = Occupant(index, slot);
        // Blocked slots hold the blocking marker, which is not a fighter and must not be counted.
        if (occupant != 0 && occupant != blocking && occupant != actor) ++*out;
    }
}

namespace {

// The slot a walk from K stops at (the first free one, or the last visited after n steps) and the occupied
// slots it passed.
struct Walk {
    int32_t slot, occupied;
};
// Step -1 walks clockwise and 1 counter-clockwise. With n = 4 and slots 0 and 3 taken, a walk from
// 0 to the left passes both and stops at 2 with occupied 2; to the right it stops at 1 with
// occupied 1.
Walk WalkFrom(int32_t m, int32_t k, int32_t n, int32_t step) {
    Walk walk{k, 0};
    for (int32_t visited = 0; visited < n; ++visited) {
        // The remainder of a negative number is negative, so n is added and the remainder taken
        // again: from 0 one step to the left gives -1, then 3.
        walk.slot = ((k + step * visited) % n + n) % n;
        if (Occupant(m, walk.slot) == 0) return walk;
        ++walk.occupied;
    }
    return walk;
}

bool SlotOk(int32_t slot, int32_t n, const char *trace) {
    if (slot >= 0 && slot < n) return true;
    AIModel_Trace(trace);
    return false;
}

} // namespace

// Finds or keeps a slot for the actor and writes the results chosen by flags into the manager's
// words, where the caller reads them. The slot is taken even when flags asks for nothing.
void MatrixLayout_fn_PlaceActor(OBJ_tdst_GameObject *manager, uint32_t target, uint32_t actor, int32_t flags) {
    SlotsCombatMgr::Procedure scope(manager);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *targetObject = AIModel_ResolveRef(target);
    if (!targetObject) AIModel_Trace("AI Error: Invalid Actor to search for");
    MATH_tdst_Vector p = PositionOf(AIModel_ResolveRef(actor));
    const int32_t m = TargetIndex(target);
    int32_t others = 0, a = -1;
    MatrixLayout_fn_CountOthers(manager, target, actor, &others);
    // A result of 0 means that a slot is free or the actor's own, so the walks further down have a
    // slot to end on.
    if (m >= 0) GetBestLayoutFromActor(manager, m, actor, &a);
    const int32_t n = m >= 0 ? BuiltSlots(m) : 0;
    if (m >= 0 && n < 1) AIModel_Trace("MatrixLayout: No slot built");
    if (m < 0 || a < 0 || n < 1) {
        // The layout word is the sign of failure. The other result words keep the values of an
        // earlier call.
        if (flags & MatrixLayout_C_Layout) SlotsCombatMgr::mi_PlaceLayout(self) = -1;
        return;
    }
    const MATH_tdst_Vector targetPosition = PositionOf(targetObject);
    const MATH_tdst_Vector direction = MatrixLayoutTowards(targetPosition, p);
    const double sector = kTwoPi / n;
    // The arc cosine covers just half a turn, so directions with negative y are mirrored: (0, -1)
    // gives 1.571 and then 4.712. The clamp is needed because rounding can push the cosine past 1,
    // where acos has no result.
    double d = std::acos(std::fmax(-1.0, std::fmin(1.0, double(direction.x))));
    if (-direction.y > 0.0f) d = kTwoPi - d;
    // From here the angle is counted from the start edge of slot 0 and brought back into the range
    // from zero upwards.
    d -= SlotsCombatMgr::mt_Phase(self, 0, m);
    if (d < 0.0) d += kTwoPi;
    // How far the actor stands into his sector. With four slots and d = 2.0, h is about 0.429 and
    // he is in slot 1.
    const double h = std::fmod(d, sector);

    int32_t k = -1;
    for (int32_t slot = 0; slot < n && k < 0; ++slot) {
        if (Occupant(m, slot) != actor) continue;
        // A hold younger than five seconds is kept. An older one is cleared before the walks, so
        // his former slot is open to him again on equal terms.
        if (!Older(Stamp(m, slot), kFighterHold))
            k = slot;
        else
            Occupant(m, slot) = 0;
    }
    const bool kept = k >= 0;
    if (!kept) {
        // d - h is a whole number of sectors except for rounding error, so it is rounded and not
        // cut, which could drop it one slot. The remainder maps a full turn, quotient n, to slot
        // 0.
        k = int32_t(std::nearbyint((d - h) / sector)) % n;
        const Walk left = WalkFrom(m, k, n, -1), right = WalkFrom(m, k, n, 1);
        if (!SlotOk(left.slot, n, "MatrixLayout: Invalid Left Slot Index") ||
            !SlotOk(right.slot, n, "MatrixLayout: Invalid Right Slot Index"))
            return;
        k = left.slot;
        // The direction that passes fewer occupied slots wins. If the actor's own sector is free
        // both walks stop there at once.
        if (right.occupied < left.occupied) {
            k = right.slot;
        } else if (right.occupied == left.occupied && left.slot != right.slot) {
            const MATH_tdst_Vector leftEdge = SlotsCombatMgr::mt_SlotEdge(self, left.slot, 0, m);
            const MATH_tdst_Vector rightEdge = SlotsCombatMgr::mt_SlotEdge(self, right.slot, 0, m);
            if (VectorOps::Distance(leftEdge, p) > VectorOps::Distance(rightEdge, p)) k = right.slot;
        }
        if (!SlotOk(k, n, "MatrixLayout: Invalid Slot 1 Index")) return;
    }
    const int32_t next = (k + 1) % n;
    if (SlotsCombatMgr::mi_DebugDraw(self)) {
        CombatMgr_fn_DebugShowSlot(manager, m, a, k, 0, 0);
        CombatMgr_fn_DebugShowSlot(manager, m, a, next, 0, 0);
    }
    if (flags & MatrixLayout_C_Marker) {
        const MATH_tdst_Vector marker = PositionOf(AIModel_ResolveRef(SlotsCombatMgr::mt_Markers(self, k, m)));
        SlotsCombatMgr::mv_PlaceMarker(self) = marker;
        SlotsCombatMgr::mv_PlaceMarkerCopy(self) = marker;
    }
    if (flags & MatrixLayout_C_Slots) {
        SlotsCombatMgr::mi_PlaceSlot(self) = k;
        SlotsCombatMgr::mi_PlaceNextSlot(self) = next;
    }
    if (flags & MatrixLayout_C_Radial) {
        // Puts the actor at the target's height so that the distance to the target is a horizontal
        // one.
        p.z = targetPosition.z;
        const float length = SlotsCombatMgr::mt_LayoutLen(self, a, m);
        if (length == 0.0f) AIModel_Trace("Bad Layout Len");
        if (sector == 0.0) AIModel_Trace("Bad Angle Size");
        // The share of the sector behind the actor, 0.429 / 1.571 or about 0.27 in the case above.
        // It stays 0 until at least two other fighters hold slots.
        const float fraction = others > 1 ? float(h / sector) : 0.0f;
        // Reads the saved marker, so the marker block must run first. Without the marker flag this
        // measures against the marker of an earlier call. Distances of 3 to the target and 1 to
        // the marker with length 2 give 2.
        const float radial = (VectorOps::Distance(p, targetPosition) - VectorOps::Distance(p, SlotsCombatMgr::mv_PlaceMarker(self))) / (0.5f * length);
        // A zero length makes the division above infinite or undefined. These tests just trace it;
        // the values are stored all the same.
        if (!std::isfinite(fraction) || fraction == kInfinite) AIModel_Trace("Infinite Angle number");
        if (!std::isfinite(radial) || radial == kInfinite) AIModel_Trace("Infinite Dist number");
        SlotsCombatMgr::mf_PlaceFraction(self) = fraction;
        SlotsCombatMgr::mf_PlaceRadial(self) = radial;
    }
    if (flags & MatrixLayout_C_Angular) SlotsCombatMgr::mf_PlaceAngular(self) = others > 1 ? float(d - k * sector - 0.5) : 0.0f;
    if (flags & MatrixLayout_C_Layout) SlotsCombatMgr::mi_PlaceLayout(self) = a;
    // A kept slot is not stamped again, so a hold ends five seconds after it was taken and the
    // actor then chooses anew from where he stands.
    if (kept) return;
    float &engaged = SlotsCombatMgr::mt_EngageTime(self, m);
    // Set while it is still 0, so it keeps the time of the first placement around this target and
    // later ones do not move it.
    if (engaged == 0.0f) engaged = AI_EvalFunc_TIMEGet_C();
    MatrixLayoutHold(m, k, actor);
}
