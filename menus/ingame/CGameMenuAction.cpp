/*
 * Tests pad input and turns it into operations on menu pages. Evaluate stores a result and a
 * trigger in the condition, and the Run methods read those stored values through IsReady instead
 * of polling the pad, so Evaluate has to come before Run for new input to count. A list action
 * hands its own conditions to a navigate child, which takes its directions from them.
 */
#include "menus/ingame/CGameMenuAction.h"

#include <cmath>
#include <cstring>

#include "menus/ingame/CGameMenuManager.h"
#include "menus/ingame/CGameMenuPage.h"
#include "sdk/INOut/INOjoystick.h"
#include "sdk/MATHs/MATHvector.h"

namespace {

constexpr float kStickThreshold = 0.3f;
constexpr uint64_t kFirstRepeatMs = 300;
constexpr uint64_t kRepeatMs = 50;

// The two diagonals cut the stick plane into four sectors, and a tie belongs to up or down: (0.5,
// 0.5) is up and not right. At (0, 0) up and down would both hold, so the caller applies the
// threshold first.
bool StickHolds(int direction, float x, float y) {
    switch (direction) {
    case 0: return y >= std::fabs(x);
    case 1: return y <= -std::fabs(x);
    case 2: return x < -std::fabs(y);
    case 3: return x > std::fabs(y);
    default: return false;
    }
}

} // namespace

bool CGameMenuButtonCondition::Evaluate() {
    m_trigger = 1;
    m_result = INO_IsButtonJustPressed(m_pad, m_button);
    return m_result && m_trigger;
}

bool CGameMenuButtonReleaseCondition::Evaluate() {
    m_trigger = 1;
    m_result = INO_IsButtonJustReleased(m_pad, m_button);
    return m_result && m_trigger;
}

// Needs regular calls, since the last result and the stopwatch carry the hold from one call to the
// next. It fires at most once a call and restarts the wait there: called every 16 ms, it repeats
// after 304 ms and then every 64 ms.
bool CGameMenuStickCondition::Evaluate() {
    const int32_t previous = m_result;
    m_result = 0;
    MATH_tdst_Vector stick{};
    INO_ReadStick(m_pad, &stick, m_stick);
    if (std::sqrt(stick.x * stick.x + stick.y * stick.y + stick.z * stick.z) >= kStickThreshold)
        m_result = StickHolds(m_direction, stick.x, stick.y);
    if (m_result && !previous) {
        m_trigger = 1;
        m_repeating = 0;
        m_stopwatch.Restart();
    } else if (m_result) {
        const uint64_t wait = m_repeating ? kRepeatMs : kFirstRepeatMs;
        if (m_stopwatch.GetTicks() / OVL_TicksPerMillisecond() >= wait) {
            m_trigger = 1;
            m_repeating = 1;
            m_stopwatch.Restart();
        } else {
            m_trigger = 0;
        }
    } else {
        m_trigger = 0;
        m_repeating = 0;
        m_stopwatch.Clear();
    }
    return m_result && m_trigger;
}

bool CGameMenuAction::IsReady() const {
    if (m_conditions.empty()) return true;
    for (const CGameMenuCondition *condition : m_conditions)
        if (condition->m_result && condition->m_trigger) return true;
    return false;
}

void CGameMenuActionList::Run(CGameMenuPage *page) {
    if (!IsReady()) return;
    for (CGameMenuAction *action : m_actions) {
        if (action->GetKind() == 2)
            action->RunWith(page, m_conditions);
        else
            action->Run(page);
    }
}

void CGameMenuSelectItemAction::Run(CGameMenuPage *page) {
    if (IsReady()) page->Select(m_item);
}

void CGameMenuNavigateAction::Run(CGameMenuPage *page) { RunWith(page, m_conditions); }

// Readiness comes from this action's own conditions, directions from the list passed in, so a
// navigate child without conditions still moves by those of its parent list.
void CGameMenuNavigateAction::RunWith(CGameMenuPage *page, const OVL_ConditionList &conditions) {
    if (!IsReady()) return;
    for (CGameMenuCondition *condition : conditions)
        if (condition->GetKind() == 1) page->Navigate(static_cast<CGameMenuStickCondition *>(condition)->m_direction);
}

void CGameMenuClosePageAction::Run(CGameMenuPage *page) {
    if (IsReady()) page->Close(m_mode, m_target, m_value);
}

void CGameMenuOpenPageAction::Run(CGameMenuPage *) {
    if (IsReady() && m_page) m_page->Open(m_reset, m_kind, nullptr);
}

CGameMenuMessageAction::CGameMenuMessageAction(int32_t owner, const uint8_t message[OVL_C_MessageBytes])
    : CGameMenuAction(owner) {
    std::memcpy(m_message, message, OVL_C_MessageBytes);
}

void CGameMenuMessageAction::Run(CGameMenuPage *) {
    if (!IsReady()) return;
    // The owner word is resolved at each run, not when the action is built.
    OVL_PostMessage(OVL_ResolveOwner(m_owner), m_message);
}

void CGameMenuSoundAction::Run(CGameMenuPage *) {
    if (!IsReady() || !OVL_gst_Links.pfnb_SoundOn || !OVL_gst_Links.pfnb_SoundOn()) return;
    // Owner 0 plays on no object; an owner word naming no live object plays nothing.
    OBJ_tdst_GameObject *owner = OVL_ResolveOwner(m_owner);
    if ((owner || !m_owner) && OVL_gst_Links.pfnv_PlaySound) OVL_gst_Links.pfnv_PlaySound(owner, m_group, m_event);
}

void CGameMenuAnswerAction::Run(CGameMenuPage *page) {
    if (IsReady() && g_pGameMenuManager) g_pGameMenuManager->AnswerMessage(page, m_value);
}
