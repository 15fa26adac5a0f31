/*
 * Carries a settings page's questions across page entries. Asking records the open box in m_Box
 * and shows it; the next EnterProtocol takes that record, reads the answer and saves, restores or
 * closes. With no box pending, the entry is fresh and takes the snapshot that a later "no" rolls
 * back to.
 */
#include "menus/frontend/MENU_SettingsProtocol.h"

#include "menus/frontend/MENU_GameMessages.h"
#include "menus/frontend/MENU_Shell.h"

#include <algorithm>
#include <cstdio>

std::u16string MENU_Percent(int percent) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", percent);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// The half step survives the truncation on the way back: 50 becomes 0.505 and then 50 again. 100
// would give 1.005 and is capped.
float MENU_SliderToUnit(int value) { return value == 0 ? 0.0f : std::min(1.0f, (float(value) + 0.5f) / 100.0f); }

int MENU_UnitToPercent(float value) { return int(value * 100.0f); }

MENU_EnterOutcome MENU_CSettingsPage::EnterProtocol() {
    const int box = m_Box;
    // Cleared before the answer is handled, because a failing SaveProfile sets it again.
    m_Box = E_APPLY_NONE;
    switch (box) {
    case E_APPLY_DEFAULTS:
        if (m_Manager.ReadAnswer() == E_ANSWER_YES) {
            Defaults();
            SaveProfile();
        }
        return E_ENTER_ANSWERED;
    case E_APPLY_BACK:
        switch (m_Manager.ReadAnswer()) {
        case E_ANSWER_YES:
            // A failed save keeps the page open, with the changes still live.
            if (!SaveProfile()) return E_ENTER_ANSWERED;
            break;
        case E_ANSWER_NO: Restore(); break;
        default: return E_ENTER_ANSWERED;
        }
        m_Manager.ClosePage(false);
        return E_ENTER_CLOSED;
    // Takes no new snapshot, or the unsaved changes would become the state to roll back to.
    case E_APPLY_SAVE_FAILED: return E_ENTER_ANSWERED;
    default: Snapshot(); return E_ENTER_FRESH;
    }
}

void MENU_CSettingsPage::AskDefaults() {
    MENU_PlaySound(MENU_C_ClickSound);
    m_Box = E_APPLY_DEFAULTS;
    m_Manager.ShowMessageBox(E_BOX_YN, m_DefaultsKey, E_DEFAULT_NO);
}

void MENU_CSettingsPage::AskBack() {
    MENU_PlaySound(MENU_C_ClickSound);
    if (!Changed()) {
        m_Manager.ClosePage(false);
        return;
    }
    m_Box = E_APPLY_BACK;
    m_Manager.ShowMessageBox(E_BOX_YNC, m_BackKey, E_DEFAULT_CANCEL);
}

bool MENU_SaveProfile(PCMenuManager &manager, int &state, int failedState) {
    if (MENU_WriteProfile(MNU_gst_EngineLinks.pfnsz_CurrentProfile ? MNU_gst_EngineLinks.pfnsz_CurrentProfile()
                                                                    : nullptr))
        return true;
    state = failedState;
    manager.ShowMessageBox(E_BOX_OK, "ProfileSavingFailed", E_DEFAULT_OK);
    return false;
}
