// The minimap (type 16): opening and closing, the big map and its quarter
// turns, the palette written from the room mask and the flashing room, the
// markers placed on the material's layers, the marker edit and what destroy
// puts back, on the recording driver with a paletted map texture in the
// texture list. The camera maps pixels straight to world x and y.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "graphics/camera.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_minimap.h"
#include "graphics/engine_links.h"
#include "graphics/material.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_list.h"
#include "tests/graphics/effects/effect_fixture.h"

namespace {

// These are globals because the engine link is a plain function pointer and cannot carry fixture
// state. The fixture's constructor resets them, so a test may change them freely.
float g_headingX = 0.0f, g_headingY = 1.0f;
bool g_hasView = true;

// Returning false leaves both outputs untouched, so the caller has to fall back on the camera.
bool TestHeading(float *x, float *y) {
    if (!g_hasView) return false;
    *x = g_headingX;
    *y = g_headingY;
    return true;
}

// Saved colours of the map palette: block k is 0xFF0000kk-ish, one word per
// colour, so every block is told apart.
uint32_t Original(int colour) { return 0xFF000000u | uint32_t(colour); }

// Each test starts with one closed minimap under key 1, drawn with a five-layer material whose
// layer 1 shows a paletted texture. Tests drive it through numbered parameters and marker edits,
// run Frame, then read the drawn quad, the layer words and the palette.
struct Minimaps : EffectTypes {
    // Member initialisers run before the constructor's body, so this captures the real link before
    // TestHeading replaces it.
    bool (*savedHeading)(float *, float *) = GFX_gst_EngineLinks.pfnb_FirstViewHeading;
    int16_t mapTexture = -1, palette = -1;
    int16_t icons[3] = {};
    Material *material = nullptr;
    OBJ_tdst_GameObject *owner = nullptr;
    EffectMinimap *map = nullptr;

    Minimaps() {
        TEX_List_Init();
        PixelCamera(false);
        g_headingX = 0.0f, g_headingY = 1.0f, g_hasView = true;
        GFX_gst_EngineLinks.pfnb_FirstViewHeading = TestHeading;

        mapTexture = TEX_List_AddTexture(0x100, true);
        TEX_List_GetTexture(mapTexture)->uw_Flags |= TEX_C_Paletted;
        palette = TEX_List_AddPalette(0x200, true);
        TEX_List_SetPalette(mapTexture, palette);
        TEX_tdst_Palette *colours = TEX_List_GetPalette(palette);
        // 1024 bytes hold 256 colours of four bytes, which the tests read as 32 blocks of eight.
        colours->p_Colors = static_cast<uint32_t *>(Mem_AllocZeroed(1024));
        // Without this flag the minimap does not write its room colours into the palette, as a
        // later test shows by clearing it.
        colours->uc_Flags = TEX_C_PaletteFromFile;
        for (int i = 0; i < 256; ++i) colours->p_Colors[i] = Original(i);
        for (int i = 0; i < 3; ++i) icons[i] = TEX_List_AddTexture(0x300 + uint32_t(i), true);

        // Layers: 0 untouched, 1 the map, 2 to 4 the icons.
        material = Material_Create(GRO_C_TypeMaterial);
        // The fixture holds a reference of its own, which the destructor gives back with
        // Material_Release.
        material->st_Header.l_UseCount = 1;
        const int16_t textures[5] = {-1, mapTexture, icons[0], icons[1], icons[2]};
        // Holding the address of the link to fill appends each layer at the end, so layer n gets
        // textures[n].
        MaterialLayer **next = &material->pst_FirstLayer;
        for (int16_t texture : textures) {
            *next = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
            (*next)->w_Texture = texture;
            next = &(*next)->pst_Next;
        }
        owner = VisibleOwner();
        map = Create<EffectMinimap>(16, 1, owner);
        Effect_SetMaterial(keyed, 1, &material->st_Header);
        // Corners a and b are fractions of the screen: 0.25 to 0.75 gives x 160 to 480 and y 120
        // to 360. The drawn quad takes its depth of 2 from a. The world size of 100 by 100 turns a
        // marker's position into a fraction of the map.
        const MATH_tdst_Vector a{0.25f, 0.25f, 2.0f}, b{0.75f, 0.75f, 0.0f}, size{100, 100, 0}, centre{0.5f, 0.5f, 0};
        Effect_SetVectorParam(keyed, 1, 16200, &a);
        Effect_SetVectorParam(keyed, 1, 16201, &b);
        Effect_SetVectorParam(keyed, 1, 16203, &size);
        Effect_SetVectorParam(keyed, 1, 16204, &centre);
    }
    ~Minimaps() override {
        // The effects go first because destroying a minimap writes to the palette and to the
        // material's layers, so both must still exist.
        for (SpecialEffect **list : {autoList, keyed, high}) Effect_DestroyList(list, 0);
        Material_Release(&material->st_Header);
        TEX_List_Close();
        GFX_gst_EngineLinks.pfnb_FirstViewHeading = savedHeading;
    }
    // A marker object at world (x, y).
    OBJ_tdst_GameObject *Marker(float x, float y) {
        OBJ_tdst_GameObject *object = KitFixture::Make("marker");
        object->pst_Matrices->T = {x, y, 0.0f};
        return object;
    }
    // Marker 0 tracked at (25, 50) and the map opened fully.
    void OpenWithTracked() {
        // Mode 0 sets the tracked marker, the one the normal map centres on.
        Effect_MinimapMarkerEdit(keyed, 1, Marker(25, 50), 0, 0);
        Effect_SetIntParam(keyed, 1, 16100, 1);
        // Half a second is well past the opening time of 0.2 s, so the map stands at full size
        // afterwards.
        Frame(0.5f);
    }
    MaterialLayer *Layer(int n) { return Material_GetLayer(&material->st_Header, 0, n); }
    uint32_t *Colours() { return TEX_List_GetPalette(palette)->p_Colors; }
    // The colour block k of the map palette shows saved block `saved`.
    bool BlockShows(int k, int saved) {
        // Block k covers colours 8k to 8k + 7; block 3, for example, is colours 24 to 31.
        for (int i = 0; i < 8; ++i)
            if (Colours()[8 * k + i] != Original(8 * saved + i)) return false;
        return true;
    }
    // Each palette write sends one such request to the recording driver, so the count tells
    // whether a frame rewrote the colours.
    size_t PaletteRequests() const { return driver.Calls("Request(22)").size(); }
};

TEST_F(Minimaps, shouldStartClosedWithItsDefaultsAndRouteItsNumbers) {
    EXPECT_EQ(map->ul_Flags, EffectMinimap_C_Closed | EffectMinimap_C_AlternateColours);
    EXPECT_EQ(Effect_GetFloatParam(keyed, 1, 16002), 0.2f);
    EXPECT_EQ(Effect_GetIntParam(keyed, 1, 16103), -1);
    EXPECT_EQ(Effect_GetIntParam(keyed, 1, 16105), -1) << "the flashing room is a signed byte";
    // 0x105 is 261; its low byte is 5.
    Effect_SetIntParam(keyed, 1, 16104, 0x105);
    EXPECT_EQ(Effect_GetIntParam(keyed, 1, 16104), 5) << "the rotation keeps the low byte";
    EXPECT_EQ(Effect_GetIntParam(keyed, 1, 16100), 0) << "the switches cannot be read back";
    EXPECT_EQ(Effect_GetVectorParam(keyed, 1, 16204)->x, 0.5f);
    Effect_MinimapMarkerEdit(keyed, 1, Marker(0, 0), 0, 0);
    EXPECT_TRUE(Frame(0.02f).empty()) << "a closed map draws nothing";
    EXPECT_EQ(map->al_IconTextures[1], icons[1]) << "the first draw still captures the layers";
    // Colour 23 is the last of blocks 0 to 2, the three blocks the minimap saves.
    EXPECT_EQ(map->aul_SavedPalette[23], Original(23));
}

TEST_F(Minimaps, shouldGrowFromItsCentreAndCloseFromTheSizeItReached) {
    Effect_MinimapMarkerEdit(keyed, 1, Marker(0, 0), 0, 0);
    // The size follows elapsed time over the 0.2 s opening time. After 0.05 s the half extents are
    // 160 / 4 = 40 and 120 / 4 = 30, which puts the corner at (280, 210).
    Effect_SetIntParam(keyed, 1, 16100, 1);
    // Rectangle (160, 120)-(480, 360) about (320, 240); vertex 0 is its top-left corner.
    std::vector<ScratchTable> drawn = Frame(0.05f);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(Near(drawn[0].points[0], {280, 210, 2}, 1e-3f)) << "a quarter of the size after 0.05 s";
    // The two triangles share the diagonal from vertex 0 to vertex 2 and use the same indices for
    // points and texture coordinates.
    EXPECT_EQ(drawn[0].triangles, (std::vector<ScratchTriangle>{{{0, 1, 2}, {0, 1, 2}}, {{2, 3, 0}, {2, 3, 0}}}));
    EXPECT_TRUE(drawn[0].colours.empty());
    EXPECT_EQ(drawn[0].uvs[0].fU, 1.0f);
    drawn = Frame(0.1f);
    EXPECT_TRUE(Near(drawn[0].points[0], {200, 150, 2}, 1e-3f)) << "three quarters, 0.05 s before the end";
    // Closing reverses the time instead of restarting it: 0.05 s of the opening was left, so 0.2 -
    // 0.05 = 0.15 s of closing remains. The map therefore shrinks from three quarters without a
    // jump.
    Effect_SetIntParam(keyed, 1, 16100, 0);
    EXPECT_NEAR(map->f_TimeLeft, 0.15f, 1e-6f);
    EXPECT_EQ(map->ul_Flags & (EffectMinimap_C_Opening | EffectMinimap_C_Closing), EffectMinimap_C_Closing);
    // 0.1 s of 0.2 s is left, so the half extents are 80 and 60.
    drawn = Frame(0.05f);
    EXPECT_TRUE(Near(drawn[0].points[0], {240, 180, 2}, 1e-3f)) << "half the size 0.05 s into the closing";
    // This frame is longer than the 0.1 s left, which takes the map past the end of the closing
    // and into the closed state.
    Frame(0.2f);
    EXPECT_TRUE(map->ul_Flags & EffectMinimap_C_Closed);
    EXPECT_TRUE(Frame(0.05f).empty());
    // Opened to the end, the quad stands at full size.
    Effect_SetIntParam(keyed, 1, 16100, 1);
    Frame(0.3f);
    drawn = Frame(0.05f);
    EXPECT_TRUE(Near(drawn[0].points[0], {160, 120, 2}, 1e-3f));
    EXPECT_EQ(map->ul_Flags & (EffectMinimap_C_Opening | EffectMinimap_C_Closing | EffectMinimap_C_Closed), 0u);
}

TEST_F(Minimaps, shouldTurnTheNormalQuadWithTheFirstViewsHeadingOrTheCameras) {
    Effect_MinimapMarkerEdit(keyed, 1, Marker(0, 0), 0, 0);
    Effect_SetIntParam(keyed, 1, 16100, 1);
    Frame(0.5f);
    // A heading along +x turns each corner a quarter about the centre.
    g_headingX = 3.0f, g_headingY = 0.0f;
    std::vector<ScratchTable> drawn = Frame(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
    // The offset (-160, -120) turns into (-120, 160), which added to the centre (320, 240) gives
    // (200, 400).
    EXPECT_TRUE(Near(drawn[0].points[0], {200, 400, 2}, 1e-3f)) << "(160, 120): offset (-160, -120)";
    // Without a view the camera's third row stands in; with no direction nothing is drawn.
    g_hasView = false;
    EXPECT_TRUE(Frame(0.02f).empty()) << "the camera looks along z";
    // This gives the camera's third row a direction in the x-y plane, enough to orient the quad
    // again.
    display->st_Camera.st_Matrix.Ky = 1.0f;
    drawn = Frame(0.02f);
    ASSERT_EQ(drawn.size(), 1u);
}

TEST_F(Minimaps, shouldSwitchTheBigMapAndTurnItsCornersByQuarterTurns) {
    // These corners span (0, 0) to (320, 240) in pixels. Both have z 0, yet the quad is expected
    // at depth 2, the z of vector 16200.
    const MATH_tdst_Vector bigA{0.0f, 0.0f, 0.0f}, bigB{0.5f, 0.5f, 0.0f};
    Effect_SetVectorParam(keyed, 1, 16205, &bigA);
    Effect_SetVectorParam(keyed, 1, 16206, &bigB);
    Effect_MinimapMarkerEdit(keyed, 1, Marker(25, 50), 0, 0);
    // The switch is inverted: 0 enters the big map and 1 leaves it. Entering also starts the
    // opening, so the map need not be opened through 16100 first.
    Effect_SetIntParam(keyed, 1, 16102, 0);
    EXPECT_EQ(map->ul_Flags & (EffectMinimap_C_BigMap | EffectMinimap_C_Opening | EffectMinimap_C_Closed),
              EffectMinimap_C_BigMap | EffectMinimap_C_Opening);
    Frame(0.5f);
    // Corner (l, c) = (0, 0) goes to vertex (rotation) mod 4, taken non-negative.
    const struct {
        // A plain remainder in C++ would give -1 for -1, but the vertex must be 3. Likewise -126
        // is 2 above -128, a multiple of 4, so it gives 2.
        int rotation, vertex;
    } cases[] = {{0, 0}, {1, 1}, {5, 1}, {-1, 3}, {-126, 2}};
    for (const auto &c : cases) {
        Effect_SetIntParam(keyed, 1, 16104, c.rotation);
        std::vector<ScratchTable> drawn = Frame(0.02f);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_TRUE(Near(drawn[0].points[c.vertex], {0, 0, 2})) << "rotation " << c.rotation;
        // The opposite corner lies two vertices further round, which shows that the quad was
        // turned and not merely shifted.
        EXPECT_TRUE(Near(drawn[0].points[(c.vertex + 2) % 4], {320, 240, 2})) << "rotation " << c.rotation;
    }
    // The whole image at blend mode 4 and scale 1, the tracked icon over its place.
    const MaterialLayer *image = Layer(1), *icon = Layer(2);
    EXPECT_EQ((image->ul_Flags >> MAT_C_Layer_BlendModeShift) & 0xF, 4u);
    EXPECT_EQ(MaterialLayer_GetScale(image->ul_UWord), 1.0f);
    EXPECT_EQ(MaterialLayer_GetOffset(image->ul_UWord), 0.0f);
    EXPECT_EQ(MaterialLayer_GetOffset(icon->ul_UWord), -0.25f) << "icon centre 0.5 - (1 - 25 / 100)";
    EXPECT_EQ(MaterialLayer_GetOffset(icon->ul_VWord), 0.0f);
    // With a single marker only layer 2 is used; the remaining icon layers must be switched off.
    EXPECT_TRUE(Layer(3)->ul_Flags & MAT_C_Layer_Inactive);
    EXPECT_TRUE(Layer(4)->ul_Flags & MAT_C_Layer_Inactive);
    Effect_SetIntParam(keyed, 1, 16102, 1);
    EXPECT_EQ(map->ul_Flags & (EffectMinimap_C_BigMap | EffectMinimap_C_Closed), EffectMinimap_C_Closed);
    EXPECT_TRUE(Frame(0.02f).empty()) << "leaving the big map hides the map at once";
}

TEST_F(Minimaps, shouldPlaceTheMarkersIconsAndHideTheBlinkingOnesEveryOtherFrame) {
    OpenWithTracked();
    OBJ_tdst_GameObject *second = Marker(50, 50);
    // Mode 1 appends a marker. Marker i is drawn on layer 2 + i, so this one uses layer 3. The low
    // digit of 0x12 picks the icon and the 0x10 bit makes it blink.
    Effect_MinimapMarkerEdit(keyed, 1, second, 1, 0x12); // icon 2, blinking
    Frame(0.02f);
    // Zoom 0 shows the image unmagnified: u = (1 - 0.25) - 0.5, v = (1 - 0.5) - 0.5.
    EXPECT_EQ(MaterialLayer_GetOffset(Layer(1)->ul_UWord), 0.25f);
    EXPECT_EQ(MaterialLayer_GetOffset(Layer(1)->ul_VWord), 0.0f);
    EXPECT_EQ(Layer(2)->w_Texture, icons[0]);
    EXPECT_EQ(MaterialLayer_GetOffset(Layer(2)->ul_UWord), 0.0f) << "the tracked icon at the icon centre";
    EXPECT_TRUE(Layer(4)->ul_Flags & MAT_C_Layer_Inactive) << "the layers after the last marker's";
    // Blink period 0: the blinking marker shows on every other frame.
    std::vector<bool> shown;
    // The checks compare neighbouring frames only, so they do not depend on which frame the
    // blinking starts from.
    for (int f = 0; f < 4; ++f) {
        Frame(0.02f);
        shown.push_back(!(Layer(3)->ul_Flags & MAT_C_Layer_Inactive));
    }
    EXPECT_EQ(shown[0], !shown[1]);
    EXPECT_EQ(shown[1], !shown[2]);
    EXPECT_EQ(shown[2], !shown[3]);
    // The marker is removed and added again to get the same icon without the blink bit.
    Effect_MinimapMarkerEdit(keyed, 1, second, -1, 0);
    Effect_MinimapMarkerEdit(keyed, 1, second, 1, 0x2);
    // Zoom 0.5 divides the map fractions by 0.5 before the icon centre is subtracted.
    Effect_SetFloatParam(keyed, 1, 16000, 0.5f);
    Frame(0.02f);
    EXPECT_FALSE(Layer(3)->ul_Flags & MAT_C_Layer_Inactive);
    // The layer's texture follows the marker's icon number, not the layer's place: layer 3 started
    // with icons[1] and now shows icons[2].
    EXPECT_EQ(Layer(3)->w_Texture, icons[2]);
    // u = 0.75 / 0.5 - 0.5 = 1, v = 0.5; the marker's offset u - 0.5 / 0.5 + 0.5 = 0.5.
    EXPECT_EQ(MaterialLayer_GetOffset(Layer(1)->ul_UWord), 1.0f);
    EXPECT_EQ(MaterialLayer_GetOffset(Layer(3)->ul_UWord), 0.5f);
    // In v both markers stand at 0.5, so the offset is 0.5 - 0.5 / 0.5 + 0.5 = 0.
    EXPECT_EQ(MaterialLayer_GetOffset(Layer(3)->ul_VWord), 0.0f);
    for (int n : {1, 3}) {
        EXPECT_EQ(MaterialLayer_GetScale(Layer(n)->ul_UWord), 1.0f) << "an identity word keeps scale 1, layer " << n;
        EXPECT_EQ(MaterialLayer_GetScale(Layer(n)->ul_VWord), 1.0f) << "layer " << n;
    }
    // A marker without a matrix has no place: its layer is hidden.
    second->pst_Matrices = nullptr;
    Frame(0.02f);
    EXPECT_TRUE(Layer(3)->ul_Flags & MAT_C_Layer_Inactive);
}

TEST_F(Minimaps, shouldCountAZeroWorldSizeAsOne) {
    const MATH_tdst_Vector none{0, 0, 0};
    Effect_SetVectorParam(keyed, 1, 16203, &none);
    // With a size of 1 the position is already the fraction: u = (1 - 0.25) - 0.5 = 0.25 and v =
    // (1 - 0.5) - 0.5 = 0. Dividing by the zero size would give no usable offset.
    Effect_MinimapMarkerEdit(keyed, 1, Marker(0.25f, 0.5f), 0, 0);
    Effect_SetIntParam(keyed, 1, 16100, 1);
    Frame(0.5f);
    EXPECT_EQ(MaterialLayer_GetOffset(Layer(1)->ul_UWord), 0.25f);
    EXPECT_EQ(MaterialLayer_GetOffset(Layer(1)->ul_VWord), 0.0f);
}

TEST_F(Minimaps, shouldWriteTheRoomMaskIntoThePaletteOnceAndAgainWhenColoursChange) {
    OpenWithTracked();
    EXPECT_EQ(PaletteRequests(), 0u) << "mask -1 is the mask last applied";
    // Setting 16101 to 1 turns the alternate colours off and asks for a rewrite even if the mask
    // is unchanged.
    Effect_SetIntParam(keyed, 1, 16101, 1);
    Frame(0.02f);
    EXPECT_EQ(PaletteRequests(), 0u) << "with mask -1 the forced rewrite finds nothing to do";
    // Bit n stands for room n + 1, whose colours are block n + 1. Mask 5 has bits 0 and 2 set,
    // hence rooms 1 and 3. Visited rooms take saved block 2 and, without alternate colours, the
    // others take saved block 1.
    Effect_SetIntParam(keyed, 1, 16103, 5);
    Frame(0.02f);
    EXPECT_EQ(PaletteRequests(), 1u);
    EXPECT_EQ(map->ul_AppliedMask, 5u);
    EXPECT_TRUE(BlockShows(1, 2) && BlockShows(3, 2)) << "rooms 1 and 3 visited";
    EXPECT_TRUE(BlockShows(2, 1) && BlockShows(31, 1)) << "the others unvisited";
    EXPECT_TRUE(BlockShows(0, 0)) << "block 0 is left alone";
    EXPECT_EQ((Layer(1)->ul_Flags >> MAT_C_Layer_ColorModeShift) & 7, 4u);
    Frame(0.02f);
    EXPECT_EQ(PaletteRequests(), 1u) << "an applied mask is not written again";
    // The mask is still 5, so the second request comes from the change of colours alone.
    Effect_SetIntParam(keyed, 1, 16101, 0);
    Frame(0.02f);
    EXPECT_EQ(PaletteRequests(), 2u);
    EXPECT_TRUE(BlockShows(2, 0)) << "alternate colours: unvisited rooms take saved block 0";
    Effect_ResetType16Cache(keyed);
    Frame(0.02f);
    EXPECT_EQ(PaletteRequests(), 3u) << "a display attach writes the palette again";
}

TEST_F(Minimaps, shouldLeaveAPaletteNotReadFromAFileAndStandInWithTheColourMode) {
    OpenWithTracked();
    // With the flag gone the palette must stay as it is, and the layer's colour mode shows the
    // choice of colours instead: 7 for alternate, 4 for normal.
    TEX_List_GetPalette(palette)->uc_Flags = 0;
    Effect_SetIntParam(keyed, 1, 16103, 5);
    Frame(0.02f);
    EXPECT_EQ(PaletteRequests(), 0u);
    EXPECT_TRUE(BlockShows(1, 1));
    EXPECT_EQ((Layer(1)->ul_Flags >> MAT_C_Layer_ColorModeShift) & 7, 7u);
    Effect_SetIntParam(keyed, 1, 16101, 1);
    Frame(0.02f);
    EXPECT_EQ((Layer(1)->ul_Flags >> MAT_C_Layer_ColorModeShift) & 7, 4u);
}

TEST_F(Minimaps, shouldFlashARoomFourTimesASecondForTwoSeconds) {
    OpenWithTracked();
    Effect_SetIntParam(keyed, 1, 16103, 1);
    // The flashing room counts from 0, so 0 is the room of mask bit 0, shown in block 1.
    Effect_SetIntParam(keyed, 1, 16105, 0);
    // Room 1 is visited: while it flashes it shows its unvisited colours.
    int flashes = 0, flashedFrames = 0;
    bool wasFlashed = false;
    // A step of 1/64 s is exact in binary, so 128 steps add up to exactly 2 s and the flash is
    // still running on the last of them.
    for (int f = 0; f < 128; ++f) {
        Frame(1.0f / 64.0f);
        const bool flashed = BlockShows(1, 0);
        ASSERT_TRUE(flashed || BlockShows(1, 2)) << "frame " << f;
        // Only the change from normal to flashed colours counts as a flash; four a second for two
        // seconds makes eight.
        flashes += flashed && !wasFlashed;
        flashedFrames += flashed;
        wasFlashed = flashed;
    }
    EXPECT_EQ(flashes, 8);
    // The bounds are loose on purpose: they rule out a flash that is hardly seen or nearly
    // constant without fixing its exact share of the time.
    EXPECT_GT(flashedFrames, 20);
    EXPECT_LT(flashedFrames, 108);
    Frame(1.0f / 64.0f);
    EXPECT_EQ(map->c_FlashingRoom, -1) << "the flash ends after two seconds";
    EXPECT_EQ(map->f_FlashTimer, 2.0f);
    EXPECT_TRUE(BlockShows(1, 2));
    // Once the normal colours are back, further frames must not keep rewriting the palette.
    const size_t requests = PaletteRequests();
    Frame(1.0f / 64.0f);
    EXPECT_EQ(PaletteRequests(), requests);
}

TEST_F(Minimaps, shouldFlashNothingForARoomOutsideTheMask) {
    OpenWithTracked();
    // Room n uses block n + 1, so room 30 is the last with a block. Room 31 would need block 32,
    // starting at colour 256, beyond the end of the palette. The number is still stored and reads
    // back as given.
    for (int room : {31, 40, -5}) {
        SCOPED_TRACE(room);
        Effect_SetIntParam(keyed, 1, 16105, room);
        Frame(0.02f);
        EXPECT_EQ(PaletteRequests(), 0u);
        EXPECT_EQ(Effect_GetIntParam(keyed, 1, 16105), room);
    }
}

TEST_F(Minimaps, shouldEditMarkersOnlyOfAMinimapWithinSixteen) {
    OBJ_tdst_GameObject *a = Marker(0, 0), *b = Marker(1, 0), *c = Marker(2, 0);
    Effect_MinimapMarkerEdit(keyed, 1, a, 1, 1);
    Effect_MinimapMarkerEdit(keyed, 1, b, 1, 2);
    Effect_MinimapMarkerEdit(keyed, 1, c, 1, 3);
    // Mode -1 removes by object. The list a, b, c becomes c, b, and each icon number moves along
    // with its marker.
    Effect_MinimapMarkerEdit(keyed, 1, a, -1, 0);
    ASSERT_EQ(map->l_MarkerCount, 2);
    EXPECT_EQ(map->apst_Markers[0], c) << "the last marker moves into the freed place";
    EXPECT_EQ(map->aul_MarkerIcons[0], 3u);
    Effect_MinimapMarkerEdit(keyed, 1, a, -1, 0);
    Effect_MinimapMarkerEdit(keyed, 1, a, 7, 0);
    EXPECT_EQ(map->l_MarkerCount, 2) << "a removal of no marker and an unknown mode change nothing";
    // Mode 0 overwrites place 0 and leaves the count alone, so c is replaced and b keeps its
    // place.
    Effect_MinimapMarkerEdit(keyed, 1, a, 0, 9);
    EXPECT_EQ(map->apst_Markers[0], a);
    EXPECT_EQ(map->l_MarkerCount, 2);
    // The same object may be added repeatedly. From two markers, 14 of the 20 additions fit and
    // the rest are dropped at the limit of 16.
    for (int i = 0; i < 20; ++i) Effect_MinimapMarkerEdit(keyed, 1, b, 1, 0);
    EXPECT_EQ(map->l_MarkerCount, 16);
    // Another type's key, or none, edits nothing.
    ASSERT_EQ(Effect_CreateWithKey(keyed, 25, 2, nullptr), 2);
    Effect_MinimapMarkerEdit(keyed, 2, a, -1, 0);
    Effect_MinimapMarkerEdit(keyed, 3, a, -1, 0);
    EXPECT_EQ(map->l_MarkerCount, 16);
    // An object that leaves the world stops being a marker wherever it stands.
    Effect_ForgetOwner(keyed, b);
    EXPECT_EQ(map->l_MarkerCount, 1);
    EXPECT_EQ(map->apst_Markers[0], a);
    EXPECT_EQ(map->apst_Markers[1], nullptr);
}

TEST_F(Minimaps, shouldPutThePaletteAndIconTexturesBackOnDestroy) {
    OpenWithTracked();
    Effect_MinimapMarkerEdit(keyed, 1, Marker(50, 50), 1, 2);
    // Mask 0 marks every room unvisited, and with the default alternate colours blocks 1 to 31 all
    // take saved block 0.
    Effect_SetIntParam(keyed, 1, 16103, 0);
    Frame(0.02f);
    ASSERT_EQ(Layer(3)->w_Texture, icons[2]);
    ASSERT_TRUE(BlockShows(2, 0));
    Effect_RemoveByKey(keyed, 1);
    EXPECT_TRUE(BlockShows(1, 1) && BlockShows(2, 2)) << "blocks 0 to 2 as first found";
    // Colour 24 is the first of block 3, just past the 24 saved colours, so it still holds the
    // first colour of saved block 0.
    EXPECT_EQ(Colours()[24], Original(0)) << "later blocks keep what the map wrote";
    EXPECT_EQ(Layer(2)->w_Texture, icons[0]);
    EXPECT_EQ(Layer(3)->w_Texture, icons[1]);
    EXPECT_EQ(Layer(4)->w_Texture, icons[2]);
    EXPECT_EQ(PaletteRequests(), 1u) << "the put-back sends no request";
}

TEST_F(Minimaps, shouldDrawNothingWithoutOwnerMarkersOrASingleMaterial) {
    OpenWithTracked();
    ASSERT_EQ(Frame(0.02f).size(), 1u);
    SpecialEffect *effect = Effect_FindByKey(keyed, 1);
    // Owner and material are set directly on the effect, so that each condition can be broken
    // alone and then repaired while the map stays open.
    effect->pst_Owner = nullptr;
    EXPECT_TRUE(Frame(0.02f).empty());
    effect->pst_Owner = owner;
    MultiMaterial *multi = MultiMaterial_CreateEmpty();
    effect->pst_Material = &multi->st_Header;
    EXPECT_TRUE(Frame(0.02f).empty());
    Mem_Free(multi);
    // The multi-material has just been freed, so the effect must point at the real material again
    // before the next frame or the destructor uses it.
    effect->pst_Material = &material->st_Header;
    // A null object in mode 0 leaves the map with no tracked marker to centre on.
    Effect_MinimapMarkerEdit(keyed, 1, nullptr, 0, 0);
    EXPECT_TRUE(Frame(0.02f).empty());
}

} // namespace
