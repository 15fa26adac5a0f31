// The minimap, the screen window and the iris drawn through the effect pass
// and the PC display driver on a real device, compared with golden images:
// a turned minimap of four rooms, two of them visited, with the tracked
// marker and a second one; cinema bars part-way in with a border inside the
// window; an iris half closed.
#include "draw_helpers.h"
#include "support/render_fixture.h"

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/frame_time.h"
#include "graphics/camera.h"
#include "graphics/display.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_minimap.h"
#include "graphics/engine_links.h"
#include "graphics/material.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_render_state.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"

#include <vector>

namespace rendertest {
namespace {

constexpr uint8_t kFormat32 = 16, kFormat8 = 64;
constexpr uint32_t kColourModeGrey = 4u << MAT_C_Layer_ColorModeShift;

class ScreenMaskDrawTest : public DisplayDrawTest {
protected:
    void SetUp() override {
        DisplayDrawTest::SetUp();
        DisplayCamera &camera = m_display->st_Camera;
        // The masks stand 0.1 and 0.055 in front of the eye.
        camera.f_Near = 0.01f;
        Camera_ComputeViewport(&m_display->st_Viewport, &camera, 96, 72);
        Matrix_SetIdentity(&camera.st_Matrix);
        Matrix_SetIdentity(&camera.st_InverseMatrix);
        PCGraphics_SetCamera(&camera);
    }
    void TearDown() override {
        for (SpecialEffect *&list : m_lists) Effect_DestroyList(&list, 0);
        Effect_FreeScratchGeometry();
        GFX_gst_EngineLinks.pfnb_FirstViewHeading = m_savedHeading;
        TIM_gf_FrameDelta = 0.0f;
        DisplayDrawTest::TearDown();
    }
    // Passes of the keyed list with the frame delta; the last frame read back.
    golden::Frame Pass(int frames, float delta) {
        TIM_gf_FrameDelta = delta;
        for (int f = 0; f < frames; ++f) {
            PCGraphics_Clear(3, 0xFF607080u);
            PCGraphics_SetDefaultRenderState();
            Effect_RenderList(&m_lists[1], 1);
        }
        return ReadBack();
    }
    // A square texture of 32-bit texels (kit order) as device texture n.
    static bool LoadSquare(int n, int side, const std::vector<uint32_t> &texels) {
        std::vector<uint32_t> copy = texels;
        TEX_tdst_FileInfo info{};
        info.uw_Width = info.uw_Height = uint16_t(side);
        info.uc_Format = kFormat32;
        info.uc_TargetBpp = 32;
        info.p_Pixels = copy.data();
        return PCGraphics_LoadTexture(nullptr, nullptr, &info, n) == 0;
    }
    // An 8 x 8 icon: a 2 x 2 dot of the colour in the middle, clear around it.
    static bool LoadIcon(int n, uint32_t abgr) {
        std::vector<uint32_t> texels(64, 0x00000000u);
        for (int y = 3; y < 5; ++y)
            for (int x = 3; x < 5; ++x) texels[size_t(y * 8 + x)] = abgr;
        return LoadSquare(n, 8, texels);
    }
    MaterialLayer *NewLayer(int16_t texture, uint32_t flags) {
        auto *layer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
        layer->w_Texture = texture;
        layer->ul_Flags = flags;
        MaterialLayer_SetScale(&layer->ul_UWord, 1.0f);
        MaterialLayer_SetScale(&layer->ul_VWord, 1.0f);
        return layer;
    }

    static bool TurnedHeading(float *x, float *y) {
        *x = 0.5f;
        *y = 0.8660254f;
        return true;
    }

    SpecialEffect *m_lists[3] = {};
    bool (*m_savedHeading)(float *, float *) = GFX_gst_EngineLinks.pfnb_FirstViewHeading;
};

TEST_F(ScreenMaskDrawTest, turnedMinimapWithTwoVisitedRoomsAndTwoMarkers) {
    // The map image: rooms 1, 2 and 3 and the outside (block 0) in quadrants,
    // each pixel shaded by its row within its block.
    const int16_t map = TEX_List_AddTexture(0x100, true), dot = TEX_List_AddTexture(0x101, true),
                  ring = TEX_List_AddTexture(0x102, true);
    ASSERT_EQ(map, 0);
    std::vector<uint8_t> indices(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int block = y < 8 ? (x < 8 ? 1 : 2) : (x < 8 ? 3 : 0);
            indices[size_t(y * 16 + x)] = uint8_t(block * 8 + (y & 7));
        }
    TEX_tdst_FileInfo info{};
    info.uw_Width = info.uw_Height = 16;
    info.uc_Format = kFormat8;
    info.uc_TargetBpp = 8;
    info.p_Pixels = indices.data();
    ASSERT_EQ(PCGraphics_LoadTexture(nullptr, nullptr, &info, map), 0);
    TEX_List_GetTexture(map)->uw_Flags |= TEX_C_Paletted;
    const int16_t palette = TEX_List_AddPalette(0x200, true);
    TEX_List_SetPalette(map, palette);
    TEX_tdst_Palette *colours = TEX_List_GetPalette(palette);
    colours->p_Colors = static_cast<uint32_t *>(Mem_AllocZeroed(1024));
    colours->uc_Flags = TEX_C_PaletteFromFile;
    // Saved blocks: 0 dark grey, 1 (unvisited) blue, 2 (visited) green; the rest red until written.
    const uint32_t base[3] = {0xFF303030u, 0xFFC06020u, 0xFF30C040u};
    for (int i = 0; i < 256; ++i) colours->p_Colors[i] = i < 24 ? base[i / 8] + uint32_t(i % 8) * 0x040404u : 0xFF0000E0u;
    ASSERT_EQ(PCGraphics_LoadPalette(nullptr, colours, palette), 0);
    PCGraphics_SetTexturePalette(nullptr, map, map, palette, -1);
    ASSERT_TRUE(LoadIcon(dot, 0xFF00FFFFu));
    ASSERT_TRUE(LoadIcon(ring, 0xFFFF00FFu));

    Material *material = Material_Create(GRO_C_TypeMaterial);
    material->pst_FirstLayer = NewLayer(map, kColourModeGrey | MAT_C_Layer_Inactive);
    material->pst_FirstLayer->pst_Next = NewLayer(map, kColourModeGrey);
    material->pst_FirstLayer->pst_Next->pst_Next = NewLayer(dot, kColourModeGrey | 1u << MAT_C_Layer_BlendModeShift);
    material->pst_FirstLayer->pst_Next->pst_Next->pst_Next =
        NewLayer(ring, kColourModeGrey | 1u << MAT_C_Layer_BlendModeShift);
    Material_ComputeRenderFlags(material);
    GRO_AddRef(material);
    m_owned.push_back(&material->st_Header);

    GFX_gst_EngineLinks.pfnb_FirstViewHeading = TurnedHeading;
    MATH_tdst_Matrix trackedMatrix, otherMatrix;
    Matrix_SetIdentity(&trackedMatrix);
    Matrix_SetIdentity(&otherMatrix);
    trackedMatrix.T = {50, 50, 0};
    otherMatrix.T = {20, 70, 0};
    OBJ_tdst_GameObject owner{}, tracked{}, other{};
    tracked.pst_Matrices = &trackedMatrix;
    other.pst_Matrices = &otherMatrix;

    SpecialEffect **keyed = &m_lists[1];
    ASSERT_EQ(Effect_CreateWithKey(keyed, 16, 1, &owner), 1);
    Effect_SetActiveBit(keyed, 1, 0, 1);
    Effect_SetMaterial(keyed, 1, &material->st_Header);
    const MATH_tdst_Vector a{0.2f, 0.15f, 1.0f}, b{0.8f, 0.85f, 0.0f}, size{100, 100, 0}, centre{0.5f, 0.5f, 0};
    Effect_SetVectorParam(keyed, 1, 16200, &a);
    Effect_SetVectorParam(keyed, 1, 16201, &b);
    Effect_SetVectorParam(keyed, 1, 16203, &size);
    Effect_SetVectorParam(keyed, 1, 16204, &centre);
    Effect_SetIntParam(keyed, 1, 16101, 1);
    Effect_SetIntParam(keyed, 1, 16103, 5);
    Effect_MinimapMarkerEdit(keyed, 1, &tracked, 0, 0);
    Effect_MinimapMarkerEdit(keyed, 1, &other, 1, 1);
    Effect_SetIntParam(keyed, 1, 16100, 1);
    EXPECT_TRUE(golden::MatchesGolden("effect_minimap", Pass(3, 0.1f)));
}

TEST_F(ScreenMaskDrawTest, cinemaBarsPartWayInWithABorder) {
    SpecialEffect **keyed = &m_lists[1];
    ASSERT_EQ(Effect_CreateWithKey(keyed, 14, 1, nullptr), 1);
    Effect_SetActiveBit(keyed, 1, 0, 1);
    Effect_SetIntParam(keyed, 1, 14100, 0x112);
    Effect_SetIntParam(keyed, 1, 14101, int32_t(0xFF000000));
    Effect_SetIntParam(keyed, 1, 14102, int32_t(0xFF40C0F0));
    const float values[12] = {0.1f, 0.2f, 0.9f, 0.8f, 0.0f, 0.4f, 0.4f, 3.0f, 3.0f, 14.0f, 10.0f, 2.0f};
    for (int i = 0; i < 12; ++i) Effect_SetFloatParam(keyed, 1, 14000 + i, values[i]);
    EXPECT_TRUE(golden::MatchesGolden("effect_window_bars_border", Pass(3, 0.1f)));
}

TEST_F(ScreenMaskDrawTest, irisHalfClosed) {
    SpecialEffect **keyed = &m_lists[1];
    ASSERT_EQ(Effect_CreateWithKey(keyed, 15, 1, nullptr), 1);
    Effect_SetActiveBit(keyed, 1, 0, 1);
    Effect_SetIntParam(keyed, 1, 15100, int32_t(0xFF201008));
    for (int i = 0; i < 4; ++i) Effect_SetFloatParam(keyed, 1, 15000 + i, 1.0f);
    // 1.5 s in: half way through the closing.
    EXPECT_TRUE(golden::MatchesGolden("effect_iris_half_closed", Pass(6, 0.25f)));
}

} // namespace
} // namespace rendertest
