/*
 * Tests the reading of menu packages by writing them as XML text into a temporary folder and
 * loading them through MNU_CLoadVisitor. Most tests fill a MenuPackageDesc, have WriteMenuPackage
 * turn it into text and compare the loaded objects with the description; malformed input is
 * spelled out as raw text instead. LoadText is the common path: it writes the file, loads it, lets
 * the package accept the visitor and keeps the visitor's results in the fixture. Materials and
 * fonts come from test factories whose objects append to one shared list of calls. Packages stay
 * in the fixture and are offered to later loads, so the order of loads within a test matters.
 */
#include "menu_fixtures.h"

#include "base/log.h"
#include "menus/library/FNT_FontServer.h"
#include "menus/library/MNU_AreaInstance.h"
#include "menus/library/MNU_Button.h"
#include "menus/library/MNU_Checkable.h"
#include "menus/library/MNU_DisplayStack.h"
#include "menus/library/MNU_EditBox.h"
#include "menus/library/MNU_List.h"
#include "menus/library/MNU_Slider.h"
#include "menus/library/MNU_LoadVisitor.h"
#include "menus/library/MNU_Package.h"
#include "menus/library/MNU_Text.h"
#include "menus/library/MNU_Util.h"
#include "support/temp_folder.h"
#include "tools/datakit/menu_package_writer.h"
#include "tools/datakit/menu_xml_writer.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

using namespace datakit;

namespace {

// Shared by every TraceMaterial and TraceFont. The fixture's constructor empties it, so a test
// sees the calls of its own loads only.
std::vector<std::string> g_calls; // material and font calls, in order

// Reports success for any texture without opening a file, so a package may name textures that
// don't exist. The bar in the trace shows where the folder ends and the file name begins.
class TraceMaterial : public MNU_CMaterial {
public:
    bool LoadTexture(MNU_CPackage *, const char *folder, const char *file) override {
        g_calls.push_back(std::string("texture ") + folder + "|" + file);
        return true;
    }
    // The entry reads as receiver, then source: "inherit Back<Plain" means Back takes over the
    // texture of Plain. A null source is written as "null" instead of being dereferenced.
    void InheritTexture(MNU_CMaterial *source, MNU_CMaterial *) override {
        g_calls.push_back("inherit " + GetName() + "<" + (source ? source->GetName() : "null"));
    }
    // Regions given in pixels are divided by this size to get texture coordinates. Width and
    // height differ so that a mix-up of the two axes changes the result.
    void GetTextureSize(MNU_Point &size) const override { size = {256, 128}; }
};

class TestWidgetFactory : public MNU_CWidgetFactory {
public:
    MNU_CMaterial *CreateMaterial() override { return new TraceMaterial; }
};

// Hands out the same visitor class that LoadText drives directly, with all arguments passed on
// unchanged.
class TestVisitorFactory : public MNU_CVisitorFactory {
public:
    MNU_CVisitor *CreateVisitor(MNU_CPackage *package, const char *root, const MNU_PackageList &packages) override {
        return new MNU_CLoadVisitor(package, root, packages);
    }
};

// Notes the type and full path of a load and then leaves the work to RecordingFont, which stores
// the name and by default reports success without touching a file. One class serves all font
// types, since the type is given at construction.
class TraceFont : public RecordingFont {
public:
    explicit TraceFont(int type) : m_type(type) {}
    bool Load(const char *path, const char *name) override {
        g_calls.push_back(std::string("font ") + std::to_string(m_type) + " " + path + name);
        return RecordingFont::Load(path, name);
    }
    int GetType() const override { return m_type; }
    // The visitor has one entry for external fonts and another for the rest. As the class is the
    // same for both here, the stored type has to choose; otherwise "Big" in the first test would
    // be read as an ordinary font.
    void Accept(MNU_CVisitor &visitor) override {
        if (m_type == E_FONT_EXTERNAL) visitor.VisitExternalFont(*this);
        else visitor.VisitFont(*this);
    }

private:
    int m_type;
};

class TestFontFactory : public FNT_CFontFactory {
public:
    FNT_CFont *CreateFont(int type) override { return new TraceFont(type); }
};

// Owns the singletons a load depends on, the temporary folder, the loaded packages and the results
// of the latest load.
class MenuLoad : public ::testing::Test {
protected:
    // The interpolator and the temporary folder are members, so both exist before this body runs
    // and the log can be directed into the folder. Restarting the log there gives Log() a file
    // that belongs to this test.
    MenuLoad() {
        g_calls.clear();
        MNU_CFactory::Create(new TestWidgetFactory, new TestVisitorFactory);
        FNT_CFontServer::Create(new TestFontFactory);
        LOG_SetFolder(m_folder.Path().c_str());
        LOG_Restart();
    }
    // Packages must go first because they hold references to fonts counted by the font server.
    // Left to the member destructors, they would be released after this body, when the server and
    // the factory are already destroyed. The log is closed while its folder still exists.
    ~MenuLoad() override {
        m_packages.clear();
        FNT_CFontServer::Destroy();
        MNU_CFactory::Destroy();
        LOG_Close();
        LOG_SetFolder("");
    }

    // Writes the text as NAME.KQX and loads it after the packages loaded so
    // far; a loaded package joins them.
    MNU_CPackage *LoadText(const std::string &text, const char *file = "Menu.KQX") {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the loader opens it. Binary mode keeps carriage returns and single
        // bytes such as 0xE9 exactly as given.
        std::ofstream(m_folder / file, std::ios::binary) << text;
        auto package = std::make_unique<MNU_CPackage>();
        // Lists the packages in load order as plain pointers; ownership stays with m_packages. The
        // new package isn't in the list, but links to its own areas resolve all the same.
        MNU_PackageList earlier;
        for (auto &each : m_packages) earlier.push_back(each.get());
        MNU_CLoadVisitor visitor(package.get(), m_folder.Path().c_str(), earlier);
        // A null result means only that the file could not be loaded. The new package is then
        // dropped and the three result members keep the values of the load before. A package
        // refused for its content is still returned, with m_refused set, so tests have to check
        // both.
        if (!visitor.LoadFile(file)) return nullptr;
        package->Accept(visitor);
        // The visitor ends with this function, so its results are copied out here for the test to
        // check.
        m_unresolved = visitor.GetUnresolvedLinks();
        m_lastActive = visitor.GetLastActiveArea();
        m_refused = visitor.IsRefused();
        m_packages.push_back(std::move(package));
        // The pointer stays valid when the vector grows, because only the unique_ptr moves and not
        // the package it owns.
        return m_packages.back().get();
    }
    MNU_CPackage *Load(const MenuPackageDesc &desc) { return LoadText(WriteMenuPackage(desc)); }

    // Opens the file anew on each call and so returns all that has been written up to then. If the
    // file can't be opened the result is an empty string.
    std::string Log() {
        std::ifstream in(m_folder / "QOR.LOG");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    InterpolatorScope m_interpolator;
    TempFolder m_folder;
    // Index order is load order. Later packages may hold links to areas of earlier ones, as in the
    // link test, where "A" points into m_packages[0].
    std::vector<std::unique_ptr<MNU_CPackage>> m_packages;
    // Starts at -1, a value no count can have, so a check for 0 can't pass without a successful
    // load.
    int m_unresolved = -1;
    // Points into the package loaded last, so it must not be used once that package has left
    // m_packages.
    MNU_CArea *m_lastActive = nullptr;
    bool m_refused = false;
};

// The type becomes the tag of the area, as in "PAGE" or "CURSOR". All other fields keep the
// defaults of the description, which for "Main" give 100 ms per frame.
MenuAreaDesc AreaOf(const char *type, const char *name) {
    MenuAreaDesc area;
    area.type = type;
    area.name = name;
    return area;
}
// Size and vertical offset are filled in for external fonts, and the last argument only for
// entries of the substitute list, where it names the font to be replaced.
MenuFontDesc FontOf(const char *type, const char *name, const char *size = "", const char *offsetY = "",
                    const char *replaces = "") {
    MenuFontDesc font;
    font.type = type;
    font.name = name;
    font.size = size;
    font.offsetY = offsetY;
    font.replaces = replaces;
    return font;
}

MenuKeyframeDesc At(int idx, MenuTags state) { return {idx, "None", std::move(state), {}}; }
// Mind the argument order: left, right, top, bottom. Rect(1, 2, 3, 4) therefore has its top at 3,
// not at 2.
MenuTags Rect(int l, int r, int t, int b) {
    return {{"LEFT", std::to_string(l)}, {"RIGHT", std::to_string(r)}, {"TOP", std::to_string(t)},
            {"BOTTOM", std::to_string(b)}};
}
// The four numbers of a colour differ so that their byte order shows: "1 2 3 4" loads as
// 0x04030201, the first number in the lowest byte.
MenuTags TextState() {
    MenuTags tags = Rect(0, 100, 0, 20);
    tags.push_back({"COLOR", "1 2 3 4"});
    tags.push_back({"SHADOWCOLOR", "5 6 7 8"});
    return tags;
}

MenuElementDesc Text(const char *name, MenuTags widget) {
    MenuElementDesc e;
    e.type = "TEXT";
    e.name = name;
    e.keyframes = {At(0, TextState())};
    e.widget = std::move(widget);
    return e;
}

// Builds an element that shows another area. The single "LINK" suits button and area instances;
// tests for lists, edit boxes and sliders replace the links afterwards with their own tags.
MenuElementDesc Instance(const char *type, const char *name, MenuLinkDesc link, MenuTags widget = {}) {
    MenuElementDesc e;
    e.type = type;
    e.name = name;
    e.keyframes = {At(0, {{"POSITION", "10 20"}})};
    e.widget = std::move(widget);
    e.links = {{"LINK", std::move(link)}};
    // Every type except AREAINST gets a neighbour list, empty for now, because an area instance
    // can't take the focus.
    if (std::string(type) != "AREAINST") e.neighbors = std::vector<std::string>{};
    return e;
}

// The name must be that of a text element in the area, since the result is cast without a check.
// Case doesn't matter: "title" finds "Title".
MNU_CText *TextOf(MNU_CArea *area, const char *name) {
    return static_cast<MNU_CText *>(MNU_CUtil::FindElement(area, name)->GetWidget());
}

// Loads one package whose values mostly differ from the defaults and from each other, so that a
// tag that is skipped or stored in the wrong member shows up. Several names are written in another
// case than their target, which the reader has to accept.
TEST_F(MenuLoad, EveryTagReadsBackAsWritten) {
    MenuPackageDesc desc;
    desc.name = "Menu";
    desc.pageSize = "800 600";
    MenuMaterialDesc backDesc, plain;
    backDesc.name = "Back";
    backDesc.blendOp = 3;
    backDesc.file = "Menu\\Back.tga";
    backDesc.region = "1 2 30 40";
    plain.name = "Plain";
    // With no stage there is no texture to load, which is why the expected calls contain a texture
    // line for Back alone.
    plain.stage = false;
    desc.materials = {backDesc, plain};
    desc.fonts = std::vector<MenuFontDesc>{FontOf("Pixmap", "Small"), FontOf("External", "Big", "24", "3")};
    MenuAreaDesc page = AreaOf("PAGE", "Main");
    // UNDERLINED is present with the value 0, which proves that flags are read by value and not by
    // presence. The string holds one byte above ASCII and three markup characters, which must
    // survive the way through the file and arrive as 16-bit characters.
    page.elements.push_back(Text("Title", {{"FONT", "Small"}, {"ALIGNMENT", "center"}, {"BOLD", "1"},
                                           {"ITALICS", "1"}, {"UNDERLINED", "0"}, {"WRAPPING", "1"},
                                           {"CLIPPING", "1"}, {"ELLIPSIS", "1"}, {"AUTOSIZED", "1"},
                                           {"STRING", "Caf\xe9 <&>"}}));
    page.elements[0].keyframes[0].state.push_back({"HEIGHT", "12.5"});
    page.elements[0].keyframes[0].state.push_back({"SHADOWOFFSETX", "-2"});
    page.elements[0].keyframes[0].state.push_back({"SHADOWOFFSETY", "3"});
    page.elements[0].keyframes[0].state.push_back({"OFFSETY", "0.25"});
    page.elements[0].keyframes[0].state.push_back({"ROTATION", "45"});
    MenuElementDesc image;
    image.type = "IMAGE";
    image.name = "Picture";
    MenuTags imageState = Rect(1, 2, 3, 4);
    // Colours may be signed: -1 must load as 0xFFFFFFFF. COLOR1 lands at index 0 and COLOR4 at
    // index 3.
    for (auto tag : MenuTags{{"ROTATIONCENTER", "7 8"}, {"TILING", "2 3"}, {"OFFSET", "0.5 0.25"},
                             {"COLOR1", "-1"}, {"COLOR4", "255"}})
        imageState.push_back(tag);
    image.keyframes = {At(0, imageState), {5, "Linear", Rect(0, 10, 0, 10), {}}};
    image.widget = {{"MATERIAL", "back"}};
    page.elements.push_back(image);
    page.elements.push_back(Instance("BUTTONINST", "Ok", {"Menu", "Knob"}, {{"LABEL", "OK"}, {"MATERIAL", "Plain"}}));
    // The second entry is read as the neighbour below and the third as the one to the left. "OK"
    // leads back to the button itself, while "Sync" is an area instance and so yields no
    // neighbour.
    page.elements.back().neighbors = std::vector<std::string>{"", "OK", "Sync", ""};
    page.elements.back().defaultFocus = 1;
    page.elements.push_back(Instance("AREAINST", "Sync", {"Menu", "Knob"}, {{"SYNCHRONIZED", "1"}}));
    MenuAreaDesc knob = AreaOf("BUTTON", "Knob");
    // Twenty frames per second must become 1000 / 20 = 50 ms per frame.
    knob.frameRate = "20";
    knob.currentFrame = 25;
    knob.timingsTag = "STATES";
    // PRESSED is left out on purpose: it must keep its default of 10 while ENABLED and OVER take
    // the given values. The check box below does the same with CHKENABLED, which stays at 50.
    knob.timings = {{"ENABLED", 1}, {"OVER", 44}};
    MenuAreaDesc box = AreaOf("CHECKBOX", "Box");
    box.timings = {{"CHKOVER", 99}};
    MenuAreaDesc cursor = AreaOf("CURSOR", "Arrow");
    // The hotspot is stored negated, as an offset from the pointer position to the image: "3 4"
    // becomes -3 and -4.
    cursor.hotspot = "3 4";
    desc.areas = {page, knob, box, cursor};
    desc.lastActiveArea = "main";
    desc.defaultMaterial = "PLAIN";

    MNU_CPackage *package = Load(desc);
    ASSERT_NE(package, nullptr) << Log();
    EXPECT_FALSE(m_refused) << Log();
    EXPECT_EQ(m_unresolved, 0);
    EXPECT_STREQ(package->GetName(), "Menu");
    EXPECT_EQ(package->m_PageWidth, 800);
    EXPECT_EQ(package->m_PageHeight, 600);
    ASSERT_EQ(package->GetMaterials().size(), 2u);
    MNU_CMaterial *back = package->GetMaterials()[0].get();
    EXPECT_EQ(back->GetBlendOp(), 3);
    // The region "1 2 30 40" is left, top, right, bottom in pixels. With a texture of 256 by 128
    // the size is (30 - 1) / 256 across and (40 - 2) / 128 down.
    EXPECT_FLOAT_EQ(back->GetUStart(), 1.0f / 256);
    EXPECT_FLOAT_EQ(back->GetVStart(), 2.0f / 128);
    EXPECT_FLOAT_EQ(back->GetUSize(), 29.0f / 256);
    EXPECT_FLOAT_EQ(back->GetVSize(), 38.0f / 128);
    EXPECT_EQ(package->GetDefaultMaterial(), package->GetMaterials()[1].get());
    EXPECT_EQ(m_lastActive, package->GetAreas()[0].get());
    // Textures and fonts load as their tags are read, and inheritance follows at the end. Back
    // inherits from Plain although Plain comes later in the file, so the default material has to
    // be known first. The default material is also passed to itself.
    std::vector<std::string> expected = {"texture " + m_folder.Path() + "|Menu\\Back.tga",
                                         "font 0 " + m_folder.Path() + "\\Fonts\\Small",
                                         "font 2 " + m_folder.Path() + "\\Fonts\\Big",
                                         "inherit Back<Plain", "inherit Plain<Plain"};
    EXPECT_EQ(g_calls, expected);
    ASSERT_EQ(package->GetFonts().size(), 2u);
    EXPECT_EQ(package->GetFonts()[1]->GetSize(), 24);

    MNU_CArea *main = package->GetAreas()[0].get();
    EXPECT_EQ(main->GetType(), E_AREA_PAGE);
    EXPECT_EQ(main->GetMsPerFrame(), 100);
    MNU_CText *title = TextOf(main, "title");
    EXPECT_EQ(title->GetFont(), package->GetFonts()[0]);
    EXPECT_EQ(title->GetText(), (std::u16string{u'C', u'a', u'f', 0xE9, u' ', u'<', u'&', u'>'}));
    for (uint8_t flag : {MNU_CText::E_BOLD, MNU_CText::E_ITALICS, MNU_CText::E_WRAPPING, MNU_CText::E_CLIPPING,
                         MNU_CText::E_ELLIPSIS, MNU_CText::E_AUTOSIZED})
        EXPECT_TRUE(title->HasFlag(flag)) << int(flag);
    EXPECT_FALSE(title->HasFlag(MNU_CText::E_UNDERLINED));
    const MNU_CTextState *ts = static_cast<const MNU_CTextState *>(
        MNU_CUtil::FindElement(main, "Title")->GetKeyframes()[0]->GetState());
    EXPECT_EQ(ts->m_Color, 0x04030201u);
    EXPECT_EQ(ts->m_ShadowColor, 0x08070605u);
    EXPECT_FLOAT_EQ(ts->m_fHeight, 12.5f);
    EXPECT_EQ(ts->m_ShadowOffsetX, -2);
    EXPECT_EQ(ts->m_ShadowOffsetY, 3);
    EXPECT_FLOAT_EQ(ts->m_fOffsetY, 0.25f);
    EXPECT_FLOAT_EQ(ts->GetRotation(), 45.0f);
    EXPECT_EQ(ts->GetRect().right, 100);
    EXPECT_EQ(ts->GetRect().bottom, 20);

    MNU_CElement *picture = MNU_CUtil::FindElement(main, "Picture");
    EXPECT_EQ(static_cast<MNU_CImage *>(picture->GetWidget())->GetMaterial(), back);
    ASSERT_EQ(picture->GetKeyframes().size(), 2u);
    EXPECT_EQ(picture->GetKeyframes()[1]->GetFrameIdx(), 5);
    EXPECT_EQ(picture->GetKeyframes()[1]->GetInterpolation(), 1);
    const auto *is = static_cast<const MNU_CImageState *>(picture->GetKeyframes()[0]->GetState());
    EXPECT_EQ(is->m_RotationCenter.x, 7);
    EXPECT_EQ(is->m_RotationCenter.y, 8);
    EXPECT_FLOAT_EQ(is->m_Tiling[1], 3.0f);
    EXPECT_FLOAT_EQ(is->m_Offset[0], 0.5f);
    EXPECT_EQ(is->m_Colors[0], 0xFFFFFFFFu);
    EXPECT_EQ(is->m_Colors[3], 255u);
    EXPECT_EQ(is->GetRect().top, 3);

    // The cast checks that a button instance is held by a focusable element; it gives null for any
    // other kind, and the neighbour checks below depend on it.
    auto *ok = dynamic_cast<MNU_CFocusable *>(MNU_CUtil::FindElement(main, "Ok"));
    ASSERT_NE(ok, nullptr);
    auto *okWidget = static_cast<MNU_CButtonInstance *>(ok->GetWidget());
    EXPECT_EQ(okWidget->m_Label, u"OK");
    EXPECT_EQ(okWidget->m_pMaterial, package->GetMaterials()[1].get());
    // Knob follows Main in the file, so this link has to work for an area that is read after the
    // element naming it.
    EXPECT_EQ(okWidget->m_Link.m_pArea, package->GetAreas()[1].get());
    EXPECT_EQ(okWidget->GetState()->GetPosition().x, 10);
    EXPECT_EQ(ok->GetNeighbor(E_DIR_DOWN), ok);
    EXPECT_EQ(ok->GetNeighbor(E_DIR_LEFT), nullptr); // not focusable
    EXPECT_EQ(ok->GetNeighbor(E_DIR_UP), nullptr);
    EXPECT_TRUE(ok->IsDefaultFocus());
    EXPECT_TRUE(static_cast<MNU_CAreaInstance *>(MNU_CUtil::FindElement(main, "Sync")->GetWidget())->m_bSynchronized);

    auto *button = static_cast<MNU_CButton *>(package->GetAreas()[1].get());
    EXPECT_EQ(button->GetMsPerFrame(), 50);
    EXPECT_FLOAT_EQ(button->GetTime(), 0.0f); // CURRENTFRAME 25 still starts at 0
    EXPECT_EQ(button->GetTiming(E_STATE_ENABLED), 1);
    EXPECT_EQ(button->GetTiming(E_STATE_PRESSED), 10);
    EXPECT_EQ(button->GetTiming(E_STATE_OVER), 44);
    auto *checkBox = static_cast<MNU_CCheckBox *>(package->GetAreas()[2].get());
    EXPECT_EQ(checkBox->GetTiming(E_STATE_CHKOVER), 99);
    EXPECT_EQ(checkBox->GetTiming(E_STATE_CHKENABLED), 50);
    auto *arrow = static_cast<MNU_CCursor *>(package->GetAreas()[3].get());
    EXPECT_EQ(arrow->GetOffset().x, -3);
    EXPECT_EQ(arrow->GetOffset().y, -4);
}

// Pins down which tags the reader takes when they are out of order, given under two names or
// placed under a tag the area type doesn't use.
TEST_F(MenuLoad, TagOrderAndAlternativesFollowTheReader) {
    MenuPackageDesc desc;
    desc.name = "Menu";
    desc.cdataTexts = true;
    desc.fonts = std::vector<MenuFontDesc>{FontOf("Pixmap", "Small")};
    MenuAreaDesc area = AreaOf("AREA", "A");
    // STRING is put ahead of FONT, and tagsAsGiven keeps the writer from sorting them. The font is
    // still found, but the string is passed over and the text keeps its default, "New text".
    MenuElementDesc late = Text("Late", {{"STRING", "lost"}, {"FONT", "Small"}});
    late.tagsAsGiven = true;
    late.keyframes[0].state = TextState();
    // When WRAPPING and WRAP are both present, WRAPPING decides, so the flag stays off. The third
    // text checks that "<" comes through when texts are written as CDATA.
    area.elements = {late, Text("Wrap", {{"WRAPPING", "0"}, {"WRAP", "1"}}), Text("Cdata", {{"STRING", "a<b"}})};
    MenuAreaDesc box = AreaOf("CHECKBOX", "Box");
    box.timingsTag = "STATES"; // a check box reads TIMINGS only
    box.timings = {{"ENABLED", 7}};
    desc.areas = {area, box};
    MNU_CPackage *package = Load(desc);
    ASSERT_NE(package, nullptr);
    MNU_CArea *a = package->GetAreas()[0].get();
    EXPECT_EQ(TextOf(a, "Late")->GetFont(), package->GetFonts()[0]);
    EXPECT_EQ(TextOf(a, "Late")->GetText(), u"New text");
    EXPECT_FALSE(TextOf(a, "Wrap")->HasFlag(MNU_CText::E_WRAPPING));
    EXPECT_EQ(TextOf(a, "Cdata")->GetText(), u"a<b");
    EXPECT_EQ(static_cast<MNU_CButton *>(package->GetAreas()[1].get())->GetTiming(0), 0);
}

// Covers the font list of version 4.0, the typed list of later packages, the sharing of a font
// between packages and the replacement of one font by another.
TEST_F(MenuLoad, FontListsBothLayoutsAndSubstitutes) {
    MenuPackageDesc old;
    old.name = "Old";
    old.version = "4.0";
    old.fonts = std::vector<MenuFontDesc>{FontOf("Vector", "Plain")};
    MNU_CPackage *first = Load(old);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetFonts().size(), 1u);
    EXPECT_EQ(first->GetFonts()[0]->GetType(), E_FONT_PIXMAP); // plain names are pixmap fonts

    MenuPackageDesc desc;
    desc.name = "New";
    // "Plain" is already loaded by the first package and must be shared instead of loaded again,
    // which raises its reference count to 2. "Title" is listed as a font and also has a
    // substitute; a text naming it must get the substitute.
    desc.fonts = std::vector<MenuFontDesc>{FontOf("Pixmap", "Plain"), FontOf("Pixmap", "Title")};
    desc.substitutes = {FontOf("External", "Arial", "12", "2", "Title")};
    MenuAreaDesc area = AreaOf("AREA", "A");
    area.elements = {Text("T", {{"FONT", "Title"}})};
    desc.areas = {area};
    MNU_CPackage *second = Load(desc);
    ASSERT_NE(second, nullptr);
    FNT_CFont *substitute = second->GetSubstituteFont("Title");
    ASSERT_NE(substitute, nullptr);
    EXPECT_EQ(substitute->GetSize(), 12);
    EXPECT_EQ(TextOf(second->GetAreas()[0].get(), "T")->GetFont(), substitute);
    EXPECT_EQ(FNT_CFontServer::GetSingleton()->GetRefCount(first->GetFonts()[0]), 2); // shared "Plain"
    // Destroys the second package, which must give back its reference to the shared font. The
    // pointers second and substitute are not to be used after this.
    m_packages.pop_back();
    EXPECT_EQ(FNT_CFontServer::GetSingleton()->GetRefCount(first->GetFonts()[0]), 1);
}

TEST_F(MenuLoad, LinksResolveAcrossPackagesAndCyclesAreCut) {
    MenuPackageDesc common;
    common.name = "Common";
    common.areas = {AreaOf("BUTTON", "Knob")};
    ASSERT_NE(Load(common), nullptr);

    MenuPackageDesc desc;
    desc.name = "Menu";
    MenuAreaDesc page = AreaOf("PAGE", "Page");
    // Area names are matched without regard to case, so "knob" finds "Knob". Package names are
    // matched exactly, so "common" doesn't find "Common" and B stays unresolved.
    page.elements = {Instance("BUTTONINST", "A", {"Common", "knob"}),
                     Instance("BUTTONINST", "B", {"common", "Knob"}),
                     Instance("AREAINST", "Self", {"Menu", "Page"})};
    MenuElementDesc stopper = Text("Stopper", {});
    // An action may point at the page that holds it. It draws nothing, so it isn't treated as a
    // cycle and doesn't add to the count of 2.
    stopper.keyframes[0].actions = {{"Stop", std::nullopt, 0}, {"GotoFrame", MenuLinkDesc{"Menu", "Page"}, 3}};
    page.elements.push_back(stopper);
    desc.areas = {page};
    MNU_CPackage *package = Load(desc);
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(m_unresolved, 2); // the wrong-case package and the cut cycle
    MNU_CArea *p = package->GetAreas()[0].get();
    EXPECT_EQ(static_cast<MNU_CAreaInstance *>(MNU_CUtil::FindElement(p, "A")->GetWidget())->m_Link.m_pArea,
              m_packages[0]->GetAreas()[0].get());
    EXPECT_EQ(static_cast<MNU_CAreaInstance *>(MNU_CUtil::FindElement(p, "Self")->GetWidget())->m_Link.m_pArea,
              nullptr);
    EXPECT_NE(Log().find("which draws it"), std::string::npos);
    // Updates and draws the page once. Had the link from Page to itself not been cut, drawing
    // would never end. The empty display stack shows that each push had its pop.
    p->SetPlaying(true);
    p->Update(0.1f);
    p->Render();
    EXPECT_EQ(MNU_CDisplayStack::Get().GetCount(), 0);
}

// Wraps the given tags in a package with a single area, so that a case spells out only the part it
// wants to break. The elements become the children of that area.
std::string Valid(const std::string &areaTags, const std::string &elements = "") {
    return "<PACKAGE><NAME>P</NAME><VERSION>4.5</VERSION><MATERIALS></MATERIALS><CHILDREN><AREA>" + areaTags +
           "<CHILDREN>" + elements + "</CHILDREN></AREA></CHILDREN></PACKAGE>";
}
// The area tags that load without complaint, for cases whose bad value lies further in.
const std::string kArea = "<NAME>A</NAME><FRAMERATE>10</FRAMERATE><CURRENTFRAME>0</CURRENTFRAME>";
std::string Keyframe(int idx, const std::string &state = "<POSITION>0 0</POSITION>") {
    return "<KEYFRAME><IDX>" + std::to_string(idx) + "</IDX><INTERPOLATION>None</INTERPOLATION>" + state +
           "</KEYFRAME>";
}
// Keyframes are placed ahead of the widget's own tags, an order that counts because the reader can
// pass over tags that come too early.
std::string Widget(const std::string &type, const std::string &keyframes, const std::string &tags) {
    return "<" + type + "><NAME>W</NAME><KEYFRAMES>" + keyframes + "</KEYFRAMES>" + tags + "</" + type + ">";
}

// Each case is well formed up to one bad value, so the refusal must name exactly that tag. The
// values include names that are too long, numbers out of range, unknown words, too few numbers and
// two keyframes at the same index.
TEST_F(MenuLoad, HostilePackagesAreRefusedEmptyWithTheirTagNamed) {
    const std::string longName(40, 'x');
    const std::string link = "<LINK><PACKAGE>P</PACKAGE><AREA>A</AREA></LINK>";
    struct Case {
        std::string text, tag;
    } cases[] = {
        {"<MENU><NAME>P</NAME></MENU>", "PACKAGE"},
        {"<PACKAGE><NAME>" + longName + "</NAME></PACKAGE>", "NAME"},
        {"<PACKAGE><NAME>P</NAME><VERSION>x</VERSION></PACKAGE>", "VERSION"},
        {"<PACKAGE><NAME>P</NAME><VERSION>4.5</VERSION><PAGESIZE>640</PAGESIZE></PACKAGE>", "PAGESIZE"},
        {"<PACKAGE><NAME>P</NAME><VERSION>4.5</VERSION><MATERIALS><M><NAME></NAME></M></MATERIALS></PACKAGE>",
         "NAME"},
        {"<PACKAGE><NAME>P</NAME><VERSION>4.5</VERSION><MATERIALS></MATERIALS><CHILDREN><WINDOW/></CHILDREN>"
         "</PACKAGE>",
         "CHILDREN"},
        {Valid("<NAME>A</NAME><FRAMERATE>0</FRAMERATE>"), "FRAMERATE"},
        {Valid("<NAME>A</NAME><FRAMERATE>-5</FRAMERATE>"), "FRAMERATE"},
        {Valid("<NAME>" + longName + "</NAME><FRAMERATE>10</FRAMERATE>"), "NAME"},
        {Valid(kArea, Widget("MOVIE", "", "")), "MOVIE"},
        {Valid(kArea, Widget("AREAINST", Keyframe(2) + Keyframe(2), link)), "IDX"},
        {Valid(kArea, Widget("AREAINST", Keyframe(0, "<POSITION>5</POSITION>"), link)), "POSITION"},
        {Valid(kArea, "<AREAINST><NAME>W</NAME><KEYFRAMES><K><IDX>0</IDX><INTERPOLATION>Bouncy</INTERPOLATION>"
                      "</K></KEYFRAMES></AREAINST>"),
         "INTERPOLATION"},
        {Valid(kArea, Widget("TEXT", "", "<ALIGNMENT>MIDDLE</ALIGNMENT>")), "ALIGNMENT"},
        {"<PACKAGE><NAME>P</NAME><VERSION>4.5</VERSION><MATERIALS></MATERIALS><FONTS><Pixmap><NAME>" +
             std::string(70, 'f') + "</NAME></Pixmap></FONTS></PACKAGE>",
         "NAME"},
        {"<PACKAGE><NAME>P</NAME><VERSION>4.5</VERSION><MATERIALS></MATERIALS><CHILDREN><CURSOR>" + kArea +
             "<CHILDREN></CHILDREN><HOTSPOT>3</HOTSPOT></CURSOR></CHILDREN></PACKAGE>",
         "HOTSPOT"},
        {Valid(kArea, Widget("LIST", Keyframe(0), "<BUTTONCOUNT>-1</BUTTONCOUNT>")), "BUTTONCOUNT"},
        {Valid(kArea, Widget("EDITBOX", Keyframe(0), "<LIMIT>-2</LIMIT>")), "LIMIT"},
        {Valid(kArea, Widget("SLIDER", Keyframe(0), "<RANGEMIN>5</RANGEMIN><RANGEMAX>5</RANGEMAX>")), "RANGEMIN"},
        {Valid(kArea, Widget("SLIDER", Keyframe(0),
                             "<RANGEMIN>0</RANGEMIN><RANGEMAX>5</RANGEMAX><MARGIN>-1</MARGIN>")),
         "MARGIN"},
        {"<PACKAGE><NAME>P</NAME><VERSION>4.5</VERSION><MATERIALS></MATERIALS><CHILDREN></CHILDREN>"
         "<LASTACTIVEAREA>" + longName + "</LASTACTIVEAREA></PACKAGE>",
         "LASTACTIVEAREA"},
    };
    for (const Case &c : cases) {
        // All cases use the same file name, so the log is emptied each time; otherwise a message
        // left by an earlier case could satisfy the search.
        LOG_Restart();
        // A refused package still joins m_packages, so each later case loads with the earlier,
        // emptied packages in its list.
        MNU_CPackage *package = LoadText(c.text);
        ASSERT_NE(package, nullptr) << c.text;
        EXPECT_TRUE(m_refused) << c.text;
        // Whatever was read ahead of the bad tag must be gone again, not just the item that holds
        // it.
        EXPECT_TRUE(package->GetAreas().empty()) << c.text;
        EXPECT_TRUE(package->GetMaterials().empty()) << c.text;
        EXPECT_TRUE(package->GetFonts().empty()) << c.text;
        std::string log = Log();
        // The text before the tag and the space after it fix the whole name, so a longer tag that
        // merely begins or ends the same way doesn't match.
        EXPECT_NE(log.find("[Error] MNU_CLoadVisitor::VisitPackage() - \"Menu.KQX\" is refused: " + c.tag + " "),
                  std::string::npos)
            << c.text << "\n" << log;
    }
}

TEST_F(MenuLoad, InputWidgetsReadTheirTagsAndLinks) {
    MenuPackageDesc desc;
    desc.name = "Menu";
    MenuAreaDesc page = AreaOf("PAGE", "Page");
    MenuElementDesc list = Instance("LIST", "Saves", {"Menu", "Row"}, {{"BUTTONCOUNT", "5"},
                                                                       {"HEADERFOOTERPOS", "left and right"}});
    // Replaces the "LINK" set by Instance with the three a list reads. No area is called "Gone",
    // which accounts for the one unresolved link; a missing target leaves the link null and
    // doesn't refuse the package.
    list.links = {{"ITEMLINK", {"Menu", "Row"}}, {"HEADERLINK", {"Menu", "Up"}}, {"FOOTERLINK", {"Menu", "Gone"}}};
    MenuElementDesc edit = Instance("EDITBOX", "Name", {}, {{"LIMIT", "8"}});
    edit.links = {{"FIELDLINK", {"Menu", "Row"}}, {"CURSORLINK", {"Menu", "Caret"}}};
    // The range may begin below zero, as it only has to be ascending: -5 to 5 loads, whereas 5 to
    // 5 is refused in the test above.
    MenuElementDesc slider = Instance("SLIDER", "Volume", {}, {{"RANGEMIN", "-5"}, {"RANGEMAX", "5"},
                                                               {"MARGIN", "2"}, {"ORIENTATION", "Vertical"}});
    slider.links = {{"HEADERLINK", {"Menu", "Up"}}, {"FOOTERLINK", {"Menu", "Up"}}, {"HANDLELINK", {"Menu", "Up"}},
                    {"SURFACELINK", {"Menu", "Row"}}};
    page.elements = {list, edit, slider};
    desc.areas = {page, AreaOf("BUTTON", "Row"), AreaOf("BUTTON", "Up"), AreaOf("AREA", "Caret")};
    MNU_CPackage *package = Load(desc);
    ASSERT_NE(package, nullptr);
    EXPECT_FALSE(m_refused) << Log();
    EXPECT_EQ(m_unresolved, 1); // the footer "Gone"
    MNU_CArea *p = package->GetAreas()[0].get();
    auto *l = static_cast<MNU_CList *>(MNU_CUtil::FindElement(p, "Saves")->GetWidget());
    EXPECT_EQ(l->m_iButtonCount, 5);
    EXPECT_EQ(l->m_iHeaderFooterPos, 1);
    EXPECT_EQ(l->m_ItemLink.m_pArea, package->GetAreas()[1].get());
    EXPECT_EQ(l->m_HeaderLink.m_pArea, package->GetAreas()[2].get());
    EXPECT_EQ(l->m_FooterLink.m_pArea, nullptr);
    // The description doesn't mention this flag, so the check covers its default.
    EXPECT_TRUE(l->HasFlag(MNU_CList::E_SHOW_SELECTED));
    auto *e = static_cast<MNU_CEditBox *>(MNU_CUtil::FindElement(p, "Name")->GetWidget());
    EXPECT_EQ(e->m_Limit, 8);
    EXPECT_EQ(e->m_CaretLink.m_pArea, package->GetAreas()[3].get());
    EXPECT_FALSE(package->GetAreas()[3]->IsVisible()); // the caret waits for the focus
    auto *s = static_cast<MNU_CSlider *>(MNU_CUtil::FindElement(p, "Volume")->GetWidget());
    EXPECT_EQ(s->GetMin(), -5);
    EXPECT_EQ(s->GetMax(), 5);
    EXPECT_EQ(s->m_iMargin, 2);
    EXPECT_EQ(s->m_iOrientation, 1);
    EXPECT_EQ(s->m_SurfaceLink.m_pArea, package->GetAreas()[1].get());
    // Draws the page with the footer link unresolved, which must work and leave the display stack
    // empty.
    p->Render();
    EXPECT_EQ(MNU_CDisplayStack::Get().GetCount(), 0);
}

// The font is read before the area with its frame rate of 0 causes the refusal. Emptying the
// package must release the font too, and as no one else holds it, the font server no longer finds
// it.
TEST_F(MenuLoad, FontsOfARefusedPackageAreGivenBack) {
    std::string text = "<PACKAGE><NAME>P</NAME><VERSION>4.5</VERSION><MATERIALS></MATERIALS><FONTS><Pixmap><NAME>"
                       "Kept</NAME></Pixmap></FONTS><CHILDREN><AREA><NAME>A</NAME><FRAMERATE>0</FRAMERATE>"
                       "</AREA></CHILDREN></PACKAGE>";
    MNU_CPackage *package = LoadText(text);
    ASSERT_NE(package, nullptr);
    EXPECT_TRUE(m_refused);
    EXPECT_EQ(FNT_CFontServer::GetSingleton()->FindFont("Kept"), nullptr);
}

// Separates three outcomes: a path that is refused for its form, a file that is simply absent and
// a file that loads with its line ends untouched.
TEST_F(MenuLoad, PathsAreCheckedAndFilesReadAsBytes) {
    // None of the visitors below is passed to Accept, so one package can serve them all.
    MNU_CPackage package;
    // An empty root, one ending in a separator and two with doubled separators, one of each kind
    // of slash.
    for (const char *root : {"", "Menu\\", "Menu\\\\Sub", "a//b"}) {
        MNU_CLoadVisitor visitor(&package, root, {});
        EXPECT_FALSE(visitor.LoadFile("Menu.KQX")) << root;
        EXPECT_TRUE(visitor.IsRefused()) << root;
    }
    MNU_CLoadVisitor doubled(&package, m_folder.Path().c_str(), {});
    EXPECT_FALSE(doubled.LoadFile("\\\\Menu.KQX"));
    MNU_CLoadVisitor tooLong(&package, m_folder.Path().c_str(), {});
    EXPECT_FALSE(tooLong.LoadFile(std::string(1100, 'a').c_str()));
    MNU_CLoadVisitor missing(&package, m_folder.Path().c_str(), {});
    EXPECT_FALSE(missing.LoadFile("None.KQX"));
    // A missing file fails to load but doesn't count as refused, so a caller can tell it from a
    // bad path.
    EXPECT_FALSE(missing.IsRefused());

    // Carriage returns stay in the text as read.
    MNU_CPackage *crlf = LoadText("<PACKAGE>\r\n<NAME>P</NAME>\r\n<VERSION>4.5</VERSION>\r\n<MATERIALS>\r\n"
                                  "</MATERIALS><CHILDREN></CHILDREN></PACKAGE>\r\n",
                                  "Crlf.KQX");
    ASSERT_NE(crlf, nullptr);
    EXPECT_FALSE(m_refused);
    // The line breaks between the tags must not end up in the name or keep the next tag from being
    // found.
    EXPECT_STREQ(crlf->GetName(), "P");
}

} // namespace
