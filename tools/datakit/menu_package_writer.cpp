/*
 * Walks a package description from the top down and emits it as nested tags through one
 * MenuXmlWriter. Package calls Material, Font and Area; Area calls Element, which sends keyframe
 * states and widget tags through Tags and keyframe actions through Action. The sequence of calls
 * in each method is the sequence of tags in the text, so moving a line changes the format. Tags
 * given as free pairs are the exception: they are sorted by their place in kOrder.
 */
#include "tools/datakit/menu_package_writer.h"

#include "tools/datakit/menu_xml_writer.h"

#include <algorithm>
#include <cstdlib>

namespace datakit {

namespace {

// The loader's reading order of the tags given as pairs, every kind together:
// a state's own tags before its base's, the widgets' tags before their links.
constexpr const char *kOrder[] = {
    "COLOR", "SHADOWCOLOR", "HEIGHT", "SHADOWOFFSETX", "SHADOWOFFSETY", "OFFSETY", "ROTATIONCENTER", "TILING",
    "OFFSET", "COLOR1", "COLOR2", "COLOR3", "COLOR4", "POSITION", "LEFT", "RIGHT", "TOP", "BOTTOM", "ROTATION",
    "FONT", "ALIGNMENT", "BOLD", "ITALICS", "UNDERLINED", "WRAPPING", "WRAP", "CLIPPING", "ELLIPSIS", "AUTOSIZED",
    "STRING", "LABEL", "MATERIAL", "SYNCHRONIZED", "BUTTONCOUNT", "HEADERFOOTERPOS", "LIMIT", "RANGEMIN",
    "RANGEMAX", "MARGIN", "ORIENTATION", "ITEMLINK", "FIELDLINK", "CURSORLINK", "HEADERLINK", "FOOTERLINK",
    "HANDLELINK", "SURFACELINK", "LINK"};

// A name missing from the table gets the table's length as its rank, which puts it behind every
// known tag.
size_t Rank(const std::string &tag) {
    return size_t(std::find(std::begin(kOrder), std::end(kOrder), tag) - std::begin(kOrder));
}

// Good for one package: the text gathers in m_xml and is not reset, so a second Package call would
// append to the first.
class PackageWriter {
public:
    explicit PackageWriter(bool cdata) : m_cdata(cdata) {}

    void Text(const std::string &tag, const std::string &text) {
        // CDATA is limited to the two tags that hold display text; the rest are escaped as usual.
        if (m_cdata && (tag == "STRING" || tag == "LABEL")) m_xml.LeafCData(tag, text);
        else m_xml.Leaf(tag, text);
    }

    void Link(const std::string &tag, const MenuLinkDesc &link) {
        m_xml.Open(tag);
        m_xml.Leaf("PACKAGE", link.package);
        m_xml.Leaf("AREA", link.area);
        m_xml.Close();
    }

    // Leaves and links of one level, in the grammar's order unless asGiven.
    void Tags(const MenuTags &tags, const std::vector<std::pair<std::string, MenuLinkDesc>> &links, bool asGiven) {
        // Points into the caller's vectors instead of copying, so an item must not outlive the
        // Tags call. Exactly one of text and link is set, and link decides how the item is
        // written.
        struct Item {
            size_t rank;
            const std::string *tag, *text;
            const MenuLinkDesc *link;
        };
        std::vector<Item> items;
        for (const auto &[tag, text] : tags) items.push_back({Rank(tag), &tag, &text, nullptr});
        for (const auto &[tag, link] : links) items.push_back({Rank(tag), &tag, nullptr, &link});
        // The stable sort keeps equal ranks in the order given, which matters for repeated tags
        // and for unknown names. POSITION, FOO, COLOR becomes COLOR, POSITION, FOO. Without the
        // sort, the links follow the plain tags.
        if (!asGiven)
            std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.rank < b.rank; });
        for (const Item &item : items) {
            if (item.link) Link(*item.tag, *item.link);
            else Text(*item.tag, *item.text);
        }
    }

    void Action(const MenuActionDesc &action) {
        m_xml.Open(action.type);
        if (action.link) Link("AREALINK", *action.link);
        // The frame is ignored for other action types.
        if (action.type == "GotoFrame") m_xml.Leaf("FRAMEIDX", std::to_string(action.frame));
        m_xml.Close();
    }

    void Element(const MenuElementDesc &element) {
        m_xml.Open(element.type);
        m_xml.Leaf("NAME", element.name);
        // Written even when there are no keyframes, unlike ACTIONS below, which is left out when
        // empty.
        m_xml.Open("KEYFRAMES");
        for (const MenuKeyframeDesc &keyframe : element.keyframes) {
            m_xml.Open("KEYFRAME");
            m_xml.Leaf("IDX", std::to_string(keyframe.idx));
            m_xml.Leaf("INTERPOLATION", keyframe.interpolation);
            // A state has no links, hence the empty list; the element's own links go out with its
            // widget tags below.
            Tags(keyframe.state, {}, element.tagsAsGiven);
            if (!keyframe.actions.empty()) {
                m_xml.Open("ACTIONS");
                for (const MenuActionDesc &action : keyframe.actions) Action(action);
                m_xml.Close();
            }
            m_xml.Close();
        }
        m_xml.Close();
        Tags(element.widget, element.links, element.tagsAsGiven);
        // No value leaves the block out, while an empty list still writes the four directions with
        // empty texts.
        if (element.neighbors) {
            static const char *const kDirections[] = {"UP", "DOWN", "LEFT", "RIGHT"};
            m_xml.Open("NEIGHBORS");
            // A short list is filled up with empty names and entries past the fourth are ignored:
            // {"A", "B"} gives UP A, DOWN B and empty LEFT and RIGHT.
            for (size_t i = 0; i < 4; ++i)
                m_xml.Leaf(kDirections[i], i < element.neighbors->size() ? (*element.neighbors)[i] : "");
            m_xml.Close();
        }
        // Tests for presence, not for the number, so a value of 0 is written as well.
        if (element.defaultFocus) m_xml.Leaf("DEFAULT", std::to_string(*element.defaultFocus));
        m_xml.Close();
    }

    void Area(const MenuAreaDesc &area) {
        m_xml.Open(area.type);
        m_xml.Leaf("NAME", area.name);
        m_xml.Leaf("FRAMERATE", area.frameRate);
        m_xml.Leaf("CURRENTFRAME", std::to_string(area.currentFrame));
        m_xml.Open("CHILDREN");
        for (const MenuElementDesc &element : area.elements) Element(element);
        m_xml.Close();
        // Timings, and the hotspot below, are written for these area types alone; on another type
        // the fields are ignored.
        if (area.type == "BUTTON" || area.type == "CHECKBOX") {
            m_xml.Open(area.timingsTag);
            for (const auto &[state, frame] : area.timings) m_xml.Leaf(state, std::to_string(frame));
            m_xml.Close();
        }
        if (area.type == "CURSOR") m_xml.Leaf("HOTSPOT", area.hotspot);
        m_xml.Close();
    }

    void Font(const MenuFontDesc &font, bool substitute) {
        m_xml.Open(font.type);
        m_xml.Leaf("NAME", font.name);
        if (font.type == "External") {
            m_xml.Leaf("SIZE", font.size);
            m_xml.Leaf("OFFSETY", font.offsetY);
        }
        // Font serves both FONTSUBST and FONTS; the flag adds the name of the font being replaced,
        // which the FONTS list has no tag for.
        if (substitute) m_xml.Leaf("REPLACES", font.replaces);
        m_xml.Close();
    }

    void Material(const MenuMaterialDesc &material) {
        m_xml.Open("MATERIAL");
        m_xml.Leaf("NAME", material.name);
        // Without a stage the material is a bare name, and its file, blend and region are ignored.
        if (material.stage) {
            m_xml.Open("STAGE");
            m_xml.Leaf("BLENDOP", std::to_string(material.blendOp));
            m_xml.Leaf(material.tga ? "TGA" : "FILE", material.file);
            if (!material.region.empty()) m_xml.Leaf("REGION", material.region);
            m_xml.Close();
        }
        m_xml.Close();
    }

    std::string Package(const MenuPackageDesc &package) {
        m_xml.Open("PACKAGE");
        m_xml.Leaf("NAME", package.name);
        m_xml.Leaf("VERSION", package.version);
        if (!package.pageSize.empty()) m_xml.Leaf("PAGESIZE", package.pageSize);
        m_xml.Open("MATERIALS");
        for (const MenuMaterialDesc &material : package.materials) Material(material);
        m_xml.Close();
        if (!package.substitutes.empty()) {
            m_xml.Open("FONTSUBST");
            for (const MenuFontDesc &font : package.substitutes) Font(font, true);
            m_xml.Close();
        }
        // Absent fonts leave the block out; a present but empty list writes an empty FONTS block.
        if (package.fonts) {
            // "4.0" gives plain FONT leaves and "4.5" typed tags. A version text that does not
            // start with a number parses as 0 and so counts as plain.
            const bool plainNames = std::strtof(package.version.c_str(), nullptr) <= 4.0f;
            m_xml.Open("FONTS");
            for (const MenuFontDesc &font : *package.fonts) {
                if (plainNames) m_xml.Leaf("FONT", font.name);
                else Font(font, false);
            }
            m_xml.Close();
        }
        m_xml.Open("CHILDREN");
        for (const MenuAreaDesc &area : package.areas) Area(area);
        m_xml.Close();
        if (!package.lastActiveArea.empty()) m_xml.Leaf("LASTACTIVEAREA", package.lastActiveArea);
        if (!package.defaultMaterial.empty()) m_xml.Leaf("DEFAULTMATERIAL", package.defaultMaterial);
        m_xml.Close();
        return m_xml.Text();
    }

private:
    MenuXmlWriter m_xml;
    bool m_cdata;
};

} // namespace

// A fresh writer per call keeps packages apart.
std::string WriteMenuPackage(const MenuPackageDesc &package) { return PackageWriter(package.cdataTexts).Package(package); }

} // namespace datakit
