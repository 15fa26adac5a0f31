// The type-11 resource: its file body at every version, the refusals of
// damaged bodies, the pool, the per-object state and its instances.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/graphics/effects/particle_fixture.h"
#include "tests/support/log_capture.h"
#include "tools/datakit/graphic_object_writer.h"
#include "tools/datakit/particle_writer.h"

namespace {

// Checks the generator resource from file bytes to live state. ParticleFile writes a body with the
// data kit's writer, loads it through the general graphic object loader and compares the fields,
// or expects a refusal and its log line. ParticlePoolTest then covers what a loaded generator
// needs at run time: runs of particles taken from the shared pool, instances added and removed,
// and the change stamp that makes a state rebuild itself. The pool, instance counter, trigger
// object and byte-order switch are globals, so tests depend on their starting values.
struct ParticleFile : ParticleKit {
    ParticleGenerator *Load(const std::vector<uint8_t> &file) {
        GraphicObject *g = GFX_LoadGraphicObjectData(file.data(), uint32_t(file.size()), nullptr);
        // Only a successful load is remembered for the fixture to free; a refused body gives null
        // and leaves nothing to clean up.
        if (g) generators.push_back(reinterpret_cast<ParticleGenerator *>(g));
        return reinterpret_cast<ParticleGenerator *>(g);
    }
    // Neighbouring fields mostly get different values, so a reader that is off by one field shows
    // up. The fractions are ones a float holds exactly, which is why the tests can compare them
    // with EXPECT_EQ.
    static datakit::ParticleBody FullBody() {
        datakit::ParticleBody b;
        b.particlesPerInstance = 40;
        b.flags = 0x41000;
        b.flags2 = 0x5;
        b.shape = 4;
        b.velocityMode = 2;
        for (int i = 0; i < 31; ++i) b.params[i] = float(i) + 0.5f;
        b.rate = 12.0f;
        b.colorBirth = 0x80402010;
        b.colorLifeStart = 0xFF804020;
        b.colorLifeEnd = 0x10203040;
        b.colorDeath = 0x02040608;
        b.atlasColumns = 4;
        b.atlasRows = 2;
        b.frameDuration = 10;
        b.lifeEndCount = 3;
        b.deathACount = 4;
        b.deathBCount = 5;
        for (int i = 0; i < 8; ++i) b.secondRotation[i] = 0.25f * float(i);
        b.axisA = 1;
        b.axisB = 4;
        b.impactSound = 77;
        b.motionMode = 3;
        b.motionA = 1.5f;
        b.motionB = 10.0f;
        b.lorenzRho = 28.0f;
        b.lorenzBeta = 2.5f;
        b.captureRadius2 = 0.25f;
        b.motionScale = 0.1f;
        b.motionTarget[0] = 1.0f;
        b.motionTarget[2] = -2.0f;
        return b;
    }
};

TEST_F(ParticleFile, shouldLoadEveryFieldAtItsVersionInBothByteOrders) {
    struct Case {
        uint32_t version;
        uint32_t flags, flags2;
        uint8_t frameDuration;
        uint16_t deathBCount;
        float secondRotation1;
        uint8_t axisB;
        int32_t impactSound;
        uint8_t motionMode;
        float motionScale;
        uint32_t colorBirth;
    };
    // Each row loads the same body as an older or newer layout. Version 12 halves the colours,
    // adds the top flag bit and lacks the later fields; 20 has no second flag word; 21 reads that
    // word and the real frame duration; 23 adds the motion fields.
    const Case cases[] = {
        {12, 0x80041000, 0, 40, 0, 0.0f, 0, -1, 0, 0.0f, 0x40201008},
        {20, 0x41000, 0, 40, 5, 0.25f, 4, 77, 0, 0.0f, 0x80402010},
        {21, 0x41000, 0x5, 10, 5, 0.25f, 4, 77, 0, 0.0f, 0x80402010},
        {23, 0x41000, 0x5, 10, 5, 0.25f, 4, 77, 3, 0.1f, 0x80402010},
    };
    for (datakit::ByteOrder order : {datakit::ByteOrder::Little, datakit::ByteOrder::Big}) {
        // The loader takes its byte order from this global, so it must match the order the writer
        // was given, and it is put back after the loops.
        BIG_gb_SwapBytes = order == datakit::ByteOrder::Big;
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "version " << c.version << (BIG_gb_SwapBytes ? " big" : " little"));
            ParticleGenerator *g = Load(datakit::WriteParticleGenerator(FullBody(), c.version, order));
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->st_Header.pst_Type->l_Type, GRO_C_TypeParticleGenerator);
            EXPECT_EQ(g->l_ParticlesPerInstance, 40);
            EXPECT_EQ(g->l_InstanceCapacity, 1);
            EXPECT_EQ(g->ul_Flags, c.flags);
            EXPECT_EQ(g->ul_Flags2, c.flags2);
            EXPECT_EQ(g->uc_Shape, 4);
            EXPECT_EQ(g->uc_VelocityMode, 2);
            for (int i = 0; i < 31; ++i) EXPECT_EQ(g->af_Params[i], float(i) + 0.5f) << "parameter " << i;
            EXPECT_EQ(g->f_Rate, 12.0f);
            EXPECT_EQ(g->ul_ColorBirth, c.colorBirth);
            EXPECT_EQ(g->uc_AtlasColumns, 4);
            EXPECT_EQ(g->uc_AtlasRows, 2);
            EXPECT_EQ(g->uc_FrameDuration, c.frameDuration);
            EXPECT_EQ(g->uw_ChildAtLifeEndCount, 3);
            EXPECT_EQ(g->uw_ChildAtDeathACount, 4);
            EXPECT_EQ(g->uw_ChildAtDeathBCount, c.deathBCount);
            EXPECT_EQ(g->af_SecondRotation[1], c.secondRotation1);
            // An expected axis B of 0 marks the rows whose layout has no axes, so axis A is 0
            // there too. The motion mode plays the same part for the motion fields below.
            EXPECT_EQ(g->uc_AxisA, c.axisB ? 1 : 0);
            EXPECT_EQ(g->uc_AxisB, c.axisB);
            EXPECT_EQ(g->l_ImpactSound, c.impactSound);
            EXPECT_EQ(g->uc_MotionMode, c.motionMode);
            EXPECT_EQ(g->f_MotionScale, c.motionScale);
            EXPECT_EQ(g->f_LorenzRho, c.motionMode ? 28.0f : 0.0f);
            EXPECT_EQ(g->st_MotionTarget.z, c.motionMode ? -2.0f : 0.0f);
            EXPECT_EQ(g->pst_EmitterObject, nullptr);
        }
    }
    BIG_gb_SwapBytes = false;
}

TEST_F(ParticleFile, shouldReadTheInnerVersionWordBelowTwentyOne) {
    datakit::ParticleBody b = FullBody();
    const std::vector<uint8_t> v20 = datakit::WriteParticleBody(b, 20), v21 = datakit::WriteParticleBody(b, 21);
    uint32_t inner = 0;
    std::memcpy(&inner, v20.data() + 4, 4);
    EXPECT_EQ(inner, 20u);
    EXPECT_EQ(v21.size(), 229u) << "the version-21 layout without the motion fields";
    // The 37 extra bytes are the motion mode (1), six floats (24) and the three floats of the
    // target (12).
    EXPECT_EQ(datakit::WriteParticleBody(b, 23).size(), 266u);
    // The passed version only says whether an inner word follows.
    ParticleGenerator *g = Load(datakit::WriteGraphicObject(11, 3, v20));
    // The file was wrapped as version 3 around a version-20 body. The impact sound of 77 shows
    // that the inner word chose the layout.
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ul_Flags2, 0u) << "version 20 reads its flags through the inner word, with no second word";
    EXPECT_EQ(g->l_ImpactSound, 77);
}

TEST_F(ParticleFile, shouldHalveTheOldColoursAndBoundTheCount) {
    datakit::ParticleBody b;
    b.colorLifeStart = 0x20408040 | 0xFF000000;
    b.colorBirth = 0xFF804020;
    ParticleGenerator *g = Load(datakit::WriteParticleGenerator(b, 12));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ul_ColorBirth, 0x7F402010u) << "255, 128, 64, 32 become 127, 64, 32, 16";
    b.colorLifeStart = 0x00FF8040;
    g = Load(datakit::WriteParticleGenerator(b, 10));
    ASSERT_NE(g, nullptr);
    // Version 10 stores a single colour, here the life start one. Its channels 255, 128 and 64 are
    // halved to 127, 64 and 32 and copied to the other three.
    for (uint32_t c : {g->ul_ColorBirth, g->ul_ColorLifeStart, g->ul_ColorLifeEnd, g->ul_ColorDeath})
        EXPECT_EQ(c, 0x007F4020u) << "one colour fills all four";
    // A count above 500 is replaced by 32 and not cut to 500, while 500 itself and 0 are kept.
    for (auto [count, loaded] : {std::pair{501, 32}, {500, 500}, {0, 0}}) {
        b.particlesPerInstance = count;
        g = Load(datakit::WriteParticleGenerator(b, 23));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->l_ParticlesPerInstance, loaded) << count;
    }
    b.flags = 0xFFC0;
    g = Load(datakit::WriteParticleGenerator(b, 9));
    ASSERT_NE(g, nullptr);
    // 0xFFC0 is -64 as a signed 16-bit value, so widening it to 32 bits fills the upper half with
    // ones.
    EXPECT_EQ(g->ul_Flags, 0xFFFFFFC0u) << "version 9's flags are a signed 16-bit word";
    b.flags = 0x40;
    b.flags2 = ParticleGen_Flag2_LoadedOff | ParticleGen_Flag2_LoadedScripted;
    g = Load(datakit::WriteParticleGenerator(b, 21));
    ASSERT_NE(g, nullptr);
    // The whole word is compared, so after the two load-time bits of the second word are applied,
    // the scripted flag must be the only one set.
    EXPECT_EQ(g->ul_Flags, ParticleGen_Flag_Scripted);
}

TEST_F(ParticleFile, shouldRefuseDamagedBodiesWithALineNamingTheVersion) {
    LogCapture log;
    datakit::ParticleBody b = FullBody();
    for (uint32_t version : {9u, 11u, 12u, 16u, 20u, 21u, 22u, 23u}) {
        std::vector<uint8_t> file = datakit::WriteParticleGenerator(b, version);
        // Dropping a single byte is the smallest possible damage, so each layout's length check
        // has to be exact.
        file.pop_back();
        EXPECT_EQ(Load(file), nullptr) << version;
        // The captured text grows from round to round. The version number in the searched line
        // keeps an earlier message from passing for a later one.
        EXPECT_NE(log.Text().find("particle generator body of version " + std::to_string(version) + " is shorter"),
                  std::string::npos)
            << version;
    }
    datakit::ParticleBody negative = b;
    negative.particlesPerInstance = -1;
    EXPECT_EQ(Load(datakit::WriteParticleGenerator(negative, 23)), nullptr);
    negative = b;
    // 0x8000 is the smallest value that turns negative when the 16-bit count is read as signed.
    negative.deathBCount = 0x8000;
    EXPECT_EQ(Load(datakit::WriteParticleGenerator(negative, 23)), nullptr);
    EXPECT_NE(log.Text().find("body of version 23 has a negative particle or child count"), std::string::npos);
    b.emitterKey = 0x1234;
    ParticleGenerator *g = Load(datakit::WriteParticleGenerator(b, 11));
    // An old body that names an emitter is still accepted: the generator loads without an emitter,
    // and a log line reports it.
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->pst_EmitterObject, nullptr);
    EXPECT_NE(log.Text().find("version 11 names a graphic object as emitter"), std::string::npos);
}

TEST_F(ParticleFile, shouldDuplicateWithNoUseAndForgetTheAddressAtTheLastRelease) {
    ParticleGenerator *g = Generator(8);
    g->l_ChangeStamp = 5;
    auto *copy = reinterpret_cast<ParticleGenerator *>(ParticleGen_Duplicate(&g->st_Header));
    generators.push_back(copy);
    EXPECT_EQ(copy->st_Header.l_UseCount, 0);
    EXPECT_EQ(copy->l_ChangeStamp, 5);
    EXPECT_EQ(copy->l_ParticlesPerInstance, 8);
    LOA_Init();
    // The last GRO_Release below frees the copy, so it is taken off the fixture's list first or
    // the destructor would free it a second time.
    generators.pop_back();
    GRO_AddRef(copy);
    GRO_AddRef(copy);
    LOA_AddAddress(0x400, copy);
    // With two references the first release keeps the registered address. The second ends the
    // object and must also remove key 0x400, or a lookup would return freed memory.
    GRO_Release(copy);
    EXPECT_EQ(LOA_FindKeyOfAddress(copy), 0x400u);
    GRO_Release(copy);
    EXPECT_EQ(LOA_FindAddress(0x400), nullptr);
    LOA_Close();
    GraphicObject bare;
    GraphicObject_Init(&bare, GRO_C_TypeBare);
    bare.l_UseCount = 3;
    // The record is on the stack and of another type, so the release has to check the type before
    // it touches the count, which stays at 3.
    EXPECT_EQ(ParticleGen_Release(&bare), 3) << "another kind's record is ignored";
    GFX_RegisterType7();
    EXPECT_EQ(GFX_gst_Type7Object.pst_Type->l_Type, 7);
    GRO_AddRef(&GFX_gst_Type7Object);
    GRO_Release(&GFX_gst_Type7Object);
    GRO_Release(&GFX_gst_Type7Object);
    EXPECT_EQ(GFX_gst_Type7Object.l_UseCount, 1) << "type 7's release does nothing: the static object is never freed";
}

// The pool hands out blocks of 32 particles, with one bit per block and 32 blocks per word. Block
// turns a particle's address into its block index.
struct ParticlePoolTest : ParticleKit {
    static int Block(const Particle *p) { return int(p - ParticleGen_gst_Pool.pst_Particles) / 32; }
};

TEST_F(ParticlePoolTest, shouldTakeWholeBlocksAndNeverCrossAFullWord) {
    EXPECT_EQ(ParticlePool_Alloc(0), nullptr);
    Particle *two = ParticlePool_Alloc(33);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(Block(two), 0);
    // 33 particles need two blocks, so the two lowest bits are set.
    EXPECT_EQ(ParticleGen_gst_Pool.aul_Used[0], 0x3u);
    // Word 1 full, blocks 30-31 of word 0 free, then word 2: a run of 4 takes word 2's start.
    ParticleGen_gst_Pool.aul_Used[0] = 0x3FFFFFFF;
    ParticleGen_gst_Pool.aul_Used[1] = 0xFFFFFFFF;
    Particle *four = ParticlePool_Alloc(4 * 32);
    ASSERT_NE(four, nullptr);
    // The run cannot use the two free blocks 30 and 31, because the word after them is full. It
    // starts at block 64, the first bit of word 2.
    EXPECT_EQ(Block(four), 64);
    ParticlePool_Clear();
    ParticleGen_gst_Pool.aul_Used[0] = 0x0FFFFFFF;
    Particle *spanning = ParticlePool_Alloc(6 * 32);
    ASSERT_NE(spanning, nullptr);
    // 28 blocks are used, so four are free at the end of word 0. The six-block run takes those and
    // goes on into the empty word 1 for the other two.
    EXPECT_EQ(Block(spanning), 28);
    EXPECT_EQ(ParticleGen_gst_Pool.aul_Used[0], 0xFFFFFFFFu);
    EXPECT_EQ(ParticleGen_gst_Pool.aul_Used[1], 0x3u);
    // The caller passes the particle count again, and it must be the count that was allocated,
    // since it decides which bits are cleared.
    ParticlePool_Free(spanning, 6 * 32);
    EXPECT_EQ(ParticleGen_gst_Pool.aul_Used[0], 0x0FFFFFFFu);
    EXPECT_EQ(ParticleGen_gst_Pool.aul_Used[1], 0u);
    ParticlePool_Free(nullptr, 32);
    std::memset(ParticleGen_gst_Pool.aul_Used, 0xFF, sizeof ParticleGen_gst_Pool.aul_Used);
    EXPECT_EQ(ParticlePool_Alloc(1), nullptr);
}

TEST_F(ParticlePoolTest, shouldGrowInstancesByTwoUpToThirtyThree) {
    ParticleGenerator *g = Generator(4);
    OBJ_tdst_GameObject *object = Holder(g);
    ParticleState *s = State(object);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->l_Capacity, 1);
    EXPECT_EQ(s->l_NumInstances, 1);
    EXPECT_EQ(s->pst_Instances[0].l_Id, 1);
    EXPECT_EQ(s->pst_Instances[0].l_ToEmit, 4);
    EXPECT_EQ(s->pst_Instances[0].st_Matrix.lType, 0u);
    const MATH_tdst_Vector at{1, 2, 3};
    std::vector<int> capacities;
    // The bit is set by hand, so finding it clear after the loop shows that adding an instance
    // took it down.
    object->uc_MiscFlags = 0x08;
    for (int i = 0; i < 32; ++i) {
        // The first instance has id 1, so the added ones get 2 to 33. Capacity goes 1, 3, 5 and on
        // to 33, growing only when full: the second addition fits in the third slot, and the third
        // addition brings 5.
        EXPECT_EQ(ParticleGen_AddInstance(g, object, &at, nullptr, nullptr, nullptr, nullptr), 2 + i);
        capacities.push_back(s->l_Capacity);
    }
    EXPECT_EQ(object->uc_MiscFlags & 0x08, 0) << "an added instance has something to draw";
    EXPECT_EQ(capacities.front(), 3);
    EXPECT_EQ(capacities[2], 5);
    EXPECT_EQ(capacities.back(), 33);
    // All 33 places are taken. The refusal uses up no id, as the next successful addition gets 34.
    EXPECT_EQ(ParticleGen_AddInstance(g, object, &at, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_TRUE(Near(s->pst_Instances[5].st_Matrix.T, at));
    EXPECT_TRUE(s->pst_Instances[5].st_Matrix.lType & MATH_Ci_Translation);
    // Burst mode makes room by removing finished instances.
    g->ul_Flags |= ParticleGen_Flag_Burst;
    // With nothing left to emit and no particles, the instance at index 7 counts as finished, so
    // burst mode can give its place away.
    s->pst_Instances[7].l_ToEmit = 0;
    EXPECT_EQ(ParticleGen_AddInstance(g, object, &at, nullptr, nullptr, nullptr, nullptr), 34);
    EXPECT_EQ(s->l_NumInstances, 33);
    ParticleGen_RemoveInstance(s, 3);
    EXPECT_EQ(s->l_NumInstances, 32);
    // Instances are found by id, not by index: id 3 sits at index 2, and the last one, 34, moves
    // there. Indices and pointers to instances therefore do not stay valid across a removal.
    EXPECT_EQ(s->pst_Instances[2].l_Id, 34) << "the last instance moves into the removed one's place";
    ParticleGen_RemoveInstance(s, 999);
    EXPECT_EQ(s->l_NumInstances, 32);
}

TEST_F(ParticlePoolTest, shouldWrapIdsAndBuildFramesFromAxes) {
    ParticleGenerator *g = Generator(4);
    OBJ_tdst_GameObject *object = Holder(g);
    ParticleGen_gl_NextInstanceId = 0x7FFFFFF;
    const MATH_tdst_Vector at{0, 0, 1}, x{0, 1, 0}, y{-1, 0, 0}, z{0, 0, 1};
    EXPECT_EQ(ParticleGen_AddInstance(g, object, &at, &x, &y, &z, nullptr), 0x7FFFFFF);
    // 0x7FFFFFF is the highest id handed out. The counter then goes back to 2 and not to 1, the id
    // that a fresh first instance carries.
    EXPECT_EQ(ParticleGen_GetNextInstanceId(), 2);
    ParticleState *s = State(object);
    EXPECT_TRUE(Near(Matrix_GetRow(&s->pst_Instances[1].st_Matrix, 0), x));
    EXPECT_TRUE(Near(s->pst_Instances[1].st_LocalMatrix.T, at));
    // A changed stamp rebuilds: one fresh first instance.
    ParticleGen_Trigger(g, -1);
    // The trigger only has to move the generator's stamp; fetching the state notices the
    // difference and rebuilds it, which drops the added instance.
    EXPECT_EQ(State(object)->l_NumInstances, 1);
    ParticleGenerator *empty = Generator(0);
    EXPECT_EQ(ParticleGen_AddInstance(empty, Holder(empty), &at, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(Particle_GetState(VisibleOwner()), nullptr) << "no generator, no state";
}

TEST_F(ParticlePoolTest, shouldRebuildTheTriggerObjectsStateAtOnce) {
    ParticleGenerator *g = Generator(4);
    OBJ_tdst_GameObject *object = Holder(g);
    // The state is read straight from the visual, because Particle_GetState would bring it up to
    // date and hide whether the trigger itself did so.
    auto *s = static_cast<ParticleState *>(KitObjects()[object]->visual.pst_ParticleData);
    ASSERT_EQ(s->l_Stamp, 0) << "built when made";
    s->pst_Instances[0].pst_Particles = ParticlePool_Alloc(4);
    ParticleGen_gpst_TriggerObject = object;
    ParticleGen_Trigger(g, 0);
    EXPECT_EQ(s->l_Stamp, 1);
    EXPECT_EQ(s->pst_Instances[0].pst_Particles, nullptr);
    EXPECT_EQ(ParticleGen_gst_Pool.aul_Used[0], 0u) << "the run went back to the pool";
    // Reinitialising through the general graphic object call has the same effect as a trigger: the
    // stamp moves and the trigger object's state follows at once.
    GRO_Reinit(&g->st_Header);
    EXPECT_EQ(s->l_Stamp, 2);
    ParticleGen_gpst_TriggerObject = nullptr;
    ParticleGen_Trigger(g, 0);
    EXPECT_EQ(s->l_Stamp, 2) << "without a trigger object only the stamp moves";
}

} // namespace
