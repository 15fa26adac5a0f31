// The menu binding's drawing on a real device: images and pixmap-font text
// drawn through the renderer's quad with the menus' engine links filled with
// the renderer's own texture manager, quad and back-buffer size.
#include "draw_helpers.h"
#include "support/render_fixture.h"

#include "graphics/display.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/texture_mgr.h"
#include "menus/binding/FNT_PixmapFontQuarn.h"
#include "menus/binding/MNU_EngineLinks.h"
#include "menus/binding/MNU_ImageQuarn.h"
#include "menus/binding/MNU_LoadVisitorQuarn.h"
#include "menus/binding/MNU_MaterialQuarn.h"
#include "menus/binding/MNU_SystemQuarn.h"
#include "menus/frontend/PCMenuManager.h"
#include "menus/ingame/OVL_Links.h"
#include "menus/menus.h"
#include "platform/window.h"
#include "tools/datakit/mft_writer.h"
#include "tools/datakit/texture_writer.h"
#include "tools/mkdemo/demo_menus.h"

#include <map>
#include <string>
#include <utility>

namespace rendertest {
namespace {

// Keyed by the exact string that reaches the read link. The tests ask for "Menu" and "\\White.tga"
// while the entry is "menu/white.tga", so new entries need lower case and forward slashes. It sits
// at namespace scope so that the captureless link callbacks can reach it.
std::map<std::string, std::vector<uint8_t>> g_menuPack;

// SetUp creates only the display and the links. The device waits for Open, so a test can fill the
// pack and choose its back-buffer size first.
class MenuDrawTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        m_display = Display_Create();
        ASSERT_NE(m_display, nullptr);
        Display_SetDefaultCallbacks(m_display);
        MNU_tdst_EngineLinks &links = MNU_gst_EngineLinks;
        // Emptied before filling, so a link not assigned below stays null until a test sets it, as
        // the save page test does for its texts and play time.
        links = {};
        links.pfnb_PackIsOpen = [] { return true; };
        // A missing entry returns false and leaves the caller's bytes as they were.
        links.pfnb_ReadPackEntry = [](const char *name, std::vector<uint8_t> &bytes) {
            auto found = g_menuPack.find(name);
            if (found == g_menuPack.end()) return false;
            bytes = found->second;
            return true;
        };
        links.pfnp_CreateTexture = [](const char *name, const void *data, uint32_t size, uint32_t levels) {
            return g_PCTextureMgr.CreateTextureFromMemory(name, data, size, levels);
        };
        links.pfnp_FindTexture = [](const char *name) { return g_PCTextureMgr.FindTexture(name); };
        links.pfnv_ReleaseTexture = [](PCNamedTexture *texture) { g_PCTextureMgr.ReleaseTexture(texture); };
        links.pfnv_TextureSize = [](const PCNamedTexture *texture, uint32_t *width, uint32_t *height) {
            *width = texture->width;
            *height = texture->height;
        };
        links.pfnv_DrawRotatedQuad = PCGraphics_DrawRotatedQuad;
        links.pfnul_BackBufferWidth = PCRender_GetBackBufferWidth;
        links.pfnul_BackBufferHeight = PCRender_GetBackBufferHeight;
        // 8 x 8 pixels of 4 bytes, 256 bytes of 0xFF: opaque white in any channel order, so what
        // shows on screen is the tint and the blend alone.
        std::vector<uint8_t> white(8 * 8 * 4, 0xFF);
        g_menuPack["menu/white.tga"] = datakit::WriteTga(2, 32, 8, 8, white);
    }
    void TearDown() override {
        // A test that stops before its device is open also ends here, hence the two checks. The
        // driver is closed while its window and display still exist, because PCGraphics_Close is
        // given the display.
        if (g_PCRender.Device()) PCGraphics_Close(m_display);
        if (m_window) plat::DestroyWindow(m_window);
        Display_Destroy(m_display);
        GFX_gpst_CurrentDisplay = nullptr;
        // The links, page size and pack are process-wide, so they go back to fixed values or the
        // next test would inherit them.
        MNU_gst_EngineLinks = {};
        MNU_PageSize = {640, 480};
        g_menuPack.clear();
        RendererTest::TearDown();
    }
    // The size goes into the settings before PCGraphics_Init runs, and the window gets the same
    // one. PCGraphics_Init reports success as 0, and is not called when the window could not be
    // made.
    bool Open(uint32_t width, uint32_t height) {
        Settings().width = width;
        Settings().height = height;
        m_window = plat::CreateWindow("menu draw test", plat::WindowStyle::Borderless, int(width), int(height), PlainWindowProc);
        return m_window && PCGraphics_Init(m_window, m_display) == 0;
    }
    // A white image of the page rectangle, drawn with the material's blend.
    void DrawImage(MNU_CMaterialQuarn &material, MNU_Rect rect) {
        // The image lives only for this call and is handed the material by address, so the
        // material must outlive Render.
        MNU_CImageQuarn image;
        image.GetImageState()->SetRect(rect);
        image.SetMaterial(&material);
        image.Render();
    }

    DisplayData *m_display = nullptr;
    plat::Window *m_window = nullptr;
};

TEST_F(MenuDrawTest, shouldScaleAPageImageToTheBackBufferOnPixelCentres) {
    // 1024 / 640 and 768 / 480 are both 1.6, so one page unit covers 1.6 pixels in each direction.
    ASSERT_TRUE(Open(1024, 768));
    MNU_PageSize = {640, 480};
    MNU_CMaterialQuarn material;
    ASSERT_TRUE(material.LoadTexture(nullptr, "Menu", "\\White.tga")) << LogText();
    material.SetRegion(0, 8, 0, 8);
    PCGraphics_Clear(3, 0xFF000000u);
    DrawImage(material, {10, 110, 20, 70}); // left, right, top, bottom
    // Left 10 x 1.6 = 16 becomes 15.5: pixel 16 is the first one covered.
    EXPECT_EQ(PixelAt(15, 60) & 0xFFFFFF, 0u);
    EXPECT_TRUE(ColorNear(PixelAt(16, 60) | 0xFF000000u, 0xFFFFFFFFu));
    // The right edge is 110 x 1.6 = 176, moved to 175.5, so column 175 is the last one covered and
    // 176 stays black. The alpha byte is forced to 0xFF because only the colour matters here.
    EXPECT_TRUE(ColorNear(PixelAt(175, 60) | 0xFF000000u, 0xFFFFFFFFu));
    EXPECT_EQ(PixelAt(176, 60) & 0xFFFFFF, 0u);
    // The top edge follows the same rule: 20 x 1.6 = 32 becomes 31.5, which leaves row 31 black
    // and makes row 32 the first white one.
    EXPECT_EQ(PixelAt(100, 31) & 0xFFFFFF, 0u);
    EXPECT_TRUE(ColorNear(PixelAt(100, 32) | 0xFF000000u, 0xFFFFFFFFu));
}

TEST_F(MenuDrawTest, shouldDrawAnImageAndHelloInTheFixtureFont) {
    datakit::MftFont font;
    std::string error;
    ASSERT_TRUE(datakit::MakeFixtureFont(datakit::kFixtureFontFile, "Fixture", 16, font, error)) << error;
    // The font has to be in the pack before pixmap.Load asks for it below, again under its
    // lower-case name.
    g_menuPack["menu/fonts/fixture.mft"] = datakit::WriteMft(font);
    ASSERT_TRUE(Open(160, 120));
    // The page equals the back buffer, so page units are pixels and no scaling blurs the glyphs in
    // the golden picture.
    MNU_PageSize = {160, 120};
    MNU_CMaterialQuarn material;
    ASSERT_TRUE(material.LoadTexture(nullptr, "Menu", "\\White.tga"));
    material.SetRegion(0, 8, 0, 8);
    material.SetBlendOp(0);
    FNT_CPixmapFontQuarn pixmap;
    ASSERT_TRUE(pixmap.Load("Menu\\Fonts\\", "Fixture")) << LogText();
    PCGraphics_Clear(3, 0xFF203040u);
    DrawImage(material, {8, 152, 8, 40});
    pixmap.DrawText(u"Hello", 20, 50, 1.5f, 0xFFFFFFFFu, false, false, false, 5);
    pixmap.DrawText(u"Hello", 20, 20, 1.0f, 0xFF40C0FFu, true, true, false, 5);
    EXPECT_TRUE(golden::MatchesGolden("menu_font_hello", ReadBack()));
}

// The texts of the demo's pages, narrow and wide, by section and key.
std::map<std::string, std::pair<std::string, std::u16string>> g_texts;

// Returns a reference into g_texts or to the static blank, not a copy, so the c_str() pointers
// handed out by the text links stay valid until g_texts is cleared. An unknown key gives a single
// space.
const std::pair<std::string, std::u16string> &TextOf(const char *section, const char *key) {
    static const std::pair<std::string, std::u16string> kBlank{" ", u" "};
    auto found = g_texts.find(std::string(section) + "/" + key);
    return found == g_texts.end() ? kBlank : found->second;
}

// The demo's save page as the game shows it: its list's new-save row (the
// save point's name, the play time 3,900 s as "01:05" and the completion)
// and the save point's picture, of which the band v 0.125 to 0.875 is shown
// (the demo's pictures are black outside it).
TEST_F(MenuDrawTest, shouldDrawTheSavePageWithItsNewSaveRowAndPicture) {
    std::string error;
    for (auto &entry : mkdemo::DemoMenuEntries(error)) g_menuPack[entry.name] = entry.data;
    ASSERT_TRUE(error.empty()) << error;
    // The wide text is made by widening each char separately, with no decoding, so it is right for
    // plain ASCII texts only.
    for (const auto &section : mkdemo::DemoMenuTexts())
        for (const auto &[key, text] : section.keys)
            g_texts[section.name + "/" + key] = {text, std::u16string(text.begin(), text.end())};
    ASSERT_TRUE(Open(160, 120));
    MNU_tdst_EngineLinks &links = MNU_gst_EngineLinks;
    links.pfnsz_GetText = [](const char *section, const char *key) { return TextOf(section, key).first.c_str(); };
    links.pfnsz_GetWideText = [](const char *section, const char *key) { return TextOf(section, key).second.c_str(); };
    links.pfnsz_TextureName = [](const PCNamedTexture *texture) { return texture->name.c_str(); };
    links.pfnul_PlayTime = [] { return 3900u; };
    links.pfnul_SavePoint = [] { return 3u; }; // row 2 of the save points
    // Row 2, the one that belongs to save point 3, gives 5 x 2 = 10 percent. Rows outside 0 to 41
    // answer -1.
    links.pfni_SavePointPercent = [](int row) { return row >= 0 && row < 42 ? 5 * row : -1; };
    OVL_gst_Links.pfnsz_TextString = [](int32_t, int32_t index) {
        return index == 3 ? "The lower halls" : "";
    };
    {
        // The system and the manager are locals published through globals. Both pointers are set
        // before Init, and they are cleared again before the block ends and destroys the objects.
        MNU_CSystemQuarn system;
        PCMenuManager manager;
        g_pMenuSystem = &system;
        g_pPCMenuManager = &manager;
        manager.Init();
        manager.ShowPage(P_SaveGame, true, true);
        ASSERT_STREQ(system.GetPageStack().GetTopPage(false)->GetName(), "P_SaveGame");
        // A fixed step instead of measured time keeps the picture the same on every run.
        MNU_PageStack_Update(0.1f);
        PCGraphics_Clear(3, 0xFF000000u);
        MNU_PageStack_Render();
        EXPECT_TRUE(golden::MatchesGolden("fe_save_page", ReadBack()));
        manager.Clear();
        g_pPCMenuManager = nullptr;
        g_pMenuSystem = nullptr;
    }
    // TearDown resets neither these hooks nor the overlay links and texts, so the test does it
    // here, after the manager that used them has been cleared.
    MNU_gpfn_PageBuilt = nullptr;
    MNU_gpfn_PageReleased = nullptr;
    OVL_gst_Links = {};
    g_texts.clear();
    // An error logged anywhere on the way fails the test even when the picture matches.
    EXPECT_EQ(LogText().find("[Error]"), std::string::npos) << LogText();
}

} // namespace
} // namespace rendertest
