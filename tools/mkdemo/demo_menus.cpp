/*
 * Builds the demo's menus as data: three menu packages, the font, flat textures and save point
 * pictures they use, and the words their elements show. Small helpers each fill one element, page
 * builders gather elements into areas, and Package puts the shared templates in front and binds
 * the widgets' links to them. DemoMenuEntries then writes the packages and pictures out as archive
 * entries, while DemoMenuTexts answers the words as sections of key and text. Elements and words
 * meet only by name, an area's name with a section's and an element's with a key's, so a renamed
 * page or button must be renamed in both.
 */
#include "tools/mkdemo/demo_menus.h"

#include "tools/datakit/menu_package_writer.h"
#include "tools/datakit/dds_writer.h"
#include "tools/datakit/mft_writer.h"
#include "tools/datakit/texture_writer.h"

#include <cstdint>
#include <cstdio>
#include <utility>

namespace mkdemo {
namespace {

using datakit::MenuAreaDesc;
using datakit::MenuElementDesc;
using datakit::MenuKeyframeDesc;
using datakit::MenuTags;

// Used twice, for the font that DemoMenuEntries makes and for the HEIGHT of each Text element, so
// that the two agree.
constexpr int kFontSize = 16;

// A packed menu colour: red in the lowest byte, then green, blue and alpha.
std::string Packed(uint32_t argb) {
    // Green and alpha stay where they are while red and blue change places: 0xFF5070B0 becomes
    // 0xFFB07050.
    const uint32_t abgr = (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
    // Written as a signed decimal, so an alpha of 0x80 or more gives a negative number: 0xFFB07050
    // is written as -5214128.
    return std::to_string(int32_t(abgr));
}

// Callers give a corner and a size, but the tags hold the four edges: a title at 40, 30 of 560 by
// 30 gets RIGHT 600 and BOTTOM 60.
MenuTags RectTags(int left, int top, int width, int height) {
    return {{"LEFT", std::to_string(left)},
            {"RIGHT", std::to_string(left + width)},
            {"TOP", std::to_string(top)},
            {"BOTTOM", std::to_string(top + height)}};
}

// A flat coloured rectangle. The material must be one of the names Package declares: White, Frame
// or Arrow.
MenuElementDesc Image(const char *name, int left, int top, int width, int height, uint32_t argb,
                      const char *material = "White") {
    MenuElementDesc e; // argb: 0xAARRGGBB
    e.type = "IMAGE";
    e.name = name;
    MenuTags state = RectTags(left, top, width, height);
    // An image has a colour for each corner; giving all four the same one keeps it free of a
    // gradient.
    for (const char *corner : {"COLOR1", "COLOR2", "COLOR3", "COLOR4"}) state.push_back({corner, Packed(argb)});
    // One keyframe at frame 0 is enough for an image that never changes; the button templates
    // replace it with one for each state.
    e.keyframes = {{0, "None", state, {}}};
    e.widget = {{"MATERIAL", material}};
    return e;
}

// The element carries no words of its own, only a name to find them by. Its colour is four plain
// decimals, not the packed number that Image writes.
MenuElementDesc Text(const char *name, int left, int top, int width, int height, const char *alignment = "left") {
    MenuElementDesc e;
    e.type = "TEXT";
    e.name = name;
    MenuTags state = RectTags(left, top, width, height);
    state.push_back({"COLOR", "255 255 255 255"});
    state.push_back({"HEIGHT", std::to_string(kFontSize)});
    e.keyframes = {{0, "None", state, {}}};
    // The font name must be the one Package gives its font.
    e.widget = {{"FONT", "Demo"}, {"ALIGNMENT", alignment}, {"WRAPPING", "1"}};
    return e;
}

MenuElementDesc Button(const char *name, int left, int top) {
    MenuElementDesc e;
    e.type = "BUTTONINST";
    e.name = name;
    // An instance has a position but no size: its 160 by 28 box and its state colours come from
    // the Btn template it links to.
    e.keyframes = {{0, "None", {{"POSITION", std::to_string(left) + " " + std::to_string(top)}}, {}}};
    // The link's package is left empty here, and Package fills it in once it knows which package
    // the page goes into.
    e.links = {{"LINK", {"", "Btn"}}};
    // The neighbour list is set, though empty, on the widgets made here and in Linked; Image and
    // Text leave theirs untouched.
    e.neighbors = std::vector<std::string>{};
    return e;
}

// The general form of Button, for widgets built from several templates: each pair names the role a
// template plays and the template, again with an empty package for Package to fill. The widget
// tags hold what a template cannot know, such as a range or a row count.
MenuElementDesc Linked(const char *type, const char *name, int left, int top,
                       std::vector<std::pair<std::string, datakit::MenuLinkDesc>> links, MenuTags widget = {}) {
    MenuElementDesc e;
    e.type = type;
    e.name = name;
    e.keyframes = {{0, "None", {{"POSITION", std::to_string(left) + " " + std::to_string(top)}}, {}}};
    e.links = std::move(links);
    e.widget = std::move(widget);
    e.neighbors = std::vector<std::string>{};
    return e;
}

// A radio button of a choice, on the check template.
MenuElementDesc Radio(const char *name, int left, int top) {
    return Linked("RADIOBUTTONINST", name, left, top, {{"LINK", {"", "Chk"}}});
}

// A horizontal slider of whole steps from min to max.
MenuElementDesc Slider(const char *name, int left, int top, int min, int max) {
    // The four templates are the two end buttons, the knob and the bar. Both ends of the range
    // count, so 0 to 3 gives four positions.
    return Linked("SLIDER", name, left, top,
                  {{"HEADERLINK", {"", "SlDec"}}, {"FOOTERLINK", {"", "SlInc"}}, {"HANDLELINK", {"", "SlKnob"}},
                   {"SURFACELINK", {"", "SlBar"}}},
                  {{"RANGEMIN", std::to_string(min)}, {"RANGEMAX", std::to_string(max)}, {"MARGIN", "0"},
                   {"ORIENTATION", "Horizontal"}});
}

// A list of rows drawn by the item area, with its scroll buttons.
MenuElementDesc List(const char *name, int left, int top, int rows, const char *item) {
    // The item is the name of a row template, Row or SaveRow, and the count is the number of rows
    // on the page, not of entries in the list.
    return Linked("LIST", name, left, top,
                  {{"ITEMLINK", {"", item}}, {"HEADERLINK", {"", "Up"}}, {"FOOTERLINK", {"", "Down"}}},
                  {{"BUTTONCOUNT", std::to_string(rows)}});
}

// A button area: a bar whose colour shows the state, and a label over it.
MenuAreaDesc SmallButton(const char *name, int width, int height, const char *label) {
    MenuAreaDesc area;
    area.type = "BUTTON";
    area.name = name;
    // Each state is a frame number, and the bar below has one keyframe for each frame. The colours
    // in looks must therefore stand in this order: frame 3 is SELECTED and takes 0xE04060A0.
    area.timings = {{"ENABLED", 0}, {"PRESSED", 1}, {"DISABLED", 2}, {"SELECTED", 3}, {"OVER", 4}};
    const uint32_t looks[5] = {0xC0303848, 0xFF6080C0, 0x80303030, 0xE04060A0, 0xFF5070B0};
    MenuElementDesc bar = Image("Bar", 0, 0, width, height, looks[0]);
    // Image has already put in a keyframe for frame 0; without clearing it, the loop would add a
    // second one for the same frame.
    bar.keyframes.clear();
    for (int frame = 0; frame < 5; ++frame) {
        MenuTags state = RectTags(0, 0, width, height);
        for (const char *corner : {"COLOR1", "COLOR2", "COLOR3", "COLOR4"})
            state.push_back({corner, Packed(looks[frame])});
        bar.keyframes.push_back({frame, "None", state, {}});
    }
    area.elements = {bar};
    // A null label leaves a bare bar, for scroll and slider buttons and for rows that bring their
    // own texts. The label is set in by 8 at each side, and a 22 high row leaves it 22 - 6 = 16,
    // just the font's size.
    if (label) area.elements.push_back(Text(label, 8, 4, width - 16, height - 6, "center"));
    return area;
}

// The check template: a button whose five checked states are brighter.
MenuAreaDesc CheckTemplate() {
    MenuAreaDesc area;
    area.type = "CHECKBOX";
    area.name = "Chk";
    // A state's checked form stands five places after its unchecked one: OVER is frame 4 and
    // CHKOVER frame 9. The first five colours repeat SmallButton's, and the pressed colour is the
    // same whether checked or not.
    static const char *const kStates[10] = {"ENABLED",    "PRESSED",    "DISABLED",    "SELECTED",    "OVER",
                                            "CHKENABLED", "CHKPRESSED", "CHKDISABLED", "CHKSELECTED", "CHKOVER"};
    const uint32_t looks[10] = {0xC0303848, 0xFF6080C0, 0x80303030, 0xE04060A0, 0xFF5070B0,
                                0xFF2060D0, 0xFF6080C0, 0x80405080, 0xFF3070E0, 0xFF4080F0};
    MenuElementDesc bar = Image("Bar", 0, 0, 96, 22, looks[0]);
    bar.keyframes.clear();
    for (int frame = 0; frame < 10; ++frame) {
        // The loop's index is both the state's frame and its place in looks, so names and colours
        // can only be reordered together.
        area.timings.push_back({kStates[frame], frame});
        MenuTags state = RectTags(0, 0, 96, 22);
        for (const char *corner : {"COLOR1", "COLOR2", "COLOR3", "COLOR4"})
            state.push_back({corner, Packed(looks[frame])});
        bar.keyframes.push_back({frame, "None", state, {}});
    }
    area.elements = {bar, Text("Label", 4, 2, 88, 18, "center")};
    return area;
}

// The areas every package's widgets link to.
std::vector<MenuAreaDesc> Templates() {
    // The names given here are the ones that Button, Radio, Slider, List and the edit box write
    // into their links, so a template cannot be renamed alone.
    MenuAreaDesc row = SmallButton("Row", 300, 22, "Label");
    MenuAreaDesc saveRow = SmallButton("SaveRow", 300, 22, nullptr);
    // Three columns take the place of the single label: the caption from 4 to 184, the time from
    // 188 to 248 and the percentage from 252 to 296, within the row's 300.
    saveRow.elements.push_back(Text("Caption", 4, 2, 180, 18));
    saveRow.elements.push_back(Text("Time", 188, 2, 60, 18, "right"));
    saveRow.elements.push_back(Text("Pct", 252, 2, 44, 18, "right"));
    // The field, the caret and the slider's bar have no states, so they get neither a type nor
    // timings.
    MenuAreaDesc field;
    field.name = "Field";
    field.elements = {Image("Box", 0, 0, 240, 26, 0xFF202838), Text("Text", 6, 4, 228, 20)};
    MenuAreaDesc caret;
    caret.name = "Caret";
    caret.elements = {Image("Bar", 0, 4, 2, 18, 0xFFFFFFFF)};
    MenuAreaDesc surface;
    surface.name = "SlBar";
    // The bar is 8 high and starts at 6, so its middle, 10, is that of the 20 high slider buttons
    // and knob.
    surface.elements = {Image("Bar", 0, 6, 200, 8, 0xFF404858)};
    return {SmallButton("Btn", 160, 28, "Label"),
            CheckTemplate(),
            row,
            saveRow,
            SmallButton("Up", 300, 14, nullptr),
            SmallButton("Down", 300, 14, nullptr),
            SmallButton("SlDec", 20, 20, nullptr),
            SmallButton("SlInc", 20, 20, nullptr),
            SmallButton("SlKnob", 10, 20, nullptr),
            surface,
            field,
            caret};
}

// Puts a full-size opaque backdrop and a title ahead of the page's own elements. The list is taken
// by value so that its elements can be moved into the area.
MenuAreaDesc Page(const char *name, std::vector<MenuElementDesc> elements) {
    MenuAreaDesc area;
    area.type = "PAGE";
    area.name = name;
    // 640 by 480 is the page size that Package declares; the two must change together.
    area.elements = {Image("Backdrop", 0, 0, 640, 480, 0xFF101828), Text("Title", 40, 30, 560, 30)};
    for (MenuElementDesc &e : elements) area.elements.push_back(std::move(e));
    return area;
}

// Buttons in a column from (left, top), 34 apart.
void AddColumn(std::vector<MenuElementDesc> &elements, std::vector<const char *> buttons, int left, int top) {
    // A button is 28 high, so a step of 34 leaves 6 between two of them.
    for (const char *button : buttons) {
        elements.push_back(Button(button, left, top));
        top += 34;
    }
}

// A page with a column of buttons below its title.
MenuAreaDesc ButtonPage(const char *name, std::vector<const char *> buttons) {
    std::vector<MenuElementDesc> elements;
    // A 160 wide button at 240 ends at 400, which centres the column on the 640 wide page. An
    // empty list of buttons is allowed and leaves only the backdrop and the title, as for
    // P_PreInGameMenu.
    AddColumn(elements, std::move(buttons), 240, 120);
    return Page(name, std::move(elements));
}

// A settings row: its label at the left and its widgets after it.
void AddLabel(std::vector<MenuElementDesc> &elements, const char *name, int top) {
    // The label ends at 190, just before the widgets, which start at 200. The 2 added to top
    // lowers the text a little against the widget beside it.
    elements.push_back(Text(name, 40, top + 2, 150, 22));
}

// A slider with its value text at the row's right.
void AddSlider(std::vector<MenuElementDesc> &elements, const char *label, const char *slider, const char *value,
               int top, int max) {
    if (label) AddLabel(elements, label, top);
    // The slider starts from 0, so max is also its number of steps.
    elements.push_back(Slider(slider, 200, top, 0, max));
    elements.push_back(Text(value, 480, top + 2, 120, 22));
}

// Choices side by side after the row's label.
void AddChoices(std::vector<MenuElementDesc> &elements, const char *label, std::vector<const char *> choices, int top) {
    if (label) AddLabel(elements, label, top);
    // The check template is 96 wide, so a step of 104 leaves 8 between choices: three of them
    // stand at 200, 304 and 408.
    int left = 200;
    for (const char *choice : choices) {
        elements.push_back(Radio(choice, left, top));
        left += 104;
    }
}

// The labels, choices and buttons find their words under P_SoundsMenu in DemoMenuTexts. The value
// texts beside the sliders have no entry there.
MenuAreaDesc SoundsPage() {
    std::vector<MenuElementDesc> e;
    AddSlider(e, "MusicLabel", "MusicSlider", "MusicVal", 90, 100);
    AddSlider(e, "VoicesLabel", "VoicesSlider", "VoicesVal", 124, 100);
    AddSlider(e, "EffectsLabel", "EffectsSlider", "EffectsVal", 158, 100);
    AddChoices(e, "3DAudioLabel", {"3DAudioOn", "3DAudioOff"}, 200);
    AddChoices(e, "EAXLabel", {"EAXOn", "EAXOff"}, 234);
    AddChoices(e, "VirtualizationLabel", {"VirtualizationNone", "VirtualizationLight", "VirtualizationFull"}, 268);
    e.push_back(Button("DefaultSettings", 60, 420));
    e.push_back(Button("Back", 420, 420));
    return Page("P_SoundsMenu", std::move(e));
}

MenuAreaDesc GameOptionsPage() {
    std::vector<MenuElementDesc> e;
    // A range of 0 to 3 gives four positions, as many as the texts IF_0 to IF_3 in this page's
    // section.
    AddSlider(e, "FrequencyLabel", "FrequencySlider", "FrequencyVal", 90, 3);
    AddChoices(e, "TutorialsLabel", {"TutorialsOn", "TutorialsOff"}, 130);
    e.push_back(Button("DefaultSettings", 60, 420));
    e.push_back(Button("Back", 420, 420));
    return Page("P_GameOptions", std::move(e));
}

MenuAreaDesc ControlsPage() {
    std::vector<MenuElementDesc> e;
    e.push_back(Button("Keyboard", 40, 70));
    e.push_back(Button("Gamepad", 210, 70));
    // The panel goes into the list before the key buttons that lie over it. It spans 396 to 608
    // across and 104 to 314 down, enough for the second key column down to the sixth row, which
    // ends at 302.
    e.push_back(Image("BlackRectangle3", 396, 104, 212, 210, 0x40000000));
    e.push_back(Button("ActionUp", 400, 70));
    // The page has six fixed rows, fewer than the actions DemoMenuTexts names, so a row is a slot
    // and not a particular action.
    for (int row = 1; row <= 6; ++row) {
        const int top = 110 + (row - 1) * 34;
        // The number here is the row's, 1 to 6, while the Action_ keys in the Actions section
        // carry the action's own number, such as Action_39 for Forward. The two must not be taken
        // for each other.
        const std::string action = "Action_" + std::to_string(row);
        e.push_back(Text(action.c_str(), 40, top + 2, 180, 22));
        for (int column = 1; column <= 2; ++column) {
            // Keys are named by row, then column: Key_2_1 is the first key of the second row, at
            // 304, 144.
            const std::string key = "Key_" + std::to_string(row) + "_" + std::to_string(column);
            e.push_back(Radio(key.c_str(), 200 + column * 104, top));
        }
    }
    e.push_back(Button("ActionDown", 400, 320));
    AddSlider(e, "MouseLabel", "MouseSlider", "MouseVal", 356, 100);
    AddChoices(e, "FLLabel", {"FLNormal", "FLInverted"}, 386);
    // These two go on in the row of the two choices above, at the same step of 104: 200 and 304
    // are taken, so they stand at 408 and 512.
    e.push_back(Radio("NavNormal", 408, 386));
    e.push_back(Radio("NavInverted", 512, 386));
    e.push_back(Button("DefaultSettings", 60, 430));
    e.push_back(Button("Back", 420, 430));
    return Page("P_ControlsMenu", std::move(e));
}

MenuAreaDesc VideoPage() {
    std::vector<MenuElementDesc> e;
    e.push_back(Button("Basic", 40, 70));
    e.push_back(Button("Effects", 210, 70));
    // These are thin bars rather than buttons: each is as wide as the button above it, which ends
    // at 98, and lies just below it, from 100 to 104.
    e.push_back(Image("ShmueButton", 40, 100, 160, 4, 0xFF5070B0));
    e.push_back(Image("ShmueButton2", 210, 100, 160, 4, 0xFF5070B0));
    // The items are numbered slots, not named settings: the section P_VideoMenu has its words
    // under Filtering, VSync, Shadow and others, and none of those has more than three choices.
    for (int item = 1; item <= 4; ++item) {
        const int top = 116 + (item - 1) * 34;
        e.push_back(Text(("Item" + std::to_string(item) + "_Label").c_str(), 40, top + 2, 150, 22));
        for (int choice = 1; choice <= 3; ++choice)
            e.push_back(Radio(("Item" + std::to_string(item) + "_Choice" + std::to_string(choice)).c_str(),
                              200 + (choice - 1) * 104, top));
    }
    AddSlider(e, "ResolutionLabel", "ResolutionSlider", "ResolutionVal", 270, 1);
    AddSlider(e, "GammaLabel", "GammaSlider", "GammaVal", 304, 100);
    e.push_back(Button("Advanced", 240, 350));
    e.push_back(Button("DefaultSettings", 60, 420));
    e.push_back(Button("Back", 420, 420));
    return Page("P_VideoMenu", std::move(e));
}

MenuAreaDesc VideoAdvancedPage() {
    std::vector<MenuElementDesc> e;
    static const char *const kPairs[7][3] = {{"PinchLabel", "PinchOn", "PinchOff"},
                                             {"SmartBlurLabel", "SmartBlurOn", "SmartBlurOff"},
                                             {"ColorDiffusionLabel", "ColorDiffusionOn", "ColorDiffusionOff"},
                                             {"MotionSmoothLabel", "MotionSmoothOn", "MotionSmoothOff"},
                                             {"MotionBlurLabel", "MotionBlurOn", "MotionBlurOff"},
                                             {"LightmapsLabel", "LightmapsOn", "LightmapsOff"},
                                             {"HaloOcclusionLabel", "HaloOcclusionOn", "HaloOcclusionOff"}};
    // The seven rows run from 80 to 284 and leave top at 318, where the colour depth row follows.
    // Another pair in the table moves that row down by itself.
    int top = 80;
    for (const auto &pair : kPairs) {
        AddChoices(e, pair[0], {pair[1], pair[2]}, top);
        top += 34;
    }
    AddChoices(e, "BitDepthLabel", {"BitDepth16", "BitDepth32"}, top);
    e.push_back(Button("Back", 240, 420));
    return Page("P_VideoAdvanced", std::move(e));
}

// The edit box is the one widget that links to Field and Caret: the first draws its box and text,
// the second its cursor.
MenuAreaDesc CreateProfilePage() {
    std::vector<MenuElementDesc> e = {Text("Prompt", 40, 90, 560, 40),
                                      Linked("EDITBOX", "ProfileName", 200, 150,
                                             {{"FIELDLINK", {"", "Field"}}, {"CURSORLINK", {"", "Caret"}}},
                                             {{"LIMIT", "16"}})};
    e.push_back(Button("Create", 150, 300));
    e.push_back(Button("Back", 330, 300));
    return Page("P_CreateProfile", std::move(e));
}

// A page of a list with its buttons below it.
MenuAreaDesc ListPage(const char *name, const char *list, const char *item, std::vector<const char *> buttons,
                      bool picture) {
    std::vector<MenuElementDesc> e = {List(list, 40, 80, 8, item)};
    // The picture starts fully transparent, so nothing shows until it is given a colour and an
    // image. Its 220 by 165 has the proportions of the band, 16 by 12, that SavePointPicture
    // leaves visible.
    if (picture) e.push_back(Image("SPImage", 380, 100, 220, 165, 0x00000000));
    int left = 40;
    // The step is the button's 160 and a gap of 10.
    for (const char *button : buttons) {
        e.push_back(Button(button, left, 420));
        left += 170;
    }
    return Page(name, std::move(e));
}

MenuAreaDesc SpecialLoadPage() {
    std::vector<MenuElementDesc> e;
    static const char *const kNumbers[15] = {"000", "001", "002", "003", "004", "005", "006", "007",
                                             "008", "009", "010", "011", "012", "013", "014"};
    // Fills down and then across, eight to a column: number 7 stands at 40, 318, number 8 starts
    // the second column at 320, 80, and number 14 ends it at 320, 284. The names are places on the
    // page, fifteen of them against the 126 map names in DemoMenuTexts.
    for (int i = 0; i < 15; ++i) e.push_back(Button(kNumbers[i], 40 + (i / 8) * 280, 80 + (i % 8) * 34));
    e.push_back(Button("Prev15", 40, 420));
    e.push_back(Button("Next15", 220, 420));
    e.push_back(Button("Back", 400, 420));
    return Page("P_SpecialLoad", std::move(e));
}

// A message box is a page without the backdrop and title that Page adds; its frame, 240 by 120 at
// 200, 180, is centred on the 640 by 480 page. Each page stands for a set of buttons, not a
// message: the messages are sections of their own in DemoMenuTexts.
MenuAreaDesc BoxPage(const char *name, std::vector<const char *> buttons, bool countdown) {
    MenuAreaDesc area;
    area.type = "PAGE";
    area.name = name;
    area.elements = {Image("BlackRectangle", 200, 180, 240, 120, 0xE0000000, "Frame"), Text("Text", 220, 190, 200, 40)};
    // The line for the seconds left, whose words are under Line4 and Line4S in
    // VideoApplyValidation.
    if (countdown) area.elements.push_back(Text("Line4", 220, 240, 200, 20));
    // Each button takes 170 with its gap, so half the row is 85 for each: two buttons stand at 150
    // and 320, three at 65, 235 and 405. With no buttons the loop does nothing.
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
    // The point that counts is the top left corner of the arrow's image.
    area.hotspot = "0 0";
    area.elements = {Image("Arrow", 0, 0, 12, 18, 0xFFFFFFFF, "Arrow")};
    return area;
}

datakit::MenuMaterialDesc Material(const char *name, const char *file, int blendOp) {
    datakit::MenuMaterialDesc material;
    material.name = name;
    material.file = file;
    material.blendOp = blendOp;
    // The region is the whole of the 8 by 8 picture that Flat makes; a texture of another size
    // needs another region.
    material.region = "0 0 8 8";
    return material;
}

// Turns a list of areas into a whole package. The templates are copied into each package, so that
// a widget finds them in its own package and no package needs another one for its buttons.
datakit::MenuPackageDesc Package(const char *name, std::vector<MenuAreaDesc> areas) {
    datakit::MenuPackageDesc package;
    package.name = name;
    package.pageSize = "640 480";
    package.materials = {Material("White", "\\Texture\\White.tga", 2), Material("Frame", "\\Texture\\Frame.tga", 2),
                         Material("Arrow", "\\Texture\\Arrow.tga", 2)};
    datakit::MenuFontDesc font;
    // Text elements ask for the font by this name.
    font.name = "Demo";
    package.fonts = std::vector<datakit::MenuFontDesc>{font};
    std::vector<MenuAreaDesc> templates = Templates();
    // The areas must all be in place before the links are bound below; one added later would keep
    // links with an empty package name.
    areas.insert(areas.begin(), templates.begin(), templates.end());
    // Widgets link to the templates of their own package.
    for (MenuAreaDesc &area : areas)
        for (MenuElementDesc &element : area.elements)
            for (auto &link : element.links) link.second.package = name;
    package.areas = std::move(areas);
    return package;
}

// A save point's picture: 16 x 16, 32-bit, a colour of its own per row.
std::vector<uint8_t> SavePointPicture(uint32_t row) {
    std::vector<uint8_t> pixels;
    // Red rises and green falls with the row while blue goes through seven steps: row 10 gives red
    // 104, green 170 and blue 156. Red fits its byte up to row 47 and would wrap round to dark
    // after that.
    const uint8_t red = uint8_t(64 + row * 4), green = uint8_t(200 - row * 3), blue = uint8_t(96 + (row % 7) * 20);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The shade is either 0 or 255, so each colour below becomes black or stays whole. Two
            // rows at the top and two at the bottom go black, which leaves a band of 12.
            const uint8_t shade = uint8_t(y < 2 || y >= 14 ? 0 : 255); // the rows outside the shown band are black
            pixels.insert(pixels.end(), {uint8_t(blue * shade / 255), uint8_t(green * shade / 255),
                                         uint8_t(red * shade / 255), 255});
        }
    return datakit::WriteDds(16, 16, datakit::DdsFormat{}, pixels);
}

// Copies the characters alone, without a closing zero, as the entries hold bytes and the package
// writer answers text.
std::vector<uint8_t> Bytes(const std::string &text) { return {text.begin(), text.end()}; }

// An 8 x 8 32-bit TGA of one colour (bytes blue, green, red, alpha).
std::vector<uint8_t> Flat(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    std::vector<uint8_t> pixels;
    // 64 is the 8 by 8 given to the writer below.
    for (int i = 0; i < 64; ++i) pixels.insert(pixels.end(), {b, g, r, a});
    return datakit::WriteTga(2, 32, 8, 8, pixels);
}

} // namespace

// Answers the menu files under their archive paths. An empty answer means that the font could not
// be made.
std::vector<datakit::DataPackEntry> DemoMenuEntries(std::string &error) {
    datakit::MftFont font;
    // The font comes first because it is the one step here that can fail; nothing has been built
    // when it does. The error text is passed on to the font maker.
    if (!datakit::MakeFixtureFont(datakit::kFixtureFontFile, "Demo", kFontSize, font, error)) return {};
    // The pages that do not belong to one menu alone: the options and their sub-pages, the message
    // boxes and the cursor.
    const auto common = Package(
        "QOR4Common.KQX",
        {SoundsPage(), VideoPage(), ControlsPage(), ButtonPage("P_Options", {"Sounds", "Video", "Controls", "Game", "Back"}),
         VideoAdvancedPage(), GameOptionsPage(), BoxPage("P_MessageBoxOK", {"OK"}, false),
         BoxPage("P_MessageBoxYN", {"Yes", "No"}, false), BoxPage("P_MessageBoxYNTimed", {"Yes", "No"}, true),
         BoxPage("P_MessageBoxYNC", {"Yes", "No", "Cancel"}, false), BoxPage("P_MessageBoxInfo", {}, false), Cursor()});
    // The main menu's hidden "SpecialLoad" waits for a package that shows it.
    MenuAreaDesc mainPage = ButtonPage("P_MainMenu", {"NewGame", "LoadGame", "Options", "Credits", "Quit", "Back"});
    // Added by hand because it stands apart from the column, at the bottom right.
    mainPage.elements.push_back(Button("SpecialLoad", 420, 420));
    const auto mainMenu = Package(
        "QOR4MainMenu.KQX",
        {mainPage, CreateProfilePage(),
         ListPage("P_ProfileMenu", "ProfileList", "Row", {"CreateNew", "Select", "Delete", "Quit"}, false),
         SpecialLoadPage(), ListPage("P_LoadSavedGame", "SaveLoadList", "SaveRow", {"Load", "Delete", "Back"}, true)});
    MenuAreaDesc savePage = ListPage("P_SaveGame", "SaveList", "SaveRow", {"Save", "Delete", "Back"}, true);
    // Stands under the picture, which ends at 265.
    savePage.elements.push_back(Text("SaveGameDesc", 380, 280, 220, 60));
    const auto inGame = Package("QOR4InGameMenu.KQX",
                                {ButtonPage("P_InGameMenu", {"Continue", "Options", "MainMenu", "Back"}), savePage,
                                 ButtonPage("P_PreInGameMenu", {}), ButtonPage("P_GameOver", {"Retry", "Quit"}),
                                 ButtonPage("P_SaveConfirmation", {"Yes", "No", "ReplayVision"})});
    // The paths are in lower case with forward slashes, while the packages and materials name
    // their files in mixed case: the material file \Texture\White.tga is the entry
    // menu/texture/white.tga. A new material needs its entry here too.
    std::vector<datakit::DataPackEntry> entries = {
        {"menu/qor4common.kqx", Bytes(datakit::WriteMenuPackage(common))},
        {"menu/qor4mainmenu.kqx", Bytes(datakit::WriteMenuPackage(mainMenu))},
        {"menu/qor4ingamemenu.kqx", Bytes(datakit::WriteMenuPackage(inGame))},
        {"menu/fonts/demo.mft", datakit::WriteMft(font)},
        {"menu/texture/white.tga", Flat(255, 255, 255, 255)},
        {"menu/texture/frame.tga", Flat(96, 64, 32, 255)},
        {"menu/texture/arrow.tga", Flat(255, 255, 255, 255)},
    };
    for (uint32_t row = 0; row < kDemoSavePointPictures; ++row) {
        char name[48];
        // The row has at least two digits, so the first picture is sp_00.dds. Even a ten digit row
        // would need only 42 of the 48 bytes.
        std::snprintf(name, sizeof name, "menu/texture/savepoints/sp_%02u.dds", unsigned(row));
        entries.push_back({name, SavePointPicture(row)});
    }
    return entries;
}

std::vector<datakit::LocalSettingsSection> DemoMenuTexts() {
    using Keys = std::vector<std::pair<std::string, std::string>>;
    // The actions the control page lists, and the pause button, named for what
    // the hero and the interface do on their pad buttons (an action's button
    // is its mask bit: actions 4 to 7 are buttons 6, 7, 4 and 5).
    static const std::pair<int, const char *> kActions[] = {
        {39, "Forward"},     {37, "Left"},           {40, "Back"},          {38, "Right"},
        {45, "Walk (held)"}, {0, "Jump"},            {7, "Guard"},          {2, "Strike"},
        {3, "Second weapon"}, {1, "Sheathe"},        {6, "Rewind"},         {5, "Target"},
        {4, "Look"},         {10, "Debug fly"},      {9, "Pause menu"},     {43, "Camera up"},
        {44, "Camera down"}, {41, "Camera left"},    {42, "Camera right"}};
    // The action's number is written without padding, as in Action_7, unlike the map keys below.
    Keys actions;
    for (const auto &[action, name] : kActions) actions.push_back({"Action_" + std::to_string(action), name});
    Keys maps;
    // Map keys have three digits and run from SL_000 to SL_125, while the names shown have no
    // padding: SL_007 is Map 7.
    for (int map = 0; map < 126; ++map) {
        char key[16], name[16];
        std::snprintf(key, sizeof key, "SL_%03d", map);
        std::snprintf(name, sizeof name, "Map %d", map);
        maps.push_back({key, name});
    }
    // The keys of these lists are the button names that the BoxPage calls use, so a button added
    // there needs its word here.
    const Keys yesNo = {{"Yes", "Yes"}, {"No", "No"}};
    const Keys yesNoCancel = {{"Yes", "Yes"}, {"No", "No"}, {"Cancel", "Cancel"}};
    const Keys ok = {{"OK", "OK"}};
    // Makes a message's section from its text and a set of buttons. The list is taken by value, so
    // putting the text in front leaves the shared lists as they were: ConfirmQuit gets Text, Yes
    // and No, and yesNo still holds two.
    auto box = [](const char *key, const char *text, Keys buttons) {
        buttons.insert(buttons.begin(), {"Text", text});
        return datakit::LocalSettingsSection{key, buttons};
    };
    // A printf format for two unsigned numbers, each padded to two digits: 5 and 7 give 05:07. The
    // load and the save page share it.
    const char *const saveTime = "%02u:%02u";
    // Page sections come first, then one for each message. A key is an element's name and need not
    // resemble its words: Back reads Profiles in the main menu and Quit in the pause menu. Some
    // words carry marks to be kept when they are reworded: {0} to {2} for names put in, %d for a
    // number, and the bar between two sentences.
    return {
        {"P_MainMenu", {{"Title", "Vantor demo"}, {"NewGame", "New game"}, {"LoadGame", "Load game"},
                        {"Options", "Options"}, {"Credits", "Credits"}, {"Quit", "Quit"}, {"Back", "Profiles"},
                        {"SpecialLoad", "Special load"}}},
        {"P_CreateProfile", {{"Title", "Create a profile"}, {"Prompt", "Type a name of up to ten letters and digits."},
                             {"Create", "Create"}, {"Back", "Back"}, {"Quit", "Quit"}}},
        {"P_ProfileMenu", {{"Title", "Profiles"}, {"CreateNew", "New profile"}, {"Select", "Select"},
                           {"Delete", "Delete"}, {"Quit", "Quit"}}},
        {"P_SpecialLoad", {{"Title", "Special load"}, {"Prev15", "Previous"}, {"Next15", "Next"}, {"Back", "Back"}}},
        {"P_LoadSavedGame", {{"Title", "Load a game"}, {"Load", "Load"}, {"Delete", "Delete"}, {"Back", "Back"},
                             {"SaveTime", saveTime}}},
        {"MapNames", maps},
        {"P_Options", {{"Title", "Options"}, {"Sounds", "Sounds"}, {"Video", "Video"}, {"Controls", "Controls"},
                       {"Game", "Game"}, {"Back", "Back"}}},
        {"P_SoundsMenu", {{"Title", "Sounds"}, {"MusicLabel", "Music"}, {"VoicesLabel", "Voices"},
                          {"EffectsLabel", "Effects"}, {"3DAudioLabel", "3D audio"}, {"3DAudioOn", "On"},
                          {"3DAudioOff", "Off"}, {"EAXLabel", "EAX"}, {"EAXOn", "On"}, {"EAXOff", "Off"},
                          {"VirtualizationLabel", "Virtualization"}, {"VirtualizationNone", "None"},
                          {"VirtualizationLight", "Light"}, {"VirtualizationFull", "Full"},
                          {"DefaultSettings", "Defaults"}, {"Back", "Back"}}},
        {"P_GameOptions", {{"Title", "Game options"}, {"FrequencyLabel", "Hints"}, {"IF_0", "Never"},
                           {"IF_1", "Rarely"}, {"IF_2", "Sometimes"}, {"IF_3", "Often"},
                           {"TutorialsLabel", "Tutorials"}, {"TutorialsOn", "On"}, {"TutorialsOff", "Off"},
                           {"DefaultSettings", "Defaults"}, {"Back", "Back"}}},
        {"P_ControlsMenu", {{"TitleKeyboard", "Controls: keyboard and mouse"}, {"TitleGamepad", "Controls: gamepad"},
                            {"Keyboard", "Keyboard"}, {"Gamepad", "Gamepad"}, {"ActionUp", "Up"},
                            {"ActionDown", "Down"}, {"MouseLabel", "Mouse"}, {"FLLabel", "Look"},
                            {"FLNormal", "Normal"}, {"FLInverted", "Inverted"}, {"NavNormal", "Normal"},
                            {"NavInverted", "Inverted"}, {"DefaultSettings", "Defaults"}, {"Back", "Back"}}},
        {"Actions", actions},
        {"P_VideoMenu", {{"Title", "Video"}, {"Basic", "Basic"}, {"Effects", "Effects"},
                         {"Filtering", "Filtering"}, {"Filtering1", "Best"}, {"Filtering2", "Good"},
                         {"Filtering3", "Fast"}, {"VSync", "Vertical sync"}, {"VSync1", "On"}, {"VSync2", "Off"},
                         {"TextureQuality", "Textures"}, {"TextureQuality1", "High"}, {"TextureQuality2", "Low"},
                         {"SpecialFX", "Special effects"}, {"SpecialFX1", "High"}, {"SpecialFX2", "Medium"},
                         {"SpecialFX3", "Low"}, {"Shadow", "Shadows"}, {"Shadow1", "High"}, {"Shadow2", "Medium"},
                         {"Shadow3", "Off"}, {"Water", "Water"}, {"Water1", "On"}, {"Water2", "Off"},
                         {"Fog", "Fog"}, {"Fog1", "On"}, {"Fog2", "Off"}, {"ResolutionLabel", "Resolution"},
                         {"GammaLabel", "Gamma"}, {"NotSet", "Not set"}, {"Advanced", "Advanced"},
                         {"DefaultSettings", "Defaults"}, {"Back", "Back"}}},
        {"P_VideoAdvanced", {{"Title", "Advanced video"}, {"PinchLabel", "Pinch"}, {"SmartBlurLabel", "Smart blur"},
                             {"ColorDiffusionLabel", "Colour diffusion"}, {"MotionSmoothLabel", "Motion smooth"},
                             {"MotionBlurLabel", "Motion blur"}, {"LightmapsLabel", "Lightmaps"},
                             {"HaloOcclusionLabel", "Halo occlusion"}, {"BitDepthLabel", "Colour depth"},
                             {"BitDepth16", "16 bits"}, {"BitDepth32", "32 bits"}, {"Back", "Back"}}},
        {"P_InGameMenu", {{"Title", "Paused"}, {"Continue", "Continue"}, {"Options", "Options"},
                          {"MainMenu", "Main menu"}, {"Back", "Quit"}}},
        {"P_SaveGame", {{"Title", "Save the game"}, {"Save", "Save"}, {"Delete", "Delete"}, {"Back", "Back"},
                        {"SaveTime", saveTime}, {"EmptySlot", "New save"}}},
        {"P_PreInGameMenu", {{"Title", " "}}},
        {"P_GameOver", {{"Title", "Game over"}, {"Retry", "Retry"}, {"Quit", "Quit"}}},
        {"P_SaveConfirmation", {{"Title", "Save the game?"}, {"Yes", "Yes"}, {"No", "No"},
                                {"ReplayVision", "Replay"}}},
        box("ProfileEmptyName", "Type a name first.", ok),
        box("ProfileInvalidName", "A name holds up to ten letters and digits.", ok),
        box("ProfileAlreadyExists", "A profile of that name exists.", ok),
        box("ProfileReservedName", "That name cannot be used.", ok),
        box("ProfileCreationFailed", "The profile cannot be created.", ok),
        box("ProfileLoadError", "The profile {0} cannot be read.", ok),
        box("ProfileSavingFailed", "The profile cannot be saved.", ok),
        box("ConfirmQuit", "Quit the game?", yesNo),
        box("ConfirmProfileDelete", "Delete the profile {0}?", yesNo),
        box("ConfirmInGameQuit", "Quit to the main menu?|Progress since the last save is lost.", yesNo),
        box("ConfirmGameOverQuit", "Quit to the main menu?", yesNo),
        box("SaveDeleteConfirm", "Delete this saved game?", yesNo),
        box("SaveOverwriteConfirm", "Save over this game?", yesNoCancel),
        box("SaveAbortConfirm", "Go on without saving?", yesNo),
        box("SaveSucceded", "Game saved.", {}),
        box("SaveFailed_ReadOnly", "The saved game is read-only.", ok),
        box("LoadFailed_InvalidData", "The saved game is damaged.", ok),
        box("SoundApplyConfirm", "Keep the new sound settings?", yesNoCancel),
        box("SoundDefaultConfirm", "Put the default sound settings back?", yesNo),
        box("GameOptionsBackConfrim", "Keep the new game options?", yesNoCancel),
        box("GameOptionsDefaultConfirm", "Put the default game options back?", yesNo),
        box("ControlsBackConfrim", "Keep the new controls?", yesNoCancel),
        box("GameSettingsDefaultConfirm", "Put the default controls back?", yesNo),
        box("BindReplaceConfirm", "{0} is taken by {1}.|Use it for {2} too?", yesNo),
        box("VideoBackConfrim", "Keep the new video settings?", yesNoCancel),
        box("VideoDefaultConfirm", "Put the default video settings back?", yesNo),
        {"VideoApplyValidation",
         {{"Text", "Keep these video settings?"}, {"Yes", "Keep"}, {"No", "Revert"},
          {"Line4", "Reverting in %d seconds"}, {"Line4S", "Reverting in %d second"}}},
    };
}

} // namespace mkdemo
