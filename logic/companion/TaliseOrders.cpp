// The companion's orders and interaction points: where she is sent, the five
// slots through which placed points pull her around, the choice among them,
// the release of finished points, and the grid path every order ends with.
#include <cstdio>

#include "ai/AIinterp.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/companion/Talise.h"
#include "logic/companion/TaliseEntry.h"
#include "logic/companion/TaliseShared.h"

using namespace Talise;

namespace {

// The point limit fixes the room PlanPathTo claims in mv_PathPoints, three words a point, and is
// also the upper bound for indexes into it.
constexpr int32_t kSlots = 5, kOrdersMovementTrack = 2, kOrdersMostPoints = 99;
// The last value is compared with a squared distance, so it stands for about 1.41 in length.
constexpr float kWalkArrival = 0.5f, kRunArrival = 1.0f, kRunStopShort = 2.5f, kNearEnd2 = 2.0f;
constexpr const char *kUnknownInteraction = "Talise : Unknown interaction type";
// The enumerators only label the trace line; no order is chosen by them.
enum Order { kTeleport, kInteraction, kWalk, kRun };

// The goal and interaction target are read at the time of the call, so the text depends on where
// an order traces. RequestInteraction does it before storing its target and therefore shows 0
// there.
void TraceOrder(Order order, uint32_t target) {
    char text[96];
    std::snprintf(text, sizeof text, "Talise : order %d target %08x goal %08x interaction %08x", int(order), target,
                  S::mo_Goal(Self()), S::mo_InteractionTarget(Self()));
    AIModel_Trace(text);
}

// Steps 3 and 4 of an interaction request: an unresolvable goal takes the
// interaction target, and the path leads to the target when there is one.
void FinishInteraction() {
    AI_tdst_Instance *self = Self();
    // With neither a goal nor a target the goal becomes 0 and no path is planned. A goal without a
    // target is kept, but nothing plans a path to it here.
    if (!AIModel_ResolveRef(S::mo_Goal(self))) S::mo_Goal(self) = S::mo_InteractionTarget(self);
    if (S::mo_InteractionTarget(self)) PlanPathToObject(S::mo_InteractionTarget(self));
}

// The object becomes the interaction target when its model allows it, else the trace.
void TakeInteractionTarget(uint32_t target) {
    // A refused object leaves the field as it was. The caller clears it beforehand, so
    // FinishInteraction then finds no target and plans no path.
    if (IsInteractionModel(AIModel_ResolveRef(target)))
        S::mo_InteractionTarget(Self()) = target;
    else
        AIModel_Trace(kUnknownInteraction);
}

// Teleport steps 2 to 4: action 1, her position and zone offset at the goal's, her facing along its sight.
void PlaceAtGoal() {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *me = Me();
    AI_EvalFunc_ACTActionSetEx_C(me, 1, 1, 80, 0);
    OBJ_tdst_GameObject *goal = AIModel_ResolveRef(S::mo_Goal(self));
    const Vec at = Position(goal);
    AI_EvalFunc_OBJPosSet_C(me, &at);
    AI_EvalFunc_COLZoneOffsetSet_C(me, &at);
    // RayTo starts from mv_LastPosition, so it must move with her; otherwise a ray cast right
    // after the teleport would start at the old place.
    S::mv_LastPosition(self) = at;
    // Used when the goal does not resolve: she then faces along +y.
    Vec sight{0.0f, 1.0f, 0.0f};
    if (goal) AI_EvalFunc_OBJSightGet_C(goal, &sight);
    Orient(sight);
}

// The common start of a teleport: run flags cleared or set, the goal, no path, no alert.
void StartTeleport(uint32_t target) {
    // Must run before PlaceAtGoal, which reads the goal stored here. The callers set the walk or
    // run flags themselves.
    AI_tdst_Instance *self = Self();
    S::mo_Goal(self) = target;
    S::mo_InteractionTarget(self) = 0;
    S::mi_PathIndex(self) = -1;
    S::mf_AlertTime(self) = 0.0f;
}

// Opens no scope and writes no trace, because both the direct order and a point of kind 0 use it.
// Its caller must already have opened the scope.
void ServeWalk(uint32_t destination) {
    AI_tdst_Instance *self = Self();
    WalkFlags();
    S::mf_ArrivalDistance(self) = kWalkArrival;
    S::mo_Goal(self) = destination;
    S::mo_InteractionTarget(self) = 0;
    PlanPathToObject(destination);
}

void ServeRun(uint32_t destination) {
    AI_tdst_Instance *self = Self();
    RunFlags();
    S::mf_ArrivalDistance(self) = kRunArrival;
    S::mo_Goal(self) = destination;
    S::mo_InteractionTarget(self) = 0;
    PlanPathToObject(destination);
}

// The index is not checked here; the caller must keep it within the stored path.
int32_t CellUnder(int32_t index) {
    const Vec point = S::mv_PathPoints(Self(), index);
    return AI_EvalFunc_GRIDCellGet_C(&point);
}

// A horizontal ray from 0.75 m above her to the point.
OBJ_tdst_GameObject *RayTo(const Vec &point) {
    const Vec from = S::mv_LastPosition(Self());
    const Vec origin{from.x, from.y, from.z + 0.75f};
    // The reach has no height, so the ray stays level and ends above or below the point, at the
    // horizontal distance. How high the point lies does not matter.
    const Vec reach{point.x - from.x, point.y - from.y, 0.0f};
    return AI_EvalFunc_COLRayCast_C(Me(), &origin, &reach, -1, 0, 0, 1);
}

} // namespace

void Talise_fn_OrderWalkTo(OBJ_tdst_GameObject *companion, uint32_t target) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    ServeWalk(target);
    TraceOrder(kWalk, target);
}

void Talise_fn_OrderRunToMainActor(OBJ_tdst_GameObject *companion) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    const uint32_t hero = Value(K_Hero);
    ServeRun(hero);
    TraceOrder(kRun, hero);
}

void Talise_fn_RequestInteraction(OBJ_tdst_GameObject *companion, uint32_t target) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    WalkFlags();
    S::mo_Goal(self) = target;
    S::mf_ArrivalDistance(self) = kWalkArrival;
    S::mo_InteractionTarget(self) = 0;
    TraceOrder(kInteraction, target);
    if (target) {
        // A refused object stays her goal and the walk flags stay set, but the return comes before
        // any path is planned. A target of 0 skips this test and goes to FinishInteraction.
        if (!IsInteractionModel(AIModel_ResolveRef(target))) {
            AIModel_Trace(kUnknownInteraction);
            return;
        }
        S::mo_InteractionTarget(self) = target;
    }
    FinishInteraction();
}

void Talise_fn_OrderTeleportTo(OBJ_tdst_GameObject *companion, uint32_t target) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    WalkFlags();
    StartTeleport(target);
    PlaceAtGoal();
    S::mi_SkipFrame(self) = 1;
    // Planned only after she has been placed, since PlanPathTo starts from the object's present
    // position.
    PlanPathToObject(target);
    TraceOrder(kTeleport, target);
}

// Works in two steps: every point in a slot is marked done, then the release empties the slots and
// resets the marks. Her goal and path are not touched; the next slot update chooses what follows.
void Talise_fn_ClearOrders(OBJ_tdst_GameObject *companion) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    for (int32_t i = 0; i < kSlots; ++i)
        if (AI_tdst_Instance *point = PointVars(S::mo_InteractionSlots(Self(), i))) P::mi_PointDone(point) = 1;
    int32_t released = 0;
    Talise_fn_ReleaseReservedObjects(companion, &released);
}

void Talise_fn_ReleaseReservedObjects(OBJ_tdst_GameObject *companion, int32_t *released) {
    if (Talise_IsAbsent(companion)) {
        *released = 0;
        return;
    }
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    *released = 0;
    for (int32_t i = 0; i < kSlots; ++i) {
        AI_tdst_Instance *point = PointVars(S::mo_InteractionSlots(self, i));
        // Only the value 1 counts as done. An empty slot has no point variables and is passed
        // over.
        if (!point || P::mi_PointDone(point) != 1) continue;
        // The mark is taken back so that the point can be used again. It is also what ends the
        // loop in UpdateInteractionSlots, as a further pass finds nothing left to free.
        P::mi_PointDone(point) = 0;
        S::mo_InteractionSlots(self, i) = 0;
        *released = 1;
        // With the served slot gone, the next choice may be -1 as well and would equal
        // mi_CurrentSlot. The re-evaluation mark makes ApplyInteractionSlot act all the same and
        // send her to the hero.
        if (S::mi_CurrentSlot(self) == i) {
            S::mi_CurrentSlot(self) = -1;
            S::mi_ReevaluateSlots(self) = 1;
        }
    }
}

void Talise_fn_SelectInteractionSlot(OBJ_tdst_GameObject *companion, int32_t *index) {
    if (Talise_IsAbsent(companion)) {
        *index = -1;
        return;
    }
    S::Procedure scope(companion);
    *index = -1;
    int32_t best = 0;
    for (int32_t i = 0; i < kSlots; ++i) {
        AI_tdst_Instance *point = PointVars(S::mo_InteractionSlots(Self(), i));
        if (!point) continue;
        // The first point found is taken whatever its priority, even a negative one. Later ones
        // must be strictly higher, so a tie goes to the lower slot: priorities 2, 5 and 5 in slots
        // 0, 1 and 3 give 1. With no points the answer stays -1.
        if (*index < 0 || P::mi_PointPriority(point) > best) {
            *index = i;
            best = P::mi_PointPriority(point);
        }
    }
}

void Talise_fn_UpdateInteractionSlots(OBJ_tdst_GameObject *companion) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    int32_t released = 0;
    Talise_fn_ReleaseReservedObjects(companion, &released);
    // Finished points must be gone before the choice, or one of them could win by its priority.
    // The loop stops at the first pass that frees nothing.
    do Talise_fn_ReleaseReservedObjects(companion, &released);
    while (released);
    int32_t best = -1;
    Talise_fn_SelectInteractionSlot(companion, &best);
    Talise_fn_ApplyInteractionSlot(companion, best);
}

void Talise_fn_ApplyInteractionSlot(OBJ_tdst_GameObject *companion, int32_t index) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    // An unchanged choice is not served again, so repeated updates do not restart the order or
    // plan its path anew.
    if (index == S::mi_CurrentSlot(self) && !S::mi_ReevaluateSlots(self)) return;
    // Taken back before the order is served, because serving can set it again: kind 6 releases
    // points, and the release sets it when the served slot is freed.
    S::mi_ReevaluateSlots(self) = 0;
    if (index < 0) {
        Talise_fn_OrderRunToMainActor(companion);
    } else if (AI_tdst_Instance *point = PointVars(S::mo_InteractionSlots(self, index))) {
        // A point needs a track to carry out its order, so an empty movement track is filled
        // first. Kind 7 below replaces the track in any case.
        if (!AI_EvalFunc_AITrackGet_C(kOrdersMovementTrack))
            AI_EvalFunc_AITrackChange_C(kOrdersMovementTrack, Function(K_MovementTrack));
        const uint32_t destination = P::mo_PointDestination(point);
        switch (P::mi_PointKind(point)) {
        case 0: ServeWalk(destination); break;
        case 1:
            WalkFlags();
            S::mo_Goal(self) = destination;
            S::mf_ArrivalDistance(self) = kWalkArrival;
            S::mo_InteractionTarget(self) = 0;
            // Without an interaction object the target stays 0, so FinishInteraction keeps the
            // destination as the goal but plans no path.
            if (P::mo_PointInteraction(point)) TakeInteractionTarget(P::mo_PointInteraction(point));
            else AIModel_Trace(kUnknownInteraction);
            FinishInteraction();
            break;
        case 2: ServeRun(destination); break;
        case 5:
            RunFlags();
            StartTeleport(destination);
            PlaceAtGoal();
            // A teleport is over as soon as it is made. The mark lets the next update release the
            // point; without it the slot would stay occupied and could keep winning the choice.
            // Unlike OrderTeleportTo, no path is planned here.
            P::mi_PointDone(point) = 1;
            S::mi_SkipFrame(self) = 1;
            break;
        // This empties the slots, while the index of the chosen slot is still stored below. The
        // next update then chooses -1, sees a difference and sends her to the hero.
        case 6: Talise_fn_ClearOrders(companion); break;
        case 7: AI_EvalFunc_AITrackChange_C(kOrdersMovementTrack, Function(K_PointSpecialTrack)); break;
        default: break;
        }
    }
    // Kinds without a case, such as 3 and 4, also become the current slot, so they hold it without
    // giving an order.
    S::mi_CurrentSlot(self) = index;
}

void Talise_fn_RemoveInteractionPoint(OBJ_tdst_GameObject *companion, uint32_t point) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *gone = AIModel_ResolveRef(point);
    for (int32_t i = 0; i < kSlots; ++i) {
        // The objects are compared, not the stored references. A point that does not resolve
        // removes nothing, so it cannot match empty slots, and the loop goes on after a hit to
        // clear every slot holding it.
        if (!gone || AIModel_ResolveRef(S::mo_InteractionSlots(self, i)) != gone) continue;
        S::mo_InteractionSlots(self, i) = 0;
        if (S::mi_CurrentSlot(self) == i) {
            Talise_fn_ResetMoveState(companion);
            S::mi_CurrentSlot(self) = -1;
            S::mi_ReevaluateSlots(self) = 1; // her reset order is gone: the next choice must be applied
        }
    }
}

void Talise_fn_ResetInteractionSlots(OBJ_tdst_GameObject *companion) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    Talise_fn_ResetMoveState(companion);
    for (int32_t i = 0; i < kSlots; ++i) S::mo_InteractionSlots(Self(), i) = S::mo_InitialSlots(Self(), i);
    // The reset dropped her order: the next choice is applied even when it is the slot she served (-1 at start).
    S::mi_ReevaluateSlots(Self()) = 1;
}

void Talise_fn_ForgetObject(OBJ_tdst_GameObject *companion, uint32_t object) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *gone = AIModel_ResolveRef(object);
    if (!gone) return;
    // Only references to the object are dropped; the path already planned stays.
    if (AIModel_ResolveRef(S::mo_Goal(self)) == gone) S::mo_Goal(self) = 0;
    if (AIModel_ResolveRef(S::mo_InteractionTarget(self)) == gone) S::mo_InteractionTarget(self) = 0;
    Talise_fn_ForgetTarget(companion, gone);
}

void Talise_fn_ForgetTarget(OBJ_tdst_GameObject *companion, OBJ_tdst_GameObject *actor) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    // Without the null test, a null actor would match a watched reference that no longer resolves
    // and clear it.
    if (actor && AIModel_ResolveRef(S::mo_WatchedActor(Self())) == actor) S::mo_WatchedActor(Self()) = 0;
}

// The answer in out is 0 in every case; the outcome is read from mi_NoPath, mi_PathCount and
// mi_PathIndex. Both ends are snapped to the grid before the search.
void Talise_fn_PlanPathTo(OBJ_tdst_GameObject *companion, int32_t *out, const MATH_tdst_Vector *destination) {
    if (Talise_IsAbsent(companion)) {
        *out = 0;
        return;
    }
    S::Procedure scope(companion);
    AI_tdst_Instance *self = Self();
    *out = 0;
    AI_EvalFunc_GRIDPathOption1Set_C(0);
    AI_EvalFunc_GRIDPathOption2Set_C(0);
    const Vec here = Position(companion);
    Vec start{}, end{};
    AI_EvalFunc_GRIDPosSnap_C(&here, &start);
    AI_EvalFunc_GRIDPosSnap_C(destination, &end);
    S::mv_PathStart(self) = start;
    S::mv_Waypoint(self) = end;
    uint32_t *points = S::Word(self, TaliseLayout::mv_PathPoints, 3 * kOrdersMostPoints);
    const int32_t count = AI_EvalFunc_GRIDPathFind_C(companion, points, &start, &end, 0, 2, 99.0f, kOrdersMostPoints,
                                                    kOrdersMostPoints);
    S::mi_PathCount(self) = count;
    // The path is stored backwards: point 0 is its end and the highest index its start, so she
    // follows it by counting down.
    const Vec last = S::mv_PathPoints(self, 0);
    const float dx = end.x - last.x, dy = end.y - last.y;
    // The run flag must be set before planning. When she runs and the path ends near the snapped
    // destination, she stops 2.5 short: offsets of 1 and 0.5 give 1.25, which is below 2. In all
    // other cases the distance is 0.5, and the value set by the order is replaced.
    S::mf_ArrivalDistance(self) =
        (S::mi_MoveFlags(self) & C_Run) && dx * dx + dy * dy < kNearEnd2 ? kRunStopShort : kWalkArrival;
    if (count == 0) {
        // The index of -1 marks that there is no path: the climb, the crossing test and both rays
        // check for it. The waypoint keeps the snapped destination.
        S::mi_PathIndex(self) = -1;
        S::mi_NoPath(self) = 1;
        return;
    }
    S::mi_NoPath(self) = 0;
    if (count > 1) {
        // IsCrossingAhead reads the index from her variables, so it is set to the start for this
        // test only. With 5 points, 4 is tested against 3, and then 3 becomes the index and the
        // waypoint.
        S::mi_PathIndex(self) = count - 1;
        int32_t crossing = 0;
        Talise_fn_IsCrossingAhead(companion, &crossing);
        if (crossing) S::mi_PathCrossing(self) = 1;
        S::mi_PathIndex(self) = count - 2 < 0 ? 0 : count - 2;
        S::mv_Waypoint(self) = S::mv_PathPoints(self, S::mi_PathIndex(self));
    }
}

void Talise_fn_IsCrossingAhead(OBJ_tdst_GameObject *companion, int32_t *out) {
    if (Talise_IsAbsent(companion)) {
        *out = 0;
        return;
    }
    S::Procedure scope(companion);
    const int32_t i = S::mi_PathIndex(Self());
    *out = 0;
    if (i < 1) return;
    // A crossing is a step between a cell with bit 2 and one with bit 4, in either direction: 2 to
    // 4 gives 1, 2 to 2 gives 0. It needs an index of at least 1, because the next point is one
    // lower.
    const int32_t here = CellUnder(i), next = CellUnder(i - 1);
    *out = ((here & 2) && (next & 4)) || ((here & 4) && (next & 2));
}

void Talise_fn_FindLastOpenPoint(OBJ_tdst_GameObject *companion, int32_t *out, int32_t from) {
    if (Talise_IsAbsent(companion)) {
        *out = 0;
        return;
    }
    S::Procedure scope(companion);
    *out = 0;
    // Searches from the point after from towards the end of the path and takes the first open one.
    // An answer of 0 can mean point 0 or none found. Indexes beyond the array are skipped without
    // being read.
    for (int32_t i = from - 1; i >= 0; --i)
        if (i < kOrdersMostPoints && CellUnder(i) != 0x10) {
            *out = i;
            return;
        }
}

void Talise_fn_IsNearBlockedCell(OBJ_tdst_GameObject *companion, int32_t *out) {
    if (Talise_IsAbsent(companion)) {
        *out = 0;
        return;
    }
    S::Procedure scope(companion);
    // Looks at the current point and the next. Here 0x10 is tested as a bit, while
    // FindLastOpenPoint compares the whole value, so a cell of 0x12 counts as blocked here but as
    // open there.
    const int32_t i = S::mi_PathIndex(Self());
    *out = i >= 1 && ((CellUnder(i) & 0x10) || (CellUnder(i - 1) & 0x10));
}

void Talise_fn_RayToGoal(OBJ_tdst_GameObject *companion, OBJ_tdst_GameObject **out) {
    if (Talise_IsAbsent(companion)) {
        *out = nullptr;
        return;
    }
    S::Procedure scope(companion);
    *out = nullptr;
    OBJ_tdst_GameObject *goal = AIModel_ResolveRef(S::mo_Goal(Self()));
    // Null can mean that the ray hit nothing, that there is no goal or that she has no path; the
    // caller cannot tell these apart.
    if (goal && S::mi_PathIndex(Self()) != -1) *out = RayTo(Position(goal));
}

void Talise_fn_RayToWaypoint(OBJ_tdst_GameObject *companion, OBJ_tdst_GameObject **out) {
    if (Talise_IsAbsent(companion)) {
        *out = nullptr;
        return;
    }
    S::Procedure scope(companion);
    // The range test comes before the read, so an index of -1 or one past the array gives null
    // instead of reading outside the points.
    const int32_t i = S::mi_PathIndex(Self());
    *out = i >= 0 && i < kOrdersMostPoints ? RayTo(S::mv_PathPoints(Self(), i)) : nullptr;
}
