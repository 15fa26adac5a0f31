/*
 * Turns a state number into a position on the template's timeline. The state indexes m_Timings,
 * which the constructors fill with default frames that SetTiming can replace.
 */
#include "menus/library/MNU_Button.h"

#include "menus/library/MNU_Checkable.h"
#include "menus/library/MNU_Visitor.h"

MNU_CButton::MNU_CButton() : m_Timings{0, 10, 20, 30, 40} {
    MNU_ASSERT(m_Timings.size() == MNU_CFocusable::NB_STATES);
}

void MNU_CButton::Accept(MNU_CVisitor &visitor) { visitor.VisitButton(*this); }

void MNU_CButton::GotoState(int iStateIndex, bool fire) {
    MNU_ASSERT(iStateIndex >= 0 && size_t(iStateIndex) < m_Timings.size());
    // With the default timings, state 3 leads to frame 30, converted with the area's own frame
    // length.
    SetTime(MNU_FrameTime(m_Timings[size_t(iStateIndex)], GetMsPerFrame()), fire);
}

MNU_CCheckBox::MNU_CCheckBox() {
    // The base constructor has already added five frames, so these land at indexes 5 to 9, the
    // checked states.
    for (int32_t frame : {50, 60, 70, 80, 90}) m_Timings.push_back(frame);
    MNU_ASSERT(m_Timings.size() == MNU_CCheckable::NB_STATES);
}

void MNU_CCheckBox::Accept(MNU_CVisitor &visitor) { visitor.VisitCheckBox(*this); }

MNU_CButton *MNU_AsButton(MNU_CArea *area) {
    // The type test is what makes the cast below valid.
    if (!area || (area->GetType() != E_AREA_BUTTON && area->GetType() != E_AREA_CHECKBOX)) return nullptr;
    return static_cast<MNU_CButton *>(area);
}
