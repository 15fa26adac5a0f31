// The flat screen effects: the screen panel's shapes, material indices,
// colours, dimming and the layer fade that lasts only for its draw; the
// screen text's letters, alignment, fade-in and five seconds; the cell grid's
// cells, hooks and bounds. The camera maps a pixel (x, y) at depth z to the
// world point (x z, y z, z) (centre 0, one pixel a unit), so the recorded
// points read as pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/memory/allocator.h"
#include "graphics/camera.h"
#include "graphics/color.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_panel.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/material.h"
#include "graphics/text/font.h"
#include "graphics/text/text_object.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "graphics/visual.h"
#include "tests/graphics/effects/effect_fixture.h"

namespace {

// One draw of the scratch object with every element, the per-object colour
// table it had and the watched layers' parameter words at that moment.
struct PanelDraw {
    std::vector<MATH_tdst_Vector> points;
    std::vector<GEO_tdst_UV> uvs;
    // Stays empty when the scratch geometry has no colour array, so comparing it with a filled
    // vector also fails if the colours are missing.
    std::vector<uint32_t> colours;
    std::vector<std::vector<ScratchTriangle>> elements;
    // Runs parallel to elements: entry e is the material index that element e carried.
    std::vector<int> materials;
    uint32_t renderFlags = 0, drawFlags = 0;
    bool tableAttached = false;
    // Filled in the order of g_watched, so index i here belongs to layer i there.
    std::vector<uint16_t> watched;
};

// File-level because RecordPanel is installed as a plain function pointer and is handed only the
// object, so it cannot reach the fixture.
std::vector<PanelDraw> g_draws;
// Borrowed pointers that are never released through this list. The fixture empties it for each
// test, and a test that watches layers must keep their material alive while it draws.
std::vector<MaterialLayer *> g_watched;

// Takes the place of the geometry renderer. The scratch geometry is shared and the panel undoes
// its colour table and layer fade after drawing, so everything is copied here, at the moment of
// the call. Any object other than the scratch one is ignored.
void RecordPanel(OBJ_tdst_GameObject *object) {
    if (object != Effect_gpst_ScratchObject) return;
    const Geometry *g = Effect_gpst_ScratchGeometry;
    PanelDraw draw;
    draw.points.assign(g->dst_Point, g->dst_Point + g->l_NbPoints);
    draw.uvs.assign(g->dst_UV, g->dst_UV + g->l_NbUVs);
    // The colour of point i sits at entry i + 1 of the table, so the copy starts one past the
    // beginning.
    if (g->dul_Colors) draw.colours.assign(g->dul_Colors + 1, g->dul_Colors + 1 + g->l_NbPoints);
    for (int e = 0; e < g->l_NbElements; ++e) {
        const GeometryElement &element = g->dst_Element[e];
        std::vector<ScratchTriangle> triangles;
        for (int i = 0; i < element.l_NbTriangles; ++i) {
            const GeometryTriangle &t = element.dst_Triangle[i];
            triangles.push_back({{t.auw_Index[0], t.auw_Index[1], t.auw_Index[2]}, {t.auw_UV[0], t.auw_UV[1], t.auw_UV[2]}});
        }
        draw.elements.push_back(triangles);
        draw.materials.push_back(element.l_MaterialId);
    }
    draw.renderFlags = GFX_gpst_CurrentDisplay->ul_RenderFlags;
    draw.drawFlags = GFX_gpst_CurrentDisplay->ul_DrawFlags;
    OBJ_tdst_Visual *visual = GFX_gst_EngineLinks.pfnpst_ObjectVisual(Effect_gpst_ScratchObject);
    // Compares the pointers, not the colours: the object must carry the scratch table itself
    // during the draw.
    draw.tableAttached = visual && visual->pul_Table == Effect_gpul_ScratchColors;
    for (MaterialLayer *layer : g_watched) draw.watched.push_back(layer->uw_Params);
    g_draws.push_back(draw);
}

struct ScreenPanels : EffectTypes {
    std::vector<GraphicObject *> held;

    ScreenPanels() {
        MAT_Register();
        TEX_List_Init();
        TextObj_InitModule();
        // From here on, drawing any geometry object records it instead of rendering it.
        GFX_gast_TypeTable[GRO_C_TypeGeometry].pfn_Render = RecordPanel;
        g_draws.clear();
        g_watched.clear();
        PixelCamera(true);
    }
    ~ScreenPanels() override {
        // The effects go first and the held references next, while the text module and the texture
        // list are still open. Closing either module earlier would leave these releases to run
        // against a closed module.
        for (SpecialEffect **list : {autoList, keyed, high}) Effect_DestroyList(list, 0);
        for (GraphicObject *object : held) GRO_Release(object);
        TextObj_CloseModule();
        Effect_FreeScratchGeometry();
        TEX_List_Close();
    }
    // Runs one frame and returns a copy of what it drew. The record is emptied first, so the size
    // of the result is the number of scratch draws in this frame alone, and the copy outlives
    // later passes.
    std::vector<PanelDraw> Pass(float delta) {
        g_draws.clear();
        Frame(delta);
        return g_draws;
    }
    // A single material whose layers have these flag words, each with all
    // five alpha bits set over low bits 0x123.
    Material *Single(std::initializer_list<uint32_t> layerFlags) {
        Material *material = Material_Create(GRO_C_TypeMaterial);
        MaterialLayer **next = &material->pst_FirstLayer;
        for (uint32_t flags : layerFlags) {
            auto *layer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
            // Zeroed memory would read as texture index 0, so -1 is written to name no entry of
            // the texture list.
            layer->w_Texture = -1;
            layer->ul_Flags = flags;
            // Gives 0xF923: alpha 31 in the top five bits. The low bits are not zero, so a fade
            // that disturbed them would show up in the comparisons.
            layer->uw_Params = 0xF800 | 0x123;
            *next = layer;
            // Moves on to the link inside the new layer, so layers are appended and keep the order
            // of the flag list. With an empty list the loop never runs and no layer is added.
            next = &layer->pst_Next;
        }
        return material;
    }
    // A multi-material of n plain single materials, held for the test.
    MultiMaterial *Multi(int n) {
        MultiMaterial *multi = MultiMaterial_CreateEmpty();
        MultiMaterial_SetCount(multi, n);
        for (int i = 0; i < n; ++i) multi->dpst_SubMaterials[i] = &Single({})->st_Header;
        Hold(&multi->st_Header);
        return multi;
    }
    // Takes one reference, which the destructor gives back. A material must be held before it is
    // handed to Owner, which stores only the bare pointer.
    void Hold(GraphicObject *object) {
        GRO_AddRef(object);
        held.push_back(object);
    }
    OBJ_tdst_GameObject *Owner(GraphicObject *material) {
        OBJ_tdst_GameObject *owner = Make("owner");
        KitObjects()[owner]->visual.pst_Material = material;
        return owner;
    }
    // A keyed, active panel of the owner with the position, size and A, B.
    void Panel(OBJ_tdst_GameObject *owner, int a, int b, float x = 0.1f, float y = 0.1f, float w = 0.2f, float h = 0.1f,
               int key = 1) {
        // A failed ASSERT leaves only this helper, not the test that called it. The key must be
        // free, which is why tests that loop over cases remove the effect at the end of each
        // round.
        ASSERT_EQ(Effect_CreateWithKey(keyed, 23, key, owner), key);
        Effect_SetActiveBit(keyed, key, 0, 1);
        const float values[4] = {x, y, w, h};
        // 23000 to 23003 are x, y, width and height as fractions of the 640 x 480 view. The cut or
        // fill fraction (23004) and the alpha (23005) are not set here and keep their defaults.
        for (int i = 0; i < 4; ++i) Effect_SetFloatParam(keyed, key, 23000 + i, values[i]);
        Effect_SetIntParam(keyed, key, 23100, a);
        Effect_SetIntParam(keyed, key, 23101, b);
    }
};

::testing::AssertionResult Pixel(const MATH_tdst_Vector &p, float x, float y) { return Near(p, {x, y, 1.0f}, 1e-3f); }

// Takes one panel through three shapes by changing A and B: A alone gives the whole rectangle, B
// alone the cut one, and both at -1 draw nothing.
TEST_F(ScreenPanels, shouldDrawThePanelShapesThatAAndBSelect) {
    OBJ_tdst_GameObject *owner = Owner(&Multi(4)->st_Header);
    Panel(owner, 2, -1);
    std::vector<PanelDraw> drawn = Pass(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
    const PanelDraw &plain = drawn[0];
    ASSERT_EQ(plain.points.size(), 4u);
    // x 0.1 x 640 = 64 and y 0.1 x 480 = 48; the far corner adds 0.2 x 640 = 128 and 0.1 x 480 =
    // 48, giving (192, 96). The points go down the left edge, then down the right.
    EXPECT_TRUE(Pixel(plain.points[0], 64, 48));
    EXPECT_TRUE(Pixel(plain.points[1], 64, 96));
    EXPECT_TRUE(Pixel(plain.points[2], 192, 48));
    EXPECT_TRUE(Pixel(plain.points[3], 192, 96));
    EXPECT_EQ(plain.materials, std::vector<int>{2});
    EXPECT_EQ(plain.elements[0], (std::vector<ScratchTriangle>{{{0, 1, 2}, {0, 1, 2}}, {{1, 2, 3}, {1, 2, 3}}}));
    EXPECT_EQ(plain.colours, std::vector<uint32_t>(4, 0xFF808080u));
    EXPECT_EQ(plain.uvs[0].fU, 0.0f);
    EXPECT_EQ(plain.uvs[0].fV, 1.0f);
    // The mask picks out just these five bits, so the other render flags may have any value.
    EXPECT_EQ(plain.renderFlags & 0x01004920u, 0x800u) << "0x01000000, 0x4000, 0x100 and 0x20 off, 0x800 on";
    EXPECT_EQ(plain.drawFlags & 0xCu, 0xCu);
    EXPECT_TRUE(plain.tableAttached) << "the colours are the object's own during the draw";
    OBJ_tdst_Visual *scratch = GFX_gst_EngineLinks.pfnpst_ObjectVisual(Effect_gpst_ScratchObject);
    EXPECT_EQ(scratch->pul_Table, nullptr) << "and detached afterwards";

    // The cut rectangle: the left half with the left half of the texture.
    Effect_SetIntParam(keyed, 1, 23100, -1);
    Effect_SetIntParam(keyed, 1, 23101, 3);
    // The cut scales width and u together: 64 + 0.5 x 128 = 128 for the right edge, with u 0.5
    // there. The texture is therefore cropped, not squeezed.
    Effect_SetFloatParam(keyed, 1, 23004, 0.5f);
    drawn = Pass(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(Pixel(drawn[0].points[2], 128, 48));
    EXPECT_TRUE(Pixel(drawn[0].points[3], 128, 96));
    EXPECT_EQ(drawn[0].uvs[2].fU, 0.5f);
    EXPECT_EQ(drawn[0].uvs[3].fU, 0.5f);
    EXPECT_EQ(drawn[0].materials, std::vector<int>{3});

    // Neither: nothing drawn, and the panel goes on.
    Effect_SetIntParam(keyed, 1, 23101, -1);
    EXPECT_TRUE(Pass(0.02f).empty());
    ASSERT_NE(Effect_FindByKey(keyed, 1), nullptr);
    EXPECT_EQ(Effect_FindByKey(keyed, 1)->uw_State & Effect_State_Finished, 0) << "its render answered 1";
    EXPECT_EQ(Effect_GetFloatParam(keyed, 1, 23005), 1.0f) << "alpha starts at 1 and reads back";
}

// Points 0 to 3 are the full background, starting at the bottom, drawn with material A. Points 4
// and 5 are the fill's edge, and 6 and 7 a row 0.1 of the height below it; material B covers the
// bottom up to that row and on to the edge.
TEST_F(ScreenPanels, shouldRaiseTheGaugeFillFromTheBottomAndFadeItsTopTenth) {
    Panel(Owner(&Multi(4)->st_Header), 1, 2);
    struct Case {
        float fill, top; // the fill edge's height above the bottom, in panel heights
    };
    // At 0.75 the edge is at 96 - 36 = 60 and the lower row at 96 - 0.65 x 48 = 64.8. At 0 the
    // edge lies on the bottom and the lower row falls below the panel, at 100.8 with u -0.1,
    // because it is not clamped.
    for (const Case &c : {Case{0.0f, 0.0f}, Case{0.75f, 0.75f}}) {
        Effect_SetFloatParam(keyed, 1, 23004, c.fill);
        const std::vector<PanelDraw> drawn = Pass(0.02f);
        ASSERT_EQ(drawn.size(), 1u);
        const PanelDraw &d = drawn[0];
        ASSERT_EQ(d.points.size(), 8u);
        const float bottom = 96.0f, h = 48.0f;
        EXPECT_TRUE(Pixel(d.points[0], 64, bottom));
        EXPECT_TRUE(Pixel(d.points[3], 192, 48));
        EXPECT_TRUE(Pixel(d.points[4], 64, bottom - c.top * h)) << c.fill;
        EXPECT_TRUE(Pixel(d.points[5], 192, bottom - c.top * h)) << c.fill;
        EXPECT_TRUE(Pixel(d.points[6], 64, bottom - (c.top - 0.1f) * h)) << "0.1 H below the edge";
        EXPECT_NEAR(d.uvs[6].fU, c.fill - 0.1f, 1e-6f);
        EXPECT_EQ(d.materials, (std::vector<int>{1, 2}));
        EXPECT_EQ(d.elements[0].size(), 2u);
        EXPECT_EQ(d.elements[1], (std::vector<ScratchTriangle>{{{0, 1, 6}, {0, 1, 6}},
                                                               {{1, 6, 7}, {1, 6, 7}},
                                                               {{6, 7, 4}, {6, 7, 4}},
                                                               {{7, 4, 5}, {7, 4, 5}}}));
        // Alpha is 0 on the edge and full on the row below, so the fade runs across that top tenth
        // only.
        EXPECT_EQ(d.colours[4], 0x00808080u);
        EXPECT_EQ(d.colours[5], 0x00808080u);
        EXPECT_EQ(d.colours[6], 0xFF808080u);
    }
}

// Six rows of two points make five bands, hence 12 points and 10 triangles. Each row has one grey
// for both its ends, so the shading runs from top to bottom only.
TEST_F(ScreenPanels, shouldShadeTheBevelledBarByRows) {
    Panel(Owner(&Multi(4)->st_Header), 1, -2, 0.0f, 0.0f, 0.5f, 0.5f);
    Effect_SetFloatParam(keyed, 1, 23005, 0.5f);
    const std::vector<PanelDraw> drawn = Pass(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
    const PanelDraw &d = drawn[0];
    ASSERT_EQ(d.points.size(), 12u);
    ASSERT_EQ(d.elements[0].size(), 10u);
    EXPECT_EQ(d.elements[0][0], (ScratchTriangle{{1, 0, 3}, {1, 0, 3}}));
    const float rows[6] = {0.0f, 0.05f, 0.3f, 0.7f, 0.95f, 1.0f};
    // The panel's alpha goes into the top byte of every row: 0.5 x 255 = 127.5, cut to 127 or
    // 0x7F. The grey levels mirror about the middle.
    const uint32_t colours[6] = {0x7F000000, 0x7F3E3E3E, 0x7FFFFFFF, 0x7FFFFFFF, 0x7F3E3E3E, 0x7F000000};
    for (int k = 0; k < 6; ++k) {
        EXPECT_TRUE(Pixel(d.points[2 * k], 0, rows[k] * 240.0f)) << k;
        EXPECT_TRUE(Pixel(d.points[2 * k + 1], 320, rows[k] * 240.0f)) << k;
        EXPECT_EQ(d.colours[2 * k], colours[k]) << "alpha 0.5 gives 127";
        EXPECT_EQ(d.uvs[2 * k + 1].fU, 0.8f);
    }
}

// The box is a 4 x 4 grid of points, so nine cells and 18 triangles. Point 5 is the inner corner
// of the border, at (bx, by) from the outer one, and all 16 points share four texture coordinates.
TEST_F(ScreenPanels, shouldFrameBoxesAndDimTheViewOnlyForMinusThree) {
    OBJ_tdst_GameObject *owner = Owner(&Multi(4)->st_Header);
    struct Case {
        // -3 and -4 ignore the panel's position and centre the box on the view; -5 centres it on
        // the position, so with these sizes its left edge is at 64 - 160 = -96, outside the view.
        int b;
        float cx, cy, bx, by;
        bool dims;
    };
    const Case cases[] = {
        {-3, 320, 240, 32, 480 * 0.066667f, true},
        {-4, 320, 240, 32, 480 * 0.066667f, false},
        {-5, 64, 48, 640 * 0.015f, 480 * 0.03f, false}, // centred on (X, Y)
    };
    for (const Case &c : cases) {
        Panel(owner, 1, c.b, 0.1f, 0.1f, 0.5f, 0.5f);
        Effect_SetFloatParam(keyed, 1, 23005, 0.6f);
        // Emptied for each case, so only the rectangles of the coming pass are counted.
        driver.log.clear();
        const std::vector<PanelDraw> drawn = Pass(0.02f);
        ASSERT_EQ(drawn.size(), 1u);
        const PanelDraw &d = drawn[0];
        ASSERT_EQ(d.points.size(), 16u);
        ASSERT_EQ(d.uvs.size(), 4u);
        EXPECT_TRUE(Pixel(d.points[0], c.cx - 160, c.cy - 120)) << c.b;
        EXPECT_TRUE(Pixel(d.points[5], c.cx - 160 + c.bx, c.cy - 120 + c.by)) << c.b;
        EXPECT_TRUE(Pixel(d.points[15], c.cx + 160, c.cy + 120)) << c.b;
        EXPECT_EQ(d.elements[0].size(), 18u);
        EXPECT_EQ(d.elements[0][8], (ScratchTriangle{{5, 9, 6}, {3, 3, 3}})) << "the centre uses coordinate 3";
        // 0.6 x 255 = 153: black at 76 behind the box.
        const std::vector<std::string> dims = driver.Calls("DrawRect");
        // 4C is 76, about half the box's own alpha of 153. The other two boxes must issue no
        // rectangle at all.
        EXPECT_EQ(dims, c.dims ? std::vector<std::string>{"DrawRect(0, 0, 1, 1, 4C000000, 1)"} : std::vector<std::string>{})
            << c.b;
        // Frees key 1, so the next case can create its panel under it.
        Effect_RemoveByKey(keyed, 1);
    }
}

TEST_F(ScreenPanels, shouldFadeQualifyingLayersOnlyWhileThePanelDraws) {
    MultiMaterial *multi = Multi(4);
    constexpr uint32_t kMode2 = 2u << MAT_C_Layer_ColorModeShift, kMode1 = 1u << MAT_C_Layer_ColorModeShift;
    // Sub-material 2: a qualifying layer, one of another colour mode and one
    // without its own alpha; sub-material 3 one more qualifying layer.
    Material *two = Single({kMode2 | MAT_C_Layer_OwnAlpha, kMode1 | MAT_C_Layer_OwnAlpha, kMode2});
    Material *three = Single({kMode2 | MAT_C_Layer_OwnAlpha});
    GRO_Release(multi->dpst_SubMaterials[2]);
    GRO_Release(multi->dpst_SubMaterials[3]);
    multi->dpst_SubMaterials[2] = &two->st_Header;
    multi->dpst_SubMaterials[3] = &three->st_Header;
    GRO_AddRef(two);
    GRO_AddRef(three);
    MaterialLayer *a = two->pst_FirstLayer, *b = a->pst_Next, *c = b->pst_Next, *d = three->pst_FirstLayer;
    // This order fixes how the four words of each case read: three layers of sub-material 2, then
    // the one of sub-material 3.
    g_watched = {a, b, c, d};
    Panel(Owner(&multi->st_Header), 2, 3);

    struct Case {
        const char *name;
        int a, b;
        float alpha;
        std::vector<uint16_t> during;
    };
    // 31 x 0.5 = 15.5 is cut to 15, and 15 in the top five bits is 0x7800. The low 0x123 must come
    // through unchanged.
    const uint16_t full = 0xF923, half = 0x7923; // 31 x 0.5 = 15
    // With four sub-materials, index 6 wraps round to 2, the same one A names. A second fade would
    // leave 15 x 0.5 = 7, or 0x3923, instead of 0x7923.
    const Case cases[] = {
        {"alpha 0.5 fades A's and B's qualifying layers", 2, 3, 0.5f, {half, full, full, half}},
        {"alpha 1 touches nothing", 2, 3, 1.0f, {full, full, full, full}},
        {"B naming A's sub-material again fades it once", 2, 6, 0.5f, {half, full, full, full}},
        {"A = 0 is not faded", 0, 3, 0.5f, {full, full, full, half}},
    };
    for (const Case &k : cases) {
        Effect_SetIntParam(keyed, 1, 23100, k.a);
        Effect_SetIntParam(keyed, 1, 23101, k.b);
        Effect_SetFloatParam(keyed, 1, 23005, k.alpha);
        const std::vector<PanelDraw> drawn = Pass(0.02f);
        ASSERT_EQ(drawn.size(), 1u) << k.name;
        EXPECT_EQ(drawn[0].watched, k.during) << k.name;
        // Also what lets the cases follow one another: each starts from full alpha because the one
        // before was undone.
        for (MaterialLayer *layer : g_watched) EXPECT_EQ(layer->uw_Params, full) << k.name << ": put back after the draw";
    }

    // A single material fades its own layers.
    Material *single = Single({kMode2 | MAT_C_Layer_OwnAlpha});
    Hold(&single->st_Header);
    g_watched = {single->pst_FirstLayer};
    Panel(Owner(&single->st_Header), 0, -1, 0.1f, 0.1f, 0.2f, 0.1f, 2);
    Effect_SetFloatParam(keyed, 2, 23005, 0.25f);
    // The first panel is still in the list and would add a second draw, so it is switched off.
    Effect_SetActiveBit(keyed, 1, 0, 0);
    const std::vector<PanelDraw> drawn = Pass(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
    // 7 in the top five bits is 0x3800, plus the unchanged 0x123. A is 0 here and the layer still
    // fades, because the owner's material has no sub-materials to choose from.
    EXPECT_EQ(drawn[0].watched, std::vector<uint16_t>{uint16_t(0x3923)}) << "31 x 0.25 = 7";
    EXPECT_EQ(single->pst_FirstLayer->uw_Params, full);
}

TEST_F(ScreenPanels, shouldDrawNoPanelWithoutTheOwnersMaterial) {
    OBJ_tdst_GameObject *bare = Owner(nullptr);
    OBJ_tdst_GameObject *leaving = Owner(&Multi(4)->st_Header);
    struct Case {
        const char *name;
        OBJ_tdst_GameObject *owner;
        int a, b;
    };
    const Case cases[] = {
        {"no owner", nullptr, 1, -1},
        {"no material", bare, 1, -1},
        {"an owner that left the world", leaving, 1, -1},
        {"a sub-material index below 0", leaving, -2, -1},
    };
    for (const Case &c : cases) {
        Panel(c.owner, c.a, c.b);
        // Two cases share this owner, and A tells them apart: only the first has its owner
        // forgotten, while the last must fail on its index alone.
        if (c.owner == leaving && c.a == 1) Effect_ForgetOwner(keyed, leaving);
        EXPECT_TRUE(Pass(0.02f).empty()) << c.name;
        // Drawing nothing is not an end: the panel stays in the list.
        EXPECT_NE(Effect_FindByKey(keyed, 1), nullptr) << c.name;
        Effect_RemoveByKey(keyed, 1);
    }
    EXPECT_EQ(Effect_CreateAutoKey(autoList, 23, leaving), -1) << "the keyed list only";
}

// Screen text ------------------------------------------------------------------------

struct ScreenTexts : ScreenPanels {
    // Two letters 'A' and 'B', 32 x 24 reference pixels each side by side
    // from (0, 0), in string 3 at origin (0.5, 0.25) of a 640 x 480 text;
    // font 0 is a texture whose glyph 'A' spans u 0.25-0.5, v 0.1-0.2.
    OBJ_tdst_GameObject *owner = Make("text");
    // Members are initialised after the base constructor has run, so the text module is already
    // open when this object is created.
    TextObj_tdst_Data *text = TextObj_Create();

    ScreenTexts() {
        // Must match the allocation below. SetString writes at first + i without a check, so
        // strings must stay within these eight letters.
        text->l_LetterCapacity = 8;
        text->dst_Letter = static_cast<TextObj_tdst_Letter *>(Mem_AllocZeroed(8 * sizeof(TextObj_tdst_Letter)));
        Hold(&text->st_Header);
        const uint32_t key = 0x7000;
        const int16_t texture = TEX_List_AddTexture(key, false);
        TEX_tdst_FileInfo info{};
        info.uw_Width = info.uw_Height = 64;
        TEX_Font_Load(key, &info);
        // The font just loaded is the last in the table. Glyphs are counted from the space
        // character, 32, so 'A' is entry 33; 'B' is given no box here.
        TEX_gdst_Fonts[TEX_gl_FontCount - 1].ast_Glyph['A' - 32] = {0.25f, 0.5f, 0.1f, 0.2f};
        Material *font = Single({});
        // Single with no flags makes a material without layers, so the layer that carries the font
        // texture is added by hand.
        font->pst_FirstLayer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
        font->pst_FirstLayer->w_Texture = texture;
        // The layer now refers to the texture by index, so the texture list is told of one more
        // user.
        TEX_List_IncRef(texture);
        Hold(&font->st_Header);
        KitObject *kit = KitObjects()[owner];
        kit->visual.pst_GraphicObject = text;
        kit->visual.pst_Material = font;
        SetString(3, "AB", 0);
    }
    void SetString(int n, const std::string &letters, uint32_t flags, uint16_t first = 0) {
        TextObj_tdst_String &s = text->dst_String[n];
        s.uw_First = first;
        s.uw_Count = uint16_t(letters.size());
        s.ul_Flags = flags;
        s.f_X = 0.5f;
        s.f_Y = 0.25f;
        // Letters stand 32 reference pixels apart. The cast to uint8_t keeps characters above 127
        // from turning into huge codes where char is signed.
        for (size_t i = 0; i < letters.size(); ++i)
            text->dst_Letter[first + i] = {uint32_t(uint8_t(letters[i])), int16_t(32 * i), 0, 32, 24, 0xFFFFFFFF};
    }
    // A keyed, active screen text of the owner showing string n.
    void Show(int n, int key = 1) {
        ASSERT_EQ(Effect_CreateWithKey(keyed, 19, key, owner), key);
        // The text operations put the text's material on the shared object before they measure.
        TextObj_UseMaterialOf(text, owner);
        // Setting 19100 copies the letters into the effect at once, so the string's letters, flags
        // and origin must be in place before this call.
        Effect_SetIntParam(keyed, key, 19100, n);
    }
};

TEST_F(ScreenTexts, shouldRefuseOwnersWithoutAText) {
    EXPECT_EQ(Effect_CreateAutoKey(autoList, 19, nullptr), -1);
    EXPECT_EQ(Effect_CreateAutoKey(autoList, 19, Make("geometry")), -1);
    const int key = Effect_CreateAutoKey(autoList, 19, owner);
    ASSERT_GE(key, 1024);
    // 0x09 is bit 0 (active) together with bit 3.
    EXPECT_EQ(Effect_FindByKey(autoList, key)->uw_State, 0x09) << "active, destroyed once finished";
}

TEST_F(ScreenTexts, shouldPlaceEachLetterAtItsReferencePositionFromTheOrigin) {
    Show(3);
    const std::vector<PanelDraw> drawn = Pass(0.2f);
    ASSERT_EQ(drawn.size(), 1u);
    const PanelDraw &d = drawn[0];
    ASSERT_EQ(d.points.size(), 8u);
    // Letter 0: x 0.5 to 0.55, y 0.25 to 0.3 of 640 x 480, at depth 0.06.
    const float z = 0.06f;
    // Each letter's corners run top left, bottom left, bottom right, top right. Point 7 is the
    // second letter's top right: 0.5 x 640 + 2 x 32 = 384.
    EXPECT_TRUE(Near(d.points[0], {320 * z, 120 * z, z}, 1e-3f));
    EXPECT_TRUE(Near(d.points[1], {320 * z, 144 * z, z}, 1e-3f));
    EXPECT_TRUE(Near(d.points[2], {352 * z, 144 * z, z}, 1e-3f));
    EXPECT_TRUE(Near(d.points[7], {384 * z, 120 * z, z}, 1e-3f));
    EXPECT_EQ(d.uvs[0].fU, 0.25f);
    EXPECT_EQ(d.uvs[0].fV, 0.2f) << "the first corner takes v bottom";
    EXPECT_EQ(d.uvs[2].fU, 0.5f);
    EXPECT_EQ(d.uvs[2].fV, 0.1f);
    EXPECT_EQ(d.elements[0], (std::vector<ScratchTriangle>{{{0, 1, 2}, {0, 1, 2}},
                                                           {{2, 3, 0}, {2, 3, 0}},
                                                           {{4, 5, 6}, {4, 5, 6}},
                                                           {{6, 7, 4}, {6, 7, 4}}}));
    EXPECT_EQ(d.materials, std::vector<int>{0});
}

TEST_F(ScreenTexts, shouldAlignTheStringOnItsOriginByItsFlags) {
    struct Case {
        uint32_t flags;
        float left, top; // of the first letter, viewport fractions
    };
    // The string spans 0.1 of the width and 0.05 of the height.
    const Case cases[] = {
        {0x0, 0.5f, 0.25f}, {0x1, 0.45f, 0.25f}, {0x2, 0.4f, 0.25f}, {0x4, 0.5f, 0.225f}, {0x8, 0.5f, 0.2f},
    };
    // Bits 1 and 2 move the string left by half and all of its width: 0.5 - 0.05 = 0.45 and 0.5 -
    // 0.1 = 0.4. Bits 4 and 8 do the same upwards with the height: 0.225 and 0.2.
    for (const Case &c : cases) {
        SetString(3, "AB", c.flags);
        Show(3);
        const std::vector<PanelDraw> drawn = Pass(0.2f);
        ASSERT_EQ(drawn.size(), 1u) << c.flags;
        const float z = 0.06f;
        EXPECT_TRUE(Near(drawn[0].points[0], {640 * c.left * z, 480 * c.top * z, z}, 1e-3f)) << c.flags;
        Effect_RemoveByKey(keyed, 1);
    }
}

TEST_F(ScreenTexts, shouldFadeInOverAFifthOfASecondAndFinishFiveSecondsAfterTheFirstDrawnFrame) {
    Show(3);
    Effect_SetIntParam(keyed, 1, 19102, int32_t(0xFF00FF00));
    std::vector<PanelDraw> drawn = Pass(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
    // The clock counts down from 5, so the elapsed time is written as the same subtraction to get
    // the same float rounding. The factor is about 0.1.
    const float factor = (5.0f - (5.0f - 0.02f)) * 5.0f; // 5 x 0.02 as the clock counts it
    EXPECT_EQ(drawn[0].colours[0], Color_Lerp(0, 0xFFFFFFFF, factor));
    EXPECT_EQ(drawn[0].colours[1], Color_Lerp(0, 0xFF00FF00, factor));
    EXPECT_NE(drawn[0].colours[0], 0xFFFFFFFFu);
    drawn = Pass(0.2f);
    EXPECT_EQ(drawn[0].colours[0], 0xFFFFFFFFu) << "full after 0.2 s";
    EXPECT_EQ(drawn[0].colours[3], 0xFFFFFFFFu) << "top corners take the top colour";
    EXPECT_EQ(drawn[0].colours[2], 0xFF00FF00u) << "bottom corners the bottom colour";

    // 19100 again replaces the letters but keeps the clock: 4.78 s left.
    SetString(5, "A", 0, 4);
    Effect_SetIntParam(keyed, 1, 19100, 5);
    int frames = 0;
    // A finished effect stays in the list until the next pass, so the loop has to look at the flag
    // and not only at whether the effect is still there.
    while (Effect_FindByKey(keyed, 1) && !(Effect_FindByKey(keyed, 1)->uw_State & Effect_State_Finished)) {
        drawn = Pass(0.25f);
        ASSERT_LE(drawn.size(), 1u);
        if (!drawn.empty()) {
            EXPECT_EQ(drawn[0].points.size(), 4u);
        }
        ++frames;
    }
    EXPECT_EQ(frames, 20) << "19 more drawn frames, then finished with 4.78 - 20 x 0.25 below 0";
    Pass(0.25f);
    EXPECT_EQ(Effect_FindByKey(keyed, 1), nullptr) << "freed at the next pass";
}

TEST_F(ScreenTexts, shouldDrawNothingAndNeverEndWithoutLetters) {
    SetString(4, "", 0, 2);
    struct Case {
        const char *name;
        int string; // -1: 19100 never called
    };
    for (const Case &c : {Case{"never filled", -1}, Case{"an empty string", 4}, Case{"string 64", 64}}) {
        ASSERT_EQ(Effect_CreateWithKey(keyed, 19, 1, owner), 1);
        if (c.string >= 0) Effect_SetIntParam(keyed, 1, 19100, c.string);
        // 30 x 0.25 = 7.5 s, past the five seconds, so a clock that ran without letters would have
        // finished the effect by now.
        for (int f = 0; f < 30; ++f) EXPECT_TRUE(Pass(0.25f).empty()) << c.name;
        ASSERT_NE(Effect_FindByKey(keyed, 1), nullptr) << c.name;
        EXPECT_EQ(Effect_FindByKey(keyed, 1)->uw_State & Effect_State_Finished, 0) << c.name;
        EXPECT_EQ(Effect_GetIntParam(keyed, 1, 19100), 0) << "the hook's number reads 0";
        Effect_RemoveByKey(keyed, 1);
    }
    // Letters held before are freed by a call for an empty string.
    Show(3);
    // This pointer is used again after 19100 is set, so the call must empty the letters inside the
    // same data rather than replace it.
    auto *screen = static_cast<EffectScreenText *>(Effect_FindByKey(keyed, 1)->p_Data);
    EXPECT_EQ(screen->l_LetterCount, 2);
    Effect_SetIntParam(keyed, 1, 19100, 4);
    EXPECT_EQ(screen->l_LetterCount, 0);
    EXPECT_EQ(screen->dst_Position, nullptr);
    EXPECT_TRUE(Pass(0.25f).empty());
}

// Cell grid --------------------------------------------------------------------------

TEST_F(ScreenPanels, shouldDrawRowsTimesColumnsCellsFromTheGridPosition) {
    auto *grid = Create<EffectCellGrid>(7);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Effect_FindByKey(keyed, 1)->uw_State & Effect_State_AutoDestroy, Effect_State_AutoDestroy);
    // The viewport's pixel offset is added to every point, hence the 10 and 20 in the expected
    // positions.
    display->st_Camera.l_VpPixelX = 10;
    display->st_Camera.l_VpPixelY = 20;
    Effect_SetIntParam(keyed, 1, 7101, 2);
    Effect_SetIntParam(keyed, 1, 7102, 3);
    EXPECT_EQ(Effect_GetIntParam(keyed, 1, 7102), 3);
    // Eight palette colours, 7103 to 7110, each with its own slot number in the low byte, so a
    // cell's colour shows which slot it used.
    for (int i = 0; i < 8; ++i) Effect_SetIntParam(keyed, 1, 7103 + i, int32_t(0xFF000000u | uint32_t(i)));
    // A cell vector is row, column, slot. The slot keeps only its low three bits, so 9 becomes 1
    // and stays within the eight colours.
    const MATH_tdst_Vector position{0.1f, 0.2f, 1.0f}, cell{1, 2, 9}, other{0, 1, 6};
    Effect_SetVectorParam(keyed, 1, 7200, &position);
    Effect_SetVectorParam(keyed, 1, 7203, &cell);
    Effect_SetVectorParam(keyed, 1, 7203, &other);
    // Cells are stored eight to a row whatever the column count, so changing the number of columns
    // does not move them.
    EXPECT_EQ(grid->auc_Cell[1 * 8 + 2], 1) << "9 AND 7";
    const std::vector<PanelDraw> drawn = Pass(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
    const PanelDraw &d = drawn[0];
    ASSERT_EQ(d.points.size(), 24u);
    ASSERT_EQ(d.uvs.size(), 4u);
    ASSERT_EQ(d.elements[0].size(), 12u);
    // Cells are drawn row by row. Cell 5 is row 1, column 2: x 10 + 64 + 128 = 202 and y 20 + 96 +
    // 48 = 164, with the default cell size of 0.1 of the view.
    for (int q = 0; q < 6; ++q) {
        const int i = q / 3, j = q % 3;
        const float x = 10 + 64 + 64.0f * float(j), y = 20 + 96 + 48.0f * float(i);
        EXPECT_TRUE(Pixel(d.points[4 * q], x, y)) << q;
        EXPECT_TRUE(Pixel(d.points[4 * q + 2], x + 64, y + 48)) << q;
        EXPECT_EQ(d.elements[0][2 * q + 1], (ScratchTriangle{{uint16_t(4 * q + 2), uint16_t(4 * q + 3), uint16_t(4 * q)}, {2, 3, 0}}));
        const uint32_t slot = q == 5 ? 1 : q == 1 ? 6 : 0;
        EXPECT_EQ(d.colours[4 * q + 3], 0xFF000000u | slot) << q;
    }
}

TEST_F(ScreenPanels, shouldSetSizesAndCellsOnlyWithinTheirRanges) {
    auto *grid = Create<EffectCellGrid>(7);
    struct Case {
        int number;
        MATH_tdst_Vector value;
    };
    const Case cases[] = {
        {7201, {-1, 0.2f, 0}},  // every row
        {7201, {3.7f, 0.5f, 0}}, // row 3
        {7201, {8, 0.9f, 0}},   {7201, {-2, 0.9f, 0}},  {7202, {7, 0.3f, 0}},  {7202, {1e30f, 0.9f, 0}},
        {7203, {8, 0, 5}},      {7203, {0, -1, 5}},     {7203, {7, 7, 12}},
    };
    // Order matters: the value for every row goes first and row 3 then overrides it. The
    // out-of-range indices after that must change nothing, including 1e30, which does not fit an
    // int.
    for (const Case &c : cases) Effect_SetVectorParam(keyed, 1, c.number, &c.value);
    const float rows[8] = {0.2f, 0.2f, 0.2f, 0.5f, 0.2f, 0.2f, 0.2f, 0.2f};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(grid->af_RowHeight[i], rows[i]) << i;
    for (int j = 0; j < 7; ++j) EXPECT_EQ(grid->af_ColumnWidth[j], 0.1f) << j;
    EXPECT_EQ(grid->af_ColumnWidth[7], 0.3f);
    int set = 0;
    // Counts over the whole grid, so a refused cell that landed somewhere else would be noticed
    // too.
    for (uint8_t slot : grid->auc_Cell) set += slot != 0;
    EXPECT_EQ(set, 1);
    EXPECT_EQ(grid->auc_Cell[63], 4) << "12 AND 7";
    EXPECT_EQ(Effect_GetVectorParam(keyed, 1, 7201), nullptr) << "hook parameters read nothing";
}

TEST_F(ScreenPanels, shouldBoundTheGridsRowsAndColumns) {
    Create<EffectCellGrid>(7);
    const MATH_tdst_Vector position{0, 0, 1};
    Effect_SetVectorParam(keyed, 1, 7200, &position);
    struct Case {
        int rows, columns, cells;
    };
    // Zero or negative counts draw nothing, and larger ones are limited to 8: 100 x 2 gives 8 x 2
    // = 16 cells. One grid goes through all the cases, so it must also recover after drawing
    // nothing.
    for (const Case &c : {Case{0, 8, 0}, Case{8, 0, 0}, Case{-3, 4, 0}, Case{100, 2, 16}, Case{8, 8, 64}}) {
        Effect_SetIntParam(keyed, 1, 7101, c.rows);
        Effect_SetIntParam(keyed, 1, 7102, c.columns);
        const std::vector<PanelDraw> drawn = Pass(0.02f);
        ASSERT_EQ(drawn.size(), c.cells ? 1u : 0u) << c.rows << " x " << c.columns;
        if (c.cells) {
            EXPECT_EQ(drawn[0].points.size(), 4u * c.cells);
        }
    }
    EXPECT_EQ(Effect_FindByKey(keyed, 1)->uw_State & Effect_State_Finished, 0) << "never finishes by itself";

    // At depth 0 every vertex is the camera's position.
    const MATH_tdst_Vector flat{0.3f, 0.3f, 0.0f};
    Effect_SetVectorParam(keyed, 1, 7200, &flat);
    const std::vector<PanelDraw> drawn = Pass(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
    for (const MATH_tdst_Vector &p : drawn[0].points) EXPECT_TRUE(Near(p, {0, 0, 0}));
}

} // namespace
