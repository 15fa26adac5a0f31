// The gravity particle emitters (types 13 and 22) and the explosion preset:
// emission, sub-steps, the colour ramp, the floor bounce, the running flag,
// capacities and the quads as the recording driver receives them.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/effects/effect.h"
#include "graphics/effects/effect_emitters.h"
#include "tests/graphics/effects/effect_fixture.h"

namespace {

// Drives the two gravity emitters through their numbered parameters and checks both results of a
// frame: the quads it draws and the particles it leaves behind. A test creates a keyed effect,
// sets its capacity before the other values, then calls Frame, which emits, draws and only then
// steps, so a drawn table shows the particles as they were before that step. Straight builds the
// usual emitter with no spread, so positions can be worked out by hand. Loops that reuse key 1
// remove the effect first, and the running flag stays as a test last set it.
struct Emitters : EffectTypes {
    // A type-13 emitter of n particles moving along +x at speed 1, nothing else set.
    EffectParticleEmitter *Straight(int n, int key = 1) {
        auto *e = Create<EffectParticleEmitter>(13, key);
        // Capacity goes in first: setting it discards the particles and puts the floor back to
        // none, so a test that wants a floor sets 13011 after calling Straight.
        Effect_SetIntParam(keyed, key, 13100, n);
        // A budget equal to the capacity fills each slot once. The interval is left alone, and all
        // n particles then come out in the first frame.
        Effect_SetIntParam(keyed, key, 13106, n);
        // Despite its name, one holds zeros. A zero in 13203 leaves the velocity whole and 0.5
        // halves it, which fits a stored factor of 1 minus the value.
        const MATH_tdst_Vector x{1, 0, 0}, one{0, 0, 0};
        // Both direction parameters get the same vector, so there is no range to pick from and the
        // motion is exactly along +x.
        Effect_SetVectorParam(keyed, key, 13201, &x);
        Effect_SetVectorParam(keyed, key, 13202, &x);
        Effect_SetVectorParam(keyed, key, 13203, &one); // keep factors 1
        Effect_SetFloatParam(keyed, key, 13009, 1.0f);
        Effect_SetFloatParam(keyed, key, 13010, 1.0f);
        // These are the two colour times. At 10 s each, a particle outlives the few hundredths of
        // a second that a test runs, unless the test shortens them.
        Effect_SetFloatParam(keyed, key, 13003, 10.0f);
        Effect_SetFloatParam(keyed, key, 13004, 10.0f);
        return e;
    }
};

// Each step moves the particle by its current velocity and then applies the factor. The factor
// belongs to the step and not to its length: a lone step of 0.01 s halves the speed just as one of
// 0.02 s does.
TEST_F(Emitters, shouldStepInSubStepsOfTwoHundredthsAndApplyTheKeepFactorsOncePerStep) {
    struct Case {
        float delta;
        float x, speed; // after one frame with keep factor 0.5 per step
    };
    // 0.05 s: steps 0.02 (x 0.02, v 0.5), 0.02 (x 0.03, v 0.25), 0.01 (x 0.0325, v 0.125).
    const Case cases[] = {{0.05f, 0.0325f, 0.125f}, {0.02f, 0.02f, 0.5f}, {0.01f, 0.01f, 0.5f}};
    for (const Case &c : cases) {
        EffectParticleEmitter *e = Straight(1);
        const MATH_tdst_Vector half{0.5f, 0.5f, 0.5f};
        // Replaces the zeros that Straight set, so half the velocity is lost at each step.
        Effect_SetVectorParam(keyed, 1, 13203, &half);
        Frame(c.delta);
        const EffectEmitterParticle &p = e->dst_Particles[0];
        EXPECT_NEAR(p.st_Position.x, c.x, 1e-6f) << c.delta;
        EXPECT_NEAR(p.st_Velocity.x, c.speed, 1e-6f) << c.delta;
        EXPECT_NEAR(p.f_Age, c.delta, 1e-6f) << c.delta;
        // The next case creates its emitter under the same key, so this one has to go first.
        Effect_RemoveByKey(keyed, 1);
    }
}

TEST_F(Emitters, shouldDrawButNeitherMoveNorAgeWhileTheLoopIsStopped) {
    EffectParticleEmitter *e = Straight(2);
    // Stopped before the first frame, so the particles are emitted but have taken no step when
    // they are checked.
    running = 0;
    for (int i = 0; i < 3; ++i) {
        const std::vector<ScratchTable> drawn = Frame(0.05f);
        // All particles of one emitter share a single table: two particles give 2 x 4 = 8 points.
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].points.size(), 8u) << "four corners per particle";
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(Near(e->dst_Particles[i].st_Position, {0, 0, 0}));
        EXPECT_EQ(e->dst_Particles[i].f_Age, 0.0f);
    }
}

// In the second step z falls by 0.2 x 0.02 = 0.004, which is below the floor at -0.001. Only then
// are the velocity halved and the fall speed turned round, so x still advances by the full 0.02 in
// the bouncing step.
TEST_F(Emitters, shouldBounceOnTheFloorKeepingXAndYAtATenthOfTheFallSpeed) {
    EffectParticleEmitter *e = Straight(1);
    Effect_SetFloatParam(keyed, 1, 13011, -0.001f);
    Effect_SetFloatParam(keyed, 1, 13007, -10.0f);
    Frame(0.02f); // emits, steps: fall speed -0.2
    // The reference stays good over the next frame because the capacity, and with it the array, is
    // not changed.
    EffectEmitterParticle &p = e->dst_Particles[0];
    ASSERT_NEAR(p.f_FallSpeed, -0.2f, 1e-6f);
    Frame(0.02f); // z = -0.004 is under the floor
    EXPECT_NEAR(p.st_Position.x, 0.04f, 1e-6f) << "the horizontal motion is kept";
    EXPECT_EQ(p.st_Position.y, 0.0f);
    // An exact comparison works here because z takes the floor's value instead of being computed.
    EXPECT_EQ(p.st_Position.z, -0.001f) << "set onto the floor";
    EXPECT_NEAR(p.st_Velocity.x, 0.5f, 1e-6f) << "half the velocity";
    // The bounce: -0.2 x -0.1 = 0.02 upwards, then this step's gravity.
    EXPECT_NEAR(p.f_FallSpeed, 0.02f - 0.2f, 1e-6f);
}

// Each frame is one step of 0.02 s, and the colour comes from the age before that step is added.
// The four frames therefore see ages 0, 0.02, 0.04 and 0.06 against the limits 0.02 and 0.04.
TEST_F(Emitters, shouldRampTheColoursAndClearAParticlePastBothTimes) {
    EffectParticleEmitter *e = Straight(1);
    // The casts carry the colour's bit pattern through a signed parameter; it is compared as
    // unsigned again below.
    Effect_SetIntParam(keyed, 1, 13103, int32_t(0xFF0000FF));
    Effect_SetIntParam(keyed, 1, 13104, int32_t(0xFF00FF00));
    Effect_SetIntParam(keyed, 1, 13105, int32_t(0xFFFF0000));
    Effect_SetFloatParam(keyed, 1, 13003, 0.02f);
    Effect_SetFloatParam(keyed, 1, 13004, 0.02f);
    Frame(0.02f); // the step at age 0 keeps the start colour
    EXPECT_EQ(e->dst_Particles[0].ul_Color, 0xFF0000FFu);
    Frame(0.02f); // age 0.02 = t1: the middle colour
    EXPECT_EQ(e->dst_Particles[0].ul_Color, 0xFF00FF00u);
    Frame(0.02f); // age 0.04 = t1 + t2: the end colour
    EXPECT_EQ(e->dst_Particles[0].ul_Color, 0xFFFF0000u);
    // Copied by value, because the coming frame moves the particle.
    const float x = e->dst_Particles[0].st_Position.x;
    const std::vector<ScratchTable> drawn = Frame(0.02f); // past t1 + t2: colour 0 in that step
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].colours[0], 0xFFFF0000u) << "drawn before the step";
    EXPECT_EQ(e->dst_Particles[0].ul_Color, 0u);
    EXPECT_EQ(e->dst_Particles[0].uw_Free, 1);
    EXPECT_GT(e->dst_Particles[0].st_Position.x, x) << "it still moves in that step";
    EXPECT_TRUE(Frame(0.02f).empty()) << "gone: budget used and nothing live, finished";
    // After this pass e must not be read, since the effect has left the list.
    Frame(0.02f);
    EXPECT_EQ(Effect_FindByKey(keyed, 1), nullptr) << "and freed at the next pass";
}

// With t1 = 0 a plain 1 / t1 would be infinite and spoil the blend, so the inverse is expected to
// be 0 instead.
TEST_F(Emitters, shouldKeepTheRampFiniteWithColourTimesOfZero) {
    EffectParticleEmitter *e = Straight(1);
    Effect_SetIntParam(keyed, 1, 13103, int32_t(0xFF0000FF));
    Effect_SetIntParam(keyed, 1, 13104, int32_t(0xFF00FF00));
    Effect_SetFloatParam(keyed, 1, 13003, 0.0f);
    Effect_SetFloatParam(keyed, 1, 13004, 0.05f);
    Frame(0.02f);
    Frame(0.02f); // age 0.02: past t1 = 0, in the second phase
    EXPECT_EQ(e->f_InverseTime1, 0.0f);
    // The end colour is not set here, so the test asks only that the blend has not collapsed to 0,
    // the value that marks a particle as gone.
    EXPECT_NE(e->dst_Particles[0].ul_Color, 0u);
}

TEST_F(Emitters, shouldEmitUpToTheBudgetAndFinishWithoutOne) {
    struct Case {
        int capacity, budget;
        float interval;
        int live;
    };
    const Case cases[] = {
        {8, 5, 0.0f, 5},   // interval 0: every free slot, up to the budget
        {8, 20, 0.0f, 8},  // ... up to the capacity
        {8, -1, 0.0f, 8},  // a negative budget never runs out
        {8, 20, 0.01f, 3}, // 0.02 s at 0.01: emissions at 0, 0.01 and 0.02
    };
    for (const Case &c : cases) {
        auto *e = Create<EffectParticleEmitter>(13);
        Effect_SetIntParam(keyed, 1, 13100, c.capacity);
        Effect_SetIntParam(keyed, 1, 13106, c.budget);
        Effect_SetFloatParam(keyed, 1, 13008, c.interval);
        Effect_SetFloatParam(keyed, 1, 13003, 1.0f);
        // Stopping the loop keeps particles from ageing, so the live count shows emission alone.
        // The emission clock runs on regardless: the 0.01 s case still gives three.
        running = 0;
        const std::vector<ScratchTable> drawn = Frame(0.02f);
        EXPECT_EQ(e->l_LiveCount, c.live) << c.budget << " " << c.interval;
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].points.size(), size_t(4 * c.live));
        EXPECT_EQ(drawn[0].triangles.size(), size_t(2 * c.live));
        // Each emission takes one from the budget: 5 - 5 = 0, 20 - 8 = 12, 20 - 3 = 17. A negative
        // budget is not counted down and stays -1.
        EXPECT_EQ(e->l_Budget, c.budget < 0 ? -1 : c.budget - c.live);
        Effect_RemoveByKey(keyed, 1);
    }
    // No budget is set this time, and running is still 0 from the loop, so an emitter can finish
    // while the loop is stopped.
    Create<EffectParticleEmitter>(13);
    Effect_SetIntParam(keyed, 1, 13100, 8);
    EXPECT_TRUE(Frame(0.02f).empty());
    // A finished effect stays in the list until the next pass, so its state can still be read.
    ASSERT_NE(Effect_FindByKey(keyed, 1), nullptr);
    EXPECT_TRUE(Effect_FindByKey(keyed, 1)->uw_State & Effect_State_Finished) << "no budget: finished on the first frame";
}

TEST_F(Emitters, shouldDiscardEveryParticleAtANewCapacityAndRefuseOneTooLargeToDraw) {
    EffectParticleEmitter *e = Straight(4);
    Effect_SetFloatParam(keyed, 1, 13011, 2.0f);
    Frame(0.02f);
    ASSERT_EQ(e->l_LiveCount, 4);
    Effect_SetIntParam(keyed, 1, 13100, 6);
    EXPECT_EQ(e->l_Capacity, 6);
    // Read through e afresh each time, since a new capacity replaces the array; at capacity 0 the
    // pointer is null.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(e->dst_Particles[i].uw_Free, 1);
    EXPECT_EQ(e->f_Floor, EffectEmitter_C_NoFloor);
    Effect_SetIntParam(keyed, 1, 13100, 16385); // 65,540 vertices
    EXPECT_EQ(e->l_Capacity, 6) << "kept";
    // The largest capacity accepted: 16384 x 4 = 65,536 corners.
    Effect_SetIntParam(keyed, 1, 13100, 16384);
    EXPECT_EQ(e->l_Capacity, 16384);
    Effect_SetIntParam(keyed, 1, 13100, -3);
    EXPECT_EQ(e->l_Capacity, 0);
    EXPECT_EQ(e->dst_Particles, nullptr);
}

TEST_F(Emitters, shouldDrawEachParticleAlongItsOrientationPair) {
    MATH_tdst_Vector u[8], v[8];
    Matrix_SetIdentity(&display->st_Camera.st_Matrix);
    Effect_OrientedQuadAxes(u, v);
    const float k = 0.70710677f;
    // The pairs do not run in order of angle: U points at 0, 135, 90, 225, 180, 315, 270 and 45
    // degrees. In even pairs V is U turned a quarter to the left, in odd pairs a quarter to the
    // right, so the odd quads are mirrored.
    const MATH_tdst_Vector expectedU[8] = {{1, 0, 0}, {-k, k, 0}, {0, 1, 0}, {-k, -k, 0},
                                           {-1, 0, 0}, {k, -k, 0}, {0, -1, 0}, {k, k, 0}};
    const MATH_tdst_Vector expectedV[8] = {{0, 1, 0}, {k, k, 0}, {-1, 0, 0}, {-k, k, 0},
                                           {0, -1, 0}, {-k, -k, 0}, {1, 0, 0}, {k, -k, 0}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(Near(u[i], expectedU[i])) << i;
        EXPECT_TRUE(Near(v[i], expectedV[i])) << i;
    }

    EffectParticleEmitter *e = Straight(1);
    Effect_SetFloatParam(keyed, 1, 13005, 0.5f);
    Effect_SetFloatParam(keyed, 1, 13006, 0.5f);
    Effect_SetIntParam(keyed, 1, 13101, 3);
    running = 0;
    // This frame only emits the particle, so that its orientation and position can be overwritten
    // before the frame that is checked.
    Frame(0.02f);
    e->dst_Particles[0].uw_Orientation = 70; // pair 2: U = Y, V = -X
    e->dst_Particles[0].st_Position = {1, 2, 3};
    const std::vector<ScratchTable> drawn = Frame(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
    const ScratchTable &t = drawn[0];
    // The corners run P + U + V, P + U - V, P - U - V, P - U + V, with both axes scaled by 0.5.
    // With U = Y and V = -X the first is (1 - 0.5, 2 + 0.5, 3).
    const MATH_tdst_Vector corners[4] = {{0.5f, 2.5f, 3}, {1.5f, 2.5f, 3}, {1.5f, 1.5f, 3}, {0.5f, 1.5f, 3}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(t.points[i], corners[i])) << i;
    ASSERT_EQ(t.uvs.size(), 4u);
    EXPECT_EQ(t.uvs[2].fU, 1.0f);
    EXPECT_EQ(t.uvs[2].fV, 1.0f);
    // Two triangles share the diagonal from corner 0 to corner 2, and the texture indices follow
    // the point indices.
    EXPECT_EQ(t.triangles, (std::vector<ScratchTriangle>{{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 3}, {0, 2, 3}}}));
    EXPECT_EQ(t.materialIndex, 3);
    EXPECT_EQ(t.renderFlags & 0x920u, 0x800u) << "0x120 cleared, 0x800 set";
}

TEST_F(Emitters, shouldNotDrawForAHiddenOwnerYetGoOnStepping) {
    OBJ_tdst_GameObject *owner = VisibleOwner();
    owner->uc_DisplaySize = 0;
    auto *e = Create<EffectParticleEmitter>(13, 1, owner);
    Effect_SetIntParam(keyed, 1, 13100, 1);
    Effect_SetIntParam(keyed, 1, 13106, 1);
    Effect_SetFloatParam(keyed, 1, 13003, 1.0f);
    EXPECT_TRUE(Frame(0.02f).empty());
    EXPECT_EQ(e->dst_Particles[0].f_Age, 0.02f);
}

TEST_F(Emitters, shouldEmitDebrisAtIntervalsAndDrawItOpaqueWhite) {
    auto *d = Create<EffectDebris>(22);
    // Leftover colours in the scratch array must not reach the debris quads.
    Effect_ReserveScratchMesh(8, 4, 4, 1);
    for (int i = 1; i <= 8; ++i) Effect_gpul_ScratchColors[i] = 0x12345678;
    Effect_SetIntParam(keyed, 1, 22100, 4);
    Effect_SetFloatParam(keyed, 1, 22000, 0.25f);
    Effect_SetFloatParam(keyed, 1, 22001, 0.25f);
    // Emissions come 0.03 s apart and a piece lasts 0.05 s, so slots fall free and are filled
    // again within the five frames.
    Effect_SetFloatParam(keyed, 1, 22003, 0.03f);
    Effect_SetFloatParam(keyed, 1, 22005, 0.05f);
    Effect_SetFloatParam(keyed, 1, 22002, -10.0f);
    const MATH_tdst_Vector velocity{1, 2, 0};
    Effect_SetVectorParam(keyed, 1, 22201, &velocity);
    Effect_SetVectorParam(keyed, 1, 22202, &velocity);
    std::vector<ScratchTable> drawn = Frame(0.02f); // emission at 0; the next at 0.03
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(d->l_LiveCount, 1);
    EXPECT_EQ(drawn[0].colours, std::vector<uint32_t>(4, 0xFFFFFFFF));
    // Drawn before the step, so the quad is still centred on the origin, while the particle
    // checked below has already moved.
    EXPECT_TRUE(Near(drawn[0].points[0], {0.25f, 0.25f, 0}));
    const EffectDebrisParticle &p = d->dst_Particles[0];
    EXPECT_TRUE(Near(p.st_Position, {0.02f, 0.04f, 0})) << "z moves by the fall speed before the step";
    EXPECT_NEAR(p.f_FallSpeed, -0.2f, 1e-6f);
    Frame(0.02f); // clock 0.04: the second emission
    EXPECT_EQ(d->l_LiveCount, 2);
    Frame(0.02f);
    Frame(0.02f); // the first is 0.06 old after this frame's step: freed at the next
    Frame(0.02f);
    EXPECT_EQ(d->dst_Particles[0].uw_Free, 0) << "its slot was refilled by a later emission";
    EXPECT_EQ(Effect_GetIntParam(keyed, 1, 22100), 0) << "hook parameters are not read back";
}

TEST_F(Emitters, shouldSpawnTheFourEmittersOfAnExplosion) {
    OBJ_tdst_GameObject *owner = VisibleOwner();
    // The effects keep this address, so the object must outlive them; the list is emptied before
    // the test ends.
    GraphicObject material{};
    Effect_SpawnExplosion(autoList, 2.0f, 0.5f, {1, 2, 3}, owner, &material);
    std::vector<EffectParticleEmitter *> parts;
    for (SpecialEffect *effect = *autoList; effect; effect = effect->pst_Next) {
        EXPECT_EQ(effect->c_Type, 13);
        EXPECT_EQ(effect->pst_Owner, owner);
        EXPECT_EQ(effect->pst_Material, &material);
        EXPECT_EQ(effect->uw_State, Effect_State_Active | Effect_State_DrawA | Effect_State_AutoDestroy);
        // New effects go to the head of the list, so inserting each at the front brings back the
        // order in which they were spawned.
        parts.insert(parts.begin(), static_cast<EffectParticleEmitter *>(effect->p_Data));
    }
    ASSERT_EQ(parts.size(), 4u);
    // With the size 2 and duration 0.5 passed above, these match size / duration = 4 and 1 /
    // duration = 2. Times scale with the duration itself, such as 0.03 x 0.5.
    const float g = 4.0f, r = 2.0f;
    const EffectParticleEmitter &core = *parts[0], &smoke = *parts[1], &sparks = *parts[2], &embers = *parts[3];
    const int capacities[4] = {10, 80, 30, 50}, materials[4] = {1, 2, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(parts[i]->l_Capacity, capacities[i]);
        EXPECT_EQ(parts[i]->l_Budget, capacities[i]);
        EXPECT_EQ(parts[i]->l_MaterialIndex, materials[i]);
        EXPECT_TRUE(Near(parts[i]->st_Position, {1, 2, 3.1f}));
    }
    EXPECT_FLOAT_EQ(core.f_GrowthMin, 0.8f * g);
    EXPECT_FLOAT_EQ(core.f_GrowthKeep, 1.0f - 0.1f * r);
    EXPECT_FLOAT_EQ(core.f_Time1, 0.03f * 0.5f);
    EXPECT_FLOAT_EQ(core.f_Gravity, 0.15f * r * r);
    EXPECT_FLOAT_EQ(core.f_Floor, 3.0f);
    // 1 - 0.5 x 2 = 0, so the core's particles lose their whole z velocity in the first step.
    EXPECT_FLOAT_EQ(core.st_ParticleKeep.z, 1.0f - 0.5f * r);
    EXPECT_EQ(core.ul_ColorMiddle, 0x00FFFFFFu);
    EXPECT_FLOAT_EQ(smoke.f_Floor, 2.6f);
    EXPECT_FLOAT_EQ(smoke.f_Gravity, -2.5f * r * r);
    EXPECT_TRUE(Near(smoke.st_DirectionMax, {1, 1, 2}));
    EXPECT_EQ(sparks.f_Floor, EffectEmitter_C_NoFloor);
    EXPECT_FLOAT_EQ(sparks.f_Time2, 1.4f * 0.5f);
    EXPECT_EQ(embers.ul_ColorMiddle, 0xFF080808u);
    EXPECT_FLOAT_EQ(embers.f_AgeSpread, 2.0f * r);
    EXPECT_FLOAT_EQ(embers.f_SizeMax, 0.022f * 2.0f);
    // One ember each 0.002 s spreads the 50 of them over about 0.1 s.
    EXPECT_FLOAT_EQ(embers.f_Interval, 0.004f * 0.5f);

    // Emptied first, so that a null head below proves that a duration of zero or less spawned
    // nothing.
    Effect_DestroyList(autoList, 0);
    for (float duration : {0.0f, -1.0f}) {
        Effect_SpawnExplosion(autoList, 2.0f, duration, {0, 0, 0}, owner, &material);
        EXPECT_EQ(*autoList, nullptr) << duration;
    }
}

} // namespace
