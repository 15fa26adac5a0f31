/*
 * Lets several widgets show one linked area, each at its own position. The template has a single
 * timeline, so a button instance records the time of its own state in OnStateChanged and puts it
 * back before it draws or measures. The input handlers pass pressing, hovering and activation to
 * the element's focusable, whose state number in turn selects the template frame.
 */
#include "menus/library/MNU_AreaInstance.h"

#include "menus/library/MNU_Button.h"
#include "menus/library/MNU_DisplayStack.h"
#include "menus/library/MNU_Focusable.h"
#include "menus/library/MNU_Material.h"
#include "menus/library/MNU_Text.h"
#include "menus/library/MNU_Util.h"
#include "menus/library/MNU_Visitor.h"

#include <algorithm>

void MNU_CAreaInstance::Accept(MNU_CVisitor &visitor) { visitor.VisitAreaInstance(*this); }

void MNU_CAreaInstance::Render() {
    if (MNU_CArea *area = m_Link.m_pArea) MNU_DrawPushed(*m_pState, [area] { area->Render(); });
}

void MNU_CAreaInstance::MoveRect(MNU_Rect &rect) const {
    MNU_Point at = m_pState->GetPosition();
    rect.left = int16_t(rect.left + at.x);
    rect.right = int16_t(rect.right + at.x);
    rect.top = int16_t(rect.top + at.y);
    rect.bottom = int16_t(rect.bottom + at.y);
}

void MNU_CAreaInstance::GetRect(MNU_Rect &rect) const {
    rect = MNU_Rect{};
    // Without a linked area the result is the freshly reset rectangle, not moved to the instance's
    // position.
    if (!m_Link.m_pArea) return;
    m_Link.m_pArea->GetBoundingRect(rect);
    MoveRect(rect);
}

void MNU_CAreaInstance::Update(float time) {
    // Firing is on, so keyframe actions inside the linked area run as the holder's time drives it.
    if (m_bSynchronized && m_Link.m_pArea) m_Link.m_pArea->SetTime(time, true);
}

void MNU_CButtonInstance::Accept(MNU_CVisitor &visitor) { visitor.VisitButtonInstance(*this); }

template <class Call>
void MNU_CButtonInstance::ForEachTemplateElement(Call call) const {
    // The linked area is used without a test, so callers must check m_pArea first. The overrides
    // are shared globals: they are set afresh for each element and cleared after the call, so one
    // element's label or material does not reach whatever is drawn next.
    for (const auto &element : m_Link.m_pArea->GetElements()) {
        // A label stored under the element's name wins over m_Label, even when it is empty; an
        // empty m_Label becomes a null override. The pointers refer to strings owned by this
        // instance, so call must not change the labels.
        auto label = m_ElementLabels.find(element->GetName());
        if (label != m_ElementLabels.end()) MNU_TextOverride = label->second.c_str();
        else MNU_TextOverride = m_Label.empty() ? nullptr : m_Label.c_str();
        auto material = m_ElementMaterials.find(element->GetName());
        MNU_MaterialOverride = material != m_ElementMaterials.end() ? material->second : m_pMaterial;
        call(*element);
        MNU_TextOverride = nullptr;
        MNU_MaterialOverride = nullptr;
    }
}

void MNU_CButtonInstance::Render() {
    MNU_CArea *area = m_Link.m_pArea;
    if (!area) return;
    // Another instance may have moved the shared template since the last draw. Firing is off
    // because drawing happens repeatedly and must not run the state's actions again.
    area->SetTime(m_fSavedTime, false);
    MNU_DrawPushed(*m_pState, [this] { ForEachTemplateElement([](MNU_CElement &element) { element.Render(); }); });
}

void MNU_CButtonInstance::GetRect(MNU_Rect &rect) const {
    MNU_CArea *area = m_Link.m_pArea;
    if (!area) return;
    area->SetTime(m_fSavedTime, false);
    rect = MNU_Rect{};
    // Measures under the same overrides as drawing, so that the rectangle belongs to this
    // instance's labels and materials.
    ForEachTemplateElement([&rect](MNU_CElement &element) {
        MNU_Rect r;
        element.GetWidget()->GetRect(r);
        MNU_MergeRect(rect, r);
    });
    MoveRect(rect);
}

void MNU_CButtonInstance::OnStateChanged(MNU_CElement *element) {
    MNU_CFocusable *focusable = MNU_FocusableOf(element);
    MNU_CButton *button = MNU_AsButton(m_Link.m_pArea);
    if (!button) return;
    // Checked states follow the five focus states, so 7 becomes 2 on a button with five timings,
    // while a check box with ten keeps 7.
    int state = focusable->GetState();
    // A checkable linked to a plain button shows the unchecked look of its state.
    if (state >= button->GetStateCount()) state -= int(MNU_CFocusable::NB_STATES);
    // This is where the state's actions fire, once per change. The time is read back afterwards
    // rather than computed, since a fired jump may have moved the template to another frame.
    button->GotoState(state, true);
    m_fSavedTime = button->GetTime();
}

bool MNU_CButtonInstance::OnKeyDown(MNU_CElement *element, const MNU_KeyEvent &key) {
    MNU_CWidget::OnKeyDown(element, key);
    if (!m_bReactsToInput) return true;
    static constexpr int kDirections[] = {E_DIR_LEFT, E_DIR_UP, E_DIR_RIGHT, E_DIR_DOWN};
    // The table order matches the arrow key codes: 38 gives index 1, which is up.
    if (key.code >= 37 && key.code <= 40) MNU_CUtil::MoveFocus(MNU_FocusableOf(element), kDirections[key.code - 37]);
    return false;
}

bool MNU_CButtonInstance::OnKeyUp(MNU_CElement *element, const MNU_KeyEvent &key) {
    MNU_CWidget::OnKeyUp(element, key);
    if (!m_bReactsToInput) return true;
    // Activation waits for the key's release; pressing it down does nothing here beyond the base
    // handler.
    if (key.code == 13 || key.code == 128) MNU_FocusableOf(element)->Activate();
    else if (key.code == 27 || key.code == 129 || key.code == 133) MNU_FocusableOf(element)->Cancel();
    return false;
}

bool MNU_CButtonInstance::OnMouseDown(MNU_CElement *element, const MNU_MouseEvent &mouse) {
    MNU_CWidget::OnMouseDown(element, mouse);
    if (!m_bReactsToInput) return true;
    MNU_FocusableOf(element)->SetPressed(true);
    return false;
}

bool MNU_CButtonInstance::OnMouseUp(MNU_CElement *element, const MNU_MouseEvent &mouse) {
    MNU_CWidget::OnMouseUp(element, mouse);
    if (!m_bReactsToInput) return true;
    MNU_CFocusable *focusable = MNU_FocusableOf(element);
    // The pressed flag is cleared before activation, so whatever Activate sets off already sees
    // the button released.
    focusable->SetPressed(false);
    focusable->Activate();
    return false;
}

bool MNU_CButtonInstance::OnMouseEnter(MNU_CElement *element) {
    MNU_CWidget::OnMouseEnter(element);
    if (!m_bReactsToInput) return true;
    MNU_FocusableOf(element)->SetOver(true);
    return false;
}

bool MNU_CButtonInstance::OnMouseLeave(MNU_CElement *element) {
    MNU_CWidget::OnMouseLeave(element);
    if (!m_bReactsToInput) return true;
    MNU_CFocusable *focusable = MNU_FocusableOf(element);
    focusable->SetOver(false);
    // Pressed is cleared along with over, so a button does not stay pressed after the pointer has
    // been dragged off it.
    focusable->SetPressed(false);
    return false;
}

void MNU_CCheckBoxInstance::Accept(MNU_CVisitor &visitor) { visitor.VisitCheckBoxInstance(*this); }

void MNU_CRadioButtonInstance::Accept(MNU_CVisitor &visitor) { visitor.VisitRadioButtonInstance(*this); }
