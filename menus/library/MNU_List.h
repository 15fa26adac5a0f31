// The list: items drawn one row each through the item area (a button area
// whose state shows pressed, over and selected rows), with optional columns
// (children of the item area named as columns show the column texts and
// materials) and header and footer areas that scroll back and forth. Layout
// places header, item block and footer from the list's position and keeps the
// current item visible; it runs before every drawing and hit test.
#pragma once

#include "menus/library/MNU_AreaLink.h"
#include "menus/library/MNU_Widget.h"

#include <string>
#include <vector>

class MNU_CMaterial;

struct MNU_ListColumn {
    std::u16string text;
    MNU_CMaterial *material = nullptr;
};

struct MNU_ListItem {
    std::u16string label;
    int value = 0; // the front end's own datum (a save slot, a profile)
    std::vector<MNU_ListColumn> m_Columns;
};

class MNU_CList : public MNU_CWidget {
public:
    static constexpr int kHeader = -2, kFooter = -3, kNone = -1;
    enum Flags : uint8_t { E_INTERACTIVE = 1, E_SHOW_SELECTED = 2, E_SELECTED_UNFOCUSED = 4, E_CENTRED = 8, E_FOCUSED = 16 };

    MNU_CList() : MNU_CWidget(new MNU_CState) {}
    void Accept(MNU_CVisitor &visitor) override;
    void Render() override;
    int GetType() const override { return 8; }
    void GetRect(MNU_Rect &rect) const override;
    bool OnKeyDown(MNU_CElement *element, const MNU_KeyEvent &key) override;
    bool OnKeyUp(MNU_CElement *element, const MNU_KeyEvent &key) override;
    bool OnMouseDown(MNU_CElement *element, const MNU_MouseEvent &mouse) override;
    bool OnMouseUp(MNU_CElement *element, const MNU_MouseEvent &mouse) override;
    bool OnMouseMove(MNU_CElement *element, const MNU_MouseEvent &mouse) override;
    bool OnMouseLeave(MNU_CElement *element) override;
    void OnStateChanged(MNU_CElement *element) override;
    void GetAnchor(MNU_Point &point) const override;
    std::vector<MNU_CAreaLink *> GetLinks() override { return {&m_ItemLink, &m_HeaderLink, &m_FooterLink}; }

    int AddColumn(const char *szElementName);
    void SetItemColumnText(int iItemIndex, int iColumnIndex, const std::u16string &text);
    void SetItemColumnLabel(int iItemIndex, int iColumnIndex, const char16_t *szLabel);
    void Clear();
    // The part under the point: an item index, kHeader, kFooter or kNone.
    int HitTest(MNU_Point point) const;
    void Layout() const;
    void SetFlag(uint8_t flag, bool on) { m_Flags = on ? uint8_t(m_Flags | flag) : uint8_t(m_Flags & ~flag); }
    bool HasFlag(uint8_t flag) const { return m_Flags & flag; }
    int GetFirstVisible() const { return m_metrics.m_iFirstItem; }
    int GetDrawCount() const { return m_metrics.m_iDrawCount; }
    const MNU_Rect &GetItemsRect() const { return m_ItemsRect; }

    MNU_CAreaLink m_ItemLink, m_HeaderLink, m_FooterLink;
    int m_iButtonCount = 1;
    int m_iCurrentItem = kNone;
    int m_iHeaderFooterPos = 0; // 0 top and bottom, 1 left and right
    std::vector<MNU_ListItem> m_Items;
    std::vector<std::string> m_ColumnNames;

private:
    bool Previous();
    bool Next();
    bool First();
    bool Last();
    int ItemHit(MNU_Point point) const;
    int RowState(int item) const;
    void DrawItem(int item, MNU_Point at);

    int m_iPressed = kNone;
    int m_iOver = kNone;
    uint8_t m_Flags = E_INTERACTIVE;
    mutable MNU_Rect m_HeaderRect, m_ItemsRect, m_FooterRect;
    mutable struct {
        int m_iDrawCount = 0;
        int m_iFirstItem = 0;
    } m_metrics;
    int m_iDrawing = kNone;
};
