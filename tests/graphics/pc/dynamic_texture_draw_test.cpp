// Procedural textures on a real device: the frame's update computes their
// pixels and the PC driver uploads those that changed, so a textured quad
// drawn after the update shows the new pixels.
#include "draw_helpers.h"
#include "support/render_fixture.h"

#include "graphics/display.h"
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

} // namespace
} // namespace rendertest
