/*
 * Lays out, draws and drives a scrolling list: a header area, rows that all draw the same item
 * area, and a footer area. Layout turns the current item and the item count into three rectangles
 * and the first visible item; drawing, measuring, hit tests and the anchor call it first because
 * items can change in between. Input handlers record the pressed and hovered part, move the
 * current item and tell the focusable element, and RowState turns these into each row's look at
 * the next drawing.
 */
#include "menus/library/MNU_List.h"

#include "menus/library/MNU_Button.h"
#include "menus/library/MNU_DisplayStack.h"
#include "menus/library/MNU_Focusable.h"
#include "menus/library/MNU_Material.h"
#include "menus/library/MNU_Text.h"
#include "menus/library/MNU_Util.h"
#include "menus/library/MNU_Visitor.h"

#include <algorithm>

namespace {



MNU_Rect AreaRectAt(const MNU_CArea *area, MNU_Point at) {
    MNU_Rect r;
    area->GetBoundingRect(r);
    return {int16_t(r.left + at.x), int16_t(r.right + at.x), int16_t(r.top + at.y), int16_t(r.bottom + at.y)};
}

// Only the rectangle's size counts, along y when headerFooterPos is 0 and along x otherwise: from
// y = 100, a rectangle from 5 to 25 leads to 120.
void Advance(MNU_Point &at, const MNU_Rect &r, int headerFooterPos) {
    if (headerFooterPos == 0) at.y = int16_t(at.y + (r.bottom - r.top));
    else at.x = int16_t(at.x + (r.right - r.left));
}

// Centres the narrower of part and block across the layout axis on the other.
void Centre(MNU_Rect &part, MNU_Rect &block, int headerFooterPos) {
    const bool horizontal = headerFooterPos == 0;
    int16_t MNU_Rect::*lo = horizontal ? &MNU_Rect::left : &MNU_Rect::top;
    int16_t MNU_Rect::*hi = horizontal ? &MNU_Rect::right : &MNU_Rect::bottom;
    // A part from 0 to 40 against a block from 0 to 100 moves by 50 - 20 = 30, to 30 to 70. At
    // equal extents the block is chosen and the part stays put.
    MNU_Rect &moved = part.*hi - part.*lo < block.*hi - block.*lo ? part : block;
    const MNU_Rect &fixed = &moved == &part ? block : part;
    const int shift = (fixed.*lo + fixed.*hi) / 2 - (moved.*lo + moved.*hi) / 2;
    moved.*lo = int16_t(moved.*lo + shift);
    moved.*hi = int16_t(moved.*hi + shift);
}

} // namespace

void MNU_CList::Accept(MNU_CVisitor &visitor) { visitor.VisitList(*this); }

// Columns are matched to the item area's children by name, so a name is kept once: adding a known
// one returns its old index.
int MNU_CList::AddColumn(const char *szElementName) {
    MNU_ASSERT(szElementName);
    auto it = std::find(m_ColumnNames.begin(), m_ColumnNames.end(), szElementName);
    if (it != m_ColumnNames.end()) return int(it - m_ColumnNames.begin());
    m_ColumnNames.emplace_back(szElementName);
    return int(m_ColumnNames.size() - 1);
}

void MNU_CList::SetItemColumnText(int iItemIndex, int iColumnIndex, const std::u16string &text) {
    MNU_ASSERT(iItemIndex >= 0 && size_t(iItemIndex) < m_Items.size());
    MNU_ASSERT(iColumnIndex >= 0 && size_t(iColumnIndex) < m_ColumnNames.size());
    auto &columns = m_Items[size_t(iItemIndex)].m_Columns;
    // Columns may be added after items, so the cells grow here when needed; DrawItem asserts that
    // their number equals the number of column names.
    if (columns.size() < m_ColumnNames.size()) columns.resize(m_ColumnNames.size());
    columns[size_t(iColumnIndex)].text = text;
}

void MNU_CList::SetItemColumnLabel(int iItemIndex, int iColumnIndex, const char16_t *szLabel) {
    MNU_ASSERT(szLabel);
    SetItemColumnText(iItemIndex, iColumnIndex, szLabel);
}

void MNU_CList::Clear() {
    m_Items.clear();
    m_iCurrentItem = kNone;
}

void MNU_CList::Layout() const {
    const int count = int(m_Items.size());
    MNU_Point at = m_pState->GetPosition();
    m_HeaderRect = m_HeaderLink.m_pArea ? AreaRectAt(m_HeaderLink.m_pArea, at) : MNU_Rect{at.x, at.x, at.y, at.y};
    Advance(at, m_HeaderRect, m_iHeaderFooterPos);
    if (MNU_CArea *item = m_ItemLink.m_pArea) {
        const int rows = count <= m_iButtonCount ? count : m_iButtonCount;
        int first = m_metrics.m_iFirstItem;
        if (HasFlag(E_CENTRED)) {
            // With 12 items, 5 rows and current item 10, 10 - 2 = 8 would run past the last item,
            // so first drops to 12 - 5 = 7.
            first = m_iCurrentItem - rows / 2;
            if (first < 0) first = 0;
            else if (first + rows > count) first = count - rows;
        } else if (m_iCurrentItem < first) {
            first = m_iCurrentItem;
        } else if (m_iCurrentItem >= first + rows) {
            // Scrolls just far enough: with 5 rows from item 3, current item 8 makes first 4, and
            // items 4 to 8 show.
            first = m_iCurrentItem - rows + 1;
        }
        // Items may have gone since the last layout; no current item keeps the top.
        first = std::max(0, std::min(first, count - rows));
        m_metrics.m_iDrawCount = rows;
        m_metrics.m_iFirstItem = first;
        MNU_Rect r = AreaRectAt(item, at);
        Advance(at, r, m_iHeaderFooterPos);
        r.bottom = int16_t(r.top + (r.bottom - r.top) * m_iButtonCount);
        m_ItemsRect = r;
    } else {
        m_metrics.m_iDrawCount = 0;
        m_metrics.m_iFirstItem = 0;
        m_ItemsRect = {at.x, at.x, at.y, at.y};
    }
    m_FooterRect = m_FooterLink.m_pArea ? AreaRectAt(m_FooterLink.m_pArea, at) : MNU_Rect{at.x, at.x, at.y, at.y};
    // Centre moves whichever is narrower, so a wide header or footer can shift the item block
    // itself.
    Centre(m_FooterRect, m_ItemsRect, m_iHeaderFooterPos);
    Centre(m_HeaderRect, m_ItemsRect, m_iHeaderFooterPos);
}

void MNU_CList::GetRect(MNU_Rect &rect) const {
    Layout();
    rect = m_HeaderRect;
    for (const MNU_Rect &r : {m_ItemsRect, m_FooterRect}) MNU_MergeRect(rect, r);
}

// Pressed beats over, and over beats selected. The current row looks selected only with
// E_SHOW_SELECTED, and without focus only if E_SELECTED_UNFOCUSED is set too.
int MNU_CList::RowState(int item) const {
    if (item == m_iPressed) return E_STATE_PRESSED;
    if (item == m_iOver) return E_STATE_OVER;
    if (item == m_iCurrentItem && HasFlag(E_SHOW_SELECTED) && (HasFlag(E_SELECTED_UNFOCUSED) || HasFlag(E_FOCUSED)))
        return E_STATE_SELECTED;
    return E_STATE_ENABLED;
}

void MNU_CList::DrawItem(int item, MNU_Point at) {
    MNU_CArea *area = m_ItemLink.m_pArea;
    // The rows share one item area, so its button state is set again before each row is drawn.
    if (MNU_CButton *button = MNU_AsButton(area)) button->GotoState(RowState(item), false);
    m_iDrawing = item;
    const MNU_ListItem &entry = m_Items[size_t(item)];
    MNU_DrawPushedAt(at, [&] {
        // The override points into the item's own string, so it is set just for this drawing and
        // nulled at the end.
        MNU_TextOverride = entry.label.c_str();
        if (m_ColumnNames.empty()) {
            area->Render();
        } else {
            MNU_ASSERT(m_ColumnNames.size() == entry.m_Columns.size());
            // With columns the children are drawn one by one instead of through the area: those
            // named like a column get their cell's text and material, the others are drawn with
            // the item's label in force.
            for (const auto &child : area->GetElements()) {
                auto column = std::find(m_ColumnNames.begin(), m_ColumnNames.end(), child->GetName());
                if (column == m_ColumnNames.end()) {
                    child->Render();
                    continue;
                }
                const MNU_ListColumn &cell = entry.m_Columns[size_t(column - m_ColumnNames.begin())];
                MNU_TextOverride = cell.text.c_str();
                MNU_MaterialOverride = cell.material;
                child->Render();
                MNU_MaterialOverride = nullptr;
                MNU_TextOverride = entry.label.c_str();
            }
        }
        MNU_TextOverride = nullptr;
    });
    m_iDrawing = kNone;
}

void MNU_CList::Render() {
    Layout();
    const int count = int(m_Items.size());
    if (MNU_CArea *header = m_HeaderLink.m_pArea) {
        // The header steps back, so it is disabled on the first item; the footer below mirrors
        // this on the last.
        int state = m_iCurrentItem == 0 || count == 0 ? E_STATE_DISABLED
                    : m_iPressed == kHeader           ? E_STATE_PRESSED
                    : m_iOver == kHeader              ? E_STATE_OVER
                                                      : E_STATE_ENABLED;
        if (MNU_CButton *button = MNU_AsButton(header)) button->GotoState(state, false);
        MNU_DrawPushedAt({m_HeaderRect.left, m_HeaderRect.top}, [header] { header->Render(); });
    }
    if (MNU_CArea *item = m_ItemLink.m_pArea) {
        MNU_Rect r;
        item->GetBoundingRect(r);
        const int height = r.bottom - r.top;
        for (int row = 0; row < m_metrics.m_iDrawCount; ++row)
            DrawItem(m_metrics.m_iFirstItem + row, {m_ItemsRect.left, int16_t(m_ItemsRect.top + row * height)});
    }
    if (MNU_CArea *footer = m_FooterLink.m_pArea) {
        int state = count == 0 || m_iCurrentItem == count - 1 ? E_STATE_DISABLED
                    : m_iPressed == kFooter                   ? E_STATE_PRESSED
                    : m_iOver == kFooter                      ? E_STATE_OVER
                                                              : E_STATE_ENABLED;
        if (MNU_CButton *button = MNU_AsButton(footer)) button->GotoState(state, false);
        MNU_DrawPushedAt({m_FooterRect.left, m_FooterRect.top}, [footer] { footer->Render(); });
    }
}

// Previous, Next, First and Last answer whether the current item moved; OnKeyDown passes the focus
// to a neighbour when Previous or Next answers false.
bool MNU_CList::Previous() {
    if (m_Items.empty() || m_iCurrentItem == 0) return false;
    --m_iCurrentItem;
    return true;
}
bool MNU_CList::Next() {
    if (m_Items.empty() || m_iCurrentItem + 1 == int(m_Items.size())) return false;
    ++m_iCurrentItem;
    return true;
}
bool MNU_CList::First() {
    if (m_Items.empty() || m_iCurrentItem == 0) return false;
    m_iCurrentItem = 0;
    return true;
}
bool MNU_CList::Last() {
    if (m_Items.empty() || m_iCurrentItem + 1 == int(m_Items.size())) return false;
    m_iCurrentItem = int(m_Items.size()) - 1;
    return true;
}

// Uses the rectangles of the last Layout, so callers lay out first. The result is an item index,
// not a row, and is kNone in the block's empty rows.
int MNU_CList::ItemHit(MNU_Point point) const {
    MNU_CArea *item = m_ItemLink.m_pArea;
    if (!item || !MNU_RectContains(m_ItemsRect, point)) return kNone;
    MNU_Rect r;
    item->GetBoundingRect(r);
    const int height = r.bottom - r.top;
    for (int row = 0; row < m_metrics.m_iDrawCount; ++row) {
        const int top = m_ItemsRect.top + row * height;
        // Both ends count, so a point on the border of two rows belongs to the upper one: with
        // height 20 from 100, y = 120 hits row 0.
        if (point.y >= top && point.y <= top + height) {
            MNU_ASSERT(size_t(m_metrics.m_iFirstItem + row) < m_Items.size());
            return m_metrics.m_iFirstItem + row;
        }
    }
    return kNone;
}

int MNU_CList::HitTest(MNU_Point point) const {
    Layout();
    // On the first item the header is drawn disabled and is not hit, so the point goes on to the
    // other tests.
    if (m_HeaderLink.m_pArea && MNU_RectContains(m_HeaderRect, point) && m_iCurrentItem != 0) return kHeader;
    if (m_FooterLink.m_pArea && MNU_RectContains(m_FooterRect, point) && m_iCurrentItem != int(m_Items.size()) - 1)
        return kFooter;
    return ItemHit(point);
}

bool MNU_CList::OnKeyDown(MNU_CElement *element, const MNU_KeyEvent &key) {
    MNU_CWidget::OnKeyDown(element, key);
    if (!HasFlag(E_INTERACTIVE)) return true;
    MNU_CFocusable *focusable = MNU_FocusableOf(element);
    bool moved = false;
    switch (key.code) {
    case 35: moved = Last(); break;
    case 36: moved = First(); break;
    case 37: MNU_CUtil::MoveFocus(focusable, E_DIR_LEFT); break;
    case 38:
        // The focus moves up only when there is no earlier item to step to; code 40 does the same
        // downwards.
        if (!(moved = Previous())) MNU_CUtil::MoveFocus(focusable, E_DIR_UP);
        break;
    case 39: MNU_CUtil::MoveFocus(focusable, E_DIR_RIGHT); break;
    case 40:
        if (!(moved = Next())) MNU_CUtil::MoveFocus(focusable, E_DIR_DOWN);
        break;
    default: break;
    }
    if (moved) {
        // The element may already have the focus; calling Focus again lets handlers hear of the
        // new current item. A leftover press or hover would hide that item's selected look, so
        // both are cleared.
        focusable->Focus();
        m_iPressed = m_iOver = kNone;
    }
    return false;
}

bool MNU_CList::OnKeyUp(MNU_CElement *element, const MNU_KeyEvent &key) {
    MNU_CWidget::OnKeyUp(element, key);
    if (!HasFlag(E_INTERACTIVE)) return true;
    if (key.code == 13 || key.code == 128) MNU_FocusableOf(element)->Activate();
    else if (key.code == 27 || key.code == 129 || key.code == 133) MNU_FocusableOf(element)->Cancel();
    else return false;
    m_iPressed = m_iOver = kNone;
    return true;
}

bool MNU_CList::OnMouseDown(MNU_CElement *element, const MNU_MouseEvent &mouse) {
    MNU_CWidget::OnMouseDown(element, mouse);
    if (!HasFlag(E_INTERACTIVE)) return true;
    m_iPressed = m_iOver = HitTest({mouse.x, mouse.y});
    return false;
}

bool MNU_CList::OnMouseMove(MNU_CElement *element, const MNU_MouseEvent &mouse) {
    MNU_CWidget::OnMouseMove(element, mouse);
    if (!HasFlag(E_INTERACTIVE)) return true;
    m_iOver = HitTest({mouse.x, mouse.y});
    // Sliding off the pressed part cancels the press; coming back with the button held does not
    // restore it.
    if (m_iOver != m_iPressed) m_iPressed = kNone;
    return false;
}

bool MNU_CList::OnMouseUp(MNU_CElement *element, const MNU_MouseEvent &mouse) {
    MNU_CWidget::OnMouseUp(element, mouse);
    if (!HasFlag(E_INTERACTIVE)) return true;
    MNU_CFocusable *focusable = MNU_FocusableOf(element);
    const MNU_Point point{mouse.x, mouse.y};
    Layout();
    if (MNU_RectContains(m_HeaderRect, point) && m_iPressed == kHeader) {
        if (Previous()) focusable->Focus();
    } else if (MNU_RectContains(m_FooterRect, point) && m_iPressed == kFooter) {
        if (Next()) focusable->Focus();
    } else {
        const int hit = ItemHit(point);
        if (hit != kNone && hit == m_iPressed) {
            // The item becomes current before Activate, so handlers asked there find the new
            // choice.
            m_iCurrentItem = hit;
            focusable->Focus();
        }
        focusable->Activate();
    }
    m_iPressed = kNone;
    return false;
}

bool MNU_CList::OnMouseLeave(MNU_CElement *element) {
    MNU_CWidget::OnMouseLeave(element);
    if (HasFlag(E_INTERACTIVE)) m_iPressed = m_iOver = kNone;
    return !HasFlag(E_INTERACTIVE);
}

// The focusable calls this after changing its bits, so IsSelected already holds the new value that
// RowState will use.
void MNU_CList::OnStateChanged(MNU_CElement *element) { SetFlag(E_FOCUSED, MNU_FocusableOf(element)->IsSelected()); }

void MNU_CList::GetAnchor(MNU_Point &point) const {
    Layout();
    const int row = m_iCurrentItem - m_metrics.m_iFirstItem;
    // Without an item area, a current item or a drawn row for it, the base widget chooses the
    // anchor.
    if (!m_ItemLink.m_pArea || m_iCurrentItem < 0 || row >= m_metrics.m_iDrawCount) return MNU_CWidget::GetAnchor(point);
    MNU_Rect r;
    m_ItemLink.m_pArea->GetBoundingRect(r);
    const int height = r.bottom - r.top;
    const int top = m_ItemsRect.top + row * height;
    point.x = int16_t(m_ItemsRect.left + (r.right - r.left) / 2);
    // Three quarters down the row: top 100 and height 20 give 115.
    point.y = int16_t(top + height - height / 4);
}
