// Button and check-box templates: areas whose timeline holds one frame per
// visual state (5 focus states for a button, 5 more checked ones for a check
// box). Instances jump the shared template to the frame of their state.
#pragma once

#include "menus/library/MNU_Area.h"

#include <vector>

class MNU_CButton : public MNU_CArea {
public:
    MNU_CButton();
    void Accept(MNU_CVisitor &visitor) override;
    int GetType() const override { return E_AREA_BUTTON; }

    // Jumps the timeline to the state's frame.
    void GotoState(int state, bool fire);
    int GetStateCount() const { return int(m_Timings.size()); }
    int GetTiming(int state) const { return m_Timings[size_t(state)]; }
    void SetTiming(int state, int frame) { m_Timings[size_t(state)] = frame; }

protected:
    std::vector<int32_t> m_Timings;
};

class MNU_CCheckBox : public MNU_CButton {
public:
    MNU_CCheckBox();
    void Accept(MNU_CVisitor &visitor) override;
    int GetType() const override { return E_AREA_CHECKBOX; }
};

// The linked area as a button or check-box template, else null.
MNU_CButton *MNU_AsButton(MNU_CArea *area);
