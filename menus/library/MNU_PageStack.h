// The pages on screen. Rows are pushed and closed; an exclusive row starts a
// new displayed group: the pages below the topmost exclusive row are neither
// updated nor drawn nor given input. Non-exclusive pages are drawn over their
// group and take all input while on top. The stack owns no page (pages belong
// to their packages); the engine binding owns the stack.
#pragma once

#include "menus/library/MNU_Page.h"

#include <vector>

class MNU_CPageStack {
public:
    MNU_CPageStack(bool notifyPages, bool animatePages)
        : m_bNotifyPages(notifyPages), m_bAnimatePages(animatePages) {}

    void Push(MNU_CPage *page, bool exclusive);
    void Close(bool all);
    MNU_CPage *GetTopPage(bool firstDisplayed) const;
    int GetPageCount() const { return int(m_Rows.size()); }
    // Whether some row shows the page.
    bool Holds(const MNU_CPage *page) const;
    void Update(float dt);
    void Render();

    void OnKeyDown(const MNU_KeyEvent &key);
    void OnKeyUp(const MNU_KeyEvent &key);
    void OnMouseDown(const MNU_MouseEvent &mouse);
    void OnMouseUp(const MNU_MouseEvent &mouse);
    void OnDoubleClick(const MNU_MouseEvent &mouse);
    void OnMouseMove(const MNU_MouseEvent &mouse);
    void SetCursorPosition(MNU_Point point);
    MNU_Point GetCursorPosition() const { return m_Cursor; }

private:
    struct Row {
        MNU_CPage *page;
        bool exclusive;
    };

    MNU_CPage *Top() const { return m_Rows.empty() ? nullptr : m_Rows.back().page; }
    int TopmostExclusive() const;
    void HoverAtCursor();
    template <class Call>
    void ToFocused(Call call);

    std::vector<Row> m_Rows;
    int m_iFirstDisplayed = 0;
    bool m_bNotifyPages;
    bool m_bAnimatePages;
    MNU_Point m_Cursor;
};
