// Checkable elements: a focusable with a checked flag, whose states 5 to 9
// are the checked looks of the five focus states. A radio checkable, when
// checked, unchecks every radio button reachable through neighbour links.
#pragma once

#include "menus/library/MNU_Focusable.h"

enum MNU_CheckableState { E_STATE_CHKENABLED = 5, E_STATE_CHKPRESSED, E_STATE_CHKDISABLED, E_STATE_CHKSELECTED, E_STATE_CHKOVER };

class MNU_CCheckable : public MNU_CFocusable {
public:
    static constexpr size_t NB_STATES = 10;

    using MNU_CFocusable::MNU_CFocusable;
    void Accept(MNU_CVisitor &visitor) override;
    int GetState() const override;
    void Activate() override;
    virtual void SetChecked(bool checked);
    bool IsChecked() const { return m_bChecked; }

private:
    bool m_bChecked = false;
};

class MNU_CRadioCheckable : public MNU_CCheckable {
public:
    using MNU_CCheckable::MNU_CCheckable;
    void Accept(MNU_CVisitor &visitor) override;
    void Activate() override;
    void SetChecked(bool checked) override;

private:
    void UncheckGroup();
};
