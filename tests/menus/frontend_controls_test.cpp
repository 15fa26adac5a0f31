// The control page on a page made here, against a fake input manager: the
// action window and its scrolling, the capture of a binding (blinking label,
// clear, cancel, an input another action uses), the walk action's keyboard
// rule, paired actions and the apply protocol over options and bindings.
#include "frontend_fixture.h"

#include "menus/library/MNU_AreaInstance.h"
#include "menus/library/MNU_Checkable.h"
#include "menus/library/MNU_Slider.h"
#include "menus/library/MNU_Text.h"
#include "menus/library/MNU_Util.h"
#include "menus/menus.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

using namespace frontendtest;

namespace {

// Device 255 marks an unbound slot, so a default Binding is unbound, while {0, 0} would be a real
// input. The defaulted comparison also lets whole tables be compared.
struct Binding {
    uint8_t device = 255, code = 0;
    bool operator==(const Binding &) const = default;
};
using Table = std::array<std::array<Binding, 3>, 46>;

// State behind the fake engine links. Bindings are indexed by action, then by slot: slots 0 and 1
// are the two keyboard columns and slot 2 is the gamepad. The links are plain function pointers
// whose lambdas capture nothing, so they reach this state through g_input, which must be set
// before any of them is called.
struct FakeInput {
    Table bindings{}, snapshot{};
    float sensitivity = 0.44f, sensitivitySnapshot = 0.44f;
    int captures = 0; // captures started
    // 0 means still waiting, 1 cancelled, 2 clear the binding and 3 an input was captured.
    int result = 0;   // what the capture answers
    Binding captured;
    int axes[2] = {1, 1}, axesSnapshot[2] = {1, 1};
    int defaults = 0;
} *g_input = nullptr;

Table DefaultTable() {
    // Slots not named here stay unbound, because Binding defaults to device 255.
    Table table{};
    table[39][0] = {0, 17}; // forward on W
    table[37][0] = {0, 30};
    table[0][0] = {0, 57};
    return table;
}

void InstallInput() {
    MNU_tdst_InputLinks &links = MNU_gst_EngineLinks.st_Input;
    // The links are global, so clearing them first drops whatever an earlier test installed.
    links = {};
    links.pfnb_GetBinding = [](int action, int slot, uint8_t *device, uint8_t *code) {
        const Binding &binding = g_input->bindings[size_t(action)][size_t(slot)];
        *device = binding.device;
        *code = binding.code;
        // The outputs are written for an unbound slot too; the caller has to go by the result.
        return binding.device != 255;
    };
    // Slot comes before action here and in the clear link, the reverse of the get link. Swapping
    // them would index the three slots with an action number such as 39.
    links.pfnv_SetBinding = [](int slot, int action, uint8_t device, uint8_t code) {
        g_input->bindings[size_t(action)][size_t(slot)] = {device, code};
    };
    links.pfnv_ClearBinding = [](int slot, int action) { g_input->bindings[size_t(action)][size_t(slot)] = {}; };
    // Scans by action and then by slot, and the first match wins. If actions 0 and 39 share an
    // input, action 0 is reported.
    links.pfnb_FindBinding = [](uint8_t device, uint8_t code, int *action, int *slot) {
        for (int a = 0; a < 46; ++a)
            for (int s = 0; s < 3; ++s)
                if (g_input->bindings[size_t(a)][size_t(s)] == Binding{device, code}) {
                    *action = a;
                    *slot = s;
                    return true;
                }
        return false;
    };
    // Pairs work both ways: 39 gives 40 and 40 gives 39. An action without a partner leaves the
    // output untouched.
    links.pfnb_PairedAction = [](int action, int *partner) {
        static const int kPairs[][2] = {{12, 14}, {13, 15}, {37, 38}, {39, 40}, {41, 42}, {43, 44}};
        for (const auto &pair : kPairs) {
            if (pair[0] == action) return *partner = pair[1], true;
            if (pair[1] == action) return *partner = pair[0], true;
        }
        return false;
    };
    // A pad's stick directions come in pairs; keys and buttons have none.
    links.pfnb_PairedCode = [](uint8_t device, uint8_t code, uint8_t *paired) {
        // Flipping the lowest bit joins neighbouring codes, so 2 pairs with 3 and 4 with 5.
        if (device < 2 || code >= 8) return false;
        *paired = uint8_t(code ^ 1);
        return true;
    };
    links.pfnv_StartCapture = [] {
        ++g_input->captures;
        // A new capture must not see the answer of the previous one, so the result goes back to
        // waiting.
        g_input->result = 0;
    };
    links.pfni_CaptureResult = [](uint8_t *device, uint8_t *code) {
        *device = g_input->captured.device;
        *code = g_input->captured.code;
        return g_input->result;
    };
    // The mouse sensitivity is saved, restored and compared together with the bindings, so moving
    // the slider alone already counts as a change.
    links.pfnv_SnapshotBindings = [] {
        g_input->snapshot = g_input->bindings;
        g_input->sensitivitySnapshot = g_input->sensitivity;
    };
    links.pfnv_RestoreBindings = [] {
        g_input->bindings = g_input->snapshot;
        g_input->sensitivity = g_input->sensitivitySnapshot;
    };
    links.pfnb_BindingsChanged = [] {
        return g_input->bindings != g_input->snapshot || g_input->sensitivity != g_input->sensitivitySnapshot;
    };
    // The snapshot is left alone, so the defaults count as a change until a new snapshot is taken.
    // The option defaults below reset their own snapshot as well.
    links.pfnv_DefaultBindings = [] {
        g_input->bindings = DefaultTable();
        ++g_input->defaults;
    };
    links.pfnf_GetMouseSensitivity = [] { return g_input->sensitivity; };
    links.pfnv_SetMouseSensitivity = [](float value) { g_input->sensitivity = value; };
    links.pfnsz_InputName = [](uint8_t device, uint8_t code) {
        // The buffer is reused, so a returned name holds until the next call. The longest possible
        // name, D255/255, fits easily.
        static char name[16];
        std::snprintf(name, sizeof name, "D%u/%u", device, code);
        return static_cast<const char *>(name);
    };
    links.pfnsz_WideInputName = [](uint8_t device, uint8_t code) {
        static std::u16string name;
        char narrow[16];
        std::snprintf(narrow, sizeof narrow, "D%u/%u", device, code);
        name.assign(narrow, narrow + std::strlen(narrow));
        return name.c_str();
    };

    MNU_tdst_SettingsLinks &settings = MNU_gst_EngineLinks.st_Settings;
    settings = {};
    // The option number indexes the two axes directly, so just 0 and 1 are valid.
    settings.pfni_GetGameOption = [](int option) { return g_input->axes[option]; };
    settings.pfnv_SetGameOption = [](int option, int value) { g_input->axes[option] = value; };
    settings.pfnv_SnapshotGameOptions = [] { std::copy_n(g_input->axes, 2, g_input->axesSnapshot); };
    settings.pfnv_RestoreGameOptions = [] { std::copy_n(g_input->axesSnapshot, 2, g_input->axes); };
    settings.pfnb_GameOptionsChanged = [] {
        return !std::equal(g_input->axes, g_input->axes + 2, g_input->axesSnapshot);
    };
    settings.pfnv_GameOptionDefaults = [] { g_input->axes[0] = g_input->axes[1] = g_input->axesSnapshot[0] =
                                                g_input->axesSnapshot[1] = 1; };
    MNU_gst_EngineLinks.pfnsz_CurrentProfile = [] { return u"Alice1"; };
}

class ControlsPage : public FrontEndTest {
protected:
    void SetUp() override {
        // Has to come before the page is opened, because the page calls the links while it is
        // being set up.
        g_input = &m_input;
        m_input.bindings = DefaultTable();
        UseDemoMenus();
        InstallInput();
        // Names the actions whose labels the tests read: 39, 37 and 40 fill the first three rows,
        // while 4 and 10 head the window when it is scrolled to the end.
        for (int action : {39, 37, 40, 4, 10})
            m_engine.SetText("Actions", "Action_" + std::to_string(action), "Act" + std::to_string(action));
        m_engine.SetText("P_ControlsMenu", "TitleKeyboard", "Keyboard and mouse");
        m_engine.SetText("P_ControlsMenu", "TitleGamepad", "Gamepad");
        std::vector<std::pair<int, std::string>> elements = {
            {E_TEXT, "Title"},           {E_BUTTONINST, "ActionUp"},  {E_BUTTONINST, "ActionDown"},
            {E_BUTTONINST, "Keyboard"},  {E_BUTTONINST, "Gamepad"},   {E_AREAINST, "BlackRectangle3"},
            {E_SLIDER, "MouseSlider"},   {E_TEXT, "MouseVal"},        {E_RADIOBUTTONINST, "FLNormal"},
            {E_RADIOBUTTONINST, "FLInverted"}, {E_RADIOBUTTONINST, "NavNormal"}, {E_RADIOBUTTONINST, "NavInverted"},
            {E_BUTTONINST, "Back"},      {E_BUTTONINST, "DefaultSettings"}};
        // Six visible rows with two binding buttons each. Rows and columns count from 1, matching
        // the names that Key builds.
        for (int row = 1; row <= 6; ++row) {
            elements.push_back({E_TEXT, "Action_" + std::to_string(row)});
            for (int column = 1; column <= 2; ++column)
                elements.push_back({E_RADIOBUTTONINST, Key(row, column)});
        }
        m_elements = elements;
        OpenMade(m_page, "P_ControlsMenu", m_elements);
        // The page keeps its mode and window between visits: start from the keyboard at the top.
        Press("Keyboard");
        while (Focusable("ActionUp")->IsEnabled()) Press("ActionUp");
    }
    void TearDown() override {
        // Pages are closed while g_input is still set, since closing may call the links. The
        // listeners are dropped before the fixture, which owns m_page, is destroyed.
        m_manager.CloseAllPages();
        m_manager.DropListeners(&m_page);
        g_input = nullptr;
    }
    static std::string Key(int row, int column) { return "Key_" + std::to_string(row) + "_" + std::to_string(column); }
    MNU_CFocusable *Focusable(const std::string &name) { return MNU_CUtil::AsFocusable(Find(name.c_str())); }
    std::u16string Label(const std::string &name) { return WidgetOf<MNU_CButtonInstance>(name.c_str())->m_Label; }
    std::u16string Text(const char *name) { return WidgetOf<MNU_CText>(name)->GetText(); }
    // The cast is unchecked, so name must belong to one of the radio buttons.
    bool Checked(const std::string &name) { return static_cast<MNU_CCheckable *>(Focusable(name))->IsChecked(); }
    // Entering the page again lets it start from values that a test has put straight into m_input.
    void Reopen() {
        m_manager.CloseAllPages();
        m_system.GetPageStack().Push(&m_page, true);
    }
    // Enter on a binding button starts its capture.
    void Capture(int row, int column) { Focusable(Key(row, column))->NotifyKeyUp({13, 0}); }
    // Delivers the capture's answer and runs one short update in which the page polls it. Call it
    // after Capture, because starting a capture resets the result.
    void Captured(int result, Binding input = {}) {
        m_input.result = result;
        m_input.captured = input;
        MNU_PageStack_Update(0.01f);
    }

    FakeInput m_input;
    MNU_CPage m_page;
    std::vector<std::pair<int, std::string>> m_elements;
};

TEST_F(ControlsPage, TheWindowShowsSixActionsAndScrollsToRowTwelve) {
    EXPECT_EQ(Text("Title"), u"Keyboard and mouse");
    EXPECT_EQ(Text("Action_1"), u"Act39");
    EXPECT_EQ(Text("Action_2"), u"Act37");
    EXPECT_EQ(Label(Key(1, 1)), u"D0/17");
    // A single space and not an empty string: an empty label sets no text override, as the button
    // tests show, so the template would not be overridden.
    EXPECT_EQ(Label(Key(1, 2)), u" ") << "unbound";
    EXPECT_TRUE(Checked(Key(1, 1))) << "marked on entry";
    EXPECT_FALSE(Focusable("ActionUp")->IsEnabled());
    EXPECT_FALSE(Focusable("Keyboard")->IsEnabled());
    EXPECT_TRUE(Find("BlackRectangle3")->IsVisible());
    // The list has 18 actions and the window 6 rows, so it moves from rows 1 to 6 down to rows 13
    // to 18 in exactly 12 steps.
    for (int step = 0; step < 12; ++step) {
        EXPECT_TRUE(Focusable("ActionDown")->IsEnabled()) << step;
        Press("ActionDown");
    }
    EXPECT_FALSE(Focusable("ActionDown")->IsEnabled()) << "actions 13 to 18 shown";
    EXPECT_EQ(Text("Action_1"), u"Act4");
    EXPECT_EQ(Text("Action_2"), u"Act10");

    Press(Key(2, 2).c_str());
    EXPECT_TRUE(Checked(Key(2, 2)));
    EXPECT_FALSE(Checked(Key(1, 1))) << "the binding buttons mark as one group";

    Press("Gamepad");
    EXPECT_EQ(Text("Title"), u"Gamepad");
    // The gamepad has one slot for each action, so the second column is hidden.
    EXPECT_FALSE(Find(Key(1, 2).c_str())->IsVisible());
    EXPECT_FALSE(Find("BlackRectangle3")->IsVisible());
}

TEST_F(ControlsPage, HoldingActionDownScrollsAfterAPauseThenRepeats) {
    MNU_CFocusable *down = Focusable("ActionDown");
    down->NotifyMouseDown({1, 0, 0});
    // At 0.3 s the pause is not over. The next update makes 0.41 s and scrolls one row, and 0.16 s
    // more passes the repeat time once. Each step goes slightly past its limit, so rounding cannot
    // decide the outcome.
    MNU_PageStack_Update(0.3f);
    EXPECT_EQ(Text("Action_1"), u"Act39");
    MNU_PageStack_Update(0.11f);
    EXPECT_EQ(Text("Action_1"), u"Act37") << "one row after 0.4 s";
    MNU_PageStack_Update(0.16f);
    EXPECT_EQ(Text("Action_1"), u"Act40") << "then every 0.15 s";
    down->NotifyMouseLeave();
    MNU_PageStack_Update(1.0f);
    EXPECT_EQ(Text("Action_1"), u"Act40") << "stopped when the pointer left";
}

TEST_F(ControlsPage, ACaptureBlinksAndEndsByClearCancelOrInput) {
    Capture(1, 2);
    EXPECT_EQ(m_input.captures, 1);
    const struct {
        float dt;
        const char16_t *label;
    } kBlink[] = {{0.3f, u"_"}, {0.3f, u"_"}, {0.3f, u" "}, {0.3f, u" "}, {0.3f, u"_"}};
    for (const auto &step : kBlink) {
        MNU_PageStack_Update(step.dt);
        EXPECT_EQ(Label(Key(1, 2)), step.label);
    }
    // The mark is still on the first button although the capture runs on the second, so neither
    // starting a capture nor pressing another button moves it.
    Press(Key(3, 1).c_str());
    EXPECT_TRUE(Checked(Key(1, 1))) << "no marking while capturing";

    Captured(3, {0, 31});
    // Column 2 of the page is slot 1 of the table.
    EXPECT_EQ(m_input.bindings[39][1], (Binding{0, 31}));
    EXPECT_EQ(Label(Key(1, 2)), u"D0/31");

    Capture(1, 2);
    Captured(1);
    EXPECT_EQ(m_input.bindings[39][1], (Binding{0, 31})) << "Escape cancels";
    Capture(1, 2);
    Captured(2);
    EXPECT_EQ(m_input.bindings[39][1], Binding{}) << "Backspace clears";
    EXPECT_EQ(Label(Key(1, 2)), u" ");
}

TEST_F(ControlsPage, AnInputOfAnotherActionIsBoundOnlyAfterYes) {
    // Action 0 has no name in the fixture, and the question shows the name of the action that
    // already uses the input.
    m_engine.SetText("Actions", "Action_0", "Jump");
    // No has to come first: it leaves 39 on code 17, which the check below expects, whereas Yes
    // moves it to 57 for good.
    for (int answer : {E_ANSWER_NO, E_ANSWER_YES}) {
        SCOPED_TRACE(answer);
        Capture(1, 1);
        Captured(3, {0, 57}); // action 0's key
        ASSERT_EQ(m_manager.m_MessageKey, "BindReplaceConfirm");
        EXPECT_EQ(m_manager.m_MessageArgs[0], "D0/57");
        EXPECT_EQ(m_manager.m_MessageArgs[1], "Jump");
        EXPECT_EQ(m_manager.m_MessageArgs[2], "Act39");
        m_manager.AnswerMessageBox(answer);
        // After Yes both actions hold the same input, since nothing is taken from action 0.
        EXPECT_EQ(m_input.bindings[39][0], answer == E_ANSWER_YES ? (Binding{0, 57}) : (Binding{0, 17}));
        EXPECT_EQ(m_input.bindings[0][0], (Binding{0, 57})) << "the other action keeps its binding";
    }
}

TEST_F(ControlsPage, WalkingTakesOnlyKeysAndPairedActionsTakeTheOppositeDirection) {
    // Action 45 is row 5; action 39 row 1 with its partner 40.
    const struct {
        int row;
        bool pad;
        Binding input;
        int action;
        Binding bound;
        Binding partner;
    } kCases[] = {
        {5, false, {1, 2}, 45, {}, {}},
        {5, true, {2, 4}, 45, {}, {}},
        {5, false, {0, 42}, 45, {0, 42}, {}},
        {1, true, {2, 2}, 39, {2, 2}, {2, 3}},
        {1, false, {0, 18}, 39, {0, 18}, {}},
    };
    for (const auto &each : kCases) {
        // Gives each case its own number in a failure message, for example 5 * 100 + 42 = 542.
        SCOPED_TRACE(each.row * 100 + each.input.code);
        // An empty table keeps the captured input from belonging to another action, which would
        // bring up the replace question and leave the slot unchanged.
        m_input.bindings = {};
        Press(each.pad ? "Gamepad" : "Keyboard");
        Capture(each.row, 1);
        Captured(3, each.input);
        const size_t slot = each.pad ? 2 : 0;
        EXPECT_EQ(m_input.bindings[size_t(each.action)][slot], each.bound);
        if (each.action == 39) {
            EXPECT_EQ(m_input.bindings[40][slot], each.partner);
        }
    }
}

TEST_F(ControlsPage, BackAfterOnlyTheMouseSliderAsksAndNoRestores) {
    // The value is set directly on the slider, and Press then makes the page read it. The text
    // shows the slider's 80, while the engine gets a sensitivity of 0.805.
    WidgetOf<MNU_CSlider>("MouseSlider")->m_fValue = 80;
    Press("MouseSlider");
    EXPECT_FLOAT_EQ(m_input.sensitivity, 0.805f);
    EXPECT_EQ(Text("MouseVal"), u"80%");
    Press("Back");
    ASSERT_EQ(m_manager.m_MessageKey, "ControlsBackConfrim");
    // No brings back the snapshot with the old sensitivity and still closes the page.
    m_manager.AnswerMessageBox(E_ANSWER_NO);
    EXPECT_FLOAT_EQ(m_input.sensitivity, 0.44f);
    EXPECT_EQ(PageCount(), 0);

    Reopen();
    // This time a game option changes and the bindings do not, so the question has to look at both
    // kinds of settings.
    Press("FLInverted");
    EXPECT_EQ(m_input.axes[0], 0);
    EXPECT_TRUE(Checked("FLInverted"));
    Press("Back");
    EXPECT_EQ(m_manager.m_MessageKey, "ControlsBackConfrim");
    m_manager.AnswerMessageBox(E_ANSWER_YES);
    // Yes keeps the change and writes the settings once, for the current profile.
    EXPECT_EQ(m_game.written, (std::vector<std::u16string>{u"Alice1"}));
    EXPECT_EQ(PageCount(), 0);
}

TEST_F(ControlsPage, DefaultSettingsBringTheDefaultBindingsWithTheOptions) {
    // Both values are moved off their defaults before the page opens again, so the checks below
    // can pass only if the defaults are really applied.
    m_input.bindings[39][0] = {0, 99};
    m_input.axes[1] = 0;
    Reopen();
    Press("DefaultSettings");
    ASSERT_EQ(m_manager.m_MessageKey, "GameSettingsDefaultConfirm");
    m_manager.AnswerMessageBox(E_ANSWER_YES);
    EXPECT_EQ(m_input.bindings, DefaultTable());
    EXPECT_EQ(m_input.axes[1], 1);
    EXPECT_EQ(m_game.written.size(), 1u);
    // The visible label must be refreshed as well, not just the table behind it.
    EXPECT_EQ(Label(Key(1, 1)), u"D0/17");
    // Back closes without a question. For that the page has to take a new binding snapshot after
    // the defaults, because the fake's default link does not take one.
    Press("Back");
    EXPECT_EQ(PageCount(), 0) << "the saved defaults are the page's new starting point";
}

} // namespace
