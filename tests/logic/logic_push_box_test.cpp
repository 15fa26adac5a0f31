// The push box in the level-object scene: push steps and the states that
// refuse them, blocked faces, small actors run into, the footprint on the
// grid, the saved position, the proximity event, a physics box that
// loses its support, and the box's effects.
#include <cmath>
#include <vector>

#include "Actor_ManagerLayout.h"
#include "IOListManagerLayout.h"
#include "IO_BoxLayout.h"
#include "ai/builtins/AIparticles.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIgrid.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLstruct.h"
#include "engine/collision/COLtrianglecontact.h"
#include "engine/collision/DYNrecord.h"
#include "engine/collision/DYNspeed.h"
#include "logic/combat/ActorManager.h"
#include "logic/objects/IOBox.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/level_object_scene.h"
#include "support/particle_holder.h"
#include "tests/engine/collision/col_zone_fixture.h"
#include "tests/engine/gri_grid_fixture.h"

namespace {

using B = SlotsIO_Box;

// Drives the box through its entry functions, messages and hand-written collision reports, then
// reads back its position, state fields and tracks. Track 0 holds the main function after
// initialisation; track 2 holds the passing one (push, sliding or landing) and is empty when none
// is under way, so checks compare it with the rows kept by SetUp. Reports lie in the world's
// shared list: a test adds them before the call or frame that should see them and zeroes the count
// to take them away. A frame lasts 0.1 s, as 0.2 m at 2 m/s shows.
class PushBox : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        AI_EvalFunc_AIGlobalSet_C(hero, 0);
        pushTrack = BindFunction(IO_Box_C_PushKey, IO_Box_PushTrack);
        slidingTrack = BindFunction(IO_Box_C_SlidingKey, IO_Box_SlidingTrack);
        mainTrack = BindFunction(IO_Box_C_MainKey, IO_Box_MainTrack);
        landingTrack = BindFunction(IO_Box_C_LandingKey, IO_Box_LandingTrack);
        // Bound like the others, but its row is not kept, as no test here compares a track with
        // it.
        BindFunction(IO_Box_C_DeactivationKey, IO_Box_DeactivationTrack);
    }
    // A box at the point, its initialisation on track 0, run by one frame.
    OBJ_tdst_GameObject *Box(const MATH_tdst_Vector &at, uint32_t identity = 0,
                             void (*configure)(AI_tdst_Instance *) = nullptr) {
        OBJ_tdst_GameObject *box = ModelObject<SlotsIO_Box>(0, {IO_Box_InitTrack}, identity);
        box->pst_Matrices[0].T = at;
        // Runs before the frame, so the initialisation already sees the fields set here; a field
        // set after Box() returns is seen only by later calls and frames. The parameter is a plain
        // function pointer, so a lambda given for it must not capture.
        if (configure) configure(AI_InstanceOf(box));
        Frame();
        return box;
    }
    static MATH_tdst_Vector At(OBJ_tdst_GameObject *object) { return object->pst_Matrices[0].T; }
    // Serves the axis getters and the sight getter alike, as they share this signature.
    static MATH_tdst_Vector Axis(void (*get)(OBJ_tdst_GameObject *, MATH_tdst_Vector *), OBJ_tdst_GameObject *box) {
        MATH_tdst_Vector v{};
        get(box, &v);
        return v;
    }
    // A report of the box touching the other object, the normal from it towards the box.
    void Contact(OBJ_tdst_GameObject *box, OBJ_tdst_GameObject *other, const MATH_tdst_Vector &normal,
                 uint32_t flags = COL_C_ReportWall) {
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        // Rows are used again once the count goes back to zero, so without this an old material
        // pointer would stay in the new report.
        row = {};
        row.pst_A = box;
        row.pst_B = other;
        row.st_Normal = normal;
        row.ul_Flags = flags;
    }
    static int32_t CanMove(OBJ_tdst_GameObject *box, const MATH_tdst_Vector &direction) {
        // -1 is neither answer, so a call that leaves the result unwritten fails a check for 0 as
        // well as one for 1.
        int32_t out = -1;
        IO_Box_fn_bCanMove(box, &out, &direction);
        return out;
    }
    AI_tdst_Function *pushTrack = nullptr, *slidingTrack = nullptr, *mainTrack = nullptr, *landingTrack = nullptr;
};

TEST_F(PushBox, aStepMovesThirtyCentimetresAndASecondPushStartsAtOnce) {
    OBJ_tdst_GameObject *box = Box({2.0f, 0.0f, 0.0f});
    AI_tdst_Instance *b = AI_InstanceOf(box);
    EXPECT_EQ(b->apst_TrackFunction[0], mainTrack);
    // Three units long, yet the box must still do 2 m/s: the direction is brought to length 1
    // before the speed applies.
    const MATH_tdst_Vector direction{3.0f, 0.0f, 0.0f};
    IO_Box_fn_StartPush(box, &direction);
    EXPECT_EQ(b->apst_TrackFunction[2], pushTrack);
    AI_Test_ExpectVec(B::mv_PushDirection(b), {1, 0, 0}, "normalised");
    Frame();
    EXPECT_NEAR(At(box).x, 2.2f, 1e-5f) << "2 m/s";
    // Only 0.05 s of the step's 0.15 s is left, so this frame adds 0.1 m and not 0.2 m. The settle
    // time then stands at its full 2 s.
    Frame();
    EXPECT_NEAR(At(box).x, 2.3f, 1e-5f) << "0.3 m in 0.15 s";
    EXPECT_FLOAT_EQ(B::mf_PushSettle(b), 2.0f);
    Frame();
    EXPECT_NEAR(At(box).x, 2.3f, 1e-5f) << "the step is over";
    EXPECT_EQ(B::mi_Pushed(b), 1) << "within the 2 s";
    // The box still counts as pushed here, with its settle time running, and that does not refuse
    // a new push.
    IO_Box_fn_StartPush(box, &direction);
    Frame();
    EXPECT_NEAR(At(box).x, 2.5f, 1e-5f) << "the second step starts at once";
    // One frame ends the second step (2.5 to 2.6) and twenty more use up the 2 s, so 22 leaves one
    // to spare and still ends the loop if the track is not cleared.
    for (int i = 0; i < 22 && b->apst_TrackFunction[2]; ++i) Frame();
    EXPECT_EQ(B::mi_Pushed(b), 0);
    EXPECT_EQ(b->apst_TrackFunction[2], nullptr) << "a plain box clears its push track";
    EXPECT_NEAR(At(box).x, 2.6f, 1e-5f);
}

// Taking hold stops the step and picks the side length the hero's line
// matches within 0.01; another length keeps the previous one with a trace.
TEST_F(PushBox, takingHoldPicksTheHeldSideByTheLineLength) {
    OBJ_tdst_GameObject *box = Box({}, 0, [](AI_tdst_Instance *b) {
        B::mf_EventObject_Length_A(b) = 1.5f;
        B::mf_EventObject_Length_B(b) = 2.0f;
    });
    AI_tdst_Instance *b = AI_InstanceOf(box);
    struct Case {
        float line, held;
        bool trace;
    } cases[] = {{1.505f, 1.5f, false}, {1.995f, 2.0f, false}, {3.0f, 2.0f, true}};
    // The order of the cases matters: 3.0 matches neither side, so the held length stays at the
    // 2.0 picked by the case before. The first two lines are each 0.005 off a side, inside the
    // tolerance.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        B::mi_Pushed(b) = 1;
        B::mi_BoxState(b) = IO_Box_C_Landed;
        SlotsIOListManager::mf_LineLength(AI_InstanceOf(registry)) = c.line;
        // The counter is global, so the check takes the difference over this one call.
        const uint32_t traces = AIModel_gul_TraceCount;
        float held = 0.0f;
        IO_Box_fn_StopPush(box, &held);
        EXPECT_FLOAT_EQ(held, c.held);
        EXPECT_EQ(B::mi_Pushed(b), 0);
        EXPECT_EQ(B::mi_BoxState(b), IO_Box_C_AtRest);
        // No push was started in this test, so it is StopPush itself that puts the push function
        // on track 2.
        EXPECT_EQ(b->apst_TrackFunction[2], pushTrack);
        EXPECT_EQ(AIModel_gul_TraceCount - traces, c.trace ? 1u : 0u);
    }
    // Given one side, the function answers with the other one: 2.0 gives 1.5, and 1.5 gives 2.0.
    float other = 0.0f;
    IO_Box_fn_GetOtherLength(box, &other, 2.0f);
    EXPECT_FLOAT_EQ(other, 1.5f);
    IO_Box_fn_GetOtherLength(box, &other, 1.5f);
    EXPECT_FLOAT_EQ(other, 2.0f);
}

TEST_F(PushBox, onlyABoxAtRestStartsAPush) {
    OBJ_tdst_GameObject *box = Box({});
    AI_tdst_Instance *b = AI_InstanceOf(box);
    const MATH_tdst_Vector direction{1.0f, 0.0f, 0.0f};
    for (int32_t state : {IO_Box_C_Sliding, IO_Box_C_Falling, IO_Box_C_Landed}) {
        SCOPED_TRACE(state);
        // The state is written straight into the field, so the refusal is tested without the slide
        // or fall that would lead to it.
        B::mi_BoxState(b) = state;
        IO_Box_fn_StartPush(box, &direction);
        EXPECT_EQ(B::mi_Pushed(b), 0);
        EXPECT_EQ(b->apst_TrackFunction[2], nullptr);
        int32_t grabbable = -1;
        // Set only after StartPush and put back below, so in each pass it is a plain box that is
        // refused the push. For grabbing, these states count only against a physics box.
        B::mi_PhysicsBox(b) = 1;
        IO_Box_fn_bIsGrabbable(box, &grabbable);
        EXPECT_EQ(grabbable, 0) << "a moving physics box";
        B::mi_PhysicsBox(b) = 0;
        IO_Box_fn_bIsGrabbable(box, &grabbable);
        EXPECT_EQ(grabbable, 1) << "a plain box";
    }
}

TEST_F(PushBox, aWallTowardsPlusUBlocksWithinFortyFiveDegreesUntilTheBoxMovesAlongV) {
    OBJ_tdst_GameObject *box = Box({});
    AI_tdst_Instance *b = AI_InstanceOf(box);
    const MATH_tdst_Vector u = Axis(AI_EvalFunc_OBJAxisGetC_C, box), v = Axis(AI_EvalFunc_OBJAxisGetB_C, box);
    OBJ_tdst_GameObject *wall = NativeObject({});
    // The normal points from the other object to the box, so a wall on the +U side has the normal
    // -U and lands in face 0. The hero's +U normal puts him on the opposite side.
    Contact(box, wall, {-u.x, -u.y, -u.z});
    Contact(box, hero, {u.x, u.y, u.z}); // the hero behind the box
    IO_Box_fn_UpdateBlocked(box);
    EXPECT_EQ(B::mo_Blocked(b, 0), AIModel_Ref(wall));
    for (int32_t i = 1; i < 6; ++i) EXPECT_EQ(B::mo_Blocked(b, i), 0u) << "the hero never blocks, face " << i;
    struct Case {
        float degrees;
        int32_t canMove;
    } cases[] = {{0.0f, 0}, {40.0f, 0}, {-40.0f, 0}, {50.0f, 1}, {180.0f, 1}};
    for (const Case &c : cases) {
        const float a = c.degrees * 0.017453293f;
        // U turned by the angle towards V; both axes lie level, so Z stays 0. 40 degrees to either
        // side is refused and 50 is allowed, as is 180, straight away from the wall.
        const MATH_tdst_Vector d{u.x * std::cos(a) + v.x * std::sin(a), u.y * std::cos(a) + v.y * std::sin(a), 0.0f};
        EXPECT_EQ(CanMove(box, d), c.canMove) << c.degrees << " degrees from +U";
    }
    // With the report gone the wall is not entered again, and with the last position set to the
    // present one, the next displacement is just the 0.3 m along V.
    World->l_NbReports = 0;
    B::mv_LastPosition(b) = At(box);
    MATH_tdst_Vector along{v.x * 0.3f, v.y * 0.3f, v.z * 0.3f};
    AI_EvalFunc_OBJTranslate_C(box, &along);
    IO_Box_fn_UpdateBlocked(box);
    EXPECT_EQ(B::mo_Blocked(b, 0), 0u) << "moving along V clears +U";
    EXPECT_EQ(CanMove(box, u), 1);
}

// A front report (128) on a surface with flags 512 names the actor run into.
TEST_F(PushBox, onlyASmallActorRunIntoIsHitAndNoLongerBlocks) {
    struct Case {
        float radius;
        bool hit;
    } cases[] = {{0.8f, true}, {1.2f, false}};
    COL_tdst_Material surface{};
    surface.ul_Flags = 512;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radius);
        OBJ_tdst_GameObject *box = Box({});
        AI_tdst_Instance *b = AI_InstanceOf(box);
        OBJ_tdst_GameObject *actor =
            NativeObject({}, nullptr, OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ZoneSetB);
        // Only the third radius differs between the cases, so it decides: 0.8 counts as small, 1.2
        // does not. The two zones of 0.1 are the same in both and could not tell the actors apart.
        ZoneFixture::GiveZones(actor, {{2, {0, 0, 0, 0.1f}}, {2, {0, 0, 0, 0.1f}}, {2, {0, 0, 0, c.radius}}});
        ZoneFixture::MakeOwn(actor, 2);
        const MATH_tdst_Vector u = Axis(AI_EvalFunc_OBJAxisGetC_C, box);
        // Empties the list so that Contact writes row 0, the row whose material is then set by
        // index.
        World->l_NbReports = 0;
        Contact(box, actor, {-u.x, -u.y, -u.z}, COL_C_ReportWall);
        World->dst_Reports[0].pst_Material = &surface;
        IO_Box_fn_UpdateBlocked(box);
        std::vector<int32_t> hits;
        // Getting a message also takes it out, which is what ends the loop. Other ids are dropped;
        // the hit is id 1 with 20 as its first integer.
        while (AI_EvalFunc_MSGCount_C(actor) > 0) {
            const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(actor);
            if (m.i_Id == 1) hits.push_back(m.i_Int1);
        }
        EXPECT_EQ(hits, c.hit ? std::vector<int32_t>{20} : std::vector<int32_t>{});
        EXPECT_EQ(B::mo_Blocked(b, 0), c.hit ? 0u : AIModel_Ref(actor)) << "a hit actor does not block";
        // The report points at this pass's box and at the local surface. The next pass's Box()
        // runs a frame, which must not meet it.
        World->l_NbReports = 0;
    }
}

// The box sits on a father; the event fires when it first comes nearer than 2 m.
TEST_F(PushBox, theProximityEventFiresOnce) {
    OBJ_tdst_GameObject *target = NativeObject({}), *father = NativeObject({});
    OBJ_tdst_GameObject *watched = NativeObject({});
    watched->pst_Matrices[0].T = {3.0f, 0.0f, 0.0f};
    OBJ_tdst_GameObject *box = Box({});
    AI_tdst_Instance *b = AI_InstanceOf(box);
    B::mo_EventTargets(b, 0) = AIModel_Ref(target);
    B::mo_ProximityObject(b) = AIModel_Ref(watched);
    B::mf_ProximityDistance(b) = 2.0f;
    AI_EvalFunc_OBJHierarchyAttach_C(box, father);
    ASSERT_EQ(AI_EvalFunc_OBJFatherGet_C(box), father);
    const MATH_tdst_Vector direction{1.0f, 0.0f, 0.0f};
    int32_t events = 0;
    // Each pass moves the box 0.3 m (0.2, then 0.1). The watched object is at x = 3, so the limit
    // is x = 1: the fourth pass, from 0.9 to 1.2, fires the event. The other four carry the box on
    // to 2.4, still within the distance, and must add nothing.
    for (int step = 0; step < 8; ++step) {
        IO_Box_fn_StartPush(box, &direction);
        Frame();
        Frame();
        while (AI_EvalFunc_MSGCount_C(target) > 0) events += AI_EvalFunc_MSGGetLast_C(target)->i_Int1 == 206;
    }
    EXPECT_EQ(events, 1);
    EXPECT_EQ(B::mo_ProximityObject(b), 0u) << "cleared when it fires";
}

// Once 0.5 m from its start the box leaves its father, who gets 202.
TEST_F(PushBox, aBoxThatDetachesOnMoveLeavesItsFather) {
    OBJ_tdst_GameObject *father = NativeObject({});
    OBJ_tdst_GameObject *box = Box({});
    AI_tdst_Instance *b = AI_InstanceOf(box);
    B::mi_DetachOnMove(b) = 1;
    B::mf_DetachDistance(b) = 0.5f;
    AI_EvalFunc_OBJHierarchyAttach_C(box, father);
    const MATH_tdst_Vector direction{1.0f, 0.0f, 0.0f};
    IO_Box_fn_StartPush(box, &direction);
    Frame();
    Frame();
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(box), father) << "0.3 m away";
    // The box stands at 0.3 m; the first frame of this push adds 0.2 m and reaches the 0.5 m, so
    // it leaves its father in mid-step.
    IO_Box_fn_StartPush(box, &direction);
    Frame();
    EXPECT_EQ(AI_EvalFunc_OBJFatherGet_C(box), nullptr);
    // The push track is cleared at once, without the 2 s of settling that follow an ordinary step.
    EXPECT_EQ(b->apst_TrackFunction[2], nullptr);
    std::vector<int32_t> codes;
    while (AI_EvalFunc_MSGCount_C(father) > 0) codes.push_back(AI_EvalFunc_MSGGetLast_C(father)->i_Int1);
    EXPECT_EQ(codes, std::vector<int32_t>{202});
}

TEST_F(PushBox, theFootprintLeavesItsOldCellsAndMarksTheNewOnes) {
    // The cells start at 0, so a 5 read later is the box's mark.
    std::vector<GridCells> blocks(16, GridCells(256, 0));
    MemoryGrid grid(4, 4, 2, 2, 16, blocks);
    GRI_tdst_Grid *grids[1] = {grid.grid};
    GRI_tdst_GridList list{grids, 1};
    GRI_AddWorldGrids(&list);
    OBJ_tdst_GameObject *box = Box({10.5f, 5.5f, 0.0f}, 0, [](AI_tdst_Instance *b) {
        B::mi_GridMarking(b) = 1;
        B::mi_GridShape(b) = 3;
        B::mi_GridValue(b) = 5;
    });
    const MATH_tdst_Vector old{10.5f, 5.5f, 0.0f}, fresh{14.5f, 5.5f, 0.0f};
    Frame();
    EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&old), 5);
    EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&fresh), 0);
    // The matrix is written directly, with no push, so the footprint has to follow the position
    // itself. The points are 4 m apart, far enough that the mark at one does not cover the other.
    box->pst_Matrices[0].T = fresh;
    Frame();
    EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&old), 0) << "taken out";
    EXPECT_EQ(AI_EvalFunc_GRIDCellGet_C(&fresh), 5);
    AI_Test_ExpectVec(B::mv_GridPosition(AI_InstanceOf(box)), fresh, "kept");
    // The grid and its blocks are locals, so the world must give the grid up before the test
    // returns. A failed EXPECT still reaches this line; an ASSERT added above would skip it.
    GRI_RemoveGrid(grid.grid, 0);
}

TEST_F(PushBox, thePositionSurvivesAReload) {
    // Both boxes get the same owner and the same starting point, so the second can reach x = 4
    // only through the position kept from the first.
    auto owned = [](AI_tdst_Instance *b) { B::mk_owner(b) = 77; };
    OBJ_tdst_GameObject *box = Box({1.0f, 2.0f, 0.0f}, 0, owned);
    const MATH_tdst_Vector moved{4.0f, 2.0f, 0.0f};
    box->pst_Matrices[0].T = moved;
    // The frame that follows gives the box its turn to handle the message; the second box must be
    // made after both.
    Inject(box, 7, 1);
    Frame();
    OBJ_tdst_GameObject *again = Box({1.0f, 2.0f, 0.0f}, 0, owned);
    AI_Test_ExpectVec(At(again), moved, "restored");
    AI_Test_ExpectVec(B::mv_StartPosition(AI_InstanceOf(again)), moved, "the start is the restored position");
}

TEST_F(PushBox, aPhysicsBoxThatLosesItsSupportSlidesAndIsLetGo) {
    OBJ_tdst_GameObject *target = NativeObject({});
    OBJ_tdst_GameObject *box = Box({}, OBJ_C_IdentityFlag_Dyna, [](AI_tdst_Instance *b) { B::mi_PhysicsBox(b) = 1; });
    AI_tdst_Instance *b = AI_InstanceOf(box);
    // Slot 1 here, slot 0 in the proximity test: the event reaches a target in either.
    B::mo_EventTargets(b, 1) = AIModel_Ref(target);
    DYN_tdst_Dynamics *dyn = AI_EvalFunc_DYNGet_C(box);
    // Ends the test here if there is no body, as the rotation is written through both pointers
    // below.
    ASSERT_TRUE(dyn && dyn->pst_Rotation) << "the physics box has a rigid body";
    const MATH_tdst_Vector direction{1.0f, 0.0f, 0.0f};
    IO_Box_fn_StartPush(box, &direction);
    dyn->pst_Rotation->st_Rotation = {0.0f, 5.0f, 0.0f}; // tipping over the edge
    // Makes the hero hold the box by writing his link directly, so that the check below can see it
    // cleared.
    SlotsVantor::o_LinkedObject(Vars()) = AIModel_Ref(box);
    SlotsVantor::i_PushPullType(Vars()) = 1;
    Frame();
    EXPECT_EQ(B::mi_BoxState(b), IO_Box_C_Sliding);
    EXPECT_EQ(B::mi_Pushed(b), 0);
    EXPECT_EQ(b->apst_TrackFunction[2], slidingTrack);
    EXPECT_EQ(SlotsVantor::o_LinkedObject(Vars()), 0u) << "the hero lets go";
    std::vector<int32_t> codes;
    while (AI_EvalFunc_MSGCount_C(target) > 0) codes.push_back(AI_EvalFunc_MSGGetLast_C(target)->i_Int1);
    EXPECT_EQ(codes, std::vector<int32_t>{206}) << "the event fires";
    IO_Box_fn_StartPush(box, &direction);
    EXPECT_EQ(B::mi_Pushed(b), 0) << "a sliding box is not pushed";
}

// Message 106 drops a physics box at once: it falls until the ground, lands
// and rests.
TEST_F(PushBox, aFallingPhysicsBoxLandsAndRests) {
    OBJ_tdst_GameObject *box = Box({0.0f, 0.0f, 50.0f}, OBJ_C_IdentityFlag_Dyna,
                                   [](AI_tdst_Instance *b) { B::mi_PhysicsBox(b) = 1; }); // far above the floor
    AI_tdst_Instance *b = AI_InstanceOf(box);
    EXPECT_EQ(b->apst_TrackFunction[0], mainTrack);
    Inject(box, 106);
    Frame();
    EXPECT_EQ(B::mi_BoxState(b), IO_Box_C_Falling);
    // The speed is taken away while no ground is reported, and the box must go on falling:
    // standing still alone does not count as landing.
    AI_EvalFunc_DYNGet_C(box)->st_Momentum = {};
    Frame();
    EXPECT_EQ(B::mi_BoxState(b), IO_Box_C_Falling) << "no ground yet";
    ASSERT_EQ(b->apst_TrackFunction[2], landingTrack);
    OBJ_tdst_GameObject *floor = NativeObject({});
    // The report alone makes the ground; the floor object is not moved up to the box. In these
    // tests a ground report has flag 64 and an upward normal.
    Contact(box, floor, {0, 0, 1}, 64);
    Frame();
    // One frame leads from the ground report to rest, so a check between frames does not see the
    // landed state here.
    EXPECT_EQ(B::mi_BoxState(b), IO_Box_C_AtRest) << "landed and at rest";
    EXPECT_EQ(b->apst_TrackFunction[2], nullptr);
    World->l_NbReports = 0;
}

// A moving box on the ground raises dust behind it from the shared emitter,
// which starts, follows the trailing face and faces the motion; off the
// ground both emitters stop. The box's copy of the effect object is made at
// initialisation, its emission stopped.
TEST_F(PushBox, aMovingBoxRaisesDustBehindItAndStopsItOffTheGround) {
    constexpr int32_t kEmitting = 64, kStopped = 0x40000; // particle flags
    OBJ_tdst_GameObject *dust = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, -50.0f});
    OBJ_tdst_GameObject *source = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, -50.0f});
    GiveParticleGenerator(dust);
    ParticleGenerator *shared = GiveParticleGenerator(source);
    // Both keys must be bound before Box() is called, as its initialisation is what copies the
    // effect source.
    ASSERT_TRUE(AIModel_BindKey(IO_Box_C_DustEmitterKey, AIModel_Ref(dust)));
    ASSERT_TRUE(AIModel_BindKey(IO_Box_C_EffectSourceKey, AIModel_Ref(source)));
    OBJ_tdst_GameObject *box = Box({2.0f, 0.0f, 0.0f});
    OBJ_tdst_GameObject *copy = AIModel_ResolveRef(B::mo_EffectCopy(AI_InstanceOf(box)));
    ASSERT_NE(copy, nullptr) << "the effect copy";
    EXPECT_NE(copy, source);
    EXPECT_NE(AI_EvalFunc_GFXParticleFlagsGet_C(copy) & kStopped, 0) << "made with its emission stopped";
    // The flags sit in the generator, so a shared one would have been stopped for the source too
    // when the copy was.
    EXPECT_NE(Particle_GetGenerator(copy), shared) << "a generator of its own";
    EXPECT_EQ(shared->ul_Flags & kStopped, 0u) << "the source's generator untouched";
    OBJ_tdst_GameObject *floor = NativeObject({});
    Contact(box, floor, {0, 0, 1}, 64);
    const MATH_tdst_Vector direction{1.0f, 0.0f, 0.0f};
    IO_Box_fn_StartPush(box, &direction);
    Frame();
    // One frame takes the box from 2.0 to 2.2, so the dust is due at x = 1.7, up from where it was
    // parked 50 m below.
    const MATH_tdst_Vector at = At(box), puff = At(dust);
    ASSERT_GT(at.x, 2.0f) << "it moved";
    // Pushed away from the hero (at the origin): the trailing face is half a side behind.
    EXPECT_NEAR(puff.x, at.x - 0.5f, 1e-4f);
    EXPECT_NEAR(puff.y, at.y, 1e-4f);
    EXPECT_NEAR(puff.z, at.z + 0.1f, 1e-4f);
    EXPECT_NEAR(Axis(AI_EvalFunc_OBJSightGet_C, dust).x, 1.0f, 1e-4f) << "facing the motion";
    // Masked with both bits, so the equality asks for emitting set and stopped clear at the same
    // time and ignores the other flags.
    EXPECT_EQ(AI_EvalFunc_GFXParticleFlagsGet_C(dust) & (kEmitting | kStopped), kEmitting);
    // The step still has 0.05 s to run, so it is the lost ground report that stops the emitters,
    // not the end of the motion.
    World->l_NbReports = 0;
    Frame();
    EXPECT_NE(AI_EvalFunc_GFXParticleFlagsGet_C(dust) & kStopped, 0) << "off the ground";
    EXPECT_NE(AI_EvalFunc_GFXParticleFlagsGet_C(copy) & kStopped, 0);
}

// A falling box held up by an object of flag bit 2 pushes the listed
// enemies within 1.3 of it away, the hero excepted; the scene's actors are
// not soldiers, so the push reports each one it reaches.
TEST_F(PushBox, aBoxFallingOntoAnActorPushesTheActorsAroundItAway) {
    constexpr const char *kPushed = "AI Error: {fn_Repulse_At} Unsupported Actor. ";
    // The list of enemies is held by this manager, so it must exist and have its actors added
    // before the frame runs.
    OBJ_tdst_GameObject *manager = ModelObject<SlotsActor_Manager>(AIModel_C_Key_ActorManager);
    OBJ_tdst_GameObject *box = Box({5.0f, 0.0f, 1.0f}, OBJ_C_IdentityFlag_Dyna,
                                   [](AI_tdst_Instance *b) { B::mi_PhysicsBox(b) = 1; });
    AI_tdst_Instance *b = AI_InstanceOf(box);
    // This one is 1.0 m from the box in the plane and 1.12 m in space, under 1.3 by either
    // measure; the far one, at 1.5 m and 1.58 m, is over it by either.
    OBJ_tdst_GameObject *near = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {6.0f, 0.0f, 0.5f});
    OBJ_tdst_GameObject *far = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {6.5f, 0.0f, 0.5f});
    hero->pst_Matrices[0].T = {5.0f, 1.0f, 0.0f};
    for (OBJ_tdst_GameObject *actor : {near, far, hero}) Actor_Manager_AddActor(manager, 1, actor);
    OBJ_tdst_GameObject *under = NativeObject({});
    AI_EvalFunc_OBJFlagsSetMask_C(under, 2, 0);
    Contact(box, under, {0, 0, 1}, 64);
    // State and track are written together, so the frame begins in mid-fall without message 106
    // having been sent.
    B::mi_BoxState(b) = IO_Box_C_Falling;
    b->apst_TrackFunction[2] = slidingTrack;
    const uint32_t traces = AIModel_gul_TraceCount;
    Frame();
    // The trace stands for the push: exactly one more means that the near actor was reached and
    // that neither the far one nor the hero was.
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1) << "one actor within reach";
    EXPECT_STREQ(AIModel_LastTrace(), kPushed);
    EXPECT_EQ(B::mi_BoxState(b), IO_Box_C_Falling) << "still held up";
    EXPECT_EQ(b->apst_TrackFunction[2], slidingTrack);
    World->l_NbReports = 0;
}

// A physics box's first contact with hard ground raises four weapon-hit
// bursts of the ground's surface under its body (the global model's
// particles: a ground without a material names no burst, which it reports).
TEST_F(PushBox, aLandingPhysicsBoxRaisesFourBurstsUnderItsBody) {
    constexpr const char *kNoBurst =
        "Global->fn_GenerateEnvironmentParticles : Invalid WeaponHit index set in material";
    OBJ_tdst_GameObject *box = Box({0.0f, 0.0f, 50.0f}, OBJ_C_IdentityFlag_Dyna | OBJ_C_IdentityFlag_ZoneSetB,
                                   [](AI_tdst_Instance *b) { B::mi_PhysicsBox(b) = 1; });
    ZoneFixture::GiveZones(box, {{2, {0.0f, 0.0f, 0.5f, 0.5f}}});
    AI_tdst_Instance *b = AI_InstanceOf(box);
    Inject(box, 106);
    Frame();
    AI_EvalFunc_DYNGet_C(box)->st_Momentum = {};
    // Ends the test if the landing function is not in place, as the burst count below would then
    // say nothing about a landing.
    ASSERT_EQ(b->apst_TrackFunction[2], landingTrack);
    OBJ_tdst_GameObject *floor = NativeObject({});
    Contact(box, floor, {0, 0, 1}, 64);
    // Read just before the landing frame, so traces from the set-up and the drop do not count.
    // Each burst leaves one trace, so the difference is the number of bursts.
    const uint32_t before = AIModel_gul_TraceCount;
    Frame();
    EXPECT_EQ(AIModel_gul_TraceCount - before, 4u) << "four bursts";
    EXPECT_STREQ(AIModel_LastTrace(), kNoBurst);
    EXPECT_EQ(B::mi_BoxState(b), IO_Box_C_AtRest);
    World->l_NbReports = 0;
}

} // namespace
