// The shadow manager on a real device: the shadow camera's projection, the
// limits of states, textures and receivers, marking, and a box over a plane
// drawn through the kit's render operation, compared with a golden image.
#include "draw_helpers.h"
#include "support/drawable_object.h"
#include "support/render_fixture.h"

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/render/object_draw.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/shadow_mgr.h"
#include "graphics/pc/texture_mgr.h"
#include "graphics/textures.h"
#include "sdk/MATHs/MATHmatrix.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace rendertest {
namespace {

// A visual flag of the object. It works together with flag 0x80 of the material: the scene tests
// set both on the plane that is to be darkened.
constexpr uint32_t kReceiver = 0x10000;
constexpr uint32_t kShadowColour = 0xFF808080u;

// The search resumes one character after each hit, so overlapping occurrences count too: "aaa"
// holds "aa" twice.
size_t Occurrences(const std::string &text, const std::string &part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Tests work on the one global shadow manager, so states, textures and receivers have to be
// emptied around each of them. Scene tests go through DrawScene and the normal object draw, while
// limit tests call the manager directly through Cast.
class ShadowTest : public DisplayDrawTest {
protected:
    void SetUp() override {
        DisplayDrawTest::SetUp();
        ASSERT_TRUE(LoadSolidTexture(0, 0xFFFFFFFFu));
        // States left by earlier tests would take slots and upset the checks on indices and on the
        // full table.
        for (int32_t i = 0; i < ShadowMgr::MaxShadowStates; ++i) g_ShadowMgr.FreeShadow(g_ShadowMgr.State(i).object);
        UseShadows(PCCAPS2_R5G6B5Targets, 1);
    }
    void TearDown() override {
        for (int32_t i = 0; i < ShadowMgr::MaxShadowStates; ++i) g_ShadowMgr.FreeShadow(g_ShadowMgr.State(i).object);
        // Freeing states leaves the receiver list alone; this call empties it while the device
        // still exists.
        g_ShadowMgr.RenderReceivers();
        DisplayDrawTest::TearDown();
    }
    // The shadow textures the settings give, as the options page makes them.
    void UseShadows(uint32_t caps2, int32_t level) {
        // The settings must be written before the textures are made, because they decide whether
        // there are shadow textures and how large they are. The old ones are released first, so a
        // change of level takes effect.
        Settings().caps2 = caps2;
        Settings().shadowLevel = level;
        g_PCTextureMgr.ReleaseShadowTextures();
        g_PCTextureMgr.CreateShadowTextures();
        // Target and viewport are put back after the textures have been remade, so that the
        // following draws go to the picture.
        g_PCRender.RestoreRenderTarget();
        g_PCRender.SetViewport(nullptr, false);
    }
    template <typename T> T *Own(T *object) {
        // The added reference belongs to the m_owned list, which keeps the object alive for as
        // long as the test draws with it.
        GRO_AddRef(object);
        m_owned.push_back(&object->st_Header);
        return object;
    }
    // A material of the geometry's colours (over a white texture) with the given material flags.
    Material *Plain(uint32_t flags) {
        // The flags given decide about shadows: 0x80 lets the surface receive them, 0x40 keeps
        // them off even then, and 0 does not receive.
        Material *material = Own(Material_Create(GRO_C_TypeMaterial));
        material->ul_Flags = flags;
        material->ul_RenderFlags = 0x10;
        material->pst_FirstLayer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
        material->pst_FirstLayer->w_Texture = 0;
        material->pst_FirstLayer->ul_Flags = kColourModeGeometry;
        return material;
    }
    // Builds a geometry with one element that holds all triangles, three indices each. Points and
    // colours are per vertex, while a single texture coordinate serves them all.
    Geometry *Mesh(const std::vector<MATH_tdst_Vector> &points, const std::vector<uint16_t> &triangles,
                   uint32_t colour) {
        Geometry *g = Geometry_Create(int32_t(points.size()), 1, 1, int32_t(points.size()));
        std::copy(points.begin(), points.end(), g->dst_Point);
        g->dst_UV[0] = {0.5f, 0.5f};
        // Vertex colours start at index 1 of the colour array; entry 0 is not a vertex colour.
        for (size_t i = 0; i < points.size(); ++i) g->dul_Colors[1 + i] = colour;
        GeometryElement &element = g->dst_Element[0];
        element.l_NbTriangles = int32_t(triangles.size() / 3);
        Element_AllocTriangles(&element);
        for (int32_t t = 0; t < element.l_NbTriangles; ++t)
            for (int k = 0; k < 3; ++k) element.dst_Triangle[t].auw_Index[k] = triangles[size_t(3 * t + k)];
        return Own(g);
    }
    // A cube of half-size h about the origin.
    Geometry *Cube(float h, uint32_t colour) {
        std::vector<MATH_tdst_Vector> corners;
        // The bits of the index choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5
        // is therefore (h, -h, h).
        for (int i = 0; i < 8; ++i) corners.push_back({i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h});
        // Two triangles per face, wound so that their normals point outwards: 0, 2, 1 gives a
        // normal along -z for the face at z = -h.
        return Mesh(corners, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                              2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5},
                    colour);
    }
    // The square [-s, s]^2 at z = 0.
    Geometry *Square(float s, uint32_t colour) {
        // Both triangles have their normal along -z, towards the camera at the origin, since the
        // scenes place the square at positive z.
        return Mesh({{-s, -s, 0}, {s, -s, 0}, {s, s, 0}, {-s, s, 0}}, {0, 2, 1, 0, 3, 2}, colour);
    }
    // The plane, the box, then last when given; then the receivers.
    golden::Frame DrawScene(DrawableObject &plane, DrawableObject &box, bool mark = true,
                            DrawableObject *last = nullptr) {
        PCGraphics_Clear(3, 0xFF000000u);
        PCGraphics_SetDefaultRenderState();
        // Marking has to come before the box is drawn: a caster not marked in this frame does not
        // render its shadow texture.
        if (mark) g_ShadowMgr.MarkForClear(&box.object);
        GFX_DrawObject(&plane.object);
        GFX_DrawObject(&box.object);
        if (last) GFX_DrawObject(&last->object);
        // The receivers come last, when every caster has filled its texture. The plane can
        // therefore be drawn before the box and still get its shadow.
        PCGraphics_RenderShadowReceivers();
        return ReadBack();
    }
    // A caster drawn with a tiny geometry, as the geometry draw hands it over.
    void Cast(OBJ_tdst_GameObject *object) {
        // The display names the object only during the call, as it would within a draw, and is
        // cleared again so that no pointer to a test's local object stays behind.
        m_display->pst_Object = object;
        g_ShadowMgr.RenderShadowTexture(object, m_tiny);
        m_display->pst_Object = nullptr;
    }
    // Null until a test sets it; Cast hands it on as it is, so a test that casts must build it
    // first.
    Geometry *m_tiny = nullptr;
};

TEST(ShadowProjectionTest, shouldWidenTheProjectionForLargeCastersAndStayFinite) {
    struct Case {
        float radius, size, zNear, zFar;
    };
    // The depth range is 10 - r to 10 + r, and the size grows with 10 * asin(r / 10): radius 1
    // gives 1.0017, radius 2 twice 2.0136 = 4.027. At radius 12 the quotient 1.2 lies outside
    // asin's domain and counts as 1, so the size is 20 * pi / 2 = 10 pi; the near plane stops at
    // 0.1, and the far one lies 24 behind it.
    const Case cases[] = {{1.0f, 10.0f * std::asin(0.1f), 9.0f, 11.0f},
                          {2.0f, 4.027f, 8.0f, 12.0f},
                          {12.0f, 10.0f * float(M_PI), 0.1f, 24.1f}};
    for (const Case &c : cases) {
        const ShadowProjection p = ShadowMgr_Projection(c.radius);
        EXPECT_NEAR(p.size, c.size, 1e-3f) << c.radius;
        EXPECT_NEAR(p.zNear, c.zNear, 1e-5f) << c.radius;
        EXPECT_NEAR(p.zFar, c.zFar, 1e-4f) << c.radius;
        EXPECT_TRUE(std::isfinite(p.size));
    }
}

// Fills the table, checks that one more caster is refused with a log line, then frees a slot in
// the middle and sees it used again.
TEST_F(ShadowTest, shouldRefuseA33rdStateAndFreeWithTheTexture) {
    std::vector<OBJ_tdst_GameObject> objects(ShadowMgr::MaxShadowStates + 1);
    const uint32_t colour = kShadowColour;
    for (int32_t i = 0; i < ShadowMgr::MaxShadowStates; ++i) {
        ShadowState *state = g_ShadowMgr.CreateShadow(&objects[size_t(i)], &colour);
        ASSERT_NE(state, nullptr) << i;
        // The slots are handed out in order from an empty table. A new state has no texture, shown
        // by -1, until one is assigned.
        EXPECT_EQ(state->index, i);
        EXPECT_EQ(state->texture, -1);
    }
    EXPECT_EQ(g_ShadowMgr.CreateShadow(&objects.back(), &colour), nullptr);
    EXPECT_NE(LogText().find("ShadowMgr::CreateShadow(): all 32 shadow states are taken"), std::string::npos);
    ShadowState *third = g_ShadowMgr.Find(&objects[2]);
    ASSERT_TRUE(g_ShadowMgr.AssignShadowTextureIndex(*third));
    EXPECT_TRUE(g_ShadowMgr.TextureInUse(third->texture));
    // The number is kept in a local because the state it comes from is given up on the next line.
    const int32_t texture = third->texture;
    g_ShadowMgr.FreeShadow(&objects[2]);
    EXPECT_FALSE(g_ShadowMgr.TextureInUse(texture));
    EXPECT_EQ(g_ShadowMgr.Find(&objects[2]), nullptr);
    // All other slots are still taken, so the object refused above can only get slot 2.
    EXPECT_EQ(g_ShadowMgr.CreateShadow(&objects.back(), &colour)->index, 2) << "the freed slot";
}

// Seventeen casters compete for sixteen textures over two frames. The second frame shows that
// textures are given back and that the log line appears anew, but once per frame.
TEST_F(ShadowTest, shouldDrawOnlyMarkedCastersAndSkipThe17thOncePerFrameWithOneLine) {
    m_tiny = Square(0.1f, 0xFF808080u);
    std::vector<OBJ_tdst_GameObject> objects(17);
    std::vector<MATH_tdst_Matrix> matrices(17);
    std::vector<std::array<float, 12>> volumes(17);
    const uint32_t colour = kShadowColour;
    for (size_t i = 0; i < objects.size(); ++i) {
        Matrix_SetIdentity(&matrices[i]);
        objects[i].pst_Matrices = &matrices[i];
        // The array starts as zeros, so this makes a sphere of radius 1 about the object's origin.
        volumes[i][3] = 1.0f;
        OBJ_BV_SetMarker(volumes[i].data(), OBJ_C_BV_Sphere);
        objects[i].pst_BV = volumes[i].data();
        g_ShadowMgr.CreateShadow(&objects[i], &colour);
    }
    // The state exists, but without a mark the cast must do nothing, not even take a texture.
    Cast(&objects[0]);
    EXPECT_EQ(g_ShadowMgr.Find(&objects[0])->rendered, 0) << "not marked this frame";
    EXPECT_EQ(g_ShadowMgr.Find(&objects[0])->texture, -1);
    const std::string line = "more than 16 shadows this frame";
    for (int frame = 1; frame <= 2; ++frame) {
        // Marks hold for one frame, so both rounds mark all casters again before any is drawn.
        for (auto &object : objects) g_ShadowMgr.MarkForClear(&object);
        for (auto &object : objects) Cast(&object);
        int drawn = 0;
        for (auto &object : objects) drawn += g_ShadowMgr.Find(&object)->rendered;
        EXPECT_EQ(drawn, 16) << frame;
        EXPECT_EQ(g_ShadowMgr.Find(&objects[16])->texture, -1);
        // A further refused cast in the same frame must add no second line.
        Cast(&objects[16]);
        // The log keeps growing over the test, so the total equals the number of frames: 1 after
        // the first, 2 after the second.
        EXPECT_EQ(Occurrences(LogText(), line), size_t(frame));
        // Drawing the receivers ends the frame: all sixteen textures become free, and the next
        // refusal is logged again.
        g_ShadowMgr.RenderReceivers();
        for (int32_t n = 0; n < ShadowMgr::kShadowTextures; ++n) EXPECT_FALSE(g_ShadowMgr.TextureInUse(n));
    }
}

// The skeleton has the shadow but no geometry, and the bone has geometry but no shadow. The bone's
// draw can only reach the skeleton's texture through the owner named in the display.
TEST_F(ShadowTest, shouldDrawABoneIntoItsSkeletonsShadowOnlyWhileTheSkeletonIsMarkedAsItsOwner) {
    Material *material = Plain(0);
    DrawableObject skeleton(nullptr, nullptr, {0, 0, 4}), bone(&Cube(0.5f, 0xFFFFFFFFu)->st_Header, &material->st_Header,
                                                       {0, 0, 4});
    skeleton.Sphere(1.0f);
    bone.Sphere(0.5f);
    const uint32_t colour = kShadowColour;
    g_ShadowMgr.CreateShadow(&skeleton.object, &colour);
    for (OBJ_tdst_GameObject *owner : {static_cast<OBJ_tdst_GameObject *>(nullptr), &skeleton.object}) {
        SCOPED_TRACE(owner ? "marked as the bone's owner" : "no owner marked");
        g_ShadowMgr.MarkForClear(&skeleton.object);
        // The owner is set around the bone's draw alone; left in place, it would turn later draws
        // into parts of this skeleton's shadow.
        m_display->pst_ShadowOwner = owner;
        GFX_DrawObject(&bone.object);
        m_display->pst_ShadowOwner = nullptr;
        EXPECT_EQ(g_ShadowMgr.Find(&skeleton.object)->rendered, owner ? 1 : 0);
        // Ends the frame, so the second round starts with no texture in use.
        g_ShadowMgr.RenderReceivers();
    }
}

TEST_F(ShadowTest, shouldDoNothingWithoutShadowTexturesAndDropReceiversBeyond512) {
    m_tiny = Square(0.1f, 0xFF808080u);
    OBJ_tdst_GameObject object{};
    MATH_tdst_Matrix matrix;
    Matrix_SetIdentity(&matrix);
    object.pst_Matrices = &matrix;
    const uint32_t colour = kShadowColour;
    g_ShadowMgr.CreateShadow(&object, &colour);
    // AddReceiver is called directly here and not from an object's draw, so the test has to name
    // the current matrix itself.
    m_display->pst_CurrentMatrix = &matrix;
    // Either condition alone rules the textures out: level 0 although the device has the target
    // format, and level 2 without that format.
    for (auto [caps2, level] : {std::pair{PCCAPS2_R5G6B5Targets, 0}, {0u, 2}}) {
        UseShadows(caps2, level);
        EXPECT_FALSE(ShadowMgr::ShadowsExist());
        g_ShadowMgr.MarkForClear(&object);
        Cast(&object);
        g_ShadowMgr.AddReceiver(&object);
        EXPECT_EQ(g_ShadowMgr.Find(&object)->rendered, 0);
        EXPECT_EQ(g_ShadowMgr.ReceiverCount(), 0);
    }
    UseShadows(PCCAPS2_R5G6B5Targets, 1);
    EXPECT_EQ(g_PCTextureMgr.ShadowSize(), 128u);
    // The same object is added each time and is not merged, so the list fills: 512 are kept and
    // the last 8 are dropped without harm to the rest.
    for (int i = 0; i < 520; ++i) g_ShadowMgr.AddReceiver(&object);
    EXPECT_EQ(g_ShadowMgr.ReceiverCount(), ShadowMgr::kMaxReceivers);
    // Drawing empties the list whatever its length, which makes room for the next frame.
    g_ShadowMgr.RenderReceivers();
    EXPECT_EQ(g_ShadowMgr.ReceiverCount(), 0);
}

TEST_F(ShadowTest, shouldDarkenThePlaneUnderTheBoxOnlyWhenItsMaterialReceives) {
    // The view looks along the shadows' direction: the shadow shows beside
    // the box, nearer the middle of the picture than the box is.
    DrawableObject plane(&Square(3.0f, 0xFF808080u)->st_Header, &Plain(0x80)->st_Header, {0.0f, 0.0f, 3.7f});
    // The visual flag alone is not enough; the material swaps further down show that flag 0x80 is
    // needed as well.
    plane.visual.ul_VisualFlags |= kReceiver;
    plane.Box({-3.0f, -3.0f, -0.1f}, {3.0f, 3.0f, 0.1f});
    DrawableObject box(&Cube(0.25f, 0xFF402080u)->st_Header, &Plain(0)->st_Header, {1.0f, 0.0f, 2.5f});
    box.Sphere(3.0f);
    const uint32_t colour = kShadowColour;
    ASSERT_NE(g_ShadowMgr.CreateShadow(&box.object, &colour), nullptr);
    UseShadows(PCCAPS2_R5G6B5Targets | PCCAPS2_ShadowScaling, 1); // the projection spans the whole texture

    golden::Frame shadowed = DrawScene(plane, box);
    EXPECT_TRUE(golden::MatchesGolden("shadow_box_over_plane", shadowed));
    // The receivers keep the display's flags of the object drawn last; one
    // drawn without depth testing (here behind the camera, so it shows
    // nothing) must not let the shadow show over the box, which hides part of it.
    DrawableObject flat(&Square(0.1f, 0xFF808080u)->st_Header, &Plain(0)->st_Header, {0.0f, 0.0f, -3.0f});
    flat.visual.ul_VisualFlags &= ~kVisualDepthTest;
    EXPECT_EQ(DrawScene(plane, box, true, &flat).pixels, shadowed.pixels) << "the receivers stay depth tested";

    // The same plane without flag 0x80 gives the picture without a shadow that the checks below
    // compare with.
    plane.visual.pst_Material = &Plain(0)->st_Header;
    golden::Frame plain = DrawScene(plane, box);
    uint32_t darkened = 0;
    // Compares the lowest colour byte and ignores differences of up to 8 levels: 100 against 108
    // does not count, 100 against 109 does.
    for (size_t i = 0; i < plain.pixels.size(); ++i) darkened += (shadowed.pixels[i] & 0xFF) + 8 < (plain.pixels[i] & 0xFF);
    EXPECT_GT(darkened, 20u) << "the shadow darkens the receiving plane";
    // Here the mark is left out, so the box casts nothing and the picture must match the one with
    // a plane that does not receive.
    EXPECT_EQ(DrawScene(plane, box, false).pixels, plain.pixels) << "an unmarked shadow draws nothing";
    plane.visual.pst_Material = &Plain(0xC0)->st_Header;
    // Both pictures use the new material, so the marked shadow is the only thing that could make
    // them differ.
    EXPECT_EQ(DrawScene(plane, box).pixels, DrawScene(plane, box, false).pixels) << "flag 0x40 keeps the shadow off";
    // A multi-material: the element's sub-material decides.
    MultiMaterial *multi = Own(MultiMaterial_CreateEmpty());
    MultiMaterial_SetCount(multi, 1);
    multi->dpst_SubMaterials[0] = &Plain(0x80)->st_Header;
    // A second reference for the multi-material's slot, beside the one that Plain has put in
    // m_owned.
    GRO_AddRef(multi->dpst_SubMaterials[0]);
    plane.visual.pst_Material = &multi->st_Header;
    // The multi-material has no receiving flag set of its own here; the shadow appears because its
    // one sub-material has 0x80.
    EXPECT_EQ(DrawScene(plane, box).pixels, shadowed.pixels) << "a receiving sub-material";
}

// The receivers are drawn with their own geometry, never with the display's
// geometry of the object drawn last, which may be released before they are.
TEST_F(ShadowTest, shouldDrawTheReceiversWithTheirOwnGeometryAfterTheLastDrawnOneIsReleased) {
    DrawableObject plane(&Square(3.0f, 0xFF808080u)->st_Header, &Plain(0x80)->st_Header, {0.0f, 0.0f, 3.7f});
    plane.visual.ul_VisualFlags |= kReceiver;
    plane.Box({-3.0f, -3.0f, -0.1f}, {3.0f, 3.0f, 0.1f});
    DrawableObject box(&Cube(0.25f, 0xFF402080u)->st_Header, &Plain(0)->st_Header, {1.0f, 0.0f, 2.5f});
    box.Sphere(3.0f);
    const uint32_t colour = kShadowColour;
    ASSERT_NE(g_ShadowMgr.CreateShadow(&box.object, &colour), nullptr);
    UseShadows(PCCAPS2_R5G6B5Targets | PCCAPS2_ShadowScaling, 1);
    // The picture without the extra object serves as reference; the object added below lies behind
    // the camera and must change no pixel.
    const golden::Frame shadowed = DrawScene(plane, box);

    Geometry *passing = Square(0.1f, 0xFF808080u);
    // Square has just pushed its geometry, so the last entry is the right one. This must happen
    // before Plain below adds another, and it avoids releasing the geometry twice.
    m_owned.pop_back(); // released below, before the receivers are drawn
    DrawableObject last(&passing->st_Header, &Plain(0)->st_Header, {0.0f, 0.0f, -3.0f});
    PCGraphics_Clear(3, 0xFF000000u);
    PCGraphics_SetDefaultRenderState();
    g_ShadowMgr.MarkForClear(&box.object);
    GFX_DrawObject(&plane.object);
    GFX_DrawObject(&box.object);
    GFX_DrawObject(&last.object);
    // Confirms the starting point: the display still names the geometry that is about to go.
    ASSERT_EQ(m_display->pst_Geometry, passing);
    // The object lets go of the pointer before the release, so that nothing but the display still
    // names the freed geometry.
    last.visual.pst_GraphicObject = nullptr;
    // Drops the only reference the test took, so the receivers are drawn after the geometry has
    // gone.
    GRO_Release(passing);
    PCGraphics_RenderShadowReceivers();
    EXPECT_EQ(ReadBack().pixels, shadowed.pixels);
    EXPECT_EQ(m_display->pst_Geometry, nullptr) << "no geometry is left named after the receivers";
}

} // namespace
} // namespace rendertest
