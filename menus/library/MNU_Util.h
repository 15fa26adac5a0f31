// The menu library's tag vocabulary (keyword tables matched ignoring case;
// a keyword's index is the value kept in memory), classifications of element
// types, lookups by name and the focus rules of a page.
#pragma once

class MNU_CArea;
class MNU_CElement;
class MNU_CFocusable;
class MNU_CPage;

enum MNU_TagType {
    E_TAG_AREA,
    E_TAG_INTERPOLATION,
    E_TAG_ELEMENT,
    E_TAG_ALIGNMENT,
    E_TAG_DIRECTION,
    E_TAG_FOCUSABLE_STATE,
    E_TAG_CHECKABLE_STATE,
    E_TAG_ACTION,
    E_TAG_FONT,
    E_TAG_HEADER_FOOTER,
    E_TAG_ORIENTATION,
    NB_TAG_TYPES
};

// Element (widget) types.
enum MNU_ElementType {
    E_AREAINST,
    E_BUTTONINST,
    E_CHECKBOXINST,
    E_RADIOBUTTONINST,
    E_IMAGE,
    E_MOVIE, // named, never supported
    E_TEXT,
    E_EDITBOX,
    E_LIST,
    E_PLACEHOLDER,
    E_SLIDER,
    NB_ELEMENT_TYPES
};

class MNU_CUtil {
public:
    static const char *GetTagName(int eTagType, int eType);
    // The keyword's index; -1, with a logged line, for a word not in the table.
    static int GetTagType(int eTagType, const char *keyword);
    static bool IsFocusable(const MNU_CElement *element);
    static bool IsRadioButton(const MNU_CElement *element);
    static bool IsRectState(int elementType);
    // The element as a focusable when its type is one, else null.
    static MNU_CFocusable *AsFocusable(MNU_CElement *element);
    static MNU_CElement *FindElement(const MNU_CArea *area, const char *name);
    static bool EqualNoCase(const char *a, const char *b);

    static void ResetFocus(MNU_CPage *page);
    static void ResolveNeighbors(MNU_CPage *page);
    // Follows the neighbours in the direction past disabled ones; the focus
    // moves to the first enabled one. A walk that returns to the start or
    // loops among disabled elements leaves the focus where it was.
    static MNU_CFocusable *MoveFocus(MNU_CFocusable *focusable, int direction);
};
