/*
 * Builds menu pages out of overlay elements, keeping the page under construction in words of a
 * model's block. Creating a page writes the start position, spacing, style and text step there and
 * clears the item count; adding an item reads those words and moves them on; linking reads back
 * the list of items. A page therefore has to be created, filled and linked before the next one is
 * begun. The shared procedures find their words through the slot descriptor they are given, and
 * the menus model's versions open a procedure scope and work with Menus_gst_PageSlots.
 */
#include "logic/interface/MenusPageItems.h"

#include <initializer_list>

#include "MenusLayout.h"
#include "ai/AIinterp.h"
#include "ai/ai.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIoverlay.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/Text/TEXTload.h"
#include "logic/interface/Menus.h"
#include "logic/shared/AIModel.h"
#include "sdk/MATHs/MATHvector.h"

namespace {


constexpr int32_t kPageItemsGrey = int32_t(0xff5f7078u), kHalfBlack = int32_t(0x80000000u);
constexpr int32_t kItemStyle = 2053, kTitleItemStyle = 2052, kPageStepStyle = 9, kLegendStyle = 8, kLinkedStyle = 4;
constexpr int32_t kNoFont = -1, kTitleFont = 0;
constexpr int32_t kOpacityFade = 0, kFocusFade = 1;
constexpr int32_t kListFixed = 1, kPageOpening = 0, kPageClosing = 3, kFocusGained = 4, kFocusLost = 5;
constexpr float kPageStep = 0.1f, kLegendLine = 0.055f;
constexpr int32_t kOwnerHero = 1, kOwnerCompanion = 2;
constexpr int32_t kBackKind = 7;
enum : int32_t { kLegendBack = 1, kLegendSecond = 2, kLegendThird = 4, kLegendFourth = 8, kLegendFifth = 16 };

// The block's words by the descriptor's slot numbers.
struct Block {
    // The descriptor is held by reference and must outlive the Block. The instance below is taken
    // when the Block is made, so the owner of the words must already be current by then.
    const Menus_tdst_PageSlots &slots;
    AI_tdst_Instance *instance = AI_gpst_CurrentInstance;

    int32_t &Int(uint32_t slot) const { return *reinterpret_cast<int32_t *>(AIModel_Word(slots.st_Layout, instance, slot)); }
    float &Float(uint32_t slot) const { return *reinterpret_cast<float *>(AIModel_Word(slots.st_Layout, instance, slot)); }
    MATH_tdst_Vector &Vector(uint32_t slot) const {
        return *reinterpret_cast<MATH_tdst_Vector *>(AIModel_Word(slots.st_Layout, instance, slot, 3));
    }
    int32_t &Item(int32_t i) const { return Int(slots.ul_Items + uint32_t(i)); }
};

// A fade of the kind from one opacity to another, on the page's or the item's list.
int32_t PageItemsFade(OBJ_tdst_GameObject *owner, int32_t kind, int32_t from, int32_t to, float duration, float delay) {
    return AI_EvalFunc_OVLFadeCreate_C(owner, kind, from, to, duration, delay, 0.0f);
}

// Closing starts at once, opening only after the delay. With duration 0.1 and delay 0.05, a page
// that closes as another opens is halfway faded when the new one begins to show.
void PageFades(OBJ_tdst_GameObject *owner, int32_t page, float duration, float delay) {
    AI_EvalFunc_OVLPageAddFade_C(page, PageItemsFade(owner, kOpacityFade, 255, 0, duration, 0.0f), kPageClosing);
    AI_EvalFunc_OVLPageAddFade_C(page, PageItemsFade(owner, kOpacityFade, 0, 255, duration, delay), kPageOpening);
}

// The page with its fixed item and that item's text element; the first
// steps of both page kinds.
int32_t StartPage(const Block &b, OBJ_tdst_GameObject *owner, const char *label, int32_t firstStep, float x, float y,
                  float spacing, float offsetX, int32_t itemStyle, int32_t *item, int32_t *text) {
    // The working words of the page before are overwritten here, and with the count at 0 its item
    // list is forgotten. Items still to be added or linked to that page would go to the new one.
    b.Int(b.slots.ul_Step) = firstStep;
    b.Int(b.slots.ul_ItemCount) = 0;
    b.Vector(b.slots.ul_Position) = {x, y, 0.0f};
    b.Vector(b.slots.ul_Offset) = {offsetX, 0.0f, 0.0f};
    b.Float(b.slots.ul_Spacing) = spacing;
    b.Int(b.slots.ul_ItemStyle) = itemStyle;
    const int32_t page = AI_EvalFunc_OVLElementCreate_C(owner, label);
    b.Int(b.slots.ul_Page) = page;
    *item = AI_EvalFunc_OVLItemCreate_C(owner);
    AI_EvalFunc_OVLPageAddElement_C(page, *item, kListFixed, 0);
    *text = AI_EvalFunc_OVLSequenceCreate_C(owner);
    AI_EvalFunc_OVLElementSetLink_C(*item, *text);
    b.Int(b.slots.ul_LastText) = *text;
    return page;
}

// The next position one page further down, one step further on.
void EndPage(const Block &b) {
    // Larger y is further down. Both page kinds call this after adding their own text steps, which
    // still need the starting position and index.
    b.Vector(b.slots.ul_Position).y += kPageStep;
    ++b.Int(b.slots.ul_Step);
}

// A reaction of the action and the sound, fired by the conditions.
int32_t Reaction(OBJ_tdst_GameObject *owner, int32_t action, int32_t sound, std::initializer_list<int32_t> conditions) {
    const int32_t reaction = AI_EvalFunc_OVLActionCombinedCreate_C(owner, action, sound);
    for (int32_t condition : conditions) AI_EvalFunc_OVLActionAddCondition_C(reaction, condition);
    return reaction;
}

} // namespace

void MenusPage_CreateGlowEffect(OBJ_tdst_GameObject *owner, int32_t key, float x, float y, int32_t step, float w,
                                float h) {
    constexpr int32_t kGlowType = 23, kModeParam = 23100, kStep = 23101, kGlowMode = 2;
    constexpr int32_t kX = 23000, kY = 23001, kWidth = 23002, kHeight = 23003;
    AI_EvalFunc_GFXEffectCreate_C(owner, kGlowType, key);
    AI_EvalFunc_GFXEffectIntSet_C(owner, key, kModeParam, kGlowMode);
    AI_EvalFunc_GFXEffectFloatSet_C(owner, key, kX, x);
    AI_EvalFunc_GFXEffectFloatSet_C(owner, key, kY, y);
    AI_EvalFunc_GFXEffectIntSet_C(owner, key, kStep, step);
    AI_EvalFunc_GFXEffectFloatSet_C(owner, key, kWidth, w);
    AI_EvalFunc_GFXEffectFloatSet_C(owner, key, kHeight, h);
    AI_EvalFunc_GFXEffectStateBitSet_C(owner, key, 0, 0);
}

// The index is also the position at which callers store the handle, so the table's order is fixed
// by the readers of those positions: Menus_gst_PageSlots takes 0 for accept and 2 to 5 for up and
// down. i must be 0 to 11.
int32_t MenusPage_CreateCondition(OBJ_tdst_GameObject *owner, int32_t i) {
    struct Condition {
        bool stick;
        int32_t value;
    };
    // The value is a button number, or a stick direction when the flag is set: i = 2 gives button
    // 12 and i = 3 stick direction 0, which together serve as up.
    constexpr Condition kConditions[Menus_C_Conditions] = {{false, 0},  {false, 3}, {false, 12}, {true, 0},
                                                           {false, 14}, {true, 1},  {false, 15}, {true, 2},
                                                           {false, 13}, {true, 3},  {false, 9},  {false, 1}};
    constexpr int32_t kPad = 0, kStick = 0;
    const Condition &c = kConditions[i];
    return c.stick ? AI_EvalFunc_OVLStickConditionCreate_C(owner, kPad, kStick, c.value)
                   : AI_EvalFunc_OVLPressConditionCreate_C(owner, kPad, c.value);
}

// An absent main actor leaves the pieces to the object, so that they still
// go with an owner; a code naming another object (the title page building
// its pages through the menus model) gives them to that object.
OBJ_tdst_GameObject *MenusPage_Owner(OBJ_tdst_GameObject *object, int32_t owner) {
    OBJ_tdst_GameObject *actor = owner == kOwnerHero ? AI_gpst_MainActors[0]
                                 : owner == kOwnerCompanion ? AI_gpst_MainActors[1]
                                 : owner != 0              ? AIModel_ResolveRef(uint32_t(owner))
                                                           : nullptr;
    // Code 0, an absent actor and a reference that resolves to nothing arrive here as null and
    // give the object.
    return actor ? actor : object;
}

// Filled by position, so the entries must stay in the field order of Menus_tdst_PageSlots; the
// slot numbers share one type, and the compiler would accept two of them swapped. The two zero
// keys are not read, because both effect slots name a word of the block.
const Menus_tdst_PageSlots Menus_gst_PageSlots = {
    Slots<MenusLayout>::Info(),
    MenusLayout::mi_BuildPage,
    MenusLayout::mi_NavigationSound,
    MenusLayout::mi_ItemCount,
    MenusLayout::mi_LastItem,
    MenusLayout::mi_LastText,
    MenusLayout::mv_TextOffset,
    MenusLayout::mi_TextStep,
    MenusLayout::mi_TitleStyle,
    MenusLayout::ai_PageItems,
    {MenusLayout::ai_Conditions + 2, MenusLayout::ai_Conditions + 3},
    {MenusLayout::ai_Conditions + 4, MenusLayout::ai_Conditions + 5},
    MenusLayout::mf_ItemSpacing,
    MenusLayout::mv_TextPosition,
    MenusLayout::mi_ItemStyle,
    {MenusLayout::mi_MenuGlowEffect, MenusLayout::mi_MenuFrameEffect},
    {0, 0},
    MenusLayout::mi_SelectSound,
    MenusLayout::ai_Conditions,
};

void MenusPage_Create(const Menus_tdst_PageSlots &slots, OBJ_tdst_GameObject *object, int32_t *page, int32_t owner,
                      int32_t firstStep, float x, float y, float spacing) {
    const Block b{slots};
    OBJ_tdst_GameObject *by = MenusPage_Owner(object, owner);
    int32_t item = -1, text = -1;
    *page = StartPage(b, by, "", firstStep, x, y, spacing, -1.0f, kItemStyle, &item, &text);
    const MATH_tdst_Vector stepOffset{-0.8f, 0.0f, 0.0f};
    // The page's own step is empty but still uses up a text index, so the first item gets
    // firstStep + 1.
    AI_EvalFunc_OVLSequenceAddTimedStep_C(by, text, "", b.Int(slots.ul_Step), kNoFont, kPageStepStyle, kPageItemsGrey, kPageItemsGrey,
                                          &b.Vector(slots.ul_Position), &stepOffset);
    for (int32_t i = 0; i < 2; ++i) {
        const uint32_t slot = slots.aul_Effects[i];
        AI_EvalFunc_OVLSequenceAddEffect_C(text, slot == Menus_C_NoSlot ? slots.ai_EffectKeys[i] : b.Int(slot));
    }
    PageFades(by, *page, 0.1f, 0.05f);
    EndPage(b);
}

// Adds one line at the current position and leaves that position alone, so two items added in a
// row by this procedure lie on the same spot. Only the text step moves on.
void MenusPage_AddFadableItem(const Menus_tdst_PageSlots &slots, OBJ_tdst_GameObject *object, int32_t *item,
                              int32_t owner, const Menus_tdst_TextRef *text, int32_t list) {
    const Block b{slots};
    *item = -1;
    const int32_t step = b.Int(slots.ul_Step);
    // Step 63 is still used; from 64 on the procedure leaves *item at -1 and changes nothing in
    // the block.
    if (step > Menus_C_LastTextStep) {
        AIModel_Trace("Menus fn_PageAddFadableItem: Index of string too high");
        return;
    }
    OBJ_tdst_GameObject *by = MenusPage_Owner(object, owner);
    *item = AI_EvalFunc_OVLItemCreate_C(by);
    AI_EvalFunc_OVLPageAddElement_C(b.Int(slots.ul_Page), *item, list, 0);
    AI_EvalFunc_OVLElementAddFade_C(*item, PageItemsFade(by, kFocusFade, 0, 255, 0.15f, 0.0f), kFocusGained);
    AI_EvalFunc_OVLElementAddFade_C(*item, PageItemsFade(by, kFocusFade, 255, 0, 0.15f, 0.0f), kFocusLost);
    const int32_t sequence = AI_EvalFunc_OVLSequenceCreate_C(by);
    const MATH_tdst_Vector &at = b.Vector(slots.ul_Position), &offset = b.Vector(slots.ul_Offset);
    const int32_t style = b.Int(slots.ul_ItemStyle);
    if (text)
        AI_EvalFunc_OVLSequenceAddStep_C(by, sequence, text->i_File, text->i_Index, step, kNoFont, style, kHalfBlack,
                                         kPageItemsGrey, &at, &offset);
    else
        AI_EvalFunc_OVLSequenceAddTimedStep_C(by, sequence, "", step, kNoFont, style, kHalfBlack, kPageItemsGrey, &at, &offset);
    AI_EvalFunc_OVLElementSetLink_C(*item, sequence);
    // Callers that need the text element, and not the item, read this word right after the call,
    // because the next item overwrites it.
    b.Int(slots.ul_LastText) = sequence;
    b.Int(slots.ul_Step) = step + 1;
}

void MenusPage_AddTogglableItem(const Menus_tdst_PageSlots &slots, OBJ_tdst_GameObject *object, int32_t *item,
                                int32_t owner, const Menus_tdst_TextRef *text) {
    const Block b{slots};
    *item = -1;
    int32_t &count = b.Int(slots.ul_ItemCount);
    if (count >= Menus_C_PageItems) {
        AIModel_Trace("Menus fn_PageAddTogglableItem: Too much items used in page");
        return;
    }
    MenusPage_AddFadableItem(slots, object, item, owner, text, 0);
    // Out of text steps: the count, the list and the position stay as they were, so no gap is
    // left.
    if (*item == -1) return;
    b.Int(slots.ul_LastItem) = *item;
    b.Item(count) = *item;
    // Moves down for the next item. A page at y 0.3 with spacing 0.07 has its items at 0.4, 0.47
    // and 0.54.
    b.Vector(slots.ul_Position).y += b.Float(slots.ul_Spacing);
    ++count;
}

// Joins the items into a ring by giving each neighbour pair two focus reactions, one in each
// direction. It must run after the last item is added, since later ones would stay outside the
// ring.
void MenusPage_LinkItems(const Menus_tdst_PageSlots &slots, OBJ_tdst_GameObject *object, int32_t owner) {
    const Block b{slots};
    const int32_t count = b.Int(slots.ul_ItemCount);
    // A single item would only pass the focus to itself.
    if (count < 2) return;
    OBJ_tdst_GameObject *by = MenusPage_Owner(object, owner);
    const int32_t sound = b.Int(slots.ul_NavigationSound);
    const int32_t up0 = b.Int(slots.aul_Up[0]), up1 = b.Int(slots.aul_Up[1]);
    const int32_t down0 = b.Int(slots.aul_Down[0]), down1 = b.Int(slots.aul_Down[1]);
    for (int32_t i = 0; i < count; ++i) {
        // The remainder closes the ring: with three items, i = 2 gives next = item 0, so down on
        // the last goes to the first and up on the first goes to the last.
        const int32_t item = b.Item(i), next = b.Item((i + 1) % count);
        AI_EvalFunc_OVLElementAddAction_C(next,
                                          Reaction(by, AI_EvalFunc_OVLActionFocusCreate_C(by, item), sound, {up0, up1}));
        AI_EvalFunc_OVLElementAddAction_C(
            item, Reaction(by, AI_EvalFunc_OVLActionFocusCreate_C(by, next), sound, {down0, down1}));
    }
    // Menus_fn_PageCreateWithTitle reads this word as the style of its title, so titles made after
    // a page was linked use style 4.
    b.Int(slots.ul_TitleStyle) = kLinkedStyle;
}

void MenusPage_ItemAddAction(const Menus_tdst_PageSlots &slots, OBJ_tdst_GameObject *object, int32_t *reaction,
                             int32_t owner, int32_t action, int32_t item) {
    const Block b{slots};
    *reaction = Reaction(MenusPage_Owner(object, owner), action, b.Int(slots.ul_ValidateSound), {b.Int(slots.ul_ValidateCondition)});
    AI_EvalFunc_OVLElementAddAction_C(item, *reaction);
}

void Menus_fn_PageCreate(OBJ_tdst_GameObject *menus, int32_t *page, int32_t owner, int32_t firstStep, float x, float y,
                         float spacing) {
    SlotsMenus::Procedure scope(menus);
    MenusPage_Create(Menus_gst_PageSlots, menus, page, owner, firstStep, x, y, spacing);
}

void Menus_fn_PageCreateWithTitle(OBJ_tdst_GameObject *menus, int32_t *page, int32_t owner, Menus_tdst_TextRef title,
                                  int32_t firstStep, float x, float y, float spacing, int32_t legendFlags) {
    SlotsMenus::Procedure scope(menus);
    const Block b{Menus_gst_PageSlots};
    AI_tdst_Instance *self = b.instance;
    OBJ_tdst_GameObject *by = MenusPage_Owner(menus, owner);
    // The page's label is the title's own string; when no string is found the label is empty
    // instead of null.
    const char *label = TEXT_GetString(uint32_t(title.i_File), title.i_Index);
    int32_t &item = SlotsMenus::mi_TitleItem(self), &text = SlotsMenus::mi_TitleText(self);
    *page = StartPage(b, by, label ? label : "", firstStep, x, y, spacing, -1.2f, kTitleItemStyle, &item, &text);
    MATH_tdst_Vector &at = SlotsMenus::mv_TextPosition(self);
    // A reference to the stored word: each legend line below raises it, and the items added later
    // carry on from there.
    int32_t &step = SlotsMenus::mi_TextStep(self);
    const MATH_tdst_Vector titleOffset{-1.0f, 0.0f, 0.0f};
    AI_EvalFunc_OVLSequenceAddStep_C(by, text, title.i_File, title.i_Index, step, kTitleFont, SlotsMenus::mi_TitleStyle(self),
                                     kPageItemsGrey, kPageItemsGrey, &at, &titleOffset);
    SlotsMenus::mi_TitleStep(self) = step;
    if (legendFlags & (kLegendBack | kLegendSecond | kLegendThird | kLegendFourth | kLegendFifth)) {
        const int32_t legend = AI_EvalFunc_OVLItemCreate_C(by);
        AI_EvalFunc_OVLPageAddElement_C(*page, legend, kListFixed, 0);
        const int32_t lines = AI_EvalFunc_OVLSequenceCreate_C(by);
        AI_EvalFunc_OVLElementSetLink_C(legend, lines);
        // The first line sits at y 0.925 and each further one 0.055 higher. Flags 1 and 2 give the
        // back line at 0.925 and the second at 0.87.
        MATH_tdst_Vector line{0.075f, 0.925f, 0.0f};
        const MATH_tdst_Vector lineOffset{-1.0f, 1.0f, 0.0f};
        const int32_t file = SlotsMenus::mi_TextSlotsFile(self), first = SlotsMenus::mi_TextSlotsFirst(self);
        auto addLine = [&](int32_t lineFile, int32_t index) {
            // Raised before use, since the title holds the current step. With firstStep 0 and one
            // legend line, the title has step 0, the legend 1 and the first item 2.
            ++step;
            AI_EvalFunc_OVLSequenceAddStep_C(by, lines, lineFile, index, step, kNoFont, kLegendStyle, kPageItemsGrey, kPageItemsGrey,
                                             &line, &lineOffset);
            line.y -= kLegendLine;
        };
        if (legendFlags & kLegendBack) addLine(file, first + 9);
        // Second and third share one place in the legend, and the second wins when both flags are
        // set.
        if (legendFlags & kLegendSecond)
            addLine(file, first + 8);
        else if (legendFlags & kLegendThird)
            addLine(file, first + 10);
        if (legendFlags & kLegendFourth) addLine(file, first + 13);
        if (legendFlags & kLegendFifth) addLine(SlotsMenus::mi_OptionTextsFile(self), SlotsMenus::mi_OptionTextsFirst(self) + 49);
    }
    if (legendFlags & kLegendBack) {
        // The close action comes first and the message of kind 7 is linked to it, carrying the
        // page so that the receiver can tell which one was left.
        const int32_t back = Reaction(by, SlotsMenus::mi_BackAction(self), SlotsMenus::mi_SelectSound(self), {SlotsMenus::ai_Conditions(self, 1)});
        AI_tdst_Message message{};
        message.i_Id = Menus_C_CommandMessage;
        message.i_Int1 = kBackKind;
        message.i_Int2 = *page;
        AI_EvalFunc_OVLActionLink_C(back, AI_EvalFunc_OVLActionMessageCreate_C(by, &message));
        // Set on the page and not on an item, so that it does not depend on which item has the
        // focus.
        AI_EvalFunc_OVLPageAddAction_C(*page, back);
    }
    PageFades(by, *page, 0.2f, 0.1f);
    EndPage(b);
}

void Menus_fn_PageAddFadableItem(OBJ_tdst_GameObject *menus, int32_t *item, int32_t owner, Menus_tdst_TextRef text,
                                 int32_t list) {
    SlotsMenus::Procedure scope(menus);
    MenusPage_AddFadableItem(Menus_gst_PageSlots, menus, item, owner, &text, list);
}

void Menus_fn_PageAddBlankFadableItem(OBJ_tdst_GameObject *menus, int32_t *item, int32_t owner, int32_t list) {
    SlotsMenus::Procedure scope(menus);
    MenusPage_AddFadableItem(Menus_gst_PageSlots, menus, item, owner, nullptr, list);
}

void Menus_fn_PageAddTogglableItem(OBJ_tdst_GameObject *menus, int32_t *item, int32_t owner, Menus_tdst_TextRef text) {
    SlotsMenus::Procedure scope(menus);
    // *item comes back as -1 when the page already has ten items or the text steps are used up.
    MenusPage_AddTogglableItem(Menus_gst_PageSlots, menus, item, owner, &text);
}

void Menus_fn_PageAddBlankTogglableItem(OBJ_tdst_GameObject *menus, int32_t *item, int32_t owner) {
    SlotsMenus::Procedure scope(menus);
    MenusPage_AddTogglableItem(Menus_gst_PageSlots, menus, item, owner, nullptr);
}

void Menus_fn_PageLinkItems(OBJ_tdst_GameObject *menus, int32_t owner) {
    SlotsMenus::Procedure scope(menus);
    MenusPage_LinkItems(Menus_gst_PageSlots, menus, owner);
}

void Menus_fn_ItemAddAction(OBJ_tdst_GameObject *menus, int32_t *reaction, int32_t owner, int32_t action, int32_t item) {
    SlotsMenus::Procedure scope(menus);
    MenusPage_ItemAddAction(Menus_gst_PageSlots, menus, reaction, owner, action, item);
}
