// The menu library's engine binding: packages from the data pack, engine
// textures shared by bare file name, images drawn as scaled quads, element
// texts from the local settings, and the system object's lifetime.
#include "binding_fixtures.h"

#include "menus/binding/FNT_PixmapFontQuarn.h"
#include "menus/binding/MNU_FactoriesQuarn.h"
#include "menus/binding/MNU_ImageQuarn.h"
#include "menus/binding/MNU_LoadVisitorQuarn.h"
#include "menus/binding/MNU_MaterialQuarn.h"
#include "menus/library/FNT_FontServer.h"
#include "menus/library/MNU_AreaInstance.h"
#include "menus/library/MNU_Text.h"
#include "menus/library/MNU_Util.h"
#include "support/temp_folder.h"
#include "tools/datakit/mft_writer.h"

#include <fstream>

using namespace bindingtest;

namespace {

class MenuBinding : public MenuSystemTest {};

TEST_F(MenuBinding, PackageNamesGetOneSeparatorAndAreLowerCased) {
    // The root and file are joined by exactly one separator whether or not the file starts with a
    // backslash, and inner backslashes become slashes.
    const struct {
        const char *root, *file, *entry;
    } cases[] = {
        {"Menu", "\\X.KQX", "menu/x.kqx"},
        {"Menu", "X.KQX", "menu/x.kqx"},
        {"Menu", "Sub\\QOR4Common.KQX", "menu/sub/qor4common.kqx"},
    };
    for (const auto &c : cases) EXPECT_EQ(MNU_CLoadVisitorQuarn::PackEntryName(c.root, c.file), c.entry) << c.file;

    // The same rule seen through a whole load: AddPackage stores "menu/x.kqx", and the mixed-case
    // name with its leading backslash has to find it.
    AddPackage(PackageOf("x.kqx", {AreaOf("PAGE", "Only", {})}));
    MNU_CPackage *package = m_system.LoadPackage("Menu", "\\X.KQX");
    ASSERT_NE(package, nullptr) << Log();
    EXPECT_NE(package->LookupArea("Only"), nullptr);
    EXPECT_EQ(m_system.GetPackages(), MNU_PackageList{package});
}

TEST_F(MenuBinding, APackageThatDoesNotLoadLeavesListAndPageSizeAlone) {
    datakit::MenuPackageDesc big = PackageOf("Big.KQX", {AreaOf("PAGE", "P", {})});
    // Differs from the default 640 x 480, so the final load shows that a package's page size does
    // reach the global.
    big.pageSize = "800 600";
    AddPackage(big);
    // An opening tag that breaks off, so the entry is found but cannot be parsed.
    m_engine.pack["menu/garbage.kqx"] = {'<', 'P', 'A', 'C'};
    datakit::MenuPackageDesc refused = PackageOf("Refused.KQX", {AreaOf("PAGE", "P", {})});
    // Well-formed text with a frame rate of 0, which makes the loader refuse the package after
    // reading it.
    refused.areas[0].frameRate = "0";
    AddPackage(refused);
    for (const char *name : {"Absent.KQX", "Garbage.KQX", "Refused.KQX"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(m_system.LoadPackage("Menu", name), nullptr);
        // Checked after each failure: a package that did not load must not stay in the list, nor
        // may it have touched the global page size.
        EXPECT_TRUE(m_system.GetPackages().empty());
        EXPECT_EQ(MNU_PageSize.width, 640);
        EXPECT_EQ(MNU_PageSize.height, 480);
    }
    MNU_CPackage *loaded = m_system.LoadPackage("Menu", "Big.KQX");
    ASSERT_NE(loaded, nullptr) << Log();
    EXPECT_EQ(MNU_PageSize.width, 800);
    EXPECT_EQ(MNU_PageSize.height, 600);
}

TEST_F(MenuBinding, MaterialsNamingOneFileShareOneTexture) {
    m_engine.pack["menu/texture/a.tga"] = {1, 2, 3};
    m_engine.pack["menu/other/a.tga"] = {4, 5, 6};
    // Held by pointer so that it can be destroyed midway, to see its reference given back while
    // the other two materials live on.
    auto first = std::make_unique<MNU_CMaterialQuarn>();
    MNU_CMaterialQuarn second, sameName;
    ASSERT_TRUE(first->LoadTexture(nullptr, "Menu", "\\Texture\\A.tga"));
    ASSERT_TRUE(second.LoadTexture(nullptr, "Menu", "\\Texture\\A.tga"));
    ASSERT_TRUE(sameName.LoadTexture(nullptr, "Menu", "\\Other\\A.tga"));
    EXPECT_EQ(m_engine.created, std::vector<std::string>{"A.tga"}) << "a second folder's file of one name is not read";
    EXPECT_EQ(first->GetTexture(), second.GetTexture());
    EXPECT_EQ(sameName.GetTexture(), first->GetTexture());
    // One reference for each of the three materials, including the one that named another folder.
    EXPECT_EQ(first->GetTexture()->refCount, 3);
    EXPECT_EQ(first->GetPath(), "Menu\\Texture\\A.tga");
    first.reset();
    ASSERT_NE(m_engine.Texture("A.tga"), nullptr);
    EXPECT_EQ(m_engine.Texture("A.tga")->refCount, 2);
    MNU_Point size;
    second.GetTextureSize(size);
    // Three bytes are too short for a TGA header, so the fake texture has its default size of 64 x
    // 32.
    EXPECT_EQ(size.x, 64);
    EXPECT_EQ(size.y, 32);
}

TEST_F(MenuBinding, TexturesThatCannotBeReadLeaveTheMaterialWithout) {
    TempFolder disk;
    std::ofstream(disk / "Empty.tga").close();
    std::ofstream(disk / "Bad.tga", std::ios::binary).write("BAD", 3);
    const std::string longName = "\\" + std::string(300, 'x') + ".tga";
    // Each case gives the folder and file to load and the log line expected for that failure; a
    // '%' in the line stands for the temporary folder's path, known only at run time.
    const struct {
        const char *what;
        std::string folder, file;
        const char *line;
    } cases[] = {
        {"empty on disk", disk.Path(), "/Empty.tga", "Texture file '%/Empty.tga' is empty"},
        {"absent", disk.Path(), "/Absent.tga", "Texture file '%/Absent.tga' was not found"},
        {"not decodable", disk.Path(), "/Bad.tga", "Unable to load '%/Bad.tga'"},
        {"leaving the folder", "Menu", "\\..\\..\\etc\\passwd", "Texture file 'Menu\\..\\..\\etc\\passwd' was not found"},
        {"path too long", "Menu", longName, "Unable to load 'Menu\\xxxx"},
    };
    // With the pack closed, the loader looks for the files on disk, where the first and third
    // cases have theirs.
    m_engine.packOpen = false;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MNU_CMaterialQuarn material;
        EXPECT_FALSE(material.LoadTexture(nullptr, c.folder.c_str(), c.file.c_str()));
        EXPECT_EQ(material.GetTexture(), nullptr);
        std::string line = c.line;
        if (size_t at = line.find('%'); at != std::string::npos) line.replace(at, 1, disk.Path());
        EXPECT_NE(Log().find(line), std::string::npos) << Log();
        // Besides the line that gives the reason, a failure logs this error with the path that was
        // asked for.
        EXPECT_NE(Log().find("[Error] MNU_CMaterialQuarn::LoadTexture() - Unable to load '" + c.folder),
                  std::string::npos);
    }
    // No failed load may leave a texture behind, not even the one whose data was read and then
    // refused.
    EXPECT_TRUE(m_engine.textures.empty());
}

TEST_F(MenuBinding, ADefaultMaterialLendsItsTextureToMaterialsWithoutOne) {
    m_engine.pack["menu/a.tga"] = {1};
    m_engine.pack["menu/b.tga"] = {2};
    MNU_CMaterialQuarn a, b, own, bare;
    a.LoadTexture(nullptr, "Menu", "\\a.tga");
    b.LoadTexture(nullptr, "Menu", "\\b.tga");
    own.LoadTexture(nullptr, "Menu", "\\b.tga");
    // The arguments are the new default and the former one, which is null here because there was
    // none before.
    bare.InheritTexture(&a, nullptr);
    own.InheritTexture(&a, nullptr);
    EXPECT_EQ(bare.GetTexture(), a.GetTexture());
    EXPECT_EQ(own.GetTexture(), b.GetTexture()) << "a texture of its own stays";
    // The texture bare holds is the one it borrowed from a, the former default, so it is replaced.
    // A material holding some other texture would keep it, as own did above.
    bare.InheritTexture(&b, &a); // the default changes from a to b
    EXPECT_EQ(bare.GetTexture(), b.GetTexture());
    // Only a itself still counts this texture; bare holds no reference to it after the change.
    EXPECT_EQ(m_engine.Texture("a.tga")->refCount, 1);
}

TEST_F(MenuBinding, BlendOperationsChooseTheRenderersModes) {
    // Each pair is an operation and the mode expected for it. 6 and -1, on either side of the run
    // from 0 to 5, both give 4, as operation 1 does.
    const int modes[][2] = {{2, 1}, {1, 4}, {0, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 4}, {-1, 4}};
    for (const auto &m : modes) EXPECT_EQ(MNU_CImageQuarn::BlendMode(m[0]), uint32_t(m[1])) << m[0];
}

// A package whose page holds one image of the given material.
datakit::MenuPackageDesc ImagePackage(int blendOp) {
    datakit::MenuMaterialDesc material;
    material.name = "M";
    material.file = "\\Pic.tga";
    material.blendOp = blendOp;
    // Left, top, right and bottom in texels. On the fake's 64 x 32 texture this is 0.25, 0.25,
    // 0.75, 0.75.
    material.region = "16 8 48 24";
    datakit::MenuTags state = RectOf(10, 20, 100, 50);
    // In degrees here; the quad drawn from it has its angle in radians, about 1.5708.
    state.push_back({"ROTATION", "90"});
    // Written as a signed number: -1 is 0xFFFFFFFF as an unsigned colour.
    state.push_back({"COLOR1", "-1"});
    state.push_back({"COLOR2", "255"});
    datakit::MenuPackageDesc package = PackageOf("Img.KQX", {AreaOf("PAGE", "P", {ImageOf("Pic", "M", state)})});
    package.materials = {material};
    return package;
}

TEST_F(MenuBinding, ImagesDrawScaledToTheBackBufferOnPixelCentres) {
    m_engine.pack["menu/pic.tga"] = {9};
    // The page is 640 x 480, so both axes scale by 1.6. The image's edges 10, 20, 110 and 70
    // become 16, 32, 176 and 112 before half a pixel is taken off.
    m_engine.backWidth = 1024;
    m_engine.backHeight = 768;
    const int blends[][2] = {{2, 1}, {1, 4}, {0, 0}};
    for (const auto &blend : blends) {
        SCOPED_TRACE(blend[0]);
        // Each round overwrites the same pack entry with a new blend operation, and the release at
        // the end of the round makes the next load read it afresh.
        AddPackage(ImagePackage(blend[0]));
        MNU_CPackage *package = m_system.LoadPackage("Menu", "Img.KQX");
        ASSERT_NE(package, nullptr) << Log();
        m_engine.quads.clear();
        package->LookupArea("P")->Render();
        ASSERT_EQ(m_engine.quads.size(), 1u);
        const Quad &q = m_engine.quads[0];
        EXPECT_EQ(q.blend, uint32_t(blend[1]));
        EXPECT_FLOAT_EQ(q.left, 15.5f); // floor(10 x 1.6) - 0.5
        EXPECT_FLOAT_EQ(q.top, 31.5f);
        EXPECT_FLOAT_EQ(q.right, 175.5f); // ceil(110 x 1.6) - 0.5
        EXPECT_FLOAT_EQ(q.bottom, 111.5f);
        EXPECT_FLOAT_EQ(q.uv[0], 16.0f / 64);
        EXPECT_FLOAT_EQ(q.uv[1], 8.0f / 32);
        EXPECT_FLOAT_EQ(q.uv[2], 48.0f / 64);
        EXPECT_FLOAT_EQ(q.uv[3], 24.0f / 32);
        // COLOR1 arrives as the first corner's colour and COLOR2 as the second's.
        EXPECT_EQ(q.colours[0], 0xFFFFFFFFu);
        EXPECT_EQ(q.colours[1], 255u);
        EXPECT_NEAR(q.angle, 1.5707963f, 1e-6f);
        EXPECT_EQ(q.texture, m_engine.Texture("Pic.tga"));

        auto *image = static_cast<MNU_CImageQuarn *>(MNU_CUtil::FindElement(package->LookupArea("P"), "Pic")->GetWidget());
        // These are left, top, width and height. The right edge is 110.25 x 1.6 = 176.4, rounded
        // up to 177 and then less 0.5, so edges between pixels move outwards: left down, right up.
        image->SetRect(100.25f, 0, 10, 10);
        m_engine.quads.clear();
        image->Render();
        ASSERT_EQ(m_engine.quads.size(), 1u);
        EXPECT_FLOAT_EQ(m_engine.quads[0].left, 159.5f); // floor(160.4) - 0.5
        EXPECT_FLOAT_EQ(m_engine.quads[0].right, 176.5f);
        // Has to come after the last use of image and q.texture, since the package's materials
        // give their textures back here.
        m_system.ReleasePackage(package);
    }
    EXPECT_TRUE(m_engine.textures.empty()) << "released packages give their textures back";
}

TEST_F(MenuBinding, AnImageWithoutATextureDrawsNothing) {
    AddPackage(ImagePackage(2)); // "Pic.tga" is in neither the pack nor the folder
    MNU_CPackage *package = m_system.LoadPackage("Menu", "Img.KQX");
    // A missing texture does not fail the load; the image is there and merely draws nothing.
    ASSERT_NE(package, nullptr);
    package->LookupArea("P")->Render();
    EXPECT_TRUE(m_engine.quads.empty());
}

TEST_F(MenuBinding, ElementTextsComeFromTheNextAreaOrPageSection) {
    // The section is the area's name and the key is the element's name.
    m_engine.SetText("Section", "Label", "From the area");
    m_engine.SetText("Page", "Ok", "Okay");
    m_engine.SetText("Page", "Title", "Hello");
    // The order of the areas matters. The template's label has no section of its own when it is
    // read, so it takes its text from "Section", the next AREA, and not from the page after it.
    AddPackage(PackageOf("T.KQX", {ButtonTemplateOf(), AreaOf("AREA", "Section", {}),
                                   AreaOf("PAGE", "Page",
                                          {TextOf("Title", 0, 0, 50, 20), TextOf("Missing", 0, 0, 50, 20),
                                           ButtonOf("T.KQX", "Ok", 0, 40)})}));
    MNU_CPackage *package = m_system.LoadPackage("Menu", "T.KQX");
    ASSERT_NE(package, nullptr) << Log();
    // The cast is unchecked, so this may be used only for TEXT elements; the button instance is
    // read separately below.
    auto text = [&](const char *area, const char *name) {
        return static_cast<MNU_CText *>(MNU_CUtil::FindElement(package->LookupArea(area), name)->GetWidget())->GetText();
    };
    EXPECT_EQ(text("Btn", "Label"), u"From the area") << "a button template's texts wait for the next AREA";
    EXPECT_EQ(text("Page", "Title"), u"Hello");
    EXPECT_EQ(text("Page", "Missing"), u" ") << "a missing key shows one blank";
    auto *ok = static_cast<MNU_CButtonInstance *>(MNU_CUtil::FindElement(package->LookupArea("Page"), "Ok")->GetWidget());
    // A button instance is looked up under its own name, "Ok", in the page's section, and the text
    // is kept in the instance, not in the template it links to.
    EXPECT_EQ(ok->m_Label, u"Okay");
}

// Counts across calls, because the factory is a plain function with nowhere else to keep it; the
// test resets it before use.
int g_listenersMade = 0;

class CountedListener : public MENU_CListener, public MNU_CPageHandler {};

MENU_CListener *MakeCounted(PCMenuManager &) {
    ++g_listenersMade;
    return new CountedListener;
}

TEST_F(MenuBinding, EveryPageBuiltGetsItsListenersOnce) {
    g_listenersMade = 0;
    m_manager.RegisterListener(MakeCounted, E_LISTENER_PAGE, P_MainMenu);
    m_manager.RegisterListener(MakeCounted, E_LISTENER_PAGE, P_Options);
    // The hook is a plain function pointer, so the lambda cannot capture and reaches the manager
    // through its global.
    MNU_gpfn_PageBuilt = [](MNU_CPage *page) { g_pPCMenuManager->AttachListeners(page); };
    AddPackage(PackageOf("L.KQX", {AreaOf("PAGE", "P_MainMenu", {}), AreaOf("PAGE", "P_Options", {}),
                                   AreaOf("PAGE", "P_Other", {})}));
    MNU_CPackage *package = m_system.LoadPackage("Menu", "L.KQX");
    ASSERT_NE(package, nullptr);
    // Three pages are built, but P_Other has no listener registered, so only two are made.
    EXPECT_EQ(g_listenersMade, 2);
    m_system.ReleasePackage(package);
    // ReleasePackage sets the caller's pointer to null, so the released package cannot be used
    // through it.
    EXPECT_EQ(package, nullptr);
    ASSERT_NE(m_system.LoadPackage("Menu", "L.KQX"), nullptr);
    EXPECT_EQ(g_listenersMade, 4) << "a page built again gets fresh listeners";
    // The hook is global. Left set, it would run for pages built in later tests.
    MNU_gpfn_PageBuilt = nullptr;
}

TEST_F(MenuBinding, ReleasingAPackageClosesItsPagesStillShown) {
    AddPackage(PackageOf("A.KQX", {AreaOf("PAGE", "Below", {})}));
    AddPackage(PackageOf("B.KQX", {AreaOf("PAGE", "Shown", {})}));
    MNU_CPackage *a = m_system.LoadPackage("Menu", "A.KQX");
    MNU_CPackage *b = m_system.LoadPackage("Menu", "B.KQX");
    ASSERT_TRUE(a && b);
    MNU_CPageStack &stack = m_system.GetPageStack();
    stack.Push(static_cast<MNU_CPage *>(a->LookupArea("Below")), true);
    // The page of B now lies on top of the page of A, so releasing B has to take away the top page
    // only.
    stack.Push(static_cast<MNU_CPage *>(b->LookupArea("Shown")), false);
    m_system.ReleasePackage(b);
    // The count falls from two to one and A's page is on top again. Were the page left on the
    // stack, the stack would point into a package that is gone.
    EXPECT_EQ(stack.GetPageCount(), 1);
    EXPECT_EQ(stack.GetTopPage(false), a->LookupArea("Below"));
    EXPECT_NE(Log().find("page 'Shown' of 'B.KQX' is still shown"), std::string::npos) << Log();
    EXPECT_EQ(m_system.GetPackages(), MNU_PackageList{a});
}

// Uses no fixture, because the menu system has to be destroyed in mid-test while the engine and
// the log are still there to be inspected.
TEST(MenuSystemLifetime, PackagesGiveTheirFontsBackBeforeTheFontServerGoes) {
    LogCapture log;
    FakeEngine engine;
    datakit::MftFont font;
    font.name = "F";
    font.size = 10;
    font.width = 2, font.height = 2;
    // One byte for each pixel of the 2 x 2 glyph image.
    font.coverage = {0, 64, 128, 255};
    engine.pack["menu/fonts/f.mft"] = datakit::WriteMft(font);
    datakit::MenuPackageDesc desc = PackageOf("F.KQX", {AreaOf("PAGE", "P", {})});
    datakit::MenuFontDesc fontDesc;
    fontDesc.name = "F";
    desc.fonts = std::vector<datakit::MenuFontDesc>{fontDesc};
    const std::string text = datakit::WriteMenuPackage(desc);
    engine.pack["menu/f.kqx"].assign(text.begin(), text.end());
    auto system = std::make_unique<MNU_CSystemQuarn>();
    MNU_CPackage *package = system->LoadPackage("Menu", "F.KQX");
    ASSERT_NE(package, nullptr) << log.Text();
    ASSERT_EQ(package->GetFonts().size(), 1u) << log.Text();
    // The package is the font's only holder, so the font goes as soon as the package gives it
    // back.
    EXPECT_EQ(FNT_CFontServer::GetSingleton()->GetRefCount(package->GetFonts()[0]), 1);
    EXPECT_NE(engine.Texture("F"), nullptr);
    // The package is still loaded at this point, so the system itself has to release it, and with
    // it the font, while the font server still exists. The package pointer is dead after this
    // line.
    system.reset();
    EXPECT_FALSE(FNT_CFontServer::Exists());
    EXPECT_FALSE(MNU_CFactory::Exists());
    EXPECT_TRUE(engine.textures.empty()) << "the font's and materials' textures are given back";
}

} // namespace

namespace {

TEST(MenuFontFactory, MakesPixmapAndExternalFontsAndNoVectorFont) {
    // The caller owns what CreateFont returns, hence the unique_ptr around each font.
    FNT_CFontFactoryQuarn factory;
    std::unique_ptr<FNT_CFont> pixmap(factory.CreateFont(E_FONT_PIXMAP));
    std::unique_ptr<FNT_CFont> external(factory.CreateFont(E_FONT_EXTERNAL));
    EXPECT_NE(dynamic_cast<FNT_CPixmapFontQuarn *>(pixmap.get()), nullptr);
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(external->GetType(), E_FONT_EXTERNAL);
    // The external font is a placeholder that still answers: Load fails, texts have width 0, and
    // it does not scale.
    EXPECT_FALSE(external->Load("Menu\\Fonts\\", "Big")) << "an External font never loads";
    EXPECT_EQ(external->GetTextWidth(u"abc"), 0);
    EXPECT_FALSE(external->IsScalable());
    // A font type that the factory does not make gives null, so callers have to check the result
    // before using it.
    EXPECT_EQ(factory.CreateFont(E_FONT_VECTOR), nullptr);
    EXPECT_EQ(factory.CreateFont(7), nullptr);
}

} // namespace
