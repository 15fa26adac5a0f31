/*
 * Builds a package's menu objects from an XML text. The caller parses with LoadFile or LoadText
 * first, then has the package visited. Materials, areas, elements and keyframes come from the
 * factory, and each one's Accept leads back to the Visit method for its type, which reads the tags
 * at that level. The methods share the position of m_xml in the document, so entering and leaving
 * tags must stay paired, and m_bRefused, which the first broken rule sets to stop the load.
 * Neighbours and linked areas are kept as names until the objects around them exist.
 */
#include "menus/library/MNU_LoadVisitor.h"

#include "base/log.h"
#include "menus/library/FNT_FontServer.h"
#include "menus/library/MNU_AreaInstance.h"
#include "menus/library/MNU_Button.h"
#include "menus/library/MNU_Checkable.h"
#include "menus/library/MNU_EditBox.h"
#include "menus/library/MNU_List.h"
#include "menus/library/MNU_Slider.h"
#include "menus/library/MNU_LinkSolverVisitor.h"
#include "menus/library/MNU_Material.h"
#include "menus/library/MNU_Package.h"
#include "menus/library/MNU_Page.h"
#include "menus/library/MNU_Text.h"
#include "menus/library/MNU_Util.h"
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

bool HasDoubledSeparator(const std::string &path) {
    return path.find("//") != std::string::npos || path.find("\\\\") != std::string::npos;
}

// Texts are single bytes: each byte, taken unsigned, is one character.
std::u16string WideBytes(const std::string &text) {
    std::u16string out;
    out.reserve(text.size());
    // The unsigned type matters: where plain char is signed, byte 0xE9 would widen to 0xFFE9
    // instead of 0x00E9.
    for (unsigned char c : text) out.push_back(c);
    return out;
}

// The first number lands in the lowest byte: 255 128 0 255 packs to 0xFF0080FF. Only the low eight
// bits of each number count, so 256 becomes 0.
uint32_t PackColour(const int *numbers) {
    uint32_t colour = 0;
    for (int i = 0; i < 4; ++i) colour |= uint32_t(numbers[i] & 0xFF) << (8 * i);
    return colour;
}

} // namespace

// A bad argument refuses the load instead of throwing, and LoadFile and LoadText then return
// false. The root may not end with a backslash because LoadFile and the font path both append one
// to it.
MNU_CLoadVisitor::MNU_CLoadVisitor(MNU_CPackage *pPackage, const char *szRootPath, const MNU_PackageList &packages)
    : m_pPackage(pPackage), m_RootPath(szRootPath ? szRootPath : ""), m_Packages(packages) {
    if (!pPackage) Refuse("", "has no package to load into");
    else if (m_RootPath.empty() || m_RootPath.back() == '\\' || HasDoubledSeparator(m_RootPath))
        Refuse("", "has a root path that is empty, ends with a backslash or doubles a separator");
}

// Only the first reason is logged; later calls return at once, so follow-up errors stay out of the
// log. Nothing here clears the flag again, so a refused visitor stays refused. The tag may be
// empty but not null, since its first character is read.
void MNU_CLoadVisitor::Refuse(const char *tag, const char *what) {
    if (m_bRefused) return;
    m_bRefused = true;
    LOG_Printf("[Error] MNU_CLoadVisitor::VisitPackage() - \"%s\" is refused: %s%s%s\n", m_FileName.c_str(), tag,
               tag[0] ? " " : "", what);
}

// Failing to open or parse a file returns false without refusing, so the same visitor can try
// another file. A path that breaks the rules does refuse.
bool MNU_CLoadVisitor::LoadFile(const char *szFileName) {
    // Stored before any check so that the messages of Refuse and LoadText can name the file.
    m_FileName = szFileName ? szFileName : "";
    if (m_bRefused) return false;
    std::string path = m_RootPath;
    // Root "data" gives data\main.xml for both "main.xml" and "\main.xml".
    if (m_FileName.empty() || m_FileName[0] != '\\') path += '\\';
    path += m_FileName;
    if (path.size() > kMaxPath || HasDoubledSeparator(path)) {
        Refuse("", "its path is longer than 1023 characters or doubles a separator");
        return false;
    }
    std::ifstream file(plat::ResolveGamePath(path.c_str()), std::ios::binary);
    if (!file) {
        LOG_Printf("[Error] MNU_CLoadVisitor::LoadFile() - cannot open \"%s\"\n", path.c_str());
        return false;
    }
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        LOG_Printf("[Error] MNU_CLoadVisitor::LoadFile() - cannot read \"%s\"\n", path.c_str());
        return false;
    }
    return LoadText(text.data(), text.size());
}

bool MNU_CLoadVisitor::LoadText(const char *text, size_t size) {
    if (m_bRefused) return false;
    if (m_xml.Parse(text, size)) return true;
    LOG_Printf("[Error] MNU_CLoadVisitor::LoadFile() - \"%s\": %s\n", m_FileName.c_str(), m_xml.GetError().c_str());
    return false;
}

// A missing tag is not refused here: the result of FindTag is dropped and the caller gets whatever
// GetSubTagData returns. Refusal is left to the check on the value, such as Numbers finding no
// digits.
std::string MNU_CLoadVisitor::Required(const char *tag) {
    m_xml.FindTag(tag);
    return m_xml.GetSubTagData();
}

// Leaves value untouched when the tag is missing. Callers reuse one string for several tags, so it
// may be read only after a true result.
bool MNU_CLoadVisitor::Optional(const char *tag, std::string &value) {
    if (!m_xml.FindTag(tag)) return false;
    value = m_xml.GetSubTagData();
    return true;
}

// Clamps instead of wrapping: "3000000000" gives 2147483647. Text that starts with no number gives
// 0, and anything after the number is ignored.
int MNU_CLoadVisitor::Integer(const std::string &text) const {
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
}

// The return value says whether the tag is there and on says what it holds. When the result is
// false, on is not written, so callers that leave it uninitialised must not read it.
bool MNU_CLoadVisitor::Flag(const char *tag, bool &on) {
    std::string value;
    if (!Optional(tag, value)) return false;
    on = Integer(value) != 0;
    return true;
}

// Reads count numbers separated by white space; further ones are ignored. A comma stops it:
// "10,20" yields 10, then finds no number at ",20" and refuses. The slots before the failing one
// are already filled by then.
bool MNU_CLoadVisitor::Numbers(const char *tag, const std::string &text, int *out, int count) {
    const char *at = text.c_str();
    for (int i = 0; i < count; ++i) {
        char *end = nullptr;
        errno = 0;
        long long value = std::strtoll(at, &end, 10);
        // strtoll leaves end at the start when it converts nothing, which tells a missing number
        // from a real 0.
        if (end == at) {
            Refuse(tag, "holds fewer numbers than it needs");
            return false;
        }
        out[i] = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
        at = end;
    }
    return true;
}

// Works like Numbers but stores before it checks, so on a refusal the failing slot holds 0.
// Callers pass fields of the object directly.
bool MNU_CLoadVisitor::Floats(const char *tag, const std::string &text, float *out, int count) {
    const char *at = text.c_str();
    for (int i = 0; i < count; ++i) {
        char *end = nullptr;
        out[i] = std::strtof(at, &end);
        if (end == at) {
            Refuse(tag, "holds fewer numbers than it needs");
            return false;
        }
        at = end;
    }
    return true;
}

// An unknown word both refuses the package and returns a negative value, so callers need only test
// the sign and leave.
int MNU_CLoadVisitor::Keyword(const char *tag, int tagType, const std::string &word) {
    int type = MNU_CUtil::GetTagType(tagType, word.c_str());
    if (type < 0) Refuse(tag, "holds an unknown keyword");
    return type;
}

// The limit is the longest length still accepted. Menu names pass MAX_NAME - 1, font names the
// whole MAX_NAME_STRLEN.
bool MNU_CLoadVisitor::Name(const char *tag, const std::string &name, size_t limit) {
    if (name.size() <= limit) return true;
    Refuse(tag, "is longer than its field");
    return false;
}

// Calls each with the child's tag name while the reader stands on the child, not inside it; the
// callback enters the tag itself and must leave it again, or the next FindTag would search at the
// wrong level. With required set, a missing container is not refused: the outcome is left to
// EnterTag.
template <class Each>
void MNU_CLoadVisitor::ForEachChild(const char *container, bool required, Each each) {
    if (m_bRefused || (!m_xml.FindTag(container) && !required)) return;
    if (!m_xml.EnterTag()) return;
    while (!m_bRefused && m_xml.FindTag()) each(m_xml.GetSubTagName());
    // Also reached after a refusal inside the loop, so the EnterTag above stays paired.
    m_xml.LeaveTag();
}

// If the tag cannot be entered the object is not visited and keeps the values it was made with.
void MNU_CLoadVisitor::VisitInside(MNU_CObject &object) {
    if (!m_xml.EnterTag()) return;
    object.Accept(*this);
    m_xml.LeaveTag();
}

// The order of the blocks matters: images and button instances look up materials by name and texts
// look up fonts, so both must be in the package before the areas are read. A refusal skips the
// remaining blocks and leads to the clean-up near the end.
void MNU_CLoadVisitor::VisitPackage(MNU_CPackage &package) {
    // VisitText, VisitImage, VisitButtonInstance and VisitMaterial work on this pointer, so it
    // must name the package being filled.
    m_pPackage = &package;
    if (!m_bRefused && (!m_xml.ResetToRoot() || m_xml.GetTagName() != "PACKAGE"))
        Refuse("PACKAGE", "is not the document tag");
    if (!m_bRefused) {
        std::string name = Required("NAME");
        if (Name("NAME", name, MNU_CPackage::MAX_NAME - 1)) package.SetName(name.c_str());
        // The version decides below how the entries of FONTS are laid out.
        Floats("VERSION", Required("VERSION"), &m_fVersion, 1);
        std::string value;
        int size[2];
        if (Optional("PAGESIZE", value) && Numbers("PAGESIZE", value, size, 2)) {
            package.m_PageWidth = int16_t(size[0]);
            package.m_PageHeight = int16_t(size[1]);
        }
    }
    ForEachChild("MATERIALS", true, [&](const std::string &) {
        MNU_CMaterial *material = MNU_CFactory::GetSingleton()->CreateMaterial();
        if (!material) return Refuse("MATERIALS", "holds a material the factory cannot make");
        package.AddMaterial(material);
        VisitInside(*material);
    });
    // Root "data" gives data\Fonts\, ending in a backslash.
    const std::string fontPath = m_RootPath + "\\Fonts\\";
    FNT_CFontServer *fonts = FNT_CFontServer::GetSingleton();
    // The child's tag name is the font type, and its NAME is needed before the font can be made,
    // so the tag is entered by hand instead of through VisitInside.
    ForEachChild("FONTSUBST", false, [&](const std::string &tag) {
        int type = Keyword("FONTSUBST", E_TAG_FONT, tag);
        if (type < 0 || !m_xml.EnterTag()) return;
        std::string name = Required("NAME");
        if (Name("NAME", name, FNT_CFont::MAX_NAME_STRLEN)) {
            if (FNT_CFont *font = fonts->CreateFont(type)) {
                font->Load(fontPath.c_str(), name.c_str());
                // Runs while the reader is inside the font's tag, so the font's visit reads its
                // tags from there.
                font->Accept(*this);
                package.AddSubstitute(Required("REPLACES").c_str(), font);
            }
        }
        m_xml.LeaveTag();
    });
    if (!m_bRefused && m_xml.FindTag("FONTS")) {
        // Set before the loop so that the GetFont calls on the server below run with this
        // package's font folder.
        fonts->SetFontPath(fontPath.c_str());
        m_xml.EnterTag();
        while (!m_bRefused && m_xml.FindTag()) {
            // Up to version 4.0 the text of each child is the font name and the type is always
            // pixmap. Above that, the tag name gives the type and the name sits in NAME inside the
            // tag. The old form enters no tag, so continue has none to leave.
            if (m_fVersion <= 4.0f) {
                std::string name = m_xml.GetSubTagData();
                if (!Name("FONTS", name, FNT_CFont::MAX_NAME_STRLEN)) break;
                if (FNT_CFont *font = fonts->GetFont(name.c_str(), E_FONT_PIXMAP)) package.AddFont(font);
                continue;
            }
            int type = Keyword("FONTS", E_TAG_FONT, m_xml.GetSubTagName());
            // An unknown type has already refused the package; a tag that cannot be entered merely
            // ends the font list.
            if (type < 0 || !m_xml.EnterTag()) break;
            std::string name = Required("NAME");
            // A name the package already has is skipped, so the first of two entries with the same
            // name wins.
            if (Name("NAME", name, FNT_CFont::MAX_NAME_STRLEN) && !package.GetFont(name.c_str())) {
                if (FNT_CFont *font = fonts->GetFont(name.c_str(), type)) {
                    package.AddFont(font);
                    font->Accept(*this);
                }
            }
            m_xml.LeaveTag();
        }
        m_xml.LeaveTag();
    }
    ForEachChild("CHILDREN", true, [&](const std::string &tag) {
        int type = Keyword("CHILDREN", E_TAG_AREA, tag);
        if (type < 0) return;
        MNU_CArea *area = MNU_CFactory::GetSingleton()->CreateArea(type);
        package.AddArea(area);
        VisitInside(*area);
    });
    // Read after the areas and materials because both lookups search what the package holds by
    // now.
    std::string value;
    if (!m_bRefused && Optional("LASTACTIVEAREA", value) &&
        Name("LASTACTIVEAREA", value, MNU_CPackage::MAX_NAME - 1))
        m_pLastActiveArea = package.LookupArea(value.c_str());
    if (!m_bRefused && Optional("DEFAULTMATERIAL", value)) package.SetDefaultMaterial(package.LookupMaterial(value.c_str()));
    // A refused package ends up empty, not half loaded. The last active area is reset with it, as
    // it was looked up among the areas just cleared.
    if (m_bRefused) {
        package.Clear();
        m_pLastActiveArea = nullptr;
        return;
    }
    // Links are solved last because a link may name an area that appears later in the document.
    // Those that fail are counted, not refused.
    MNU_CLinkSolverVisitor solver(&m_Packages);
    package.Accept(solver);
    m_iUnresolvedLinks = solver.GetFailures() + MNU_CutDrawingLinks(package);
}

void MNU_CLoadVisitor::VisitArea(MNU_CArea &area) {
    if (m_bRefused) return;
    std::string name = Required("NAME");
    if (Name("NAME", name, MNU_CArea::MAX_NAME - 1)) area.SetName(name.c_str());
    int rate = Integer(Required("FRAMERATE"));
    // Guards the division below. Text without a number also reads as 0 and ends here.
    if (rate <= 0) return Refuse("FRAMERATE", "is not above 0");
    // Whole milliseconds, rounded down: 30 frames a second give 33.
    area.SetMsPerFrame(1000 / rate);
    Integer(Required("CURRENTFRAME")); // read for the grammar; areas start at time 0
    ForEachChild("CHILDREN", true, [&](const std::string &tag) {
        int type = Keyword("CHILDREN", E_TAG_ELEMENT, tag);
        if (type < 0) return;
        MNU_CElement *element = MNU_CFactory::GetSingleton()->CreateElement(type);
        if (!element) return Refuse(tag.c_str(), "is an element type that is not supported");
        area.AddElement(element);
        VisitInside(*element);
    });
    // Comes after the children, so the elements and their keyframes are in place when the time is
    // set.
    area.SetTime(0, false);
}

// Neighbours are stored as names and may point to elements further down the page, so they are
// resolved only once the whole page is read.
void MNU_CLoadVisitor::VisitPage(MNU_CPage &page) {
    VisitArea(page);
    if (!m_bRefused) MNU_CUtil::ResolveNeighbors(&page);
}

// Turns each state number from 0 to count - 1 into its tag name through the table for tagType.
// States without a tag keep their timing.
void MNU_CLoadVisitor::ReadTimings(MNU_CButton &button, int tagType, int count) {
    if (m_bRefused) return;
    for (int state = 0; state < count; ++state) {
        std::string value;
        if (Optional(MNU_CUtil::GetTagName(tagType, state), value)) button.SetTiming(state, Integer(value));
    }
}

void MNU_CLoadVisitor::VisitButton(MNU_CButton &button) {
    VisitArea(button);
    if (m_bRefused) return;
    // STATES is tried only when TIMINGS is missing, so either name works for the block.
    if (!m_xml.FindTag("TIMINGS")) m_xml.FindTag("STATES");
    if (!m_xml.EnterTag()) return;
    ReadTimings(button, E_TAG_FOCUSABLE_STATE, int(MNU_CFocusable::NB_STATES));
    m_xml.LeaveTag();
}

// Does not go through VisitButton, because the check box has its own state table and count; only
// the area part is shared.
void MNU_CLoadVisitor::VisitCheckBox(MNU_CCheckBox &checkBox) {
    VisitArea(checkBox);
    if (m_bRefused) return;
    m_xml.FindTag("TIMINGS");
    if (!m_xml.EnterTag()) return;
    ReadTimings(checkBox, E_TAG_CHECKABLE_STATE, int(MNU_CCheckable::NB_STATES));
    m_xml.LeaveTag();
}

void MNU_CLoadVisitor::VisitCursor(MNU_CCursor &cursor) {
    VisitArea(cursor);
    int hotspot[2];
    // The offset is the hotspot negated: a hotspot of 5 3 gives -5, -3, which puts that point of
    // the cursor at the position it is drawn for.
    if (!m_bRefused && Numbers("HOTSPOT", Required("HOTSPOT"), hotspot, 2))
        cursor.SetOffset({int16_t(-int16_t(hotspot[0])), int16_t(-int16_t(hotspot[1]))});
}

void MNU_CLoadVisitor::VisitElement(MNU_CElement &element) {
    if (m_bRefused) return;
    std::string name = Required("NAME");
    if (Name("NAME", name, MNU_CElement::MAX_NAME - 1)) element.SetName(name.c_str());
    // The widget's type picks the kind of keyframe, so that its state matches the widget it
    // drives.
    const int type = element.GetWidget()->GetType();
    ForEachChild("KEYFRAMES", true, [&](const std::string &) {
        MNU_CKeyframe *keyframe = MNU_CFactory::GetSingleton()->CreateKeyframe(type);
        if (!keyframe) return Refuse("KEYFRAMES", "holds a keyframe the factory cannot make");
        // Must run before AddKeyframe, which rejects a frame index already taken: the index is
        // known only once IDX has been read.
        VisitInside(*keyframe);
        if (!element.AddKeyframe(keyframe)) Refuse("IDX", "repeats a frame of the element");
    });
    // Called without entering a tag, since the widget's own tags stand beside NAME and KEYFRAMES
    // at the element's level.
    if (!m_bRefused) element.GetWidget()->Accept(*this);
}

void MNU_CLoadVisitor::VisitFocusable(MNU_CFocusable &focusable) {
    VisitElement(focusable);
    if (m_bRefused) return;
    m_xml.FindTag("NEIGHBORS");
    if (m_xml.EnterTag()) {
        // Only the names are kept here, one per direction; VisitPage has them resolved later.
        auto *names = focusable.GetNeighborTags();
        MNU_ASSERT(names);
        for (int direction = 0; direction < MNU_DIRECTION_COUNT; ++direction)
            (*names)[size_t(direction)] = Required(MNU_CUtil::GetTagName(E_TAG_DIRECTION, direction));
        m_xml.LeaveTag();
    }
    bool on;
    if (Flag("DEFAULT", on)) focusable.SetDefaultFocus(on);
}

void MNU_CLoadVisitor::VisitCheckable(MNU_CCheckable &checkable) { VisitFocusable(checkable); }
void MNU_CLoadVisitor::VisitRadioCheckable(MNU_CRadioCheckable &radio) { VisitFocusable(radio); }

void MNU_CLoadVisitor::VisitKeyframe(MNU_CKeyframe &keyframe) {
    if (m_bRefused) return;
    keyframe.SetFrameIdx(Integer(Required("IDX")));
    int curve = Keyword("INTERPOLATION", E_TAG_INTERPOLATION, Required("INTERPOLATION"));
    if (curve < 0) return;
    keyframe.SetInterpolation(curve);
    // The state's tags stand at the keyframe's own level, so no tag is entered. Accept picks the
    // Visit method for the kind of state.
    keyframe.GetState()->Accept(*this);
    ForEachChild("ACTIONS", false, [&](const std::string &tag) {
        int type = Keyword("ACTIONS", E_TAG_ACTION, tag);
        if (type < 0) return;
        MNU_CAction *action = MNU_CFactory::GetSingleton()->CreateAction(type);
        keyframe.AddAction(action);
        VisitInside(*action);
    });
}

// Shared end of the state visits. Text without a number gives a rotation of 0 instead of a
// refusal.
void MNU_CLoadVisitor::VisitStateBase(MNU_CState &state) {
    std::string value;
    if (!m_bRefused && Optional("ROTATION", value)) state.SetRotation(std::strtof(value.c_str(), nullptr));
}

void MNU_CLoadVisitor::VisitState(MNU_CState &state) {
    if (m_bRefused) return;
    int position[2];
    if (!Numbers("POSITION", Required("POSITION"), position, 2)) return;
    state.SetPosition({int16_t(position[0]), int16_t(position[1])});
    VisitStateBase(state);
}

// Text and image states end here after their own tags. The edges go through Integer, so an edge
// without a number becomes 0, whereas VisitState refuses a position that lacks one.
void MNU_CLoadVisitor::VisitRectState(MNU_CRectState &state) {
    if (m_bRefused) return;
    MNU_Rect rect;
    rect.left = int16_t(Integer(Required("LEFT")));
    rect.right = int16_t(Integer(Required("RIGHT")));
    rect.top = int16_t(Integer(Required("TOP")));
    rect.bottom = int16_t(Integer(Required("BOTTOM")));
    state.SetRect(rect);
    VisitStateBase(state);
}

void MNU_CLoadVisitor::VisitTextState(MNU_CTextState &state) {
    if (m_bRefused) return;
    int colour[4];
    if (Numbers("COLOR", Required("COLOR"), colour, 4)) state.m_Color = PackColour(colour);
    if (Numbers("SHADOWCOLOR", Required("SHADOWCOLOR"), colour, 4)) state.m_ShadowColor = PackColour(colour);
    std::string value;
    if (Optional("HEIGHT", value)) state.m_fHeight = std::strtof(value.c_str(), nullptr);
    if (Optional("SHADOWOFFSETX", value)) state.m_ShadowOffsetX = int8_t(Integer(value));
    if (Optional("SHADOWOFFSETY", value)) state.m_ShadowOffsetY = int8_t(Integer(value));
    // Unlike HEIGHT above, which falls back to 0, an OFFSETY that holds no number refuses the
    // package.
    if (Optional("OFFSETY", value)) Floats("OFFSETY", value, &state.m_fOffsetY, 1);
    VisitRectState(state);
}

void MNU_CLoadVisitor::VisitImageState(MNU_CImageState &state) {
    if (m_bRefused) return;
    std::string value;
    int centre[2];
    if (Optional("ROTATIONCENTER", value) && Numbers("ROTATIONCENTER", value, centre, 2))
        state.m_RotationCenter = {int16_t(centre[0]), int16_t(centre[1])};
    if (Optional("TILING", value)) Floats("TILING", value, state.m_Tiling, 2);
    if (Optional("OFFSET", value)) Floats("OFFSET", value, state.m_Offset, 2);
    // Each corner colour is one decimal number, not four. It is read as 64 bits and cut to 32, so
    // 4294967295 and -1 both give 0xFFFFFFFF; Integer would clamp the first to 2147483647.
    static const char *const kCorners[] = {"COLOR1", "COLOR2", "COLOR3", "COLOR4"};
    for (int i = 0; i < 4; ++i)
        if (Optional(kCorners[i], value)) state.m_Colors[i] = uint32_t(std::strtoll(value.c_str(), nullptr, 10));
    VisitRectState(state);
}

void MNU_CLoadVisitor::VisitText(MNU_CText &text) {
    if (m_bRefused) return;
    std::string value;
    // Needs the fonts of the package loaded beforehand; the lookup is by name.
    if (Optional("FONT", value)) text.SetFont(m_pPackage->GetFont(value.c_str()));
    if (Optional("ALIGNMENT", value)) {
        int alignment = Keyword("ALIGNMENT", E_TAG_ALIGNMENT, value);
        if (alignment < 0) return;
        text.SetAlignment(alignment);
    }
    static const struct {
        const char *tag;
        uint8_t flag;
    } kFlags[] = {{"BOLD", MNU_CText::E_BOLD}, {"ITALICS", MNU_CText::E_ITALICS},
                  {"UNDERLINED", MNU_CText::E_UNDERLINED}, {"WRAPPING", MNU_CText::E_WRAPPING},
                  {"CLIPPING", MNU_CText::E_CLIPPING}, {"ELLIPSIS", MNU_CText::E_ELLIPSIS},
                  {"AUTOSIZED", MNU_CText::E_AUTOSIZED}};
    for (const auto &entry : kFlags) {
        bool on;
        // WRAP is a second name for WRAPPING and is tried only when the first is missing. A flag
        // with no tag at all is left as it was.
        if (Flag(entry.tag, on) || (entry.flag == MNU_CText::E_WRAPPING && Flag("WRAP", on)))
            text.SetFlag(entry.flag, on);
    }
    if (Optional("STRING", value)) text.SetText(WideBytes(value));
}

void MNU_CLoadVisitor::VisitImage(MNU_CImage &image) {
    if (!m_bRefused) image.SetMaterial(m_pPackage->LookupMaterial(Required("MATERIAL").c_str()));
}

// An optional link that is missing leaves the link untouched. A required one goes on to EnterTag,
// and if that fails the link also stays as it was, without a refusal.
void MNU_CLoadVisitor::ReadLink(const char *tag, MNU_CAreaLink &link, bool required) {
    if (m_bRefused || (!m_xml.FindTag(tag) && !required) || !m_xml.EnterTag()) return;
    VisitAreaLink(link);
    m_xml.LeaveTag();
}

// Stores names only; the solver at the end of VisitPackage turns them into areas.
void MNU_CLoadVisitor::VisitAreaLink(MNU_CAreaLink &link) {
    MNU_CLinkTags *names = link.GetLinkTags();
    MNU_ASSERT(names);
    names->m_PackageName = Required("PACKAGE");
    names->m_AreaName = Required("AREA");
}

// Writes out only for a count of 0 or more, so a missing tag keeps the caller's default, such as
// the list's one button.
bool MNU_CLoadVisitor::Count(const char *tag, int &out) {
    std::string value;
    if (m_bRefused || !Optional(tag, value)) return false;
    int count = Integer(value);
    if (count < 0) {
        Refuse(tag, "is below 0");
        return false;
    }
    out = count;
    return true;
}

void MNU_CLoadVisitor::VisitList(MNU_CList &list) {
    Count("BUTTONCOUNT", list.m_iButtonCount);
    std::string value;
    if (!m_bRefused && Optional("HEADERFOOTERPOS", value)) {
        int position = Keyword("HEADERFOOTERPOS", E_TAG_HEADER_FOOTER, value);
        if (position >= 0) list.m_iHeaderFooterPos = position;
    }
    ReadLink("ITEMLINK", list.m_ItemLink, true);
    ReadLink("HEADERLINK", list.m_HeaderLink, true);
    ReadLink("FOOTERLINK", list.m_FooterLink, true);
}

void MNU_CLoadVisitor::VisitEditBox(MNU_CEditBox &editBox) {
    int limit;
    // Capped to fit the field: a limit of 40000 becomes 32767.
    if (Count("LIMIT", limit)) editBox.m_Limit = int16_t(std::min(limit, int(INT16_MAX)));
    ReadLink("FIELDLINK", editBox.m_FieldLink, true);
    ReadLink("CURSORLINK", editBox.m_CaretLink, true);
}

void MNU_CLoadVisitor::VisitSlider(MNU_CSlider &slider) {
    if (m_bRefused) return;
    const int min = Integer(Required("RANGEMIN")), max = Integer(Required("RANGEMAX"));
    // An empty range is refused as well: minimum and maximum may not be equal.
    if (!(min < max)) return Refuse("RANGEMIN", "is not below RANGEMAX");
    slider.SetRange(min, max);
    int margin = Integer(Required("MARGIN"));
    if (margin < 0) return Refuse("MARGIN", "is below 0");
    slider.m_iMargin = margin;
    int orientation = Keyword("ORIENTATION", E_TAG_ORIENTATION, Required("ORIENTATION"));
    if (orientation < 0) return;
    slider.m_iOrientation = orientation;
    // The header link serves as the decrement part and the footer link as the increment part.
    ReadLink("HEADERLINK", slider.m_DecrementLink, true);
    ReadLink("FOOTERLINK", slider.m_IncrementLink, true);
    ReadLink("HANDLELINK", slider.m_HandleLink, true);
    ReadLink("SURFACELINK", slider.m_SurfaceLink, true);
}

void MNU_CLoadVisitor::VisitAreaInstance(MNU_CAreaInstance &instance) {
    if (m_bRefused) return;
    bool on;
    if (Flag("SYNCHRONIZED", on)) instance.m_bSynchronized = on;
    ReadLink("LINK", instance.m_Link, true);
}

void MNU_CLoadVisitor::VisitButtonInstance(MNU_CButtonInstance &instance) {
    if (m_bRefused) return;
    std::string value;
    if (Optional("LABEL", value)) instance.m_Label = WideBytes(value);
    if (Optional("MATERIAL", value)) instance.m_pMaterial = m_pPackage->LookupMaterial(value.c_str());
    VisitAreaInstance(instance);
}

void MNU_CLoadVisitor::VisitCheckBoxInstance(MNU_CCheckBoxInstance &instance) { VisitButtonInstance(instance); }
void MNU_CLoadVisitor::VisitRadioButtonInstance(MNU_CRadioButtonInstance &instance) {
    VisitButtonInstance(instance);
}

void MNU_CLoadVisitor::VisitMaterial(MNU_CMaterial &material) {
    if (m_bRefused) return;
    if (!material.SetName(Required("NAME").c_str())) return Refuse("NAME", "of a material is empty");
    // A material without a STAGE is accepted and keeps only its name.
    if (!m_xml.FindTag("STAGE") || !m_xml.EnterTag()) return;
    material.SetBlendOp(Integer(Required("BLENDOP")));
    std::string file;
    // TGA is read only when FILE is missing.
    if (!Optional("FILE", file)) file = Required("TGA");
    material.LoadTexture(m_pPackage, m_RootPath.c_str(), file.c_str());
    std::string value;
    int region[4];
    // The two middle numbers change places on the way to SetRegion: "0 64 128 32" is passed as 0,
    // 128, 64, 32.
    if (Optional("REGION", value) && Numbers("REGION", value, region, 4))
        material.SetRegion(int16_t(region[0]), int16_t(region[2]), int16_t(region[1]), int16_t(region[3]));
    m_xml.LeaveTag();
}

void MNU_CLoadVisitor::VisitGotoFrameAction(MNU_CGotoFrameAction &action) {
    ReadLink("AREALINK", action.m_Link, true);
    // FRAMEIDX stands beside AREALINK, so it is read after ReadLink has left that tag.
    if (!m_bRefused) action.m_iFrameIdx = Integer(Required("FRAMEIDX"));
}

// The link is optional for stop and continue, while a goto action asks for one.
void MNU_CLoadVisitor::VisitStopAction(MNU_CStopAction &action) { ReadLink("AREALINK", action.m_Link, false); }
void MNU_CLoadVisitor::VisitContinueAction(MNU_CContinueAction &action) {
    ReadLink("AREALINK", action.m_Link, false);
}

// The external font keeps only its size here; its vertical offset belongs to
// the engine binding's font, whose visitor reads it.
void MNU_CLoadVisitor::VisitExternalFont(FNT_CFont &font) {
    if (m_bRefused) return;
    int size, offset;
    if (Numbers("SIZE", Required("SIZE"), &size, 1)) font.SetSize(uint8_t(size));
    // The value is dropped, but an OFFSETY without a number still refuses the package.
    Numbers("OFFSETY", Required("OFFSETY"), &offset, 1);
}
