// Emission and simulation: rates, bursts, phases, 1/60-s steps, floors,
// atlas frames, scripted motion, children, switching off, static particles,
// detaching and blasts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/effects/particle_emit.h"
#include "graphics/engine_links.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/graphics/effects/particle_fixture.h"

namespace {

// Drives ParticleGen_Emit and ParticleGen_Simulate directly, without a renderer, and reads the
// outcome from the particle records of the first instance. Tests either emit particles or use
// Place to write one with a known position, velocity and life, then pass chosen time steps.
// Simulate keeps leftover time in the state between calls, so the order and size of the steps
// within a test matter. Durations left at 0 in the generator make emitted particles and death
// phases end at the next whole step, which several tests rely on.
struct ParticleSim : ParticleKit {
    ParticleGenerator *g = Generator(10);
    OBJ_tdst_GameObject *object = Holder(g);
    ParticleState *s = State(object);
    ParticleInstance &First() { return s->pst_Instances[0]; }
    Particle &At(int i) { return First().pst_Particles[i]; }
    // One live particle in the life phase at the position, moving at the velocity.
    Particle &Place(const MATH_tdst_Vector &at, const MATH_tdst_Vector &velocity, float life = 10.0f) {
        ParticleInstance &I = First();
        if (!I.pst_Particles) ParticleGen_AllocParticles(g, s, 0);
        Particle &p = I.pst_Particles[I.uw_NumParticles++];
        p = Particle{};
        p.st_Pos = at;
        p.st_Velocity = velocity;
        p.f_TimeLeft = life;
        p.f_InvDuration = 1.0f / life;
        return p;
    }
};

TEST_F(ParticleSim, shouldEmitByRateAndCarryTheRemainder) {
    g->f_Rate = 20.0f;
    g->af_Params[ParticleGen_LifeMax] = g->af_Params[ParticleGen_LifeMin] = 5.0f;
    // 20 per second for 0.1 s gives two particles, and having something to draw keeps bit 0x08 of
    // the object down.
    ParticleGen_Emit(object, g, s, 0.1f, 0, 0);
    EXPECT_EQ(First().uw_NumParticles, 2);
    EXPECT_EQ(object->uc_MiscFlags & 0x08, 0);
    ParticleGenerator *slow = Generator(10);
    OBJ_tdst_GameObject *slowObject = Holder(slow);
    ParticleState *slowState = State(slowObject);
    slow->f_Rate = 5.0f;
    ParticleGen_Emit(slowObject, slow, slowState, 0.1f, 0, 0);
    EXPECT_EQ(slowState->pst_Instances[0].uw_NumParticles, 0);
    // The accumulator holds seconds, not a fraction of a particle: 0.1 s at 5 per second is only
    // half a particle, so the whole 0.1 stays. The second call brings it to 0.2 s, which is one
    // particle and no remainder.
    EXPECT_NEAR(slowState->pst_Instances[0].f_EmitAccumulator, 0.1f, 1e-6f);
    ParticleGen_Emit(slowObject, slow, slowState, 0.1f, 0, 0);
    EXPECT_EQ(slowState->pst_Instances[0].uw_NumParticles, 1);
    EXPECT_NEAR(slowState->pst_Instances[0].f_EmitAccumulator, 0.0f, 1e-6f);
    // The product 1e30 is far beyond an int32, so the count has to be limited before it is turned
    // into an integer. Two slots are taken, and the remaining eight are filled.
    g->f_Rate = 1e30f;
    ParticleGen_Emit(object, g, s, 1.0f, 0, 0);
    EXPECT_EQ(First().uw_NumParticles, 10) << "a huge rate fills the instance and no more";
}

TEST_F(ParticleSim, shouldBoundForcedAndBurstEmission) {
    for (int i = 0; i < 7; ++i) Place({0, 0, 0}, {0, 0, 0});
    ParticleGen_Emit(object, g, s, 0.0f, 5, 0);
    EXPECT_EQ(First().uw_NumParticles, 10) << "5 forced into 3 free slots";
    ParticleGenerator *burst = Generator(20, ParticleGen_Flag_On | ParticleGen_Flag_Burst);
    OBJ_tdst_GameObject *burstObject = Holder(burst);
    ParticleState *bs = State(burstObject);
    // The rate asks for 10 particles in 0.1 s and there are 20 slots, so only the burst's
    // remaining count of 4 can be what stops the emission. Once it reaches 0, further calls add
    // nothing.
    burst->f_Rate = 100.0f;
    bs->pst_Instances[0].l_ToEmit = 4;
    ParticleGen_Emit(burstObject, burst, bs, 0.1f, 0, 0);
    EXPECT_EQ(bs->pst_Instances[0].uw_NumParticles, 4);
    EXPECT_EQ(bs->pst_Instances[0].l_ToEmit, 0);
    ParticleGen_Emit(burstObject, burst, bs, 0.1f, 0, 0);
    EXPECT_EQ(bs->pst_Instances[0].uw_NumParticles, 4);
}

TEST_F(ParticleSim, shouldStepInWholeSixtiethsAndRetireZeroDurations) {
    g->af_Params[ParticleGen_Acceleration + 2] = 0.0f;
    Particle &p = Place({0, 0, 0}, {6, 0, 0});
    // 0.01 s is less than a step of 1/60 s and is carried over. The second call makes 0.02 s: one
    // step, moving x by 6 / 60 = 0.1, with about 0.0033 s left over.
    ParticleGen_Simulate(object, g, s, 0.01f, 0);
    EXPECT_EQ(p.st_Pos.x, 0.0f) << "0.01 s steps nothing";
    EXPECT_EQ(p.f_TimeLeft, 10.0f);
    ParticleGen_Simulate(object, g, s, 0.01f, 0);
    EXPECT_NEAR(p.st_Pos.x, 6 * 0.016667f, 1e-6f) << "two frames make one step";
    EXPECT_NEAR(p.f_TimeLeft, 10.0f - 0.016667f, 1e-6f);
    // Every duration 0: the particle is born dead and goes at the first step.
    g->f_Rate = 0.0f;
    ParticleGen_Emit(object, g, s, 0.0f, 1, 0);
    ASSERT_EQ(First().uw_NumParticles, 2);
    EXPECT_EQ(At(1).f_TimeLeft, 0.0f);
    EXPECT_EQ(At(1).f_InvDuration, 0.0f) << "a zero duration has no infinite inverse";
    ParticleGen_Simulate(object, g, s, 0.0f, 0);
    EXPECT_EQ(First().uw_NumParticles, 2) << "no step, no ageing";
    // With the carried 0.0033 s this is still a single step. It retires the zero-duration
    // particle, and the one that remains is the first, which has almost ten seconds left.
    ParticleGen_Simulate(object, g, s, 1.0f / 60.0f, 0);
    EXPECT_EQ(First().uw_NumParticles, 1);
}

TEST_F(ParticleSim, shouldBounceOnTheFloorAndDieThereWithEveryTenthSound) {
    g->ul_Flags |= ParticleGen_Flag_Floor;
    g->af_Params[ParticleGen_FloorHeight] = 0.0f;
    g->af_Params[ParticleGen_FloorBounce] = 0.5f;
    Particle &p = Place({0, 0, 0.001f}, {0, 0, -1});
    // One step takes z from 0.001 to about -0.016, below the floor at 0. The particle is put back
    // on the floor and its speed of -1 is reversed and multiplied by the bounce of 0.5.
    ParticleGen_Simulate(object, g, s, 1.0f / 60.0f, 0);
    EXPECT_NEAR(p.st_Velocity.z, 0.5f, 1e-6f);
    EXPECT_EQ(p.st_Pos.z, 0.0f);
    // Dying on the floor, with sound on for the second half of the falls.
    static int played;
    // The link table takes plain function pointers, and only lambdas without captures convert to
    // those, so the values they share with the test have to be static.
    static bool soundOn;
    // A static keeps its value if the test is run again in the same process, so it is reset here.
    played = 0;
    const GFX_tdst_EngineLinks saved = GFX_gst_EngineLinks;
    GFX_gst_EngineLinks.pfnb_SoundAvailable = [] { return soundOn; };
    GFX_gst_EngineLinks.pfnv_PlaySoundAt = [](OBJ_tdst_GameObject *, int32_t id, const MATH_tdst_Vector *) {
        played += id == 9;
    };
    g->ul_Flags |= ParticleGen_Flag_DieOnFloor;
    g->l_ImpactSound = 9;
    // The hit counter is global and decides which impacts are heard, so the expected count holds
    // only when it starts from 0.
    ParticleGen_gul_FloorHits = 0;
    First().uw_NumParticles = 0;
    for (int fall = 0; fall < 40; ++fall) { // 80 frames of 1/60 s, each one step
        soundOn = fall >= 20;
        Place({0, 0, 0.001f}, {0, 0, -1});
        // The first step lands the particle and puts it in its death phase with no time left, as
        // the death duration is 0. The second removes it, which leaves slot 0 free for the next
        // fall.
        ParticleGen_Simulate(object, g, s, 1.0f / 60.0f, 0);
        EXPECT_EQ(At(0).ul_Flags, Particle_Flag_Death);
        EXPECT_EQ(At(0).f_TimeLeft, 0.0f);
        ParticleGen_Simulate(object, g, s, 1.0f / 60.0f, 0);
        ASSERT_EQ(First().uw_NumParticles, 0);
    }
    // The link table is global too, so the engine's own functions go back before another test can
    // call these lambdas.
    GFX_gst_EngineLinks = saved;
    EXPECT_EQ(ParticleGen_gul_FloorHits, 20u) << "impacts count only with sound on";
    // Sound is on for falls 20 to 39, which makes 20 counted hits, and every tenth is heard: two
    // sounds.
    EXPECT_EQ(played, 2);
}

TEST_F(ParticleSim, shouldRunAtlasFramesForwardBackAndRound) {
    g->uc_AtlasColumns = 2;
    g->uc_AtlasRows = 2;
    // With a duration of 0 the frame advances at each call, even for a time step of 0, so a case
    // needs one call per expected frame.
    g->uc_FrameDuration = 0;
    struct Case {
        uint32_t flags2;
        std::vector<int> frames;
    };
    // A 2 x 2 atlas has frames 0 to 3. Ping-pong shows each end frame once before turning back, no
    // flag holds the last frame, and the loop goes from 3 to 0.
    const Case cases[] = {
        {ParticleGen_Flag2_AtlasPingPong, {1, 2, 3, 2, 1, 0, 1, 2}},
        {0, {1, 2, 3, 3, 3}},
        {ParticleGen_Flag2_AtlasLoop, {1, 2, 3, 0, 1}},
    };
    for (const Case &c : cases) {
        g->ul_Flags2 = c.flags2;
        First().uw_NumParticles = 0;
        Particle &p = Place({0, 0, 0}, {0, 0, 0});
        std::vector<int> seen;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            ParticleGen_Simulate(object, g, s, 0.0f, 0);
            seen.push_back(int((p.ul_Flags & Particle_Flag_Frame) >> Particle_C_FrameShift));
        }
        EXPECT_EQ(seen, c.frames) << c.flags2;
    }
    // A frame lasts uc_FrameDuration 1/120 s.
    g->ul_Flags2 = 0;
    g->uc_FrameDuration = 10;
    First().uw_NumParticles = 0;
    Particle &p = Place({0, 0, 0}, {0, 0, 0});
    ParticleGen_Simulate(object, g, s, 0.0625f, 0); // 7.5 / 120 s: the timer reads 7, then 14
    ParticleGen_Simulate(object, g, s, 0.0625f, 0);
    // After two calls the timer is at 14, past the duration of 10, and the frame is still 0. The
    // change shows at the third call.
    EXPECT_EQ((p.ul_Flags & Particle_Flag_Frame), 0u);
    ParticleGen_Simulate(object, g, s, 0.0625f, 0);
    EXPECT_EQ((p.ul_Flags & Particle_Flag_Frame) >> Particle_C_FrameShift, 1u);
}

TEST_F(ParticleSim, shouldCaptureALorenzParticleAndCloseIn) {
    g->ul_Flags |= ParticleGen_Flag_Scripted;
    g->uc_MotionMode = 3;
    g->f_MotionA = 1.0f;
    g->f_MotionB = 10.0f;
    g->f_LorenzRho = 28.0f;
    g->f_LorenzBeta = 2.5f;
    g->f_MotionScale = 1.0f;
    g->st_MotionTarget = {1, 1, 1};
    // The radius is stored squared. The particle starts 0.2 from the target, and 0.04 is below
    // 0.5, so the first step captures it.
    g->f_CaptureRadius2 = 0.5f;
    g->af_Params[ParticleGen_DeathMin] = 2.0f;
    TIM_gf_FrameDelta = 0.0f; // the attractor stands still: the particle is where it steps to
    Particle &p = Place({1.2f, 1.0f, 1.0f}, {0, 0, 0});
    ParticleGen_Simulate(object, g, s, 1.0f / 60.0f, 0);
    EXPECT_EQ(p.ul_Flags & (Particle_Flag_Death | Particle_Flag_Captured), Particle_Flag_Death | Particle_Flag_Captured);
    // Capture starts a death phase of the minimum death duration, 2 s, with the matching inverse
    // of 1 / 2.
    EXPECT_EQ(p.f_TimeLeft, 2.0f);
    EXPECT_EQ(p.f_InvDuration, 0.5f);
    ParticleGen_Simulate(object, g, s, 1.0f / 60.0f, 0);
    EXPECT_NEAR(p.st_Pos.x, 1.0f + 0.2f * 0.95f, 1e-5f) << "5 % closer each frame";
    EXPECT_NEAR(p.f_TimeLeft, 2.0f - 0.016667f, 1e-5f);
}

TEST_F(ParticleSim, shouldAddStaticParticlesButNeverInTheLastSlot) {
    ParticleGenerator *small = Generator(4);
    OBJ_tdst_GameObject *holder = Holder(small);
    small->af_Params[ParticleGen_LifeMin] = small->af_Params[ParticleGen_LifeMax] = 1.0f;
    const MATH_tdst_Vector at{1, 2, 3}, x{0, 1, 0}, y{-1, 0, 0}, z{0, 0, 1};
    // Five are added to a capacity of four and three are kept: the call does nothing once only the
    // last slot is free.
    for (int i = 0; i < 5; ++i) ParticleGen_AddParticleAt(small, holder, &at, &x, &y, &z, 0x20);
    ParticleState *st = State(holder);
    ASSERT_EQ(st->pst_Instances[0].uw_NumParticles, 3);
    Particle &p = st->pst_Instances[0].pst_Particles[0];
    EXPECT_EQ(p.ul_Flags, 0x20u | Particle_Flag_Static);
    EXPECT_TRUE(Near(p.st_Pos, at));
    const MATH_tdst_Quaternion q = Particle_GetOrientation(&p);
    // The axes turn x into y, a rotation of 90 degrees about z, so w is cos 45 degrees. The
    // absolute value is taken because q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(q.w), std::sqrt(0.5f), 1e-4f) << "a quarter turn about z";
    small->ul_Flags |= ParticleGen_Flag_Rotate;
    ParticleGen_Simulate(holder, small, st, 1.0f / 60.0f, 0);
    EXPECT_TRUE(Near(p.st_Pos, at)) << "static particles never move";
}

TEST_F(ParticleSim, shouldEmitADeathChildsCount) {
    ParticleGenerator *childGenerator = Generator(10);
    OBJ_tdst_GameObject *child = Holder(childGenerator, {0, 0, 0});
    childGenerator->af_Params[ParticleGen_LifeMin] = childGenerator->af_Params[ParticleGen_LifeMax] = 1.0f;
    g->pst_ChildAtDeathA = child;
    g->uw_ChildAtDeathACount = 3;
    // The remaining 0.001 s is shorter than one step, so a single call ends the death phase and
    // triggers the child.
    Particle &p = Place({4, 5, 6}, {0, 0, 0}, 0.001f);
    p.ul_Flags = Particle_Flag_Death;
    ParticleGen_Simulate(object, g, s, 1.0f / 60.0f, 0);
    EXPECT_EQ(First().uw_NumParticles, 0);
    ParticleState *cs = State(child);
    ASSERT_EQ(cs->pst_Instances[0].uw_NumParticles, 3);
    // The last of the three is checked, so the whole group must have been born where the parent
    // died and not at the child object's origin.
    EXPECT_TRUE(Near(cs->pst_Instances[0].pst_Particles[2].st_Pos, {4, 5, 6}));
    // A generator that is its own death child makes particles that wait for the next frame.
    g->pst_ChildAtDeathA = object;
    g->uw_ChildAtDeathACount = 2;
    Place({0, 0, 0}, {0, 0, 0}, 0.0f).ul_Flags = Particle_Flag_Death;
    ParticleGen_Simulate(object, g, s, 1.0f / 60.0f, 0);
    // The newborns have zero durations and land in the same instance that is being stepped. Had
    // they been aged in this call, they would be gone already.
    EXPECT_EQ(First().uw_NumParticles, 2) << "one died, two were born and wait";
    g->ul_Flags |= ParticleGen_Flag_NoEmission;
    // Both waiting particles die in this step. Without the flag their deaths would emit children
    // again and the instance would not empty.
    ParticleGen_Simulate(object, g, s, 1.0f / 60.0f, 0);
    EXPECT_EQ(First().uw_NumParticles, 0) << "its own child is silent with flag 0x40000";
}

TEST_F(ParticleSim, shouldSwitchOffAndReArmWhenDone) {
    for (uint32_t flag2 : {ParticleGen_Flag2_SwitchOffWhenDone, ParticleGen_Flag2_OneShot}) {
        g->ul_Flags = ParticleGen_Flag_On;
        g->ul_Flags2 = flag2;
        ParticleState_Sync(g, s);
        // Nothing left to emit and one particle about to die is the finished state that makes the
        // generator switch itself off in the next step.
        First().l_ToEmit = 0;
        Place({0, 0, 0}, {0, 0, 0}, 0.0f).ul_Flags = Particle_Flag_Death;
        object->uc_MiscFlags = 0;
        ParticleGen_Simulate(object, g, s, 1.0f / 60.0f, 0);
        EXPECT_EQ(g->ul_Flags & ParticleGen_Flag_On, 0u) << flag2;
        EXPECT_EQ(First().pst_Particles, nullptr) << flag2;
        // The remaining count is back at the ten particles of an instance, so switching the
        // generator on again plays the effect anew.
        EXPECT_EQ(First().l_ToEmit, 10) << flag2;
        EXPECT_EQ(object->uc_MiscFlags & 0x08, 0x08) << flag2;
        EXPECT_EQ(g->ul_Flags2 & ParticleGen_Flag2_OneShot, 0u) << flag2;
        // Moving the stamp makes ParticleState_Sync rebuild the state at the top of the next
        // round, so the second flag starts fresh.
        ++g->l_ChangeStamp;
    }
}

TEST_F(ParticleSim, shouldDetachAttachedAndSkeletonParticles) {
    // A one-triangle emitter at x = 10 with normals along z.
    OBJ_tdst_GameObject *emitter = VisibleOwner({10, 0, 0});
    LOA_Init();
    Geometry *mesh = Geometry_Create(3, 0, 1, 0);
    mesh->dst_Point[0] = {0, 0, 0};
    mesh->dst_Point[1] = {3, 0, 0};
    mesh->dst_Point[2] = {0, 3, 0};
    for (int i = 0; i < 3; ++i) mesh->dst_Normal[i] = {0, 0, 1};
    GeometryTriangle triangle{{0, 1, 2}, {0, 0, 0}, 0};
    mesh->dst_Element[0].l_NbTriangles = 1;
    mesh->dst_Element[0].dst_Triangle = &triangle;
    KitObjects()[emitter]->visual.pst_GraphicObject = &mesh->st_Header;
    g->pst_EmitterObject = emitter;
    g->ul_Flags |= ParticleGen_Flag_PushOut;
    Particle &attached = Place({0, 0, 0}, {0, 0, 0});
    attached.ul_Flags = Particle_Flag_Attached;
    // All the weight, 255, is on vertex 0. The mesh has one triangle, so index 5 wraps to 0; the
    // vertex at the origin plus 2 along the normal is (0, 0, 2), and the emitter at x = 10 makes
    // it (10, 0, 2).
    attached.st_Attached = {2.0f, 5, 0, {255, 0, 0}}; // triangle 5 wraps to 0
    Particle &skeleton = Place({0, 0, 0}, {0, 0, 0});
    skeleton.ul_Flags = Particle_Flag_SkeletonRelative;
    // Skeleton offsets are 16-bit fractions in which 32767 stands for 1, so this is (1, 0, -1), or
    // (11, 0, -1) once the emitter's translation is added.
    skeleton.st_Skeleton = {{32767, 0, -32767}, 0};
    ParticleGen_DetachParticles(g, s, 0);
    EXPECT_EQ(attached.ul_Flags, 0u);
    EXPECT_TRUE(Near(attached.st_Pos, {10, 0, 2})) << "vertex 0 pushed 2 along its normal, in the emitter's frame";
    EXPECT_TRUE(Near(attached.st_Velocity, {0, 0, -2}));
    EXPECT_EQ(skeleton.ul_Flags, 0u);
    EXPECT_TRUE(Near(skeleton.st_Pos, {11, 0, -1})) << "the emitter's own matrix stands for its bone";
    EXPECT_TRUE(Near(skeleton.st_Velocity, {0, 0, 0}));
    // The triangle is a local variable, so the element lets go of it before the mesh is released.
    mesh->dst_Element[0].dst_Triangle = nullptr;
    mesh->dst_Element[0].l_NbTriangles = 0;
    KitObjects()[emitter]->visual.pst_GraphicObject = nullptr;
    GRO_Release(&mesh->st_Header);
    LOA_Close();
}

TEST_F(ParticleSim, shouldBlastAwayAndLeaveTheCentreStill) {
    Particle &p = Place({2, 0, 0}, {0, 0, 0});
    Particle &centre = Place({0, 0, 0}, {5, 5, 5});
    const MATH_tdst_Vector origin{0, 0, 0};
    ParticleGen_Blast(s, &origin, -4.0f, 1.0f, 0.0f);
    EXPECT_TRUE(Near(p.st_Velocity, {2, 0, 0})) << "D x -(s / l) x (1 - f / l) = (2, 0, 0) x 2 x 0.5";
    // At the centre the distance is 0 and gives no direction to divide by. The velocity is set to
    // zero, and the earlier (5, 5, 5) is lost.
    EXPECT_TRUE(Near(centre.st_Velocity, {0, 0, 0}));
}

// Every shape stays within its size and every velocity mode has the asked speed.
TEST_F(ParticleSim, shouldPlaceEveryShapeAndGiveEveryVelocityMode) {
    g->f_Rate = 0.0f;
    g->af_Params[ParticleGen_LifeMin] = g->af_Params[ParticleGen_LifeMax] = 1.0f;
    g->af_Params[ParticleGen_ShapeSize1] = 2.0f;
    g->af_Params[ParticleGen_ShapeSize2] = 3.0f;
    g->af_Params[ParticleGen_ShapeSize3] = 4.0f;
    g->af_Params[ParticleGen_SpeedMin] = g->af_Params[ParticleGen_SpeedMax] = 5.0f;
    struct Case {
        uint8_t shape;
        float maxDistance;
    };
    // The bounds follow from the sizes 2, 3 and 4: 3.61 is just above the root of 4 + 9, 5.39 just
    // above the root of 4 + 9 + 16, and 2 is the first size alone. Shapes with 0 emit at the
    // origin.
    const Case shapes[] = {{0, 0.0f}, {1, 3.61f}, {2, 2.0f}, {3, 3.61f}, {4, 2.0f}, {5, 5.39f},
                           {6, 0.0f}, {7, 0.0f},  {8, 2.0f}, {9, 3.61f}, {10, 2.0f}};
    for (const Case &c : shapes) {
        g->uc_Shape = c.shape;
        First().uw_NumParticles = 0;
        ParticleGen_Emit(object, g, s, 0.0f, 10, 0);
        for (int i = 0; i < 10; ++i) {
            const float d = Vec3_Length(&At(i).st_Pos);
            EXPECT_LE(d, c.maxDistance + 1e-3f) << "shape " << int(c.shape);
            if (c.shape == 8) {
                EXPECT_NEAR(d, 2.0f, 1e-3f) << "a circle's points lie on it";
            }
        }
    }
    g->uc_Shape = 2;
    for (uint8_t mode : {0, 1, 2, 3, 4, 5}) {
        g->uc_VelocityMode = mode;
        First().uw_NumParticles = 0;
        ParticleGen_Emit(object, g, s, 0.0f, 4, 0);
        for (int i = 0; i < 4; ++i) {
            const float speed = Vec3_Length(&At(i).st_Velocity);
            // Modes 4 and 5 leave the particles at rest. For the others the speed is checked
            // whatever the direction, since minimum and maximum are both 5.
            EXPECT_NEAR(speed, mode >= 4 ? 0.0f : 5.0f, 0.02f) << "mode " << int(mode);
        }
        if (mode == 0) {
            EXPECT_TRUE(Near(At(0).st_Velocity, {0, -5, 0}));
        }
    }
}

} // namespace
