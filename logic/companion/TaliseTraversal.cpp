// The companion's traversal: the ledge, ladder, interaction and gap tests and
// the transitions they start, and her way out of a fight. The tests read the
// event lines around her reference point (her feet, mv_LastPosition).
#include "logic/companion/TaliseTraversal.h"

#include <algorithm>
#include <cmath>

#include "GlobalStateLayout.h"
#include "TaliseLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLstruct.h"
#include "logic/combat/CombatMgr.h"
#include "logic/companion/TaliseEntry.h"
#include "logic/companion/TaliseOrient.h"
#include "logic/companion/Talise.h"
#include "logic/companion/TaliseMoves.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsTalise;

// Tests whether the companion can climb a ledge, take a ladder, use an interaction object, jump a
// gap or step over an edge, and starts the move when she can. Each test clears its result, looks
// for a suitable line or target near her, and returns early while a condition fails, so it can be
// tried again later. A result of 1 means that the move has started. Most moves go through one
// shared transition, which brings her to a computed point and facing before the next action or
// track takes over; the gap jump starts a special move instead.
constexpr uint32_t kMarker = 0xbb0000dd, kLandingTrack = 0x33000756, kLadderTrack = 0x3300096d;
constexpr uint32_t kApproachTrack = 0x0a0004d9, kOrientBehaviourTrack = 0x6400744b;
constexpr uint32_t kWorkPointModel = 0x0a0004d2, kApproachableA = 0x080015ab, kApproachableB = 0x32002572;
constexpr int32_t kLadderFromBottom = 0x100, kInteractionWalk = 0x10;
constexpr int32_t kModeTraversal = 3, kCombatList = 2, kGapCell = 16;
constexpr uint32_t kGapLineMask = 0x43E00F;
// The same bit that the state code clears in Freeze and sets again with normal gravity, so
// Talise_fn_ResumeNormal undoes the ladder's change.
constexpr int32_t kNoGravityFlag = 0x40000000;
constexpr int32_t kPathRoom = 99; // the path array's room

// These are row numbers into g_refs, so the order here must match the rows of the table and its
// size of nine.
enum { kKeyMarker, kKeyLanding, kKeyLadder, kKeyApproach, kKeyOrientBehaviour, kKeyWorkPoint, kKeyApproachA,
       kKeyApproachB, kKeyCombat };
RefCache<9> g_refs({{{'(', kMarker},
                      {'\'', kLandingTrack},
                      {'\'', kLadderTrack},
                      {'\'', kApproachTrack},
                      {'\'', kOrientBehaviourTrack},
                      {'*', kWorkPointModel},
                      {'*', kApproachableA},
                      {'*', kApproachableB},
                      {'(', AIModel_C_Key_CombatManager}}});

using W = Slots<struct WorkPointWords>; // the work point's own words: 3 picks its action

using VectorOps::Add;
using VectorOps::Sub;
using VectorOps::Scale;
using VectorOps::Dot;
using VectorOps::Length;

// False for a null object and for a model that could not be found, so callers need no tests of
// their own.
bool IsModel(OBJ_tdst_GameObject *object, int row) {
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_refs.Value(row));
    return model && object && AI_EvalFunc_AIModelIs_C(object, model);
}

void PlaceMarker(const MATH_tdst_Vector &at) {
    if (OBJ_tdst_GameObject *marker = g_refs.Object(kKeyMarker)) AI_EvalFunc_OBJPosSet_C(marker, &at);
}

// One step to the target, facing the sight, that plays the action, then
// closes with the closing action and hands track 2 to the function.
void StartTransition(OBJ_tdst_GameObject *me, const MATH_tdst_Vector &target, const MATH_tdst_Vector &sight,
                     float time, int32_t action, uint32_t function, int32_t closeAction) {
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    // The step count is set before step 0 is filled, and the behaviour starts last, when its only
    // step is complete.
    Talise_fn_SetNbBhv_OrientToObjectTransitions(me, 1);
    Talise_fn_TransitionToBhv_OrientToObject(me, 0, &target, &sight, &up, time, action, 0, 0, function, closeAction);
    Talise_fn_StartOrientBehaviour(me, 1, 0);
}

} // namespace

void Talise_fn_TryClimbLedge(OBJ_tdst_GameObject *companion, int32_t *out) {
    *out = 0;
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    // The box is in her own axes: 0.3 to each side, 2.5 high, and deeper on the negative y side
    // (0.4) than on the positive (0.1).
    const MATH_tdst_Vector boxMin{-0.3f, -0.4f, 0.0f}, boxMax{0.3f, 0.1f, 2.5f};
    if (AI_EvalFunc_COLLineEvtTestBoxLocal_C(companion, 0, &boxMin, &boxMax) <= 0) return;
    MATH_tdst_Vector position{};
    AI_EvalFunc_OBJPosGet_C(companion, &position);
    const int32_t m = AI_EvalFunc_COLLineEvtNearestGet_C(0, &position, 0, 0);
    if (m < 0) return;
    // The nearest line is chosen from the object's position, but the height and grab point are
    // measured from her feet.
    const MATH_tdst_Vector feet = S::mv_LastPosition(self);
    MATH_tdst_Vector a{}, b{}, vector{}, closest{}, grab{};
    const int32_t flags = AI_EvalFunc_COLLineEvtFlagsGet_C(0, m);
    AI_EvalFunc_COLLineEvtPointGet_C(0, m, 0, &a);
    AI_EvalFunc_COLLineEvtPointGet_C(0, m, 1, &b);
    AI_EvalFunc_COLLineEvtUpGet_C(0, m, &vector);
    AI_EvalFunc_COLLineEvtClosestPointGet_C(0, m, &feet, &closest);
    // The inset of 0.5 keeps the grab point away from the ends of the ledge.
    AI_EvalFunc_MATHSegClosestPointInset_C(&closest, &a, &b, 0.5f, &grab);
    PlaceMarker(grab);
    S::mi_LedgeKind(self) = 1;
    const float h = grab.z - feet.z;
    int32_t action = -1, code = -1;
    MATH_tdst_Vector target{};
    // A ledge below her feet is no climb. The marker and ledge kind have already been written by
    // now, so they do not show that a climb began.
    if (h < 0.0f) return;
    // A rise under 0.2 is a mere step up, whatever the line's flags: feet at 1.0 and a grab point
    // at 1.1 give 0.1. The target lies 0.4 further along the line's vector and 0.1 higher.
    if (h < 0.2f) {
        S::mi_BehaviourCode(self) = 3002;
        code = 50;
        action = 49;
        target = Add(Add(grab, Scale(vector, 0.4f)), {0.0f, 0.0f, 0.1f});
    } else if (flags & (0x01 | 0x02)) {
        S::mi_LedgeKind(self) = 1;
        S::mi_BehaviourCode(self) = 3003;
        code = 52;
        action = 51;
        // Here she starts below the ledge: with a level line vector, a grab point at 3.0 puts the
        // target at 1.25.
        target = Add(Add(grab, Scale(vector, 0.4f)), {0.0f, 0.0f, -1.75f});
    } else if (flags & (0x4 | 0x8 | 0x8000 | 0x10000)) {
        S::mi_LedgeKind(self) = 2;
        S::mi_BehaviourCode(self) = 3003;
        action = 53;
        // This kind hangs straight below the grab point, with no shift along the vector, and has
        // no closing action because code stays -1.
        target = Add(grab, {0.0f, 0.0f, -2.16f});
    } else {
        return;
    }
    // She faces against the line's vector, so the vector must point from the ledge towards her
    // side.
    StartTransition(companion, target, Scale(vector, -1.0f), 0.05f, action, kLandingTrack, code);
    S::mi_Mode(self) = kModeTraversal;
    AI_EvalFunc_AITrackCurClear_C();
    *out = 1;
}

void Talise_fn_TryUseLadder(OBJ_tdst_GameObject *companion, int32_t *out) {
    *out = 0;
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    // Ladders are considered only while her path is marked as crossing one.
    if (!S::mi_PathCrossing(self)) return;
    const MATH_tdst_Vector feet = S::mv_LastPosition(self);
    if (AI_EvalFunc_COLLineEvtTest_C(companion, 0, &feet, 2.0f) <= 0) return;
    const int32_t m = AI_EvalFunc_COLLineEvtNearestGet_C(0, &feet, 0, 16);
    if (m < 0) return;
    OBJ_tdst_GameObject *ladder = AI_EvalFunc_COLLineEvtOwnerGet_C(0, m);
    // Stored before the height is checked, so the ref can be set although no climb starts.
    S::mo_Ladder(self) = AIModel_Ref(ladder);
    MATH_tdst_Vector bottom{}, top{}, nearest{}, side{};
    AI_EvalFunc_COLLineEvtPointGet_C(0, m, 0, &bottom);
    AI_EvalFunc_COLLineEvtPointGet_C(0, m, 1, &top);
    AI_EvalFunc_COLLineEvtClosestPointGet_C(0, m, &feet, &nearest);
    AI_EvalFunc_COLLineEvtUpGet_C(0, m, &side);
    const float length = AI_EvalFunc_COLLineEvtLengthGet_C(0, m);
    side.z = 0.0f;
    AI_EvalFunc_MATHVecHorizNormalize_C(&side);
    const MATH_tdst_Vector towardsHer = Sub(feet, nearest);
    // The line's vector may point to either side of the ladder, so it is flipped when it points
    // away from her. With a side of (1, 0) and her offset (-0.6, 0), the product is -0.6 and the
    // side becomes (-1, 0).
    if (side.x * towardsHer.x + side.y * towardsHer.y < 0.0f) side = Scale(side, -1.0f);
    const float fromBottom = Length(Sub(nearest, bottom));
    int32_t action = 0;
    MATH_tdst_Vector start{};
    // On a ladder 6 long, up to 0.5 from the bottom starts the climb up and beyond 4.0 the climb
    // down; between them she does nothing. The bottom is tested first, so it wins on a ladder too
    // short to keep the two ranges apart.
    if (fromBottom <= 0.5f) {
        S::mi_MoveFlags(self) |= kLadderFromBottom;
        action = 40;
        start = Add(bottom, Scale(side, 0.5f));
    } else if (fromBottom > length - 2.0f) {
        S::mi_MoveFlags(self) &= ~kLadderFromBottom;
        action = 42;
        MATH_tdst_Vector axis{};
        if (ladder) AI_EvalFunc_OBJAxisGetA_C(ladder, &axis);
        // From the top, the start is 0.5 out on her side and then 0.5 back along the ladder's own
        // axis. Without an owner the axis stays zero and only the first shift counts.
        start = Sub(Add(top, Scale(side, 0.5f)), Scale(axis, 0.5f));
    } else {
        // No start point at mid-height: she waits for a better place.
        AIModel_Trace("Talise is nor near the top or bottom of the ladder when tying to use it.");
        return;
    }
    S::mi_LadderDone(self) = 0;
    S::mi_LadderStarted(self) = 1;
    // Nothing plays during the approach itself; action 40 or 42 follows as the closing action.
    StartTransition(companion, start, Scale(side, -1.0f), 0.3f, -1, 0, action);
    // Gravity's flag comes off for the climb, so that she is not pulled down from the ladder.
    AI_EvalFunc_DYNFlagsSetMask_C(companion, 0, kNoGravityFlag);
    AI_EvalFunc_COLZoneFlagsSetMask_C(companion, 8, 0);
    AI_EvalFunc_AITrackCurChange_C(g_refs.Function(kKeyLadder));
    *out = 1;
}

void Talise_fn_StartInteraction(OBJ_tdst_GameObject *companion, int32_t *out) {
    *out = 0;
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *target = AIModel_ResolveRef(S::mo_InteractionTarget(self));
    if (!target) return;
    MATH_tdst_Vector position{}, there{}, sight{};
    AI_EvalFunc_OBJPosGet_C(companion, &position);
    AI_EvalFunc_OBJPosGet_C(target, &there);
    AI_EvalFunc_OBJSightGet_C(target, &sight);
    if (IsModel(target, kKeyWorkPoint)) {
        // Too far from the work point: nothing has changed yet, so the call can be repeated as she
        // comes closer.
        if (Length(Sub(there, position)) > 2.0f) return;
        // Keeps the mode she was in before the work point.
        S::mi_InteractionState(self) = S::mi_Mode(self);
        AI_EvalFunc_COLZoneFlagsSetMask_C(companion, 0, 0x01 | 0x04);
        AI_EvalFunc_COLInstanceFlags_C(companion, 0, -1);
        const AI_tdst_Instance *point = AIModel_GetRefInstance(AIModel_Ref(target));
        // A nonzero word 3 in the work point picks action 25; zero or a missing instance picks 24.
        const int32_t action = point && W::i32(point, 3) ? 25 : 24;
        StartTransition(companion, there, sight, 0.5f, action, 0, -1);
        AI_EvalFunc_AITrackCurChange_C(g_refs.Function(kKeyApproach));
        *out = 1;
        return;
    }
    if (IsModel(target, kKeyApproachA) || IsModel(target, kKeyApproachB)) {
        MATH_tdst_Vector approach{};
        Talise_fn_FindLadderEdge(companion, &approach, -0.5f, 1, 1.0f, 3.2f, 1);
        S::mv_ApproachPoint(self) = approach;
        const MATH_tdst_Vector none{Talise_C_Keep, Talise_C_Keep, Talise_C_Keep};
        // The search reports failure by leaving Talise_C_Keep in all three components, so this
        // must be tested before the height is replaced.
        if (!AIModel_VecEqual(&approach, &none)) {
            // The approach point takes her own height so that the step there stays level; the slot
            // is then written again with the corrected value.
            approach.z = position.z;
            S::mv_ApproachPoint(self) = approach;
            PlaceMarker(approach);
            S::mi_MoveFlags(self) |= kInteractionWalk;
            S::mi_InteractionDone(self) = 0;
            S::mi_ApproachPending(self) = 0;
            S::mi_BehaviourCode(self) = 7000;
            StartTransition(companion, approach, S::mv_PreferredFacing(self), 0.3f, 114,
                            kOrientBehaviourTrack, 115);
            *out = 1;
            return;
        }
        MATH_tdst_Vector facing = S::mv_PreferredFacing(self);
        if (AIModel_VecEqual(&facing, &none)) {
            const MATH_tdst_Vector z{0.0f, 0.0f, 1.0f};
            // With no preferred facing, she moves square to the target's sight: the cross product
            // with the vertical turns (0, 1, 0) into (1, 0, 0).
            facing = {sight.y * z.z - sight.z * z.y, sight.z * z.x - sight.x * z.z, sight.x * z.y - sight.y * z.x};
        }
        S::mv_MoveDirection(self) = facing;
        // No transition starts here: the result stays 0, and the pending flag with the move
        // direction sends her looking for an approach.
        S::mi_ApproachPending(self) = 1;
        return;
    }
    AIModel_Trace("Talise : Unknown interaction type");
}

void Talise_fn_TryJumpGap(OBJ_tdst_GameObject *companion, int32_t *out) {
    *out = 0;
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    const int32_t k = S::mi_PathIndex(self);
    // The index must lie within the path array, from 0 to 98, before a point is read from it; -1
    // for no path fails here too.
    if (k < 0 || k >= kPathRoom || AI_EvalFunc_GRIDCountGet_C() <= 0) return;
    // Snapped to her cell's centre at her own height (the snap gives the grid's).
    MATH_tdst_Vector feet = S::mv_LastPosition(self);
    const float height = feet.z;
    AI_EvalFunc_GRIDPosSnap_C(&feet, &feet);
    feet.z = height;
    const auto gapCell = [](const MATH_tdst_Vector &p) {
        // The grid test comes first, so the cell is read only for a point that lies on the grid.
        return AI_EvalFunc_GRIDPosIsOnGrid_C(&p) && AI_EvalFunc_GRIDCellGet_C(&p) == kGapCell;
    };
    // The jump is considered only when her current path point is itself in a gap cell.
    if (!gapCell(S::mv_PathPoints(self, k))) return;
    // The path runs from the last point down to 0: the landing is the first point past the gap's cells.
    int32_t landing = 0;
    Talise_fn_FindLastOpenPoint(companion, &landing, k);
    const MATH_tdst_Vector boxMin{-0.3f, -1.0f, -0.5f}, boxMax{0.3f, 1.0f, 0.5f};
    if (AI_EvalFunc_COLLineEvtTestBoxLocal_C(companion, 0, &boxMin, &boxMax) <= 0) return;
    const int32_t m = AI_EvalFunc_COLLineEvtNearestGet_C(0, &feet, 0, int32_t(kGapLineMask));
    if (m < 0) return;
    MATH_tdst_Vector edge{};
    AI_EvalFunc_COLLineEvtClosestPointGet_C(0, m, &feet, &edge);
    // She must be within 0.75 of the edge; until then she keeps walking towards it.
    if (Length(Sub(edge, feet)) > 0.75f) return;
    const MATH_tdst_Vector land = S::mv_PathPoints(self, landing);
    MATH_tdst_Vector way = Sub(land, feet);
    way.z = 0.0f;
    const float distance = Length(way);
    // A long way is straightened to one axis by dropping its smaller part: (4, 4.5) is about 6.02
    // long and becomes (0, 4.5). The distance keeps its old value for the clamp below.
    if (distance > 5.0f) (std::fabs(way.x) < std::fabs(way.y) ? way.x : way.y) = 0.0f;
    AI_EvalFunc_MATHVecHorizNormalize_C(&way);
    AI_EvalFunc_OBJSightSet_C(companion, &way);
    const float length = std::clamp(distance, 3.0f, 5.0f);
    S::mf_JumpLength(self) = length;
    // Maps lengths 3 to 5 onto weights 0 to 1: a gap of 4 gives 0.5, a gap of 2 is raised to 3 and
    // gives 0, and one of 6 is cut to 5 and gives 1.
    S::mf_JumpBlend(self) = (length - 3.0f) / 2.0f;
    AI_EvalFunc_ANIChannelWeightSet_C(companion, 1, S::mf_JumpBlend(self));
    Talise_fn_StartSpecialMove(companion, 18, 0, 0, 17, 0, 0);
    *out = 1;
}

void Talise_fn_TryStepOverEdge(OBJ_tdst_GameObject *companion, int32_t *out) {
    *out = 0;
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    // Without a path she has no reason to cross an edge, so she stays on her side.
    if (S::mi_PathIndex(self) == -1) return;
    int32_t blocked = 0;
    Talise_fn_IsNearBlockedCell(companion, &blocked);
    if (blocked) return;
    const MATH_tdst_Vector feet = S::mv_LastPosition(self);
    if (AI_EvalFunc_COLLineEvtTest_C(companion, 0, &feet, 0.7f) <= 0) return;
    const int32_t m = AI_EvalFunc_COLLineEvtNearestGet_C(0, &feet, 0, int32_t(kGapLineMask));
    if (m < 0) return;
    MATH_tdst_Vector vector{}, edge{}, sight{};
    AI_EvalFunc_COLLineEvtUpGet_C(0, m, &vector);
    AI_EvalFunc_COLLineEvtClosestPointGet_C(0, m, &feet, &edge);
    AI_EvalFunc_OBJSightGet_C(companion, &sight);
    // Heights are dropped so that the angle and distance tests compare ground directions only.
    sight.z = vector.z = 0.0f;
    MATH_tdst_Vector towards = Sub(edge, feet);
    towards.z = 0.0f;
    // She must face the way the line's vector points and also have the edge ahead of her, which
    // rules out stepping over it backwards.
    if (Dot(sight, vector) < 0.0f || Dot(sight, towards) < 0.0f) return;
    const float distance = Length(towards);
    AI_EvalFunc_MATHVecHorizNormalize_C(&sight);
    AI_EvalFunc_MATHVecHorizNormalize_C(&vector);
    // 0.866025 is the cosine of 30 degrees, so the edge must lie within that angle of her sight.
    // At distance 0 there is no direction to compare, and the test also avoids a division by zero.
    if (distance > 0.0f && Dot(sight, towards) / distance < 0.866025f) return;
    if (distance > (AI_EvalFunc_ACTCurrentActionGet_C(companion) == 5 ? 0.5f : 1.5f)) return;
    // Over the edge at her waist nothing may stand; half a metre beyond it a
    // ray from 0.75 above the edge down 3 m finds where she lands.
    const MATH_tdst_Vector beyond = Add(edge, Scale(vector, 0.5f));
    const MATH_tdst_Vector waist{feet.x, feet.y, feet.z + 0.75f};
    // An offset from the waist, not an end point. With feet and edge both at height 2, the ray
    // starts at 2.75 and runs level.
    const MATH_tdst_Vector over{beyond.x - waist.x, beyond.y - waist.y, edge.z + 0.75f - waist.z};
    if (AI_EvalFunc_COLRayCast_C(companion, &waist, &over, -1, 0, 0, 2)) return;
    const MATH_tdst_Vector above{beyond.x, beyond.y, edge.z + 0.75f}, down{0.0f, 0.0f, -3.0f};
    // A miss means no ground within reach: the ray starts 0.75 above the edge, so it finds a
    // landing down to 2.25 below it.
    if (!AI_EvalFunc_COLRayCast_C(companion, &above, &down, -1, 0, 0, 2)) return;
    // The material belongs to the latest cast, so no other ray may come between the downward one
    // and this read.
    const COL_tdst_Material *surface = WOR_gpst_CurrentWorld ? WOR_gpst_CurrentWorld->st_LastCast.pst_Material : nullptr;
    if (surface && (surface->ul_Flags & 0x100)) return;
    MATH_tdst_Vector landing{};
    AI_EvalFunc_COLRayHitPointGet_C(companion, &landing);
    PlaceMarker(landing);
    StartTransition(companion, landing, sight, 0.05f, -1, 0, 48);
    S::mi_Mode(self) = kModeTraversal;
    S::mi_BehaviourCode(self) = 3006;
    // The current track becomes the landing track directly, so the transition itself carries no
    // function.
    AI_EvalFunc_AITrackCurChange_C(g_refs.Function(kKeyLanding));
    *out = 1;
}

// Removes her from the combat manager's list only if the global state says she fights, but returns
// her to normal movement in either case. She stays in the actor and sector managers, which
// Talise_fn_WithdrawFromManagers handles.
void Talise_fn_LeaveCombat(OBJ_tdst_GameObject *companion, int32_t action) {
    if (Talise_IsAbsent(companion)) return;
    S::Procedure scope(companion);
    g_refs.Refresh();
    S::mo_WatchedActor(Self()) = 0;
    const AI_tdst_Instance *state = LevelFlow_State();
    if (state && SlotsGlobalState::mi_CompanionFights(state))
        if (OBJ_tdst_GameObject *manager = g_refs.Object(kKeyCombat))
            CombatMgr_fn_RemoveActor(manager, kCombatList, AIModel_Ref(companion));
    Talise_fn_ResumeNormal(companion, action);
}
