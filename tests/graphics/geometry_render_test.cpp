// The geometry's render operation against a driver that records what it is
// handed: drawing now or through the depth list, two-pass element order, the
// fog record, skinning on the processor (and the shared draw that keeps the
// geometry's normals), and the lightmap pass's queue and fog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIanim.h"
#include "engine/animation/ANIbones.h"
#include "engine/animation/ANIdraw.h"
#include "engine/animation/ANIstruct.h"
#include "engine/animation/GRPgroup.h"
#include "engine/WORld/WORdisplay.h"
#include "engine/WORld/WORlights.h"
#include "engine/WORld/WORworld.h"
#include "engine/modifiers/MDFripple.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/collision/GEOfrustum.h"
#include "engine/render/object_draw.h"
#include "engine/render/object_lights.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "graphics/depth_list.h"
#include "graphics/display.h"
#include "graphics/camera.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/light.h"
#include "graphics/material.h"
#include "graphics/textures.h"
#include "graphics/textures/lightmap.h"
#include "graphics/textures/texture_list.h"
#include "graphics/vertex_lighting.h"
#include "sdk/MATHs/MATHtables.h"
#include "support/log_capture.h"
#include "tests/engine/modifiers/mdf_probe.h"

namespace {

// Log of what the fixture's driver hooks receive. The DrawElement hook appends to elements and
// firstColours together, so index i in both belongs to one draw call. Likewise fogs and
// fogAddresses grow in step: one keeps the record's contents at the time of the request, the other
// tells whose record was handed over.
struct Calls {
    std::vector<const void *> elements;
    std::vector<uint32_t> firstColours; // the draw colour of vertex 0 at each element, 0 without colours
    std::vector<int32_t> textures;
    std::vector<GFX_tdst_Fog> fogs;
    std::vector<const void *> fogAddresses;
};
// Kept at namespace scope because the hooks are lambdas without captures and reach it by name. It
// outlives a test, so the Scene constructor empties it, and tests that draw in several rounds
// empty it again to count one round alone.
Calls g_calls;

// A world of two fog zones gathered by the world render for a camera at the
// origin: the first holds the camera (the active zone), the second lies
// away from it. Records: near 1 / far 2 and near 3 / far 4.
struct ZoneWorld {
    WOR_tdst_World *world = WOR_World_Create("zones", 16, true);
    OBJ_tdst_GameObject *zones[2];

    // The order matters: both zones must be in the world and on its display list, and the camera
    // must stand at the origin, before the gather at the end, since the gather picks the active
    // zone from the camera and gives the lights their fog indices.
    explicit ZoneWorld(DisplayData *display) {
        for (int z = 0; z < 2; ++z) {
            OBJ_tdst_GameObject *o = zones[z] = OBJ_GameObject_Create(0);
            OBJ_ChangeIdentityFlags(o, OBJ_C_IdentityFlag_Lights, 0);
            o->pst_Matrices->T = {z ? 50.0f : 0.0f, 0, 0};
            // The box reaches 2 units to each side of the object, so along x zone 0 covers -2 to
            // 2, around the camera, while zone 1, placed at 50, covers 48 to 52.
            for (int i = 0; i < 3; ++i) o->pst_BV[i] = -2.0f, o->pst_BV[i + 3] = 2.0f;
            o->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
            Light *light = Light_OfObject(o);
            light->ul_Flags = LIGHT_C_Used | LIGHT_C_DescriptorKind5 | LIGHT_C_Kind_FogZone;
            light->f_Near = 1.0f + 2 * z;
            light->f_Far = 2.0f + 2 * z;
            light->ul_Color = z ? 0xFF00FF00u : 0xFF0000FFu;
            WOR_World_AddObject(world, o);
            WOR_AddObjectToDisplay(o, world);
        }
        Matrix_SetIdentity(&display->st_Camera.st_Matrix);
        Camera_Update(&display->st_Camera);
        GEO_Frustum_Setup(&display->st_Camera);
        WOR_GatherLightsAndZones(world, display);
    }
    // The fog zones are reset while the world and its lights still exist. Tests rely on this to
    // return to a state with no active zone: a draw after the destructor makes no fog request.
    ~ZoneWorld() {
        WOR_ResetFogZones();
        WOR_World_Destroy(world);
    }
    // Finds the record through the index stored in the light, so it is meaningful once the gather
    // has run and until the zones are reset. The pointer goes into the shared table, which lets
    // tests compare addresses.
    const GFX_tdst_Fog *RecordOf(int z) const { return WOR_GetFogRecord(Light_OfObject(zones[z])->uc_FogIndex); }
};

// The render flag a visual needs to be drawn at all; with it clear, GFX_DrawObject hands no
// element to the driver.
constexpr uint32_t kVisible = 0x8;

// Common fixture: a unit quad of two triangles, ten units along z, drawn through a recording
// driver. The object, its base, extended and visual parts are plain members linked by hand in the
// constructor, so a test can change any of them directly, but must unhook whatever local data it
// hangs on them before returning.
struct Scene : testing::Test {
    DisplayData *display = Display_Create();
    Geometry *geometry = nullptr;
    MATH_tdst_Matrix matrix;
    OBJ_tdst_Base base{};
    OBJ_tdst_Extended extended{};
    OBJ_tdst_Visual visual{};
    OBJ_tdst_GameObject object{};

    Scene() {
        MATH_InitModule();
        GFX_InitTypeTable();
        GEO_Register();
        MAT_Register();
        Light_Register();
        TEX_List_Init();
        DepthList_Init();
        LOA_Init();
        GFX_gpst_CurrentDisplay = display;
        g_calls = {};
        DisplayDriver &d = display->st_Driver;
        d.SetRenderFlags = [](int32_t t, uint32_t, uint32_t) { g_calls.textures.push_back(t); };
        // The first draw colour is read from the work buffer during the call, because a later
        // element or object may overwrite it. The display comes from the global pointer, so that
        // must be set before anything is drawn.
        d.DrawElement = [](void *e, const MATH_tdst_Vector *, const void *, int) {
            g_calls.elements.push_back(e);
            const uint32_t *colours = GFX_gpst_CurrentDisplay->pst_WorkBuffer->pul_DrawColors;
            g_calls.firstColours.push_back(colours ? colours[0] : 0);
        };
        d.DrawSprites = [](void *, const MATH_tdst_Vector *, int) {};
        d.SetMatrix = [](const MATH_tdst_Matrix *) {};
        // The fog argument is a pointer carried in an integer. The record is copied as well as its
        // address noted, so a test can check the contents even if the sender passed a temporary.
        // Other requests are ignored and answered with 0.
        d.Request = [](uint32_t id, intptr_t argument) -> intptr_t {
            if (id == DRV_C_Request_Fog) {
                g_calls.fogs.push_back(*reinterpret_cast<const GFX_tdst_Fog *>(argument));
                g_calls.fogAddresses.push_back(reinterpret_cast<const void *>(argument));
            }
            return 0;
        };
        MatrixStack_Reset(&display->st_MatrixStack, nullptr);
        geometry = Geometry_Create(4, 1, 2, 0);
        const MATH_tdst_Vector points[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        std::memcpy(geometry->dst_Point, points, sizeof points);
        // The two elements split the quad along its diagonal: element 0 takes points 0, 1, 2 and
        // element 1 takes 0, 2, 3. The material id equals the element's index, so with a
        // multi-material element 0 uses sub-material 0 and element 1 uses sub-material 1.
        for (int e = 0; e < 2; ++e) {
            geometry->dst_Element[e].l_NbTriangles = 1;
            geometry->dst_Element[e].l_MaterialId = e;
            Element_AllocTriangles(&geometry->dst_Element[e]);
            geometry->dst_Element[e].dst_Triangle[0] = {{0, uint16_t(1 + e), uint16_t(2 + e)}, {0, 0, 0}, 0};
        }
        // The fixture's own use of the geometry, given back in the destructor. A holder that gives
        // back a use of its own, as the BoneSwap template does, must add one first.
        GRO_AddRef(geometry);
        Matrix_SetIdentity(&matrix);
        matrix.T = {0, 0, 10};
        matrix.lType |= MATH_Ci_Translation;
        visual.pst_GraphicObject = geometry;
        visual.ul_VisualFlags = kVisible;
        base.pst_Visual = &visual;
        object.ul_IdentityFlags = OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_BaseObject;
        object.pst_Matrices = &matrix;
        object.pst_Base = &base;
        object.pst_Extended = &extended;
    }
    // The light queue is a global and would carry its entries into the next test, as after the
    // capacity test, which leaves it full. The material released here is whatever the test left in
    // the visual, so a test that sets one must have added a use for it. The current display
    // pointer is cleared last so that it does not dangle.
    ~Scene() override {
        GRO_Release(geometry);
        GRO_Release(visual.pst_Material);
        LIGHT_gst_DrawQueue.l_Count = 0;
        DepthList_Init();
        LOA_Close();
        TEX_List_Close();
        GFX_InitTypeTable();
        Display_Destroy(display);
        GFX_gpst_CurrentDisplay = nullptr;
    }
    // A multi-material: sub-material 0 blended and transparent with texture 5,
    // sub-material 1 opaque with texture 6.
    void UseTwoSubMaterials() {
        MultiMaterial *multi = MultiMaterial_Create(GRO_C_TypeMultiMaterial);
        MultiMaterial_SetCount(multi, 2);
        for (int i = 0; i < 2; ++i) {
            Material *sub = Material_Create(GRO_C_TypeMaterial);
            // Both sub-materials carry 0x10; the 0xC0 bits are what set sub-material 0 apart as
            // the blended one.
            sub->ul_RenderFlags = i == 0 ? 0xC0 | 0x10 : 0x10;
            sub->pst_FirstLayer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
            sub->pst_FirstLayer->w_Texture = int16_t(5 + i);
            multi->dpst_SubMaterials[i] = &sub->st_Header;
        }
        visual.pst_Material = multi;
        GRO_AddRef(multi); // and through it a use of each sub-material
    }
    const void *Element(int e) const { return &geometry->dst_Element[e]; }
};

TEST_F(Scene, opaqueElementsDrawFirstInTheTwoPassOrder) {
    UseTwoSubMaterials();
    // Drawing at once keeps the depth list out of the way, so the recorded order is that of the
    // two passes themselves: element 1 with its opaque sub-material, then element 0.
    visual.uc_DrawOptions = 0x4; // drawn at once
    GFX_DrawObject(&object);
    ASSERT_EQ(g_calls.elements.size(), 2u);
    EXPECT_EQ(g_calls.elements[0], Element(1)) << "the opaque element comes later in the list but draws first";
    EXPECT_EQ(g_calls.elements[1], Element(0));
}

TEST_F(Scene, transparentObjectsWaitForTheDepthListUnlessGivenToTheWaterPass) {
    UseTwoSubMaterials();
    visual.ul_VisualFlags |= 0x20000000; // sorted: only one sub-material blends
    // Both rounds must leave the driver untouched until the depth list is drawn. They differ
    // afterwards: options 0 yields the quad's two elements, options 1 none. The zero in the second
    // round also shows that the first round's entry did not stay in the list.
    for (uint8_t options : {0, 1}) {
        SCOPED_TRACE(int(options));
        g_calls = {};
        visual.uc_DrawOptions = options;
        GFX_DrawObject(&object);
        EXPECT_TRUE(g_calls.elements.empty()) << "not drawn with the opaque objects";
        DepthList_DrawAll();
        // Draw options 1 without the water shader: neither drawn nor queued.
        EXPECT_EQ(g_calls.elements.size(), options == 1 ? 0u : 2u);
        if (options == 0) {
            EXPECT_EQ(g_calls.elements[0], Element(0)) << "the depth list draws in element order";
        }
    }
}

TEST_F(Scene, drawOptionFourDropsTheDepthTestUnlessTheObjectPassHasStarted) {
    constexpr uint32_t kDepthTest = 0x1000000;
    visual.ul_VisualFlags |= kDepthTest;
    // Reading the rows: options 0 leaves the test on. Bit 0x4 removes it, even with the pass
    // started, as the second row shows. Bit 0x2 beside it keeps the test, but only once the pass
    // has started: 0x6 gives false before and true after.
    const struct {
        uint8_t options, passStarted;
        bool depthTest;
    } cases[] = {{0, 0, true}, {0x4, 1, false}, {0x6, 0, false}, {0x6, 1, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.options) << " " << int(c.passStarted));
        visual.uc_DrawOptions = c.options;
        display->uc_ObjectPassStarted = c.passStarted;
        GFX_DrawObject(&object);
        // The draw leaves its final render flags in the display, so the outcome can be read from
        // there afterwards without a hook.
        EXPECT_EQ((display->ul_RenderFlags & kDepthTest) != 0, c.depthTest);
    }
}

TEST_F(Scene, colourArraysComeFromTheObjectOrTheGeometry) {
    constexpr uint32_t kSelectLights = 0x20, kNoLight = 0x40;
    // A colour array starts with its count, and the colours follow from word 1. That is why the
    // expected pointers below are the array plus one, for the geometry's array as for the object's
    // table.
    geometry->dul_Colors = static_cast<uint32_t *>(Mem_AllocZeroed(8 * 4));
    geometry->dul_Colors[0] = 4;
    uint32_t table[4] = {2, 0xFF0000FFu, 0xFF00FF00u, 0};
    visual.pul_Table = table;
    DisplayWorkBuffer &work = *display->pst_WorkBuffer;
    work.pul_ColorSource = work.aul_Colors;
    // Fills the work colours with a marker no case expects, so a slot that Geometry_PrepareColors
    // fails to write shows up as 0x12345678 instead of passing as black.
    std::fill_n(work.aul_Colors, 4, 0x12345678u);

    // With both flags set the object's colours replace the lighting: the table's two colours land
    // in slots 0 and 1, slot 2 becomes 0, and the light flag is taken out of the render flags.
    display->ul_RenderFlags = kSelectLights | kNoLight;
    Geometry_PrepareColors(display, geometry, &visual);
    EXPECT_EQ(display->pul_ObjectColors, table + 1);
    EXPECT_EQ(display->pul_GeometryColors, geometry->dul_Colors + 1);
    EXPECT_FALSE(display->ul_RenderFlags & kSelectLights) << "object colours take the place of the lights";
    EXPECT_EQ(work.aul_Colors[0], 0xFF0000FFu);
    EXPECT_EQ(work.aul_Colors[1], 0xFF00FF00u);
    EXPECT_EQ(work.aul_Colors[2], 0u) << "beyond the object's table the colours start black";

    // Without the no-light flag the object's table is not used as the starting colour: the light
    // flag stays and slot 0 goes from red to 0, ready for the lights to add to it.
    display->ul_RenderFlags = kSelectLights;
    Geometry_PrepareColors(display, geometry, &visual);
    EXPECT_TRUE(display->ul_RenderFlags & kSelectLights);
    EXPECT_EQ(work.aul_Colors[0], 0u) << "lit from black";

    // The object's colours are drawn as they are, without lights; a table
    // shorter than the geometry is drawn from a copy whose missing colours
    // are black (the layers read one colour for each of its four vertices).
    visual.ul_VisualFlags |= 0x40;
    auto *shortTable = static_cast<uint32_t *>(Mem_AllocZeroed(3 * 4)); // exactly its count + 1 words
    shortTable[0] = 2;
    shortTable[1] = 0xFF0000FFu;
    shortTable[2] = 0xFF00FF00u;
    uint32_t fullTable[5] = {4, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    // Here direct means that the colour source points into the object's own table. The short table
    // holds 2 colours for 4 vertices, so it must be copied and filled up with two zeros; the full
    // one holds 4 and can be read in place.
    const struct {
        uint32_t *table;
        bool direct;
        std::vector<uint32_t> drawn;
    } cases[] = {{shortTable, false, {0xFF0000FFu, 0xFF00FF00u, 0u, 0u}},
                 {fullTable, true, {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu}}};
    for (const auto &c : cases) {
        visual.pul_Table = c.table;
        // Set back in every round because the direct case moves the source into the table, and the
        // next call should start from the work buffer.
        work.pul_ColorSource = work.aul_Colors;
        std::fill_n(work.aul_Colors, 4, 0x12345678u);
        display->ul_RenderFlags = kSelectLights;
        Geometry_PrepareColors(display, geometry, &visual);
        EXPECT_EQ(work.pul_ColorSource == c.table + 1, c.direct) << c.table[0];
        EXPECT_FALSE(display->ul_RenderFlags & kSelectLights) << c.table[0];
        EXPECT_EQ(std::vector<uint32_t>(work.pul_ColorSource, work.pul_ColorSource + 4), c.drawn) << c.table[0];
    }
    Mem_Free(shortTable);
    // After the last case the work buffer still points into fullTable, which lives on this
    // function's stack, and so does the visual. Both are turned away from it before the fixture's
    // destructor runs.
    work.pul_ColorSource = work.aul_Colors;
    visual.pul_Table = nullptr;
}

TEST_F(Scene, anOverlayDrawsEveryElementOnceMore) {
    constexpr uint32_t kSelectLights = 0x20;
    Material *overlay = Material_Create(GRO_C_TypeMaterial);
    GRO_AddRef(overlay);
    display->pst_OverlayMaterial = overlay;
    visual.ul_VisualFlags |= kSelectLights;
    GFX_DrawObject(&object);
    // Two elements drawn with their own material and the same two again with the overlay make four
    // calls.
    EXPECT_EQ(g_calls.elements.size(), 4u);
    // Taken off the display before the test gives back its use, since the display outlives the
    // test body.
    display->pst_OverlayMaterial = nullptr;
    GRO_Release(overlay);
}

// A lit material (its layer takes the lit colours) on an object that selects
// its lights: a directional light of the display's list lights every vertex.
TEST_F(Scene, theChosenLightsLightTheColoursDrawn) {
    constexpr uint32_t kTextured = 0x1, kSelectLights = 0x20;
    Material *material = Material_Create(GRO_C_TypeMaterial);
    material->ul_RenderFlags = MAT_C_Render_LitColors;
    material->pst_FirstLayer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
    material->pst_FirstLayer->w_Texture = -1;
    visual.pst_Material = material;
    GRO_AddRef(material);
    visual.ul_VisualFlags |= kTextured | kSelectLights;
    // The normals face -z, but the light below ignores normals, so the expected colour does not
    // depend on how the quad is turned towards it.
    for (int v = 0; v < 4; ++v) geometry->dst_Normal[v] = {0, 0, -1};

    // The first draw, with an empty light list, sets the baseline: black shows that the colour
    // found after the second draw comes from the light alone. The top byte is masked off in both
    // checks, leaving it out of the comparison.
    GFX_DrawObject(&object);
    ASSERT_EQ(g_calls.firstColours.size(), 2u);
    EXPECT_EQ(g_calls.firstColours[0] & 0xFFFFFF, 0u) << "no light: black";

    Light *light = Light_Create();
    light->ul_Flags = LIGHT_C_Used | LIGHT_C_ListedForDisplay | LIGHT_C_IgnoreNormals | LIGHT_C_Kind_Directional;
    light->ul_Color = 0x00204080u;
    MATH_tdst_Matrix lightMatrix;
    Matrix_SetIdentity(&lightMatrix);
    // The light's object is assembled on the stack, with the identity flags that announce its
    // light and its extended part. The display's list refers to it from LightList_Add on, so the
    // list is cleared at the end of the test, before these locals and the light go.
    OBJ_tdst_Extended lightExtended{};
    lightExtended.pst_Light = light;
    OBJ_tdst_GameObject lightObject{};
    lightObject.ul_IdentityFlags = OBJ_C_IdentityFlag_Lights | OBJ_C_IdentityFlag_ExtendedObject;
    lightObject.pst_Extended = &lightExtended;
    lightObject.pst_Matrices = &lightMatrix;
    LightList_Add(&display->st_Lights, &lightObject);
    g_calls = {};
    GFX_DrawObject(&object);
    ASSERT_EQ(g_calls.firstColours.size(), 2u);
    EXPECT_EQ(g_calls.firstColours[0] & 0xFFFFFF, 0x00204080u) << "lit by the chosen light";
    LightList_Clear(&display->st_Lights);
    Mem_Free(light);
}

TEST_F(Scene, invisibleObjectsDrawNothing) {
    visual.ul_VisualFlags = 0;
    GFX_DrawObject(&object);
    EXPECT_TRUE(g_calls.elements.empty());
    EXPECT_EQ(LIGHT_gst_DrawQueue.l_Count, 0);
}

// Whether the object is drawn or its render flag 0x8 is clear, its modifiers
// move the geometry and put it back exactly once.
TEST_F(Scene, modifiersAreAppliedAndUnappliedOnceWhetherDrawnOrNot) {
    // Declared first so that it is destroyed last, after the modifier of type 0 that is created
    // under it has been destroyed.
    mdftest::ProbeRows probe({0});
    object.ul_IdentityFlags |= OBJ_C_IdentityFlag_ExtendedObject;
    MDF_tdst_Modifier *modifier = MDF_Create(&object, 0, nullptr);
    static_cast<mdftest::ProbeData *>(modifier->p_Data)->value = 7;
    extended.pst_Modifiers = modifier;
    struct Case {
        uint32_t visualFlags;
        size_t elements;
    };
    for (const Case &c : {Case{0, 0}, Case{kVisible, 2}}) {
        SCOPED_TRACE(c.visualFlags);
        g_calls = {};
        // Creating the modifier, or the round before, may have logged calls, so the log is
        // emptied. Comparing the whole list then checks number and order at once: one apply,
        // followed by one unapply.
        mdftest::ProbeCalls().clear();
        visual.ul_VisualFlags = c.visualFlags;
        visual.uc_DrawOptions = 0x4; // drawn at once
        GFX_DrawObject(&object);
        EXPECT_EQ(g_calls.elements.size(), c.elements);
        EXPECT_EQ(mdftest::ProbeCalls(), (std::vector<std::string>{"apply 7", "unapply 7"}));
    }
    // The chain is unhooked before the modifier is destroyed, so the fixture's extended part does
    // not keep a pointer to it.
    extended.pst_Modifiers = nullptr;
    MDF_Destroy(modifier);
}

// While a ripple surface is active, every drawn geometry is tested against
// it with the vertices drawn: the quad's four corners, within the surface's
// 3 x 3 rectangle around it, splash its field at their mean.
TEST_F(Scene, drawnGeometrySplashesTheActiveRippleSurfaces) {
    MDF_InitTypes();
    OBJ_tdst_GameObject *owner = OBJ_GameObject_Create(0);
    MDF_tdst_Modifier *ripple = MDF_Create(owner, MDF_C_TypeRippleTexture, nullptr);
    auto *s = static_cast<MDF_tdst_RippleTextureData *>(ripple->p_Data);
    s->l_Width = s->l_Height = 16;
    // One block holds both height fields: 16 x 16 cells of two bytes take 512 bytes each, 1024
    // together, and the block's remaining 256 bytes come to one per cell. The newer field
    // therefore starts 256 elements after the older one.
    s->pw_Older = static_cast<int16_t *>(Mem_AllocZeroed(16 * 16 * 5));
    s->pw_Newer = s->pw_Older + 16 * 16;
    // The surface lies at z 10, the depth the object's matrix gives the quad, and spans -1 to 2 in
    // x and y. The corners' mean is (0.5, 0.5), which is (0.5 + 1) / 3 = 0.5 along each edge, or
    // cell 8 of 16. Hence the index 8 * 16 + 8 in the checks below.
    s->st_Origin = {-1, -1, 10};
    s->st_EdgeU = {3, 0, 0};
    s->st_EdgeV = {0, 3, 0};
    s->ul_State = MDF_C_Ripple_Active;
    // The surface is put on the global list by hand, so the list must be empty again when the test
    // ends; destroying the modifier takes it out, which the last check confirms.
    MDF_gpst_RippleTextureList = s;
    object.ul_IdentityFlags |= OBJ_C_IdentityFlag_Dyna;
    visual.uc_DrawOptions = 0x4; // drawn at once
    GFX_DrawObject(&object);
    EXPECT_EQ(g_calls.elements.size(), 2u);
    EXPECT_EQ(s->pw_Older[8 * 16 + 8], 1024);
    EXPECT_EQ(s->pw_Newer[8 * 16 + 8], -1024);
    MDF_Destroy(ripple); // leaves the list with its field
    EXPECT_EQ(MDF_gpst_RippleTextureList, nullptr);
    OBJ_GameObject_Remove(owner);
}

TEST_F(Scene, theFogRecordIsTheFogLightsZoneElseTheActiveOne) {
    {
        ZoneWorld zones(display);
        ASSERT_EQ(WOR_GetFogZoneCount(), 2);
        // A precondition of the checks below: the zone around the camera was chosen. Otherwise a
        // wrong record could not be told from a wrong choice of active zone.
        ASSERT_EQ(WOR_GetCurrentFogZone(), int(Light_OfObject(zones.zones[0])->uc_FogIndex));
        GFX_DrawObject(&object);
        ASSERT_EQ(g_calls.fogAddresses.size(), 1u);
        EXPECT_EQ(g_calls.fogAddresses[0], zones.RecordOf(0)) << "the active zone's";

        // Names zone 1 as the object's fog light although zone 0 is still active, which shows that
        // the object's own choice goes first. The log is not emptied in this test, so the counts
        // run 1, 2 and stay at 2.
        visual.pst_RefObject2 = zones.zones[1];
        GFX_DrawObject(&object);
        ASSERT_EQ(g_calls.fogAddresses.size(), 2u);
        EXPECT_EQ(g_calls.fogAddresses[1], zones.RecordOf(1)) << "the fog light's";
        // Cleared inside the block, because the zone object belongs to a world that is destroyed
        // at the closing brace.
        visual.pst_RefObject2 = nullptr;
    }
    GFX_DrawObject(&object);
    EXPECT_EQ(g_calls.fogAddresses.size(), 2u) << "no zone: no fog request";
}

TEST_F(Scene, lightmappedObjectsAreQueuedAndDrawnAgainWithTheirFog) {
    LIGHT_tdst_Page page{0x900, 3, 1, nullptr};
    // Having a page here is what makes a draw put the object in the light queue.
    visual.pst_ColourBlock = &page;
    struct Case {
        const char *name;
        bool ownZone, worldZone;
    } cases[] = {{"own zone", true, true}, {"world zone", false, true}, {"neither", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built only in the rounds that want a world zone and destroyed at the end of the round,
        // which resets the fog zones. The last round thus starts with none. It is constructed in
        // place, since a copy would destroy the same world twice.
        std::optional<ZoneWorld> zones;
        if (c.worldZone) zones.emplace(display);
        // Reads the optional without testing it, so a row with ownZone set must have worldZone set
        // too.
        visual.pst_RefObject2 = c.ownZone ? zones->zones[1] : nullptr;
        GFX_DrawObject(&object);
        ASSERT_EQ(LIGHT_gst_DrawQueue.l_Count, 1);
        EXPECT_EQ(LIGHT_gst_DrawQueue.ast_Entries[0].st_Matrix.T.z, 10.0f) << "the matrix as queued";
        // Drops what the ordinary draw recorded, so that the texture and fog checks below see the
        // lightmap pass alone.
        g_calls = {};
        LIGHT_DrawQueued();
        EXPECT_EQ(LIGHT_gst_DrawQueue.l_Count, 0);
        EXPECT_FALSE(display->ul_DrawFlags & 0x2000);
        // With its own zone the pass sends a changed copy: colour 0 but the same start distance,
        // while the table keeps the zone's green. With just the active zone the table's record
        // itself is sent, so comparing addresses is enough.
        if (c.ownZone) {
            ASSERT_EQ(g_calls.fogs.size(), 1u);
            EXPECT_EQ(g_calls.fogs[0].ul_Color, 0u) << "the zone's record, its colour cleared";
            EXPECT_EQ(g_calls.fogs[0].f_Start, zones->RecordOf(1)->f_Start);
            EXPECT_NE(zones->RecordOf(1)->ul_Color, 0u) << "the table's record keeps its colour";
        } else if (c.worldZone) {
            ASSERT_EQ(g_calls.fogAddresses.size(), 1u);
            EXPECT_EQ(g_calls.fogAddresses[0], zones->RecordOf(0)) << "the active zone's record, unchanged";
        } else {
            EXPECT_TRUE(g_calls.fogs.empty());
        }
        ASSERT_EQ(g_calls.textures.size(), 1u);
        EXPECT_EQ(g_calls.textures[0], 3) << "the page's texture";
        EXPECT_EQ(display->pst_WorkBuffer->ul_Color, 0xFF808080u);
        // Must happen before the round ends and its zones are destroyed.
        visual.pst_RefObject2 = nullptr;
    }
    visual.pst_ColourBlock = nullptr;
}

TEST_F(Scene, theLightQueueRefusesPastItsCapacityWithOneLine) {
    LogCapture capture;
    // The same object is queued again and again; duplicates are not merged, so each accepted call
    // takes an entry. The last three calls find the queue full and are refused, yet the log gains
    // a single line.
    for (int i = 0; i < LIGHT_C_QueueCapacity + 3; ++i) LIGHT_QueueDraw(&object);
    EXPECT_EQ(LIGHT_gst_DrawQueue.l_Count, LIGHT_C_QueueCapacity);
    const std::string log = capture.Text();
    const size_t first = log.find("lightmap pass: more than 512");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("lightmap pass", first + 1), std::string::npos) << "logged once";
}

// Two bones over four vertices: bone 0 moved by (1, 0, 0), bone 1 by (0, 2, 0)
// after a bind matrix moving by (0, 0, 3); vertex 1 shared half and half.
TEST_F(Scene, theSkinMovesEachVertexByItsWeightedBones) {
    geometry->pst_Skin = static_cast<GEO_tdst_Skin *>(Mem_AllocZeroed(sizeof(GEO_tdst_Skin)));
    GEO_tdst_Skin &skin = *geometry->pst_Skin;
    skin.uw_NumberOfBones = 2;
    skin.dpst_Bones = static_cast<GEO_tdst_Bone **>(Mem_AllocZeroed(2 * sizeof(void *)));
    // Packs a weight and its vertex into one word: the upper half keeps the float's top 16 bits,
    // the lower half holds the vertex number. For vertex 2 and 1.0f, 0x3F800000 becomes
    // 0x3F800002. Both 1.0f and 0.5f have an empty lower half, so nothing of the weight is cut
    // off.
    const auto word = [](uint16_t vertex, float weight) {
        uint32_t w;
        std::memcpy(&w, &weight, 4);
        return (w & 0xFFFF0000u) | vertex;
    };
    const std::vector<std::vector<uint32_t>> weights = {{word(0, 1.0f), word(1, 0.5f)},
                                                        {word(1, 0.5f), word(2, 1.0f), word(3, 1.0f)}};
    for (uint16_t b = 0; b < 2; ++b) {
        auto *bone = skin.dpst_Bones[b] = static_cast<GEO_tdst_Bone *>(Mem_AllocZeroed(sizeof(GEO_tdst_Bone)));
        bone->uw_Index = b;
        Matrix_SetIdentity(&bone->st_BindMatrix);
        if (b == 1) {
            bone->st_BindMatrix.T = {0, 0, 3};
            bone->st_BindMatrix.lType |= MATH_Ci_Translation;
        }
        bone->uw_NumberOfWeights = uint16_t(weights[b].size());
        bone->p_Weights = static_cast<uint32_t *>(Mem_AllocZeroed(uint32_t(weights[b].size() + 4) * 4));
        std::memcpy(bone->p_Weights, weights[b].data(), weights[b].size() * 4);
    }
    MATH_tdst_Matrix bones[2];
    for (int b = 0; b < 2; ++b) {
        Matrix_SetIdentity(&bones[b]);
        bones[b].T = b == 0 ? MATH_tdst_Vector{1, 0, 0} : MATH_tdst_Vector{0, 2, 0};
        bones[b].lType |= MATH_Ci_Translation;
    }
    // Lives on the stack like the matrices it points to, so the base lets go of it at the end of
    // the test.
    OBJ_tdst_AddMatrices add{2, bones};
    base.pst_AddMatrices = &add;
    object.ul_IdentityFlags |= OBJ_C_IdentityFlag_AdditionalMatrix;
    display->ul_RenderFlags = 0x20000;
    display->ul_DrawFlags = 0;
    Geometry_Deform(&object, geometry);
    // Read as a float, the packed word still has the vertex number in its low bits, so the weight
    // is a hair above 0.5. Taking it from the word makes the expected values follow the stored
    // form.
    const float w1 = GEO_WordAsFloat(word(1, 0.5f));
    // Bone 1 moves by its bind matrix and then its own, (0, 2, 3) together. Vertex 1 at (1, 0, 0)
    // goes to (2, 0, 0) by bone 0 and (1, 2, 3) by bone 1, so half of each gives about (1.5, 1,
    // 1.5). Vertices 2 and 3 follow bone 1 wholly.
    const MATH_tdst_Vector expected[4] = {
        {1, 0, 0}, {w1 * 2 + w1 * 1, w1 * 2, w1 * 3}, {1, 3, 3}, {0, 3, 3}};
    ASSERT_EQ(display->pst_Vertices, display->pst_WorkBuffer->ast_Positions);
    EXPECT_TRUE(display->ul_DrawFlags & GFX_C_DrawFlag_VerticesMoved);
    for (int v = 0; v < 4; ++v) {
        EXPECT_NEAR(display->pst_Vertices[v].x, expected[v].x, 1e-5f) << v;
        EXPECT_NEAR(display->pst_Vertices[v].y, expected[v].y, 1e-5f) << v;
        EXPECT_NEAR(display->pst_Vertices[v].z, expected[v].z, 1e-5f) << v;
    }
    EXPECT_EQ(geometry->dst_Point[2].x, 1.0f) << "the geometry's own positions are never changed";

    // A second skin pass starts from the deformed positions.
    Geometry_Deform(&object, geometry);
    // Vertex 0 starts at x 0 and bone 0 adds 1 per pass, so 2 shows that the second pass read the
    // work buffer and not the geometry's points.
    EXPECT_NEAR(display->pst_Vertices[0].x, 2.0f, 1e-5f);

    // Without the skinning render flag nothing moves.
    display->ul_DrawFlags = 0;
    display->ul_RenderFlags = 0;
    // The vertex pointer still names the work buffer after the passes above; it is put back so
    // that an unchanged pointer proves the call did nothing.
    display->pst_Vertices = geometry->dst_Point;
    Geometry_Deform(&object, geometry);
    EXPECT_EQ(display->pst_Vertices, geometry->dst_Point);

    MATH_tdst_Matrix out[3];
    Matrix_SetIdentity(&out[2]);
    // The matrices computed for the skin combine bind and bone: entry 1 has y 2 from the bone and
    // z 3 from the bind matrix, entry 0 just its x 1.
    Skin_ComputeBoneMatrices(&object, geometry, out, 3);
    EXPECT_EQ(out[1].T.y, 2.0f);
    EXPECT_EQ(out[1].T.z, 3.0f);
    EXPECT_EQ(out[0].T.x, 1.0f);
    base.pst_AddMatrices = nullptr;
}


// Gives the four-vertex geometry a skin of one bone (skeleton entry index)
// that holds every vertex wholly.
void SkinWhollyOnBone(Geometry *geometry, uint16_t index) {
    geometry->pst_Skin = static_cast<GEO_tdst_Skin *>(Mem_AllocZeroed(sizeof(GEO_tdst_Skin)));
    geometry->pst_Skin->uw_NumberOfBones = 1;
    geometry->pst_Skin->dpst_Bones = static_cast<GEO_tdst_Bone **>(Mem_AllocZeroed(sizeof(void *)));
    auto *bone = geometry->pst_Skin->dpst_Bones[0] = static_cast<GEO_tdst_Bone *>(Mem_AllocZeroed(sizeof(GEO_tdst_Bone)));
    // The index chooses an entry in the object's list of additional matrices and need not match
    // the bone's place in the skin: BoneSwap passes 1 although this skin has a single bone.
    bone->uw_Index = index;
    Matrix_SetIdentity(&bone->st_BindMatrix);
    bone->uw_NumberOfWeights = 4;
    // Eight words for four weights; the spare four stay zero, and the count above covers the real
    // ones alone.
    bone->p_Weights = static_cast<uint32_t *>(Mem_AllocZeroed(8 * 4));
    const float one = 1.0f;
    uint32_t whole;
    std::memcpy(&whole, &one, 4);
    for (uint16_t v = 0; v < 4; ++v) bone->p_Weights[v] = (whole & 0xFFFF0000u) | v;
}

// A skinned draw recomputes the geometry's normals from the moved vertices;
// the shared draw (a face set lending its elements) leaves them to the
// geometry's other holders.
TEST_F(Scene, theSharedDrawKeepsTheGeometrysNormals) {
    SkinWhollyOnBone(geometry, 0);
    MATH_tdst_Matrix bones[1];
    Matrix_SetIdentity(&bones[0]);
    OBJ_tdst_AddMatrices add{1, bones};
    base.pst_AddMatrices = &add;
    object.ul_IdentityFlags |= OBJ_C_IdentityFlag_AdditionalMatrix;
    visual.uc_DrawOptions = 0x4; // drawn at once
    // The render functions are called directly, so the render flags that GFX_DrawObject would
    // otherwise prepare are set by hand in each round: visible and skinned.
    for (auto [render, recomputed] : {std::pair{&Geometry_RenderShared, false}, {&Geometry_Render, true}}) {
        SCOPED_TRACE(recomputed);
        // A normal along x cannot come from a quad lying flat in z, so it marks an untouched
        // normal. Recomputing gives one along z, whose sign depends on the winding, hence the
        // absolute value. The bone's matrix is the identity: the normals change even though no
        // vertex moves.
        for (int v = 0; v < 4; ++v) geometry->dst_Normal[v] = {1, 0, 0};
        g_calls = {};
        display->ul_RenderFlags = kVisible | 0x20000;
        render(&object);
        EXPECT_EQ(g_calls.elements.size(), 2u);
        EXPECT_FLOAT_EQ(geometry->dst_Normal[0].x, recomputed ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(std::abs(geometry->dst_Normal[0].z), recomputed ? 1.0f : 0.0f);
    }
    base.pst_AddMatrices = nullptr;
}

} // namespace

namespace {

// An animated owner whose one bone (channel 5) has a group of two templates
// for its visual: 0 a plain object, 1 the scene's geometry skinned on the
// owner's second bone with a colour table, a modifier (value 7) and a
// reference object. The owner's shape shows template 1 on the bone.
struct BoneSwap : Scene {
    // Comes before the objects, and so is destroyed after the destructor body has removed them
    // together with their modifiers.
    mdftest::ProbeRows probe{{0}};
    OBJ_tdst_GameObject *owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Anims | OBJ_C_IdentityFlag_BaseObject);
    OBJ_tdst_GameObject *bone =
        OBJ_GameObject_Create(OBJ_C_IdentityFlag_Bone | OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    OBJ_tdst_GameObject *plain = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    OBJ_tdst_GameObject *skinned = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu |
                                                         OBJ_C_IdentityFlag_ExtendedObject);
    OBJ_tdst_GameObject *lamp = OBJ_GameObject_Create(0);
    ANI_tdst_Shape shape{}, defaultShape{};
    Material *material = Material_Create(GRO_C_TypeMaterial);
    static constexpr uint32_t kColours[4] = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};

    BoneSwap() {
        SkinWhollyOnBone(geometry, 1);

        material->ul_RenderFlags = 0x10;
        material->pst_FirstLayer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
        material->pst_FirstLayer->w_Texture = -1;
        OBJ_tdst_Visual *v = OBJ_pst_GetVisual(skinned);
        v->pst_GraphicObject = geometry;
        v->pst_Material = material;
        // The template becomes a second holder of the geometry beside the fixture, so it needs a
        // use of its own.
        GRO_AddRef(geometry);
        GRO_AddRef(material); // the template's use, given back with it
        v->ul_VisualFlags = kVisible | 0x40 | 0x20000; // drawn with its own colours, skinned
        v->uc_DrawOptions = 0x4;                       // drawn at once
        v->pul_Table = static_cast<uint32_t *>(Mem_AllocZeroed(5 * 4));
        v->pul_Table[0] = 4;
        std::memcpy(v->pul_Table + 1, kColours, sizeof kColours);
        // Of mode 1, the template's entries are references and not matrices: entry i names matrix
        // i of the owner. The skin's bone has index 1, so its vertices follow reference 1 to the
        // owner's second matrix, the one that lifts by 2.
        OBJ_SetAddMatrixCount(skinned, 2, 1);
        auto *refs = static_cast<OBJ_tdst_AddMatrixRef *>(skinned->pst_Base->pst_AddMatrices->p_Entries);
        refs[0].ul_Index = 0;
        refs[1].ul_Index = 1;
        MDF_tdst_Modifier *modifier = MDF_Create(skinned, 0, nullptr);
        static_cast<mdftest::ProbeData *>(modifier->p_Data)->value = 7;
        skinned->pst_Extended->pst_Modifiers = modifier;

        // The owner's second bone matrix lifts by 2.
        OBJ_SetAddMatrixCount(owner, 2, 0);
        for (int i = 0; i < 2; ++i) Matrix_SetIdentity(ANI_AddMatrix(owner, i));
        ANI_AddMatrix(owner, 1)->T = {0, 2, 0};
        ANI_AddMatrix(owner, 1)->lType |= MATH_Ci_Translation;
        *owner->pst_Matrices = matrix;
        ANI_tdst_Anim *anim = ANI_ObjectAnim(owner);
        anim->pst_Skeleton = GRP_Create();
        anim->pst_Skeleton->l_NbUsers = 1;
        GRP_AddObject(anim->pst_Skeleton, bone);
        GRP_tdst_Group *templates = GRP_Create();
        GRP_AddObject(templates, plain);
        GRP_AddObject(templates, skinned);
        PtrTable_Add(templates->pst_Objects, 1, 0); // a hole, as an object list can hold
        GRP_ObjAttachGroup(bone, templates);
        OBJ_pst_GetVisual(bone)->pst_RefObject = lamp;
        // The two tables are read by position: A holds the channel, B the template shown on it.
        // Everything starts at 0xFF and entry 0 gets channel 5 in both shapes. Only shape then
        // names template 1, while the default shape's entry stays at 0xFF.
        for (ANI_tdst_Shape *s : {&shape, &defaultShape}) {
            std::memset(s->auc_TableA, 0xFF, sizeof s->auc_TableA);
            std::memset(s->auc_TableB, 0xFF, sizeof s->auc_TableB);
            s->auc_TableA[0] = 5;
        }
        shape.auc_TableB[0] = 1;
        anim->pst_DefaultShape = &defaultShape;
        display->ul_RenderMask = 0xFFFFFFFFu;
        // Replaces the fixture's hook: firstColours now records entry 2 of the object's colours,
        // not the draw colour of vertex 0. The four colours differ, so a shifted table would be
        // noticed.
        display->st_Driver.DrawElement = [](void *e, const MATH_tdst_Vector *, const void *, int) {
            const DisplayData *d = GFX_gpst_CurrentDisplay;
            g_calls.elements.push_back(e);
            g_calls.firstColours.push_back(d->pul_ObjectColors ? d->pul_ObjectColors[2] : 0);
        };
    }
    ~BoneSwap() override {
        ANI_tdst_Anim *anim = ANI_ObjectAnim(owner);
        // The shapes are members of this fixture, so the owner's animation must let go of them,
        // and of the group and skeleton, before the objects are removed. The owner goes last,
        // after the bone and templates.
        anim->pst_DefaultShape = anim->pst_CurrentShape = nullptr;
        GRP_ObjAttachGroup(bone, nullptr);
        anim->pst_Skeleton = nullptr;
        for (OBJ_tdst_GameObject *o : {bone, plain, skinned, lamp, owner}) OBJ_GameObject_Remove(o);
    }
};

TEST_F(BoneSwap, aBoneTakingASkinnedTemplateDrawsItSkinnedWithItsColoursAndModifiers) {
    ANI_SetShape(owner, &shape); // as an action item carrying the shape sets it
    OBJ_tdst_Visual *v = OBJ_pst_GetVisual(bone);
    ASSERT_EQ(v->pst_GraphicObject, geometry);
    ASSERT_NE(v->pul_Table, nullptr);
    EXPECT_NE(v->pul_Table, OBJ_pst_GetVisual(skinned)->pul_Table) << "a colour table of its own";
    EXPECT_EQ(v->pst_RefObject, lamp) << "its reference object stays where the template has none";
    ASSERT_NE(MDF_GetChain(bone), nullptr);
    // The bone has a modifier of its own, made from the template's: the probe remembers the value
    // 7 it was copied from. The apply and unapply lines below show the copy at work.
    EXPECT_EQ(static_cast<mdftest::ProbeData *>(MDF_GetChain(bone)->p_Data)->copiedFrom, 7u);

    mdftest::ProbeCalls().clear();
    g_calls = {};
    OBJ_DrawSkeleton(owner);
    ASSERT_EQ(g_calls.elements.size(), 2u);
    EXPECT_EQ(g_calls.firstColours[0], kColours[2]) << "drawn with the template's colours";
    EXPECT_EQ(mdftest::ProbeCalls(), (std::vector<std::string>{"apply 7", "unapply 7"}));
    for (int p = 0; p < 4; ++p) {
        EXPECT_FLOAT_EQ(display->pst_Vertices[p].x, geometry->dst_Point[p].x) << p;
        // Traces the whole chain: skin index 1, the reference taken over from the template, then
        // the owner's matrix, which adds 2 to y. The matrices are thus the owner's although the
        // template supplied the geometry.
        EXPECT_FLOAT_EQ(display->pst_Vertices[p].y, geometry->dst_Point[p].y + 2) << "moved by the owner's bone " << p;
    }

    // Back to the plain template: its entries and colours go.
    ANI_SetBoneVisual(owner, 5, 0, 1);
    EXPECT_FALSE(bone->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix);
    EXPECT_EQ(v->pul_Table, nullptr);
    EXPECT_EQ(shape.auc_TableB[0], 0) << "a swap by channel is kept in both shapes";
    EXPECT_EQ(defaultShape.auc_TableB[0], 0);
}

TEST_F(BoneSwap, showingAndHidingByChannelKeepTheShownTemplateInTheShapes) {
    ANI_SetShape(owner, &shape); // the bone takes its visual by table position: the shapes stay
    EXPECT_EQ(shape.auc_TableB[0], 1);
    EXPECT_EQ(defaultShape.auc_TableB[0], 0xFF);
    struct Case {
        int index;
        uint8_t written;
        bool hidden;
    };
    // Shown again: the template it shows; after the plain one, which shows nothing, none.
    for (const Case &c :
         {Case{-3, 0xFD, true}, Case{-1, 0xFD, true}, Case{-2, 1, false}, Case{0, 0, false}, Case{-2, 0xFE, false}}) {
        SCOPED_TRACE(c.index);
        ANI_SetBoneVisual(owner, 5, c.index, 1);
        EXPECT_EQ(shape.auc_TableB[0], c.written);
        EXPECT_EQ(defaultShape.auc_TableB[0], c.written);
        // Either of the two control bits counts as hidden, so a shown bone must have both clear.
        EXPECT_EQ((bone->ul_ControlFlags & 0x20200000u) != 0, c.hidden);
    }
}

} // namespace
