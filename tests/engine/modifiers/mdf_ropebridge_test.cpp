// Rope bridges: payloads, the segment search, standers (their limit, their
// single count and their step-on sound list), the length passes, bindings,
// playback, copies and bridges too short to work.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLreport.h"
#include "engine/modifiers/MDFobject.h"
#include "engine/modifiers/MDFrecorder.h"
#include "engine/modifiers/MDFropebridge.h"
#include "engine/time_recorder.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "sdk/BIGfiles/BIGio.h"
#include "support/sound_bank_rig.h"
#include "tests/engine/modifiers/mdf_fixture.h"
#include "tools/datakit/ropebridge_writer.h"

namespace {

using namespace mdftest;
using datakit::ByteOrder;
using datakit::RopeBridgeSettings;

// Each test builds a bridge on an object, drives it by calling the engine directly and reads the
// bridge data back. The work buffer belongs to the fixture but is reached through the shared
// display, so the destructor clears that pointer before the buffer is freed.
struct RopeBridges : ModifierTest {
    OBJ_tdst_GameObject *owner = Make(kOwnerIdentity, {0, 0, 0});
    std::unique_ptr<DisplayWorkBuffer> work{new DisplayWorkBuffer{}};

    RopeBridges() { display->pst_WorkBuffer = work.get(); }
    ~RopeBridges() override { display->pst_WorkBuffer = nullptr; }

    // n points along Y, one apart from y = 0.
    static RopeBridgeSettings Straight(uint32_t n) {
        // Straight(4) puts points at y = 0, 1, 2 and 3, which makes three segments of length 1.
        RopeBridgeSettings s;
        for (uint32_t i = 0; i < n; ++i) s.restPositions.push_back({0, float(i), 0});
        return s;
    }
    // The returned data still belongs to the loaded modifier. The reinit comes after loading, so
    // tests start from a bridge that is ready to step.
    MDF_tdst_RopeBridgeData *Bridge(OBJ_tdst_GameObject *o, const RopeBridgeSettings &s) {
        MDF_tdst_Modifier *m = Load(o, 29, datakit::RopeBridgePayload(s));
        MDF_ReinitAll(o);
        return static_cast<MDF_tdst_RopeBridgeData *>(m->p_Data);
    }
    void Step(OBJ_tdst_GameObject *o, Geometry *geometry = nullptr) {
        display->ul_DrawFlags = 0;
        // Takes the head of the chain, so the bridge must be the object's first modifier.
        MDF_tdst_Modifier *m = MDF_GetChain(o);
        m->pst_Type->pfn_Apply(m, geometry);
    }
};

TEST_F(RopeBridges, payloadsInBothOrdersAndAMarkedEmptyBridge) {
    RopeBridgeSettings s = Straight(4);
    s.vertexBindings = {{1, 0.5f}, {2, 0.25f}};
    s.cobBindings = {{0, 1.0f}};
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        // The reader's swap flag has to match the order the payload is written in, so both change
        // together in each pass.
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        uint32_t consumed = 0;
        auto *b = static_cast<MDF_tdst_RopeBridgeData *>(
            Load(Make(kOwnerIdentity, {0, 0, 0}), 29, datakit::RopeBridgePayload(s, order), 0, &consumed)->p_Data);
        // The 36-byte header is three words, three floats and a vector. Four points take 4 * 12 =
        // 48 bytes, and a binding is one segment byte plus a float, so two take 10 and one takes
        // 5. The total is 111.
        EXPECT_EQ(consumed, 36u + 48u + 4u + 4u + 10u + 4u + 5u);
        ASSERT_EQ(b->ul_NbVertexBindings, 2u);
        EXPECT_EQ(b->dst_VertexBinding[1].uc_Segment, 2u);
        EXPECT_EQ(b->dst_VertexBinding[1].f_Fraction, 0.25f);
        EXPECT_EQ(b->dst_CobVertexBinding[0].f_Fraction, 1.0f);
        EXPECT_EQ(b->dst_RestPos[3].y, 3.0f);
        consumed = 0;
        b = static_cast<MDF_tdst_RopeBridgeData *>(
            Load(Make(kOwnerIdentity, {0, 0, 0}), 29, datakit::RopeBridgeEmptyPayload(order), 0, &consumed)->p_Data);
        EXPECT_EQ(consumed, 4u);
        EXPECT_EQ(b->ul_NbPoints, 0u);
        // Four bytes cannot hold a gravity vector, so this value is a default that an empty bridge
        // still receives.
        EXPECT_EQ(b->st_Gravity.z, -25.0f);
    }
    // The last pass leaves swapping on. It is turned off before the hand-built payload is read,
    // and so that later tests do not inherit it.
    BIG_gb_SwapBytes = false;
    datakit::PayloadWriter lying;
    // The third word claims 0x10000000 points, which at 12 bytes each would need 0xC0000000 bytes,
    // while the payload ends after its 36-byte header.
    lying.Word(0).Word(2).Word(0x10000000).Float(1).Float(60).Float(20).Vector({0, 0, -25});
    EXPECT_TRUE(Refused(29, lying)) << "a point count past the data";
}

TEST_F(RopeBridges, bridgesTooShortDoNothing) {
    // A bridge needs at least three points, since both ends stay fixed and something between them
    // has to move.
    for (uint32_t n : {0u, 1u, 2u}) {
        OBJ_tdst_GameObject *o = Make(kOwnerIdentity, {0, 0, 0});
        MDF_tdst_RopeBridgeData *b = Bridge(o, Straight(n));
        OBJ_tdst_GameObject *walker = Make(kOwnerIdentity, {0, 0.5f, 0});
        MDF_RopeBridge_AddStander(b, walker);
        Step(o);
        float f = -1.0f;
        // The point count doubles as the "no segment" answer, because valid segment numbers are
        // always below it.
        EXPECT_EQ(MDF_RopeBridge_FindSegment(b, &walker->pst_Matrices->T, &f), n);
        ExpectNear(walker->pst_Matrices->T, {0, 0.5f, 0}, 0.0f);
    }
}

TEST_F(RopeBridges, theSegmentSearchLeavesTheEndsOff) {
    MDF_tdst_RopeBridgeData *b = Bridge(owner, Straight(5));
    const struct {
        float y;
        uint32_t segment;
        float fraction;
    } cases[] = {{0.0f, 5, -1}, {4.0f, 5, -1}, {-1.0f, 5, -1}, {0.5f, 0, 0.5f}, {2.0f, 2, 0.0f}, {3.75f, 3, 0.75f}};
    for (const auto &c : cases) {
        float f = -1.0f;
        // The x and z values lie far from the bridge to show that only the position along it
        // decides the segment.
        const MATH_tdst_Vector p{7, c.y, 3};
        EXPECT_EQ(MDF_RopeBridge_FindSegment(b, &p, &f), c.segment) << c.y;
        EXPECT_FLOAT_EQ(f, c.fraction) << c.y;
    }
}

TEST_F(RopeBridges, standersCountOnceUpToFiveAndSoundOnlyOnTheFirstStep) {
    MDF_tdst_RopeBridgeData *b = Bridge(owner, Straight(5));
    std::vector<OBJ_tdst_GameObject *> walkers;
    // The walkers stand at y = 0.5, 1, 1.5 and so on up to 3, all strictly between the ends.
    for (int i = 0; i < 6; ++i) walkers.push_back(Make(kOwnerIdentity, {0, 0.5f + 0.5f * float(i), 0}));
    WOR_tdst_World world{};
    // The bridge may be on either side of a report. Both reports carry 0x40, but the second also
    // has 0x1000 and must add no stander.
    COL_tdst_Report reports[2]{};
    reports[0].pst_A = walkers[0];
    reports[0].pst_B = owner;
    reports[0].ul_Flags = 0x40;
    reports[1].pst_A = owner;
    reports[1].pst_B = walkers[1];
    reports[1].ul_Flags = 0x40 | 0x1000; // not a stand
    world.dst_Reports = reports;
    world.l_NbReports = 2;
    WOR_gpst_CurrentWorld = &world;
    SoundBankRig sound;
    sound.Start({MDF_C_RopeBridgeSound_StepOn});
    // Walker 0 now arrives twice, once by this call and once through the first report.
    MDF_RopeBridge_AddStander(b, walkers[0]);
    MDF_RopeBridge_CarryStanders(b, owner);
    EXPECT_EQ(b->ul_NbPrevStanders, 1u) << "the report and the script name one stander";
    EXPECT_EQ(b->apst_PrevStander[0], walkers[0]);
    // Carrying moves the current standers to the previous list and empties the current one, so
    // standers must be named again for each step.
    EXPECT_EQ(b->ul_NbStanders, 0u);
    // Walker 0 is at y = 0.5, halfway along segment 0, so its load falls on points 0 and 1 and is
    // checked as their sum.
    EXPECT_LT(b->dst_Accel[0].z + b->dst_Accel[1].z, -59.9f) << "its weight shared by the points around it";
    EXPECT_EQ(sound.Played(MDF_C_RopeBridgeSound_StepOn), 1) << "one step-on sound for its first step";
    // The report names the walker again on each call, and finding it in the previous list is what
    // keeps the sound from repeating.
    for (int step = 0; step < 3; ++step) MDF_RopeBridge_CarryStanders(b, owner);
    EXPECT_EQ(sound.Played(MDF_C_RopeBridgeSound_StepOn), 1) << "none while it stays";
    world.l_NbReports = 0;
    // With no reports the previous list becomes empty, so the walker counts as new when its report
    // returns.
    MDF_RopeBridge_CarryStanders(b, owner); // it stepped off
    world.l_NbReports = 1;
    MDF_RopeBridge_CarryStanders(b, owner);
    EXPECT_EQ(sound.Played(MDF_C_RopeBridgeSound_StepOn), 2) << "a new step on, a new sound";
    // The world is a local variable, so the global pointer must not outlive it.
    WOR_gpst_CurrentWorld = nullptr;
    sound.Stop();

    // No carry happens between these calls, so the list fills up in calling order and walkers 0 to
    // 4 keep their places.
    for (OBJ_tdst_GameObject *w : walkers) MDF_RopeBridge_AddStander(b, w);
    EXPECT_EQ(b->ul_NbStanders, 5u) << "a sixth is ignored";
    EXPECT_EQ(b->apst_Stander[4], walkers[4]);
}

TEST_F(RopeBridges, threePointsCorrectTheMiddleFromBothEnds) {
    RopeBridgeSettings s = Straight(3);
    s.segmentLength = 1.0f;
    MDF_tdst_RopeBridgeData *b = Bridge(owner, s);
    // Lowering the middle by 1 stretches both segments to the square root of 2, about 1.414,
    // against a wanted length of 1.
    b->dst_Pos[1] = {0, 1, -1};
    MDF_RopeBridge_SolveLengths(b);
    ExpectNear(b->dst_Pos[0], {0, 0, 0}, 0.0f);
    ExpectNear(b->dst_Pos[2], {0, 2, 0}, 0.0f);
    MATH_tdst_Vector d0, d1;
    Vec3_Sub(&d0, &b->dst_Pos[1], &b->dst_Pos[0]);
    Vec3_Sub(&d1, &b->dst_Pos[2], &b->dst_Pos[1]);
    // Only the middle point can move, so correcting the last segment disturbs the first again. The
    // first is therefore only required to be off by less than the starting 0.414, while the second
    // must be exact within rounding.
    EXPECT_LT(std::fabs(Vec3_Length(&d0) - 1.0f), std::sqrt(2.0f) - 1.0f) << "the first segment nearer its length";
    EXPECT_NEAR(Vec3_Length(&d1), 1.0f, 1e-5f) << "the last pass ends on the last segment";
}

TEST_F(RopeBridges, aBridgeSagsUnderAStanderAndMovesItsBoundVertices) {
    RopeBridgeSettings s = Straight(5);
    // Four segments of 1.02 give 4.08 of length over a span of 4. Pulled into a V at the middle,
    // that slack allows a drop of about 0.4, well beyond the 0.05 checked below.
    s.segmentLength = 1.02f;
    // Binding i belongs to vertex i. The first lies midway between points 1 and 2, matching y =
    // 1.5. Segments 4 and 9 do not exist on a five-point bridge, so those two vertices must stay
    // where they are.
    s.vertexBindings = {{1, 0.5f}, {4, 0.0f}, {9, 0.5f}};
    MDF_tdst_RopeBridgeData *b = Bridge(owner, s);
    MATH_tdst_Vector points[3] = {{0, 1.5f, 0}, {0, 4, 0}, {0, 2, 0}};
    Geometry geometry{};
    geometry.l_NbPoints = 3;
    geometry.dst_Point = points;
    OBJ_tdst_GameObject *walker = Make(kOwnerIdentity, {0, 2, 0});
    for (int frame = 0; frame < 30; ++frame) {
        // Added again every frame because the stander list does not survive a step.
        MDF_RopeBridge_AddStander(b, walker);
        Step(owner, &geometry);
    }
    EXPECT_LT(b->dst_Pos[2].z, -0.05f);
    EXPECT_LT(walker->pst_Matrices->T.z, -0.05f) << "carried down";
    EXPECT_LT(display->pst_Vertices[0].z, -0.05f);
    ExpectNear(display->pst_Vertices[1], points[1], 0.0f);
    ExpectNear(display->pst_Vertices[2], points[2], 0.0f);
    ExpectNear(b->dst_Pos[0], {0, 0, 0}, 0.0f);
    ExpectNear(b->dst_Pos[4], {0, 4, 0}, 0.0f);
    EXPECT_EQ(b->dst_Offset[2].y, 0.0f) << "no deflection along the bridge";
}

TEST_F(RopeBridges, playbackFollowsTheRecordingAndTheFirstStepAfterExchanges) {
    MDF_tdst_RopeBridgeData *b = Bridge(owner, Straight(4));
    CTimeRecorder recorder;
    g_pTimeRecorder = &recorder;
    recorder.i_State = REC_C_PlayingBack;
    // Stands in for a position written by the recorder. During playback the step must leave it
    // alone and copy it to the previous positions.
    b->dst_Pos[1] = {0, 1, -0.5f};
    Step(owner);
    ExpectNear(b->dst_PrevPos[1], b->dst_Pos[1], 0.0f);
    {
        SCOPED_TRACE("the recorder drives the points");
        ExpectNear(b->dst_Pos[1], {0, 1, -0.5f}, 0.0f);
    }
    EXPECT_TRUE(b->ul_Flags & MDF_C_RopeBridge_PlayedBack);
    recorder.i_State = REC_C_Recording;
    // This first step after playback leaves the two arrays exchanged: the recorded -0.5 stays in
    // the current positions and the simulated height goes to the previous ones.
    Step(owner);
    EXPECT_FALSE(b->ul_Flags & MDF_C_RopeBridge_PlayedBack);
    EXPECT_GT(b->dst_PrevPos[1].z, -0.5f) << "the simulated step (pulled up by the lengths) is now the previous position";
    EXPECT_EQ(b->dst_Pos[1].z, -0.5f);
    // The recorder is a local variable, so the global pointer is cleared before it goes out of
    // scope.
    g_pTimeRecorder = nullptr;
}

TEST_F(RopeBridges, aCopyOwnsItsArraysAndKeepsItsLength) {
    RopeBridgeSettings s = Straight(3);
    // The points are 1 apart, so a copy that worked out its length from them would give 1 instead
    // of 1.25. The cleared flags likewise show that the copy does not fall back to defaults.
    s.segmentLength = 1.25f;
    s.flags = 0;
    s.vertexBindings = {{0, 0.5f}};
    MDF_tdst_RopeBridgeData *b = Bridge(owner, s);
    EXPECT_EQ(static_cast<MDF_tdst_RopeBridgeData *>(MDF_FindType29(owner)), b);
    EXPECT_TRUE(owner->pst_Extended->uw_CustomBits & 0x4);
    OBJ_tdst_GameObject *copy = Make(kOwnerIdentity, {0, 0, 0});
    MDF_DuplicateChain(copy, owner);
    auto *theirs = static_cast<MDF_tdst_RopeBridgeData *>(MDF_GetChain(copy)->p_Data);
    EXPECT_EQ(theirs->f_SegmentLength, 1.25f);
    EXPECT_EQ(theirs->ul_Flags & MDF_C_RopeBridge_AlongY, 0u);
    // If any of these arrays were shared, stepping one bridge would move the other, and freeing
    // one would leave the other with a dangling pointer.
    for (auto [mine, other] : {std::pair{b->dst_RestPos, theirs->dst_RestPos}, std::pair{b->dst_Pos, theirs->dst_Pos},
                               std::pair{b->dst_PrevPos, theirs->dst_PrevPos}})
        EXPECT_NE(mine, other);
    EXPECT_NE(b->dst_VertexBinding, theirs->dst_VertexBinding);
    EXPECT_EQ(theirs->dst_VertexBinding[0].f_Fraction, 0.5f);
}

} // namespace
