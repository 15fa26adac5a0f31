/*
 * Checks how button-like menu widgets look and react, on pages and templates built in memory. A
 * focusable element on a page holds an instance widget, which links to a template area that
 * several instances may share. Focus, mouse, key and check events change the element's state, the
 * state picks a time in the template, and the instance draws the template at its own position.
 * Probe elements in a template log the position and overrides they are drawn with. The display
 * stack and both override pointers are global, so drawing has to leave them empty again.
 */
#include "menu_fixtures.h"

#include "menus/library/MNU_AreaInstance.h"
#include "menus/library/MNU_Button.h"
#include "menus/library/MNU_Checkable.h"
#include "menus/library/MNU_DisplayStack.h"
#include "menus/library/MNU_Material.h"
#include "menus/library/MNU_Text.h"
#include "menus/library/MNU_Util.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// A template element that records, when drawn, its position with the offset
// in force and the label override.
class ProbeWidget : public MNU_CWidget {
public:
    // The log belongs to the test and must outlive the drawing. Probes may share one log, whose
    // order is then the drawing order.
    explicit ProbeWidget(std::vector<std::string> *log) : MNU_CWidget(new MNU_CRectState), m_log(log) {}
    void Render() override {
        MNU_CState at;
        // Apply combines the probe's own state with the offset in force: x 30 inside an instance
        // placed at x 100 is logged as 130.
        MNU_CDisplayStack::Get().Apply(at, *m_pState);
        // The text is narrowed character by character, which is enough for the ASCII labels used
        // here. A null pointer is logged as "null", so a missing override differs from an empty
        // one.
        std::string label = MNU_TextOverride ? std::string(MNU_TextOverride, MNU_TextOverride + 
                                                   std::char_traits<char16_t>::length(MNU_TextOverride))
                                             : "null";
        m_log->push_back(std::to_string(at.GetPosition().x) + "," + std::to_string(at.GetPosition().y) + ":" + label +
                         (MNU_MaterialOverride ? ":m" : ""));
    }
    int GetType() const override { return E_PLACEHOLDER; }

private:
    std::vector<std::string> *m_log;
};

// An element named name whose probe sits at x = frame of each keyframe.
MNU_CElement *AddProbe(MNU_CArea &area, const char *name, std::vector<std::string> *log,
                       std::initializer_list<int> frames) {
    auto *element = new MNU_CElement(new ProbeWidget(log));
    element->SetName(name);
    for (int frame : frames) {
        auto *state = new MNU_CRectState;
        // The x position equals the frame number, so the logged x tells which keyframe is shown.
        // With the width of 10, frame 20 covers 20 to 30.
        state->SetRect({int16_t(frame), int16_t(frame + 10), 0, 10});
        auto *keyframe = new MNU_CKeyframe(state);
        keyframe->SetFrameIdx(frame);
        element->AddKeyframe(keyframe);
    }
    area.AddElement(element);
    return element;
}

// Puts an instance of the template area linked on the page. A null linked gives an instance
// without a template. The instance and element types are chosen together, because a radio or check
// box instance needs the matching checkable element.
template <class Instance = MNU_CButtonInstance, class Element = MNU_CFocusable>
Element *AddInstance(MNU_CArea &page, const char *name, MNU_CArea *linked, MNU_Point at = {}) {
    auto *instance = new Instance;
    instance->m_Link.m_pArea = linked;
    // The position goes into the instance's own state here and into the element's single keyframe
    // below, so it is the same whether a test renders the widget directly or the whole page.
    instance->GetState()->SetPosition(at);
    auto *element = new Element(instance);
    element->SetName(name);
    auto *state = new MNU_CState;
    state->SetPosition(at);
    element->AddKeyframe(new MNU_CKeyframe(state));
    page.AddElement(element);
    return element;
}

// The cast is unchecked, so the element's widget must be a button instance or a type derived from
// it.
MNU_CButtonInstance *InstanceOf(MNU_CElement *element) {
    return static_cast<MNU_CButtonInstance *>(element->GetWidget());
}

// One button instance on a page, its activations counted.
struct ButtonOnPage {
    ButtonOnPage() {
        element = AddInstance(page, "b", &button);
        element->AddHandler(&handler);
        widget = element->GetWidget();
    }
    // Members are destroyed in reverse order, so the page goes before the template that its
    // instance links to. The tests that use local variables declare them in the same order.
    InterpolatorScope interpolator;
    MNU_CButton button;
    MNU_CPage page;
    MNU_CFocusable *element;
    MNU_CWidget *widget;
    CountingHandler handler;
};

TEST(MenuButtons, FocusJumpsTheTemplateToTheStateFrameAndKeepsItsTime) {
    InterpolatorScope interpolator;
    MNU_CButton button;
    std::vector<std::string> log;
    AddProbe(button, "Back", &log, {0, 10, 20, 30, 40});
    MNU_CPage page;
    MNU_CFocusable *element = AddInstance(page, "b", &button);
    element->Focus();
    // SELECTED is state 3 and lies at time 3.0. The instance keeps that time for itself, while the
    // template's own clock is moved along with it.
    EXPECT_FLOAT_EQ(InstanceOf(element)->m_fSavedTime, 3.0f);
    EXPECT_FLOAT_EQ(button.GetTime(), 3.0f);
    element->GetWidget()->Render();
    // Ten frames make one unit of time, so time 3.0 is frame 30 and the probe stands at x 30.
    EXPECT_EQ(log, (std::vector<std::string>{"30,0:null"}));
}

TEST(MenuButtons, StateTablesOfFocusableAndCheckable) {
    // The rows fix the precedence: pressed wins over over, over wins over selected, and a disabled
    // element shows as disabled even while selected. Checked elements follow the same order with
    // the CHK states.
    struct Case {
        bool enabled, pressed, over, selected, checked;
        int state;
    } cases[] = {
        {true, false, false, false, false, E_STATE_ENABLED},
        {true, true, true, true, false, E_STATE_PRESSED},
        {true, false, true, true, false, E_STATE_OVER},
        {true, false, false, true, false, E_STATE_SELECTED},
        {false, false, false, true, false, E_STATE_DISABLED},
        {true, true, true, true, true, E_STATE_CHKPRESSED},
        {true, false, true, true, true, E_STATE_CHKOVER},
        {true, false, false, true, true, E_STATE_CHKSELECTED},
        {true, false, false, false, true, E_STATE_CHKENABLED},
        {false, false, false, false, true, E_STATE_CHKDISABLED},
    };
    for (const Case &c : cases) {
        // A new element for each row keeps the flags of one row from leaking into the next.
        MNU_CCheckable element(new MNU_CCheckBoxInstance);
        element.SetChecked(c.checked);
        element.SetPressed(c.pressed);
        element.SetOver(c.over);
        element.SetSelected(c.selected);
        element.SetEnabled(c.enabled);
        EXPECT_EQ(element.GetState(), c.state) << c.pressed << c.over << c.selected << c.checked << c.enabled;
    }
}

TEST(MenuButtons, TwoInstancesOfOneTemplateDrawTheirOwnStateAndPlace) {
    InterpolatorScope interpolator;
    MNU_CButton button;
    std::vector<std::string> log;
    AddProbe(button, "Face", &log, {0, 10, 20, 30, 40});
    MNU_CPage page;
    MNU_CFocusable *first = AddInstance(page, "a", &button, {100, 0});
    MNU_CFocusable *second = AddInstance(page, "b", &button, {200, 50});
    first->Focus();
    second->SetEnabled(false);
    page.Render();
    // Both instances draw the same template, so each must set its own time before drawing. The
    // focused one shows frame 30 at 100 + 30 = 130, the disabled one frame 20 at 200 + 20 = 220.
    EXPECT_EQ(log, (std::vector<std::string>{"130,0:null", "220,50:null"}));
    // Each offset pushed for an instance must be popped again, or later drawing would be shifted.
    EXPECT_EQ(MNU_CDisplayStack::Get().GetCount(), 0);
    MNU_Rect rect;
    second->GetWidget()->GetRect(rect);
    EXPECT_EQ(rect.left, 200); // the template origin is part of the union
    // The probe covers 20 to 30 in the template at frame 20, so the right edge is 200 + 30. The
    // probe alone would give a left edge of 220.
    EXPECT_EQ(rect.right, 230);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.bottom, 60);
}

TEST(MenuButtons, LabelsAndMaterialsOverrideTheTemplatePerElement) {
    // An entry for the element's name wins, then the instance's label. An empty label counts as no
    // label and leaves the override null. In the first row Title has an entry and gets Start,
    // while Other falls back to Go.
    struct Case {
        const char16_t *label;
        std::map<std::string, std::u16string> entries;
        std::vector<std::string> drawn;
    } cases[] = {
        {u"Go", {{"Title", u"Start"}}, {"0,0:Start", "0,0:Go"}},
        {u"", {}, {"0,0:null", "0,0:null"}},
        {u"", {{"Title", u"Start"}}, {"0,0:Start", "0,0:null"}},
        {u"Go", {{"title", u"Start"}}, {"0,0:Go", "0,0:Go"}}, // entries match names exactly
    };
    InterpolatorScope interpolator;
    for (const Case &c : cases) {
        MNU_CButton button;
        std::vector<std::string> log;
        AddProbe(button, "Title", &log, {0});
        AddProbe(button, "Other", &log, {0});
        MNU_CPage page;
        MNU_CButtonInstance *instance = InstanceOf(AddInstance(page, "b", &button));
        instance->m_Label = c.label;
        instance->m_ElementLabels = c.entries;
        instance->Render();
        EXPECT_EQ(log, c.drawn);
        // A leftover override would relabel whatever is drawn next.
        EXPECT_EQ(MNU_TextOverride, nullptr);
    }
}

// A material without any texture work. The tests need just its address, since the probe logs
// whether an override is set.
class FakeMaterial : public MNU_CMaterial {
public:
    bool LoadTexture(MNU_CPackage *, const char *, const char *) override { return true; }
    void InheritTexture(MNU_CMaterial *, MNU_CMaterial *) override {}
    void GetTextureSize(MNU_Point &size) const override { size = {}; }
};

TEST(MenuButtons, MaterialOverrideIsTheElementEntryElseTheInstanceMaterial) {
    InterpolatorScope interpolator;
    MNU_CButton button;
    std::vector<std::string> log;
    AddProbe(button, "Icon", &log, {0});
    AddProbe(button, "Frame", &log, {0});
    MNU_CPage page;
    MNU_CButtonInstance *instance = InstanceOf(AddInstance(page, "b", &button));
    FakeMaterial icon;
    instance->m_ElementMaterials["Icon"] = &icon;
    instance->Render();
    // Frame has no entry and the instance has no material of its own, so the override set for Icon
    // must be gone again when Frame is drawn.
    EXPECT_EQ(log, (std::vector<std::string>{"0,0:null:m", "0,0:null"}));
    EXPECT_EQ(MNU_MaterialOverride, nullptr);
}

TEST(MenuButtons, EnterActivatesOnReleaseAndEscapeCancels) {
    ButtonOnPage b;
    MNU_CFocusable *element = b.element;
    MNU_CWidget *widget = b.widget;
    CountingHandler &handler = b.handler;
    // Pressing Enter is taken, as the false result shows, but the activation waits for the
    // release.
    EXPECT_FALSE(widget->OnKeyDown(element, {13, 0}));
    EXPECT_EQ(handler.activations, 0);
    EXPECT_FALSE(widget->OnKeyUp(element, {13, 0}));
    EXPECT_EQ(handler.activations, 1);
    widget->OnKeyUp(element, {128, 0});
    EXPECT_EQ(handler.activations, 2);
    // Each of the three codes cancels once on release, which makes three cancels.
    for (int code : {27, 129, 133}) widget->OnKeyUp(element, {code, 0});
    EXPECT_EQ(handler.cancels, 3);

    InstanceOf(element)->m_bReactsToInput = false;
    // With input turned off the key is passed back as true and the activation count stays at 2.
    EXPECT_TRUE(widget->OnKeyUp(element, {13, 0}));
    EXPECT_EQ(handler.activations, 2);
}

TEST(MenuButtons, MouseShowsPressedAndOverAndActivatesOnRelease) {
    ButtonOnPage b;
    MNU_CButton &button = b.button;
    MNU_CFocusable *element = b.element;
    MNU_CWidget *widget = b.widget;
    CountingHandler &handler = b.handler;
    widget->OnMouseEnter(element);
    EXPECT_FLOAT_EQ(button.GetTime(), 4.0f); // OVER
    widget->OnMouseDown(element, {1, 0, 0});
    EXPECT_FLOAT_EQ(button.GetTime(), 1.0f); // PRESSED
    widget->OnMouseUp(element, {1, 0, 0});
    EXPECT_EQ(handler.activations, 1);
    // The pointer is still on the button after the release, so the look returns to OVER and not to
    // ENABLED.
    EXPECT_FLOAT_EQ(button.GetTime(), 4.0f);
    widget->OnMouseDown(element, {1, 0, 0});
    // Leaving with the button held down must clear pressed as well as over, or the element would
    // stay in the PRESSED look. The saved time 0.0 is ENABLED.
    widget->OnMouseLeave(element);
    EXPECT_FALSE(element->IsPressed());
    EXPECT_FALSE(element->IsOver());
    EXPECT_FLOAT_EQ(InstanceOf(element)->m_fSavedTime, 0.0f);
}

TEST(MenuButtons, ArrowsMoveTheFocusToTheNeighbour) {
    InterpolatorScope interpolator;
    MNU_CButton button;
    MNU_CPage page;
    MNU_CFocusable *left = AddInstance(page, "l", &button);
    MNU_CFocusable *right = AddInstance(page, "r", &button);
    // Both directions are linked, so that the focus can go right with code 39 and come back with
    // code 37.
    left->SetNeighbor(E_DIR_RIGHT, right);
    right->SetNeighbor(E_DIR_LEFT, left);
    left->Focus();
    left->GetWidget()->OnKeyDown(left, {39, 0});
    EXPECT_TRUE(right->IsSelected());
    EXPECT_FALSE(left->IsSelected());
    right->GetWidget()->OnKeyDown(right, {37, 0});
    EXPECT_TRUE(left->IsSelected());
}

TEST(MenuButtons, CheckingARadioButtonUnchecksItsChainedGroupOnly) {
    InterpolatorScope interpolator;
    MNU_CCheckBox box;
    MNU_CPage page;
    MNU_CRadioCheckable *radios[4];
    for (int i = 0; i < 4; ++i)
        radios[i] = AddInstance<MNU_CRadioButtonInstance, MNU_CRadioCheckable>(page, "r", &box);
    // Links 0 to 1 and 1 to 2 in both directions. Radio 3 stays outside the chain and so forms a
    // group of its own.
    for (int i = 0; i < 2; ++i) {
        radios[i]->SetNeighbor(E_DIR_RIGHT, radios[i + 1]);
        radios[i + 1]->SetNeighbor(E_DIR_LEFT, radios[i]);
    }
    // The qualified call runs the base class version, so radios 0 and 1 can both be checked at
    // once without radio behaviour stepping in.
    radios[0]->MNU_CCheckable::SetChecked(true);
    radios[1]->MNU_CCheckable::SetChecked(true);
    radios[3]->SetChecked(true);
    radios[2]->Activate();
    // Radio 0 is two links away from radio 2, so the unchecking has to walk the whole chain and
    // not stop at the direct neighbour.
    EXPECT_FALSE(radios[0]->IsChecked());
    EXPECT_FALSE(radios[1]->IsChecked());
    EXPECT_TRUE(radios[2]->IsChecked());
    EXPECT_TRUE(radios[3]->IsChecked());
    EXPECT_FLOAT_EQ(InstanceOf(radios[2])->m_fSavedTime, 5.0f); // CHKENABLED
}

TEST(MenuButtons, ActivatingACheckedRadioChangesNothingACheckBoxUnchecks) {
    InterpolatorScope interpolator;
    MNU_CCheckBox box;
    MNU_CPage page;
    auto *radio = AddInstance<MNU_CRadioButtonInstance, MNU_CRadioCheckable>(page, "r", &box);
    auto *check = AddInstance<MNU_CCheckBoxInstance, MNU_CCheckable>(page, "c", &box);
    CountingHandler handler;
    radio->AddHandler(&handler);
    check->AddHandler(&handler);
    radio->SetChecked(true);
    check->SetChecked(true);
    radio->Activate();
    EXPECT_TRUE(radio->IsChecked());
    // Both elements share this handler. A checked radio that is activated again must not notify
    // it, so the count of 1 further down comes from the check box alone.
    EXPECT_EQ(handler.activations, 0);
    check->Activate();
    EXPECT_FALSE(check->IsChecked());
    EXPECT_EQ(handler.activations, 1);
}

TEST(MenuButtons, CheckedElementOnAPlainButtonShowsTheUncheckedLook) {
    InterpolatorScope interpolator;
    // The template is a plain button and not a check box, so it has no checked looks and the state
    // falls back to its unchecked counterpart.
    MNU_CButton button;
    MNU_CPage page;
    auto *check = AddInstance<MNU_CCheckBoxInstance, MNU_CCheckable>(page, "c", &button);
    check->SetChecked(true);
    check->Focus();
    EXPECT_FLOAT_EQ(button.GetTime(), 3.0f); // CHKSELECTED shown as SELECTED
}

TEST(MenuButtons, InstanceWithoutAreaDrawsNothingAndKeepsTheRectangle) {
    MNU_CPage page;
    MNU_CFocusable *element = AddInstance(page, "b", nullptr);
    element->Focus();
    element->GetWidget()->Render();
    MNU_Rect rect{1, 2, 3, 4};
    element->GetWidget()->GetRect(rect);
    // A button instance without an area leaves the caller's rectangle alone, so right keeps its 2.
    // The plain area instance below clears it instead.
    EXPECT_EQ(rect.right, 2);
    MNU_CAreaInstance plain;
    plain.GetRect(rect);
    EXPECT_EQ(rect.right, 0);
}

TEST(MenuButtons, SynchronizedInstanceFollowsTheHolderAndFiresTheLinkedActions) {
    InterpolatorScope interpolator;
    MNU_CArea linked, target;
    std::vector<std::string> log;
    MNU_CElement *probe = AddProbe(linked, "p", &log, {0, 5});
    auto *go = new MNU_CContinueAction;
    go->m_Link.m_pArea = &target;
    // The action hangs on the second keyframe, frame 5, which is passed at time 0.5.
    probe->GetKeyframes()[1]->AddAction(go);
    MNU_CArea holder;
    auto *instance = new MNU_CAreaInstance;
    instance->m_bSynchronized = true;
    instance->m_Link.m_pArea = &linked;
    auto *element = new MNU_CElement(instance);
    element->AddKeyframe(new MNU_CKeyframe(new MNU_CState));
    holder.AddElement(element);
    holder.SetPlaying(true);
    holder.Update(0.3f);
    // Time 0.3 is frame 3, short of the action's frame. The next update reaches frame 6, so the
    // action at frame 5 fires although no update landed on it exactly.
    EXPECT_FLOAT_EQ(linked.GetTime(), 0.3f);
    EXPECT_FALSE(target.IsPlaying());
    holder.Update(0.3f);
    EXPECT_FLOAT_EQ(linked.GetTime(), 0.6f);
    EXPECT_TRUE(target.IsPlaying());
    instance->m_bSynchronized = false;
    holder.Update(0.3f);
    // Without synchronization the holder runs on, but the linked area stays where it was.
    EXPECT_FLOAT_EQ(linked.GetTime(), 0.6f);
}

} // namespace
