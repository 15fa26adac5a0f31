/*
 * Holds the state bits of a focusable element and tells its widget and handlers about changes. The
 * pressed, selected and over setters go through ChangeBit, which informs the widget alone; Focus
 * and Unfocus write the selected bit directly, then inform the widget and after it the handlers.
 * The key and mouse notifications leave the bits alone and only pass the event to the handlers.
 */
#include "menus/library/MNU_Focusable.h"

#include "menus/library/MNU_Visitor.h"

// The names live in an allocation of their own so that ReleaseNeighborTags can free all 16
// strings; GetNeighborTags gives null after that.
MNU_CFocusable::MNU_CFocusable(MNU_CWidget *widget)
    : MNU_CElement(widget), m_NeighborTags(std::make_unique<std::array<std::string, kNeighborTagCount>>()) {}

void MNU_CFocusable::Accept(MNU_CVisitor &visitor) { visitor.VisitFocusable(*this); }

// The order of the tests is the priority: flags 26 (enabled 2, selected 8, over 16) give
// E_STATE_OVER, not E_STATE_SELECTED.
int MNU_CFocusable::GetState() const {
    if (!IsEnabled()) return E_STATE_DISABLED;
    if (IsPressed()) return E_STATE_PRESSED;
    if (IsOver()) return E_STATE_OVER;
    if (IsSelected()) return E_STATE_SELECTED;
    return E_STATE_ENABLED;
}

void MNU_CFocusable::SetBit(uint8_t bit, bool on) { m_Flags = on ? uint8_t(m_Flags | bit) : uint8_t(m_Flags & ~bit); }

void MNU_CFocusable::SetEnabled(bool on) {
    if (IsEnabled() == on) return;
    SetBit(kEnabled, on);
    // Selected stays set, so flags 14 (enabled, pressed, selected) become 8.
    if (!on) SetBit(kPressed | kOver, false);
    GetWidget()->OnStateChanged(this);
}

void MNU_CFocusable::ChangeBit(uint8_t bit, bool on) {
    // A disabled element refuses clearing as well as setting, and an unchanged bit is not reported
    // to the widget.
    if (bool(m_Flags & bit) == on || !IsEnabled()) return;
    SetBit(bit, on);
    GetWidget()->OnStateChanged(this);
}

void MNU_CFocusable::SetPressed(bool on) { ChangeBit(kPressed, on); }
void MNU_CFocusable::SetSelected(bool on) { ChangeBit(kSelected, on); }
void MNU_CFocusable::SetOver(bool on) { ChangeBit(kOver, on); }

void MNU_CFocusable::Focus() {
    if (!IsEnabled()) return;
    SetBit(kSelected, true);
    GetWidget()->OnStateChanged(this);
    NotifyFocusGained();
}

// Unlike Focus this also runs on a disabled element, which keeps its selected bit when disabled
// and must still be able to lose it.
void MNU_CFocusable::Unfocus() {
    SetBit(kSelected, false);
    GetWidget()->OnStateChanged(this);
    NotifyFocusLost();
}

void MNU_CFocusable::Activate() {
    if (IsEnabled()) NotifyActivate();
}

void MNU_CFocusable::Cancel() {
    if (IsEnabled()) NotifyCancel();
}

// This hides MNU_CElement::AddHandler, and the two lists are separate: drawing handlers are added
// through the base class.
void MNU_CFocusable::AddHandler(MNU_CFocusableHandler *handler) {
    MNU_ASSERT(handler);
    m_Handlers.push_back(handler);
}

template <class Call>
bool MNU_CFocusable::Notify(Call call) {
    return MNU_NotifyHandlers(m_Handlers, call);
}

bool MNU_CFocusable::NotifyFocusGained() {
    return Notify([this](MNU_CFocusableHandler &h) { return h.OnFocusGained(this); });
}
bool MNU_CFocusable::NotifyFocusLost() {
    return Notify([this](MNU_CFocusableHandler &h) { return h.OnFocusLost(this); });
}
bool MNU_CFocusable::NotifyActivate() {
    return Notify([this](MNU_CFocusableHandler &h) { return h.OnActivate(this); });
}
bool MNU_CFocusable::NotifyCancel() {
    return Notify([this](MNU_CFocusableHandler &h) { return h.OnCancel(this); });
}
bool MNU_CFocusable::NotifyKeyDown(const MNU_KeyEvent &key) {
    return Notify([&](MNU_CFocusableHandler &h) { return h.OnKeyDown(this, key); });
}
bool MNU_CFocusable::NotifyKeyUp(const MNU_KeyEvent &key) {
    return Notify([&](MNU_CFocusableHandler &h) { return h.OnKeyUp(this, key); });
}
bool MNU_CFocusable::NotifyMouseDown(const MNU_MouseEvent &mouse) {
    return Notify([&](MNU_CFocusableHandler &h) { return h.OnMouseDown(this, mouse); });
}
bool MNU_CFocusable::NotifyMouseUp(const MNU_MouseEvent &mouse) {
    return Notify([&](MNU_CFocusableHandler &h) { return h.OnMouseUp(this, mouse); });
}
bool MNU_CFocusable::NotifyDoubleClick(const MNU_MouseEvent &mouse) {
    return Notify([&](MNU_CFocusableHandler &h) { return h.OnDoubleClick(this, mouse); });
}
bool MNU_CFocusable::NotifyMouseMove(const MNU_MouseEvent &mouse) {
    return Notify([&](MNU_CFocusableHandler &h) { return h.OnMouseMove(this, mouse); });
}
bool MNU_CFocusable::NotifyMouseEnter() {
    return Notify([this](MNU_CFocusableHandler &h) { return h.OnMouseEnter(this); });
}
bool MNU_CFocusable::NotifyMouseLeave() {
    return Notify([this](MNU_CFocusableHandler &h) { return h.OnMouseLeave(this); });
}
