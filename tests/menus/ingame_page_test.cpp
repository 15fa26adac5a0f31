// In-game menu pages and items: opening, closing, covering, lists and grids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ingame_fixture.h"
#include "support/log_capture.h"

namespace ingametest {
namespace {

// Items made by PageWithItems sit on strings of the `text` member, so Line reads back what a page
// has written into a row.
class PageTest : public IngameTest {
protected:
    // A plain page with `items` text items on strings 0.. of `text`.
    int PageWithItems(int items, int (*create)(int32_t) = OVL_CreatePage) {
        const int page = create(1);
        for (int i = 0; i < items; ++i) Page(page)->AddItem(Item(TextItem(1, text, i)), 0, false);
        return page;
    }
    std::string Line(int i) { return text.strings[i].letters; }
    FakeText text;
};

TEST_F(PageTest, aMessagePageOpensAndClosesWithinTheCallWithoutFades) {
    const int page = PageWithItems(2);
    const int fade = OVL_CreateFade(1, 0, 0, 255, 1.0f, 0.0f, 0.0f);
    Page(page)->AddFade(Fade(fade), 0);
    // The same one-second fade sits in slot 0, played on opening, and slot 3, played on closing.
    // Had either been started, the page could not reach state 2 or 0 within the call.
    Page(page)->AddFade(Fade(fade), 3);
    Page(page)->m_messageId = 5;
    Page(page)->Open(1, 0, nullptr);
    EXPECT_EQ(Page(page)->m_state, 2);
    EXPECT_FALSE(Fade(fade)->IsActive());
    EXPECT_EQ(Page(page)->m_items[0]->ShownElement()->m_alpha, 255);
    EXPECT_EQ(Page(page)->m_selectedItem, Page(page)->m_items[0]);
    EXPECT_EQ(Page(page)->m_items[0]->ShownElement()->m_highlightLevel, 255);
    EXPECT_EQ(Manager().Top(), Page(page));
    Page(page)->Close(0, nullptr, 1);
    EXPECT_EQ(Page(page)->m_state, 0);
    EXPECT_FALSE(Fade(fade)->IsActive());
    EXPECT_EQ(Manager().Top(), nullptr);
}

TEST_F(PageTest, theLookFadeOfAnItemLoopsWhileItsPageIsOpen) {
    const int page = PageWithItems(1);
    CGameMenuItem *item = Page(page)->m_items[0];
    item->AddFade(Fade(OVL_CreateFade(1, 0, 0, 255, 1.0f, 0.0f, 0.0f)), 6);
    Page(page)->Open(1, 0, nullptr);
    Frame(0);
    EXPECT_EQ(Page(page)->m_state, 2);
    std::vector<int> alphas;
    for (int i = 0; i < 9; ++i) {
        Frame(250);
        alphas.push_back(item->ShownElement()->m_alpha);
    }
    // The frame after the end restarts the fade from 0; its first step moves nothing.
    EXPECT_EQ(alphas, (std::vector<int>{63, 127, 191, 255, 0, 127, 191, 255, 0}));
}

TEST_F(PageTest, aPageOpensAndClosesThroughItsFades) {
    const int page = PageWithItems(2);
    const int in = OVL_CreateFade(1, 0, 0, 255, 0.1f, 0.0f, 0.0f), out = OVL_CreateFade(1, 0, 255, 0, 0.1f, 0.0f, 0.0f);
    Page(page)->AddFade(Fade(in), 0);
    Page(page)->AddFade(Fade(out), 3);
    Page(page)->Open(1, 0, nullptr);
    EXPECT_EQ(Fade(in)->m_elements.size(), 2u) << "the page's fades act on every item's element";
    // This step moves nothing, so the two steps of 50 ms after it add up to the full 0.1 s of the
    // fade. Halfway through, the page must still be in state 1.
    Frame(0);
    Frame(50);
    EXPECT_EQ(Page(page)->m_state, 1);
    Frame(50);
    Frame(0);
    EXPECT_EQ(Page(page)->m_state, 2);
    Page(page)->Close(0, nullptr, 1);
    EXPECT_EQ(Page(page)->m_state, 6);
    EXPECT_EQ(Manager().Top(), Page(page)) << "stays on the stack until its closing ends";
    Frame(0);
    Frame(100);
    Frame(0);
    EXPECT_EQ(Page(page)->m_state, 0);
    EXPECT_EQ(Manager().Top(), nullptr);
    EXPECT_EQ(Page(page)->m_items[1]->ShownElement()->m_alpha, 0);
}

// State 3 is a page being covered, 4 covered and 5 coming back. In both directions the parent
// finishes first: it reaches 4 one frame before the child reaches 2, and returns to 2 one frame
// before the child drops from 6 to 0.
TEST_F(PageTest, aChildPageCoversItsParentAndGivesItBack) {
    const int parent = PageWithItems(1), child = PageWithItems(1);
    Page(parent)->Open(1, 0, nullptr);
    Frame(0);
    Page(child)->Open(1, 0, nullptr);
    EXPECT_EQ(Page(parent)->m_state, 3);
    EXPECT_EQ(Page(child)->m_parent, Page(parent));
    EXPECT_EQ(Page(parent)->m_items[0]->ShownElement()->m_highlightLevel, 0) << "the highlight goes off";
    Frame(0);
    EXPECT_EQ(Page(parent)->m_state, 4);
    EXPECT_EQ(Page(child)->m_state, 1) << "no finishing while the parent still moves";
    Frame(0);
    EXPECT_EQ(Page(child)->m_state, 2);
    Page(child)->Close(0, nullptr, 1);
    EXPECT_EQ(Page(parent)->m_state, 5);
    Frame(0);
    EXPECT_EQ(Page(parent)->m_state, 2);
    EXPECT_EQ(Page(child)->m_state, 6);
    Frame(0);
    EXPECT_EQ(Page(child)->m_state, 0);
    EXPECT_EQ(Manager().m_pageCount, 1);
    EXPECT_EQ(Manager().Top(), Page(parent));
    EXPECT_EQ(Page(parent)->m_items[0]->ShownElement()->m_highlightLevel, 255);
}

TEST_F(PageTest, openingKind3OverAnOpenPageClosesTheStackThenOpensWithTheResetValue) {
    const int below = PageWithItems(1), open = PageWithItems(2);
    Page(open)->SetDefaultByIndex(0);
    // Selects an item other than the default by hand. If the first argument of Open got lost while
    // the page waits for the others to close, item 1 would still be selected at the end.
    Page(open)->m_selectedItem = Page(open)->m_items[1];
    Page(below)->Open(1, 0, nullptr);
    Frame(0);
    Page(open)->Open(1, 3, nullptr);
    EXPECT_EQ(Page(open)->m_state, 0) << "waits for the cascade";
    EXPECT_EQ(Page(below)->m_state, 6);
    Frame(0);
    EXPECT_EQ(Page(below)->m_state, 0);
    EXPECT_EQ(Page(open)->m_state, 1);
    EXPECT_EQ(Page(open)->m_selectedItem, Page(open)->m_items[0]) << "reset 1 went through the cascade";
    EXPECT_EQ(Manager().m_pageCount, 1);
    Frame(0);
    EXPECT_EQ(Page(open)->m_state, 2);
}

TEST_F(PageTest, aLoopOfParentsEndsItsUpdate) {
    const int a = PageWithItems(1), b = PageWithItems(1);
    Page(a)->Open(1, 0, nullptr);
    // Ties the two pages into a loop by hand, a to b to a, and below puts b into state 1 without
    // Open. An Update that kept following m_parent would never return here.
    Page(b)->m_parent = Page(a);
    Page(a)->m_parent = Page(b);
    Page(b)->m_state = 1;
    Page(b)->Update();
    EXPECT_EQ(Page(a)->m_state, 1) << "neither finishes while the other moves";
}

TEST_F(PageTest, a33rdOpenPageIsRefused) {
    LogCapture log;
    std::vector<int> pages;
    // The first 32 pages fill the stack. The last one is turned away, stays in state 0 and leaves
    // a log line, so LogCapture has to exist before the loop.
    for (int i = 0; i < 33; ++i) {
        pages.push_back(PageWithItems(1));
        Page(pages.back())->Open(1, 2, nullptr);
        Frame(0);
    }
    EXPECT_EQ(Manager().m_pageCount, 32);
    EXPECT_EQ(Page(pages.back())->m_state, 0);
    EXPECT_NE(log.Text().find("page stack full"), std::string::npos);
}

TEST_F(PageTest, aListHighlightWalksToTheMiddleLineThenTheStringsScroll) {
    const int page = PageWithItems(5, OVL_CreateListPage);
    auto *list = static_cast<CGameMenuListPage *>(Page(page));
    for (int i = 0; i < 10; ++i) list->AddString(("s" + std::to_string(i)).c_str());
    list->Open(1, 0, nullptr);
    Frame(0);
    EXPECT_EQ(Line(0), "s0");
    struct Expect {
        int selected, highlight;
        const char *first, *last;
    };
    // The string in the first row is m_selectedIndex minus m_highlightIndex: selected 4 on row 2,
    // the middle of five, gives s2 to s6. Selected 8 starts at s6, so the last row would need
    // string 10, which does not exist, and shows a space. Steps past s9 change nothing; the list
    // does not wrap.
    const Expect steps[] = {{1, 1, "s0", "s4"}, {2, 2, "s0", "s4"}, {3, 2, "s1", "s5"}, {4, 2, "s2", "s6"},
                            {5, 2, "s3", "s7"}, {6, 2, "s4", "s8"}, {7, 2, "s5", "s9"}, {8, 2, "s6", " "},
                            {9, 2, "s7", " "},  {9, 2, "s7", " "},  {9, 2, "s7", " "}};
    for (const Expect &e : steps) {
        list->Navigate(1);
        EXPECT_EQ(list->m_selectedIndex, e.selected);
        EXPECT_EQ(list->m_highlightIndex, e.highlight);
        EXPECT_EQ(Line(0), e.first) << "selected " << e.selected;
        EXPECT_EQ(Line(4), e.last) << "selected " << e.selected;
    }
    EXPECT_STREQ(list->GetSelectedString(), "s9");
    EXPECT_EQ(list->m_selectedItem, list->m_items[2]);
    list->Navigate(0);
    EXPECT_STREQ(list->GetSelectedString(), "s8");
    EXPECT_EQ(list->m_highlightIndex, 2) << "above the middle the strings scroll back first";
}

TEST_F(PageTest, aListKeepsItsOwnCopiesAndRemovesByExactText) {
    const int page = PageWithItems(5, OVL_CreateListPage);
    auto *list = static_cast<CGameMenuListPage *>(Page(page));
    std::string temporary = "first";
    list->AddString(temporary.c_str());
    temporary = "gone";
    list->AddString("second");
    list->AddString("third");
    list->Open(1, 0, nullptr);
    EXPECT_EQ(Line(0), "first");
    // A different case matches nothing, so the count stays at 3. The exact text removes the
    // string, and the rows move up without a call to Refresh.
    list->RemoveString("Second");
    EXPECT_EQ(list->m_strings.size(), 3u);
    list->RemoveString("second");
    EXPECT_EQ(list->m_strings.size(), 2u);
    EXPECT_EQ(Line(0), "first");
    EXPECT_EQ(Line(1), "third");
    EXPECT_EQ(Line(2), " ");
    list->ClearList();
    EXPECT_EQ(list->GetSelectedString(), nullptr);
    list->Refresh();
    EXPECT_EQ(Line(0), " ");
}

class GridTest : public PageTest {
protected:
    // AddCell takes the column before the row, while At returns the row first. Passing false for
    // `fill` leaves the cells empty, for a test to place its own.
    CGameMenuGridPage *Grid(int columns, int rows, bool fill = true) {
        auto *grid = static_cast<CGameMenuGridPage *>(Page(OVL_CreateGridPage(1, columns, rows)));
        for (int r = 0; r < rows && fill; ++r)
            for (int c = 0; c < columns; ++c)
                EXPECT_TRUE(grid->AddCell(Item(OVL_CreateItem(1)), r == 0 && c == 0, c, r));
        return grid;
    }
    static std::pair<int, int> At(const CGameMenuGridPage *grid) {
        return {grid->m_currentRow, grid->m_currentColumn};
    }
};

TEST_F(GridTest, aSevenRowGridOpensOnItsLastRowWhereLeftAndRightDoNothing) {
    CGameMenuGridPage *grid = Grid(7, 7);
    grid->Open(1, 0, nullptr);
    EXPECT_EQ(At(grid), std::make_pair(6, 0));
    grid->Navigate(2);
    grid->Navigate(3);
    EXPECT_EQ(At(grid), std::make_pair(6, 0));
    EXPECT_EQ(grid->m_selectedItem, grid->m_cells[6 * 7]);
}

TEST_F(GridTest, rowFiveStepsOverItsTwoWideCells) {
    CGameMenuGridPage *grid = Grid(7, 7);
    grid->Open(1, 0, nullptr);
    // Direction 0 goes up, 1 down, 2 left and 3 right; this step leaves row 6 for row 5.
    grid->Navigate(0);
    struct Step {
        int direction, column;
    };
    // From column 0: right 1, right 2, right (2 -> 4) 5, right (5 -> 6) 0 (wraps),
    // left 6, left (6 -> 5) 4, left (4 -> 2) 1.
    const Step steps[] = {{3, 1}, {3, 2}, {3, 5}, {3, 0}, {2, 6}, {2, 4}, {2, 1}};
    // Column 3 is never landed on, and 6 is reached only going left. The item must match the
    // corrected column: the third step checks cell 5 * 7 + 5 = 40, not 39.
    for (const Step &s : steps) {
        grid->Navigate(s.direction);
        EXPECT_EQ(At(grid), std::make_pair(5, s.column));
        EXPECT_EQ(grid->m_selectedItem, grid->m_cells[size_t(5 * 7 + s.column)]);
    }
}

TEST_F(GridTest, aGridThatIsNotSquareNeverLeavesItsCells) {
    LogCapture log;
    CGameMenuGridPage *grid = Grid(3, 5);
    EXPECT_FALSE(grid->AddCell(Item(OVL_CreateItem(1)), false, 3, 0));
    EXPECT_FALSE(grid->AddCell(Item(OVL_CreateItem(1)), false, 0, 5));
    EXPECT_NE(log.Text().find("outside 3 x 5"), std::string::npos);
    grid->Open(1, 0, nullptr);
    // Six steps down against five rows and five to the right against three columns force the walk
    // to wrap or stop at an edge. With 3 columns, row 4 column 2 is cell 14, the last of 15.
    for (int direction : {0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 0, 2, 2, 1}) {
        grid->Navigate(direction);
        EXPECT_LT(grid->m_currentRow, 5);
        EXPECT_LT(grid->m_currentColumn, 3);
        EXPECT_EQ(grid->m_selectedItem, grid->m_cells[size_t(grid->m_currentRow * 3 + grid->m_currentColumn)]);
    }
}

TEST_F(GridTest, anEmptyCellSelectsTheNearestFilledOneBeforeIt) {
    CGameMenuGridPage *grid = Grid(3, 3, false);
    CGameMenuItem *first = Item(OVL_CreateItem(1));
    grid->AddCell(first, true, 1, 0);
    grid->Open(1, 0, nullptr);
    grid->Navigate(3);
    // Cell 2 * 3 + 1 = 7 is empty and the item comes from cell 1, so with gaps m_selectedItem need
    // not be the cell at the current row and column, as it is in the full grids.
    EXPECT_EQ(grid->m_selectedItem, first) << "row 2 column 1 is empty: the cell of row 0 column 1 is taken";
}

} // namespace
} // namespace ingametest
