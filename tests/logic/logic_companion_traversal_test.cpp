// The companion's traversal: ledges by height and flags, ladders from either
// end, gaps along her path, the objects she walks up to, the obstacle climb,
// and the orientation behaviour that carries her to the transition's target.
#include <gtest/gtest.h>

#include <cmath>

#include "GlobalLayout.h"
#include "TaliseLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "logic/companion/TaliseCombat.h"
#include "logic/companion/TaliseOrient.h"
#include "logic/companion/TaliseMoves.h"
#include "logic/companion/TaliseTraversal.h"
#include "logic/companion/TaliseVoice.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/companion_scene.h"

namespace {

using TS = SlotsTalise;

// The same value is passed to Talise_fn_TryClimbOver and written into the collision report's
// flags, which is how the call can match the report to the zone.
constexpr int32_t kObstacleZone = 257;

// The components are compared one by one within 0.001, because the expected points come from float
// arithmetic. The text names the vector in a failure, since the line reported lies in this helper.
void ExpectNearVec(const MATH_tdst_Vector &got, const MATH_tdst_Vector &want, const char *what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

// The tests call the traversal procedures directly and read the transition they prepare: target,
// closing action, behaviour code and mode. Some of them repeat the set-up for each case, so
// whatever it does must bear being run again after a TearDown.
class CompanionTraversal : public CompanionScene {
protected:
    void SetUp() override {
        CompanionScene::SetUp();
        Still();
        Stand({0.0f, -2.0f, 0.0f});
    }
    // The result starts at -1, which is neither of the two answers, so a procedure that leaves it
    // unwritten fails whether 0 or 1 is expected.
    int32_t Try(void (*procedure)(OBJ_tdst_GameObject *, int32_t *)) {
        int32_t out = -1;
        procedure(her, &out);
        return out;
    }
    int32_t Action() { return AI_EvalFunc_ACTCurrentActionGet_C(her); }
};

// Height is looked at before the flags: at 0.1 she steps up even with no flag set. At 0.5 the
// flags decide, with 0x01 or 0x02 for a climb, 0x8000 for a high ledge and 0x40 for a refusal.
TEST_F(CompanionTraversal, ALedgeGivesAStepAClimbOrAHighLedgeByItsHeightAndFlags) {
    struct Case {
        float height;
        uint32_t flags;
        int32_t result, action, close, code, kind;
        float targetDz; // the target's height above the grab point
    } cases[] = {
        {0.1f, 0x0, 1, 49, 50, 3002, 1, 0.1f},      // a step whatever the flags
        {0.5f, 0x01, 1, 51, 52, 3003, 1, -1.75f},   // a climb
        {0.5f, 0x02, 1, 51, 52, 3003, 1, -1.75f},
        {0.5f, 0x8000, 1, 53, -1, 3003, 2, -2.16f}, // a high ledge, no closing action
        {0.5f, 0x40, 0, 0, 0, 0, 1, 0.0f},          // no flag that lets her up
    };
    const MATH_tdst_Vector vector{0.0f, 1.0f, 0.0f};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << " flags " << c.flags);
        // The scene is rebuilt for each case so that no line or mode is left from the one before.
        // The calls stay paired, since this TearDown closes the previous SetUp and the framework's
        // last one closes the final SetUp.
        TearDown();
        SetUp();
        // The line runs through y = -2, where she stands, so the grab point is straight above her
        // at the height of the case.
        EventLine(c.flags, {-2.0f, -2.0f, c.height}, {2.0f, -2.0f, c.height}, vector);
        EXPECT_EQ(Try(Talise_fn_TryClimbLedge), c.result);
        EXPECT_EQ(TS::mi_LedgeKind(Her()), c.kind);
        MATH_tdst_Vector markerAt{};
        AI_EvalFunc_OBJPosGet_C(marker, &markerAt);
        ExpectNearVec(markerAt, {0.0f, -2.0f, c.height}, "the marker at the grab point");
        // A refusal is not free of traces: the ledge kind is 1 and the marker has moved to the
        // grab point. Only her code and mode must be as they were.
        if (!c.result) {
            EXPECT_EQ(TS::mi_BehaviourCode(Her()), 1000) << "her normal code unchanged";
            EXPECT_EQ(TS::mi_Mode(Her()), 1) << "her normal mode unchanged";
            continue;
        }
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(TS::mi_OrientCloseAction(Her(), 0), c.close);
        EXPECT_EQ(TS::mi_BehaviourCode(Her()), c.code);
        EXPECT_EQ(TS::mi_Mode(Her()), 3);
        // This is the key of the function to run once the transition is over. The orientation
        // driver's test below shows it arriving on track 2.
        EXPECT_EQ(uint32_t(TS::mi_OrientFunction(Her(), 0)), 0x33000756u);
        // The step and the climb carry her 0.4 along the line's vector, while the high ledge keeps
        // her at the line. For the climb at 0.5 the target is y = -2 + 0.4 = -1.6 and z = 0.5 -
        // 1.75 = -1.25.
        const float along = c.code == 3002 || c.close == 52 ? 0.4f : 0.0f;
        ExpectNearVec(TS::mv_OrientTargetPos(Her(), 0), {0.0f, -2.0f + along, c.height + c.targetDz}, "target");
        ExpectNearVec(TS::mv_OrientTargetSight(Her(), 0), {0.0f, -1.0f, 0.0f}, "she faces the ledge");
        EXPECT_EQ(TS::mi_MoveFlags(Her()) & 0x4, 0x4) << "the orientation behaviour runs";
    }
}

TEST_F(CompanionTraversal, ALineBelowHerFeetOrNoLineGivesNothing) {
    EXPECT_EQ(Try(Talise_fn_TryClimbLedge), 0) << "no line";
    // The line lies 0.3 under her feet, so it is found at no useful height and must be refused
    // just like having no line at all.
    EventLine(0x01, {-2.0f, -2.0f, -0.3f}, {2.0f, -2.0f, -0.3f}, {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(Try(Talise_fn_TryClimbLedge), 0);
    EXPECT_EQ(TS::mi_Mode(Her()), 1) << "her normal mode unchanged";
    EXPECT_EQ(TS::mi_OrientSteps(Her()), 0) << "no transition was set";
}

// Both directions are tried on the same ladder, one after the other. The bit 0x100 marks the way
// up, and because the first use sets it, the second check shows that going down really clears it.
TEST_F(CompanionTraversal, ALadderIsClimbedUpFromItsBottomAndDownFromItsTop) {
    OBJ_tdst_GameObject *ladder = EventLine(16, {0.0f, -3.0f, 0.0f}, {0.0f, -3.0f, 6.0f}, {0.0f, 1.0f, 0.0f});
    TS::mi_PathCrossing(Her()) = 1;
    // The value 7 is there to be overwritten, since a start on the ladder has to put this back to
    // 0.
    TS::mi_LadderDone(Her()) = 7;

    // She is 0.4 above the lower end, which counts as the bottom. The target takes the ladder's y
    // of -3 and adds half a unit along its vector, giving -2.5 at the height of the end itself.
    Stand({0.0f, -2.6f, 0.4f});
    EXPECT_EQ(Try(Talise_fn_TryUseLadder), 1);
    EXPECT_EQ(TS::mi_OrientCloseAction(Her(), 0), 40) << "up";
    EXPECT_EQ(TS::mi_MoveFlags(Her()) & 0x100, 0x100);
    EXPECT_EQ(AIModel_ResolveRef(TS::mo_Ladder(Her())), ladder);
    EXPECT_EQ(TS::mi_LadderDone(Her()), 0);
    EXPECT_EQ(TS::mi_LadderStarted(Her()), 1);
    ExpectNearVec(TS::mv_OrientTargetPos(Her(), 0), {0.0f, -2.5f, 0.0f}, "half a unit out from the bottom");
    ExpectNearVec(TS::mv_OrientTargetSight(Her(), 0), {0.0f, -1.0f, 0.0f}, "facing the ladder");

    // One unit below the upper end at 6 still counts as the top. The target is again half a unit
    // out, now at height 6, and is then moved back by half the ladder's first axis.
    Stand({0.0f, -2.6f, 5.0f});
    EXPECT_EQ(Try(Talise_fn_TryUseLadder), 1);
    EXPECT_EQ(TS::mi_OrientCloseAction(Her(), 0), 42) << "down";
    EXPECT_EQ(TS::mi_MoveFlags(Her()) & 0x100, 0);
    // The axis is read from the object, so the expected point does not depend on how the scene
    // helper turned the ladder.
    MATH_tdst_Vector axis{};
    AI_EvalFunc_OBJAxisGetA_C(ladder, &axis);
    ExpectNearVec(TS::mv_OrientTargetPos(Her(), 0), {-0.5f * axis.x, -2.5f - 0.5f * axis.y, 6.0f - 0.5f * axis.z},
               "from the top, half the ladder's first axis back");
}

TEST_F(CompanionTraversal, ALadderNeedsACrossingAndAnEnd) {
    EventLine(16, {0.0f, -3.0f, 0.0f}, {0.0f, -3.0f, 6.0f}, {0.0f, 1.0f, 0.0f});
    Stand({0.0f, -2.6f, 0.4f});
    // This is the position that worked in the test before, so the missing path crossing is the
    // only reason left for the refusal.
    EXPECT_EQ(Try(Talise_fn_TryUseLadder), 0) << "no crossing";
    TS::mi_PathCrossing(Her()) = 1;
    // At 2.5 she is near neither 0 nor 6. The crossing is already set, so it is now the height
    // that stops her.
    Stand({0.0f, -2.6f, 2.5f});
    // Clearing the traces first makes the count of 1 belong to this call. The text is compared as
    // it is written in the procedure, so the two must be changed together.
    ResetTraces();
    EXPECT_EQ(Try(Talise_fn_TryUseLadder), 0) << "mid-height: no start point";
    EXPECT_EQ(Traces("Talise is nor near the top or bottom of the ladder when tying to use it."), 1);
    EXPECT_EQ(TS::mi_LadderStarted(Her()), 0);
}

// The first row is the one that succeeds, and each of the others changes a single condition of it.
// The edge is at y = -2.6 and she stands at -2, so it is 0.6 ahead; the landing point is half a
// metre further, at -3.1. The slanted sight is 45 degrees off the edge's vector, over the limit of
// 30.
TEST_F(CompanionTraversal, AnEdgeAheadOnHerPathIsSteppedOverOntoTheFloorBeyond) {
    // The edge 0.6 m ahead of her, its vector pointing away from her; the floor (top z = 0) lies beyond it.
    struct Case {
        const char *what;
        int32_t pathIndex, action;
        MATH_tdst_Vector sight;
        bool wall;
        int32_t result;
    } cases[] = {
        {"ahead, walking", 0, 1, {0.0f, -1.0f, 0.0f}, false, 1},
        {"not on a path", -1, 1, {0.0f, -1.0f, 0.0f}, false, 0},
        {"facing away", 0, 1, {0.0f, 1.0f, 0.0f}, false, 0},
        {"more than 30 degrees aside", 0, 1, {0.7071f, -0.7071f, 0.0f}, false, 0},
        {"running, 0.6 m is too far", 0, 5, {0.0f, -1.0f, 0.0f}, false, 0},
        {"something over the edge", 0, 1, {0.0f, -1.0f, 0.0f}, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        EventLine(0x01, {-2.0f, -2.6f, 0.0f}, {2.0f, -2.6f, 0.0f}, {0.0f, -1.0f, 0.0f});
        // The block fills y from -2.95 to -2.75, between the edge and the landing point, and
        // starts 0.3 above the floor. It stands in the way over the edge without touching the edge
        // line.
        if (c.wall) Block({-2.0f, -2.95f, 0.3f}, {2.0f, -2.75f, 2.0f});
        Stand({0.0f, -2.0f, 0.0f}, c.sight);
        // Index 0 still counts as being on a path, because it is the last point to reach. Only -1
        // means that there is none.
        TS::mi_PathIndex(Her()) = c.pathIndex;
        AI_EvalFunc_ACTActionSet_C(her, c.action);
        EXPECT_EQ(Try(Talise_fn_TryStepOverEdge), c.result);
        if (!c.result) {
            EXPECT_EQ(TS::mi_BehaviourCode(Her()), 1000) << "her normal code unchanged";
            EXPECT_EQ(TS::mi_OrientSteps(Her()), 0) << "no transition was set";
            continue;
        }
        EXPECT_EQ(TS::mi_BehaviourCode(Her()), 3006);
        EXPECT_EQ(TS::mi_Mode(Her()), 3);
        EXPECT_EQ(TS::mi_OrientCloseAction(Her(), 0), 48);
        ExpectNearVec(TS::mv_OrientTargetPos(Her(), 0), {0.0f, -3.1f, 0.0f}, "half a metre beyond, on the floor");
        ExpectNearVec(TS::mv_OrientTargetSight(Her(), 0), {0.0f, -1.0f, 0.0f}, "facing on");
    }
}

TEST_F(CompanionTraversal, AGapAlongThePathSetsTheJumpByItsLength) {
    MakeGrid();
    struct Case {
        float landingX, length, blend;
    } cases[] = {{17.5f, 5.0f, 1.0f}, {12.5f, 3.0f, 0.0f}, {14.5f, 4.0f, 0.5f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.landingX);
        // The two marked cells hold the path points at 10.5 and 11.5. The landing point is the
        // first one on the path outside them.
        Cell(10, 10) = 16;
        Cell(11, 10) = 16;
        EventLine(0x1, {10.7f, 8.0f, 0.0f}, {10.7f, 13.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
        // The path is walked from the highest index down to 0, so point 2 is where she stands and
        // point 0 is the end.
        TS::mv_PathPoints(Her(), 2) = {10.5f, 10.5f, 0.0f};
        TS::mv_PathPoints(Her(), 1) = {11.5f, 10.5f, 0.0f};
        TS::mv_PathPoints(Her(), 0) = {c.landingX, 10.5f, 0.0f};
        TS::mi_PathIndex(Her()) = 2;
        Stand({10.5f, 10.5f, 0.0f});
        EXPECT_EQ(Try(Talise_fn_TryJumpGap), 1);
        EXPECT_FLOAT_EQ(TS::mf_JumpLength(Her()), c.length);
        EXPECT_FLOAT_EQ(TS::mf_JumpBlend(Her()), c.blend);
        EXPECT_EQ(Action(), 18);
        MATH_tdst_Vector sight{};
        AI_EvalFunc_OBJSightGet_C(her, &sight);
        ExpectNearVec(sight, {1.0f, 0.0f, 0.0f}, "towards the landing point");
    }
}

// The missing conditions are supplied one at a time in the same scene: first the marked cell, then
// an edge. The edge is 1 unit ahead of her, where the test above had it 0.2 ahead, and that is too
// far. The jump length is still 0 afterwards, so none of the three refusals wrote it.
TEST_F(CompanionTraversal, NoGapWithoutAMarkedCellOrAnEdgeUnderHer) {
    MakeGrid();
    TS::mv_PathPoints(Her(), 1) = {10.5f, 10.5f, 0.0f};
    TS::mv_PathPoints(Her(), 0) = {17.5f, 10.5f, 0.0f};
    TS::mi_PathIndex(Her()) = 1;
    Stand({10.5f, 10.5f, 0.0f});
    EXPECT_EQ(Try(Talise_fn_TryJumpGap), 0) << "no gap cell";
    Cell(10, 10) = 16;
    EXPECT_EQ(Try(Talise_fn_TryJumpGap), 0) << "no edge line";
    EventLine(0x1, {11.5f, 8.0f, 0.0f}, {11.5f, 13.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    EXPECT_EQ(Try(Talise_fn_TryJumpGap), 0) << "the edge is 1 away";
    EXPECT_FLOAT_EQ(TS::mf_JumpLength(Her()), 0.0f);
}

TEST_F(CompanionTraversal, AnInteractionStartsByTheModelOfItsObject) {
    // The block has to reach at least to word 3, which is written below through a plain cast with
    // no check of its size.
    AI_tdst_Model *workPoint = WordModel(16 * 4);
    BindModel(0x0a0004d2, workPoint);
    OBJ_tdst_GameObject *point = NativeObject({}, workPoint, OBJ_C_IdentityFlag_BaseObject);
    // She stands at y = -2, so the object is 1.5 away and within reach. Moved to -5 further down
    // it is 3 away, and the same call refuses.
    Place(point, {0.0f, -3.5f, 0.0f});
    TS::mo_InteractionTarget(Her()) = AIModel_Ref(point);
    EXPECT_EQ(Try(Talise_fn_StartInteraction), 1);
    EXPECT_EQ(Action(), 24);
    ExpectNearVec(TS::mv_OrientTargetPos(Her(), 0), {0.0f, -3.5f, 0.0f}, "at the object");
    // Word 3 lies 12 bytes into the object's own variables. The action is chosen by the object's
    // state as well as by its model.
    reinterpret_cast<int32_t *>(AI_InstanceOf(point)->pc_VarsBuffer)[3] = 1;
    EXPECT_EQ(Try(Talise_fn_StartInteraction), 1);
    EXPECT_EQ(Action(), 25) << "its word 3 picks the other action";
    Place(point, {0.0f, -5.0f, 0.0f});
    EXPECT_EQ(Try(Talise_fn_StartInteraction), 0) << "3 away";

    // An object with no model matches no kind of interaction. She refuses it and leaves a trace,
    // where the refusal for distance is checked by its answer alone.
    OBJ_tdst_GameObject *unknown = NativeObject({}, nullptr, OBJ_C_IdentityFlag_BaseObject);
    TS::mo_InteractionTarget(Her()) = AIModel_Ref(unknown);
    ResetTraces();
    EXPECT_EQ(Try(Talise_fn_StartInteraction), 0);
    EXPECT_EQ(Traces("Talise : Unknown interaction type"), 1);
}

// An answer of 0 does not mean that nothing happened: without an approach point she keeps a
// direction and a pending mark. The second half finds an edge, and the mark set by the first half
// shows that success clears it.
TEST_F(CompanionTraversal, AnApproachableObjectWithoutApproachPointLeavesHerAFacingAndAPendingApproach) {
    AI_tdst_Model *crate = WordModel(16 * 4);
    BindModel(0x080015ab, crate);
    OBJ_tdst_GameObject *object = NativeObject({}, crate, OBJ_C_IdentityFlag_BaseObject);
    TS::mo_InteractionTarget(Her()) = AIModel_Ref(object);
    EXPECT_EQ(Try(Talise_fn_StartInteraction), 0);
    EXPECT_EQ(TS::mi_ApproachPending(Her()), 1);
    MATH_tdst_Vector sight{};
    AI_EvalFunc_OBJSightGet_C(object, &sight);
    // The cross product of the sight with the up vector (0, 0, 1) is (y, -x, 0), a level direction
    // at right angles to the object's sight.
    ExpectNearVec(TS::mv_MoveDirection(Her()), {sight.y, -sight.x, 0.0f}, "its sight crossed with up");

    // An edge of a crate 0.25 m ahead at 1.5 m: the approach point lies half a metre back from it.
    OBJ_tdst_GameObject *edged = EventLine(0x1, {-2.0f, -2.25f, 1.5f}, {2.0f, -2.25f, 1.5f}, {0.0f, 1.0f, 0.0f}, crate);
    TS::mo_InteractionTarget(Her()) = AIModel_Ref(edged);
    TS::mv_PreferredFacing(Her()) = {1.0f, 0.0f, 0.0f};
    EXPECT_EQ(Try(Talise_fn_StartInteraction), 1);
    ExpectNearVec(TS::mv_EdgePoint(Her()), {0.0f, -2.25f, 1.5f}, "the edge straight ahead");
    // The point is the edge's y of -2.25 plus half a metre along its vector, so -1.75. Its height
    // is taken from her and not from the edge at 1.5.
    ExpectNearVec(TS::mv_ApproachPoint(Her()), {0.0f, -1.75f, 0.0f}, "the approach point at her height");
    EXPECT_EQ(TS::mi_ApproachPending(Her()), 0);
    EXPECT_EQ(TS::mi_BehaviourCode(Her()), 7000);
    EXPECT_EQ(TS::mi_MoveFlags(Her()) & 0x10, 0x10);
    EXPECT_EQ(Action(), 114);
    EXPECT_EQ(TS::mi_OrientCloseAction(Her(), 0), 115);
}

// Higher edges lead to actions 84, 85 and 86, and at 3.2 the edge is too high to climb. The
// expected blend at 2.5 is 0.7 / 1.2, about 0.583.
TEST_F(CompanionTraversal, ClimbingOverAnObstacleChoosesTheActionByTheEdgeHeight) {
    struct Case {
        float height;
        int32_t result, action;
        float blend;
    } cases[] = {{0.5f, 1, 84, 0.5f}, {1.4f, 1, 85, 0.5f}, {2.5f, 1, 86, 0.7f / 1.2f}, {3.2f, 0, 0, 0.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        TearDown();
        SetUp();
        EventLine(0x1, {-2.0f, -2.5f, c.height}, {2.0f, -2.5f, c.height}, {0.0f, -1.0f, 0.0f});
        TS::mi_PathIndex(Her()) = 3;
        int32_t out = -1;
        // The edge is already there, but without a collision report for the zone the call must
        // answer 0. The second call differs only by the report added in between.
        Talise_fn_TryClimbOver(her, &out, kObstacleZone);
        EXPECT_EQ(out, 0) << "no report of the zone";
        // This takes the next free row and raises the count in one step. The row is then cleared,
        // because it may still hold values from an earlier report.
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = her;
        row.ul_Flags = kObstacleZone;
        Talise_fn_TryClimbOver(her, &out, kObstacleZone);
        EXPECT_EQ(out, c.result);
        if (c.result) {
            EXPECT_EQ(Action(), c.action);
            EXPECT_NEAR(TS::mf_ClimbBlend(Her()), c.blend, 1e-4f);
            EXPECT_EQ(TS::mi_ClimbFound(Her()), 1);
        }
    }
}

// The driver moves her bit by bit, so she is checked on the way as well as at the end. After 5
// frames she is between -2 and -4; the 8 frames that follow run past the end of the transition,
// and there she must rest exactly on the target and not overshoot.
TEST_F(CompanionTraversal, TheOrientationDriverReachesItsTargetPoseAtTheEnd) {
    BindFunction(Talise_C_OrientDriverKey, Talise_OrientDriverTrack);
    // The key is bound to a function that does nothing but report that it is done. It can then be
    // recognised on track 2 without changing the pose.
    AI_tdst_Function *after = BindFunction(0x33000756, [] { return AIModel_C_TrackDone; });
    const MATH_tdst_Vector target{1.0f, -4.0f, 0.0f}, sight{1.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
    // The number of steps has to be set before a step is filled in, and both before the behaviour
    // starts. A step outside the table is dropped, as the next test shows.
    Talise_fn_SetNbBhv_OrientToObjectTransitions(her, 1);
    Talise_fn_TransitionToBhv_OrientToObject(her, 0, &target, &sight, &up, 1.0f, -1, 0, 0, 0x33000756, 7);
    Talise_fn_StartOrientBehaviour(her, 1, 0);
    for (int i = 0; i < 5; ++i) Frame();
    MATH_tdst_Vector at{}, facing{};
    AI_EvalFunc_OBJPosGet_C(her, &at);
    EXPECT_GT(at.y, -4.0f) << "half way";
    EXPECT_LT(at.y, -2.0f);
    for (int i = 0; i < 8; ++i) Frame();
    AI_EvalFunc_OBJPosGet_C(her, &at);
    AI_EvalFunc_OBJSightGet_C(her, &facing);
    ExpectNearVec(at, target, "position");
    ExpectNearVec(facing, sight, "sight");
    EXPECT_EQ(Action(), 7) << "the closing action";
    EXPECT_EQ(TS::mi_MoveFlags(Her()) & 0x4, 0);
    // When it finishes, the driver leaves track 1 empty and puts the follow-up function on track
    // 2.
    EXPECT_EQ(AI_InstanceOf(her)->apst_TrackFunction[1], nullptr);
    EXPECT_EQ(AI_InstanceOf(her)->apst_TrackFunction[2], after);
}

// The limits are not handled alike. A duration of 0 is traced but still stored, while a step past
// the table is traced and not stored.
TEST_F(CompanionTraversal, StepTableLimitsAreTraced) {
    ResetTraces();
    Talise_fn_SetNbBhv_OrientToObjectTransitions(her, 2);
    EXPECT_EQ(Traces("Talise->fn_SetNbBhv_OrientToObjectTransitions : i_NbTransitions > 0 && i_NbTransitions <= "
                     "C_MaxTransitionSteps"),
              1);
    const MATH_tdst_Vector v{1.0f, 1.0f, 1.0f};
    Talise_fn_TransitionToBhv_OrientToObject(her, 0, &v, &v, &v, 0.0f, 3, 0, 0, 0, -1);
    EXPECT_EQ(Traces("Talise->fn_TransitionToBhv_OrientToObject : f_Time <= 0.0."), 1);
    EXPECT_FLOAT_EQ(TS::mf_OrientDuration(Her(), 0), 0.0f) << "stored as given";
    Talise_fn_TransitionToBhv_OrientToObject(her, 1, &v, &v, &v, 1.0f, 3, 0, 0, 0, -1);
    EXPECT_EQ(Traces("step out of the transition table"), 1) << "a step past the table is not stored";
    // The rate is read first, since the check is that it does not change. A time of 0 cannot yield
    // a playing rate.
    const float rate = AI_EvalFunc_ANIPlayerRateGet_C(her, 0);
    Talise_fn_FitActionToTime(her, 0.0f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_ANIPlayerRateGet_C(her, 0), rate) << "no time: the rate stays";
}

} // namespace

namespace {

// She starts at a height of 6 in special move 18, with the fall track in place of her movement.
// Both functions are bound before the move starts, and their pointers are kept so that the tests
// can tell which one is on track 2.
class CompanionFall : public CompanionScene {
protected:
    void SetUp() override {
        CompanionScene::SetUp();
        Still();
        fall = BindFunction(Talise_C_FallTrackKey, Talise_FallTrack);
        // Her movement track stands still here, so the landing action stays to be seen.
        movement = BindFunction(Talise_C_MovementKey, [] { return AIModel_C_TrackDone; });
        Stand({0.0f, -2.0f, 6.0f});
        Talise_fn_StartSpecialMove(her, 18, 0, 0, -1, 0, 0);
        // The move puts the fall track on the track it runs from: the movement track's, 2.
        Vars(her)->apst_TrackFunction[2] = fall;
    }
    // One frame passes at the height of 6 before she is moved, so that the fall records where it
    // began. The drop is then 6 minus the given height. Her speed is set a second time because
    // that frame may have changed it.
    void Fall(float to) {
        const MATH_tdst_Vector down{0.0f, 0.0f, -5.0f};
        AI_EvalFunc_DYNSpeedSet_C(her, &down);
        Frame();
        Place(her, {0.0f, -2.0f, to});
        AI_EvalFunc_DYNSpeedSet_C(her, &down);
    }
    // A landing needs a report like this one with its normal pointing up. The wall test uses the
    // same flags with a level normal, so it is the normal that tells ground from wall.
    void Ground() {
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = her;
        row.st_Normal = {0.0f, 0.0f, 1.0f};
        row.ul_Flags = 64;
    }
    // Landed: back on her movement track with the action.
    bool Resumed(int32_t action) {
        // Both halves are needed. A drop of 0.5 expects action 18, the number the move was started
        // with, so there the action alone would not prove a landing.
        return TS::mi_MoveAction(Her()) == action && Vars(her)->apst_TrackFunction[2] == movement;
    }
    AI_tdst_Function *fall = nullptr, *movement = nullptr;
};

// The action follows the drop: 18 at 0.5, 109 at 1, 21 at 3 and 22 at 6. For a drop of 3 she is
// put at 6 - 3 = 3.
TEST_F(CompanionFall, TheLandingActionGoesByTheDrop) {
    struct Case {
        float drop;
        int32_t action;
    } cases[] = {{1.0f, 109}, {3.0f, 21}, {6.0f, 22}, {0.5f, 18}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.drop);
        TearDown();
        SetUp();
        TS::mo_Goal(Her()) = AIModel_Ref(hero);
        Fall(6.0f - c.drop);
        // These frames pass without a ground report. However far she has dropped, she must go on
        // falling until one arrives.
        for (int i = 0; i < 3; ++i) Frame();
        EXPECT_FALSE(Resumed(c.action)) << "not on the ground yet";
        Ground();
        Frame();
        EXPECT_FLOAT_EQ(TS::mf_FallStartZ(Her()), 6.0f);
        EXPECT_TRUE(Resumed(c.action)) << "landed";
    }
}

TEST_F(CompanionFall, AWallSheFallsAlongPushesHerOffInsteadOfLanding) {
    TS::mo_Goal(Her()) = AIModel_Ref(hero);
    Fall(4.0f);
    for (int i = 0; i < 3; ++i) Frame();
    COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
    row = {};
    row.pst_A = her;
    // The contact is half a metre to her side and a little above her feet, and its normal points
    // back towards her.
    row.st_Point = {0.0f, -2.5f, 4.5f};
    row.st_Normal = {0.0f, 1.0f, 0.0f};
    row.ul_Flags = 64;
    const MATH_tdst_Vector down{0.0f, 0.0f, -5.0f};
    // The three frames before may have altered her speed, so it is set again right before the one
    // that is measured.
    AI_EvalFunc_DYNSpeedSet_C(her, &down);
    // The move started outside a pass also put the fall on track 0: one push a frame is what is measured.
    Vars(her)->apst_TrackFunction[0] = nullptr;
    Frame();
    EXPECT_EQ(Vars(her)->apst_TrackFunction[2], fall) << "still falling";
    MATH_tdst_Vector speed{};
    AI_EvalFunc_DYNSpeedGet_C(her, &speed);
    // The push of 0.2 goes along the wall's normal, and the whole speed is then scaled by 0.7:
    // 0.14 sideways and -3.5 downwards.
    EXPECT_NEAR(speed.y, 0.2f * 0.7f, 1e-4f) << "away from the wall, back where she was";
    EXPECT_NEAR(speed.z, -5.0f * 0.7f, 1e-4f);
}

// No ground is reported here, so the height alone ends the fall. Track 2 must be empty afterwards,
// which tells this end apart from a landing, where her movement returns.
TEST_F(CompanionFall, FallingBelowTheWorldReloadsTheCheckpoint) {
    Fall(-201.0f);
    Frame();
    EXPECT_GE(SlotsGlobal::mf_DeathFadeStart(Vars(global)), 0.0f) << "the checkpoint's reload began";
    EXPECT_EQ(Vars(her)->apst_TrackFunction[2], nullptr) << "the fall ends without her movement";
}

} // namespace

namespace {

TEST_F(CompanionTraversal, WithoutHerEveryEntryAnswersNothing) {
    // The procedures share one signature and so fit in a single list. Starting from -1 shows that
    // each one writes its 0 even without an object.
    for (void (*procedure)(OBJ_tdst_GameObject *, int32_t *) :
         {Talise_fn_TryClimbLedge, Talise_fn_TryUseLadder, Talise_fn_StartInteraction, Talise_fn_TryJumpGap,
          Talise_fn_TryDodge}) {
        int32_t out = -1;
        procedure(nullptr, &out);
        EXPECT_EQ(out, 0);
    }
    Talise_fn_LeaveCombat(nullptr, 2);
    Talise_fn_JoinCombat(nullptr, 28);
    Talise_fn_Talk(nullptr, 1.0f);
    Talise_fn_IdleBehaviour(nullptr);
    // The four calls above return nothing, so they are judged by her own mode and move action,
    // which must still hold their normal values.
    EXPECT_EQ(TS::mi_Mode(Her()), 1) << "nothing reached her";
    EXPECT_EQ(TS::mi_MoveAction(Her()), 1);
}

} // namespace
