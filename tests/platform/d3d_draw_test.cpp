// Pixels drawn through the device: texture formats, the half-pixel
// convention of pre-transformed quads, and a table of pipeline states.
#include "d3d_fixture.h"

#include <cstring>
#include <tuple>

namespace d3dtest {

namespace {

// Draws rectangles over the back buffer and compares the pixels read back with colours worked out
// beforehand. The first test stretches an 8 x 8 image of four solid quadrants over the target for
// each texture format, the second checks coverage and sampling positions, and the third runs a
// table whose rows hold the states to change and the one colour that must result. Rows of a test
// share one device, so each loop unbinds and releases its texture, and the state table also puts
// back the states it changed, or a row would inherit settings from the one before.
struct FormatCase {
    const char *name;
    Format format;
    uint32_t width, height;
    std::vector<uint8_t> bytes;
    Color expected[4]; // top-left, top-right, bottom-left, bottom-right
};

// Texels are laid out row by row and copied out as raw words in the host's byte order, with no
// padding between rows: 128 bytes for a 16-bit T, 256 for a 32-bit one.
template <class T> std::vector<uint8_t> Quadrants8x8(T tl, T tr, T bl, T br) {
    std::vector<T> pixels(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pixels[y * 8 + x] = y < 4 ? (x < 4 ? tl : tr) : (x < 4 ? bl : br);
    std::vector<uint8_t> bytes(pixels.size() * sizeof(T));
    std::memcpy(bytes.data(), pixels.data(), bytes.size());
    return bytes;
}

// One 4 x 4 colour block of a single 5:6:5 colour (index 0 everywhere).
void ColorBlock(std::vector<uint8_t> &out, uint16_t color) {
    out.push_back(uint8_t(color));
    out.push_back(uint8_t(color >> 8));
    // The other six bytes are the second endpoint (2) and the sixteen 2-bit indices (4). Index 0
    // selects the first endpoint whichever way the two endpoints compare, so the block is solid
    // and 8 bytes long.
    out.resize(out.size() + 6, 0);
}

// An 8 x 8 DXT image of four solid blocks; `alpha` writes each block's alpha part.
template <class AlphaFn> std::vector<uint8_t> DxtQuadrants(const uint16_t colors[4], AlphaFn alpha) {
    std::vector<uint8_t> out;
    for (int i = 0; i < 4; ++i) {
        // Alpha goes first because DXT3 and DXT5 store 8 alpha bytes ahead of the 8 colour bytes,
        // 4 x 16 = 64 in all; a callback that writes nothing leaves DXT1's 4 x 8 = 32.
        alpha(out);
        ColorBlock(out, colors[i]);
    }
    return out;
}

const uint16_t kBlockColors[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};

} // namespace

TEST_F(DeviceTest, TexturedQuadPerFormat) {
    // The rows differ in how alpha is supplied: X8R8G8B8 holds 00 there but must read as FF,
    // A1R5G5B5's 0x7FFF has its top bit clear and so expects alpha 00, and DXT3's 4-bit value 8
    // widens to 8 x 17 = 0x88.
    std::vector<FormatCase> cases = {
        {"A8R8G8B8", FMT_A8R8G8B8, 8, 8, Quadrants8x8<uint32_t>(0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF),
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF}},
        {"X8R8G8B8", FMT_X8R8G8B8, 8, 8, Quadrants8x8<uint32_t>(0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF),
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}},
        {"R5G6B5", FMT_R5G6B5, 8, 8, Quadrants8x8<uint16_t>(0xF800, 0x07E0, 0x001F, 0xFFFF),
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}},
        {"A1R5G5B5", FMT_A1R5G5B5, 8, 8, Quadrants8x8<uint16_t>(0xFC00, 0x83E0, 0x801F, 0x7FFF),
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF}},
        {"DXT1", FMT_DXT1, 8, 8, DxtQuadrants(kBlockColors, [](std::vector<uint8_t> &) {}),
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}},
        {"DXT3", FMT_DXT3, 8, 8,
         DxtQuadrants(kBlockColors, [](std::vector<uint8_t> &o) { o.insert(o.end(), 8, uint8_t(0x88)); }),
         {0x88FF0000, 0x8800FF00, 0x880000FF, 0x88FFFFFF}},
        {"DXT5", FMT_DXT5, 8, 8,
         DxtQuadrants(kBlockColors,
                      [](std::vector<uint8_t> &o) {
                          uint8_t a[8] = {0x40, 0x00, 0, 0, 0, 0, 0, 0}; // every index 0: alpha0
                          o.insert(o.end(), a, a + 8);
                      }),
         {0x40FF0000, 0x4000FF00, 0x400000FF, 0x40FFFFFF}},
    };
    // Passes the texel through alone, alpha included, so the quad's white diffuse plays no part in
    // the result.
    m_device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    m_device->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(c.name);
        Texture *texture = MakeTexture(c.format, c.width, c.height, c.bytes.data(), c.bytes.size());
        // MakeTexture only records its failures, so the test has to stop itself before going on
        // with a null texture.
        ASSERT_NE(texture, nullptr);
        m_device->SetTexture(0, texture);
        // A colour that no row expects, so a quad that was not drawn cannot pass.
        m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF123456, 1.0f, 0);
        DrawRect(0, 0, kSize, kSize, 0xFFFFFFFF);
        std::vector<Color> p = ReadBack();
        // Each texel covers 8 x 8 pixels: pixel 16 falls in texel 2 and pixel 48 in texel 6, well
        // away from the quadrant borders at pixel 32.
        EXPECT_TRUE(ColorNear(p[16 * kSize + 16], c.expected[0], 1));
        EXPECT_TRUE(ColorNear(p[16 * kSize + 48], c.expected[1], 1));
        EXPECT_TRUE(ColorNear(p[48 * kSize + 16], c.expected[2], 1));
        EXPECT_TRUE(ColorNear(p[48 * kSize + 48], c.expected[3], 1));
        m_device->SetTexture(0, nullptr);
        texture->Release();
    }
}

// Corners at -0.5 and size - 0.5 cover every pixel exactly once, and texel
// centres land on pixel centres: even linear filtering returns each texel.
TEST_F(DeviceTest, PretransformedRectangleAtMinusHalfCoversEveryPixelOnce) {
    m_device->Clear(0, nullptr, CLEAR_TARGET, 0x00000000, 1.0f, 0);
    // Adding source to destination counts how often a pixel is drawn: starting from zero, one hit
    // gives 0x20 in every channel, a gap leaves 0x00 and a double hit on the shared diagonal gives
    // 0x40.
    m_device->SetRenderState(RS_ALPHABLENDENABLE, 1);
    m_device->SetRenderState(RS_SRCBLEND, BLEND_ONE);
    m_device->SetRenderState(RS_DESTBLEND, BLEND_ONE);
    m_device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    m_device->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG2);
    DrawRect(0, 0, kSize, kSize, 0x20202020);
    std::vector<Color> p = ReadBack();
    int wrong = 0;
    for (Color c : p) wrong += c != 0x20202020;
    EXPECT_EQ(wrong, 0);

    // Each texel encodes its own position: red is 4x and green 4y, at most 252, so (5, 3) is
    // 0xFF140C80. Neighbours differ by 4, so even a half-texel shift changes a channel by 2, more
    // than the 1 allowed below.
    std::vector<uint32_t> texels(kSize * kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) texels[y * kSize + x] = 0xFF000000 | (x * 4) << 16 | (y * 4) << 8 | 0x80;
    Texture *texture = MakeTexture(FMT_A8R8G8B8, kSize, kSize, texels.data(), texels.size() * 4);
    // Left on, blending would add the texture to the 0x20202020 still in the target.
    m_device->SetRenderState(RS_ALPHABLENDENABLE, 0);
    m_device->SetTexture(0, texture);
    // Pixel 5 samples at (5 + 0.5) / 64 of the width, which is 5.5 in texels and the centre of
    // texel 5, so that texel gets the whole linear weight. Sampling at 5.0 would average texels 4
    // and 5 and give red 18 instead of 20. Both filters are set because a 1:1 scale sits on the
    // border between them.
    m_device->SetSamplerState(0, SAMP_MINFILTER, TEXF_LINEAR);
    m_device->SetSamplerState(0, SAMP_MAGFILTER, TEXF_LINEAR);
    m_device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    m_device->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    DrawRect(0, 0, kSize, kSize, 0xFFFFFFFF);
    p = ReadBack();
    wrong = 0;
    for (uint32_t i = 0; i < p.size(); ++i) wrong += !ColorNear(p[i], texels[i], 1);
    EXPECT_EQ(wrong, 0);
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

namespace {

using RS = std::pair<RenderState, uint32_t>;
using TS = std::tuple<uint32_t, TextureStageState, uint32_t>;

// Rows are filled by position, so a new field belongs after the others and needs a default. dest
// is the clear colour and texel the whole of a 1 x 1 texture. The default specular has alpha 0xFF,
// which as a vertex fog factor means no fog.
struct StateCase {
    const char *name;
    std::vector<RS> renderStates;
    std::vector<TS> stageStates;
    Color diffuse, texel, dest, expected;
    Color specular = 0xFFFFFFFF;
    float z = 0.0f;
    bool texture = true;
};

// Render states are 32-bit words, so float-valued ones such as the fog range travel as their bit
// pattern: 1.0f becomes 0x3F800000, where a plain conversion would pass 1.
uint32_t F(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Colour and alpha of stage 0 both use `op` on (texture, diffuse).
std::vector<TS> Op(TextureOp op) {
    return {{0, TSS_COLOROP, op}, {0, TSS_ALPHAOP, op}, {0, TSS_COLORARG1, TA_TEXTURE}, {0, TSS_COLORARG2, TA_DIFFUSE},
            {0, TSS_ALPHAARG1, TA_TEXTURE}, {0, TSS_ALPHAARG2, TA_DIFFUSE}};
}
// Lets the vertex colour through untouched, so the blending, alpha test and fog rows start from a
// known source colour even though a texture is bound.
const std::vector<TS> kDiffuse = {{0, TSS_COLOROP, TOP_SELECTARG2}, {0, TSS_ALPHAOP, TOP_SELECTARG2},
                                  {0, TSS_COLORARG2, TA_DIFFUSE}, {0, TSS_ALPHAARG2, TA_DIFFUSE}};
std::vector<RS> Blend(uint32_t src, uint32_t dst, uint32_t op = BLENDOP_ADD) {
    return {{RS_ALPHABLENDENABLE, 1}, {RS_SRCBLEND, src}, {RS_DESTBLEND, dst}, {RS_BLENDOP, op}};
}
// The comparing rows use diffuse alphas of 0x7F, 0x80 and 0x81 around this reference, so a
// comparison that is one step off gives the wrong colour.
std::vector<RS> AlphaTest(Cmp func) { return {{RS_ALPHATESTENABLE, 1}, {RS_ALPHAFUNC, func}, {RS_ALPHAREF, 0x80}}; }

// T = texel, D = diffuse, F = texture factor of the stage cases.
constexpr Color T = 0x80FF8040, D = 0x40408000, TF = 0x40404040;

// Expected colours treat channels as fractions of 255. In modulate, alpha is 0x80 x 0x40 / 255 =
// 32 = 0x20. addsigned subtracts a half, so red is 255 + 64 - 127.5, about 0xC0, while blue, 64 +
// 0 - 127.5, clamps to 0. blenddiffusealpha, blendfactoralpha and lerp share the result 0x50708010
// because the weight is 0x40 in all three.
std::vector<StateCase> Cases() {
    // Alpha is blended with the same factors as colour: in the first row it becomes 128 x 0.502 +
    // 255 x 0.498 = 191 = 0xBF. The fog rows mix a red vertex with green fog: specular alpha 0x40
    // keeps 64 of red, linear fog at z 0.25 keeps (1 - 0.25) / (1 - 0) = 0.75 of it, and
    // exponential fog at z 0.5 with density 2 keeps e^-1 = 0.368, which is 94 = 0x5E.
    std::vector<StateCase> c = {
        // Blending: (source = diffuse) against the cleared destination.
        {"blend srcalpha invsrcalpha", Blend(BLEND_SRCALPHA, BLEND_INVSRCALPHA), kDiffuse, 0x80FF0000, 0, 0xFF0000FF, 0xBF80007F},
        {"blend one one", Blend(BLEND_ONE, BLEND_ONE), kDiffuse, 0xFF404040, 0, 0xFF102030, 0xFF506070},
        {"blend zero srccolor", Blend(BLEND_ZERO, BLEND_SRCCOLOR), kDiffuse, 0xFF808080, 0, 0xFFFF4020, 0xFF802010},
        {"blend destcolor zero", Blend(BLEND_DESTCOLOR, BLEND_ZERO), kDiffuse, 0xFF808080, 0, 0xFFFF4020, 0xFF802010},
        {"blend zero invsrccolor", Blend(BLEND_ZERO, BLEND_INVSRCCOLOR), kDiffuse, 0xFF404040, 0, 0xFFFFFFFF, 0x00BFBFBF},
        {"blend destalpha one", Blend(BLEND_DESTALPHA, BLEND_ONE), kDiffuse, 0xFF404040, 0, 0x80102030, 0xFF304050},
        {"blend invdestalpha zero", Blend(BLEND_INVDESTALPHA, BLEND_ZERO), kDiffuse, 0xFF808080, 0, 0x80102030, 0x7F404040},
        {"blend one zero (mode 0)", Blend(BLEND_ONE, BLEND_ZERO), kDiffuse, 0x11223344, 0, 0xFFFFFFFF, 0x11223344},
        {"blend revsubtract", Blend(BLEND_ONE, BLEND_ONE, BLENDOP_REVSUBTRACT), kDiffuse, 0xFF204060, 0, 0xFF808080, 0x00604020},
        {"blend min", Blend(BLEND_ONE, BLEND_ONE, BLENDOP_MIN), kDiffuse, 0xFF204060, 0, 0xFF608020, 0xFF204020},
        {"blend max", Blend(BLEND_ONE, BLEND_ONE, BLENDOP_MAX), kDiffuse, 0xFF204060, 0, 0xFF608020, 0xFF608060},
        {"blend disabled keeps factors unused", {{RS_ALPHABLENDENABLE, 0}, {RS_SRCBLEND, BLEND_ZERO}}, kDiffuse, 0xFF204060, 0, 0xFF608020, 0xFF204060},
        // Alpha test against reference 0x80: pass draws the diffuse, fail keeps blue.
        {"alpha less pass", AlphaTest(CMP_LESS), kDiffuse, 0x7F00FF00, 0, 0xFF0000FF, 0x7F00FF00},
        {"alpha less fail", AlphaTest(CMP_LESS), kDiffuse, 0x8000FF00, 0, 0xFF0000FF, 0xFF0000FF},
        {"alpha equal pass", AlphaTest(CMP_EQUAL), kDiffuse, 0x8000FF00, 0, 0xFF0000FF, 0x8000FF00},
        {"alpha equal fail", AlphaTest(CMP_EQUAL), kDiffuse, 0x8100FF00, 0, 0xFF0000FF, 0xFF0000FF},
        {"alpha lessequal pass", AlphaTest(CMP_LESSEQUAL), kDiffuse, 0x8000FF00, 0, 0xFF0000FF, 0x8000FF00},
        {"alpha lessequal fail", AlphaTest(CMP_LESSEQUAL), kDiffuse, 0x8100FF00, 0, 0xFF0000FF, 0xFF0000FF},
        {"alpha greater pass", AlphaTest(CMP_GREATER), kDiffuse, 0x8100FF00, 0, 0xFF0000FF, 0x8100FF00},
        {"alpha greater fail", AlphaTest(CMP_GREATER), kDiffuse, 0x8000FF00, 0, 0xFF0000FF, 0xFF0000FF},
        {"alpha notequal pass", AlphaTest(CMP_NOTEQUAL), kDiffuse, 0x7F00FF00, 0, 0xFF0000FF, 0x7F00FF00},
        {"alpha notequal fail", AlphaTest(CMP_NOTEQUAL), kDiffuse, 0x8000FF00, 0, 0xFF0000FF, 0xFF0000FF},
        {"alpha greaterequal pass", AlphaTest(CMP_GREATEREQUAL), kDiffuse, 0x8000FF00, 0, 0xFF0000FF, 0x8000FF00},
        {"alpha greaterequal fail", AlphaTest(CMP_GREATEREQUAL), kDiffuse, 0x7F00FF00, 0, 0xFF0000FF, 0xFF0000FF},
        {"alpha always", AlphaTest(CMP_ALWAYS), kDiffuse, 0x0000FF00, 0, 0xFF0000FF, 0x0000FF00},
        {"alpha never", AlphaTest(CMP_NEVER), kDiffuse, 0xFF00FF00, 0, 0xFF0000FF, 0xFF0000FF},
        {"alpha test off", {{RS_ALPHATESTENABLE, 0}, {RS_ALPHAFUNC, CMP_NEVER}}, kDiffuse, 0x0000FF00, 0, 0xFF0000FF, 0x0000FF00},
        // Texture-stage operations on (texture, diffuse).
        {"selectarg1", {}, Op(TOP_SELECTARG1), D, T, 0, 0x80FF8040},
        {"selectarg2", {}, Op(TOP_SELECTARG2), D, T, 0, 0x40408000},
        {"modulate", {}, Op(TOP_MODULATE), D, T, 0, 0x20404000},
        {"modulate2x", {}, Op(TOP_MODULATE2X), D, T, 0, 0x40808000},
        {"modulate4x", {}, Op(TOP_MODULATE4X), D, T, 0, 0x80FFFF00},
        {"add", {}, Op(TOP_ADD), D, T, 0, 0xC0FFFF40},
        {"addsigned", {}, Op(TOP_ADDSIGNED), D, T, 0, 0x40C08000},
        {"addsigned2x", {}, Op(TOP_ADDSIGNED2X), D, T, 0, 0x81FFFF00},
        {"subtract", {}, Op(TOP_SUBTRACT), D, T, 0, 0x40BF0040},
        {"addsmooth", {}, Op(TOP_ADDSMOOTH), D, T, 0, 0xA0FFC040},
        {"blenddiffusealpha", {}, Op(TOP_BLENDDIFFUSEALPHA), D, T, 0, 0x50708010},
        {"blendtexturealpha", {}, Op(TOP_BLENDTEXTUREALPHA), D, T, 0, 0x60A08020},
        {"blendfactoralpha", {{RS_TEXTUREFACTOR, TF}}, Op(TOP_BLENDFACTORALPHA), D, T, 0, 0x50708010},
        {"multiplyadd", {{RS_TEXTUREFACTOR, TF}},
         [] { auto s = Op(TOP_MULTIPLYADD); s.push_back({0, TSS_COLORARG0, TA_TFACTOR}); s.push_back({0, TSS_ALPHAARG0, TA_TFACTOR}); return s; }(),
         D, T, 0, 0x60808040},
        {"lerp", {{RS_TEXTUREFACTOR, TF}},
         [] { auto s = Op(TOP_LERP); s.push_back({0, TSS_COLORARG0, TA_TFACTOR}); s.push_back({0, TSS_ALPHAARG0, TA_TFACTOR}); return s; }(),
         D, T, 0, 0x50708010},
        {"dotproduct3", {}, {{0, TSS_COLOROP, TOP_DOTPRODUCT3}, {0, TSS_COLORARG1, TA_TEXTURE}, {0, TSS_COLORARG2, TA_TEXTURE}}, D, T, 0, 0xFFFFFFFF},
        {"modulatealpha_addcolor", {},
         {{0, TSS_COLOROP, TOP_MODULATEALPHA_ADDCOLOR}, {0, TSS_COLORARG1, TA_TEXTURE}, {0, TSS_COLORARG2, TA_DIFFUSE},
          {0, TSS_ALPHAOP, TOP_MODULATE}, {0, TSS_ALPHAARG1, TA_TEXTURE}, {0, TSS_ALPHAARG2, TA_DIFFUSE}},
         D, T, 0, 0x20FFC040},
        // Argument modifiers and sources.
        {"complement", {},
         {{0, TSS_COLOROP, TOP_SELECTARG1}, {0, TSS_COLORARG1, TA_TEXTURE | TA_COMPLEMENT}, {0, TSS_ALPHAOP, TOP_SELECTARG1},
          {0, TSS_ALPHAARG1, TA_TEXTURE | TA_COMPLEMENT}},
         D, T, 0, 0x7F007FBF},
        {"alphareplicate", {},
         {{0, TSS_COLOROP, TOP_SELECTARG1}, {0, TSS_COLORARG1, TA_TEXTURE | TA_ALPHAREPLICATE}, {0, TSS_ALPHAOP, TOP_SELECTARG1},
          {0, TSS_ALPHAARG1, TA_TEXTURE}},
         D, T, 0, 0x80808080},
        {"texture factor argument", {{RS_TEXTUREFACTOR, 0x12345678}},
         {{0, TSS_COLOROP, TOP_SELECTARG2}, {0, TSS_COLORARG2, TA_TFACTOR}, {0, TSS_ALPHAOP, TOP_SELECTARG2}, {0, TSS_ALPHAARG2, TA_TFACTOR}},
         D, T, 0, 0x12345678},
        {"missing texture reads white", {}, Op(TOP_SELECTARG1), D, T, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0.0f, false},
        {"temp register and current", {},
         {{0, TSS_COLOROP, TOP_SELECTARG1}, {0, TSS_COLORARG1, TA_TEXTURE}, {0, TSS_ALPHAOP, TOP_SELECTARG1},
          {0, TSS_ALPHAARG1, TA_TEXTURE}, {0, TSS_RESULTARG, TA_TEMP},
          {1, TSS_COLOROP, TOP_ADD}, {1, TSS_COLORARG1, TA_CURRENT}, {1, TSS_COLORARG2, TA_TEMP},
          {1, TSS_ALPHAOP, TOP_ADD}, {1, TSS_ALPHAARG1, TA_CURRENT}, {1, TSS_ALPHAARG2, TA_TEMP}},
         D, T, 0, 0xC0FFFF40},
        {"specular added", {{RS_SPECULARENABLE, 1}}, kDiffuse, D, T, 0, 0x4060C060, 0xFF204060},
        {"colour writes alpha only", {{RS_COLORWRITEENABLE, COLORWRITE_ALPHA}}, kDiffuse, D, T, 0xFF0000FF, 0x400000FF},
        {"colour writes rgb only", {{RS_COLORWRITEENABLE, 7}}, kDiffuse, D, T, 0xFF0000FF, 0xFF408000},
        // Fog: vertex fog from the specular alpha of pre-transformed vertices, table fog from depth.
        {"vertex fog", {{RS_FOGENABLE, 1}, {RS_FOGCOLOR, 0xFF00FF00}}, kDiffuse, 0xFFFF0000, T, 0, 0xFF40BF00, 0x40000000},
        {"table fog linear", {{RS_FOGENABLE, 1}, {RS_FOGCOLOR, 0xFF00FF00}, {RS_FOGTABLEMODE, FOG_LINEAR}, {RS_FOGSTART, F(0.0f)}, {RS_FOGEND, F(1.0f)}},
         kDiffuse, 0xFFFF0000, T, 0, 0xFFBF4000, 0xFFFFFFFF, 0.25f},
        {"table fog exp", {{RS_FOGENABLE, 1}, {RS_FOGCOLOR, 0xFF00FF00}, {RS_FOGTABLEMODE, FOG_EXP}, {RS_FOGDENSITY, F(2.0f)}},
         kDiffuse, 0xFFFF0000, T, 0, 0xFF5EA100, 0xFFFFFFFF, 0.5f},
        {"fog disabled", {{RS_FOGENABLE, 0}, {RS_FOGCOLOR, 0xFF00FF00}}, kDiffuse, 0xFFFF0000, T, 0, 0xFFFF0000, 0x40000000},
    };
    return c;
}

} // namespace

// Each row undoes its own changes, so whatever a row leaves unmentioned still has the value that
// SetUp or the device's defaults gave it.
TEST_F(DeviceTest, StateTableGivesExpectedPixels) {
    for (const StateCase &c : Cases()) {
        SCOPED_TRACE(c.name);
        Texture *texture = MakeTexture(FMT_A8R8G8B8, 1, 1, &c.texel, 4);
        m_device->SetTexture(0, c.texture ? texture : nullptr);
        // Cleared before the row's states go in, so that a colour write mask has no bearing on the
        // destination colour.
        m_device->Clear(0, nullptr, CLEAR_TARGET, c.dest, 1.0f, 0);
        std::vector<RS> oldRs;
        std::vector<TS> oldTs;
        for (const RS &r : c.renderStates) {
            uint32_t v;
            m_device->GetRenderState(r.first, &v);
            oldRs.push_back({r.first, v});
            ASSERT_EQ(m_device->SetRenderState(r.first, r.second), OK);
        }
        for (const TS &t : c.stageStates) {
            uint32_t v;
            m_device->GetTextureStageState(std::get<0>(t), std::get<1>(t), &v);
            oldTs.push_back({std::get<0>(t), std::get<1>(t), v});
            ASSERT_EQ(m_device->SetTextureStageState(std::get<0>(t), std::get<1>(t), std::get<2>(t)), OK);
        }
        DrawRect(0, 0, kSize, kSize, c.diffuse, c.specular, c.z);
        EXPECT_TRUE(ColorNear(PixelAt(10, 10), c.expected));
        // Undone last to first, so a state listed twice in a row would end at its earliest saved
        // value: going 1, 2, 3 saves 1 and 2, and writing back 2, then 1, restores 1.
        for (auto it = oldTs.rbegin(); it != oldTs.rend(); ++it)
            m_device->SetTextureStageState(std::get<0>(*it), std::get<1>(*it), std::get<2>(*it));
        for (auto it = oldRs.rbegin(); it != oldRs.rend(); ++it) m_device->SetRenderState(it->first, it->second);
        m_device->SetTexture(0, nullptr);
        texture->Release();
    }
}

} // namespace d3dtest
