// The options hub, the sound page and the game-option page on pages made
// here, against fake game settings: volumes from the sliders, the reverb pair,
// and the apply protocol of "Back" and "DefaultSettings".
#include "frontend_fixture.h"

#include "menus/library/MNU_Checkable.h"
#include "menus/library/MNU_Slider.h"
#include "menus/library/MNU_Text.h"
#include "menus/library/MNU_Util.h"

using namespace frontendtest;

namespace {

// A default-made value doubles as the default settings: the AudioDefaults link assigns one. The
// comparison covers each member, so a change to one volume is enough to count as changed.
struct Audio {
    // One volume for each sound group; the tests below reach index 0 through the music slider and
    // index 1 through the voices slider.
    float volumes[3] = {1, 1, 1};
    int threeD = 1, reverb = 1, virtualization = 0;
    bool operator==(const Audio &) const = default;
};

// Level 2 with tutorials on is what the defaults link restores, and the defaults test compares
// against a fresh value of this type.
struct Options {
    int level = 2, tutorials = 1;
    bool operator==(const Options &) const = default;
};

// The live settings sit beside a snapshot of them. "Changed" means that the two differ, and
// restoring copies the snapshot back over the live values. The links are plain function pointers
// and cannot carry a fixture with them, so they reach the current test's settings through the
// global pointer.
struct FakeSettings {
    Audio audio, audioSnapshot;
    Options options, optionsSnapshot;
    bool reverbAvailable = true;
    // Audio and game options share this count, so a test reads it for the one page it has opened.
    int restores = 0;
} *g_settings = nullptr;

void InstallSettings() {
    MNU_tdst_SettingsLinks &links = MNU_gst_EngineLinks.st_Settings;
    // Links set before are cleared first, so a setting not listed here has a null link instead of
    // a stale one.
    links = {};
    links.pfnf_GetVolume = [](int group) { return g_settings->audio.volumes[group]; };
    links.pfnv_SetVolume = [](int group, float volume) { g_settings->audio.volumes[group] = volume; };
    links.pfni_Get3DAudio = [] { return g_settings->audio.threeD; };
    links.pfnv_Set3DAudio = [](int on) { g_settings->audio.threeD = on; };
    links.pfni_GetReverb = [] { return g_settings->audio.reverb; };
    links.pfnv_SetReverb = [](int on) { g_settings->audio.reverb = on; };
    links.pfnb_ReverbAvailable = [] { return g_settings->reverbAvailable; };
    links.pfni_GetVirtualization = [] { return g_settings->audio.virtualization; };
    links.pfnv_SetVirtualization = [](int level) { g_settings->audio.virtualization = level; };
    links.pfnv_SnapshotAudio = [] { g_settings->audioSnapshot = g_settings->audio; };
    links.pfnv_RestoreAudio = [] {
        g_settings->audio = g_settings->audioSnapshot;
        ++g_settings->restores;
    };
    links.pfnb_AudioChanged = [] { return !(g_settings->audio == g_settings->audioSnapshot); };
    // Live values and snapshot are set together, so the settings do not count as changed right
    // after the defaults are taken.
    links.pfnv_AudioDefaults = [] { g_settings->audio = g_settings->audioSnapshot = Audio(); };
    links.pfni_GetOptionLevel = [] { return g_settings->options.level; };
    links.pfnv_SetOptionLevel = [](int level) { g_settings->options.level = level; };
    links.pfni_GetTutorials = [] { return g_settings->options.tutorials; };
    links.pfnv_SetTutorials = [](int on) { g_settings->options.tutorials = on; };
    links.pfnv_SnapshotGameOptions = [] { g_settings->optionsSnapshot = g_settings->options; };
    links.pfnv_RestoreGameOptions = [] {
        g_settings->options = g_settings->optionsSnapshot;
        ++g_settings->restores;
    };
    links.pfnb_GameOptionsChanged = [] { return !(g_settings->options == g_settings->optionsSnapshot); };
    // As with the audio defaults, the snapshot moves too; a restore afterwards therefore yields
    // the defaults again and not the player's earlier options.
    links.pfnv_GameOptionDefaults = [] { g_settings->options = g_settings->optionsSnapshot = Options(); };
    MNU_gst_EngineLinks.pfnsz_CurrentProfile = [] { return u"Alice1"; };
}

class SettingsPages : public FrontEndTest {
protected:
    void SetUp() override {
        // The links dereference this pointer when called, so it has to be set before a page opens.
        g_settings = &m_settings;
        UseDemoMenus();
        InstallSettings();
        // The frequency text is looked up by level: level 3 uses the key "IF_3".
        m_engine.SetText("P_GameOptions", "IF_3", "Often");
    }
    // The page is a member of this class and is destroyed before the base's manager, so the
    // manager must let go of it here. The settings pointer is cleared last, as closing pages may
    // still call the links.
    void TearDown() override {
        m_manager.CloseAllPages();
        m_manager.DropListeners(&m_page);
        g_settings = nullptr;
    }
    // Makes the page of those elements under the name and opens it.
    void Open(const char *name, const std::vector<std::pair<int, std::string>> &elements) {
        OpenMade(m_page, name, elements);
    }
    // The names have to match those the sound page's code looks for, since it finds its widgets by
    // name.
    void OpenSounds() {
        Open("P_SoundsMenu", {{E_SLIDER, "MusicSlider"},   {E_SLIDER, "VoicesSlider"},  {E_SLIDER, "EffectsSlider"},
                              {E_TEXT, "MusicVal"},        {E_TEXT, "VoicesVal"},       {E_TEXT, "EffectsVal"},
                              {E_RADIOBUTTONINST, "EAXOn"}, {E_RADIOBUTTONINST, "EAXOff"}, {E_BUTTONINST, "Back"},
                              {E_BUTTONINST, "DefaultSettings"}});
    }
    // The value is written into the widget directly; the press then makes the page handle it like
    // a change by the player.
    void Slide(const char *name, int value) {
        WidgetOf<MNU_CSlider>(name)->m_fValue = float(value);
        Press(name);
    }
    void Answer(int answer) { m_manager.AnswerMessageBox(answer); }

    FakeSettings m_settings;
    MNU_CPage m_page;
};

TEST_F(SettingsPages, SlidersSetTheVolumesFromZeroToOne) {
    OpenSounds();
    EXPECT_EQ(WidgetOf<MNU_CText>("MusicVal")->GetText(), u"100%");
    // The volume is the slider value plus a half, over 100: 50 gives 50.5 / 100 = 0.505 and 1
    // gives 0.015. The ends are exact: 0 stays silent, and 100 gives 1 rather than 1.005. The text
    // shows the slider's whole percent.
    const struct {
        int value;
        float volume;
        const char16_t *text;
    } kCases[] = {{50, 0.505f, u"50%"}, {0, 0.0f, u"0%"}, {100, 1.0f, u"100%"}, {1, 0.015f, u"1%"}};
    for (const auto &each : kCases) {
        SCOPED_TRACE(each.value);
        Slide("VoicesSlider", each.value);
        EXPECT_FLOAT_EQ(m_settings.audio.volumes[1], each.volume);
        EXPECT_EQ(WidgetOf<MNU_CText>("VoicesVal")->GetText(), each.text);
    }
    EXPECT_EQ(m_settings.audio.volumes[0], 1.0f) << "the other groups stay";
}

TEST_F(SettingsPages, TheReverbPairFollowsTheFlagAndIsOffWithoutReverb) {
    // Both flags are set before the page opens, because the buttons take their state from them
    // then.
    m_settings.reverbAvailable = false;
    m_settings.audio.reverb = 0;
    OpenSounds();
    // The cast is unchecked and holds because OpenSounds makes both elements as radio buttons.
    auto *on = static_cast<MNU_CCheckable *>(MNU_CUtil::AsFocusable(Find("EAXOn")));
    auto *off = static_cast<MNU_CCheckable *>(MNU_CUtil::AsFocusable(Find("EAXOff")));
    EXPECT_FALSE(on->IsEnabled());
    EXPECT_FALSE(off->IsEnabled());
    // Being disabled does not clear the pair: the off button still shows that reverb is 0.
    EXPECT_TRUE(off->IsChecked());
}

TEST_F(SettingsPages, BackAfterAChangeKeepsRestoresOrStays) {
    OpenSounds();
    Press("Back");
    EXPECT_EQ(PageCount(), 0) << "nothing changed: the page just closes";
    // The working link is kept so that the cases after the failing one can put it back.
    const auto writing = MNU_gst_EngineLinks.pfnb_WriteProfile;
    // The plus sign turns the lambda into a plain function pointer, which gives both branches of
    // the conditional below the same type.
    const auto failing = +[](const char16_t *) { return false; };

    // Cancel keeps the page and the change. Yes with a failed write keeps the new volume but shows
    // an error; Yes with a good write closes the page. No brings back 1.0 and closes. An empty
    // name means that no page is open.
    const struct {
        int answer;
        bool writeFails;
        const char *then; // the top page afterwards
        float music;
    } kCases[] = {{E_ANSWER_CANCEL, false, "P_SoundsMenu", 0.505f},
                  {E_ANSWER_YES, true, "P_MessageBoxOK", 0.505f},
                  {E_ANSWER_YES, false, "", 0.505f},
                  {E_ANSWER_NO, false, "", 1.0f}};
    for (const auto &each : kCases) {
        // The added flag keeps the two Yes cases apart in the trace.
        SCOPED_TRACE(each.answer * 10 + each.writeFails);
        // Live values and snapshot start equal, so the slider move to 50 is the one change that
        // "Back" has to ask about.
        m_settings.audio = m_settings.audioSnapshot = Audio();
        m_game.written.clear();
        MNU_gst_EngineLinks.pfnb_WriteProfile = each.writeFails ? failing : writing;
        // The case before may have left the page or a message box open, so the stack is emptied
        // before the page is pushed again.
        m_manager.CloseAllPages();
        m_system.GetPageStack().Push(&m_page, true);
        Slide("MusicSlider", 50);
        Press("Back");
        EXPECT_EQ(m_manager.m_MessageKey, "SoundApplyConfirm");
        Answer(each.answer);
        EXPECT_EQ(TopName(), each.then);
        EXPECT_FLOAT_EQ(m_settings.audio.volumes[0], each.music);
        if (each.writeFails) {
            EXPECT_EQ(m_manager.m_MessageKey, "ProfileSavingFailed");
        } else if (each.answer == E_ANSWER_YES) {
            EXPECT_EQ(m_game.written, (std::vector<std::u16string>{u"Alice1"}));
        }
    }
}

TEST_F(SettingsPages, GameOptionDefaultsAreAskedAppliedAndSaved) {
    bool written = false;
    // A lambda without captures cannot see the local flag but can use a static pointer, which is
    // set anew on each run.
    static bool *g_written = nullptr;
    g_written = &written;
    // The assignment's own value is returned, so the write is recorded and reported as successful
    // in one expression.
    MNU_gst_EngineLinks.pfnb_WriteProfile = [](const char16_t *) { return *g_written = true; };
    // Both options differ from their defaults of 2 and 1, so taking the defaults has to change
    // both of them.
    m_settings.options = {3, 0};
    Open("P_GameOptions", {{E_SLIDER, "FrequencySlider"}, {E_TEXT, "FrequencyVal"}, {E_RADIOBUTTONINST, "TutorialsOn"},
                           {E_RADIOBUTTONINST, "TutorialsOff"}, {E_BUTTONINST, "CheatsOn"}, {E_TEXT, "Cheats"},
                           {E_BUTTONINST, "Back"}, {E_BUTTONINST, "DefaultSettings"}});
    EXPECT_EQ(WidgetOf<MNU_CText>("FrequencyVal")->GetText(), u"Often");
    EXPECT_EQ(MENU_GetSliderValue("FrequencySlider"), 3);
    EXPECT_FALSE(Find("CheatsOn")->IsVisible());
    EXPECT_EQ(WidgetOf<MNU_CText>("Cheats")->GetText(), u" ");

    Slide("FrequencySlider", 1);
    // The slider changes the live level at once, before a question is asked; confirming or
    // refusing later decides whether it stays.
    EXPECT_EQ(m_settings.options.level, 1);
    Press("DefaultSettings");
    EXPECT_EQ(m_manager.m_MessageKey, "GameOptionsDefaultConfirm");
    Answer(E_ANSWER_YES);
    EXPECT_EQ(m_settings.options, Options());
    // The defaults link has moved the snapshot as well, so this one restore leaves the defaults in
    // place.
    EXPECT_EQ(m_settings.restores, 1) << "the defaults are applied (their messages sent)";
    EXPECT_TRUE(written);
    EXPECT_EQ(TopName(), "P_GameOptions");

    Press("TutorialsOff");
    Press("Back");
    EXPECT_EQ(m_manager.m_MessageKey, "GameOptionsBackConfrim");
    Answer(E_ANSWER_NO);
    // The options had tutorials at 0 when the page opened. Getting 1 back shows that the roll-back
    // goes to the saved defaults and not to that first state.
    EXPECT_EQ(m_settings.options.tutorials, 1) << "rolled back";
    EXPECT_EQ(PageCount(), 0);
}

TEST_F(SettingsPages, TheOptionsHubOpensEachSettingsPageAboveItself) {
    m_manager.ShowPage(P_Options, true, true);
    Press("Sounds");
    EXPECT_EQ(TopName(), "P_SoundsMenu");
    // The hub stays on the stack beneath the sound page, so two pages are open.
    EXPECT_EQ(PageCount(), 2);
}

} // namespace
