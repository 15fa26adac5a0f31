// The companion's orders and interaction points: the choice among the slots,
// their release, the teleport point, the path request's arrival distance and
// the interaction targets.
#include <gtest/gtest.h>

#include "ai/builtins/AIobjflags.h"
#include "ai/AIinterp.h"
#include "engine/GRId/GRI_compute.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/companion/Talise.h"
#include "logic/shared/AIModel.h"
#include "support/companion_scene.h"

namespace {

using T = SlotsTalise;
using P = SlotsInteractionPoint;

// Checks how the companion picks, serves and drops the points held in her interaction slots. The
// tests build points with the scene's helpers, store references to them in her slots, then call
// one Talise function directly or run a Frame, and read her variables back. A slot holding 0 is
// empty and a current slot of -1 means none is served. Her goal, movement flags, path and arrival
// distance follow from the chosen point, or from the hero when no point is left.
class CompanionOrders : public CompanionScene {
protected:
    MATH_tdst_Vector At(OBJ_tdst_GameObject *object) const {
        MATH_tdst_Vector at{};
        AI_EvalFunc_OBJPosGet_C(object, &at);
        return at;
    }
};

TEST_F(CompanionOrders, TheHighestPriorityWinsAndTiesGoToTheLowerSlot) {
    struct Case {
        // The offset of 100 leaves 0 free for an empty slot while zero and negative priorities
        // stay expressible: 95 is priority -5, 90 is -10 and 100 is 0.
        int32_t priorities[5]; // 0: empty slot, else the point's priority + 100
        int32_t expected;
    } cases[] = {
        {{0, 105, 0, 105, 0}, 1},   {{0, 105, 0, 105, 109}, 4}, {{0, 0, 0, 0, 0}, -1},
        {{95, 0, 90, 0, 0}, 0},     {{90, 95, 0, 0, 0}, 1},      {{0, 0, 0, 0, 100}, 4},
    };
    // In the row {95, 0, 90, 0, 0} slot 0 wins with priority -5 although three slots are empty, so
    // an empty slot must be skipped and not counted as priority 0.
    for (const Case &c : cases) {
        for (int i = 0; i < 5; ++i)
            T::mo_InteractionSlots(Her(), i) =
                c.priorities[i] ? AIModel_Ref(Point(0, c.priorities[i] - 100, nullptr)) : 0;
        // The start value 7 is neither a slot nor -1, so the row of empty slots passes only if the
        // function writes -1 itself.
        int32_t best = 7;
        Talise_fn_SelectInteractionSlot(her, &best);
        EXPECT_EQ(best, c.expected) << c.priorities[0] << " " << c.priorities[1] << " " << c.priorities[3];
    }
}

TEST_F(CompanionOrders, ClearingOrdersReleasesEverySlotAndTheNextFrameRunsToTheHero) {
    OBJ_tdst_GameObject *points[5];
    for (int i = 0; i < 5; ++i) {
        points[i] = Point(0, i, Spot({20.5f, 10.5f + float(i), 0.0f}));
        T::mo_InteractionSlots(Her(), i) = AIModel_Ref(points[i]);
    }
    // One point starts marked done, so the 0 expected after the release has to be written by it
    // and is not just a leftover initial value.
    P::mi_PointDone(Vars(points[1])) = 1;
    T::mi_CurrentSlot(Her()) = 3;
    Talise_fn_ClearOrders(her);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(T::mo_InteractionSlots(Her(), i), 0u) << i;
        EXPECT_EQ(P::mi_PointDone(Vars(points[i])), 0) << i;
    }
    EXPECT_EQ(T::mi_CurrentSlot(Her()), -1);
    EXPECT_EQ(T::mi_ReevaluateSlots(Her()), 1);
    // Clearing leaves the reevaluation request at 1; the new choice is made in this frame, which
    // finds no point, takes the hero as goal and drops the request to 0.
    Frame();
    EXPECT_EQ(AIModel_ResolveRef(T::mo_Goal(Her())), hero);
    EXPECT_EQ(T::mi_MoveFlags(Her()) & 3, 1) << "running, not arrived";
    EXPECT_FLOAT_EQ(T::mf_ArrivalDistance(Her()), 2.5f) << "the run's path ends at the hero: she stops short";
    EXPECT_GT(T::mi_PathCount(Her()), 1);
    EXPECT_EQ(T::mi_ReevaluateSlots(Her()), 0);
}

TEST_F(CompanionOrders, ATeleportPointMovesHerAtOnceIsReleasedNextFrameAndTheTrackSkipsOneFrame) {
    OBJ_tdst_GameObject *target = Spot({30.5f, 30.5f, 0.0f});
    // The teleport has kind 5 and priority 10, the walk point kind 0 and priority 1. Slot 2 is
    // therefore served before the lower slot 0, and the walk point is what remains afterwards.
    OBJ_tdst_GameObject *teleport = Point(5, 10, target), *walk = Point(0, 1, Spot({32.5f, 30.5f, 0.0f}));
    T::mo_InteractionSlots(Her(), 0) = AIModel_Ref(walk);
    T::mo_InteractionSlots(Her(), 2) = AIModel_Ref(teleport);
    Talise_fn_UpdateInteractionSlots(her);
    EXPECT_FLOAT_EQ(At(her).x, 30.5f) << "at once";
    EXPECT_FLOAT_EQ(At(her).y, 30.5f);
    // The point is marked done here but still sits in its slot; the next frame empties the slot
    // and chooses again.
    EXPECT_EQ(P::mi_PointDone(Vars(teleport)), 1);
    EXPECT_EQ(T::mi_SkipFrame(Her()), 1);
    EXPECT_EQ(T::mi_CurrentSlot(Her()), 2);
    EXPECT_EQ(Action(), 1);

    Frame();
    EXPECT_EQ(T::mo_InteractionSlots(Her(), 2), 0u) << "released";
    EXPECT_EQ(T::mi_CurrentSlot(Her()), 0) << "the next best point";
    // This frame uses up the skip mark while the move action still reads 1, so the second frame is
    // the first in which the walk can begin.
    EXPECT_EQ(T::mi_SkipFrame(Her()), 0);
    EXPECT_EQ(T::mi_MoveAction(Her()), 1) << "the movement track did nothing this frame";
    EXPECT_EQ(Action(), 1);
    Frame();
    EXPECT_EQ(T::mi_MoveAction(Her()), 3) << "then it walks her to the point's destination";
}

TEST_F(CompanionOrders, ARunThatEndsAtItsDestinationStopsShortAWalkDoesNot) {
    struct Case {
        bool run;
        MATH_tdst_Vector destination;
        float arrival;
        bool found;
    } cases[] = {
        {true, {20.5f, 10.5f, 0.0f}, 2.5f, true},
        {false, {20.5f, 10.5f, 0.0f}, 0.5f, true},
        {true, {20.9f, 10.1f, 0.0f}, 2.5f, true},  // snapped to the cell's centre, where the path ends
        {true, {30.5f, 30.5f, 0.0f}, 0.5f, false}, // walled in: no path
    };
    // Blocks the 3 by 3 cells around (30, 30), the middle one included, so the destination (30.5,
    // 30.5) cannot be reached. That row also shows that a run without a path keeps the 0.5 arrival
    // distance.
    for (int x = 29; x <= 31; ++x)
        for (int y = 29; y <= 31; ++y) Cell(x, y) = GRI_C_Blocked;
    for (const Case &c : cases) {
        T::mi_MoveFlags(Her()) = c.run ? 1 : 0;
        // The index 5 and the result 9 are stale values that the planner must overwrite, whether
        // or not it finds a path.
        T::mi_PathIndex(Her()) = 5;
        int32_t out = 9;
        Talise_fn_PlanPathTo(her, &out, &c.destination);
        EXPECT_EQ(out, 0);
        EXPECT_FLOAT_EQ(T::mf_ArrivalDistance(Her()), c.arrival) << c.destination.x;
        EXPECT_EQ(T::mi_NoPath(Her()), c.found ? 0 : 1) << c.destination.x;
        if (c.found) {
            // With a single point, count - 2 would be -1, the same index as for no path, so the
            // check below needs at least two points.
            ASSERT_GT(T::mi_PathCount(Her()), 1) << c.destination.x;
            // Path points are walked from the high index down to 0 and the highest is skipped: a
            // path of four points starts at index 2.
            EXPECT_EQ(T::mi_PathIndex(Her()), T::mi_PathCount(Her()) - 2);
        } else {
            EXPECT_EQ(T::mi_PathIndex(Her()), -1);
        }
    }
}

TEST_F(CompanionOrders, InteractionRequestsTakeOnlyObjectsOfTheInteractionModels) {
    // The count 7 is a marker: as long as it stays, no planning has replaced the path.
    T::mi_PathCount(Her()) = 7;
    Talise_fn_RequestInteraction(her, 0);
    EXPECT_EQ(T::mo_Goal(Her()), 0u);
    EXPECT_EQ(T::mo_InteractionTarget(Her()), 0u);
    EXPECT_EQ(T::mi_PathCount(Her()), 7) << "no path planned";

    ResetTraces();
    OBJ_tdst_GameObject *crate = Spot({20.5f, 10.5f, 0.0f});
    Talise_fn_RequestInteraction(her, AIModel_Ref(crate));
    EXPECT_EQ(Traces("Talise : Unknown interaction type"), 1);
    EXPECT_EQ(T::mo_Goal(Her()), AIModel_Ref(crate)) << "the goal stays";
    EXPECT_EQ(T::mo_InteractionTarget(Her()), 0u);
    EXPECT_EQ(T::mi_PathCount(Her()), 7);

    // The crate's object flags are the only thing that changes between the refused and the
    // accepted request, so they decide whether its model counts as an interaction.
    AI_EvalFunc_OBJFlagsSetMask_C(crate, 2, 0);
    Talise_fn_RequestInteraction(her, AIModel_Ref(crate));
    EXPECT_EQ(T::mo_InteractionTarget(Her()), AIModel_Ref(crate));
    EXPECT_GT(T::mi_PathCount(Her()), 1) << "a path to it";
    EXPECT_FLOAT_EQ(T::mf_ArrivalDistance(Her()), 0.5f);
}

TEST_F(CompanionOrders, ForgettingAnObjectClearsEveryReferenceToItAndOnlyThose) {
    OBJ_tdst_GameObject *crate = Spot({20.5f, 10.5f, 0.0f}), *enemy = Enemy({3, 3, 0});
    // Two fields name the crate and the third names the enemy, so the first call has to clear two
    // and spare one. The second call shows that the third field is covered too.
    T::mo_Goal(Her()) = T::mo_InteractionTarget(Her()) = AIModel_Ref(crate);
    T::mo_WatchedActor(Her()) = AIModel_Ref(enemy);
    Talise_fn_ForgetObject(her, AIModel_Ref(crate));
    EXPECT_EQ(T::mo_Goal(Her()), 0u);
    EXPECT_EQ(T::mo_InteractionTarget(Her()), 0u);
    EXPECT_EQ(T::mo_WatchedActor(Her()), AIModel_Ref(enemy));
    Talise_fn_ForgetObject(her, AIModel_Ref(enemy));
    EXPECT_EQ(T::mo_WatchedActor(Her()), 0u);
}

TEST_F(CompanionOrders, RemovingAServedPointResetsHerAndTheInitialSlotsComeBack) {
    OBJ_tdst_GameObject *point = Point(0, 1, Spot({20.5f, 10.5f, 0.0f}));
    // The same point is in initial slot 1 and live slot 3. Removing it empties the live slot but
    // leaves the initial one, which is why the later reset can bring it back in slot 1.
    T::mo_InitialSlots(Her(), 1) = T::mo_InteractionSlots(Her(), 3) = AIModel_Ref(point);
    T::mi_CurrentSlot(Her()) = 3;
    T::mo_Goal(Her()) = AIModel_Ref(hero);
    Talise_fn_RemoveInteractionPoint(her, AIModel_Ref(point));
    EXPECT_EQ(T::mo_InteractionSlots(Her(), 3), 0u);
    EXPECT_EQ(T::mi_CurrentSlot(Her()), -1);
    EXPECT_EQ(T::mo_Goal(Her()), 0u) << "her movement state was reset";
    Talise_fn_UpdateInteractionSlots(her);
    EXPECT_EQ(AIModel_ResolveRef(T::mo_Goal(Her())), hero) << "with no point left she runs to the hero again";
    Talise_fn_ResetInteractionSlots(her);
    EXPECT_EQ(T::mo_InteractionSlots(Her(), 1), AIModel_Ref(point));
    EXPECT_EQ(T::mi_LifeLevel(Her()), 5);
    // A slot that is already current is otherwise left alone, so with 1 set by hand the point's
    // destination becomes the goal only if the update after a reset serves the slot anew.
    T::mi_CurrentSlot(Her()) = 1;
    Talise_fn_UpdateInteractionSlots(her);
    EXPECT_EQ(AIModel_ResolveRef(T::mo_Goal(Her())), AIModel_ResolveRef(P::mo_PointDestination(Vars(point))))
        << "after a reset the point is served again, even from the slot she had";
}

} // namespace

namespace {

int g_specialRuns = 0;
// Reports done on its first run, so the counter can show that one frame ran it once.
int SpecialTrack() {
    ++g_specialRuns;
    return AIModel_C_TrackDone;
}

TEST_F(CompanionOrders, EachPointKindSetsItsOrderAndEveryKindBecomesTheCurrentSlot) {
    // The key is bound before a point is applied, because kind 7 ends up running the function
    // behind it.
    BindFunction(Talise_C_PointSpecialKey, SpecialTrack);
    OBJ_tdst_GameObject *destination = Spot({20.5f, 10.5f, 0.0f}), *lever = Spot({21.5f, 10.5f, 0.0f});
    AI_EvalFunc_OBJFlagsSetMask_C(lever, 2, 0);
    struct Case {
        int32_t kind;
        uint32_t goal;      // 1: the destination
        int32_t flags;      // run and arrived bits after
        bool target, paths; // an interaction target; a path planned
    } cases[] = {{0, 1, 0, false, true}, {1, 1, 0, true, true},  {2, 1, 1, false, true},
                 {6, 0, 2, false, false}, {7, 0, 2, false, false}, {9, 0, 2, false, false}};
    for (const Case &c : cases) {
        T::mo_Goal(Her()) = 0;
        // Starts with only the arrived bit set. Kinds 0 and 1 must clear it, kind 2 must replace
        // it with the run bit, and kinds 6, 7 and 9 must leave it at 2.
        T::mi_MoveFlags(Her()) = 2;
        T::mi_PathCount(Her()) = 0;
        OBJ_tdst_GameObject *point = Point(c.kind, 1, destination), *other = Point(0, 0, destination);
        // Each point carries the lever, yet only kind 1 may turn it into her interaction target.
        SlotsInteractionPoint::mo_PointInteraction(Vars(point)) = AIModel_Ref(lever);
        T::mo_InteractionSlots(Her(), 1) = AIModel_Ref(point);
        T::mo_InteractionSlots(Her(), 4) = AIModel_Ref(other);
        // Applying the slot that is already current does nothing, so without this the second and
        // later rows would test nothing.
        T::mi_CurrentSlot(Her()) = -1;
        AI_InstanceOf(her)->apst_TrackFunction[2] = nullptr;
        Talise_fn_ApplyInteractionSlot(her, 1);
        EXPECT_EQ(T::mi_CurrentSlot(Her()), 1) << "kind " << c.kind;
        EXPECT_EQ(T::mo_Goal(Her()), c.goal ? AIModel_Ref(destination) : 0u) << "kind " << c.kind;
        EXPECT_EQ(T::mi_MoveFlags(Her()) & 3, c.flags) << "kind " << c.kind;
        // The target is not reset between rows: the lever left by kind 1 has to be gone once kind
        // 2 is applied.
        EXPECT_EQ(T::mo_InteractionTarget(Her()), c.target ? AIModel_Ref(lever) : 0u) << "kind " << c.kind;
        EXPECT_EQ(T::mi_PathCount(Her()) > 0, c.paths) << "kind " << c.kind;
        EXPECT_EQ(T::mo_InteractionSlots(Her(), 4) == 0, c.kind == 6) << "kind 6 clears every slot";
        EXPECT_NE(AI_InstanceOf(her)->apst_TrackFunction[2], nullptr) << "track 2 runs a track";
    }
    T::mo_InteractionSlots(Her(), 1) = AIModel_Ref(Point(7, 1, destination));
    T::mi_CurrentSlot(Her()) = -1;
    Talise_fn_ApplyInteractionSlot(her, 1);
    Frame();
    EXPECT_EQ(g_specialRuns, 1) << "kind 7 puts the point's special track on track 2";
    Talise_fn_ApplyInteractionSlot(her, 1);
    EXPECT_EQ(T::mi_CurrentSlot(Her()), 1) << "the same slot again changes nothing";
}

} // namespace
