// In-game menu and message built-ins over the in-game menu manager.
#include <cstring>

#include "ai/AIerror.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AIoverlay.h"
#include "engine/OBJects/OBJmenuentry.h"
#include "menus/menus.h"

// Turns script calls on the in-game menu into calls on the menu manager. Creators pass an owner
// key and return an integer handle; a script first makes its pages, items, elements, actions and
// fades, then joins them by handle. Joining calls look the handles up in the manager and change
// nothing when one is not found. Script words differ from class words: a script "element" is a
// CGameMenuItem, a "sequence" is a CGameMenuElement. The evaluators at the end bind each function
// to the list of script arguments it takes. The manager pointer and this text buffer are the
// shared state.
char AI_gac_TextAccumulator[AI_C_TextAccumulatorSize];

namespace {

using Int = AI_ArgInt;
using Float = AI_ArgFloat;
using Str = AI_ArgString;
using V = AI_ArgVector;
using Called = AI_ArgCalledObject;
using Ignored = AI_ArgIgnored;

// A text reference value: its file key and entry; anything else is no text (-1).
struct TextRefArg {
    using Type = std::pair<int32_t, int32_t>;
    // The entry is taken off before its type is tested, so a wrong type still uses up its argument
    // and the ones after it stay in step. The two words are copied out with memcpy, which needs no
    // alignment of the value.
    static Type Take() {
        const AI_tdst_StackEntry entry = AI_TakeEntry();
        if (entry.w_TypeRow != AI_C_Row_TextRef) return {-1, 0};
        int32_t words[2];
        std::memcpy(words, entry.p_Value, sizeof(words));
        return {words[0], words[1]};
    }
};

// The key is the object's address as a 32-bit word, with 0 for no owner. Creation and
// OVLDestroyOwned must both go through this conversion, otherwise the removal would not match what
// was made.
int32_t OwnerKey(const OBJ_tdst_GameObject *owner) { return owner ? int32_t(Mem_PtrToWord(owner)) : 0; }

// Can be null, so callers either test the result or go through WithManager.
CGameMenuManager *Manager() { return g_pGameMenuManager; }

// Runs the step with a manager that is known to exist and skips it silently otherwise. The result
// of the step is dropped, so functions that must return a value test Manager() themselves.
template <class F> void WithManager(F f) {
    if (CGameMenuManager *manager = Manager()) f(*manager);
}

// A null vector becomes 0, 0, 0, so the part-adding functions can pass plain arrays on without
// testing the script's vectors again.
void Vector3(const MATH_tdst_Vector *vector, float out[3]) {
    out[0] = vector ? vector->x : 0.0f;
    out[1] = vector ? vector->y : 0.0f;
    out[2] = vector ? vector->z : 0.0f;
}

// Creators: the called object owns what they make; the name is not kept.
int ItemCreate(OBJ_tdst_GameObject *owner, int32_t) { return AI_EvalFunc_OVLItemCreate_C(owner); }
// The unnamed parameter must stay: it stands for the Ignored entry in the evaluator's list, and
// the parameters follow that list one for one after the owner.
int SequenceCreate(OBJ_tdst_GameObject *owner, int32_t) { return AI_EvalFunc_OVLSequenceCreate_C(owner); }
int CombinedCreate(OBJ_tdst_GameObject *owner, int32_t, int32_t a, int32_t b) {
    return AI_EvalFunc_OVLActionCombinedCreate_C(owner, a, b);
}
int FocusCreate(OBJ_tdst_GameObject *owner, int32_t, int32_t item) {
    return AI_EvalFunc_OVLActionFocusCreate_C(owner, item);
}
int CloseCreate(OBJ_tdst_GameObject *owner, int32_t, int32_t code, int32_t page, int32_t value) {
    return AI_EvalFunc_OVLActionCloseCreate_C(owner, code, page, value);
}
int OpenCreate(OBJ_tdst_GameObject *owner, int32_t, int32_t page, int32_t reset, int32_t mode) {
    return AI_EvalFunc_OVLActionOpenCreate_C(owner, page, reset, mode);
}
// Takes the message as a non-const pointer, as the evaluator delivers it; the C twin reads it as
// const.
int MessageCreate(OBJ_tdst_GameObject *owner, int32_t, AI_tdst_Message *message) {
    return AI_EvalFunc_OVLActionMessageCreate_C(owner, message);
}
int SoundCreate(OBJ_tdst_GameObject *owner, int32_t, int32_t group, int32_t soundEvent) {
    return AI_EvalFunc_OVLActionSoundCreate_C(owner, group, soundEvent);
}
int AnswerCreate(OBJ_tdst_GameObject *owner, int32_t, int32_t value) {
    return AI_EvalFunc_OVLActionAnswerCreate_C(owner, value);
}
int FadeCreate(OBJ_tdst_GameObject *owner, int32_t, int32_t kind, int32_t from, int32_t to, float duration,
               float delay, float end) {
    return AI_EvalFunc_OVLFadeCreate_C(owner, kind, from, to, duration, delay, end);
}
// Unlike the creators around it this one has no ignored name. Its second parameter is already the
// pad, and its evaluator lists Called, Int, Int.
int ReleaseCreate(OBJ_tdst_GameObject *owner, int32_t pad, int32_t button) {
    return OVL_CreateButtonReleaseCondition(OwnerKey(owner), pad, button);
}
// The script gives rows before columns, while OVL_CreateGridPage wants columns first. A script
// call with 3 and 5 means 3 rows and 5 columns and is passed on as 5, 3.
int GridPageCreate(OBJ_tdst_GameObject *owner, int32_t, int32_t rows, int32_t columns) {
    return OVL_CreateGridPage(OwnerKey(owner), columns, rows);
}
int ListPageCreate(OBJ_tdst_GameObject *owner, int32_t) { return OVL_CreateListPage(OwnerKey(owner)); }
// What scripts call a refresh action is built as a navigate action.
int RefreshCreate(OBJ_tdst_GameObject *owner, int32_t) { return OVL_CreateNavigateAction(OwnerKey(owner)); }

// Gives -1 both without a manager and without a top page. The values tested elsewhere here are 0,
// which OVLPageOpen asks for, and 2, which OVLPageCommand asks for.
int TopPageState() {
    const CGameMenuPage *top = Manager() ? Manager()->Top() : nullptr;
    return top ? top->m_state : -1;
}

// Drops the element handle that the C twin returns, so that the evaluator binds a function without
// a result.
void PageAddElement(int32_t page, int32_t element, int32_t list, int32_t makeDefault) {
    AI_EvalFunc_OVLPageAddElement_C(page, element, list, makeDefault);
}

// Fills the item's second element slot, B; OVLElementSetLink fills slot A.
void ElementSetLink2(int32_t element, int32_t sequence) {
    WithManager([&](CGameMenuManager &m) {
        CGameMenuItem *item = m.Item(element, "OVLElementSetLink2");
        // This lookup runs even when the item was not found, unlike in OVLElementSetLink, where a
        // missing item ends the work first.
        CGameMenuElement *shown = m.Element(sequence, "OVLElementSetLink2");
        if (item && shown) item->SetElementB(shown);
    });
}

// Splits the pair from TextRefArg into the file key and entry that the C twin takes. A value that
// was not a text reference is not stopped here: it goes on as -1 and 0.
void SequenceAddStep(OBJ_tdst_GameObject *owner, int32_t sequence, std::pair<int32_t, int32_t> reference,
                     int32_t stringIndex, int32_t font, int32_t flags, int32_t normal, int32_t highlight,
                     const MATH_tdst_Vector *position, const MATH_tdst_Vector *letterSize) {
    AI_EvalFunc_OVLSequenceAddStep_C(owner, sequence, reference.first, reference.second, stringIndex, font, flags,
                                     normal, highlight, position, letterSize);
}

// The last text-reference part of the item's shown element takes the x and y.
void ElementPositionSet(int32_t element, const MATH_tdst_Vector *vector) {
    // Resolves the handle to an item, then to the element that item shows at the moment. An item
    // that shows nothing, or a null vector, leaves everything as it was.
    WithManager([&](CGameMenuManager &m) {
        CGameMenuItem *item = m.Item(element, "OVLElementPositionSet");
        CGameMenuElement *shown = item ? item->ShownElement() : nullptr;
        if (!shown || !vector) return;
        // Searches from the last part backwards. With parts of kinds 1, 2, 1, 3 the one at index 2
        // is moved and the one at index 0 stays.
        for (auto it = shown->m_parts.rbegin(); it != shown->m_parts.rend(); ++it)
            if ((*it)->GetKind() == 1) {
                // Depth stays with the part: one at 10, 20, 5 given the vector 40, 60, 9 ends at
                // 40, 60, 5.
                const float position[3] = {vector->x, vector->y, (*it)->m_position[2]};
                (*it)->SetPosition(position);
                // The redraw comes after the move so that it uses the new position; when no part
                // of kind 1 exists, neither happens.
                shown->Redraw(false);
                // Leaves the whole step, so earlier parts of kind 1 keep their places.
                return;
            }
    });
}


// The item of a page: element -1 is the page's default item.
CGameMenuItem *PageItem(CGameMenuManager &m, CGameMenuPage *page, int32_t element, const char *caller) {
    // The page must not be null; both callers test it first. The result can be null, for an
    // unknown handle or for a page without a default item, so it has to be tested too.
    return element == -1 ? page->m_defaultItem : m.Item(element, caller);
}

// Despite its name this sets the colour of one item. The page has to be found even when an
// explicit element is given, because an unknown page ends the call before the item is looked up.
void StepsParamSet(int32_t pageHandle, int32_t element, int32_t value) {
    WithManager([&](CGameMenuManager &m) {
        CGameMenuPage *page = m.Page(pageHandle, "OVLStepsParamSet");
        CGameMenuItem *item = page ? PageItem(m, page, element, "OVLStepsParamSet") : nullptr;
        // The conversion keeps the bit pattern, so a script's -1 becomes 0xFFFFFFFF.
        if (item) item->SetColour(uint32_t(value));
    });
}


// The argument has no effect but stays in the signature to match the Ignored entry in the
// evaluator's list.
int MessageClose(int32_t) { return OVL_CloseMessage(); }

// Shared lookup for the list built-ins. Null covers both a missing manager and a handle for which
// the manager gives no list page, so one test in the caller is enough.
CGameMenuListPage *List(int32_t handle, const char *caller) {
    return Manager() ? Manager()->ListPage(handle, caller) : nullptr;
}

// Returns 0 when the list is not found, so a script cannot tell a wrong handle from a list whose
// count is 0.
int ListCount(int32_t page) {
    const CGameMenuListPage *list = List(page, "OVLListCount");
    return list ? GameMenuEntry_GetThirdCount(list) : 0;
}

// Null text is ignored, but an empty string is passed on as the text to remove; it has no special
// meaning here as it has in ListAdd.
void ListRemove(int32_t page, const char *text) {
    CGameMenuListPage *list = List(page, "OVLListRemove");
    if (list && text) list->RemoveString(text);
}

void ListRefresh(int32_t page) {
    if (CGameMenuListPage *list = List(page, "OVLListRefresh")) list->Refresh();
}

// A handle without a list gives 0, not a negative marker such as the -1 of TopPageState.
int ListFirstVisible(int32_t page) {
    const CGameMenuListPage *list = List(page, "OVLListFirstVisible");
    return list ? GameMenuEntry_GetCountLessSecond(list) : 0;
}

// Like the other list queries this falls back to 0, so 0 does not prove that the list exists.
int ListSelected(int32_t page) {
    const CGameMenuListPage *list = List(page, "OVLListSelected");
    return list ? GameMenuEntry_GetFirstCount(list) : 0;
}

// Column comes before row here, the reverse of the rows-then-columns order of GridPageCreate.
void GridCellSet(int32_t page, int32_t element, int32_t makeDefault, int32_t column, int32_t row) {
    WithManager([&](CGameMenuManager &m) {
        CGameMenuGridPage *grid = m.GridPage(page, "OVLGridCellSet");
        CGameMenuItem *item = grid ? m.Item(element, "OVLGridCellSet") : nullptr;
        // Testing the item is enough: it is looked up only after the grid was found, so a non-null
        // item implies a non-null grid.
        if (item) grid->AddCell(item, makeDefault != 0, column, row);
    });
}

// An empty text takes the accumulated text over; the accumulator starts again empty.
void ListAdd(int32_t page, const char *text) {
    CGameMenuListPage *list = List(page, "OVLListAdd");
    // Leaving before the accumulator is touched keeps the gathered text for a later call with a
    // valid page.
    if (!list) return;
    // Null counts as empty. Text that has at least one character is added as it is, and the
    // accumulator keeps its content.
    if (text && *text) {
        list->AddString(text);
        return;
    }
    // Must come before the clearing below, or an empty line would be added. If nothing was
    // gathered, the list does get an empty string.
    list->AddString(AI_gac_TextAccumulator);
    // Ending the string at its first character is enough to empty it; the bytes behind it stay but
    // are no longer part of the text.
    AI_gac_TextAccumulator[0] = '\0';
}

void ListReset(int32_t page) {
    if (CGameMenuListPage *list = List(page, "OVLListReset")) list->ClearList();
}

// Never returns null: a missing manager, a missing list and a list without a selected string all
// give the empty string.
const char *ListSelectedText(int32_t page) {
    const CGameMenuListPage *list = List(page, "OVLListSelectedText");
    const char *text = list ? list->GetSelectedString() : nullptr;
    return text ? text : "";
}

} // namespace

// C twins.

void AI_EvalFunc_OVLDestroyOwned_C(OBJ_tdst_GameObject *owner) { OVL_RemoveOwnerElements(OwnerKey(owner)); }

int AI_EvalFunc_OVLPageFocusGet_C(int32_t page) { return OVL_GetSelectedItem(0, page); }

int AI_EvalFunc_OVLMessageShow_C(const char *title, int32_t slot, int32_t focus, const char *text2, const char *text3,
                                 const char *text4) {
    return OVL_ShowMessage(title, slot, focus, text2, text3, text4);
}

// Any page on top counts, whether or not a message call put it there. The evaluator OVLPageOnTop
// uses this function too.
int AI_EvalFunc_OVLMessageShown_C() { return Manager() && Manager()->Top() ? 1 : 0; }

// The argument is not used; the state is asked for without it.
int AI_EvalFunc_OVLFrontEndResult_C(int32_t) { return OVL_QueryFrontEndState(); }

// Makes a page, not an item, and serves the evaluator OVLPageCreate. The evaluator that shares
// this function's name, OVLElementCreate, goes through ItemCreate instead.
int AI_EvalFunc_OVLElementCreate_C(OBJ_tdst_GameObject *owner, const char *title) {
    const int page = OVL_CreatePage(OwnerKey(owner));
    // A negative handle means that no page was made. It is returned unchanged, and the title is
    // then not looked at.
    if (page >= 0) MENU_SetOverlayPageKindFromText(title, page);
    return page;
}

int AI_EvalFunc_OVLItemCreate_C(OBJ_tdst_GameObject *owner) { return OVL_CreateItem(OwnerKey(owner)); }

// The handle made here is what the sequence functions below look up with the manager's Element.
int AI_EvalFunc_OVLSequenceCreate_C(OBJ_tdst_GameObject *owner) { return OVL_CreateElement(OwnerKey(owner)); }

// Starts the list with two actions; OVLActionLink can append more to it by its handle.
int AI_EvalFunc_OVLActionCombinedCreate_C(OBJ_tdst_GameObject *owner, int32_t action1, int32_t action2) {
    return OVL_CreateActionList(OwnerKey(owner), action1, action2);
}

int AI_EvalFunc_OVLActionFocusCreate_C(OBJ_tdst_GameObject *owner, int32_t item) {
    return OVL_CreateSelectItemAction(OwnerKey(owner), item);
}

int AI_EvalFunc_OVLActionCloseCreate_C(OBJ_tdst_GameObject *owner, int32_t code, int32_t page, int32_t value) {
    return OVL_CreateClosePageAction(OwnerKey(owner), code, page, value);
}

int AI_EvalFunc_OVLActionOpenCreate_C(OBJ_tdst_GameObject *owner, int32_t page, int32_t reset, int32_t mode) {
    return OVL_CreateOpenPageAction(OwnerKey(owner), page, reset, mode);
}

// The message is passed on as raw bytes, so its size must equal OVL_C_MessageBytes. The assertion
// stops the build when the two drift apart.
int AI_EvalFunc_OVLActionMessageCreate_C(OBJ_tdst_GameObject *owner, const AI_tdst_Message *message) {
    static_assert(sizeof(AI_tdst_Message) == OVL_C_MessageBytes);
    return OVL_CreateMessageAction(OwnerKey(owner), reinterpret_cast<const uint8_t *>(message));
}

int AI_EvalFunc_OVLActionSoundCreate_C(OBJ_tdst_GameObject *owner, int32_t group, int32_t soundEvent) {
    return OVL_CreateSoundAction(OwnerKey(owner), group, soundEvent);
}

int AI_EvalFunc_OVLActionAnswerCreate_C(OBJ_tdst_GameObject *owner, int32_t value) {
    return OVL_CreateAnswerAction(OwnerKey(owner), value);
}

int AI_EvalFunc_OVLFadeCreate_C(OBJ_tdst_GameObject *owner, int32_t kind, int32_t from, int32_t to, float duration,
                                float delay, float end) {
    return OVL_CreateFade(OwnerKey(owner), kind, from, to, duration, delay, end);
}

void AI_EvalFunc_OVLMessageSlotSet_C(int32_t slot, int32_t page) { OVL_SetSlotPage(slot, page); }

int AI_EvalFunc_OVLPressConditionCreate_C(OBJ_tdst_GameObject *owner, int32_t pad, int32_t button) {
    return OVL_CreatePressCondition(OwnerKey(owner), pad, button);
}

int AI_EvalFunc_OVLStickConditionCreate_C(OBJ_tdst_GameObject *owner, int32_t pad, int32_t stick,
                                          int32_t direction) {
    return OVL_CreateStickCondition(OwnerKey(owner), pad, stick, direction);
}

// Two steps in a fixed order: the manager's page is opened if it can be, then the menu side is
// told.
void AI_EvalFunc_OVLPageOpen_C(int32_t page, int32_t reset, int32_t mode) {
    WithManager([&](CGameMenuManager &m) {
        CGameMenuPage *target = m.Page(page, "OVLPageOpen");
        // Only a page in state 0 is opened, so repeating the call on a page in another state does
        // not open it again.
        if (target && target->m_state == 0) target->Open(reset, mode, nullptr);
    });
    // Stands outside the step above, so it runs also without a manager, for an unknown handle and
    // for a page that was not in state 0.
    MENU_OpenOverlayPage(page);
}

// Closes a page with the given code. Page -1 means whichever page is on top, so a script can close
// it without knowing its handle.
void AI_EvalFunc_OVLPageCommand_C(int32_t page, int32_t code) {
    WithManager([&](CGameMenuManager &m) {
        CGameMenuPage *target = page == -1 ? m.Top() : m.Page(page, "OVLPageCommand");
        // Only state 2 accepts the close; a page in any other state ignores the command and it is
        // not kept for later.
        if (target && target->m_state == 2) target->Close(code, nullptr, 1);
    });
}

// Returns the element handle it was given whether or not the item was added, so the result says
// nothing about success.
int AI_EvalFunc_OVLPageAddElement_C(int32_t page, int32_t element, int32_t list, int32_t makeDefault) {
    WithManager([&](CGameMenuManager &m) {
        CGameMenuPage *target = m.Page(page, "OVLPageAddElement");
        CGameMenuItem *item = target ? m.Item(element, "OVLPageAddElement") : nullptr;
        // Any list number other than 0 is folded to 1: 0 stays 0, while 5 and -1 both become 1.
        if (item) target->AddItem(item, list == 0 ? 0 : 1, makeDefault != 0);
    });
    return element;
}

// The page is looked up first and the action only when the page exists. The other joining
// functions below mostly follow the same pattern, so that testing the last pointer covers both.
void AI_EvalFunc_OVLPageAddAction_C(int32_t page, int32_t action) {
    WithManager([&](CGameMenuManager &m) {
        CGameMenuPage *target = m.Page(page, "OVLPageAddAction");
        CGameMenuAction *added = target ? m.Action(action, "OVLPageAddAction") : nullptr;
        if (added) target->AddAction(added);
    });
}

// The list number goes to the page unchanged, unlike in OVLPageAddElement, where it is folded to 0
// or 1.
void AI_EvalFunc_OVLPageAddFade_C(int32_t page, int32_t fade, int32_t list) {
    WithManager([&](CGameMenuManager &m) {
        CGameMenuPage *target = m.Page(page, "OVLPageAddFade");
        CGameMenuFade *added = target ? m.Fade(fade, "OVLPageAddFade") : nullptr;
        if (added) target->AddFade(added, list);
    });
}

void AI_EvalFunc_OVLElementAddAction_C(int32_t element, int32_t action) {
    WithManager([&](CGameMenuManager &m) {
        CGameMenuItem *item = m.Item(element, "OVLElementAddAction");
        CGameMenuAction *added = item ? m.Action(action, "OVLElementAddAction") : nullptr;
        if (added) item->AddAction(added);
    });
}

void AI_EvalFunc_OVLElementAddFade_C(int32_t element, int32_t fade, int32_t list) {
    WithManager([&](CGameMenuManager &m) {
        CGameMenuItem *item = m.Item(element, "OVLElementAddFade");
        CGameMenuFade *added = item ? m.Fade(fade, "OVLElementAddFade") : nullptr;
        if (added) item->AddFade(added, list);
    });
}

// Sets slot A of the item. The sequence handle is looked up as a CGameMenuElement, so a handle
// from OVLItemCreate does not belong in the second argument.
void AI_EvalFunc_OVLElementSetLink_C(int32_t element, int32_t sequence) {
    WithManager([&](CGameMenuManager &m) {
        CGameMenuItem *item = m.Item(element, "OVLElementSetLink");
        CGameMenuElement *shown = item ? m.Element(sequence, "OVLElementSetLink") : nullptr;
        if (shown) item->SetElementA(shown);
    });
}

// Both handles are looked up as actions, so their order matters: the first receives, the second is
// added.
void AI_EvalFunc_OVLActionLink_C(int32_t combined, int32_t action) {
    WithManager([&](CGameMenuManager &m) {
        CGameMenuAction *list = m.Action(combined, "OVLActionLink");
        CGameMenuAction *added = list ? m.Action(action, "OVLActionLink") : nullptr;
        if (added) list->AddAction(added);
    });
}

void AI_EvalFunc_OVLActionAddCondition_C(int32_t action, int32_t condition) {
    WithManager([&](CGameMenuManager &m) {
        CGameMenuAction *target = m.Action(action, "OVLActionAddCondition");
        CGameMenuCondition *added = target ? m.Condition(condition, "OVLActionAddCondition") : nullptr;
        if (added) target->AddCondition(added);
    });
}

// Adds a part with literal text; no time is taken. The owner is unused but has to stay, since the
// evaluator passes the called object first.
void AI_EvalFunc_OVLSequenceAddTimedStep_C(OBJ_tdst_GameObject *, int32_t sequence, const char *text,
                                           int32_t stringIndex, int32_t font, int32_t flags, int32_t normal,
                                           int32_t highlight, const MATH_tdst_Vector *position,
                                           const MATH_tdst_Vector *letterSize) {
    WithManager([&](CGameMenuManager &m) {
        CGameMenuElement *element = m.Element(sequence, "OVLSequenceAddTimedStep");
        if (!element) return;
        float at[3], size[3];
        Vector3(position, at);
        Vector3(letterSize, size);
        // The normal and highlight values change from signed to unsigned with the same bits, so -1
        // arrives as 0xFFFFFFFF.
        element->AddStringPart(OVL_MenuText(), text, stringIndex, font, flags, uint32_t(normal), uint32_t(highlight),
                               at, size);
    });
}

// The counterpart of OVLSequenceAddTimedStep for text held in a file: the key and entry travel as
// a pair in place of the string, and the rest is prepared the same way.
void AI_EvalFunc_OVLSequenceAddStep_C(OBJ_tdst_GameObject *, int32_t sequence, int32_t fileKey, int32_t entry,
                                      int32_t stringIndex, int32_t font, int32_t flags, int32_t normal,
                                      int32_t highlight, const MATH_tdst_Vector *position,
                                      const MATH_tdst_Vector *letterSize) {
    WithManager([&](CGameMenuManager &m) {
        CGameMenuElement *element = m.Element(sequence, "OVLSequenceAddStep");
        if (!element) return;
        float at[3], size[3];
        Vector3(position, at);
        Vector3(letterSize, size);
        element->AddTextPart(OVL_MenuText(), {fileKey, entry}, stringIndex, font, flags, uint32_t(normal),
                             uint32_t(highlight), at, size);
    });
}

void AI_EvalFunc_OVLSequenceAddEffect_C(int32_t sequence, int32_t key) {
    WithManager([&](CGameMenuManager &m) {
        // The key is cut to 16 bits, so 0 to 65535 pass unchanged while 70000 would become 4464.
        if (CGameMenuElement *element = m.Element(sequence, "OVLSequenceAddEffect")) element->AddEffectId(uint16_t(key));
    });
}

void AI_EvalFunc_OVLSequenceStepSet_C(int32_t sequence, int32_t step, const char *text) {
    WithManager([&](CGameMenuManager &m) {
        CGameMenuElement *element = m.Element(sequence, "OVLSequenceStepSet");
        // The sign is tested before the conversion, because -1 would turn into 4294967295 as an
        // unsigned index. A null part then covers an unknown sequence, a negative step and a step
        // without a part.
        CGameMenuElementPart *part = element && step >= 0 ? element->GetPart(uint32_t(step)) : nullptr;
        if (!part) return;
        part->SetString(text);
        // Has to follow SetString so that the element is drawn again with the new text.
        element->Redraw(true);
    });
}

void AI_EvalFunc_OVLPageFocus_C(int32_t page, int32_t element) {
    WithManager([&](CGameMenuManager &m) {
        CGameMenuPage *target = m.Page(page, "OVLPageFocus");
        if (!target) return;
        // Element -1 picks the page's default item. A page without one, or an unknown handle,
        // leaves the selection as it is.
        if (CGameMenuItem *item = PageItem(m, target, element, "OVLPageFocus")) target->Select(item);
    });
}

void AI_EvalFunc_OVLElementActivate_C(int32_t element, int32_t flag) {
    WithManager([&](CGameMenuManager &m) {
        // Any flag other than 0 turns the highlight on.
        if (CGameMenuItem *item = m.Item(element, "OVLElementActivate")) item->SetHighlight(flag != 0, false);
    });
}

// Evaluators.

AI_tdst_Node *AI_EvalFunc_OVLRemoveOwner(AI_tdst_Node *node) {
    // The function is a template argument, so the binding is fixed at compile time and the type
    // list must follow the function's parameters in order. Functions that take the called object
    // use MakeEvaluator; the rest use MakePlainEvaluator.
    return MakeEvaluator<&AI_EvalFunc_OVLDestroyOwned_C, Called>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLPageOnTop(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_OVLMessageShown_C>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLPageCreate(AI_tdst_Node *node) {
    // Bound to OVLElementCreate_C, which makes pages. The script's string becomes the title that
    // sets the page kind.
    return MakeEvaluator<&AI_EvalFunc_OVLElementCreate_C, Called, Str>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLElementCreate(AI_tdst_Node *node) { return MakeEvaluator<&ItemCreate, Called, Ignored>(node); }
AI_tdst_Node *AI_EvalFunc_OVLSequenceCreate(AI_tdst_Node *node) {
    return MakeEvaluator<&SequenceCreate, Called, Ignored>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLTopPageState(AI_tdst_Node *node) { return MakePlainEvaluator<&TopPageState>(node); }
AI_tdst_Node *AI_EvalFunc_OVLActionCombinedCreate(AI_tdst_Node *node) {
    return MakeEvaluator<&CombinedCreate, Called, Ignored, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLActionFocusCreate(AI_tdst_Node *node) {
    return MakeEvaluator<&FocusCreate, Called, Ignored, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLActionCloseCreate(AI_tdst_Node *node) {
    return MakeEvaluator<&CloseCreate, Called, Ignored, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLActionOpenCreate(AI_tdst_Node *node) {
    return MakeEvaluator<&OpenCreate, Called, Ignored, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLActionMessageCreate(AI_tdst_Node *node) {
    return MakeEvaluator<&MessageCreate, Called, Ignored, AI_ArgMessage>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLActionSoundCreate(AI_tdst_Node *node) {
    return MakeEvaluator<&SoundCreate, Called, Ignored, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLActionAnswerCreate(AI_tdst_Node *node) {
    return MakeEvaluator<&AnswerCreate, Called, Ignored, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLFadeCreate(AI_tdst_Node *node) {
    return MakeEvaluator<&FadeCreate, Called, Ignored, Int, Int, Int, Float, Float, Float>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLPageOpen(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_OVLPageOpen_C, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLPageCommand(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_OVLPageCommand_C, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLPageAddElement(AI_tdst_Node *node) {
    // Goes through the wrapper and not the C twin, so that the returned handle is dropped.
    return MakePlainEvaluator<&PageAddElement, Int, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLPageAddAction(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_OVLPageAddAction_C, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLPageAddFade(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_OVLPageAddFade_C, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLElementAddAction(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_OVLElementAddAction_C, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLElementAddFade(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_OVLElementAddFade_C, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLElementSetLink(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_OVLElementSetLink_C, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLElementSetLink2(AI_tdst_Node *node) {
    return MakePlainEvaluator<&ElementSetLink2, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLActionLink(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_OVLActionLink_C, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLActionAddCondition(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_OVLActionAddCondition_C, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLCondPressCreate(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OVLPressConditionCreate_C, Called, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLCondStickCreate(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OVLStickConditionCreate_C, Called, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLSequenceAddTimedStep(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_OVLSequenceAddTimedStep_C, Called, Int, Str, Int, Int, Int, Int, Int, V, V>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLSequenceAddStep(AI_tdst_Node *node) {
    // TextRefArg is one script argument that carries two numbers, which is why this binds the
    // SequenceAddStep wrapper and not the C twin with its separate key and entry.
    return MakeEvaluator<&SequenceAddStep, Called, Int, TextRefArg, Int, Int, Int, Int, Int, V, V>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLSequenceAddEffect(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_OVLSequenceAddEffect_C, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLSequenceStepSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_OVLSequenceStepSet_C, Int, Int, Str>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLElementPositionSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&ElementPositionSet, Int, V>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLCondReleaseCreate(AI_tdst_Node *node) {
    return MakeEvaluator<&ReleaseCreate, Called, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLPageFocusGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_OVLPageFocusGet_C, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLStepsParamSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&StepsParamSet, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLPageFocus(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_OVLPageFocus_C, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLElementActivate(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_OVLElementActivate_C, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLMessageSlotSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_OVLMessageSlotSet_C, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLMessageShow(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_OVLMessageShow_C, Str, Int, Int, Str, Str, Str>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLMessageClose(AI_tdst_Node *node) { return MakePlainEvaluator<&MessageClose, Ignored>(node); }
AI_tdst_Node *AI_EvalFunc_OVLFrontEndResult(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_OVLFrontEndResult_C, Ignored>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLListCount(AI_tdst_Node *node) { return MakePlainEvaluator<&ListCount, Int>(node); }
AI_tdst_Node *AI_EvalFunc_OVLListRemove(AI_tdst_Node *node) { return MakePlainEvaluator<&ListRemove, Int, Str>(node); }
AI_tdst_Node *AI_EvalFunc_OVLListRefresh(AI_tdst_Node *node) { return MakePlainEvaluator<&ListRefresh, Int>(node); }
AI_tdst_Node *AI_EvalFunc_OVLListFirstVisible(AI_tdst_Node *node) {
    return MakePlainEvaluator<&ListFirstVisible, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLListSelected(AI_tdst_Node *node) { return MakePlainEvaluator<&ListSelected, Int>(node); }
AI_tdst_Node *AI_EvalFunc_OVLGridPageCreate(AI_tdst_Node *node) {
    // The two Ints are rows and then columns; GridPageCreate turns them round.
    return MakeEvaluator<&GridPageCreate, Called, Ignored, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLListPageCreate(AI_tdst_Node *node) {
    return MakeEvaluator<&ListPageCreate, Called, Ignored>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLGridCellSet(AI_tdst_Node *node) {
    // The last two Ints are column and then row.
    return MakePlainEvaluator<&GridCellSet, Int, Int, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLListAdd(AI_tdst_Node *node) { return MakePlainEvaluator<&ListAdd, Int, Str>(node); }
AI_tdst_Node *AI_EvalFunc_OVLActionRefreshCreate(AI_tdst_Node *node) {
    return MakeEvaluator<&RefreshCreate, Called, Ignored>(node);
}
AI_tdst_Node *AI_EvalFunc_OVLListReset(AI_tdst_Node *node) { return MakePlainEvaluator<&ListReset, Int>(node); }
AI_tdst_Node *AI_EvalFunc_OVLListSelectedText(AI_tdst_Node *node) {
    return MakePlainEvaluator<&ListSelectedText, Int>(node);
}
