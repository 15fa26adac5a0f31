// The video pages: the video page with its Basic and Effects tabs, the
// resolution and gamma sliders, and the advanced page with one on/off pair
// per effect. Both edit a pending copy of the video record; only the gamma
// shows at once. Leaving with Yes or taking the defaults applies the record,
// and a new display mode must then be confirmed in a timed box whose
// time-out rolls back to the record last in force.
#include "menus/frontend/MENU_Elements.h"
#include "menus/frontend/MENU_GameMessages.h"
#include "menus/frontend/MENU_SettingsPages.h"
#include "menus/frontend/MENU_SettingsProtocol.h"
#include "menus/library/MNU_Slider.h"
#include "menus/library/MNU_Util.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Video = MNU_tdst_VideoLinks;
using Record = std::array<int32_t, MNU_C_VideoWords>;

// Words of the video record.
enum {
    // These numbers are the layout of the record handed to the engine links. Word 7 has no name
    // here, yet it lies below W_COMPARED and so takes part in the change test.
    W_WIDTH,
    W_HEIGHT,
    W_BITS,
    W_MODE_CHANGED,
    W_GAMMA,
    W_FILTERING,
    W_EFFECTS,
    W_SHADOW = 8,
    W_PINCH,
    W_SMART_BLUR,
    W_COLOUR_DIFFUSION,
    W_MOTION_SMOOTH,
    W_MOTION_BLUR,
    W_LIGHTMAPS,
    W_HALO,
    W_WATER,
    W_FOG,
    W_VSYNC,
    W_TEXTURE_QUALITY,
    W_COMPARED // words below take part in the change test
};
// Option kinds of the hardware check follow the effect words.
int KindOf(int word) { return word - W_PINCH; }
// The carried words a default record starts from.
constexpr int32_t kCarried[] = {1, 1, 2, 1};
constexpr int kMaxResolutions = 64;

// E_TAB_NONE means that the page's wording has still to be written; SetTab skips a tab already
// set, so going back to E_TAB_NONE forces the next call to write everything.
enum { E_TAB_NONE, E_TAB_BASIC, E_TAB_EFFECTS };
// The step the page is waiting in. It is set before a box is shown, and the next OnEnter uses it
// to know which question the answer belongs to.
enum {
    E_VIDEO_IDLE,
    E_VIDEO_DEFAULTS = 2,
    E_VIDEO_DEFAULTS_CHECK,
    E_VIDEO_BACK = 5,
    E_VIDEO_BACK_CHECK,
    E_VIDEO_SAVE_FAILED
};

// The member order matters: the defaulted comparison goes by width, then height, then bits, so
// 1280x720 sorts after 1024x768 and before 1280x1024.
struct Resolution {
    int32_t width, height, bits;
    auto operator<=>(const Resolution &) const = default;
};

// Kept outside the listeners because the page's focusable and page listeners are separate
// VideoPage objects, and the advanced page edits the same pending record. The applied record is
// what a refused display mode is rolled back to; current is the index of the pending mode in
// resolutions, or -1 when the table lacks it.
struct VideoState {
    MNU_CPage *page = nullptr;
    Record pending{}, applied{};
    int tab = E_TAB_NONE;
    int state = E_VIDEO_IDLE;
    std::vector<Resolution> resolutions;
    int current = -1;
} g_video;

// The kind comes from KindOf: water is word 16 and pinch word 9, so water is kind 7.
bool Supported(int kind) { return MENU_Ask<&Video::pfnb_OptionSupported>(false, kind); }

// Starts from zeros, so a word the link does not write reads as 0.
Record CurrentRecord() {
    Record record{};
    MENU_Do<&Video::pfnv_GetRecord>(record.data());
    return record;
}

// True when the new display mode must be confirmed.
bool Apply(const Record &record) { return MENU_Ask<&Video::pfnb_ApplyRecord>(false, record.data()); }

// Words from W_COMPARED on are ignored. Gamma is among those compared, so a gamma change alone
// makes Back ask.
bool Differs(const Record &a, const Record &b) { return !std::equal(a.begin(), a.begin() + W_COMPARED, b.begin()); }

// A choice's or a label's wording: the text of a text element, the label of a button.
void SetWording(const char *name, const char16_t *text) {
    MENU_SetTextOn(g_video.page, name, text);
    MENU_SetLabelOn(g_video.page, name, text);
}

// Both tabs share the same four items of the page. A switch rewrites only their wording and
// visibility, so RefreshVideo must follow to check the right choices.
void SetTab(int tab) {
    if (tab == g_video.tab) return;
    g_video.tab = tab;
    // Null: blank, and a choice without wording is hidden.
    static const char *const kWordings[2][16] = {
        {"Filtering", "Filtering1", "Filtering2", "Filtering3", "VSync", "VSync1", "VSync2", nullptr,
         "TextureQuality", "TextureQuality1", "TextureQuality2", nullptr, nullptr, nullptr, nullptr, nullptr},
        {"SpecialFX", "SpecialFX1", "SpecialFX2", "SpecialFX3", "Shadow", "Shadow1", "Shadow2", "Shadow3", "Water",
         "Water1", "Water2", nullptr, "Fog", "Fog1", "Fog2", nullptr}};
    const char *const *wordings = kWordings[tab == E_TAB_BASIC ? 0 : 1];
    for (int item = 1; item <= 4; ++item) {
        for (int part = 0; part <= 3; ++part) {
            char name[24];
            if (part == 0) std::snprintf(name, sizeof name, "Item%d_Label", item);
            else std::snprintf(name, sizeof name, "Item%d_Choice%d", item, part);
            // Four keys per item, the label first: item 3, part 2 reads index 2 * 4 + 2 = 10,
            // which is TextureQuality2 on Basic and Water2 on Effects.
            const char *key = wordings[(item - 1) * 4 + part];
            SetWording(name, key ? MNU_GetWideText("P_VideoMenu", key) : u" ");
            // A label is blanked but not hidden, so on Basic item 4 has an empty label and three
            // hidden choices.
            if (part != 0) MENU_SetVisibleOn(g_video.page, name, key != nullptr);
        }
    }
    MENU_SetVisibleOn(g_video.page, "ShmueButton2", tab == E_TAB_BASIC);
    MENU_SetVisibleOn(g_video.page, "ShmueButton", tab != E_TAB_BASIC);
}

// Checks the choice of an item whose value runs down from the first choice.
void CheckChoices(int item, int count, int value, int top, bool enabled) {
    for (int choice = 1; choice <= count; ++choice) {
        char name[24];
        std::snprintf(name, sizeof name, "Item%d_Choice%d", item, choice);
        // With top 2, choices 1, 2 and 3 stand for the values 2, 1 and 0; with top 1, choices 1
        // and 2 stand for 1 and 0. A value outside that range leaves all choices unchecked. Choose
        // must keep the reverse mapping.
        MENU_SetCheckedOn(g_video.page, name, value == top - (choice - 1));
        MENU_SetEnabledOn(g_video.page, name, enabled);
    }
}

// Slider positions are indices into this table, so it is sorted before anyone looks up or picks an
// index.
void ReadResolutions() {
    std::vector<Resolution> &table = g_video.resolutions;
    table.clear();
    const int count = MENU_Ask<&Video::pfni_DisplayModeCount>(0);
    for (int index = 0; index < count && int(table.size()) < kMaxResolutions; ++index) {
        int width = 0, height = 0;
        // A mode whose query fails is skipped without using up one of the 64 places. Entries are
        // stored with 32 bits, so a pending record of another depth matches none of them.
        if (MENU_Ask<&Video::pfnb_DisplayMode>(false, index, &width, &height)) table.push_back({width, height, 32});
    }
    std::sort(table.begin(), table.end());
}

void RefreshResolution() {
    const Record &pending = g_video.pending;
    ReadResolutions();
    const auto &table = g_video.resolutions;
    const auto found = std::find(table.begin(), table.end(),
                                 Resolution{pending[W_WIDTH], pending[W_HEIGHT], pending[W_BITS]});
    g_video.current = found == table.end() ? -1 : int(found - table.begin());
    if (found == table.end()) {
        MENU_SetTextOn(g_video.page, "ResolutionVal", MNU_GetWideText("P_VideoMenu", "NotSet"));
    } else {
        char text[40];
        // Gives for example 1024x768x32. Three ten-digit numbers, two separators and the
        // terminator need 33 bytes, so 40 are enough.
        std::snprintf(text, sizeof text, "%ux%ux%u", unsigned(found->width), unsigned(found->height),
                      unsigned(found->bits));
        // The text is plain ASCII, so widening each char gives the same characters; the temporary
        // string lives until the call returns.
        MENU_SetTextOn(g_video.page, "ResolutionVal", std::u16string(text, text + std::strlen(text)).c_str());
    }
    // Under two modes there is nothing to choose: the slider keeps a range it can draw.
    const int count = int(table.size());
    // The range is set on the widget itself, and only when the element exists and holds a slider.
    // Five modes give 0 to 4.
    MNU_CElement *element = MENU_FindOnPage(g_video.page, "ResolutionSlider");
    if (auto *slider = element ? dynamic_cast<MNU_CSlider *>(element->GetWidget()) : nullptr)
        slider->SetRange(0, count < 2 ? 1 : count - 1);
    MENU_SetEnabledOn(g_video.page, "ResolutionSlider", count >= 2);
    // Follows the range, because the index belongs to the table just read. A mode not in the table
    // sets no slider value.
    if (g_video.current >= 0) MENU_SetSliderValueOn(g_video.page, "ResolutionSlider", g_video.current);
}

// Draws the whole pending record, on entry and after each handled change. The page pointer must be
// set and a tab chosen first, since anything but Basic is drawn as Effects.
void RefreshVideo() {
    MNU_CPage *page = g_video.page;
    const Record &pending = g_video.pending;
    MENU_SetVisibleOn(page, "Advanced", false);
    if (g_video.tab == E_TAB_BASIC) {
        CheckChoices(1, 3, pending[W_FILTERING], 2, true);
        CheckChoices(2, 2, pending[W_VSYNC], 1, Supported(KindOf(W_VSYNC)));
        CheckChoices(3, 2, pending[W_TEXTURE_QUALITY], 1, true);
    } else {
        CheckChoices(1, 3, pending[W_EFFECTS], 2, true);
        CheckChoices(2, 3, pending[W_SHADOW], 2, true);
        CheckChoices(3, 2, pending[W_WATER], 1, Supported(KindOf(W_WATER)));
        // Fog is enabled by a link of its own, not by the option check that water and VSync go
        // through.
        CheckChoices(4, 2, pending[W_FOG], 1, MENU_Ask<&Video::pfnb_FogAllowed>(false));
    }
    // Only the button of the tab that is not shown can be used.
    MENU_SetEnabledOn(page, "Basic", g_video.tab == E_TAB_EFFECTS);
    MENU_SetEnabledOn(page, "Effects", g_video.tab == E_TAB_BASIC);
    MENU_SetSliderValueOn(page, "GammaSlider", pending[W_GAMMA]);
    char gamma[32];
    // Gamma is held in hundredths: 125 shows as 1.25.
    std::snprintf(gamma, sizeof gamma, "%.2f", double(pending[W_GAMMA]) / 100.0);
    MENU_SetTextOn(page, "GammaVal", std::u16string(gamma, gamma + std::strlen(gamma)).c_str());
    MENU_SetEnabledOn(page, "GammaSlider", MENU_Ask<&Video::pfnb_GammaControl>(false));
    RefreshResolution();
}

// The special-effects level with the effects it brings.
void SetEffectsLevel(int level) {
    Record &pending = g_video.pending;
    pending[W_EFFECTS] = level;
    // The top level turns on all seven effects, except that colour diffusion depends on the
    // hardware check.
    if (level == 2) {
        for (int word : {W_PINCH, W_SMART_BLUR, W_MOTION_SMOOTH, W_MOTION_BLUR, W_LIGHTMAPS, W_HALO}) pending[word] = 1;
        pending[W_COLOUR_DIFFUSION] = Supported(KindOf(W_COLOUR_DIFFUSION));
        return;
    }
    // Only levels 0 and 1 get this far, so the level itself serves as the on/off value. Smart blur
    // is on even at level 0.
    for (int word : {W_PINCH, W_MOTION_SMOOTH, W_LIGHTMAPS}) pending[word] = level;
    pending[W_SMART_BLUR] = 1;
    for (int word : {W_COLOUR_DIFFUSION, W_MOTION_BLUR, W_HALO}) pending[word] = 0;
}

// The item and choice of an "Item%d_Choice%d" element; false for any other.
bool ChoiceOf(const MNU_CElement *element, int &item, int &choice) {
    unsigned i = 0, c = 0;
    char rest = 0;
    // The extra %c catches trailing characters: Item2_Choice3 converts two fields and is accepted,
    // while Item2_Choice3x converts three and Item2_Label one, so both are refused.
    if (!element || std::sscanf(element->GetName(), "Item%u_Choice%u%c", &i, &c, &rest) != 2) return false;
    item = int(i);
    choice = int(c);
    // The outputs are written before this range test, so they count only when the result is true.
    return item >= 1 && item <= 4 && choice >= 1 && choice <= 3;
}

void Choose(int item, int choice) {
    Record &pending = g_video.pending;
    const bool basic = g_video.tab == E_TAB_BASIC;
    const int level = 3 - choice; // 2, 1, 0
    // For items with two choices, the first is on and the second off; a third choice is ignored.
    const int onOff = choice == 1 ? 1 : 0;
    switch (item) {
    case 1:
        if (basic) pending[W_FILTERING] = level;
        else SetEffectsLevel(level);
        break;
    case 2:
        if (!basic) pending[W_SHADOW] = level;
        else if (choice != 3) pending[W_VSYNC] = onOff;
        break;
    case 3:
        if (choice != 3) pending[basic ? W_TEXTURE_QUALITY : W_WATER] = onOff;
        break;
    // ChoiceOf limits items to 1 to 4, so this is item 4, which has a meaning on the Effects tab
    // only.
    default:
        if (!basic && choice != 3) pending[W_FOG] = onOff;
        break;
    }
}

// OnActivate edits the pending record and opens the boxes; OnEnter doubles as the return from a
// box and carries out the answer. A new display mode takes two rounds: the first question leads to
// Apply and ShowModeCheck, and the next OnEnter keeps the mode or rolls it back.
class VideoPage : public MENU_COwnListener {
public:
    using MENU_COwnListener::MENU_COwnListener;

    bool OnEnter(MNU_CPage *page) override {
        VideoState &s = g_video;
        s.page = page;
        const int state = s.state;
        const bool boxed = state == E_VIDEO_DEFAULTS || state == E_VIDEO_DEFAULTS_CHECK || state == E_VIDEO_BACK ||
                           state == E_VIDEO_BACK_CHECK;
        // Reading clears the answer, so it is read only in the states that asked a question.
        const int answer = boxed ? m_Manager.ReadAnswer() : E_ANSWER_NONE;
        switch (state) {
        case E_VIDEO_DEFAULTS:
            // Any answer but Yes goes on to the reload below, which replaces the pending record
            // with the one in force.
            if (answer != E_ANSWER_YES) break;
            {
                Record defaults{};
                // The carried values go into the last four words before the link is called, so it
                // receives them with the record.
                std::copy(std::begin(kCarried), std::end(kCarried), defaults.end() - std::size(kCarried));
                MENU_Do<&Video::pfnv_GetDefaultRecord>(defaults.data());
                // The applied record is left alone here: it still holds the old settings for the
                // roll-back.
                if (Apply(defaults)) {
                    ShowModeCheck(E_VIDEO_DEFAULTS_CHECK);
                    return false;
                }
            }
            if (!Save()) return false;
            break;
        case E_VIDEO_DEFAULTS_CHECK:
            // Only Yes keeps the new mode; No and a missing answer both roll back. The profile is
            // saved in either case.
            if (answer != E_ANSWER_YES) {
                Apply(s.applied);
                s.pending = s.applied;
            }
            if (!Save()) return false;
            break;
        case E_VIDEO_BACK:
            if (answer == E_ANSWER_YES) {
                const bool check = Apply(s.pending);
                // Read after Apply, so pending holds what the engine reports. The applied record
                // stays the old one until the mode is confirmed.
                s.pending = CurrentRecord();
                if (check) {
                    ShowModeCheck(E_VIDEO_BACK_CHECK);
                } else if (Save()) {
                    Leave();
                }
                return false;
            }
            if (answer == E_ANSWER_NO) {
                // Gamma is the one setting shown before it is applied, so it is the only one to
                // undo here.
                MENU_Do<&Video::pfnv_SetGamma>(int(s.applied[W_GAMMA]));
                Leave();
                return false;
            }
            break;
        case E_VIDEO_BACK_CHECK:
            if (answer != E_ANSWER_YES) Apply(s.applied);
            if (Save()) Leave();
            return false;
        default: break;
        }
        // The records are read again except while the player's edits are kept (Cancel, a failed save).
        if (state != E_VIDEO_BACK && state != E_VIDEO_SAVE_FAILED) s.pending = s.applied = CurrentRecord();
        s.state = E_VIDEO_IDLE;
        // A first entry opens on Effects; a return from a box keeps the player's tab.
        if (s.tab == E_TAB_NONE) SetTab(E_TAB_EFFECTS);
        RefreshVideo();
        MNU_CUtil::ResetFocus(page);
        return false;
    }
    bool OnLeave(MNU_CPage *) override {
        g_video.page = nullptr;
        return false;
    }

    // Branches that change a setting or a tab end in RefreshVideo. Back and DefaultSettings return
    // earlier, as they open a box or close the page.
    bool OnActivate(MNU_CFocusable *element) override {
        VideoState &s = g_video;
        int item = 0, choice = 0;
        if (ChoiceOf(element, item, choice)) {
            MENU_PlaySound(MENU_C_ClickSound);
            Choose(item, choice);
        } else if (Is(element, "Basic") || Is(element, "Effects")) {
            MENU_PlaySound(MENU_C_ClickSound);
            SetTab(Is(element, "Basic") ? E_TAB_BASIC : E_TAB_EFFECTS);
        } else if (Is(element, "ResolutionSlider")) {
            PickResolution(MENU_GetSliderValueOn(s.page, "ResolutionSlider"));
        } else if (Is(element, "GammaSlider")) {
            const int gamma = MENU_GetSliderValueOn(s.page, "GammaSlider");
            // Sent to the engine at once and also stored as pending, so that Back counts it as a
            // change.
            MENU_Do<&Video::pfnv_SetGamma>(gamma);
            s.pending[W_GAMMA] = gamma;
        } else if (Is(element, "Back")) {
            MENU_PlaySound(MENU_C_ClickSound);
            if (Differs(s.pending, s.applied)) {
                s.state = E_VIDEO_BACK;
                m_Manager.ShowMessageBox(E_BOX_YNC, "VideoBackConfrim", E_DEFAULT_CANCEL);
            } else {
                s.state = E_VIDEO_IDLE;
                m_Manager.ClosePage(false);
            }
            return false;
        } else if (Is(element, "DefaultSettings")) {
            MENU_PlaySound(MENU_C_ClickSound);
            s.state = E_VIDEO_DEFAULTS;
            m_Manager.ShowMessageBox(E_BOX_YN, "VideoDefaultConfirm", E_DEFAULT_NO);
            return false;
        } else {
            return false;
        }
        RefreshVideo();
        return false;
    }

private:
    static void PickResolution(int index) {
        VideoState &s = g_video;
        // Needed even for slider values: with no mode in the table the slider still has the range
        // 0 to 1.
        if (index < 0 || index >= int(s.resolutions.size())) return;
        s.current = index;
        const Resolution &mode = s.resolutions[size_t(index)];
        s.pending[W_WIDTH] = mode.width;
        s.pending[W_HEIGHT] = mode.height;
        s.pending[W_BITS] = mode.bits;
        // Set even if the same mode is picked again; as a compared word it can make Back ask on
        // its own.
        s.pending[W_MODE_CHANGED] = 1;
        // Colour diffusion goes off at 16 bits. At other depths level 2 turns it on where
        // supported, and lower levels leave the word as it is.
        if (mode.bits == 16) s.pending[W_COLOUR_DIFFUSION] = 0;
        else if (s.pending[W_EFFECTS] == 2) s.pending[W_COLOUR_DIFFUSION] = Supported(KindOf(W_COLOUR_DIFFUSION));
    }
    bool Save() { return MENU_SaveProfile(m_Manager, g_video.state, E_VIDEO_SAVE_FAILED); }
    void ShowModeCheck(int state) {
        g_video.state = state;
        m_Manager.ShowMessageBox(E_BOX_YN_TIMED, "VideoApplyValidation", E_DEFAULT_NO);
    }
    void Leave() {
        // Makes the next entry write the wording again, starting on Effects.
        g_video.tab = E_TAB_NONE;
        g_video.state = E_VIDEO_IDLE;
        m_Manager.ClosePage(false);
    }
};

// The advanced page's on/off pairs and their words.
constexpr struct {
    // Each row serves both the clicks and the drawing. The word must be one that KindOf can turn
    // into an option kind, as Refresh asks for its support.
    const char *on, *off;
    int word;
} kPairs[] = {{"PinchOn", "PinchOff", W_PINCH},
              {"SmartBlurOn", "SmartBlurOff", W_SMART_BLUR},
              {"ColorDiffusionOn", "ColorDiffusionOff", W_COLOUR_DIFFUSION},
              {"MotionSmoothOn", "MotionSmoothOff", W_MOTION_SMOOTH},
              {"MotionBlurOn", "MotionBlurOff", W_MOTION_BLUR},
              {"LightmapsOn", "LightmapsOff", W_LIGHTMAPS},
              {"HaloOcclusionOn", "HaloOcclusionOff", W_HALO}};

// Edits the video page's pending record directly and applies nothing itself.
class VideoAdvancedPage : public MENU_COwnListener {
public:
    using MENU_COwnListener::MENU_COwnListener;

    bool OnEnter(MNU_CPage *page) override {
        m_pPage = page;
        Refresh();
        MNU_CUtil::ResetFocus(page);
        return false;
    }
    bool OnLeave(MNU_CPage *) override {
        m_pPage = nullptr;
        return false;
    }
    bool OnActivate(MNU_CFocusable *element) override {
        Record &pending = g_video.pending;
        if (Is(element, "Back")) {
            m_Manager.ClosePage(false);
            return false;
        }
        for (const auto &pair : kPairs) {
            if (Is(element, pair.on)) pending[size_t(pair.word)] = 1;
            if (Is(element, pair.off)) pending[size_t(pair.word)] = 0;
        }
        if (Is(element, "BitDepth16")) {
            pending[W_BITS] = 16;
            // Returning to 32 bits does not turn colour diffusion on again.
            pending[W_COLOUR_DIFFUSION] = 0;
        }
        if (Is(element, "BitDepth32")) pending[W_BITS] = 32;
        Refresh();
        return false;
    }

private:
    void Refresh() {
        const Record &pending = g_video.pending;
        for (const auto &pair : kPairs) {
            const bool on = pending[size_t(pair.word)] != 0;
            // Colour diffusion needs both hardware support and a depth other than 16 bits; the
            // other effects need support alone.
            const bool enabled =
                Supported(KindOf(pair.word)) && (pair.word != W_COLOUR_DIFFUSION || pending[W_BITS] != 16);
            MENU_SetCheckedOn(m_pPage, pair.on, on);
            MENU_SetCheckedOn(m_pPage, pair.off, !on);
            MENU_SetEnabledOn(m_pPage, pair.on, enabled);
            MENU_SetEnabledOn(m_pPage, pair.off, enabled);
        }
        MENU_SetCheckedOn(m_pPage, "BitDepth16", pending[W_BITS] == 16);
        // Any depth other than 16 shows as 32.
        MENU_SetCheckedOn(m_pPage, "BitDepth32", pending[W_BITS] != 16);
        MENU_SetEnabledOn(m_pPage, "BitDepth16", false);
        MENU_SetEnabledOn(m_pPage, "BitDepth32", false);
    }

    // Shared by this page's listeners: the page and focusable listeners are two objects.
    static inline MNU_CPage *m_pPage = nullptr;
};

} // namespace

// A page just built shows no tab yet.
MENU_CListener *MENU_NewVideoListener(PCMenuManager &manager) {
    // Without this, a tab left from an earlier build of the page would make OnEnter skip SetTab,
    // and the new page would not get its wording.
    g_video.tab = E_TAB_NONE;
    return new VideoPage(manager);
}
MENU_CListener *MENU_NewVideoAdvancedListener(PCMenuManager &manager) { return new VideoAdvancedPage(manager); }
