// The in-game menu manager: the one owner of every in-game menu object the
// scripts build at run time (pages, conditions, actions, items, fades and
// display elements, each in a handle table whose freed indexes are reused),
// the stack of open pages (32 at most) and six message slots of four texts
// and a background each. Slot 4 interrupts: its message shows over the
// current one, whose page is closed meanwhile and comes back when it closes.
// The scripts reach it through the OVL_ functions; every object they create
// carries their owner key and goes with it (OVL_RemoveOwnerElements; key 0
// removes everything). Handles are checked: a bad one is refused with a
// logged line. Main thread only.
#pragma once

#include <cstdint>

#include "menus/ingame/CGameMenuAction.h"
#include "menus/ingame/CGameMenuElement.h"
#include "menus/ingame/CGameMenuFade.h"
#include "menus/ingame/CGameMenuPage.h"

constexpr int OVL_C_Tables = 7;
constexpr int OVL_C_TablePages = 0, OVL_C_TableConditions = 1, OVL_C_TableActions = 2, OVL_C_TableSpare = 3,
              OVL_C_TableItems = 4, OVL_C_TableFades = 5, OVL_C_TableElements = 6;
constexpr int OVL_C_StackSize = 32;
constexpr int OVL_C_Slots = 6;
constexpr int OVL_C_NoSlot = 6;
constexpr int OVL_C_InterruptSlot = 4;
constexpr int OVL_C_SlotParts = 5; // title, three texts, background
constexpr uint32_t OVL_C_FlagInterrupt = 0x10;

class CGameMenuManager : public OVL_Allocated {
public:
    static CGameMenuManager *Create();
    // Steps the top page and the running fades; true while a page is open.
    bool Update();
    // Keeps the answer (the current or the interrupting message's) and closes the message.
    void AnswerMessage(CGameMenuPage *page, int value);
    void LayoutSlot(int slot);

    // The page stack.
    CGameMenuPage *Top() const { return m_pageCount ? m_pageStack[m_pageCount - 1] : nullptr; }
    bool Push(CGameMenuPage *page); // false (logged) when 32 are open
    void Pop();
    void ClearStack() { m_pageCount = 0; }
    bool InterruptOverCurrent() const;
    bool InterruptShown() const { return (m_flags & OVL_C_FlagInterrupt) != 0; }

    // Checked lookups: null, with a logged line, for a handle that names no
    // live object of the table (or no page of the kind).
    CGameMenuPage *Page(int handle, const char *caller) const;
    CGameMenuListPage *ListPage(int handle, const char *caller) const;
    CGameMenuGridPage *GridPage(int handle, const char *caller) const;
    CGameMenuCondition *Condition(int handle, const char *caller) const;
    CGameMenuAction *Action(int handle, const char *caller) const;
    CGameMenuItem *Item(int handle, const char *caller) const;
    CGameMenuFade *Fade(int handle, const char *caller) const;
    CGameMenuElement *Element(int handle, const char *caller) const;

    OVL_Array<CGameMenuPage *> m_pages;
    OVL_Array<CGameMenuCondition *> m_conditions;
    OVL_Array<CGameMenuAction *> m_actions;
    OVL_Array<CGameMenuObject *> m_spare;
    OVL_Array<CGameMenuItem *> m_items;
    OVL_Array<CGameMenuFade *> m_fades;
    OVL_Array<CGameMenuElement *> m_elements;
    CGameMenuPage *m_pageStack[OVL_C_StackSize] = {};
    int32_t m_pageCount = 0;
    OVL_FadeList m_runningFades;
    CGameMenuPage *m_slotPage[OVL_C_Slots] = {};
    CGameMenuElementPart *m_slotTexts[OVL_C_Slots][OVL_C_SlotParts] = {};
    uint16_t m_slotPanelId[OVL_C_Slots] = {};
    uint16_t m_messageCounter = 0;
    int32_t m_flags = 0;
    int32_t m_currentSlot = OVL_C_NoSlot;
    uint16_t m_currentMessageId = 0;
    uint16_t m_interruptMessageId = 0;
    int32_t m_currentAnswer = 0;
    int32_t m_interruptAnswer = 0;
    // The menu clock: started by the first FADE_StepAll, read once per step.
    OVL_Stopwatch m_clock;
    uint64_t m_clockNow = 0;

    // Flags, message ids, slot pages, texts and panels cleared (the current slot stays).
    void ResetMessages();
};

// The manager; null before CGameMenuManager::Create and after OVL_Destroy.
extern CGameMenuManager *g_pGameMenuManager;
void OVL_Destroy();

void OVL_RemoveOwnerElements(int32_t owner);
uint16_t OVL_ShowMessage(const char *title, int slot, int defaultItem, const char *text2, const char *text3,
                         const char *text4);
int OVL_CloseMessage();
bool OVL_IsOverlayMessageShown();
void OVL_SetSlotPage(int slot, int page);
int OVL_QueryFrontEndState();
int OVL_GetSelectedItem(int32_t owner, int page);

// Handles: -1 when the manager does not exist or the arguments are refused.
int OVL_AllocHandle(int table);
int OVL_CreatePage(int32_t owner);
int OVL_CreateListPage(int32_t owner);
int OVL_CreateGridPage(int32_t owner, int columns, int rows);
// Name map: OVL_CreateElement = OVL_CreateItem (a display element), OVL_CreateSequence = OVL_CreateElement.
int OVL_CreateItem(int32_t owner);
int OVL_CreateElement(int32_t owner);
// Times in seconds; kinds other than 0 (alpha) and 1 (highlight) are refused.
int OVL_CreateFade(int32_t owner, int kind, int from, int to, float duration, float delay, float end);
int OVL_CreateButtonCondition(int32_t owner, int pad, int button);
// The press condition the interface scripts create.
inline constexpr auto &OVL_CreatePressCondition = OVL_CreateButtonCondition;
// Name map: OVL_CreateReleaseCondition = OVL_CreateButtonReleaseCondition.
int OVL_CreateButtonReleaseCondition(int32_t owner, int pad, int button);
int OVL_CreateStickCondition(int32_t owner, int pad, int stick, int direction);
// Name map: OVL_CreateCombinedAction = OVL_CreateActionList.
int OVL_CreateActionList(int32_t owner, int action1, int action2);
int OVL_CreateSelectItemAction(int32_t owner, int item);
int OVL_CreateNavigateAction(int32_t owner);
// next page -1: none.
int OVL_CreateClosePageAction(int32_t owner, int mode, int nextPage, int value);
int OVL_CreateOpenPageAction(int32_t owner, int page, int reset, int kind);
int OVL_CreateMessageAction(int32_t owner, const uint8_t message[OVL_C_MessageBytes]);
int OVL_CreateSoundAction(int32_t owner, int group, int soundEvent);
int OVL_CreateAnswerAction(int32_t owner, int value);
