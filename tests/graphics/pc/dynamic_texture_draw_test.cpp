// Procedural and ripple textures on a real device: the frame's update
// computes procedural pixels and the PC driver uploads those that changed,
// and a ripple surface's picture goes up the same way, so a textured quad
// drawn after the update shows the new pixels.
#include "draw_helpers.h"
#include "support/render_fixture.h"

#include "base/memory/allocator.h"
#include "graphics/display.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/texture_mgr.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_list.h"
#include "graphics/textures/texture_procedural.h"
#include "support/log_capture.h"

#include <algorithm>

namespace rendertest {
namespace {

// Each compute paints every pixel the next colour of the cycle, or reports
// nothing new while the cycle is held.
constexpr uint32_t kCycle[] = {0xFFFF0000u, 0xFF0000FFu, 0xFFFFFF00u}; // red, blue, yellow
int g_step = 0;
bool g_hold = false;
int PaintNext(TEX_tdst_Procedural *entry) {
    if (g_hold) return 0;
    std::fill(entry->p_Pixels, entry->p_Pixels + entry->w_Width * entry->w_Height, kCycle[g_step++ % 3]);
    return 1;
}
void NoStep(TEX_tdst_Procedural *) {}
TEX_tdst_ProceduralType g_painter{0, nullptr, NoStep, NoStep, PaintNext};

class DynamicTextureDraw : public DisplayDrawTest {
protected:
    void SetUp() override {
        DisplayDrawTest::SetUp();
        g_step = 0;
        g_hold = false;
        m_texture = TEX_List_AddTexture(0x5100, true);
        TEX_tdst_Texture *texture = TEX_List_GetTexture(m_texture);
        texture->w_Param1 = texture->w_Param2 = 2;
        ASSERT_TRUE(LoadSolidTexture(m_texture, 0xFF20A020u)); // green, as loaded
        TEX_tdst_FileInfo info{};
        TEX_Proc_Add(m_texture, &info);
        TEX_Proc_AllocPixels();
        TEX_Proc_Find(m_texture)->pst_Type = &g_painter;
    }
    void TearDown() override {
        TEX_Proc_FreeAll();
        DisplayDrawTest::TearDown();
    }
    // The colour a quad textured with the procedural texture shows.
    uint32_t Drawn() {
        DrawTexturedQuad(m_texture);
        return PixelAt(32, 32);
    }

    int16_t m_texture = -1;
};

TEST_F(DynamicTextureDraw, eachFrameDrawsThePixelsTheTextureComputedLast) {
    EXPECT_TRUE(ColorNear(Drawn(), 0xFF20A020u)) << "before any update: the loaded pixels";
    for (uint32_t expected : {kCycle[0], kCycle[1], kCycle[2], kCycle[0]}) {
        GFX_UpdateDynamicTextures(m_display);
        EXPECT_TRUE(ColorNear(Drawn(), expected)) << std::hex << expected;
    }
    g_hold = true;
    for (int frame = 0; frame < 2; ++frame) GFX_UpdateDynamicTextures(m_display);
    EXPECT_TRUE(ColorNear(Drawn(), kCycle[0])) << "no new content: the device keeps the last upload";
}

TEST_F(DynamicTextureDraw, aRefreshThatDoesNotFitTheDeviceTextureIsRefusedWithALine) {
    TEX_List_GetTexture(m_texture)->w_Param1 = 4;
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame) GFX_UpdateDynamicTextures(m_display);
    const std::string text = log.Text();
    const std::string line = "PCTextureMgr::RefreshTexture(): texture";
    ASSERT_NE(text.find(line), std::string::npos);
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << "said once, not every frame";
    EXPECT_TRUE(ColorNear(Drawn(), 0xFF20A020u)) << "the device texture is left as it was";
    const uint32_t pixels[4] = {};
    EXPECT_FALSE(g_PCTextureMgr.RefreshTexture(m_texture + 1, pixels, 2, 2)) << "an empty slot";
}

TEST_F(DynamicTextureDraw, aRipplePictureShowsOnItsTextureAndOnAPalettedTargetUntilThePaletteChanges) {
    const uint32_t kRipple = 0xFF808080u, kPaletteGreen = 0xFF20A020u;
    const uint32_t picture[4] = {kRipple, kRipple, kRipple, kRipple};
    auto Send = [&](int16_t texture) {
        DRV_tdst_RipplePicture record{const_cast<uint32_t *>(picture), texture};
        EXPECT_EQ(PCGraphics_Request(DRV_C_Request_RipplePicture, reinterpret_cast<intptr_t>(&record)), 0);
    };
    Send(m_texture);
    EXPECT_TRUE(ColorNear(Drawn(), kRipple)) << "a true-colour texture";

    // A paletted target: 2 x 2 indices in their own texture, drawn through
    // the paletted entry that links them to a palette.
    const int16_t pixels = TEX_List_AddTexture(0x5101, true), target = TEX_List_AddTexture(0x5102, true);
    TEX_List_GetTexture(pixels)->w_Param1 = TEX_List_GetTexture(pixels)->w_Param2 = 2;
    uint8_t indices[4] = {1, 1, 1, 1};
    TEX_tdst_FileInfo info{};
    info.uw_Width = info.uw_Height = 2;
    info.uc_Format = 64;
    info.uc_TargetBpp = 8;
    info.p_Pixels = indices;
    ASSERT_EQ(PCGraphics_LoadTexture(nullptr, nullptr, &info, pixels), 0);
    const int16_t palette = TEX_List_AddPalette(0x5200, true);
    TEX_tdst_Palette *colours = TEX_List_GetPalette(palette);
    colours->p_Colors = static_cast<uint32_t *>(Mem_AllocZeroed(1024));
    colours->uc_Flags = TEX_C_PaletteFromFile;
    colours->p_Colors[1] = kPaletteGreen;
    ASSERT_EQ(PCGraphics_LoadPalette(nullptr, colours, palette), 0);
    TEX_tdst_Texture *entry = TEX_List_GetTexture(target);
    entry->uw_Flags |= TEX_C_Paletted;
    TEX_List_SetPalette(target, palette);
    entry->w_Param2 = pixels;
    PCGraphics_SetTexturePalette(nullptr, target, pixels, palette, pixels);
    DrawTexturedQuad(target);
    EXPECT_TRUE(ColorNear(PixelAt(32, 32), kPaletteGreen)) << "the palette's picture before";
    Send(target);
    DrawTexturedQuad(target);
    EXPECT_TRUE(ColorNear(PixelAt(32, 32), kRipple)) << "the ripple's picture, sized by the linked pixels";
    PCGraphics_Request(22, palette);
    DrawTexturedQuad(target);
    EXPECT_TRUE(ColorNear(PixelAt(32, 32), kPaletteGreen)) << "a palette change shows the palette's picture again";
}

} // namespace
} // namespace rendertest
