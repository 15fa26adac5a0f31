// The collapsing floor in the level-object scene: groups over the ground
// and over nothing, the group an empty first entry ends, 700 to each actor
// stepping on a group, 110 triggering every armed group, a group nobody
// stands on falling at once, the random start offsets, the grid marks, the
// timed event while the hero stands on a shaking group, and the reload.
#include <cstring>
#include <vector>

#include "CollapsingFloorLayout.h"
#include "LevelEvent_320031F3Layout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "logic/objects/CollapsingFloor.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "support/level_object_scene.h"

namespace {

using CF = SlotsCollapsingFloor;
using Q = SlotsLevelEvent_320031F3;

// Each case describes its groups to MakeFloor, adjusts the floor's settings, lets it settle, and
// then moves actors or sends messages and reads the group states.
class CollapsingFloors : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        BindFunction(CollapsingFloor_C_MessageKey, CollapsingFloor_MessageTrack);
        // Kept so a case can check that the floor's third track has passed from the init track to
        // the group track, which is how a started floor shows.
        groupRow = BindFunction(CollapsingFloor_C_GroupKey, CollapsingFloor_GroupTrack);
        relay = ModelObject<SlotsLevelEvent_320031F3>(AIModel_C_Key_FeedbackRelay);
        AI_EvalFunc_AIGlobalSet_C(hero, 0);
        Floor(0.0f);
        // Parked away from the points the cases use, so no group is stepped on until a case moves
        // the hero.
        PlaceHero({-15.0f, -15.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    }
    void TearDown() override {
        // Slot 1 holds the companion, which one case sets; it is emptied before the scene destroys
        // the objects.
        AI_EvalFunc_AIGlobalSet_C(nullptr, 1);
        LevelObjectScene::TearDown();
    }
    // A floor whose groups hold pieces at the points (an empty first entry
    // where a group's first point is null), the data set before its first frame.
    OBJ_tdst_GameObject *MakeFloor(const std::vector<std::vector<const MATH_tdst_Vector *>> &groups) {
        // The init track sits in track 2, and the group track later takes its place. Track 2 is
        // therefore null while the floor is not started and again once its groups are done.
        floor = ModelObject<CF>(0, {nullptr, nullptr, CollapsingFloor_InitTrack}, OBJ_C_IdentityFlag_BaseObject);
        AI_tdst_Instance *f = F();
        for (size_t i = 0; i < groups.size(); ++i)
            for (size_t j = 0; j < groups[i].size(); ++j) {
                if (!groups[i][j]) continue;
                OBJ_tdst_GameObject *piece = Obstacle(*groups[i][j]);
                // A box a metre each way, in the corners the scripts read too.
                const float box[12] = {-1, -1, -1, 1, 1, 1, -1, -1, -1, 1, 1, 1};
                std::memcpy(piece->pst_BV, box, sizeof box);
                // Null points add nothing here, so an index into pieces counts real pieces across
                // the groups: for {A, B}, {D}, {null, E} the piece at E is pieces[3].
                pieces.push_back(piece);
                CF::mo_Pieces(f, int32_t(j), int32_t(i)) = AIModel_Ref(piece);
            }
        // Defaults for the cases, which may overwrite them between this call and the first frame.
        CF::mf_ShakeTime(f) = 0.5f;
        CF::mf_RayLength(f) = 20.0f;
        CF::mf_FallGravity(f) = 1.0f;
        CF::mi_FallMode(f) = 2;
        return floor;
    }
    AI_tdst_Instance *F() const { return AI_InstanceOf(floor); }
    // The low ten bits hold the stage: 1 armed, 4 shaking, 8 falling, 128 landed.
    int32_t State(int32_t group) const { return CF::mi_GroupState(F(), group) & 0x3FF; }
    void Settle() {
        Frame();
        Frame();
    }
    // Stops when the floor clears its own track 2, or at the frame limit, so a floor that never
    // finishes fails the checks that follow instead of hanging.
    void RunUntilDone(int frames = 200) {
        for (int i = 0; i < frames && F()->apst_TrackFunction[2]; ++i) Frame();
    }
    // Empties the object's queue as it counts, so a second call without new messages returns 0.
    static int32_t Codes700(OBJ_tdst_GameObject *object) {
        int32_t n = 0;
        while (AI_EvalFunc_MSGCount_C(object) > 0) {
            const AI_tdst_Message m = *AI_EvalFunc_MSGGetLast_C(object);
            if (m.i_Id == 2 && m.i_Int1 == 700) ++n;
        }
        return n;
    }
    OBJ_tdst_GameObject *floor = nullptr, *relay = nullptr;
    std::vector<OBJ_tdst_GameObject *> pieces;
    AI_tdst_Function *groupRow = nullptr;
};

// Pieces half a metre over the test world's floor (z 0, 40 m across), one beyond it.
const MATH_tdst_Vector kA{2.0f, 2.0f, 0.5f}, kB{6.0f, 2.0f, 0.5f}, kC{12.0f, 12.0f, 0.5f}, kD{60.0f, 0.0f, 0.5f},
    kE{16.0f, 16.0f, 0.5f};

TEST_F(CollapsingFloors, groupsEndAtAnEmptyFirstEntryAndFallToTheirRaysOr128Below) {
    MakeFloor({{&kA, &kB}, {&kD}, {nullptr, &kE}});
    Settle();
    EXPECT_EQ(CF::mi_GroupCount(F()), 2);
    EXPECT_EQ(CF::mi_PieceCount(F(), 2), 0) << "an empty first entry ends the group";
    EXPECT_NEAR(CF::mv_LandPosition(F(), 0, 0).z, 0.0f, 1e-3f) << "the ray found the ground";
    // kD lies at x = 60, outside the 40 m floor, so its ray finds nothing and the landing height
    // is the start less 128: 0.5 - 128 = -127.5.
    EXPECT_NEAR(CF::mv_LandPosition(F(), 0, 1).z, 0.5f - 128.0f, 1e-3f) << "the ray missed";
    EXPECT_EQ(F()->apst_TrackFunction[2], nullptr) << "not started";
    Inject(floor, 110);
    Frame();
    EXPECT_EQ(State(0), 4) << "110 triggers every armed group";
    EXPECT_EQ(State(1), 4);
    Frame();
    // The half second of shaking set in MakeFloor is skipped, because no actor stands on the group
    // and mi_KeepShaking is off.
    EXPECT_EQ(State(0), 8) << "nobody on it: it falls at once";
    RunUntilDone(400);
    EXPECT_EQ(State(0), 128);
    EXPECT_EQ(State(1), 128);
    EXPECT_NEAR(pieces[0]->pst_Matrices[0].T.z, 0.0f, 1e-3f);
    EXPECT_NEAR(pieces[1]->pst_Matrices[0].T.z, 0.0f, 1e-3f);
    EXPECT_NEAR(pieces[2]->pst_Matrices[0].T.z, 0.5f - 128.0f, 1e-3f);
    EXPECT_NEAR(pieces[3]->pst_Matrices[0].T.z, 0.5f, 1e-6f) << "the uncounted group never acts";
}

TEST_F(CollapsingFloors, theHeroAndTheCompanionSteppingOnAGroupEachGet700Once) {
    OBJ_tdst_GameObject *companion = NativeObject({}, nullptr, OBJ_C_IdentityFlag_BaseObject);
    // Beyond the edge of the floor, so the companion touches no group before it is moved.
    const MATH_tdst_Vector away{-60.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJPosSet_C(companion, &away);
    AI_EvalFunc_AIGlobalSet_C(companion, 1);
    MakeFloor({{&kA, &kB}, {&kC}});
    CF::mi_Started(F()) = 1;
    CF::mi_CompanionTriggers(F()) = 1;
    CF::mi_KeepShaking(F()) = 1;
    Settle();
    ASSERT_EQ(F()->apst_TrackFunction[2], groupRow);
    Frame();
    EXPECT_EQ(State(0), 1) << "nobody on it";
    // Clears what the hero received while settling, so the count below covers the one frame of
    // stepping on.
    AI_EvalFunc_MSGClearAll_C(hero);
    PlaceHero({2.2f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    // The hero is on piece A and the companion on piece B of the same group, so the 700 goes out
    // per actor and not once per group.
    AI_EvalFunc_OBJPosSet_C(companion, &kB);
    Frame();
    EXPECT_EQ(Codes700(hero), 1);
    EXPECT_EQ(Codes700(companion), 1);
    EXPECT_EQ(State(0), 4) << "triggered and shaking in the same frame";
    EXPECT_EQ(State(1), 1) << "the other group still armed";
}

TEST_F(CollapsingFloors, randomOffsetsDelayTheEndOfTheShake) {
    MakeFloor({{&kA}});
    CF::mi_StartTriggered(F()) = 1;
    CF::mi_RandomDelays(F()) = 1;
    CF::mi_Started(F()) = 1;
    // Nobody stands on this group, so without this flag it would fall at once and there would be
    // no shake to time.
    CF::mi_KeepShaking(F()) = 1;
    Settle();
    // mf_GroupTime holds the trigger time with the random offset already added, so subtracting the
    // current time leaves the offset.
    const float r = CF::mf_GroupTime(F(), 0) - GameTime;
    float end = 0.0f;
    for (int i = 0; i < 40 && State(0) == 4; ++i) {
        Frame();
        end = GameTime;
    }
    // Triggered at the first group frame t: it shakes until t + r + 0.5, r in [0, 1].
    EXPECT_GE(r, -1e-4f);
    EXPECT_LE(r, 1.0f + 1e-4f);
    // The end is seen on a whole frame, hence the allowance of one step. With a group time of 1.2
    // the shake should end near 1.7.
    EXPECT_NEAR(end, CF::mf_GroupTime(F(), 0) + 0.5f, RealStep + 1e-3f);
}

// The grid's cells hold six bits and take the amounts as signed bytes: 134
// and 128 lower a marked cell (to 0) rather than raise it.
TEST_F(CollapsingFloors, theGridIsMarkedOverEachGroupAtStartAndWhereItLands) {
    MakeGrid();
    const MATH_tdst_Vector at{8.5f, 8.5f, 1.0f};
    // The cell needs a value above 0 for the lowering to show. As signed bytes 134 is -122 and 128
    // is -128, so 20 falls below zero in both cases and is held at 0.
    Cell(at) = 20;
    MakeFloor({{&at}});
    CF::mi_GridMarking(F()) = 1;
    Settle();
    EXPECT_EQ(Cell(at), 0) << "134 added at start";
    Cell(at) = 20;
    Inject(floor, 110);
    Frame();
    RunUntilDone(400);
    EXPECT_EQ(State(0), 128);
    EXPECT_EQ(Cell(at), 0) << "128 added on landing";
}

TEST_F(CollapsingFloors, theTimedEventIsPushedOnlyWhileTheHeroTouchesGroundOnAShakingGroup) {
    MakeFloor({{&kA}});
    CF::mi_Started(F()) = 1;
    // Long enough that the group is still shaking through the frames checked below.
    CF::mf_ShakeTime(F()) = 5.0f;
    Settle();
    PlaceHero({2.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    Frame();
    ASSERT_EQ(State(0), 4);
    AI_tdst_Instance *q = AI_InstanceOf(relay);
    // Drops whatever was queued while settling and stepping on, so the count shows the next frame
    // alone.
    Q::mi_QueueCount(q) = 0;
    Frame();
    EXPECT_EQ(Q::mi_QueueCount(q), 0) << "in the air";
    // The table is made, and freed at the end, only if the world had none, so an existing one is
    // left alone.
    const bool ownTable = World->dst_Reports == nullptr;
    if (ownTable) World->dst_Reports = COL_CreateReportTable();
    COL_tdst_Report &row = World->dst_Reports[0];
    row = {};
    row.pst_A = hero;
    // A report naming the hero with this flag is what the floor takes as ground contact; standing
    // over the piece is not enough without it.
    row.ul_Flags = 64;
    World->l_NbReports = 1;
    Frame();
    ASSERT_EQ(Q::mi_QueueCount(q), 1);
    EXPECT_FLOAT_EQ(Q::af_QueueFirst(q, 0), 110.0f);
    EXPECT_FLOAT_EQ(Q::af_QueueSecond(q, 0), 120.0f);
    EXPECT_GT(Q::af_QueueTime(q, 0), 0.0f);
    World->l_NbReports = 0;
    if (ownTable) COL_FreeReportTable(World);
}

TEST_F(CollapsingFloors, aReloadShowsTheFallenGroupsLandedAndHiddenAndTheOthersArmed) {
    MakeFloor({{&kA}, {&kB}, {&kC}});
    CF::mi_OwnerKey(F()) = 91;
    CF::mi_HideWhenDone(F()) = 1;
    CF::mi_Started(F()) = 1;
    Settle();
    PlaceHero({2.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    Frame();
    PlaceHero({6.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    Frame();
    PlaceHero({-15.0f, -15.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    // RunUntilDone would not stop early here: the third group stays armed and keeps the track
    // running, so the loop watches the two fallen groups instead.
    for (int i = 0; i < 200 && (State(0) != 128 || State(1) != 128); ++i) Frame();
    ASSERT_EQ(State(0), 128);
    ASSERT_EQ(State(1), 128);
    EXPECT_EQ(State(2), 1);
    Inject(floor, 7, 1);
    Frame();
    {
        // The restore call works on the current object, so the floor is made current for it.
        ContextScope scope(floor);
        EXPECT_EQ(IO_RestoreState(91, "").i_Integer, 0b110) << "the first group in the highest bit";
    }
    // The level reloads: the pieces are back where the level put them.
    for (size_t n = 0; n < 3; ++n) {
        const MATH_tdst_Vector *start[] = {&kA, &kB, &kC};
        // Moved back up and shown again, so that the landed heights and hidden flags checked below
        // can come only from the new floor's own reload.
        AI_EvalFunc_OBJPosSet_C(pieces[n], start[n]);
        AI_EvalFunc_OBJHiddenSet_C(pieces[n], 0);
    }
    floor = ModelObject<CF>(0, {nullptr, nullptr, CollapsingFloor_InitTrack}, OBJ_C_IdentityFlag_BaseObject);
    for (int32_t i = 0; i < 3; ++i) CF::mo_Pieces(F(), 0, i) = AIModel_Ref(pieces[size_t(i)]);
    CF::mi_OwnerKey(F()) = 91;
    CF::mi_HideWhenDone(F()) = 1;
    // The new floor casts its rays again to find where the fallen pieces lie, so it needs the same
    // ray length as the first.
    CF::mf_RayLength(F()) = 20.0f;
    AI_EvalFunc_AIGlobalSet_C(nullptr, 1);
    Settle();
    EXPECT_EQ(State(0), 128);
    EXPECT_EQ(State(1), 128);
    EXPECT_EQ(State(2), 1) << "the third group armed";
    EXPECT_NEAR(pieces[0]->pst_Matrices[0].T.z, 0.0f, 1e-3f);
    EXPECT_TRUE(Hidden(pieces[0]));
    EXPECT_TRUE(Hidden(pieces[1]));
    EXPECT_FALSE(Hidden(pieces[2]));
}

} // namespace
