// The screen window (type 14) and the iris (type 15): the window resolved
// from fractions and centred sizes, its move-in, move-out and ends, the
// border pieces, and the iris's phases, on the recording driver with a
// camera that maps pixels straight to world x and y on a 640 x 480 viewport.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/camera.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_window.h"
#include "tests/graphics/effects/effect_fixture.h"

namespace {

// Every effect made here gets key 1 on `keyed`, so a test that wants a second one must first
// remove the first. PixelCamera runs in the constructor, before any effect is created.
struct ScreenMasks : EffectTypes {
    ScreenMasks() { PixelCamera(false); }
    // The window of a type-14 effect with key 1.
    EffectScreenWindow *Window(uint32_t flags, float x0, float y0, float x1, float y1) {
        auto *w = Create<EffectScreenWindow>(14);
        Effect_SetIntParam(keyed, 1, 14100, int32_t(flags));
        Effect_SetIntParam(keyed, 1, 14101, int32_t(0xFF000000));
        const float edges[4] = {x0, y0, x1, y1};
        // The four floats go to the consecutive parameters 14000 to 14003. With flag 0x1 the first
        // two are a width and a height instead of a corner.
        for (int i = 0; i < 4; ++i) Effect_SetFloatParam(keyed, 1, 14000 + i, edges[i]);
        return w;
    }
    bool Gone() { return Effect_FindByKey(keyed, 1) == nullptr; }
};

// The window's corners V4 and V6 as drawn: (x0, y0) and (x1, y1).
::testing::AssertionResult WindowIs(const ScratchTable &t, float x0, float y0, float x1, float y1) {
    // The size is checked first because points 4 and 6 are indexed below.
    if (t.points.size() != 12) return ::testing::AssertionFailure() << t.points.size() << " points";
    if (auto r = Near(t.points[4], {x0, y0, 0.1f}, 1e-3f); !r) return r;
    return Near(t.points[6], {x1, y1, 0.1f}, 1e-3f);
}

// Parameters 14005 and 14006 are both 0.5, so the move-in and the move-out each take half a
// second. The test walks one window through both and then checks that it is freed.
TEST_F(ScreenMasks, shouldGrowCinemaBarsFromTheEdgesOverTheMoveIn) {
    EffectScreenWindow *w = Window(0x102, 0.0f, 0.15f, 1.0f, 0.85f);
    Effect_SetFloatParam(keyed, 1, 14005, 0.5f);
    Effect_SetFloatParam(keyed, 1, 14006, 0.5f);
    // An eighth of a second is a quarter of the move-in. The full bars are 0.15 x 480 = 72 pixels
    // high, so a quarter gives 18 at the top and 480 - 18 = 462 at the bottom.
    std::vector<ScratchTable> drawn = Frame(0.125f);
    // The fields hold the resolved target in pixels, not the moving edge: f_Y0 is already 72 while
    // the frame draws at 18.
    EXPECT_EQ(w->f_X0, 0.0f);
    EXPECT_EQ(w->f_Y0, 72.0f);
    EXPECT_EQ(w->f_X1, 640.0f);
    EXPECT_EQ(w->f_Y1, 408.0f);
    // With the bit cleared, later frames take the stored edges as pixels and do not scale them
    // again.
    EXPECT_EQ(w->ul_Flags, 0x100u) << "the fraction bit is consumed";
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(WindowIs(drawn[0], 0, 18, 640, 462)) << "a quarter of the bars";
    const ScratchTable &t = drawn[0];
    EXPECT_TRUE(Near(t.points[8], {0, 0, 0.1f})) << "the left band is zero wide";
    EXPECT_TRUE(Near(t.points[2], {640, 480, 0.1f}));
    EXPECT_EQ(t.colours, std::vector<uint32_t>(12, 0xFF000000u));
    // Two triangles make each band: 0-8-11-3 on the left, 8-9-5-4 above the window, 9-1-2-10 on
    // the right and 7-6-10-11 below it. The second triple of an entry indexes the texture
    // coordinates.
    const std::vector<ScratchTriangle> bands = {
        {{0, 8, 11}, {0, 1, 2}}, {{11, 3, 0}, {2, 3, 0}}, {{8, 9, 5}, {0, 1, 2}},  {{5, 4, 8}, {2, 3, 0}},
        {{9, 1, 2}, {0, 1, 2}},  {{2, 10, 9}, {2, 3, 0}}, {{7, 6, 10}, {0, 1, 2}}, {{10, 11, 7}, {2, 3, 0}}};
    EXPECT_EQ(t.triangles, bands);
    // Of the three masked bits 0x800 must be set, while 0x100 and 0x20 must be clear.
    EXPECT_EQ(t.renderFlags & 0x920u, 0x800u);
    // Three more frames make 4 x 0.125 = 0.5 s, exactly the end of the move-in.
    for (int f = 0; f < 3; ++f) drawn = Frame(0.125f);
    EXPECT_TRUE(WindowIs(drawn[0], 0, 72, 640, 408)) << "72 pixels each after 0.5 s";
    EXPECT_EQ(w->ul_Flags, 0u);
    // The clock returns to zero at the end of the move-in, so the move-out below is timed from its
    // own start.
    EXPECT_EQ(w->f_Elapsed, 0.0f);
    // Moving out from the full bars back to the edges, then finished.
    Effect_SetIntParam(keyed, 1, 14100, 0x200);
    // Half of the move-out leaves half of each bar, 36 of 72 pixels. The new flags lack 0x2, so
    // the edges 72 and 408 stay pixels.
    drawn = Frame(0.25f);
    EXPECT_TRUE(WindowIs(drawn[0], 0, 36, 640, 444));
    EXPECT_TRUE(Frame(0.25f).empty());
    // The frame that reaches the end draws nothing, and one more frame, even of zero length, is
    // run before the effect is looked up.
    Frame(0.0f);
    EXPECT_TRUE(Gone()) << "a finished window frees itself";
}

// Half of 640 x 480 is 320 x 240, which leaves (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120 as
// margins. A viewport at (100, 50) shifts the result to (260, 170).
TEST_F(ScreenMasks, shouldCentreAWindowGivenBySizeInTheViewport) {
    const struct {
        const char *name;
        int vx, vy;
        uint32_t flags;
        float w, h;
        float x0, y0, x1, y1;
    } cases[] = {
        {"fractions", 0, 0, 0x3, 0.5f, 0.5f, 160, 120, 480, 360},
        {"pixels", 0, 0, 0x1, 320, 240, 160, 120, 480, 360},
        {"fractions of a moved viewport", 100, 50, 0x3, 0.5f, 0.5f, 260, 170, 580, 410},
        {"a moved viewport", 100, 50, 0x2, 0.25f, 0.25f, 260, 170, 580, 410},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        display->st_Camera.l_VpPixelX = c.vx;
        display->st_Camera.l_VpPixelY = c.vy;
        // The case without flag 0x1 gives real corners, so its far edge is 0.75: 100 + 0.75 x 640
        // = 580 and 50 + 0.75 x 480 = 410.
        const float x1 = c.flags & 0x1 ? 0.0f : 0.75f, y1 = c.flags & 0x1 ? 0.0f : 0.75f;
        Window(c.flags, c.w, c.h, x1, y1);
        std::vector<ScratchTable> drawn = Frame(0.02f);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_TRUE(WindowIs(drawn[0], c.x0, c.y0, c.x1, c.y1));
        // The outer edge of the mask has to follow the viewport as well as the window.
        EXPECT_TRUE(Near(drawn[0].points[0], {float(c.vx), float(c.vy), 0.1f}));
        Effect_RemoveByKey(keyed, 1);
    }
}

// Parameter 14004 is the delay. Steps of 0.25 add up exactly in binary, so the fourth frame lands
// on 1.0 with no rounding.
TEST_F(ScreenMasks, shouldWaitForTheDelayAndEndAtOnceWithoutAMoveOutTime) {
    Window(0x100, 100, 100, 200, 200);
    Effect_SetFloatParam(keyed, 1, 14004, 1.0f);
    for (int f = 0; f < 3; ++f) EXPECT_TRUE(Frame(0.25f).empty()) << "frame " << f;
    EXPECT_EQ(Frame(0.25f).size(), 1u) << "the delay is over and there is no move-in";
    Effect_RemoveByKey(keyed, 1);
    Window(0x200, 100, 100, 200, 200);
    EXPECT_TRUE(Frame(0.02f).empty());
    // The finished effect can still be found by its key here, because no further frame has run
    // since it ended.
    EXPECT_TRUE(Effect_FindByKey(keyed, 1)->uw_State & Effect_State_Finished);
}

TEST_F(ScreenMasks, shouldDrawFourBorderCornersInsetFromTheWindow) {
    EffectScreenWindow *w = Window(0x10, 100, 100, 300, 200);
    Effect_SetIntParam(keyed, 1, 14102, int32_t(0xFF00FFFF));
    // In order: the inset in x and y, the arm lengths across and down, and the thickness, which
    // lands in f_Thickness through parameter 14011.
    const float border[5] = {5, 4, 30, 20, 2};
    for (int i = 0; i < 5; ++i) Effect_SetFloatParam(keyed, 1, 14007 + i, border[i]);
    EXPECT_EQ(w->f_Thickness, 2.0f);
    std::vector<ScratchTable> drawn = Frame(0.02f);
    // The mask is drawn first and the border second, as a table of its own.
    ASSERT_EQ(drawn.size(), 2u);
    const ScratchTable &b = drawn[1];
    ASSERT_EQ(b.points.size(), 24u);
    // The outer corner is (100 + 5, 100 + 4). One arm runs 30 to x = 135, the other 20 down to y =
    // 124, and the inner edge lies 2 further in, at (107, 106).
    const MATH_tdst_Vector topLeft[6] = {{105, 104, 0.1f}, {135, 104, 0.1f}, {135, 106, 0.1f},
                                         {107, 106, 0.1f}, {107, 124, 0.1f}, {105, 124, 0.1f}};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(Near(b.points[i], topLeft[i])) << i;
    // Points 12 to 17 mirror the first corner: 300 - 5 = 295 and 200 - 4 = 196, with arms back to
    // 265 and up to 176.
    EXPECT_TRUE(Near(b.points[12], {295, 196, 0.1f})) << "the bottom-right corner";
    EXPECT_TRUE(Near(b.points[13], {265, 196, 0.1f}));
    EXPECT_TRUE(Near(b.points[17], {295, 176, 0.1f}));
    ASSERT_EQ(b.triangles.size(), 16u);
    EXPECT_EQ(b.triangles[5], (ScratchTriangle{{7, 8, 9}, {0, 0, 0}})) << "the border takes texture coordinate 0";
    EXPECT_EQ(b.colours, std::vector<uint32_t>(24, 0xFF00FFFFu));
}

TEST_F(ScreenMasks, shouldRunTheIrisThroughItsFourPhases) {
    auto *iris = Create<EffectScreenIris>(15);
    EXPECT_TRUE(Frame(0.02f).empty()) << "four zero durations end at once";
    EXPECT_TRUE(Effect_FindByKey(keyed, 1)->uw_State & Effect_State_Finished);
    Effect_RemoveByKey(keyed, 1);

    iris = Create<EffectScreenIris>(15);
    Effect_SetIntParam(keyed, 1, 15100, int32_t(0xFF102030));
    // Parameter 15000 keeps its zero, so the first phase is skipped. The iris closes in the first
    // second, stays closed in the next and opens in the third.
    for (int i = 1; i < 4; ++i) Effect_SetFloatParam(keyed, 1, 15000 + i, 1.0f);
    // The circle through the corners has radius 400 about (320, 240).
    for (int f = 1; f <= 12; ++f) {
        std::vector<ScratchTable> drawn = Frame(0.25f);
        ASSERT_EQ(drawn.size(), 1u) << "frame " << f;
        const ScratchTable &t = drawn[0];
        ASSERT_EQ(t.points.size(), 32u);
        const float elapsed = 0.25f * float(f);
        for (int j = 0; j < 8; ++j) {
            // Each of the eight blades has four points. P0 stays on the outer circle and P3 is the
            // tip, whose distance from the centre tells how far the iris is open.
            const MATH_tdst_Vector &p0 = t.points[4 * j], &p3 = t.points[4 * j + 3];
            EXPECT_NEAR(std::hypot(p0.x - 320.0f, p0.y - 240.0f), 400.0f, 2.0f);
            const float reach = std::hypot(p3.x - 320.0f, p3.y - 240.0f);
            // Both limits belong to the closed phase, since the frames at exactly 1.0 and 2.0 s
            // must show the tips at the centre.
            if (elapsed >= 1.0f && elapsed <= 2.0f) EXPECT_NEAR(reach, 0.0f, 4.0f) << "closed at " << elapsed;
            else EXPECT_GT(reach, 100.0f) << "open at " << elapsed;
        }
        if (f == 2) {
            // Half closed: blade 0 turned an eighth, P1 = P0 + 400 (cos, sin)(-pi/4).
            EXPECT_TRUE(Near(t.points[1], {720 + 282.8f, 240 - 282.8f, 0.055f}, 3.0f));
        }
        EXPECT_EQ(t.colours[31], 0xFF102030u);
    }
    // At exactly 3.0 s the iris was still drawn, in the twelfth frame; it takes a step beyond that
    // to finish it.
    EXPECT_NEAR(iris->f_Elapsed, 3.0f, 1e-6f);
    EXPECT_TRUE(Frame(0.25f).empty()) << "past three seconds the iris is finished";
}

} // namespace
