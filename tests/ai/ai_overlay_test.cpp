// The in-game menu and message built-ins, run as a script runs them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/AIinterp.h"
#include "ai/builtins/AIoverlay.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmenuentry.h"
#include "menus/menus.h"
#include "script_fixture.h"
#include "support/log_capture.h"
#include "support/overlay_frontend_fake.h"

namespace {

using overlaytest::g_frontEnd;

// An argument pushed for an evaluator: an integer, a float or a string.
struct Arg {
    // The constructors are implicit, so that a braced list mixing numbers and texts turns into a
    // list of Args. The kind tells which member holds the value: 0 is i, 1 is f and 2 is s.
    Arg(int32_t value) : kind(0), i(value) {}
    Arg(float value) : kind(1), f(value) {}
    Arg(const char *value) : kind(2), s(value) {}
    int kind;
    int32_t i = 0;
    float f = 0.0f;
    // The pointer alone is kept, so the text must live at least as long as the call it is passed
    // to.
    const char *s = nullptr;
};

// The tests build menus the way a script does: each create built-in returns an integer handle,
// which later calls take as an argument and which indexes the manager's own tables (m_pages,
// m_items, m_elements, m_actions). Results are checked through those tables and through
// g_frontEnd, the fake that records what the front end was told. The argument stack and the called
// object are globals shared with the evaluators.
class OverlayBuiltIns : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        // The record is global; without this it would still hold the pages and messages of the
        // test before.
        g_frontEnd = {};
        // A new manager in each test makes the handles start over, which the tests that name page
        // 0 in their expected text depend on.
        g_pGameMenuManager = CGameMenuManager::Create();
        Owner = ScriptObject(Instance());
    }
    void TearDown() override {
        // The menu objects belong to the owner, so they go before the base fixture takes its world
        // down.
        OVL_Destroy();
        ScriptFixture::TearDown();
    }
    // Runs the evaluator on the arguments (the last on top) with the owner as
    // the called object; its pushed integer, or 0 when it pushes nothing.
    int32_t Call(AI_tdpfn_Node evaluator, std::vector<Arg> args = {}) {
        // The level before the arguments go on is the reference for the check below: the evaluator
        // must take each argument off and may leave one result.
        const int before = AI_gi_StackLevel;
        for (const Arg &a : args) {
            if (a.kind == 0) AI_PushInt(a.i);
            if (a.kind == 1) AI_PushFloat(a.f);
            if (a.kind == 2) {
                // The stack carries pointers as 32-bit words, so the text goes through the address
                // conversion and is marked as a string by its type row.
                const uint32_t word = Mem_PtrToWord(a.s);
                AI_PushValue(&word, AI_gw_TypeRowString);
            }
        }
        AI_gpst_CalledGameObject = Owner;
        // An evaluator returns the node at which the script goes on. Here that must be the one
        // right after its own, so two nodes are enough.
        AI_tdst_Node nodes[2] = {};
        EXPECT_EQ(evaluator(nodes), nodes + 1);
        // A built-in that pushes nothing and one that pushes 0 look the same to the caller.
        if (AI_gi_StackLevel == before) return 0;
        EXPECT_EQ(AI_gi_StackLevel, before + 1);
        return AI_TakeNumber();
    }
    CGameMenuManager &Manager() { return *g_pGameMenuManager; }
    // A handle outside the table, -1 included, throws from at() instead of reading past the end.
    CGameMenuPage *Page(int handle) { return Manager().m_pages.at(size_t(handle)); }
    // A script item showing a sequence with one timed step on string `index`.
    int StepItem(int index, const char *text = "") {
        const int item = Call(AI_EvalFunc_OVLElementCreate, {"item"});
        const int sequence = Call(AI_EvalFunc_OVLSequenceCreate, {"sequence"});
        const MATH_tdst_Vector position{0.5f, 0.5f, 0.0f}, size{1.0f, 1.0f, 0.0f};
        // Pushed by hand because Arg has no vector kind. The order is that of the arguments, from
        // the sequence at the bottom to the size on top.
        AI_PushInt(sequence);
        const uint32_t word = Mem_PtrToWord(text);
        AI_PushValue(&word, AI_gw_TypeRowString);
        // The last two words have their top bit set and do not fit an int as written; the casts
        // also give the braced list the single element type that the loop needs.
        for (int32_t value : {index, -1, 0, int32_t(0xFF5F7078), int32_t(0xFFFFFFFF)}) AI_PushInt(value);
        AI_PushValue(&position, AI_C_Row_Vector);
        AI_PushValue(&size, AI_C_Row_Vector);
        AI_gpst_CalledGameObject = Owner;
        AI_tdst_Node nodes[2] = {};
        AI_EvalFunc_OVLSequenceAddTimedStep(nodes);
        // The link is what ties the step to the item; the sequence on its own belongs to no item.
        Call(AI_EvalFunc_OVLElementSetLink, {item, sequence});
        return item;
    }
    std::string Shown(int item) {
        // A step may have no text, and a std::string must not be built from a null pointer.
        const char *text = Manager().m_items.at(size_t(item))->ElementPart(0)->GetText();
        return text ? text : "(none)";
    }
    OBJ_tdst_GameObject *Owner = nullptr;
};

// Follows one page through its states: 1 while opening, 2 once open, 6 after the command that
// closes it, and -1 when no page is on top.
TEST_F(OverlayBuiltIns, openingAPageThatIsNotIdleStillTellsTheFrontEnd) {
    const int page = Call(AI_EvalFunc_OVLPageCreate, {"Main Menu"});
    const int item = StepItem(0, "Play");
    Call(AI_EvalFunc_OVLPageAddElement, {page, item, 0, 0});
    // The front end knows the page by name and handle before it is first opened.
    EXPECT_EQ(g_frontEnd.pageKinds, (std::vector<std::pair<std::string, int>>{{"Main Menu", page}}));
    Call(AI_EvalFunc_OVLPageOpen, {page, 1, 0});
    EXPECT_EQ(Call(AI_EvalFunc_OVLTopPageState), 1);
    EXPECT_EQ(Call(AI_EvalFunc_OVLPageOnTop), 1);
    // The page is still in state 1 here. The page stack does not grow, but the front end gets its
    // second notice.
    Call(AI_EvalFunc_OVLPageOpen, {page, 1, 0});
    EXPECT_EQ(Manager().m_pageCount, 1) << "an opening page is not pushed again";
    EXPECT_EQ(g_frontEnd.openedPages, (std::vector<int>{page, page}));
    Manager().Update();
    EXPECT_EQ(Call(AI_EvalFunc_OVLTopPageState), 2);
    EXPECT_EQ(Call(AI_EvalFunc_OVLPageFocusGet, {page}), item);
    // The handle -1 stands for the page on top.
    Call(AI_EvalFunc_OVLPageCommand, {-1, 0});
    EXPECT_EQ(Call(AI_EvalFunc_OVLTopPageState), 6);
    // The page goes from the stack at once, without an update to finish its closing. The item's
    // slot stays in the table as null, so the handles of other items keep their meaning.
    Call(AI_EvalFunc_OVLRemoveOwner);
    EXPECT_EQ(Call(AI_EvalFunc_OVLPageOnTop), 0);
    EXPECT_EQ(Call(AI_EvalFunc_OVLTopPageState), -1);
    EXPECT_EQ(Manager().m_items.at(size_t(item)), nullptr) << "the owner's objects are gone";
}

TEST_F(OverlayBuiltIns, aListRefreshShowsItsLinesAndBlanksOnTheRemainingRows) {
    const int list = Call(AI_EvalFunc_OVLListPageCreate, {"list"});
    std::vector<int> rows;
    // Five rows for three lines, so that the refresh has two rows left over; each of those gets a
    // single space.
    for (int i = 0; i < 5; ++i) {
        rows.push_back(StepItem(i));
        Call(AI_EvalFunc_OVLPageAddElement, {list, rows.back(), 0, 0});
    }
    for (const char *line : {"one", "two", "three"}) Call(AI_EvalFunc_OVLListAdd, {list, line});
    Call(AI_EvalFunc_OVLListRefresh, {list});
    const char *expected[] = {"one", "two", "three", " ", " "};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Shown(rows[size_t(i)]), expected[i]) << i;
    EXPECT_EQ(Call(AI_EvalFunc_OVLListCount, {list}), 3);
    Call(AI_EvalFunc_OVLPageOpen, {list, 1, 0});
    Page(list)->Navigate(1);
    Page(list)->Navigate(1);
    EXPECT_EQ(Call(AI_EvalFunc_OVLListSelected, {list}), 2);
    EXPECT_EQ(Call(AI_EvalFunc_OVLListFirstVisible, {list}), 0);
    // The line is named by its text, not by its index.
    Call(AI_EvalFunc_OVLListRemove, {list, "two"});
    EXPECT_EQ(Call(AI_EvalFunc_OVLListCount, {list}), 2);
    // Takes the selection back to 0 along with the lines, so it cannot point past the end of an
    // emptied list.
    Call(AI_EvalFunc_OVLListReset, {list});
    EXPECT_EQ(Call(AI_EvalFunc_OVLListCount, {list}), 0);
    EXPECT_EQ(Call(AI_EvalFunc_OVLListSelected, {list}), 0);
}

TEST_F(OverlayBuiltIns, theListCountersAreTheSelectedLineTheFirstVisibleAndTheLines) {
    const int list = Call(AI_EvalFunc_OVLListPageCreate, {"list"});
    for (const char *line : {"a", "b", "c", "d"}) Call(AI_EvalFunc_OVLListAdd, {list, line});
    auto *page = static_cast<CGameMenuListPage *>(Page(list));
    struct Case {
        int32_t selected, focusedRow, firstVisible;
    };
    // In the last case no row is focused (-1). It counts as row 0, so the first visible line is 2
    // and not 2 - (-1) = 3.
    const Case cases[] = {{3, 2, 1}, {3, 0, 3}, {1, 1, 0}, {0, 0, 0}, {2, -1, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << ", focused row " << c.focusedRow);
        // The fields are set directly, which reaches combinations such as no focused row without
        // navigating to them.
        page->m_selectedIndex = c.selected;
        page->m_highlightIndex = c.focusedRow;
        // The menu entry functions and the built-ins must report the same three numbers.
        EXPECT_EQ(GameMenuEntry_GetFirstCount(page), c.selected);
        EXPECT_EQ(GameMenuEntry_GetCountLessSecond(page), c.firstVisible);
        EXPECT_EQ(GameMenuEntry_GetThirdCount(page), 4);
        EXPECT_EQ(Call(AI_EvalFunc_OVLListSelected, {list}), c.selected);
        EXPECT_EQ(Call(AI_EvalFunc_OVLListFirstVisible, {list}), c.firstVisible);
        EXPECT_EQ(Call(AI_EvalFunc_OVLListCount, {list}), 4);
    }
}

TEST_F(OverlayBuiltIns, anEmptyLineTakesTheAccumulatedTextOver) {
    const int list = Call(AI_EvalFunc_OVLListPageCreate, {"list"});
    std::strcpy(AI_gac_TextAccumulator, "gathered");
    Call(AI_EvalFunc_OVLListAdd, {list, ""});
    // The text is moved, not shared: with the buffer emptied, it cannot end up in the next line as
    // well.
    EXPECT_EQ(AI_gac_TextAccumulator[0], '\0');
    auto *page = static_cast<CGameMenuListPage *>(Page(list));
    ASSERT_EQ(page->m_strings.size(), 1u);
    // The buffer is empty by now, so the list must hold its own copy of the text.
    EXPECT_STREQ(page->m_strings[0], "gathered");
    EXPECT_STREQ(page->GetSelectedString(), "gathered");
}

TEST_F(OverlayBuiltIns, anAnswerToTheInterruptingMessageIsKeptApart) {
    std::vector<int> pages;
    // One page for each message slot; the item's string index equals the slot, and the slot is
    // then bound to the page.
    for (int slot : {1, 4}) {
        pages.push_back(Call(AI_EvalFunc_OVLPageCreate, {""}));
        Call(AI_EvalFunc_OVLPageAddElement, {pages.back(), StepItem(slot), 0, 1});
        Call(AI_EvalFunc_OVLMessageSlotSet, {slot, pages.back()});
    }
    const int current = Call(AI_EvalFunc_OVLMessageShow, {"save?", 1, 0, "yes", "no", ""});
    // Shown while the first message is still open, so it lies over it and gets the next id.
    const int interrupting = Call(AI_EvalFunc_OVLMessageShow, {"controller!", 4, 0, "ok", "", ""});
    EXPECT_EQ(current, 1);
    EXPECT_EQ(interrupting, 2);
    // The front end is told how many answers are offered: yes and no make 2, ok alone makes 1.
    EXPECT_EQ(g_frontEnd.messages[0].answers, 2);
    EXPECT_EQ(g_frontEnd.messages[1].answers, 1);
    const int answer = Call(AI_EvalFunc_OVLActionAnswerCreate, {"answer", 9});
    // The action is run directly on the interrupting page. Its value 9 must not land in the answer
    // of the message below, whose script would take it for its own.
    Manager().m_actions.at(size_t(answer))->Run(Page(pages[1]));
    EXPECT_EQ(Manager().m_interruptAnswer, 9);
    EXPECT_EQ(Manager().m_currentAnswer, 0);
    EXPECT_EQ(Manager().Top(), Page(pages[0])) << "the interrupted message is back";
    EXPECT_EQ(Page(pages[0])->m_messageId, current);
    EXPECT_EQ(Call(AI_EvalFunc_OVLMessageClose, {0}), 0);
    EXPECT_EQ(Call(AI_EvalFunc_OVLPageOnTop), 0);
    PCMenuManager frontEnd;
    g_pPCMenuManager = &frontEnd;
    // A value that needs more than 16 bits, so a result cut short on the way would show as 0.
    g_frontEnd.result = 0x10000;
    EXPECT_EQ(Call(AI_EvalFunc_OVLFrontEndResult, {0}), 0x10000) << "the front end's pending result";
    // The global must let go of the local object before it leaves scope.
    g_pPCMenuManager = nullptr;
}

TEST_F(OverlayBuiltIns, commandsWithoutTheirTargetDoNothing) {
    // No page is open, so -1 finds nothing to act on.
    Call(AI_EvalFunc_OVLPageCommand, {-1, 0});
    EXPECT_EQ(Manager().m_pageCount, 0);
    const int item = StepItem(0, "kept");
    // StepItem returns just the item, but its sequence was the last element made, so its handle is
    // the last index. This holds as long as no element is created in between.
    const int sequence = int(Manager().m_elements.size()) - 1;
    // The sequence has one step, so index 1 is just past the end. The call with index 0 below
    // shows that the handle was right and the refusal was due to the index.
    Call(AI_EvalFunc_OVLSequenceStepSet, {sequence, 1, "past"});
    EXPECT_EQ(Shown(item), "kept");
    Call(AI_EvalFunc_OVLSequenceStepSet, {sequence, 0, "set"});
    EXPECT_EQ(Shown(item), "set");
}

TEST_F(OverlayBuiltIns, badHandlesAreRefusedWithTheirLine) {
    LogCapture log;
    Call(AI_EvalFunc_OVLPageAddAction, {99, 0});
    // A plain page, the first of this test and so handle 0, given to built-ins that need a list or
    // a grid page.
    const int plain = Call(AI_EvalFunc_OVLPageCreate, {""});
    Call(AI_EvalFunc_OVLListAdd, {plain, "line"});
    Call(AI_EvalFunc_OVLGridCellSet, {plain, 0, 0, 0, 0});
    EXPECT_EQ(Call(AI_EvalFunc_OVLFadeCreate, {"fade", 5, 0, 255, 1.0f, 0.0f, 0.0f}), -1);
    const std::string text = log.Text();
    // Searched for as parts of the captured text, so other lines or prefixes in the log do no
    // harm.
    for (const char *line : {"OVLPageAddAction refused: no page of handle 99",
                             "OVLListAdd refused: page 0 is not a list page",
                             "OVLGridCellSet refused: page 0 is not a grid page", "no fade kind 5"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// Builds a small menu from each kind of piece, then checks the links from both ends.
TEST_F(OverlayBuiltIns, buildingAMenuLinksItsPieces) {
    const int grid = Call(AI_EvalFunc_OVLGridPageCreate, {"grid", 2, 3});
    const int cell = StepItem(0);
    Call(AI_EvalFunc_OVLGridCellSet, {grid, cell, 1, 2, 1});
    auto *page = static_cast<CGameMenuGridPage *>(Page(grid));
    EXPECT_EQ(page->m_rows, 2);
    EXPECT_EQ(page->m_columns, 3);
    // Cells are stored row by row: row 1, column 2 of a grid with 3 columns is index 5, the last
    // of the six.
    EXPECT_EQ(page->m_cells[1 * 3 + 2], Manager().m_items.at(size_t(cell)));
    const int press = Call(AI_EvalFunc_OVLCondPressCreate, {0, 4});
    const int stick = Call(AI_EvalFunc_OVLCondStickCreate, {0, 0, 1});
    const int refresh = Call(AI_EvalFunc_OVLActionRefreshCreate, {"refresh"});
    const int focus = Call(AI_EvalFunc_OVLActionFocusCreate, {"focus", cell});
    const int combined = Call(AI_EvalFunc_OVLActionCombinedCreate, {"both", refresh, focus});
    // The combined action already holds focus from its creation. Linking it again adds a third
    // entry, so repeated actions are not merged.
    Call(AI_EvalFunc_OVLActionLink, {combined, focus});
    // The stick condition is added first, so the kind 1 read from m_conditions[0] below is the
    // stick's; conditions keep the order in which they were added.
    Call(AI_EvalFunc_OVLActionAddCondition, {combined, stick});
    Call(AI_EvalFunc_OVLActionAddCondition, {combined, press});
    Call(AI_EvalFunc_OVLPageAddAction, {grid, combined});
    const int fade = Call(AI_EvalFunc_OVLFadeCreate, {"alpha in", 0, 0, 255, 0.1f, 0.05f, 0.0f});
    Call(AI_EvalFunc_OVLPageAddFade, {grid, fade, 0});
    // The last argument picks the fade list: 0 for the page, 4 for the item. Both link to the same
    // fade.
    Call(AI_EvalFunc_OVLElementAddFade, {cell, fade, 4});
    Call(AI_EvalFunc_OVLElementAddAction, {cell, focus});
    auto *list = static_cast<CGameMenuActionList *>(Manager().m_actions.at(size_t(combined)));
    EXPECT_EQ(list->m_actions.size(), 3u);
    EXPECT_EQ(list->m_conditions.size(), 2u);
    EXPECT_EQ(list->m_conditions[0]->GetKind(), 1);
    EXPECT_EQ(page->m_actions.size(), 1u);
    EXPECT_EQ(page->m_fadeLists[0].size(), 1u);
    CGameMenuItem *item = Manager().m_items.at(size_t(cell));
    EXPECT_EQ(item->m_fadeLists[4].size(), 1u);
    EXPECT_EQ(item->m_actions.size(), 1u);
    // Addressed to the grid page, yet what changes is the normal colour of the step in its cell.
    Call(AI_EvalFunc_OVLStepsParamSet, {grid, -1, int32_t(0xFF102030)});
    EXPECT_EQ(item->ElementPart(0)->m_normalColour, 0xFF102030u);
    Call(AI_EvalFunc_OVLElementActivate, {cell, 1});
    EXPECT_EQ(item->ShownElement()->m_highlighted, 1);
    const int second = Call(AI_EvalFunc_OVLSequenceCreate, {"second"});
    Call(AI_EvalFunc_OVLElementSetLink2, {cell, second});
    // Added after the sequence was linked and still seen through the item, so the item refers to
    // the sequence itself and not to a copy.
    Call(AI_EvalFunc_OVLSequenceAddEffect, {second, 1500});
    EXPECT_EQ(item->m_elementB->GetEffectId(0), 1500);
    // No item is named, and the page settles on the one cell that is filled.
    Call(AI_EvalFunc_OVLPageFocus, {grid, -1});
    EXPECT_EQ(page->m_selectedItem, item);
}

} // namespace
