// The companion's edge and wall procedures: the edge of an object she works
// (which owners, types, flags and heights count, and the point straight
// ahead on it), the owner of the edge at a probe, the push off a wall, and
// the ride on carriers.
#include <gtest/gtest.h>

#include "TaliseLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/script_fixture.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/DYNrecord.h"
#include "engine/collision/DYNspeed.h"
#include "engine/collision/DYNstruct.h"
#include "logic/companion/TaliseEdges.h"
#include "logic/shared/AIModel.h"
#include "support/companion_scene.h"

namespace {

using TS = SlotsTalise;

constexpr uint32_t kCrateModel = 0x080015ab, kLiftModel = 0x32002572;
// The answer for "no edge": 100000 on each axis, far outside the test scenes. The search writes it
// both to the caller's vector and to her edge point.
const MATH_tdst_Vector kNone{100000.0f, 100000.0f, 100000.0f};

// She stands at (0, -2, 0) and looks along -y, so something "ahead" has a smaller y than hers.
// Edges are laid as event lines and wall contacts as report rows before a procedure is called
// directly. Crate and lift are told apart by the model key their model is bound to.
class CompanionEdges : public CompanionScene {
protected:
    void SetUp() override {
        CompanionScene::SetUp();
        Still();
        Stand({0.0f, -2.0f, 0.0f});
        crate = WordModel(16 * 4);
        BindModel(kCrateModel, crate);
        lift = WordModel(16 * 4);
        BindModel(kLiftModel, lift);
    }
    MATH_tdst_Vector Find(int32_t useTarget) {
        MATH_tdst_Vector out{};
        // The search accepts heights from 1.0 to 3.2 and moves the returned point by -0.5 along
        // her sight, which is half a metre back towards her.
        Talise_fn_FindLadderEdge(her, &out, -0.5f, 1, 1.0f, 3.2f, useTarget);
        return out;
    }
    // A ground report of hers at the contact point.
    void Report(const MATH_tdst_Vector &contact) {
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        // The row is emptied before use, so that fields not set below are zero and not left over
        // from an earlier report.
        row = {};
        row.pst_A = her;
        row.st_Point = contact;
        row.st_Normal = {0.0f, 1.0f, 0.0f};
        row.ul_Flags = 64;
    }
    AI_tdst_Model *crate = nullptr, *lift = nullptr;
};

TEST_F(CompanionEdges, AnEdgeOfAnObjectSheMayWorkCountsOnlyAheadWithinTheHeightsTypeAndFlags) {
    // The refused cases each depart from an accepted one in a single respect, so a failure points
    // at one rule. An edge 0.25 ahead counts and one 0.5 ahead does not, yet one 0.15 behind her
    // still does.
    struct Case {
        const char *what;
        float ahead, height;
        uint32_t flags;
        int owner; // 0 a crate, 1 a lift, 2 a plain object, 3 a plain object that is her target
        int32_t useTarget;
        bool found;
    } cases[] = {
        {"a crate's edge", 0.25f, 1.5f, 0x1, 0, 0, true},
        {"a lift's edge", 0.25f, 1.5f, 0x1000, 1, 0, true},
        {"a plain object's edge", 0.25f, 1.5f, 0x1, 2, 1, false},
        {"her target's edge when asked", 0.25f, 1.5f, 0x1, 3, 1, true},
        {"her target's edge unasked", 0.25f, 1.5f, 0x1, 3, 0, false},
        {"flags outside the mask", 0.25f, 1.5f, 0x10, 0, 0, false},
        {"below the lower height", 0.25f, 0.5f, 0x1, 0, 0, false},
        {"above the upper height", 0.25f, 3.5f, 0x1, 0, 0, false},
        {"too far ahead", 0.5f, 1.5f, 0x1, 0, 0, false},
        {"just behind her", -0.15f, 1.5f, 0x1, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The scene is rebuilt by hand for each case, because an edge left from the last one could
        // be found instead. Objects and models fetched before this point are stale, which is why
        // the model is picked afterwards.
        TearDown();
        SetUp();
        AI_tdst_Model *model = c.owner == 0 ? crate : c.owner == 1 ? lift : nullptr;
        // An edge 0.25 ahead lies at y = -2.25, and one 0.15 behind her (ahead = -0.15) at y =
        // -1.85.
        const float y = -2.0f - c.ahead;
        OBJ_tdst_GameObject *owner =
            EventLine(c.flags, {-2.0f, y, c.height}, {2.0f, y, c.height}, {0.0f, 1.0f, 0.0f}, model);
        // An object without a crate or lift model can count only as her interaction target, so the
        // target must be set before the search runs.
        if (c.owner == 3) TS::mo_InteractionTarget(Her()) = AIModel_Ref(owner);
        const MATH_tdst_Vector out = Find(c.useTarget);
        if (!c.found) {
            AI_Test_ExpectVec(out, kNone, "no point");
            // A failed search also overwrites her stored edge point, so later steps cannot work
            // with an old edge.
            AI_Test_ExpectVec(TS::mv_EdgePoint(Her()), kNone, "no edge point");
            continue;
        }
        AI_Test_ExpectVec(TS::mv_EdgePoint(Her()), {0.0f, y, c.height}, "the edge straight ahead");
        // For the edge at y = -2.25 the returned point is y = -1.75, while the stored edge point
        // stays on the edge itself.
        AI_Test_ExpectVec(out, {0.0f, y + 0.5f, c.height}, "half a metre back along her sight");
    }
}

TEST_F(CompanionEdges, TheNearestEdgeWinsAndItsPointLiesStraightAheadOnItsFace) {
    // A slanted edge: its closest point lies aside, the point ahead of her on its face is where she looks.
    EventLine(0x1, {-1.0f, -2.1f, 1.5f}, {1.0f, -2.3f, 1.5f}, {0.0995037f, 0.995037f, 0.0f}, crate);
    // The straight edge is added second, so a search that simply kept the last match would answer
    // y = -2.28 and fail.
    EventLine(0x1, {-2.0f, -2.28f, 1.5f}, {2.0f, -2.28f, 1.5f}, {0.0f, 1.0f, 0.0f}, crate);
    Find(0);
    const MATH_tdst_Vector edge = TS::mv_EdgePoint(Her());
    EXPECT_NEAR(edge.x, 0.0f, 1e-4f) << "ahead of her, not at the closest point (x = -0.02)";
    // Halfway along the slanted edge, at x = 0, y is the mean of -2.1 and -2.3. That is 0.2 ahead
    // of her.
    EXPECT_NEAR(edge.y, -2.2f, 1e-4f) << "the slanted edge (0.2 ahead) beats the straight one (0.28)";
    EXPECT_NEAR(edge.z, 1.5f, 1e-4f);
}

TEST_F(CompanionEdges, TheEdgeOwnerIsAnsweredOnlyWhenTheEdgeTouchesTheProbe) {
    OBJ_tdst_GameObject *owner = EventLine(0x1, {-2.0f, -3.0f, 1.0f}, {2.0f, -3.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
    OBJ_tdst_GameObject *other = EventLine(0x1, {-2.0f, -3.3f, 1.0f}, {2.0f, -3.3f, 1.0f}, {0.0f, 1.0f, 0.0f});
    // The edges lie at y = -3.0 and -3.3. A probe 0.05 from one of them gets its owner, while
    // -3.15 is 0.15 from both and gets none, so the accepted distance lies between 0.05 and 0.15.
    struct Case {
        float probeY;
        OBJ_tdst_GameObject *want;
    } cases[] = {{-3.05f, owner}, {-3.25f, other}, {-3.15f, nullptr}, {-2.5f, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.probeY);
        TS::mv_EdgeProbe(Her()) = {0.5f, c.probeY, 1.0f};
        // The result starts as a value that is neither null nor an object, so a null answer proves
        // that the procedure wrote it. The value is only compared, never followed.
        OBJ_tdst_GameObject *got = reinterpret_cast<OBJ_tdst_GameObject *>(1);
        Talise_fn_EdgeOwnerAt(her, &got);
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(CompanionEdges, APushOffAWallSendsHerBackWhereSheCameFrom) {
    // The expected speed is 0.2 along the push direction and -1 downwards. In action 1 both parts
    // are multiplied by 0.7, giving 0.14 and -0.7, while action 3 leaves them whole. A contact
    // almost straight below her gives no usable direction back, so her sight is used.
    struct Case {
        const char *what;
        MATH_tdst_Vector contact;
        int32_t action;
        MATH_tdst_Vector speed;
    } cases[] = {
        // From the contact at y = -3 back to her last position at y = -2: +y.
        {"falling", {0.0f, -3.0f, 0.5f}, 1, {0.0f, 0.2f * 0.7f, -0.7f}},
        {"action 3 keeps the speed", {0.0f, -3.0f, 0.5f}, 3, {0.0f, 0.2f, -1.0f}},
        // Under her: along her sight (0, -1, 0).
        {"contact under her", {0.005f, -2.005f, -0.5f}, 1, {0.0f, -0.2f * 0.7f, -0.7f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        OBJ_tdst_GameObject *father = Spot({0.0f, -2.0f, 0.0f});
        // She gets a father so that the detaching can be seen afterwards.
        AI_EvalFunc_OBJHierarchyAttach_C(her, father);
        Report(c.contact);
        AI_EvalFunc_ACTActionSet_C(her, c.action);
        const MATH_tdst_Vector down{0.0f, 0.0f, -1.0f};
        AI_EvalFunc_DYNSpeedSet_C(her, &down);
        // The flag is raised here because the push has to clear it; otherwise the check at the end
        // would hold from the start.
        AI_EvalFunc_DYNFlagsSetMask_C(her, 0x40000000, 0);
        DYN_tdst_Dynamics *dynamics = AI_EvalFunc_DYNGet_C(her);
        ASSERT_NE(dynamics, nullptr);
        // Her dynamics are marked as having forces before the push, since the test reads a force
        // vector back from them.
        DYN_SetFlags(dynamics, dynamics->ul_DynFlags | DYN_C_HasForces, dynamics->ul_DynFlags);
        Talise_fn_PushOffWall(her);
        MATH_tdst_Vector speed{}, friction{};
        AI_EvalFunc_DYNSpeedGet_C(her, &speed);
        AI_EvalFunc_DYNForcesVec2Get_C(her, &friction);
        AI_Test_ExpectVec(speed, c.speed, "speed");
        AI_Test_ExpectVec(friction, {3.0f, 3.0f, 0.0f}, "the second force");
        EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(her), nullptr) << "detached";
        EXPECT_EQ(AI_EvalFunc_DYNFlagsGet_C(her) & 0x40000000, 0);
    }
}

TEST_F(CompanionEdges, SheRidesACarrierWithTheFlagAndLeavesAnyOther) {
    OBJ_tdst_GameObject *carrier = Spot({0.0f, -2.0f, -0.5f});
    OBJ_tdst_GameObject *plain = Spot({3.0f, -2.0f, -0.5f});
    ASSERT_NE(carrier->pst_Extended, nullptr);
    // This bit in the extended part is the sole thing that makes an object a carrier here; the
    // plain one is made the same way without it.
    carrier->pst_Extended->uw_Flags |= 0x2;
    Talise_fn_RideCarrier(her, carrier);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(her), carrier);
    Talise_fn_RideCarrier(her, carrier);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(her), carrier) << "a second frame on it keeps her there";
    Talise_fn_RideCarrier(her, plain);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(her), nullptr) << "off onto a plain object";
    // She is put back on the carrier by hand, so that the call without a carrier has something to
    // undo.
    AI_EvalFunc_OBJHierarchyAttach_C(her, carrier);
    Talise_fn_RideCarrier(her, nullptr);
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(her), nullptr);
}

TEST_F(CompanionEdges, WithoutHerTheEdgeProceduresAnswerNothing) {
    EventLine(0x1, {-2.0f, -2.25f, 1.5f}, {2.0f, -2.25f, 1.5f}, {0.0f, 1.0f, 0.0f}, crate);
    AI_EvalFunc_AIGlobalSet_C(nullptr, 1);
    // Absence comes in two forms: a null pointer and the small value 2, which is no object either.
    // Both must be recognised before anything is read through them.
    for (OBJ_tdst_GameObject *absent : {static_cast<OBJ_tdst_GameObject *>(nullptr),
                                        reinterpret_cast<OBJ_tdst_GameObject *>(2)}) {
        MATH_tdst_Vector out{};
        Talise_fn_FindLadderEdge(absent, &out, -0.5f, 1, 1.0f, 3.2f, 1);
        AI_Test_ExpectVec(out, kNone, "no point");
        // The owner starts as her, so the null expected below must have been written.
        OBJ_tdst_GameObject *owner = her;
        Talise_fn_EdgeOwnerAt(absent, &owner);
        EXPECT_EQ(owner, nullptr);
        // These two have no result to compare. The check is that they return without following the
        // pointer.
        Talise_fn_PushOffWall(absent);
        Talise_fn_RideCarrier(absent, nullptr);
    }
    AI_Test_ExpectVec(TS::mv_EdgePoint(Her()), kNone, "nothing reached her");
}

} // namespace
