// Draw modes and the shader-constant mirror on a live device.
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "draw_helpers.h"
#include "support/render_fixture.h"

#include <cmath>

namespace rendertest {
namespace {

using ShaderStateTest = RendererTest;

// Every draw mode from 0 to 11 is set with both buffers at hand, and the key it leaves is read
// back bit by bit. The table is the contract between a mode's vertex layout and the shader inputs:
// mode 10, for instance, must leave a colour, no normals, untransformed positions and four texture
// sets.
TEST_F(ShaderStateTest, drawModesSetTheInputBitsOfTheKey) {
    ASSERT_TRUE(StartRenderer());
    PCVertexBuffer *b0 = g_BufferMgr.CreateVertexBuffer(3, 56, 0);
    PCVertexBuffer *b1 = g_BufferMgr.CreateVertexBuffer(3, 12, 0);
    const struct {
        uint32_t mode;
        bool colour, normals, transformed;
        uint32_t sets;
    } cases[] = {
        {0, true, false, true, 2},  {1, true, false, true, 2},   {2, false, true, true, 1},
        {3, false, true, true, 1},  {4, true, true, true, 1},    {5, true, true, true, 1},
        {6, true, true, true, 1},   {7, true, false, true, 1},   {8, true, false, false, 0},
        {9, true, false, false, 1}, {10, true, false, false, 4}, {11, true, false, true, 0},
    };
    for (const auto &c : cases) {
        // Bones are switched on again before each mode, so the loop can show that mode 3 alone
        // keeps the count of 3 and the skinning bit. Without this line the other modes would pass
        // even if they left old bones in place.
        g_PCShaderState.SetBones(3);
        g_PCStream.SetDrawMode(c.mode, b0, b1);
        uint32_t key = g_PCShaderState.Key();
        EXPECT_EQ(g_PCStream.Mode(), c.mode);
        EXPECT_EQ((key & PCKEY_VertexColour) != 0, c.colour) << c.mode;
        EXPECT_EQ((key & PCKEY_Normals) != 0, c.normals) << c.mode;
        EXPECT_EQ((key & PCKEY_Transformed) != 0, c.transformed) << c.mode;
        EXPECT_EQ((key & PCKEY_TextureSets) >> PCKEY_TextureSetShift, c.sets) << c.mode;
        EXPECT_EQ(g_PCShaderState.BoneCount(), c.mode == 3 ? 3 : 0) << c.mode;
        EXPECT_EQ((key & PCKEY_Skinning) != 0, c.mode == 3) << c.mode;
        EXPECT_NE(g_PCStream.Declaration(c.mode), nullptr) << c.mode;
    }

    // Two-stream modes without their second buffer, and modes past 11, do nothing.
    uint32_t key = g_PCShaderState.Key();
    // A refused call must leave the key and the mode as they were. Mode 4 lacks its second buffer
    // here, mode 2 has no buffer at all, and 12 is one past the table.
    g_PCStream.SetDrawMode(4, b0, nullptr);
    g_PCStream.SetDrawMode(2, nullptr, nullptr);
    g_PCStream.SetDrawMode(12, b0, b1);
    EXPECT_EQ(g_PCShaderState.Key(), key);
    // Mode 11 was the last one the loop set, so it is still the current one after the three
    // refused calls.
    EXPECT_EQ(g_PCStream.Mode(), 11u);
    b0->Release();
    b1->Release();
}

// UploadedRegisters is a running total, so each step notes it before the change and checks the
// difference after the flush.
TEST_F(ShaderStateTest, aWorldMatrixChangeUploadsTwelveRegistersSixteenWithAProjection) {
    ASSERT_TRUE(StartRenderer());
    PCShaderState &state = g_PCShaderState;
    // Whatever the renderer's start left pending goes out first; otherwise it would be counted
    // with the world matrix below.
    state.Flush();
    uint64_t before = state.UploadedRegisters();
    state.SetWorldMatrix(Translation(1, 2, 3));
    state.Flush();
    // Twelve are three blocks of four: the product with the projection in c0..c3, the world matrix
    // in c4..c7 and its inverse in c8..c11.
    EXPECT_EQ(state.UploadedRegisters() - before, 12u);
    before = state.UploadedRegisters();
    d3d::D3DXMATRIX projection{};
    // With row vectors this gives x' = 2x, y' = 3y, z' = z - w and w' = z, simple enough to work
    // out the product by hand.
    projection.m[0][0] = 2, projection.m[1][1] = 3, projection.m[2][2] = 1, projection.m[3][2] = -1,
    projection.m[2][3] = 1;
    state.SetProjection(projection);
    state.Flush();
    // Only the projection was set, yet more than its own four registers go out, because the
    // product in c0..c3 depends on it as well.
    EXPECT_EQ(state.UploadedRegisters() - before, 16u);
    before = state.UploadedRegisters();
    state.Flush();
    EXPECT_EQ(state.UploadedRegisters(), before) << "nothing changed";

    // c0..c3 = transpose(M x P): register r holds column r of the product.
    const float *c0 = state.Register(0), *c2 = state.Register(2), *c3 = state.Register(3);
    // The transpose brings the translation into the fourth component. Column 0 of the product is
    // (2, 0, 0, 2), so c0[3] holds the scaled shift of x.
    EXPECT_FLOAT_EQ(c0[3], 2.0f * 1.0f); // x' = 2 (x + 1)
    EXPECT_FLOAT_EQ(c2[3], 3.0f - 1.0f); // z' = z + 3 - 1
    EXPECT_FLOAT_EQ(c3[2], 1.0f);        // w' = z
    // The inverse keeps its rows, so its translation (-1, -2, -3) fills the last register of the
    // block, c11, instead of the fourth components.
    EXPECT_FLOAT_EQ(state.Register(8 + 3)[0], -1.0f) << "c8..c11: the inverse, not transposed";
    EXPECT_FLOAT_EQ(state.Register(21)[0], 2.0f);
}

// Lighting has to be switched on before lights are set, and the count runs from that switch. Each
// light fills four registers from c26 + 4 * slot: position, direction, colour and then the range
// and cone values.
TEST_F(ShaderStateTest, lightsFillTheirRegistersAndCountSinceLightingWasSwitched) {
    ASSERT_TRUE(StartRenderer());
    PCShaderState &state = g_PCShaderState;
    // A shift along z alone tells positions from directions: the light's z of 3 becomes 13, while
    // its direction must stay unmoved.
    state.SetWorldMatrix(Translation(0, 0, 10));
    state.SetLighting(true, 0xFF0080FFu);
    // The lowest byte of the colour is red: 0xFF0080FF gives FF, 80 and 00 for the first three
    // components, that is 1, 128/255 and 0.
    EXPECT_FLOAT_EQ(state.Register(25)[0], 1.0f);
    EXPECT_FLOAT_EQ(state.Register(25)[1], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(state.Register(25)[2], 0.0f);
    PCLight spot{0xFF00FF00u, {1, 2, 3}, {0, 0, 2}, 1.0f, 5.0f, 0.5f, 0.5f};
    state.SetLight(spot, PCLIGHT_Spot, 0);
    // The kind of light comes from the argument, not from the structure, so one description serves
    // both slots.
    state.SetLight(spot, PCLIGHT_Omni, 1);
    EXPECT_EQ(state.LightCount(), 2);
    EXPECT_EQ(PCKey_LightType(state.Key(), 0), PCLIGHT_Spot);
    EXPECT_EQ(PCKey_LightType(state.Key(), 1), PCLIGHT_Omni);
    EXPECT_FLOAT_EQ(state.Register(26)[2], 13.0f) << "position in eye space";
    EXPECT_FLOAT_EQ(state.Register(27)[2], 1.0f) << "direction normalised";
    EXPECT_FLOAT_EQ(state.Register(28)[1], 1.0f);
    EXPECT_FLOAT_EQ(state.Register(29)[0], 5.0f);
    // This is the reciprocal of the distance over which the light fades: 1 / (5 - 1) = 0.25.
    EXPECT_FLOAT_EQ(state.Register(29)[1], 0.25f);
    // With both cone angles at 0.5 the reciprocal of their difference would divide by zero; the
    // largest finite float stands in for it, so the shader never meets an infinity.
    EXPECT_EQ(state.Register(29)[3], 3.4028235e38f) << "equal cone angles";

    state.SetLighting(false, 0);
    EXPECT_EQ(state.Key() & (PCKEY_Lighting | PCKEY_LightTypes), 0u);
    EXPECT_EQ(state.LightCount(), 0);
    state.SetLight(spot, PCLIGHT_Spot, 0);
    EXPECT_EQ(state.LightCount(), 0) << "ignored while lighting is off";
    // Switching on again starts with no lights, so nothing of the earlier two comes back.
    state.SetLighting(true, 0);
    EXPECT_EQ(state.LightCount(), 0);
}

TEST_F(ShaderStateTest, textureTransformIsClearedOnceAfterAFlush) {
    ASSERT_TRUE(StartRenderer());
    PCShaderState &state = g_PCShaderState;
    const float m[6] = {1, 2, 3, 4, 5, 6};
    state.SetTextureTransform(m);
    // The six values are two rows of a 2 x 2 part followed by the offset: m[4] lands in the third
    // component of c12, and m[2] starts c13. The shader multiplies that third component by the
    // coordinate's w, which makes it a shift.
    EXPECT_FLOAT_EQ(state.Register(12)[2], 5.0f);
    EXPECT_FLOAT_EQ(state.Register(13)[0], 3.0f);
    EXPECT_FLOAT_EQ(state.Register(15)[2], 1.0f);
    // The flush makes the key with the transform the selected one. Only against that can the null
    // below count as a change of shader.
    state.Flush();
    ASSERT_TRUE(state.LastKey() & PCKEY_TexTransform);
    state.SetTextureTransform(nullptr);
    EXPECT_FALSE(state.Key() & PCKEY_TexTransform);
    EXPECT_TRUE(state.Dirty() & PCDIRTY_Shader);
    state.Flush();
    state.SetTextureTransform(nullptr);
    EXPECT_EQ(state.Dirty(), 0u) << "a second null changes nothing";
}

TEST_F(ShaderStateTest, resetKeyKeepsOnlyTheUpperFeatures) {
    ASSERT_TRUE(StartRenderer());
    PCShaderState &state = g_PCShaderState;
    // Features from both parts of the key are switched on first, so that the reset has something
    // to clear and something to keep.
    state.SetBones(4);
    state.SetLighting(true, 0);
    state.SetTexGen(0, true);
    state.SetTexGen(1, true);
    state.SetTexGen(2, true); // ignored
    state.SetSwappedStreams(true);
    state.SetTextureSets(4);
    state.Flush();
    state.ResetKey();
    // Bits 0..15, 21, 22 and 28 go; transformed and one texture set come.
    EXPECT_EQ(state.Key(), PCKEY_TexGen0 | PCKEY_TexGen1 | PCKEY_SwappedStreams | PCKEY_Transformed |
                               (1u << PCKEY_TextureSetShift));
    EXPECT_EQ(state.BoneCount(), 0);
    EXPECT_TRUE(state.Dirty() & PCDIRTY_Shader);
    // After this flush the reset key is the selected one, so resetting again finds no difference
    // and must not ask for another shader.
    state.Flush();
    PCShaderState_ResetKey(); // the kit's entry point: the same reset of the global state
    EXPECT_FALSE(state.Dirty() & PCDIRTY_Shader) << "the same key as selected";
}

TEST_F(ShaderStateTest, bonesStopAtTheMirrorsFiftyAndFoldTheirScale) {
    ASSERT_TRUE(StartRenderer());
    PCShaderState &state = g_PCShaderState;
    // The argument carries the bone count above its three low bits: 63 is cut to the mirror's 50,
    // while 20 fits and passes unchanged.
    EXPECT_EQ(PCShaderState::BoneCapacity(63u << 3), 50u);
    EXPECT_EQ(PCShaderState::BoneCapacity(20u << 3), 20u);
    // Too many bones are refused as a whole rather than cut to 50, and the count stays at 0.
    EXPECT_FALSE(state.SetBones(51));
    EXPECT_EQ(state.BoneCount(), 0);
    EXPECT_TRUE(state.SetBones(50));
    EXPECT_TRUE(state.Key() & PCKEY_Skinning);
    MATH_tdst_Matrix bone;
    Matrix_SetIdentity(&bone);
    bone.T = {7, 8, 9};
    // The scale must be multiplied into the rotation rows, since the palette has no room for it
    // elsewhere: the diagonal becomes 2, while the translation (7, 8, 9) stays unscaled.
    Matrix_SetUniformScale(&bone, 2.0f);
    state.SetBone(49, bone);
    // A bone takes three registers, so bone 49 starts at 42 + 3 * 49 = 189 and ends at 191.
    const float *row0 = state.Register(kBoneRegister + 3 * 49);
    EXPECT_FLOAT_EQ(row0[0], 2.0f);
    EXPECT_FLOAT_EQ(row0[3], 7.0f);
    EXPECT_FLOAT_EQ(state.Register(kBoneRegister + 3 * 49 + 2)[3], 9.0f);
    EXPECT_EQ(state.Register(191)[3], 9.0f) << "the last register of the palette";
    // Valid indices run from 0 to 49. Index 50 would write past the palette's block, so it is
    // refused and logged.
    state.SetBone(50, bone);
    EXPECT_NE(LogText().find("bone 50 refused"), std::string::npos);
    uint64_t before = state.UploadedRegisters();
    state.Flush();
    // The 50 bones alone need 50 * 3 = 150 registers; the comparison is not exact because other
    // pending constants go out in the same flush.
    EXPECT_GE(state.UploadedRegisters() - before, 150u);
}

TEST_F(ShaderStateTest, specialPassesAndCopies) {
    ASSERT_TRUE(StartRenderer());
    PCShaderState &state = g_PCShaderState;
    state.SetPointSprites(true);
    EXPECT_FALSE(state.Key() & PCKEY_PointSprites) << "the device's largest point is below 1024";

    state.SetFog(true, 10.0f, 30.0f, 0.5f);
    // The fourth component is the reciprocal of the fog's depth: 1 / (30 - 10) = 0.05.
    EXPECT_FLOAT_EQ(state.Register(20)[3], 0.05f);
    EXPECT_TRUE(state.Dirty() & PCDIRTY_Fog);
    state.SetDepthPushAmount(0.25f);
    EXPECT_FLOAT_EQ(state.Register(19)[2], 0.25f);
    // Without a shift this is the identity; doubling one entry makes the x plane differ from the y
    // plane.
    d3d::D3DXMATRIX planes = Translation(0, 0, 0);
    planes.m[0][0] = 2;
    state.SetTexGenPlanes(planes);
    // Each plane is scaled by -0.5 and offset by 0.5, which maps -1..1 to 1..0: the doubled x
    // entry gives -0.5 * 2 = -1 and the plain y entry -0.5.
    EXPECT_FLOAT_EQ(state.Register(17)[0], -1.0f);
    EXPECT_FLOAT_EQ(state.Register(18)[1], -0.5f);
    EXPECT_FLOAT_EQ(state.Register(18)[3], 0.5f);

    d3d::D3DXMATRIX shadow = Translation(1, 2, 3);
    state.SetShadowProjection(&shadow);
    EXPECT_TRUE(state.Key() & PCKEY_ShadowMap);
    EXPECT_FALSE(state.Dirty() & PCDIRTY_TexMatrix);
    state.Flush();
    state.SetShadowProjection(nullptr);
    EXPECT_FALSE(state.Key() & PCKEY_ShadowMap);
    EXPECT_TRUE(state.Dirty() & PCDIRTY_TexMatrix) << "the mirror's c12..c15 go back";

    // Register returns an address inside the object, so register 20 of the copy must lie 80 floats
    // after the copy's own start and not in the block of the original.
    PCShaderState saved = state;
    EXPECT_EQ(saved.Register(20), &saved.Register(0)[0] + 20 * 4) << "a copy keeps its own block";
    state.Flush();
    state.SetWorldMatrix(Translation(4, 5, 6));
    state.SetLighting(true, 0xFFFFFFFFu);
    PCShaderState other;
    other.CopyFrom(state);
    EXPECT_EQ(other.Key(), state.Key());
    // Nearly all groups are marked for upload, since the copied constants may differ from what the
    // device holds. The four excluded groups were not pending in the source.
    EXPECT_EQ(other.Dirty(), 0xFFFFFFFFu & ~(PCDIRTY_Bones | PCDIRTY_Lights | PCDIRTY_TexGen | PCDIRTY_PointParams));
    EXPECT_FLOAT_EQ(other.Register(4)[3], 4.0f);
    // The source has 1.0 here from its white ambient colour, so the zero proves that the lighting
    // registers were left out of the copy.
    EXPECT_FLOAT_EQ(other.Register(25)[0], 0.0f) << "without bones only c0..c24";
    EXPECT_TRUE(other.FogOn());
    state.Flush();
    // This copy was taken before lighting was switched on, so its flush runs with another key. The
    // next copy then flushes the lit key again, and CopyFrom, finding that key selected, leaves
    // bit 0 clear.
    saved.Flush();
    PCShaderState same = state;
    same.Flush();
    same.CopyFrom(state);
    EXPECT_EQ(same.Dirty(), 0xFFFFFFFEu & ~(PCDIRTY_Bones | PCDIRTY_Lights | PCDIRTY_TexGen | PCDIRTY_PointParams))
        << "the selected shader already matches";
}

} // namespace
} // namespace rendertest
