// The menus model's construction of the in-game interface: the input
// conditions, sound actions and text references, the pages and the six
// message-box layouts (start-up 1), the items' actions and the effects of the
// pause overlay and the gauges (start-up 2, which hands over to the interface
// tracks), and the shutdown that removes it all.
#include <cstdint>
#include <initializer_list>
#include <tuple>
#include <utility>

#include "MenusLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIoverlay.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/Text/TEXTload.h"
#include "logic/interface/Menus.h"
#include "logic/interface/MenusPageItems.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "sdk/MATHs/MATHvector.h"

namespace {


// The names are positions in the table below and must keep its order; kPagesKeys is their count.
// Each track refreshes the table before it asks for an object, a value or a function.
enum { kOverlayObject, kPagesFrameTrack, kPagesMessageTrack, kPagesClick, kPagesSelect, kPagesKeys };
RefCache<kPagesKeys> g_pagesRefs({{{'(', Menus_C_OverlayObjectKey},
                         {'\'', Menus_C_FrameTrackKey},
                         {'\'', Menus_C_MessageTrackKey},
                         {'/', 0xf00e0006},
                         {'/', 0xf00e0005}}});

constexpr int32_t kPagesEffectsGroup = 2, kOwnSelf = 0, kResumed = 1;
// Items start 0.1 below kPageY. The save page's ten rows thus end at 0.4 + 9 * 0.066667 = 1.0,
// where the wider spacing would put the last at 1.03.
constexpr float kSpacing = 0.07f, kSaveSpacing = 0.066667f, kPageX = 0.5f, kPageY = 0.3f;
// Upper bound of the language rows, however many languages are loaded. Building the rows and
// attaching their actions must use the same bound.
constexpr int32_t kLanguageItems = 5;
constexpr int32_t kFirstStep = 0, kPagesMessageTrackIndex = 0, kBackLegend = 1, kNoLegend = 0;
constexpr uint32_t kPagesTitleMap = 0x0e00016c;

// Kinds of the command message (Menus_C_CommandMessage).
enum : int32_t { kQuit = 0, kLanguage = 1, kOption = 2, kPagesOpenPage = 3, kRetry = 6, kOwnerSettings = 8, kSave = 20 };

// Positions of the accept and back buttons and of the left and right pairs.
constexpr int32_t kAccept = 0, kPagesBack = 1, kLeftButton = 6, kLeftStick = 7, kRightButton = 8, kRightStick = 9;

// The text references: file key into the slot pair (index 0).
struct TextFile {
    uint32_t key;
    int32_t &(*file)(const AI_tdst_Instance *);
    int32_t &(*first)(const AI_tdst_Instance *);
};
const TextFile kTextFiles[] = {
    {0x0b00461d, SlotsMenus::mi_TextSlotsFile, SlotsMenus::mi_TextSlotsFirst},
    {0x0b00411f, SlotsMenus::mi_PauseTextsFile, SlotsMenus::mi_PauseTextsFirst},
    {0x0b0041cd, SlotsMenus::mi_OptionTextsFile, SlotsMenus::mi_OptionTextsFirst},
    {0x0b00449c, SlotsMenus::mi_ControlsTextsFile, SlotsMenus::mi_ControlsTextsFirst},
    {0x0b008c4e, SlotsMenus::mi_BoxTextsFile, SlotsMenus::mi_BoxTextsFirst},
};

// The controller page's labels: text indexes, placed left or right from top to bottom.
constexpr int32_t kControllerLabels[11] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr float kLabelTop = 0.343f, kLabelBottom = 0.744f, kLabelLeft = 0.32f, kLabelRight = 0.68f;

Menus_tdst_TextRef PagesText(int32_t file, int32_t first, int32_t index) { return {file, first + index}; }
// The pair is read from the block of the running instance, so the start-up track must have filled
// it before a page is built.
Menus_tdst_TextRef PauseText(int32_t index) {
    return PagesText(SlotsMenus::mi_PauseTextsFile(Self()), SlotsMenus::mi_PauseTextsFirst(Self()), index);
}
Menus_tdst_TextRef OptionText(int32_t index) {
    return PagesText(SlotsMenus::mi_OptionTextsFile(Self()), SlotsMenus::mi_OptionTextsFirst(Self()), index);
}

// The message boxes and the menu frame effect belong to the overlay object when there is one, and
// to the menus object otherwise.
OBJ_tdst_GameObject *LayoutOwner(OBJ_tdst_GameObject *menus) {
    OBJ_tdst_GameObject *overlay = g_pagesRefs.Object(kOverlayObject);
    return overlay ? overlay : menus;
}

// A page with its title and, unless it must not be left, the back line and reaction.
int32_t Titled(OBJ_tdst_GameObject *menus, Menus_tdst_TextRef title, float spacing, int32_t legend = kBackLegend) {
    int32_t page = -1;
    // Each page numbers its text steps from 0 again, so the limit of 63 applies to one page and
    // not to all of them together.
    Menus_fn_PageCreateWithTitle(menus, &page, kOwnSelf, title, kFirstStep, kPageX, kPageY, spacing, legend);
    return page;
}

int32_t PagesItem(OBJ_tdst_GameObject *menus, Menus_tdst_TextRef text) {
    // Stays -1 when the page cannot take the row; CommandOnItem then leaves it without an action.
    int32_t item = -1;
    Menus_fn_PageAddTogglableItem(menus, &item, kOwnSelf, text);
    return item;
}

// An on/off pair of lines beside the last row, lit by the Show procedures.
void Pair(OBJ_tdst_GameObject *menus, Menus_tdst_TextRef off, Menus_tdst_TextRef on, int32_t &offItem, int32_t &onItem) {
    // Neither line moves the position, so off and on lie on the same spot, and neither joins the
    // up and down ring.
    Menus_fn_PageAddFadableItem(menus, &offItem, kOwnSelf, off, 1);
    Menus_fn_PageAddFadableItem(menus, &onItem, kOwnSelf, on, 1);
}

// Builds the pages one after another through the single set of working words: title first, then
// the rows from top to bottom, then the ring. The handles stored here are what AttachItemActions
// reads later.
void BuildPausePages(OBJ_tdst_GameObject *menus) {
    AI_tdst_Instance *self = Self();
    SlotsMenus::mi_PausePage(self) = Titled(menus, PauseText(0), kSpacing);
    SlotsMenus::mi_ContinueItem(self) = PagesItem(menus, PauseText(1));
    SlotsMenus::mi_OptionsItem(self) = PagesItem(menus, PauseText(2));
    SlotsMenus::mi_QuitPauseItem(self) = PagesItem(menus, PauseText(3));
    SlotsMenus::mi_ExtraOptionsItem(self) = PagesItem(menus, PauseText(7));
    // Has to come before the next Titled, which sets the item count back to 0.
    Menus_fn_PageLinkItems(menus, kOwnSelf);

    SlotsMenus::mi_PauseListPage(self) = Titled(menus, OptionText(0), kSpacing);
    SlotsMenus::mi_SoundItem(self) = PagesItem(menus, OptionText(1));
    SlotsMenus::mi_TutorialsItem(self) = PagesItem(menus, OptionText(2));
    SlotsMenus::mi_GameOptionsItem(self) = PagesItem(menus, OptionText(3));
    SlotsMenus::mi_ControllerItem(self) = PagesItem(menus, OptionText(4));
    SlotsMenus::mi_LanguageItem(self) = PagesItem(menus, OptionText(5));
    Menus_fn_PageLinkItems(menus, kOwnSelf);

    // The text that labels a row on the list page also serves as the title of the page it opens:
    // text 1 is both the sound row and this title.
    SlotsMenus::mi_SoundPage(self) = Titled(menus, OptionText(1), kSpacing);
    SlotsMenus::mi_MusicRow(self) = PagesItem(menus, OptionText(10));
    SlotsMenus::mi_VoiceRow(self) = PagesItem(menus, OptionText(11));
    SlotsMenus::mi_EffectsRow(self) = PagesItem(menus, OptionText(12));
    Menus_fn_PageLinkItems(menus, kOwnSelf);

    SlotsMenus::mi_TutorialsPage(self) = Titled(menus, OptionText(2), kSpacing);
    SlotsMenus::mi_TutorialsToggleItem(self) = PagesItem(menus, OptionText(20));
    Pair(menus, OptionText(21), OptionText(22), SlotsMenus::mi_TutorialsOffItem(self), SlotsMenus::mi_TutorialsOnItem(self));
    Menus_fn_PageLinkItems(menus, kOwnSelf);

    SlotsMenus::mi_GameOptionsPage(self) = Titled(menus, OptionText(3), kSpacing);
    SlotsMenus::ai_InversionItems(self, 0) = PagesItem(menus, OptionText(30));
    Pair(menus, OptionText(21), OptionText(22), SlotsMenus::mi_FirstInversionOff(self), SlotsMenus::mi_FirstInversionOn(self));
    SlotsMenus::ai_InversionItems(self, 1) = PagesItem(menus, OptionText(31));
    Pair(menus, OptionText(21), OptionText(22), SlotsMenus::mi_SecondInversionOff(self), SlotsMenus::mi_SecondInversionOn(self));
    SlotsMenus::mi_InsertItem(self) = PagesItem(menus, OptionText(32));
    int32_t label = -1;
    Menus_fn_PageAddBlankFadableItem(menus, &label, kOwnSelf, 1);
    // Kept is the text element of the blank line and not its item, which stays in the local; the
    // word has to be read before another item replaces it.
    SlotsMenus::mi_InsertLabel(self) = SlotsMenus::mi_LastText(self);
    Menus_fn_PageLinkItems(menus, kOwnSelf);

    SlotsMenus::mi_ControllerPage(self) = Titled(menus, OptionText(4), kSpacing);
    SlotsMenus::mi_ControllerOffItem(self) = PagesItem(menus, OptionText(21));
    SlotsMenus::mi_ControllerOnItem(self) = PagesItem(menus, OptionText(22));
    Menus_fn_PageLinkItems(menus, kOwnSelf);

    SlotsMenus::mi_LanguagePage(self) = Titled(menus, OptionText(5), kSpacing);
    // Entry i belongs to language i, and AttachItemActions sends that number. With three languages
    // the rows use texts 40, 41 and 42, and entries 3 and 4 are not written.
    for (int32_t i = 0; i < TEXT_GetLanguageCount() && i < kLanguageItems; ++i)
        SlotsMenus::ai_LanguageItems(self, i) = PagesItem(menus, OptionText(40 + i));
    Menus_fn_PageLinkItems(menus, kOwnSelf);

    SlotsMenus::mi_ExtraOptionsPage(self) = Titled(menus, PauseText(7), kSpacing);
    SlotsMenus::mi_DebugFlagItem(self) = PagesItem(menus, OptionText(50));
    Pair(menus, OptionText(21), OptionText(22), SlotsMenus::mi_DebugFlagOff(self), SlotsMenus::mi_DebugFlagOn(self));
    Menus_fn_PageLinkItems(menus, kOwnSelf);

    // The game-over page is left only through its retry and quit items.
    SlotsMenus::mi_StatePage(self) = Titled(menus, PauseText(4), kSpacing, kNoLegend);
    SlotsMenus::mi_RetryItem(self) = PagesItem(menus, PauseText(5));
    SlotsMenus::mi_QuitItem(self) = PagesItem(menus, PauseText(6));
    Menus_fn_PageLinkItems(menus, kOwnSelf);

    SlotsMenus::mi_SavePage(self) = Titled(menus, PauseText(10), kSaveSpacing);
    for (int32_t row = 0; row < Menus_C_PageItems; ++row) {
        // Ten rows fill the page's item list exactly. Each keeps two handles, the item that gets
        // the action and the text element, which must be read before the next row is added.
        SlotsMenus::ai_SaveRowElements(self, row) = PagesItem(menus, PauseText(11 + row));
        SlotsMenus::ai_SaveRows(self, row) = SlotsMenus::mi_LastText(self);
    }
    Menus_fn_PageLinkItems(menus, kOwnSelf);
}

// Layout n of the message boxes: its buttons answer 1, 2, 3; layout 5's two
// answer through page-wide reactions.
void BuildMessageLayouts(OBJ_tdst_GameObject *menus) {
    // Number of buttons for each layout. Layouts 0 and 4 have none, so their pages get no
    // togglable items; three is the most, which sets the size of the arrays below.
    constexpr int32_t kButtons[6] = {0, 1, 2, 3, 0, 2};
    constexpr int32_t kPairLayout = 5;
    OBJ_tdst_GameObject *owner = LayoutOwner(menus);
    // The page procedures take owner codes, so the object is turned into a reference that
    // MenusPage_Owner resolves back to it.
    const int32_t ownerCode = int32_t(AIModel_Ref(owner));
    for (int32_t layout = 0; layout < 6; ++layout) {
        int32_t page = -1;
        Menus_fn_PageCreate(menus, &page, ownerCode, 0, kPageX, kPageY, kSpacing);
        int32_t items[3] = {-1, -1, -1}, answers[3] = {-1, -1, -1};
        for (int32_t i = 0; i < kButtons[layout]; ++i) {
            Menus_fn_PageAddBlankTogglableItem(menus, &items[i], ownerCode);
            // Answers count from 1, the array from 0.
            answers[i] = AI_EvalFunc_OVLActionAnswerCreate_C(owner, i + 1);
        }
        // Does nothing for the layouts with fewer than two buttons.
        Menus_fn_PageLinkItems(menus, ownerCode);
        // Layout 5 is left out here, because its answers fire from the whole page and not from an
        // item.
        for (int32_t i = 0; i < kButtons[layout] && layout != kPairLayout; ++i) {
            int32_t reaction = -1;
            Menus_fn_ItemAddAction(menus, &reaction, ownerCode, answers[i], items[i]);
        }
        if (layout == kPairLayout) {
            int32_t second = -1;
            // Accept gives answer 1 and back gives answer 2. The handle returned is that of the
            // second reaction and is not needed.
            Menus_fn_CreatePageItemPair(menus, &second, kOwnSelf, answers[0], answers[1], page);
        }
        AI_EvalFunc_OVLMessageSlotSet_C(layout, page);
    }
}

void HiddenEffect(OBJ_tdst_GameObject *object, int32_t type, int32_t key) {
    AI_EvalFunc_GFXEffectCreate_C(object, type, key);
    AI_EvalFunc_GFXEffectStateBitSet_C(object, key, 0, 0);
}

void Floats(OBJ_tdst_GameObject *object, int32_t key, std::initializer_list<std::pair<int32_t, float>> values) {
    for (const auto &[number, value] : values) AI_EvalFunc_GFXEffectFloatSet_C(object, key, number, value);
}

int32_t Message(OBJ_tdst_GameObject *to, int32_t kind, int32_t parameter) {
    AI_tdst_Message message{};
    message.i_Id = Menus_C_CommandMessage;
    message.i_Int1 = kind;
    message.i_Int2 = parameter;
    return AI_EvalFunc_OVLActionMessageCreate_C(to, &message);
}

// The command on the item when it is validated.
void PagesOnItem(OBJ_tdst_GameObject *menus, int32_t item, int32_t action) {
    int32_t reaction = -1;
    Menus_fn_ItemAddAction(menus, &reaction, kOwnSelf, action, item);
}
void CommandOnItem(OBJ_tdst_GameObject *menus, int32_t item, int32_t kind, int32_t parameter) {
    // -1 marks an item that is not there; no action is made for it.
    if (item != -1) PagesOnItem(menus, item, Message(menus, kind, parameter));
}

// The command on the item (or page) when left or right is pushed, with the click.
void Sideways(OBJ_tdst_GameObject *menus, int32_t item, int32_t kind, int32_t right, int32_t left) {
    AI_tdst_Instance *self = Self();
    // Makes two reactions, one for each direction, with a button and a stick condition in each.
    // For the music row, right sends 1 and left sends -1.
    for (const auto &[parameter, button, stick] :
         {std::tuple{right, kRightButton, kRightStick}, std::tuple{left, kLeftButton, kLeftStick}}) {
        const int32_t reaction =
            AI_EvalFunc_OVLActionCombinedCreate_C(menus, Message(menus, kind, parameter), SlotsMenus::mi_NavigationSound(self));
        AI_EvalFunc_OVLActionAddCondition_C(reaction, SlotsMenus::ai_Conditions(self, button));
        AI_EvalFunc_OVLActionAddCondition_C(reaction, SlotsMenus::ai_Conditions(self, stick));
        AI_EvalFunc_OVLElementAddAction_C(item, reaction);
    }
}

// Gives the finished pages their behaviour. The actions name pages and items by handle, so the
// pages must be built before this runs.
void AttachItemActions(OBJ_tdst_GameObject *menus) {
    AI_tdst_Instance *self = Self();
    // Continue uses the same close action as the back reaction, so both leave the page in the same
    // way.
    PagesOnItem(menus, SlotsMenus::mi_ContinueItem(self), SlotsMenus::mi_BackAction(self));
    // The options list is opened directly by an open action; the pages below it are opened by a
    // command that carries the page, so those requests pass through the model's messages.
    PagesOnItem(menus, SlotsMenus::mi_OptionsItem(self), AI_EvalFunc_OVLActionOpenCreate_C(menus, SlotsMenus::mi_PauseListPage(self), 0, 1));
    const int32_t quit = Message(menus, kQuit, int32_t(kPagesTitleMap));
    PagesOnItem(menus, SlotsMenus::mi_QuitPauseItem(self), quit);
    PagesOnItem(menus, SlotsMenus::mi_QuitItem(self), quit);
    CommandOnItem(menus, SlotsMenus::mi_RetryItem(self), kRetry, 0);
    for (int32_t row = 0; row < Menus_C_PageItems; ++row)
        CommandOnItem(menus, SlotsMenus::ai_SaveRowElements(self, row), kSave, row);
    CommandOnItem(menus, SlotsMenus::mi_SoundItem(self), kPagesOpenPage, SlotsMenus::mi_SoundPage(self));
    CommandOnItem(menus, SlotsMenus::mi_TutorialsItem(self), kPagesOpenPage, SlotsMenus::mi_TutorialsPage(self));
    CommandOnItem(menus, SlotsMenus::mi_GameOptionsItem(self), kPagesOpenPage, SlotsMenus::mi_GameOptionsPage(self));
    CommandOnItem(menus, SlotsMenus::mi_ControllerItem(self), kPagesOpenPage, SlotsMenus::mi_ControllerPage(self));
    CommandOnItem(menus, SlotsMenus::mi_LanguageItem(self), kPagesOpenPage, SlotsMenus::mi_LanguagePage(self));
    CommandOnItem(menus, SlotsMenus::mi_ExtraOptionsItem(self), kPagesOpenPage, SlotsMenus::mi_ExtraOptionsPage(self));
    Sideways(menus, SlotsMenus::mi_ControllerOffItem(self), kOption, 8, 8);
    Sideways(menus, SlotsMenus::mi_ControllerOnItem(self), kOption, 8, 8);
    const int32_t rows[3] = {SlotsMenus::mi_MusicRow(self), SlotsMenus::mi_VoiceRow(self), SlotsMenus::mi_EffectsRow(self)};
    // Counted from 1 because the sign carries the direction: right sends m and left sends -m, and
    // 0 would have no sign.
    for (int32_t m = 1; m <= 3; ++m) {
        Sideways(menus, rows[m - 1], kOption, m, -m);
        // Keys 70, 71 and 72, kept in the block for the shutdown track to destroy.
        const int32_t key = 69 + m;
        SlotsMenus::ai_VolumeGaugeEffects(self, m - 1) = key;
        AI_EvalFunc_GFXEffectCreate_C(menus, 23, key);
        AI_EvalFunc_GFXEffectIntSet_C(menus, key, 23101, 3);
        // The gauges lie 2 * 0.066667 apart: y comes to 0.505, 0.638 and 0.772 for m = 1, 2 and 3.
        Floats(menus, key, {{23000, 0.4f}, {23001, 0.066667f * float(2 * (m - 1)) + 0.55f - 0.045f}, {23002, 0.24f},
                            {23003, 0.08f}});
    }
    CommandOnItem(menus, SlotsMenus::mi_TutorialsToggleItem(self), kOption, 9);
    if (SlotsMenus::mi_TutorialsPairPresent(self) != -1) CommandOnItem(menus, SlotsMenus::mi_TutorialsPairPresent(self), kOption, 10);
    CommandOnItem(menus, SlotsMenus::ai_InversionItems(self, 0), kOption, 4);
    CommandOnItem(menus, SlotsMenus::ai_InversionItems(self, 1), kOption, 5);
    // Here the two directions are separate options, 6 for right and 7 for left, not one number
    // with a sign.
    Sideways(menus, SlotsMenus::mi_InsertItem(self), kOption, 6, 7);
    for (int32_t i = 0; i < TEXT_GetLanguageCount() && i < kLanguageItems; ++i)
        CommandOnItem(menus, SlotsMenus::ai_LanguageItems(self, i), kLanguage, i);
    CommandOnItem(menus, SlotsMenus::mi_DebugFlagItem(self), kOption, 1000);
    if (SlotsMenus::mi_ExtraFlag47Row(self) != -1) CommandOnItem(menus, SlotsMenus::mi_ExtraFlag47Row(self), kOption, 1001);
    if (SlotsMenus::mi_ExtraFlag38Row(self) != -1) CommandOnItem(menus, SlotsMenus::mi_ExtraFlag38Row(self), kOption, 1002);
    if (SlotsMenus::mi_TextSequenceItem(self) != -1) CommandOnItem(menus, SlotsMenus::mi_TextSequenceItem(self), kOption, 1003);
    OBJ_tdst_GameObject *owner = AIModel_ResolveRef(SlotsMenus::mo_PageOwner(self));
    // This message is made for the page owner and not for the menus object, while the reaction
    // stays with the menus object. Without an owner the item gets no action.
    if (owner && SlotsMenus::mi_OwnerSettingsItem(self) != -1) PagesOnItem(menus, SlotsMenus::mi_OwnerSettingsItem(self), Message(owner, kOwnerSettings, 0));
}

// The controller page's picture: eleven labels, the first half on the left.
void ControllerLabels(OBJ_tdst_GameObject *menus) {
    AI_tdst_Instance *self = Self();
    const int32_t page = SlotsMenus::mi_ControllerPage(self);
    const int32_t picture = AI_EvalFunc_OVLItemCreate_C(menus);
    AI_EvalFunc_OVLPageAddElement_C(page, picture, 1, 0);
    const int32_t labels = AI_EvalFunc_OVLSequenceCreate_C(menus);
    AI_EvalFunc_OVLElementSetLink_C(picture, labels);
    const MATH_tdst_Vector offset{-1.0f, 0.0f, 0.0f};
    constexpr int32_t kLeftLabels = 6;
    for (int32_t i = 0; i < 11; ++i) {
        const bool left = i < kLeftLabels;
        // Each column is spread over the same height by its own count: six on the left are 0.0802
        // apart, five on the right 0.10025. i = 6 is row 0 on the right at y 0.343, and i = 10 is
        // row 4 at 0.744.
        const int32_t row = left ? i : i - kLeftLabels, rows = left ? kLeftLabels : 11 - kLeftLabels;
        const MATH_tdst_Vector at{left ? kLabelLeft : kLabelRight,
                                  kLabelTop + (kLabelBottom - kLabelTop) * float(row) / float(rows - 1), 0.0f};
        // The step index is counted on from mi_TextStep without changing it, so the eleven labels
        // get indexes that differ from each other.
        AI_EvalFunc_OVLSequenceAddStep_C(menus, labels, SlotsMenus::mi_LabelTextsFile(self),
                                         SlotsMenus::mi_LabelTextsFirst(self) + kControllerLabels[i], SlotsMenus::mi_TextStep(self) + i,
                                         -1, 8, int32_t(0xff5f7078u), int32_t(0xff5f7078u), &at, &offset);
    }
}

void PauseOverlayEffects(OBJ_tdst_GameObject *menus) {
    AI_tdst_Instance *self = Self();
    constexpr int32_t kFrame = 85, kOverlay = 93, kParticles = 87;
    SlotsMenus::mi_OverlayFrameEffect(self) = kFrame;
    HiddenEffect(menus, 17, kFrame);
    SlotsMenus::mi_OverlayEffect(self) = kOverlay;
    AI_EvalFunc_GFXEffectCreate_C(menus, 23, kOverlay);
    AI_EvalFunc_GFXEffectIntSet_C(menus, kOverlay, 23100, 4);
    AI_EvalFunc_GFXEffectIntSet_C(menus, kOverlay, 23101, -2);
    // By the numbers the glow uses for place and size, the overlay starts at (0, 0) and is 1 wide
    // and 1 high.
    Floats(menus, kOverlay, {{23000, 0.0f}, {23001, 0.0f}, {23002, 1.0f}, {23003, 1.0f}, {23005, 0.0f}});
    AI_EvalFunc_GFXEffectStateBitSet_C(menus, kOverlay, 0, 0);
    for (int32_t i = 0; i < 5; ++i) {
        OBJ_tdst_GameObject *object = AIModel_ResolveRef(SlotsMenus::ao_OverlayParticles(self, i));
        // Any of the five objects may be missing; the others still get their effects, with key 87
        // + i.
        if (!object) continue;
        AI_EvalFunc_GFXEffectCreate_C(object, 17, kParticles + i);
        const MATH_tdst_Vector place{-0.576f, -14.0f, -0.714f};
        AI_EvalFunc_GFXEffectVectorSet_C(object, kParticles + i, 17200, &place);
        AI_EvalFunc_GFXEffectStateBitSet_C(object, kParticles + i, 8, 1);
        AI_EvalFunc_GFXEffectFloatSet_C(object, kParticles + i, 17000, 1.0f);
        AI_EvalFunc_GFXEffectStateBitSet_C(object, kParticles + i, 0, 0);
    }
}

} // namespace

// Puts the action on the page as a whole, fired by accept, where Menus_fn_ItemAddAction ties it to
// one item.
void Menus_fn_CreatePageItem(OBJ_tdst_GameObject *menus, int32_t *element, int32_t owner, int32_t action, int32_t page) {
    SlotsMenus::Procedure scope(menus);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *by = MenusPage_Owner(menus, owner);
    *element = AI_EvalFunc_OVLActionCombinedCreate_C(by, action, SlotsMenus::mi_SelectSound(self));
    AI_EvalFunc_OVLActionAddCondition_C(*element, SlotsMenus::ai_Conditions(self, kAccept));
    AI_EvalFunc_OVLPageAddAction_C(page, *element);
}

// The first action answers to accept and the second to back, through the pair conditions made for
// this at start-up. *element is written twice, so the caller is left with the second reaction.
void Menus_fn_CreatePageItemPair(OBJ_tdst_GameObject *menus, int32_t *element, int32_t owner, int32_t action1,
                                 int32_t action2, int32_t page) {
    SlotsMenus::Procedure scope(menus);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *by = MenusPage_Owner(menus, owner);
    for (int32_t i = 0; i < 2; ++i) {
        *element = AI_EvalFunc_OVLActionCombinedCreate_C(by, i == 0 ? action1 : action2, SlotsMenus::mi_SelectSound(self));
        AI_EvalFunc_OVLActionAddCondition_C(*element, SlotsMenus::ai_PairConditions(self, i));
        AI_EvalFunc_OVLPageAddAction_C(page, *element);
    }
}

// First start-up step. Handles are made in the order in which others need them: conditions and
// sounds, the back action, the text references, the effect keys, and only then the pages, which
// read these from the block.
int Menus_StartUpTrack() {
    OBJ_tdst_GameObject *menus = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsMenus::Fits(self)) return AIModel_C_TrackDone;
    g_pagesRefs.Refresh();
    AI_EvalFunc_AIByteSet_C(menus, 0);
    // Clears what an earlier run left, on both possible owners, so that a restart does not build
    // the interface twice.
    AI_EvalFunc_OVLDestroyOwned_C(menus);
    if (OBJ_tdst_GameObject *overlay = g_pagesRefs.Object(kOverlayObject)) AI_EvalFunc_OVLDestroyOwned_C(overlay);
    for (int32_t i = 0; i < Menus_C_Conditions; ++i) SlotsMenus::ai_Conditions(self, i) = MenusPage_CreateCondition(menus, i);
    // A second pair of handles to the same accept and back inputs, read by
    // Menus_fn_CreatePageItemPair.
    SlotsMenus::ai_PairConditions(self, 0) = MenusPage_CreateCondition(menus, kAccept);
    SlotsMenus::ai_PairConditions(self, 1) = MenusPage_CreateCondition(menus, kPagesBack);
    SlotsMenus::mi_NavigationSound(self) = AI_EvalFunc_OVLActionSoundCreate_C(menus, kPagesEffectsGroup, int32_t(g_pagesRefs.Value(kPagesClick)));
    SlotsMenus::mi_SelectSound(self) = AI_EvalFunc_OVLActionSoundCreate_C(menus, kPagesEffectsGroup, int32_t(g_pagesRefs.Value(kPagesSelect)));
    SlotsMenus::mi_BackAction(self) = AI_EvalFunc_OVLActionCloseCreate_C(menus, 1, -1, 0);
    SlotsMenus::mi_BackReaction(self) = AI_EvalFunc_OVLActionCombinedCreate_C(menus, SlotsMenus::mi_BackAction(self), SlotsMenus::mi_SelectSound(self));
    for (const TextFile &text : kTextFiles) {
        text.file(self) = int32_t(text.key);
        text.first(self) = 0;
    }
    Menus_fn_RefreshTextSlots(menus);
    constexpr int32_t kGlow = 11, kFrame = 10;
    // Both keys have to be stored before the message layouts are built, because
    // Menus_gst_PageSlots names these words and MenusPage_Create registers them with the page's
    // text.
    SlotsMenus::mi_MenuGlowEffect(self) = kGlow;
    MenusPage_CreateGlowEffect(menus, kGlow, 0.0f, 0.0f, -3, 0.9f, 0.85f);
    SlotsMenus::mi_MenuFrameEffect(self) = kFrame;
    HiddenEffect(LayoutOwner(menus), 17, kFrame);
    BuildPausePages(menus);
    BuildMessageLayouts(menus);
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int Menus_StartUpActionsTrack() {
    OBJ_tdst_GameObject *menus = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    // On a resumed pass the marker is kResumed and nothing is done again, so the actions are not
    // attached twice.
    if (!SlotsMenus::Fits(self) || TrackCtx::Marker() == kResumed) return AIModel_C_TrackDone;
    g_pagesRefs.Refresh();
    AI_EvalFunc_MSGEnable_C(menus);
    // Creates the volume gauges, so it has to run before the procedure that shows them.
    AttachItemActions(menus);
    ControllerLabels(menus);
    Menus_fn_ShowControllerOption(menus);
    Menus_fn_ShowVolumeGauges(menus);
    Menus_fn_ShowTutorialToggle(menus);
    Menus_fn_ShowGameOptions(menus);
    Menus_fn_ShowExtraOptionFlags(menus);
    PauseOverlayEffects(menus);
    // The interface tracks are put in place only here, once the items have their actions and the
    // effects exist.
    AI_EvalFunc_AITrackCurChange_C(g_pagesRefs.Function(kPagesFrameTrack));
    AI_EvalFunc_AITrackChange_C(kPagesMessageTrackIndex, g_pagesRefs.Function(kPagesMessageTrack));
    AI_EvalFunc_TIMEWait_C(0.5f);
    return TrackCtx::Suspend(kResumed);
}

int Menus_ShutdownTrack() {
    OBJ_tdst_GameObject *menus = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsMenus::Fits(self)) return AIModel_C_TrackDone;
    g_pagesRefs.Refresh();
    // The keys come from the block, where AttachItemActions stored them. Effects are destroyed one
    // by one, while the overlay pieces go by owner below.
    for (int32_t i = 0; i < 3; ++i) AI_EvalFunc_GFXEffectDestroy_C(menus, SlotsMenus::ai_VolumeGaugeEffects(self, i));
    AI_EvalFunc_GFXEffectDestroy_C(menus, SlotsMenus::mi_OverlayEffect(self));
    AI_EvalFunc_GFXEffectDestroy_C(menus, SlotsMenus::mi_OverlayFrameEffect(self));
    AI_EvalFunc_GFXEffectDestroy_C(menus, 80);
    AI_EvalFunc_OVLDestroyOwned_C(menus);
    // The message layouts belong to the overlay object when there is one, so clearing the menus
    // object alone would leave them.
    if (OBJ_tdst_GameObject *overlay = g_pagesRefs.Object(kOverlayObject)) AI_EvalFunc_OVLDestroyOwned_C(overlay);
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}
