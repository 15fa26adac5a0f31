/*
 * Drives an edit box, a list and a slider by calling their key and mouse handlers directly, then
 * reads back the text, current item, value or drawn state. Holder puts the widget into a focusable
 * element and counts activations and cancels; the fixtures built on it link the widget to areas
 * and buttons whose sizes give the expected positions. As these calls bypass focus, a widget
 * reacts even after the focus has moved to a neighbour, and the tests about focus call Focus
 * first.
 */
#include "menu_fixtures.h"

#include "menus/library/MNU_Button.h"
#include "menus/library/MNU_EditBox.h"
#include "menus/library/MNU_List.h"
#include "menus/library/MNU_Slider.h"
#include "menus/library/MNU_Text.h"
#include "menus/library/MNU_Util.h"

#include <gtest/gtest.h>

namespace {

// A button template whose one placeholder spans the rectangle at every state.
MNU_CButton *MakeButton(MNU_Rect rect) {
    auto *button = new MNU_CButton;
    auto *element = new MNU_CElement(new MNU_CPlaceholder);
    auto *state = new MNU_CRectState;
    // The order is left, right, top, bottom: {0, 100, 0, 20} is 100 wide and 20 high.
    state->SetRect(rect);
    element->AddKeyframe(new MNU_CKeyframe(state));
    button->AddElement(element);
    button->SetTime(0, false);
    return button;
}

// Finds the state by comparing the button's time with the frame time of each state. The comparison
// is exact, the lowest matching state wins, and a time between states gives -1.
int ShownState(const MNU_CButton &button) {
    for (int state = 0; state < button.GetStateCount(); ++state)
        if (MNU_FrameTime(button.GetTiming(state), button.GetMsPerFrame()) == button.GetTime()) return state;
    return -1;
}

MNU_KeyEvent Key(int code, char16_t character = 0) { return {code, character}; }

template <class Widget>
struct Holder {
    Holder() : element(new MNU_CFocusable(widget = new Widget)) { element->AddHandler(&handler); }
    // Derived fixtures lose their own members, the linked areas and buttons, before this runs, so
    // deleting the element must not touch those links.
    ~Holder() { delete element; }
    Widget *widget;
    MNU_CFocusable *element;
    CountingHandler handler;
};

struct EditFixture : Holder<MNU_CEditBox> {
    EditFixture() {
        auto *text = new MNU_CText;
        text->SetFont(&font);
        auto *element = new MNU_CElement(text);
        auto *state = new MNU_CTextState;
        state->SetRect({100, 300, 0, 20});
        state->m_fHeight = 10;
        element->AddKeyframe(new MNU_CKeyframe(state));
        field.AddElement(element);
        field.SetTime(0, false);
        widget->m_FieldLink.m_pArea = &field;
        widget->m_CaretLink.m_pArea = &caret;
    }
    RecordingFont font{10, 10, 10};
    MNU_CArea field, caret;
};

TEST(MenuEditBox, LimitIgnoresExtraCharactersButTakesBackspace) {
    InterpolatorScope interpolator;
    EditFixture box;
    box.widget->m_Limit = 8;
    box.widget->SetText(u"abcdefghij");
    EXPECT_EQ(box.widget->GetText(), u"abcdefgh");
    EXPECT_TRUE(box.widget->OnKeyDown(box.element, Key(0, u'i')));
    EXPECT_EQ(box.widget->GetText(), u"abcdefgh");
    box.widget->OnKeyDown(box.element, Key(8));
    EXPECT_EQ(box.widget->GetText(), u"abcdefg");
    // From "abcdefg", 36 puts the caret at 0, 127 deletes the a after it, 39 steps to 1 and X goes
    // in there, leaving the caret at 2. The text is back at seven letters, under the limit of 8.
    box.widget->OnKeyDown(box.element, Key(36));
    box.widget->OnKeyDown(box.element, Key(127));
    box.widget->OnKeyDown(box.element, Key(39));
    box.widget->OnKeyDown(box.element, Key(0, u'X'));
    EXPECT_EQ(box.widget->GetText(), u"bXcdefg");
    EXPECT_EQ(box.widget->GetCaret(), 2);
    EXPECT_FALSE(box.widget->OnKeyDown(box.element, Key(112)));
}

TEST(MenuEditBox, EscapeRestoresTheTextFromFocusGainAndFocusLossCommits) {
    InterpolatorScope interpolator;
    EditFixture box;
    box.widget->SetText(u"one");
    box.element->Focus();
    EXPECT_TRUE(box.widget->IsEditing());
    EXPECT_TRUE(box.caret.IsVisible());
    box.widget->OnKeyDown(box.element, Key(0, u'x'));
    // Code 13 reports an activation but does not renew the saved text: after y the box holds
    // "onexy", and 27 goes back to "one", the text at Focus.
    box.widget->OnKeyDown(box.element, Key(13));
    EXPECT_EQ(box.handler.activations, 1);
    box.widget->OnKeyDown(box.element, Key(0, u'y'));
    box.widget->OnKeyDown(box.element, Key(27));
    EXPECT_EQ(box.handler.cancels, 1);
    EXPECT_EQ(box.widget->GetText(), u"one");
    box.element->Focus();
    box.element->Unfocus();
    EXPECT_FALSE(box.caret.IsVisible());
}

TEST(MenuEditBox, ClickPlacesTheCaret) {
    InterpolatorScope interpolator;
    EditFixture box;
    box.widget->SetText(u"abc");
    struct Case {
        int16_t x;
        int caret;
    } cases[] = {{94, 3}, {99, 0}, {104, 0}, {106, 1}, {112, 1}, {116, 2}, {126, 3}, {200, 3}};
    // Clicks snap to the nearer letter edge. The text starts at 100 with letters 10 wide, so 104
    // gives 0, 106 gives 1 and 116 gives 2. Slightly left of the text still means 0, as 99 shows,
    // but 94 gives 3, as does 200 beyond the end.
    for (const Case &c : cases) {
        box.widget->OnMouseDown(box.element, {1, c.x, 5});
        EXPECT_EQ(box.widget->GetCaret(), c.caret) << c.x;
    }
}

struct ListFixture : Holder<MNU_CList> {
    ListFixture(int items, int rows) {
        item.reset(MakeButton({0, 100, 0, 20}));
        widget->m_ItemLink.m_pArea = item.get();
        widget->m_iButtonCount = rows;
        widget->SetFlag(MNU_CList::E_SHOW_SELECTED, true);
        for (int i = 0; i < items; ++i) widget->m_Items.push_back({u"item", i, {}});
    }
    std::unique_ptr<MNU_CButton> item;
};

TEST(MenuList, RowsReserveTheButtonCountAndKeepTheCurrentVisible) {
    ListFixture short3(3, 5);
    MNU_Rect rect;
    short3.widget->GetRect(rect);
    EXPECT_EQ(short3.widget->GetDrawCount(), 3);
    EXPECT_EQ(rect.bottom - rect.top, 100);

    ListFixture list(10, 4);
    list.widget->SetFlag(MNU_CList::E_CENTRED, true);
    // With ten items and four rows the first visible one is at most 6. Centring puts two rows
    // above the current: 5 - 2 = 3, while 9 - 2 = 7 is capped to 6. Without it the list moves only
    // as far as needed, so the order of cases matters: 7 keeps 6 because the case before left it
    // there.
    struct Case {
        bool centred;
        int current, first;
    } cases[] = {{true, 9, 6}, {true, 1, 0}, {true, 5, 3}, {false, 9, 6}, {false, 7, 6}, {false, 2, 2},
                 {false, -1, 0}};
    for (const Case &c : cases) {
        list.widget->SetFlag(MNU_CList::E_CENTRED, c.centred);
        list.widget->m_iCurrentItem = c.current;
        list.widget->Layout();
        EXPECT_EQ(list.widget->GetFirstVisible(), c.first) << c.current;
    }
}

TEST(MenuList, KeysMoveTheCurrentItemThenTheFocus) {
    ListFixture list(10, 4);
    MNU_CFocusable below(new RecordingWidget(nullptr, E_BUTTONINST));
    list.element->SetNeighbor(E_DIR_DOWN, &below);
    list.element->Focus();
    list.widget->m_iCurrentItem = 8;
    list.widget->OnKeyDown(list.element, Key(40));
    EXPECT_EQ(list.widget->m_iCurrentItem, 9);
    EXPECT_TRUE(list.element->IsSelected());
    list.widget->OnKeyDown(list.element, Key(40));
    EXPECT_EQ(list.widget->m_iCurrentItem, 9);
    EXPECT_FALSE(list.element->IsSelected());
    EXPECT_TRUE(below.IsSelected());
    list.widget->OnKeyDown(list.element, Key(36));
    EXPECT_EQ(list.widget->m_iCurrentItem, 0);
    EXPECT_TRUE(list.widget->OnKeyUp(list.element, Key(13)));
    EXPECT_EQ(list.handler.activations, 1);
}

TEST(MenuList, ReleaseOnARowSelectsItAndAnywhereActivates) {
    ListFixture list(3, 5);
    // The row is y / 20, so 25 falls on row 1. 90 falls on row 4, inside the five reserved rows
    // but past the three items: the current item stays, and the release still activates.
    list.widget->OnMouseDown(list.element, {1, 50, 25});
    list.widget->OnMouseUp(list.element, {1, 50, 25});
    EXPECT_EQ(list.widget->m_iCurrentItem, 1);
    EXPECT_EQ(list.handler.activations, 1);
    list.widget->OnMouseDown(list.element, {1, 50, 90}); // below the last item
    list.widget->OnMouseUp(list.element, {1, 50, 90});
    EXPECT_EQ(list.widget->m_iCurrentItem, 1);
    EXPECT_EQ(list.handler.activations, 2);
    EXPECT_EQ(list.widget->HitTest({50, 90}), MNU_CList::kNone);
    EXPECT_EQ(list.widget->HitTest({50, 45}), 2);
}

TEST(MenuList, RowsDrawWithTheirStatesAndColumns) {
    ListFixture list(2, 2);
    list.element->Focus();
    list.widget->m_iCurrentItem = 1;
    std::vector<int> shown;
    // The rows share one button, so after Render only the state it was left in could be read. The
    // probe notes the state just before each drawing instead.
    struct Probe : MNU_CElementHandler {
        std::vector<int> *shown;
        MNU_CButton *button;
        bool OnBeforeDraw(MNU_CElement *) override {
            shown->push_back(ShownState(*button));
            return false;
        }
        bool OnAfterDraw(MNU_CElement *) override { return false; }
    } probe;
    probe.shown = &shown;
    probe.button = list.item.get();
    list.item->GetElements()[0]->AddHandler(&probe);
    list.widget->Render();
    EXPECT_EQ(shown, (std::vector<int>{E_STATE_ENABLED, E_STATE_SELECTED}));
    EXPECT_EQ(list.widget->AddColumn("Name"), 0);
    EXPECT_EQ(list.widget->AddColumn("Date"), 1);
    EXPECT_EQ(list.widget->AddColumn("Name"), 0);
    list.widget->SetItemColumnText(0, 1, u"today");
    EXPECT_EQ(list.widget->m_Items[0].m_Columns.size(), 2u);
    EXPECT_EQ(list.widget->m_Items[0].m_Columns[1].text, u"today");
}

struct SliderFixture : Holder<MNU_CSlider> {
    explicit SliderFixture(int orientation) {
        const MNU_Rect surface = orientation ? MNU_Rect{0, 10, 0, 100} : MNU_Rect{0, 100, 0, 10};
        // `parts` follows the order of GetLinks, which is how the tests know parts[1] as the
        // increment button. The links keep plain pointers; these stay valid when the vector grows,
        // as only the unique_ptrs move.
        for (auto *link : widget->GetLinks()) {
            parts.emplace_back(MakeButton(link == &widget->m_SurfaceLink ? surface : MNU_Rect{0, 10, 0, 10}));
            link->m_pArea = parts.back().get();
        }
        widget->m_iOrientation = orientation;
    }
    std::vector<std::unique_ptr<MNU_CButton>> parts;
};

TEST(MenuSlider, AtTheMaximumTheIncrementIsDisabledAndRightMovesTheFocus) {
    SliderFixture slider(0);
    MNU_CFocusable right(new RecordingWidget(nullptr, E_BUTTONINST));
    slider.element->SetNeighbor(E_DIR_RIGHT, &right);
    slider.element->Focus();
    slider.widget->m_fValue = 10;
    slider.widget->Render();
    EXPECT_EQ(ShownState(*slider.parts[1]), E_STATE_DISABLED);
    EXPECT_EQ(ShownState(*slider.parts[0]), E_STATE_ENABLED);
    EXPECT_EQ(ShownState(*slider.parts[2]), E_STATE_SELECTED);
    // At the maximum of 10 the key changes no value and counts no activation; the focus goes to
    // the right neighbour instead. The single activation comes from 37, which takes 10 to 9.
    slider.widget->OnKeyDown(slider.element, Key(39));
    EXPECT_FLOAT_EQ(slider.widget->m_fValue, 10);
    EXPECT_TRUE(right.IsSelected());
    slider.widget->OnKeyDown(slider.element, Key(37));
    EXPECT_FLOAT_EQ(slider.widget->m_fValue, 9);
    EXPECT_EQ(slider.handler.activations, 1);
}

TEST(MenuSlider, VerticalSliderDecrementsWithUp) {
    SliderFixture slider(1);
    slider.widget->m_fValue = 5;
    slider.widget->OnKeyDown(slider.element, Key(38));
    EXPECT_FLOAT_EQ(slider.widget->m_fValue, 4);
    slider.widget->OnKeyDown(slider.element, Key(40));
    slider.widget->OnKeyDown(slider.element, Key(40));
    EXPECT_FLOAT_EQ(slider.widget->m_fValue, 6);
    slider.widget->Layout();
    MNU_Rect handle = slider.widget->GetPartRect(MNU_CSlider::E_HANDLE);
    EXPECT_EQ(handle.top, 10 + 54); // surface top + (100 - 10) * 6 / 10
}

TEST(MenuSlider, DraggingSetsFractionsAndActivatesOnWholeChanges) {
    SliderFixture slider(0);
    slider.widget->m_fValue = 0;
    slider.widget->Layout();
    MNU_Rect handle = slider.widget->GetPartRect(MNU_CSlider::E_HANDLE);
    slider.widget->OnMouseDown(slider.element, {1, int16_t(handle.left + 2), int16_t(handle.top + 2)});
    EXPECT_TRUE(slider.widget->IsCapturing());
    // A length of 100 covers the range 0 to 10, so x = 14 gives (14 - 10) / 10 = 0.4; the offset
    // of 2 at which the handle was pressed is not subtracted. An activation needs the rounded
    // value to change: 0.4 rounds to 0, 0.7 to 1.
    slider.widget->OnMouseMove(slider.element, {1, 14, 5}); // surface starts at 10
    EXPECT_FLOAT_EQ(slider.widget->m_fValue, 0.4f);
    EXPECT_EQ(slider.handler.activations, 0);
    slider.widget->OnMouseMove(slider.element, {1, 17, 5});
    EXPECT_FLOAT_EQ(slider.widget->m_fValue, 0.7f);
    EXPECT_EQ(slider.handler.activations, 1);
    slider.widget->OnMouseUp(slider.element, {1, 500, 5});
    EXPECT_FALSE(slider.widget->IsCapturing());
}

TEST(MenuSlider, AnEmptyRangeIsRefusedAndAFlatSurfaceGivesTheMinimum) {
    MNU_CSlider slider;
    EXPECT_FALSE(slider.SetRange(5, 5));
    EXPECT_EQ(slider.GetMax(), 10);
    EXPECT_TRUE(slider.SetRange(-3, 3));
    // No parts are linked, so the surface has no length to divide by, and the minimum is the
    // answer.
    slider.Layout();
    EXPECT_FLOAT_EQ(slider.ValueAt({0, 0}), -3.0f);
}

} // namespace
