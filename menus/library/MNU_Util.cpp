/*
 * Turns keywords into indices and back, classifies elements by widget type, and places and moves
 * the focus on a page. Questions about an element's type go through WidgetType; AsFocusable builds
 * on them to give the focus code a typed pointer or null. ResolveNeighbors swaps neighbour names
 * for the pointers that MoveFocus later follows, so it has to run first. ResetFocus chooses the
 * starting element without using those links.
 */
#include "menus/library/MNU_Util.h"

#include "base/log.h"
#include "menus/library/MNU_Page.h"

#include <algorithm>

namespace {

constexpr int kMaxKeywords = 15;

// Row lengths in MNU_TagType order. They have to match kKeywords: a count set too high would let
// GetTagType pass a null padding entry to EqualNoCase, which dereferences it.
constexpr int m_nbTypes[NB_TAG_TYPES] = {5, 7, 11, 3, 4, 5, 10, 3, 3, 2, 2};

// A word's place in its row is its value, so the third row must keep the order of MNU_ElementType.
constexpr const char *kKeywords[NB_TAG_TYPES][kMaxKeywords] = {
    {"PAGE", "AREA", "BUTTON", "CHECKBOX", "CURSOR"},
    {"None", "Linear", "Square", "Root", "Sin", "Circle", "CircleDecel"},
    {"AREAINST", "BUTTONINST", "CHECKBOXINST", "RADIOBUTTONINST", "IMAGE", "MOVIE", "TEXT", "EDITBOX", "LIST",
     "PLACEHOLDER", "SLIDER"},
    {"LEFT", "CENTER", "RIGHT"},
    {"UP", "DOWN", "LEFT", "RIGHT"},
    {"ENABLED", "PRESSED", "DISABLED", "SELECTED", "OVER"},
    {"ENABLED", "PRESSED", "DISABLED", "SELECTED", "OVER", "CHKENABLED", "CHKPRESSED", "CHKDISABLED", "CHKSELECTED",
     "CHKOVER"},
    {"GotoFrame", "Stop", "Continue"},
    {"Pixmap", "Vector", "External"},
    {"Top and Bottom", "Left and Right"},
    {"Horizontal", "Vertical"},
};

// Folds ASCII letters only; other bytes must match exactly.
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

int WidgetType(const MNU_CElement *element) {
    MNU_ASSERT(element);
    int type = element->GetWidget()->GetType();
    // "MOVIE" has a keyword, so GetTagType answers 5 for it, but a widget of that type is refused
    // here.
    MNU_ASSERT(type != E_MOVIE);
    return type;
}

} // namespace

bool MNU_CUtil::EqualNoCase(const char *a, const char *b) {
    // A difference ends the loop, and so does the end of a, so b is not read past its terminator:
    // "abc" against "AB" stops at 'c' and '\0' and gives false.
    for (; *a && Upper(*a) == Upper(*b); ++a, ++b) {}
    return Upper(*a) == Upper(*b);
}

const char *MNU_CUtil::GetTagName(int eTagType, int eType) {
    MNU_ASSERT(eTagType >= 0 && eTagType < NB_TAG_TYPES);
    MNU_ASSERT(eType >= 0 && eType < m_nbTypes[eTagType]);
    return kKeywords[eTagType][eType];
}

int MNU_CUtil::GetTagType(int eTagType, const char *keyword) {
    MNU_ASSERT(eTagType >= 0 && eTagType < NB_TAG_TYPES);
    for (int i = 0; keyword && i < m_nbTypes[eTagType]; ++i)
        if (EqualNoCase(kKeywords[eTagType][i], keyword)) return i;
    LOG_Printf("[Error] MNU_CUtil::GetTagType() - unknown keyword \"%s\"\n", keyword ? keyword : "");
    return -1;
}

bool MNU_CUtil::IsFocusable(const MNU_CElement *element) {
    switch (WidgetType(element)) {
    case E_BUTTONINST:
    case E_CHECKBOXINST:
    case E_RADIOBUTTONINST:
    case E_EDITBOX:
    case E_LIST:
    case E_SLIDER: return true;
    default: return false;
    }
}

bool MNU_CUtil::IsRadioButton(const MNU_CElement *element) { return WidgetType(element) == E_RADIOBUTTONINST; }

bool MNU_CUtil::IsRectState(int elementType) {
    return elementType == E_IMAGE || elementType == E_TEXT || elementType == E_PLACEHOLDER;
}

MNU_CFocusable *MNU_CUtil::AsFocusable(MNU_CElement *element) {
    return IsFocusable(element) ? dynamic_cast<MNU_CFocusable *>(element) : nullptr;
}

MNU_CElement *MNU_CUtil::FindElement(const MNU_CArea *area, const char *name) {
    // With duplicate names the first in element order wins; the area keeps ownership of the
    // result.
    for (const auto &element : area->GetElements())
        if (EqualNoCase(element->GetName(), name)) return element.get();
    return nullptr;
}

void MNU_CUtil::ResetFocus(MNU_CPage *page) {
    MNU_ASSERT(page);
    // Cleared first, so a page without an enabled focusable ends up with no focus.
    page->m_pFocused = nullptr;
    MNU_CFocusable *byDefault = nullptr, *firstEnabled = nullptr;
    for (const auto &element : page->GetElements()) {
        MNU_CFocusable *focusable = AsFocusable(element.get());
        if (!focusable || !focusable->IsEnabled()) continue;
        if (!firstEnabled) firstEnabled = focusable;
        // A disabled default was already skipped above; the first enabled element then stands in
        // for it.
        if (focusable->IsDefaultFocus()) {
            byDefault = focusable;
            break;
        }
    }
    MNU_CFocusable *focus = byDefault ? byDefault : firstEnabled;
    if (!focus) return;
    for (const auto &element : page->GetElements()) {
        MNU_CFocusable *focusable = AsFocusable(element.get());
        if (focusable && focusable != focus && focusable->IsEnabled() && focusable->IsSelected()) focusable->Unfocus();
    }
    // Set before Focus(), so code that runs from there already finds the new element on the page.
    page->m_pFocused = focus;
    focus->Focus();
}

void MNU_CUtil::ResolveNeighbors(MNU_CPage *page) {
    for (const auto &element : page->GetElements()) {
        MNU_CFocusable *focusable = AsFocusable(element.get());
        if (!focusable) continue;
        auto *names = focusable->GetNeighborTags();
        MNU_ASSERT(names);
        for (int direction = 0; direction < MNU_DIRECTION_COUNT; ++direction) {
            const std::string &name = (*names)[direction];
            MNU_CElement *neighbor = name.empty() ? nullptr : FindElement(page, name.c_str());
            // An empty or unknown name, or one of an element that takes no focus, becomes null,
            // where MoveFocus stops.
            focusable->SetNeighbor(direction, neighbor ? AsFocusable(neighbor) : nullptr);
        }
        // Comes after the loop because name refers into these tags.
        focusable->ReleaseNeighborTags();
    }
}

MNU_CFocusable *MNU_CUtil::MoveFocus(MNU_CFocusable *focusable, int direction) {
    MNU_ASSERT(focusable);
    std::vector<MNU_CFocusable *> passed;
    MNU_CFocusable *next = focusable->GetNeighbor(direction);
    while (next && next != focusable && !next->IsEnabled()) {
        // Catches loops that miss the start: from A to disabled B, disabled C and back to B, B is
        // already in passed and A keeps the focus.
        if (std::find(passed.begin(), passed.end(), next) != passed.end()) return focusable;
        passed.push_back(next);
        next = next->GetNeighbor(direction);
    }
    if (!next || next == focusable) return focusable;
    focusable->Unfocus();
    next->Focus();
    return next;
}
