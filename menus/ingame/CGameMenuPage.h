// In-game menu pages and their items. A page is one menu or message window:
// items (the selectable entries), fixed items (titles, backgrounds), actions
// run while it is open and four fade lists played as it opens, comes back,
// is covered by a child page and closes. Only the manager's top page is
// stepped each frame; it steps the pages under it that are still moving.
// A page showing a message (message id set) changes state at once, without
// fades. List pages scroll a list of strings under their item lines; grid
// pages move over a grid of item cells (row r, column c at r x columns + c).
//
// States: 0 closed, 1 opening, 2 open, 3 deactivating, 4 covered,
// 5 reactivating, 6 closing.
#pragma once

#include <cstdint>

#include "menus/ingame/CGameMenuFade.h"
#include "menus/ingame/CGameMenuObject.h"

class CGameMenuAction;
class CGameMenuElement;
class CGameMenuElementPart;

class CGameMenuItem : public CGameMenuObject {
public:
    using CGameMenuObject::CGameMenuObject;
    static constexpr int kFadeLists = 8;

    void AddAction(CGameMenuAction *action) { m_actions.push_back(action); }
    void AddFade(CGameMenuFade *fade, int list);
    void SetElementA(CGameMenuElement *element) { m_elementA = element; }
    void SetElementB(CGameMenuElement *element) { m_elementB = element; }
    void SetColour(uint32_t colour);
    CGameMenuElementPart *ElementPart(uint32_t index) const;
    uint16_t ElementEffectId() const;
    void SetHighlight(bool on, bool instant);
    CGameMenuElement *ShownElement() const { return m_elementA; }

    // Fade list i on the shown element.
    void StartFades(int list);
    // Shows A and hides B.
    void ShowElements();
    void HideElements();

    OVL_Array<CGameMenuAction *> m_actions;
    // 0 opening, 1 reactivating, 2 deactivating, 3 closing, 4 highlight on,
    // 5 highlight off, 6 look (restarted every frame), 7 never started.
    OVL_FadeList m_fadeLists[kFadeLists];
    CGameMenuElement *m_elementA = nullptr;
    CGameMenuElement *m_elementB = nullptr;
};

class CGameMenuPage : public CGameMenuObject {
public:
    using CGameMenuObject::CGameMenuObject;
    static constexpr int kFadeLists = 4;

    virtual void Open(int reset, int kind, CGameMenuPage *parent);
    virtual void Close(int mode, CGameMenuPage *target, int value);
    virtual void Select(CGameMenuItem *item);
    virtual void Navigate(int) {}
    virtual int GetKind() const { return 0; } // 0 plain, 1 grid, 2 list

    void AddAction(CGameMenuAction *action) { m_actions.push_back(action); }
    // List 0: a selectable item (the default one with makeDefault or when none
    // is yet); list 1: a fixed item.
    void AddItem(CGameMenuItem *item, int list, bool makeDefault);
    void AddFade(CGameMenuFade *fade, int list);
    void SetDefaultByIndex(int index);
    void Update();

    bool IsInstant() const { return m_messageId != 0; }

    OVL_Array<CGameMenuAction *> m_actions;
    OVL_Array<CGameMenuItem *> m_items;
    OVL_Array<CGameMenuItem *> m_fixedItems;
    // 0 opening, 1 reactivating, 2 deactivating, 3 closing.
    OVL_FadeList m_fadeLists[kFadeLists];
    int32_t m_state = 0;
    CGameMenuPage *m_parent = nullptr;
    CGameMenuItem *m_defaultItem = nullptr;
    CGameMenuItem *m_selectedItem = nullptr;
    CGameMenuPage *m_closeTarget = nullptr;
    int32_t m_closeMode = 0;
    int32_t m_closeValue = 1;
    uint16_t m_messageId = 0;

protected:
    void OpeningStep(bool allowFinish);
    void DeactivatingStep();
    void ReactivatingStep();
    void ClosingStep(bool allowFinish);
    void Deactivate();
    void Reactivate();

private:
    template <class F> void ForEachItem(F f) const;
    // Page fade list i on the shown elements of all items.
    void StartPageFades(int list);
    void RunLook();
};

class CGameMenuListPage : public CGameMenuPage {
public:
    using CGameMenuPage::CGameMenuPage;
    ~CGameMenuListPage() override;
    void Open(int reset, int kind, CGameMenuPage *parent) override;
    void Navigate(int direction) override;
    int GetKind() const override { return 2; }

    // The page keeps a copy of each string.
    void AddString(const char *string);
    void RemoveString(const char *string);
    void ClearList();
    const char *GetSelectedString() const;
    void Refresh();

    OVL_Array<char *> m_strings;
    uint32_t m_selectedNode = 0; // index in m_strings; its size when none
    CGameMenuItem *m_highlightLine = nullptr;
    int32_t m_selectedIndex = 0;
    int32_t m_highlightIndex = 0;
};

class CGameMenuGridPage : public CGameMenuPage {
public:
    CGameMenuGridPage(int32_t owner, int columns, int rows);
    void Open(int reset, int kind, CGameMenuPage *parent) override;
    void Navigate(int direction) override;
    int GetKind() const override { return 1; }

    // False (nothing added) when the cell is outside the grid.
    bool AddCell(CGameMenuItem *item, bool makeDefault, int column, int row);

    OVL_Array<CGameMenuItem *> m_cells;
    int32_t m_columns, m_rows;
    int32_t m_currentRow = 0, m_currentColumn = 0;
};
