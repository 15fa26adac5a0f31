/*
 * Runs the options hub and the sound and game-option pages. The hub only opens other pages or
 * closes itself. The two settings pages send a changed control straight to the engine through the
 * links, then read the values back, so the page shows what the engine holds and not what was
 * clicked. Asking, saving and rolling back are left to the base class, which calls the pages'
 * snapshot, restore, change and defaults overrides. OnEnter has to come before activation, as it
 * stores the page pointer the other methods work on.
 */
#include "menus/frontend/MENU_SettingsPages.h"

#include "menus/binding/MNU_EngineLinks.h"
#include "menus/frontend/MENU_Elements.h"
#include "menus/frontend/MENU_GameMessages.h"
#include "menus/frontend/MENU_SettingsProtocol.h"
#include "menus/library/MNU_Util.h"

#include <cstdio>
#include <string>

namespace {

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

// The base class holds this by reference. It lives outside the listener, so which box is open does
// not depend on the listener object's lifetime.
int g_soundsBox = E_APPLY_NONE;
// Set by OnEnter and null again after OnLeave.
MNU_CPage *g_soundsPage = nullptr;

class SoundsPage : public MENU_CSettingsPage {
public:
    explicit SoundsPage(PCMenuManager &manager)
        : MENU_CSettingsPage(manager, g_soundsBox, "SoundApplyConfirm", "SoundDefaultConfirm") {}

    bool OnEnter(MNU_CPage *page) override {
        g_soundsPage = page;
        // The entry after an answered box also refreshes, because the answer may have put the
        // defaults in. After E_ENTER_CLOSED the page has been told to close, so its elements are
        // left alone.
        if (EnterProtocol() != E_ENTER_CLOSED) Refresh();
        return false;
    }
    bool OnLeave(MNU_CPage *) override {
        g_soundsPage = nullptr;
        return false;
    }
    // Sliders are tried first, then the buttons that open a box, then the radio buttons. An
    // element that matches none of them only causes a refresh.
    bool OnActivate(MNU_CFocusable *element) override {
        for (int group = 0; group < 3; ++group) {
            if (!Is(element, kSliders[group])) continue;
            MENU_Do<&MNU_tdst_SettingsLinks::pfnv_SetVolume>(group,
                                                        MENU_SliderToUnit(MENU_GetSliderValueOn(g_soundsPage, kSliders[group])));
            // Reading back moves the percentage text along with the slider.
            Refresh();
            return false;
        }
        // Returns without refreshing, because AskBack closes the page at once when nothing has
        // changed.
        if (Is(element, "Back")) return AskBack(), false;
        if (Is(element, "DefaultSettings")) return AskDefaults(), false;
        if (Is(element, "3DAudioOn") || Is(element, "3DAudioOff")) {
            MENU_PlaySound(MENU_C_ClickSound);
            // The value comes from which button was activated, not from toggling, so choosing the
            // active button again changes nothing.
            MENU_Do<&MNU_tdst_SettingsLinks::pfnv_Set3DAudio>(Is(element, "3DAudioOn") ? 1 : 0);
        } else if (Is(element, "EAXOn") || Is(element, "EAXOff")) {
            MENU_PlaySound(MENU_C_ClickSound);
            MENU_Do<&MNU_tdst_SettingsLinks::pfnv_SetReverb>(Is(element, "EAXOn") ? 1 : 0);
        } else {
            for (int level = 0; level < 3; ++level) {
                if (!Is(element, kVirtualization[level])) continue;
                MENU_PlaySound(MENU_C_ClickSound);
                MENU_Do<&MNU_tdst_SettingsLinks::pfnv_SetVirtualization>(level);
            }
        }
        Refresh();
        return false;
    }

private:
    // The position is the group number passed to the volume links: 0 music, 1 voices, 2 effects.
    // kValues must keep the same order.
    static constexpr const char *kSliders[3] = {"MusicSlider", "VoicesSlider", "EffectsSlider"};
    static constexpr const char *kValues[3] = {"MusicVal", "VoicesVal", "EffectsVal"};
    // The position is the virtualization level, 0 to 2, both when setting it and when checking the
    // buttons.
    static constexpr const char *kVirtualization[3] = {"VirtualizationNone", "VirtualizationLight",
                                                       "VirtualizationFull"};

    void Snapshot() override { MENU_Do<&MNU_tdst_SettingsLinks::pfnv_SnapshotAudio>(); }
    void Restore() override { MENU_Do<&MNU_tdst_SettingsLinks::pfnv_RestoreAudio>(); }
    // Without the link the answer is false, so "Back" closes the page without asking.
    bool Changed() override { return MENU_Ask<&MNU_tdst_SettingsLinks::pfnb_AudioChanged>(false); }
    // The defaults must end up both live and as the snapshot. The restore comes second: run first,
    // it would only bring back the old snapshot.
    void Defaults() override {
        MENU_Do<&MNU_tdst_SettingsLinks::pfnv_AudioDefaults>();
        MENU_Do<&MNU_tdst_SettingsLinks::pfnv_RestoreAudio>();
    }
    // Fills the controls from the engine. Where a link is missing, the neutral values show volume
    // 0, level 0 and both switches off.
    static void Refresh() {
        MNU_CPage *page = g_soundsPage;
        for (int group = 0; group < 3; ++group) {
            const int percent = MENU_UnitToPercent(MENU_Ask<&MNU_tdst_SettingsLinks::pfnf_GetVolume>(0.0f, group));
            MENU_SetSliderValueOn(page, kSliders[group], percent);
            MENU_SetTextOn(page, kValues[group], MENU_Percent(percent).c_str());
        }
        const int level = MENU_Ask<&MNU_tdst_SettingsLinks::pfni_GetVirtualization>(0);
        // Checks the one button whose position equals the level; a level outside 0 to 2 leaves all
        // three unchecked.
        for (int each = 0; each < 3; ++each) MENU_SetCheckedOn(page, kVirtualization[each], each == level);
        const bool threeD = MENU_Ask<&MNU_tdst_SettingsLinks::pfni_Get3DAudio>(0) != 0;
        MENU_SetCheckedOn(page, "3DAudioOn", threeD);
        MENU_SetCheckedOn(page, "3DAudioOff", !threeD);
        const bool reverb = MENU_Ask<&MNU_tdst_SettingsLinks::pfni_GetReverb>(0) != 0;
        MENU_SetCheckedOn(page, "EAXOn", reverb);
        MENU_SetCheckedOn(page, "EAXOff", !reverb);
        // A missing link counts as no reverb, which disables both buttons while their checked
        // state still shows the setting.
        const bool reverbAvailable = MENU_Ask<&MNU_tdst_SettingsLinks::pfnb_ReverbAvailable>(false);
        MENU_SetEnabledOn(page, "EAXOn", reverbAvailable);
        MENU_SetEnabledOn(page, "EAXOff", reverbAvailable);
    }
};

// Serves this page as g_soundsBox serves the sound page; separate variables keep one page's
// pending box from being taken for the other's.
int g_gameOptionsBox = E_APPLY_NONE;
MNU_CPage *g_gameOptionsPage = nullptr;

class GameOptionsPage : public MENU_CSettingsPage {
public:
    explicit GameOptionsPage(PCMenuManager &manager)
        : MENU_CSettingsPage(manager, g_gameOptionsBox, "GameOptionsBackConfrim", "GameOptionsDefaultConfirm") {}

    bool OnEnter(MNU_CPage *page) override {
        g_gameOptionsPage = page;
        // Stops before touching any element, since the page has just been told to close.
        if (EnterProtocol() == E_ENTER_CLOSED) return false;
        // The setup, cheat, interface and work-in-progress switches are never offered.
        for (const char *text : {"SetupMenu", "Cheats", "Interface", "WorkInProgress"}) {
            MENU_SetTextOn(page, text, u" ");
            // Builds the button names from the label's name, such as "CheatsOn" and "CheatsOff".
            for (const char *suffix : {"On", "Off"}) MENU_SetVisibleOn(page, (std::string(text) + suffix).c_str(), false);
        }
        // Comes after the hiding, so that the reset meets the buttons in their final visibility.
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
            // The slider's number is the level itself, without the conversion to a unit value that
            // the volumes need.
            MENU_Do<&MNU_tdst_SettingsLinks::pfnv_SetOptionLevel>(MENU_GetSliderValueOn(g_gameOptionsPage, "FrequencySlider"));
        } else if (Is(element, "TutorialsOn") || Is(element, "TutorialsOff")) {
            MENU_PlaySound(MENU_C_ClickSound);
            MENU_Do<&MNU_tdst_SettingsLinks::pfnv_SetTutorials>(Is(element, "TutorialsOn") ? 1 : 0);
        } else if (Is(element, "Back")) {
            AskBack();
            // Leaves before the refresh below, as AskBack may already have closed the page.
            return false;
        } else if (Is(element, "DefaultSettings")) {
            AskDefaults();
            return false;
        }
        Refresh();
        return false;
    }

private:
    void Snapshot() override { MENU_Do<&MNU_tdst_SettingsLinks::pfnv_SnapshotGameOptions>(); }
    void Restore() override { MENU_Do<&MNU_tdst_SettingsLinks::pfnv_RestoreGameOptions>(); }
    bool Changed() override { return MENU_Ask<&MNU_tdst_SettingsLinks::pfnb_GameOptionsChanged>(false); }
    // Same order as on the sound page: defaults first, then the restore that applies them.
    void Defaults() override {
        MENU_Do<&MNU_tdst_SettingsLinks::pfnv_GameOptionDefaults>();
        MENU_Do<&MNU_tdst_SettingsLinks::pfnv_RestoreGameOptions>();
    }
    static void Refresh() {
        MNU_CPage *page = g_gameOptionsPage;
        const int level = MENU_Ask<&MNU_tdst_SettingsLinks::pfni_GetOptionLevel>(0);
        MENU_SetSliderValueOn(page, "FrequencySlider", level);
        char key[16];
        // Level 2 reads the text "IF_2". The 16 bytes hold the prefix, any 32-bit number with its
        // sign, and the terminator.
        std::snprintf(key, sizeof key, "IF_%d", level);
        MENU_SetTextOn(page, "FrequencyVal", MNU_GetWideText("P_GameOptions", key));
        const bool tutorials = MENU_Ask<&MNU_tdst_SettingsLinks::pfni_GetTutorials>(0) != 0;
        MENU_SetCheckedOn(page, "TutorialsOn", tutorials);
        MENU_SetCheckedOn(page, "TutorialsOff", !tutorials);
    }
};

} // namespace

// Each call makes a new listener, which nothing here deletes.
MENU_CListener *MENU_NewOptionsListener(PCMenuManager &manager) { return new OptionsHub(manager); }
MENU_CListener *MENU_NewSoundsListener(PCMenuManager &manager) { return new SoundsPage(manager); }
MENU_CListener *MENU_NewGameOptionsListener(PCMenuManager &manager) { return new GameOptionsPage(manager); }
