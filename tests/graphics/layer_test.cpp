// Material layers against a driver that records each call with the work
// buffer as the layer left it: passes per layer, combined layers, colour
// modes and alpha, sprite layers, the default material, and the texture
// coordinates the generators and the processor transform leave.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/OBJects/OBJstruct.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/layer.h"
#include "graphics/material.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_list.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/log_capture.h"

namespace {

// The specular generator's notice goes to the debugger output, which writes
// only when asked to.
const bool g_DebugOutputOn = setenv("VANTOR_DEBUG_OUTPUT", "1", 1) == 0;

// One driver call as the hooks saw it. The pointers are stored, not what they point at, so a test
// can check which table a layer chose but not the values that table held at the time.
struct Call {
    std::string name;
    int32_t texture;
    uint32_t flags, alpha;
    uint32_t colour, colourXor;
    const uint32_t *colours;
    const void *uv;
    uint32_t drawFlags;
};
// The driver hooks are lambdas without captures, so they have no fixture to write to and share
// this list. The Layers constructor empties it; a test that draws in several rounds clears it
// between them, or its indices would run on from the earlier round.
std::vector<Call> g_calls;

// Copies the work buffer's state during the call, because later layers and the end of the draw
// change those fields. Draw entries leave texture, flags and alpha at 0; their values stand in the
// "flags" entry just before. The initialiser follows the member order of Call, so a field added
// there must be added here in the same place.
Call Snapshot(const char *name, int32_t texture = 0, uint32_t flags = 0, uint32_t alpha = 0) {
    const DisplayData *d = GFX_gpst_CurrentDisplay;
    const DisplayWorkBuffer &w = *d->pst_WorkBuffer;
    return {name, texture, flags, alpha, w.ul_Color, w.ul_ColorXor, w.pul_DrawColors, w.pst_DrawUV, d->ul_DrawFlags};
}

// These three helpers shift a value into its field of the layer's flag word without masking it, so
// a mode too large for its field would spill into the neighbouring bits. Their results are
// combined with | and mode 0 adds no bits.
constexpr uint32_t Blend(uint32_t mode) { return mode << MAT_C_Layer_BlendModeShift; }
constexpr uint32_t ColourMode(uint32_t mode) { return mode << MAT_C_Layer_ColorModeShift; }
constexpr uint32_t Source(uint32_t source) { return source << MAT_C_Layer_UVSourceShift; }

// Owns everything a layer draw reads: the display, a four-vertex geometry, one element, one sprite
// list, a material and up to four layers. The display is pointed at these members, so they have to
// outlive the draws, which they do as part of the fixture. Tests usually call Link, adjust single
// layer fields, draw, then compare g_calls or the work buffer.
struct Layers : testing::Test {
    DisplayData *display = Display_Create();
    // The two tables are told apart by address in the colour tests; the numbers in them are not
    // compared.
    uint32_t geometryColours[4] = {1, 2, 3, 4}, objectColours[4] = {5, 6, 7, 8};
    // Vertex 3 has three different coordinates, so a projection that picks the wrong axis gives a
    // wrong number there. The other vertices could not tell the axes apart as well.
    MATH_tdst_Vector positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 2, 3}};
    MATH_tdst_Vector normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    GEO_tdst_UV uvs[4] = {{0, 0}, {1, 0}, {0, 1}, {0.5f, 0.25f}};
    GeometryTriangle triangles[2] = {{{0, 1, 2}, {0, 1, 2}, 0}, {{0, 0, 0}, {0, 0, 0}, 0xFFFFFFFFu}};
    GeometryElement element{1, 0, triangles, nullptr, nullptr};
    uint32_t spriteWords[1] = {0};
    GeometrySpriteList sprites{1, 0, spriteWords, 1.0f, 1.0f};
    Geometry geometry{};
    // Link stores pointers from one entry to the next, so this vector must not be resized after
    // linking. Its four entries are also the most flags Link can take, since it writes by index
    // without a check.
    std::vector<MaterialLayer> layers = std::vector<MaterialLayer>(4);
    Material material{};

    Layers() {
        MATH_InitModule();
        GFX_InitTypeTable();
        MAT_Register();
        TEX_List_Init();
        GFX_gpst_CurrentDisplay = display;
        g_calls.clear();
        // The shader state is a global that survives from test to test. Without a fresh one, a
        // texture generation bit set by an earlier test would still show in Key().
        g_PCShaderState = PCShaderState();
        DisplayDriver &d = display->st_Driver;
        d.SetRenderFlags = [](int32_t t, uint32_t f, uint32_t a) { g_calls.push_back(Snapshot("flags", t, f, a)); };
        d.DrawElement = [](void *, const MATH_tdst_Vector *, const void *, int) {
            g_calls.push_back(Snapshot("element"));
        };
        d.DrawSprites = [](void *, const MATH_tdst_Vector *, int) { g_calls.push_back(Snapshot("sprites")); };
        // With this word at 0 an element is drawn untextured even when the material has layers;
        // the first test relies on that.
        display->ul_RenderFlags = 0x1;
        display->pst_Vertices = positions;
        display->pul_GeometryColors = geometryColours;
        display->pul_ObjectColors = objectColours;
        geometry.st_Header.pst_Type = &GFX_gast_TypeTable[GRO_C_TypeGeometry];
        geometry.l_NbPoints = 4;
        geometry.dst_Point = positions;
        geometry.dst_Normal = normals;
        geometry.l_NbUVs = 4;
        geometry.dst_UV = uvs;
        material.st_Header.pst_Type = &GFX_gast_TypeTable[GRO_C_TypeMaterial];
        // The top byte 0x7F differs from both 0x00 and 0xFF, so the expected colours 0x00112233
        // and 0xFF112233 also show that the material's own top byte did not come through.
        material.ul_Diffuse = 0x7F112233u;
    }
    ~Layers() override {
        TEX_List_Close();
        GFX_InitTypeTable();
        Display_Destroy(display);
        // Cleared last, so that the global does not keep pointing at the destroyed display;
        // Snapshot reads through it without a null check.
        GFX_gpst_CurrentDisplay = nullptr;
    }
    // The first n layers linked in order, each with the given flags and texture i.
    void Link(std::initializer_list<uint32_t> flags) {
        int i = 0;
        for (uint32_t f : flags) {
            // The whole layer is overwritten, so parameters, scales and the next pointer of an
            // earlier Link are gone, and changes to single fields must come after the call. The
            // null next pointer ends the chain even when fewer layers are linked than before. The
            // top byte 0x40 + i identifies the layer in a recorded alpha: layer 2 gives
            // 0x42000000.
            layers[i] = MaterialLayer{int16_t(i), 0, f, 0, 0, uint32_t(0x40 + i) << 24, 0, 0, 0, nullptr};
            if (i) layers[i - 1].pst_Next = &layers[i];
            ++i;
        }
        // An empty list gives a material without layers rather than a pointer to a stale first
        // one.
        material.pst_FirstLayer = i ? &layers[0] : nullptr;
    }
    // Reduces the recording to the order of calls. Tests mostly assert this first, since a missing
    // pass would make the fixed indices into g_calls read past its end.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Call &call : g_calls) names.push_back(call.name);
        return names;
    }
    // A texture whose layers go through the kit's own generators.
    int16_t SurfaceSpriteTexture() {
        // The flag is what sends Layer_SetupUV down the path that fills ast_UV on the processor.
        // With an ordinary texture the same planar source hands over the geometry's own
        // coordinates instead. The returned index belongs in a layer's w_Texture, after Link has
        // set that field.
        int16_t index = TEX_List_AddTexture(0x0B000001, true);
        TEX_List_GetTexture(index)->uw_Flags |= TEX_C_SurfaceSprite;
        return index;
    }
};

// Reaches the untextured draw by both routes: first with layers but render flags 0, then with
// textures on but no layers. Each draw records a "flags" and an "element" entry, so entries 0 and
// 2 hold the render flags and 1 and 3 the work buffer.
TEST_F(Layers, shouldDrawOnceUntexturedWithFlagsSevenWithoutTexturesOrLayers) {
    // The untextured draw takes the colours prepared for the object: the object's own table when the
    // geometry draw pointed the colour source at it (the kit's array then holds an earlier draw's), else the array.
    // It takes no texture coordinates, whatever an earlier draw left.
    DisplayWorkBuffer &work = *display->pst_WorkBuffer;
    Link({Blend(1), Blend(4)});
    display->ul_RenderFlags = 0;
    work.pul_ColorSource = objectColours;
    // Set to a non-null table before each draw, so that the null recorded later proves the draw
    // reset it.
    work.pst_DrawUV = uvs;
    Layer_DrawElement(&geometry, &material.st_Header, &element);
    material.pst_FirstLayer = nullptr;
    display->ul_RenderFlags = 0x1;
    work.pul_ColorSource = work.aul_Colors;
    work.pst_DrawUV = uvs;
    Layer_DrawElement(&geometry, &material.st_Header, &element);
    ASSERT_EQ(Names(), (std::vector<std::string>{"flags", "element", "flags", "element"}));
    for (int i : {0, 2}) {
        EXPECT_EQ(g_calls[i].texture, -1);
        EXPECT_EQ(g_calls[i].flags, 7u);
        EXPECT_EQ(g_calls[i].alpha, 0u);
    }
    EXPECT_EQ(g_calls[1].colours, objectColours) << "without textures";
    EXPECT_EQ(g_calls[3].colours, work.aul_Colors) << "without layers";
    EXPECT_EQ(g_calls[1].uv, nullptr);
    EXPECT_EQ(g_calls[3].uv, nullptr);
}

// Three layers give two passes: layer 1 joins the pass of layer 0, so the second "flags" entry
// already carries texture 2. A combined layer drawn a second time would show up as a third pair of
// calls.
TEST_F(Layers, shouldDrawCombinedLayerInThePassBeforeItAndNotAgain) {
    Link({Blend(0), Blend(4) | MAT_C_Layer_CombineWithPrevious, Blend(1)});
    Layer_DrawElement(&geometry, &material.st_Header, &element);
    EXPECT_EQ(Names(), (std::vector<std::string>{"flags", "element", "flags", "element"}));
    EXPECT_EQ(g_calls[0].texture, 0);
    EXPECT_EQ(g_calls[1].colour, 0x112233u) << "the material's colour for the combined pass";
    EXPECT_EQ(g_calls[2].texture, 2);
    EXPECT_EQ(g_calls[2].alpha, 0x42000000u);
    EXPECT_EQ(display->pst_WorkBuffer->ul_ColorXor, 0u);
}

// The inactive layer 0 leaves no trace, so the first recorded texture is 1. The remaining layer is
// drawn twice, which makes four calls from one active layer.
TEST_F(Layers, shouldSkipInactiveLayersAndDrawTwiceWithoutTransparencyOrDepthWrite) {
    Link({Blend(1) | MAT_C_Layer_Inactive, Blend(1) | MAT_C_Layer_DrawTwice | MAT_C_Layer_WritesDepth});
    material.ul_Flags = MAT_C_NoDepthWrite;
    Layer_DrawElement(&geometry, &material.st_Header, &element);
    ASSERT_EQ(Names(), (std::vector<std::string>{"flags", "element", "flags", "element"}));
    // The last two bits were not given to Link: they are added while drawing, with the material's
    // MAT_C_NoDepthWrite set. The second pass takes the same word, drops bits 0x10 and 0x40 and
    // gains 0x200.
    const uint32_t first = Blend(1) | MAT_C_Layer_DrawTwice | MAT_C_Layer_WritesDepth | MAT_C_Layer_NoDepthWrite |
                           MAT_C_Layer_Transparent;
    EXPECT_EQ(g_calls[0].texture, 1);
    EXPECT_EQ(g_calls[0].flags, first);
    EXPECT_EQ(g_calls[2].flags, (first & ~0x50u) | 0x200u);
}

// Sprites differ from triangles here: without layers an element still gets one untextured pass,
// while sprites get no call at all. An empty sprite list must not even set the render flags.
TEST_F(Layers, shouldDrawNoSpritesWithoutLayersAndOnePassPerActiveLayer) {
    Layer_DrawSprites(&geometry, &material.st_Header, &sprites);
    EXPECT_TRUE(g_calls.empty());
    Link({Blend(0), Blend(4) | MAT_C_Layer_Inactive, Blend(4)});
    Layer_DrawSprites(&geometry, &material.st_Header, &sprites);
    EXPECT_EQ(Names(), (std::vector<std::string>{"flags", "sprites", "flags", "sprites"}));
    sprites.ul_NbSprites = 0;
    g_calls.clear();
    Layer_DrawSprites(&geometry, &material.st_Header, &sprites);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(Layers, shouldUseDefaultMaterialForMultiMaterialWithoutSubMaterials) {
    MultiMaterial multi{};
    multi.st_Header.pst_Type = &GFX_gast_TypeTable[GRO_C_TypeMultiMaterial];
    // A multi-material with no sub-materials and a null material must end at the same default. It
    // has no layers, so the element takes the untextured pass with flags 7.
    for (GraphicObject *chosen : {&multi.st_Header, static_cast<GraphicObject *>(nullptr)}) {
        g_calls.clear();
        Layer_DrawElement(&geometry, chosen, &element);
        EXPECT_EQ(Names(), (std::vector<std::string>{"flags", "element"}));
        EXPECT_EQ(g_calls[0].flags, 7u);
        EXPECT_EQ(display->pst_Material, &MAT_gst_DefaultMaterial);
        g_calls.clear();
        Layer_DrawSprites(&geometry, chosen, &sprites);
        EXPECT_TRUE(g_calls.empty()) << "the default material has no layer";
    }
    // A sub-material index beyond the count takes the last one.
    Link({Blend(0)});
    // The unused slot is null, so picking the wrong one cannot yield the material. Index 7 with a
    // count of 2 is held to slot 1; further down -3 is held to slot 0, where the material then
    // stands.
    GraphicObject *subs[2] = {nullptr, &material.st_Header};
    multi.l_NumberOfSubMaterials = 2;
    multi.dpst_SubMaterials = subs;
    element.l_MaterialId = 7;
    g_calls.clear();
    Layer_DrawElement(&geometry, &multi.st_Header, &element);
    EXPECT_EQ(display->pst_Material, &material);
    // A negative one (a damaged element) takes the first, never a slot before the array.
    GraphicObject *firstReal[2] = {&material.st_Header, nullptr};
    multi.dpst_SubMaterials = firstReal;
    element.l_MaterialId = -3;
    // The draw before left this same material here, so without the reset the check below would
    // pass even if the new draw chose nothing.
    display->pst_Material = nullptr;
    Layer_DrawElement(&geometry, &multi.st_Header, &element);
    EXPECT_EQ(display->pst_Material, &material);
}

// Runs each colour mode through triangles and sprites with one layer, so entry 1 is the element
// and entry 3 the sprites. Modes 1, 2 and 4 use a constant colour and no table. Modes 3 and 5 read
// the geometry's table for triangles but the object's for sprites, and mode 5 adds an XOR word.
TEST_F(Layers, shouldTakeColoursByModeForTrianglesAndSprites) {
    DisplayWorkBuffer &work = *display->pst_WorkBuffer;
    const uint32_t *lit = work.aul_Colors + 100; // the lighting's output elsewhere than the sprite array
    work.pul_ColorSource = const_cast<uint32_t *>(lit);
    struct Case {
        uint32_t mode;
        const uint32_t *triangles, *sprites;
        uint32_t colour, colourXor; // as drawn; both columns
    } cases[] = {
        {0, lit, work.aul_Colors, 0xFF000000u, 0},
        {6, lit, work.aul_Colors, 0xFF000000u, 0},
        {1, nullptr, nullptr, 0xFF000000u, 0},
        {2, nullptr, nullptr, 0xFF112233u, 0},
        {3, geometryColours, objectColours, 0xFF000000u, 0},
        {4, nullptr, nullptr, 0xFF808080u, 0},
        {5, geometryColours, objectColours, 0xFF000000u, 0x808080u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        Link({ColourMode(c.mode)});
        g_calls.clear();
        Layer_DrawElement(&geometry, &material.st_Header, &element);
        Layer_DrawSprites(&geometry, &material.st_Header, &sprites);
        ASSERT_EQ(Names(), (std::vector<std::string>{"flags", "element", "flags", "sprites"}));
        EXPECT_EQ(g_calls[1].colours, c.triangles);
        EXPECT_EQ(g_calls[3].colours, c.sprites);
        EXPECT_EQ(g_calls[1].colourXor, c.colourXor);
        EXPECT_EQ(g_calls[3].colourXor, c.colourXor);
        EXPECT_EQ(g_calls[1].colour, c.colour);
        // Sprite layers start from the material's colour.
        bool constant = c.mode == 1 || c.mode == 2 || c.mode == 4;
        // In the modes with a table, triangles are drawn with 0xFF000000 but sprites keep the
        // material's 0x112233 under a full top byte, so the two expectations differ.
        EXPECT_EQ(g_calls[3].colour, constant ? c.colour : 0xFF112233u | 0xFF000000u);
    }
    // Mode 7 leaves what the layer before it set; the own alpha goes into the XOR word.
    Link({ColourMode(3), ColourMode(7) | MAT_C_Layer_OwnAlpha});
    // The own alpha is the high byte of this word: 0x4000 gives 0x40, which is then inverted in
    // the XOR word.
    layers[1].uw_Params = 0x4000;
    g_calls.clear();
    Layer_DrawElement(&geometry, &material.st_Header, &element);
    EXPECT_EQ(g_calls[3].colours, nullptr) << "cleared before each layer";
    EXPECT_EQ(g_calls[3].colour, 0u);
    EXPECT_EQ(g_calls[3].colourXor, 0xBF000000u) << "(0x40 << 24) ^ 0xFF000000";
}

// The vertex shader makes the coordinates for this source, so the evidence is a bit in the shader
// key together with a null coordinate pointer, not values in the work buffer.
TEST_F(Layers, shouldRunNormalsGeneratorForSourceTenOnOrdinaryTexture) {
    MATH_tdst_Matrix identity{};
    identity.Ix = identity.Jy = identity.Kz = identity.w = 1.0f;
    display->pst_CurrentMatrix = &identity;
    Link({Source(UV_C_NormalsAlways)});
    Layer_DrawElement(&geometry, &material.st_Header, &element);
    EXPECT_TRUE(g_PCShaderState.Key() & PCKEY_TexGen0);
    EXPECT_EQ(g_calls[1].uv, nullptr) << "no coordinates passed";
    // An ordinary source passes the geometry's coordinates to the vertex shader.
    g_PCShaderState = PCShaderState();
    Link({Source(UV_C_Planar)});
    g_calls.clear();
    Layer_DrawElement(&geometry, &material.st_Header, &element);
    EXPECT_EQ(g_calls[1].uv, uvs);
    EXPECT_FALSE(g_PCShaderState.Key() & PCKEY_TexGen0);
    // Without normals source 10 generates nothing.
    geometry.dst_Normal = nullptr;
    Link({Source(UV_C_NormalsAlways)});
    Layer_DrawElement(&geometry, &material.st_Header, &element);
    EXPECT_FALSE(g_PCShaderState.Key() & PCKEY_TexGen0);
}

TEST_F(Layers, shouldProjectPositionsOnEachAxisPair) {
    Link({Source(UV_C_Planar)});
    layers[0].w_Texture = SurfaceSpriteTexture();
    // About 1/√2 and 1/√3, the factors of the slanted projection in case 3: U is k(x - y) and V is
    // s(z - x - y). Vertex 3 at (1, 2, 3) gives U = -0.7071 and V = 0. Cases 0 to 2 simply take
    // (y, z), (x, z) and (x, y).
    const float k = 0.70710677f, s = 0.57735026f;
    struct Case {
        uint16_t axes;
        float u, v; // of vertex 3 at (1, 2, 3)
    } cases[] = {{0, 2, 3}, {1, 1, 3}, {2, 1, 2}, {3, k * (1 - 2), s * (3 - 1 - 2)}};
    for (const Case &c : cases) {
        layers[0].uw_Params = uint16_t(c.axes << 4);
        // Cleared for each case, so the flag checked below has to be set by this very call.
        display->ul_DrawFlags = 0;
        Layer_SetupUV(&geometry, &element, &layers[0]);
        const DisplayWorkBuffer &work = *display->pst_WorkBuffer;
        ASSERT_EQ(work.pst_DrawUV, static_cast<const void *>(work.ast_UV));
        EXPECT_TRUE(display->ul_DrawFlags & GFX_C_DrawFlag_UVPerVertex);
        EXPECT_FLOAT_EQ(work.ast_UV[3][0], c.u) << c.axes;
        EXPECT_FLOAT_EQ(work.ast_UV[3][1], c.v) << c.axes;
    }
    // Space 1: the object's world matrix with its scale; space 3 without a skeleton is the same.
    MATH_tdst_Matrix world{};
    world.Ix = world.Jy = world.Kz = world.w = 1.0f;
    world.T = {10, 20, 30};
    OBJ_tdst_GameObject object{};
    object.pst_Matrices = &world;
    display->pst_Object = &object;
    for (uint16_t space : {1, 3}) {
        // The space sits from bit 6 up and the axis pair from bit 4. Pair 2 takes x and y, so
        // vertex 3 lands at (1 + 10, 2 + 20) = (11, 22) once the world matrix has moved it.
        layers[0].uw_Params = uint16_t(space << 6 | 2 << 4);
        Layer_SetupUV(&geometry, &element, &layers[0]);
        EXPECT_FLOAT_EQ(display->pst_WorkBuffer->ast_UV[3][0], 11.0f) << space;
        EXPECT_FLOAT_EQ(display->pst_WorkBuffer->ast_UV[3][1], 22.0f) << space;
    }
}

TEST_F(Layers, shouldAskTheSpecularSourceAndFillNothingWhenItHasNoVectors) {
    ASSERT_TRUE(g_DebugOutputOn);
    Link({Source(UV_C_Specular)});
    layers[0].w_Texture = SurfaceSpriteTexture();
    DisplayWorkBuffer &work = *display->pst_WorkBuffer;
    // Recognisable values from 7 to 10, so that an entry the generator zeroed or filled would
    // stand out.
    for (int i = 0; i < 4; ++i) work.ast_UV[i][0] = work.ast_UV[i][1] = 7.0f + float(i);
    display->ul_DrawFlags = 0;
    // Two separate captures: the notice is expected on stderr, and the log must hold no line with
    // "specular" in it.
    LogCapture log;
    testing::internal::CaptureStderr();
    Layer_SetupUV(&geometry, &element, &layers[0]);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "Specular vectors are no longer supported\n") << "the source's own notice, once";
    EXPECT_EQ(log.Text().find("specular"), std::string::npos) << "no line of the generator's own";
    // The work buffer is still handed to the draw and flagged per vertex, although it keeps
    // whatever was in it before.
    ASSERT_EQ(work.pst_DrawUV, static_cast<const void *>(work.ast_UV));
    EXPECT_TRUE(display->ul_DrawFlags & GFX_C_DrawFlag_UVPerVertex);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(work.ast_UV[i][0], 7.0f + float(i)) << "nothing filled, vertex " << i;
}

// Vertex i gets U from bit 1 of i and V from bit 0, so vertex 1 is (0, 1) and vertex 2 is (1, 0).
// These coordinates belong to the corners of a face, hence the other draw flag.
TEST_F(Layers, shouldLeaveCornersAndTransformThemOnTheProcessor) {
    Link({Source(UV_C_Corners)});
    layers[0].w_Texture = SurfaceSpriteTexture();
    Layer_SetupUV(&geometry, &element, &layers[0]);
    const DisplayWorkBuffer &work = *display->pst_WorkBuffer;
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(work.ast_UV[i][0], corners[i][0]);
        EXPECT_EQ(work.ast_UV[i][1], corners[i][1]);
    }
    EXPECT_TRUE(display->ul_DrawFlags & GFX_C_DrawFlag_FixedCornerUV);
    EXPECT_FALSE(display->ul_DrawFlags & GFX_C_DrawFlag_UVPerVertex);

    // Scale 2 in U and 0.5 in V, offsets 0: the pairs go through the transform.
    MaterialLayer_SetScale(&layers[0].ul_UWord, 2.0f);
    MaterialLayer_SetScale(&layers[0].ul_VWord, 0.5f);
    Layer_SetupUV(&geometry, &element, &layers[0]);
    EXPECT_FLOAT_EQ(work.ast_UV[3][0], 2.0f);
    EXPECT_FLOAT_EQ(work.ast_UV[3][1], 0.5f);
    EXPECT_FLOAT_EQ(work.ast_UV[1][1], 0.5f);
    // The drawn flags 0x2 and 0x10 are cleared after the element.
    layers[0].w_Texture = 0;
    layers[0].ul_Flags = Source(UV_C_Object);
    // Set by hand, because an ordinary texture with this source may not set it; the check below
    // then proves that the draw clears it.
    display->ul_DrawFlags |= GFX_C_DrawFlag_FixedCornerUV;
    Layer_DrawElement(&geometry, &material.st_Header, &element);
    EXPECT_FALSE(display->ul_DrawFlags & (GFX_C_DrawFlag_FixedCornerUV | GFX_C_DrawFlag_UVPerVertex));
}

TEST_F(Layers, shouldNeverTransformPastTheWorkBuffer) {
    Link({Source(UV_C_Object)});
    layers[0].w_Texture = SurfaceSpriteTexture();
    MaterialLayer_SetScale(&layers[0].ul_UWord, 2.0f);
    MaterialLayer_SetScale(&layers[0].ul_VWord, 2.0f);
    // One more than the work buffer holds. Only the count is raised and uvs still has four
    // entries, so the transform has to be refused from the count, before any coordinate is read or
    // written.
    geometry.l_NbUVs = GFX_C_WorkVertices + 1;
    Layer_SetupUV(&geometry, &element, &layers[0]);
    EXPECT_EQ(display->pst_WorkBuffer->pst_DrawUV, uvs) << "left untransformed";
}

} // namespace
