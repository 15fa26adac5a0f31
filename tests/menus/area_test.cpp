/*
 * Tests how a menu area plays its elements' keyframes: easing between states, firing actions,
 * nested frame jumps, keyframe order, bounds, draw handlers and cursors. The fixture's widgets and
 * actions write into one shared trace, so a test moves the area with SetTime or Update and then
 * reads widget positions or the trace. Areas here run at ten frames a second, so frame 5 is
 * reached at 0.5. Most tests first call SetTime with false, which moves the area without firing
 * anything.
 */
#include "menu_fixtures.h"

#include "menus/library/MNU_Area.h"
#include "menus/library/MNU_DisplayStack.h"
#include "menus/library/MNU_Text.h"
#include "menus/library/MNU_Util.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An action that writes "fire:<label>" into a trace.
class RecordingAction : public MNU_CAction {
public:
    // The trace is borrowed, so it has to outlive the action.
    RecordingAction(Trace *trace, std::string label) : m_trace(trace), m_label(std::move(label)) {}
    void Accept(MNU_CVisitor &) override {}
    void Execute() override { m_trace->push_back("fire:" + m_label); }
    int GetType() const override { return E_STOP; }

private:
    Trace *m_trace;
    std::string m_label;
};

class AreaTest : public ::testing::Test {
protected:
    // An element of area with keyframes at the frames, each holding the
    // position (frame, 2 x frame) and an action labelled by its frame.
    MNU_CElement *Element(std::initializer_list<int> frames, int curve = E_LINEAR) {
        auto *element = new MNU_CElement(new RecordingWidget(&trace, E_AREAINST));
        for (int frame : frames) element->AddKeyframe(Keyframe(frame, curve));
        area.AddElement(element);
        return element;
    }
    MNU_CKeyframe *Keyframe(int frame, int curve) {
        auto *state = new MNU_CRectState;
        // Frame 5 gives (50, 100). At ten frames a second, an eased x is therefore 100 times the
        // time: 0.99 gives 99.
        state->SetPosition({int16_t(frame * 10), int16_t(frame * 20)});
        auto *keyframe = new MNU_CKeyframe(state);
        keyframe->SetFrameIdx(frame);
        keyframe->SetInterpolation(curve);
        keyframe->AddAction(new RecordingAction(&trace, std::to_string(frame)));
        return keyframe;
    }
    // Reads the widget's live state, which the area rewrites as its time moves, not a keyframe's
    // stored state.
    static MNU_Point Position(MNU_CElement *element) { return element->GetWidget()->GetState()->GetPosition(); }

    InterpolatorScope interpolator;
    Trace trace;
    // Declared last, the area is destroyed first, while the trace that its widgets and actions
    // point to still exists.
    MNU_CArea area;
};

TEST_F(AreaTest, StatesEaseBetweenKeyframesOrHold) {
    MNU_CElement *linear = Element({0, 10});
    MNU_CElement *none = Element({0, 10}, E_NONE);
    struct Case {
        float t;
        int16_t linearX, noneX;
    } cases[] = {{0.0f, 0, 0}, {0.5f, 50, 0}, {0.99f, 99, 0}, {1.0f, 100, 100}, {3.0f, 100, 100}};
    for (const Case &c : cases) {
        area.SetTime(c.t, false);
        EXPECT_EQ(Position(linear).x, c.linearX) << c.t;
        EXPECT_EQ(Position(none).x, c.noneX) << c.t;
    }
    area.SetTime(0.5f, false);
    EXPECT_EQ(Position(linear).y, 100);
    EXPECT_TRUE(trace.empty()); // nothing fires without fire
}

TEST_F(AreaTest, ElementsBeforeTheirFirstKeyframeAreNotDrawn) {
    MNU_CElement *late = Element({5});
    // 0.2 is frame 2, before the only keyframe at 5, so there is no current keyframe: the index is
    // -1 and Render skips the element.
    area.SetTime(0.2f, false);
    EXPECT_EQ(late->GetCurrentFrame(), -1);
    area.Render();
    EXPECT_TRUE(trace.empty());
    area.SetTime(0.5f, false);
    area.Render();
    EXPECT_EQ(trace, Trace{".Render"});
    // The trace is not cleared from here on, so a size still at 1 shows that neither the hidden
    // area nor the hidden element drew.
    area.SetVisible(false, false);
    area.Render();
    area.SetVisible(true, true);
    late->SetVisible(false);
    area.Render();
    EXPECT_EQ(trace.size(), 1u);
}

TEST_F(AreaTest, AJumpFiresOnlyTheLastKeyframeReached) {
    Element({0, 1, 2});
    area.SetTime(0, false);
    area.SetPlaying(true);
    // 0.3 passes frames 1 and 2 in one step. Only the keyframe landed on fires, and frame 1's
    // action is skipped.
    area.Update(0.3f);
    EXPECT_EQ(trace, Trace{"fire:2"});
    area.Update(0.3f); // still frame 2: nothing fires
    EXPECT_EQ(trace, Trace{"fire:2"});
}

TEST_F(AreaTest, StopAndContinueSwitchPlaying) {
    MNU_CElement *element = Element({0, 10});
    area.SetTime(0, false);
    // The area is not playing yet, so Update leaves both time and positions alone.
    area.Update(0.5f);
    EXPECT_FLOAT_EQ(area.GetTime(), 0);
    EXPECT_EQ(Position(element).x, 0);
    MNU_CContinueAction proceed;
    proceed.m_Link.m_pArea = &area;
    proceed.Execute();
    area.Update(0.5f);
    EXPECT_FLOAT_EQ(area.GetTime(), 0.5f);
    EXPECT_EQ(Position(element).x, 50);
    MNU_CStopAction stop;
    stop.m_Link.m_pArea = &area;
    stop.Execute();
    area.Update(0.5f);
    EXPECT_FLOAT_EQ(area.GetTime(), 0.5f);
    MNU_CStopAction unlinked; // a link that found no area does nothing
    unlinked.Execute();
    EXPECT_EQ(stop.GetType(), E_STOP);
    EXPECT_EQ(proceed.GetType(), E_CONTINUE);
}

TEST_F(AreaTest, GotoFrameJumpsItsArea) {
    MNU_CElement *element = Element({0, 10});
    MNU_CGotoFrameAction jump;
    jump.m_Link.m_pArea = &area;
    jump.m_iFrameIdx = 5;
    jump.Execute();
    EXPECT_FLOAT_EQ(area.GetTime(), 0.5f);
    EXPECT_EQ(Position(element).x, 50);
    EXPECT_EQ(jump.GetType(), E_GOTOFRAME);
}

TEST_F(AreaTest, GotoFrameLoopsStopAtTheNestingBound) {
    // Each keyframe notes its firing, then jumps an area to a frame: in one
    // area frame 0 jumps to 1 and 1 back to 0; across two areas the first
    // area's frame f sends the second to f, whose frame f sends the first to
    // 1 - f.
    auto addJumps = [this](MNU_CArea &from, MNU_CArea &to, bool flip) {
        auto *element = new MNU_CElement(new RecordingWidget(nullptr, E_AREAINST));
        for (int frame = 0; frame < 2; ++frame) {
            auto *keyframe = new MNU_CKeyframe(new MNU_CState);
            keyframe->SetFrameIdx(frame);
            // Added before the jump, so a firing is noted before the jump sets off the next one.
            // That keeps the trace in call order, outermost first.
            keyframe->AddAction(new RecordingAction(&trace, from.GetName()));
            auto *jump = new MNU_CGotoFrameAction;
            jump->m_Link.m_pArea = &to;
            jump->m_iFrameIdx = flip ? 1 - frame : frame;
            keyframe->AddAction(jump);
            element->AddKeyframe(keyframe);
        }
        from.AddElement(element);
    };
    const size_t bound = MNU_CGotoFrameAction::kMaxNesting;
    area.SetName("self");
    addJumps(area, area, true);
    area.SetTime(0.1f, true);
    // SetTime itself causes the first firing, and each jump the bound allows adds one more. The
    // jump at the bound does nothing, which ends the loop.
    EXPECT_EQ(trace.size(), bound + 1);

    MNU_CArea first, second;
    first.SetName("first");
    second.SetName("second");
    addJumps(first, second, false);
    addJumps(second, first, true);
    trace.clear();
    // Time 0.1 is frame 1: first fires and sends second to 1, second sends first to 0, first sends
    // second to 0, second sends first back to 1. The total matches the single-area case, so the
    // bound counts jumps across areas, not per area.
    first.SetTime(0.1f, true);
    ASSERT_EQ(trace.size(), bound + 1);
    EXPECT_EQ(trace[0], "fire:first");
    EXPECT_EQ(trace[1], "fire:second");
}

TEST_F(AreaTest, KeyframesKeepFrameOrderAndRefuseDuplicates) {
    MNU_CElement *element = Element({10, 0, 5});
    ASSERT_EQ(element->GetKeyframes().size(), 3u);
    EXPECT_EQ(element->GetKeyframes()[0]->GetFrameIdx(), 0);
    EXPECT_EQ(element->GetKeyframes()[1]->GetFrameIdx(), 5);
    EXPECT_EQ(element->GetKeyframes()[2]->GetFrameIdx(), 10);
    // Frame 5 is already held, so this one is refused and the list is unchanged, while 7 goes in
    // between 5 and 10.
    EXPECT_FALSE(element->AddKeyframe(Keyframe(5, E_LINEAR)));
    EXPECT_TRUE(element->AddKeyframe(Keyframe(7, E_LINEAR)));
    EXPECT_EQ(element->GetKeyframes().size(), 4u);
    EXPECT_EQ(element->GetKeyframes()[2]->GetFrameIdx(), 7);
    // The frames are now 0, 5, 7, 10. Time 0.69 is frame 6.9, still under keyframe 5 at index 1;
    // 0.7 reaches keyframe 7 at index 2; a time before the first gives -1.
    EXPECT_EQ(element->FindKeyframe(0.69f, 100), 1);
    EXPECT_EQ(element->FindKeyframe(0.7f, 100), 2);
    EXPECT_EQ(element->FindKeyframe(-1.0f, 100), -1);
}

TEST_F(AreaTest, BoundingRectangleHoldsTheOrigin) {
    MNU_CRectState *state = nullptr;
    auto *element = new MNU_CElement(new MNU_CPlaceholder);
    state = static_cast<MNU_CRectState *>(element->GetWidget()->GetState());
    // The order is left, right, top, bottom. The bounds start at the origin, so left and top come
    // out as 0, not 100 and 50.
    state->SetRect({100, 200, 50, 80});
    area.AddElement(element);
    MNU_Rect rect;
    area.GetBoundingRect(rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 200);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.bottom, 80);
}

// Notes each call under its own name and gives a fixed answer, so a test can see which handlers
// were asked and what their answer changed.
class DrawTrace : public MNU_CElementHandler {
public:
    DrawTrace(Trace *trace, std::string name, bool answer) : m_trace(trace), m_name(std::move(name)), m_answer(answer) {}
    bool OnBeforeDraw(MNU_CElement *) override { return Note("before"); }
    bool OnAfterDraw(MNU_CElement *) override { return Note("after"); }

private:
    bool Note(const char *what) {
        m_trace->push_back(m_name + "." + what);
        return m_answer;
    }
    Trace *m_trace;
    std::string m_name;
    bool m_answer;
};

TEST_F(AreaTest, DrawHandlersNeverStopTheDrawing) {
    MNU_CElement *element = Element({0});
    DrawTrace first(&trace, "1", false), second(&trace, "2", true), off(&trace, "off", true);
    off.m_bEnabled = false;
    element->AddHandler(&first);
    element->AddHandler(&second);
    element->AddHandler(&off);
    area.SetTime(0, false);
    area.Render();
    // The handler added last is asked first. The disabled one is passed over, and the true from
    // "2" keeps "1" from being asked, yet the element is still drawn.
    EXPECT_EQ(trace, (Trace{"2.before", ".Render", "2.after"}));
}

TEST_F(AreaTest, CursorsDrawAtTheirHotspot) {
    // An image records where the display stack puts it when drawn.
    class Probe : public MNU_CImage {
    public:
        void Render() override {
            MNU_CImageState at;
            // Adds the stack's current offsets to the image's own state, writing the result into
            // the local one.
            MNU_CDisplayStack::Get().Apply(at, *GetImageState());
            seen = at.GetPosition();
        }
        MNU_Point seen;
    };
    MNU_CCursor cursor;
    auto *probe = new Probe;
    auto *element = new MNU_CElement(probe);
    auto *state = new MNU_CImageState;
    state->SetRect({1, 5, 2, 6});
    element->AddKeyframe(new MNU_CKeyframe(state));
    cursor.AddElement(element);
    cursor.SetOffset({-3, -4});
    MNU_CPage page;
    page.PushCursor(&cursor, false);
    page.RenderCursor({100, 50});
    // 100 for the pointer, -3 for the cursor's offset and 1 for the image's left edge make 98;
    // likewise 50 - 4 + 2 is 48.
    EXPECT_EQ(probe->seen.x, 98);
    EXPECT_EQ(probe->seen.y, 48);
    // Whatever drawing the cursor pushed has been popped again; a leftover entry would shift later
    // drawing.
    EXPECT_EQ(MNU_CDisplayStack::Get().GetCount(), 0);
}

} // namespace
