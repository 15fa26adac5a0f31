/*
 * Adds a checked flag to a focusable, which changes both its state number and what activation
 * does. Activate sets the flag through the virtual SetChecked, which tells the widget, and then
 * notifies; a radio button also clears its group on the way.
 */
#include "menus/library/MNU_Checkable.h"

#include "menus/library/MNU_Util.h"
#include "menus/library/MNU_Visitor.h"

#include <algorithm>
#include <vector>

void MNU_CCheckable::Accept(MNU_CVisitor &visitor) { visitor.VisitCheckable(*this); }

int MNU_CCheckable::GetState() const {
    if (!m_bChecked) return MNU_CFocusable::GetState();
    // The order of the tests sets the priority: a checked element that is both pressed and hovered
    // shows the pressed look, and a disabled one ignores the rest.
    if (!IsEnabled()) return E_STATE_CHKDISABLED;
    if (IsPressed()) return E_STATE_CHKPRESSED;
    if (IsOver()) return E_STATE_CHKOVER;
    if (IsSelected()) return E_STATE_CHKSELECTED;
    return E_STATE_CHKENABLED;
}

void MNU_CCheckable::SetChecked(bool checked) {
    // An unchanged flag stops here, so the widget is not told and does not fire its state's
    // actions again.
    if (checked == m_bChecked) return;
    m_bChecked = checked;
    GetWidget()->OnStateChanged(this);
}

void MNU_CCheckable::Activate() {
    if (!IsEnabled()) return;
    SetChecked(!IsChecked());
    // Comes after the flag has changed, so listeners read the new value.
    NotifyActivate();
}

void MNU_CRadioCheckable::Accept(MNU_CVisitor &visitor) { visitor.VisitRadioCheckable(*this); }

void MNU_CRadioCheckable::Activate() {
    // A checked radio button cannot be switched off by activating it, and no repeated notification
    // is sent.
    if (!IsEnabled() || IsChecked()) return;
    SetChecked(true);
    NotifyActivate();
}

void MNU_CRadioCheckable::SetChecked(bool checked) {
    if (checked) UncheckGroup();
    MNU_CCheckable::SetChecked(checked);
}

// Depth first through the neighbours UP, DOWN, LEFT, RIGHT; the walk keeps
// its own stack, so a long chain of radio buttons cannot exhaust the thread's.
void MNU_CRadioCheckable::UncheckGroup() {
    // Listing this button as seen keeps the walk from unchecking it and ends loops of neighbour
    // links.
    std::vector<MNU_CFocusable *> seen{this};
    std::vector<std::pair<MNU_CFocusable *, int>> path{{this, 0}};
    while (!path.empty()) {
        auto &[from, direction] = path.back();
        if (direction == MNU_DIRECTION_COUNT) {
            path.pop_back();
            continue;
        }
        // The direction advances before the push below, so the walk resumes at the next neighbour
        // on return. Both references point into path and must not be used after emplace_back,
        // which may move its storage.
        MNU_CFocusable *next = from->GetNeighbor(direction++);
        // A neighbour that is not a radio button ends that branch, so radio buttons behind it are
        // not reached through it.
        if (!next || !MNU_CUtil::IsRadioButton(next) || std::find(seen.begin(), seen.end(), next) != seen.end())
            continue;
        auto *radio = dynamic_cast<MNU_CCheckable *>(next);
        if (!radio) continue;
        radio->MNU_CCheckable::SetChecked(false);
        seen.push_back(next);
        path.emplace_back(next, 0);
    }
}
