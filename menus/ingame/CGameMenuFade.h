// Fades: a display element's alpha (kind 0) or highlight level (kind 1) moved
// from one byte to another after a delay, over a duration, held just short of
// the target until an end time. Pages and items start lists of them at their
// transitions; the manager keeps the running ones and FADE_StepAll steps them
// once a frame on the menu clock. Times are menu-clock ticks kept in 64 bits,
// so long fades at high counter rates neither overflow nor wrap.
#pragma once

#include <cstdint>

#include "menus/ingame/CGameMenuObject.h"

class CGameMenuElement;
class CGameMenuFade;

using OVL_FadeList = OVL_Array<CGameMenuFade *>;

class CGameMenuFade : public CGameMenuObject {
public:
    using CGameMenuObject::CGameMenuObject;
    virtual void Start();
    virtual void Stop();
    virtual void StopQuiet();
    virtual void Step() {}
    bool IsRunning() const { return m_state == 2; }
    bool IsActive() const { return m_state != 0; }

    void SetTimes(uint64_t duration, uint64_t delay, uint64_t end);
    void AddElement(CGameMenuElement *element);
    void ClearElements() { m_elements.clear(); }
    // 0 before the delay, the share of the duration, 0.9999999 until end, then 1.
    double Progress(uint64_t now) const;

    int32_t m_state = 0; // 0 stopped, 1 started, 2 running
    uint64_t m_duration = 0;
    uint64_t m_delay = 0;
    uint64_t m_end = 0;
    uint64_t m_startTime = 0;
    OVL_Array<CGameMenuElement *> m_elements;
    uint8_t m_from = 0;
    uint8_t m_to = 0;
};

class CGameMenuValueFade : public CGameMenuFade {
public:
    CGameMenuValueFade(int32_t owner, uint8_t from, uint8_t to);
    void Start() override;
    void Stop() override;
    void Step() override;
    virtual void Apply(CGameMenuElement *element, uint8_t value) = 0;

private:
    void ApplyAll(uint8_t value);
};

class CGameMenuAlphaFade : public CGameMenuValueFade {
public:
    using CGameMenuValueFade::CGameMenuValueFade;
    void Apply(CGameMenuElement *element, uint8_t value) override;
};

class CGameMenuHighlightFade : public CGameMenuValueFade {
public:
    using CGameMenuValueFade::CGameMenuValueFade;
    void Apply(CGameMenuElement *element, uint8_t value) override;
};

// Each fade of the list acts on the element alone (none: on nothing) and starts.
void FADE_StartOnElement(const OVL_FadeList &list, CGameMenuElement *element);
bool FADE_AnyActive(const OVL_FadeList &list);
void FADE_StopAllQuiet(const OVL_FadeList &list);
// Reads the menu clock (starting it on first use) and steps every running fade, newest first.
void FADE_StepAll();
