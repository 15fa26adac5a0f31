// What the settings pages share: calls through the settings, input and video
// links (a missing link does nothing and answers its neutral value), the
// percentage texts and slider units, and the apply protocol. A settings page
// edits live values and keeps a snapshot from its fresh entry; "Back" after
// a change asks whether to keep it (saved into the current profile) or roll
// it back, "DefaultSettings" asks before putting the defaults in and saving
// them.
#pragma once

#include "menus/binding/MNU_EngineLinks.h"
#include "menus/frontend/MENU_OwnListener.h"

#include <string>

template <class Links> const Links &MENU_LinksOf();
template <> inline const MNU_tdst_SettingsLinks &MENU_LinksOf() { return MNU_gst_EngineLinks.st_Settings; }
template <> inline const MNU_tdst_InputLinks &MENU_LinksOf() { return MNU_gst_EngineLinks.st_Input; }
template <> inline const MNU_tdst_VideoLinks &MENU_LinksOf() { return MNU_gst_EngineLinks.st_Video; }

template <class Member> struct MENU_LinkTable;
template <class Links, class Call> struct MENU_LinkTable<Call Links::*> {
    using type = Links;
};

// Calls a link when it is there.
template <auto Member, typename... Args> void MENU_Do(Args... args) {
    const auto &links = MENU_LinksOf<typename MENU_LinkTable<decltype(Member)>::type>();
    if (links.*Member) (links.*Member)(args...);
}
template <auto Member, typename Result, typename... Args> Result MENU_Ask(Result neutral, Args... args) {
    const auto &links = MENU_LinksOf<typename MENU_LinkTable<decltype(Member)>::type>();
    return links.*Member ? (links.*Member)(args...) : neutral;
}

// "%d%%" of a percentage.
std::u16string MENU_Percent(int percent);
// A 0..100 slider value as a 0..1 setting: 0 stays 0, 100 is 1.
float MENU_SliderToUnit(int value);
// A 0..1 setting as the 0..100 of its slider, truncated.
int MENU_UnitToPercent(float value);

// Writes the current profile; a failure puts the page in its failed state
// and shows "ProfileSavingFailed".
bool MENU_SaveProfile(PCMenuManager &manager, int &state, int failedState);

// The open box of a settings page.
enum { E_APPLY_NONE, E_APPLY_DEFAULTS, E_APPLY_BACK, E_APPLY_SAVE_FAILED };
// What a page entry found: the page closed, a box answered, or a fresh entry (snapshot taken).
enum MENU_EnterOutcome { E_ENTER_CLOSED, E_ENTER_ANSWERED, E_ENTER_FRESH };

class MENU_CSettingsPage : public MENU_COwnListener {
public:
    MENU_CSettingsPage(PCMenuManager &manager, int &box, const char *backKey, const char *defaultsKey)
        : MENU_COwnListener(manager), m_Box(box), m_BackKey(backKey), m_DefaultsKey(defaultsKey) {}

protected:
    virtual void Snapshot() = 0;
    virtual void Restore() = 0;
    virtual bool Changed() = 0;
    // Puts the defaults in, applied, and makes them the snapshot.
    virtual void Defaults() = 0;

    // Reads the answer of the page's box at its entry.
    MENU_EnterOutcome EnterProtocol();
    void AskDefaults();
    void AskBack();
    bool SaveProfile() { return MENU_SaveProfile(m_Manager, m_Box, E_APPLY_SAVE_FAILED); }

    int &m_Box;

private:
    const char *m_BackKey;
    const char *m_DefaultsKey;
};
