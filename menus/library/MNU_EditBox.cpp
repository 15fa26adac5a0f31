/*
 * Edits a text in place and draws it with a caret through two linked areas. Focus changes arrive
 * in OnStateChanged, which starts or commits an edit; keys then change m_Text at m_Caret, and
 * Render hands the text to the field. m_Caret is an insertion index from 0 to the text's length,
 * so code that replaces the text must set it again.
 */
#include "menus/library/MNU_EditBox.h"

#include "menus/library/MNU_Button.h"
#include "menus/library/MNU_DisplayStack.h"
#include "menus/library/MNU_Focusable.h"
#include "menus/library/MNU_Text.h"
#include "menus/library/MNU_Util.h"
#include "menus/library/MNU_Visitor.h"

void MNU_CEditBox::Accept(MNU_CVisitor &visitor) { visitor.VisitEditBox(*this); }

void MNU_CEditBox::SetText(const std::u16string &text) {
    // With a limit of 5, a text of seven characters keeps its first five.
    m_Text = m_Limit > 0 && text.size() > size_t(m_Limit) ? text.substr(0, size_t(m_Limit)) : text;
    m_Caret = int16_t(m_Text.size());
}

void MNU_CEditBox::BeginEdit() {
    MNU_ASSERT(!m_isEditing);
    m_isEditing = 1;
    // Kept so that escape can bring the text back.
    m_SavedText = m_Text;
}

void MNU_CEditBox::EndEdit() {
    m_isEditing = 0;
    m_Caret = int16_t(m_Text.size());
}

MNU_CText *MNU_CEditBox::FieldText() const {
    if (!m_FieldLink.m_pArea) return nullptr;
    // The first TEXT element counts; the type test makes the cast valid.
    for (const auto &element : m_FieldLink.m_pArea->GetElements())
        if (element->GetWidget()->GetType() == E_TEXT) return static_cast<MNU_CText *>(element->GetWidget());
    return nullptr;
}

void MNU_CEditBox::GetRect(MNU_Rect &rect) const {
    rect = MNU_Rect{};
    if (!m_FieldLink.m_pArea) return;
    m_FieldLink.m_pArea->GetBoundingRect(rect);
    MNU_Point at = m_pState->GetPosition();
    rect = {int16_t(rect.left + at.x), int16_t(rect.right + at.x), int16_t(rect.top + at.y),
            int16_t(rect.bottom + at.y)};
}

void MNU_CEditBox::Update(float time) {
    // The incoming time is absolute, while the caret area's Update takes a step. If time goes from
    // 2.0 back to 0.5, no step is made, but 0.5 becomes the new reference, so 0.75 then advances
    // the caret by 0.25.
    if (m_CaretLink.m_pArea && time - m_fLastUpdate > 0) m_CaretLink.m_pArea->Update(time - m_fLastUpdate);
    m_fLastUpdate = time;
}

void MNU_CEditBox::OnStateChanged(MNU_CElement *element) {
    MNU_CFocusable *focusable = MNU_FocusableOf(element);
    if (MNU_CButton *field = MNU_AsButton(m_FieldLink.m_pArea)) {
        field->GotoState(focusable->GetState(), true);
        // Remembered because other widgets may share the field area; Render returns to this time.
        m_fFieldTime = field->GetTime();
    }
    if (MNU_CArea *caret = m_CaretLink.m_pArea) {
        caret->SetVisible(focusable->IsSelected(), false);
        caret->SetPlaying(focusable->IsSelected());
    }
    // m_isEditing separates a real change of focus from other state changes: hovering during an
    // edit must not begin it again and overwrite the saved text.
    if (focusable->IsSelected() && !m_isEditing) {
        BeginEdit();
    } else if (!focusable->IsSelected() && m_isEditing) {
        focusable->Activate();
        EndEdit();
    }
}

bool MNU_CEditBox::OnKeyDown(MNU_CElement *element, const MNU_KeyEvent &key) {
    MNU_CWidget::OnKeyDown(element, key);
    MNU_CFocusable *focusable = MNU_FocusableOf(element);
    const size_t caret = size_t(m_Caret);
    switch (key.code) {
    case 0:
        // Code 0 carries a typed character. At the limit it is dropped, yet the key still returns
        // true.
        if (m_Limit == 0 || m_Text.size() < size_t(m_Limit)) {
            m_Text.insert(caret, 1, char16_t(key.character));
            ++m_Caret;
        }
        return true;
    case 8:
        // The caret steps back first, so with the caret at 3 the character at index 2 is erased.
        if (m_Caret > 0) m_Text.erase(--m_Caret, 1);
        return true;
    case 127:
        if (caret < m_Text.size()) m_Text.erase(caret, 1);
        return true;
    case 35: m_Caret = int16_t(m_Text.size()); return true;
    case 36: m_Caret = 0; return true;
    case 37:
        if (m_Caret > 0) --m_Caret;
        return true;
    case 39:
        if (caret < m_Text.size()) ++m_Caret;
        return true;
    case 13:
        // The edit has to end before the focus moves; otherwise losing the selection would make
        // OnStateChanged activate a second time.
        focusable->Activate();
        EndEdit();
        MNU_CUtil::MoveFocus(focusable, E_DIR_DOWN);
        return true;
    case 27:
        focusable->Cancel();
        // The saved text goes back before EndEdit, which takes the caret position from the text's
        // length. Cancel runs earlier, while m_Text still holds the typed text.
        m_Text = m_SavedText;
        EndEdit();
        return true;
    case 38:
    case 40:
        // There is no Activate here, since OnStateChanged commits when the selection is lost
        // during an edit. If MoveFocus returns this same focusable, the edit goes on.
        if (MNU_CUtil::MoveFocus(focusable, key.code == 38 ? E_DIR_UP : E_DIR_DOWN) != focusable) EndEdit();
        return true;
    default: return false;
    }
}

void MNU_CEditBox::PlaceCaret(MNU_Point point) {
    MNU_CText *text = FieldText();
    if (!text || !text->GetFont()) return;
    const FNT_CFont *font = text->GetFont();
    const float s = text->GetScale();
    // The click measured from the start of the text line, after taking off the positions of the
    // text and the box and the line's offset.
    const float x = float(point.x - text->GetState()->GetPosition().x - m_pState->GetPosition().x -
                          text->GetLineOffset(m_Text.c_str()));
    const float w = float(font->GetCharWidth(u' '));
    // The end is the default, used when the click lies beyond the middle of the last character.
    m_Caret = int16_t(m_Text.size());
    if (x < -(w * s * 0.5f)) return;
    float before = 0;
    for (size_t i = 0; i < m_Text.size(); ++i) {
        const float width = float(font->GetCharWidth(m_Text[i]));
        // The caret goes before the first character whose middle lies right of the click. With
        // widths of 10, scale 1 and x at 14, the middles are 5 and 15, so the caret becomes 1.
        if (s * (width * 0.5f + before) > x) {
            m_Caret = int16_t(i);
            return;
        }
        before += width;
    }
}

bool MNU_CEditBox::OnMouseDown(MNU_CElement *element, const MNU_MouseEvent &mouse) {
    MNU_CWidget::OnMouseDown(element, mouse);
    PlaceCaret({mouse.x, mouse.y});
    return false;
}

bool MNU_CEditBox::OnMouseEnter(MNU_CElement *element) {
    MNU_CWidget::OnMouseEnter(element);
    MNU_FocusableOf(element)->SetOver(true);
    return false;
}

bool MNU_CEditBox::OnMouseLeave(MNU_CElement *element) {
    MNU_CWidget::OnMouseLeave(element);
    MNU_FocusableOf(element)->SetOver(false);
    return false;
}

void MNU_CEditBox::Render() {
    MNU_CArea *field = m_FieldLink.m_pArea;
    if (!field) return;
    // Restores this box's look without firing the state's actions on each draw.
    field->SetTime(m_fFieldTime, false);
    MNU_DrawPushed(*m_pState, [&] {
        // Set just for the field's drawing, then cleared so that other texts keep their own
        // content.
        MNU_TextOverride = m_Text.c_str();
        field->Render();
        MNU_TextOverride = nullptr;
    });
    MNU_CArea *caret = m_CaretLink.m_pArea;
    if (!caret) return;
    MNU_Point at = m_pState->GetPosition();
    if (MNU_CText *text = FieldText(); text && text->GetFont()) {
        const float s = text->GetScale();
        const std::u16string before = m_Text.substr(0, size_t(m_Caret));
        // The line offset depends on the whole text, the width on the part before the caret: at x
        // 100 with offset 0, a part 30 wide at scale 0.5 puts the caret at 115. Without a text or
        // font it stays at the box's position.
        at.x = int16_t(at.x + text->GetLineOffset(m_Text.c_str()) + MNU_TruncInt(s * float(text->GetFont()->GetTextWidth(before.c_str()))));
        at.y = int16_t(at.y + MNU_TruncInt(float(text->GetFont()->GetSize()) * s));
    }
    MNU_DrawPushedAt(at, [caret] { caret->Render(); });
}
