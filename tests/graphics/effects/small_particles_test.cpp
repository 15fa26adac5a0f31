// Puffs (type 6), streak particles (type 9), spark triangles (type 10) and
// wake rings (type 20): their steps, emission, capacities and the geometry
// the recording driver receives.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/effects/effect.h"
#include "graphics/effects/effect_draw.h"
#include "graphics/effects/effect_small_particles.h"
#include "tests/graphics/effects/effect_fixture.h"

namespace {

using SmallParticles = EffectTypes;

TEST_F(SmallParticles, shouldStepPuffsInSixtiethsAndCarryTheRest) {
    auto *r = Create<EffectPuffs>(6);
    Effect_SetIntParam(keyed, 1, 6100, 4);
    const MATH_tdst_Vector velocity{6, 0, 0};
    Effect_SetVectorParam(keyed, 1, 6201, &velocity);
    Effect_SetFloatParam(keyed, 1, 6001, 0.5f);
    // Adds a puff with the velocity set so far, so the velocity has to be sent before it. Sparks
    // work the other way round: their settings follow the add.
    Effect_SetIntParam(keyed, 1, 6103, 0);
    ASSERT_EQ(r->l_Count, 1);
    // Shorter than one sixtieth, so the puff does not age and the whole time goes into the carry.
    Frame(0.01f);
    EXPECT_EQ(r->dst_Puffs[0].f_Age, 0.0f) << "0.01 s steps nothing";
    EXPECT_NEAR(r->f_Carry, 0.01f, 1e-6f);
    // Clears the carried 0.01 s so that the next frame is three sixtieths on its own.
    r->f_Carry = 0.0f;
    // Each step moves first and damps afterwards: 6/60 = 0.1, then the speed halves to 3, to 1.5
    // and finally to 0.75.
    Frame(0.05f); // three sixtieths: x += 0.1, 0.05, 0.025
    EXPECT_NEAR(r->f_Carry, 0.0f, 1e-6f);
    EXPECT_NEAR(r->dst_Puffs[0].f_Age, 0.05f, 1e-6f);
    EXPECT_NEAR(r->dst_Puffs[0].st_Position.x, 0.175f, 1e-5f);
    EXPECT_NEAR(r->dst_Puffs[0].st_Velocity.x, 0.75f, 1e-5f);
}

TEST_F(SmallParticles, shouldDrawPuffsGrowingAndRemoveThemAtTheirLife) {
    auto *r = Create<EffectPuffs>(6);
    Effect_SetIntParam(keyed, 1, 6100, 2);
    Effect_SetFloatParam(keyed, 1, 6000, 0.5f);
    Effect_SetFloatParam(keyed, 1, 6002, 1.0f);
    Effect_SetFloatParam(keyed, 1, 6003, 3.0f);
    // One add more than the capacity: the third is ignored and replaces nothing.
    for (int i = 0; i < 3; ++i) Effect_SetIntParam(keyed, 1, 6103, 0);
    EXPECT_EQ(r->l_Count, 2) << "no puff beyond the capacity";
    EXPECT_EQ(Effect_GetIntParam(keyed, 1, 6100), 0) << "hook numbers are not read back";
    // Halfway through its life a puff is halfway between the sizes 1 and 3, so the corners lie 1
    // either side of the centre.
    std::vector<ScratchTable> drawn = Frame(0.25f); // age 0.25 of 0.5: size 2
    ASSERT_EQ(drawn.size(), 1u);
    const ScratchTable &t = drawn[0];
    ASSERT_EQ(t.points.size(), 8u);
    const MATH_tdst_Vector corners[4] = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(t.points[i], corners[i])) << i;
    // Two triangles per puff, so the third is the second puff's first and its indices start at 4.
    EXPECT_EQ(t.triangles[2], (ScratchTriangle{{4, 5, 6}, {4, 5, 6}}));
    EXPECT_EQ(t.uvs.size(), 8u);
    // Makes the second puff younger, so that it survives the frame in which the first one reaches
    // 0.5.
    r->dst_Puffs[1].f_Age = 0.2f;
    Frame(0.25f); // the first reaches its life exactly
    ASSERT_EQ(r->l_Count, 1);
    EXPECT_NEAR(r->dst_Puffs[0].f_Age, 0.45f, 1e-6f) << "the last puff moved into the freed place";
    // A capacity of 0 releases the array and the puffs still alive in it, and the next frame must
    // cope with having none.
    Effect_SetIntParam(keyed, 1, 6100, 0);
    EXPECT_EQ(r->dst_Puffs, nullptr);
    EXPECT_EQ(r->l_Count, 0);
    EXPECT_TRUE(Frame(0.25f).empty());
}

// Fixture for the streak particles. Make leaves one effect under key 1 that emits in front of the
// camera and moves along x; tests that need another interval or life set it before the first
// frame.
struct Streaks : EffectTypes {
    EffectStreakParticles *Make(int capacity, int options, float stretch) {
        auto *r = Create<EffectStreakParticles>(9);
        Effect_SetIntParam(keyed, 1, 9100, capacity);
        // One word carries both the stretch mode, 0 to 3, and the option flags, which is why the
        // tests pass either through the same argument.
        Effect_SetIntParam(keyed, 1, 9102, options);
        Effect_SetFloatParam(keyed, 1, 9007, stretch);
        Effect_SetFloatParam(keyed, 1, 9001, 1.0f);
        Effect_SetFloatParam(keyed, 1, 9002, 1.0f);
        Effect_SetFloatParam(keyed, 1, 9003, 1.0f);
        // In front of the camera, so the strips face it across their full width.
        const MATH_tdst_Vector none{0, 0, 0}, x{1, 0, 0}, ahead{0, 0, 5};
        Effect_SetVectorParam(keyed, 1, 9200, &ahead);
        Effect_SetVectorParam(keyed, 1, 9201, &x);
        Effect_SetVectorParam(keyed, 1, 9202, &none);
        return r;
    }
};

TEST_F(Streaks, shouldFillTheArrayInOneFrameAtIntervalZero) {
    auto *r = Make(5, 0, 1.0f);
    // With no interval to count off, the capacity is what ends the emission: five particles of
    // four vertices.
    Effect_SetFloatParam(keyed, 1, 9008, 0.0f);
    const std::vector<ScratchTable> drawn = Frame(0.02f);
    EXPECT_EQ(r->l_Count, 5);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].points.size(), 20u);
}

TEST_F(Streaks, shouldStretchTheFramesSegmentByMode) {
    // Particle at the origin moving +x at 1 for 0.02 s: the frame's segment runs 0 to 0.02.
    struct Case {
        int mode;
        float stretch, start, end, width;
    };
    // At stretch 1 the modes agree. At 2 the extra 0.02 goes ahead of the segment in mode 0, half
    // to each end in mode 1 and behind it in mode 2, and the width grows by the square root of 2
    // to 0.0283. Mode 3 ignores the stretch.
    const Case cases[] = {
        {0, 1.0f, 0.0f, 0.02f, 0.02f},   {1, 1.0f, 0.0f, 0.02f, 0.02f},  {2, 1.0f, 0.0f, 0.02f, 0.02f},
        {3, 1.0f, 0.0f, 0.02f, 0.02f},   {0, 2.0f, 0.0f, 0.04f, 0.0283f}, {1, 2.0f, -0.01f, 0.03f, 0.0283f},
        {2, 2.0f, -0.02f, 0.02f, 0.0283f}, {3, 2.0f, 0.0f, 0.02f, 0.02f},
    };
    for (const Case &c : cases) {
        Make(1, c.mode, c.stretch);
        running = 1;
        const std::vector<ScratchTable> drawn = Frame(0.02f);
        ASSERT_EQ(drawn.size(), 1u);
        const ScratchTable &t = drawn[0];
        // The strip is start + h, end + h, end - h, start - h.
        const float startX = (t.points[0].x + t.points[3].x) / 2, endX = (t.points[1].x + t.points[2].x) / 2;
        EXPECT_NEAR(startX, c.start, 1e-5f) << c.mode << " " << c.stretch;
        EXPECT_NEAR(endX, c.end, 1e-5f) << c.mode << " " << c.stretch;
        // Points 0 and 3 are the two corners at the start, so their difference is the full width
        // of the strip.
        const MATH_tdst_Vector across = Effect_VecSub(t.points[0], t.points[3]);
        EXPECT_NEAR(std::sqrt(Vec3_SquaredLength(&across)), c.width, 1e-4f) << c.mode << " " << c.stretch;
        // Every case uses key 1 again, so the effect is removed before the next Make.
        Effect_RemoveByKey(keyed, 1);
    }
}

TEST_F(Streaks, shouldEmitOneArrayOnlyThenFinishAndBeFreed) {
    auto *r = Make(3, EffectStreak_C_StopWhenFull, 1.0f);
    Effect_SetFloatParam(keyed, 1, 9008, 0.0f);
    Effect_SetFloatParam(keyed, 1, 9005, 0.05f);
    Effect_SetFloatParam(keyed, 1, 9006, 0.05f);
    Frame(0.02f);
    EXPECT_EQ(r->l_Count, 3);
    // The mark is kept in the options word itself and stays there after the particles die, so the
    // emptied places are not filled again.
    EXPECT_TRUE(r->l_Options & EffectStreak_C_EmissionOver);
    Frame(0.02f);
    Frame(0.02f); // life 0.05 - 0.06 < 0: all removed, none emitted again
    // Finishing and freeing are one frame apart: the effect is still listed here, and the next
    // frame removes it.
    ASSERT_NE(Effect_FindByKey(keyed, 1), nullptr);
    EXPECT_TRUE(Effect_FindByKey(keyed, 1)->uw_State & Effect_State_Finished);
    Frame(0.02f);
    EXPECT_EQ(Effect_FindByKey(keyed, 1), nullptr);
}

TEST_F(Streaks, shouldFadeOutWithOptionBitFourAndKeepCountsWithinALoweredCapacity) {
    auto *r = Make(4, EffectStreak_C_FadeOut, 1.0f);
    Effect_SetFloatParam(keyed, 1, 9008, 0.0f);
    Effect_SetFloatParam(keyed, 1, 9005, 0.01f);
    Effect_SetFloatParam(keyed, 1, 9006, 0.01f);
    Effect_SetFloatParam(keyed, 1, 9009, 0.5f);
    Effect_SetFloatParam(keyed, 1, 9010, 0.5f);
    // The life runs out within the emitting frame. With the option set the particle stays and
    // fades at 1 / 0.5 = 2 per second instead of being removed.
    Frame(0.02f); // emitted with 0.01 s: fading for 0.5 s from now
    ASSERT_EQ(r->l_Count, 4);
    EXPECT_TRUE(r->dst_Particles[0].ul_Flags & EffectStreak_C_Fading);
    EXPECT_FLOAT_EQ(r->dst_Particles[0].f_FadeRate, 2.0f);
    Effect_SetIntParam(keyed, 1, 9100, 2);
    // A new capacity takes effect in the next frame, not when the parameter arrives.
    Frame(0.02f);
    EXPECT_EQ(r->l_Allocated, 2);
    EXPECT_EQ(r->l_Count, 2) << "the excess is dropped";
    // At four vertices a particle this would be 65,540 vertices. The refusal keeps the array of 2
    // and sets the wanted capacity back to match it.
    Effect_SetIntParam(keyed, 1, 9100, 16385);
    Frame(0.02f);
    EXPECT_EQ(r->l_Allocated, 2) << "too many to draw: refused";
    EXPECT_EQ(r->l_Capacity, 2);
}

TEST_F(SmallParticles, shouldMoveSparksInTheGroundPlaneAndRestartTheLastWhenFull) {
    auto *r = Create<EffectSparkTriangles>(10);
    Effect_SetIntParam(keyed, 1, 10102, 0);
    EXPECT_EQ(r->l_Count, 0) << "no capacity yet";
    Effect_SetIntParam(keyed, 1, 10100, 2);
    Effect_SetIntParam(keyed, 1, 10102, 0);
    const MATH_tdst_Vector at{1, 2, 3}, up{0, 0, 5};
    // These settings go to the spark added last, so they have to follow the add. The upward
    // velocity gives the triangle its direction, although the spark itself moves only in x and y.
    Effect_SetVectorParam(keyed, 1, 10200, &at);
    Effect_SetVectorParam(keyed, 1, 10201, &up);
    Effect_SetFloatParam(keyed, 1, 10000, 1.0f);
    Effect_SetFloatParam(keyed, 1, 10001, 2.0f);
    Effect_SetIntParam(keyed, 1, 10103, int32_t(0xFFFFFFFF));
    EXPECT_EQ(Effect_GetFloatParam(keyed, 1, 10000), 0.0f) << "spark fields are not read back";
    std::vector<ScratchTable> drawn = Frame(0.5f);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(Near(r->dst_Sparks[0].st_Position, {1, 2, 3})) << "z does not move";
    // a = -2 x (0, 0, 1): the tip at P + a/2 = (1, 2, 2).
    EXPECT_TRUE(Near(drawn[0].points[2], {1, 2, 2}));
    EXPECT_EQ(drawn[0].colours[0], 0xFFFFFFFFu);
    EXPECT_EQ(drawn[0].renderFlags & 0x800u, 0x800u);

    const MATH_tdst_Vector east{4, 0, 0};
    Effect_SetVectorParam(keyed, 1, 10201, &east);
    // 4 x 0.25 s moves x from 1 to 2; the spark's age is now 0.75 of its life of 1.
    Frame(0.25f);
    EXPECT_TRUE(Near(r->dst_Sparks[0].st_Position, {2, 2, 3}));
    Effect_SetIntParam(keyed, 1, 10102, 0);
    Effect_SetFloatParam(keyed, 1, 10000, 1.0f);
    ASSERT_EQ(r->l_Count, 2);
    // Gives the second spark an age, since otherwise a restart at 0 could not be told from no
    // change.
    r->dst_Sparks[1].f_Age = 0.5f;
    Effect_SetIntParam(keyed, 1, 10102, 0);
    EXPECT_EQ(r->l_Count, 2) << "full";
    EXPECT_EQ(r->dst_Sparks[1].f_Age, 0.0f) << "the last spark restarts";
    EXPECT_NEAR(r->dst_Sparks[0].f_Age, 0.75f, 1e-6f);

    // A capacity raised after the array exists grows it at the next add.
    Effect_SetIntParam(keyed, 1, 10100, 3);
    Effect_SetIntParam(keyed, 1, 10102, 0);
    EXPECT_EQ(r->l_Count, 3);
    EXPECT_EQ(r->l_Allocated, 3);
    EXPECT_NEAR(r->dst_Sparks[0].f_Age, 0.75f, 1e-6f) << "kept";
}

TEST_F(SmallParticles, shouldDrawARemovedSparkInItsLastFrame) {
    auto *r = Create<EffectSparkTriangles>(10);
    Effect_SetIntParam(keyed, 1, 10100, 2);
    // The short-lived spark comes first, so its removal also has to move the other into place 0.
    for (float life : {0.1f, 1.0f}) {
        Effect_SetIntParam(keyed, 1, 10102, 0);
        Effect_SetFloatParam(keyed, 1, 10000, life);
        const MATH_tdst_Vector east{1, 0, 0};
        Effect_SetVectorParam(keyed, 1, 10201, &east);
    }
    // 0.2 s passes the first spark's life of 0.1. Its triangle is still sent, so the table holds
    // two sparks of three vertices while the count has already dropped to 1.
    const std::vector<ScratchTable> drawn = Frame(0.2f);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].points.size(), 6u) << "both drawn";
    EXPECT_EQ(r->l_Count, 1);
    EXPECT_EQ(r->dst_Sparks[0].f_Life, 1.0f);
}

// Fixture for the wake rings, which refuse to be created without an owner. The owner stands at (0,
// 0, 5), where the rings are dropped, and its visibility decides whether they are drawn.
struct Wakes : EffectTypes {
    OBJ_tdst_GameObject *owner = VisibleOwner({0, 0, 5});
    EffectWakeRings *Make(int capacity, float interval) {
        EXPECT_EQ(Effect_CreateWithKey(keyed, 20, 1, owner), 1);
        auto *r = static_cast<EffectWakeRings *>(Effect_FindByKey(keyed, 1)->p_Data);
        Effect_SetIntParam(keyed, 1, 20100, capacity);
        Effect_SetFloatParam(keyed, 1, 20002, interval);
        return r;
    }
};

TEST_F(Wakes, shouldDropOneRingAtIntervalZeroAndEndOnceStoppedAndEmpty) {
    auto *r = Make(4, 0.0f);
    EXPECT_EQ(Effect_CreateAutoKey(autoList, 20, nullptr), -1) << "wake rings need an owner";
    std::vector<ScratchTable> drawn = Frame(0.5f);
    EXPECT_EQ(r->l_Count, 1);
    // After the one ring the interval turns negative, and that keeps later frames from dropping
    // another.
    EXPECT_EQ(r->f_Interval, -1.0f);
    Frame(0.5f);
    EXPECT_EQ(r->l_Count, 1) << "exactly one ring";
    drawn = Frame(0.5f);
    ASSERT_EQ(drawn.size(), 1u);
    // Life left 3.5 of 5: edge 1.5 along B = Z; A = -Y drifts it by 1.5; e2 = A x e1.
    const ScratchTable &t = drawn[0];
    EXPECT_TRUE(Near(r->dst_Rings[0].st_Position, {0, -1.5f, 5}));
    // The ring has drifted to (0, -1.5, 5) and its edge has grown to 1.5, so the corners lie 0.75
    // either side of that centre in x and z.
    const MATH_tdst_Vector corners[4] = {{-0.75f, -1.5f, 4.25f}, {-0.75f, -1.5f, 5.75f}, {0.75f, -1.5f, 5.75f},
                                         {0.75f, -1.5f, 4.25f}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(t.points[i], corners[i])) << i;
    // A capacity of -1 stops the emission but leaves the ring to live out its time, unlike a
    // lowered positive capacity, which cuts the count at once.
    Effect_SetIntParam(keyed, 1, 20100, -1);
    for (int i = 0; i < 8; ++i) Frame(0.5f); // life left 3.5 reaches 0, then passes it
    ASSERT_NE(Effect_FindByKey(keyed, 1), nullptr);
    EXPECT_TRUE(Effect_FindByKey(keyed, 1)->uw_State & Effect_State_Finished) << "stopped and the last ring expired";
    Frame(0.5f);
    EXPECT_EQ(Effect_FindByKey(keyed, 1), nullptr) << "auto-destroyed";
}

TEST_F(Wakes, shouldKeepTheRingCountWithinALoweredCapacity) {
    auto *r = Make(8, 0.1f);
    // 0.55 s holds five whole intervals of 0.1 s, so five rings appear, below the capacity of 8.
    Frame(0.55f);
    ASSERT_EQ(r->l_Count, 5);
    // The excess goes as soon as the parameter is set, before a frame runs; the streak particles
    // wait for their next frame.
    Effect_SetIntParam(keyed, 1, 20100, 2);
    EXPECT_EQ(r->l_Capacity, 2);
    EXPECT_EQ(r->l_Count, 2);
    const std::vector<ScratchTable> drawn = Frame(0.01f);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].points.size(), 8u);
    owner->uc_DisplaySize = 0;
    EXPECT_TRUE(Frame(0.01f).empty()) << "a hidden owner: nothing drawn";
}

} // namespace
