/*
 * Drives the menu library's page stack, focus, pointer and cursor handling with pages built by
 * hand. Most of the checks compare traces: handlers and recording widgets append short strings
 * such as "A.Enter" to a list, which a test clears after its set-up and compares whole after the
 * action, so wrong order, missing calls and extra calls all show. Events enter at the stack, go to
 * the top page and from there to the element under the pointer, the focused one or the one that
 * captured the pointer. Pages and handlers are held by plain pointers, so they have to outlive
 * their use by the stack.
 */
#include "menu_fixtures.h"

#include "menus/library/MNU_PageStack.h"
#include "menus/library/MNU_Util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Writes a page notification as text, such as "B.Covered(C)", where the name in brackets is the
// page that arrived or was removed. One handler serves all pages of a test, so the order between
// pages is recorded as well.
class PageTrace : public MNU_CPageHandler {
public:
    explicit PageTrace(Trace *trace) : m_trace(trace) {}
    bool OnEnter(MNU_CPage *page) override { return Note(page, "Enter"); }
    bool OnLeave(MNU_CPage *page) override { return Note(page, "Leave"); }
    bool OnCovered(MNU_CPage *page, MNU_CPage *by) override {
        return Note(page, std::string("Covered(") + by->GetName() + ")");
    }
    bool OnUncovered(MNU_CPage *page, MNU_CPage *removed) override {
        return Note(page, std::string("Uncovered(") + removed->GetName() + ")");
    }

private:
    bool Note(MNU_CPage *page, const std::string &what) {
        m_trace->push_back(std::string(page->GetName()) + "." + what);
        return false;
    }
    Trace *m_trace;
};

class PageStackTest : public ::testing::Test {
protected:
    // The fixture owns the pages; the stack and the tests hold plain pointers, which stay valid
    // because the vector stores unique_ptr and growing it moves no page.
    MNU_CPage *Page(const char *name) {
        auto page = std::make_unique<MNU_CPage>();
        page->SetName(name);
        page->AddHandler(&handler);
        pages.push_back(std::move(page));
        return pages.back().get();
    }

    Trace trace;
    PageTrace handler{&trace};
    std::vector<std::unique_ptr<MNU_CPage>> pages;
    // Declared last and so destroyed first, while the pages it may still point at exist.
    MNU_CPageStack stack{true, true};
};

TEST_F(PageStackTest, PushNotifiesTheDisplayedGroup) {
    MNU_CPage *a = Page("A"), *b = Page("B"), *c = Page("C"), *d = Page("D");
    // The rows build on one another, with no reset in between. A push that is not exclusive covers
    // the displayed pages from the top down; an exclusive one makes them leave in the same order,
    // and the displayed group then starts at the new page.
    struct Step {
        MNU_CPage *page;
        bool exclusive;
        Trace expected;
        MNU_CPage *firstDisplayed;
    } steps[] = {
        {a, false, {"A.Enter"}, a}, // the first row is exclusive whatever is asked
        {b, false, {"A.Covered(B)", "B.Enter"}, a},
        {c, false, {"B.Covered(C)", "A.Covered(C)", "C.Enter"}, a},
        {d, true, {"C.Leave", "B.Leave", "A.Leave", "D.Enter"}, d},
    };
    for (const Step &step : steps) {
        trace.clear();
        stack.Push(step.page, step.exclusive);
        EXPECT_EQ(trace, step.expected) << step.page->GetName();
        // With true the result is the lowest page of the displayed group, with false the page
        // pushed last; the two are the same after an exclusive push.
        EXPECT_EQ(stack.GetTopPage(true), step.firstDisplayed);
        EXPECT_EQ(stack.GetTopPage(false), step.page);
        EXPECT_TRUE(step.page->IsPlaying());
    }
    EXPECT_EQ(stack.GetPageCount(), 4);
}

TEST_F(PageStackTest, CloseNotifiesTheRowsBelow) {
    MNU_CPage *a = Page("A"), *b = Page("B"), *c = Page("C"), *d = Page("D"), *e = Page("E");
    // Two groups result: A with B on it, and C, exclusive, with D and E on it. Only the upper
    // group is displayed.
    stack.Push(a, true);
    stack.Push(b, false);
    stack.Push(c, true);
    stack.Push(d, false);
    stack.Push(e, false);
    struct Step {
        Trace expected;
        int count;
        MNU_CPage *firstDisplayed;
    } steps[] = {
        {{"E.Leave", "D.Uncovered(E)", "C.Uncovered(E)"}, 4, c},
        {{"D.Leave", "C.Uncovered(D)"}, 3, c},
        // Closing the exclusive row: the group below hears nothing until it is entered again.
        {{"C.Leave", "A.Enter", "B.Enter"}, 2, a},
        {{"B.Leave", "A.Uncovered(B)"}, 1, a},
        {{"A.Leave"}, 0, nullptr},
        {{}, 0, nullptr},
    };
    // Six calls for five pages: the last one finds the stack empty and must change nothing.
    for (const Step &step : steps) {
        trace.clear();
        stack.Close(false);
        EXPECT_EQ(trace, step.expected);
        EXPECT_EQ(stack.GetPageCount(), step.count);
        EXPECT_EQ(stack.GetTopPage(true), step.firstDisplayed);
    }
    EXPECT_FALSE(e->IsPlaying());
}

TEST_F(PageStackTest, CloseAllRemovesDownToTheTopmostExclusiveRow) {
    MNU_CPage *a = Page("A"), *b = Page("B"), *c = Page("C");
    stack.Push(a, true);
    stack.Push(b, false);
    stack.Push(c, false);
    trace.clear();
    stack.Close(true);
    // Rows are closed one at a time, so those still below hear of each removal: A is uncovered by
    // C, then by B, and leaves last.
    EXPECT_EQ(trace, (Trace{"C.Leave", "B.Uncovered(C)", "A.Uncovered(C)", "B.Leave", "A.Uncovered(B)", "A.Leave"}));
    EXPECT_EQ(stack.GetPageCount(), 0);
    EXPECT_EQ(stack.GetTopPage(false), nullptr);

    // Now an exclusive page lies in the middle. Close(true) stops after removing D, and A below is
    // entered again instead of being closed.
    MNU_CPage *d = Page("D");
    stack.Push(a, true);
    stack.Push(d, true);
    stack.Push(b, false);
    trace.clear();
    stack.Close(true);
    EXPECT_EQ(trace, (Trace{"B.Leave", "D.Uncovered(B)", "D.Leave", "A.Enter"}));
    EXPECT_EQ(stack.GetTopPage(false), a);
}

TEST_F(PageStackTest, UpdateAndRenderOnlyTheDisplayedGroup) {
    Trace drawn;
    MNU_CPage *a = Page("A"), *b = Page("B"), *c = Page("C");
    // The buttons write to a trace of their own, because the page handlers fill the shared one
    // during the pushes.
    for (MNU_CPage *page : {a, b, c}) AddButton(*page, page->GetName(), {}, &drawn);
    stack.Push(a, true);
    stack.Push(b, true);
    stack.Push(c, false);
    stack.Update(0.25f);
    EXPECT_FLOAT_EQ(a->GetTime(), 0);
    EXPECT_FLOAT_EQ(b->GetTime(), 0.25f);
    EXPECT_FLOAT_EQ(c->GetTime(), 0.25f);
    drawn.clear();
    stack.Render();
    EXPECT_EQ(drawn, (Trace{"B.Render", "C.Render"}));
}

TEST_F(PageStackTest, StackWithoutNotificationsOrAnimationLeavesPagesAlone) {
    MNU_CPageStack quiet(false, false);
    MNU_CPage *a = Page("A");
    quiet.Push(a, true);
    quiet.Close(false);
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(a->IsPlaying());
}

// Keywords match as a whole and without regard to case. The result is the index in that tag's
// list; unknown, empty and null words give -1.
TEST(MenuTags, KeywordsAndTheirIndexes) {
    EXPECT_EQ(MNU_CUtil::GetTagType(E_TAG_INTERPOLATION, "linear"), 1);
    EXPECT_EQ(MNU_CUtil::GetTagType(E_TAG_ELEMENT, "MOVIE"), 5);
    EXPECT_EQ(MNU_CUtil::GetTagType(E_TAG_HEADER_FOOTER, "left AND right"), 1);
    EXPECT_EQ(MNU_CUtil::GetTagType(E_TAG_CHECKABLE_STATE, "ChkOver"), 9);
    EXPECT_EQ(MNU_CUtil::GetTagType(E_TAG_ELEMENT, "BUTTON"), -1);
    EXPECT_EQ(MNU_CUtil::GetTagType(E_TAG_AREA, ""), -1);
    EXPECT_EQ(MNU_CUtil::GetTagType(E_TAG_AREA, nullptr), -1);
    EXPECT_STREQ(MNU_CUtil::GetTagName(E_TAG_ACTION, 2), "Continue");
    EXPECT_STREQ(MNU_CUtil::GetTagName(E_TAG_ORIENTATION, 1), "Vertical");
    for (int type = 0; type < NB_ELEMENT_TYPES; ++type)
        EXPECT_EQ(MNU_CUtil::IsRectState(type), type == E_IMAGE || type == E_TEXT || type == E_PLACEHOLDER);
}

// A page of focusables named by letters, each 10 x 10 in a row.
class FocusTest : public ::testing::Test {
protected:
    MNU_CFocusable *Add(const char *name) {
        // The count of elements before this one sets the place: the second button spans 20 to 30,
        // which leaves a gap of 10 between neighbours.
        int16_t x = int16_t(20 * page.GetElements().size());
        return AddButton(page, name, {x, int16_t(x + 10), 0, 10}, &trace);
    }
    static void Link(MNU_CFocusable *from, MNU_CFocusable *to) { from->SetNeighbor(E_DIR_RIGHT, to); }

    Trace trace;
    MNU_CPage page;
};

// The bits are independent and GetState reports the strongest: disabled, then pressed, over,
// selected and last enabled.
TEST_F(FocusTest, StateFollowsTheBits) {
    MNU_CFocusable *f = Add("f");
    EXPECT_EQ(f->GetState(), E_STATE_ENABLED);
    f->SetSelected(true);
    EXPECT_EQ(f->GetState(), E_STATE_SELECTED);
    f->SetOver(true);
    EXPECT_EQ(f->GetState(), E_STATE_OVER);
    f->SetPressed(true);
    EXPECT_EQ(f->GetState(), E_STATE_PRESSED);
    f->SetEnabled(false); // clears pressed and over, keeps selected
    EXPECT_EQ(f->GetState(), E_STATE_DISABLED);
    EXPECT_FALSE(f->IsPressed());
    EXPECT_FALSE(f->IsOver());
    EXPECT_TRUE(f->IsSelected());
    f->SetOver(true); // nothing changes while disabled
    f->Focus();
    f->SetEnabled(true);
    EXPECT_EQ(f->GetState(), E_STATE_SELECTED);
    f->Unfocus();
    EXPECT_EQ(f->GetState(), E_STATE_ENABLED);
}

// The name in front tells several handlers on one element apart, as in "2:f.Gained". An answer of
// true ends the round; false passes the call to the handler added before.
class FocusTrace : public MNU_CFocusableHandler {
public:
    FocusTrace(Trace *trace, const char *name, bool answer) : m_trace(trace), m_name(name), m_answer(answer) {}
    bool OnFocusGained(MNU_CFocusable *f) override { return Note(f, "Gained"); }
    bool OnFocusLost(MNU_CFocusable *f) override { return Note(f, "Lost"); }
    bool OnActivate(MNU_CFocusable *f) override { return Note(f, "Activate"); }
    bool OnKeyDown(MNU_CFocusable *f, const MNU_KeyEvent &) override { return Note(f, "Key"); }

private:
    bool Note(MNU_CFocusable *f, const char *what) {
        m_trace->push_back(m_name + ":" + f->GetName() + "." + what);
        return m_answer;
    }
    Trace *m_trace;
    std::string m_name;
    bool m_answer;
};

TEST_F(FocusTest, HandlersAreAskedLastFirstUntilOneAnswers) {
    MNU_CFocusable *f = Add("f");
    FocusTrace first(&trace, "1", false), second(&trace, "2", true), third(&trace, "3", false);
    f->AddHandler(&first);
    f->AddHandler(&second);
    f->AddHandler(&third);
    f->Focus();
    EXPECT_EQ(trace, (Trace{"3:f.Gained", "2:f.Gained"}));
    trace.clear();
    // A handler that is switched off is passed over, so the call now reaches the first one, which
    // the second had held back.
    second.m_bEnabled = false;
    f->Activate();
    EXPECT_EQ(trace, (Trace{"3:f.Activate", "1:f.Activate"}));
    trace.clear();
    f->SetEnabled(false);
    // A disabled element ignores Activate but must still report the loss of focus, so the trace
    // holds Lost and no Activate.
    f->Activate();
    f->Unfocus(); // also while disabled
    EXPECT_EQ(trace, (Trace{"3:f.Lost", "1:f.Lost"}));
}

// The walk has to end on any chain. In "abcd", with d pointing back to b and b, c and d disabled,
// it does not return to a, so comparing with the start alone would loop for ever; the focus stays
// on a.
TEST_F(FocusTest, MoveFocusSkipsDisabledNeighboursAndEndsOnLoops) {
    struct Case {
        const char *name;
        const char *ring;     // neighbours to the right, in order; the last points back to...
        int backTo;           // ...this index (-1: no neighbour)
        const char *disabled; // names of disabled elements
        const char *expected; // the focus after one move right from the first
    } cases[] = {
        {"next enabled", "ab", -1, "", "b"},
        {"past a disabled one", "abc", -1, "b", "c"},
        {"no neighbour", "a", -1, "", "a"},
        {"only disabled ones to the end", "abc", -1, "bc", "a"},
        {"disabled ring back to the start", "abc", 0, "bc", "a"},
        {"disabled loop away from the start", "abcd", 1, "bcd", "a"},
        {"enabled after a long disabled run", "abcdef", 0, "bcde", "f"},
    };
    for (const Case &c : cases) {
        MNU_CPage ringPage;
        std::vector<MNU_CFocusable *> ring;
        for (const char *n = c.ring; *n; ++n) {
            const char name[2] = {*n, 0};
            ring.push_back(AddButton(ringPage, name));
            ring.back()->SetEnabled(std::strchr(c.disabled, *n) == nullptr);
        }
        for (size_t i = 0; i + 1 < ring.size(); ++i) Link(ring[i], ring[i + 1]);
        if (c.backTo >= 0) Link(ring.back(), ring[size_t(c.backTo)]);
        ring[0]->Focus();
        MNU_CFocusable *now = MNU_CUtil::MoveFocus(ring[0], E_DIR_RIGHT);
        EXPECT_STREQ(now->GetName(), c.expected) << c.name;
        EXPECT_TRUE(now->IsSelected()) << c.name;
        // The start gives up its selection only if the focus really moved.
        EXPECT_EQ(ring[0]->IsSelected(), now == ring[0]) << c.name;
    }
}

TEST_F(FocusTest, ResolveNeighborsFindsNamesIgnoringCase) {
    MNU_CFocusable *a = Add("Alpha"), *b = Add("Beta");
    auto *image = new MNU_CElement(new RecordingWidget(nullptr, E_IMAGE));
    image->SetName("Picture");
    page.AddElement(image);
    (*a->GetNeighborTags())[E_DIR_DOWN] = "BETA";
    (*a->GetNeighborTags())[E_DIR_UP] = "nobody";
    (*a->GetNeighborTags())[E_DIR_LEFT] = "picture"; // not focusable
    (*b->GetNeighborTags())[E_DIR_UP] = "alpha";
    // Turns the names into pointers and then drops them, so GetNeighborTags is null afterwards. A
    // name that matches nothing, or an element that cannot take focus, leaves the neighbour null.
    MNU_CUtil::ResolveNeighbors(&page);
    EXPECT_EQ(a->GetNeighbor(E_DIR_DOWN), b);
    EXPECT_EQ(a->GetNeighbor(E_DIR_UP), nullptr);
    EXPECT_EQ(a->GetNeighbor(E_DIR_LEFT), nullptr);
    EXPECT_EQ(a->GetNeighbor(E_DIR_RIGHT), nullptr);
    EXPECT_EQ(b->GetNeighbor(E_DIR_UP), a);
    EXPECT_EQ(a->GetNeighborTags(), nullptr);
    EXPECT_EQ(MNU_CUtil::FindElement(&page, "PICTURE"), image);
}

TEST_F(FocusTest, ResetFocusPicksTheDefaultElseTheFirstEnabled) {
    MNU_CFocusable *a = Add("a"), *b = Add("b"), *c = Add("c");
    a->SetEnabled(false);
    MNU_CUtil::ResetFocus(&page);
    EXPECT_EQ(page.m_pFocused, b);
    EXPECT_TRUE(b->IsSelected());

    c->SetDefaultFocus(true);
    MNU_CUtil::ResetFocus(&page);
    EXPECT_EQ(page.m_pFocused, c);
    EXPECT_TRUE(c->IsSelected());
    EXPECT_FALSE(b->IsSelected());
}

TEST_F(FocusTest, ResetFocusOnDisabledFocusablesFocusesNothing) {
    MNU_CFocusable *a = Add("a"), *b = Add("b");
    // Focus comes before the disabling, since a disabled element does not take it. The page's own
    // pointer is set by hand to give ResetFocus an old value to clear.
    a->Focus();
    a->SetEnabled(false);
    b->SetEnabled(false);
    page.m_pFocused = a;
    trace.clear();
    FocusTrace watch(&trace, "w", false);
    a->AddHandler(&watch);
    MNU_CUtil::ResetFocus(&page);
    EXPECT_EQ(page.m_pFocused, nullptr);
    EXPECT_TRUE(a->IsSelected()); // nothing was unfocused
    EXPECT_TRUE(trace.empty());
}

TEST_F(FocusTest, PageHandlersReachTheirChildren) {
    MNU_CFocusable *a = Add("a");
    auto *image = new MNU_CElement(new RecordingWidget(nullptr, E_IMAGE));
    page.AddElement(image);
    MNU_CFocusable *b = Add("b");
    FocusTrace focusWatch(&trace, "f", false);
    page.AddFocusableHandler(&focusWatch);
    class Counter : public MNU_CElementHandler {
    public:
        bool OnBeforeDraw(MNU_CElement *) override { return ++count, false; }
        bool OnAfterDraw(MNU_CElement *) override { return false; }
        int count = 0;
    } drawWatch;
    page.AddElementHandler(&drawWatch);
    trace.clear();
    a->Focus();
    // Focus called on b directly does not take the focus from a, so the trace below holds two
    // Gained and no Lost.
    b->Focus();
    EXPECT_EQ(trace, (Trace{"f:a.Gained", "f:b.Gained"}));
    image->AddKeyframe(new MNU_CKeyframe(new MNU_CRectState));
    page.SetTime(0, false);
    page.Render();
    EXPECT_EQ(drawWatch.count, 3);
}

// IsFocusable goes by the widget's type, AsFocusable by the object's class. A plain element with a
// button widget passes the first and gives null from the second, so a caller has to test the
// pointer.
TEST(MenuTags, FocusableAndRadioTypes) {
    for (int type = 0; type < NB_ELEMENT_TYPES; ++type) {
        if (type == E_MOVIE) continue;
        MNU_CElement element(new RecordingWidget(nullptr, type));
        const bool focusable = type == E_BUTTONINST || type == E_CHECKBOXINST || type == E_RADIOBUTTONINST ||
                               type == E_EDITBOX || type == E_LIST || type == E_SLIDER;
        EXPECT_EQ(MNU_CUtil::IsFocusable(&element), focusable) << type;
        EXPECT_EQ(MNU_CUtil::IsRadioButton(&element), type == E_RADIOBUTTONINST) << type;
        EXPECT_EQ(MNU_CUtil::AsFocusable(&element), nullptr) << type; // a plain element is no focusable
    }
}

class MouseTest : public FocusTest {
protected:
    void SetUp() override {
        // a and b overlap from 5 to 10 in both directions; c stands apart.
        a = AddButton(page, "a", {0, 10, 0, 10}, &trace);
        b = AddButton(page, "b", {5, 20, 5, 20}, &trace); // over a's corner, later in child order
        c = AddButton(page, "c", {30, 40, 0, 10}, &trace);
        page.SetTime(0, false);
        // Set before the push, because a push hovers at the cursor; over a button it would put
        // Enter and Move in the trace before a test begins.
        stack.SetCursorPosition({25, 5}); // over nothing
        stack.Push(&page, true);
    }
    static MNU_MouseEvent At(int16_t x, int16_t y, int buttons = 1) { return {buttons, x, y}; }

    MNU_CFocusable *a = nullptr, *b = nullptr, *c = nullptr;
    MNU_CPageStack stack{true, true};
};

TEST_F(MouseTest, HitTestTakesTheLaterChildAndIncludesEdges) {
    struct Case {
        int16_t x, y;
        const char *hit;
    } cases[] = {
        {2, 2, "a"}, {7, 7, "b"}, {10, 10, "b"}, {20, 20, "b"}, {21, 20, nullptr}, {40, 10, "c"}, {25, 5, nullptr},
    };
    for (const Case &k : cases) {
        MNU_CFocusable *hit = page.GetElementAt({k.x, k.y});
        EXPECT_STREQ(hit ? hit->GetName() : nullptr, k.hit) << k.x << "," << k.y;
    }
    // The text covers everything and is the last child, yet a is still found beneath it, since the
    // search skips elements that cannot take focus.
    auto *text = new MNU_CElement(new RecordingWidget(nullptr, E_TEXT)); // not focusable, drawn last
    static_cast<RecordingWidget *>(text->GetWidget())->SetRect({0, 100, 0, 100});
    page.AddElement(text);
    EXPECT_EQ(page.GetElementAt({2, 2}), a);
}

TEST_F(MouseTest, MovesSendLeaveEnterMoveInThatOrder) {
    stack.OnMouseMove(At(2, 2, 0));
    stack.OnMouseMove(At(3, 3, 0));
    stack.OnMouseMove(At(35, 5, 0));
    // Leaving for empty space sends Leave alone. Enter comes only when the element under the
    // pointer changes, which is why the second move over a adds just a Move.
    stack.OnMouseMove(At(25, 5, 0));
    EXPECT_EQ(trace, (Trace{"a.Enter", "a.Move", "a.Move", "a.Leave", "c.Enter", "c.Move", "c.Leave"}));
    EXPECT_EQ(stack.GetCursorPosition().x, 25);
    EXPECT_EQ(page.m_pUnderPointer, nullptr);
}

TEST_F(MouseTest, PressFocusesAndAReleaseElsewhereSendsNoMouseUp) {
    stack.OnMouseDown(At(35, 5));
    EXPECT_EQ(page.m_pFocused, c);
    EXPECT_TRUE(c->IsSelected());
    EXPECT_EQ(page.m_pPressed, c);
    stack.OnMouseDown(At(2, 2));
    EXPECT_EQ(page.m_pFocused, a);
    EXPECT_FALSE(c->IsSelected());
    // Without a capture, MouseUp needs press and release on the same element. a was pressed and
    // the release is over c, so neither hears it, and the pressed pointer is cleared all the same.
    stack.OnMouseUp(At(35, 5)); // released over c, pressed on a
    EXPECT_EQ(trace, (Trace{"c.MouseDown", "a.MouseDown"}));
    EXPECT_EQ(page.m_pPressed, nullptr);
    stack.OnMouseDown(At(2, 2));
    stack.OnMouseUp(At(3, 3));
    EXPECT_EQ(trace.back(), "a.MouseUp");
    stack.OnDoubleClick(At(36, 6));
    EXPECT_EQ(trace.back(), "c.DoubleClick");
    // A press on empty space clears the pressed element but leaves the focus on a.
    stack.OnMouseDown(At(25, 5)); // nothing there
    EXPECT_EQ(page.m_pPressed, nullptr);
    EXPECT_EQ(page.m_pFocused, a);
}

TEST_F(MouseTest, AWidgetThatHandlesThePressKeepsTheFocusItSelected) {
    // When the widget handles the press, the page does not move the focus itself but takes the
    // first selected child. a and c are both selected here, so a is chosen.
    WidgetOf(c)->handlesPress = true;
    page.m_pFocused = a;
    a->Focus();
    c->Focus(); // as a widget handling its press would
    stack.OnMouseDown(At(35, 5));
    EXPECT_EQ(page.m_pFocused, a); // the first selected child
    EXPECT_TRUE(c->IsSelected());
}

TEST_F(MouseTest, ACapturedElementAloneGetsMoves) {
    WidgetOf(c)->capturing = true;
    stack.OnMouseDown(At(35, 5));
    EXPECT_EQ(page.m_pCaptured, c);
    trace.clear();
    stack.OnMouseMove(At(2, 2));
    stack.OnMouseMove(At(7, 7));
    EXPECT_EQ(trace, (Trace{"c.Move", "c.Move"}));
    // The widget stops capturing before the release, so the page drops its captured pointer then
    // and the next move goes by position again, to b.
    WidgetOf(c)->capturing = false;
    stack.OnMouseUp(At(7, 7)); // the captured element gets the release wherever it is
    EXPECT_EQ(trace.back(), "c.MouseUp");
    EXPECT_EQ(page.m_pCaptured, nullptr);
    stack.OnMouseMove(At(7, 7));
    EXPECT_EQ(trace.back(), "b.Move");
}

TEST_F(MouseTest, KeysGoToTheFocusedElementAndPushesHoverAtTheCursor) {
    stack.OnKeyDown({13, 0}); // nothing focused
    EXPECT_TRUE(trace.empty());
    MNU_CUtil::ResetFocus(&page);
    stack.OnKeyDown({13, 0});
    EXPECT_EQ(trace, Trace{"a.KeyDown"});

    // (36, 6) lies inside c and also inside o on the page pushed next, so the push hovers o at
    // once.
    stack.SetCursorPosition({36, 6});
    MNU_CPage over;
    AddButton(over, "o", {30, 40, 0, 10}, &trace);
    over.SetTime(0, false);
    trace.clear();
    stack.Push(&over, false);
    EXPECT_EQ(trace, (Trace{"o.Enter", "o.Move"}));
    trace.clear();
    stack.Close(false);
    EXPECT_EQ(trace, (Trace{"o.Leave", "c.Move"})); // c was already under the pointer
}

TEST_F(MouseTest, LeavingAPageClearsItsPointerState) {
    WidgetOf(c)->capturing = true;
    stack.OnMouseMove(At(35, 5, 0));
    stack.OnMouseDown(At(35, 5));
    trace.clear();
    page.NotifyLeave();
    EXPECT_EQ(trace, Trace{"c.Leave"});
    EXPECT_EQ(page.m_pCaptured, nullptr);
    EXPECT_EQ(page.m_pUnderPointer, nullptr);
}

TEST(MenuPageCursors, PushTwiceRemoveOnceLeavesTheFirstActive) {
    Trace trace;
    MNU_CPage page;
    MNU_CCursor first, second;
    AddButton(first, "first", {}, &trace);
    AddButton(second, "second", {}, &trace);
    // The flag makes the pushed cursor play. The last pushed is removed first, and the one left on
    // top is drawn and updated.
    page.PushCursor(&first, true);
    page.PushCursor(&second, false);
    EXPECT_TRUE(first.IsPlaying());
    EXPECT_FALSE(second.IsPlaying());
    EXPECT_EQ(page.RemoveCursor(), &second);
    page.RenderCursor({100, 100});
    EXPECT_EQ(trace, Trace{"first.Render"});
    page.Update(0.5f);
    EXPECT_FLOAT_EQ(first.GetTime(), 0.5f);
    EXPECT_EQ(page.RemoveCursor(), &first);
    EXPECT_EQ(page.RemoveCursor(), nullptr);
    page.RenderCursor({100, 100});
    EXPECT_EQ(trace.size(), 1u);
}

} // namespace
