// Vertex shaders drawn for real: relative constant addressing places a point,
// and the texts the renderer's generator writes for a table of feature keys
// (fed here by hand, fragment by fragment) assemble, link and compute.
#include "shader_device.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace shadertest;
using Pixels = std::vector<std::pair<int, int>>;

// Paints a covered pixel with c7, which SetUp() makes white so that DrawPoint() counts it as lit.
const char *kConstantPixels = "ps.1.1\nmov r0, c7\n";

class VertexShaderDraw : public ShaderDeviceTest {
protected:
    // The base SetUp() has to run first, as the lines after it use m_device.
    void SetUp() override {
        ShaderDeviceTest::SetUp();
        ASSERT_EQ(m_device->SetPixelShader(PixelShader(kConstantPixels)), OK);
        SetPixelConstant(7, {1, 1, 1, 1});
    }
    // Writes rows into four consecutive registers, for example c4 to c7 for first = 4. m4x4 takes
    // one dot product per register, so row i feeds output component i.
    void Identity(uint32_t first) {
        for (uint32_t i = 0; i < 4; ++i)
            SetVertexConstant(first + i, {i == 0 ? 1.f : 0.f, i == 1 ? 1.f : 0.f, i == 2 ? 1.f : 0.f, i == 3 ? 1.f : 0.f});
    }
};

// A palette of clip positions starts at c42, and the pixel that lights up tells which register the
// shader read. Index 3 reads c45 and lights (5, 2).
TEST_F(VertexShaderDraw, relativeConstantPlacesThePoint) {
    struct Case {
        const char *text;
        float index; // v0.x, moved into a0.x
        Pixels expected;
    };
    const Case cases[] = {
        {"vs_1_1\ndcl_position v0\nmov a0.x, v0.x\nmov oPos, c[a0.x + 42]\n", 3.0f, {{5, 2}}},
        {"vs_1_1\ndcl_position v0\nmov a0.x, v0.x\nmov oPos, c[a0.x + 42]\n", 0.0f, {{1, 9}}},
        {"vs_1_1\ndcl_position v0\nmov a0.x, v0.x\nmov oPos, c[42 + a0.x]\n", 1.0f, {{7, 7}}},
        // Numbers inside the brackets add up, as the generator writes "c[%d + 1]".
        {"vs_1_1\ndcl_position v0\nmov oPos, c[42 + 3]\n", 0.0f, {{5, 2}}},
        // vs_1_1 moves into the address register round down.
        {"vs_1_1\ndcl_position v0\nmov a0.x, v0.x\nmov oPos, c[a0.x + 42]\n", 1.75f, {{7, 7}}},
        {"vs_1_1\ndcl_position v0\nmov a0.x, v0.x\nmov oPos, c[a0.x]\n", 45.0f, {{5, 2}}},
        // Reads outside c0..c191 give 0: a position with w = 0 draws nothing.
        {"vs_1_1\ndcl_position v0\nmov a0.x, v0.x\nmov oPos, c[a0.x + 42]\n", 150.0f, {}},
        {"vs_1_1\ndcl_position v0\nmov a0.x, v0.x\nmov oPos, c[a0.x + 42]\n", -43.0f, {}},
    };
    // A single FLOAT4 input: its x carries the index, so the vertex itself says nothing about
    // where the point lands.
    DeclareFloat4Inputs({{uint8_t(DeclUsage::Position), 0}});
    SetVertexConstant(42, PixelCentre(1, 9));
    SetVertexConstant(43, PixelCentre(7, 7));
    // Catches wrong rounding: 1.75 must go down to c43, pixel (7, 7), whereas rounding to nearest
    // would light (12, 3).
    SetVertexConstant(44, PixelCentre(12, 3));
    SetVertexConstant(45, PixelCentre(5, 2));
    SetVertexConstant(46, PixelCentre(14, 14));
    // The last register holds a visible position on purpose. Index 150 asks for c192, so clamping
    // to c191 instead of returning 0 would light pixel (0, 0) and fail the case.
    SetVertexConstant(191, PixelCentre(0, 0));
    for (const Case &c : cases) {
        ASSERT_EQ(m_device->SetVertexShader(VertexShader(c.text)), OK);
        // DrawPoint() clears first, so a pixel from one case cannot leak into the next.
        EXPECT_EQ(DrawPoint({{c.index, 0, 0, 1}}), c.expected) << c.text << c.index;
    }
}

// Fragments of the renderer's vertex shader generator, written to its contract.
const std::string kHeader = "vs_1_1\n\n";
// Leaves the clip position in r8 without writing oPos; a text using it needs kFinalPos later, or
// kDepthPush, which replaces r8 and writes oPos itself.
const std::string kTransform = "m4x4 r8, v0, c[0]\n";
// For positions already in clip space: it writes oPos at once, so no kFinalPos follows.
const std::string kPassThrough = "mov r8, v0\nmov oPos, r8\n";
const std::string kFinalPos = "mov oPos, r8\n";
// Puts the eye-space position in r0, which Attenuation() and kPointSize read; it must come before
// them.
const std::string kPosEye = "; s_pszTransformPosEye\nm4x4 r0, v0, c[4]\n";
// Leaves the unit eye-space normal in r1 for the light fragments. For a length of 2, dp3 gives 4,
// rsq gives 0.5, and the multiply brings the length to 1.
const std::string kNormalEye =
    "; s_pszTransformNormalEye\nm3x3 r1, v2, c[8]\ndp3 r1.w, r1, r1\nrsq r1.w, r1.w\nmul r1, r1, r1.w\n";
// Starts the sum in r2. The lights add to r2 with mad, so this must precede them and
// kOutputDiffuse must follow them.
const std::string kAmbient = "; s_pszAmbientLight\nmov r2, c[25]\n";
const std::string kOutputDiffuse = "; s_pszOutputDiffuseLighting\nmov oD0, r2\n";
// The swizzle xyw makes a three-component dot product work as a 2D affine transform: with v9.w = 1
// the third component of c12 and c13 is the translation.
const std::string kTexTransform = "dp3 oT0.x, v9.xyw, c[12 + 0]\ndp3 oT0.y, v9.xyw, c[12 + 1]\n";
// c6 is the eye matrix row that gives depth z; c20 holds end in y, density in z and 1 / (end -
// start) in w. With t = (end - z) * c20.w clamped to 0..1, the factor is 1 - (density - density *
// t). For end 1, density 0.8 and z = 0.5, t is 0.5 and the factor 0.6.
const std::string kFogA = "; s_pszFog\n"
                          "dp4 r9.z, v0, c[6]\n"
                          "sub r9.x, c[20].y, r9.z\n"
                          "mul r9.x, r9.x, c[20].w\n"
                          "max r9.x, r9.x, c[16].x\n"
                          "min r9.x, r9.x, c[16].y\n"
                          "mad r9.y, -c[20].z, r9.x, c[20].z\n"
                          "sub oFog, c[16].y, r9.y\n";
// Uses the same t, but the factor is (1 - t) * density, so it grows with depth: 0 at the start,
// 0.4 at t = 0.5 and the full density, 0.8, at the end.
const std::string kFogB = "; s_pszFogInverted\n"
                          "dp4 r9.z, v0, c[6]\n"
                          "sub r9.x, c[20].y, r9.z\n"
                          "mul r9.x, r9.x, c[20].w\n"
                          "max r9.x, r9.x, c[16].x\n"
                          "min r9.x, r9.x, c[16].y\n"
                          "sub r9.y, c[16].y, r9.x\n"
                          "mul oFog, r9.y, c[20].z\n";

// A light occupies four registers from c26 + 4i: position, direction, colour and range. Light 1
// thus has its direction in c31 and its colour in c32. The clamp at zero keeps surfaces facing
// away from subtracting light from r2.
std::string Directional(int i) {
    return "; s_pszDirectionalLight\n"
           "dp3 r9.x, r1, c[" + std::to_string(27 + 4 * i) + "]\n"
           "max r9.x, r9.x, c[16].x\n"
           "mad r2, r9.x, c[" + std::to_string(28 + 4 * i) + "], r2\n";
}

// Distance d from r0 to the light in r10.w, the vector to the light in r9 and
// a = clamp((far - d) / (far - near)) in r10.x.
std::string Attenuation(int i) {
    // The range register holds far in x and 1 / (far - near) in y. With near 2, far 10 and d = 4
    // the result is (10 - 4) * 0.125 = 0.75. Besides r10.x the text leaves 1 / d in r11.w, which
    // Omni() and Spot() use to normalise r9, so neither register may be overwritten in between.
    std::string pos = std::to_string(26 + 4 * i), range = std::to_string(29 + 4 * i);
    return "add r9, c[" + pos + "], -r0\n"
           "dp3 r9.w, r9, r9\n"
           "rsq r11.w, r9.w\n"
           "rcp r10.w, r11.w\n"
           "sub r10.x, c[" + range + "].x, r10.w\n"
           "mul r10.x, r10.x, c[" + range + "].y\n"
           "max r10.x, r10.x, c[16].x\n"
           "min r10.x, r10.x, c[16].y\n";
}

// Takes the angle from the fixed direction, as Directional() does, but scales it by the distance
// factor in r10.x. It needs r0 and r1 in eye space, from kPosEye and kNormalEye.
std::string AttenuatedDirectional(int i) {
    return "; s_pszAttenuatedDirectionalLight\n" + Attenuation(i) +
           "dp3 r11.x, r1, c[" + std::to_string(27 + 4 * i) + "]\n"
           "max r11.x, r11.x, c[16].x\n"
           "min r11.x, r11.x, c[16].y\n"
           "mul r11.x, r11.x, r10.x\n"
           "mad r2, r11.x, c[" + std::to_string(28 + 4 * i) + "], r2\n";
}

// The light direction is not a constant here: r9 * r11.w, both left by Attenuation(), is the unit
// vector from the vertex to the light.
std::string Omni(int i) {
    return "; s_pszOmniLight\n" + Attenuation(i) +
           "mul r9.xyz, r9, r11.w\n"
           "dp3 r11.x, r1, r9\n"
           "max r11.x, r11.x, c[16].x\n"
           "min r11.x, r11.x, c[16].y\n"
           "mul r11.x, r11.x, r10.x\n"
           "mad r2, r11.x, c[" + std::to_string(28 + 4 * i) + "], r2\n";
}

// The cone factor is (r9 . dir - range.z) * range.w clamped to 0..1: with z = 0.5 and w = 2, a
// cosine of 0.75 gives 0.5. The diffuse term uses the same direction constant, so it must point
// towards the light, as r9 does; the opposite sign would clamp both terms to zero.
std::string Spot(int i) {
    std::string dir = std::to_string(27 + 4 * i), range = std::to_string(29 + 4 * i);
    return "; s_pszSpotLight\n" + Attenuation(i) +
           "mul r9.xyz, r9, r11.w\n"
           "dp3 r11.y, r9, c[" + dir + "]\n"
           "sub r11.y, r11.y, c[" + range + "].z\n"
           "mul r11.y, r11.y, c[" + range + "].w\n"
           "max r11.y, r11.y, c[16].x\n"
           "min r11.y, r11.y, c[16].y\n"
           "dp3 r11.x, r1, c[" + dir + "]\n"
           "max r11.x, r11.x, c[16].x\n"
           "min r11.x, r11.x, c[16].y\n"
           "mul r11.x, r11.x, r11.y\n"
           "mul r11.x, r11.x, r10.x\n"
           "mad r2, r11.x, c[" + std::to_string(28 + 4 * i) + "], r2\n";
}

// Three bones picked by v7.xyz (register offsets into the palette at c42),
// weighted by v1.xyz.
const std::string kSkinning = "; s_pszSkinning\n"
                              "mov a0.x, v7.x\n"
                              "mul r9, v1.x, c[a0.x + 42]\n"
                              "mul r10, v1.x, c[a0.x + 43]\n"
                              "mul r11, v1.x, c[a0.x + 44]\n"
                              "mov a0.x, v7.y\n"
                              "mad r9, v1.y, c[a0.x + 42], r9\n"
                              "mad r10, v1.y, c[a0.x + 43], r10\n"
                              "mad r11, v1.y, c[a0.x + 44], r11\n"
                              "mov a0.x, v7.z\n"
                              "mad r9, v1.z, c[a0.x + 42], r9\n"
                              "mad r10, v1.z, c[a0.x + 43], r10\n"
                              "mad r11, v1.z, c[a0.x + 44], r11\n"
                              "dp4 r0.x, v0, r9\n"
                              "dp4 r0.y, v0, r10\n"
                              "dp4 r0.z, v0, r11\n"
                              "mov r0.w, c[16].y\n"
                              "dp3 r3.x, v2, r9\n"
                              "dp3 r3.y, v2, r10\n"
                              "dp3 r3.z, v2, r11\n"
                              "m3x3 r4, r3, c[8]\n"
                              "dp3 r4.w, r4, r4\n"
                              "rsq r4.w, r4.w\n"
                              "mul r1, r4, r4.w\n"
                              "m4x4 r8, r0, c[0]\n"
                              "mov oPos, r8\n"
                              "m4x3 r3, r0, c[4]\n"
                              "mov r0.xyz, r3\n";
// Projects the position through c12 to c15 and keeps oT0.w from going negative. max(z, -z) is the
// absolute value, so oD0 becomes 1 - |z| in every channel: z = -0.25 gives 0.75. Since it writes
// oD0, its key does not also move v3 there.
const std::string kShadowMap = "; s_pszTransformTexShadowMap\n"
                               "dp4 oT0.x, v0, c[12]\n"
                               "dp4 oT0.y, v0, c[13]\n"
                               "dp4 r9.z, v0, c[14]\n"
                               "mov oT0.z, r9.z\n"
                               "dp4 r9.w, v0, c[15]\n"
                               "max oT0.w, r9.w, c[16].x\n"
                               "max r9.z, r9.z, -r9.z\n"
                               "sub oD0, c[16].y, r9.z\n";
// Moves the eye-space position along the ray from the eye by c19.z and projects it with c21 to
// c24. A point 10 units away with c19.z = 0.5 ends 10.5 away. The mad writes xyz only, so w
// reaches the projection unchanged. The result replaces the r8 that kTransform computed.
const std::string kDepthPush = "; s_pszDepthPush\n"
                               "m4x4 r9, v0, c[4]\n"
                               "dp3 r10.w, r9, r9\n"
                               "rsq r10.w, r10.w\n"
                               "mul r10.xyz, r9, r10.w\n"
                               "mad r9.xyz, r10, c[19].z, r9\n"
                               "m4x4 r8, r9, c[21]\n"
                               "mov oPos, r8\n";
// Size falls with eye distance and is capped by c19.x: v4.x = 8 at distance 4 gives 2. It reads
// r0, so kPosEye must come first.
const std::string kPointSize = "; s_pszPointSize\n"
                               "dp3 r9.w, r0, r0\n"
                               "rsq r9.w, r9.w\n"
                               "mul r9.x, v4.x, r9.w\n"
                               "min oPts, r9.x, c[19].x\n";
// Both stages get the same coordinates, from the normal and the registers c17 and c18. dp4 takes
// in v2.w too, so the fourth components of those registers count only when the input supplies a
// non-zero w.
const std::string kChrome = "; s_pszTexGenChrome\ndp4 oT0.x, v2, c[17]\ndp4 oT0.y, v2, c[17 + 1]\n"
                            "; s_pszTexGenChrome\ndp4 oT1.x, v2, c[17]\ndp4 oT1.y, v2, c[17 + 1]\n";
const std::string kWaterBody = "dcl_position v0\n"
                               "dcl_normal v2\n"
                               "dcl_color0 v3\n"
                               "dcl_texcoord0 v9\n"
                               "; specular term 1 - n.z^8\n"
                               "dp3 r9.w, v2, v2\n"
                               "rsq r9.w, r9.w\n"
                               "mul r9.z, v2.z, r9.w\n"
                               "mul r9.z, r9.z, r9.z\n"
                               "mul r9.z, r9.z, r9.z\n"
                               "mul r9.z, r9.z, r9.z\n"
                               "sub oT0, c[16].y, r9.z\n"
                               "mov oD0, c[14]\n"
                               "; I and N in eye space\n"
                               "m4x4 r0, v0, c[4]\n"
                               "dp3 r9.w, r0, r0\n"
                               "rsq r9.w, r9.w\n"
                               "mul r3.xyz, r0, r9.w\n"
                               "m3x3 r1, v2, c[8]\n"
                               "dp3 r9.w, r1, r1\n"
                               "rsq r9.w, r9.w\n"
                               "mul r1.xyz, r1, r9.w\n"
                               "; refraction R = eta I - (eta N.I + sqrt(k)) N\n"
                               "dp3 r4.x, r1, r3\n"
                               "mad r4.y, -r4.x, r4.x, c[16].y\n"
                               "mad r4.z, -c[12].y, r4.y, c[16].y\n"
                               "rsq r4.w, r4.z\n"
                               "rcp r4.w, r4.w\n"
                               "mad r4.w, c[12].x, r4.x, r4.w\n"
                               "mul r5.xyz, r1, r4.w\n"
                               "mad r5.xyz, c[12].x, r3, -r5\n"
                               "dp3 r5.w, r5, r5\n"
                               "rsq r5.w, r5.w\n"
                               "mul r5.xyz, r5, r5.w\n"
                               "; offset o = (R.xy - I.xy) (c12.z, c12.w) (min(depth, 3) + 1)\n"
                               "sub r6.xy, r5, r3\n"
                               "mul r6.xy, r6, c[12].zw\n"
                               "min r7.x, -r0.z, c[13].w\n"
                               "add r7.x, r7.x, c[13].z\n"
                               "mul r6.xy, r6, r7.x\n"
                               "; screen coordinates times w\n"
                               "m4x4 r8, v0, c[0]\n"
                               "mov oPos, r8\n"
                               "mul r9.xy, r8, c[16].z\n"
                               "mad r9.x, r8.w, c[16].z, r9.x\n"
                               "mad r9.y, r8.w, c[16].z, -r9.y\n"
                               "mov r9.zw, r8.w\n"
                               "mov oT1, r9\n"
                               "mov r10, r9\n"
                               "add r10.xy, r9, r6\n"
                               "mov oT2, r10\n"
                               "mad r10.xy, r6, c[16].z, r9\n"
                               "mov oT3, r10\n";

// `name` labels failures and `text` is what gets assembled.
struct KeyText {
    const char *name;
    uint32_t key;
    std::string text;
};

// Tests pick entries by position: 0 and 11 are the two fog variants and 5 is the skinned text, so
// new entries belong at the end. The key cannot serve for lookup, as 0x140000 appears twice.
// Within a text, fragments must keep their order, since they pass results through r0, r1, r2 and
// r8.
std::vector<KeyText> GeneratedTexts() {
    const std::string dclPos = "dcl_position v0\n", dclNormal = "dcl_normal v2\n", dclColour = "dcl_color0 v3\n";
    const std::string dclTex0 = "dcl_texcoord0 v9\n";
    return {
        {"transformed, one texture set", 0x140000,
         kHeader + dclPos + dclTex0 + kTransform + "mov oT0, v9\n" + kFogA + kFinalPos + "\n"},
        {"vertex colour", 0x160000,
         kHeader + dclPos + dclColour + dclTex0 + kTransform + "mov oD0, v3\nmov oT0, v9\n" + kFogA + kFinalPos + "\n"},
        {"pre-transformed", 0x120000,
         kHeader + dclPos + dclColour + dclTex0 + kPassThrough + "mov oD0, v3\nmov oT0, v9\n" + kFogA + "\n"},
        {"four lights of every type, texture transform", 0x1C8000 | 0x1 | 0x2 | (1 << 2) | (2 << 5) | (3 << 8) | (4 << 11),
         kHeader + dclPos + dclNormal + dclTex0 + kTransform + kAmbient + kPosEye + kNormalEye + Directional(0) +
             AttenuatedDirectional(1) + Omni(2) + Spot(3) + kOutputDiffuse + kTexTransform + kFogA + kFinalPos + "\n"},
        {"lit with light 1 only", 0x1C0000 | 0x2 | (1 << 5),
         kHeader + dclPos + dclNormal + dclTex0 + kTransform + kAmbient + Directional(1) + kOutputDiffuse +
             "mov oT0, v9\n" + kFogA + kFinalPos + "\n"},
        {"skinned and lit", 0x1C4000 | 0x2 | (1 << 2),
         kHeader + dclPos + dclNormal + "dcl_blendweight v1\ndcl_blendindices v7\n" + dclTex0 + kSkinning + kAmbient +
             Directional(0) + kOutputDiffuse + "mov oT0, v9\n" + kFogA + "\n"},
        {"shadow map with colour input", 0x10160000,
         kHeader + dclPos + dclColour + dclTex0 + kTransform + kShadowMap + kFogA + kFinalPos + "\n"},
        {"environment generation on two stages", 0x36E0000,
         kHeader + dclPos + dclNormal + dclColour + dclTex0 + "dcl_texcoord1 v10\n" + kTransform +
             "mov oD0, v3\nmov oT0, v9\n" + kChrome + kFogA + kFinalPos + "\n"},
        {"light-data pass, swapped sets", 0x270000,
         kHeader + dclPos + dclColour + "dcl_texcoord0 v10\ndcl_texcoord1 v9\n" + kTransform + "mov oD0, v3\nmov oT0, v9\n" +
             kFogA + kFinalPos + "\n"},
        {"depth push", 0x4160000,
         kHeader + dclPos + dclColour + dclTex0 + kTransform + "mov oD0, v3\nmov oT0, v9\n" + kDepthPush + kFogA + "\n"},
        {"point sprites", 0x8060000,
         kHeader + dclPos + dclColour + "dcl_psize v4\n" + kTransform + "mov oD0, v3\n" + kFogA + kFinalPos + kPosEye +
             kPointSize + "\n"},
        {"inverted fog range", 0x140000,
         kHeader + dclPos + dclTex0 + kTransform + "mov oT0, v9\n" + kFogB + kFinalPos + "\n"},
        {"water", 0x800000, kHeader + kWaterBody + "\n"},
    };
}

// Every input any key declares, as FLOAT4 elements of one vertex.
const std::vector<std::pair<uint8_t, uint8_t>> kAllInputs = {
    {uint8_t(DeclUsage::Position), 0}, {uint8_t(DeclUsage::BlendWeight), 0}, {uint8_t(DeclUsage::Normal), 0},
    {uint8_t(DeclUsage::Color), 0},    {uint8_t(DeclUsage::PSize), 0},       {uint8_t(DeclUsage::BlendIndices), 0},
    {uint8_t(DeclUsage::TexCoord), 0}, {uint8_t(DeclUsage::TexCoord), 1},
};

// Checks that the texts are accepted together with the pixel shader, not what they compute. One
// declaration with all the inputs serves the whole table, even for texts that read just a few of
// them.
TEST_F(VertexShaderDraw, generatedTextsOfAKeyTableAssembleLinkAndDraw) {
    DeclareFloat4Inputs(kAllInputs);
    // One Rgba per element of kAllInputs, in the same order; the two lists must stay the same
    // length.
    std::vector<Rgba> vertex(kAllInputs.size(), Rgba{0, 0, 1, 0});
    vertex[0] = PixelCentre(3, 3);
    for (const KeyText &k : GeneratedTexts()) {
        ASSERT_EQ(m_device->SetVertexShader(VertexShader(k.text)), OK) << k.name;
        // The returned pixels are ignored because this test sets no matrices in the constants.
        DrawPoint(vertex); // a program that does not link fails the draw
    }
}

TEST_F(VertexShaderDraw, transformedKeyPlacesTheVertexAndComputesBothFogVariants) {
    // Kept in a local because FogCase holds references into its strings; taking them from a
    // temporary would leave them dangling.
    std::vector<KeyText> texts = GeneratedTexts();
    struct FogCase {
        const std::string &text;
        float expected;
    };
    // Start 0, end 1, density 0.8 at eye depth 0.5: t = 0.5.
    const FogCase cases[] = {{texts[0].text, 1.0f - (0.8f - 0.8f * 0.5f)}, {texts[11].text, (1.0f - 0.5f) * 0.8f}};
    DeclareFloat4Inputs({{uint8_t(DeclUsage::Position), 0}, {uint8_t(DeclUsage::TexCoord), 0}});
    // The model-view-projection halves x and moves y down by a quarter of the target.
    SetVertexConstant(0, {0.5f, 0, 0, 0});
    // Clip space is 2 high, so 0.5 is a quarter of it; the offset sits in the fourth component and
    // is multiplied by the position's w.
    SetVertexConstant(1, {0, 1, 0, -0.5f});
    SetVertexConstant(2, {0, 0, 1, 0});
    SetVertexConstant(3, {0, 0, 0, 1});
    // With an identity eye matrix, eye depth equals the vertex's z, the 0.5 that PixelCentre()
    // uses by default.
    Identity(4);
    // c16 holds the numbers the fragments use as literals: 0 and 1 as clamp bounds, 0.5 as a half.
    SetVertexConstant(16, {0, 1, 0.5f, 2});
    // In order: start, end, density and 1 / (end - start), which is 1 for this range.
    SetVertexConstant(20, {0, 1, 0.8f, 1});
    Rgba position = PixelCentre(45, 40);
    // Applies the inverse of the matrix in advance, so the point must come back to (45, 40): x
    // goes 0.40625, 0.8125, 0.40625 and y goes -0.25, 0.25, -0.25.
    position.r *= 2.0f;
    position.g += 0.5f;
    for (const FogCase &c : cases) {
        ASSERT_EQ(m_device->SetVertexShader(VertexShader(c.text)), OK);
        // Needed on the second pass, because the first one leaves fog switched on.
        ASSERT_EQ(m_device->SetRenderState(RS_FOGENABLE, 0), OK);
        EXPECT_EQ(DrawPoint({position, {0, 0, 0, 1}}), (Pixels{{45, 40}}));
        // Fog towards black over a white pixel leaves the fog factor.
        ASSERT_EQ(m_device->SetRenderState(RS_FOGENABLE, 1), OK);
        ASSERT_EQ(m_device->SetRenderState(RS_FOGCOLOR, 0xFF000000), OK);
        // The list is ignored here: the second variant's factor is 0.4, below the one-half limit,
        // so its pixel would not be listed although it is drawn.
        DrawPoint({position, {0, 0, 0, 1}});
        EXPECT_TRUE(d3dtest::ColorNear(PixelAt(45, 40), ToColor({c.expected, c.expected, c.expected, 1.0f})));
    }
}

TEST_F(VertexShaderDraw, skinnedKeyBlendsTheBonesPickedByTheIndices) {
    DeclareFloat4Inputs(kAllInputs);
    // Entry 5 of the table is the skinned and lit text.
    ASSERT_EQ(m_device->SetVertexShader(VertexShader(GeneratedTexts()[5].text)), OK);
    // Identity for the projection (c0), eye (c4) and normal (c8) matrices, so the blended position
    // reaches clip space unchanged.
    Identity(0);
    Identity(4);
    Identity(8);
    SetVertexConstant(16, {0, 1, 0.5f, 2});
    // Palette: bone 0 far away, bone 1 (offset 3) and bone 2 (offset 6) translate.
    auto bone = [&](uint32_t offset, float tx, float ty) {
        // A bone is three rows of four, hence palette offsets in steps of 3: offset 3 fills c45 to
        // c47. The translation is in the fourth component and takes effect because the position's
        // w is 1.
        SetVertexConstant(42 + offset, {1, 0, 0, tx});
        SetVertexConstant(43 + offset, {0, 1, 0, ty});
        SetVertexConstant(44 + offset, {0, 0, 1, 0});
    };
    // The third index is 0 and so picks this bone, but with weight 0. Its large translation would
    // throw the point off the target if a wrong index or weight let it count.
    bone(0, 5.0f, 5.0f);
    bone(3, 0.5f, -0.5f);
    bone(6, 0.125f, -0.375f);
    std::vector<Rgba> vertex(kAllInputs.size(), Rgba{0, 0, 0, 0});
    vertex[0] = {0, 0, 0.5f, 1};       // position
    // The weights add up to 1; otherwise the blended z, and the share of each translation, would
    // be scaled.
    vertex[1] = {0.5f, 0.5f, 0, 0};    // weights
    // Must not be zero, since the skinning text divides by the length of the transformed normal.
    vertex[2] = {0, 0, 1, 0};          // normal
    // These are register offsets and not bone numbers: 3 selects bone 1 and 6 selects bone 2.
    vertex[5] = {3.0f, 6.0f, 0, 0};    // palette offsets
    // Half of each translation: (0.3125, -0.4375) is the centre of pixel (42, 46).
    EXPECT_EQ(DrawPoint(vertex), (Pixels{{42, 46}}));
}

} // namespace
