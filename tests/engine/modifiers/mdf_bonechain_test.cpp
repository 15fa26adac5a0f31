// The bone-chain modifier (type 10): payload versions, the step's integration,
// constraint passes and floor, the weight operations and the chain's resume
// after a time-recorder playback.
#include <cmath>

#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/GRPgroup.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFbonechain.h"
#include "engine/modifiers/MDFobject.h"
#include "engine/time_recorder.h"
#include "sdk/BIGfiles/BIGio.h"
#include "tests/engine/modifiers/mdf_fixture.h"

namespace {

using datakit::PayloadWriter;
using mdftest::ExpectNear;

// Checks a chain of points hung from an owner object by loading hand-written payloads and reading
// the state after single steps. Chain writes the payload bytes, and the BoneChain fixture sets an
// owner, a group and a time recorder around them. Make fills the group, loads the modifier and
// resets it; Step then runs one apply, whose results show in the point matrices and in the
// modifier data. The frame delta, the recorder pointer and the byte-swap switch are globals the
// engine reads, so a test has to set them before the load or step they affect.
PayloadWriter Chain(uint32_t version, uint32_t points, float segment, MATH_tdst_Vector gravity, float floor = -1000.0f,
                    uint32_t flags = 0, datakit::ByteOrder order = datakit::ByteOrder::Little, bool speed = false) {
    PayloadWriter p(order, speed);
    p.Word(0xAAAA, true).Word(version);
    if (version == 0) return p;
    p.Float(segment);
    // Version 1 stores gravity as its z part alone; version 2 and the unknown version 7 store the
    // whole vector, 8 bytes more, which is why they take 252 bytes and version 1 takes 244.
    if (version == 1)
        p.Float(gravity.z);
    else
        p.Vector(gravity);
    p.Float(3.0f).Float(floor).Float(2.0f).Float(1.0f).Word(flags).Word(points).Word(0xFFFFFFFF);
    // All 50 index entries are written whatever the point count, so the payload's length depends
    // on the version and not on the points. Entry i holds i, which makes points[i] chain point i.
    for (uint32_t i = 0; i < 50; ++i) p.Word(i);
    return p;
}

struct BoneChain : mdftest::ModifierTest {
    OBJ_tdst_GameObject *owner = Owner();
    GRP_tdst_Group *group = GRP_Create();
    std::vector<OBJ_tdst_GameObject *> points;
    MDF_tdst_BoneChainData *data = nullptr;
    CTimeRecorder recorder;

    BoneChain() {
        owner->pst_Extended->pst_Group = group;
        g_pTimeRecorder = &recorder;
        TIM_gf_FrameDelta = 1.0f / 30.0f;
    }
    ~BoneChain() override {
        // The recorder is a member of the fixture, so the global must let go of it before the
        // fixture dies.
        g_pTimeRecorder = nullptr;
        // The fixture frees the group itself at the end, so the owner is detached from it before
        // being removed.
        owner->pst_Extended->pst_Group = nullptr;
        OBJ_GameObject_Remove(owner);
        for (OBJ_tdst_GameObject *p : points) OBJ_GameObject_Remove(p);
        GRP_Free(group);
    }
    // Points hanging straight down from the owner at the origin, 1 apart; then reset.
    void Make(uint32_t n, float segment, MATH_tdst_Vector gravity, float floor = -1000.0f) {
        for (uint32_t i = 0; i < n; ++i) {
            points.push_back(OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject));
            points.back()->pst_Matrices[0] = MATH_IdentityMatrix;
            points.back()->pst_Matrices[0].T = {0, 0, -float(i + 1)};
            GRP_AddObject(group, points.back());
        }
        // The load and reset come after the group is filled, because the chain's points are taken
        // from it.
        data = static_cast<MDF_tdst_BoneChainData *>(Load(owner, 10, Chain(2, n, segment, gravity, floor))->p_Data);
        MDF_ReinitAll(owner);
    }
    const MATH_tdst_Vector &At(uint32_t i) { return points[i]->pst_Matrices[0].T; }
    void Step() { MDF_ApplyMasked(owner, MDF_C_Flag_ApplyAtDraw); }
};

TEST_F(BoneChain, payloadVersionsReadTheirLengthsInBothLayoutsAndOrders) {
    struct Case {
        uint32_t version, bytes;
        MATH_tdst_Vector gravity;
    } cases[] = {{0, 8, {0, 0, 0}}, {1, 244, {0, 0, -9}}, {2, 252, {1, 2, -9}}, {7, 252, {1, 2, -9}}};
    for (datakit::ByteOrder order : {datakit::ByteOrder::Little, datakit::ByteOrder::Big}) {
        // The switch must agree with the order the payload was written in, and it is global, so it
        // is put back after the loops.
        BIG_gb_SwapBytes = order == datakit::ByteOrder::Big;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.version);
            OBJ_tdst_GameObject *o = Owner();
            uint32_t consumed = 0;
            MDF_tdst_Modifier *m = Load(o, 10, Chain(c.version, 3, 0.5f, {1, 2, -9}, -1.0f, 1, order), MDF_C_Flag_Disabled,
                                        &consumed);
            auto *d = static_cast<MDF_tdst_BoneChainData *>(m->p_Data);
            EXPECT_EQ(consumed, c.bytes) << "the leading word counted";
            EXPECT_EQ(m->ul_Flags, MDF_C_Flag_ApplyAtDraw | MDF_C_Flag_Disabled);
            ExpectNear(d->st_Gravity, c.gravity);
            EXPECT_EQ(d->pst_Owner, o);
            EXPECT_EQ(d->pst_Anchor, o);
            EXPECT_EQ(d->ul_NbPoints, c.version ? 3u : 0u);
            EXPECT_EQ(d->l_AnchorIndex, -1);
            if (c.version) {
                EXPECT_EQ(d->f_SegmentLength, 0.5f);
                EXPECT_EQ(d->f_FloorZ, -1.0f);
                EXPECT_EQ(d->f_StoredA, 1.0f);
                EXPECT_EQ(d->f_StoredB, 2.0f);
                EXPECT_EQ(d->f_StoredC, 3.0f);
                EXPECT_EQ(d->ul_Flags, 1u);
                EXPECT_EQ(d->al_PointIndex[49], 49u);
            }
            OBJ_GameObject_Remove(o);
        }
    }
    BIG_gb_SwapBytes = false;
}

TEST_F(BoneChain, moreThanFiftyPointsIsRefused) {
    // The two payloads differ in the count word alone: 50 fills the index table exactly, 51 would
    // need an entry it does not have.
    EXPECT_TRUE(Refused(10, Chain(2, 51, 1, {0, 0, 0})));
    EXPECT_FALSE(Refused(10, Chain(2, 50, 1, {0, 0, 0})));
}

TEST_F(BoneChain, aZeroFrameDeltaStepsASixtiethOfASecond) {
    for (float delta : {0.0f, 0.1f}) {
        SCOPED_TRACE(delta);
        // Gravity points sideways, so any movement in x comes from the step length. A delta of 0.1
        // gives x = 10 * 0.01 = 0.1, pulled back to about 0.0995; a delta of 0 gives 10 / 3600,
        // about 0.0028.
        Make(1, 1.0f, {10, 0, 0});
        TIM_gf_FrameDelta = delta;
        Step();
        // Pulled from (g dt^2, 0, -1) back onto the unit sphere around the anchor.
        const float dt = delta == 0.0f ? 1.0f / 60.0f : delta, x = 10 * dt * dt;
        EXPECT_NEAR(At(0).x, x / std::sqrt(x * x + 1), 1e-5f);
        EXPECT_NEAR(At(0).z, -1 / std::sqrt(x * x + 1), 1e-5f);
        // The next round calls Make again, so the old chain, its point and its group all go first.
        // The new group is stored both in the owner and in the fixture, whose destructor frees it.
        MDF_DestroyChain(owner);
        OBJ_GameObject_Remove(points.back());
        points.clear();
        GRP_Free(group);
        owner->pst_Extended->pst_Group = group = GRP_Create();
    }
}

TEST_F(BoneChain, zeroSegmentsPullTheFirstPointFullyAndLaterOnesHalfFivePassesAStep) {
    Make(2, 0.0f, {0, 0, 0});
    Step();
    // Per pass: point 0 onto the anchor, then segment 1's error split: -1, -2 -> -1, -1 -> ... -> -1/16.
    ExpectNear(At(0), {0, 0, -0.0625f}, 1e-6f);
    // Each pass halves the distance of the second point: 2, 1, 0.5, 0.25, 0.125, 0.0625. Four
    // passes would stop at 0.125, so this value pins the count at five.
    ExpectNear(At(1), {0, 0, -0.0625f}, 1e-6f);
    EXPECT_EQ(points[0]->pst_Matrices[0].Kz, -1.0f) << "the third axis points down the chain";
}

TEST_F(BoneChain, aPointOnTheAnchorIsNotMoved) {
    Make(1, 1.0f, {0, 0, 0});
    // Placed after the reset, so the step meets a distance of exactly zero. That gives no
    // direction to push along, and the point stays although the segment length is 1.
    points[0]->pst_Matrices[0].T = {0, 0, 0};
    Step();
    ExpectNear(At(0), {0, 0, 0}, 0.0f);
}

TEST_F(BoneChain, theFloorLiftsBeforeEachPassNotAfterTheLast) {
    // The point starts at -1, below the floor at -0.5. A floor applied after the last pass would
    // leave it at -0.5 instead.
    Make(1, 1.0f, {0, 0, 0}, -0.5f);
    Step();
    EXPECT_EQ(At(0).z, -1.0f) << "lifted to -0.5, then pulled back to the segment length";
}

TEST_F(BoneChain, weightsOnTheAnchorOrOwnerChangeNothingAndAStillFrameSpreadsImpulsesOverASixtieth) {
    Make(2, 1.0f, {0, 0, 0});
    MDF_BoneChain_AddWeight(data, owner, 5.0f);
    MDF_BoneChain_AddWeight(data, nullptr, 5.0f);
    EXPECT_EQ(data->ast_ConstantAccel[0].z, 0.0f);
    EXPECT_EQ(data->ast_ConstantAccel[1].z, 0.0f);
    // A weight is taken off the z part of the point's constant acceleration, so 5 reads back as
    // -5.
    MDF_BoneChain_AddWeight(data, points[1], 5.0f);
    EXPECT_EQ(data->ast_ConstantAccel[1].z, -5.0f);
    const MATH_tdst_Vector push{3, 0, 0};
    TIM_gf_FrameDelta = 0.0f;
    MDF_BoneChain_AddImpulse(data, points[0], &push);
    EXPECT_FLOAT_EQ(data->ast_StepAccel[0].x, 180.0f) << "a still frame counts as a sixtieth";
    // Cleared by hand so that the next check sees the second impulse alone: 3 / 0.5 = 6.
    data->ast_StepAccel[0] = {0, 0, 0};
    TIM_gf_FrameDelta = 0.5f;
    MDF_BoneChain_AddWeightAndImpulse(data, points[0], &push, 1.0f);
    EXPECT_EQ(data->ast_StepAccel[0].x, 6.0f);
    EXPECT_EQ(data->ast_ConstantAccel[0].z, -1.0f);
    MDF_BoneChain_ClearWeights(data);
    EXPECT_EQ(data->ast_ConstantAccel[1].z, 0.0f);
}

TEST_F(BoneChain, afterAPlaybackPointsEndAtTheirPlaybackPositionsMovingByTheDifference) {
    Make(1, 1.0f, {5, 0, 0});
    Step();
    recorder.i_State = REC_C_PlayingBack;
    // This lies at distance 1 from the anchor (0.36 + 0.64 = 1), so it already fits the segment
    // length, as does the position set further down.
    points[0]->pst_Matrices[0].T = {0.6f, 0, -0.8f};
    Step();
    EXPECT_EQ(data->b_Playback, 1);
    ExpectNear(data->ast_PrevPos[0], {0.6f, 0, -0.8f}, 0.0f);
    points[0]->pst_Matrices[0].T = {0.8f, 0, -0.6f}; // the recorder moves it on
    recorder.i_State = REC_C_Recording;
    Step();
    EXPECT_EQ(data->b_Playback, 0);
    ExpectNear(At(0), {0.8f, 0, -0.6f}, 0.0f);
    EXPECT_GT(std::fabs(data->ast_PrevPos[0].x - 0.8f) + std::fabs(data->ast_PrevPos[0].z + 0.6f), 1e-4f)
        << "the previous position is the simulated one";
    // Unit length shows that the simulated position went through the constraint passes before it
    // was kept as the previous one.
    EXPECT_NEAR(Vec3_Length(&data->ast_PrevPos[0]), 1.0f, 1e-5f);
}

TEST_F(BoneChain, planeSpringWithAZeroNormalCountsTheConstantAccelerationTwice) {
    Make(1, 1.0f, {0, 0, -1});
    // Make writes zero flags, so the spring is switched on in the loaded data. Nothing here gives
    // it a plane normal.
    data->ul_Flags |= MDF_C_BoneChain_PlaneSpring;
    MDF_BoneChain_AddWeight(data, points[0], 2.0f);
    Step();
    ExpectNear(data->ast_Accel[0], {0, 0, -3});
    // The first step sums the weight's -2 and gravity's -1, and leaves -2 behind in the step
    // acceleration. The second step adds that too, giving -5.
    ExpectNear(data->ast_StepAccel[0], {0, 0, -2});
    Step();
    ExpectNear(data->ast_Accel[0], {0, 0, -5}); // constant, gravity and the constant again
    MDF_ReinitAll(owner);
    EXPECT_FALSE(data->ul_Flags & MDF_C_BoneChain_PlaneSpring);
}

} // namespace
