#include "tools/mkdemo/demo_menus.h"

#include "tools/datakit/menu_package_writer.h"
#include "tools/datakit/mft_writer.h"
#include "tools/datakit/texture_writer.h"

#include <cstdint>

namespace mkdemo {
namespace {

using datakit::MenuAreaDesc;
using datakit::MenuElementDesc;
using datakit::MenuKeyframeDesc;
using datakit::MenuTags;

constexpr int kFontSize = 16;

// A packed menu colour: red in the lowest byte, then green, blue and alpha.
std::string Packed(uint32_t argb) {
    const uint32_t abgr = (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
    return std::to_string(int32_t(abgr));
}

MenuTags RectTags(int left, int top, int width, int height) {
    return {{"LEFT", std::to_string(left)},
            {"RIGHT", std::to_string(left + width)},
            {"TOP", std::to_string(top)},
            {"BOTTOM", std::to_string(top + height)}};
}

MenuElementDesc Image(const char *name, int left, int top, int width, int height, uint32_t argb,
                      const char *material = "White") {
    MenuElementDesc e; // argb: 0xAARRGGBB
    e.type = "IMAGE";
    e.name = name;
    MenuTags state = RectTags(left, top, width, height);
    for (const char *corner : {"COLOR1", "COLOR2", "COLOR3", "COLOR4"}) state.push_back({corner, Packed(argb)});
    e.keyframes = {{0, "None", state, {}}};
    e.widget = {{"MATERIAL", material}};
    return e;
}

MenuElementDesc Text(const char *name, int left, int top, int width, int height, const char *alignment = "left") {
    MenuElementDesc e;
    e.type = "TEXT";
    e.name = name;
    MenuTags state = RectTags(left, top, width, height);
    state.push_back({"COLOR", "255 255 255 255"});
    state.push_back({"HEIGHT", std::to_string(kFontSize)});
    e.keyframes = {{0, "None", state, {}}};
    e.widget = {{"FONT", "Demo"}, {"ALIGNMENT", alignment}, {"WRAPPING", "1"}};
    return e;
}

MenuElementDesc Button(const char *name, int left, int top) {
    MenuElementDesc e;
    e.type = "BUTTONINST";
    e.name = name;
    e.keyframes = {{0, "None", {{"POSITION", std::to_string(left) + " " + std::to_string(top)}}, {}}};
    e.links = {{"LINK", {"", "Btn"}}};
    e.neighbors = std::vector<std::string>{};
    return e;
}

// A button template: a bar whose colour shows the focus state, and its label.
MenuAreaDesc ButtonTemplate() {
    MenuAreaDesc area;
    area.type = "BUTTON";
    area.name = "Btn";
    area.timings = {{"ENABLED", 0}, {"PRESSED", 1}, {"DISABLED", 2}, {"SELECTED", 3}, {"OVER", 4}};
    const uint32_t looks[5] = {0xC0303848, 0xFF6080C0, 0x80303030, 0xE04060A0, 0xFF5070B0};
    MenuElementDesc bar = Image("Bar", 0, 0, 160, 28, looks[0]);
    bar.keyframes.clear();
    for (int frame = 0; frame < 5; ++frame) {
        MenuTags state = RectTags(0, 0, 160, 28);
        for (const char *corner : {"COLOR1", "COLOR2", "COLOR3", "COLOR4"})
            state.push_back({corner, Packed(looks[frame])});
        bar.keyframes.push_back({frame, "None", state, {}});
    }
    area.elements = {bar, Text("Label", 8, 4, 144, 22, "center")};
    return area;
}

MenuAreaDesc Page(const char *name, std::vector<MenuElementDesc> elements) {
    MenuAreaDesc area;
    area.type = "PAGE";
    area.name = name;
    area.elements = {Image("Backdrop", 0, 0, 640, 480, 0xFF101828), Text("Title", 40, 30, 560, 30)};
    for (MenuElementDesc &e : elements) area.elements.push_back(std::move(e));
    return area;
}

// A page with a column of buttons below its title.
MenuAreaDesc ButtonPage(const char *name, std::vector<const char *> buttons) {
    std::vector<MenuElementDesc> elements;
    int top = 120;
    for (const char *button : buttons) {
        elements.push_back(Button(button, 240, top));
        top += 40;
    }
    return Page(name, std::move(elements));
}

MenuAreaDesc BoxPage(const char *name, std::vector<const char *> buttons, bool countdown) {
    MenuAreaDesc area;
    area.type = "PAGE";
    area.name = name;
    area.elements = {Image("BlackRectangle", 200, 180, 240, 120, 0xE0000000, "Frame"), Text("Text", 220, 190, 200, 40)};
    if (countdown) area.elements.push_back(Text("Line4", 220, 240, 200, 20));
    int left = 320 - int(buttons.size()) * 85;
    for (const char *button : buttons) {
        area.elements.push_back(Button(button, left, 260));
        left += 170;
    }
    return area;
}

MenuAreaDesc Cursor() {
    MenuAreaDesc area;
    area.type = "CURSOR";
    area.name = "C_Default";
    area.hotspot = "0 0";
    area.elements = {Image("Arrow", 0, 0, 12, 18, 0xFFFFFFFF, "Arrow")};
    return area;
}

datakit::MenuMaterialDesc Material(const char *name, const char *file, int blendOp) {
    datakit::MenuMaterialDesc material;
    material.name = name;
    material.file = file;
    material.blendOp = blendOp;
    material.region = "0 0 8 8";
    return material;
}

datakit::MenuPackageDesc Package(const char *name, std::vector<MenuAreaDesc> areas) {
    datakit::MenuPackageDesc package;
    package.name = name;
    package.pageSize = "640 480";
    package.materials = {Material("White", "\\Texture\\White.tga", 2), Material("Frame", "\\Texture\\Frame.tga", 2),
                         Material("Arrow", "\\Texture\\Arrow.tga", 2)};
    datakit::MenuFontDesc font;
    font.name = "Demo";
    package.fonts = std::vector<datakit::MenuFontDesc>{font};
    areas.insert(areas.begin(), ButtonTemplate());
    // Buttons link to the template of their own package.
    for (MenuAreaDesc &area : areas)
        for (MenuElementDesc &element : area.elements)
            for (auto &link : element.links) link.second.package = name;
    package.areas = std::move(areas);
    return package;
}

std::vector<uint8_t> Bytes(const std::string &text) { return {text.begin(), text.end()}; }

// An 8 x 8 32-bit TGA of one colour (bytes blue, green, red, alpha).
std::vector<uint8_t> Flat(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 64; ++i) pixels.insert(pixels.end(), {b, g, r, a});
    return datakit::WriteTga(2, 32, 8, 8, pixels);
}

} // namespace

const char *const kDemoBoxKeys[5] = {"ProfileMissing", "ConfirmQuit", "ConfirmSave", "ConfirmVideo", "SaveSucceded"};

std::vector<datakit::DataPackEntry> DemoMenuEntries(std::string &error) {
    datakit::MftFont font;
    if (!datakit::MakeFixtureFont(datakit::kFixtureFontFile, "Demo", kFontSize, font, error)) return {};
    const auto common = Package(
        "QOR4Common.KQX",
        {ButtonPage("P_SoundsMenu", {"Back"}), ButtonPage("P_VideoMenu", {"Advanced", "Back"}),
         ButtonPage("P_ControlsMenu", {"Back"}), ButtonPage("P_Options", {"Sounds", "Video", "Controls", "Back"}),
         ButtonPage("P_VideoAdvanced", {"Back"}), ButtonPage("P_GameOptions", {"Back"}),
         BoxPage("P_MessageBoxOK", {"OK"}, false), BoxPage("P_MessageBoxYN", {"Yes", "No"}, false),
         BoxPage("P_MessageBoxYNTimed", {"Yes", "No"}, true), BoxPage("P_MessageBoxYNC", {"Yes", "No", "Cancel"}, false),
         BoxPage("P_MessageBoxInfo", {}, false), Cursor()});
    const auto mainMenu = Package(
        "QOR4MainMenu.KQX",
        {ButtonPage("P_MainMenu", {"NewGame", "Continue", "Options", "Quit"}),
         Page("P_CreateProfile", {Text("Prompt", 40, 90, 560, 40), Button("Create", 150, 300), Button("Cancel", 330, 300)}),
         ButtonPage("P_ProfileMenu", {"Select", "Create", "Delete", "Back"}), ButtonPage("P_SpecialLoad", {"Back"}),
         ButtonPage("P_LoadSavedGame", {"Load", "Back"})});
    const auto inGame = Package("QOR4InGameMenu.KQX",
                                {ButtonPage("P_InGameMenu", {"Continue", "Options", "Quit"}),
                                 ButtonPage("P_SaveGame", {"Save", "Back"}), ButtonPage("P_PreInGameMenu", {}),
                                 ButtonPage("P_GameOver", {"Retry", "Quit"}),
                                 ButtonPage("P_SaveConfirmation", {"Continue"})});
    return {
        {"menu/qor4common.kqx", Bytes(datakit::WriteMenuPackage(common))},
        {"menu/qor4mainmenu.kqx", Bytes(datakit::WriteMenuPackage(mainMenu))},
        {"menu/qor4ingamemenu.kqx", Bytes(datakit::WriteMenuPackage(inGame))},
        {"menu/fonts/demo.mft", datakit::WriteMft(font)},
        {"menu/texture/white.tga", Flat(255, 255, 255, 255)},
        {"menu/texture/frame.tga", Flat(96, 64, 32, 255)},
        {"menu/texture/arrow.tga", Flat(255, 255, 255, 255)},
    };
}

std::vector<datakit::LocalSettingsSection> DemoMenuTexts() {
    return {
        {"P_MainMenu", {{"Title", "Vantor demo"}, {"NewGame", "New game"}, {"Continue", "Continue"},
                        {"Options", "Options"}, {"Quit", "Quit"}}},
        {"P_CreateProfile", {{"Title", "Create a profile"}, {"Prompt", "No profile yet: create one to play."},
                             {"Create", "Create"}, {"Cancel", "Cancel"}}},
        {"P_ProfileMenu", {{"Title", "Profiles"}, {"Select", "Select"}, {"Create", "Create"}, {"Delete", "Delete"},
                           {"Back", "Back"}}},
        {"P_SpecialLoad", {{"Title", "Special load"}, {"Back", "Back"}}},
        {"P_LoadSavedGame", {{"Title", "Load a game"}, {"Load", "Load"}, {"Back", "Back"}}},
        {"P_Options", {{"Title", "Options"}, {"Sounds", "Sounds"}, {"Video", "Video"}, {"Controls", "Controls"},
                       {"Back", "Back"}}},
        {"P_SoundsMenu", {{"Title", "Sounds"}, {"Back", "Back"}}},
        {"P_VideoMenu", {{"Title", "Video"}, {"Advanced", "Advanced"}, {"Back", "Back"}}},
        {"P_VideoAdvanced", {{"Title", "Advanced video"}, {"Back", "Back"}}},
        {"P_ControlsMenu", {{"Title", "Controls"}, {"Back", "Back"}}},
        {"P_GameOptions", {{"Title", "Game options"}, {"Back", "Back"}}},
        {"P_InGameMenu", {{"Title", "Paused"}, {"Continue", "Continue"}, {"Options", "Options"}, {"Quit", "Quit"}}},
        {"P_SaveGame", {{"Title", "Save the game"}, {"Save", "Save"}, {"Back", "Back"}}},
        {"P_PreInGameMenu", {{"Title", " "}}},
        {"P_GameOver", {{"Title", "Game over"}, {"Retry", "Retry"}, {"Quit", "Quit"}}},
        {"P_SaveConfirmation", {{"Title", "Game saved"}, {"Continue", "Continue"}}},
        {"ProfileMissing", {{"Text", "The profile {0} cannot be read."}, {"OK", "OK"}}},
        {"ConfirmQuit", {{"Text", "Quit the game?|Progress since the last save is lost."}, {"Yes", "Yes"}, {"No", "No"}}},
        {"ConfirmSave", {{"Text", "Save over slot {0}?"}, {"Yes", "Yes"}, {"No", "No"}, {"Cancel", "Cancel"}}},
        {"ConfirmVideo",
         {{"Text", "Keep these video settings?"}, {"Yes", "Keep"}, {"No", "Revert"},
          {"Line4", "Reverting in %d seconds"}, {"Line4S", "Reverting in %d second"}}},
        {"SaveSucceded", {{"Text", "Game saved."}}},
    };
}

} // namespace mkdemo
