// Drawing particle generators on the recording driver: the switched-off
// generator, the depth-sorted path, one simulation per frame, the quads with
// their axes, atlas frames, rotations and phase colours, and mesh particles.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/color.h"
#include "graphics/depth_list.h"
#include "graphics/effects/particle_draw.h"
#include "graphics/effects/particle_emit.h"
#include "tests/graphics/effects/particle_fixture.h"

namespace {

// Checks what ParticleGen_Render hands to the recording driver, using particles written straight
// into the first instance instead of emitted ones. The members build on one another in declaration
// order: the generator, the object holding it, then that object's state. Place fills the next
// slot, Draw renders one frame and returns what was recorded, and the tests compare points,
// colours, uvs and flags. The cached state pointer must be fetched again when a test recreates the
// state.
struct ParticleDraw : ParticleKit {
    ParticleGenerator *g = Generator(8);
    OBJ_tdst_GameObject *object = Holder(g);
    ParticleState *s = State(object);
    ParticleInstance &First() { return s->pst_Instances[0]; }
    Particle &Place(const MATH_tdst_Vector &at, float sizeA, float sizeB, uint32_t flags = 0, float timeLeft = 1.0f,
                    float inverse = 1.0f) {
        ParticleInstance &I = First();
        // The run is allocated on first use, so a test that allocates beforehand keeps its own
        // run. Callers stay within the capacity of 8.
        if (!I.pst_Particles) ParticleGen_AllocParticles(g, s, 0);
        Particle &p = I.pst_Particles[I.uw_NumParticles++];
        p = Particle{};
        p.st_Pos = at;
        p.ul_Flags = flags;
        p.f_SizeA = sizeA;
        p.f_SizeB = sizeB;
        p.f_TimeLeft = timeLeft;
        p.f_InvDuration = inverse;
        return p;
    }
    // One display frame: the frame counter moves on, the generator draws.
    std::vector<ScratchTable> Draw(int frames = 1) {
        ScratchTables().clear();
        // The counter moves once, before the loop, so the renders of one call share a frame:
        // Draw(3) stands for three views.
        ++display->ul_FrameCounter;
        for (int i = 0; i < frames; ++i) ParticleGen_Render(object);
        return ScratchTables();
    }
};

TEST_F(ParticleDraw, shouldDrawNothingWhenSwitchedOff) {
    Place({0, 0, 5}, 1, 1);
    g->ul_Flags &= ~ParticleGen_Flag_On;
    EXPECT_TRUE(Draw().empty());
    EXPECT_EQ(object->uc_MiscFlags & 0x08, 0x08);
    // The final draw yields one table, which shows that the particle outlived both empty draws and
    // that only the switches silenced them.
    g->ul_Flags |= ParticleGen_Flag_On;
    object->uc_DisplaySize = 0;
    EXPECT_TRUE(Draw().empty()) << "a hidden object draws nothing";
    object->uc_DisplaySize = 1;
    EXPECT_EQ(Draw().size(), 1u);
}

TEST_F(ParticleDraw, shouldBuildCameraFacingQuadsWithPhaseColours) {
    g->ul_ColorBirth = 0xFF000000;
    g->ul_ColorLifeStart = 0xFF0000FF;
    g->ul_ColorLifeEnd = 0xFF00FF00;
    g->ul_ColorDeath = 0x00FF0000;
    g->ul_Flags |= ParticleGen_Flag_DeathFade | ParticleGen_Flag_DeathShrink | ParticleGen_Flag_BirthGrow |
                   ParticleGen_Flag_NoSimulation;
    // Halfway through death: the mixed colour keeps its red, green and blue, and only its alpha fades.
    const uint32_t mixed = Color_Lerp(0x00FF0000, 0xFF00FF00, 0.5f);
    const uint32_t halfway = (mixed & 0x00FFFFFF) | (Color_ScaleFast(mixed, 0.5f) & 0xFF000000);
    // Guards the test itself: if scaling left red, green and blue unchanged, the halfway case
    // could not tell an alpha-only fade from a fade of the whole colour.
    ASSERT_NE(halfway & 0x00FFFFFF, Color_ScaleFast(mixed, 0.5f) & 0x00FFFFFF);
    g->af_Params[ParticleGen_SizeAMax] = 1.0f; // sizes per particle
    // The inverse duration is 1 in these cases, so m is both the time left and the fraction of the
    // phase still to run: 1 at its start, 0 at its end.
    struct Case {
        uint32_t phase;
        float m;
        uint32_t colour;
        float size;
    };
    const Case cases[] = {
        {0, 1.0f, 0xFF0000FF, 1.0f},          // life start
        {0, 0.0f, 0xFF00FF00, 1.0f},          // life end
        {Particle_Flag_Birth, 1.0f, 0xFF000000, 0.0f}, // birth start: nothing grown yet
        {Particle_Flag_Death, 1.0f, 0xFF00FF00, 1.0f}, // death start
        {Particle_Flag_Death, 0.5f, halfway, 0.5f}, // half shrunk
    };
    for (const Case &c : cases) {
        // Resetting the count makes Place overwrite slot 0, so each case draws exactly one
        // particle.
        First().uw_NumParticles = 0;
        Place({1, 2, 5}, 2.0f, 1.0f, c.phase, c.m, 1.0f);
        std::vector<ScratchTable> drawn = Draw();
        ASSERT_EQ(drawn.size(), 1u);
        const ScratchTable &t = drawn[0];
        ASSERT_EQ(t.points.size(), 4u);
        // Sizes are half extents. Half shrunk, a is 1 and b is 0.5, so the quad spans x 0 to 2 and
        // y 1.5 to 2.5. At birth start both are 0 and the four points meet at the centre, yet a
        // table is still drawn.
        const float a = 2.0f * c.size, b = 1.0f * c.size;
        const MATH_tdst_Vector corners[4] = {{1 - a, 2 - b, 5}, {1 - a, 2 + b, 5}, {1 + a, 2 + b, 5}, {1 + a, 2 - b, 5}};
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(t.points[i], corners[i])) << c.phase << " " << c.m << " " << i;
        EXPECT_EQ(t.colours, std::vector<uint32_t>(4, c.colour)) << std::hex << c.phase << " " << c.m;
        EXPECT_EQ(t.triangles[0], (ScratchTriangle{{0, 1, 2}, {0, 1, 2}}));
        EXPECT_EQ(t.triangles[1], (ScratchTriangle{{2, 3, 0}, {2, 3, 0}}));
        EXPECT_EQ(t.renderFlags & 0x4000120u, 0u);
        EXPECT_EQ(t.renderFlags & 0x800u, 0x800u);
    }
}

TEST_F(ParticleDraw, shouldKeepConstantSizesThroughThePhases) {
    g->af_Params[ParticleGen_SizeAMin] = g->af_Params[ParticleGen_SizeAMax] = 0.5f;
    g->af_Params[ParticleGen_SizeBMin] = g->af_Params[ParticleGen_SizeBMax] = 0.25f;
    g->ul_Flags |= ParticleGen_Flag_DeathShrink;
    // The three outcomes are told apart by x: -9 or -4.5 would come from the particle's own size,
    // -0.25 from shrinking the constant one, -0.5 is the constant size untouched.
    Place({0, 0, 5}, 9.0f, 9.0f, Particle_Flag_Death, 0.5f, 1.0f);
    std::vector<ScratchTable> drawn = Draw();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(Near(drawn[0].points[0], {-0.5f, -0.25f, 5})) << "the constant size, not the particle's, unshrunk";
    g->ul_Flags |= ParticleGen_Flag_Sorted | ParticleGen_Flag_Square;
    MATH_tdst_Vector a, b;
    EXPECT_FALSE(ParticleGen_SelectAxes(object, g, &First(), display, &a, &b)) << "flag 0x1 sizes each particle";
    g->ul_Flags &= ~ParticleGen_Flag_Sorted;
    EXPECT_TRUE(ParticleGen_SelectAxes(object, g, &First(), display, &a, &b));
    EXPECT_TRUE(Near(b, {0, 0.5f, 0})) << "square: B takes A's size";
    // Axis number 3 selects z and 1 selects x, while the zeros used above gave y for B.
    g->uc_AxisA = 3;
    g->uc_AxisB = 1;
    ParticleGen_SelectAxes(object, g, &First(), display, &a, &b);
    EXPECT_TRUE(Near(a, {0, 0, 0.5f}));
    EXPECT_TRUE(Near(b, {0.5f, 0, 0}));
}

TEST_F(ParticleDraw, shouldShowAtlasFramesAndTurnQuads) {
    g->uc_AtlasColumns = 4;
    g->uc_AtlasRows = 2;
    g->ul_Flags |= ParticleGen_Flag_NoSimulation;
    g->af_Params[ParticleGen_SizeAMax] = 1.0f;
    Particle &p = Place({0, 0, 5}, 1.0f, 2.0f, 5u << Particle_C_FrameShift);
    p.ul_Rotation = 0x40000000; // a quarter turn
    std::vector<ScratchTable> drawn = Draw();
    ASSERT_EQ(drawn.size(), 1u);
    const ScratchTable &t = drawn[0];
    // 4 x 2 frames with four corners each make 32 uvs. Frame 5 starts at 5 x 4 = 20 and lies in
    // column 1, row 1, so U runs from 0.25 to 0.5 and V from 0.5 down to 0.
    ASSERT_EQ(t.uvs.size(), 32u);
    EXPECT_EQ(t.triangles[0], (ScratchTriangle{{0, 1, 2}, {20, 21, 22}}));
    const GEO_tdst_UV &top = t.uvs[20], &bottom = t.uvs[22];
    EXPECT_NEAR(top.fU, 0.25f, 1e-6f);
    EXPECT_NEAR(top.fV, 0.5f, 1e-6f);
    EXPECT_NEAR(bottom.fU, 0.5f, 1e-6f);
    EXPECT_NEAR(bottom.fV, 0.0f, 1e-6f);
    // a1 = (1, 0, 0), a2 = (0, 2, 0) turned: a1' = a2, a2' = -a1.
    EXPECT_TRUE(Near(t.points[0], {0 - 0 + 1, 0 - 2 + 0, 5}));
    EXPECT_TRUE(Near(t.points[2], {0 + 0 - 1, 0 + 2 - 0, 5}));
    // A static particle's corners by its quarter turns.
    First().uw_NumParticles = 0;
    const MATH_tdst_Vector at{0, 0, 5}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    ParticleGen_AddParticleAt(g, object, &at, &x, &y, &z, 0x10);
    drawn = Draw();
    ASSERT_EQ(drawn.size(), 1u);
    // Unturned, the triangles would start at uvs 0 and 2. The flag 0x10 moves each start back by
    // one, modulo 4, to 3 and 1.
    EXPECT_EQ(drawn[0].triangles[0].uv[0], 3);
    EXPECT_EQ(drawn[0].triangles[1].uv[0], 1);
}

TEST_F(ParticleDraw, shouldSimulateOncePerFrameWhateverTheViews) {
    // 60 per second for 1/60 s is one particle, so a simulation per render would leave three. The
    // ten-second life keeps it from being retired during the test.
    g->f_Rate = 60.0f;
    g->af_Params[ParticleGen_LifeMin] = g->af_Params[ParticleGen_LifeMax] = 10.0f;
    TIM_gf_FrameDelta = 1.0f / 60.0f;
    Draw(3);
    EXPECT_EQ(First().uw_NumParticles, 1) << "three views of one frame emit once";
    EXPECT_EQ(s->ul_LastFrame, display->ul_FrameCounter);
    running = 0;
    // Draw advances the frame counter again, so it is the stopped main loop and not the
    // once-per-frame rule that holds emission back.
    Draw();
    EXPECT_EQ(First().uw_NumParticles, 1) << "nothing moves while the main loop stands";
}

TEST_F(ParticleDraw, shouldGoThroughTheDepthListOnce) {
    g->ul_Flags |= ParticleGen_Flag_Sorted;
    Place({0, 0, 5}, 1, 1);
    MatrixStack_Push(&display->st_MatrixStack, &KitObjects()[object]->matrix);
    EXPECT_TRUE(Draw().empty()) << "queued, not drawn";
    MatrixStack_Drop(&display->st_MatrixStack);
    // Draw has cleared the recorder and the pushed matrix is already dropped, so the one table
    // counted next comes from the list.
    DepthList_DrawAll();
    EXPECT_EQ(ScratchTables().size(), 1u) << "drawn once, from the list";
}

TEST_F(ParticleDraw, shouldDrawTheMeshOncePerParticleAndPutItsMatrixBack) {
    OBJ_tdst_GameObject *mesh = Make("mesh", GRO_C_TypeGeometry, 3.0f);
    g->pst_MeshObject = mesh;
    g->ul_Flags |= ParticleGen_Flag_Mesh;
    // The state was built before the mesh flag was set. It is made anew, and s is fetched again
    // because the old pointer is dead.
    ParticleState_Destroy(KitObjects()[object]->visual.pst_ParticleData);
    ParticleState_Create(&KitObjects()[object]->visual);
    s = State(object);
    g->af_Params[ParticleGen_SizeAMax] = 1.0f;
    ParticleGen_AllocParticles(g, s, 0);
    // Place fills only the particle record, so the second rotations, two words for each of the
    // three particles, are zeroed by hand after the allocation.
    First().pul_SecondRotations[0] = First().pul_SecondRotations[1] = 0;
    First().pul_SecondRotations[2] = First().pul_SecondRotations[3] = 0;
    First().pul_SecondRotations[4] = First().pul_SecondRotations[5] = 0;
    Place({1, 0, 5}, 1.0f, 1.0f);
    Place({2, 0, 5}, 0.00001f, 1.0f); // too small to draw
    Place({3, 0, 5}, 2.0f, 1.0f);
    // The mesh object is shared by all the particles, so its matrix is copied first to show that
    // drawing leaves translation and type bits as they were.
    const MATH_tdst_Matrix before = KitObjects()[mesh]->matrix;
    Draw();
    EXPECT_EQ(Rendered(), (std::vector<std::string>{"Render mesh", "Render mesh"}));
    EXPECT_TRUE(Near(KitObjects()[mesh]->matrix.T, before.T));
    EXPECT_EQ(KitObjects()[mesh]->matrix.lType, before.lType);
}

} // namespace
