// Writer of whole menu packages: KQX text in the order the package loader
// reads it, from a small description. Element, state and widget tags are
// given as name and value pairs and written in the grammar's order (unknown
// names last), unless the element asks for its tags as given; links, fonts in
// both FONTS layouts (plain pixmap names up to version 4.0, typed tags after
// it), substitutes, materials, keyframes and actions have fields of their own.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace datakit {

using MenuTags = std::vector<std::pair<std::string, std::string>>;

struct MenuLinkDesc {
    std::string package, area;
};

struct MenuActionDesc {
    std::string type = "Stop"; // GotoFrame, Stop, Continue
    std::optional<MenuLinkDesc> link;
    int frame = 0; // GotoFrame only
};

struct MenuKeyframeDesc {
    int idx = 0;
    std::string interpolation = "None";
    MenuTags state; // POSITION, LEFT ..., COLOR ...
    std::vector<MenuActionDesc> actions;
};

struct MenuElementDesc {
    std::string type = "PLACEHOLDER"; // an element keyword
    std::string name;
    std::vector<MenuKeyframeDesc> keyframes;
    MenuTags widget;                                        // FONT, STRING, LIMIT, LABEL ...
    std::vector<std::pair<std::string, MenuLinkDesc>> links; // LINK, ITEMLINK ...
    std::optional<std::vector<std::string>> neighbors;       // UP, DOWN, LEFT, RIGHT (focusable types)
    std::optional<int> defaultFocus;
    bool tagsAsGiven = false;
};

struct MenuAreaDesc {
    std::string type = "AREA"; // PAGE, AREA, BUTTON, CHECKBOX, CURSOR
    std::string name;
    std::string frameRate = "10";
    int currentFrame = 0;
    std::vector<MenuElementDesc> elements;
    std::string timingsTag = "TIMINGS";             // BUTTON, CHECKBOX: TIMINGS or STATES
    std::vector<std::pair<std::string, int>> timings; // state keyword, frame
    std::string hotspot = "0 0";                    // CURSOR
};

struct MenuMaterialDesc {
    std::string name;
    bool stage = true;
    int blendOp = 2;
    std::string file;
    bool tga = false; // TGA instead of FILE
    std::string region;
};

struct MenuFontDesc {
    std::string type = "Pixmap";
    std::string name;
    std::string size, offsetY; // External
    std::string replaces;      // substitutes
};

struct MenuPackageDesc {
    std::string name;
    std::string version = "4.5";
    std::string pageSize;
    std::vector<MenuMaterialDesc> materials;
    std::vector<MenuFontDesc> substitutes;
    std::optional<std::vector<MenuFontDesc>> fonts;
    std::vector<MenuAreaDesc> areas;
    std::string lastActiveArea, defaultMaterial;
    bool cdataTexts = false; // STRING and LABEL in CDATA sections
};

std::string WriteMenuPackage(const MenuPackageDesc &package);

} // namespace datakit
