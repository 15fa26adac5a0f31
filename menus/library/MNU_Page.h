// A page: the area the page stack shows, with the per-page input state (the
// focused element, the one under the pointer, the pressed one and the one
// that captured the mouse; all focusable children), the page handlers that
// hear it entered, left, covered, uncovered and updated, and a stack of mouse
// cursors of which the last is drawn at the pointer.
#pragma once

#include "menus/library/MNU_Area.h"
#include "menus/library/MNU_Focusable.h"

#include <vector>

class MNU_CPage;

class MNU_CPageHandler {
public:
    virtual ~MNU_CPageHandler() = default;
    virtual bool OnEnter(MNU_CPage *) { return false; }
    virtual bool OnLeave(MNU_CPage *) { return false; }
    virtual bool OnCovered(MNU_CPage *, MNU_CPage * /*newPage*/) { return false; }
    virtual bool OnUncovered(MNU_CPage *, MNU_CPage * /*removedPage*/) { return false; }
    virtual bool OnUpdate(MNU_CPage *, float /*dt*/) { return false; }

    bool m_bEnabled = true;
};

class MNU_CPage : public MNU_CArea {
public:
    void Accept(MNU_CVisitor &visitor) override;
    void Update(float dt) override;
    int GetType() const override { return E_AREA_PAGE; }

    void AddHandler(MNU_CPageHandler *handler);
    void AddFocusableHandler(MNU_CFocusableHandler *handler);
    void AddElementHandler(MNU_CElementHandler *handler);
    void PushCursor(MNU_CCursor *cursor, bool playing);
    MNU_CCursor *RemoveCursor();
    void RenderCursor(MNU_Point point);
    // The last focusable child whose rectangle holds the point, edges included.
    MNU_CFocusable *GetElementAt(MNU_Point point) const;
    // The captured element, else the one under the event's position.
    MNU_CFocusable *GetTarget(const MNU_MouseEvent &mouse) const;
    // The first selected focusable child becomes the focused element.
    void SyncFocus();
    void UpdateCapture(MNU_CFocusable *element);
    MNU_CFocusable *OnMouseDown(const MNU_MouseEvent &mouse);
    void OnMouseMove(const MNU_MouseEvent &mouse);

    void NotifyEnter();
    void NotifyLeave();
    void NotifyCovered(MNU_CPage *newPage);
    void NotifyUncovered(MNU_CPage *removedPage);

    MNU_CFocusable *m_pFocused = nullptr;
    MNU_CFocusable *m_pUnderPointer = nullptr;
    MNU_CFocusable *m_pPressed = nullptr;
    MNU_CFocusable *m_pCaptured = nullptr;

private:
    template <class Call>
    void ForEachFocusable(Call call) const;
    template <class Call>
    void Notify(Call call);

    std::vector<MNU_CPageHandler *> m_Handlers;
    std::vector<MNU_CCursor *> m_Cursors;
};
