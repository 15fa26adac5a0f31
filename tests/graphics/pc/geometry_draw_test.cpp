// Geometry objects drawn through the kit's render operation and the PC
// display driver on a real device, compared with golden images: a cube of two
// sub-materials, a transparent object left to the depth-sorted list, and a
// two-bone skin deformed on the processor and in the vertex shader, and a
// face set drawn over a geometry it shares.
#include "draw_helpers.h"
#include "engine/render/object_draw.h"
#include "support/drawable_object.h"
#include "support/render_fixture.h"

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "graphics/depth_list.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/minor_objects.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_links.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_render_state.h"
#include "graphics/pc/pc_stream.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/lightmap.h"
#include "graphics/textures/texture_list.h"
#include "platform/window.h"
#include "sdk/MATHs/MATHtables.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace rendertest {
namespace {


class GeometryDrawTest : public DisplayDrawTest {
protected:
    void SetUp() override {
        DisplayDrawTest::SetUp();
        ASSERT_TRUE(LoadSolidTexture(0, 0xFF2020E0u)); // red
        ASSERT_TRUE(LoadSolidTexture(1, 0xFFE02020u)); // blue
        ASSERT_TRUE(LoadSolidTexture(2, 0xFF20A020u)); // green
    }
    template <typename T> T *Own(T *object) {
        GRO_AddRef(object);
        m_owned.push_back(&object->st_Header);
        return object;
    }
    // A one-layer material of the texture, taking the geometry's colours.
    Material *Textured(int16_t texture, uint32_t renderFlags = 0x10, uint32_t blendMode = 0) {
        Material *material = Material_Create(GRO_C_TypeMaterial);
        material->ul_RenderFlags = renderFlags;
        material->pst_FirstLayer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
        material->pst_FirstLayer->w_Texture = texture;
        material->pst_FirstLayer->ul_Flags = kColourModeGeometry | (blendMode << MAT_C_Layer_BlendModeShift);
        return material;
    }
    // A geometry of the points with grey colours (the texel unchanged) and one
    // texture coordinate, its triangles split into elements of the sub-materials.
    Geometry *Mesh(const std::vector<MATH_tdst_Vector> &points, const std::vector<std::vector<uint16_t>> &elements) {
        Geometry *g = Geometry_Create(int32_t(points.size()), 1, int32_t(elements.size()), int32_t(points.size()));
        std::copy(points.begin(), points.end(), g->dst_Point);
        for (size_t i = 0; i < points.size(); ++i) g->dul_Colors[1 + i] = 0xFF808080u;
        g->dst_UV[0] = {0.5f, 0.5f};
        for (size_t e = 0; e < elements.size(); ++e) {
            GeometryElement &element = g->dst_Element[e];
            element.l_NbTriangles = int32_t(elements[e].size() / 3);
            element.l_MaterialId = int32_t(e);
            Element_AllocTriangles(&element);
            for (int32_t t = 0; t < element.l_NbTriangles; ++t)
                for (int k = 0; k < 3; ++k) element.dst_Triangle[t].auw_Index[k] = elements[e][size_t(3 * t + k)];
        }
        return Own(g);
    }
    golden::Frame Draw(std::initializer_list<DrawableObject *> drawables) {
        PCGraphics_Clear(3, 0xFF000000u);
        PCGraphics_SetDefaultRenderState();
        for (DrawableObject *d : drawables) GFX_DrawObject(&d->object);
        DepthList_DrawAll();
        return ReadBack();
    }

};

// A unit cube turned to show three faces.
std::vector<MATH_tdst_Vector> CubePoints() {
    std::vector<MATH_tdst_Vector> points;
    MATH_tdst_Matrix turn;
    Matrix_SetIdentity(&turn);
    Matrix_SetRotationY(&turn, 0.6f, true);
    Matrix_RotateX(&turn, 0.5f);
    for (int i = 0; i < 8; ++i) {
        MATH_tdst_Vector p{i & 1 ? 0.6f : -0.6f, i & 2 ? 0.6f : -0.6f, i & 4 ? 0.6f : -0.6f}, out;
        Matrix_TransformVertex(&out, &turn, &p);
        points.push_back(out);
    }
    return points;
}

TEST_F(GeometryDrawTest, cubeOfTwoSubMaterials) {
    // Faces -x, -y, -z on sub-material 0 (red); +x, +y, +z on 1 (blue); both windings drawn.
    const std::vector<std::vector<uint16_t>> faces = {
        {0, 2, 6, 0, 6, 4, 0, 4, 5, 0, 5, 1, 0, 1, 3, 0, 3, 2},
        {1, 5, 7, 1, 7, 3, 2, 3, 7, 2, 7, 6, 4, 6, 7, 4, 7, 5}};
    Geometry *cube = Mesh(CubePoints(), faces);
    MultiMaterial *multi = Own(MultiMaterial_Create(GRO_C_TypeMultiMaterial));
    MultiMaterial_SetCount(multi, 2);
    multi->dpst_SubMaterials[0] = &Textured(0)->st_Header;
    multi->dpst_SubMaterials[1] = &Textured(1)->st_Header;
    for (int i = 0; i < 2; ++i) GRO_AddRef(multi->dpst_SubMaterials[i]);
    DrawableObject drawable(&cube->st_Header, &multi->st_Header, {0.0f, 0.0f, 3.0f});
    drawable.visual.ul_VisualFlags |= PCDRAW_NoCulling;
    golden::Frame frame = Draw({&drawable});
    EXPECT_TRUE(golden::MatchesGolden("geometry_cube_two_materials", frame));
}

TEST_F(GeometryDrawTest, transparentMaterialIsQueuedAndDrawnByTheDepthList) {
    const std::vector<MATH_tdst_Vector> quad = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    Geometry *back = Mesh(quad, {{0, 1, 2, 0, 2, 3}});
    Geometry *front = Mesh({{-1.2f, -0.3f, 0}, {0.3f, -0.3f, 0}, {0.3f, 1.2f, 0}, {-1.2f, 1.2f, 0}}, {{0, 1, 2, 0, 2, 3}});
    Material *opaque = Own(Textured(0));
    Material *additive = Own(Textured(1, 0xC0 | 0x10, 4));
    DrawableObject wall(&back->st_Header, &opaque->st_Header, {0.0f, 0.0f, 4.0f});
    DrawableObject glass(&front->st_Header, &additive->st_Header, {0.0f, 0.0f, 3.0f});
    wall.visual.ul_VisualFlags |= PCDRAW_NoCulling;
    glass.visual.ul_VisualFlags |= PCDRAW_NoCulling;
    // The glass comes first but is drawn after the wall, over it.
    golden::Frame frame = Draw({&glass, &wall});
    EXPECT_TRUE(golden::MatchesGolden("geometry_transparent_depth_list", frame));
}

// A strip of six vertices in three rows: bone 0 holds the bottom row, bone 1
// the top, the middle row is shared; bone 1 is bent by a turn and a shift.
struct SkinCase {
    std::vector<MATH_tdst_Vector> points{{-0.5f, -1, 0}, {0.5f, -1, 0}, {-0.5f, 0, 0},
                                         {0.5f, 0, 0},   {-0.5f, 1, 0}, {0.5f, 1, 0}};
    std::vector<float> share0{1, 1, 0.5f, 0.5f, 0, 0}; // bone 0's weight per vertex
    MATH_tdst_Matrix bones[2];
    OBJ_tdst_AddMatrices add{2, bones};
    SkinCase() {
        Matrix_SetIdentity(&bones[0]);
        Matrix_SetIdentity(&bones[1]);
        Matrix_SetRotationZ(&bones[1], 0.4f, true);
        bones[1].T = {0.3f, 0.1f, 0};
        bones[1].lType |= MATH_Ci_Translation;
    }
    GEO_tdst_Skin *Skin() const {
        auto *skin = static_cast<GEO_tdst_Skin *>(Mem_AllocZeroed(sizeof(GEO_tdst_Skin)));
        skin->uw_NumberOfBones = 2;
        skin->dpst_Bones = static_cast<GEO_tdst_Bone **>(Mem_AllocZeroed(2 * sizeof(void *)));
        for (uint16_t b = 0; b < 2; ++b) {
            auto *bone = skin->dpst_Bones[b] = static_cast<GEO_tdst_Bone *>(Mem_AllocZeroed(sizeof(GEO_tdst_Bone)));
            bone->uw_Index = b;
            Matrix_SetIdentity(&bone->st_BindMatrix);
            bone->p_Weights = static_cast<uint32_t *>(Mem_AllocZeroed(10 * 4));
            for (uint16_t v = 0; v < 6; ++v) {
                const float weight = b == 0 ? share0[v] : 1 - share0[v];
                if (weight == 0) continue;
                uint32_t word;
                std::memcpy(&word, &weight, 4);
                bone->p_Weights[bone->uw_NumberOfWeights++] = (word & 0xFFFF0000u) | v;
            }
        }
        return skin;
    }
    // Where the processor puts vertex v (exact weights, not the punned ones).
    MATH_tdst_Vector Expected(int v) const {
        MATH_tdst_Vector sum{0, 0, 0}, p;
        for (int b = 0; b < 2; ++b) {
            Matrix_TransformVertex(&p, &bones[b], &points[size_t(v)]);
            const float w = b == 0 ? share0[size_t(v)] : 1 - share0[size_t(v)];
            sum = {sum.x + p.x * w, sum.y + p.y * w, sum.z + p.z * w};
        }
        return sum;
    }
};

TEST_F(GeometryDrawTest, twoBoneSkinOnTheProcessorAndInTheVertexShader) {
    SkinCase skinCase;
    const std::vector<std::vector<uint16_t>> triangles = {{0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}};
    Geometry *strip = Mesh(skinCase.points, triangles);
    strip->pst_Skin = skinCase.Skin();
    Material *material = Own(Textured(2));
    DrawableObject drawable(&strip->st_Header, &material->st_Header, {0.0f, 0.0f, 3.0f});
    drawable.visual.ul_VisualFlags |= PCDRAW_NoCulling | 0x20000; // skinned
    drawable.object.ul_IdentityFlags |= OBJ_C_IdentityFlag_AdditionalMatrix;
    drawable.base.pst_AddMatrices = &skinCase.add;

    golden::Frame cpu = Draw({&drawable});
    const MATH_tdst_Vector *moved = m_display->pst_WorkBuffer->ast_Positions;
    for (int v = 0; v < 6; ++v) {
        const MATH_tdst_Vector expected = skinCase.Expected(v);
        EXPECT_NEAR(moved[v].x, expected.x, 1e-3f) << v;
        EXPECT_NEAR(moved[v].y, expected.y, 1e-3f) << v;
    }
    EXPECT_TRUE(golden::MatchesGolden("geometry_two_bone_skin", cpu));

    // The same strip from a device buffer skinned in the vertex shader
    // (bone constants three registers apart).
    PCVertexBuffer *buffer = g_BufferMgr.CreateVertexBuffer(6, sizeof(SkinVertex), 0);
    auto *v = reinterpret_cast<SkinVertex *>(buffer->Data());
    for (int i = 0; i < 6; ++i) {
        const MATH_tdst_Vector &p = skinCase.points[size_t(i)];
        const float w = skinCase.share0[size_t(i)];
        v[i] = {p.x, p.y, p.z, 0, 0, -1, {0, 3, 0, 0}, {w, 1 - w, 0}, 0.5f, 0.5f};
    }
    buffer->MarkDirty();
    strip->p_DeviceBuffers = buffer;
    strip->l_VertexFormat = GEO_C_VertexFormatSkinned;
    strip->l_NoDeviceBuffer = 0;
    auto *indices = new PCElementIndices;
    indices->Create(4, triangles[0].data());
    strip->dst_Element[0].p_DeviceIndices = indices;
    golden::Frame shader = Draw({&drawable});
    // Compare the covered pixels: the shader path has no vertex colours.
    size_t differing = 0, covered = 0;
    for (size_t i = 0; i < cpu.pixels.size(); ++i) {
        const bool a = (cpu.pixels[i] & 0xFFFFFF) != 0, b = (shader.pixels[i] & 0xFFFFFF) != 0;
        covered += a;
        differing += a != b;
    }
    EXPECT_GT(covered, 300u);
    EXPECT_LT(differing, covered / 20) << "the shader's strip covers what the processor's does";
}

// A lightmapped quad: drawn from its device buffer, queued for the light pass
// and drawn a second time with its page (texture 3) over its lightmap stream,
// which runs the page's left column to its right across the quad.
TEST_F(GeometryDrawTest, lightmapSecondPass) {
    Settings().options |= 1u << PCOPT_LightData;
    Settings().caps |= PCCAPS_StreamsCount;
    // The pass darkens by the page's alpha: the left column by three quarters, the right not at all.
    const uint32_t page[4] = {0xC0000000u, 0x00000000u, 0xC0000000u, 0x00000000u};
    ASSERT_TRUE(LoadTexels(3, page));

    const std::vector<MATH_tdst_Vector> corners = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const std::vector<std::vector<uint16_t>> triangles = {{0, 1, 2, 0, 2, 3}};
    Geometry *quad = Mesh(corners, triangles);
    struct Vertex {
        MATH_tdst_Vector position, normal;
        float u, v;
    };
    struct LightVertex {
        uint32_t colour;
        float u, v;
    };
    PCVertexBuffer *vertices = g_BufferMgr.CreateVertexBuffer(4, sizeof(Vertex), 0);
    PCVertexBuffer *stream = g_BufferMgr.CreateVertexBuffer(4, sizeof(LightVertex), 0);
    const float us[4] = {0.25f, 0.75f, 0.75f, 0.25f};
    for (int i = 0; i < 4; ++i) {
        reinterpret_cast<Vertex *>(vertices->Data())[i] = {corners[size_t(i)], {0, 0, -1}, 0.5f, 0.5f};
        reinterpret_cast<LightVertex *>(stream->Data())[i] = {0xFFFFFFFFu, us[i], 0.5f};
    }
    vertices->MarkDirty();
    stream->MarkDirty();
    quad->p_DeviceBuffers = vertices;
    quad->l_VertexFormat = 2; // position, normal, coordinates
    quad->l_NoDeviceBuffer = 0;
    auto *indices = new PCElementIndices;
    indices->Create(2, triangles[0].data());
    quad->dst_Element[0].p_DeviceIndices = indices;
    Material *material = Own(Textured(2));
    DrawableObject drawable(&quad->st_Header, &material->st_Header, {0.0f, 0.0f, 3.0f});
    drawable.visual.ul_VisualFlags |= PCDRAW_NoCulling;
    LIGHT_tdst_Page node{0x900, 3, 1, nullptr};
    drawable.visual.pst_ColourBlock = &node;
    drawable.visual.pst_VertexData = stream;

    PCGraphics_Clear(3, 0xFF000000u);
    PCGraphics_SetDefaultRenderState();
    GFX_DrawObject(&drawable.object);
    const golden::Frame first = ReadBack();
    ASSERT_EQ(LIGHT_gst_DrawQueue.l_Count, 1);
    LIGHT_DrawQueued();
    const golden::Frame lit = ReadBack();
    EXPECT_EQ(LIGHT_gst_DrawQueue.l_Count, 0);
    // From the device buffer, without vertex colours: the texel doubled by the stage.
    EXPECT_TRUE(ColorNear(first.pixels[36 * 96 + 48] | 0xFF000000u, 0xFF40FF40u)) << "the first pass draws the quad";
    EXPECT_EQ(first.pixels[2 * 96 + 2], lit.pixels[2 * 96 + 2]) << "nothing drawn beside the quad";
    EXPECT_TRUE(golden::MatchesGolden("geometry_lightmap_pass", lit));
    drawable.visual.pst_ColourBlock = nullptr;
    GEO_VertexDataRelease(stream);
}

// A quad's device buffer is read in the draw mode of its vertex format, its
// visual's light stream as stream 1: format 4 (position, normal, coordinates)
// takes the stream's baked grey, which modulated twice leaves the texel;
// format 0 (position, coordinates) reads its coordinates at its own offset.
// Without a stream format 4 draws in mode 2, uncoloured (the texel doubled),
// and format 0, which no one-stream declaration reads, is not drawn at all,
// whatever an earlier draw left bound.
TEST_F(GeometryDrawTest, theVertexFormatChoosesTheDrawModeAndTheLightStreamTheColours) {
    // Texture 4: the left column green, the right purple; every vertex samples the left.
    const uint32_t texels[4] = {0xFF20A020u, 0xFFA020A0u, 0xFF20A020u, 0xFFA020A0u};
    ASSERT_TRUE(LoadTexels(4, texels));
    const std::vector<MATH_tdst_Vector> corners = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const std::vector<std::vector<uint16_t>> triangles = {{0, 1, 2, 0, 2, 3}};
    struct NormalVertex {
        MATH_tdst_Vector position, normal;
        float u, v;
    };
    struct PlainVertex {
        MATH_tdst_Vector position;
        float u, v;
    };
    struct LightVertex {
        uint32_t colour;
        float u, v;
    };
    struct Case {
        int32_t format;
        bool stream;
        uint32_t mode;   // bound after the draw
        uint32_t centre; // 0: nothing drawn
    };
    const Case cases[] = {
        {4, true, 4, 0xFF20A020u},  {4, false, 2, 0xFF40FF40u}, {0, true, 0, 0xFF20A020u},
        {0, false, 0, 0},
    };
    Material *material = Own(Textured(4));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << (c.stream ? " with" : " without") << " stream");
        Geometry *quad = Mesh(corners, triangles);
        const bool normals = c.format == 4;
        const uint32_t stride = normals ? sizeof(NormalVertex) : sizeof(PlainVertex);
        PCVertexBuffer *vertices = g_BufferMgr.CreateVertexBuffer(4, stride, 0);
        PCVertexBuffer *stream = c.stream ? g_BufferMgr.CreateVertexBuffer(4, sizeof(LightVertex), 0) : nullptr;
        for (int i = 0; i < 4; ++i) {
            if (normals)
                reinterpret_cast<NormalVertex *>(vertices->Data())[i] = {corners[size_t(i)], {0, 0, -1}, 0.25f, 0.5f};
            else
                reinterpret_cast<PlainVertex *>(vertices->Data())[i] = {corners[size_t(i)], 0.25f, 0.5f};
            if (stream) reinterpret_cast<LightVertex *>(stream->Data())[i] = {0xFF808080u, 0.5f, 0.5f};
        }
        vertices->MarkDirty();
        if (stream) stream->MarkDirty();
        quad->p_DeviceBuffers = vertices;
        quad->l_VertexFormat = c.format;
        quad->l_NoDeviceBuffer = 0;
        auto *indices = new PCElementIndices;
        indices->Create(2, triangles[0].data());
        quad->dst_Element[0].p_DeviceIndices = indices;
        DrawableObject drawable(&quad->st_Header, &material->st_Header, {0.0f, 0.0f, 3.0f});
        drawable.visual.ul_VisualFlags |= PCDRAW_NoCulling;
        drawable.visual.pst_VertexData = stream;

        const golden::Frame frame = Draw({&drawable});
        EXPECT_EQ(g_PCStream.Mode(), c.mode);
        const uint32_t centre = frame.pixels[36 * 96 + 48] | 0xFF000000u;
        if (c.centre)
            EXPECT_TRUE(ColorNear(centre, c.centre, 3));
        else
            EXPECT_EQ(centre, 0xFF000000u) << "nothing drawn";
        drawable.visual.pst_VertexData = nullptr;
        GEO_VertexDataRelease(stream);
    }
}

// A 2 x 2 grid of quads, its left column red and its right column blue, drawn
// whole on the left; on the right a face set over the same geometry draws its
// own two elements: the lower-left quad red and the upper-right quad green.
// The shared geometry keeps its elements, row and normals.
TEST_F(GeometryDrawTest, faceSetOverASharedGeometry) {
    FaceSet_Register();
    std::vector<MATH_tdst_Vector> points;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) points.push_back({0.6f * (column - 1), 0.6f * (row - 1), 0});
    auto quad = [](uint16_t corner) {
        return std::vector<uint16_t>{corner, uint16_t(corner + 1), uint16_t(corner + 4),
                                     corner, uint16_t(corner + 4), uint16_t(corner + 3)};
    };
    std::vector<uint16_t> left = quad(0), right = quad(1);
    for (uint16_t i : quad(3)) left.push_back(i);
    for (uint16_t i : quad(4)) right.push_back(i);
    Geometry *grid = Mesh(points, {left, right});
    for (int i = 0; i < 9; ++i) grid->dst_Normal[i] = {0, 0, -1};
    GeometryElement *own = grid->dst_Element;

    auto *faces = static_cast<GraphicObjectFaceSet *>(Mem_AllocZeroed(sizeof(GraphicObjectFaceSet)));
    GraphicObject_Init(&faces->st_Header, GRO_C_TypeFaceSet);
    faces->pst_Geometry = grid;
    faces->l_NbElements = 2;
    faces->dst_Element = static_cast<GeometryElement *>(Mem_AllocZeroed(2 * sizeof(GeometryElement)));
    const std::vector<uint16_t> picked[2] = {quad(3), quad(1)};
    for (int e = 0; e < 2; ++e) {
        GeometryElement &element = faces->dst_Element[e];
        element.l_NbTriangles = 2;
        element.l_MaterialId = 2 * e;
        Element_AllocTriangles(&element);
        for (int32_t t = 0; t < 2; ++t)
            for (int k = 0; k < 3; ++k) element.dst_Triangle[t].auw_Index[k] = picked[e][size_t(3 * t + k)];
    }
    Own(faces);

    MultiMaterial *multi = Own(MultiMaterial_Create(GRO_C_TypeMultiMaterial));
    MultiMaterial_SetCount(multi, 3);
    for (int16_t i = 0; i < 3; ++i) {
        multi->dpst_SubMaterials[i] = &Textured(i)->st_Header;
        GRO_AddRef(multi->dpst_SubMaterials[i]);
    }
    DrawableObject whole(&grid->st_Header, &multi->st_Header, {-0.75f, 0.0f, 3.0f});
    DrawableObject picks(&faces->st_Header, &multi->st_Header, {0.75f, 0.0f, 3.0f});
    whole.visual.ul_VisualFlags |= PCDRAW_NoCulling;
    picks.visual.ul_VisualFlags |= PCDRAW_NoCulling;
    golden::Frame frame = Draw({&whole, &picks});
    EXPECT_TRUE(golden::MatchesGolden("geometry_face_set_shared", frame));
    EXPECT_EQ(grid->dst_Element, own);
    EXPECT_EQ(GFX_gast_TypeTable[GRO_C_TypeGeometry].l_Type, GRO_C_TypeGeometry);
    EXPECT_EQ(picks.visual.pst_GraphicObject, &faces->st_Header);
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(grid->dst_Normal[i].z, -1.0f);
}

} // namespace
} // namespace rendertest
