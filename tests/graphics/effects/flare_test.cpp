// Flares (types 4 and 5) and the sun glow (type 18) on the recording driver,
// on a 640 x 480 screen whose camera sits at the origin looking along +z
// (320 pixels per unit at depth 1, centre (320, 240)). Depth reads answer
// from a rule the test sets and are kept as screen points, so the sample
// patterns can be followed; a second driver slot stands for the PC driver,
// which does not answer them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "graphics/camera.h"
#include "graphics/color.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_draw.h"
#include "graphics/effects/effect_flare.h"
#include "graphics/pc/pc_entry_points.h"
#include "tests/graphics/effects/effect_fixture.h"

namespace {

// Checks how flares and the sun glow turn depth samples into a visibility, and that into fading
// colours, sizes and triangles. Glows installs AnswerDepth as the driver's request function; it
// logs each point in g_samples and leaves the depth from g_depthAt in Effect_gf_DepthReference,
// where the effects read it. Some tests call the visibility or ray functions directly on a zeroed
// or fresh object, others set parameters, run Frame and compare the recorded tables. Samples pile
// up until cleared, so tests that compare them start from an empty log. A light's last position
// matters too: a sudden move counts as hidden.
struct ScreenSample {
    float x, y;
};

// Global because the driver takes a plain function pointer, which cannot carry a pointer to the
// running test.
std::vector<ScreenSample> g_samples;
// The scene depth at a screen point; far away by default (nothing in front).
std::function<float(float, float)> g_depthAt;

// The argument is the address of a screen point passed as an integer. The depth goes back through
// the global and not through the return value, which is 0 in every case.
intptr_t AnswerDepth(uint32_t id, intptr_t argument) {
    // Other requests are passed over, so they neither count as samples nor disturb the last depth.
    if (id != DRV_C_Request_DepthAt) return 0;
    const auto *point = reinterpret_cast<const CAM_tdst_ScreenPoint *>(argument);
    g_samples.push_back({point->x, point->y});
    Effect_gf_DepthReference = g_depthAt(point->x, point->y);
    return 0;
}

struct Glows : EffectTypes {
    Glows() {
        display->l_Width = 640;
        display->l_Height = 480;
        DisplayCamera &camera = display->st_Camera;
        camera.f_ProjX = camera.f_ProjY = 320.0f;
        camera.f_CenterX = 320.0f;
        camera.f_CenterY = 240.0f;
        camera.f_ViewWidth = 640.0f;
        camera.f_ViewHeight = 480.0f;
        camera.l_VpPixelX = camera.l_VpPixelY = 0;
        display->st_Driver.Request = AnswerDepth;
        display->pst_CurrentMatrix = &display->st_MatrixStack.ast_Matrices[0];
        // The log, the rule and the depth are globals that outlive a test, so each test starts
        // them afresh.
        g_samples.clear();
        g_depthAt = [](float, float) { return 1000.0f; };
        Effect_gf_DepthReference = 0.0f;
    }
    ~Glows() override {
        // An empty std::function throws when called, so a depth read after the test would show up
        // and not quietly use an old rule.
        g_depthAt = nullptr;
        Effect_gf_DepthReference = 0.0f;
    }
    // The PC driver's answer to the depth read: a warning and nothing more.
    void UsePcDriver() { display->st_Driver.Request = PCGraphics_Request; }

    // A keyed type-4 flare at the light with the given low flag bits.
    EffectFlare *Flare(const MATH_tdst_Vector &light, int32_t flags, int key = 1) {
        auto *flare = Create<EffectFlare>(4, key);
        Effect_SetVectorParam(keyed, key, 4200, &light);
        // 4100 replaces only the low 16 flag bits; the higher ones given at creation stay.
        Effect_SetIntParam(keyed, key, 4100, flags);
        return flare;
    }
};

// Screen point of a camera-space point (the test camera).
ScreenSample Screen(float x, float y, float z) { return {320.0f + 320.0f * x / z, 240.0f - 320.0f * y / z}; }

::testing::AssertionResult SamePoints(const std::vector<ScreenSample> &got, const std::vector<ScreenSample> &want) {
    // The order of the samples counts as well as their places, and half a pixel of slack absorbs
    // rounding.
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " samples, not " << want.size();
    for (size_t i = 0; i < got.size(); ++i)
        if (std::fabs(got[i].x - want[i].x) > 0.5f || std::fabs(got[i].y - want[i].y) > 0.5f)
            return ::testing::AssertionFailure() << "sample " << i << " at (" << got[i].x << ", " << got[i].y
                                                 << "), not (" << want[i].x << ", " << want[i].y << ")";
    return ::testing::AssertionSuccess();
}

TEST_F(Glows, shouldDecideFlareVisibilityFromTheDepthSamples) {
    struct Case {
        const char *name;
        int32_t flags;
        MATH_tdst_Vector light;
        float radius;
        std::function<float(float, float)> depth;
        int hidden;
        float visibility;
        size_t requests;
    };
    // The lights in front of the camera lie at depth 10, so a scene depth of 1000 is behind them
    // and one of 5 covers them.
    const auto far = [](float, float) { return 1000.0f; };
    const auto near = [](float, float) { return 5.0f; };
    // In these flags 0x8 asks for the visibility test, 0x10 switches the jump check off, 0x100
    // takes four samples and 0x200 nine. A point off screen counts as hidden without a depth
    // request, which is why two of the four corners give 0.5 from only 2 requests.
    const Case cases[] = {
        {"one sample, nothing in front", 0x18, {0, 0, 10}, 0, far, 0, 1.0f, 1},
        {"one sample behind a wall", 0x18, {0, 0, 10}, 0, near, 1, 0.0f, 1},
        {"one sample at the wall's own depth", 0x18, {0, 0, 10}, 0, [](float, float) { return 10.0f; }, 0, 1.0f, 1},
        {"one sample off screen", 0x18, {30, 0, 10}, 0, far, 1, 0.0f, 0},
        // Corners at x = 9.5 and 10.5 at depth 10: screen x 624 and 656, two of them past 640.
        {"four samples, two off screen", 0x118, {10, 0, 10}, 1, far, 0, 0.5f, 2},
        {"four samples, all behind a wall", 0x118, {0, 0, 10}, 1, near, 1, 0.0f, 4},
        // Only the left column (x < 0) is clear.
        {"nine samples, one column clear", 0x218, {0, 0, 10}, 1,
         [](float x, float) { return x < 300.0f ? 1000.0f : 5.0f; }, 0, 3 * 0.1111f, 9},
        {"0x100 and 0x200 also take nine", 0x318, {0, 0, 10}, 1, far, 0, 9 * 0.1111f, 9},
        {"behind the camera", 0x18, {0, 0, -10}, 0, far, 1, 0.0f, 0},
    };
    for (const Case &c : cases) {
        // The last position is zero here, 10 or more away from each light. Without 0x10 in the
        // flags each case would count as a jump.
        EffectFlareCore flare{};
        flare.ul_Flags = uint32_t(c.flags);
        flare.f_SampleRadius = c.radius;
        g_depthAt = c.depth;
        g_samples.clear();
        EXPECT_EQ(EffectFlare_TestVisibility(&flare, c.light), c.hidden) << c.name;
        // Nine samples weigh 0.1111 each, so a full view adds up to 0.9999 and not quite 1.
        EXPECT_NEAR(flare.f_Visibility, c.visibility, 1e-4f) << c.name;
        EXPECT_EQ(g_samples.size(), c.requests) << c.name;
    }
}

TEST_F(Glows, shouldWalkTheNineSamplesRowByRowAndTheFourAroundASquare) {
    EffectFlareCore flare{};
    flare.ul_Flags = 0x210;
    flare.f_SampleRadius = 1.0f;
    flare.st_SpriteOffset = {0, 1, 0};
    EffectFlare_TestVisibility(&flare, {0, 0, 10});
    // Around the sprite's point (0, 1, 10), one radius apart, alternating direction.
    std::vector<ScreenSample> nine;
    // The offset lifts the grid's middle to y = 1. The row at y = 0 runs left to right, the one at
    // y = 1 back, and the one at y = 2 left to right again.
    const float grid[9][2] = {{-1, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 2}, {0, 2}, {1, 2}};
    for (const auto &g : grid) nine.push_back(Screen(g[0], g[1], 10));
    EXPECT_TRUE(SamePoints(g_samples, nine));

    g_samples.clear();
    flare.ul_Flags = 0x110;
    flare.st_SpriteOffset = {0, 0, 0};
    EffectFlare_TestVisibility(&flare, {0, 0, 10});
    // Four samples sit half a radius from the centre on each axis, so the square's side is one
    // radius, where the nine-point grid spans two. They run anticlockwise from the lower left.
    EXPECT_TRUE(SamePoints(g_samples, {Screen(-0.5f, -0.5f, 10), Screen(0.5f, -0.5f, 10), Screen(0.5f, 0.5f, 10),
                                       Screen(-0.5f, 0.5f, 10)}));
}

TEST_F(Glows, shouldCountALightThatJumpsMoreThanAboutPointFourFourSevenAsHidden) {
    struct Case {
        const char *name;
        float move;
        int32_t flags;
        int hidden;
    };
    // The limit is close to the square root of 0.2: 0.44 squared is 0.1936 and passes, 0.45
    // squared is 0.2025 and does not.
    const Case cases[] = {
        {"0.44 in a frame", 0.44f, 0x08, 0},
        {"0.45 in a frame", 0.45f, 0x08, 1},
        {"0.45 with no jump check", 0.45f, 0x18, 0},
    };
    for (const Case &c : cases) {
        EffectFlareCore flare{};
        flare.ul_Flags = uint32_t(c.flags);
        flare.st_LastPosition = {0, 0, 10};
        g_samples.clear();
        EXPECT_EQ(EffectFlare_TestVisibility(&flare, {c.move, 0, 10}), c.hidden) << c.name;
        EXPECT_EQ(g_samples.empty(), c.hidden == 1) << c.name << ": a jump reads no depth";
        // The core began with a fade of 0, and a jump marks it as fading without raising that, so
        // nothing is left to show.
        if (c.hidden) {
            EXPECT_TRUE(flare.ul_Flags & EffectFlare_C_Fading) << c.name;
            EXPECT_EQ(flare.f_Fade, 0.0f) << c.name;
        }
        // The new position is stored even after a jump, so the next frame measures from there and
        // a light that stays put is tested normally again.
        if (!(c.flags & EffectFlare_C_NoJumpCheck)) {
            EXPECT_TRUE(Near(flare.st_LastPosition, {c.move, 0, 10})) << c.name;
        }
    }
}

TEST_F(Glows, shouldDrawTheFlareSpriteAtDepthOneFacingTheCamera) {
    // Defaults 0x0E: world size, colour fading, visibility test.
    auto *flare = Create<EffectFlare>(4);
    EXPECT_EQ(flare->st_Core.ul_Flags, 0x0100000Eu);
    EXPECT_EQ(flare->st_Core.f_Fade, 0.0f) << "a new flare starts faded out";
    const MATH_tdst_Vector light{2, 1, 10};
    Effect_SetVectorParam(keyed, 1, 4200, &light);
    // Without this the first frame would see a jump of about 10 from the origin and hide the
    // flare.
    flare->st_Core.st_LastPosition = light;
    Effect_SetIntParam(keyed, 1, 4101, 3);
    Effect_SetIntParam(keyed, 1, 4102, int32_t(0xFF80C0E0));
    const std::vector<ScratchTable> drawn = Frame(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
    const ScratchTable &t = drawn[0];
    // Half-size 0.2 x 0.5 / depth 10 = 0.01 around (0.2, 0.1, 1).
    const MATH_tdst_Vector corners[4] = {{0.19f, 0.09f, 1}, {0.21f, 0.09f, 1}, {0.21f, 0.11f, 1}, {0.19f, 0.11f, 1}};
    ASSERT_EQ(t.points.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(t.points[i], corners[i], 1e-5f)) << i;
    EXPECT_EQ(t.colours, std::vector<uint32_t>(4, 0xFF80C0E0)) << "shown in full: the colour itself";
    EXPECT_EQ(t.triangles, (std::vector<ScratchTriangle>{{{0, 1, 2}, {0, 1, 2}}, {{2, 3, 0}, {2, 3, 0}}}));
    EXPECT_EQ(t.materialIndex, 3);
    // The mask picks out 0x1000000, 0x800 and 0x120; of these only 0x800 may be set.
    EXPECT_EQ(t.renderFlags & 0x1000920u, 0x800u);
    EXPECT_FALSE(flare->st_Core.ul_Flags & EffectFlare_C_Fading);

    // Without 0x4 the sprite keeps its on-screen size: 0.1 at depth 1.
    Effect_SetIntParam(keyed, 1, 4100, 0x0A);
    const std::vector<ScratchTable> constant = Frame(0.02f);
    ASSERT_EQ(constant.size(), 1u);
    // The half-size is 0.2 x 0.5 = 0.1, no longer divided by the depth of 10, so the corner is
    // (0.2 - 0.1, 0.1 - 0.1, 1).
    EXPECT_TRUE(Near(constant[0].points[0], {0.1f, 0.0f, 1}, 1e-5f));
}

TEST_F(Glows, shouldFadeAHiddenFlareOverItsFadeTimeAndSnapBackWhenSeen) {
    // 0x0B combines shrinking (0x1), colour fading (0x2) and the visibility test (0x8).
    auto *flare = Flare({0, 0, 10}, 0x0B);
    flare->st_Core.st_LastPosition = {0, 0, 10};
    // With a fade time of 1 s, a frame of 0.25 s takes a quarter off the fade.
    Effect_SetFloatParam(keyed, 1, 4001, 1.0f);
    Effect_SetIntParam(keyed, 1, 4102, int32_t(0xFFFFFFFF));
    Effect_SetIntParam(keyed, 1, 4103, int32_t(0xFF000000));
    // A flare starts faded out; this visible frame brings it to 1, which the fade below counts
    // down from.
    ASSERT_EQ(Frame(0.25f).size(), 1u);
    g_depthAt = [](float, float) { return 5.0f; };
    // The first hidden frame starts the fade at 1, then 0.75, 0.5, 0.25 and none.
    const float fades[] = {1.0f, 0.75f, 0.5f, 0.25f};
    for (float fade : fades) {
        const std::vector<ScratchTable> drawn = Frame(0.25f);
        ASSERT_EQ(drawn.size(), 1u) << fade;
        EXPECT_NEAR(flare->st_Core.f_Fade, fade, 1e-6f);
        // Flag 0x1: the half-size 0.1 shrinks with the fade (no 0x4: constant size).
        EXPECT_TRUE(Near(drawn[0].points[2], {0.1f * fade, 0.1f * fade, 1}, 1e-5f)) << fade;
        // The blend runs from the second colour (4103) at 0 to the first (4102) at 1. At full
        // strength the first colour is expected unblended, so that case is compared directly.
        const uint32_t want = fade == 1.0f ? 0xFFFFFFFFu : Color_Lerp(0xFF000000, 0xFFFFFFFF, fade);
        EXPECT_EQ(drawn[0].colours[0], want) << fade;
    }
    EXPECT_TRUE(Frame(0.25f).empty());
    EXPECT_TRUE(Frame(0.25f).empty());
    ASSERT_NE(Effect_FindByKey(keyed, 1), nullptr) << "without a pending destruction the flare stays";
    g_depthAt = [](float, float) { return 1000.0f; };
    // There is no fading in: one visible frame takes the fade from 0 straight to 1.
    ASSERT_EQ(Frame(0.25f).size(), 1u);
    EXPECT_EQ(flare->st_Core.f_Fade, 1.0f);
    EXPECT_FALSE(flare->st_Core.ul_Flags & EffectFlare_C_Fading);
}

TEST_F(Glows, shouldFadeTestedFlaresAndGlowsOutOnThePcDriverAndShowUntestedOnes) {
    // From here on no depth is written, so Effect_gf_DepthReference keeps the 0 from the fixture.
    // That lies in front of any light the camera sees, and each tested sample reads as hidden.
    UsePcDriver();
    // Shown in full untested first, then tested.
    Flare({0, 0, 10}, 0x02, 1)->st_Core.st_LastPosition = {0, 0, 10};
    Flare({1, 0, 10}, 0x02, 2);
    // 0.125 / 0.5 = 0.25 is lost per frame, which gives the four drawn frames counted below.
    Effect_SetFloatParam(keyed, 1, 4001, 0.5f);
    auto *glow = Create<EffectSunGlow>(18, 3);
    const MATH_tdst_Vector at{0, 0, 20};
    Effect_SetVectorParam(keyed, 3, 18200, &at);
    Effect_SetIntParam(keyed, 3, 18102, -1);
    glow->st_LastPosition = at;
    for (float &v : glow->af_SectorVisibility) v = 1.0f; // as if it had been seen
    // The two tables are the flares. The glow's default smoothing time, 0.1 s, is shorter than
    // this frame, so its sectors drop to their targets of 0 in one go.
    ASSERT_EQ(Frame(0.125f).size(), 2u) << "the glow is gone at once";
    // Only flare 1 is tested from now on. Its last position was set above, so turning the test on
    // is not taken for a jump and the fade starts from 1.
    Effect_SetIntParam(keyed, 1, 4100, 0x0A);
    int testedDrawn = 0, untestedDrawn = 0;
    for (int f = 0; f < 10; ++f) {
        // The tested sprite spans x -0.1 to 0.1, the untested one 0 to 0.2.
        for (const ScratchTable &t : Frame(0.125f)) (t.points[0].x < -0.05f ? testedDrawn : untestedDrawn) += 1;
    }
    // Hidden at every test: drawn at 1, 0.75, 0.5 and 0.25, then gone.
    EXPECT_EQ(testedDrawn, 4);
    EXPECT_EQ(untestedDrawn, 10);
    EXPECT_EQ(Effect_gf_DepthReference, 0.0f);
    EXPECT_EQ(glow->ul_Mask & 0x1FF, 0x1FFu) << "every sample hidden";
    for (float v : glow->af_SectorVisibility) EXPECT_EQ(v, 0.0f);
}

TEST_F(Glows, shouldDrawNothingForAHiddenOwnerOrALightBehindTheCamera) {
    struct Case {
        const char *name;
        MATH_tdst_Vector light;
        int32_t flags;
        bool ownerShown;
    };
    // The sprite is placed by dividing by the light's depth, which the third case makes 0. The
    // last case carries 0x10, so it is the place behind the camera that hides the light and not a
    // jump.
    const Case cases[] = {
        {"owner not shown", {0, 0, 10}, 0x02, false},
        {"untested light behind the camera", {0, 0, -10}, 0x02, true},
        {"untested light in the camera's plane", {1, 0, 0}, 0x06, true},
        {"tested light behind the camera", {0, 0, -10}, 0x1A, true},
    };
    for (const Case &c : cases) {
        OBJ_tdst_GameObject *owner = VisibleOwner();
        owner->uc_DisplaySize = c.ownerShown ? 1 : 0;
        ASSERT_EQ(Effect_CreateWithKey(keyed, 4, 1, owner), 1);
        Effect_SetActiveBit(keyed, 1, 0, 1);
        Effect_SetVectorParam(keyed, 1, 4200, &c.light);
        Effect_SetIntParam(keyed, 1, 4100, c.flags);
        EXPECT_TRUE(Frame(0.02f).empty()) << c.name;
        // Empties the list, since the next case creates its flare under key 1 again.
        Effect_DestroyList(keyed, 0);
    }
}

TEST_F(Glows, shouldPlaceAnOwnerRelativeFlareFromTheOwner) {
    OBJ_tdst_GameObject *owner = VisibleOwner({0, 1, 5});
    ASSERT_EQ(Effect_CreateWithKey(keyed, 4, 1, owner), 1);
    Effect_SetActiveBit(keyed, 1, 0, 1);
    // Bit 8 makes 4200 an offset from the owner: (0, 1, 5) + (0, 0, 5) = (0, 1, 10).
    Effect_SetActiveBit(keyed, 1, 8, 1);
    const MATH_tdst_Vector offset{0, 0, 5};
    Effect_SetVectorParam(keyed, 1, 4200, &offset);
    Effect_SetIntParam(keyed, 1, 4100, 0x02);
    const std::vector<ScratchTable> drawn = Frame(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
    // The light at (0, 1, 10): the sprite around (0, 0.1, 1), half-size 0.1.
    EXPECT_TRUE(Near(drawn[0].points[0], {-0.1f, 0.0f, 1}, 1e-5f));
}

TEST_F(Glows, shouldNotDivideByAZeroFadeTime) {
    auto *flare = Flare({0, 0, 10}, 0x1B);
    Effect_SetFloatParam(keyed, 1, 4001, 0.0f);
    g_depthAt = [](float, float) { return 5.0f; };
    // Dividing by the fade time would give infinity for 0.02 / 0 and not a number for 0 / 0. The
    // exact comparison with 0 catches both.
    for (float delta : {0.02f, 0.0f}) {
        EXPECT_TRUE(Frame(delta).empty()) << delta;
        EXPECT_EQ(flare->st_Core.f_Fade, 0.0f) << delta;
    }
}

TEST_F(Glows, shouldDrawNineElementsForTheMultiFlareEachInItsOwnCall) {
    auto *multi = Create<EffectMultiFlare>(5);
    EXPECT_EQ(multi->st_Core.ul_Flags, 0x0300000Eu);
    const MATH_tdst_Vector light{0, 0, 10};
    Effect_SetVectorParam(keyed, 1, 4200, &light);
    Effect_SetIntParam(keyed, 1, 4100, 0x02);
    Effect_SetIntParam(keyed, 1, 4104, 7); // element 2's material
    Effect_SetIntParam(keyed, 1, 4118, int32_t(0xFF123456)); // element 7's colour
    Effect_SetFloatParam(keyed, 1, 4020, 0.5f); // element 8's size
    Effect_SetIntParam(keyed, 1, 4119, 1234); // no ninth colour number
    // The number is ignored when written and reads as 0, so element 8 keeps the colour it was
    // created with.
    EXPECT_EQ(multi->aul_ElementColor[8], 0xFF003333u);
    EXPECT_EQ(Effect_GetIntParam(keyed, 1, 4119), 0);
    const std::vector<ScratchTable> drawn = Frame(0.02f);
    ASSERT_EQ(drawn.size(), 9u);
    // Element 8's size, element 2's material and element 7's colour were set above; the other
    // entries in these three tables pin the values a new multi-flare starts with.
    const float sizes[9] = {0.06f, 0.15f, 0.3f, 0.07f, 0.06f, 0.11f, 0.03f, 0.06f, 0.5f};
    const int materials[9] = {3, 2, 7, 3, 0, 4, 4, 4, 4};
    const uint32_t colours[9] = {0xFF009999, 0xFF006666, 0xFF005050, 0xFF005050, 0xFF005050,
                                 0xFF008080, 0xFF009999, 0xFF123456, 0xFF003333};
    for (int i = 0; i < 9; ++i) {
        // Half-size 0.1 x the factor around (0, 0, 1).
        const float h = 0.1f * sizes[i];
        EXPECT_TRUE(Near(drawn[i].points[0], {-h, -h, 1}, 1e-5f)) << i;
        EXPECT_TRUE(Near(drawn[i].points[2], {h, h, 1}, 1e-5f)) << i;
        EXPECT_EQ(drawn[i].materialIndex, materials[i]) << i;
        EXPECT_EQ(drawn[i].colours[0], colours[i]) << i;
    }

    // Fading (hidden now, half-way through its fade): every element's colour fades from 0.
    Effect_SetIntParam(keyed, 1, 4100, 0x1A);
    // Puts the flare in the middle of a fade by hand, which saves running the frames that would
    // lead there.
    multi->st_Core.ul_Flags |= EffectFlare_C_Fading;
    multi->st_Core.f_Fade = 0.5f;
    multi->st_Core.st_LastPosition = light;
    g_depthAt = [](float, float) { return 5.0f; };
    const std::vector<ScratchTable> fading = Frame(0.3f);
    ASSERT_EQ(fading.size(), 9u);
    // A frame of 0.3 s takes 0.1 off, so the fade time, left at its default, is 3 s.
    EXPECT_NEAR(multi->st_Core.f_Fade, 0.4f, 1e-6f);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(fading[i].colours[0], Color_Lerp(0, colours[i], multi->st_Core.f_Fade)) << i;
        // Guards the comparison above: a blend that handed the colour back unchanged would be
        // caught here.
        EXPECT_NE(fading[i].colours[0], colours[i]) << i;
    }
}

TEST_F(Glows, shouldLetADestroyedFadingFlareFadeOutThenRemoveItself) {
    // 0x2A adds 0x20 to colour fading and the visibility test. With 0x20 set, destroying a type-4
    // flare only marks it.
    auto *flare = Flare({0, 0, 10}, 0x2A);
    flare->st_Core.st_LastPosition = {0, 0, 10};
    Effect_SetFloatParam(keyed, 1, 4001, 0.5f);
    ASSERT_EQ(Frame(0.125f).size(), 1u);
    // The result 1 means the effect is still in the list. Where a flare is removed at once, as at
    // the end of the next test, it is 0.
    EXPECT_EQ(Effect_Destroy(keyed, Effect_FindByKey(keyed, 1)), 1);
    ASSERT_NE(Effect_FindByKey(keyed, 1), nullptr) << "only marked";
    EXPECT_TRUE(flare->st_Core.ul_Flags & EffectFlare_C_RemoveWhenFaded);
    ASSERT_EQ(Frame(0.125f).size(), 1u) << "still seen: still drawn";
    g_depthAt = [](float, float) { return 5.0f; };
    int frames = 0;
    // The limit of 100 frames turns a flare that fails to go away into a failed check instead of
    // an endless loop.
    while (Effect_FindByKey(keyed, 1) && frames < 100) {
        Frame(0.125f);
        ++frames;
    }
    // Drawn at 1, 0.75, 0.5 and 0.25; the fifth hidden frame removes it.
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(*keyed, nullptr);
    // The flare goes while its own list is being run, so the current-effect pointer must not be
    // left on freed memory.
    EXPECT_EQ(Effect_gpst_Current, nullptr);
}

TEST_F(Glows, shouldMarkRatherThanRemoveAnExpiringFadingFlareButRemoveOthers) {
    struct Case {
        const char *name;
        int type;
        int32_t flags;
        bool kept;
    };
    const Case cases[] = {
        {"type 4 with 0x20", 4, 0x2A, true},
        {"type 4 without 0x20", 4, 0x0A, false},
        {"type 5 with 0x20", 5, 0x2A, false},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(Effect_CreateWithKey(keyed, c.type, 1, nullptr), 1);
        Effect_SetActiveBit(keyed, 1, 0, 1);
        Effect_SetIntParam(keyed, 1, 4100, c.flags);
        // In plain view, so that it does not fade out this frame.
        const MATH_tdst_Vector light{0, 0, 10};
        Effect_SetVectorParam(keyed, 1, 4200, &light);
        // The cast serves both flare types because each begins with its core. The position is set
        // so that the first frame is not a jump.
        static_cast<EffectFlareCore *>(Effect_FindByKey(keyed, 1)->p_Data)->st_LastPosition = light;
        // Shorter than the 0.1 s frame that follows, so the effect expires within it.
        Effect_FindByKey(keyed, 1)->f_Lifetime = 0.05f;
        Frame(0.1f);
        SpecialEffect *effect = Effect_FindByKey(keyed, 1);
        EXPECT_EQ(effect != nullptr, c.kept) << c.name;
        if (effect) {
            EXPECT_TRUE(static_cast<EffectFlareCore *>(effect->p_Data)->ul_Flags & EffectFlare_C_RemoveWhenFaded);
        }
        Effect_DestroyList(keyed, 0);
    }
    ASSERT_EQ(Effect_CreateWithKey(keyed, 5, 1, nullptr), 1);
    Effect_SetIntParam(keyed, 1, 4100, 0x2A);
    // The same 0x20 does not delay a type-5 flare: a direct destroy removes it at once and returns
    // 0.
    EXPECT_EQ(Effect_Destroy(keyed, Effect_FindByKey(keyed, 1)), 0);
    EXPECT_EQ(*keyed, nullptr);
}

TEST_F(Glows, shouldRouteFlareAndGlowParameterNumbers) {
    auto *flare = Create<EffectFlare>(4, 1);
    auto *glow = Create<EffectSunGlow>(18, 2);
    Effect_SetIntParam(keyed, 1, 4100, 0x12345);
    // Of 0x12345 the low 16 bits are 0x2345, and the bit 0x01000000 set at creation survives.
    EXPECT_EQ(flare->st_Core.ul_Flags, 0x01002345u) << "4100 writes the low 16 bits only";
    EXPECT_EQ(Effect_GetIntParam(keyed, 1, 4100), 0x2345);
    Effect_SetFloatParam(keyed, 1, 4002, 0.75f);
    EXPECT_EQ(flare->st_Core.f_SampleRadius, 0.75f);
    Effect_SetIntParam(keyed, 1, 4103, 0x55);
    EXPECT_EQ(flare->ul_Color2, 0x55u);
    Effect_SetFloatParam(keyed, 1, 4003, 1.0f); // type 4 has three floats
    EXPECT_EQ(Effect_GetFloatParam(keyed, 1, 4003), 0.0f);

    Effect_SetFloatParam(keyed, 2, 18013, 42.0f);
    EXPECT_EQ(glow->f_DisplayDistance, 42.0f);
    // Only the low byte of 0x301 is kept, which is 1.
    Effect_SetIntParam(keyed, 2, 18104, 0x301);
    EXPECT_EQ(glow->c_Hidden, 1) << "a byte";
    EXPECT_EQ(glow->l_Flags, 12);
    EXPECT_EQ(glow->l_RayCount, 32);
    Effect_SetIntParam(keyed, 2, 18101, 9);
    EXPECT_EQ(glow->l_RayCount, 9) << "the count alone does not rebuild";
    // 18100 is a trigger: writing it rebuilds the fan from the current count, whatever the value.
    // The 9 rays asked for become 8 because rays come in pairs.
    Effect_SetIntParam(keyed, 2, 18100, 0);
    EXPECT_EQ(glow->l_RayCount, 8);
    EXPECT_EQ(Effect_GetIntParam(keyed, 2, 18100), 0) << "the hook keeps nothing to read";
}

TEST_F(Glows, shouldBuildEvenRayFansOfAtMost128) {
    // Made directly and not through a list, so the test owns it and frees it at the end.
    EffectSunGlow *glow = static_cast<EffectSunGlow *>(EffectSunGlow_Create());
    struct Case {
        int32_t asked, built;
    };
    // The count is capped at 128 and its lowest bit cleared. For negative numbers this rounds
    // down, so -5 becomes -6 and not -4.
    for (const Case c : {Case{33, 32}, Case{300, 128}, Case{1, 0}, Case{-5, -6}, Case{6, 6}}) {
        glow->l_RayCount = c.asked;
        EffectSunGlow_BuildRays(glow);
        EXPECT_EQ(glow->l_RayCount, c.built) << c.asked;
    }
    // Three pairs, a third of a turn apart; the short rays without jitter.
    glow->l_RayCount = 6;
    glow->f_LongJitter = 0.1f;
    glow->f_ShortJitter = 0.0f;
    EffectSunGlow_BuildRays(glow);
    // A sector covers 45 degrees. The short rays stand at 0, 120 and 240 degrees: 120 / 45 = 2.667
    // gives sector 2 and fraction 0.667, and 240 / 45 = 5.333 gives sector 5 and 0.333.
    const struct {
        int sector;
        float fraction;
    } shortRays[3] = {{0, 0.0f}, {2, 0.6667f}, {5, 0.3333f}};
    for (int pair = 0; pair < 3; ++pair) {
        // Each pair holds a long ray at the even index and a short one at the odd index, both
        // around the same base angle.
        const EffectSunGlowRay &a = glow->ast_Rays[2 * pair], &b = glow->ast_Rays[2 * pair + 1];
        const float base = float(pair) * 2.0943952f;
        EXPECT_NEAR(b.f_Cos, std::cos(base), 0.01f) << pair;
        EXPECT_NEAR(b.f_Sin, std::sin(base), 0.01f) << pair;
        EXPECT_EQ(b.uc_Sector, shortRays[pair].sector) << pair;
        EXPECT_EQ(b.uc_NextSector, (shortRays[pair].sector + 1) & 7) << pair;
        EXPECT_NEAR(b.f_Fraction, shortRays[pair].fraction, 1e-3f) << pair;
        // The remainder folds the difference into half a turn either way, so a ray just below 0 is
        // not read as almost a full turn off. The limit leaves a little room over the jitter of
        // 0.1.
        EXPECT_LE(std::fabs(std::remainder(std::atan2(a.f_Sin, a.f_Cos) - base, 6.2831855f)), 0.11f) << pair;
        EXPECT_GE(a.f_Length, 10.0f);
        EXPECT_LE(a.f_Length, 15.0f);
        EXPECT_GE(a.f_Width, 1.0f);
        EXPECT_LE(a.f_Width, 2.0f);
        EXPECT_GE(b.f_Length, 2.0f);
        EXPECT_LE(b.f_Length, 4.0f);
        EXPECT_GE(b.f_Width, 2.0f);
        EXPECT_LE(b.f_Width, 3.0f);
        EXPECT_EQ(a.uc_NextSector, (a.uc_Sector + 1) & 7);
        EXPECT_GE(a.f_Fraction, 0.0f);
        EXPECT_LT(a.f_Fraction, 1.0f);
    }
    // Jittered below zero, the first long ray wraps to the last sector, not past it.
    EXPECT_TRUE(glow->ast_Rays[0].uc_Sector == 0 || glow->ast_Rays[0].uc_Sector == 7);
    Mem_Free(glow);
}

TEST_F(Glows, shouldSetOneMaskBitPerHiddenSampleAndKeepThePreviousMask) {
    auto *glow = static_cast<EffectSunGlow *>(EffectSunGlow_Create());
    glow->st_Position = {0, 0, 10};
    // A recognisable earlier mask: the test moves it to the upper 16 bits, so 0x5 comes back as
    // 0x50000.
    glow->ul_Mask = 0x5;
    // A wall over the right half of the screen.
    g_depthAt = [](float x, float) { return x > 330.0f ? 5.0f : 1000.0f; };
    EffectSunGlow_TestVisibility(glow);
    // Samples at about k x 45 degrees: 0 (right), 1 (up right) and 7 (down right) are behind the wall.
    EXPECT_EQ(glow->ul_Mask, 0x50083u);
    // The centre is read first, although its bit in the mask is the last one, 0x100.
    std::vector<ScreenSample> want = {Screen(0, 0, 10)};
    // 0.7 stands in for 0.7071. At depth 10 that is about 0.23 pixels off, within the half pixel
    // SamePoints allows.
    const float at[8][2] = {{1, 0}, {0.7f, 0.7f}, {0, 1}, {-0.7f, 0.7f}, {-1, 0}, {-0.7f, -0.7f}, {0, -1}, {0.7f, -0.7f}};
    for (const auto &p : at) want.push_back(Screen(p[0], p[1], 10));
    EXPECT_TRUE(SamePoints(g_samples, want));

    // The centre off screen counts as hidden; behind the camera all nine are.
    glow->st_Position = {-100, 0, 10};
    EffectSunGlow_TestVisibility(glow);
    EXPECT_EQ(glow->ul_Mask & 0x1FF, 0x1FFu);
    glow->st_Position = {0, 0, -10};
    EffectSunGlow_TestVisibility(glow);
    // Both halves are full, because the off-screen test just before had already hidden all nine
    // samples.
    EXPECT_EQ(glow->ul_Mask, 0x01FF01FFu);
    EXPECT_TRUE(glow->l_Flags & EffectSunGlow_C_Behind);
    glow->st_Position = {0, 0, 10};
    EffectSunGlow_TestVisibility(glow);
    // The flag follows the latest test and is cleared as soon as the light is in front again.
    EXPECT_FALSE(glow->l_Flags & EffectSunGlow_C_Behind);
    Mem_Free(glow);
}

// Adds a ready glow to Glows. The list owns it, and the tests write straight into its fields to
// set masks, rays and sectors that would otherwise take several frames to reach.
struct SunGlows : Glows {
    EffectSunGlow *glow = nullptr;
    // An untested glow at (0, 0, 20) whose sectors are all shown.
    SunGlows() {
        glow = Create<EffectSunGlow>(18);
        const MATH_tdst_Vector at{0, 0, 20};
        Effect_SetVectorParam(keyed, 1, 18200, &at);
        Effect_SetIntParam(keyed, 1, 18102, int32_t(0xFFFFFFFF));
        // The visibility bit is left out, so no depth is read and a mask written by a test stays
        // as it is.
        Effect_SetIntParam(keyed, 1, 18103, EffectSunGlow_C_AtLight);
        // Equal to the position, so the first frame sees no movement and smooths by time.
        glow->st_LastPosition = at;
        for (float &v : glow->af_SectorVisibility) v = 1.0f;
    }
};

TEST_F(SunGlows, shouldDrawOneTriangleARayFromTheCentreOutwards) {
    // Four rays along the camera's axes.
    glow->l_RayCount = 4;
    const float angles[4] = {0.0f, 1.5707964f, 3.1415927f, 4.712389f};
    for (int r = 0; r < 4; ++r) {
        EffectSunGlowRay &ray = glow->ast_Rays[r];
        // The rays stand 90 degrees apart, which is two sectors, hence sectors 0, 2, 4 and 6. A
        // fraction of 0 takes the ray's strength from its first sector alone.
        ray = {std::cos(angles[r]), std::sin(angles[r]), 0.0f, 1.0f, 0.5f, 0.0f, uint8_t(2 * r), uint8_t(2 * r + 1)};
    }
    std::vector<ScratchTable> drawn = Frame(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
    const ScratchTable &t = drawn[0];
    ASSERT_EQ(t.triangles.size(), 4u);
    ASSERT_EQ(t.uvs.size(), 3u);
    EXPECT_EQ(t.uvs[0].fU, 0.5f);
    EXPECT_EQ(t.uvs[1].fV, 1.0f);
    // Each ray has three points of its own, while all rays share the same three texture
    // coordinates.
    EXPECT_EQ(t.triangles[1], (ScratchTriangle{{3, 4, 5}, {0, 1, 2}}));
    // Ray 0: D = (1, 0, 0), tip T = C + 3 D = (3, 0, 20), p = (0, -1, 0) x 0.5.
    EXPECT_TRUE(Near(t.points[0], {-1, 0, 20}, 1e-5f));
    EXPECT_TRUE(Near(t.points[1], {3, 0.5f, 20}, 1e-5f));
    EXPECT_TRUE(Near(t.points[2], {3, -0.5f, 20}, 1e-5f));
    EXPECT_EQ(t.colours, std::vector<uint32_t>(12, 0xFFFFFFFF));
    EXPECT_EQ(t.materialIndex, 0);
    EXPECT_EQ(t.renderFlags & 0x1000920u, 0x800u);

    // Samples 1 to 4 hidden, the sectors at their targets at once: sectors 2
    // and 3 go dark and ray 1 (sector 2 to 3) is skipped, one triangle fewer.
    glow->ul_Mask = 0x1E;
    // Equal to the frame time, so K = 1 and the sectors jump to their targets. Sectors 2 and 3 are
    // hidden along with both neighbours and reach 0; sector 4 keeps a quarter from sample 5, so
    // ray 2 is still drawn.
    Effect_SetFloatParam(keyed, 1, 18012, 0.02f);
    drawn = Frame(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].triangles.size(), 3u);
    EXPECT_EQ(drawn[0].points.size(), 9u);
    EXPECT_TRUE(Near(drawn[0].points[3], {1, 0, 20}, 1e-5f)) << "ray 2 moved up into ray 1's place";

    // Without 0x4 the fan is drawn at the display distance towards the light.
    Effect_SetIntParam(keyed, 1, 18103, 0);
    Effect_SetFloatParam(keyed, 1, 18013, 5.0f);
    drawn = Frame(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
    // Only the distance changes, from 20 to 5; the fan keeps its size, so the first point is still
    // one unit left of the centre.
    EXPECT_TRUE(Near(drawn[0].points[0], {-1, 0, 5}, 1e-5f));
}

TEST_F(SunGlows, shouldAimEachSectorAtItsOwnAndItsNeighboursSamples) {
    // Smoothing time equal to the frame: K = 1, the targets at once.
    Effect_SetFloatParam(keyed, 1, 18012, 0.02f);
    struct Case {
        const char *name;
        uint32_t mask;
        float targets[8];
    };
    // A sector takes half its target from its own sample and a quarter from each neighbour, and a
    // hidden centre halves the sum. With samples 3 and 4 hidden, sector 3 loses 0.5 + 0.25 and is
    // left with 0.25.
    const Case cases[] = {
        {"all seen", 0x000, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"sample 0 hidden", 0x001, {0.5f, 0.75f, 1, 1, 1, 1, 1, 0.75f}},
        {"and the centre", 0x101, {0.25f, 0.375f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.375f}},
        {"samples 3 and 4", 0x018, {1, 1, 0.75f, 0.25f, 0.25f, 0.75f, 1, 1}},
    };
    for (const Case &c : cases) {
        glow->ul_Mask = c.mask;
        Frame(0.02f);
        for (int k = 0; k < 8; ++k) EXPECT_NEAR(glow->af_SectorVisibility[k], c.targets[k], 1e-6f) << c.name << " " << k;
    }
}

TEST_F(SunGlows, shouldSmoothByMovementOrTimeAndNeverByANonPositiveStep) {
    struct Case {
        const char *name;
        float radius, smoothing, delta;
        MATH_tdst_Vector move;
        uint32_t mask;
        float sector0; // from 1 towards a target of 0.5
    };
    // Each frame moves a sector by 1 / K of the way to its target. From 1 towards 0.5, K = 5 gives
    // 1 - 0.5 / 5 = 0.9 and K = 2 gives 0.75. The still frame without smoothing time would
    // otherwise be 0 / 0.
    const Case cases[] = {
        {"still: K = smoothing / delta = 5", 1.0f, 0.1f, 0.02f, {0, 0, 0}, 0x001, 0.9f},
        {"moving 0.5: K = radius / moved = 2", 1.0f, 0.1f, 0.02f, {0.5f, 0, 0}, 0x001, 0.75f},
        {"moving with every sample seen: K by time", 1.0f, 0.1f, 0.02f, {0.5f, 0, 0}, 0x000, 1.0f},
        {"zero radius while moving: K counts 1", 0.0f, 0.1f, 0.02f, {0.5f, 0, 0}, 0x001, 0.5f},
        {"no smoothing time: K counts 1", 1.0f, 0.0f, 0.02f, {0, 0, 0}, 0x001, 0.5f},
        {"no smoothing time on a still frame: K counts 1", 1.0f, 0.0f, 0.0f, {0, 0, 0}, 0x001, 0.5f},
        {"negative smoothing time: K counts 1", 1.0f, -0.1f, 0.02f, {0, 0, 0}, 0x001, 0.5f},
    };
    for (const Case &c : cases) {
        for (float &v : glow->af_SectorVisibility) v = 1.0f;
        glow->f_SampleRadius = c.radius;
        glow->f_SmoothingTime = c.smoothing;
        // Set to the current position before the move is added, so the distance seen is exactly
        // this case's move, although the glow drifts on from case to case.
        glow->st_LastPosition = glow->st_Position;
        glow->st_Position = Effect_VecAdd(glow->st_Position, c.move);
        glow->ul_Mask = c.mask;
        Frame(c.delta);
        EXPECT_NEAR(glow->af_SectorVisibility[0], c.sector0, 1e-5f) << c.name;
        // Looks at all eight sectors, since the check above covers only the first.
        for (float v : glow->af_SectorVisibility) EXPECT_FALSE(std::isnan(v)) << c.name;
        EXPECT_TRUE(Near(glow->st_LastPosition, glow->st_Position)) << c.name;
    }
}

TEST_F(SunGlows, shouldFadeOutOverAboutTheSmoothingTimeOnceHidden) {
    // Hides the glow by parameter, which fills the mask without reading any depth.
    Effect_SetIntParam(keyed, 1, 18104, 1);
    // K = 0.1 / 0.02 = 5: each frame keeps four fifths; the centre halves the targets to 0.
    Frame(0.02f);
    EXPECT_NEAR(glow->af_SectorVisibility[0], 0.8f, 1e-5f);
    for (int f = 1; f < 5; ++f) Frame(0.02f);
    EXPECT_NEAR(glow->af_SectorVisibility[0], std::pow(0.8f, 5.0f), 1e-4f) << "a third left after 0.1 s";
    // The upper half is full too, because the earlier frames were already hidden.
    EXPECT_EQ(glow->ul_Mask, 0x01FF01FFu);
    int frames = 5;
    while (!Frame(0.02f).empty() && frames < 200) ++frames;
    // The colour reaches 0 once the share falls under the colour blend's floor.
    EXPECT_LT(frames, 25);
    EXPECT_TRUE(Frame(0.02f).empty());
    // The mask stays hidden until a test finds the light again.
    Effect_SetIntParam(keyed, 1, 18104, 0);
    EXPECT_TRUE(Frame(0.02f).empty());
    Effect_SetIntParam(keyed, 1, 18103, EffectSunGlow_C_AtLight | EffectSunGlow_C_TestVisibility);
    const float left = glow->af_SectorVisibility[0];
    EXPECT_EQ(Frame(0.02f).size(), 1u);
    // Coming back is smoothed like going away: with K = 5 the sector gains a fifth of what it
    // lacks.
    EXPECT_NEAR(glow->af_SectorVisibility[0], left + (1.0f - left) / 5.0f, 1e-5f);
}

TEST_F(SunGlows, shouldDrawNothingBehindTheCameraOrWithoutColour) {
    Effect_SetIntParam(keyed, 1, 18103, EffectSunGlow_C_AtLight | EffectSunGlow_C_TestVisibility);
    const MATH_tdst_Vector behind{0, 0, -20};
    Effect_SetVectorParam(keyed, 1, 18200, &behind);
    glow->st_LastPosition = behind;
    EXPECT_TRUE(Frame(0.02f).empty());
    // A light behind the camera is settled before any depth is asked for.
    EXPECT_TRUE(g_samples.empty());
    const MATH_tdst_Vector front{0, 0, 20};
    Effect_SetVectorParam(keyed, 1, 18200, &front);
    glow->st_LastPosition = front;
    EXPECT_EQ(Frame(0.02f).size(), 1u);
    // All nine belong to this one frame, as the frame before it added none.
    EXPECT_EQ(g_samples.size(), 9u);
    Effect_SetIntParam(keyed, 1, 18102, 0);
    EXPECT_TRUE(Frame(0.02f).empty());
}

} // namespace
