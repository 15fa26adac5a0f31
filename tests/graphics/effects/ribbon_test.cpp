// The ribbon trail (type 12): initialisation, slice emission and replacement,
// fading, the floor, the head switch and the strip triangles and texture
// rows the recording driver receives.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/effects/effect.h"
#include "graphics/effects/effect_ribbon.h"
#include "tests/graphics/effects/effect_fixture.h"

namespace {

// Fixture for the trail tests. Make builds one effect under key 1 with known points and strips,
// and the tests then move the emitter and read the drawn tables. A slice holds one vertex per
// point, so point p of slice s sits at s x points + p in dst_SlicePoints.
struct Ribbons : EffectTypes {
    // Points at y = 0, 1, 2... of the emitter frame (the world axes), strips
    // joining neighbouring points, the trail switched on at the origin.
    EffectRibbonTrail *Make(int points, int strips, int ring, float spacing = 0.0f) {
        auto *r = Create<EffectRibbonTrail>(12);
        // The three counts go first: the point and strip arrays exist only once they are set, and
        // the settings below write into those arrays.
        Effect_SetIntParam(keyed, 1, 12100, points);
        Effect_SetIntParam(keyed, 1, 12101, strips);
        Effect_SetIntParam(keyed, 1, 12102, ring);
        const MATH_tdst_Vector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
        Effect_SetVectorParam(keyed, 1, 12203, &x);
        Effect_SetVectorParam(keyed, 1, 12204, &y);
        Effect_SetVectorParam(keyed, 1, 12205, &z);
        Effect_SetFloatParam(keyed, 1, 12004, spacing);
        // 12104 is a cursor: the offset, colour and floor sent after it go to point i. The floor
        // of -100 lies far below the points, so it plays no part unless a test raises it.
        for (int i = 0; i < points; ++i) {
            Effect_SetIntParam(keyed, 1, 12104, i);
            const MATH_tdst_Vector offset{0, float(i), 0};
            Effect_SetVectorParam(keyed, 1, 12200, &offset);
            Effect_SetIntParam(keyed, 1, 12109, int32_t(0xFFFFFFFF));
            Effect_SetFloatParam(keyed, 1, 12003, -100.0f);
        }
        // Strip j joins points j and j + 1, so a caller asking for as many strips as points leaves
        // the last strip naming a point that does not exist.
        for (int j = 0; j < strips; ++j) {
            Effect_SetIntParam(keyed, 1, 12105, j);
            Effect_SetIntParam(keyed, 1, 12106, j);
            Effect_SetIntParam(keyed, 1, 12107, j + 1);
            Effect_SetFloatParam(keyed, 1, 12002, 1.0f);
        }
        // The emitter is placed before the switch-on because switching on records slice 0 from the
        // settings in force at that moment.
        MoveTo(0.0f);
        Effect_SetIntParam(keyed, 1, 12103, 1);
        return r;
    }
    void MoveTo(float x) {
        const MATH_tdst_Vector origin{x, 0, 0};
        Effect_SetVectorParam(keyed, 1, 12206, &origin);
    }
    // One frame with the emitter moved on by one along x.
    std::vector<ScratchTable> Advance(float *x) {
        // The caller's x is raised first and the frame lasts 0 s, so whatever changes in the
        // slices comes from the new emission and not from elapsed time.
        MoveTo(++*x);
        return Frame(0.0f);
    }
};

TEST_F(Ribbons, shouldAllocateNothingUntilAllThreeCountsAreSet) {
    auto *r = Create<EffectRibbonTrail>(12);
    Effect_SetIntParam(keyed, 1, 12100, 2);
    Effect_SetIntParam(keyed, 1, 12101, 1);
    Effect_SetIntParam(keyed, 1, 12102, 0);
    EXPECT_EQ(r->l_Initialised, 0);
    EXPECT_EQ(r->dst_Points, nullptr);
    EXPECT_EQ(r->dst_SlicePoints, nullptr);
    // The switch and a point setting arrive while there are no arrays to write to; both have to
    // pass without effect, and the frame draws nothing.
    Effect_SetIntParam(keyed, 1, 12103, 1);
    const MATH_tdst_Vector v{1, 1, 1};
    Effect_SetVectorParam(keyed, 1, 12200, &v);
    EXPECT_TRUE(Frame(0.02f).empty());
    Effect_SetIntParam(keyed, 1, 12102, 70000); // 140,000 vertices
    EXPECT_EQ(r->l_RingLength, 0) << "refused";
    // The refused length left the count at 0, so a smaller one can still complete the set and
    // initialise the trail.
    Effect_SetIntParam(keyed, 1, 12102, 4);
    EXPECT_EQ(r->l_Initialised, 1);
    // Not the ring length: the ring of 8 in shouldRepeatTheTextureEveryFourSegments has 4 rows as
    // well.
    EXPECT_EQ(r->l_TextureRows, 4);
    Effect_SetIntParam(keyed, 1, 12100, 9);
    EXPECT_EQ(r->l_PointCount, 2) << "the counts are fixed once initialised";
}

TEST_F(Ribbons, shouldBuildTheStripTrianglesOfTwoStripsOverThreeSlices) {
    Make(3, 2, 4);
    float x = 0.0f;
    Advance(&x);
    const std::vector<ScratchTable> drawn = Advance(&x);
    ASSERT_EQ(drawn.size(), 1u);
    const ScratchTable &t = drawn[0];
    ASSERT_EQ(t.points.size(), 9u) << "slices 0, 1 and 2";
    EXPECT_TRUE(Near(t.points[4], {1, 1, 0})) << "slice 1, point 1";
    // Four rows need five lines of coordinates, with the strips side by side in each: index = row
    // x 4 + strip x 2 + side. Index 4 is therefore row 1 of strip 0, and the oldest slice starts
    // on that row.
    EXPECT_EQ(t.uvs.size(), 20u) << "2 strips x 5 rows x 2";
    EXPECT_EQ(t.uvs[4].fU, 0.75f);
    EXPECT_EQ(t.uvs[5].fV, 1.0f);
    // Two triangles per strip and segment, strip by strip, then the next segment. In the first,
    // vertices 3 and 4 are points 0 and 1 of slice 1 with row 2 (8, 9), and vertex 1 is point 1 of
    // slice 0 with row 1 (5).
    const std::vector<ScratchTriangle> triangles = {
        {{3, 4, 1}, {8, 9, 5}},   {{1, 0, 3}, {5, 4, 8}},     {{4, 5, 2}, {10, 11, 7}},   {{2, 1, 4}, {7, 6, 10}},
        {{6, 7, 4}, {12, 13, 9}}, {{4, 3, 6}, {9, 8, 12}}, {{7, 8, 5}, {14, 15, 11}}, {{5, 4, 7}, {11, 10, 14}},
    };
    EXPECT_EQ(t.triangles, triangles);
    EXPECT_EQ(t.renderFlags & 0x900u, 0x800u);
}

TEST_F(Ribbons, shouldOverwriteTheNewestSliceWhileTheEmitterStaysStill) {
    EffectRibbonTrail *r = Make(2, 1, 8, 0.1f);
    for (int frame = 0; frame < 4; ++frame) {
        const std::vector<ScratchTable> drawn = Frame(0.02f);
        EXPECT_EQ(r->l_Head, 1) << frame;
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].points.size(), 4u) << "the switched-on slice and the one being overwritten";
    }
    // The decision to keep a slice lags by a frame. This frame only moves slice 1 to x = 1; the
    // next finds it further than 0.1 from slice 0, keeps it and opens slice 2, although the
    // emitter has stopped again.
    MoveTo(1.0f);
    Frame(0.02f);
    EXPECT_EQ(r->l_Head, 1) << "the replacing slice is the one that moved";
    Frame(0.02f);
    EXPECT_EQ(r->l_Head, 2);
}

TEST_F(Ribbons, shouldRecordAlphaWithoutItsLowBitsAndFadeTheOldestSlices) {
    EffectRibbonTrail *r = Make(2, 1, 16);
    // Slice 0 was recorded in white during Make, so slice 1 is the first with this colour. Its
    // alpha 0x7F loses the low five bits and is stored as 0x60.
    for (int i = 0; i < 2; ++i) {
        Effect_SetIntParam(keyed, 1, 12104, i);
        Effect_SetIntParam(keyed, 1, 12109, int32_t(0x7F336699));
    }
    float x = 0.0f;
    std::vector<uint32_t> alphas;
    for (int frame = 1; frame <= 10; ++frame) {
        Advance(&x);
        // Emission f puts the head at slice f. The nine slices after it reach place 17, which is
        // slice 1 in a ring of 16, when f = 8; from then on each emission takes 0x20 off its
        // alpha.
        alphas.push_back(r->dst_SlicePoints[1 * 2].ul_Color >> 24);
    }
    EXPECT_EQ(r->dst_SlicePoints[2].ul_Color & 0xFFFFFF, 0x336699u);
    // Slice 1 is among the nine after the head from the eighth emission on.
    EXPECT_EQ(alphas, (std::vector<uint32_t>{0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0x40, 0x20, 0x00}));
}

TEST_F(Ribbons, shouldRepeatTheTextureEveryFourSegments) {
    Make(2, 1, 8);
    float x = 0.0f;
    std::vector<ScratchTable> drawn;
    for (int i = 0; i < 6; ++i) drawn = Advance(&x);
    ASSERT_EQ(drawn.size(), 1u);
    const ScratchTable &t = drawn[0];
    ASSERT_EQ(t.triangles.size(), 12u) << "six segments of slices 0 to 6";
    EXPECT_EQ(t.uvs.size(), 10u);
    std::vector<int> rows;
    // The first triangle of a segment ends on the older slice's second side, so every other
    // triangle gives the row its segment starts on: 1, 2, 3, 0, 1, 2. The segment on row 3 ends on
    // the fifth line, which is why the next can restart at 0.
    for (size_t k = 0; k < t.triangles.size(); k += 2) rows.push_back(t.triangles[k].uv[2]);
    // n + 1 per segment: n = 2, 4, 6, then back to 0.
    EXPECT_EQ(rows, (std::vector<int>{3, 5, 7, 1, 3, 5}));
}

TEST_F(Ribbons, shouldKeepPointsOnTheirFloorWhileTheySlide) {
    EffectRibbonTrail *r = Make(2, 1, 16);
    Effect_SetIntParam(keyed, 1, 12103, 0); // off; the head moves on to slice 1
    Effect_SetFloatParam(keyed, 1, 12000, -10.0f);
    for (int i = 0; i < 2; ++i) {
        Effect_SetIntParam(keyed, 1, 12104, i);
        Effect_SetFloatParam(keyed, 1, 12003, -0.05f);
        const MATH_tdst_Vector velocity{1, 0, 0};
        Effect_SetVectorParam(keyed, 1, 12201, &velocity);
    }
    Effect_SetIntParam(keyed, 1, 12103, 1); // slice 1 starts with the velocities
    for (int frame = 0; frame < 5; ++frame) Frame(0.05f);
    // Point 0 of slice 1. The floor check is exact because z is set to the floor itself, while x
    // keeps its 1 per second for 5 x 0.05 s. The alpha is still the recorded 0xE0: the head can be
    // at 6 by now, and nine slices further ends at 15, short of slice 1.
    const EffectRibbonSlicePoint &p = r->dst_SlicePoints[2];
    EXPECT_EQ(p.st_Position.z, -0.05f) << "on the floor";
    EXPECT_NEAR(p.st_Position.x, 0.25f, 1e-5f) << "still sliding";
    EXPECT_EQ(p.ul_Color, 0xE0FFFFFFu);
}

TEST_F(Ribbons, shouldNotJoinARunToTheOneBeforeIt) {
    EffectRibbonTrail *r = Make(2, 1, 8);
    float x = 0.0f;
    Advance(&x);
    Advance(&x);
    Effect_SetIntParam(keyed, 1, 12103, 0);
    EXPECT_EQ(r->l_Head, 3);
    Effect_SetIntParam(keyed, 1, 12103, 1);
    // The first run recorded slices 0 to 2 and the switch-off moved the head to 3, where the new
    // run starts. Of the first run only segment 0-1 is still drawn, and nothing bridges the gap to
    // slice 3.
    const std::vector<ScratchTable> drawn = Advance(&x);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].points.size(), 8u) << "slices 0, 1, 3 and 4";
    EXPECT_EQ(drawn[0].triangles.size(), 4u) << "segments 0-1 and 3-4 only";
}

TEST_F(Ribbons, shouldIgnoreCursorsOutsideTheirArraysAndStripsNamingMissingPoints) {
    EffectRibbonTrail *r = Make(2, 2, 4);
    // The cursor is one past the last point. The offset that follows must be dropped and not land
    // on point 1, which the check below finds unchanged.
    Effect_SetIntParam(keyed, 1, 12104, 2);
    const MATH_tdst_Vector far{9, 9, 9};
    Effect_SetVectorParam(keyed, 1, 12200, &far);
    Effect_SetIntParam(keyed, 1, 12104, -1);
    Effect_SetIntParam(keyed, 1, 12109, 5);
    Effect_SetIntParam(keyed, 1, 12105, 7);
    Effect_SetIntParam(keyed, 1, 12106, 0);
    EXPECT_TRUE(Near(r->dst_Points[1].st_Offset, {0, 1, 0}));
    // Strip 1 joins points 1 and 2: there is no point 2.
    float x = 0.0f;
    const std::vector<ScratchTable> drawn = Advance(&x);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].triangles.size(), 2u) << "only strip 0";
    // Strip 1 still gets its texture coordinates although it has no triangles, so the count covers
    // both strips.
    Effect_SetIntParam(keyed, 1, 12111, 0);
    EXPECT_EQ(Advance(&x).at(0).uvs.size(), 8u) << "rows below 1 count as 1: 2 strips x 2 rows of coordinates";
}

} // namespace
