// Assembled vertex and pixel programs (blobs written by hand here, in the
// assembler's contract) linked with the device's own entry points, and
// occlusion queries.
#include "d3d_fixture.h"

#include "platform/d3d/d3dx_shader.h"
#include "platform/d3d/shader_program.h"

#include <cstring>
#include <string>

namespace d3dtest {

namespace {

// Packs the header, the input table and the program text back to back. The sizes in the header are
// the only guide to where each part ends, so they must match what is copied below.
std::vector<uint32_t> Blob(ShaderKind kind, std::vector<ShaderInput> inputs, const std::string &source, uint32_t uses = 0) {
    ShaderHeader header = {kShaderMagic, kind, 0x0101, uint32_t(inputs.size()), uint32_t(source.size()), uses};
    size_t bytes = sizeof header + inputs.size() * sizeof(ShaderInput) + source.size();
    // Rounds up to whole 32-bit words: 101 bytes take 26 words, and the 3 bytes left over stay
    // zero.
    std::vector<uint32_t> blob((bytes + 3) / 4, 0);
    auto *p = reinterpret_cast<uint8_t *>(blob.data());
    std::memcpy(p, &header, sizeof header);
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes. Pixel programs here pass no inputs and take this path.
    if (!inputs.empty()) std::memcpy(p + sizeof header, inputs.data(), inputs.size() * sizeof(ShaderInput));
    // The terminating zero is not copied. When the total is a multiple of 4 there is no padding
    // either, so a reader has to stop at the length in the header.
    std::memcpy(p + sizeof header + inputs.size() * sizeof(ShaderInput), source.data(), source.size());
    return blob;
}

// Scales the position by c0.xy, colours from c1, fog factor from c2.x, texture coordinate 0 from v9.
const char *kVertexSource =
    "void vantor_vertex() {\n"
    "    vantor_pos = vec4(v0.x * vc[0].x, v0.y * vc[0].y, v0.z, 1.0);\n"
    "    vantor_d0 = vc[1];\n"
    "    vantor_t[0] = v9;\n"
    "    vantor_fog = vc[2].x;\n"
    "}\n";

// Tightly packed, 20 bytes in all: the position at offset 0 and u, v at offset 12, as the
// declaration in SetUp describes it. Change the two together.
struct Vertex {
    float x, y, z, u, v;
};

} // namespace

// Gives each test a bound vertex program and a declaration for Vertex. c0 and c2 start with
// neutral values, while c1, the diffuse colour, is left to the tests that look at it.
class ShaderTest : public DeviceTest {
protected:
    // The base class runs first because everything below needs m_device. The ASSERTs leave SetUp
    // early, so a failure can leave m_vs or m_decl null.
    void SetUp() override {
        DeviceTest::SetUp();
        // The register numbers 0 and 9 must agree with v0 and v9 in kVertexSource, and the flag is
        // passed because that program writes vantor_fog.
        std::vector<uint32_t> blob =
            Blob(ShaderKind::Vertex, {{0, DeclUsage::Position, 0, 0}, {9, DeclUsage::TexCoord, 0, 0}}, kVertexSource,
                 kUsesFogOutput);
        ASSERT_EQ(m_device->CreateVertexShader(blob.data(), &m_vs), OK);
        const VertexElement elements[] = {{0, 0, DECLTYPE_FLOAT3, 0, 0, 0}, {0, 12, DECLTYPE_FLOAT2, 0, 5, 0}, DECL_END};
        ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &m_decl), OK);
        m_device->SetVertexDeclaration(m_decl);
        m_device->SetVertexShader(m_vs);
        // Scale 1 passes x and y through unchanged, and fog factor 1 means no fog even if a test
        // turns fog on.
        SetConstant(0, 1, 1, 0, 0);
        SetConstant(2, 1, 0, 0, 0);
    }
    // GoogleTest calls this even after SetUp has failed, hence the null checks. The objects are
    // unbound before their release, and the base class goes last because the calls above it still
    // use the device.
    void TearDown() override {
        m_device->SetVertexShader(nullptr);
        m_device->SetVertexDeclaration(nullptr);
        if (m_vs) m_vs->Release();
        if (m_decl) m_decl->Release();
        DeviceTest::TearDown();
    }
    // Sets one register of four floats. An ASSERT in a helper returns only from the helper, so the
    // calling test records the failure but carries on.
    void SetConstant(uint32_t reg, float x, float y, float z, float w) {
        float c[4] = {x, y, z, w};
        ASSERT_EQ(m_device->SetVertexShaderConstantF(reg, c, 1), OK);
    }
    // The clip-space square [-1, 1] with texture coordinates 0..1 from the top left.
    Result DrawClipQuad(float z = 0.5f) {
        // Strip order is top left, top right, bottom left, bottom right, which makes two triangles
        // sharing the diagonal. The draw's result goes back to the caller, since some tests expect
        // it to fail.
        Vertex v[4] = {{-1, 1, z, 0, 0}, {1, 1, z, 1, 0}, {-1, -1, z, 0, 1}, {1, -1, z, 1, 1}};
        return m_device->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
    }
    // The fixture holds one reference to each of these and gives it up in TearDown. A test that
    // binds its own vertex program puts m_vs back before releasing that program.
    VertexShader *m_vs = nullptr;
    VertexDeclaration *m_decl = nullptr;
};

// The clip square covers every pixel once, and, as on Direct3D, pixel x
// samples at u = x / width: half a texel left of the texel centre.
TEST_F(ShaderTest, VertexProgramFollowsDirect3DPixelCentres) {
    // 0.125 * 255 is 31.9, stored as 0x20. With additive blending over a target cleared to 0, a
    // pixel missed by both triangles stays 0x00 and one drawn twice along the diagonal reaches
    // 0x40, so 0x20 everywhere proves single coverage.
    SetConstant(1, 0.125f, 0.125f, 0.125f, 0.125f);
    m_device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    m_device->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG2);
    m_device->SetRenderState(RS_ALPHABLENDENABLE, 1);
    m_device->SetRenderState(RS_SRCBLEND, BLEND_ONE);
    m_device->SetRenderState(RS_DESTBLEND, BLEND_ONE);
    m_device->Clear(0, nullptr, CLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(DrawClipQuad(), OK);
    int wrong = 0;
    for (Color c : ReadBack()) wrong += !ColorNear(c, 0x20202020, 1);
    EXPECT_EQ(wrong, 0);

    // Red encodes the column and green the row in steps of 4, so a sample halfway between two
    // texels reads 2 less than the right-hand or lower one.
    std::vector<uint32_t> texels(kSize * kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) texels[y * kSize + x] = 0xFF000000 | (x * 4) << 16 | (y * 4) << 8;
    Texture *texture = MakeTexture(FMT_A8R8G8B8, kSize, kSize, texels.data(), texels.size() * 4);
    // Blending must go off again, or the textured square would be added to the 0x20 left by the
    // first draw.
    m_device->SetRenderState(RS_ALPHABLENDENABLE, 0);
    m_device->SetTexture(0, texture);
    m_device->SetSamplerState(0, SAMP_MINFILTER, TEXF_LINEAR);
    m_device->SetSamplerState(0, SAMP_MAGFILTER, TEXF_LINEAR);
    // At pixel 0 the filter reaches half a texel past the edge. Clamping repeats texel 0 there;
    // wrapping would mix in the far column and row.
    m_device->SetSamplerState(0, SAMP_ADDRESSU, TADDRESS_CLAMP);
    m_device->SetSamplerState(0, SAMP_ADDRESSV, TADDRESS_CLAMP);
    m_device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    ASSERT_EQ(DrawClipQuad(), OK);
    std::vector<Color> p = ReadBack();
    // Alpha still comes from the diffuse (0.125).
    EXPECT_TRUE(ColorNear(p[0], 0x20000000, 1));               // clamped at the edge
    // Pixel 10 averages texels 9 and 10: (36 + 40) / 2 = 38 = 0x26 in both directions. In the next
    // check, column 20 gives 78 = 0x4E and row 40 gives 158 = 0x9E.
    EXPECT_TRUE(ColorNear(p[10 * kSize + 10], 0x20262600, 1)); // between texels 9 and 10
    EXPECT_TRUE(ColorNear(p[40 * kSize + 20], 0x204E9E00, 1));
    m_device->SetTexture(0, nullptr);
    texture->Release();
}

// A pixel program reads the device's varyings, constants and samplers; alpha
// test and fog still apply after it.
TEST_F(ShaderTest, PixelProgramThenAlphaTestAndFog) {
    std::vector<uint32_t> blob = Blob(ShaderKind::Pixel, {},
                                      "vec4 vantor_pixel() {\n"
                                      "    return pc[0] * texture(s0, vantor_t[0].xy) + vantor_d0 * pc[1].x;\n}\n");
    PixelShader *ps = nullptr;
    ASSERT_EQ(m_device->CreatePixelShader(blob.data(), &ps), OK);
    // The kind of a program is checked when it is bound. The refusal must leave m_vs in place,
    // because the draws below rely on it.
    EXPECT_EQ(m_device->SetVertexShader(ps), ERR_INVALIDCALL);
    Color white = 0xFFFFFFFF;
    Texture *texture = MakeTexture(FMT_A8R8G8B8, 1, 1, &white, 4);
    m_device->SetTexture(0, texture);
    m_device->SetPixelShader(ps);
    // The zero in pc[1].x removes the diffuse term, so c1, which this test does not set, has no
    // influence. The white texel times pc[0] gives 0xFF, 0x80 and 0x40.
    float pc[2][4] = {{1.0f, 0.5f, 0.25f, 1.0f}, {0.0f, 0, 0, 0}};
    ASSERT_EQ(m_device->SetPixelShaderConstantF(0, &pc[0][0], 2), OK);
    m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(DrawClipQuad(), OK);
    EXPECT_TRUE(ColorNear(PixelAt(5, 5), 0xFFFF8040, 1));

    pc[0][3] = 0.25f;
    // Uploads only pc[0]; pc[1] keeps its zero from the first call. Alpha is now 64, which is not
    // greater than the reference 0x80, so the cleared black must remain.
    m_device->SetPixelShaderConstantF(0, &pc[0][0], 1);
    m_device->SetRenderState(RS_ALPHATESTENABLE, 1);
    m_device->SetRenderState(RS_ALPHAFUNC, CMP_GREATER);
    m_device->SetRenderState(RS_ALPHAREF, 0x80);
    m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(DrawClipQuad(), OK);
    EXPECT_TRUE(ColorNear(PixelAt(5, 5), 0xFF000000, 0)) << "alpha 0.25 fails the test";

    // Vertex fog from the program's fog output: factor 0.25 towards blue.
    m_device->SetRenderState(RS_ALPHATESTENABLE, 0);
    m_device->SetRenderState(RS_FOGENABLE, 1);
    m_device->SetRenderState(RS_FOGCOLOR, 0xFF0000FF);
    // The factor weighs the program's colour and the rest goes to the fog colour: red 0.25 * 255 =
    // 0x40, blue 0.75 * 255 = 0xBF. Alpha is not fogged and stays 0xFF.
    SetConstant(2, 0.25f, 0, 0, 0);
    pc[0][0] = 1.0f, pc[0][1] = 0.0f, pc[0][2] = 0.0f, pc[0][3] = 1.0f;
    m_device->SetPixelShaderConstantF(0, &pc[0][0], 1);
    ASSERT_EQ(DrawClipQuad(), OK);
    EXPECT_TRUE(ColorNear(PixelAt(5, 5), 0xFF4000BF, 2));

    m_device->SetPixelShader(nullptr);
    m_device->SetTexture(0, nullptr);
    ps->Release();
    texture->Release();
}

// Projected texture coordinates divide by w before a pixel program reads them.
TEST_F(ShaderTest, ProjectedCoordinatesForPixelPrograms) {
    // This program takes only the position, although the fixture's declaration also supplies
    // texture coordinates. It writes (3, 1, 4, 4), which becomes (0.75, 0.25) after the division,
    // or 0xBF and 0x40 as colours.
    std::vector<uint32_t> vblob = Blob(ShaderKind::Vertex, {{0, DeclUsage::Position, 0, 0}},
                                       "void vantor_vertex() {\n"
                                       "    vantor_pos = vec4(v0.xyz, 1.0);\n"
                                       "    vantor_t[1] = vec4(0.75 * 4.0, 0.25 * 4.0, 4.0, 4.0);\n}\n");
    std::vector<uint32_t> pblob = Blob(ShaderKind::Pixel, {}, "vec4 vantor_pixel() { return vec4(vantor_t[1].xy, 0.0, 1.0); }\n");
    VertexShader *vs = nullptr;
    PixelShader *ps = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(vblob.data(), &vs), OK);
    ASSERT_EQ(m_device->CreatePixelShader(pblob.data(), &ps), OK);
    m_device->SetVertexShader(vs);
    m_device->SetPixelShader(ps);
    m_device->SetTextureStageState(1, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2 | TTFF_PROJECTED);
    ASSERT_EQ(DrawClipQuad(), OK);
    EXPECT_TRUE(ColorNear(PixelAt(5, 5), 0xFFBF4000, 1));
    // The same two programs are drawn again with only the stage state changed, so the division has
    // to follow the current state and not the state of the first draw.
    m_device->SetTextureStageState(1, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
    ASSERT_EQ(DrawClipQuad(), OK);
    EXPECT_TRUE(ColorNear(PixelAt(5, 5), 0xFFFFFF00, 1)); // undivided, clamped
    m_device->SetPixelShader(nullptr);
    // Puts the fixture's program back so that vs is no longer bound when it is released.
    m_device->SetVertexShader(m_vs);
    ps->Release();
    vs->Release();
}

// The assembler's output for renderer-style texts runs through the device: a
// transforming vs_1_1 and the ps.1.1 that doubles texture times diffuse give
// the picture of the fixed modulate-2x stage.
TEST_F(ShaderTest, AssembledProgramsMatchFixedFunction) {
    // m4x4 takes one row from each of c0 to c3, which is why the colour sits in c4.
    const char *vsText = "vs_1_1\ndcl_position v0\ndcl_texcoord0 v9\nm4x4 oPos, v0, c0\nmov oT0, v9\nmov oD0, c4\n";
    // The plus sign pairs the alpha instruction with the colour one before it. Only the colour is
    // doubled, so the fixed stages below need different operations for colour and alpha.
    const char *psText = "ps.1.1\ntex t0\nmul_x2 r0.rgb, v0, t0\n+mul r0.a, v0, t0\n";
    D3DXBuffer *vsCode = nullptr, *psCode = nullptr;
    ASSERT_EQ(D3DXAssembleShader(vsText, uint32_t(std::strlen(vsText)), nullptr, nullptr, 0, &vsCode, nullptr), 0);
    ASSERT_EQ(D3DXAssembleShader(psText, uint32_t(std::strlen(psText)), nullptr, nullptr, 0, &psCode, nullptr), 0);
    VertexShader *vs = nullptr;
    PixelShader *ps = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(static_cast<const uint32_t *>(vsCode->GetBufferPointer()), &vs), OK);
    ASSERT_EQ(m_device->CreatePixelShader(static_cast<const uint32_t *>(psCode->GetBufferPointer()), &ps), OK);
    // The code buffers go before the first draw, so the created programs must not depend on them.
    vsCode->Release();
    psCode->Release();
    // Writes the identity matrix, register r having its 1 in component r. This replaces the
    // fixture's c0 and c2.
    for (uint32_t r = 0; r < 4; ++r) SetConstant(r, r == 0, r == 1, r == 2, r == 3);
    SetConstant(4, 0.25f, 0.25f, 0.5f, 0.25f); // diffuse red, green, blue, alpha
    Color texel = 0x80FF8040;
    Texture *texture = MakeTexture(FMT_A8R8G8B8, 1, 1, &texel, 4);
    m_device->SetTexture(0, texture);
    m_device->SetVertexShader(vs);
    m_device->SetPixelShader(ps);
    m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(DrawClipQuad(), OK);
    Color assembled = PixelAt(20, 20);
    // Only the pixel program is removed. The assembled vertex program stays bound for the second
    // draw, so any difference comes from the pixel side.
    m_device->SetPixelShader(nullptr);
    m_device->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE2X);
    m_device->SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
    m_device->SetTextureStageState(0, TSS_ALPHAARG2, TA_DIFFUSE);
    m_device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(DrawClipQuad(), OK);
    EXPECT_TRUE(ColorNear(assembled, PixelAt(20, 20), 1));
    // Checks against worked values too, in case both paths are wrong alike: red 2 * 1 * 0.25 =
    // 0.5, green 2 * 0.5 * 0.25 and blue 2 * 0.25 * 0.5 = 0.25, alpha 0.5 * 0.25 = 0.125.
    EXPECT_TRUE(ColorNear(assembled, 0x20804040, 2));
    m_device->SetVertexShader(m_vs);
    m_device->SetTexture(0, nullptr);
    texture->Release();
    ps->Release();
    vs->Release();
}

// Blobs that are not programs are refused; a program that does not compile
// makes its draws fail without harm.
TEST_F(ShaderTest, BadProgramsAreRefused) {
    std::vector<uint32_t> blob = Blob(ShaderKind::Pixel, {}, "vec4 vantor_pixel() { return vec4(1.0); }\n");
    VertexShader *vs = nullptr;
    EXPECT_EQ(m_device->CreateVertexShader(blob.data(), &vs), ERR_INVALIDCALL); // a pixel blob
    // The magic is the first header field, so word 0 of the blob holds it.
    blob[0] = 0x12345678;
    PixelShader *ps = nullptr;
    EXPECT_EQ(m_device->CreatePixelShader(blob.data(), &ps), ERR_INVALIDCALL);
    EXPECT_EQ(m_device->CreatePixelShader(nullptr, &ps), ERR_INVALIDCALL);
    // One input more than the sixteen registers v0 to v15 of a Direct3D vertex shader.
    std::vector<uint32_t> tooMany = Blob(ShaderKind::Vertex, std::vector<ShaderInput>(17), "");
    EXPECT_EQ(m_device->CreateVertexShader(tooMany.data(), &vs), ERR_INVALIDCALL);
    std::vector<uint32_t> broken = Blob(ShaderKind::Pixel, {}, "vec4 vantor_pixel() { return undefined_thing; }\n");
    // Creation accepts the blob because its header is in order. The bad source shows only when a
    // draw needs the program.
    ASSERT_EQ(m_device->CreatePixelShader(broken.data(), &ps), OK);
    m_device->SetPixelShader(ps);
    EXPECT_EQ(DrawClipQuad(), ERR_INVALIDCALL);
    m_device->SetPixelShader(nullptr);
    ps->Release();
    // The failed draw must leave nothing behind: with the program unbound, the same square draws
    // again.
    EXPECT_EQ(DrawClipQuad(), OK);
}

// Occlusion queries count the samples that pass the depth test; GetData never waits.
TEST_F(ShaderTest, OcclusionQueryCountsVisibleSamples) {
    Query *query = nullptr;
    // With no place for a result, the call only asks whether the query type is supported and
    // creates nothing.
    EXPECT_EQ(m_device->CreateQuery(QUERYTYPE_OCCLUSION, nullptr), OK);
    EXPECT_EQ(m_device->CreateQuery(QueryType(8), &query), ERR_NOTAVAILABLE);
    ASSERT_EQ(m_device->CreateQuery(QUERYTYPE_OCCLUSION, &query), OK);
    uint32_t count = 0;
    EXPECT_EQ(query->GetData(&count, 4, 0), ERR_INVALIDCALL); // never issued
    m_device->SetRenderState(RS_ZENABLE, 1);
    m_device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0, 1.0f, 0);
    SetConstant(0, 0.5f, 1.0f, 0, 0); // the middle half of the target, at depth 0.5
    ASSERT_EQ(DrawClipQuad(0.5f), OK);
    SetConstant(0, 1.0f, 1.0f, 0, 0);
    // The square at 0.75 lies behind the middle half at 0.5 but in front of the cleared 1.0 on
    // both sides. LESSEQUAL therefore passes half the pixels and ALWAYS passes all of them.
    struct Case { uint32_t zfunc; uint32_t expected; } cases[] = {{CMP_LESSEQUAL, kSize * kSize / 2}, {CMP_ALWAYS, kSize * kSize}};
    for (const Case &c : cases) {
        m_device->SetRenderState(RS_ZFUNC, c.zfunc);
        // Without depth writes, both cases meet the same depth buffer, whatever their order.
        m_device->SetRenderState(RS_ZWRITEENABLE, 0);
        // Each BEGIN starts a new count, so the second case expects its own samples and not the
        // sum of both.
        ASSERT_EQ(query->Issue(ISSUE_BEGIN), OK);
        ASSERT_EQ(DrawClipQuad(0.75f), OK);
        ASSERT_EQ(query->Issue(ISSUE_END), OK);
        Result r = S_NOTREADY;
        // The limit turns a result that never arrives into a failed ASSERT instead of a hang. The
        // flush flag gets the pending commands submitted, so that polling can come to an end.
        for (int waited = 0; waited < 10000 && r == S_NOTREADY; ++waited) {
            r = query->GetData(&count, 4, GETDATA_FLUSH);
            if (r == S_NOTREADY) SDL_Delay(1);
        }
        ASSERT_EQ(r, OK);
        EXPECT_EQ(count, c.expected);
    }
    query->Release();
}

} // namespace d3dtest
