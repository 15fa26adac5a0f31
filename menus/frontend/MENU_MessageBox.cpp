// The modal message boxes. A box is a Common page pushed exclusively above
// the asking page, filled from the local-settings section named by the
// message key, laid out around its text in the 640 x 480 page space and
// closed by one of its buttons, by a 15 s countdown (timed box, answers No)
// or by its display time (Info box, answers OK; the "SaveSucceded" notice
// waits while the game is paused). The asking page reads the answer when it
// is shown again; the read clears it.
//
// The countdown texts "Line4" and "Line4S" come from data and hold one
// integer conversion: they are formatted with at most that one conversion
// (flags and width allowed); anything else prints literally.
#include "menus/binding/MNU_EngineLinks.h"
#include "menus/binding/MNU_ImageQuarn.h"
#include "menus/binding/MNU_SystemQuarn.h"
#include "menus/frontend/MENU_Elements.h"
#include "menus/frontend/MENU_SharedListeners.h"
#include "menus/library/MNU_Util.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t kMaxLine4 = 255;
constexpr float kTimedBoxSeconds = 15.0f;
// A default-button code finds its name here at code - 1, and BoxPage::OnEnter walks the same names
// to fill the labels, so the order must follow the E_DEFAULT codes.
const char *const kButtons[] = {"OK", "Yes", "No", "Cancel"};

// Indexed by the box type given to ShowMessageBox. YNC stands before YNTimed here but after it in
// MENU_PageId, so a type cannot be turned into a page by adding an offset.
const MENU_PageId kBoxPages[] = {P_MessageBoxOK, P_MessageBoxYN, P_MessageBoxYNC, P_MessageBoxYNTimed, P_MessageBoxInfo};

// A '|' in the text breaks the line. Bytes are taken unsigned, so 0xE9 becomes U+00E9 and not a
// sign-extended 0xFFE9.
std::u16string Widen(const std::string &text) {
    std::u16string wide;
    for (unsigned char c : text) wide.push_back(c == '|' ? u'\n' : char16_t(c));
    return wide;
}

// Every state of the element moved: its keyframes' and its widget's own.
template <class Move>
void MoveElement(MNU_CElement *element, Move move) {
    for (const auto &keyframe : element->GetKeyframes()) move(*keyframe->GetState());
    move(*element->GetWidget()->GetState());
}

// x is read back from each state in turn, so keyframes that differ in x still differ afterwards.
void SetY(MNU_CElement *element, int y) {
    MoveElement(element, [&](MNU_CState &state) { state.SetPosition({state.GetPosition().x, int16_t(y)}); });
}

int Height(const MNU_Rect &rect) { return rect.bottom - rect.top; }

// Moves and sizes the box's elements around its text (see the file's notes).
void LayOut(const MNU_CPage *page) {
    MNU_CElement *frame = nullptr, *text = nullptr, *line4 = nullptr;
    std::vector<MNU_CElement *> buttons;
    // left and right start inverted, so the first matching element sets both. With no match the
    // width comes out as -640 and the minimum width below takes over.
    int left = 640, right = 0, textHeight = 0, rowHeight = 0, lineHeight = 0, buttonTop = 0;
    for (const auto &each : page->GetElements()) {
        MNU_CElement *element = each.get();
        const char *name = element->GetName();
        MNU_Rect rect;
        element->GetWidget()->GetRect(rect);
        // The frame is fitted around the other elements at the end, so its own rectangle must not
        // count in the extents.
        if (std::strcmp(name, "BlackRectangle") == 0) {
            frame = element;
            continue;
        }
        if (std::strcmp(name, "Text") == 0) {
            text = element;
            textHeight = Height(rect);
        } else if (std::strcmp(name, "Line4") == 0) {
            line4 = element;
            lineHeight = Height(rect) + 30;
        } else if (std::strcmp(name, "OK") == 0 || std::strcmp(name, "Yes") == 0 || std::strcmp(name, "No") == 0 ||
                   std::strcmp(name, "Cancel") == 0) {
            // The buttons share one row, so the first one's height stands for all; the 30 is the
            // gap above the row, as it is for Line4.
            if (buttons.empty()) rowHeight = Height(rect) + 30;
            buttons.push_back(element);
            buttonTop = rect.top;
        } else {
            continue;
        }
        left = std::min<int>(left, rect.left);
        right = std::max<int>(right, rect.right);
    }
    // With a button row the first text keyframe gets x 310. SetY further down changes y in the
    // same state but leaves this x alone.
    if (buttonTop > 0 && text && !text->GetKeyframes().empty()) {
        MNU_CState &first = *text->GetKeyframes().front()->GetState();
        first.SetPosition({310, first.GetPosition().y});
    }
    int width = right - left;
    int height = rowHeight + lineHeight + textHeight;
    // 220 to 420 is centred on x 320, the middle of the page.
    if (width < 200) {
        left = 220;
        width = 200;
    }
    // Half of the missing height goes to the text, which pushes the rows below it down. Text 20
    // high over buttons 20 high gives 20 + 50 = 70, so textHeight becomes 35 and the buttons land
    // at 190 + 35 + 30 = 255.
    if (height < 100) {
        textHeight += (100 - height) / 2;
        height = 100;
    }
    // With buttons the whole block is centred on y 240: text 60 and buttons 20 high make 110, so
    // the text starts at 185, the buttons at 275, and the block ends at 295. Without buttons the
    // text is placed by its own height.
    const int top = buttons.empty() ? 240 - (textHeight - 29) / 2 : 240 - height / 2;
    if (text) SetY(text, top);
    if (line4) SetY(line4, top + textHeight + 30);
    for (MNU_CElement *button : buttons) SetY(button, top + lineHeight + textHeight + 30);
    auto *image = frame ? dynamic_cast<MNU_CImageQuarn *>(frame->GetWidget()) : nullptr;
    if (!image) return;
    // The frame stays centred on y 240 in both cases. It reaches 17% of the width past each side
    // and a quarter of the height above and below: a block 110 high from 185 gets a frame from
    // 157.5 to 322.5.
    const float frameTop = buttons.empty() ? float(240 - height / 2) : float(top);
    image->SetRect(float(left) - 0.17f * float(width), frameTop - 0.25f * float(height), 1.34f * float(width),
                   1.5f * float(height));
}

class BoxPage : public MENU_CListener, public MNU_CPageHandler {
public:
    explicit BoxPage(PCMenuManager &manager) : m_Manager(manager) {}
    // Labels and text go in before LayOut, which measures the widgets. The message key names the
    // section, and each button's own name is the entry for its label, so one page serves many
    // messages.
    bool OnEnter(MNU_CPage *page) override {
        m_pPage = page;
        const char *key = m_Manager.m_MessageKey.c_str();
        for (const char *button : kButtons)
            if (MENU_FindOnPage(page, button)) MENU_SetLabelOn(page, button, MNU_GetWideText(key, button));
        if (MENU_FindOnPage(page, "Text")) {
            // The raw text is cut before the arguments go in, and FormatMessageText applies the
            // same limit again to the result.
            std::string text = std::string(MNU_GetText(key, "Text")).substr(0, PCMenuManager::kMaxMessageText);
            std::string formatted;
            m_Manager.FormatMessageText(text.c_str(), formatted);
            MENU_SetTextOn(page, "Text", Widen(formatted).c_str());
        }
        LayOut(page);
        // A code outside the E_DEFAULT range leaves the focus as the page has it.
        const int code = m_Manager.m_iDefaultButton;
        if (code >= E_DEFAULT_OK && code <= E_DEFAULT_CANCEL) MENU_SetDefaultFocusOn(page, kButtons[code - 1]);
        return true;
    }

protected:
    PCMenuManager &m_Manager;
    MNU_CPage *m_pPage = nullptr;
};

class TimedBox : public BoxPage {
public:
    using BoxPage::BoxPage;
    bool OnEnter(MNU_CPage *page) override {
        BoxPage::OnEnter(page);
        m_fLeft = kTimedBoxSeconds;
        // The countdown shows 1 or more, so 0 differs from any value and makes the first update
        // write the line.
        m_iShown = 0;
        return true;
    }
    bool OnUpdate(MNU_CPage *page, float dt) override {
        m_fLeft -= dt;
        if (m_fLeft <= 0) {
            // The box page is gone once answered: nothing more is written.
            m_Manager.AnswerMessageBox(E_ANSWER_NO);
            return false;
        }
        // Rounding up keeps 15 on show during the first second and 1 during the last; 0.4 s left
        // still reads 1, and 0 is never written.
        const int seconds = int(std::ceil(m_fLeft));
        // The text is rebuilt when the whole second changes, not on every update.
        if (seconds == m_iShown) return false;
        m_iShown = seconds;
        const char *format = MNU_GetText(m_Manager.m_MessageKey.c_str(), seconds == 1 ? "Line4S" : "Line4");
        MENU_SetTextOn(page, "Line4", Widen(MENU_FormatCount(format, seconds)).c_str());
        return false;
    }

private:
    float m_fLeft = 0;
    int m_iShown = 0;
};

class InfoBox : public BoxPage {
public:
    using BoxPage::BoxPage;
    bool OnEnter(MNU_CPage *page) override {
        BoxPage::OnEnter(page);
        m_fLeft = m_Manager.m_fInfoBoxTime;
        return true;
    }
    bool OnUpdate(MNU_CPage *, float dt) override {
        // Time does not run during the pause, so the notice keeps what it had left and continues
        // afterwards.
        if (m_Manager.m_MessageKey == "SaveSucceded" && MNU_IsGamePaused()) return false;
        m_fLeft -= dt;
        if (m_fLeft <= 0) m_Manager.AnswerMessageBox(E_ANSWER_OK);
        return false;
    }

private:
    float m_fLeft = 0;
};

class BoxButtons : public MENU_CListener, public MNU_CFocusableHandler {
public:
    explicit BoxButtons(PCMenuManager &manager) : m_Manager(manager) {}
    // The element's name decides the answer; an element with another name is reported as not
    // handled and the box stays open.
    bool OnActivate(MNU_CFocusable *element) override {
        static const struct {
            const char *name;
            int answer;
        } kAnswers[] = {{"Yes", E_ANSWER_YES}, {"No", E_ANSWER_NO}, {"OK", E_ANSWER_OK}, {"Cancel", E_ANSWER_CANCEL}};
        for (const auto &each : kAnswers) {
            if (std::strcmp(element->GetName(), each.name) != 0) continue;
            m_Manager.AnswerMessageBox(each.answer);
            return true;
        }
        return false;
    }

private:
    PCMenuManager &m_Manager;
};

} // namespace

// Copies the format and replaces %d, %i and %u, with optional flags and up to three width digits,
// by the next value. A null format gives an empty string. Once the values are used up, or for
// forms such as %s or %.2d, the percent sign is copied as it stands and the rest follows as plain
// text.
std::string MENU_FormatInts(const char *format, const int *values, int count, size_t limit) {
    std::string out;
    int used = 0;
    for (const char *at = format ? format : ""; *at && out.size() < limit;) {
        if (at[0] == '%' && at[1] == '%') {
            out += '%';
            at += 2;
            continue;
        }
        const char *end = at + 1;
        if (at[0] == '%' && used < count) {
            while (*end && std::strchr("-+ #0", *end)) ++end;
            int digits = 0;
            while (*end >= '0' && *end <= '9' && digits < 3) ++end, ++digits;
            if (*end == 'd' || *end == 'i' || *end == 'u') {
                // The conversion is rebuilt with a final d, so %i and %u also match the int
                // passed: "%02i" with 7 becomes "%02d" and prints 07. A width of at most 999 fits
                // in number.
                char spec[16], number[1024];
                std::snprintf(spec, sizeof spec, "%.*sd", int(end - at), at);
                std::snprintf(number, sizeof number, spec, values[used++]);
                out += number;
                at = end + 1;
                continue;
            }
        }
        out += *at++;
    }
    // A number is appended whole and may pass the limit the loop tests, hence the final cut.
    return out.substr(0, limit);
}

std::string MENU_FormatCount(const char *format, int value) { return MENU_FormatInts(format, &value, 1, kMaxLine4); }

// An unknown type changes nothing. Everything the box reads on entering is stored before ShowPage,
// and an answer left from an earlier box is cleared.
void PCMenuManager::ShowMessageBox(int type, const char *messageKey, int defaultButton) {
    if (type < E_BOX_OK || type > E_BOX_INFO) return;
    m_iDefaultButton = defaultButton;
    m_bMessageBoxOpen = true;
    m_iAnswer = E_ANSWER_NONE;
    m_MessageKey = messageKey ? messageKey : "";
    ShowPage(kBoxPages[type], false, true);
}

// Set the arguments before showing the box, since the text is formatted when the box page is
// entered. They are kept until overwritten; null empties one, and an index outside 0 to 2 is
// ignored.
void PCMenuManager::SetMessageArg(int index, const char *text) {
    if (index >= 0 && index < 3) m_MessageArgs[index] = text ? text : "";
}

// The answer is stored before the page closes, so the asking page finds it when it is entered
// again.
void PCMenuManager::AnswerMessageBox(int code) {
    m_bMessageBoxOpen = false;
    m_iAnswer = code;
    ClosePage(false);
}

int PCMenuManager::ReadAnswer() {
    const int answer = m_iAnswer;
    m_iAnswer = E_ANSWER_NONE;
    return answer;
}

// Puts the arguments in place of {0} to {2}. Another single character in braces, such as {7}, is
// dropped, while {10} is copied as it stands. An inserted argument is not scanned again, so braces
// inside a profile name stay literal.
void PCMenuManager::FormatMessageText(const char *text, std::string &out) const {
    out.clear();
    for (const char *at = text ? text : ""; *at && out.size() < kMaxMessageText;) {
        if (at[0] == '{' && at[1] && at[2] == '}') {
            if (at[1] >= '0' && at[1] <= '2') out += m_MessageArgs[at[1] - '0'];
            at += 3;
            continue;
        }
        out += *at++;
    }
    if (out.size() > kMaxMessageText) out.resize(kMaxMessageText);
}

MENU_CListener *MENU_NewBoxButtonListener(PCMenuManager &manager) { return new BoxButtons(manager); }
MENU_CListener *MENU_NewBoxPageListener(PCMenuManager &manager) { return new BoxPage(manager); }
MENU_CListener *MENU_NewTimedBoxListener(PCMenuManager &manager) { return new TimedBox(manager); }
MENU_CListener *MENU_NewInfoBoxListener(PCMenuManager &manager) { return new InfoBox(manager); }
