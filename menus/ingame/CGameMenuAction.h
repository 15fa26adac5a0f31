// Actions and conditions. An action is what an open page, or the selected item
// of one, does every frame: select an item, move the selection, close or open
// a page, post a script message to its owner, play a sound on its owner,
// answer the shown message, or run a list of such actions. It runs when it is
// ready: always without conditions, else when one of its conditions has both
// its result and its trigger set. Conditions test pad 0: a button just pressed
// or released, or a stick held in a direction, firing at once, after 300 ms
// and then every 50 ms. Nothing evaluates conditions every frame: the front
// end carries the player's choices to the scripts, so actions with conditions
// stay idle (Evaluate is there for whoever drives them).
#pragma once

#include <cstdint>

#include "menus/ingame/CGameMenuObject.h"
#include "menus/ingame/OVL_Links.h"

class CGameMenuPage;
class CGameMenuItem;

class CGameMenuCondition : public OVL_Allocated {
public:
    explicit CGameMenuCondition(int32_t owner) : m_owner(owner) {}
    virtual ~CGameMenuCondition() = default;
    CGameMenuCondition(const CGameMenuCondition &) = delete;
    CGameMenuCondition &operator=(const CGameMenuCondition &) = delete;

    virtual bool Evaluate() = 0;
    virtual int GetKind() = 0; // 0 button press, 1 stick, 2 button release

    int32_t m_owner;
    int32_t m_result = 0;
    int32_t m_trigger = 0;
};

class CGameMenuButtonCondition : public CGameMenuCondition {
public:
    CGameMenuButtonCondition(int32_t owner, int pad, int button) : CGameMenuCondition(owner), m_pad(pad), m_button(button) {}
    bool Evaluate() override;
    int GetKind() override { return 0; }
    int32_t m_pad, m_button;
};

class CGameMenuButtonReleaseCondition : public CGameMenuButtonCondition {
public:
    using CGameMenuButtonCondition::CGameMenuButtonCondition;
    bool Evaluate() override;
    int GetKind() override { return 2; }
};

class CGameMenuStickCondition : public CGameMenuCondition {
public:
    CGameMenuStickCondition(int32_t owner, int pad, int stick, int direction)
        : CGameMenuCondition(owner), m_pad(pad), m_stick(stick), m_direction(direction) {}
    bool Evaluate() override;
    int GetKind() override { return 1; }
    int32_t m_pad, m_stick, m_direction; // 0 up, 1 down, 2 left, 3 right
    OVL_Stopwatch m_stopwatch;
    int32_t m_repeating = 0;
};

using OVL_ConditionList = OVL_Array<CGameMenuCondition *>;

class CGameMenuAction : public CGameMenuObject {
public:
    using CGameMenuObject::CGameMenuObject;
    virtual void Run(CGameMenuPage *page) = 0;
    virtual void AddAction(CGameMenuAction *) {}
    virtual int GetKind() { return 0; } // 2 for the navigate action
    virtual void RunWith(CGameMenuPage *, const OVL_ConditionList &) {}

    void AddCondition(CGameMenuCondition *condition) { m_conditions.push_back(condition); }
    bool IsReady() const;

    OVL_ConditionList m_conditions; // not owned
};

class CGameMenuActionList : public CGameMenuAction {
public:
    using CGameMenuAction::CGameMenuAction;
    void Run(CGameMenuPage *page) override;
    void AddAction(CGameMenuAction *action) override { m_actions.push_back(action); }
    OVL_Array<CGameMenuAction *> m_actions; // not owned
};

class CGameMenuSelectItemAction : public CGameMenuAction {
public:
    CGameMenuSelectItemAction(int32_t owner, CGameMenuItem *item) : CGameMenuAction(owner), m_item(item) {}
    void Run(CGameMenuPage *page) override;
    CGameMenuItem *m_item;
};

class CGameMenuNavigateAction : public CGameMenuAction {
public:
    using CGameMenuAction::CGameMenuAction;
    void Run(CGameMenuPage *page) override;
    int GetKind() override { return 2; }
    // The page navigates in the direction of every stick condition of the list.
    void RunWith(CGameMenuPage *page, const OVL_ConditionList &conditions) override;
};

class CGameMenuClosePageAction : public CGameMenuAction {
public:
    CGameMenuClosePageAction(int32_t owner, int mode, CGameMenuPage *target, int value)
        : CGameMenuAction(owner), m_mode(mode), m_target(target), m_value(value) {}
    void Run(CGameMenuPage *page) override;
    int32_t m_mode;
    CGameMenuPage *m_target;
    int32_t m_value;
};

class CGameMenuOpenPageAction : public CGameMenuAction {
public:
    CGameMenuOpenPageAction(int32_t owner, CGameMenuPage *page, int reset, int kind)
        : CGameMenuAction(owner), m_page(page), m_reset(reset), m_kind(kind) {}
    void Run(CGameMenuPage *page) override;
    CGameMenuPage *m_page;
    int32_t m_reset, m_kind;
};

class CGameMenuMessageAction : public CGameMenuAction {
public:
    CGameMenuMessageAction(int32_t owner, const uint8_t message[OVL_C_MessageBytes]);
    void Run(CGameMenuPage *page) override;
    uint8_t m_message[OVL_C_MessageBytes];
};

class CGameMenuSoundAction : public CGameMenuAction {
public:
    CGameMenuSoundAction(int32_t owner, int group, int soundEvent)
        : CGameMenuAction(owner), m_group(group), m_event(soundEvent) {}
    void Run(CGameMenuPage *page) override;
    int32_t m_group, m_event;
};

class CGameMenuAnswerAction : public CGameMenuAction {
public:
    CGameMenuAnswerAction(int32_t owner, int value) : CGameMenuAction(owner), m_value(value) {}
    void Run(CGameMenuPage *page) override;
    int32_t m_value;
};
