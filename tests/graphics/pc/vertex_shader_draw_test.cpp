// Generated vertex shaders drawing: every fragment's key draws, lit spheres
// and a fogged plane against goldens, and skinning against a CPU reference.
#include "draw_helpers.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/render/object_lights.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/light.h"
#include "graphics/vertex_lighting.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "graphics/pc/pixel_shaders.h"
#include "graphics/pc/vertex_shader_mgr.h"
#include "platform/d3d/device.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "shader_keys.h"
#include "support/render_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace rendertest {
namespace {

using d3d::D3DXMATRIX;

D3DXMATRIX Identity() {
    D3DXMATRIX m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

// Left-handed perspective: depth in [0, 1] from zn to zf, w = eye z.
D3DXMATRIX Perspective(float fovY, float zn, float zf) {
    D3DXMATRIX m{};
    // The same scale serves x and y, so the picture must be square, as the 64-pixel-wide frames
    // here are taken to be.
    float scale = 1.0f / std::tan(fovY / 2);
    m.m[0][0] = scale, m.m[1][1] = scale;
    // Points are row vectors, so the 1 in m[2][3] copies eye z into w. With zn 0.5 and zf 10 the
    // terms are 1.0526 and -0.5263: z = 0.5 gives 0, and z = 10 gives 10, which is 1 after the
    // divide by w.
    m.m[2][2] = zf / (zf - zn), m.m[2][3] = 1.0f, m.m[3][2] = -zn * zf / (zf - zn);
    return m;
}

// Works in place and needs a vector that is not zero, since the length is a divisor. (-1, 1, -1)
// becomes about (-0.577, 0.577, -0.577).
void Normalise(float v[3]) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

// Draw mode 2's vertex: position, normal, one coordinate set.
struct NormalVertex {
    float x, y, z, nx, ny, nz, u, v;
};

class VertexShaderDrawTest : public RendererTest {
protected:
    // The buffers go before the base class tears the renderer down. Only a test that called
    // MakeSphere has a vertex buffer, hence the null check.
    void TearDown() override {
        m_sphere.Release();
        if (m_vertices) m_vertices->Release();
        RendererTest::TearDown();
    }

    // A unit sphere of 12 x 16 quads (normal = position).
    void MakeSphere() {
        const int rings = 12, segments = 16;
        // 13 x 17 = 221 vertices: the last column repeats the first one's positions at the seam,
        // so the indices never have to wrap round, and each pole is a row of 17 vertices at one
        // point.
        m_vertices = g_BufferMgr.CreateVertexBuffer((rings + 1) * (segments + 1), sizeof(NormalVertex), 0);
        auto *v = reinterpret_cast<NormalVertex *>(m_vertices->Data());
        for (int r = 0; r <= rings; ++r)
            for (int s = 0; s <= segments; ++s) {
                // theta runs from the +y pole down to the -y pole and phi once round the y axis;
                // ring 6, segment 0 is (1, 0, 0).
                float theta = float(M_PI) * r / rings, phi = 2.0f * float(M_PI) * s / segments;
                float x = std::sin(theta) * std::cos(phi), y = std::cos(theta), z = std::sin(theta) * std::sin(phi);
                *v++ = {x, y, z, x, y, z, 0, 0};
            }
        m_vertices->MarkDirty();
        std::vector<uint16_t> indices;
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                // A row is segments + 1 = 17 vertices long, so at(1, 0) is 17. The largest index,
                // at(12, 16) = 220, fits 16 bits easily.
                auto at = [&](int rr, int ss) { return uint16_t(rr * (segments + 1) + ss); };
                // Both triangles share the diagonal from (r, s) to (r + 1, s + 1) and wind the
                // same way. In the first and last ring one of the two collapses at the pole and
                // covers nothing.
                indices.insert(indices.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s), at(r + 1, s + 1),
                                               at(r, s + 1)});
            }
        // Create takes a triangle count, not an index count: 12 x 16 x 6 = 1152 indices make 384
        // triangles.
        m_sphere.Create(uint32_t(indices.size() / 3), indices.data());
    }

    // The sphere three units ahead of the eye, lit by `light` of `type` in slot 0.
    golden::Frame DrawLitSphere(const PCLight &light, uint32_t type) {
        g_PCRender.Fill(7, 0xFF000000u, 1.0f, 0.0f);
        PCShaderState &state = g_PCShaderState;
        state.SetProjection(Perspective(1.0f, 0.5f, 10.0f));
        state.SetWorldMatrix(Translation(0, 0, 3));
        state.SetLighting(false, 0);
        state.SetLighting(true, 0xFF202020u);
        state.SetLight(light, type, 0);
        g_PixelShaders.Select(PCPS_DiffuseColour);
        g_PCStream.SetDrawMode(2, m_vertices, nullptr);
        // The draw takes its vertices from the stream set just above, so the state, light, pixel
        // shader and stream all have to be in place by now. An EXPECT is used because ASSERT
        // macros cannot return from a function with a result.
        EXPECT_TRUE(m_sphere.FlushAndDraw(0));
        state.SetLighting(false, 0);
        return ReadBack();
    }

    PCVertexBuffer *m_vertices = nullptr;
    PCElementIndices m_sphere;
};

// The shared state is flushed once, then each key's shader is set straight on the manager, past
// the key the state would pick itself. One triangle with one layout serves them all, so a key
// fails here if its shader cannot be made or its draw is refused.
TEST_F(VertexShaderDrawTest, everyFragmentsKeyDraws) {
    ASSERT_TRUE(StartRenderer());
    d3d::Device *device = g_PCRender.Device();
    // One stream that feeds every input any key declares.
    struct AllInputs {
        // The members are packed without padding, 84 bytes a vertex, and the element table below
        // repeats their offsets by hand. A change to a member's size or order has to be made in
        // both places.
        float position[3], weights[3];
        int16_t indices[4];
        float normal[3], size;
        uint32_t colour;
        float uv[4][2];
    };
    const uint8_t F2 = d3d::DECLTYPE_FLOAT2, F3 = d3d::DECLTYPE_FLOAT3;
    // Each row is stream, byte offset, type, method, usage and usage index. The offsets follow
    // AllInputs: weights at 12, indices at 24, normal at 32 after four 16-bit values, size at 44,
    // colour at 48, then four coordinate pairs 8 bytes apart from 52.
    const d3d::VertexElement elements[] = {
        {0, 0, F3, 0, 0, 0},  {0, 12, F3, 0, 1, 0}, {0, 24, d3d::DECLTYPE_SHORT4, 0, 2, 0}, {0, 32, F3, 0, 3, 0},
        {0, 44, d3d::DECLTYPE_FLOAT1, 0, 4, 0},     {0, 48, d3d::DECLTYPE_D3DCOLOR, 0, 10, 0},
        {0, 52, F2, 0, 5, 0}, {0, 60, F2, 0, 5, 1}, {0, 68, F2, 0, 5, 2}, {0, 76, F2, 0, 5, 3}, d3d::DECL_END};
    d3d::VertexDeclaration *decl = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &decl), d3d::OK);
    // Zeroing matters for the bone indices: all of them name bone 0, the only one set below.
    AllInputs triangle[3] = {};
    const float corners[3][2] = {{-1, -1}, {1, -1}, {0, 1}};
    for (int i = 0; i < 3; ++i) {
        triangle[i].position[0] = corners[i][0], triangle[i].position[1] = corners[i][1];
        triangle[i].position[2] = 0.5f;
        // The whole weight is on bone 0, an identity matrix, so a skinning key puts the triangle
        // in the same place as a key without skinning.
        triangle[i].weights[0] = 1.0f;
        triangle[i].normal[2] = -1.0f;
        triangle[i].size = 4.0f;
        triangle[i].colour = 0xFFFFFFFFu;
    }
    PCShaderState &state = g_PCShaderState;
    state.SetWorldMatrix(Identity());
    state.SetProjection(Identity());
    MATH_tdst_Matrix bone;
    Matrix_SetIdentity(&bone);
    state.SetBones(1);
    state.SetBone(0, bone);
    // Full white as the lighting colour lets lit keys give a visible pixel although this test sets
    // no light.
    state.SetLighting(true, 0xFFFFFFFFu);
    state.Flush();
    g_PixelShaders.Select(PCPS_DiffuseColour);
    g_PCRender.Fill(7, 0xFF000000u, 1.0f, 0.0f);
    // Taken before the loop so that the count checked at the end covers only the shaders the loop
    // added. The equality also needs every key to be distinct and none of them to be cached
    // beforehand.
    size_t cached = g_VertexShaderMgr.CachedCount();
    for (uint32_t key : EveryFragmentKeys()) {
        // Cleared for every key; otherwise the triangle left by the last key would satisfy the
        // pixel check of one that draws nothing.
        g_PCRender.Fill(7, 0xFF000000u, 1.0f, 0.0f);
        ASSERT_TRUE(g_VertexShaderMgr.Set(key, 0)) << std::hex << key;
        // Set again after each shader, so that the draw reads the triangle through the AllInputs
        // layout.
        device->SetVertexDeclaration(decl);
        EXPECT_EQ(device->DrawPrimitiveUP(d3d::PT_TRIANGLELIST, 1, triangle, sizeof(AllInputs)), d3d::OK)
            << std::hex << key;
        // Only these keys promise a place on the screen. Pixel (32, 40) is close to x 0, y -0.27
        // in clip space, well inside the triangle; for the other keys a successful draw call is
        // enough.
        if (key & PCKEY_Transformed) {
            EXPECT_NE(PixelAt(32, 40), 0xFF000000u) << std::hex << key;
        }
    }
    EXPECT_EQ(g_VertexShaderMgr.CachedCount() - cached, EveryFragmentKeys().size());
    state.SetLighting(false, 0);
    decl->Release();
}

// One sphere is built and drawn once for each light, and each frame is compared with its golden
// and with the frame before it.
TEST_F(VertexShaderDrawTest, sphereLitByEachLightKind) {
    ASSERT_TRUE(StartRenderer());
    MakeSphere();
    // Points from the surface to the light: left, up and back to the viewer, who looks along +z.
    float toLight[3] = {-1, 1, -1};
    Normalise(toLight);
    const struct {
        const char *golden;
        uint32_t type;
        // The direction also points back to the light for the spot: it stands on the viewer's side
        // of the sphere, yet its direction is (0, 0, -1), away from the sphere.
        PCLight light;
    } cases[] = {
        {"pc_sphere_directional", PCLIGHT_Directional,
         {0xFFFFC080u, {0, 0, 0}, {toLight[0], toLight[1], toLight[2]}, 0, 1, 0, 0}},
        {"pc_sphere_attenuated_directional", PCLIGHT_AttenuatedDirectional,
         {0xFF80FFC0u, {-2, 2, -2}, {toLight[0], toLight[1], toLight[2]}, 0.5f, 5.0f, 0, 0}},
        {"pc_sphere_omni", PCLIGHT_Omni, {0xFFC0C0FFu, {-1.2f, 1.2f, -1.2f}, {0, 0, 0}, 0.2f, 2.5f, 0, 0}},
        {"pc_sphere_spot", PCLIGHT_Spot, {0xFFFFFFFFu, {0.3f, -0.3f, -3}, {0, 0, -1}, 0.5f, 8.0f, 0.08f, 0.14f}},
    };
    // Holds the previous case's frame. It starts empty, so the first comparison passes for any
    // frame with pixels, and each later one catches a light kind that draws just like its
    // neighbour.
    golden::Frame first;
    for (const auto &c : cases) {
        golden::Frame frame = DrawLitSphere(c.light, c.type);
        EXPECT_TRUE(golden::MatchesGolden(c.golden, frame)) << c.golden;
        EXPECT_NE(frame.pixels, first.pixels) << c.golden << " looks like the one before";
        first = frame;
    }
}

TEST_F(VertexShaderDrawTest, fogFollowsTheShadersFactor) {
    ASSERT_TRUE(StartRenderer());
    d3d::Device *device = g_PCRender.Device();
    // Fog takes part in two places: these device states blend in the colour, and SetFog below
    // gives the shader the distances for its factor. The device switch is turned off again once
    // the picture is read.
    device->SetRenderState(d3d::RS_FOGENABLE, 1);
    device->SetRenderState(d3d::RS_FOGCOLOR, 0xFF8080FFu);
    PCShaderState &state = g_PCShaderState;
    state.SetProjection(Perspective(1.2f, 0.5f, 20.0f));
    state.SetWorldMatrix(Identity());
    state.SetFog(true, 2.0f, 9.0f, 1.0f);
    g_PCRender.Fill(7, 0xFF000000u, 1.0f, 0.0f);
    g_PixelShaders.Select(PCPS_DiffuseColour);
    // A green floor from depth 1 to 12 in strips one unit deep: the fog is
    // computed per vertex, so the strips show its curve.
    const int strips = 11;
    PCDynVertexBuffer *buffer = g_PCRender.DynamicBuffer();
    // Room for 66 vertices, six for each of 11 strips. The loop fills all of them, and the draw
    // below asks for the matching 22 triangles.
    auto *v = reinterpret_cast<ElementVertex *>(buffer->Reserve(6 * strips));
    for (int s = 0; s < strips; ++s) {
        float z0 = 1.0f + float(s), z1 = z0 + 1.0f;
        const float corners[6][2] = {{-3, z0}, {3, z0}, {3, z1}, {-3, z0}, {3, z1}, {-3, z1}};
        for (int i = 0; i < 6; ++i) *v++ = {corners[i][0], -1.0f, corners[i][1], 0, 1, 0, 0xFF00C000u, 0, 0};
    }
    g_PCStream.SetDrawMode(6, buffer, nullptr);
    // Flushed after the draw mode is chosen and before the draw, because DrawDynamic is called
    // directly and the pending state has to be on the device by then.
    g_PCShaderState.Flush();
    g_PCRender.DrawDynamic(d3d::PT_TRIANGLELIST, 2 * strips);
    golden::Frame frame = ReadBack();
    device->SetRenderState(d3d::RS_FOGENABLE, 0);
    EXPECT_TRUE(golden::MatchesGolden("pc_fogged_floor", frame));
    // Nearer than the fog start: no fog; beyond its end (the top rows): the fog colour.
    EXPECT_TRUE(ColorNear(frame.pixels[63 * 64 + 32], 0xFF00C000u, 3));
    // With a scale of 1 / tan(0.6) = 1.46 and the floor one unit down, row 63 sees a depth of
    // about 1.5, before the start at 2. Row 36 sees about 10.4, past the end at 9 and just short
    // of the floor's far edge at 12.
    EXPECT_TRUE(ColorNear(frame.pixels[36 * 64 + 32], 0xFF8080FFu, 12));
}

// A floor of 12 x 12 quads, lit on the processor by the omni light the
// selection chooses for it among the display's lights, then drawn with the
// lit colours: the selection, the light's falloff and the colour maths end
// in the picture.
TEST_F(VertexShaderDrawTest, aPlaneLitByTheOmniLightItsSelectionChooses) {
    // The type table is set up and both types are registered before the first geometry or light is
    // created; the table is initialised again at the end of the test.
    ASSERT_TRUE(StartRenderer());
    GFX_InitTypeTable();
    GEO_Register();
    Light_Register();
    const int n = 12;
    const int side = n + 1;
    Geometry *plane = Geometry_Create(side * side, 0, 0, 0);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            // Points lie half a unit apart, x from -3 to 3 and z from 1 to 7, so the point at row
            // 6, column 6 is the floor's middle, (0, -1, 4).
            plane->dst_Point[r * side + c] = {-3.0f + 6.0f * float(c) / n, -1.0f, 1.0f + 6.0f * float(r) / n};
            plane->dst_Normal[r * side + c] = {0, 1, 0};
        }
    DisplayData *display = Display_Create();
    GFX_gpst_CurrentDisplay = display;
    MATH_tdst_Matrix identity;
    Matrix_SetIdentity(&identity);
    OBJ_tdst_Base base{};
    OBJ_tdst_Visual visual{};
    visual.pst_GraphicObject = plane;
    base.pst_Visual = &visual;
    OBJ_tdst_GameObject floor{};
    floor.ul_IdentityFlags = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu;
    floor.pst_Matrices = &identity;
    floor.pst_Base = &base;
    // A bright omni light above the floor's middle and three weak ones: the
    // selection, weighing them from the floor's middle, keeps the bright one,
    // the red one and the first of the two equal far ones (blue), not green.
    struct Lamp {
        // The object points at the matrix and the extension beside it, so a Lamp must stay where
        // it is once linked; a fixed array does that. The light is allocated apart and freed by
        // hand at the end.
        MATH_tdst_Matrix matrix;
        OBJ_tdst_Extended extended{};
        OBJ_tdst_GameObject object{};
        Light *light = Light_Create();
    } lamps[4];
    // Distances from the floor's middle are about 1.39, 3.20, 3.20 and 2.5, all within the far
    // distance of 3.5. So no lamp drops out by range, and lamps 1 and 2 tie for the last place.
    const MATH_tdst_Vector at[4] = {{0.5f, 0.2f, 3.5f}, {-2, 0.5f, 6}, {2, 0.5f, 6}, {0, 0.5f, 2}};
    const uint32_t colours[4] = {0x0060B0FF, 0x00000020, 0x00002000, 0x00200000};
    for (int i = 0; i < 4; ++i) {
        Lamp &lamp = lamps[i];
        Matrix_SetIdentity(&lamp.matrix);
        lamp.matrix.T = at[i];
        lamp.light->ul_Flags = 0x200200 | LIGHT_C_Kind_Omni;
        lamp.light->ul_Color = colours[i];
        lamp.light->f_Near = 0.5f;
        lamp.light->f_Far = 3.5f;
        lamp.extended.pst_Light = lamp.light;
        lamp.object.ul_IdentityFlags = OBJ_C_IdentityFlag_Lights;
        lamp.object.pst_Matrices = &lamp.matrix;
        lamp.object.pst_Extended = &lamp.extended;
        LightList_Add(&display->st_Lights, &lamp.object);
    }
    // Given explicitly because the floor's matrix is the identity, which would put its origin at
    // (0, 0, 0), away from its points.
    const MATH_tdst_Vector middle{0, -1, 4};
    Light_SelectForObject(&display->st_Lights, &floor, &display->st_ObjectLights, &middle);
    ASSERT_EQ(display->st_ObjectLights.l_Count, 3);
    EXPECT_EQ(display->st_ObjectLights.dpst_Lights[0], &lamps[0].object);
    EXPECT_EQ(display->st_ObjectLights.dpst_Lights[1], &lamps[3].object);
    EXPECT_EQ(display->st_ObjectLights.dpst_Lights[2], &lamps[1].object);
    // The lighting takes its points from the display and works on the colours in the work buffer,
    // so both are filled in before Light_LightVertices is called.
    display->pst_Vertices = plane->dst_Point;
    uint32_t *lit = display->pst_WorkBuffer->pul_ColorSource;
    std::fill(lit, lit + side * side, 0xFF101010u);
    Light_LightVertices(&display->st_ObjectLights, &floor);

    PCShaderState &state = g_PCShaderState;
    state.SetProjection(Perspective(1.2f, 0.5f, 20.0f));
    state.SetWorldMatrix(Identity());
    g_PCRender.Fill(7, 0xFF000000u, 1.0f, 0.0f);
    g_PixelShaders.Select(PCPS_DiffuseColour);
    PCDynVertexBuffer *buffer = g_PCRender.DynamicBuffer();
    auto *v = reinterpret_cast<ElementVertex *>(buffer->Reserve(6 * n * n));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const int corners[6] = {r * side + c,       r * side + c + 1,       (r + 1) * side + c + 1,
                                    r * side + c,       (r + 1) * side + c + 1, (r + 1) * side + c};
            for (int k : corners) {
                const MATH_tdst_Vector &p = plane->dst_Point[k];
                // The lighting's colour words are A-B-G-R; the vertex wants D3DCOLOR.
                const uint32_t abgr = lit[k];
                // Alpha and green stay, red and blue change places: 0xFF60B0FF becomes 0xFFFFB060.
                const uint32_t argb = (abgr & 0xFF00FF00u) | ((abgr >> 16) & 0xFF) | ((abgr & 0xFF) << 16);
                *v++ = {p.x, p.y, p.z, 0, 1, 0, argb, 0, 0};
            }
        }
    g_PCStream.SetDrawMode(6, buffer, nullptr);
    state.Flush();
    g_PCRender.DrawDynamic(d3d::PT_TRIANGLELIST, 2 * n * n);
    golden::Frame frame = ReadBack();
    EXPECT_TRUE(golden::MatchesGolden("pc_plane_omni", frame));
    EXPECT_NE(lit[6 * side + 6], 0xFF101010u) << "the middle of the floor is lit";
    // The corner (-3, -1, 1) is sqrt(9 + 2.25 + 1) = 3.5 from lamp 3, exactly its far distance,
    // and farther from the others, so it keeps the starting colour. The alpha byte is masked out
    // of the comparison.
    EXPECT_EQ(lit[0] & 0xFFFFFF, 0x101010u) << "a near corner at the edge of every light's reach";
    // The global is cleared before its display is destroyed, and the display goes while the lamps
    // in its light list still exist.
    GFX_gpst_CurrentDisplay = nullptr;
    Display_Destroy(display);
    for (Lamp &lamp : lamps) Mem_Free(lamp.light);
    GRO_Release(plane);
    GFX_InitTypeTable();
}

TEST_F(VertexShaderDrawTest, aKeyWithoutAShaderDrawsNothing) {
    ASSERT_TRUE(StartRenderer());
    g_PCRender.Fill(7, 0xFF000000u, 1.0f, 0.0f);
    UseClipSpace();
    PCShaderState &state = g_PCShaderState;
    state.SetWater(true); // no water shader exists on this build
    state.SetDepthPush(true);
    DrawElementQuad(-1, -1, 1, 1, 0xFFFFFFFFu);
    EXPECT_FALSE(state.CanDraw());
    EXPECT_EQ(PixelAt(32, 32), 0xFF000000u);
    // The same quad must appear once the two switches are off. That shows the key alone stopped
    // the first draw, and that the refusal does not outlast it.
    state.SetDepthPush(false);
    state.SetWater(false);
    DrawElementQuad(-1, -1, 1, 1, 0xFFFFFFFFu);
    EXPECT_TRUE(state.CanDraw());
    EXPECT_EQ(PixelAt(32, 32), 0xFFFFFFFFu);
}

// The same weighted sum is done on the processor and by the shader. The edges of the drawn strip
// are then looked for where the processor's corners put them.
TEST_F(VertexShaderDrawTest, twoBoneStripLandsWhereTheCpuPutsIt) {
    ASSERT_TRUE(StartRenderer());
    MATH_tdst_Matrix bones[2];
    Matrix_SetIdentity(&bones[0]);
    Matrix_SetIdentity(&bones[1]);
    bones[1].T = {0.5f, 0.25f, 0.0f};
    // The matrix carries its kind in lType beside its numbers, so the translation bit is raised
    // together with T.
    bones[1].lType |= MATH_Ci_Translation;
    PCVertexBuffer *strip = g_BufferMgr.CreateVertexBuffer(4, sizeof(SkinVertex), 0);
    auto *v = reinterpret_cast<SkinVertex *>(strip->Data());
    const float weights[4] = {1.0f, 1.0f, 0.5f, 0.0f}; // bone 0's share; bone 1 has the rest
    const float corners[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
    float expected[4][2];
    for (int i = 0; i < 4; ++i) {
        // Bone 1 is named by index 3 in the vertex although SetBone calls it 1; bone 0 is 0 in
        // both. The two weights add up to 1 and the third is unused.
        v[i] = {corners[i][0], corners[i][1], 0.5f, 0, 0, -1, {0, 3, 0, 0}, {weights[i], 1 - weights[i], 0}, 0, 0};
        // CPU reference: the weighted sum of the point through each bone.
        for (int axis = 0; axis < 2; ++axis) {
            expected[i][axis] = 0;
            for (int b = 0; b < 2; ++b) {
                MATH_tdst_Vector p{corners[i][0], corners[i][1], 0.5f}, out;
                Matrix_TransformVertex(&out, &bones[b], &p);
                // Vertex 2, (0.5, -0.5), is shared equally: bone 0 leaves it, bone 1 moves it to
                // (1, -0.25), and the sum is (0.75, -0.375). Vertex 3 follows bone 1 alone to (1,
                // 0.75); vertices 0 and 1 stay.
                expected[i][axis] += (b == 0 ? weights[i] : 1 - weights[i]) * (axis == 0 ? out.x : out.y);
            }
        }
    }
    strip->MarkDirty();
    PCShaderState &state = g_PCShaderState;
    state.SetWorldMatrix(Identity());
    state.SetProjection(Identity());
    state.SetLighting(true, 0xFFFFFFFFu);
    ASSERT_TRUE(state.SetBones(2));
    state.SetBone(0, bones[0]);
    state.SetBone(1, bones[1]);
    g_PCRender.Fill(7, 0xFF000000u, 1.0f, 0.0f);
    g_PixelShaders.Select(PCPS_DiffuseColour);
    g_PCStream.SetDrawMode(3, strip, nullptr);
    // Checked before drawing, so that the pixels below cannot pass for a draw that took a path
    // without skinning.
    ASSERT_TRUE(state.Key() & PCKEY_Skinning);
    state.Flush();
    g_PCRender.Device()->DrawPrimitive(d3d::PT_TRIANGLESTRIP, 0, 2);
    golden::Frame frame = ReadBack();
    state.SetLighting(false, 0);
    strip->Release();

    // Along each row the right edge runs from vertex 2 to vertex 3, the left from 0 to 1.
    auto column = [](float x) { return (x + 1.0f) * 32.0f; };
    auto row = [](float y) { return (1.0f - y) * 32.0f; };
    for (float y : {-0.2f, 0.0f, 0.3f}) {
        // The three heights lie within both edges: the right one spans -0.375 to 0.75, the left
        // -0.5 to 0.5. At y 0, t2 is 1/3, so the right edge is at x 0.833, column 58.7, and the
        // left at column 16.
        float t2 = (y - expected[2][1]) / (expected[3][1] - expected[2][1]);
        float right = column(expected[2][0] + t2 * (expected[3][0] - expected[2][0]));
        float t0 = (y - expected[0][1]) / (expected[1][1] - expected[0][1]);
        float left = column(expected[0][0] + t0 * (expected[1][0] - expected[0][0]));
        auto r = uint32_t(row(y));
        // Two pixels of margin on either side of an edge absorb the rounding of the column and of
        // the rasteriser.
        EXPECT_EQ(frame.pixels[r * 64 + uint32_t(right) - 2], 0xFFFFFFFFu) << "y " << y << " right " << right;
        EXPECT_EQ(frame.pixels[r * 64 + uint32_t(right) + 2], 0xFF000000u) << "y " << y << " right " << right;
        EXPECT_EQ(frame.pixels[r * 64 + uint32_t(left) + 2], 0xFFFFFFFFu) << "y " << y << " left " << left;
        EXPECT_EQ(frame.pixels[r * 64 + uint32_t(left) - 2], 0xFF000000u) << "y " << y << " left " << left;
    }
}

} // namespace
} // namespace rendertest
