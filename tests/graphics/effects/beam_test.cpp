// Beams (type 1) and lightning bolts (type 2): the plain and capped bands,
// point counts and their resizing, growth, vanishing, the view test and the
// running flag, as tables of the scratch geometry.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/effects/effect.h"
#include "graphics/effects/effect_beams.h"
#include "tests/graphics/effects/effect_fixture.h"

namespace {

// The base fixture brings the keyed list, the recording driver and the camera; Make only fills in
// parameters, and the beam reaches the driver when a test calls Frame. The list owns the effect
// under key 1 and destroys it in the base destructor, so the returned record is only borrowed.
struct Beams : EffectTypes {
    // A beam seen from the camera at the origin: along x at depth 10.
    EffectBeam *Make(const MATH_tdst_Vector &start, const MATH_tdst_Vector &end, float cap) {
        auto *beam = Create<EffectBeam>(1);
        Effect_SetVectorParam(keyed, 1, 1200, &start);
        Effect_SetVectorParam(keyed, 1, 1201, &end);
        // Parameter 1000 is the distance from the axis to each long edge, so 0.5 gives a band one
        // unit wide. Parameter 1001 is the cap length, and 0 selects the plain four-vertex form.
        Effect_SetFloatParam(keyed, 1, 1000, 0.5f);
        Effect_SetFloatParam(keyed, 1, 1001, cap);
        Effect_SetIntParam(keyed, 1, 1100, int32_t(0x80FF8040));
        return beam;
    }
};

TEST_F(Beams, shouldDrawThePlainBandAcrossTheView) {
    Make({-2, 0, 10}, {2, 0, 10}, 0.0f);
    const std::vector<ScratchTable> drawn = Frame(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
    const ScratchTable &t = drawn[0];
    // D = (4, 0, 0), nearest point (0, 0, 10): s = D x (0, 0, 10) = (0, -40, 0) -> (0, -0.5, 0).
    const MATH_tdst_Vector corners[4] = {{-2, -0.5f, 10}, {-2, 0.5f, 10}, {2, 0.5f, 10}, {2, -0.5f, 10}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(t.points[i], corners[i])) << i;
    EXPECT_EQ(t.colours, std::vector<uint32_t>(4, 0x80FF8040));
    EXPECT_EQ(t.triangles, (std::vector<ScratchTriangle>{{{0, 1, 2}, {0, 1, 2}}, {{2, 3, 0}, {2, 3, 0}}}));
    // The plain form stretches u from 0 to 1 over the whole beam whatever its length; the capped
    // form instead measures u in world units.
    EXPECT_EQ(t.uvs[3].fU, 1.0f);
    EXPECT_EQ(t.uvs[3].fV, 0.0f);
    // The mask picks bits 0x800, 0x100 and 0x20: the first must be set during the draw and the
    // other two clear. The remaining flags are left out of the comparison.
    EXPECT_EQ(t.renderFlags & 0x920u, 0x800u);
}

// With equal ends D is zero, so the cross product with the nearest point has no direction to
// normalise. The plain form then needs a substitute side vector, while the capped form is skipped
// altogether.
TEST_F(Beams, shouldDrawAZeroLengthQuadPlainAndNothingCapped) {
    Make({1, 1, 10}, {1, 1, 10}, 0.0f);
    std::vector<ScratchTable> drawn = Frame(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
    // The fallback axis (0, 0, 1) x 0.5: no NaN.
    EXPECT_TRUE(Near(drawn[0].points[0], {1, 1, 10.5f}));
    EXPECT_TRUE(Near(drawn[0].points[2], {1, 1, 9.5f}));
    Effect_SetFloatParam(keyed, 1, 1001, 1.0f);
    EXPECT_TRUE(Frame(0.02f).empty());
}

// The outer vertices 4 to 7 keep the beam's colour but have alpha 0, so each cap fades out towards
// its tip. u is 0 at the inner start, x = -7, not at the beam's start: the outer start lies 3
// units before it (-0.3) and the outer end 17 units after it (1.7).
TEST_F(Beams, shouldBuildTheCappedFormsEightVertices) {
    Make({-10, 0, 10}, {10, 0, 10}, 3.0f);
    const std::vector<ScratchTable> drawn = Frame(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
    const ScratchTable &t = drawn[0];
    struct Row {
        MATH_tdst_Vector point;
        float u, v;
        uint32_t colour;
    };
    // inner = 20 - 6 = 14; caps of 3; u runs one unit per 10.
    const Row rows[8] = {
        {{-7, -0.5f, 10}, 0.0f, 0, 0x80FF8040}, {{-7, 0.5f, 10}, 0.0f, 1, 0x80FF8040},
        {{7, 0.5f, 10}, 1.4f, 1, 0x80FF8040},   {{7, -0.5f, 10}, 1.4f, 0, 0x80FF8040},
        {{-10, -0.5f, 10}, -0.3f, 0, 0x00FF8040}, {{-10, 0.5f, 10}, -0.3f, 1, 0x00FF8040},
        {{10, 0.5f, 10}, 1.7f, 1, 0x00FF8040},  {{10, -0.5f, 10}, 1.7f, 0, 0x00FF8040},
    };
    ASSERT_EQ(t.points.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(Near(t.points[i], rows[i].point)) << i;
        EXPECT_NEAR(t.uvs[i].fU, rows[i].u, 1e-6f) << i;
        EXPECT_EQ(t.uvs[i].fV, rows[i].v) << i;
        EXPECT_EQ(t.colours[i], rows[i].colour) << i;
    }
    // Two triangles each for the middle, the start cap and the end cap. The caps reuse inner
    // vertices 0, 1 and 2, 3, so no seam can open between them and the middle.
    const std::vector<ScratchTriangle> triangles = {{{0, 1, 2}, {0, 1, 2}}, {{2, 3, 0}, {2, 3, 0}},
                                                    {{4, 5, 1}, {4, 5, 1}}, {{1, 0, 4}, {1, 0, 4}},
                                                    {{3, 2, 6}, {3, 2, 6}}, {{6, 7, 3}, {6, 7, 3}}};
    EXPECT_EQ(t.triangles, triangles);
}

// Two caps of 3 need 6 units but the beam has only 2, so each cap is cut to 1 and the inner length
// becomes 0. At one u unit per 10 the outer ends then lie at -0.1 and 0.1.
TEST_F(Beams, shouldSplitAShortCappedBeamIntoTwoHalfCaps) {
    Make({-1, 0, 10}, {1, 0, 10}, 3.0f);
    const std::vector<ScratchTable> drawn = Frame(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
    const ScratchTable &t = drawn[0];
    EXPECT_TRUE(Near(t.points[0], {0, -0.5f, 10})) << "both inner ends meet in the middle";
    EXPECT_TRUE(Near(t.points[3], {0, -0.5f, 10}));
    EXPECT_EQ(t.uvs[2].fU, 0.0f) << "no middle";
    EXPECT_NEAR(t.uvs[4].fU, -0.1f, 1e-6f) << "caps of half the length";
    EXPECT_NEAR(t.uvs[6].fU, 0.1f, 1e-6f);
}

// Make asks for a point count on a bolt 10 units long; the count that is really used, and the
// point array with it, are read by the tests only after a Frame call.
struct Bolts : EffectTypes {
    EffectLightning *Make(int points) {
        auto *bolt = Create<EffectLightning>(2);
        const MATH_tdst_Vector start{-5, 0, 10}, end{5, 0, 10}, up{0, 1, 0};
        Effect_SetVectorParam(keyed, 1, 2200, &start);
        Effect_SetVectorParam(keyed, 1, 2201, &end);
        Effect_SetVectorParam(keyed, 1, 2202, &up);
        Effect_SetIntParam(keyed, 1, 2100, points);
        return bolt;
    }
};

// The result is the nearest 2^n - 1, with ties going up: 10 is 3 away from 7 and 5 away from 15,
// so it gives 7, while 11 is 4 away from both and gives 15. Zero and negative counts give 0. A
// drawn bolt has a pair of vertices for each point and for both ends, hence 2 x given + 4.
TEST_F(Bolts, shouldRoundPointCountsToOneBelowAPowerOfTwo) {
    struct Case {
        int asked, given;
    };
    const Case cases[] = {{10, 7}, {11, 15}, {1, 1}, {2, 3}, {5, 7}, {6, 7}, {16383, 16383}, {0, 0}, {-4, 0}};
    for (const Case &c : cases) {
        EffectLightning *bolt = Make(c.asked);
        const std::vector<ScratchTable> drawn = Frame(0.01f);
        EXPECT_EQ(bolt->l_Allocated, c.given) << c.asked;
        EXPECT_EQ(Effect_GetIntParam(keyed, 1, 2100), c.given) << "written back";
        if (c.given == 0) EXPECT_TRUE(drawn.empty()) << "no points: nothing drawn";
        else EXPECT_EQ(drawn.at(0).points.size(), size_t(2 * c.given + 4)) << c.asked;
        // Each pass creates its bolt under key 1 again, so the previous one has to leave the list
        // first.
        Effect_RemoveByKey(keyed, 1);
    }
    EffectLightning *bolt = Make(7);
    Frame(0.01f);
    // 16384 is just one above the largest accepted count, yet it is not rounded down to 16383: the
    // bolt keeps the points it had and its count goes back to 7.
    Effect_SetIntParam(keyed, 1, 2100, 16384);
    Frame(0.01f);
    EXPECT_EQ(bolt->l_Allocated, 7) << "too many to draw: refused";
    EXPECT_EQ(bolt->l_PointCount, 7);
}

// Resizing keeps points at their place along the bolt: of 7 points, number i sits at (i + 1) / 8,
// which is where number 2i + 1 of 15 sits, (2i + 2) / 16.
TEST_F(Bolts, shouldMovePointsWhenShrinkingAndGrowing) {
    EffectLightning *bolt = Make(15);
    // With the loop stopped the points do not jump, so the radii written below survive the frames
    // and serve as markers of where each point came from.
    running = 0;
    Frame(0.01f);
    for (int i = 0; i < 15; ++i) bolt->dst_Points[i].f_Radius = float(i);
    Effect_SetIntParam(keyed, 1, 2100, 7);
    Frame(0.01f);
    ASSERT_EQ(bolt->l_Allocated, 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(bolt->dst_Points[i].f_Radius, float(2 * i + 1)) << "old point 2i + 1";
    Effect_SetIntParam(keyed, 1, 2100, 15);
    Frame(0.01f);
    ASSERT_EQ(bolt->l_Allocated, 15);
    // After shrinking, point i holds the marker 2i + 1, and growing moves it to index 2i + 1. Odd
    // entries therefore hold their own index again: entry 5 receives point 2, whose marker is 5.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(bolt->dst_Points[i].f_Radius, i % 2 ? float(i) : 0.0f) << "old point i at 2i + 1, the others cleared";
}

TEST_F(Bolts, shouldDrawTheResetBoltAlongItsAxisWithTransparentEnds) {
    EffectLightning *bolt = Make(3);
    Effect_SetIntParam(keyed, 1, 2102, int32_t(0xFF00FFFF));
    running = 0; // the reset points: on the axis at 1/4, 1/2, 3/4
    const std::vector<ScratchTable> drawn = Frame(0.01f);
    ASSERT_EQ(drawn.size(), 1u);
    const ScratchTable &t = drawn[0];
    ASSERT_EQ(t.points.size(), 10u);
    for (int k = 0; k < 5; ++k) {
        const float x = -5.0f + 2.5f * float(k);
        EXPECT_TRUE(Near(t.points[2 * k], {x, -0.1f, 10})) << k;
        EXPECT_TRUE(Near(t.points[2 * k + 1], {x, 0.1f, 10})) << k;
        const uint32_t colour = k == 0 || k == 4 ? 0u : 0xFF00FFFFu;
        EXPECT_EQ(t.colours[2 * k], colour) << k;
    }
    ASSERT_EQ(t.triangles.size(), 8u);
    // Each segment between two pairs makes two triangles, so triangles 2 and 3 belong to segment 1
    // with vertices 2 to 5. Their texture indices stay within four shared coordinates, which
    // repeats the whole texture on each segment.
    EXPECT_EQ(t.triangles[2], (ScratchTriangle{{2, 3, 5}, {2, 0, 1}}));
    EXPECT_EQ(t.triangles[3], (ScratchTriangle{{5, 4, 2}, {1, 3, 2}}));
    EXPECT_EQ(t.uvs.size(), 4u);
    EXPECT_NEAR(bolt->f_Time, 0.02f, 1e-6f) << "time advances twice in a drawn frame";

    // With this flag one texture spans the bolt: each vertex gets its own coordinate, u being its
    // position along the axis, so texture indices equal vertex indices.
    Effect_SetIntParam(keyed, 1, 2101, EffectLightning_C_OneTexture);
    const ScratchTable once = Frame(0.01f).at(0);
    ASSERT_EQ(once.uvs.size(), 10u);
    EXPECT_EQ(once.uvs[4].fU, 0.5f) << "pair 2: the middle point's position";
    EXPECT_EQ(once.uvs[9].fU, 1.0f);
    EXPECT_EQ(once.uvs[9].fV, 1.0f);
    EXPECT_EQ(once.triangles[2], (ScratchTriangle{{2, 3, 5}, {2, 3, 5}}));
}

TEST_F(Bolts, shouldHoldItsShapeWhileTheLoopIsStoppedAndJumpWhileItTurns) {
    EffectLightning *bolt = Make(7);
    Frame(0.01f);
    // A copy by value, because the bolt's own array is changed in place by later frames. The
    // fixture's fixed seed makes the jumps the same on each run.
    const std::vector<EffectLightningPoint> before(bolt->dst_Points, bolt->dst_Points + 7);
    running = 0;
    const ScratchTable first = Frame(0.01f).at(0), second = Frame(0.01f).at(0);
    for (size_t i = 0; i < first.points.size(); ++i) EXPECT_TRUE(Near(first.points[i], second.points[i])) << i;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(bolt->dst_Points[i].f_Angle, before[i].f_Angle);
    running = 1;
    Frame(0.01f);
    EXPECT_NE(bolt->dst_Points[6].f_Angle, before[6].f_Angle) << "the finest level jumps";
    // Jumps alter the angle and radius only; positions stay evenly spaced, so for 7 points the
    // middle one, index 3, remains at 4 / 8.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(bolt->dst_Points[i].f_Position, float(i + 1) / 8.0f) << "midpoints of their neighbours";
        EXPECT_GE(bolt->dst_Points[i].f_Radius, 0.0f);
    }
}

// A drawn frame adds its delta to the time twice, so 0.02 counts as 0.04 and a grow time of 1.0 is
// reached by the 25th frame, index 24. The first frame's 0.04 is less than one segment, 1 / 16 =
// 0.0625. All 16 segments together give 32 triangles.
TEST_F(Bolts, shouldGrowToFullLengthInHalfTheGrowTimeOfFrames) {
    EffectLightning *bolt = Make(15);
    Effect_SetFloatParam(keyed, 1, 2003, 1.0f);
    running = 0;
    std::vector<size_t> triangles;
    for (int frame = 0; frame < 30; ++frame) triangles.push_back(Frame(0.02f).at(0).triangles.size());
    // After frame f the time is 0.04 f: S = 0.04 f; the reset points sit at i / 16.
    EXPECT_EQ(triangles[0], 2u) << "S = 0.04: the first segment, cut short";
    EXPECT_LT(triangles[10], 32u);
    EXPECT_EQ(triangles[24], 32u) << "time 1.0 after 0.5 s of frames: full length";
    EXPECT_TRUE(std::is_sorted(triangles.begin(), triangles.end()));
    EXPECT_NEAR(bolt->f_Time, 1.2f, 1e-4f);
}

// Pair k stands for point k - 1, because pair 0 is the bolt's start. Pair 1 is thus point 0,
// normally at x = -2.5, and is pulled to pair 2 at x = 0 once S reaches 0.5.
TEST_F(Bolts, shouldVanishFromItsStartAndFinishAfterItsEndTime) {
    Make(3);
    Effect_SetFloatParam(keyed, 1, 2004, 0.0f);
    Effect_SetFloatParam(keyed, 1, 2005, 1.0f);
    running = 0;
    // Time 0.5 once drawn: S = 0.5 reaches point 1 (at 0.5), a whole segment past point 0.
    const ScratchTable t = Frame(0.25f).at(0);
    ASSERT_EQ(t.triangles.size(), 6u) << "8 less 2 x 1";
    EXPECT_EQ(t.triangles[0].v[0], 2) << "starting at segment 1";
    EXPECT_TRUE(Near(t.points[2], {0, -0.1f, 10})) << "pair 1 moved all the way to pair 2";
    Frame(0.25f);
    EXPECT_EQ(Frame(0.25f).size(), 0u) << "time 1.25 > end time";
    EXPECT_TRUE(Effect_FindByKey(keyed, 1)->uw_State & Effect_State_Finished);
    EXPECT_EQ(Effect_FindByKey(keyed, 1)->uw_State & Effect_State_AutoDestroy, 0) << "it stays until destroyed";
}

// The fade's length is 0 here, so its progress cannot be found by dividing by it. The end time is
// tested between the two advances of a frame: the second frame passes that test at 0.45 and only
// then gets beyond the fade's start.
TEST_F(Bolts, shouldDrawNothingWhenItsFadeEndsWhereItStarts) {
    Make(3);
    Effect_SetFloatParam(keyed, 1, 2004, 0.5f);
    Effect_SetFloatParam(keyed, 1, 2005, 0.5f);
    running = 0;
    EXPECT_EQ(Frame(0.15f).size(), 1u);
    EXPECT_TRUE(Frame(0.15f).empty()) << "0.45 not yet ended, then 0.6 past the fade start: no NaN, nothing drawn";
}

// An end at depth 0.005 still does not count as in front, so with the other at -3 the bolt is
// skipped. The skipped frame adds its delta once, since the second advance belongs to drawing.
// Moving one end to depth 1 is enough to draw it.
TEST_F(Bolts, shouldDrawNothingBehindTheCameraAndAdvanceItsTimeOnce) {
    EffectLightning *bolt = Make(3);
    const MATH_tdst_Vector start{-5, 0, -3}, end{5, 0, 0.005f};
    Effect_SetVectorParam(keyed, 1, 2200, &start);
    Effect_SetVectorParam(keyed, 1, 2201, &end);
    EXPECT_TRUE(Frame(0.1f).empty());
    EXPECT_NEAR(bolt->f_Time, 0.1f, 1e-6f);
    const MATH_tdst_Vector ahead{5, 0, 1};
    Effect_SetVectorParam(keyed, 1, 2201, &ahead);
    EXPECT_EQ(Frame(0.1f).size(), 1u) << "one end in front";
}

} // namespace
