// The level's network mover in the level-object scene: its curve placement,
// its end notices, its start (registration, run track) and its path
// following over a one-way chain of nodes: the whole path to the last node,
// a sight off the move, backing onto the leg before, and a short path.
#include <cmath>
#include <cstring>

#include "GlobalStateLayout.h"
#include "IO_NetworkMoverLayout.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/objects/IOListManager.h"
#include "logic/objects/LevelNetworkMover.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "support/level_object_scene.h"

namespace {

using LNM = SlotsIO_NetworkMover;

// The tests reach a mover in two ways: Frame() runs the tracks in its slots, while Step(),
// NetworkMover_fn_End and the state calls act on it directly and leave the start track waiting.
class LevelNetworkMover : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        // Registration has to be on before a mover's first frame, as its start puts it in the
        // registry and one test reads its kind back from there.
        SlotsGlobalState::mi_ListsEnabled(AI_InstanceOf(globalState)) = 1;
        run = BindFunction(IO_NetworkMover_C_RunKey, IO_NetworkMover_RunTrack);
    }
    // A mover on the chain through the points, initialised, its start track on track 0.
    OBJ_tdst_GameObject *Mover(const std::vector<MATH_tdst_Vector> &path) {
        OBJ_tdst_GameObject *mover = ModelObject<LNM>(0, {IO_NetworkMover_StartTrack});
        AI_tdst_Instance *m = AI_InstanceOf(mover);
        // The start track waits for a frame, but the init track is called below at once, so the
        // chain and the owner key must be in the instance before that.
        LNM::mi_Network(m) = Mem_PtrToWord(Chain(path));
        LNM::mi_OwnerKey(m) = 5;
        // The track takes no arguments and works on the current object, so the mover is made that
        // object for the call.
        ContextScope scope(mover);
        IO_NetworkMover_InitTrack();
        return mover;
    }
    static MATH_tdst_Vector At(OBJ_tdst_GameObject *o) { return VectorOps::PositionOf(o); }
    // One step of the move vector; the step's answer.
    static int32_t Step(OBJ_tdst_GameObject *mover, const MATH_tdst_Vector &move) {
        int32_t out = -1;
        fn_FollowNetworkPath(mover, &out, &move);
        return out;
    }
    // Empties the object's queue, newest message first. Since nothing is left behind, the next
    // call holds just what was sent after this one.
    static std::vector<AI_tdst_Message> Taken(OBJ_tdst_GameObject *object) {
        std::vector<AI_tdst_Message> out;
        while (AI_EvalFunc_MSGCount_C(object) > 0) out.push_back(*AI_EvalFunc_MSGGetLast_C(object));
        return out;
    }
    AI_tdst_Function *run = nullptr;
};

// The curve is a + 2t(b - a) + t*t(a - 2b + c). It starts on a and ends on c, but b just pulls it:
// at t = 0.5 the x is (1 + 10 - 3) / 4 = 2, not the 5 of b.
TEST_F(LevelNetworkMover, thePlacementIsTheQuadraticCurveThroughItsThreePoints) {
    const MATH_tdst_Vector a{1.0f, 2.0f, 3.0f}, b{5.0f, -2.0f, 0.0f}, c{-3.0f, 4.0f, 8.0f};
    struct Case {
        float t;
        MATH_tdst_Vector expected;
    };
    const Case cases[] = {
        {0.0f, a},
        {1.0f, c},
        {0.5f, {(a.x + 2 * b.x + c.x) / 4, (a.y + 2 * b.y + c.y) / 4, (a.z + 2 * b.z + c.z) / 4}},
        {0.25f, {a.x + 0.5f * (b.x - a.x) + 0.0625f * (a.x - 2 * b.x + c.x),
                 a.y + 0.5f * (b.y - a.y) + 0.0625f * (a.y - 2 * b.y + c.y),
                 a.z + 0.5f * (b.z - a.z) + 0.0625f * (a.z - 2 * b.z + c.z)}},
    };
    for (const Case &k : cases) {
        MATH_tdst_Vector out{};
        NetworkMover_fn_Place(nullptr, &out, k.t, &a, &b, &c);
        EXPECT_NEAR(out.x, k.expected.x, 1e-5f) << k.t;
        EXPECT_NEAR(out.y, k.expected.y, 1e-5f) << k.t;
        EXPECT_NEAR(out.z, k.expected.z, 1e-5f) << k.t;
    }
}

TEST_F(LevelNetworkMover, itsEndTellsOnlyTheTargetsSetAndWord28MakesThemNameThemselves) {
    OBJ_tdst_GameObject *mover = Mover({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}});
    AI_tdst_Instance *m = AI_InstanceOf(mover);
    OBJ_tdst_GameObject *first = NativeObject({}), *second = NativeObject({});
    NetworkMover_fn_End(mover);
    EXPECT_TRUE(Taken(first).empty());
    EXPECT_TRUE(Taken(second).empty());

    // Slot 1 is filled while slot 0 is empty: a gap must not keep the later target from its
    // message.
    LNM::mo_EndTargets(m, 1) = AIModel_Ref(second);
    NetworkMover_fn_End(mover);
    std::vector<AI_tdst_Message> got = Taken(second);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Id, 110);
    EXPECT_EQ(got[0].st_Sender.ul_Word, AIModel_Ref(mover));
    EXPECT_EQ(got[0].st_Second.ul_Word, AIModel_Ref(mover));

    LNM::mo_EndTargets(m, 0) = AIModel_Ref(first);
    // The word changes two things at once: the id from 110 to 104, and the sender from the mover
    // to the target. The second reference stays the mover in both forms.
    LNM::mi_EndBy104(m) = 1;
    NetworkMover_fn_End(mover);
    for (OBJ_tdst_GameObject *target : {first, second}) {
        got = Taken(target);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].i_Id, 104);
        EXPECT_EQ(got[0].st_Sender.ul_Word, AIModel_Ref(target)) << "the target names itself";
        EXPECT_EQ(got[0].st_Second.ul_Word, AIModel_Ref(mover));
    }
}

TEST_F(LevelNetworkMover, startedItRegistersAndRunsItsWholePathThenTellsItsTargetAndStops) {
    OBJ_tdst_GameObject *mover = Mover({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}});
    AI_tdst_Instance *m = AI_InstanceOf(mover);
    OBJ_tdst_GameObject *target = NativeObject({});
    LNM::mo_EndTargets(m, 0) = AIModel_Ref(target);
    // One frame is enough for the start track to register the mover and put the run track in slot
    // 0.
    Frame();
    EXPECT_EQ(m->apst_TrackFunction[0], run);
    EXPECT_EQ(LNM::mi_Stopped(m), 0);
    int32_t kind = 0;
    IOListManager::IOList_fn_GetObjectType(registry, &kind, AIModel_Ref(mover));
    EXPECT_EQ(kind, 14);
    EXPECT_EQ(LNM::mo_Entry1(m), 0u) << "no entries on a plain object";

    LNM::mi_Moving(m) = 1;
    // The cap is twice the expected 60 frames, so a mover that fails to stop ends the loop and
    // fails the checks instead of hanging.
    int frames = 0;
    float lastX = -1.0f;
    while (!LNM::mi_Stopped(m) && frames < 120) {
        Frame(), ++frames;
        const MATH_tdst_Vector at = At(mover);
        EXPECT_GE(at.x, lastX) << "always forward, frame " << frames;
        EXPECT_NEAR(at.y, 0.0f, 1e-4f);
        lastX = at.x;
        // The end message arrives in the frame that stops the mover. Reading the queue in that
        // frame would take the message away from the check after the loop.
        if (!LNM::mi_Stopped(m)) {
            EXPECT_TRUE(Taken(target).empty()) << "frame " << frames;
        }
    }
    EXPECT_EQ(LNM::mi_Stopped(m), 1);
    EXPECT_NEAR(frames, 60, 3) << "6 units at one unit a second, 0.1 s a frame";
    EXPECT_NEAR(At(mover).x, 6.0f, 1e-4f) << "at the last node";
    EXPECT_EQ(m->apst_TrackFunction[0], nullptr);
    EXPECT_EQ(m->apst_TrackFunction[2], nullptr);
    std::vector<AI_tdst_Message> got = Taken(target);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].i_Id, 110);
    EXPECT_EQ(Step(mover, {0.1f, 0.0f, 0.0f}), 0) << "a stopped mover goes no further";
    EXPECT_NEAR(At(mover).x, 6.0f, 1e-4f);
}

TEST_F(LevelNetworkMover, itStepsOnlyAlongItsSightAndBacksOntoTheLegBefore) {
    OBJ_tdst_GameObject *mover = Mover({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}, {8, 0, 0}});
    AI_tdst_Instance *m = AI_InstanceOf(mover);
    EXPECT_EQ(Step(mover, {0.0f, 0.0f, 0.0f}), 1) << "no move: the first nodes taken, nothing else";
    EXPECT_EQ(LNM::mi_StartFlag(m), 0);
    EXPECT_EQ(LNM::mo_NodeB(m), AIModel_Ref(chainNodes[1]));
    EXPECT_NEAR(VectorOps::SightOf(mover).x, -1.0f, 1e-4f) << "its +y along the first leg";

    struct Case {
        MATH_tdst_Vector move;
        int32_t out;
    };
    // 40 degrees off the leg is too far; 25 degrees is close enough.
    const float off40 = 40.0f * 0.017453f, off25 = 25.0f * 0.017453f;
    // All three moves are 0.5 long, so the angle alone decides. Straight across (90 degrees) and
    // 40 degrees are refused, 25 degrees is taken; the limit lies somewhere between the last two.
    const Case cases[] = {{{0.0f, 0.5f, 0.0f}, 0},
                          {{0.5f * std::cos(off40), 0.5f * std::sin(off40), 0.0f}, 0},
                          {{0.5f * std::cos(off25), 0.5f * std::sin(off25), 0.0f}, 1}};
    for (const Case &k : cases) {
        const float before = LNM::mf_Progress(m);
        EXPECT_EQ(Step(mover, k.move), k.out) << k.move.y;
        // Progress must grow exactly when the answer is 1; a refused move that still crept forward
        // would fail here.
        EXPECT_EQ(LNM::mf_Progress(m) > before, k.out == 1) << k.move.y;
    }

    while (LNM::mo_NodeA(m) != AIModel_Ref(chainNodes[1])) ASSERT_EQ(Step(mover, {0.2f, 0.0f, 0.0f}), 1);
    EXPECT_EQ(LNM::mo_PreviousNode(m), AIModel_Ref(chainNodes[0]));
    EXPECT_LT(LNM::mf_Progress(m), 0.2f);
    const float x = At(mover).x;
    EXPECT_EQ(Step(mover, {-0.5f, 0.0f, 0.0f}), 1);
    EXPECT_EQ(LNM::mo_NodeA(m), AIModel_Ref(chainNodes[0])) << "back on the leg before";
    // Backing enters the earlier curve just short of its end, at 0.989 rather than 1, and does not
    // restart it from 0.
    EXPECT_FLOAT_EQ(LNM::mf_Progress(m), 0.989f);
    EXPECT_LT(At(mover).x, x);
    EXPECT_GT(At(mover).x, 2.5f) << "near the end of that curve, half way along the second leg";
}

TEST_F(LevelNetworkMover, aPathOfTwoNodesEndsAtOnceAndLegsOfNoLengthArePassed) {
    OBJ_tdst_GameObject *shortOne = Mover({{0, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(Step(shortOne, {0.1f, 0.0f, 0.0f}), 0) << "no third node: the path ends";
    EXPECT_EQ(LNM::mi_Stopped(AI_InstanceOf(shortOne)), 1);

    OBJ_tdst_GameObject *mover = Mover({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {3, 0, 0}});
    AI_tdst_Instance *m = AI_InstanceOf(mover);
    const MATH_tdst_Vector sight{-1.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
    Step(mover, {0.0f, 0.0f, 0.0f});
    // The first leg has no length and so no direction to turn the mover to. The sight is set by
    // hand to -x, the value a leg along +x gives in the test before, so that the move along +x
    // agrees with it.
    AI_EvalFunc_OBJSightBankingSet_C(mover, &sight, &up);
    EXPECT_EQ(Step(mover, {0.1f, 0.0f, 0.0f}), 1);
    EXPECT_EQ(LNM::mo_NodeB(m), AIModel_Ref(chainNodes[2])) << "the curve of no length passed at once";
    // A division by the zero length would leave a position that is not finite.
    EXPECT_TRUE(std::isfinite(At(mover).x));
    // Forty steps of 0.1 make 4 units, more than the 3 units of the path, so the stop comes before
    // the cap.
    for (int i = 0; i < 40 && !LNM::mi_Stopped(m); ++i) Step(mover, {0.1f, 0.0f, 0.0f});
    EXPECT_EQ(LNM::mi_Stopped(m), 1);
    EXPECT_NEAR(At(mover).x, 3.0f, 1e-4f);
}

TEST_F(LevelNetworkMover, itsSaveRowsTraceWithoutAnOwnerKeyAndItsStateIsNeverStopped) {
    OBJ_tdst_GameObject *mover = Mover({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}});
    AI_tdst_Instance *m = AI_InstanceOf(mover);
    int32_t state = -1;
    const uint32_t traces = AIModel_gul_TraceCount;
    NetworkMover_fn_GetState(mover, &state);
    NetworkMover_fn_SaveState(mover);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(AIModel_gul_TraceCount, traces);
    LNM::mi_OwnerKey(m) = -1;
    NetworkMover_fn_GetState(mover, &state);
    NetworkMover_fn_SaveState(mover);
    EXPECT_EQ(state, 0);
    // With the key at -1 each of the two calls traces once; with the key of 5 that Mover() sets,
    // neither did.
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 2);
    EXPECT_STREQ(AIModel_LastTrace(), "NetworkMover : no owner key");
}

} // namespace
