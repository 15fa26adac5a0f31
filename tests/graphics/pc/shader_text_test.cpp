// The generated vertex-shader texts: the text buffer, the fragments a key
// picks and their order, and that every combination assembles.
#include "shader_keys.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_shader_text.h"
#include "graphics/pc/vertex_shader_mgr.h"
#include "platform/d3d/shader_asm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the text of one key afresh and returns it as a string of its own, so it outlives the
// local buffer. The second argument picks the other fog variant.
std::string Text(uint32_t key, bool invertFog = false) {
    PCShaderText text;
    VertexShaderMgr::BuildText(key, invertFog, text);
    return text.Text();
}

// Positions of the pieces in the text, each after the previous one; -1 when missing.
std::vector<long> Order(const std::string &text, const std::vector<std::string> &pieces) {
    std::vector<long> at;
    size_t from = 0;
    for (const std::string &piece : pieces) {
        size_t found = text.find(piece, from);
        at.push_back(found == std::string::npos ? -1 : long(found));
        // A missing piece does not move the start of the search, so the pieces after it are still
        // looked for: "abc" with a, x, c gives 0, -1, 2, and a failure shows exactly which piece
        // is absent.
        if (found != std::string::npos) from = found + piece.size();
    }
    return at;
}

// One missing or misplaced piece is enough to fail, as a piece that occurs only before its
// predecessor also counts as missing.
bool InOrder(const std::string &text, const std::vector<std::string> &pieces) {
    for (long at : Order(text, pieces))
        if (at < 0) return false;
    return true;
}

// A reservation that needs room adds the wanted size plus 4096 to the capacity. The test follows
// the numbers from an empty buffer to the growth forced by Printf.
TEST(PCShaderTextTest, growsByWholeBlocksAndKeepsItsText) {
    PCShaderText text;
    EXPECT_EQ(text.Reserve(10), 0);
    EXPECT_EQ(text.Capacity(), 10u + 4096u);
    EXPECT_EQ(text.Append("vs_1_1\n"), 0);
    EXPECT_EQ(text.Printf("m4x4 r8, v0, c[%d]\n", 0), 0);
    EXPECT_STREQ(text.Text(), "vs_1_1\nm4x4 r8, v0, c[0]\n");
    // The first line has 7 characters and the second 18; the closing zero is not counted.
    EXPECT_EQ(text.Length(), 25u);
    EXPECT_EQ(text.Reserve(20), 0); // room already: nothing changes
    EXPECT_EQ(text.Capacity(), 4106u);

    // Printf makes room once fewer than 1000 bytes are free.
    std::string filler(3200, ';');
    // The text is now 25 + 3200 = 3225 long in a buffer of 4106, which leaves 881 bytes, just
    // under the limit of 1000.
    text.Append(filler.c_str());
    uint32_t before = text.Capacity();
    text.Printf("%s", "x");
    // Even a single character makes Printf ask for 2000 bytes, because it reserves before it knows
    // the formatted length: 4106 + 2000 + 4096 = 10202.
    EXPECT_EQ(text.Capacity(), before + 2000u + 4096u);
    // Growth must carry over the old text with its end mark; a lost or doubled zero would make
    // these two lengths differ.
    EXPECT_EQ(std::string(text.Text()).size(), text.Length());
    EXPECT_EQ(text.Text()[text.Length() - 1], 'x');
}

TEST(VertexShaderTextTest, transformedOneSetKeyGivesItsFragmentsInOrder) {
    std::string text = Text(0x140000);
    EXPECT_TRUE(InOrder(text, {"vs_1_1\n\n", "dcl_position v0\n", "dcl_texcoord0 v9\n", "m4x4 r8, v0, c[0]\n",
                               "mov oT0, v9\n", "; s_pszFog\n", "oFog", "mov oPos, r8\n"}))
        << text;
    // The searched piece is 14 characters long, so its last occurrence must begin 14 before the
    // end. The fragments in between work on r8, and the output is written once they are done.
    EXPECT_EQ(text.rfind("mov oPos, r8\n\n"), text.size() - 14) << text; // the move is last
    // Inputs and outputs the key does not ask for must stay out, since a declared input needs
    // matching data in the vertex layout.
    for (const char *absent : {"dcl_normal", "dcl_color", "oD0", "s_pszAmbientLight", "a0.x"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in\n" << text;
}

// The position and normal in eye space are computed when slot 0 holds a light. A light in slot 1
// alone gets neither, although its own fragment is still written.
TEST(VertexShaderTextTest, eyeSpaceIsComputedOnlyForAFirstLight) {
    uint32_t lit = 0x140000 | PCKEY_Normals | PCKEY_Lighting;
    std::string onlySecond = Text(lit | KeyLight(1, PCLIGHT_Directional));
    EXPECT_EQ(onlySecond.find("s_pszTransformPosEye"), std::string::npos) << onlySecond;
    EXPECT_EQ(onlySecond.find("s_pszTransformNormalEye"), std::string::npos) << onlySecond;
    // Slot 1 starts at c30, and a directional light reads the direction one register further on,
    // hence c31.
    EXPECT_TRUE(InOrder(onlySecond, {"; s_pszAmbientLight\nmov r2, c[25]\n", "s_pszDirectionalLight", "c31",
                                     "; s_pszOutputDiffuseLighting\nmov oD0, r2\n"}))
        << onlySecond;

    std::string all = Text(lit | KeyLight(0, PCLIGHT_Spot) | KeyLight(1, PCLIGHT_Omni) |
                           KeyLight(2, PCLIGHT_AttenuatedDirectional) | KeyLight(3, PCLIGHT_Directional));
    // The eye-space position in r0 and normal in r1 must come before the lights, which use them.
    // The registers show the step of four per slot: c29 belongs to slot 0, c30 to slot 1, c35 to
    // slot 2 and c39 to slot 3.
    EXPECT_TRUE(InOrder(all, {"; s_pszTransformPosEye\nm4x4 r0, v0, c[4]\n", "; s_pszTransformNormalEye\nm3x3 r1, v2, c[8]",
                              "s_pszSpotLight", "c29", "s_pszOmniLight", "c30", "s_pszAttenuatedDirectionalLight",
                              "c35", "s_pszDirectionalLight", "c39", "mov oD0, r2"}))
        << all;
}

// The colour is still declared as an input with the shadow map on, but the plain copies to oD0 and
// oT0 must go, as they would compete with the shadow fragment's own outputs.
TEST(VertexShaderTextTest, unlitShadowMapWritesTheDiffuseOnlyFromItsFragment) {
    std::string text = Text(0x140000 | PCKEY_VertexColour | PCKEY_ShadowMap);
    EXPECT_NE(text.find("dcl_color0 v3"), std::string::npos);
    EXPECT_EQ(text.find("mov oD0, v3"), std::string::npos) << text;
    size_t shadow = text.find("; s_pszTransformTexShadowMap");
    ASSERT_NE(shadow, std::string::npos) << text;
    // The first oD0 of the whole text is also the first one after the fragment's heading, so
    // nothing writes the diffuse colour earlier.
    EXPECT_EQ(text.find("oD0"), text.find("oD0", shadow)) << text;
    EXPECT_EQ(text.find("mov oT0, v9"), std::string::npos) << text;

    // The same key without the shadow bit brings the plain copy back, which shows that this bit is
    // what removed it.
    std::string coloured = Text(0x140000 | PCKEY_VertexColour);
    EXPECT_NE(coloured.find("mov oD0, v3\n"), std::string::npos) << coloured;
}

TEST(VertexShaderTextTest, inputsFollowTheKeyBits) {
    // Each case pairs a key with the pieces that its bits must produce, in order. Swapped streams
    // exchange v9 and v10 between the first two sets; a key without the transformed bit moves v0
    // straight to r8 instead of multiplying it by the matrix.
    const struct {
        uint32_t key;
        std::vector<std::string> pieces;
    } cases[] = {
        {PCKEY_Transformed | (2u << PCKEY_TextureSetShift) | PCKEY_SwappedStreams,
         {"dcl_position v0", "dcl_texcoord0 v10", "dcl_texcoord1 v9"}},
        {PCKEY_Transformed | (4u << PCKEY_TextureSetShift), {"dcl_texcoord0 v9", "dcl_texcoord1 v10", "dcl_texcoord2 v11", "dcl_texcoord3 v12"}},
        {PCKEY_Transformed | PCKEY_Skinning | PCKEY_Normals, {"dcl_normal v2", "dcl_blendweight v1", "dcl_blendindices v7", "; s_pszSkinning", "c[a0.x + 42]"}},
        {PCKEY_Transformed | PCKEY_PointSprites, {"dcl_psize v4", "; s_pszFog", "; s_pszTransformPosEye", "; s_pszPointSize", "oPts"}},
        {0x140000 | PCKEY_TexTransform, {"dp3 oT0.x, v9.xyw, c[12 + 0]\ndp3 oT0.y, v9.xyw, c[12 + 1]\n"}},
        {0x140000 | PCKEY_Normals | PCKEY_TexGen0 | PCKEY_TexGen1,
         {"; s_pszTexGenChrome\ndp4 oT0.x, v2, c[17]\ndp4 oT0.y, v2, c[17 + 1]\n",
          "; s_pszTexGenChrome\ndp4 oT1.x, v2, c[17]\ndp4 oT1.y, v2, c[17 + 1]\n"}},
        {1u << PCKEY_TextureSetShift, {"dcl_position v0", "mov r8, v0\nmov oPos, r8\n", "mov oT0, v9"}},
    };
    // The whole text is printed on a failure, since the missing piece alone would not tell which
    // fragment took its place.
    for (const auto &c : cases) {
        std::string text = Text(c.key);
        EXPECT_TRUE(InOrder(text, c.pieces)) << std::hex << c.key << ":\n" << text;
    }
    // Skinning and depth push write the position themselves: no final move.
    for (uint32_t key : {PCKEY_Transformed | PCKEY_Skinning | PCKEY_Normals, 0x140000u | PCKEY_DepthPush})
        EXPECT_EQ(Text(key).find("mov oPos, r8\n\n"), std::string::npos) << std::hex << key;
    EXPECT_NE(Text(0x140000, true), Text(0x140000, false)); // the second fog variant
}

// The list has 27 keys, and with both fog variants 54 texts are assembled. This catches errors the
// piece searches cannot see, such as a bad register or too many instructions in a combination.
TEST(VertexShaderTextTest, everyFragmentAssembles) {
    for (bool invert : {false, true}) {
        for (uint32_t key : EveryFragmentKeys()) {
            std::string text = Text(key, invert);
            // The blob and the messages are new for each key, so a failure reports the errors of
            // its own text only.
            std::vector<uint8_t> blob;
            std::string errors;
            EXPECT_TRUE(d3d::AssembleShader(text, blob, errors)) << std::hex << key << "\n" << errors << text;
        }
    }
}

} // namespace
