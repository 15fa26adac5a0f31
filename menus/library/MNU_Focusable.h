// A focusable element: an element that can hold the keyboard focus, with its
// state bits (default focus, enabled, pressed, selected, over), its four
// keyboard neighbours and the handlers through which the front end hears
// about focus changes and input. Handlers are asked from the last added to
// the first until one answers true.
#pragma once

#include "menus/library/MNU_Element.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class MNU_CFocusable;

enum MNU_Direction { E_DIR_UP, E_DIR_DOWN, E_DIR_LEFT, E_DIR_RIGHT, MNU_DIRECTION_COUNT };
enum MNU_FocusableState { E_STATE_ENABLED, E_STATE_PRESSED, E_STATE_DISABLED, E_STATE_SELECTED, E_STATE_OVER };

class MNU_CFocusableHandler {
public:
    virtual ~MNU_CFocusableHandler() = default;
    virtual bool OnFocusGained(MNU_CFocusable *) { return false; }
    virtual bool OnFocusLost(MNU_CFocusable *) { return false; }
    virtual bool OnActivate(MNU_CFocusable *) { return false; }
    virtual bool OnCancel(MNU_CFocusable *) { return false; }
    virtual bool OnKeyDown(MNU_CFocusable *, const MNU_KeyEvent &) { return false; }
    virtual bool OnKeyUp(MNU_CFocusable *, const MNU_KeyEvent &) { return false; }
    virtual bool OnMouseDown(MNU_CFocusable *, const MNU_MouseEvent &) { return false; }
    virtual bool OnMouseUp(MNU_CFocusable *, const MNU_MouseEvent &) { return false; }
    virtual bool OnDoubleClick(MNU_CFocusable *, const MNU_MouseEvent &) { return false; }
    virtual bool OnMouseMove(MNU_CFocusable *, const MNU_MouseEvent &) { return false; }
    virtual bool OnMouseEnter(MNU_CFocusable *) { return false; }
    virtual bool OnMouseLeave(MNU_CFocusable *) { return false; }

    bool m_bEnabled = true;
};

class MNU_CFocusable : public MNU_CElement {
public:
    static constexpr int kNeighborTagCount = 16; // only the first four, one per direction, are used

    explicit MNU_CFocusable(MNU_CWidget *widget);
    void Accept(MNU_CVisitor &visitor) override;
    virtual int GetState() const;
    virtual void Focus();
    virtual void Unfocus();
    virtual void Activate();
    virtual void Cancel();

    void SetEnabled(bool on);
    void SetPressed(bool on);
    void SetSelected(bool on);
    void SetOver(bool on);
    void SetDefaultFocus(bool on) { SetBit(kDefault, on); }
    bool IsDefaultFocus() const { return m_Flags & kDefault; }
    bool IsEnabled() const { return m_Flags & kEnabled; }
    bool IsPressed() const { return m_Flags & kPressed; }
    bool IsSelected() const { return m_Flags & kSelected; }
    bool IsOver() const { return m_Flags & kOver; }

    // The neighbours' names as the package gives them, until they are resolved.
    std::array<std::string, kNeighborTagCount> *GetNeighborTags() const { return m_NeighborTags.get(); }
    void ReleaseNeighborTags() { m_NeighborTags.reset(); }
    MNU_CFocusable *GetNeighbor(int direction) const { return m_Neighbors[direction]; }
    void SetNeighbor(int direction, MNU_CFocusable *neighbor) { m_Neighbors[direction] = neighbor; }

    void AddHandler(MNU_CFocusableHandler *handler);
    bool NotifyFocusGained();
    bool NotifyFocusLost();
    bool NotifyActivate();
    bool NotifyCancel();
    bool NotifyKeyDown(const MNU_KeyEvent &key);
    bool NotifyKeyUp(const MNU_KeyEvent &key);
    bool NotifyMouseDown(const MNU_MouseEvent &mouse);
    bool NotifyMouseUp(const MNU_MouseEvent &mouse);
    bool NotifyDoubleClick(const MNU_MouseEvent &mouse);
    bool NotifyMouseMove(const MNU_MouseEvent &mouse);
    bool NotifyMouseEnter();
    bool NotifyMouseLeave();

private:
    static constexpr uint8_t kDefault = 1, kEnabled = 2, kPressed = 4, kSelected = 8, kOver = 16;

    void SetBit(uint8_t bit, bool on);
    void ChangeBit(uint8_t bit, bool on); // enabled elements only, then the widget hears
    template <class Call>
    bool Notify(Call call);

    std::unique_ptr<std::array<std::string, kNeighborTagCount>> m_NeighborTags;
    MNU_CFocusable *m_Neighbors[MNU_DIRECTION_COUNT] = {};
    uint8_t m_Flags = kEnabled;
    std::vector<MNU_CFocusableHandler *> m_Handlers;
};
