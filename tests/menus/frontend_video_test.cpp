// The video pages on pages made here, against fake video settings: the tabs,
// the effects-level presets, the resolution table, the gamma preview, the
// timed confirmation of a new display mode and its roll-back, and the
// advanced page's colour depth.
#include "frontend_fixture.h"

#include "menus/library/MNU_Checkable.h"
#include "menus/library/MNU_Slider.h"
#include "menus/library/MNU_Text.h"
#include "menus/library/MNU_Util.h"
#include "menus/menus.h"

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace frontendtest;

namespace {

using Record = std::array<int32_t, MNU_C_VideoWords>;
// Positions of words in the video record. Width, height and bits are words 0 to 2 and together
// make up the display mode; the gaps in the numbering are words these tests do not name.
enum { W_WIDTH, W_HEIGHT, W_BITS, W_GAMMA = 4, W_EFFECTS = 6, W_PINCH = 9, W_SMART_BLUR, W_COLOUR_DIFFUSION,
       W_MOTION_SMOOTH, W_MOTION_BLUR, W_LIGHTMAPS, W_HALO };

// The state each test starts from: 1024 x 768 in 32 bits with gamma 40. The record is zeroed
// first, so words beyond the listed ones would be 0.
Record StartRecord() {
    Record record{};
    const int32_t words[] = {1024, 768, 32, 1, 40, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 2, 1};
    std::copy(std::begin(words), std::end(words), record.begin());
    return record;
}

// The current record stands for the display as it is now, while the applied records and the gamma
// values are logs in call order. A test can thus tell a preview from a change that was really
// applied.
struct FakeVideo {
    Record current = StartRecord();
    std::vector<std::pair<int, int>> modes = {{1024, 768}, {800, 600}, {640, 480}};
    // One bit for each option kind; 0x7FF sets bits 0 to 10, and a test clears a bit to take that
    // option away.
    unsigned supported = 0x7FF; // option kinds
    bool confirmModes = true;   // a changed mode must be confirmed
    std::vector<Record> applied;
    std::vector<int> gammas;
} *g_video = nullptr;

void InstallVideo() {
    MNU_tdst_VideoLinks &links = MNU_gst_EngineLinks.st_Video;
    links = {};
    links.pfnv_GetRecord = [](int32_t *record) { std::copy(g_video->current.begin(), g_video->current.end(), record); };
    links.pfnv_GetDefaultRecord = [](int32_t *record) {
        const Record defaults = {800, 600, 32, 1, 0, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1};
        // Just the first 20 words are written. The caller's words from 20 on stay as they were,
        // which the defaults test relies on when it looks at words 20 and 22.
        std::copy_n(defaults.begin(), 20, record);
    };
    links.pfnb_ApplyRecord = [](const int32_t *record) {
        Record next{};
        std::copy_n(record, next.size(), next.begin());
        g_video->applied.push_back(next);
        // The first three words are compared before the current record is overwritten; afterwards
        // they would always be equal and no mode would need confirming.
        const bool modeChanged = !std::equal(next.begin(), next.begin() + 3, g_video->current.begin());
        // The log keeps the whole record, but the current one takes over the first 20 words and
        // keeps its own words after those.
        std::copy_n(next.begin(), 20, g_video->current.begin());
        // True tells the page that the new mode is on trial and must be confirmed; false lets it
        // save at once.
        return modeChanged && g_video->confirmModes;
    };
    links.pfnv_SetGamma = [](int gamma) { g_video->gammas.push_back(gamma); };
    links.pfnb_GammaControl = [] { return true; };
    // The shift binds tighter than the mask, so this reads the bit numbered by the kind.
    links.pfnb_OptionSupported = [](int kind) { return (g_video->supported >> kind & 1) != 0; };
    links.pfnb_FogAllowed = [] { return true; };
    links.pfni_DisplayModeCount = [] { return int(g_video->modes.size()); };
    links.pfnb_DisplayMode = [](int index, int *width, int *height) {
        // at() throws when the page asks for a mode past the count it was given.
        std::tie(*width, *height) = g_video->modes.at(size_t(index));
        return true;
    };
    MNU_gst_EngineLinks.pfnsz_CurrentProfile = [] { return u"Alice1"; };
}

// One hand-made video page serves both tabs, and tests change the fake display and reopen the page
// to see how it starts from that state.
class VideoPages : public FrontEndTest {
protected:
    void SetUp() override {
        g_video = &m_video;
        UseDemoMenus();
        InstallVideo();
        m_engine.SetText("P_VideoMenu", "SpecialFX", "Effects level");
        m_engine.SetText("P_VideoMenu", "Filtering", "Filtering");
        m_engine.SetText("P_VideoMenu", "NotSet", "Not set");
        std::vector<std::pair<int, std::string>> elements = {
            {E_BUTTONINST, "Basic"},     {E_BUTTONINST, "Effects"},     {E_BUTTONINST, "ShmueButton"},
            {E_BUTTONINST, "ShmueButton2"}, {E_SLIDER, "GammaSlider"},  {E_TEXT, "GammaVal"},
            {E_SLIDER, "ResolutionSlider"}, {E_TEXT, "ResolutionVal"}, {E_BUTTONINST, "Advanced"},
            {E_BUTTONINST, "Back"},      {E_BUTTONINST, "DefaultSettings"}};
        // Four rows, each with a label and three choices. Both tabs use the same rows, and the
        // page relabels or hides them as the tab changes.
        for (int item = 1; item <= 4; ++item) {
            elements.push_back({E_TEXT, "Item" + std::to_string(item) + "_Label"});
            for (int choice = 1; choice <= 3; ++choice)
                elements.push_back({E_RADIOBUTTONINST, Choice(item, choice)});
        }
        OpenMade(m_page, "P_VideoMenu", elements);
    }
    // This runs after each test, so it covers the advanced page too, though a single test opens
    // it. The video pointer goes last because closing pages may still call the links.
    void TearDown() override {
        m_manager.CloseAllPages();
        m_manager.DropListeners(&m_page);
        m_manager.DropListeners(&m_advanced);
        g_video = nullptr;
    }
    // Builds the widget name for a row and a choice, both counted from 1: 2 and 3 give
    // "Item2_Choice3".
    static std::string Choice(int item, int choice) {
        return "Item" + std::to_string(item) + "_Choice" + std::to_string(choice);
    }
    MNU_CFocusable *Focusable(const std::string &name) { return MNU_CUtil::AsFocusable(Find(name.c_str())); }
    // The cast is unchecked, so the name must belong to a radio button.
    bool Checked(const std::string &name) { return static_cast<MNU_CCheckable *>(Focusable(name))->IsChecked(); }
    std::u16string Text(const char *name) { return WidgetOf<MNU_CText>(name)->GetText(); }
    void Slide(const char *name, int value) {
        WidgetOf<MNU_CSlider>(name)->m_fValue = float(value);
        Press(name);
    }
    // Pushing the same page again makes it read the fake display afresh, which is how changes made
    // directly to m_video reach it.
    void Reopen() {
        m_manager.CloseAllPages();
        m_system.GetPageStack().Push(&m_page, true);
    }
    // Leaves with Yes; the record the page applied.
    Record Keep() {
        // Something must have been changed before, as an unchanged page closes without asking. If
        // the display mode changed, a second box is open on return and the caller has to answer
        // it.
        Press("Back");
        EXPECT_EQ(m_manager.m_MessageKey, "VideoBackConfrim");
        m_manager.AnswerMessageBox(E_ANSWER_YES);
        // An empty log gives a zeroed record, so the checks fail on values instead of reading from
        // an empty vector.
        return m_video.applied.empty() ? Record{} : m_video.applied.back();
    }

    FakeVideo m_video;
    MNU_CPage m_page, m_advanced;
};

TEST_F(VideoPages, EffectsLevelsSetTheirPresets) {
    Press("Effects");
    EXPECT_EQ(Text("Item1_Label"), u"Effects level");
    // Choices run from highest to lowest: choice 1 is level 2 and choice 3 is level 0. In the last
    // case 0x7FB clears bit 2, so colour diffusion stays 0 at the highest level while the other
    // words keep that level's values.
    const struct {
        int choice;
        unsigned supported;
        std::array<int32_t, 8> words; // level, pinch, smart blur, diffusion, smooth, blur, lightmaps, halo
    } kCases[] = {{3, 0x7FF, {0, 0, 1, 0, 0, 0, 0, 0}},
                  {2, 0x7FF, {1, 1, 1, 0, 1, 0, 1, 0}},
                  {1, 0x7FF, {2, 1, 1, 1, 1, 1, 1, 1}},
                  {1, 0x7FB, {2, 1, 1, 0, 1, 1, 1, 1}}};
    for (const auto &each : kCases) {
        SCOPED_TRACE(each.choice * 0x1000 + each.supported);
        m_video.supported = each.supported;
        m_video.current = StartRecord();
        // Choice 1 leads to level 2 and so starts from 0; the other two lead to 1 and 0 and start
        // from 2. Without a change, Back would not ask and nothing would be applied.
        m_video.current[W_EFFECTS] = each.choice == 1 ? 0 : 2; // a change either way
        Reopen();
        Press(Choice(1, each.choice).c_str());
        EXPECT_TRUE(Checked(Choice(1, each.choice)));
        const Record applied = Keep();
        const int32_t got[] = {applied[W_EFFECTS], applied[W_PINCH], applied[W_SMART_BLUR], applied[W_COLOUR_DIFFUSION],
                               applied[W_MOTION_SMOOTH], applied[W_MOTION_BLUR], applied[W_LIGHTMAPS], applied[W_HALO]};
        EXPECT_TRUE(std::equal(std::begin(got), std::end(got), each.words.begin()));
        EXPECT_EQ(PageCount(), 0) << "no new mode: saved and closed";
    }
}

TEST_F(VideoPages, TheResolutionTableIsSortedCappedAndCopesWithFewModes) {
    // Seventy modes are cut to 64 entries, so the highest index is 63. With one mode or none the
    // slider keeps a range of 0 to 1 but is disabled. "Not set" appears where the current 1024 x
    // 768 is not in the table.
    const struct {
        int modes;
        int max;
        bool enabled;
        const char16_t *shown;
    } kCases[] = {{70, 63, true, u"Not set"}, {3, 2, true, u"1024x768x32"}, {1, 1, false, u"Not set"},
                  {0, 1, false, u"Not set"}};
    for (const auto &each : kCases) {
        SCOPED_TRACE(each.modes);
        m_video.modes.clear();
        if (each.modes == 3) m_video.modes = {{1024, 768}, {640, 480}, {800, 600}};
        // The filler widths start at 1600, so none of them matches the current mode. The
        // three-mode case is already full and gets no filler.
        for (int i = 0; int(m_video.modes.size()) < each.modes; ++i) m_video.modes.push_back({1600 + i, 1200});
        Reopen();
        auto *slider = WidgetOf<MNU_CSlider>("ResolutionSlider");
        EXPECT_EQ(slider->GetMin(), 0);
        EXPECT_EQ(slider->GetMax(), each.max);
        EXPECT_EQ(Focusable("ResolutionSlider")->IsEnabled(), each.enabled);
        EXPECT_EQ(Text("ResolutionVal"), each.shown);
    }
    m_video.modes = {{1024, 768}, {640, 480}, {800, 600}};
    Reopen();
    Slide("ResolutionSlider", 1); // the sorted table: 640, 800, 1024
    // Index 1 of the sorted table is 800 x 600, although that mode was given last; the 32 is the
    // record's colour depth.
    EXPECT_EQ(Text("ResolutionVal"), u"800x600x32");
}

TEST_F(VideoPages, BackAfterOnlyTheGammaAsksAndNoPutsItBackAtOnce) {
    Slide("GammaSlider", 75);
    EXPECT_EQ(m_video.gammas, (std::vector<int>{75})) << "previewed at once";
    EXPECT_EQ(Text("GammaVal"), u"0.75");
    Press("Back");
    ASSERT_EQ(m_manager.m_MessageKey, "VideoBackConfrim");
    m_manager.AnswerMessageBox(E_ANSWER_NO);
    // 40 is the gamma of the start record. The roll-back goes through the gamma link alone, so the
    // log of applied records stays empty.
    EXPECT_EQ(m_video.gammas, (std::vector<int>{75, 40}));
    EXPECT_TRUE(m_video.applied.empty());
    EXPECT_EQ(PageCount(), 0);
}

TEST_F(VideoPages, LeavingWithNoShowsTheEffectsTabNextTime) {
    Press("Basic");
    EXPECT_EQ(Text("Item1_Label"), u"Filtering");
    EXPECT_TRUE(Find("ShmueButton2")->IsVisible());
    // The basic tab leaves the fourth row unused, so the row's visibility tells the two tabs apart
    // as well as the labels do.
    EXPECT_FALSE(Find("Item4_Choice1")->IsVisible());
    // Nothing has changed yet, so this closes the page without a question, unlike the second Back
    // below.
    Press("Back");
    Reopen();
    EXPECT_EQ(Text("Item1_Label"), u"Filtering") << "a plain close keeps the tab";
    // The gamma move is there to give Back something to ask about, so that the page can be left
    // with No.
    Slide("GammaSlider", 10);
    Press("Back");
    m_manager.AnswerMessageBox(E_ANSWER_NO);
    Reopen();
    EXPECT_EQ(Text("Item1_Label"), u"Effects level");
    EXPECT_TRUE(Find("Item4_Choice1")->IsVisible());
    // The fourth row has fewer choices than the three made for it, and the spare one is hidden.
    EXPECT_FALSE(Find("Item4_Choice3")->IsVisible());
    // The button of the tab being shown is disabled.
    EXPECT_FALSE(Focusable("Effects")->IsEnabled());
}

TEST_F(VideoPages, ANewModeIsConfirmedInTimeOrRolledBack) {
    Slide("ResolutionSlider", 0); // 640 x 480
    // The mode differs from 1024 x 768, so applying it asks for confirmation and the second box is
    // open after this.
    Keep();
    ASSERT_EQ(m_manager.m_MessageKey, "VideoApplyValidation");
    // The new mode is already in force while the box waits for its answer.
    EXPECT_EQ(m_video.current[W_WIDTH], 640);
    m_game.written.clear();
    // A single step of 16 s takes the box past its limit of 15 s without an answer.
    MNU_PageStack_Update(16.0f);
    EXPECT_EQ(m_video.current[W_WIDTH], 1024) << "no answer within 15 s: rolled back";
    // The log was cleared while the box was open, so this one write belongs to the roll-back.
    EXPECT_EQ(m_game.written.size(), 1u);
    EXPECT_EQ(PageCount(), 0);

    Reopen();
    Slide("ResolutionSlider", 1);
    Keep();
    m_manager.AnswerMessageBox(E_ANSWER_YES);
    EXPECT_EQ(m_video.current[W_WIDTH], 800);
    EXPECT_EQ(PageCount(), 0);

    Reopen();
    Press("DefaultSettings");
    ASSERT_EQ(m_manager.m_MessageKey, "VideoDefaultConfirm");
    m_manager.AnswerMessageBox(E_ANSWER_YES);
    EXPECT_EQ(m_video.applied.back()[20], 1) << "the carried words start from the option defaults";
    EXPECT_EQ(m_video.applied.back()[22], 2);
    EXPECT_EQ(m_video.applied.back()[W_GAMMA], 0);
    // The three writes are the roll-back, the kept 800 x 600 and these defaults. The defaults are
    // also 800 x 600 in 32 bits, so they need no second confirmation.
    EXPECT_EQ(m_game.written.size(), 3u) << "the same mode: saved at once";
    EXPECT_EQ(TopName(), "P_VideoMenu");

    MNU_gst_EngineLinks.pfnb_WriteProfile = [](const char16_t *) { return false; };
    // Moving just the gamma keeps the mode, so Keep goes directly to the save, which now fails.
    Slide("GammaSlider", 30);
    Keep();
    EXPECT_EQ(m_manager.m_MessageKey, "ProfileSavingFailed");
    m_manager.AnswerMessageBox(E_ANSWER_OK);
    EXPECT_EQ(TopName(), "P_VideoMenu") << "the page stays";
}

// Kept defaults of another mode are in force: the page shows them and has nothing to ask on "Back".
TEST_F(VideoPages, DefaultsOfANewModeKeptAreThePagesNewStart) {
    Press("DefaultSettings");
    m_manager.AnswerMessageBox(E_ANSWER_YES);
    // Here the display still runs at 1024 x 768, so the default 800 x 600 is a new mode and,
    // unlike in the test above, has to be confirmed.
    ASSERT_EQ(m_manager.m_MessageKey, "VideoApplyValidation");
    m_manager.AnswerMessageBox(E_ANSWER_YES);
    EXPECT_EQ(m_video.current[W_WIDTH], 800);
    EXPECT_EQ(m_game.written.size(), 1u);
    EXPECT_EQ(Text("ResolutionVal"), u"800x600x32");
    // The page now measures changes against the kept defaults. Had it still compared with 1024 x
    // 768, a question would hold it open.
    Press("Back");
    EXPECT_EQ(PageCount(), 0);
}

TEST_F(VideoPages, SixteenBitColourTurnsColourDiffusionOffOnTheAdvancedPage) {
    // The advanced page opens above the video page that SetUp has made, so its Back returns there.
    OpenMade(m_advanced, "P_VideoAdvanced",
             {{E_RADIOBUTTONINST, "ColorDiffusionOn"}, {E_RADIOBUTTONINST, "ColorDiffusionOff"},
              {E_RADIOBUTTONINST, "PinchOn"}, {E_RADIOBUTTONINST, "PinchOff"}, {E_RADIOBUTTONINST, "BitDepth16"},
              {E_RADIOBUTTONINST, "BitDepth32"}, {E_BUTTONINST, "Back"}});
    EXPECT_TRUE(Checked("ColorDiffusionOn"));
    EXPECT_FALSE(Focusable("BitDepth16")->IsEnabled());
    Press("PinchOff");
    EXPECT_TRUE(Checked("PinchOff"));
    Focusable("BitDepth16")->NotifyActivate(); // disabled for the player, so straight to the listener
    EXPECT_TRUE(Checked("ColorDiffusionOff"));
    // With 16-bit colour the option is not just switched off: its On button is disabled too, so
    // the player cannot turn it back on.
    EXPECT_FALSE(Focusable("ColorDiffusionOn")->IsEnabled());
    Press("Back");
    EXPECT_EQ(TopName(), "P_VideoMenu");
}

} // namespace
