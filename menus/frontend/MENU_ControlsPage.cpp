// The control page: 18 actions shown six at a time, each with its binding
// buttons (two keyboard and mouse columns, or one pad column), the mouse
// sensitivity and the two axis options. Enter or a double click on a binding
// button captures the next input for it; an input another action uses is
// bound only after the player agrees, and that action keeps its own binding.
#include "menus/frontend/MENU_Elements.h"
#include "menus/frontend/MENU_GameMessages.h"
#include "menus/frontend/MENU_ListScroll.h"
#include "menus/frontend/MENU_SettingsPages.h"
#include "menus/frontend/MENU_SettingsProtocol.h"
#include "menus/library/MNU_Util.h"

#include <cstdio>
#include <string>

namespace {

using Input = MNU_tdst_InputLinks;
using Settings = MNU_tdst_SettingsLinks;

// Listed in display order. The numbers are the action ids used for bindings and text keys, so
// moving an entry changes only where it is shown. With 18 entries and six rows the last first row
// is 12.
constexpr int kActions[] = {39, 37, 40, 38, 45, 0, 7, 2, 3, 1, 6, 5, 4, 10, 43, 44, 41, 42};
constexpr int kRows = 6, kLastFirstRow = int(std::size(kActions)) - kRows;
// Slots 0 and 1 belong to the two keyboard and mouse columns.
constexpr int kPadSlot = 2;
// Walking takes only a key.
constexpr int kWalkAction = 45;
constexpr uint8_t kKeyboard = 0;
// The order must match the numbers the input link's capture result returns.
enum { E_CAPTURE_WAITING, E_CAPTURE_CANCELLED, E_CAPTURE_CLEAR, E_CAPTURE_INPUT };

// The page's state, shared by its listeners.
struct ControlsState {
    // Set on entry and nulled on leave; the element setters do nothing for a null page.
    MNU_CPage *page = nullptr;
    int box = E_APPLY_NONE;
    // Tells the next OnEnter that it brings the answer to the replace question.
    bool replaceAsked = false;
    bool capturing = false;
    bool keyboardMode = true;
    int firstRow = 0;
    // Fixed when a capture starts, so scrolling or a mode change cannot redirect the input to
    // another action.
    int action = 0, slot = 0;
    std::string element;
    float blink = 0;
    // The captured input, kept while the player is asked about replacing.
    uint8_t device = 0, code = 0;
    bool scrolling = false, scrollUp = false;
    MENU_HoldRepeat repeat;
} g_controls;

// Rows and columns count from 1, as in the page's element names.
std::string KeyName(int row, int column) {
    char name[16];
    std::snprintf(name, sizeof name, "Key_%d_%d", row, column);
    return name;
}

// The row and column of a binding button; false for any other element.
bool KeyOf(const MNU_CElement *element, int &row, int &column) {
    if (!element) return false;
    unsigned r = 0, c = 0;
    char rest = 0;
    // The extra %c catches trailing text: "Key_3_2" converts two fields and passes, while
    // "Key_3_2x" converts three and fails. The range check below then refuses names such as
    // "Key_7_1".
    if (std::sscanf(element->GetName(), "Key_%u_%u%c", &r, &c, &rest) != 2) return false;
    row = int(r);
    column = int(c);
    return row >= 1 && row <= kRows && (column == 1 || column == 2);
}

std::string ActionKey(int action) {
    char key[16];
    std::snprintf(key, sizeof key, "Action_%d", action);
    return key;
}

const char16_t *BindingName(int action, int slot) {
    uint8_t device = 0, code = 0;
    // A slot without a binding is shown as a space.
    if (!MENU_Ask<&Input::pfnb_GetBinding>(false, action, slot, &device, &code)) return u" ";
    return MENU_Ask<&Input::pfnsz_WideInputName, const char16_t *>(u" ", device, code);
}

// Makes the twelve buttons act as one radio group: the given one is checked and the rest are
// cleared.
void Mark(int row, int column) {
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= 2; ++c) MENU_SetCheckedOn(g_controls.page, KeyName(r, c).c_str(), r == row && c == column);
}

// Rebuilds the whole page from the links and g_controls, so handlers change the setting first and
// then call this instead of updating elements themselves.
void Refresh() {
    const ControlsState &s = g_controls;
    MNU_CPage *page = s.page;
    for (int row = 1; row <= kRows; ++row) {
        // firstRow stays within 0 to 12, so row 6 reaches index 17 at most, the last action.
        const int action = kActions[s.firstRow + row - 1];
        char text[16];
        std::snprintf(text, sizeof text, "Action_%d", row);
        MENU_SetTextOn(page, text, MNU_GetWideText("Actions", ActionKey(action).c_str()));
        MENU_SetLabelOn(page, KeyName(row, 1).c_str(), BindingName(action, s.keyboardMode ? 0 : kPadSlot));
        if (s.keyboardMode) MENU_SetLabelOn(page, KeyName(row, 2).c_str(), BindingName(action, 1));
        MENU_SetVisibleOn(page, KeyName(row, 2).c_str(), s.keyboardMode);
    }
    MENU_SetEnabledOn(page, "ActionUp", s.firstRow > 0);
    MENU_SetEnabledOn(page, "ActionDown", s.firstRow < kLastFirstRow);
    MENU_SetTextOn(page, "Title", MNU_GetWideText("P_ControlsMenu", s.keyboardMode ? "TitleKeyboard" : "TitleGamepad"));
    // The current mode's button is disabled, leaving only the switch to the other mode.
    MENU_SetEnabledOn(page, "Keyboard", !s.keyboardMode);
    MENU_SetEnabledOn(page, "Gamepad", s.keyboardMode);
    MENU_SetVisibleOn(page, "BlackRectangle3", s.keyboardMode);
    const int percent = MENU_UnitToPercent(MENU_Ask<&Input::pfnf_GetMouseSensitivity>(0.0f));
    MENU_SetSliderValueOn(page, "MouseSlider", percent);
    MENU_SetTextOn(page, "MouseVal", MENU_Percent(percent).c_str());
    // A non-zero option means the normal axis, and the two boxes always show opposite states.
    const bool look = MENU_Ask<&Settings::pfni_GetGameOption>(0, 0) != 0;
    MENU_SetCheckedOn(page, "FLNormal", look);
    MENU_SetCheckedOn(page, "FLInverted", !look);
    const bool navigation = MENU_Ask<&Settings::pfni_GetGameOption>(0, 1) != 0;
    MENU_SetCheckedOn(page, "NavNormal", navigation);
    MENU_SetCheckedOn(page, "NavInverted", !navigation);
}

void Scroll(bool up) {
    ControlsState &s = g_controls;
    // At either end this returns before the sound, so a held button goes quiet there.
    if (up ? s.firstRow <= 0 : s.firstRow >= kLastFirstRow) return;
    MENU_PlaySound(MENU_C_HoverSound);
    s.firstRow += up ? -1 : 1;
    Refresh();
}

// Binds the input to the captured action's slot, and its opposite direction
// to the paired action when the device has one.
void Bind(uint8_t device, uint8_t code) {
    const ControlsState &s = g_controls;
    // Other devices are dropped without a message, and the action keeps the binding it had.
    if (s.action == kWalkAction && device != kKeyboard) return;
    MENU_Do<&Input::pfnv_SetBinding>(s.slot, s.action, device, code);
    int partner = 0;
    uint8_t paired = 0;
    // Both the partner action and the opposite code must exist; otherwise only the captured action
    // is bound. The partner uses the same slot, so the pair stays in one column.
    if (MENU_Ask<&Input::pfnb_PairedAction>(false, s.action, &partner) &&
        MENU_Ask<&Input::pfnb_PairedCode>(false, device, code, &paired))
        MENU_Do<&Input::pfnv_SetBinding>(s.slot, partner, device, paired);
}

class ControlsPage : public MENU_CSettingsPage {
public:
    explicit ControlsPage(PCMenuManager &manager)
        : MENU_CSettingsPage(manager, g_controls.box, "ControlsBackConfrim", "GameSettingsDefaultConfirm") {}

    bool OnEnter(MNU_CPage *page) override {
        ControlsState &s = g_controls;
        s.page = page;
        s.scrolling = false;
        MENU_EnterOutcome outcome = E_ENTER_ANSWERED;
        if (s.replaceAsked) {
            // Cleared before the answer is read, so the following entry goes through the settings
            // protocol again. Any answer but yes leaves the bindings alone, and the outcome stays
            // "answered", which keeps focus and mark where they were.
            s.replaceAsked = false;
            if (m_Manager.ReadAnswer() == E_ANSWER_YES) Bind(s.device, s.code);
        } else {
            outcome = EnterProtocol();
            // A closed page gets no refresh.
            if (outcome == E_ENTER_CLOSED) return false;
        }
        if (outcome == E_ENTER_FRESH) {
            MNU_CUtil::ResetFocus(page);
            if (!s.capturing) Mark(1, 1);
        }
        Refresh();
        return false;
    }
    bool OnLeave(MNU_CPage *) override {
        g_controls.page = nullptr;
        return false;
    }
    bool OnUpdate(MNU_CPage *, float dt) override {
        ControlsState &s = g_controls;
        // Steps come from the hold timer, so the scroll rate does not depend on the frame rate.
        if (s.scrolling && s.repeat.Step(dt)) Scroll(s.scrollUp);
        if (s.capturing) Capture(dt);
        return false;
    }

    bool OnActivate(MNU_CFocusable *element) override {
        ControlsState &s = g_controls;
        int row = 0, column = 0;
        // Activation only selects a binding button. During a capture the mark stays on the button
        // being bound.
        if (KeyOf(element, row, column)) {
            if (!s.capturing) Mark(row, column);
            return false;
        }
        if (Is(element, "Back")) return AskBack(), false;
        if (Is(element, "DefaultSettings")) return AskDefaults(), false;
        if (Is(element, "ActionUp") || Is(element, "ActionDown")) return Scroll(Is(element, "ActionUp")), false;
        if (Is(element, "MouseSlider")) {
            // The Refresh below reads the stored sensitivity back, so the slider and percentage
            // show what was really set.
            MENU_Do<&Input::pfnv_SetMouseSensitivity>(MENU_SliderToUnit(MENU_GetSliderValueOn(s.page, "MouseSlider")));
        } else if (Is(element, "Keyboard") || Is(element, "Gamepad")) {
            MENU_PlaySound(MENU_C_ClickSound);
            // firstRow is kept, so the same six actions stay in view in the other mode.
            s.keyboardMode = Is(element, "Keyboard");
        } else {
            static const struct {
                const char *name;
                int option, value;
            } kAxes[] = {{"FLNormal", 0, 1}, {"FLInverted", 0, 0}, {"NavNormal", 1, 1}, {"NavInverted", 1, 0}};
            for (const auto &axis : kAxes) {
                if (!Is(element, axis.name)) continue;
                MENU_PlaySound(MENU_C_ClickSound);
                MENU_Do<&Settings::pfnv_SetGameOption>(axis.option, axis.value);
            }
        }
        Refresh();
        return false;
    }
    bool OnKeyUp(MNU_CFocusable *element, const MNU_KeyEvent &key) override {
        int row = 0, column = 0;
        // Acting on release means the press of Enter is over before the capture begins.
        if (key.code != MNU_kKeyEnter || !KeyOf(element, row, column)) return false;
        StartCapture(row, column);
        return true;
    }
    bool OnDoubleClick(MNU_CFocusable *element, const MNU_MouseEvent &mouse) override {
        int row = 0, column = 0;
        if (mouse.buttons != MNU_kMouseLeft || !KeyOf(element, row, column)) return false;
        StartCapture(row, column);
        return true;
    }
    bool OnMouseDown(MNU_CFocusable *element, const MNU_MouseEvent &) override {
        ControlsState &s = g_controls;
        int row = 0, column = 0;
        if (KeyOf(element, row, column)) {
            if (!s.capturing) Mark(row, column);
        } else if (Is(element, "ActionUp") || Is(element, "ActionDown")) {
            // Only starts the hold; the repeated steps are made by OnUpdate until the button is
            // released or the mouse leaves.
            s.scrolling = true;
            s.scrollUp = Is(element, "ActionUp");
            s.repeat.Start();
        }
        return false;
    }
    bool OnMouseUp(MNU_CFocusable *, const MNU_MouseEvent &mouse) override {
        if (mouse.buttons == MNU_kMouseLeft) g_controls.scrolling = false;
        return false;
    }
    bool OnMouseLeave(MNU_CFocusable *) override {
        g_controls.scrolling = false;
        return false;
    }

private:
    // Options and bindings are saved, restored and compared together, so leaving the page treats
    // them as one set of changes.
    void Snapshot() override {
        MENU_Do<&Settings::pfnv_SnapshotGameOptions>();
        MENU_Do<&Input::pfnv_SnapshotBindings>();
    }
    void Restore() override {
        MENU_Do<&Settings::pfnv_RestoreGameOptions>();
        MENU_Do<&Input::pfnv_RestoreBindings>();
    }
    bool Changed() override {
        return MENU_Ask<&Settings::pfnb_GameOptionsChanged>(false) || MENU_Ask<&Input::pfnb_BindingsChanged>(false);
    }
    // The player asked for the default settings: the default bindings come with the game options'.
    void Defaults() override {
        // The two halves run in different orders: option defaults are followed by a restore,
        // default bindings by a snapshot. Keep each pair in its order.
        MENU_Do<&Settings::pfnv_GameOptionDefaults>();
        MENU_Do<&Settings::pfnv_RestoreGameOptions>();
        MENU_Do<&Input::pfnv_DefaultBindings>();
        MENU_Do<&Input::pfnv_SnapshotBindings>();
    }

    void StartCapture(int row, int column) {
        ControlsState &s = g_controls;
        MENU_PlaySound(MENU_C_ClickSound);
        // With firstRow 4, row 2 gives kActions[5], which is action 0. Column 2 gives slot 1 in
        // keyboard mode, while pad mode uses slot 2 whatever the column.
        s.action = kActions[s.firstRow + row - 1];
        s.slot = s.keyboardMode ? column - 1 : kPadSlot;
        s.capturing = true;
        s.blink = 0;
        s.element = KeyName(row, column);
        MENU_Do<&Input::pfnv_StartCapture>();
        m_Manager.HideCursor();
    }

    void Capture(float dt) {
        ControlsState &s = g_controls;
        uint8_t device = 0, code = 0;
        // The fallback is "cancelled", so a capture ends when no input link answers instead of
        // waiting forever.
        const int result = MENU_Ask<&Input::pfni_CaptureResult>(int(E_CAPTURE_CANCELLED), &device, &code);
        if (result == E_CAPTURE_WAITING) {
            // The underscore shows for the first half of each second. Wrapping by subtraction
            // keeps the remainder, so 1.2 becomes 0.2.
            MENU_SetLabelOn(s.page, s.element.c_str(), s.blink < 0.5f ? u"_" : u" ");
            s.blink += dt;
            while (s.blink >= 1.0f) s.blink -= 1.0f;
            return;
        }
        // Every finished capture, whatever its result, ends here and gets the cursor back before a
        // message box can open.
        s.capturing = false;
        m_Manager.SetCursor();
        if (result == E_CAPTURE_CLEAR) MENU_Do<&Input::pfnv_ClearBinding>(s.slot, s.action);
        if (result == E_CAPTURE_INPUT) {
            int other = 0, otherSlot = 0;
            // An input found on the same action is no conflict and is bound without asking.
            if (MENU_Ask<&Input::pfnb_FindBinding>(false, device, code, &other, &otherSlot) && other != s.action) {
                AskReplace(device, code, other);
                // Nothing is bound or refreshed yet; OnEnter does both once the answer is in.
                return;
            }
            Bind(device, code);
        }
        Refresh();
    }

    void AskReplace(uint8_t device, uint8_t code, int other) {
        ControlsState &s = g_controls;
        s.device = device;
        s.code = code;
        s.replaceAsked = true;
        m_Manager.SetMessageArg(0, MENU_Ask<&Input::pfnsz_InputName, const char *>(" ", device, code));
        // Argument 1 is the action that already uses the input and argument 2 the one being bound.
        m_Manager.SetMessageArg(1, MNU_GetText("Actions", ActionKey(other).c_str()));
        m_Manager.SetMessageArg(2, MNU_GetText("Actions", ActionKey(s.action).c_str()));
        m_Manager.ShowMessageBox(E_BOX_YN, "BindReplaceConfirm", E_DEFAULT_NO);
    }
};

} // namespace

// The caller gets a new object each time, but all of them work on the one g_controls.
MENU_CListener *MENU_NewControlsListener(PCMenuManager &manager) { return new ControlsPage(manager); }
