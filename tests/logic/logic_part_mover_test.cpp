// The part mover in the level-object scene: a slide over its duration, a
// done mover that ignores activations, a repeatable one that moves again by
// one step, a turn, a duration of 0, and the reload that puts the parts
// where their moves left them (also after three moves or more), from the
// part's world place or, kept, from its pose under its father.
#include <cmath>

#include "IO_PartMoverLayout.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJaccess.h"
#include "logic/objects/PartMover.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "support/level_object_scene.h"

namespace {

using M = SlotsIO_PartMover;

class PartMover : public LevelObjectScene {
protected:
    void SetUp() override {
        LevelObjectScene::SetUp();
        BindFunction(IO_PartMover_C_MessageRow, IO_PartMover_MessageTrack);
        motion = BindFunction(IO_PartMover_C_MotionRow, IO_PartMover_MotionTrack);
    }
    // A mover of one part at the point: sliding 2 m along its +x over the
    // duration, or (turn) turning 90 degrees about its z; initialised and started.
    OBJ_tdst_GameObject *Mover(OBJ_tdst_GameObject *part, float duration, bool repeatable, bool turn = false,
                               int32_t key = -1) {
        OBJ_tdst_GameObject *mover = ModelObject<M>(0, {IO_PartMover_StartTrack});
        AI_tdst_Instance *m = AI_InstanceOf(mover);
        M::mo_MovedPart(m, 2) = AIModel_Ref(part);
        M::mi_PartMode(m, 2) = turn ? 1 : 0;
        M::mf_PartAxis(m, 2) = turn ? 3.0f : 1.0f;
        M::mf_PartDistance(m, 2) = 2.0f;
        M::mf_PartAngle(m, 2) = 90.0f;
        M::mf_PartDuration(m, 2) = duration;
        M::mi_Repeatable(m) = repeatable;
        M::OwnerKey(m) = key;
        ContextScope scope(mover);
        IO_PartMover_InitTrack();
        return mover;
    }
    OBJ_tdst_GameObject *Part(float x = 0.0f) {
        OBJ_tdst_GameObject *part = NativeObject({});
        const MATH_tdst_Vector at{x, 0.0f, 0.0f};
        AI_EvalFunc_OBJPosSet_C(part, &at);
        return part;
    }
    static float X(OBJ_tdst_GameObject *o) {
        MATH_tdst_Vector at{};
        AI_EvalFunc_OBJPosGet_C(o, &at);
        return at.x;
    }
    // Frames until the mover is done (at most 60); the frames taken.
    int RunUntilDone(OBJ_tdst_GameObject *mover) {
        int frames = 0;
        while (!M::mi_MoverDone(AI_InstanceOf(mover)) && frames < 60)
            Frame(), ++frames;
        return frames;
    }
    AI_tdst_Function *motion = nullptr;
};

TEST_F(PartMover, aPartSlidesOverItsDurationAndADoneMoverIgnoresActivations) {
    OBJ_tdst_GameObject *part = Part(1.0f);
    OBJ_tdst_GameObject *mover = Mover(part, 1.0f, false);
    AI_tdst_Instance *m = AI_InstanceOf(mover);
    Frame();
    Inject(mover, 110);
    Frame(); // the activation, and the motion track's first frame: the start sounds
    EXPECT_EQ(m->apst_TrackFunction[2], motion);
    EXPECT_FLOAT_EQ(X(part), 1.0f);
    EXPECT_EQ(M::mi_PartState(m, 2), 16);
    Frame();
    EXPECT_NEAR(X(part), 1.2f, 1e-4f) << "0.1 s of 1 s after the activation";
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_GT(X(part), 1.5f);
    EXPECT_LT(X(part), 2.5f) << "half way or so";
    RunUntilDone(mover);
    EXPECT_FLOAT_EQ(X(part), 3.0f);
    EXPECT_EQ(M::mi_PartState(m, 2), 8);
    EXPECT_EQ(m->apst_TrackFunction[2], nullptr);
    for (int32_t code : {110, 206, 207}) {
        if (code == 110)
            Inject(mover, 110);
        else
            Inject(mover, 2, code);
        for (int i = 0; i < 12; ++i)
            Frame();
        EXPECT_FLOAT_EQ(X(part), 3.0f) << code;
        EXPECT_EQ(m->apst_TrackFunction[2], nullptr);
        EXPECT_EQ(M::mi_MoveCount(m), 0);
    }
}

TEST_F(PartMover, aRepeatableMoverMovesAgainByOneStepAndATurnTurnsByItsAngle) {
    OBJ_tdst_GameObject *part = Part();
    OBJ_tdst_GameObject *mover = Mover(part, 0.5f, true);
    AI_tdst_Instance *m = AI_InstanceOf(mover);
    Frame();
    Inject(mover, 2, 206);
    RunUntilDone(mover);
    EXPECT_FLOAT_EQ(X(part), 2.0f);
    Inject(mover, 2, 207);
    Frame();
    EXPECT_EQ(M::mi_MoveCount(m), 1);
    EXPECT_EQ(M::mi_MoverDone(m), 0);
    RunUntilDone(mover);
    EXPECT_FLOAT_EQ(X(part), 4.0f);

    OBJ_tdst_GameObject *wheel = Part(10.0f);
    OBJ_tdst_GameObject *turner = Mover(wheel, 0.5f, false, true);
    Frame();
    Inject(turner, 110);
    RunUntilDone(turner);
    const MATH_tdst_Matrix *w = OBJ_pst_GetAbsoluteMatrix(wheel);
    EXPECT_NEAR(std::fabs(w->Iy), 1.0f, 1e-3f) << "a quarter turn about z";
    EXPECT_NEAR(w->Ix, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(X(wheel), 10.0f) << "turned in place";
}

TEST_F(PartMover, aDurationOfZeroArrivesAtOnce) {
    OBJ_tdst_GameObject *part = Part();
    OBJ_tdst_GameObject *mover = Mover(part, 0.0f, false);
    Frame();
    Inject(mover, 110);
    EXPECT_EQ(RunUntilDone(mover), 2) << "the activation with the start, then the arrival";
    EXPECT_FLOAT_EQ(X(part), 2.0f);
}

TEST_F(PartMover, aReloadPutsThePartsWhereTheirMovesLeftThem) {
    const struct {
        int32_t count;
        bool done;
        float x;
    } cases[] = {{0, true, 2.0f}, {1, true, 4.0f}, {2, true, 6.0f}, {3, true, 8.0f}, {5, false, 12.0f}};
    int32_t key = 40;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        OBJ_tdst_GameObject *saved = Mover(Part(), 1.0f, true, false, ++key);
        AI_tdst_Instance *s = AI_InstanceOf(saved);
        M::mi_MoveCount(s) = c.count;
        M::mi_MoverDone(s) = c.done;
        M::mi_PartState(s, 2) = 8;
        IO_PartMover_fn_SaveState(saved);

        OBJ_tdst_GameObject *part = Part();
        OBJ_tdst_GameObject *mover = Mover(part, 1.0f, true, false, key);
        AI_tdst_Instance *m = AI_InstanceOf(mover);
        IO_PartMover_fn_LoadState(mover);
        EXPECT_FLOAT_EQ(X(part), c.x);
        EXPECT_EQ(M::mi_MoveCount(m), c.count);
        EXPECT_EQ(M::mi_MoverDone(m), c.done ? 1 : 0);
        EXPECT_EQ(M::mi_PartState(m, 2), 8);
        EXPECT_FLOAT_EQ(M::mv_PartStart(m, 2).x, c.done ? c.x : 0.0f) << "a done repeatable mover starts from there";
    }

    OBJ_tdst_GameObject *part = Part();
    OBJ_tdst_GameObject *mover = Mover(part, 1.0f, true, false, 60);
    {
        ContextScope scope(mover);
        IO_SaveState(60, "", 1 << 1); // part 4, an empty slot
    }
    IO_PartMover_fn_LoadState(mover);
    EXPECT_STREQ(AIModel_LastTrace(), "IO_PartMover : the saved state is not a mover's, the parts stay where they are");
    EXPECT_FLOAT_EQ(X(part), 0.0f);
    EXPECT_EQ(M::mi_PartState(AI_InstanceOf(mover), 2), 2);
}

// The part's world matrix was moved and its local one not rebuilt: restored
// from its world place, the part leaves its pose under the father; kept, it
// moves from that pose.
TEST_F(PartMover, aParentedPartIsRestoredFromItsWorldPlaceUnlessItKeepsItsPose) {
    const struct {
        bool keep;
        float x, local;
    } cases[] = {{false, 17.0f, 7.0f}, {true, 13.0f, 3.0f}};
    int32_t key = 70;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keep ? "kept" : "rebuilt");
        OBJ_tdst_GameObject *saved = Mover(Part(), 1.0f, false, false, ++key);
        M::mi_MoverDone(AI_InstanceOf(saved)) = 1;
        M::mi_PartState(AI_InstanceOf(saved), 2) = 8;
        IO_PartMover_fn_SaveState(saved);

        OBJ_tdst_GameObject *father = Part(10.0f), *part = Part(11.0f);
        AI_EvalFunc_OBJHierarchyAttach_C(part, father);
        OBJ_tdst_GameObject *mover = Mover(part, 1.0f, false, false, key);
        M::mi_KeepPose(AI_InstanceOf(mover)) = c.keep;
        part->pst_Matrices->T.x = 15.0f;
        ASSERT_FLOAT_EQ(OBJ_pst_GetHierarchy(part)->st_LocalMatrix.T.x, 1.0f);
        {
            ContextScope scope(mover);
            IO_PartMover_StartTrack();
        }
        EXPECT_FLOAT_EQ(X(part), c.x) << "one step of 2 from where the restore took the part";
        EXPECT_FLOAT_EQ(OBJ_pst_GetHierarchy(part)->st_LocalMatrix.T.x, c.local);
        EXPECT_EQ(M::mi_PartState(AI_InstanceOf(mover), 2), 8);
    }
}

} // namespace
