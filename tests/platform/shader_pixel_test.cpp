// Pixel shaders drawn for real: each text the renderer uses colours a quad and
// the pixel read back must match the colour its slot promises.
#include "shader_device.h"

#include <algorithm>
#include <functional>

namespace {

using namespace shadertest;

// Works on all four channels, alpha included; a case whose alpha follows another rule replaces it
// through WithAlpha().
Rgba operator*(Rgba a, Rgba b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Rgba operator+(Rgba a, Rgba b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
Rgba operator*(float k, Rgba a) { return {k * a.r, k * a.g, k * a.b, k * a.a}; }
// Gives `from` at t = 0 and `to` at t = 1. The assembler's lrp takes its operands the other way
// round: "lrp d, a, x, y" is a * x + (1 - a) * y, hence Lerp(y, x, a) here.
Rgba Lerp(Rgba from, Rgba to, float t) { return (1.0f - t) * from + t * to; }
// Applied where a shader result may leave 0 to 1, because the byte target clamps what it stores.
Rgba Saturate(Rgba a) {
    auto s = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return {s(a.r), s(a.g), s(a.b), s(a.a)};
}
Rgba WithAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }

// What the quad's vertex shader feeds the pixel shaders; texels as their bytes give them back.
struct Inputs {
    // One set of values serves the vertex constants, the textures, the pixel constants and the
    // expected colours, so changing a number moves both sides of the comparison. Texels go through
    // Quantised() because the shader sees 64/255 and not 0.25.
    Rgba diffuse{0.5f, 0.25f, 1.0f, 0.5f};
    Rgba texcoord0{0.3f, 0.6f, 0.9f, 1.0f}; // read as a colour by texcoord t0
    Rgba texel[4] = {Quantised({0.5f, 1.0f, 0.25f, 0.75f}), Quantised({0.25f, 0.5f, 0.75f, 0.5f}),
                     Quantised({1.0f, 0.0f, 0.5f, 0.25f}), Quantised({0.0f, 0.5f, 1.0f, 1.0f})};
    Rgba c[8] = {{0.25f, 0.5f, 0.5f, 0.25f}, {0.25f, 0.25f, 0.25f, 0.25f}, {0.125f, 0.125f, 0.125f, 0.125f},
                 {0.5f, 0.5f, 0.5f, 0.5f}, {}, {}, {}, {0.2f, 0.4f, 0.6f, 0.8f}};
};

// `expected` recomputes on the CPU what `text` should draw, given the same Inputs.
struct PixelCase {
    const char *name;
    const char *text;
    std::function<Rgba(const Inputs &)> expected;
};

// Slots 6 and 7 are written to their contracts: environment blend and water.
const char *kEnvironmentBlend = "ps.1.1\n"
                                "tex t0\n"
                                "tex t1\n"
                                "mul_x2 r0.rgb, t0, v0\n"
                                "mul_x2 r1.rgb, t1, c0\n"
                                "lrp r0.rgb, t0.a, r1, r0\n"
                                "+lrp r0.a, t0.a, t1, t0\n";
// Constants given by def belong to the shader and take precedence over the c0 to c2 that the test
// sets on the device. The chain lays t2 over t3 by t2's alpha, that result over t1 by its own
// alpha, then mixes in 8.5% of v0 and 10% of t0; alpha ends as 1.
const char *kWater = "ps.1.1\n"
                     "def c0, 0, 0, 0, 0.1\n"
                     "def c1, 0, 0, 0, 0.085\n"
                     "def c2, 1, 1, 1, 1\n"
                     "texcoord t0\n"
                     "tex t1\n"
                     "tex t2\n"
                     "tex t3\n"
                     "lrp_sat r1, t2.a, t2, t3\n"
                     "lrp r1, r1.a, r1, t1\n"
                     "lrp r1, c1.a, v0, r1\n"
                     "lrp r0.rgb, c0.a, t0, r1\n"
                     "+mov r0.a, c2.a\n";

const PixelCase kCases[] = {
    {"slot 1 modulate 2x", "ps.1.1\ntex t0\nmul_x2 r0.rgb, v0, t0\n+mul r0.a, v0, t0\n",
     [](const Inputs &in) {
         // Colour is doubled but alpha is not. Before byte rounding, red is 2 * 0.5 * 0.5 = 0.5
         // and alpha is 0.75 * 0.5 = 0.375.
         return WithAlpha(Saturate(2.0f * (in.texel[0] * in.diffuse)), in.texel[0].a * in.diffuse.a);
     }},
    {"slot 2 four taps",
     "ps.1.1\ntex t0\ntex t1\ntex t2\ntex t3\nmul r0, c0, t0\nmad r0, c1, t1, r0\nmad r0, c2, t2, r0\nmad r0, c3, t3, "
     "r0\n",
     [](const Inputs &in) {
         // Red, before byte rounding: 0.25 * 0.5 + 0.25 * 0.25 + 0.125 * 1 + 0.5 * 0 = 0.3125.
         return Saturate(in.c[0] * in.texel[0] + in.c[1] * in.texel[1] + in.c[2] * in.texel[2] +
                         in.c[3] * in.texel[3]);
     }},
    {"slot 3 diffuse colour", "ps.1.1\ntex t0\nmov r0.rgb, v0\nmul r0.a, v0, t0\n",
     [](const Inputs &in) { return WithAlpha(in.diffuse, in.texel[0].a * in.diffuse.a); }},
    {"slot 4 diffuse alpha", "ps.1.1\ntex t0\nmul r0.rgb, t0, v0\nmov r0.a, v0\n",
     [](const Inputs &in) { return WithAlpha(in.texel[0] * in.diffuse, in.diffuse.a); }},
    {"slot 5 texture colour", "ps.1.1\ntex t0\nmov r0, t0\nmov r0.a, v0.a\n",
     [](const Inputs &in) { return WithAlpha(in.texel[0], in.diffuse.a); }},
    {"slot 6 environment blend", kEnvironmentBlend,
     [](const Inputs &in) {
         // The colour mixes two doubled products, while alpha mixes the plain texel alphas by the
         // first one's alpha: 0.75 * 0.5 + 0.25 * 0.75 = 0.5625.
         Rgba base = 2.0f * (in.texel[0] * in.diffuse);
         Rgba env = 2.0f * (in.texel[1] * in.c[0]);
         float a = in.texel[0].a;
         return WithAlpha(Saturate(Lerp(base, env, a)), a * in.texel[1].a + (1.0f - a) * a);
     }},
    {"slot 7 water", kWater,
     [](const Inputs &in) {
         // The saturation mirrors lrp_sat. The alpha of this first mix, about 0.25 * 0.25 + 0.75 *
         // 1 = 0.8125, becomes the weight of the next line, so alpha must be mixed along with the
         // colour.
         Rgba r1 = Saturate(Lerp(in.texel[3], in.texel[2], in.texel[2].a));
         r1 = Lerp(in.texel[1], r1, r1.a);
         r1 = Lerp(r1, in.diffuse, 0.085f);
         return WithAlpha(Saturate(Lerp(r1, in.texcoord0, 0.1f)), 1.0f);
     }},
    {"slot 8 constant colour", "ps.1.1\n; use c7 as a constant color\nmov r0,c7\n",
     [](const Inputs &in) { return in.c[7]; }},
    {"slot 9 glow composite", "ps.1.1\ntex t0\ntex t1\nmul_x2 r0, c0, t0\nmul_x2 r1, c0, t1\nadd r0, r0, r1\n",
     [](const Inputs &in) { return Saturate(2.0f * (in.c[0] * in.texel[0]) + 2.0f * (in.c[0] * in.texel[1])); }},
    // Source modifiers, cnd and the remaining result modifiers.
    {"bias, bx2, complement and negation",
     "ps.1.1\ntex t0\nadd r0, t0_bx2, 1-v0\nadd_d2 r0, r0, -t0_bias\n",
     [](const Inputs &in) {
         // Blue ends near 0.5 * (-0.5 + 0 + 0.25) = -0.125 and reads back as 0. Green reaches 1 +
         // 0.75 = 1.75 in r0 between the two instructions and ends at 0.625, so the case also
         // fails if r0 is clamped to 1 midway.
         Rgba bx2 = 2.0f * in.texel[0] + Rgba{-1, -1, -1, -1};
         Rgba comp = Rgba{1, 1, 1, 1} + -1.0f * in.diffuse;
         Rgba bias = in.texel[0] + Rgba{-0.5f, -0.5f, -0.5f, -0.5f};
         return Saturate(0.5f * (bx2 + comp + -1.0f * bias));
     }},
    {"cnd picks by r0.a", "ps.1.1\ntex t0\nmov r0, t0\ncnd r0, r0.a, c7, v0\n",
     [](const Inputs &in) { return in.texel[0].a > 0.5f ? in.c[7] : in.diffuse; }},
    {"x4 then saturate", "ps.1.1\nmul_x4_sat r0, c2, v0\n",
     [](const Inputs &in) { return Saturate(4.0f * (in.c[2] * in.diffuse)); }},
};

// Outputs come straight from constants: c0 and c1 are the colours, c2 is oT0 and c3 serves oT1 to
// oT3. A test thus changes the pixel shader's inputs without touching the vertices.
std::string QuadVertexText() {
    return "vs_1_1\n"
           "dcl_position v0\n"
           "mov oPos, v0\n"
           "mov oD0, c0\n"
           "mov oD1, c1\n"
           "mov oT0, c2\n"
           "mov oT1, c3\n"
           "mov oT2, c3\n"
           "mov oT3, c3\n";
}

class PixelShaderDraw : public ShaderDeviceTest {
protected:
    // A quad whose v0 is the clip position; colours and coordinates come from constants.
    void UseQuadVertexShader() {
        DeclareFloat4Inputs({{uint8_t(DeclUsage::Position), 0}});
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(m_device->SetVertexShader(VertexShader(QuadVertexText())), OK);
    }
};

// The state is set once and shared by the cases; between draws just the pixel shader changes. A
// shader that cannot be created ends the test, while a wrong colour is recorded and the loop goes
// on.
TEST_F(PixelShaderDraw, everySlotTextGivesItsColour) {
    Inputs in;
    UseQuadVertexShader();
    for (uint32_t stage = 0; stage < 4; ++stage)
        BindTexels(stage, {in.texel[stage]});
    SetVertexConstant(0, in.diffuse);
    SetVertexConstant(1, {0, 0, 0, 0});
    SetVertexConstant(2, in.texcoord0);
    // The middle of the one-texel textures on stages 1 to 3. Stage 0 samples at texcoord0 instead,
    // which lands on its single texel as well.
    SetVertexConstant(3, {0.5f, 0.5f, 0.0f, 1.0f});
    for (uint32_t i = 0; i < 8; ++i)
        SetPixelConstant(i, in.c[i]);
    for (const PixelCase &c : kCases) {
        ASSERT_EQ(m_device->SetPixelShader(PixelShader(c.text)), OK) << c.name;
        EXPECT_TRUE(d3dtest::ColorNear(DrawQuad(), ToColor(c.expected(in)))) << c.name;
    }
}

TEST_F(PixelShaderDraw, projectedFetchDividesByTheFourthComponent) {
    UseQuadVertexShader();
    // Stage 0 holds a red texel left of u = 0.5 and a green one right of it.
    BindTexels(0, {{1, 0, 0, 1}, {0, 1, 0, 1}});
    // The shader stays bound for both draws, so a change of colour can come only from the texture
    // stage flag set in between.
    ASSERT_EQ(m_device->SetPixelShader(PixelShader("ps.1.1\ntex t0\nmov r0, t0\n")), OK);
    // (0.2, 0.5, 0.25, 0.25): plain u = 0.2, projected u = 0.8 (the water shader writes w twice).
    SetVertexConstant(2, {0.2f, 0.5f, 0.25f, 0.25f}); // oT0
    EXPECT_TRUE(d3dtest::ColorNear(DrawQuad(), 0xFFFF0000)) << "plain fetch";
    // The water pass's flags: two coordinates, projected.
    ASSERT_EQ(m_device->SetTextureStageState(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2 | TTFF_PROJECTED), OK);
    // 0.2 / 0.25 = 0.8 lies in the right half, the green texel. The third and fourth components
    // are equal, so dividing by either gives this u.
    EXPECT_TRUE(d3dtest::ColorNear(DrawQuad(), 0xFF00FF00)) << "projected fetch";
}

} // namespace
