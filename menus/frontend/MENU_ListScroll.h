// Auto-scroll of a front-end list: holding the list's header or footer
// button with the left mouse button, or the up or down key on the list,
// moves the selection by one row after 0.4 s and then every 0.15 s; and a
// changed selection plays the hover sound. The pages forward their list's
// events and their frame step here. The hold timing alone serves the
// control page's action window.
#pragma once

#include "menus/library/MNU_Object.h"

class MNU_CElement;
class MNU_CFocusable;
class MNU_CList;

// Held scrolling: one step 0.4 s after the hold began, then one every 0.15 s.
struct MENU_HoldRepeat {
    bool m_bRepeating = false;
    float m_fTimer = 0;

    void Start() {
        m_bRepeating = false;
        m_fTimer = 0;
    }
    // True when a step is due after dt more seconds of holding.
    bool Step(float dt);
};

struct MENU_ListScroll {
    MNU_CElement *m_pList = nullptr;
    bool m_bMouse = false;
    bool m_bKey = false;
    bool m_bUp = false;
    bool m_bSynthetic = false;
    MENU_HoldRepeat m_Repeat;
    int m_iLastRow = 0;

    void Attach(MNU_CElement *list) { m_pList = list; }
    void Stop() { m_bMouse = m_bKey = false; }
    MNU_CList *List() const;
    // The selected row; -1 without a list or a selection.
    int SelectedRow() const;

    void OnMouseDown(MNU_CFocusable *element, const MNU_MouseEvent &mouse);
    void OnMouseMove(MNU_CFocusable *element, const MNU_MouseEvent &mouse);
    void OnMouseUp(const MNU_MouseEvent &mouse);
    void OnMouseLeave() { m_bMouse = false; }
    // The hover sound for every element but the list.
    void OnMouseEnter(MNU_CFocusable *element);
    void OnKeyDown(MNU_CFocusable *element, const MNU_KeyEvent &key);
    void OnKeyUp(MNU_CFocusable *element, const MNU_KeyEvent &key);
    void Update(float dt);
};
