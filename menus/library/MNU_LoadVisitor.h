// Reads one package file into a package. LoadFile reads the file's bytes and
// parses them; the package's Accept then walks the tags, making every object
// through the factory and letting it read its own tags, in the order the
// grammar lists them (a tag is only looked for after the one found last at its
// level; a missing required tag reads the value of the tag found last). The
// link solver runs last and the links it cannot resolve are counted.
//
// A package file is outside input: a bad root or file path, a document tag
// other than PACKAGE, an unknown keyword, MOVIE, two keyframes at one IDX, an
// empty material name, a name longer than its field, a value missing numbers,
// a FRAMERATE not above 0, a negative BUTTONCOUNT, LIMIT or MARGIN and a
// RANGEMIN not below RANGEMAX refuse the package with an "[Error]" line naming
// the tag; a refused package is left empty, its fonts given back.
//
// Files are read as bytes through the game-path layer. Besides what the reader
// refuses, a package is refused whole (an "[Error] ... is refused: TAG ..."
// line, the package left empty, its fonts given back) for a bad root or file
// path, a document tag other than PACKAGE, an unknown keyword, MOVIE, a
// repeated keyframe IDX, an empty material name, a name past its field, a
// value missing numbers, FRAMERATE not above 0, a negative BUTTONCOUNT, LIMIT
// or MARGIN, and RANGEMIN not below RANGEMAX. After the link solver, a drawing
// link that leads back to an area on its own drawing path, or below which
// drawing would nest deeper than the display stack's 10 entries, is cut and
// counted with the unresolved links, so drawing, measuring and synchronized
// updates always end. STRING and LABEL bytes are taken unsigned (codes 0x80 to
// 0xFF keep their glyphs). A check-box or radio instance on a plain button
// shows the unchecked look of its state; a list with no current item keeps its
// first row at 0; MNU_CSlider::SetRange keeps the old range when the new one
// is empty, and a surface of length 0 gives the minimum. tools/datakit's
// WriteMenuPackage writes whole packages from a description
// (menu_package_writer.h).
#pragma once

#include "menus/library/MNU_Factory.h"
#include "menus/library/MNU_Visitor.h"
#include "menus/library/MNU_XmlReader.h"

#include <string>

class MNU_CObject;
class MNU_CWidget;

class MNU_CLoadVisitor : public MNU_CVisitor {
public:
    static constexpr size_t kMaxPath = 1023;

    MNU_CLoadVisitor(MNU_CPackage *pPackage, const char *szRootPath, const MNU_PackageList &packages);

    void VisitPackage(MNU_CPackage &package) override;
    void VisitText(MNU_CText &text) override;
    void VisitImage(MNU_CImage &image) override;
    void VisitList(MNU_CList &list) override;
    void VisitEditBox(MNU_CEditBox &editBox) override;
    void VisitSlider(MNU_CSlider &slider) override;
    void VisitAreaInstance(MNU_CAreaInstance &instance) override;
    void VisitButtonInstance(MNU_CButtonInstance &instance) override;
    void VisitCheckBoxInstance(MNU_CCheckBoxInstance &instance) override;
    void VisitRadioButtonInstance(MNU_CRadioButtonInstance &instance) override;
    void VisitArea(MNU_CArea &area) override;
    void VisitPage(MNU_CPage &page) override;
    void VisitButton(MNU_CButton &button) override;
    void VisitCheckBox(MNU_CCheckBox &checkBox) override;
    void VisitCursor(MNU_CCursor &cursor) override;
    void VisitElement(MNU_CElement &element) override;
    void VisitKeyframe(MNU_CKeyframe &keyframe) override;
    void VisitStateBase(MNU_CState &state) override;
    void VisitRectState(MNU_CRectState &state) override;
    void VisitState(MNU_CState &state) override;
    void VisitTextState(MNU_CTextState &state) override;
    void VisitImageState(MNU_CImageState &state) override;
    void VisitFocusable(MNU_CFocusable &focusable) override;
    void VisitCheckable(MNU_CCheckable &checkable) override;
    void VisitRadioCheckable(MNU_CRadioCheckable &radio) override;
    void VisitAreaLink(MNU_CAreaLink &link) override;
    void VisitMaterial(MNU_CMaterial &material) override;
    void VisitGotoFrameAction(MNU_CGotoFrameAction &action) override;
    void VisitContinueAction(MNU_CContinueAction &action) override;
    void VisitStopAction(MNU_CStopAction &action) override;
    void VisitExternalFont(FNT_CFont &font) override;

    // Reads and parses the file (root path, backslash, name); false, with a
    // logged line, when the path is refused or the file cannot be read, and
    // false when the text does not parse (the reader keeps the error text).
    bool LoadFile(const char *szFileName);
    // Parses package text held in memory, as LoadFile does with a file's bytes.
    bool LoadText(const char *text, size_t size);

    MNU_CArea *GetLastActiveArea() const { return m_pLastActiveArea; }
    int GetUnresolvedLinks() const { return m_iUnresolvedLinks; }
    bool IsRefused() const { return m_bRefused; }

protected:
    // The value of the tag (empty when none was found at this level yet).
    std::string Required(const char *tag);
    bool Optional(const char *tag, std::string &value);
    // Integers as C's atoi reads them, kept inside the int range.
    int Integer(const std::string &text) const;
    bool Flag(const char *tag, bool &on);
    // count numbers of the value; refuses the package when some are missing.
    bool Numbers(const char *tag, const std::string &text, int *out, int count);
    bool Floats(const char *tag, const std::string &text, float *out, int count);
    int Keyword(const char *tag, int tagType, const std::string &word);
    bool Name(const char *tag, const std::string &name, size_t limit);
    // An optional integer that may not be negative.
    bool Count(const char *tag, int &out);
    // Enters the container (the tag at the cursor when it is missing and
    // required), runs each(child tag name) for each child, leaves it.
    template <class Each>
    void ForEachChild(const char *container, bool required, Each each);
    // Lets the object read the tags inside the current tag.
    void VisitInside(MNU_CObject &object);
    void ReadLink(const char *tag, MNU_CAreaLink &link, bool required);
    void ReadTimings(MNU_CButton &button, int tagType, int count);
    void Refuse(const char *tag, const char *what);

    MNU_CXmlReader m_xml;
    MNU_CArea *m_pLastActiveArea = nullptr;
    MNU_CPackage *m_pPackage;
    float m_fVersion = 0;
    std::string m_RootPath;
    MNU_PackageList m_Packages;
    int m_iUnresolvedLinks = 0;
    bool m_bRefused = false;
    std::string m_FileName;
};
