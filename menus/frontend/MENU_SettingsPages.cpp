#include "menus/frontend/MENU_SettingsPages.h"

#include "menus/binding/MNU_EngineLinks.h"
#include "menus/frontend/MENU_Elements.h"
#include "menus/frontend/MENU_GameMessages.h"
#include "menus/frontend/MENU_OwnListener.h"
#include "menus/frontend/MENU_Shell.h"
#include "menus/library/MNU_Util.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

const MNU_tdst_SettingsLinks &Settings() { return MNU_gst_EngineLinks.st_Settings; }

// Calls a settings link when it is there.
template <auto Member, typename... Args> void Do(Args... args) {
    if (Settings().*Member) (Settings().*Member)(args...);
}
template <auto Member, typename Result, typename... Args> Result Ask(Result neutral, Args... args) {
    return Settings().*Member ? (Settings().*Member)(args...) : neutral;
}

std::u16string Widen(const char *text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

std::u16string Percent(int percent) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", percent);
    return Widen(text);
}

// A slider's 0..100 as a 0..1 setting: 0 stays 0, 100 is 1.
float SliderToUnit(int value) { return value == 0 ? 0.0f : std::min(1.0f, (float(value) + 0.5f) / 100.0f); }

class OptionsHub : public MENU_COwnListener {
public:
    using MENU_COwnListener::MENU_COwnListener;

    bool OnActivate(MNU_CFocusable *element) override {
        static const struct {
            const char *name;
            MENU_PageId page;
        } kPages[] = {{"Sounds", P_SoundsMenu}, {"Video", P_VideoMenu}, {"Controls", P_ControlsMenu}, {"Game", P_GameOptions}};
        for (const auto &each : kPages)
            if (Is(element, each.name)) m_Manager.ShowPage(each.page, false, true);
        if (Is(element, "Back")) m_Manager.ClosePage(false);
        return false;
    }
};

// The open box of a settings page.
enum { E_APPLY_NONE, E_APPLY_DEFAULTS, E_APPLY_BACK, E_APPLY_SAVE_FAILED };

// A settings page: the apply protocol over the page's own snapshot,
// restore, change test and defaults.
class SettingsPage : public MENU_COwnListener {
public:
    SettingsPage(PCMenuManager &manager, int &box, const char *backKey, const char *defaultsKey)
        : MENU_COwnListener(manager), m_Box(box), m_BackKey(backKey), m_DefaultsKey(defaultsKey) {}

protected:
    virtual void Snapshot() = 0;
    virtual void Restore() = 0;
    virtual bool Changed() = 0;
    virtual void Defaults() = 0;

    // The answers of the page's boxes at its entry; false when the page closed.
    bool EnterProtocol() {
        const int box = m_Box;
        m_Box = E_APPLY_NONE;
        switch (box) {
        case E_APPLY_DEFAULTS:
            if (m_Manager.ReadAnswer() == E_ANSWER_YES) {
                Defaults();
                SaveProfile();
            }
            return true;
        case E_APPLY_BACK:
            switch (m_Manager.ReadAnswer()) {
            case E_ANSWER_YES:
                if (!SaveProfile()) return true;
                break;
            case E_ANSWER_NO: Restore(); break;
            default: return true;
            }
            m_Manager.ClosePage(false);
            return false;
        case E_APPLY_SAVE_FAILED: return true;
        default: Snapshot(); return true;
        }
    }
    void AskDefaults() {
        MENU_PlaySound(MENU_C_ClickSound);
        m_Box = E_APPLY_DEFAULTS;
        m_Manager.ShowMessageBox(E_BOX_YN, m_DefaultsKey, E_DEFAULT_NO);
    }
    void AskBack() {
        MENU_PlaySound(MENU_C_ClickSound);
        if (!Changed()) {
            m_Manager.ClosePage(false);
            return;
        }
        m_Box = E_APPLY_BACK;
        m_Manager.ShowMessageBox(E_BOX_YNC, m_BackKey, E_DEFAULT_CANCEL);
    }

private:
    bool SaveProfile() {
        if (MENU_WriteProfile(MNU_gst_EngineLinks.pfnsz_CurrentProfile ? MNU_gst_EngineLinks.pfnsz_CurrentProfile()
                                                                        : nullptr))
            return true;
        m_Box = E_APPLY_SAVE_FAILED;
        m_Manager.ShowMessageBox(E_BOX_OK, "ProfileSavingFailed", E_DEFAULT_OK);
        return false;
    }

    int &m_Box;
    const char *m_BackKey;
    const char *m_DefaultsKey;
};

int g_soundsBox = E_APPLY_NONE;
MNU_CPage *g_soundsPage = nullptr;

class SoundsPage : public SettingsPage {
public:
    explicit SoundsPage(PCMenuManager &manager)
        : SettingsPage(manager, g_soundsBox, "SoundApplyConfirm", "SoundDefaultConfirm") {}

    bool OnEnter(MNU_CPage *page) override {
        g_soundsPage = page;
        if (EnterProtocol()) Refresh();
        return false;
    }
    bool OnLeave(MNU_CPage *) override {
        g_soundsPage = nullptr;
        return false;
    }
    bool OnActivate(MNU_CFocusable *element) override {
        for (int group = 0; group < 3; ++group) {
            if (!Is(element, kSliders[group])) continue;
            Do<&MNU_tdst_SettingsLinks::pfnv_SetVolume>(group,
                                                        SliderToUnit(MENU_GetSliderValueOn(g_soundsPage, kSliders[group])));
            Refresh();
            return false;
        }
        if (Is(element, "Back")) return AskBack(), false;
        if (Is(element, "DefaultSettings")) return AskDefaults(), false;
        if (Is(element, "3DAudioOn") || Is(element, "3DAudioOff")) {
            MENU_PlaySound(MENU_C_ClickSound);
            Do<&MNU_tdst_SettingsLinks::pfnv_Set3DAudio>(Is(element, "3DAudioOn") ? 1 : 0);
        } else if (Is(element, "EAXOn") || Is(element, "EAXOff")) {
            MENU_PlaySound(MENU_C_ClickSound);
            Do<&MNU_tdst_SettingsLinks::pfnv_SetEax>(Is(element, "EAXOn") ? 1 : 0);
        } else {
            for (int level = 0; level < 3; ++level) {
                if (!Is(element, kVirtualization[level])) continue;
                MENU_PlaySound(MENU_C_ClickSound);
                Do<&MNU_tdst_SettingsLinks::pfnv_SetVirtualization>(level);
            }
        }
        Refresh();
        return false;
    }

private:
    static constexpr const char *kSliders[3] = {"MusicSlider", "VoicesSlider", "EffectsSlider"};
    static constexpr const char *kValues[3] = {"MusicVal", "VoicesVal", "EffectsVal"};
    static constexpr const char *kVirtualization[3] = {"VirtualizationNone", "VirtualizationLight",
                                                       "VirtualizationFull"};

    void Snapshot() override { Do<&MNU_tdst_SettingsLinks::pfnv_SnapshotAudio>(); }
    void Restore() override { Do<&MNU_tdst_SettingsLinks::pfnv_RestoreAudio>(); }
    bool Changed() override { return Ask<&MNU_tdst_SettingsLinks::pfnb_AudioChanged>(false); }
    void Defaults() override {
        Do<&MNU_tdst_SettingsLinks::pfnv_AudioDefaults>();
        Do<&MNU_tdst_SettingsLinks::pfnv_RestoreAudio>();
    }
    static void Refresh() {
        MNU_CPage *page = g_soundsPage;
        for (int group = 0; group < 3; ++group) {
            const int percent = int(Ask<&MNU_tdst_SettingsLinks::pfnf_GetVolume>(0.0f, group) * 100.0f);
            MENU_SetSliderValueOn(page, kSliders[group], percent);
            MENU_SetTextOn(page, kValues[group], Percent(percent).c_str());
        }
        const int level = Ask<&MNU_tdst_SettingsLinks::pfni_GetVirtualization>(0);
        for (int each = 0; each < 3; ++each) MENU_SetCheckedOn(page, kVirtualization[each], each == level);
        const bool threeD = Ask<&MNU_tdst_SettingsLinks::pfni_Get3DAudio>(0) != 0;
        MENU_SetCheckedOn(page, "3DAudioOn", threeD);
        MENU_SetCheckedOn(page, "3DAudioOff", !threeD);
        const bool eax = Ask<&MNU_tdst_SettingsLinks::pfni_GetEax>(0) != 0;
        MENU_SetCheckedOn(page, "EAXOn", eax);
        MENU_SetCheckedOn(page, "EAXOff", !eax);
        const bool eaxAvailable = Ask<&MNU_tdst_SettingsLinks::pfnb_EaxAvailable>(false);
        MENU_SetEnabledOn(page, "EAXOn", eaxAvailable);
        MENU_SetEnabledOn(page, "EAXOff", eaxAvailable);
    }
};

int g_gameOptionsBox = E_APPLY_NONE;
MNU_CPage *g_gameOptionsPage = nullptr;

class GameOptionsPage : public SettingsPage {
public:
    explicit GameOptionsPage(PCMenuManager &manager)
        : SettingsPage(manager, g_gameOptionsBox, "GameOptionsBackConfrim", "GameOptionsDefaultConfirm") {}

    bool OnEnter(MNU_CPage *page) override {
        g_gameOptionsPage = page;
        if (!EnterProtocol()) return false;
        // The setup, cheat, interface and work-in-progress switches are never offered.
        for (const char *text : {"SetupMenu", "Cheats", "Interface", "WorkInProgress"}) {
            MENU_SetTextOn(page, text, u" ");
            for (const char *suffix : {"On", "Off"}) MENU_SetVisibleOn(page, (std::string(text) + suffix).c_str(), false);
        }
        MNU_CUtil::ResetFocus(page);
        Refresh();
        return false;
    }
    bool OnLeave(MNU_CPage *) override {
        g_gameOptionsPage = nullptr;
        return false;
    }
    bool OnActivate(MNU_CFocusable *element) override {
        if (Is(element, "FrequencySlider")) {
            Do<&MNU_tdst_SettingsLinks::pfnv_SetOptionLevel>(MENU_GetSliderValueOn(g_gameOptionsPage, "FrequencySlider"));
        } else if (Is(element, "TutorialsOn") || Is(element, "TutorialsOff")) {
            MENU_PlaySound(MENU_C_ClickSound);
            Do<&MNU_tdst_SettingsLinks::pfnv_SetTutorials>(Is(element, "TutorialsOn") ? 1 : 0);
        } else if (Is(element, "Back")) {
            AskBack();
            return false;
        } else if (Is(element, "DefaultSettings")) {
            AskDefaults();
            return false;
        }
        Refresh();
        return false;
    }

private:
    void Snapshot() override { Do<&MNU_tdst_SettingsLinks::pfnv_SnapshotGameOptions>(); }
    void Restore() override { Do<&MNU_tdst_SettingsLinks::pfnv_RestoreGameOptions>(); }
    bool Changed() override { return Ask<&MNU_tdst_SettingsLinks::pfnb_GameOptionsChanged>(false); }
    void Defaults() override {
        Do<&MNU_tdst_SettingsLinks::pfnv_GameOptionDefaults>();
        Do<&MNU_tdst_SettingsLinks::pfnv_RestoreGameOptions>();
    }
    static void Refresh() {
        MNU_CPage *page = g_gameOptionsPage;
        const int level = Ask<&MNU_tdst_SettingsLinks::pfni_GetOptionLevel>(0);
        MENU_SetSliderValueOn(page, "FrequencySlider", level);
        char key[16];
        std::snprintf(key, sizeof key, "IF_%d", level);
        MENU_SetTextOn(page, "FrequencyVal", MNU_GetWideText("P_GameOptions", key));
        const bool tutorials = Ask<&MNU_tdst_SettingsLinks::pfni_GetTutorials>(0) != 0;
        MENU_SetCheckedOn(page, "TutorialsOn", tutorials);
        MENU_SetCheckedOn(page, "TutorialsOff", !tutorials);
    }
};

} // namespace

MENU_CListener *MENU_NewOptionsListener(PCMenuManager &manager) { return new OptionsHub(manager); }
MENU_CListener *MENU_NewSoundsListener(PCMenuManager &manager) { return new SoundsPage(manager); }
MENU_CListener *MENU_NewGameOptionsListener(PCMenuManager &manager) { return new GameOptionsPage(manager); }
