/*
 * Moves the alpha or highlight level of elements from one value to another over time. Start puts a
 * fade on the manager's running list, FADE_StepAll steps that list, and a finished fade takes
 * itself off. State 0 is stopped, 1 started and 2 moving. All timing rests on the clock reading
 * FADE_StepAll stores in the manager, which Start also takes as its start time.
 */
#include "menus/ingame/CGameMenuFade.h"

#include <algorithm>

#include "menus/ingame/CGameMenuElement.h"
#include "menus/ingame/CGameMenuManager.h"

namespace {

// Step ends a fade at 1.0, so the hold must stay below it. Going from 0 to 255 it gives 254 until
// Stop writes 255.
constexpr double kHold = 0.9999999; // the value just short of the target

} // namespace

void CGameMenuFade::SetTimes(uint64_t duration, uint64_t delay, uint64_t end) {
    m_duration = duration;
    m_delay = delay;
    m_end = end;
}

void CGameMenuFade::AddElement(CGameMenuElement *element) {
    if (element) m_elements.push_back(element);
}

void CGameMenuFade::Start() {
    if (m_state != 0) return;
    m_state = 1;
    CGameMenuManager *manager = g_pGameMenuManager;
    m_startTime = manager ? manager->m_clockNow : 0;
    if (manager) manager->m_runningFades.push_back(this);
}

void CGameMenuFade::Stop() { CGameMenuFade::StopQuiet(); }

// Leaves the elements at their last value, where the value fade's Stop applies the target.
void CGameMenuFade::StopQuiet() {
    if (m_state == 0) return;
    m_state = 0;
    if (g_pGameMenuManager) OVL_RemoveFirst(g_pGameMenuManager->m_runningFades, this);
}

// The end time counts from the end of the delay. With delay 100, duration 200 and end 300, the
// share is 0.5 at 200, holds from 300 and is 1 at 400.
double CGameMenuFade::Progress(uint64_t now) const {
    const uint64_t t = now - m_startTime;
    if (t <= m_delay) return 0.0;
    const uint64_t moved = t - m_delay;
    // Within the duration the share stays below the end, even where the
    // division rounds up at processor-counter rates.
    if (moved < m_duration) return std::min(double(moved) / double(m_duration), kHold);
    if (moved < m_end) return kHold;
    return 1.0;
}

CGameMenuValueFade::CGameMenuValueFade(int32_t owner, uint8_t from, uint8_t to) : CGameMenuFade(owner) {
    m_from = from;
    m_to = to;
}

void CGameMenuValueFade::ApplyAll(uint8_t value) {
    for (CGameMenuElement *element : m_elements) Apply(element, value);
}

void CGameMenuValueFade::Start() {
    // Checked before the base does the same, or a running fade would jump back to its first value.
    if (m_state != 0) return;
    CGameMenuFade::Start();
    ApplyAll(m_from);
}

void CGameMenuValueFade::Stop() {
    if (m_state == 0) return;
    CGameMenuFade::Stop();
    ApplyAll(m_to);
}

void CGameMenuValueFade::Step() {
    if (m_state == 1) {
        // The first step only changes state, so the starting value lasts until the next one.
        m_state = 2;
        return;
    }
    if (m_state != 2) return;
    const double p = Progress(g_pGameMenuManager ? g_pGameMenuManager->m_clockNow : m_startTime);
    if (p >= 1.0) {
        Stop();
        return;
    }
    ApplyAll(uint8_t((1.0 - p) * double(m_from) + p * double(m_to)));
}

void CGameMenuAlphaFade::Apply(CGameMenuElement *element, uint8_t value) { element->SetAlpha(value); }

void CGameMenuHighlightFade::Apply(CGameMenuElement *element, uint8_t value) { element->SetHighlightLevel(value); }

void FADE_StartOnElement(const OVL_FadeList &list, CGameMenuElement *element) {
    for (CGameMenuFade *fade : list) {
        fade->ClearElements();
        // A fade already running takes the new element but keeps its old start time, as Start then
        // returns early.
        fade->AddElement(element);
        fade->Start();
    }
}

bool FADE_AnyActive(const OVL_FadeList &list) {
    for (const CGameMenuFade *fade : list)
        if (fade->IsActive()) return true;
    return false;
}

// Must not be given the manager's running list, which StopQuiet changes during the walk.
void FADE_StopAllQuiet(const OVL_FadeList &list) {
    for (CGameMenuFade *fade : list) fade->StopQuiet();
}

void FADE_StepAll() {
    CGameMenuManager *manager = g_pGameMenuManager;
    if (!manager) return;
    manager->m_clock.Start();
    manager->m_clockNow = manager->m_clock.GetTicks();
    OVL_FadeList &running = manager->m_runningFades;
    // A fade that stops takes itself out; the walk goes on below it.
    for (size_t i = running.size(); i-- > 0;)
        if (i < running.size()) running[i]->Step();
}
